// Opening a picture file into a descriptor (its grid on the first opening,
// an optional half-size mask picture beside it), building its tiles into
// textures, closing, and the two routines that do all three at once. A
// picture that cannot be opened, or whose name does not fit, leaves the
// descriptor without tiles and says so in one line: nothing is built from a
// decoder state that is not there.
#include <cstdio>
#include <string>

#include "common/routine_support.h"
#include "heap/heap.h"
#include "picture_decoder/picture_decoder.h"
#include "pictures/pictures.h"
#include "pictures/pictures_support.h"
#include "records/picture_decoder.h"
#include "records/pictures.h"
#include "records/textures.h"
#include "sdk/sdk_format.h"
#include "sdk/sdk_routines.h"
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
using R = PictureBuildRecord;
using P = JpegDecoderParams;
using I = PictureImageData;

// Handed to div_checked by the two grid divisions, which identify their routine by address and not
// by name.
constexpr std::uint32_t open_routine = 0x800A3760;

// Copies guest text into a host string, reading no more than limit characters, so a text without
// an end cannot run on.
std::string text_of(std::uint8_t* rdram, gpr at, std::uint32_t limit) {
    std::string out;
    const std::uint32_t n = translated::sdk::text_length(rdram, at, limit);
    for (std::uint32_t i = 0; i < n; ++i) out.push_back(static_cast<char>(mips::lbu(rdram, mips::addu(at, i))));
    return out;
}

// Prints at most 64 characters of the name and flushes at once, so the line is out even if the
// program stops soon after.
void report(std::uint8_t* rdram, gpr name, const char* what, std::uint32_t status) {
    std::printf("[aesk] ovl1_func_800A3760: picture \"%s\" %s (status %u)\n", text_of(rdram, name, 64).c_str(), what, status);
    std::fflush(stdout);
}

// The grid of a first opening for a picture of w x h pixels: the id arrays
// (every entry none yet), the sprite when the descriptor has none, and its
// tile counts. False when the heap could not serve it; the descriptor then
// holds no tiles.
bool make_grid(std::uint8_t* rdram, RegisterContext* ctx, gpr d, gpr t, std::uint32_t w, std::uint32_t h) {
    // A non-zero width marks the picture as opened before, so later openings skip the grid. The
    // failure path puts it back to 0, and a 0 x 0 grid leaves it 0; in both cases the next opening
    // counts as a first one again.
    set16(rdram, t, PictureFormatRecord::width, w);
    set16(rdram, t, PictureFormatRecord::height, h);
    const std::uint32_t nibbles = nibbles_of_format(u16(rdram, t, PictureFormatRecord::format));
    // A format without a known pixel size leaves the descriptor's own value in place.
    if (nibbles != 0) set16(rdram, d, D::nibbles_per_pixel, nibbles);
    const std::uint32_t tw = u16(rdram, d, D::tile_width);
    const std::uint32_t th = u16(rdram, d, D::tile_height);
    // Rounds up, so a partly filled last column still gets a tile: 330 pixels in tiles of 64 give
    // (330 + 63) / 64 = 6, while 320 give 5 and 0 gives 0.
    const std::uint32_t across = mips::lo32(mips::div_checked(w + tw - 1, tw, open_routine).lo);
    const std::uint32_t down = mips::lo32(mips::div_checked(h + th - 1, th, open_routine).lo);
    const std::uint32_t count = across * down;
    Blocks blocks(rdram, ctx, "ovl1_func_800A3760");
    // An empty grid still asks for one entry, 2 bytes, so that a zero address can only mean that
    // the heap failed.
    const std::uint32_t room = 2 * (count == 0 ? 1 : count);
    const gpr ids = blocks.take(room, false);
    gpr s = mips::lw(rdram, d + D::sprite);
    // Only a sprite taken here belongs to blocks; one the descriptor already had is not handed
    // back on failure.
    if (ids != 0 && s == 0) s = blocks.take(S::size);
    const gpr sprite_ids = s == 0 ? 0 : blocks.take(room, false);
    // Each take depends on the one before it, so a zero here covers a failure of any of the three.
    if (sprite_ids == 0) {
        blocks.give_back();
        set16(rdram, t, PictureFormatRecord::width, 0);
        set16(rdram, t, PictureFormatRecord::height, 0);
        set32(rdram, d, D::tile_count, 0);
        return false;
    }
    checked("ovl1_func_800A3760", s, S::size);
    for (std::uint32_t i = 0; i < count; ++i) mips::sh(rdram, ids + 2 * i, D::no_texture);
    set32(rdram, d, D::tile_count, count);
    set32(rdram, d, D::texture_ids, mips::lo32(ids));
    set32(rdram, d, D::sprite, mips::lo32(s));
    set32(rdram, s, S::texture_ids, mips::lo32(sprite_ids));
    // These counts round down, unlike the grid above: 330 pixels in tiles of 64 give 5 here.
    set16(rdram, s, S::tiles_across, w / tw);
    set16(rdram, s, S::tiles_down, h / th);
    const float scale = translated::support::image_float(rdram, I::opened_scale);
    setf(rdram, s, S::x_scale, scale);
    setf(rdram, s, S::y_scale, scale);
    // Relies on the colour bytes being adjacent, from red up to alpha.
    for (std::uint32_t c = S::red; c <= S::alpha; ++c) set8(rdram, s, c, 255);
    return true;
}

void copy_image(std::uint8_t* rdram, gpr to, std::uint32_t from, std::uint32_t size) {
    for (std::uint32_t i = 0; i < size; ++i) mips::sb(rdram, to + i, mips::lbu(rdram, addr(from) + i));
}

// Gives back what an opening holds and leaves the record with nothing.
void release(std::uint8_t* rdram, RegisterContext* ctx, gpr r) {
    // Every field is zeroed once handed back, so a second release of the same record finds nothing
    // to do. That lets a failed opening release the record and its caller still close it.
    for (std::uint32_t field : {R::mask_pixels, R::pixels}) {
        const gpr block = mips::lw(rdram, r + field);
        if (block != 0) call(rdram, ctx, func_8000227C, {block});
        set32(rdram, r, field, 0);
    }
    // Decoder states go to their own routine, not to the heap call used for the pixel blocks.
    for (std::uint32_t field : {R::mask_state, R::state}) {
        const gpr state = mips::lw(rdram, r + field);
        if (state != 0) call(rdram, ctx, ovl1_func_800A5D98, {state});
        set32(rdram, r, field, 0);
    }
}

}  // namespace

namespace translated::pictures {

// Builds the tile at next_tile and moves that index on. False means there is nothing more to do:
// no decoder state, every tile built, or a name that does not fit; callers loop until then.
// Picture and mask decoders are each called once per tile, which keeps the two in step.
bool build_next_tile(std::uint8_t* rdram, RegisterContext* ctx, gpr d, gpr r) {
    const gpr state = mips::lw(rdram, r + R::state);
    const std::uint32_t index = u32(rdram, r, R::next_tile);
    if (state == 0 || index >= u32(rdram, d, D::tile_count)) return false;
    const gpr format = addr(I::tile_format);
    const gpr second = mips::lw(rdram, r + R::name_address);
    // Both names are numbered before any decoding, so a refusal leaves the decoders, the ids and
    // next_tile as they were. The room passed is what remains after the fixed start of the name.
    if (!translated::sdk::format_bounded(rdram, ctx, "ovl1_func_800A4E44", r + R::header_name + R::number_at,
                                         TextureDescriptor::name_size - R::number_at, format, index, false) ||
        !translated::sdk::format_bounded(rdram, ctx, "ovl1_func_800A4E44", second + R::number_at,
                                         R::second_name_room - R::number_at, format, index, false)) {
        return false;
    }
    call(rdram, ctx, ovl1_func_800A7C0C, {state, mips::lw(rdram, r + R::pixels)});
    const gpr mask = mips::lw(rdram, r + R::mask_state);
    if (mask != 0) call(rdram, ctx, ovl1_func_800A7C0C, {mask, mips::lw(rdram, r + R::mask_pixels)});
    const gpr ids = mips::lw(rdram, d + D::texture_ids);
    const gpr entry = checked("ovl1_func_800A4E44", ids + 2 * index, 2);
    const std::uint32_t id = mips::lo32(mips::lhu(rdram, entry));
    // A tile without a texture gets a new one; on a later opening the id already there is passed
    // on, so the tile is built into its existing texture.
    const gpr made = id == D::no_texture ? call(rdram, ctx, func_8001D284, {r + R::header, r + R::image, 0})
                                         : call(rdram, ctx, func_8001CC38, {id, r + R::header, r + R::image, 0});
    mips::sh(rdram, entry, made);
    const gpr s = checked("ovl1_func_800A4E44", mips::lw(rdram, d + D::sprite), S::size);
    // The sprite keeps its own id array, which must receive the same id as the descriptor's.
    mips::sh(rdram, checked("ovl1_func_800A4E44", mips::lw(rdram, s + S::texture_ids) + 2 * index, 2), made);
    set32(rdram, r, R::next_tile, index + 1);
    return true;
}

}  // namespace translated::pictures

// Joins the name and the mask suffix in one shared buffer and returns its address, so the next
// call overwrites the result; the opening uses it straight away.
void ovl1_func_800A5548(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A5548");
    const gpr name = ctx->r[mips::a0];
    const gpr buffer = addr(PictureGlobals::mask_name);
    const gpr suffix = addr(I::mask_suffix);
    const std::uint32_t n = translated::sdk::text_length(rdram, name, I::file_name_room);
    const std::uint32_t m = translated::sdk::text_length(rdram, suffix, I::file_name_room);
    // A name that the suffix would carry past the buffer is refused: v0 0.
    if (n + m >= I::file_name_room) {
        ctx->r[mips::v0] = 0;
        return;
    }
    for (std::uint32_t i = 0; i < n; ++i) mips::sb(rdram, buffer + i, mips::lbu(rdram, mips::addu(name, i)));
    // Runs to m inclusive to bring the suffix's ending zero along: a name of 20 and a suffix of 2
    // write 23 bytes, which is why n + m must stay below the room.
    for (std::uint32_t i = 0; i <= m; ++i) mips::sb(rdram, buffer + n + i, mips::lbu(rdram, mips::addu(suffix, i)));
    ctx->r[mips::v0] = buffer;
}

// Fills the build record that build_next_tile works from; the caller must close it with
// ovl1_func_800A4F8C afterwards. Failure shows as a zero state in the record, not as a return
// value.
void ovl1_func_800A3760(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A3760");
    const gpr d = checked("ovl1_func_800A3760", ctx->r[mips::a0], D::size);
    const gpr r = checked("ovl1_func_800A3760", ctx->r[mips::a1], R::size);
    const gpr name = ctx->r[mips::a2];
    const gpr job = ctx->r[mips::a3];
    const gpr t = checked("ovl1_func_800A3760", mips::lw(rdram, d + D::format), PictureFormatRecord::size);
    const Frame frame(rdram, ctx, 0x98, 0x94);
    // The slots lie 0x30 bytes apart, so neither the decoder parameters nor the formatted name may
    // grow beyond that without moving the next one.
    const gpr params = frame.slot(0x18);
    const gpr buffer = frame.slot(0x48);
    const gpr status = frame.slot(0x78);

    // The old contents are overwritten, not released, so a record still holding a picture must be
    // closed before it is opened again.
    for (std::uint32_t i = 0; i < R::size; i += 4) set32(rdram, r, i, 0);
    for (std::uint32_t i = 0; i < P::size; i += 4) set32(rdram, params, i, 0);
    set16(rdram, params, P::tile_width, u16(rdram, d, D::tile_width));
    set16(rdram, params, P::tile_height, u16(rdram, d, D::tile_height));
    const std::uint32_t rw = u16(rdram, d, D::reference_width), rh = u16(rdram, d, D::reference_height);
    set16(rdram, params, P::reference_width, rw);
    set16(rdram, params, P::reference_height, rh);
    set32(rdram, params, P::format, u16(rdram, t, PictureFormatRecord::format));
    // The two values differ in bit 0x80 alone, set only when both reference sides are non-zero.
    set16(rdram, params, P::flags, rw != 0 && rh != 0 ? 0x1D0 : 0x150);
    // Must be read before make_grid, which writes the width.
    const bool first = u16(rdram, t, PictureFormatRecord::width) == 0;

    // Without a state nothing is built; a first opening still gets its (empty) grid.
    auto tileless = [&](const char* what, std::uint32_t code) {
        report(rdram, name, what, code);
        release(rdram, ctx, r);
        if (first) make_grid(rdram, ctx, d, t, 0, 0);
    };

    if (!translated::sdk::format_bounded(rdram, ctx, "ovl1_func_800A3760", buffer, I::name_room, addr(I::name_format), name, true)) {
        return tileless("has a name too long for its buffer", jpeg_no_file);
    }
    // Preset so that a report prints a defined status even if the opener leaves the byte alone.
    mips::sb(rdram, status, jpeg_ok);
    const gpr state = call(rdram, ctx, ovl1_func_800A5920, {buffer, params, status, job});
    set32(rdram, r, R::state, mips::lo32(state));
    if (state == 0) return tileless("not opened", u8(rdram, status, 0));
    // Later openings keep the first one's grid and tile count, whatever size the new file has.
    if (first) {
        if (!make_grid(rdram, ctx, d, t, u16(rdram, state, JpegDecoderState::width), u16(rdram, state, JpegDecoderState::height))) {
            release(rdram, ctx, r);
            return;
        }
    }

    // The descriptor stores an index, so 2 gives 'C'; it replaces the second character of both
    // names.
    const std::uint32_t letter = 'A' + u8(rdram, d, D::letter);
    copy_image(rdram, r + R::first_name, I::first_name, I::first_name_size);
    copy_image(rdram, r + R::second_name, I::second_name, I::second_name_size);
    set8(rdram, r, R::first_name + 1, letter);
    set8(rdram, r, R::second_name + 1, letter);
    for (std::uint32_t i = 0; i < I::first_name_size; ++i) set8(rdram, r, R::header_name + i, u8(rdram, r, R::first_name + i));
    // The record points into itself here, so it must stay at this address until it is closed.
    set32(rdram, r, R::name_address, mips::lo32(r + R::second_name));
    const std::uint32_t tw = u16(rdram, d, D::tile_width), th = u16(rdram, d, D::tile_height);
    set16(rdram, r, R::width, tw);
    set16(rdram, r, R::height, th);
    set8(rdram, r, R::level_count, 1);
    std::uint32_t flags = u16(rdram, t, PictureFormatRecord::format);

    const std::uint32_t masks = u32(rdram, d, D::flags) & D::flag_masks;
    if (masks != 0) {
        std::uint32_t mask_flags = 0;
        // With both mask flags set, both texture bits are collected, but the 8 case runs last and
        // its format is the one the decoder gets.
        if (masks & D::flag_mask_4) {
            mask_flags |= R::mask_4_flag;
            set32(rdram, params, P::format, P::format_grey4);
        }
        if (masks & D::flag_mask_8) {
            mask_flags |= R::mask_8_flag;
            set32(rdram, params, P::format, P::format_grey8);
        }
        // The picture's parameters are reused for the mask with halved sides: a 64 x 32 tile has a
        // 32 x 16 mask tile.
        set16(rdram, params, P::tile_width, tw >> 1);
        set16(rdram, params, P::tile_height, th >> 1);
        const gpr mask_name = call(rdram, ctx, ovl1_func_800A5548, {buffer});
        const gpr mask = mask_name == 0 ? 0 : call(rdram, ctx, ovl1_func_800A5920, {mask_name, params, status, job});
        if (mask != 0) {
            // The mask bits join the texture flags only once the mask is open, so a picture
            // without one is not marked as having it.
            flags |= mask_flags;
            set8(rdram, r, R::mask_present, 1);
            set32(rdram, r, R::mask_state, mips::lo32(mask));
        } else {
            // The picture goes on without its mask.
            const std::uint32_t why = mask_name == 0 ? std::uint32_t{jpeg_no_file} : u8(rdram, status, 0);
            report(rdram, mask_name == 0 ? buffer : mask_name, "has no mask", why);
        }
    }
    set16(rdram, r, R::texture_flags, flags);

    Blocks blocks(rdram, ctx, "ovl1_func_800A3760");
    // Counted in nibbles, hence the halving: a 64 x 32 tile at 4 nibbles a pixel takes 64 * 32 * 4
    // / 2 = 4096 bytes. One buffer serves all tiles in turn.
    const std::int32_t bytes = static_cast<std::int32_t>(tw * th * u16(rdram, d, D::nibbles_per_pixel)) / 2;
    const gpr pixels = blocks.take(static_cast<std::uint32_t>(bytes), false);
    set32(rdram, r, R::pixels, mips::lo32(pixels));
    if (pixels == 0) return tileless("has no room for its tiles", jpeg_no_memory);
    if (u32(rdram, r, R::mask_state) != 0) {
        // A quarter of the tile's pixels at one byte each, whichever mask format was chosen: 512
        // bytes for a 64 x 32 tile.
        const gpr mask_pixels = blocks.take(tw * th / 4, false);
        set32(rdram, r, R::mask_pixels, mips::lo32(mask_pixels));
        if (mask_pixels == 0) return tileless("has no room for its mask tiles", jpeg_no_memory);
    }
    set32(rdram, r, R::next_tile, 0);
}

// Builds up to n more tiles, n being the low 16 bits of a2. It goes on from next_tile, so the work
// can be split over several calls, and stops early when build_next_tile returns false.
void ovl1_func_800A4E44(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A4E44");
    const gpr d = checked("ovl1_func_800A4E44", ctx->r[mips::a0], D::size);
    const gpr r = checked("ovl1_func_800A4E44", ctx->r[mips::a1], R::size);
    const std::uint32_t n = mips::lo32(ctx->r[mips::a2]) & 0xFFFF;
    const Frame frame(rdram, ctx, 32, 28);
    for (std::uint32_t i = 0; i < n && build_next_tile(rdram, ctx, d, r); ++i) {
    }
}

// The descriptor is only range-checked; what is given back comes from the record alone, so this
// also suits an opening that failed.
void ovl1_func_800A4F8C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A4F8C");
    checked("ovl1_func_800A4F8C", ctx->r[mips::a0], D::size);
    const gpr r = checked("ovl1_func_800A4F8C", ctx->r[mips::a1], R::size);
    const Frame frame(rdram, ctx, 24, 20);
    release(rdram, ctx, r);
}

// Opens, builds and closes in one call for an existing descriptor. The record lives in this
// routine's frame, so it must be closed before returning.
void ovl1_func_800A4DA0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A4DA0");
    const gpr d = checked("ovl1_func_800A4DA0", ctx->r[mips::a0], D::size);
    const gpr name = ctx->r[mips::a1];
    const gpr job = ctx->r[mips::a2];
    const Frame frame(rdram, ctx, 0x98, 0x94);
    const gpr r = frame.slot(0x18);
    call(rdram, ctx, ovl1_func_800A3760, {d, r, name, job});
    // Read after the opening, because a first opening is what sets the tile count.
    call(rdram, ctx, ovl1_func_800A4E44, {d, r, mips::lhu(rdram, d + D::tile_count_low)});
    call(rdram, ctx, ovl1_func_800A4F8C, {d, r});
}

// Like ovl1_func_800A4DA0, but makes the descriptor too and returns it in v0. Zero means that no
// descriptor was made; a picture that did not open still returns one, so callers learn of that
// from its tile count.
void ovl1_func_800A4C2C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A4C2C");
    const gpr name = ctx->r[mips::a0];
    const gpr format = ctx->r[mips::a1];
    const std::int32_t tw = static_cast<std::int16_t>(ctx->r[mips::a2]);
    const std::int32_t th = static_cast<std::int16_t>(ctx->r[mips::a3]);
    // Both stack arguments are fetched before the frame is set up, as they are counted from the
    // caller's stack pointer.
    const gpr flags = translated::support::stack_arg(rdram, ctx, 0);
    const gpr job = translated::support::stack_arg(rdram, ctx, 1);
    const Frame frame(rdram, ctx, 0x98, 0x94);
    const gpr r = frame.slot(0x18);
    const gpr d = call(rdram, ctx, ovl1_func_800A5428, {format, tw, th, flags});
    if (d == 0) {
        ctx->r[mips::v0] = 0;
        return;
    }
    call(rdram, ctx, ovl1_func_800A3760, {d, r, name, job});
    call(rdram, ctx, ovl1_func_800A4E44, {d, r, mips::lhu(rdram, d + D::tile_count_low)});
    const gpr s = mips::lw(rdram, d + D::sprite);
    const gpr t = mips::lw(rdram, d + D::format);
    // The sprite can be missing when the heap failed the grid, and an empty grid has nothing to
    // set.
    if (s != 0 && u32(rdram, d, D::tile_count) != 0) {
        set16(rdram, s, S::tiles_across, mips::lo32(mips::div_checked(u16(rdram, t, PictureFormatRecord::width), tw, 0x800A4C2C, 0x800A4C2C).lo));
        set16(rdram, s, S::tiles_down, mips::lo32(mips::div_checked(u16(rdram, t, PictureFormatRecord::height), th, 0x800A4C2C, 0x800A4C2C).lo));
        // Replaces the scale that make_grid gave the sprite.
        const float scale = translated::support::image_float(rdram, I::built_scale);
        setf(rdram, s, S::x_scale, scale);
        setf(rdram, s, S::y_scale, scale);
        for (std::uint32_t c = S::red; c <= S::alpha; ++c) set8(rdram, s, c, 255);
        const gpr from = mips::lw(rdram, d + D::texture_ids);
        const gpr to = mips::lw(rdram, s + S::texture_ids);
        // Copies the whole array, not just the built tiles, so entries that building never reached
        // carry the descriptor's no_texture mark into the sprite.
        for (std::uint32_t i = 0; i < u32(rdram, d, D::tile_count); ++i) mips::sh(rdram, to + 2 * i, mips::lhu(rdram, from + 2 * i));
    }
    call(rdram, ctx, ovl1_func_800A4F8C, {d, r});
    ctx->r[mips::v0] = d;
}
