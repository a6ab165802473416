/*
 * Finds image records, palettes and texture slots in the game's RDRAM, moves bytes between the
 * game's order and host buffers, and works out how much memory a texture load will write. The
 * three arrays share one path: a 16-bit count bounds the index, a pointer in RDRAM gives the base,
 * and an empty optional means no such entry. The size functions all rest on layout_of: image_bytes
 * sums the levels, written_bytes adds the second image, and load_end adds alignment and palette
 * room. Counts and array pointers are read afresh at each call.
 */
#include "textures/textures_support.h"

#include <cstdio>
#include <cstring>

#include "common/routine_support.h"
#include "halden/fatal.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;

namespace translated::textures {

namespace {

std::uint32_t u16_global(std::uint8_t* rdram, std::uint32_t address) {
    return static_cast<std::uint32_t>(mips::lhu(rdram, addr(address)));
}

std::optional<gpr> element(std::uint8_t* rdram, const char* routine, std::uint32_t array_word, std::uint32_t count,
                           std::uint32_t index, std::uint32_t size) {
    // The index is tested before the array pointer is loaded, so with a count of 0 the pointer is
    // not read at all. With count 3, indexes 0 to 2 go on and 3 gives nothing.
    if (index >= count) return std::nullopt;
    const gpr base = mips::lw(rdram, addr(array_word));
    return support::checked(routine, mips::addu(base, static_cast<gpr>(size) * index), size);
}

}  // namespace

std::uint32_t record_count(std::uint8_t* rdram) { return u16_global(rdram, texture_image_count); }

std::optional<gpr> record_at(std::uint8_t* rdram, const char* routine, std::uint32_t index) {
    return element(rdram, routine, texture_image_records, record_count(rdram), index, TextureImageRecord::size);
}

bool in_use(std::uint8_t* rdram, gpr record) {
    return mips::lhu(rdram, record + TextureImageRecord::flags) != 0;
}

std::uint32_t palette_count(std::uint8_t* rdram) { return u16_global(rdram, palette_slot_count); }

std::optional<gpr> palette_word(std::uint8_t* rdram, const char* routine, std::uint32_t id) {
    return element(rdram, routine, palette_slots, palette_count(rdram), id, PaletteSlots::entry_size);
}

std::optional<gpr> palette_entries(std::uint8_t* rdram, const char* routine, std::uint32_t id) {
    const std::optional<gpr> word = palette_word(rdram, routine, id);
    if (!word) return std::nullopt;
    const gpr entries = mips::lw(rdram, *word);
    // A slot word of 0 marks a free slot; giving nothing keeps callers from taking 0 for a palette
    // address.
    if (entries == 0) return std::nullopt;
    return entries;
}

std::uint32_t palette_bytes_of_record(std::uint32_t record_flags) {
    return (record_flags & TextureImageRecord::format_code) == 1 ? PaletteSlots::small_bytes
                                                                 : PaletteSlots::large_bytes;
}

std::uint32_t slot_count(std::uint8_t* rdram) { return u16_global(rdram, texture_slot_count); }

std::optional<gpr> slot_at(std::uint8_t* rdram, const char* routine, std::uint32_t slot) {
    return element(rdram, routine, texture_slots, slot_count(rdram), slot, TextureSlot::size);
}

std::optional<gpr> loaded_record(std::uint8_t* rdram, const char* routine, std::uint32_t slot) {
    const std::optional<gpr> entry = slot_at(rdram, routine, slot);
    // The entry test must stay first, because the flags are read through it.
    if (!entry || (mips::lhu(rdram, *entry + TextureSlot::flags) & TextureSlot::loaded) == 0) return std::nullopt;
    // The slot's record number is bounded again by record_at, so a number at or past the record
    // count also gives nothing.
    return record_at(rdram, routine, static_cast<std::uint32_t>(mips::lhu(rdram, *entry + TextureSlot::record)));
}

gpr require(const char* routine, const char* what, gpr address, std::uint64_t size) {
    if (!mips::in_rdram(address, size)) {
        std::printf("[aesk] %s: %s at 0x%08X (%llu bytes) lies outside RDRAM\n", routine, what, mips::lo32(address),
                    static_cast<unsigned long long>(size));
        std::fflush(stdout);
        vantor::fatal_end(1);
    }
    return address;
}

// Each byte is checked just before it is read, so a short name close to the end of RDRAM passes
// even if name_size bytes from its start would not fit. A name without a terminator passes too, so
// a reader must stop at name_size itself.
void require_name(std::uint8_t* rdram, const char* routine, gpr name) {
    for (std::uint32_t i = 0; i < TextureImageRecord::name_size; ++i) {
        const gpr at = mips::addu(name, i);
        require(routine, "texture name", at, 1);
        if (mips::lbu(rdram, at) == 0) return;
    }
}

void read_game_bytes(std::uint8_t* rdram, gpr address, std::uint8_t* out, std::uint32_t size) {
    const std::uint8_t* host = rdram;
    // Addresses are sign-extended: 0xFFFFFFFF80001000 becomes index 0x1000 into rdram. The range
    // is not tested here, so the caller must know that it lies in RDRAM.
    const std::uint64_t offset = static_cast<std::uint64_t>(address) - 0xFFFFFFFF80000000ull;
    std::uint32_t i = 0;
    // Whole words where the source is aligned: a game word is a host word.
    if ((offset & 3) == 0) {
        for (; i + 4 <= size; i += 4) {
            std::uint32_t word;
            std::memcpy(&word, host + offset + i, 4);
            out[i] = static_cast<std::uint8_t>(word >> 24);
            out[i + 1] = static_cast<std::uint8_t>(word >> 16);
            out[i + 2] = static_cast<std::uint8_t>(word >> 8);
            out[i + 3] = static_cast<std::uint8_t>(word);
        }
    }
    // Does the tail after the whole words, or everything when the source is unaligned. For 6 bytes
    // at offset 0, the last two come from host[7] and host[6].
    for (; i < size; ++i) out[i] = host[(offset + i) ^ 3];
}

// size must be a multiple of twice the exchange, or i ^ exchange leaves the row: with exchange 8,
// byte 4 pairs with byte 12.
void write_game_row(std::uint8_t* rdram, gpr address, const std::uint8_t* row, std::uint32_t size,
                    std::uint32_t exchange) {
    std::uint8_t* host = rdram;
    const std::uint64_t offset = static_cast<std::uint64_t>(address) - 0xFFFFFFFF80000000ull;
    if ((offset & 3) == 0 && (size & 3) == 0) {
        // Exchanges move whole words, so word i of the row comes from word i ^ exchange.
        for (std::uint32_t i = 0; i < size; i += 4) {
            // With exchange 4, the word at 0 takes row bytes 4 to 7 and the word at 4 takes bytes
            // 0 to 3. XOR undoes itself, so choosing the source here equals moving the destination
            // in the byte loop below.
            const std::uint8_t* b = row + (i ^ exchange);
            const std::uint32_t word = static_cast<std::uint32_t>(b[0]) << 24 | static_cast<std::uint32_t>(b[1]) << 16 |
                                       static_cast<std::uint32_t>(b[2]) << 8 | b[3];
            std::memcpy(host + offset + i, &word, 4);
        }
        return;
    }
    for (std::uint32_t i = 0; i < size; ++i) host[(offset + (i ^ exchange)) ^ 3] = row[i];
}

// Works from the true width, without rounding to unit; four-bit rows round up to a whole byte, so
// 5 texels take 3 bytes.
std::uint32_t TexelLayout::source_row_bytes(std::uint32_t width) const {
    switch (format) {
        case TexelFormat::index_4:
            return (width + 1) / 2;
        case TexelFormat::index_8:
            return width;
        case TexelFormat::rgba_16:
            return 2 * width;
        case TexelFormat::rgba_32:
            // Without alpha the source has 3 bytes per texel but the written form still has 4:
            // width 10 reads 30 bytes and writes 48, as the pitch is 12.
            return (alpha ? 4 : 3) * width;
        case TexelFormat::intensity_4:
            return alpha ? width : (width + 1) / 2;
        default:
            return alpha ? 2 * width : width;
    }
}

// Each unit must be a power of two, since pitch_of masks with unit - 1. One unit of texels fills 8
// written bytes, or 16 in rgba_32, so a padded row holds whole exchange pairs.
std::optional<TexelLayout> layout_of(std::uint32_t source_flags) {
    TexelLayout layout{};
    layout.format = source_flags & TextureSourceFlags::format;
    // In the palette formats the alpha and key bits describe the palette's
    // colours, not the texels.
    const bool indexed = layout.format <= TexelFormat::index_8;
    layout.alpha = !indexed && (source_flags & TextureSourceFlags::alpha) != 0;
    layout.key = !indexed && !layout.alpha && (source_flags & TextureSourceFlags::colour_key) != 0;
    const bool plain = !layout.alpha && !layout.key;
    switch (layout.format) {
        case TexelFormat::index_4:
            layout.unit = 16, layout.half_bytes = 1;
            break;
        case TexelFormat::index_8:
            layout.unit = 8, layout.half_bytes = 2;
            break;
        case TexelFormat::rgba_16:
            layout.unit = 4, layout.half_bytes = 4;
            break;
        case TexelFormat::rgba_32:
            layout.unit = 4, layout.half_bytes = 8;
            break;
        case TexelFormat::intensity_4:
            // Alpha or a key doubles the bytes per texel, so the unit halves to keep 8 bytes per
            // unit.
            layout.unit = plain ? 16 : 8, layout.half_bytes = plain ? 1 : 2;
            break;
        case TexelFormat::intensity_8:
            layout.unit = plain ? 8 : 4, layout.half_bytes = plain ? 2 : 4;
            break;
        default:
            return std::nullopt;
    }
    return layout;
}

std::uint32_t written_levels(std::uint32_t level_count) {
    return level_count < TextureSourceHeader::level_slots ? level_count : TextureSourceHeader::level_slots;
}

std::uint64_t image_bytes(std::uint32_t source_flags, std::uint32_t width, std::uint32_t height,
                          std::uint32_t level_count) {
    const std::optional<TexelLayout> layout = layout_of(source_flags);
    if (!layout) return 0;
    std::uint64_t bytes = 0;
    std::uint32_t pitch = layout->pitch_of(width);
    for (std::uint32_t l = 0; l < written_levels(level_count); ++l) {
        bytes += static_cast<std::uint64_t>(height) * layout->row_bytes(pitch);
        height >>= 1;
        // The next pitch comes from half the rounded pitch, not half the width. For index_8, width
        // 17, height 4 and two levels, the pitches are 24 and 16: 4 x 24 + 2 x 16 = 128 bytes.
        pitch = layout->pitch_of(pitch >> 1);
    }
    return bytes;
}

// The result is a bare format with no alpha or key bit, so the second image gets the plain layout.
// With both bits set, intensity_4 wins.
std::optional<std::uint32_t> second_image_flags(std::uint32_t source_flags) {
    if ((source_flags & TextureSourceFlags::second_intensity_4) != 0) return TexelFormat::intensity_4;
    if ((source_flags & TextureSourceFlags::second_intensity_8) != 0) return TexelFormat::intensity_8;
    return std::nullopt;
}

std::uint64_t written_bytes(std::uint32_t source_flags, std::uint32_t width, std::uint32_t height,
                            std::uint32_t level_count, std::uint32_t second_shift) {
    std::uint64_t bytes = image_bytes(source_flags, width, height, level_count);
    if (const std::optional<std::uint32_t> second = second_image_flags(source_flags)) {
        // A MIPS variable shift uses the low five bits, so 33 shifts by 1; the mask also keeps the
        // C++ shift defined.
        const unsigned shift = second_shift & 31;
        bytes += image_bytes(*second, width >> shift, height >> shift, 1);
    }
    return bytes;
}

std::uint64_t load_end(std::uint32_t destination, std::uint32_t source_flags, std::uint32_t width,
                       std::uint32_t height, std::uint32_t level_count, std::uint32_t second_shift) {
    std::uint64_t end = destination + written_bytes(source_flags, width, height, level_count, second_shift);
    // The sum is 64 bits wide and does not wrap at 4 GB. A load of 128 bytes at 0x80100004 ends at
    // 0x80100084, rounded up to 0x80100090, and palette room is counted from there.
    end = (end + 15) & ~std::uint64_t{15};
    if ((source_flags & TextureSourceFlags::palette_room) != 0) {
        const std::uint32_t format = source_flags & TextureSourceFlags::format;
        if (format == TexelFormat::index_4) end += TexelFormat::index_4_palette_room;
        if (format == TexelFormat::index_8) end += TexelFormat::index_8_palette_room;
    }
    return end;
}

}  // namespace translated::textures
