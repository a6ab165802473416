// The main menu's pages with work of their own, each a sub-state of the
// screen's frame: the marker map's turns, the profile carousel with its
// name entry, erase, reset and leaving, the code entry on the character
// wheel and its fade out, the ranking table, the yes/no question laid over
// the panel and the sound level adjusted on its bar.
#include <cstdint>

#include "collision/collision.h"
#include "common/routine_support.h"
#include "frame/frame_services.h"
#include "frontend_shared/frontend_shared.h"
#include "main_menu/main_menu.h"
#include "main_menu/main_menu_screen.h"
#include "main_menu/main_menu_support.h"
#include "menu_support/menu_support.h"
#include "menu_text/menu_text.h"
#include "music/music.h"
#include "pictures/pictures.h"
#include "records/frontend.h"
#include "records/game_progress.h"
#include "records/main_menu.h"
#include "records/menu_text.h"
#include "records/pictures.h"
#include "saves/saves.h"
#include "sdk/sdk_routines.h"
#include "text/text.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::checked;
using translated::support::load_float;
using translated::support::store_float;
using translated::support::float_gpr;
using translated::support::image_float;
using namespace translated::records;

namespace translated::main_menu {

namespace {

using P = MenuPanel;
using M = MainMenuScreen;
using C = FrontendScene;
using F = FrontendSlot;
using R = MainMenuScreenRecord;

// Passed to the checked and stop calls in this file, so a failed bounds check reports the routine
// it happened in.
constexpr const char* routine = "ovl1_func_800AB350";

float k(std::uint8_t* rdram, std::uint32_t a) { return image_float(rdram, a); }

// Sign-extends to register width, so that a negative coordinate is still negative when a called
// routine reads its argument.
gpr sx(std::int32_t v) { return mips::sx32(static_cast<std::uint32_t>(v)); }

// value moved towards one by rate x the frame step, stopping there: true once it is one.
bool fade_up(MenuScreen& s, float& value, float rate) {
    value = value + rate * s.step;
    // The clamp stores s.one itself, which is what makes the exact comparison below reliable: with
    // one at 1, a value of 0.95 and a rise of 0.1 gives 1, not 1.05. A value already at one
    // returns true again on later frames, so callers must change step once they have acted on it.
    if (value > s.one) value = s.one;
    return value == s.one;
}

// The mirror of fade_up, with zero as its end. A value that is already zero returns true on the
// first call, so a fade with nothing left to do finishes in the same frame.
bool fade_down(MenuScreen& s, float& value, float rate) {
    value = value - rate * s.step;
    if (value < 0.0f) value = 0.0f;
    return value == 0.0f;
}

void alpha(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t group, std::uint32_t element, std::uint32_t a) {
    // Only the low byte of the alpha goes through: 256 would arrive as 0, so callers pass byte
    // constants, a byte read from memory or the result of colour_byte.
    call(rdram, ctx, func_800779E4, {group, element, a & 0xFF});
}

gpr list(std::uint8_t* rdram) { return mips::lw(rdram, addr(C::list)); }

// The profile slots' pictures and lines faded by f (f12) with the flags' bytes.
void fade_slots(std::uint8_t* rdram, RegisterContext* ctx, float f, std::uint32_t slots, std::uint32_t lines,
                std::uint32_t current, std::uint32_t leave_others) {
    mips::set_fpr_s(ctx, 12, f);
    // The leading 0 only fills the first integer register, which the o32 calling convention leaves
    // unused when the first argument is a float in f12. The real integer arguments start at the
    // second register, and leave_others, as the fifth argument, goes on the stack.
    call(rdram, ctx, ovl1_func_800BB7C8, {0, slots, lines, current}, {leave_others});
}

gpr slot_record(std::uint8_t* rdram) { return addr(F::at(current_slot(rdram))); }

// The slot's picture loaded and fully faded in.
bool slot_shown(std::uint8_t* rdram, MenuScreen& s) {
    const gpr slot = slot_record(rdram);
    return mips::lbu(rdram, slot + F::ready) != 0 && load_float(rdram, slot + F::time) == s.one;
}

// Puts the empty picture into the current slot. The slot is not ready to use at once: the reset
// and the renewal both go on to wait for slot_shown before they finish.
void show_empty_picture(std::uint8_t* rdram, RegisterContext* ctx) {
    call(rdram, ctx, ovl1_func_800BC448, {current_slot(rdram), addr(ProfileSlotData::empty_name)});
}

// The current slot's picture at an alpha, drawn translucent.
void slot_alpha(std::uint8_t* rdram, RegisterContext* ctx, float a) {
    // The slot record holds a widget, which must be turned into its sprite first; the size check
    // covers the alpha and flag fields written below.
    const gpr d = checked(routine, call(rdram, ctx, ovl1_func_800A4E38, {mips::lw(rdram, slot_record(rdram) + F::widget)}),
                          PictureSprite::size);
    mips::sb(rdram, d + PictureSprite::alpha, colour_byte(a));
    // The bit is added to the flags already there and not taken away again here, so the sprite
    // stays translucent after the last alpha written.
    mips::sw(rdram, d + PictureSprite::draw_flags, mips::lw(rdram, d + PictureSprite::draw_flags) | 0x1);
}

float eased(std::uint8_t* rdram, RegisterContext* ctx, float v) {
    return translated::support::call_float(rdram, ctx, func_8005AD34, v);
}

// One frame of the character wheel: the character under its pointer.
std::uint32_t wheel_frame(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s, float visibility, std::uint32_t input,
                          std::uint32_t pulse) {
    const float v = eased(rdram, ctx, visibility);
    // Floats travel as their raw bits in integer registers. Callers pass 1 for both input and
    // pulse while letters can be typed, and 0 for both while the wheel is fading out or the cursor
    // is on another line. The result is an index into the wheel's characters, not a letter code.
    return mips::lo32(call(rdram, ctx, ovl1_func_800B49E0,
                           {addr(C::view), mips::lw(rdram, addr(M::wheel)), s.controller, float_gpr(v)},
                           {float_gpr(s.step), input, s.sub_state & 0xFFFF, pulse}));
}

std::uint32_t pressed(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s) {
    return mips::lo32(call(rdram, ctx, func_8006EAA0, {s.controller}));
}

// Takes the masked buttons away from the controller's input. Pages call it after their own test of
// a button and before navigate, so that one press does not also act on the panel.
void drop_buttons(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s, std::uint32_t mask) {
    call(rdram, ctx, func_8006EB28, {s.controller, mask});
}

// A and Start write the character under the wheel's pointer into item 0's
// text, B takes the last one back; a text of `room` letters never takes more.
void type_on_wheel(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s, std::uint32_t character,
                   std::uint32_t& letters, std::uint32_t room) {
    const gpr wheel = checked(routine, mips::lw(rdram, addr(M::wheel)), CharacterWheel::size);
    // While the wheel is still turning no character has settled under the pointer, so both typing
    // and deleting are ignored until its speed is exactly zero.
    if (load_float(rdram, wheel + CharacterWheel::speed) != 0.0f) return;
    // One byte more than the letters is bounds-checked. The writes below stay under room, because
    // letters is tested before a character is added and lowered before one is blanked.
    const gpr text = checked(routine, mips::lw(rdram, s.panel + P::text(0)), room + 1);
    const std::uint32_t now = pressed(rdram, ctx, s);
    // Choose is tested first, so if it and B are pressed in the same frame, a letter is added and
    // B is ignored.
    if ((now & M::choose) != 0) {
        if (letters < room) {
            // The index comes from a called routine and is used to address the code table, so it
            // is checked before the read; stopping is better than writing a stray byte into the
            // name.
            if (character >= CharacterWheel::characters)
                translated::support::stop(routine, "a wheel character past the 29, character", character);
            const gpr codes = checked(routine, mips::lw(rdram, addr(CharacterWheel::codes)), CharacterWheel::characters);
            mips::sb(rdram, text + letters, mips::lbu(rdram, codes + character));
            letters += 1;
            front_end_sound(rdram, ctx, M::letter_sound, M::letter_volume);
            // The 1 stands where run_question passes the panel's item mask, so it selects item 0,
            // the line whose text has just changed.
            call(rdram, ctx, ovl1_func_800BBA10, {s.panel, 1, 0});
        } else {
            front_end_sound(rdram, ctx, M::refuse_sound, M::plain_volume);
        }
    } else if ((now & M::b_button) != 0) {
        if (letters > 0) {
            front_end_sound(rdram, ctx, M::unletter_sound, M::unletter_volume);
            // Lowered before the write, so the blank lands on the last letter typed: with 3
            // letters, letters becomes 2 and byte 2 is blanked. The text keeps its length, with
            // blanks in the places not yet filled.
            letters -= 1;
            mips::sb(rdram, text + letters, M::blank_letter);
            call(rdram, ctx, ovl1_func_800BBA10, {s.panel, 1, 0});
        } else {
            front_end_sound(rdram, ctx, M::refuse_sound, M::plain_volume);
        }
    }
}

// One slot that is not ready is enough to return false. The carousel uses this to hold back
// leaving until the pictures of all slots are loaded.
bool all_slots_ready(std::uint8_t* rdram) {
    for (std::uint32_t i = 0; i < F::count; ++i)
        if (mips::lbu(rdram, addr(F::at(i)) + F::ready) == 0) return false;
    return true;
}

}  // namespace

void run_marker_page(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s) {
    const gpr layout = addr(GameProgress::address + GameProgress::pad_layout);
    if (s.marker_speed != 0.0f) {
        s.marker_position = s.marker_position + s.marker_speed * s.step;
        // Either end stops the turn at the start: the drawing folds the position about the half.
        if (s.marker_position <= 0.0f || s.marker_position >= s.one) s.marker_position = s.marker_speed = 0.0f;
    }
    const float turn = k(rdram, M::label_turn);
    // The label changes once per turn, when the position passes the turn point in the direction of
    // travel. The key press clears label_shown, so the previous label stays up for the first part
    // of the turn.
    if (!s.label_shown &&
        ((s.marker_position > turn && s.marker_speed > 0.0f) || (s.marker_position < turn && s.marker_speed < 0.0f))) {
        const gpr label = addr(MenuPageData::label_text);
        call(rdram, ctx, ovl1_func_800BB740, {label});
        s.label_shown = true;
        mips::sw(rdram, s.panel + P::title, label);
        // The halfwords are read unsigned, so the casts bring back the sign: 0xFFF0 becomes -16.
        // Without them a title placed left of or above the origin would land far off to the other
        // side.
        const std::int32_t x = static_cast<std::int16_t>(mips::lhu(rdram, s.panel + P::title_x)) - P::left;
        // The lines are laid out around base_y, so each line in the panel moves the top up by half
        // a line. The label's y therefore depends on the line count as well as on the title's own
        // offset.
        const std::int32_t y = static_cast<std::int16_t>(mips::lhu(rdram, s.panel + P::title_y)) +
                               static_cast<std::int16_t>(mips::lhu(rdram, s.panel + P::base_y)) -
                               P::half_line * std::int32_t(mips::lbu(rdram, s.panel + P::count)) - M::label_drop;
        call(rdram, ctx, func_80079A70, {P::group, label, M::label_element, sx(x)}, {sx(y)});
        translated::support::store_float(rdram, s.panel + P::shadow_offset, 0.0f);
        // The layout byte was already changed when the key was pressed, so this shows the new
        // layout on the map together with its new label.
        call(rdram, ctx, ovl1_func_800B3F5C, {s.marker_map, mips::lbu(rdram, layout)});
    }
    // Tested after the movement above, so the frame that ends a turn can already start the next
    // one. Keys pressed during a turn do not change the layout.
    if (s.marker_speed == 0.0f) {
        const std::uint32_t now = pressed(rdram, ctx, s);
        const std::uint32_t l = mips::lbu(rdram, layout);
        if ((now & M::left) != 0) {
            // The layout wraps at both ends and is written straight into the game progress, so the
            // setting has changed before the turn is drawn to its end.
            mips::sb(rdram, layout, l == 0 ? M::layouts - 1 : l - 1);
            front_end_sound(rdram, ctx, M::turn_sound, M::turn_volume);
            s.label_shown = false;
            // A left turn is given its own start position, while a right turn carries on from the
            // zero that the stop above leaves behind.
            s.marker_position = k(rdram, M::left_start);
            s.marker_speed = k(rdram, M::left_speed);
        } else if ((now & M::right) != 0) {
            mips::sb(rdram, layout, l == M::layouts - 1 ? 0 : l + 1);
            front_end_sound(rdram, ctx, M::turn_sound, M::turn_volume);
            s.label_shown = false;
            s.marker_speed = k(rdram, M::right_speed);
        }
    }
    navigate(rdram, ctx, s);
}

namespace {

using G = GalleryEntry;

// The entry shown, which a mod may have moved out of the table.
gpr gallery_entry(std::uint8_t* rdram) {
    // Read as a signed byte, so that stepping back from entry 0, which stores 0xFF, is seen as -1
    // and refused.
    const auto e = static_cast<std::int8_t>(mips::lbu(rdram, addr(G::shown)));
    if (e < 0 || e >= static_cast<std::int8_t>(G::count))
        translated::support::stop(routine, "a gallery entry outside the table, entry", static_cast<std::uint32_t>(e) & 0xFF);
    return addr(G::at(e));
}

gpr gallery_sprite(std::uint8_t* rdram, RegisterContext* ctx) {
    return checked(routine, call(rdram, ctx, ovl1_func_800A4E38, {mips::lw(rdram, addr(M::gallery_widget))}),
                   PictureSprite::size);
}

void set_flags(std::uint8_t* rdram, gpr sprite, bool on) {
    const gpr f = sprite + PictureSprite::draw_flags;
    // Both low bits are switched together and the other flags kept. The gallery sets them whenever
    // the picture has to fade and clears them once it is fully in.
    mips::sw(rdram, f, on ? mips::lw(rdram, f) | 0x3 : mips::lw(rdram, f) & ~gpr{0x3});
}

}  // namespace

// Works through steps: 0 queues the picture, 1 waits for it and sets up the text and the clip, 2
// fades it in, 3 waits for a key and 4 fades it out and starts the transition. The widget and the
// text field are updated each frame, whichever step is running.
void run_gallery(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s) {
    const gpr widget = mips::lw(rdram, addr(M::gallery_widget));
    const gpr field = mips::lw(rdram, addr(C::text_field));
    call(rdram, ctx, ovl1_func_800A5624, {list(rdram), list(rdram), widget, 0});
    call(rdram, ctx, func_80078DE0, {field, float_gpr(s.step)});
    switch (s.gallery_step) {
    case 0: {
        const gpr e = gallery_entry(rdram);
        const gpr d = gallery_sprite(rdram, ctx);
        const std::uint32_t w = mips::lhu(rdram, e + G::width), h = mips::lhu(rdram, e + G::height);
        // The sprite is measured in tiles of 64 by 32 and a remainder is dropped: 320 by 224 gives
        // 5 across and 7 down. The shadow below takes the same size in plain units.
        mips::sh(rdram, d + PictureSprite::tiles_across, w >> 6);
        mips::sh(rdram, d + PictureSprite::tiles_down, h >> 5);
        const gpr desc = checked(routine, widget, PictureDescriptor::size);
        mips::sh(rdram, desc + PictureDescriptor::shadow + DropShadowRecord::width, w);
        mips::sh(rdram, desc + PictureDescriptor::shadow + DropShadowRecord::height, h);
        call(rdram, ctx, ovl1_func_800A54E0, {widget, mips::lw(rdram, addr(M::incoming)), 0});
        const gpr ticket = call(rdram, ctx, ovl1_func_800A5078, {widget, mips::lw(rdram, e + G::picture_name)});
        // The low word is read as signed, so 0xFFFFFFFF counts as -1, a failed request.
        // Remembering this lets step 1 go on instead of waiting for good.
        s.picture_queued = static_cast<std::int32_t>(mips::lo32(ticket)) >= 0;
        const std::int32_t x = static_cast<std::int16_t>(mips::lhu(rdram, e + G::x)) + M::background_x;
        const std::int32_t y = static_cast<std::int16_t>(mips::lhu(rdram, e + G::y)) + M::background_y;
        call(rdram, ctx, ovl1_func_800A4E04, {widget, sx(x), sx(y)});
        call(rdram, ctx, func_8007DF44, {M::gallery_music_level, M::gallery_music_fade, mips::lw(rdram, addr(M::music)), 0});
        s.gallery_step = 1;
        break;
    }
    case 1: {
        // A picture the heap could not queue gets no reply to wait for.
        if (s.picture_queued && call(rdram, ctx, ovl1_func_800A512C, {s.reply}) == 0) break;
        const gpr e = gallery_entry(rdram);
        // What the clip call returns is kept so that step 3 can hand it back when the entry is
        // left; a zero means there is nothing to hand back.
        mips::sw(rdram, addr(C::cleared_word),
                 call(rdram, ctx, ovl1_func_800AAED0, {e + G::clips, float_gpr(M::preview_pause), M::gallery_clip_volume}));
        call(rdram, ctx, func_80079BA0, {13, 0, 417});
        call(rdram, ctx, func_80078C4C,
             {field, call(rdram, ctx, func_8004D09C, {mips::lhu(rdram, e + G::text)}), M::gallery_trail});
        call(rdram, ctx, func_80079BA0, {2, 512, 0});
        const gpr d = gallery_sprite(rdram, ctx);
        call(rdram, ctx, func_800590CC, {list(rdram), d, 1});
        s.gallery_fade = 0.0f;
        // The alpha is zeroed in the same step that puts the sprite on the list, so the picture
        // cannot flash up at an older alpha before step 2 begins the fade.
        mips::sb(rdram, d + PictureSprite::alpha, 0);
        set_flags(rdram, d, true);
        s.gallery_step = 2;
        break;
    }
    case 2: {
        const bool in = fade_up(s, s.gallery_fade, 1.0f);
        const gpr d = gallery_sprite(rdram, ctx);
        mips::sb(rdram, d + PictureSprite::alpha, colour_byte(k(rdram, M::gallery_in_alpha) * s.gallery_fade));
        if (in) {
            // Cleared as the fade ends, so a key chosen while the picture was still coming in does
            // not turn the page at once.
            s.gallery_key = 0;
            s.gallery_step = 3;
            set_flags(rdram, d, false);
        }
        break;
    }
    case 3: {
        // B overwrites a previous or next key already waiting, so leaving wins over turning when
        // both come in the same frame.
        if ((pressed(rdram, ctx, s) & M::b_button) != 0) s.gallery_key = M::back_key;
        // Moves the shown entry and sets the two keep flags for the page that follows. No range is
        // tested here: gallery_entry does that when the page is entered again, so the keys must
        // not be offered at the ends of the table.
        const auto turn = [&](std::uint32_t cursor, int by) {
            front_end_sound(rdram, ctx, M::choose_sound, M::page_volume);
            mips::sb(rdram, addr(M::keep_background), 1);
            mips::sb(rdram, addr(M::keep_second), 1);
            mips::sb(rdram, addr(MenuPageData::gallery_cursor), cursor);
            mips::sb(rdram, addr(G::shown), mips::lbu(rdram, addr(G::shown)) + by);
        };
        if (s.gallery_key == M::previous_key) {
            turn(0, -1);
        } else if (s.gallery_key == M::next_key) {
            turn(2, 1);
        } else if (s.gallery_key == M::back_key) {
            front_end_sound(rdram, ctx, M::back_sound, M::plain_volume);
            s.gallery_back = true;
        } else {
            drop_buttons(rdram, ctx, s, M::b_button);
            navigate(rdram, ctx, s);
            // Without a key the step ends here and repeats next frame. The three key branches fall
            // through instead to the shared leaving code below.
            break;
        }
        // Called on the text field before the picture's fade begins. Step 4 then asks
        // func_80079D10 about the same field and does not leave until it answers with something
        // other than zero.
        call(rdram, ctx, func_80079CF0, {field});
        set_flags(rdram, gallery_sprite(rdram, ctx), true);
        const gpr clip = mips::lw(rdram, addr(C::cleared_word));
        if (clip != 0) call(rdram, ctx, ovl1_func_800AAF9C, {clip});
        s.gallery_fade = 0.0f;
        s.gallery_step = 4;
        s.gallery_key = 0;
        break;
    }
    case 4: {
        const bool out = fade_up(s, s.gallery_fade, 1.0f);
        const gpr d = gallery_sprite(rdram, ctx);
        mips::sb(rdram, d + PictureSprite::alpha, colour_byte(k(rdram, M::gallery_out_alpha) * (s.one - s.gallery_fade)));
        // Both the picture and the text must be finished. Because of the short circuit the text is
        // only asked about once the picture is completely gone.
        if (!out || call(rdram, ctx, func_80079D10, {field}) == 0) break;
        call(rdram, ctx, func_800590CC, {list(rdram), d, 0});
        // Turning to another entry re-enters this same page with the shown entry changed; only
        // back goes to the panel's own back target.
        s.target = s.gallery_back ? mips::lbu(rdram, s.panel + P::back_target) : M::gallery_page;
        start_transition(rdram, ctx, s);
        break;
    }
    default: break;
    }
}

void run_carousel(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s) {
    using PC = ProfileCarousel;
    call(rdram, ctx, ovl1_func_800AF81C, {s.panel, float_gpr(s.step)});
    // A new turn is accepted only when the last has stopped, so the rotation moves by one slot at
    // a time.
    if (load_float(rdram, addr(PC::speed)) == 0.0f) {
        const std::uint32_t now = pressed(rdram, ctx, s);
        const std::uint32_t r = mips::lbu(rdram, addr(PC::rotation));
        if ((now & M::right) != 0) {
            front_end_sound(rdram, ctx, M::move_sound, M::move_volume);
            mips::sb(rdram, addr(PC::rotation), r == 0 ? F::count - 1 : r - 1);
            store_float(rdram, addr(PC::speed), k(rdram, M::turn_speed));
            // This turn runs from the upper end. Starting one step below one matters because the
            // test further down treats exactly one as rest, so the locked buttons are already
            // dropped in this first frame.
            store_float(rdram, addr(PC::progress), s.one - s.step);
            mips::sb(rdram, addr(PC::switched), 0);
        } else if ((now & M::left) != 0) {
            front_end_sound(rdram, ctx, M::move_sound, M::move_volume);
            store_float(rdram, addr(PC::speed), s.one);
            mips::sb(rdram, addr(PC::rotation), r + 1 >= F::count ? 0 : r + 1);
            mips::sb(rdram, addr(PC::switched), 0);
        }
    }
    const float progress = load_float(rdram, addr(PC::progress));
    const float e = eased(rdram, ctx, remainder(rdram, ctx, progress, s.one));
    const float divisor = k(rdram, M::phase_divisor);
    const auto rotation = static_cast<std::int8_t>(mips::lbu(rdram, addr(PC::rotation)));
    // The rotation and the eased progress share one divisor, so a full progress weighs as much as
    // one rotation step. If the divisor were 4, rotation 1 at an eased 0.5 would give 0.25 + 0.125
    // = 0.375.
    translated::support::call_float(rdram, ctx, ovl1_func_800AFB64,
                                    mips::cvt_s_w(static_cast<std::uint32_t>(rotation)) / divisor + e / divisor);
    drop_buttons(rdram, ctx, s, M::sideways);
    if (progress != 0.0f && progress != s.one) drop_buttons(rdram, ctx, s, M::turn_locked);
    // B leaves only once all slots are ready. Before that it is dropped, so that navigate cannot
    // leave by its own route while pictures are still loading.
    if (all_slots_ready(rdram)) {
        if ((pressed(rdram, ctx, s) & M::b_button) != 0) {
            front_end_sound(rdram, ctx, M::back_sound, M::plain_volume);
            s.leave_timer = k(rdram, M::profile_leave_time);
            // run_profile_leave reads this after the fade: false takes the way back, true leaves
            // the menu. The return skips navigate, so the same B press is not used twice.
            s.profile_chosen = false;
            s.sub_state = 10;
            return;
        }
    } else {
        drop_buttons(rdram, ctx, s, M::b_button);
    }
    navigate(rdram, ctx, s);
}

void run_name_entry(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s) {
    const gpr record = addr(R::address);
    float timer = load_float(rdram, record + R::profile_timer);
    fade_down(s, timer, 1.0f);
    store_float(rdram, record + R::profile_timer, timer);
    const float floor = k(rdram, M::name_fade_floor);
    // The lines are gone before the timer is: with a floor of 0.5, a timer of 1 gives 1, 0.75
    // gives 0.5, and anything from 0.5 down gives 0.
    fade_slots(rdram, ctx, 2.0f * ((timer > floor ? timer : floor) - floor), 1, 1, 0, 0);
    if (s.name_step == 0) {
        slot_alpha(rdram, ctx, k(rdram, M::name_slot_alpha) * timer);
        // The picture is swapped only when the old one has reached alpha zero, so the change is
        // not seen. Step 1 then waits for the new one to be fully in.
        if (timer == 0.0f) {
            s.name_step = 1;
            const gpr d = checked(routine, call(rdram, ctx, ovl1_func_800A4E38, {mips::lw(rdram, slot_record(rdram) + F::widget)}),
                                  PictureSprite::size);
            call(rdram, ctx, func_800590CC, {list(rdram), d, 0});
            call(rdram, ctx, ovl1_func_800BC448, {current_slot(rdram), addr(M::name_picture)});
        }
    } else if (s.name_step == 1) {
        if (slot_shown(rdram, s)) s.name_step = 2;
    } else if (s.name_step == 2 && s.name_letters == M::name_letters) {
        call(rdram, ctx, ovl1_func_800B2AB4, {s.panel, 0, 1});
        call(rdram, ctx, ovl1_func_800B2078, {s.panel, float_gpr(s.step), float_gpr(s.visibility), 0}, {1});
        s.sub_state = 8;
        call(rdram, ctx, ovl1_func_800BC428, {s.panel, call(rdram, ctx, func_8004D09C, {M::name_title_text})});
    }
    // The wheel shares the screen with what is fading out, so it neither appears nor takes letters
    // until the timer has reached zero.
    if (timer != 0.0f) return;
    float fade = load_float(rdram, addr(M::wheel_fade));
    fade_up(s, fade, 1.0f);
    store_float(rdram, addr(M::wheel_fade), fade);
    const std::uint32_t character = wheel_frame(rdram, ctx, s, fade, 1, 1);
    type_on_wheel(rdram, ctx, s, character, s.name_letters, M::name_letters);
}

void run_name_end(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s) {
    const gpr record = addr(R::address);
    float timer = load_float(rdram, record + R::profile_timer);
    if (timer < s.one) {
        fade_up(s, timer, 1.0f);
        store_float(rdram, record + R::profile_timer, timer);
        // The wheel uses the opposite of the timer: at 0.25 it is still three quarters visible
        // while the lines are at a quarter. The return below keeps navigate, and so the buttons,
        // out of it until the fade is complete.
        wheel_frame(rdram, ctx, s, s.one - timer, 0, 0);
        fade_slots(rdram, ctx, timer, 0, 1, 0, 0);
        return;
    }
    navigate(rdram, ctx, s);
}

void run_code_entry(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s) {
    fade_up(s, s.wheel_timer, 1.0f);
    if (mips::lbu(rdram, s.panel + P::cursor) == 0) {
        const std::uint32_t character = wheel_frame(rdram, ctx, s, s.wheel_timer, 1, 1);
        type_on_wheel(rdram, ctx, s, character, s.code_letters, M::code_letters);
        // Only up and down still act on the panel.
        drop_buttons(rdram, ctx, s, M::code_line_locked);
    } else {
        drop_buttons(rdram, ctx, s, M::sideways);
        wheel_frame(rdram, ctx, s, s.wheel_timer, 0, 0);
        const gpr wheel = checked(routine, mips::lw(rdram, addr(M::wheel)), CharacterWheel::size);
        store_float(rdram, wheel + CharacterWheel::pulse, 0.0f);
    }
    navigate(rdram, ctx, s);
}

void run_ranking(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s) {
    float shown = load_float(rdram, addr(M::ranking_visibility));
    const float speed = load_float(rdram, addr(M::ranking_speed));
    // The speed carries the direction: positive brings the table in, negative takes it out. The
    // limits below keep the result between zero and one, so the exact comparisons that follow can
    // be met.
    shown = shown + s.step * speed;
    if (shown < 0.0f) shown = 0.0f;
    if (shown > s.one) shown = s.one;
    store_float(rdram, addr(M::ranking_visibility), shown);
    const gpr view = checked(routine, s.ranking, RankingView::size);
    call(rdram, ctx, ovl1_func_800B56F8, {call(rdram, ctx, func_8006369C, {}), view, s.controller, float_gpr(s.step)},
         {float_gpr(shown), s.visibility == s.one ? 1u : 0u});
    // In other phases the view is updated but the panel gets no navigate call and the buttons have
    // no effect here.
    if (mips::lbu(rdram, view + RankingView::phase) != RankingView::show) return;
    // Leaving needs both the panel and the table fully visible, so a press during either fade is
    // not taken as an answer.
    if (s.visibility == s.one && (pressed(rdram, ctx, s) & (M::choose | M::b_button)) != 0 && shown == s.one) {
        store_float(rdram, addr(M::ranking_speed), k(rdram, M::ranking_leave_speed));
        front_end_sound(rdram, ctx, M::back_sound, M::plain_volume);
    }
    const bool leaving = load_float(rdram, addr(M::ranking_speed)) < 0.0f;
    // Visibility is also zero at the start of the fade in, so the negative speed is what tells a
    // finished exit from an entry that has just begun.
    if (shown == 0.0f && leaving) {
        const gpr d = checked(routine, call(rdram, ctx, ovl1_func_800A4E38, {mips::lw(rdram, addr(RankingTable::marker_widget))}),
                              PictureSprite::size);
        call(rdram, ctx, func_800590CC, {list(rdram), d, 0});
        s.target = mips::lbu(rdram, s.panel + P::back_target);
        start_transition(rdram, ctx, s);
        return;
    }
    drop_buttons(rdram, ctx, s, M::choose | M::b_button);
    if (leaving) {
        // On the way out the panel follows the table's visibility. Both values are set alike and
        // navigate_unfaded is used, so that navigate's own fade does not work against them.
        s.last_visibility = s.visibility = shown;
        navigate_unfaded(rdram, ctx, s);
    } else {
        navigate(rdram, ctx, s);
    }
}

// Two things run side by side: the picture change, counted by reset_step, and the lines' fade,
// counted by profile_timer. The page ends only when both are done. A reset_step of 0 means that
// there is no picture to change.
void run_slot_reset(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s) {
    const gpr record = addr(R::address);
    if (s.reset_step == 1) {
        if (fade_up(s, s.reset_timer, M::slot_fade_rate)) {
            s.reset_step = 2;
            show_empty_picture(rdram, ctx);
        }
    } else if (s.reset_step == 2) {
        if (slot_shown(rdram, s)) s.reset_step = 3;
    }
    float timer = load_float(rdram, record + R::profile_timer);
    if (timer > 0.0f) {
        fade_down(s, timer, 1.0f);
        store_float(rdram, record + R::profile_timer, timer);
        // The lines fade out to the half and back in after it.
        const float f = timer > k(rdram, M::reset_half) ? s.one - timer : timer;
        const std::uint32_t a = colour_byte(k(rdram, M::reset_item_alpha) * (s.one - 2.0f * f));
        // With from_item_two set, the lines before reset_lines_from are left out of the fade and
        // keep their alpha.
        const std::uint32_t first = mips::lbu(rdram, record + R::from_item_two) != 0 ? M::reset_lines_from : 0;
        for (std::uint32_t i = first; i < M::reset_lines; ++i) alpha(rdram, ctx, P::group, i, a);
        fade_slots(rdram, ctx, s.one - timer, 1, 0, 0, 0);
        const std::uint32_t cursor = mips::lbu(rdram, s.panel + P::cursor);
        const gpr e = checked(routine, call(rdram, ctx, func_800799B0, {P::group, cursor}), MenuTextElement::size);
        // Read after the loop above, so the cursor's line follows the alpha that its item has just
        // been given, scaled by the panel's visibility.
        const float own = mips::cvt_s_w(mips::lbu(rdram, e + MenuTextElement::alpha));
        alpha(rdram, ctx, P::group, M::cursor_line_element,
              colour_byte((own / k(rdram, M::reset_cursor_divisor)) * (s.visibility * k(rdram, M::reset_cursor_scale))));
        // The items are put back once, late in the fade, with items_back as the guard. This
        // function only sets the flag, so it has to be zero before another reset begins.
        if (timer < k(rdram, M::items_back_below) && mips::lbu(rdram, record + R::items_back) == 0) {
            call(rdram, ctx, ovl1_func_800B2E30, {s.panel});
            call(rdram, ctx, ovl1_func_800B2078, {s.panel, float_gpr(s.step), float_gpr(s.visibility), 0}, {1});
            mips::sb(rdram, record + R::items_back, 1);
        }
    }
    if (timer == 0.0f && (s.reset_step == 3 || s.reset_step == 0)) {
        // A requested renewal goes on to sub-state 12; otherwise the page goes to 6, the state
        // run_slot_renewal also ends in. The step and both flags are cleared afterwards, since the
        // next reset would otherwise inherit them.
        s.sub_state = mips::lbu(rdram, record + R::renew) != 0 ? 12 : 6;
        s.reset_step = 0;
        mips::sb(rdram, record + R::from_item_two, 0);
        mips::sb(rdram, record + R::renew, 0);
    }
}

void run_profile_leave(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s) {
    const bool out = fade_down(s, s.leave_timer, k(rdram, M::profile_leave_rate));
    // slot_fade is inverted for the leave_others argument: 0 is passed as 1 and 1 as 0. It must
    // hold only those two values.
    fade_slots(rdram, ctx, s.leave_timer, 1, 0, 1, s.slot_fade ^ 1);
    if (!out) return;
    if (s.profile_chosen) {
        leave_menu(rdram, ctx, s);
        return;
    }
    mips::sb(rdram, s.panel + P::back_target, 0);
    s.target = 0;
    start_transition(rdram, ctx, s);
}

void run_erase_question(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s) {
    const std::uint32_t r = mips::lo32(call(rdram, ctx, ovl1_func_800B50E0, {0, 11, float_gpr(s.step), s.panel},
                                            {float_gpr(s.visibility), s.controller}));
    if (r == M::erase_asked) {
        navigate(rdram, ctx, s);
        return;
    }
    // The call's result is itself the next sub-state. While it equals erase_asked the question is
    // still open and the panel goes on running.
    s.sub_state = r;
}

void run_slot_renewal(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s) {
    const gpr record = addr(R::address);
    const gpr step = record + R::renew_step;
    if (mips::lbu(rdram, step) == 0) {
        float timer = load_float(rdram, record + R::renew_timer);
        const bool done = fade_up(s, timer, M::slot_fade_rate);
        store_float(rdram, record + R::renew_timer, timer);
        // Uses the timer already moved this frame, so the last fade frame writes alpha zero before
        // the empty picture takes the slot.
        slot_alpha(rdram, ctx, k(rdram, M::renew_alpha) * (s.one - timer));
        if (done) {
            show_empty_picture(rdram, ctx);
            mips::sb(rdram, step, 1);
        }
    } else if (mips::lbu(rdram, step) == 1) {
        if (slot_shown(rdram, s)) s.sub_state = 6;
    }
}

void run_wheel_out(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s) {
    // This is the timer run_code_entry raised, so leaving before the wheel was fully in fades out
    // from where it stood, for example from 0.4, without a jump.
    const bool out = fade_down(s, s.wheel_timer, 1.0f);
    wheel_frame(rdram, ctx, s, s.wheel_timer, 0, 0);
    if (!out) return;
    s.target = mips::lbu(rdram, s.panel + P::back_target);
    start_transition(rdram, ctx, s);
}

void run_question(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s) {
    if (s.question_step != 2) {
        // question_fade runs up in steps 0 and 3 and down in step 1, so one minus it hides the
        // panel, shows it with the question and hides it again. Step 4 counts up from zero and
        // uses it directly to bring the old panel back.
        const float v = s.question_step == 4 ? s.question_fade : s.one - s.question_fade;
        call(rdram, ctx, ovl1_func_800B2078, {s.panel, float_gpr(s.step), float_gpr(v), 1}, {0});
        alpha(rdram, ctx, P::group, M::question_dim_element, M::question_dim_alpha);
        alpha(rdram, ctx, P::group, M::question_bright_element, M::question_bright_alpha);
        // Left out in step 0, where the chosen item gets its alpha from the colour blend below
        // instead.
        if (s.question_step != 0) alpha(rdram, ctx, P::group, s.question_item, M::question_bright_alpha);
    }
    switch (s.question_step) {
    case 0: {
        const bool in = fade_up(s, s.question_fade, 1.0f);
        for (std::uint32_t b = 0; b < 4; ++b) {
            const float own = mips::cvt_s_w(s.question_colour[b]);
            const float lit = mips::cvt_s_w(mips::lbu(rdram, addr(menu_title_rgb + b)));
            // Blends each byte from the item's own colour to the lit one: own 100 and lit 200 at a
            // fade of 0.25 give 75 + 50 = 125. The fourth byte is the alpha and is applied
            // separately.
            mips::sb(rdram, s.blended + b, colour_byte(own * (s.one - s.question_fade) + lit * s.question_fade));
        }
        call(rdram, ctx, func_80079BC8, {P::group, s.question_item, s.blended});
        alpha(rdram, ctx, P::group, s.question_item, mips::lbu(rdram, s.blended + 3));
        if (in) {
            // Step 3 copies P::size bytes from this address back over the panel, so it has to stay
            // valid until then. The mask and kind are changed after this call, so the saved copy
            // does not carry those changes.
            s.saved_panel = call(rdram, ctx, ovl1_func_800B2C64, {s.panel});
            s.question_step = 1;
            // The item becomes one bit of the 16-bit mask, so item 3 adds 0x8. The & 15 keeps the
            // shift inside the halfword.
            mips::sh(rdram, s.panel + P::mask, mips::lhu(rdram, s.panel + P::mask) | (1u << (s.question_item & 15)));
            mips::sb(rdram, s.panel + P::kind(s.question_item & 7), 0);
        }
        break;
    }
    case 1:
        if (fade_down(s, s.question_fade, 1.0f)) s.question_step = 2;
        break;
    // Nothing here moves on from this step: the question stays until question_step is set to 3
    // from outside this function.
    case 2: navigate(rdram, ctx, s); break;
    case 3:
        if (fade_up(s, s.question_fade, 1.0f)) {
            // Done only when the question has faded out completely. The mask passed two lines
            // below is therefore the restored panel's, and must be read after this copy.
            call(rdram, ctx, func_80013944, {s.panel, s.saved_panel, P::size});
            s.question_step = 4;
            s.question_fade = 0.0f;
            call(rdram, ctx, ovl1_func_800BBA10, {s.panel, mips::lhu(rdram, s.panel + P::mask), 0});
            call(rdram, ctx, ovl1_func_800B2FAC, {s.panel, s.controller});
        }
        break;
    case 4:
        if (fade_up(s, s.question_fade, 1.0f)) {
            translated::support::store_float(rdram, s.panel + P::phase, 0.0f);
            s.sub_state = 0;
        }
        break;
    default: break;
    }
}

void run_level(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s) {
    const gpr levels = addr(GameProgress::address + GameProgress::volumes);
    // The remainder keeps the address inside the volume bytes whatever the index holds.
    const gpr level = levels + (s.level_index % GameProgress::volume_count);
    const std::uint32_t cursor = mips::lbu(rdram, s.panel + P::cursor);
    const auto y_offset = static_cast<std::int16_t>(mips::lhu(rdram, s.panel + P::y(cursor & 7)));
    // Finds the height of the cursor's line: with 5 lines and the cursor at 2 it is two lines
    // below base_y less five half lines, plus the line's own offset. The bar is placed from this
    // result.
    const std::int32_t line = static_cast<std::int16_t>(mips::lhu(rdram, s.panel + P::base_y)) + P::line * std::int32_t(cursor) -
                              P::half_line * std::int32_t(mips::lbu(rdram, s.panel + P::count)) + y_offset + M::level_line_drop;
    const float y = mips::cvt_s_w(static_cast<std::uint32_t>(line));
    const auto bar = [&](float fade) {
        call(rdram, ctx, ovl1_func_800BBE9C, {list(rdram), float_gpr(fade), float_gpr(y), mips::lbu(rdram, level)});
    };
    const auto labels = [&](float cursor_alpha, float left, float right) {
        alpha(rdram, ctx, P::group, cursor, colour_byte(cursor_alpha));
        alpha(rdram, ctx, M::level_group, M::level_left_element, colour_byte(left));
        alpha(rdram, ctx, M::level_group, M::level_right_element, colour_byte(right));
    };
    switch (s.level_step) {
    case 0: {
        // Volumes 1 and 2 are remembered so that step 2 can tell when one has been changed and
        // play a sample at the new level.
        s.remembered_levels = {static_cast<std::uint8_t>(mips::lbu(rdram, levels + 1)),
                               static_cast<std::uint8_t>(mips::lbu(rdram, levels + 2))};
        const gpr at_y = sx(mips::trunc_w_s(y + k(rdram, M::level_lift)));
        const std::uint32_t texts[2] = {M::level_left_text, M::level_right_text};
        const std::uint32_t elements[2] = {M::level_left_element, M::level_right_element};
        const std::int32_t xs[2] = {M::level_left_x, M::level_right_x};
        for (int i = 0; i < 2; ++i) {
            call(rdram, ctx, func_80079A70, {M::level_group, call(rdram, ctx, func_8004D09C, {texts[i]}), elements[i], sx(xs[i])},
                 {at_y});
            call(rdram, ctx, func_80079BC8, {M::level_group, elements[i], addr(C::group8_rgb)});
            call(rdram, ctx, func_80077CA4, {M::level_group, elements[i], float_gpr(s.one)});
        }
        s.level_fade = 0.0f;
        s.level_step = 1;
        break;
    }
    case 1: {
        const bool open = fade_up(s, s.level_fade, k(rdram, M::level_open_rate));
        bar(s.level_fade);
        // The cursor's line dims while the two labels brighten. With a dim factor of 0.5 the line
        // ends at half its alpha. Step 3 uses the same formula with the fade turned round, so the
        // line brightens again.
        labels(k(rdram, M::level_open_cursor) * (s.one - k(rdram, M::level_open_dim) * s.level_fade),
               k(rdram, M::level_open_left) * s.level_fade, k(rdram, M::level_open_right) * s.level_fade);
        if (open) s.level_step = 2;
        break;
    }
    case 2: {
        // Held buttons are read here, not fresh presses, so the level moves by one in each frame
        // that a direction is kept down.
        const std::uint32_t held = mips::lo32(call(rdram, ctx, func_8006EA70, {s.controller}));
        const bool sideways = (held & M::sideways) != 0;
        // The sample waits until the direction is released, so a long change plays one sound
        // instead of one per frame. The random bit chooses between two sounds.
        if (mips::lbu(rdram, levels + 1) != s.remembered_levels[0] && !sideways) {
            const std::uint32_t r = mips::lo32(call(rdram, ctx, func_80003B60, {})) & 1;
            front_end_sound(rdram, ctx, M::level_sounds[r], M::level_volume);
            s.remembered_levels[0] = static_cast<std::uint8_t>(mips::lbu(rdram, levels + 1));
        }
        // A preview also waits until cleared_word is zero. The remembered level is not updated
        // before then, so the change stays pending and its clip is played later.
        if (mips::lbu(rdram, levels + 2) != s.remembered_levels[1] && !sideways &&
            mips::lw(rdram, addr(C::cleared_word)) == 0) {
            const std::uint32_t r = mips::lo32(call(rdram, ctx, func_80003B60, {})) & 3;
            mips::sh(rdram, addr(M::preview_clip), mips::lhu(rdram, addr(M::preview_choices + 2 * r)));
            mips::sw(rdram, addr(C::cleared_word),
                     call(rdram, ctx, ovl1_func_800AAED0, {addr(M::preview_clip), float_gpr(M::preview_pause), M::preview_volume}));
            s.remembered_levels[1] = static_cast<std::uint8_t>(mips::lbu(rdram, levels + 2));
        }
        // Left and right are tested separately, so holding both lowers and then raises the level
        // within one frame. The level stops at 0 and at level_top, but func_80062EF4 is called
        // even when it did not move.
        if ((held & M::left) != 0) {
            const std::uint32_t l = mips::lbu(rdram, level);
            if (l != 0) mips::sb(rdram, level, l - 1);
            call(rdram, ctx, func_80062EF4, {});
        }
        if ((held & M::right) != 0) {
            const std::uint32_t l = mips::lbu(rdram, level);
            if (l < M::level_top) mips::sb(rdram, level, l + 1);
            call(rdram, ctx, func_80062EF4, {});
        }
        bar(s.one);
        // Derived again each frame from volume 2, so the option is on exactly while that level is
        // zero and goes off as soon as it is raised.
        mips::sb(rdram, addr(sound_off_option_byte), mips::lbu(rdram, levels + 2) == 0 ? 1 : 0);
        call(rdram, ctx, ovl1_func_800B2FAC, {s.panel, s.controller});
        if ((pressed(rdram, ctx, s) & (M::choose | M::b_button)) != 0) {
            front_end_sound(rdram, ctx, M::choose_sound, M::page_volume);
            // The fade starts again from zero because step 3 also counts upwards and draws with
            // what is left of it.
            s.level_fade = 0.0f;
            s.level_step = 3;
        }
        break;
    }
    case 3: {
        const bool closed = fade_up(s, s.level_fade, k(rdram, M::level_close_rate));
        const float rest = s.one - s.level_fade;
        bar(rest);
        labels(k(rdram, M::level_close_cursor) * (s.one - k(rdram, M::level_close_dim) * rest),
               k(rdram, M::level_close_left) * rest, k(rdram, M::level_close_right) * rest);
        if (closed) s.sub_state = 0;
        break;
    }
    default: break;
    }
    // Only the panel's fade and drawing go on under the bar.
    drop_buttons(rdram, ctx, s, M::choose | M::b_button | M::sideways | M::up_down);
    navigate(rdram, ctx, s);
}

}  // namespace translated::main_menu
