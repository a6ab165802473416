#pragma once
// The code check's game data as a test plants it: the digest routine's
// instruction words (its starting value is a constant of its code, not of
// the game's data, so the words are what a test sets), the expected digest
// of each code, and zlib's CRC-32 as the digest's reference. Header only:
// the programs that include it link zlib.
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "halden/translated.h"
#include "records/code_check.h"

namespace translated::testing::code_digest {

using Bytes = std::vector<std::uint8_t>;

// MIPS instruction words, as the game's compiler would write the routine.
constexpr std::uint32_t r_zero = 0, r_v0 = 2, r_v1 = 3, r_a0 = 4, r_a1 = 5, r_a2 = 6, r_t0 = 8;
constexpr std::uint32_t i_type(std::uint32_t op, std::uint32_t rs, std::uint32_t rt, std::uint32_t imm) {
    return op << 26 | rs << 21 | rt << 16 | (imm & 0xFFFF);
}
constexpr std::uint32_t lui(std::uint32_t rt, std::uint32_t imm) { return i_type(0x0F, 0, rt, imm); }
constexpr std::uint32_t ori(std::uint32_t rt, std::uint32_t rs, std::uint32_t imm) { return i_type(0x0D, rs, rt, imm); }
constexpr std::uint32_t addiu(std::uint32_t rt, std::uint32_t rs, std::int32_t imm) {
    return i_type(0x09, rs, rt, static_cast<std::uint32_t>(imm));
}
constexpr std::uint32_t lw(std::uint32_t rt, std::uint32_t base, std::uint32_t off) { return i_type(0x23, base, rt, off); }
constexpr std::uint32_t lbu(std::uint32_t rt, std::uint32_t base, std::uint32_t off) { return i_type(0x24, base, rt, off); }
constexpr std::uint32_t beqz(std::uint32_t rs, std::uint32_t off) { return i_type(0x04, rs, 0, off); }
constexpr std::uint32_t bnez(std::uint32_t rs, std::uint32_t off) { return i_type(0x05, rs, 0, off); }
constexpr std::uint32_t special(std::uint32_t rs, std::uint32_t rt, std::uint32_t rd, std::uint32_t sa, std::uint32_t funct) {
    return rs << 21 | rt << 16 | rd << 11 | sa << 6 | funct;
}
constexpr std::uint32_t srl(std::uint32_t rd, std::uint32_t rt, std::uint32_t sa) { return special(0, rt, rd, sa, 0x02); }
constexpr std::uint32_t sll(std::uint32_t rd, std::uint32_t rt, std::uint32_t sa) { return special(0, rt, rd, sa, 0x00); }
constexpr std::uint32_t xor_(std::uint32_t rd, std::uint32_t rs, std::uint32_t rt) { return special(rs, rt, rd, 0, 0x26); }
constexpr std::uint32_t addu(std::uint32_t rd, std::uint32_t rs, std::uint32_t rt) { return special(rs, rt, rd, 0, 0x21); }
constexpr std::uint32_t andi(std::uint32_t rt, std::uint32_t rs, std::uint32_t imm) { return i_type(0x0C, rs, rt, imm); }
constexpr std::uint32_t jr_ra = special(31, 0, 0, 0, 0x08);
constexpr std::uint32_t nop = 0;

constexpr std::uint32_t window_words =
    (records::CodeCheck::digest_code_end - records::CodeCheck::digest_code_first) / 4;

// The digest routine as a compiler writes it, loading `start` with a lui and
// an ori split by the branch that skips the loop.
inline std::vector<std::uint32_t> digest_routine(std::uint32_t start) {
    return {lui(r_v0, start >> 16), beqz(r_a2, 12),         ori(r_v0, r_v0, start & 0xFFFF), nop,
            lbu(r_t0, r_a1, 0),     addiu(r_a2, r_a2, -1),  xor_(r_v1, r_v0, r_t0),          andi(r_v1, r_v1, 0xFF),
            sll(r_v1, r_v1, 2),     addu(r_v1, r_a0, r_v1), lw(r_v1, r_v1, 0),               srl(r_v0, r_v0, 8),
            addiu(r_a1, r_a1, 1),   bnez(r_a2, 0xFFF7),     xor_(r_v0, r_v1, r_v0),          jr_ra,
            nop,                    nop,                    nop};
}

constexpr std::uint32_t start_value = 0x5A3C96E1u;

// The digest of `data` from `start`: zlib's CRC-32 of the inverted start.
inline std::uint32_t reference_digest(std::uint32_t start, const Bytes& data) {
    // zlib answers a null buffer with its own starting value, whatever the length.
    static const Bytef none = 0;
    const Bytef* bytes = data.empty() ? &none : data.data();
    return ~static_cast<std::uint32_t>(crc32(~start & 0xFFFFFFFFu, bytes, static_cast<uInt>(data.size())));
}

// The eight bytes a player types for code i of the planted table.
inline Bytes code_text(std::uint32_t i) {
    const std::string s = "AESK" + std::string(1, static_cast<char>('A' + i)) + "Q" + std::to_string(10 + i);
    return Bytes(s.begin(), s.begin() + 8);
}

// The routine's window holding `words`, nops after them.
inline void plant_routine(std::uint8_t* rdram, const std::vector<std::uint32_t>& words) {
    for (std::uint32_t i = 0; i < window_words; ++i)
        mips::sw(rdram, mips::addr(records::CodeCheck::digest_code_first + 4 * i), i < words.size() ? words[i] : nop);
}

// The routine loading `start_value` and the expected digest of every code's text.
inline void plant_codes(std::uint8_t* rdram) {
    plant_routine(rdram, digest_routine(start_value));
    for (std::uint32_t i = 0; i < records::CodeCheck::code_count; ++i)
        mips::sw(rdram, mips::addr(records::CodeCheck::expected_digests + 4 * i),
                 reference_digest(start_value, code_text(i)));
}

}  // namespace translated::testing::code_digest
