#pragma once
// Texture memory: the region of RDRAM between the render state's bounds
// where every texture the game draws lives, images packed up from its first
// byte and palettes packed down from its end. The image records that place
// the images, the palette slots, the texture slots that game code holds, the
// source headers and texture descriptors of the asset files, and the record
// that saves a slot's texels.
#include <cstdint>

#include "halden/rdram.h"
#include "records/render_state.h"
#include "records/texture_load_cache.h"

namespace translated::records {

// One distinct texture, found by its name; 36 bytes, texture_image_count of
// them at texture_image_records.
struct TextureImageRecord {
    static constexpr std::uint32_t flags = 0x00;               // u16, bits below; 0 = free
    static constexpr std::uint32_t level_count = 0x02;         // byte
    static constexpr std::uint32_t second_image_shift = 0x03;  // byte
    static constexpr std::uint32_t colour_key = 0x04;          // 4 bytes as the source header gives them
    static constexpr std::uint32_t width = 0x08;               // u16
    static constexpr std::uint32_t height = 0x0A;              // u16
    static constexpr std::uint32_t byte_size = 0x0C;           // u16: all levels, rounding and palette room
    static constexpr std::uint32_t palette_id = 0x0E;          // u16, no_palette = none
    static constexpr std::uint32_t data_address = 0x10;        // u32
    static constexpr std::uint32_t name = 0x14;                // char[16], no terminator at 16 characters
    static constexpr std::uint32_t name_size = 16;
    static constexpr std::uint32_t size = 36;

    // flags: the texel format + 1 in bits 0-4, so never 0 for a record in
    // use; the shared bit; bits 0x40 .. 0x8000 as the source flags hold them.
    static constexpr std::uint32_t format_code = 0x1F;
    static constexpr std::uint32_t shared = 0x20;
    static constexpr std::uint32_t carried_bits = 0xFFC0;
    static constexpr std::uint32_t no_palette = 0xFFFF;
};

// Source flags of a TextureSourceHeader (also the flags the texel writer
// and the palette maker take).
struct TextureSourceFlags {
    static constexpr std::uint32_t format = 0x000F;
    static constexpr std::uint32_t palette_room = 0x0010;  // room for a palette after the image (formats 0, 1)
    static constexpr std::uint32_t shared = 0x0020;        // level_data word 0 names the slot shared
    static constexpr std::uint32_t second_intensity_8 = 0x0400;  // a format-5 second image from level_data word 1
    static constexpr std::uint32_t second_intensity_4 = 0x0800;  // a format-4 one; wins over 0x400
    static constexpr std::uint32_t colour_key = 0x4000;
    static constexpr std::uint32_t alpha = 0x8000;
    // Bits that reach the record flags at the same place.
    static constexpr std::uint32_t carried_bits = 0xFFE0;
};

// The texel formats and what the layout of each keeps.
struct TexelFormat {
    static constexpr std::uint32_t index_4 = 0;      // 16-colour palette index
    static constexpr std::uint32_t index_8 = 1;      // 256-colour palette index
    static constexpr std::uint32_t rgba_16 = 2;      // red 5, green 5, blue 5, alpha 1
    static constexpr std::uint32_t rgba_32 = 3;
    static constexpr std::uint32_t intensity_4 = 4;  // or intensity and alpha 4 + 4
    static constexpr std::uint32_t intensity_8 = 5;  // or intensity and alpha 8 + 8
    static constexpr std::uint32_t last = 5;
    // Palette room that source flag 0x10 adds after the image.
    static constexpr std::uint32_t index_4_palette_room = 32;
    static constexpr std::uint32_t index_8_palette_room = 512;
    // The odd rows of a level have the halves of each unit exchanged: 4-byte
    // halves of 8-byte units, in format 3 the 8-byte halves of 16-byte units.
    static constexpr std::uint32_t row_exchange = 4;
    static constexpr std::uint32_t rgba_32_row_exchange = 8;
};

// 52 bytes of an asset file, every address already relocated.
struct TextureSourceHeader {
    static constexpr std::uint32_t level_data = 0x00;  // u32[8]
    static constexpr std::uint32_t level_slots = 8;
    static constexpr std::uint32_t second_image_data = 0x04;  // with the second-image flags
    static constexpr std::uint32_t shared_slot = 0x02;        // u16, the low half of level_data word 0
    static constexpr std::uint32_t palette_source = 0x20;     // u32: colours' address, or a palette id
    static constexpr std::uint32_t name_address = 0x24;       // u32
    static constexpr std::uint32_t width = 0x28;              // u16
    static constexpr std::uint32_t height = 0x2A;             // u16
    static constexpr std::uint32_t level_count = 0x2C;        // byte
    static constexpr std::uint32_t second_image_shift = 0x2D;  // byte, low 5 bits
    static constexpr std::uint32_t flags = 0x2E;              // u16 TextureSourceFlags
    static constexpr std::uint32_t colour_key = 0x30;         // red, green, blue, one more byte
    static constexpr std::uint32_t size = 52;
    // A palette source in this window is the address of the colours.
    static constexpr std::uint32_t colours_first = vantor::rdram_window_start;
    static constexpr std::uint32_t colours_last = 0x80FFFFFFu;
};

// Palettes: one u32 per slot, the address of its first entry or 0 when free;
// 16-bit entries red 5, green 5, blue 5, alpha 1.
struct PaletteSlots {
    static constexpr std::uint32_t entry_size = 4;
    static constexpr std::uint32_t colour_size = 2;
    static constexpr std::uint32_t small_colours = 16;   // palette format 0
    static constexpr std::uint32_t large_colours = 256;  // palette format 1
    static constexpr std::uint32_t small_bytes = 32;
    static constexpr std::uint32_t large_bytes = 512;
    static constexpr std::uint32_t none = 0xFFFF;
};

// A texture slot: the handle game code holds; 4 bytes each.
struct TextureSlot {
    static constexpr std::uint32_t flags = 0x00;   // u16, 0 = free
    static constexpr std::uint32_t record = 0x02;  // u16 image record index
    static constexpr std::uint32_t size = 4;
    static constexpr std::uint32_t loaded = 0x1;
    static constexpr std::uint32_t named = 0x2;  // the slot's own name is in slot_names
    static constexpr std::uint32_t none = 0xFFFF;
};

// The 36-byte texture descriptor of the asset files; the drawing code reads
// the parameters through the per-slot copies.
struct TextureDescriptor {
    static constexpr std::uint32_t flags = 0x00;   // u16, copied into the slot
    static constexpr std::uint32_t record = 0x02;  // u16
    static constexpr std::uint32_t parameter_a = 0x04;  // float
    static constexpr std::uint32_t parameter_b = 0x08;  // float
    static constexpr std::uint32_t parameter_c = 0x0C;  // u32
    static constexpr std::uint32_t parameter_d = 0x10;  // byte
    static constexpr std::uint32_t name = 0x14;         // char[16]
    static constexpr std::uint32_t size = 36;
    // The bytes +0x04..+0x13 that the per-slot copies keep.
    static constexpr std::uint32_t copied = 0x04;
    static constexpr std::uint32_t copied_size = 16;
    static constexpr std::uint32_t name_size = 16;
    static constexpr std::uint32_t reset_flags = 2;
};

// What a slot's save, rebuild and restore share; the caller owns it.
struct TextureSaveRecord {
    static constexpr std::uint32_t slot = 0x00;          // u16
    static constexpr std::uint32_t buffer_owned = 0x02;  // byte: 1 = the buffer came from the game heap here
    static constexpr std::uint32_t flags = 0x04;         // u16, the record's flags in source layout
    static constexpr std::uint32_t colour_key = 0x06;    // 4 bytes
    static constexpr std::uint32_t byte_size = 0x0C;     // u32
    static constexpr std::uint32_t data_address = 0x10;  // u32
    static constexpr std::uint32_t size = 20;
};

// ---- globals --------------------------------------------------------------------------

// texture_image_count and load_cache_heads are the load cache's neighbours.
inline constexpr std::uint32_t palette_slot_count = 0x8011AB04;     // u16
inline constexpr std::uint32_t texture_image_records = 0x8011AB08;  // u32 address of the record array
inline constexpr std::uint32_t palette_slots = 0x8011AAFC;          // u32 address of the slot words
inline constexpr std::uint32_t texture_image_cursor = 0x8010C3D0;   // u32: first byte above the image area
inline constexpr std::uint32_t palette_cursor = 0x8010C3C8;         // u32: lowest byte of the palette area

inline constexpr std::uint32_t texture_slots = 0x8010C034;           // u32 address of the slot table
inline constexpr std::uint32_t texture_slot_count = RenderState::at(RenderState::texture_slot_count);  // u16
inline constexpr std::uint32_t slot_descriptor_copies = 0x80107FA4;  // u32, 16 bytes a slot, 0 = not kept
inline constexpr std::uint32_t slot_names = 0x80105F9C;              // u32, 16 bytes a slot, 0 = not kept

// Game-image float that a descriptor reset gives both drawing parameters.
inline constexpr std::uint32_t descriptor_reset_float = 0x800009C0;

}  // namespace translated::records
