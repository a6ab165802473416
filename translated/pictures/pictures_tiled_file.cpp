// A tiled picture file (raw pixels after an optional palette) read whole and
// cut into textures at once: the cutting the front end and the cutscenes
// share, and the front end's routine. A file that cannot be read, or whose
// name does not fit, gives a descriptor without tiles and one line; a
// picture whose size is not a whole number of tiles gets its partial tiles
// with the pixels beyond the picture, or beyond the file, as 0.
#include <cstdio>
#include <string>

#include "common/routine_support.h"
#include "heap/heap.h"
#include "level_objects/level_objects.h"
#include "pictures/pictures.h"
#include "pictures/pictures_support.h"
#include "records/game_progress.h"
#include "records/pictures.h"
#include "records/textures.h"
#include "sdk/sdk_format.h"
#include "sdk/sdk_routines.h"
#include "system/system_files.h"
#include "textures/textures.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::Frame;
using namespace translated::records;
using namespace translated::pictures;

namespace {

using D = PictureDescriptor;
using S = PictureSprite;
using F = TiledPictureFile;
using I = PictureImageData;

constexpr std::uint32_t file_name_room = I::file_name_room;
constexpr std::uint32_t first_name_size = I::first_name_size, second_name_size = I::second_name_size;
constexpr std::uint32_t second_name_room = TextureDescriptor::name_size;

// Copies a string out of game memory for a message, reading no more than room bytes even if no
// terminator is found.
std::string text_at(std::uint8_t* rdram, gpr at, std::uint32_t room) {
    std::string text;
    const std::uint32_t length = translated::sdk::text_length(rdram, at, room);
    for (std::uint32_t i = 0; i < length; ++i) text.push_back(static_cast<char>(mips::lbu(rdram, at + i)));
    return text;
}

// Frame of the front end's routine.
constexpr std::uint32_t frame_size = 0xF0, ra_slot = 0xEC;
// The slots touch each other: 0x18 plus 64 is 0x58, where the header begins, and 0x80 plus 56 is
// 0xB8. Enlarging one means moving those behind it.
constexpr std::uint32_t name_slot = 0x18;          // 64 bytes
constexpr std::uint32_t header_slot = 0x58;        // TextureDescriptor
constexpr std::uint32_t image_slot = 0x80;         // TextureSourceHeader
constexpr std::uint32_t second_name_slot = 0xB8;   // 16 bytes

// Filled by position, so the order must match PictureMaker. The two zeros are the plain picture's
// templates, which make_tiled_picture does not read.
constexpr PictureMaker front_end = {"ovl1_func_800A3E80", 0x800A3E80, 0, PictureGlobals::letter_counter,
                                    I::name_format, I::first_name, I::second_name, I::tile_format, 0, 0, I::tiled_scale};

}  // namespace

namespace translated::pictures {

// Works in a fixed order: descriptor, file, tile counts, remaining blocks, then one texture per
// tile through a single pixel buffer. A heap failure returns 0 in v0 with everything given back;
// an unread file goes through the same path with a count of 0.
void make_tiled_picture(std::uint8_t* rdram, RegisterContext* ctx, const PictureMaker& maker, const TiledPictureSlots& slots,
                        gpr value, std::uint32_t tw, std::uint32_t th, bool flagged) {
    const char* const routine = maker.routine;
    const gpr name = slots.name, header = slots.header, image = slots.image, second = slots.second;
    Blocks blocks(rdram, ctx, routine, maker.heap_option);
    const gpr d = blocks.take(D::size);
    if (d == 0) {
        ctx->r[mips::v0] = 0;
        return;
    }
    gpr file = 0;
    std::uint32_t file_size = 0;
    if (translated::sdk::format_bounded(rdram, ctx, routine, name, file_name_room, addr(maker.name_format), value, true)) {
        file_size = mips::lo32(call(rdram, ctx, func_8000548C, {mips::lw(rdram, addr(game_mission_file)), name}));
        file = call(rdram, ctx, func_800592AC, {name});
    } else {
        // Leaves an empty string, since the message below prints this name.
        mips::sb(rdram, name, 0);
    }
    // A file shorter than the fields before its palette has no complete format, width and height
    // to read, so it is released and treated like one that was not read.
    if (file != 0 && file_size < F::palette) {
        call(rdram, ctx, func_8000227C, {file});
        file = 0;
    }
    if (file == 0) {
        std::printf("[aesk] %s: picture file \"%s\" not read\n", routine, text_at(rdram, name, file_name_room).c_str());
        std::fflush(stdout);
    }
    // The format word holds the file's address only while the tiles are cut; it is set to 0 at the
    // end, when the file has been given back.
    set32(rdram, d, D::format, mips::lo32(file));
    set32(rdram, d, D::flags, 0);
    set16(rdram, d, D::tile_width, tw);
    set16(rdram, d, D::tile_height, th);
    set16(rdram, d, D::nibbles_per_pixel, 2);
    const std::uint32_t letter_index = u8(rdram, addr(maker.counter), 0);
    set8(rdram, d, D::letter, letter_index);
    // The byte wraps from 255 to 0. It grows before the remaining blocks are taken, so a picture
    // that fails there has still used up its letter.
    mips::sb(rdram, addr(maker.counter), letter_index + 1);

    // A file that is not there is a picture of no pixels.
    const std::uint32_t format = file == 0 ? 0 : u16(rdram, file, F::format);
    // Code 0 means 1 nibble per pixel, code 2 means 4 and code 3 means 8; other codes keep the 2
    // set above.
    const std::uint32_t code = format & F::size_code;
    std::uint32_t entries = F::large_palette;
    if (code == 0) {
        set16(rdram, d, D::nibbles_per_pixel, 1);
        entries = F::small_palette;
    }
    if (code == 2) set16(rdram, d, D::nibbles_per_pixel, 4);
    if (code == 3) set16(rdram, d, D::nibbles_per_pixel, 8);
    const std::uint32_t n = u16(rdram, d, D::nibbles_per_pixel);
    const std::uint32_t width = file == 0 ? 0 : u16(rdram, file, F::width);
    const std::uint32_t height = file == 0 ? 0 : u16(rdram, file, F::height);
    // Rounds up so that a partial tile counts: a width of 100 with tiles of 64 gives 163 / 64 = 2.
    // A width of 0 gives no tiles. The tile sizes must not be 0, as they are the divisors.
    const std::uint32_t across = mips::lo32(mips::div_checked(width + tw - 1, tw, maker.vram).lo);
    const std::uint32_t down = mips::lo32(mips::div_checked(height + th - 1, th, maker.vram).lo);
    const std::uint32_t count = across * down;
    // Two bytes per texture id, with room for one id even when there are no tiles, so the heap is
    // not asked for 0 bytes.
    const std::uint32_t room = 2 * (count == 0 ? 1 : count);
    // Each block is tried only if the one before it was served, which lets the test of pixels
    // stand for all four. The file is not in blocks and has to be released separately.
    const gpr ids = blocks.take(room, false);
    const gpr s = ids == 0 ? 0 : blocks.take(S::size);
    const gpr sprite_ids = s == 0 ? 0 : blocks.take(room, false);
    const std::uint32_t tile_bytes = static_cast<std::uint32_t>(static_cast<std::int32_t>(tw * th * n) / 2);
    const gpr pixels = sprite_ids == 0 ? 0 : blocks.take(tile_bytes == 0 ? 1 : tile_bytes, false);
    if (pixels == 0) {
        if (file != 0) call(rdram, ctx, func_8000227C, {file});
        blocks.give_back();
        ctx->r[mips::v0] = 0;
        return;
    }
    // Marks every tile as having no texture first, so ids the loop does not reach are still
    // recognisable.
    for (std::uint32_t i = 0; i < count; ++i) mips::sh(rdram, ids + 2 * i, D::no_texture);
    set32(rdram, d, D::tile_count, count);
    set32(rdram, d, D::texture_ids, mips::lo32(ids));
    set32(rdram, d, D::sprite, mips::lo32(s));
    set32(rdram, s, S::texture_ids, mips::lo32(sprite_ids));

    for (std::uint32_t i = 0; i < TextureDescriptor::size; ++i) mips::sb(rdram, header + i, 0);
    for (std::uint32_t i = 0; i < TextureSourceHeader::size; ++i) mips::sb(rdram, image + i, 0);
    for (std::uint32_t i = 0; i < second_name_room; ++i) mips::sb(rdram, second + i, 0);
    for (std::uint32_t i = 0; i < first_name_size; ++i) mips::sb(rdram, header + TextureDescriptor::name + i, mips::lbu(rdram, addr(maker.first_name) + i));
    for (std::uint32_t i = 0; i < second_name_size; ++i) mips::sb(rdram, second + i, mips::lbu(rdram, addr(maker.second_name) + i));
    // The letter replaces the second character of both names and the tile number follows it, which
    // keeps the names of different pictures apart: index 2 gives C.
    mips::sb(rdram, header + TextureDescriptor::name + 1, 'A' + letter_index);
    mips::sb(rdram, second + 1, 'A' + letter_index);
    set32(rdram, image, TextureSourceHeader::name_address, mips::lo32(second));
    set16(rdram, image, TextureSourceHeader::width, tw);
    set16(rdram, image, TextureSourceHeader::height, th);
    set8(rdram, image, TextureSourceHeader::level_count, 1);
    set16(rdram, image, TextureSourceHeader::flags, format | (flagged ? 0x2000 : 0));
    // With no file this address is meaningless, but the count is then 0 and the image header is
    // never handed on.
    set32(rdram, image, TextureSourceHeader::palette_source, mips::lo32(file + F::palette));
    std::uint32_t first = F::palette;
    // Codes 2 to 5 have no palette, so their pixels start right where it would be. For the others
    // it is skipped: 16 entries, for example, take 48 bytes, or 64 when entries have four bytes.
    if (code < 2 || code > 5) first += entries * ((format & F::four_byte_entries) != 0 ? 4 : 3);
    set32(rdram, image, TextureSourceHeader::level_data, mips::lo32(pixels));

    // Computed in 64 bits because two 16-bit sizes times 8 nibbles can exceed 32 bits.
    const std::uint64_t needed = first + ((static_cast<std::uint64_t>(width) * height * n) >> 1);
    if (file != 0 && needed > file_size) {
        std::printf("[aesk] %s: picture file \"%s\" holds %u bytes where its %ux%u pixels need %llu; the rest is drawn as 0\n",
                    routine, text_at(rdram, name, file_name_room).c_str(), file_size, width, height,
                    static_cast<unsigned long long>(needed));
        std::fflush(stdout);
    }

    // Placed by the columns the tiles were counted with: for a picture of
    // whole tiles the same as the game's, and past its edges the partial
    // tiles find their own pixels.
    const std::uint32_t row_bytes = (tw * n) / 2;
    for (std::uint32_t t = 0; t < count; ++t) {
        const gpr number = addr(maker.tile_format);
        if (!translated::sdk::format_bounded(rdram, ctx, routine, header + TextureDescriptor::name + 2, TextureDescriptor::name_size - 2,
                                             number, t, false) ||
            !translated::sdk::format_bounded(rdram, ctx, routine, second + 2, second_name_room - 2, number, t, false)) {
            break;
        }
        // Tiles run row by row: with 3 across, tile 4 is row 1, column 1.
        const std::uint32_t row = t / across, col = t % across;
        for (std::uint32_t y = 0; y < th; ++y) {
            const std::uint32_t py = row * th + y;
            const gpr to = pixels + ((y * tw * n) >> 1);
            // The file's rows are as long as the picture, not as the tiles together. At 2 nibbles,
            // a width of 100 and 32 x 32 tiles, the first line of row 1, column 1 starts 32 * 100
            // + 32 = 3232 bytes after the first pixel.
            const std::uint64_t from = first + (((static_cast<std::uint64_t>(py) * width + col * tw) * n) >> 1);
            // A tile line fully inside both the picture and the file is copied in one call; the
            // others are decided byte by byte.
            const bool whole = py < height && (col + 1) * tw <= width && from + row_bytes <= file_size;
            if (whole) {
                call(rdram, ctx, func_80013944, {to, file + static_cast<std::uint32_t>(from), row_bytes});
                continue;
            }
            for (std::uint32_t b = 0; b < row_bytes; ++b) {
                // The pixel a byte begins with: at 1 nibble byte 3 starts with pixel 6, at 4
                // nibbles it belongs to pixel 1.
                const std::uint32_t px = col * tw + (2 * b) / n;
                const std::uint64_t at = from + b;
                const bool inside = py < height && px < width && at < file_size;
                mips::sb(rdram, to + b, inside ? mips::lbu(rdram, file + static_cast<std::uint32_t>(at)) : 0);
            }
        }
        // The texture has to be made before the next round, which overwrites the same pixel
        // buffer. The id goes to the sprite's array and to the descriptor's.
        const std::uint32_t h = mips::lo32(call(rdram, ctx, func_8001D284, {header, image, 1})) & 0xFFFF;
        mips::sh(rdram, sprite_ids + 2 * t, h);
        mips::sh(rdram, ids + 2 * t, h);
    }
    // Only the pixel buffer is temporary; the other blocks live on through the descriptor.
    blocks.free(pixels);
    set16(rdram, s, S::tiles_across, width / tw);
    set16(rdram, s, S::tiles_down, height / th);
    const float scale = translated::support::image_float(rdram, maker.scale);
    setf(rdram, s, S::x_scale, scale);
    setf(rdram, s, S::y_scale, scale);
    // Relies on the colour bytes lying next to each other from red to alpha.
    for (std::uint32_t c = S::red; c <= S::alpha; ++c) set8(rdram, s, c, 255);
    // Released only now because the tiles were cut straight out of it.
    if (file != 0) call(rdram, ctx, func_8000227C, {file});
    set32(rdram, d, D::format, 0);
    ctx->r[mips::v0] = d;
}

}  // namespace translated::pictures

// Takes the tile sizes as the low 16 bits of a1 and a2 and the flag as the low byte of a3, so
// 0x100 there counts as not flagged. The frame supplies the work slots and must stay open during
// the call.
void ovl1_func_800A3E80(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A3E80");
    const gpr value = ctx->r[mips::a0];
    const std::uint32_t tw = mips::lo32(ctx->r[mips::a1]) & 0xFFFF;
    const std::uint32_t th = mips::lo32(ctx->r[mips::a2]) & 0xFFFF;
    const bool flagged = (ctx->r[mips::a3] & 0xFF) != 0;
    const Frame frame(rdram, ctx, frame_size, ra_slot);
    make_tiled_picture(rdram, ctx, front_end,
                       {frame.slot(name_slot), frame.slot(header_slot), frame.slot(image_slot), frame.slot(second_name_slot)},
                       value, tw, th, flagged);
}
