// Picture descriptors: an empty one that a picture is later opened into, one
// like another picture's, a solid one drawn with a single shared white tile,
// and the accessors the screens use on them. A descriptor the heap cannot
// complete is refused whole: v0 0 and every block given back.
#include <algorithm>

#include "common/routine_support.h"
#include "pictures/pictures.h"
#include "pictures/pictures_support.h"
#include "records/pictures.h"
#include "records/textures.h"
#include "textures/textures.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::checked;
using translated::support::Frame;
using namespace translated::records;
using namespace translated::pictures;

namespace {

using D = PictureDescriptor;
using S = PictureSprite;

// Every solid picture is cut to this size whatever its own, and the one white texture is built to
// it, so both constants also fix the size of the pixel buffer in make_plain_picture.
constexpr std::uint32_t solid_tile_width = 64;
constexpr std::uint32_t solid_tile_height = 16;

// The template addresses, counter and scale that make_plain_picture reads in place of constants,
// so the same code can serve another maker with its own set.
constexpr PictureMaker front_end_plain = {"ovl1_func_800A4424", 0x800A4424, 0, PictureGlobals::letter_counter, 0, 0, 0, 0,
                                          PictureImageData::solid_header, PictureImageData::solid_image,
                                          PictureImageData::solid_scale};

// Returns the counter as it stood and stores it one higher. Only a byte is kept, so after 255 the
// letters start again at 0. ovl1_func_800A4DF0 is the step back.
std::uint32_t take_letter(std::uint8_t* rdram, std::uint32_t counter = PictureGlobals::letter_counter) {
    const std::uint32_t letter = mips::lo32(mips::lbu(rdram, addr(counter)));
    mips::sb(rdram, addr(counter), letter + 1);
    return letter;
}

// Tiles needed to cover `size` pixels; a tile size of 0 stops as the
// game's division does, at the routine's break.
std::uint32_t tiles_covering(std::uint32_t size, std::uint32_t tile, std::uint32_t routine) {
    // Rounds up: 100 pixels in tiles of 64 give 163 / 64 = 2, and a size of 0 gives 0 tiles.
    return mips::lo32(mips::div_checked(size + tile - 1, tile, routine).lo);
}

// An array of count u16 (never fewer than one, so that a picture too small
// for a whole tile still has its entry 0).
gpr take_ids(Blocks& blocks, std::uint32_t count) {
    // Two bytes an entry, so a count of 0 still takes 2 bytes and 60 tiles take 120.
    return blocks.take(2 * std::max<std::uint32_t>(count, 1), false);
}

// Relies on the colour bytes lying next to each other from red to alpha; alpha gets the same
// value.
void set_colour(std::uint8_t* rdram, gpr sprite, std::uint32_t value) {
    for (std::uint32_t c = S::red; c <= S::alpha; ++c) set8(rdram, sprite, c, value);
}

}  // namespace

// Takes only the descriptor and its format record. No grid, handle array or sprite exists yet, so
// routines that need a sprite, such as ovl1_func_800A4E04, cannot be used on the result until one
// has been set.
void ovl1_func_800A5428(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A5428");
    const Frame frame(rdram, ctx, 32, 28);
    const std::uint32_t format = mips::lo32(ctx->r[mips::a0]) & 0xFFFF;
    const std::uint32_t tile_width = mips::lo32(ctx->r[mips::a1]) & 0xFFFF;
    const std::uint32_t tile_height = mips::lo32(ctx->r[mips::a2]) & 0xFFFF;
    const std::uint32_t flags = mips::lo32(ctx->r[mips::a3]);
    Blocks blocks(rdram, ctx, "ovl1_func_800A5428");
    const gpr d = blocks.take(D::size);
    // Each take is tried only if the one before it succeeded, so testing the last address covers
    // them all, and give_back releases whatever had been taken.
    const gpr f = d == 0 ? 0 : blocks.take(PictureFormatRecord::size);
    if (f == 0) {
        blocks.give_back();
        ctx->r[mips::v0] = 0;
        return;
    }
    set32(rdram, d, D::format, mips::lo32(f));
    set16(rdram, f, PictureFormatRecord::format, format);
    set32(rdram, d, D::flags, flags);
    set16(rdram, d, D::tile_width, tile_width);
    set16(rdram, d, D::tile_height, tile_height);
    // Taken only after both blocks are held, so a refused descriptor uses up no letter.
    set8(rdram, d, D::letter, take_letter(rdram));
    ctx->r[mips::v0] = d;
}

// Builds a new grid with the model's pixel format, tile size and letter but its own width and
// height. The model must already have a format record. No handle is written here: both arrays are
// left for a later step, such as ovl1_func_800A54E0, which fills them together.
void ovl1_func_800A3BC8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A3BC8");
    const gpr model = checked("ovl1_func_800A3BC8", ctx->r[mips::a0], D::size);
    const std::uint32_t width = mips::lo32(ctx->r[mips::a1]) & 0xFFFF;
    const std::uint32_t height = mips::lo32(ctx->r[mips::a2]) & 0xFFFF;
    const std::uint32_t flags = mips::lo32(ctx->r[mips::a3]);
    // The stack arguments are read before the Frame below is opened, because their offsets are
    // counted from the caller's stack pointer.
    const std::uint32_t reference_width = mips::lo32(translated::support::stack_arg(rdram, ctx, 0)) & 0xFFFF;
    const std::uint32_t reference_height = mips::lo32(translated::support::stack_arg(rdram, ctx, 1)) & 0xFFFF;
    const gpr model_format = checked("ovl1_func_800A3BC8", mips::lw(rdram, model + D::format), PictureFormatRecord::size);
    const std::uint32_t format = u16(rdram, model_format, PictureFormatRecord::format);
    const std::uint32_t tile_width = u16(rdram, model, D::tile_width);
    const std::uint32_t tile_height = u16(rdram, model, D::tile_height);
    // Worked out before any block is taken, so a tile size of 0 stops the routine with nothing to
    // give back. For example 320 x 240 in 64 x 20 tiles gives 5 * 12 = 60.
    const std::uint32_t count = tiles_covering(width, tile_width, 0x800A3BC8) *
                                tiles_covering(height, tile_height, 0x800A3BC8);

    const Frame frame(rdram, ctx, 40, 36);
    Blocks blocks(rdram, ctx, "ovl1_func_800A3BC8");
    const gpr d = blocks.take(D::size);
    const gpr f = d == 0 ? 0 : blocks.take(PictureFormatRecord::size);
    // There are two arrays of the same length: this one belongs to the descriptor, and sprite_ids
    // below is the list the sprite draws from.
    const gpr ids = f == 0 ? 0 : take_ids(blocks, count);
    const gpr s = ids == 0 ? 0 : blocks.take(S::size);
    const gpr sprite_ids = s == 0 ? 0 : take_ids(blocks, count);
    if (sprite_ids == 0) {
        blocks.give_back();
        ctx->r[mips::v0] = 0;
        return;
    }
    set32(rdram, d, D::format, mips::lo32(f));
    set16(rdram, f, PictureFormatRecord::format, format);
    set32(rdram, d, D::flags, flags);
    set16(rdram, d, D::tile_width, tile_width);
    set16(rdram, d, D::tile_height, tile_height);
    // The model's letter is shared and the counter is not moved, unlike in ovl1_func_800A5428.
    set8(rdram, d, D::letter, u8(rdram, model, D::letter));
    set16(rdram, f, PictureFormatRecord::width, width);
    set16(rdram, f, PictureFormatRecord::height, height);
    set16(rdram, d, D::reference_width, reference_width);
    set16(rdram, d, D::reference_height, reference_height);
    set16(rdram, d, D::nibbles_per_pixel, nibbles_of_format(format));
    set32(rdram, d, D::tile_count, count);
    set32(rdram, d, D::texture_ids, mips::lo32(ids));
    set32(rdram, d, D::sprite, mips::lo32(s));
    set32(rdram, s, S::texture_ids, mips::lo32(sprite_ids));
    // The sprite's grid counts whole tiles only, while count was rounded up: a width of 330 in
    // tiles of 64 has array room for 6 columns and draws 5.
    set16(rdram, s, S::tiles_across, width / tile_width);
    set16(rdram, s, S::tiles_down, height / tile_height);
    const float scale = translated::support::image_float(rdram, PictureImageData::like_scale);
    setf(rdram, s, S::x_scale, scale);
    setf(rdram, s, S::y_scale, scale);
    set_colour(rdram, s, 255);
    ctx->r[mips::v0] = d;
}

namespace translated::pictures {

// Makes a picture whose sprite entries all name one white texture. The caller lends header and
// image as working space for the two templates; they are needed only until the texture call
// returns. With rounded_up the arrays cover partial tiles too, but the drawn grid still counts
// whole ones: 100 x 40 gives 2 * 3 = 6 entries and a grid of 1 x 2; without it, 2 entries and the
// same grid.
void make_plain_picture(std::uint8_t* rdram, RegisterContext* ctx, const PictureMaker& maker, gpr header, gpr image,
                        std::int32_t width, std::int32_t height, bool rounded_up, std::uint32_t nibbles) {
    // Both templates are copied because the size, pixel address and letter are patched in below,
    // and the originals must stay as they are for the next picture.
    for (std::uint32_t i = 0; i < TextureDescriptor::size; ++i) {
        mips::sb(rdram, header + i, mips::lbu(rdram, addr(maker.header) + i));
    }
    for (std::uint32_t i = 0; i < TextureSourceHeader::size; ++i) {
        mips::sb(rdram, image + i, mips::lbu(rdram, addr(maker.image) + i));
    }
    const std::int32_t w = static_cast<std::int32_t>(solid_tile_width), h = static_cast<std::int32_t>(solid_tile_height);
    // Signed division truncates towards zero, so -100 / 64 is -1; that is why the grid is clamped
    // to 0 before it is stored.
    const std::int32_t across = width / w;
    const std::int32_t down = height / h;
    const std::int32_t counted_across = rounded_up ? (width + w - 1) / w : across;
    const std::int32_t counted_down = rounded_up ? (height + h - 1) / h : down;
    // Negative sizes make no tiles rather than a huge count.
    const std::uint32_t count =
        counted_across > 0 && counted_down > 0 ? static_cast<std::uint32_t>(counted_across * counted_down) : 0;
    // Half a byte for each nibble: at 1 nibble per pixel, 64 * 16 / 2 = 512 bytes.
    const std::uint32_t tile_bytes = solid_tile_width * solid_tile_height * nibbles / 2;

    Blocks blocks(rdram, ctx, maker.routine, maker.heap_option);
    const gpr d = blocks.take(D::size);
    const gpr ids = d == 0 ? 0 : take_ids(blocks, count);
    const gpr s = ids == 0 ? 0 : blocks.take(S::size);
    const gpr sprite_ids = s == 0 ? 0 : take_ids(blocks, count);
    // Last in the chain and the only temporary block; the other four stay with the finished
    // picture.
    const gpr pixels = sprite_ids == 0 ? 0 : blocks.take(tile_bytes, false);
    if (pixels == 0) {
        blocks.give_back();
        ctx->r[mips::v0] = 0;
        return;
    }
    set16(rdram, d, D::tile_width, solid_tile_width);
    set16(rdram, d, D::tile_height, solid_tile_height);
    set16(rdram, d, D::nibbles_per_pixel, nibbles);
    set32(rdram, d, D::tile_count, count);
    set32(rdram, d, D::texture_ids, mips::lo32(ids));
    set32(rdram, d, D::sprite, mips::lo32(s));
    set32(rdram, s, S::texture_ids, mips::lo32(sprite_ids));

    set16(rdram, image, TextureSourceHeader::width, solid_tile_width);
    set16(rdram, image, TextureSourceHeader::height, solid_tile_height);
    set8(rdram, image, TextureSourceHeader::level_count, 1);
    set8(rdram, image, TextureSourceHeader::second_image_shift, 0);
    for (std::uint32_t i = 0; i < tile_bytes; ++i) mips::sb(rdram, pixels + i, 0xFF);
    set32(rdram, image, TextureSourceHeader::level_data, mips::lo32(pixels));

    // Reads the counter without advancing it: 0 gives 'A', 2 gives 'C'. The same letter goes into
    // the second character of both names.
    const std::uint32_t letter = 'A' + u8(rdram, addr(maker.counter), 0);
    // Only the address of this name was copied with the template, so the letter is written into
    // the shared string itself and stays there until the next picture overwrites it.
    const gpr second_name = checked(maker.routine, mips::lw(rdram, image + TextureSourceHeader::name_address), 2);
    mips::sb(rdram, second_name + 1, letter);
    set8(rdram, header, TextureDescriptor::name + 1, letter);

    const std::uint32_t handle = mips::lo32(call(rdram, ctx, func_8001D284, {header, image, 1})) & 0xFFFF;
    // Entry 0 is written even when count is 0, which is why take_ids never takes an empty array.
    mips::sh(rdram, sprite_ids, handle);
    mips::sh(rdram, ids, handle);
    // Freed only after the texture call, since the image header passed to it points at these
    // pixels.
    blocks.free(pixels);

    // A negative size draws no columns rather than 0xFFFF of them past the
    // one-entry arrays.
    set16(rdram, s, S::tiles_across, static_cast<std::uint32_t>(std::max(across, 0)));
    set16(rdram, s, S::tiles_down, static_cast<std::uint32_t>(std::max(down, 0)));
    const float scale = translated::support::image_float(rdram, maker.scale);
    setf(rdram, s, S::x_scale, scale);
    setf(rdram, s, S::y_scale, scale);
    // Every tile draws the one texture; only entry 0 of the descriptor owns it.
    for (std::uint32_t t = 1; t < count; ++t) {
        mips::sh(rdram, sprite_ids + 2 * t, handle);
        mips::sh(rdram, ids + 2 * t, D::no_texture);
    }
    // Advances the counter last, so a refusal above leaves it unmoved, and the descriptor records
    // the number whose letter went into the names.
    set8(rdram, d, D::letter, take_letter(rdram, maker.counter));
    ctx->r[mips::v0] = d;
}

}  // namespace translated::pictures

// Sizes are signed 16-bit values, so 0xFFFF means -1 and makes no tiles. A 320 x 240 picture gets
// 5 * 15 = 75 entries at 1 nibble per pixel. The two template copies live in this routine's own
// stack frame.
void ovl1_func_800A4424(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A4424");
    const std::int32_t width = static_cast<std::int16_t>(ctx->r[mips::a0]);
    const std::int32_t height = static_cast<std::int16_t>(ctx->r[mips::a1]);
    const Frame frame(rdram, ctx, 0x80, 0x7C);
    make_plain_picture(rdram, ctx, front_end_plain, frame.slot(0x10), frame.slot(0x38), width, height, false, 1);
}

// Undoes one take_letter and touches no descriptor. The result is sign-extended from the stored
// byte: a counter of 0 becomes 0xFF and returns -1, and 200 becomes 199 and returns -57.
void ovl1_func_800A4DF0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A4DF0");
    const std::uint32_t letter = u8(rdram, addr(PictureGlobals::letter_counter), 0) - 1;
    mips::sb(rdram, addr(PictureGlobals::letter_counter), letter);
    ctx->r[mips::v0] = static_cast<std::int8_t>(letter & 0xFF);
}

void ovl1_func_800A4E04(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A4E04");
    const gpr d = checked("ovl1_func_800A4E04", ctx->r[mips::a0], D::size);
    const gpr s = checked("ovl1_func_800A4E04", mips::lw(rdram, d + D::sprite), S::size);
    // Only the low 16 bits count, as a signed number, so 0xFFF0 places the sprite at -16.
    setf(rdram, s, S::x, static_cast<float>(static_cast<std::int16_t>(ctx->r[mips::a1])));
    setf(rdram, s, S::y, static_cast<float>(static_cast<std::int16_t>(ctx->r[mips::a2])));
}

void ovl1_func_800A4E38(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A4E38");
    const gpr d = checked("ovl1_func_800A4E38", ctx->r[mips::a0], D::size);
    // Handed back as stored, without the check on the sprite that ovl1_func_800A4E04 makes.
    ctx->r[mips::v0] = mips::lw(rdram, d + D::sprite);
}

// Fills the destination from its entry 0 with the source's handles from tile a2 on. Handles are
// copied, not textures, so both descriptors then name the same ones. With 4 destination tiles, 10
// source tiles and a first tile of 8, source entries 8 and 9 go to 0 and 1, and entries 2 and 3
// keep what they held.
void ovl1_func_800A54E0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A54E0");
    const gpr destination = checked("ovl1_func_800A54E0", ctx->r[mips::a0], D::size);
    const gpr source = checked("ovl1_func_800A54E0", ctx->r[mips::a1], D::size);
    const std::uint32_t first = mips::lo32(ctx->r[mips::a2]) & 0xFFFF;
    const std::uint32_t count = u32(rdram, destination, D::tile_count);
    const std::uint32_t source_count = u32(rdram, source, D::tile_count);
    const gpr from = mips::lw(rdram, source + D::texture_ids);
    const gpr to = mips::lw(rdram, destination + D::texture_ids);
    const gpr sprite = checked("ovl1_func_800A54E0", mips::lw(rdram, destination + D::sprite), S::size);
    const gpr to_sprite = mips::lw(rdram, sprite + S::texture_ids);
    // Only tiles the source holds are copied: past its end the entries
    // would be whatever follows its array in the heap.
    for (std::uint32_t i = 0; i < count && first + i < source_count; ++i) {
        // The array addresses are checked entry by entry here, not when loaded, so a copy of no
        // tiles never touches them.
        const gpr h = mips::lhu(rdram, checked("ovl1_func_800A54E0", from + 2 * (first + i), 2));
        mips::sh(rdram, checked("ovl1_func_800A54E0", to + 2 * i, 2), h);
        // The sprite draws from its own array, so the handle must go into both or the picture
        // would not show the copied tile.
        mips::sh(rdram, checked("ovl1_func_800A54E0", to_sprite + 2 * i, 2), h);
    }
}
