// The main menu screen: over a background picture, the menu panel with its
// pages, the profile carousel, the header pictures and the pages' own
// views, in a frame loop of its own until the player leaves the menu. What
// the front end does next it reads from the progress record afterwards.
#include "common/routine_support.h"
#include "display_list/display_list.h"
#include "frame/frame_controllers.h"
#include "frame/frame_services.h"
#include "frontend/frontend.h"
#include "frontend_shared/frontend_shared.h"
#include "main_menu/main_menu.h"
#include "main_menu/main_menu_screen.h"
#include "main_menu/main_menu_support.h"
#include "math/math.h"
#include "menu_support/menu_support.h"
#include "menu_text/menu_text.h"
#include "music/music.h"
#include "music/music_banks.h"
#include "pictures/pictures.h"
#include "records/frontend.h"
#include "records/game_progress.h"
#include "records/main_menu.h"
#include "records/math_records.h"
#include "records/model_mesh.h"
#include "records/pictures.h"
#include "sdk/sdk_format.h"
#include "sky/sky_support.h"
#include "sound/sound_api.h"
#include "speech_queue/speech_queue.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::checked;
using translated::support::float_gpr;
using translated::support::image_float;
using translated::support::load_float;
using translated::support::store_float;
using namespace translated::records;
using translated::main_menu::MenuScreen;

namespace {

using P = MenuPanel;
using M = MainMenuScreen;
using C = FrontendScene;
using S = PictureSprite;
using F = FrontendSlot;
using H = HeaderPictures;
namespace V = view_record;

// Handed to checked throughout this file, so a bad address is reported under the main routine's
// name even when a helper found it.
constexpr const char* routine = "ovl1_func_800AB350";

// The routine's frame: the picture name and the reply byte are passed by
// address to the callees that fill them.
constexpr std::int32_t frame_size = 0x68, ra_slot = 0x64;
// The slots are laid end to end: the name from 0x20, the reply right after the name's room, the
// blended slot four bytes further on.
constexpr std::int32_t name_slot = 0x20, reply_slot = name_slot + MenuScreen::name_room, blended_slot = reply_slot + 4;
// Keeps the locals clear of the saved return address. With these offsets name_room may be at most
// 60 bytes, since 0x20 + 60 + 8 = 0x64.
static_assert(blended_slot + 4 <= ra_slot);

float k(std::uint8_t* rdram, std::uint32_t a) { return image_float(rdram, a); }

// Takes the address of the word that holds a list, not the list itself, and reads it afresh on
// each use.
gpr list(std::uint8_t* rdram, std::uint32_t which) { return mips::lw(rdram, addr(which)); }

// Turns a widget handle into the address of its sprite record, checked for the full record size.
// Callers look it up again each time instead of keeping the address across frames.
gpr sprite_of(std::uint8_t* rdram, RegisterContext* ctx, gpr widget) {
    return checked(routine, call(rdram, ctx, ovl1_func_800A4E38, {widget}), S::size);
}

gpr sx(std::int32_t v) { return mips::sx32(static_cast<std::uint32_t>(v)); }

// Runs once before the frame loop. The order matters: the scene routine creates the lists the
// pictures are linked into, the background is chosen before it is named, and the panel must exist
// before open_by_mode touches it.
void set_up(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s) {
    const gpr view = addr(C::view);
    call(rdram, ctx, ovl1_func_800AFF68, {});
    call(rdram, ctx, ovl1_func_800BB4D8, {});
    call(rdram, ctx, ovl1_func_800BB914, {view});
    call(rdram, ctx, ovl1_func_800AF3D0, {});
    mips::sw(rdram, addr(M::wheel), call(rdram, ctx, ovl1_func_800B4514, {}));
    call(rdram, ctx, ovl1_func_800BBCBC, {list(rdram, C::list), 15});
    s.wipe = call(rdram, ctx, ovl1_func_800BBB3C, {});
    s.marker_map = call(rdram, ctx, ovl1_func_800B3B14, {});
    translated::main_menu::choose_first_background(rdram, ctx, s);

    const gpr incoming = call(rdram, ctx, ovl1_func_800A5428, {2, 64, 32, 0});
    mips::sw(rdram, addr(M::incoming), incoming);
    const gpr gallery = call(rdram, ctx, ovl1_func_800A3BC8, {incoming, 192, 160, 0}, {0, 0});
    mips::sw(rdram, addr(M::gallery_widget), gallery);
    call(rdram, ctx, func_80058CC0, {list(rdram, C::list), sprite_of(rdram, ctx, gallery), M::picture_priority});
    call(rdram, ctx, ovl1_func_800A55E0, {list(rdram, C::list), gallery, float_gpr(8.0f), M::picture_priority});
    // The slots' widgets are all made from the same incoming picture as the gallery, and their
    // handles go into the slot records, where show_slot_texts and common_work find them.
    for (std::uint32_t i = 0; i < F::count; ++i) {
        const gpr slot = call(rdram, ctx, ovl1_func_800A3BC8, {incoming, 256, 160, 0}, {256, 160});
        mips::sw(rdram, addr(F::at(i)) + F::widget, slot);
        call(rdram, ctx, ovl1_func_800A55E0, {list(rdram, C::list), slot, float_gpr(12.0f), M::picture_priority});
        const gpr d = sprite_of(rdram, ctx, slot);
        // The flag is added to those already set; a plain store would drop what the widget's
        // creation put there.
        mips::sw(rdram, d + S::draw_flags, mips::lw(rdram, d + S::draw_flags) | 0x20);
        call(rdram, ctx, func_80058CC0, {list(rdram, C::list), d, M::picture_priority});
    }
    const gpr marker = call(rdram, ctx, ovl1_func_800A3E80, {addr(M::marker_picture), 128, 32, 1});
    mips::sw(rdram, addr(RankingTable::marker_widget), marker);
    call(rdram, ctx, func_80058CC0, {list(rdram, C::list), sprite_of(rdram, ctx, marker), M::marker_priority});

    // Must come before the call below, which receives the buffer's address and needs the finished
    // name in it.
    translated::main_menu::name_first_background(rdram, ctx, s);
    const gpr background =
        call(rdram, ctx, ovl1_func_800A4C2C, {s.picture_name, 2, 64, 32}, {0, mips::lw(rdram, addr(main_job_id))});
    mips::sw(rdram, addr(M::background), background);
    call(rdram, ctx, ovl1_func_800A4E04, {background, sx(M::background_x), sx(M::background_y)});
    call(rdram, ctx, ovl1_func_800AEEEC, {});
    // On a first start no music is begun here and M::music is left as it was.
    if (s.mode != M::first_start_mode)
        mips::sw(rdram, addr(M::music),
                 call(rdram, ctx, func_800847E8, {M::music_set, M::music_key, call(rdram, ctx, func_8005B468, {M::music_key}), 0}));
    s.panel = call(rdram, ctx, ovl1_func_800B0D04, {0, s.controller, s.mode});

    // These are single bytes and the next group are floats, so each loop uses the store of the
    // matching width.
    for (std::uint32_t b : {ProfileCarousel::rotation, ProfileCarousel::current_slot, M::keep_background,
                            MenuPanelFrameData::picture_still, sound_off_option_byte})
        mips::sb(rdram, addr(b), 0);
    for (std::uint32_t f : {ProfileCarousel::progress, ProfileCarousel::speed, C::screen_time, M::ranking_visibility,
                            M::ranking_speed, M::wheel_fade})
        store_float(rdram, addr(f), 0.0f);
    // Starts at one, not zero: show_slot_texts multiplies by it, so a slot at rest shows its texts
    // at the full strength its alpha allows.
    store_float(rdram, addr(ProfileCarousel::eased), s.one);

    // Comes last because it may set the ranking speed to one, which the clearing loop above would
    // otherwise wipe out.
    translated::main_menu::open_by_mode(rdram, ctx, s);
}

}  // namespace

// Moves the freshly made panel to another page when the mode asks for it. The two bits are tested
// independently. With both set, the text set page and sub state 0 win because they are applied
// last, while the ranking handle, speed and back target from the first block remain.
void translated::main_menu::open_by_mode(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s) {
    // Repeats the panel call of set_up with the wanted page. Its result is not stored, so s.panel
    // keeps the handle it had and the following lines go on using it.
    const auto open_on = [&](std::uint32_t page) {
        call(rdram, ctx, ovl1_func_800BBA04, {s.panel});
        call(rdram, ctx, ovl1_func_800B0D04, {page, s.controller, s.mode});
        call(rdram, ctx, ovl1_func_800B2078, {s.panel, 0, 0, 1}, {1});
    };
    if ((s.mode & M::open_on_ranking) != 0) {
        s.sub_state = 15;
        s.ranking = call(rdram, ctx, ovl1_func_800BBCA4, {});
        store_float(rdram, addr(M::ranking_speed), s.one);
        store_float(rdram, addr(M::ranking_visibility), 0.0f);
        open_on(M::ranking_page);
        mips::sb(rdram, s.panel + P::back_target, 1);
    }
    if ((s.mode & M::open_on_text_sets) != 0) {
        open_on(M::text_set_page);
        s.sub_state = 0;
    }
}

void translated::main_menu::choose_first_background(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s) {
    // The random number as a signed 16-bit value, its remainder by 7 as the division leaves it.
    const auto r = static_cast<std::int16_t>(mips::lo32(call(rdram, ctx, func_80003B60, {})));
    // MIPS division leaves the remainder in HI. A random value of 16 gives 2, which
    // name_first_background turns into picture number 3.
    s.background = mips::lo32(mips::div(mips::sx32(static_cast<std::uint32_t>(r)), M::backgrounds).hi) & 0xFF;
}

// The fixed title name is copied in first and stands when the mode is 0. Any other mode overwrites
// it with a numbered name, counted from 1 while s.background counts from 0.
void translated::main_menu::name_first_background(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s) {
    for (std::uint32_t b = 0; b < M::name_bytes; ++b)
        mips::sb(rdram, s.picture_name + b, mips::lbu(rdram, addr(M::title_background + b)));
    if (s.mode != 0) call(rdram, ctx, sprintf_vantor, {s.picture_name, addr(M::background_format), s.background + 1});
}

void translated::main_menu::fade_background_in(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s) {
    // The exact float comparison works because the clamp below assigns s.one itself. The frame
    // that reaches the limit still writes its colours, and later frames skip the work.
    if (s.background_fade == s.one) return;
    s.background_fade = s.background_fade + k(rdram, M::fade_rate) * s.step;
    if (s.background_fade > s.one) s.background_fade = s.one;
    const gpr d = sprite_of(rdram, ctx, mips::lw(rdram, addr(M::background)));
    mips::sw(rdram, d + S::draw_flags, mips::lw(rdram, d + S::draw_flags) | 0x2);
    // The picture brightens out of black instead of turning opaque: red, green and blue grow with
    // the fade while alpha stays at 255. At a fade of 0.5 each channel gets half of its final
    // value.
    mips::sb(rdram, d + S::red, translated::main_menu::colour_byte(s.background_fade * k(rdram, M::red)));
    mips::sb(rdram, d + S::green, translated::main_menu::colour_byte(s.background_fade * k(rdram, M::green)));
    mips::sb(rdram, d + S::blue, translated::main_menu::colour_byte(s.background_fade * k(rdram, M::blue)));
    mips::sb(rdram, d + S::alpha, 255);
}

namespace {

// Draws the background picture alone, before anything else in the frame, so that the later passes
// land on top of it.
void background_pass(std::uint8_t* rdram, RegisterContext* ctx) {
    const gpr view = addr(C::view);
    // The emblem chain starts empty each frame; draw_passes adds its extra pass only if something
    // has filled it by then.
    mips::sw(rdram, addr(C::emblem_chain), 0);
    // Drops what the previous frame left on the view, which would otherwise be drawn again
    // together with the background.
    for (int w : {V::root, V::lights, V::selector1_objects}) mips::sw(rdram, view + w, 0);
    call(rdram, ctx, func_8001277C, {});
    call(rdram, ctx, func_800097C4, {});
    // The sprite record itself serves as the head of the chain; no draw list is involved, which is
    // why set_up never links the background into one.
    mips::sw(rdram, view + V::selector0_objects, sprite_of(rdram, ctx, mips::lw(rdram, addr(M::background))));
    call(rdram, ctx, func_80011394, {view});
    call(rdram, ctx, func_800127AC, {});
    mips::sw(rdram, view + V::selector0_objects, 0);
}

// Runs one handler per frame. If it changes s.sub_state, the new state's handler first runs in the
// next frame, but common_work already sees the new value in this one, for the wipe edge and the
// marker map.
void sub_state_work(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s) {
    using namespace translated::main_menu;
    switch (s.sub_state) {
    case 0: run_menu(rdram, ctx, s); break;
    case 1: run_transition_out(rdram, ctx, s); break;
    case 2: run_wipe(rdram, ctx, s); break;
    case 3: run_leave(rdram, ctx, s); break;
    case 4: run_marker_page(rdram, ctx, s); break;
    case 5: run_gallery(rdram, ctx, s); break;
    case 6: run_carousel(rdram, ctx, s); break;
    case 7: run_name_entry(rdram, ctx, s); break;
    case 8: run_name_end(rdram, ctx, s); break;
    case 9: run_slot_reset(rdram, ctx, s); break;
    case 10: run_profile_leave(rdram, ctx, s); break;
    case 11: run_erase_question(rdram, ctx, s); break;
    case 12: run_slot_renewal(rdram, ctx, s); break;
    case 13: run_code_entry(rdram, ctx, s); break;
    case 14: run_wheel_out(rdram, ctx, s); break;
    case 15: run_ranking(rdram, ctx, s); break;
    case 16: run_question(rdram, ctx, s); break;
    case 17: run_level(rdram, ctx, s); break;
    // 18 and above are never set and do nothing.
    default: break;
    }
}

}  // namespace

// Shows the current slot's texts in step with its picture and hides them once when the picture is
// no longer shown.
void translated::main_menu::show_slot_texts(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s) {
    const std::uint32_t slot = translated::main_menu::current_slot(rdram);
    const gpr w = sprite_of(rdram, ctx, mips::lw(rdram, addr(F::at(slot)) + F::widget));
    if (call(rdram, ctx, func_8005907C, {list(rdram, C::list), w}) != 0) {
        const float alpha = mips::cvt_s_w(mips::lbu(rdram, w + S::alpha));
        // The strength is the sprite's alpha as a fraction of the divisor, times the eased value.
        // Alpha at half the divisor with eased at 0.5 gives 0.25.
        const float fade = load_float(rdram, addr(ProfileCarousel::eased)) * (alpha / k(rdram, M::slot_alpha_divisor));
        mips::set_fpr_s(ctx, 12, fade);
        ovl1_func_800BC394(rdram, ctx);
        s.slot_info_shown = true;
    } else if (s.slot_info_shown) {
        mips::set_fpr_s(ctx, 12, 0.0f);
        ovl1_func_800BC394(rdram, ctx);
        s.slot_info_shown = false;
    }
}

void translated::main_menu::push_wipe_edge(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s) {
    // The inner check covers the wipe record before its mesh pointer is read, and the outer one
    // covers the mesh that pointer leads to.
    const gpr e = checked(routine, mips::lw(rdram, checked(routine, s.wipe, PictureWipe::size) + PictureWipe::edge_mesh),
                          WipeEdgeMesh::size);
    const gpr node = e + WipeEdgeMesh::node;
    const gpr matrix = node + ModelNode::matrix;
    // Scale first, then place, both on the node's own matrix and both before the node is pushed.
    // The push has to be repeated each frame, because background_pass empties the root chain.
    call(rdram, ctx, func_800180F0, {matrix, float_gpr(M::edge_scale[0]), float_gpr(M::edge_scale[1]), float_gpr(M::edge_scale[2])});
    call(rdram, ctx, func_80017E4C, {matrix, float_gpr(M::edge_place[0]), float_gpr(M::edge_place[1]), float_gpr(M::edge_place[2])});
    translated::sky::push_part(rdram, addr(C::view) + V::root, node);
}

void translated::main_menu::show_title_page(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s) {
    // While the leaving bit is set the header is left untouched until the idle timer has dropped
    // below zero; exactly zero still counts as running.
    if ((s.mode & M::leaving) != 0 && !(s.idle_timer < 0.0f)) return;
    using translated::main_menu::colour_byte;
    // The header pictures belong to page 0, so on any other page they are switched off in the
    // list, whatever their alpha.
    const std::uint32_t on = mips::lbu(rdram, s.panel + P::page) == 0 ? 1 : 0;
    const gpr title = sprite_of(rdram, ctx, mips::lw(rdram, addr(H::title)));
    mips::sb(rdram, title + S::alpha, colour_byte(k(rdram, M::title_alpha) * s.visibility));
    // The shadow is a sprite record at a fixed address, so it needs no widget lookup like its two
    // neighbours.
    const gpr shadow = addr(H::title_shadow);
    mips::sb(rdram, shadow + S::alpha, colour_byte(k(rdram, M::title_shadow_alpha) * s.visibility));
    const gpr insignia = sprite_of(rdram, ctx, mips::lw(rdram, addr(H::insignia)));
    mips::sb(rdram, insignia + S::alpha, colour_byte(k(rdram, M::insignia_alpha) * s.visibility));
    for (gpr d : {title, shadow, insignia}) call(rdram, ctx, func_800590CC, {list(rdram, C::list), d, on});
    call(rdram, ctx, ovl1_func_800AECC8, {s.panel, float_gpr(s.visibility)});
}

// Visibility rises by the frame's step in sub state 4 and falls by it in the others, held between
// zero and one. With steps of 0.25 a full fade takes four frames. The map therefore goes on being
// drawn for a while after its page is left.
void translated::main_menu::fade_marker_map(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s) {
    if (s.sub_state == 4) {
        s.marker_visibility = s.marker_visibility + s.step;
        if (s.marker_visibility > s.one) s.marker_visibility = s.one;
    } else {
        s.marker_visibility = s.marker_visibility - s.step;
        if (s.marker_visibility < 0.0f) s.marker_visibility = 0.0f;
    }
    float f = s.marker_position;
    // Folds the position around the middle. With one at 1 and the half mark at 0.5, positions 0.25
    // and 0.75 both give f = 0.25 and a strength of 1 - 2 * 0.25 = 0.5. The strength is full at
    // either end and zero halfway.
    if (f > k(rdram, M::marker_half)) f = s.one - f;
    if (s.marker_visibility > k(rdram, M::marker_shown_above)) {
        const gpr view = addr(C::view);
        call(rdram, ctx, ovl1_func_800B05A8,
             {view, float_gpr(s.marker_visibility), translated::support::load(rdram, C::screen_time), float_gpr(s.marker_position)});
        call(rdram, ctx, ovl1_func_800B42F4, {view, s.marker_map, float_gpr((s.one - 2.0f * f) * s.marker_visibility)});
    } else {
        // At or below the threshold the map is not drawn, and its label group gets zeros instead
        // so its texts do not linger.
        call(rdram, ctx, func_800779E4, {MarkerMap::label_group, 0, 0});
    }
}

namespace {

// The work shared by all sub states. It runs after the state's handler, so it uses the panel,
// visibility and sub state as that handler left them, even in the frame that ends the menu.
void common_work(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s) {
    const gpr view = addr(C::view);
    call(rdram, ctx, ovl1_func_800AF450, {0, 0, float_gpr(s.step)});
    call(rdram, ctx, ovl1_func_800B0AAC, {view, float_gpr(s.one), translated::support::load(rdram, C::screen_time)});
    call(rdram, ctx, ovl1_func_800B63DC, {0, float_gpr(s.one)});
    call(rdram, ctx, ovl1_func_800B2740, {s.panel, float_gpr(s.step)});
    translated::main_menu::show_slot_texts(rdram, ctx, s);
    for (std::uint32_t i = 0; i < F::count; ++i)
        call(rdram, ctx, ovl1_func_800A5624,
             {list(rdram, C::list), list(rdram, C::list), mips::lw(rdram, addr(F::at(i)) + F::widget), float_gpr(-2.0f)});
    const gpr preview = mips::lw(rdram, addr(C::cleared_word));
    // The zero test comes first so that the callee never receives an empty preview. Once it
    // answers 1 the music call is made and the word is cleared, so this happens once per preview.
    if (preview != 0 && call(rdram, ctx, ovl1_func_800AAD70, {preview, float_gpr(s.step)}) == 1) {
        call(rdram, ctx, func_8007DF44, {M::back_level, M::back_fade, mips::lw(rdram, addr(M::music)), 0});
        mips::sw(rdram, addr(C::cleared_word), 0);
    }
    if (s.sub_state == 2) translated::main_menu::push_wipe_edge(rdram, ctx, s);
    translated::main_menu::show_title_page(rdram, ctx, s);
    translated::main_menu::fade_marker_map(rdram, ctx, s);
}

// Draws in two or three passes over the background: the scene, the emblems if there are any, then
// the texts. The view is reused, so each pass must replace or clear the chains of the one before.
void draw_passes(std::uint8_t* rdram, RegisterContext* ctx) {
    const gpr view = addr(C::view);
    mips::sw(rdram, view + V::selector1_objects, call(rdram, ctx, func_80058EA8, {list(rdram, C::second_list)}));
    mips::sw(rdram, view + V::selector0_objects, call(rdram, ctx, func_80058EA8, {list(rdram, C::list)}));
    call(rdram, ctx, func_80011394, {view});
    const gpr emblems = mips::lw(rdram, addr(C::emblem_chain));
    if (emblems != 0) {
        call(rdram, ctx, func_800127AC, {});
        // With both object chains cleared, the emblem pass draws only the emblems and does not
        // repeat the scene's pictures.
        mips::sw(rdram, view + V::selector1_objects, 0);
        mips::sw(rdram, view + V::selector0_objects, 0);
        mips::sw(rdram, view + V::root, emblems);
        call(rdram, ctx, func_80011394, {view});
    }
    call(rdram, ctx, func_800127AC, {});
    // The texts come last so that neither pictures nor emblems cover them. The root is cleared
    // too, or the parts from the earlier pass would be drawn again.
    mips::sw(rdram, view + V::selector1_objects, call(rdram, ctx, func_80058EA8, {list(rdram, C::text_list)}));
    mips::sw(rdram, view + V::selector0_objects, 0);
    mips::sw(rdram, view + V::root, 0);
    call(rdram, ctx, func_80011394, {view});
    call(rdram, ctx, func_80009E3C, {});
    call(rdram, ctx, func_8000A3A8, {});
}

void leave(std::uint8_t* rdram, RegisterContext* ctx) {
    call(rdram, ctx, ovl1_func_800BB4A0, {1});
    call(rdram, ctx, func_8000A2A4, {});
    call(rdram, ctx, ovl1_func_800A53C8, {list(rdram, C::second_list), addr(C::view)});
    call(rdram, ctx, func_8008DA98, {});
    // Waits without a time limit until the callee answers non-zero; the closing call after it
    // depends on that.
    while (call(rdram, ctx, func_8008DAE0, {}) == 0) {
    }
    call(rdram, ctx, func_8008DFAC, {});
}

}  // namespace

void ovl1_func_800AB350(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800AB350");
    MenuScreen s;
    // Only the low byte of each argument counts; higher bits in the registers are dropped.
    s.controller = mips::lo32(ctx->r[mips::a0]) & 0xFF;
    s.mode = mips::lo32(ctx->r[mips::a1]) & 0xFF;
    // Mods may pass any controller: its option flag word must lie in the record.
    translated::main_menu::option_flag_word(s.controller);
    const translated::support::Frame frame(rdram, ctx, frame_size, ra_slot);
    // These addresses point into this routine's stack frame, so they must not be kept after it
    // returns.
    s.picture_name = frame.slot(name_slot);
    s.reply = frame.slot(reply_slot);
    s.blended = frame.slot(blended_slot);
    // Loaded before set_up, which already stores s.one and passes it on through open_by_mode.
    s.one = k(rdram, M::one);
    s.idle_timer = k(rdram, M::idle_time);
    s.stay_timer = k(rdram, M::stay_time);
    set_up(rdram, ctx, s);

    for (;;) {
        call(rdram, ctx, ovl1_func_800BD404, {});
        // The step comes back in float register f0 and has to be read before the next call can
        // overwrite it. The fades and timed work of this frame use this one value.
        s.step = mips::fpr_s(ctx, 0);
        call(rdram, ctx, func_80003724, {});
        call(rdram, ctx, func_8006E830, {});
        store_float(rdram, addr(C::screen_time), load_float(rdram, addr(C::screen_time)) + s.step * k(rdram, M::time_rate));
        // The result is dropped here; choose_first_background takes its random number from the
        // same routine.
        call(rdram, ctx, func_80003B60, {});
        translated::main_menu::fade_background_in(rdram, ctx, s);
        background_pass(rdram, ctx);
        sub_state_work(rdram, ctx, s);
        common_work(rdram, ctx, s);
        // Tested between the work and the drawing: the last frame draws its background and does
        // its updates but skips draw_passes, and leave follows directly.
        if (s.exit) break;
        draw_passes(rdram, ctx);
    }
    leave(rdram, ctx);
}
