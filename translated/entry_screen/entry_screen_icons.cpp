// The nine icons of an entry: each an image file made a texture at set-up
// and drawn by a one-tile sprite, laid out for the entry under the cursor
// by the set bits of its state flags and coloured by its availability.
#include <cstdio>

#include "common/routine_support.h"
#include "entry_screen/entry_screen.h"
#include "frontend/frontend.h"
#include "heap/heap.h"
#include "level_objects/level_objects.h"
#include "menu_support/menu_support.h"
#include "records/entry_screen.h"
#include "records/textures.h"
#include "sdk/sdk_format.h"
#include "texture_files/texture_files.h"
#include "texture_files/texture_files_support.h"
#include "textures/textures.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::checked;
using translated::support::image_float;
using translated::support::store_float;
using namespace translated::records;

namespace {

using S = PictureSprite;
using H = TextureSourceHeader;

// The loader's frame: the file numbers' copy, the texture descriptor and
// the file name.
struct IconFrame {
    static constexpr std::int32_t size = 0xA0, ra = 0x9C;
    // Nine file numbers of four bytes fill 0x18 to 0x3B, below the descriptor at 0x40. The name's
    // 32 bytes from 0x68 end at 0x87, below the saved return address.
    static constexpr std::int32_t numbers = 0x18, descriptor = 0x40, name = 0x68;
    static constexpr std::uint32_t name_room = 32;
};

constexpr std::uint32_t icon_priority = 10;
constexpr std::uint16_t no_texture = 0xFFFF;
// Icons 0..7 answer to bits 0..7; bit 8 of both flag words is not an icon's.
constexpr std::uint32_t ignored_flag = 0x100;

void say(const char* routine, std::uint32_t icon, const char* what) {
    std::printf("[aesk] %s: icon %u: %s\n", routine, icon, what);
    std::fflush(stdout);
}

// The icon file's image name into the descriptor's 16-byte name, at most
// 15 characters and a zero.
void copy_name(std::uint8_t* rdram, gpr descriptor, gpr name) {
    std::uint32_t n = 0;
    for (; n + 1 < TextureDescriptor::name_size; ++n) {
        // The name's address comes out of the file's header, so each byte's address is checked
        // before it is read.
        const gpr c = mips::lbu(rdram, checked("ovl1_func_800A274C", name + n, 1));
        if (c == 0) break;
        mips::sb(rdram, descriptor + TextureDescriptor::name + n, c);
    }
    mips::sb(rdram, descriptor + TextureDescriptor::name + n, 0);
}

// Prepares a sprite before its texture exists. The sprite holds the address of the icon's texture
// slot, not the texture's number, so the handle stored there later needs no change to the sprite.
// Position and colour stay zero, apart from alpha, until ovl1_func_800A28FC sets them.
void build_sprite(std::uint8_t* rdram, std::uint32_t i) {
    const gpr s = addr(EntryScreen::icon_sprite(i));
    for (std::uint32_t b = 0; b < S::size; b += 4) mips::sw(rdram, s + b, 0);
    mips::sh(rdram, s + S::tiles_across, 1);
    mips::sh(rdram, s + S::tiles_down, 1);
    mips::sw(rdram, s + S::texture_ids, addr(EntryScreen::icon_texture(i)));
    mips::sw(rdram, s + S::draw_flags, 3);
    store_float(rdram, s + S::x_scale, image_float(rdram, EntryScreenData::icon_x_scales + 4 * i));
    store_float(rdram, s + S::y_scale, image_float(rdram, EntryScreenData::icon_y_scales + 4 * i));
    mips::sb(rdram, s + S::alpha, 255);
}

}  // namespace

// Makes the icons at set-up, one at a time: file name, file, texture, then the sprite's entry in
// the draw list. An icon that fails on the way keeps no_texture and is not added to the list, and
// the loop goes on with the next.
void ovl1_func_800A274C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A274C");
    constexpr const char* routine = "ovl1_func_800A274C";
    // The argument is taken before the calls below can overwrite its register.
    const gpr list = ctx->r[mips::a0];
    const translated::support::Frame frame(rdram, ctx, IconFrame::size, IconFrame::ra);
    const gpr numbers = frame.slot(IconFrame::numbers), descriptor = frame.slot(IconFrame::descriptor);
    const gpr name = frame.slot(IconFrame::name);
    for (std::uint32_t i = 0; i < EntryScreen::icon_count; ++i)
        mips::sw(rdram, numbers + 4 * i, mips::lw(rdram, addr(EntryScreenData::icon_file_numbers + 4 * i)));
    for (std::uint32_t i = 0; i < EntryScreen::icon_count; ++i) {
        mips::sh(rdram, addr(EntryScreen::icon_texture(i)), no_texture);
        build_sprite(rdram, i);
        if (!translated::sdk::format_bounded(rdram, ctx, routine, name, IconFrame::name_room,
                                             addr(EntryScreenData::icon_name_format), mips::lw(rdram, numbers + 4 * i), false)) {
            say(routine, i, "its file name does not fit, icon left out");
            continue;
        }
        const gpr block = call(rdram, ctx, func_800592AC, {name});
        // A missing or short file leaves the icon out rather than making a
        // texture from whatever the heap held.
        if (block == 0) {
            say(routine, i, "no icon file, icon left out");
            continue;
        }
        // The image header starts four bytes into the block, so a block must hold those four bytes
        // and the whole header before any field is read.
        if (translated::texture_files::heap_block_size(rdram, block) < 4 + H::size) {
            say(routine, i, "icon file shorter than its image header, icon left out");
            call(rdram, ctx, func_8000227C, {block});
            continue;
        }
        const gpr header = block + 4;
        call(rdram, ctx, func_8004CC88, {header, header});
        // One descriptor serves every icon in turn; clearing it keeps the previous icon's name and
        // fields out of the next texture.
        for (std::uint32_t b = 0; b < TextureDescriptor::size; b += 4) mips::sw(rdram, descriptor + b, 0);
        mips::sh(rdram, descriptor + TextureDescriptor::flags, 1);
        copy_name(rdram, descriptor, mips::lw(rdram, header + H::name_address));
        mips::sh(rdram, header + H::flags, EntryScreenData::icon_format_word);
        const gpr handle = call(rdram, ctx, func_8001D284, {descriptor, header, 1});
        // The handle is stored before the sprite enters the draw list, so the sprite is never
        // listed with an unset slot.
        mips::sh(rdram, addr(EntryScreen::icon_texture(i)), handle);
        call(rdram, ctx, func_80058CC0, {list, addr(EntryScreen::icon_sprite(i)), icon_priority});
        call(rdram, ctx, func_8000227C, {block});
    }
}

// Lays out the icons for one entry. The state flags decide which are shown and where, while the
// availability flags decide only the colour. It runs again whenever the shown entry changes.
void ovl1_func_800A28FC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A28FC");
    const gpr list = ctx->r[mips::a0];
    const std::uint32_t index = mips::lo32(ctx->r[mips::a1]) & 0xFF;
    const translated::support::Frame frame(rdram, ctx, 0x38, 0x34);
    const std::uint32_t available = mips::lo32(call(rdram, ctx, ovl1_func_800BCFB8, {index})) & ~ignored_flag;
    const std::uint32_t state = mips::lo32(call(rdram, ctx, ovl1_func_800BD158, {index})) & ~ignored_flag;
    std::uint32_t n = 0;
    // The number of shown icons picks the layout row, so that each count has its own arrangement.
    // Bit 8 was cleared above, so the ninth icon finds its bit 0 and the pairs used never exceed
    // this count.
    for (std::uint32_t b = 0; b < 8; ++b) n += (state >> b) & 1;
    // With no icon the row would be -1; it is then never read.
    const std::uint32_t row = EntryScreenData::icon_layout + EntryScreenData::layout_row_size * (n - 1);
    // k counts the shown icons, not all of them. With bits 0, 2 and 5 set, n is 3, the third row
    // is used, and icons 0, 2 and 5 take its pairs at offsets 0, 4 and 8.
    std::uint32_t k = 0;
    for (std::uint32_t i = 0; i < EntryScreen::icon_count; ++i) {
        const gpr s = addr(EntryScreen::icon_sprite(i));
        const bool shown = ((state >> i) & 1) != 0;
        if (shown) {
            const gpr pair = addr(row + 4 * k);
            ++k;
            // Layout values are signed halfwords, so they may be negative.
            const float hx = static_cast<float>(static_cast<std::int16_t>(mips::lh(rdram, pair)));
            const float hy = static_cast<float>(static_cast<std::int16_t>(mips::lh(rdram, pair + 2)));
            const float x = (hx / image_float(rdram, EntryScreenData::icon_x_divisor) -
                             image_float(rdram, EntryScreenData::icon_x_offset)) *
                            image_float(rdram, EntryScreenData::icon_x_scale) *
                            image_float(rdram, EntryScreenData::icon_x_scale2);
            const float y = hy / image_float(rdram, EntryScreenData::icon_y_divisor) -
                            image_float(rdram, EntryScreenData::icon_y_offset);
            store_float(rdram, s + S::x, x);
            store_float(rdram, s + S::y, y);
            // The whole-number copy drops the fraction toward zero: 12.9 becomes 12 and -12.9
            // becomes -12. A hidden icon keeps its last position.
            mips::sh(rdram, addr(EntryScreen::icon_position(i)), mips::trunc_w_s(x));
            mips::sh(rdram, addr(EntryScreen::icon_position(i)) + 2, mips::trunc_w_s(y));
        }
        const std::uint32_t colour = ((available >> i) & 1) != 0 ? EntryScreenData::available_colour
                                                                  : EntryScreenData::unavailable_colour;
        for (std::uint32_t b = 0; b < 4; ++b) mips::sb(rdram, s + S::red + b, mips::lbu(rdram, addr(colour + b)));
        // Hidden icons are passed on too, with 0, so one that was shown for the previous entry is
        // switched off.
        call(rdram, ctx, func_800590CC, {list, s, shown ? 1 : 0});
    }
}
