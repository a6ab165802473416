#pragma once
// What the texture routines share inside the group: the arrays of texture
// memory by index (an index past its count names nothing), the checks on
// addresses that asset files and mods supply, and the sizes of the texel
// layouts, so that a load knows its end before it writes a byte.
#include <cstdint>
#include <optional>

#include "halden/context.h"
#include "halden/translated.h"
#include "records/textures.h"

namespace translated::textures {

// ---- image records ------------------------------------------------------------------

std::uint32_t record_count(std::uint8_t* rdram);
// The record's address; nothing for an index at or past the count.
std::optional<mips::gpr> record_at(std::uint8_t* rdram, const char* routine, std::uint32_t index);
bool in_use(std::uint8_t* rdram, mips::gpr record);

// ---- palette slots --------------------------------------------------------------------

std::uint32_t palette_count(std::uint8_t* rdram);
// The slot word's address; nothing for an id at or past the count.
std::optional<mips::gpr> palette_word(std::uint8_t* rdram, const char* routine, std::uint32_t id);
// The palette's first entry; nothing for a bad id or a free slot.
std::optional<mips::gpr> palette_entries(std::uint8_t* rdram, const char* routine, std::uint32_t id);
// 32 bytes for record format code 1, else 512.
std::uint32_t palette_bytes_of_record(std::uint32_t record_flags);

// ---- texture slots ----------------------------------------------------------------------

std::uint32_t slot_count(std::uint8_t* rdram);
// The slot's address; nothing for a slot at or past the count.
std::optional<mips::gpr> slot_at(std::uint8_t* rdram, const char* routine, std::uint32_t slot);
// The record a loaded slot names; nothing when the slot is free, not loaded
// or names no record.
std::optional<mips::gpr> loaded_record(std::uint8_t* rdram, const char* routine, std::uint32_t slot);

// ---- addresses from asset files -------------------------------------------------------

// Stops, naming the routine and what the address is for, unless the size
// bytes at address lie in RDRAM.
mips::gpr require(const char* routine, const char* what, mips::gpr address, std::uint64_t size);
// A name is read up to its terminator or 16 characters.
void require_name(std::uint8_t* rdram, const char* routine, mips::gpr name);

// Bytes from RDRAM in the game's order into a host buffer, and back.
void read_game_bytes(std::uint8_t* rdram, mips::gpr address, std::uint8_t* out, std::uint32_t size);
// With exchange 4 or 8, byte i of the row lands at i XOR exchange.
void write_game_row(std::uint8_t* rdram, mips::gpr address, const std::uint8_t* row, std::uint32_t size,
                    std::uint32_t exchange);

// ---- texel layouts ----------------------------------------------------------------------

struct TexelLayout {
    std::uint32_t format;
    bool alpha;  // source flag 0x8000
    bool key;    // source flag 0x4000 without 0x8000
    std::uint32_t unit;        // the pitch is rounded up to this many texels
    std::uint32_t half_bytes;  // written bytes per texel, in halves
    std::uint32_t row_bytes(std::uint32_t pitch) const { return pitch * half_bytes / 2; }
    std::uint32_t pitch_of(std::uint32_t texels) const { return (texels + unit - 1) & ~(unit - 1); }
    // Bytes of one source row.
    std::uint32_t source_row_bytes(std::uint32_t width) const;
    std::uint32_t exchange() const {
        return format == records::TexelFormat::rgba_32 ? records::TexelFormat::rgba_32_row_exchange
                                                       : records::TexelFormat::row_exchange;
    }
};

// Nothing for a format above 5.
std::optional<TexelLayout> layout_of(std::uint32_t source_flags);

// The header holds eight level addresses; more levels are never written.
std::uint32_t written_levels(std::uint32_t level_count);

// Bytes the writer writes for one image of all its levels (0 for a format
// above 5).
std::uint64_t image_bytes(std::uint32_t source_flags, std::uint32_t width, std::uint32_t height,
                          std::uint32_t level_count);

// Source flags of the second image, or nothing when there is none.
std::optional<std::uint32_t> second_image_flags(std::uint32_t source_flags);

// Bytes of the image and its second image as the writer writes them.
std::uint64_t written_bytes(std::uint32_t source_flags, std::uint32_t width, std::uint32_t height,
                            std::uint32_t level_count, std::uint32_t second_shift);

// The end of a whole load at destination: the image, the second image, the
// rounding to 16 and the palette room.
std::uint64_t load_end(std::uint32_t destination, std::uint32_t source_flags, std::uint32_t width,
                       std::uint32_t height, std::uint32_t level_count, std::uint32_t second_shift);

}  // namespace translated::textures
