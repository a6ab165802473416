#pragma once
// What the group's routines share: fields of their records, and the heap
// blocks a routine takes, given back together when a later one fails so that
// a refused picture leaves the heap as it found it.
#include <cstdint>
#include <vector>

#include "common/routine_support.h"
#include "halden/translated.h"

namespace translated::pictures {

inline std::uint32_t u8(std::uint8_t* rdram, mips::gpr at, std::uint32_t field) {
    return mips::lo32(mips::lbu(rdram, at + field));
}
inline std::uint32_t u16(std::uint8_t* rdram, mips::gpr at, std::uint32_t field) {
    return mips::lo32(mips::lhu(rdram, at + field));
}
inline std::uint32_t u32(std::uint8_t* rdram, mips::gpr at, std::uint32_t field) {
    return mips::lo32(mips::lw(rdram, at + field));
}
inline void set8(std::uint8_t* rdram, mips::gpr at, std::uint32_t field, std::uint32_t v) { mips::sb(rdram, at + field, v); }
inline void set16(std::uint8_t* rdram, mips::gpr at, std::uint32_t field, std::uint32_t v) { mips::sh(rdram, at + field, v); }
inline void set32(std::uint8_t* rdram, mips::gpr at, std::uint32_t field, std::uint32_t v) {
    mips::sw(rdram, at + field, mips::sx32(v));
}
inline float f32(std::uint8_t* rdram, mips::gpr at, std::uint32_t field) {
    return translated::support::load_float(rdram, at + field);
}
inline void setf(std::uint8_t* rdram, mips::gpr at, std::uint32_t field, float v) {
    translated::support::store_float(rdram, at + field, v);
}

// A float level as an unsigned byte: the compiler's unsigned conversion
// (its threshold the 2^31 of the literal pool), then the low 8 bits.
inline std::uint32_t unsigned_byte(float v) { return mips::trunc_u_s(v, 2147483648.0f) & 0xFF; }

// Nibbles per pixel of a pixel format code; 0 for a code no tile uses.
std::uint32_t nibbles_of_format(std::uint32_t format);

// The next tile of an opened picture (a0 descriptor, a1 build record):
// decoded, made a texture or reloaded into its own, its id in both arrays.
// False, building nothing, when the picture was not opened, every tile is
// built, or a tile's name does not fit.
bool build_next_tile(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr descriptor, mips::gpr record);

// The blocks one routine takes from the game heap (option 0 unless given).
class Blocks {
public:
    Blocks(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, std::uint32_t option = 0)
        : rdram_(rdram), ctx_(ctx), routine_(routine), option_(option) {}
    Blocks(const Blocks&) = delete;
    Blocks& operator=(const Blocks&) = delete;

    // A block of `size` bytes, cleared when asked; 0 when the heap cannot
    // serve it, after the allocation rule's line.
    mips::gpr take(std::uint32_t size, bool clear = true);
    // Gives every block taken so far back.
    void give_back();
    // Gives one block back.
    void free(mips::gpr block);

private:
    std::uint8_t* rdram_;
    RegisterContext* ctx_;
    const char* routine_;
    std::uint32_t option_;
    std::vector<mips::gpr> taken_;
};

// What a routine that makes pictures keeps of its own: its name for its
// messages and address for the division's break, the heap option of its
// blocks, its serial counter byte and the data of its overlay it reads.
struct PictureMaker {
    const char* routine;
    std::uint32_t vram;
    std::uint32_t heap_option;
    std::uint32_t counter;       // byte; the picture's serial, then grown by 1
    std::uint32_t name_format;   // the file name, from the picture's name (tiled file)
    std::uint32_t first_name;    // 6 bytes, the work record's name (tiled file)
    std::uint32_t second_name;   // 7 bytes, the image header's name (tiled file)
    std::uint32_t tile_format;   // a tile's number (tiled file)
    std::uint32_t header;        // 36 bytes, the work record's template (plain picture)
    std::uint32_t image;         // 52 bytes, the image header's template (plain picture)
    std::uint32_t scale;         // float, the sprite's scale
};

// The frame slots of a tiled-file routine: the file name (64 bytes), the
// work record (TextureDescriptor), the image header (TextureSourceHeader)
// and the second name (16 bytes).
struct TiledPictureSlots {
    mips::gpr name, header, image, second;
};

// A picture file (raw pixels after an optional palette) read whole and cut
// into textures of tw x th, flagged sets bit 0x2000 of their format word:
// v0 the descriptor. A file that cannot be read, or whose name does not fit,
// gives a descriptor without tiles and one line; the partial tiles of a
// picture whose size is not a whole number of tiles, and pixels the header
// promises past the end of the file, are 0 (one line names the short file).
void make_tiled_picture(std::uint8_t* rdram, RegisterContext* ctx, const PictureMaker& maker, const TiledPictureSlots& slots,
                        mips::gpr value, std::uint32_t tw, std::uint32_t th, bool flagged);

// A plain picture of width x height (signed 16-bit) drawn with one white
// texture of 64 x 16 at `nibbles` per pixel repeated over its tiles, the
// tiles counted whole or `rounded_up`: v0 the descriptor. The templates are
// copied into header and image, frame slots of the routine.
void make_plain_picture(std::uint8_t* rdram, RegisterContext* ctx, const PictureMaker& maker, mips::gpr header,
                        mips::gpr image, std::int32_t width, std::int32_t height, bool rounded_up, std::uint32_t nibbles);

}  // namespace translated::pictures
