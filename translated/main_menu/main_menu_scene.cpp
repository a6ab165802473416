// The front end's 2D scene the main menu and the outcome screen share (the
// view record, the draw lists, the text groups and their field, the shading
// textures and the picture job) and the main menu's header pictures.
#include "common/routine_support.h"
#include "display_list/display_list.h"
#include "heap/heap.h"
#include "main_menu/main_menu.h"
#include "math/math.h"
#include "menu_support/menu_support.h"
#include "menu_text/menu_text.h"
#include "pictures/pictures.h"
#include "records/addresses.h"
#include "records/game_progress.h"
#include "records/main_menu.h"
#include "records/math_records.h"
#include "records/pictures.h"
#include "sdk/sdk_format.h"
#include "speech_queue/speech_queue.h"
#include "texture_files/texture_files.h"
#include "assets/assets.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::call_address;
using translated::support::checked;
using translated::support::float_gpr;
using translated::support::Frame;
using translated::support::image_float;
using translated::support::load_float;
using translated::support::store_float;
using namespace translated::records;

namespace {

using C = FrontendScene;
using S = PictureSprite;

// A header picture: translucent, placed, in the front list at its priority.
gpr place_picture(std::uint8_t* rdram, RegisterContext* ctx, gpr widget, std::int32_t x, std::int32_t y) {
    // Only the record's flags and position are settled here. Linking the returned record into a
    // draw list is left to the caller, which does it with func_80058CC0 and a priority of its own.
    const gpr sprite = checked("ovl1_func_800AEEEC", call(rdram, ctx, ovl1_func_800A4E38, {widget}), S::size);
    mips::sw(rdram, sprite + S::draw_flags, mips::lw(rdram, sprite + S::draw_flags) | 0x3);
    // Negative coordinates have to reach the callee as sign-extended registers: -134 becomes
    // 0xFFFFFF7A and is then widened with its sign kept.
    call(rdram, ctx, ovl1_func_800A4E04, {widget, mips::sx32(static_cast<std::uint32_t>(x)), mips::sx32(static_cast<std::uint32_t>(y))});
    return sprite;
}

// The highest of the progress bits 7 to 18 set, counted from 1; 0 for none.
std::uint32_t rank_of(std::uint32_t flags) {
    using H = HeaderPictures;
    // Counting down makes the first set bit found the highest one. With bits 7 and 9 set the loop
    // stops at 9 and returns 9 - 7 + 1 = 3, so the results run from 1 to 12. The unsigned counter
    // cannot wrap, because the lower bound is above zero.
    for (std::uint32_t bit = H::last_rank_bit; bit >= H::first_rank_bit; --bit)
        if ((flags >> bit) & 1) return bit - H::first_rank_bit + 1;
    return 0;
}

}  // namespace

// Builds the state both screens draw with: it empties the view, creates the three draw lists, then
// attaches the text groups to them. It has to run before anything that reads C::list, such as
// ovl1_func_800AEEEC.
void ovl1_func_800AFF68(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800AFF68");
    const Frame frame(rdram, ctx, 40, 36);
    const gpr view = addr(C::view);
    // The view starts with empty chains. The main menu fills them again in each frame's passes.
    for (std::uint32_t field : {view_record::lights, view_record::selector1_objects, view_record::selector0_objects})
        mips::sw(rdram, view + field, 0);
    mips::sw(rdram, view + view_record::aspect_numerator, C::view_width);
    mips::sw(rdram, view + view_record::aspect_denominator, C::view_height);
    mips::sw(rdram, view + view_record::centre_x, C::view_centre_x);
    mips::sw(rdram, view + view_record::centre_y, C::view_centre_y);
    // The three values are copied as raw words, so their bits arrive unchanged whatever type they
    // hold.
    for (std::uint32_t i = 0; i < 3; ++i)
        mips::sw(rdram, view + view_record::field_of_view + 4 * i, mips::lw(rdram, addr(C::view_values + 4 * i)));

    call(rdram, ctx, func_800129B4, {0});
    call(rdram, ctx, func_80012A50, {0});
    call(rdram, ctx, func_80012A78, {0});
    call(rdram, ctx, func_80017E0C, {view + view_record::matrix});

    // The lists must exist before the text group calls below, which take their addresses. In the
    // main menu's draw_passes the first and second lists share one pass, while the text list gets
    // the last pass to itself.
    const gpr list = call(rdram, ctx, func_80058FEC, {C::list_size});
    mips::sw(rdram, addr(C::list), list);
    mips::sw(rdram, addr(C::second_list), call(rdram, ctx, func_80058FEC, {C::small_list_size}));
    const gpr text_list = call(rdram, ctx, func_80058FEC, {C::small_list_size});
    mips::sw(rdram, addr(C::text_list), text_list);

    mips::sw(rdram, addr(game_frame_counter), 0);
    call(rdram, ctx, func_8004C218, {C::texture_slots});
    // The store keeps just the low 16 bits of the returned value.
    mips::sh(rdram, addr(frontend_shading_texture), call(rdram, ctx, func_8004BBF8, {addr(C::shading_name)}));

    call(rdram, ctx, func_800777F8, {1});
    // Groups 5 and 8 are tied to the first list and group 11 to the text list. The same group
    // numbers select the groups in the calls that follow.
    call(rdram, ctx, func_80077130, {list, 5, 13, 0x20});
    call(rdram, ctx, func_80077130, {list, 8, 17, 0x400});
    call(rdram, ctx, func_80077130, {text_list, 11, 8, 0x200});

    call(rdram, ctx, func_800799E0, {11, 20});
    for (std::uint32_t e : {8u, 10u, 12u}) call(rdram, ctx, func_80079BC8, {5, e, addr(C::group5_rgb)});
    call(rdram, ctx, func_800799E0, {8, 20});
    call(rdram, ctx, func_800799E0, {5, 20});
    // The same three entries of group 5 that were coloured above are looked up one by one and put
    // into the first list at 25.
    for (std::uint32_t e : {8u, 10u, 12u})
        call(rdram, ctx, func_80059118, {list, call(rdram, ctx, func_800799B0, {5, e}), 25});

    call(rdram, ctx, func_80079BBC, {addr(value_callback_entry)});

    // Seven arguments: the first brace holds the four that go in registers, the second the three
    // that go on the stack.
    const gpr field = call(rdram, ctx, func_800789EC, {8, 40, 14, mips::sx32(static_cast<std::uint32_t>(-200))},
                           {mips::sx32(static_cast<std::uint32_t>(-128)), 180, mips::lw(rdram, addr(C::field_trail))});
    mips::sw(rdram, addr(C::text_field), field);
    call(rdram, ctx, func_80079BC8, {8, 14, addr(C::group8_rgb)});

    call(rdram, ctx, func_80079BA0, {2, 0x200, 0});

    call(rdram, ctx, func_8004DBE0, {});
    call(rdram, ctx, func_8005B4E0, {0, mips::lbu(rdram, addr(GameProgress::address + GameProgress::volumes + 2))});

    // The main menu's common_work reads this word each frame and skips its preview step while it
    // is zero.
    mips::sw(rdram, addr(C::cleared_word), 0);
    // The callee takes its float in register f12 and is called directly, so the register must be
    // set right before it.
    mips::set_fpr_s(ctx, 12, image_float(rdram, C::shading_level));
    ovl1_func_800A4954(rdram, ctx);
    call(rdram, ctx, ovl1_func_800A4FE8, {C::picture_job_priority});
}

// Makes the title, its shadow and the insignia. The title and insignia are kept as widgets whose
// sprite records are looked up again when needed; the shadow is a bare sprite record at a fixed
// address. show_title_page later drives the alpha of all three.
void ovl1_func_800AEEEC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800AEEEC");
    constexpr const char* routine = "ovl1_func_800AEEEC";
    using H = HeaderPictures;
    const Frame frame(rdram, ctx, 0x48, 0x44);
    const gpr list = mips::lw(rdram, addr(C::list));

    const gpr title = call(rdram, ctx, ovl1_func_800A3E80, {addr(H::title_name), 64, 32, 0});
    mips::sw(rdram, addr(H::title), title);
    const gpr d = checked(routine, call(rdram, ctx, ovl1_func_800A4E38, {title}), S::size);
    mips::sw(rdram, d + S::draw_flags, mips::lw(rdram, d + S::draw_flags) | 0x3);
    const float scale = image_float(rdram, H::title_scale);
    store_float(rdram, d + S::x_scale, scale);
    store_float(rdram, d + S::y_scale, scale);
    call(rdram, ctx, ovl1_func_800A4E04, {title, mips::sx32(static_cast<std::uint32_t>(-208)), mips::sx32(static_cast<std::uint32_t>(-197))});
    call(rdram, ctx, func_80058CC0, {list, d, H::title_priority});

    // The shadow: the title's copy, offset, black, over its own tiles of
    // which all but the last column and row draw nothing.
    const gpr shadow = addr(H::title_shadow);
    // The copy is taken after the title has been scaled and placed, so the shadow inherits both.
    // It is a snapshot: a later change to the title's record does not reach it.
    for (std::uint32_t i = 0; i < S::size; i += 4) mips::sw(rdram, shadow + i, mips::lw(rdram, d + i));
    const float offset = image_float(rdram, H::shadow_offset);
    store_float(rdram, shadow + S::x, load_float(rdram, d + S::x) + offset);
    store_float(rdram, shadow + S::y, load_float(rdram, d + S::y) + offset);
    // Alpha starts at zero as well as the colour, so the shadow stays invisible until
    // show_title_page writes its alpha.
    for (std::uint32_t c : {S::red, S::green, S::blue, S::alpha}) mips::sb(rdram, shadow + c, 0);
    const std::uint32_t w = mips::lhu(rdram, d + S::tiles_across), h = mips::lhu(rdram, d + S::tiles_down);
    const std::uint32_t bytes = w * h * 2;
    // The copied record still points at the title's own tile ids, and blanking entries there would
    // blank the title too. The shadow therefore gets a block of its own, two bytes per tile: 4
    // across and 3 down need 24 bytes.
    const gpr tiles = call(rdram, ctx, func_800020C0, {bytes, 0});
    if (tiles == 0) translated::support::stop(routine, "the game heap has no block for the shadow's tiles, bytes", bytes);
    const gpr source = checked(routine, mips::lw(rdram, d + S::texture_ids), bytes);
    for (std::uint32_t i = 0; i < w * h; ++i) mips::sh(rdram, tiles + 2 * i, mips::lhu(rdram, source + 2 * i));
    // Tiles are stored row by row. For 4 by 3 this blanks columns 0 to 2 of rows 0 and 1, six of
    // twelve, and leaves the last column and row. Writing y + 1 < h instead of y < h - 1 keeps a
    // zero size from wrapping round.
    for (std::uint32_t y = 0; y + 1 < h; ++y)
        for (std::uint32_t x = 0; x + 1 < w; ++x) mips::sh(rdram, tiles + 2 * (y * w + x), H::no_texture);
    mips::sw(rdram, shadow + S::texture_ids, tiles);
    call(rdram, ctx, func_80058CC0, {list, shadow, H::shadow_priority});

    // The name is built in this routine's stack frame, with 44 bytes between 0x18 and the return
    // address slot at 0x44.
    const gpr name = frame.slot(0x18);
    call(rdram, ctx, sprintf_vantor,
         {name, addr(H::insignia_format), rank_of(mips::lo32(mips::lw(rdram, addr(GameProgress::address + GameProgress::second_flags))))});
    const gpr insignia = call(rdram, ctx, ovl1_func_800A3E80, {name, 32, 32, 0});
    mips::sw(rdram, addr(H::insignia), insignia);
    const gpr e = place_picture(rdram, ctx, insignia, 131, -134);
    // Only the horizontal scale is replaced; the vertical one stays as the widget was made.
    store_float(rdram, e + S::x_scale, image_float(rdram, H::insignia_x_scale));
    call(rdram, ctx, func_80058CC0, {list, e, H::insignia_priority});
}
