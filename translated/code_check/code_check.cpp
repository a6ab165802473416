// The code entry check. The digest is the reflected CRC-32 without its
// final inversion, begun from a value of the game's own. That value is not
// in the game's data: the digest routine loads it as an immediate, so it is
// read from the routine's instructions where the main segment's code lies
// in RDRAM. Without it every code would be rejected anyway, so the check
// then says so once and rejects at once.
#include <cstdint>
#include <cstdio>
#include <optional>

#include "code_check/code_check.h"
#include "common/routine_support.h"
#include "halden/reported_once.h"
#include "heap/heap.h"
#include "records/code_check.h"
#include "records/game_progress.h"
#include "records/save_data.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::records;
namespace support = translated::support;

namespace {

using C = CodeCheck;

constexpr std::uint32_t code_word = GameProgress::address + GameProgress::second_flags;

// ---- the starting value in the digest routine's instructions ----

constexpr std::uint32_t op_addiu = 0x09, op_ori = 0x0D, op_lui = 0x0F, op_jal = 0x03, op_cop1 = 0x11;

std::uint32_t opcode(std::uint32_t w) { return w >> 26; }
std::uint32_t rs(std::uint32_t w) { return (w >> 21) & 31; }
std::uint32_t rt(std::uint32_t w) { return (w >> 16) & 31; }
std::uint32_t rd(std::uint32_t w) { return (w >> 11) & 31; }
std::uint32_t imm(std::uint32_t w) { return w & 0xFFFF; }
std::uint32_t simm(std::uint32_t w) { return static_cast<std::uint32_t>(static_cast<std::int16_t>(w & 0xFFFF)); }

// Whether the instruction gives register r a new value, as far as a value
// being built by a lui can be overwritten before its low half joins it.
bool writes(std::uint32_t w, std::uint32_t r) {
    const std::uint32_t op = opcode(w);
    if (op == 0) {
        const std::uint32_t funct = w & 63;
        const bool no_rd = funct == 0x08 || funct == 0x0C || funct == 0x0D || funct == 0x0F || funct == 0x11 ||
                           funct == 0x13 || (funct >= 0x18 && funct <= 0x1F);
        return !no_rd && rd(w) == r;
    }
    if (op == op_jal) return r == 31;
    if (op == op_cop1) return rs(w) == 0 && rt(w) == r;  // mfc1
    return ((op >= 0x08 && op <= 0x0F) || (op >= 0x20 && op <= 0x26)) && rt(w) == r;
}

// The first load of a constant in the window: a lui, with the ori or addiu
// that completes the same register before anything else writes it, or a
// single ori or addiu from zero.
std::optional<std::uint32_t> starting_value(std::uint8_t* rdram) {
    constexpr std::uint32_t words = (C::digest_code_end - C::digest_code_first) / 4;
    const auto word = [&](std::uint32_t i) { return support::load(rdram, C::digest_code_first + 4 * i); };
    for (std::uint32_t i = 0; i < words; ++i) {
        const std::uint32_t w = word(i);
        const std::uint32_t op = opcode(w);
        if (op == op_lui && rt(w) != 0) {
            const std::uint32_t r = rt(w);
            std::uint32_t value = imm(w) << 16;
            for (std::uint32_t j = i + 1; j < words; ++j) {
                const std::uint32_t u = word(j);
                if ((opcode(u) == op_ori || opcode(u) == op_addiu) && rs(u) == r && rt(u) == r) {
                    value = opcode(u) == op_ori ? value | imm(u) : value + simm(u);
                    break;
                }
                if (writes(u, r)) break;
            }
            return value;
        }
        if ((op == op_ori || op == op_addiu) && rs(w) == 0 && rt(w) != 0) return op == op_ori ? imm(w) : simm(w);
    }
    return std::nullopt;
}

std::optional<std::uint32_t> starting_value_or_say(std::uint8_t* rdram, const char* routine) {
    const std::optional<std::uint32_t> v = starting_value(rdram);
    static vantor::ReportedOnce reported;
    if (!v && reported.first("starting value")) {
        std::printf("[aesk] %s: the digest routine's code at 0x%08X..0x%08X loads no starting value; every code is "
                    "rejected\n",
                    routine, C::digest_code_first, C::digest_code_end - 1);
        std::fflush(stdout);
    }
    return v;
}

std::uint32_t digest(std::uint8_t* rdram, gpr table, gpr data, std::uint32_t length, std::uint32_t value) {
    for (std::uint32_t n = 0; n < length; ++n) {
        const std::uint32_t b = lo32(mips::lbu(rdram, data + n));
        value = lo32(mips::lw(rdram, table + 4 * ((value ^ b) & 0xFF))) ^ (value >> 8);
    }
    return value;
}

bool in_group(std::uint32_t i) { return i >= C::group_first && i <= C::group_last; }

}  // namespace

[[gnu::noinline]] void func_800770A0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800770A0");
    constexpr const char* routine = "func_800770A0";
    const support::Frame frame(rdram, ctx, 0x18, 0x14);
    const gpr table = support::call(rdram, ctx, func_800020C0, {gpr{C::table_size}, 0});
    ctx->r[mips::v0] = table;
    if (!support::allocated(routine, table, C::table_size)) return;
    support::checked(routine, table, C::table_size);
    for (std::uint32_t n = 0; n < C::table_entries; ++n) {
        std::uint32_t entry = n;
        for (int k = 0; k < 8; ++k) entry = (entry & 1) != 0 ? (entry >> 1) ^ C::polynomial : entry >> 1;
        mips::sw(rdram, table + 4 * n, mips::sx32(entry));
    }
    ctx->r[mips::v0] = table;
}

[[gnu::noinline]] void func_80077054(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80077054");
    constexpr const char* routine = "func_80077054";
    const std::optional<std::uint32_t> start = starting_value_or_say(rdram, routine);
    const std::uint32_t length = lo32(ctx->r[mips::a2]);
    if (!start) {
        ctx->r[mips::v0] = 0;
        return;
    }
    const gpr table = support::checked(routine, ctx->r[mips::a0], C::table_size);
    const gpr data = length == 0 ? ctx->r[mips::a1] : support::checked(routine, ctx->r[mips::a1], length);
    ctx->r[mips::v0] = mips::sx32(digest(rdram, table, data, length, *start));
}

[[gnu::noinline]] void func_80077014(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80077014");
    const std::uint32_t index = lo32(ctx->r[mips::a0]) & 0xFF;
    ctx->r[mips::v0] = 0;
    for (std::uint32_t n = 0; n < C::code_count; ++n) {
        const std::uint32_t c = lo32(mips::lbu(rdram, addr(kept_code_list + n)));
        if (c == C::list_end) return;
        if (c == index) {
            ctx->r[mips::v0] = 1;
            return;
        }
    }
    // Past the codes the list would run into whatever data follows it.
    static vantor::ReportedOnce reported;
    if (reported.first("no end")) {
        std::printf("[aesk] func_80077014: the kept-code list at 0x%08X has no end (0xFF) within its %u codes\n",
                    kept_code_list, C::code_count);
        std::fflush(stdout);
    }
}

[[gnu::noinline]] void func_80076E00(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80076E00");
    constexpr const char* routine = "func_80076E00";
    const gpr code = support::checked(routine, ctx->r[mips::a0], C::code_length);
    const std::uint32_t mode = lo32(ctx->r[mips::a1]) & 0xFF;
    const gpr result = support::checked(routine, ctx->r[mips::a2], 1);
    const support::Frame frame(rdram, ctx, 0x28, 0x24);
    ctx->r[mips::v0] = C::rejected;
    if (!starting_value_or_say(rdram, routine)) {
        mips::sb(rdram, result, 0);
        return;
    }
    const gpr table = support::call(rdram, ctx, func_800770A0, {});
    if (table == 0) {
        mips::sb(rdram, result, 0);
        ctx->r[mips::v0] = C::rejected;
        return;
    }
    const std::uint32_t value = lo32(support::call(rdram, ctx, func_80077054, {table, code, gpr{C::code_length}}));
    std::optional<std::uint32_t> match;
    for (std::uint32_t i = 0; i < C::code_count && !match; ++i) {
        if (support::load(rdram, C::expected_digests + 4 * i) == value) match = i;
    }
    if (match) {
        const std::uint32_t bit = 1u << *match;
        std::uint32_t w = support::load(rdram, code_word);
        if (mode == C::set) w |= bit;
        else if (mode == C::clear) w &= ~bit;
        if ((w & bit) != 0 && in_group(*match)) {
            for (std::uint32_t i = C::group_first; i <= C::group_last; ++i) w &= ~(1u << i);
            w |= bit;
        }
        support::store(rdram, code_word, w);
    }
    support::call(rdram, ctx, func_8000227C, {table});
    mips::sb(rdram, result, 0);
    ctx->r[mips::v0] = C::rejected;
    if (!match) return;
    if ((support::call(rdram, ctx, func_80077014, {gpr{*match}}) & 0xFF) == 1) mips::sb(rdram, result, 1);
    const bool on = (support::load(rdram, code_word) & (1u << *match)) != 0;
    ctx->r[mips::v0] = *match == C::silent_code ? C::rejected : on ? C::now_on : C::now_off;
}
