// The texture-load commands: the texels of one image record, and its
// palette, copied from texture memory into TMEM level by level, each level
// described by a render tile, then the texture's level-of-detail mode, alpha
// compare, the command the game's tables pick by the mode value, the
// texture command and the texture's extent.
#include "common/routine_support.h"
#include "display_list/display_list_writer.h"
#include "records/display_list_commands.h"
#include "records/texture_loads.h"
#include "textures/textures.h"
#include "textures/textures_support.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using translated::display_list::write_command;
using translated::display_list::write_long_command;
using namespace translated::records;
using namespace translated::textures;
namespace cmd = translated::records::commands;

namespace {

// Significant bits of v: 0 for 0, 5 for 31, 6 for 32.
std::uint32_t bit_length(std::uint32_t v) {
    // Gives the tile's mask exponent when called with size - 1: a width of 32 passes 31 and gets
    // 5, and 2^5 is 32 again. A width of 24 also gets 5, so it repeats after 32 texels.
    std::uint32_t n = 0;
    while (v != 0) {
        ++n;
        v >>= 1;
    }
    return n;
}

// Only codes 5 and 6 look at the flags, and plain_intensity overrides intensity_alpha. An unlisted
// code gives nullptr, for which the caller writes no load commands.
const LoadVariant* variant_of(std::uint32_t code, std::uint32_t flags) {
    const bool intensity_alpha =
        (flags & TextureLoadFlags::intensity_alpha) != 0 && (flags & TextureLoadFlags::plain_intensity) == 0;
    switch (code) {
        case 1: return &LoadVariants::index_4;
        case 2: return &LoadVariants::index_8;
        case 3: return &LoadVariants::rgba_16;
        case 4: return &LoadVariants::rgba_32;
        case 5: return intensity_alpha ? &LoadVariants::intensity_alpha_4 : &LoadVariants::intensity_4;
        case 6: return intensity_alpha ? &LoadVariants::intensity_alpha_8 : &LoadVariants::intensity_8;
        default: return nullptr;
    }
}

// The unit must be a power of two, as the mask relies on it: 18 with unit 16 gives 33 & ~15 = 32.
std::uint32_t round_to(std::uint32_t v, std::uint32_t unit) { return (v + unit - 1) & ~(unit - 1); }

// The palette block of the two palette formats, before the levels.
gpr write_palette(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr wp, std::uint32_t code,
                  gpr record) {
    const std::uint32_t id = static_cast<std::uint32_t>(mips::lhu(rdram, record + TextureImageRecord::palette_id));
    // A record whose palette is gone loads colours from address 0 rather
    // than from whatever the slot array's neighbour holds.
    const std::uint32_t colours = lo32(palette_entries(rdram, routine, id).value_or(0));
    const bool small = code == LoadVariants::index_4_code;
    // The order matters: the colour address and tile 7 must be set before the palette load that
    // uses them, and the syncs let earlier loads and tile use finish first.
    wp = write_command(rdram, ctx, routine, wp, cmd::load_sync());
    wp = write_command(rdram, ctx, routine, wp, cmd::texture_image(0, 2, colours));
    wp = write_command(rdram, ctx, routine, wp, cmd::tile_sync());
    wp = write_command(rdram, ctx, routine, wp,
                       {0xF5000000u | (small ? LoadVariants::small_palette_tmem : LoadVariants::large_palette_tmem),
                        0x07000000});
    wp = write_command(rdram, ctx, routine, wp, cmd::load_palette(small ? PaletteSlots::small_colours
                                                                        : PaletteSlots::large_colours));
    if (small) wp = write_command(rdram, ctx, routine, wp, cmd::pipe_sync());
    // Turns palette lookup on for the indexed texels that follow. func_8001A534 writes 0 for the
    // other formats, so the mode of an earlier texture does not linger.
    return write_command(rdram, ctx, routine, wp, cmd::texture_palette_mode(0x8000));
}

}  // namespace

// Writes a load and a render tile for each level of one image. TMEM position and texel address
// come in through memory words and go back the same way, so that a second call can carry on where
// the first stopped.
[[gnu::noinline]] void func_8001A534(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8001A534");
    const char* routine = "func_8001A534";
    translated::support::Frame frame(rdram, ctx, 0x60, 0x5C);
    gpr wp = ctx->r[mips::a0];
    const gpr record = translated::support::checked(routine, ctx->r[mips::a1], TextureImageRecord::size);
    // Keeps the shift below 32, since shifting a 32-bit value by more is undefined in C++.
    const std::uint32_t shift = lo32(ctx->r[mips::a2]) & 31;
    const std::uint32_t first_tile = lo32(ctx->r[mips::a3]);
    // The caller's words, above this frame.
    const gpr args = frame.slot(0x60 + 16);
    const bool first_call = (lo32(mips::lw(rdram, args)) & 0xFF) != 0;
    const gpr tmem_word = translated::support::checked(routine, mips::lw(rdram, args + 4), 2);
    const gpr texel_word = translated::support::checked(routine, mips::lw(rdram, args + 8), 4);

    const std::uint32_t flags = static_cast<std::uint32_t>(mips::lhu(rdram, record + TextureImageRecord::flags));
    const std::uint32_t levels = static_cast<std::uint32_t>(mips::lbu(rdram, record + TextureImageRecord::level_count));
    std::uint32_t width = static_cast<std::uint32_t>(mips::lhu(rdram, record + TextureImageRecord::width)) >> shift;
    std::uint32_t height = static_cast<std::uint32_t>(mips::lhu(rdram, record + TextureImageRecord::height)) >> shift;
    std::uint32_t tmem = static_cast<std::uint32_t>(mips::lhu(rdram, tmem_word));
    std::uint32_t texels = lo32(mips::lw(rdram, texel_word));

    // A mask of 0 means the axis does not repeat, and mirroring counts only on an axis that wraps.
    // The masks come from the shifted size, so a second image gets its own.
    std::uint32_t masks = (flags & TextureLoadFlags::wrap_s) != 0 ? bit_length(width - 1) : 0;
    const std::uint32_t mirror_s =
        (flags & TextureLoadFlags::wrap_s) != 0 && (flags & TextureLoadFlags::mirror_s) != 0 ? 1 : 0;
    std::uint32_t maskt = (flags & TextureLoadFlags::wrap_t) != 0 ? bit_length(height - 1) : 0;
    const std::uint32_t mirror_t =
        (flags & TextureLoadFlags::wrap_t) != 0 && (flags & TextureLoadFlags::mirror_t) != 0 ? 1 : 0;

    std::uint32_t code = flags & TextureImageRecord::format_code;
    // The loader writes a second image as plain intensities whatever the
    // main image's alpha bits say, so it loads as plain intensities too:
    // read as intensity-alpha its texels and its length would be wrong.
    std::uint32_t variant_flags = flags;
    // Tile 1 is the second image's first tile. The 4-bit flag wins over the 8-bit one; with
    // neither set, the main image's format stays in force.
    if (first_tile == 1) {
        if ((flags & TextureLoadFlags::second_intensity_4) != 0) {
            code = LoadVariants::intensity_4_code;
            variant_flags = TextureLoadFlags::plain_intensity;
        } else if ((flags & TextureLoadFlags::second_intensity_8) != 0) {
            code = LoadVariants::intensity_8_code;
            variant_flags = TextureLoadFlags::plain_intensity;
        }
    }
    // For an unknown format nothing is written, and both positions go back unchanged.
    if (const LoadVariant* v = variant_of(code, variant_flags)) {
        const bool indexed = code == LoadVariants::index_4_code || code == LoadVariants::index_8_code;
        // The palette is loaded with the first image alone; the second call would otherwise write
        // the same block again.
        if (indexed && first_call) wp = write_palette(rdram, ctx, routine, wp, code, record);
        std::uint32_t pitch = round_to(width, v->unit());
        // The tile shift scales the texture coordinates down by 2^s, so one set of coordinates
        // fits levels of falling size. A second image stored at half size starts at 1.
        std::uint32_t s = shift;
        for (std::uint32_t t = first_tile; t < first_tile + levels; ++t) {
            wp = write_command(rdram, ctx, routine, wp, cmd::load_sync());
            const cmd::Words load_tile{v->load_tile | (tmem & 0x1FF), LoadVariants::load_tile_word};
            const cmd::Words image{v->texture_image, texels};
            // Some formats set the source image before the load tile and others after it; the
            // variant decides, and the same flag adds the pipe sync after the load.
            wp = write_command(rdram, ctx, routine, wp, v->image_first ? image : load_tile);
            wp = write_command(rdram, ctx, routine, wp, v->image_first ? load_tile : image);
            const std::uint32_t n = v->load_count(pitch, height);
            // The field holds the last index, not the number: 256 units are written as 255, giving
            // 0x070FF000. Since n - 1 is unsigned, an n of 0 wraps round and ends at the cap as
            // well.
            const std::uint32_t count = n - 1 < LoadVariants::max_load_count ? n - 1 : LoadVariants::max_load_count;
            wp = write_command(rdram, ctx, routine, wp, {0xF3000000, 0x07000000 | count << 12});
            if (v->image_first) wp = write_command(rdram, ctx, routine, wp, cmd::pipe_sync());
            // Masks and shifts are 4-bit fields, and both axes share the shift. For level 1 of a
            // 32 x 32 texture that wraps without mirroring, with palette field 0, t is 1, both
            // masks are 4 and s is 1, which gives 0x01010441.
            const std::uint32_t tile_word = t << 24 | v->palette_field << 20 | mirror_t << 18 | (maskt & 15) << 14 |
                                            (s & 15) << 10 | mirror_s << 8 | (masks & 15) << 4 | (s & 15);
            wp = write_command(rdram, ctx, routine, wp,
                               {v->render_tile | v->line(pitch) << 9 | (tmem & 0x1FF), tile_word});
            const std::uint32_t extent = v->level_width ? width : pitch;
            // Tile sizes have two fraction bits and name the last texel: 32 x 32 in tile 0 gives
            // 31 << 2 = 0x7C twice, so the word is 0x0007C07C.
            wp = write_command(rdram, ctx, routine, wp,
                               {0xF2000000, (t & 0xFF) << 24 | (((extent - 1) & 0x3FF) << 2) << 12 |
                                                ((height - 1) & 0x3FF) << 2});
            // Both advances need the size of the level just written, so they come before the
            // halving below.
            texels += v->texel_advance(pitch, height);
            tmem += v->tmem_advance(pitch, height);
            // The padded pitch is halved, not the width. With unit 16 a width of 33 has pitch 48,
            // and the next level gets 24 rounded up to 32, although it is 16 texels wide.
            pitch = round_to(pitch >> 1, v->unit());
            height >>= 1;
            width >>= 1;
            masks -= 1;
            maskt -= 1;
            s += 1;
        }
        // Left to the first call, so that an intensity second image does not switch off the
        // palette mode its indexed main image needs.
        if (!indexed && first_call) wp = write_command(rdram, ctx, routine, wp, cmd::texture_palette_mode(0));
    }
    mips::sh(rdram, tmem_word, tmem);
    mips::sw(rdram, texel_word, texels);
    ctx->r[mips::v0] = wp;
}

// Loads the main image and, if there is one, the second, then gathers the record's flags and the
// mode word into one value that selects a mode byte and a command from the game's tables.
[[gnu::noinline]] void func_8001C104(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8001C104");
    const char* routine = "func_8001C104";
    translated::support::Frame frame(rdram, ctx, 0x40, 0x3C);
    gpr wp = ctx->r[mips::a0];
    const std::uint32_t index = lo32(ctx->r[mips::a1]) & 0xFFFF;
    const std::uint32_t mode_word = lo32(ctx->r[mips::a2]);
    const gpr mode_out = ctx->r[mips::a3];
    // Game code and mods name the record: one that is not there or not in
    // use has no texels to load, and the drawing goes on untextured.
    const std::optional<gpr> found = record_at(rdram, routine, index);
    // This path returns before mode_out is checked or written, so the caller's byte and the two
    // stored state bytes keep their values.
    if (!found || !in_use(rdram, *found)) {
        ctx->r[mips::v0] = write_command(rdram, ctx, routine, wp, cmd::texture_off());
        return;
    }
    const gpr record = *found;
    translated::support::checked(routine, mode_out, 1);
    const std::uint32_t flags = static_cast<std::uint32_t>(mips::lhu(rdram, record + TextureImageRecord::flags));
    const std::uint32_t levels = static_cast<std::uint32_t>(mips::lbu(rdram, record + TextureImageRecord::level_count));

    // The TMEM position and texel address the two image loads carry on.
    const gpr tmem_word = frame.slot(0x2C);
    const gpr texel_word = frame.slot(0x30);
    mips::sh(rdram, tmem_word, 0);
    mips::sw(rdram, texel_word, mips::lw(rdram, record + TextureImageRecord::data_address));
    wp = translated::support::call(rdram, ctx, func_8001A534, {wp, record, 0, 0}, {1, tmem_word, texel_word});
    if ((flags & TextureLoadFlags::second_image) != 0) {
        // The second image starts at tile 1 with its own shift. The two words still hold the end
        // of the first image, so its texels land behind it in TMEM.
        wp = translated::support::call(rdram, ctx, func_8001A534,
                                       {wp, record, mips::lbu(rdram, record + TextureImageRecord::second_image_shift), 1},
                                       {0, tmem_word, texel_word});
    }
    wp = write_command(rdram, ctx, routine, wp, cmd::texture_level_of_detail(levels > 1 ? 0x10000 : 0));

    std::uint32_t mode = levels > 1 ? TextureModeValue::levels : 0;
    if ((mode_word & 1) != 0) mode |= TextureModeValue::tile_bit_0;
    if ((flags & (TextureLoadFlags::alpha | TextureLoadFlags::plain_intensity)) != 0) {
        mode |= TextureModeValue::plain_or_alpha;
    }
    if ((flags & (TextureLoadFlags::second_intensity_4 | TextureLoadFlags::second_intensity_8)) != 0) {
        mode |= TextureModeValue::second_image;
    }
    if ((mode_word & 2) != 0) mode |= TextureModeValue::tile_bit_1;
    if ((mode_word & 4) != 0) mode |= TextureModeValue::tile_bit_2;
    const bool compare = (flags & TextureLoadFlags::colour_key) != 0;
    if (compare) mode |= TextureModeValue::alpha_compare;
    wp = write_command(rdram, ctx, routine, wp, cmd::alpha_compare(compare ? 1 : 0));
    // Keeps the stored state in step with the command just written.
    mips::sb(rdram, addr(texture_alpha_compare), compare ? 1 : 0);

    // Looked up before the held bit joins the value, so that bit has no part in choosing the mode
    // byte.
    const gpr made = mips::lbu(rdram, addr(TextureModeTables::mode_bytes + (mode & 0x7F)));
    mips::sb(rdram, mode_out, made);
    // While the mode is held, the stored byte stays and the caller still gets the looked-up one.
    // Otherwise the new byte is stored, and a second image forces two-cycle mode in both places
    // unless the table already chose it.
    if ((mips::lbu(rdram, addr(texture_mode_byte)) & texture_mode_held) != 0) {
        mode |= TextureModeValue::held;
    } else {
        mips::sb(rdram, addr(texture_mode_byte), made);
        if ((made & 0x7F) == texture_mode_two_cycle) {
            mode |= TextureModeValue::held;
        } else if ((flags & TextureLoadFlags::second_image) != 0) {
            mode |= TextureModeValue::held;
            mips::sb(rdram, addr(texture_mode_byte), texture_mode_two_cycle);
            mips::sb(rdram, mode_out, texture_mode_two_cycle);
        }
    }
    // An entry is two words, hence 8 bytes. The mask keeps the index inside the table as long as
    // command_count is a power of two.
    const gpr entry = addr(TextureModeTables::commands + 8 * (mode & (TextureModeTables::command_count - 1)));
    wp = write_command(rdram, ctx, routine, wp, {lo32(mips::lw(rdram, entry)), lo32(mips::lw(rdram, entry + 4))});
    wp = write_command(rdram, ctx, routine, wp, cmd::texture_on(levels));
    // The extent is the record's full size, without the second image's shift.
    const cmd::Long3 extent =
        cmd::texture_size(static_cast<std::uint32_t>(mips::lhu(rdram, record + TextureImageRecord::width)),
                          static_cast<std::uint32_t>(mips::lhu(rdram, record + TextureImageRecord::height)));
    ctx->r[mips::v0] = write_long_command(rdram, ctx, routine, wp, extent.words, 6);
}
