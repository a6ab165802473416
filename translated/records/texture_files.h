#pragma once
// The game's own texture files and the animations made of them: the chunks
// of a bank or frame file, the single-image file, the flip-book animations
// with their frame stores, the palette cycling slots, and the game-image
// data the loaders and the animation steps read. An image inside a file is a
// TextureSourceHeader and is registered with a TextureDescriptor
// (records/textures.h).
#include <cstdint>

namespace translated::records {

// A file holding one image: a word not read, then its header, whose
// offsets count from the header's own first byte.
struct SingleImageFile {
    static constexpr std::uint32_t header = 0x04;
};

// One chunk of a texture bank or frame file: a length word L, then the
// image header and its data; the next chunk begins (L + 7) & ~3 bytes on.
struct TextureBankChunk {
    static constexpr std::uint32_t length = 0x00;  // u32 L: the bytes after this word
    static constexpr std::uint32_t header = 0x04;
    // The pixel address of a frame's header, once relocated (its word +0x20).
    static constexpr std::uint32_t frame_pixels = header + 0x20;
    // A bank of this length or less holds no chunk: the file's trailer.
    static constexpr std::uint32_t trailer = 16;
    static constexpr std::uint32_t step(std::uint32_t length) { return (length + 7) & ~3u; }
};

// One flip-book animation of a texture in the texture table; 16 bytes.
struct TextureAnimation {
    static constexpr std::uint32_t frames = 0x0;       // u32 address of its TextureFrameStore
    static constexpr std::uint32_t frame_count = 0x4;  // s16
    static constexpr std::uint32_t flags = 0x6;        // u16, bits below; not negative = free
    static constexpr std::uint32_t phase = 0x8;        // u32, in 1/256 frame
    static constexpr std::uint32_t rate = 0xC;         // u32 phase units per unit of time step
    static constexpr std::uint32_t size = 16;
    // The table set-up takes this much heap per entry.
    static constexpr std::uint32_t allocated_size = 28;
    static constexpr std::uint32_t allocated = 0x8000;
    static constexpr std::uint32_t running = 0x4000;
};

// texture_animation_table.
inline constexpr std::uint32_t texture_animation_count = 0x80128850;  // s32
inline constexpr std::uint32_t texture_animations = 0x80128854;       // u32 address of the entries

// The heap block of an animation: the animated texture's TextureSaveRecord,
// then its frames, each TextureSaveRecord::byte_size bytes.
struct TextureFrameStore {
    static constexpr std::uint32_t description = 0x00;  // TextureSaveRecord
    static constexpr std::uint32_t first_frame = 0x14;
};

// One palette cycling slot; 10 bytes, palette_cycle_slot_count of them.
struct PaletteCycleSlot {
    static constexpr std::uint32_t palette = 0x0;      // u16 palette handle
    static constexpr std::uint32_t first = 0x2;        // byte: first entry of the range
    static constexpr std::uint32_t count = 0x3;        // byte: entries in the range
    static constexpr std::uint32_t flags = 0x4;        // u16: 0 = free; bit 0 = rotate upward
    static constexpr std::uint32_t rate = 0x6;         // u16 steps x 256 per unit of time step
    static constexpr std::uint32_t accumulator = 0x8;  // u16 8.8 fixed point
    static constexpr std::uint32_t size = 10;
    static constexpr std::uint32_t upward = 0x1;
    static constexpr std::uint32_t at(std::uint32_t i) { return 0x80128860u + size * i; }
};
inline constexpr std::uint32_t palette_cycle_slot_count = 8;

// The environment texture of the model shine effect.
inline constexpr std::uint32_t env_map_texture = 0x80128840;  // u16

// Game-image data of the loaders: the two drawing parameters each loader
// gives its descriptor, and the name formats ("%s%d"-like: prefix, index).
struct TextureFileData {
    static constexpr std::uint32_t env_parameters = 0x80031E48;     // 2 floats
    static constexpr std::uint32_t bank_parameters = 0x80031E88;    // 2 floats
    static constexpr std::uint32_t strip_parameters = 0x80031EB0;   // 2 floats
    static constexpr std::uint32_t single_parameters = 0x80031EB8;  // 2 floats
    static constexpr std::uint32_t bank_name_format = 0x80031E80;
    static constexpr std::uint32_t strip_name_format = 0x80031E90;
    // The flags the environment texture's image gets.
    static constexpr std::uint32_t env_flags = 0x300;
};

// Game-image data of the animation steps.
struct TextureAnimationData {
    static constexpr std::uint32_t unsigned_correction = 0x80031E50;  // double 2^32
    static constexpr std::uint32_t phase_threshold = 0x80031E58;      // float
    static constexpr std::uint32_t running_rate_scale = 0x80031E5C;   // float
    static constexpr std::uint32_t running_threshold = 0x80031E60;    // float
    static constexpr std::uint32_t rate_scale = 0x80031E64;           // float
    static constexpr std::uint32_t rate_threshold = 0x80031E68;       // float
    static constexpr std::uint32_t palette_rate_scale = 0x80031E6C;   // float
    static constexpr std::uint32_t palette_rate_threshold = 0x80031E70;  // float
    static constexpr std::uint32_t palette_step_threshold = 0x80031E74;  // float
};

}  // namespace translated::records
