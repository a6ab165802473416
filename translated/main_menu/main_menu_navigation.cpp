// The main menu's panel: the cursor with the items it passes over, the
// option switches, B, the actions of the items' kinds and the page
// transition that changes the background picture between two pages.
#include "common/routine_support.h"
#include "frame/frame_services.h"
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
#include "saves/saves.h"
#include "sdk/sdk_format.h"
#include "text/text.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::checked;
using translated::support::float_gpr;
using translated::support::image_float;
using translated::support::store_float;
using namespace translated::records;

namespace translated::main_menu {

namespace {

using P = MenuPanel;
using M = MainMenuScreen;
using O = MenuOption;
using F = FrontendSlot;

// Every stop and pointer check in these functions reports this one name, whichever function it
// happens in.
constexpr const char* routine = "ovl1_func_800AB350";
constexpr std::uint32_t result_word = GameProgress::address + GameProgress::flags;
constexpr std::uint32_t code_word = GameProgress::address + GameProgress::second_flags;

float k(std::uint8_t* rdram, std::uint32_t a) { return image_float(rdram, a); }

std::uint32_t byte_at(std::uint8_t* rdram, gpr panel, std::uint32_t field) { return mips::lbu(rdram, panel + field); }

// The option table's entry an option item names: within the table.
gpr option_entry(std::uint8_t* rdram, gpr panel, std::uint32_t item) {
    // The item's action word serves as an index into the option table. An index past the end stops
    // the game here, before an address outside the table can be formed.
    const std::uint32_t e = mips::lo32(mips::lw(rdram, panel + P::action(item)));
    if (e >= O::count) translated::support::stop(routine, "an option item names no option, action", e);
    return addr(O::at(e));
}

// Tells whether the cursor may rest on an item. The item must lie within both the panel's count
// and its fixed capacity, have its bit set in the mask, and be of a kind other than 0 and 13.
bool holds_cursor(std::uint8_t* rdram, gpr panel, std::uint32_t item) {
    if (item >= byte_at(rdram, panel, P::count) || item >= P::items_max) return false;
    const std::uint32_t kind = byte_at(rdram, panel, P::kind(item));
    // While the sound-off byte is set, the one option that matches its bit in the results word is
    // passed over. Other options are judged by the mask as usual.
    if (kind == O::kind && mips::lbu(rdram, addr(sound_off_option_byte)) != 0) {
        const gpr e = option_entry(rdram, panel, item);
        if (mips::lbu(rdram, e + O::in_results) != 0 && mips::lhu(rdram, e + O::bit) == sound_off_option_bit) return false;
    }
    // Each item has one bit of the mask: item 3, for example, is tested with 1 << 3, which is 8.
    if ((mips::lhu(rdram, panel + P::mask) & (1u << item)) == 0) return false;
    return kind != 0 && kind != 13;
}

gpr item_text(std::uint8_t* rdram, gpr panel, std::uint32_t item, std::uint32_t size) {
    return checked(routine, mips::lw(rdram, panel + P::text(item)), size);
}

// Ends the menu by way of the page transition. The leaving bit has to be set before
// start_transition, which reads it to choose the picture; later run_wipe reads it to raise the
// exit instead of opening a page.
void leave_with(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s, bool extras) {
    front_end_sound(rdram, ctx, M::choose_sound, M::done_volume);
    s.mode |= M::leaving;
    if (extras) mips::sw(rdram, addr(result_word), mips::lw(rdram, addr(result_word)) | progress_extras);
    start_transition(rdram, ctx, s);
}

// Opens a yes-or-no question over the current page. The kind is kept for answer_yes, and the
// cursor's item is remembered along with the four colour bytes of its text element.
void question(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s, std::uint32_t kind) {
    front_end_sound(rdram, ctx, M::choose_sound, M::page_volume);
    s.sub_state = 16;
    s.question_kind = kind;
    s.question_step = 0;
    s.question_item = byte_at(rdram, s.panel, P::cursor);
    s.question_fade = 0.0f;
    const gpr e = checked(routine, call(rdram, ctx, func_800799B0, {P::group, s.question_item}), MenuTextElement::size);
    for (std::uint32_t b = 0; b < 4; ++b)
        s.question_colour[b] = static_cast<std::uint8_t>(mips::lbu(rdram, e + MenuTextElement::red + b));
}

// Carries out the confirmed question. Kinds 0 and 1 each run their own routine first and share the
// calls after it; a higher kind only plays the sound and moves to step 3.
void answer_yes(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s) {
    if (s.question_kind == 1) {
        call(rdram, ctx, func_8006381C, {});
        call(rdram, ctx, func_80062C48, {});
    } else if (s.question_kind == 0) {
        // The audio bit is remembered before the two calls and set again after them, so it
        // survives whatever they do to the word. It is back in place before func_80062EF4 runs.
        const bool audio_mode = (mips::lo32(mips::lw(rdram, addr(result_word))) & progress_audio_mode) != 0;
        call(rdram, ctx, func_800637A0, {});
        call(rdram, ctx, func_80062C48, {});
        if (audio_mode) mips::sw(rdram, addr(result_word), mips::lw(rdram, addr(result_word)) | progress_audio_mode);
    }
    if (s.question_kind <= 1) call(rdram, ctx, func_80062EF4, {});
    front_end_sound(rdram, ctx, M::choose_sound, M::done_volume);
    s.question_step = 3;
}

// Hands the typed code to its handler and then puts the template back into the same text buffer.
// The handler must come first, since the letters are gone after the copy.
void enter_code(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s) {
    const gpr text = item_text(rdram, s.panel, 0, MenuPageData::code_bytes);
    call(rdram, ctx, ovl1_func_800BBBF0, {text});
    for (std::uint32_t b = 0; b < MenuPageData::code_bytes; ++b)
        mips::sb(rdram, text + b, mips::lbu(rdram, addr(MenuPageData::code_template + b)));
    call(rdram, ctx, ovl1_func_800BBA10, {s.panel, 1, 0});
    s.code_letters = 0;
    // The flags are read after the handler has run. The second-pass bit is tested first and is the
    // only one that also sets the extras bit; if none of the three is set, the page stays open
    // with an empty code.
    const std::uint32_t codes = mips::lo32(mips::lw(rdram, addr(code_word)));
    if ((codes & progress_second_pass_bit) != 0) {
        leave_with(rdram, ctx, s, true);
    } else if ((codes & code_after_ending_text) != 0 || (codes & progress_special_mission) != 0) {
        leave_with(rdram, ctx, s, false);
    }
}

// A slot without a profile leads to the entry of a name, while an occupied one is handed to
// func_800625AC and the screen is set to leave.
void choose_profile(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s) {
    const std::uint32_t slot = current_slot(rdram);
    if (mips::lw(rdram, addr(F::at(slot)) + F::profile) == 0) {
        front_end_sound(rdram, ctx, M::wheel_sound, M::wheel_volume);
        s.sub_state = 7;
        s.name_letters = 0;
        s.name_step = 0;
        // The steps, letters and timers of the name entry are all reset here, so an entry broken
        // off earlier leaves nothing behind.
        store_float(rdram, addr(MainMenuScreenRecord::address) + MainMenuScreenRecord::profile_timer, s.one);
        call(rdram, ctx, ovl1_func_800BBBD4,
             {mips::lw(rdram, addr(M::wheel)), float_gpr(M::wheel_name_height), float_gpr(M::wheel_name_tilt)});
        call(rdram, ctx, ovl1_func_800BC428, {s.panel, call(rdram, ctx, func_8004D09C, {M::code_empty_text})});
        store_float(rdram, addr(M::wheel_fade), 0.0f);
        return;
    }
    front_end_sound(rdram, ctx, M::choose_sound, M::done_volume);
    // The end of a name entry sets the same profile_chosen, leave_timer and state 10, but with
    // slot_fade at 0.
    s.slot_fade = 1;
    call(rdram, ctx, func_800625AC, {slot});
    s.profile_chosen = true;
    s.leave_timer = k(rdram, M::leave_time);
    s.sub_state = 10;
}

}  // namespace

// The stored byte is read as signed, so 0xFF becomes -1 and stops the game, as does a number at or
// above the slot count. Callers can use the result as an index without a test of their own.
std::uint32_t current_slot(std::uint8_t* rdram) {
    const auto slot = static_cast<std::int8_t>(mips::lbu(rdram, addr(ProfileCarousel::current_slot)));
    if (slot < 0 || slot >= static_cast<std::int8_t>(F::count))
        translated::support::stop(routine, "a current profile slot outside 0..2", static_cast<std::uint32_t>(slot) & 0xFF);
    return static_cast<std::uint32_t>(slot);
}

// Each controller has one 32-bit word, starting at unlock_flag_word: controller 0 uses the first
// and controller 2 the one 8 bytes on. The test makes sure that the whole word lies inside the
// progress record.
gpr option_flag_word(std::uint32_t controller) {
    constexpr std::uint32_t first = ProgressRecord::unlock_flag_word;
    if (first + 4 * controller + 4 > ProgressRecord::size)
        translated::support::stop(routine, "a controller whose flag word lies past the progress record, controller", controller);
    return addr(ProgressRecord::address + first + 4 * controller);
}

// Moves the cursor to the next item that can hold it, wrapping at both ends. A positive direction
// goes forward and any other value goes back.
void move_cursor(std::uint8_t* rdram, MenuScreen& s, int direction) {
    const std::uint32_t count = byte_at(rdram, s.panel, P::count);
    if (count == 0) return;
    const std::uint32_t last = count - 1;
    const std::uint32_t from = byte_at(rdram, s.panel, P::cursor);
    std::uint32_t c = from;
    // One lap at most: a page whose items all fail would otherwise hold the
    // game thread here for ever.
    for (std::uint32_t moves = 0; moves < count; ++moves) {
        // With three items, forward from 2 gives 0 and back from 0 gives 2. A cursor already past
        // the last item is also brought into range by either branch.
        if (direction > 0) {
            c = c >= last ? 0 : c + 1;
        } else {
            c = c == 0 || c > last ? last : c - 1;
        }
        if (holds_cursor(rdram, s.panel, c)) {
            mips::sb(rdram, s.panel + P::cursor, c);
            return;
        }
    }
    // Reached when no item can hold the cursor, which then stays where it was. A caller that
    // compares positions sees no move and plays no sound.
    mips::sb(rdram, s.panel + P::cursor, from);
}

// Flips the option under the cursor, so the same press turns it on or off. The cursor must be on
// an option item, because its action word is taken as a table index.
void switch_option(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s) {
    const gpr e = option_entry(rdram, s.panel, byte_at(rdram, s.panel, P::cursor));
    // Only the value 1 selects the results word, which is shared by everyone. Any other value
    // selects the word of the controller that runs the menu.
    const gpr word = mips::lbu(rdram, e + O::in_results) == 1 ? addr(result_word) : option_flag_word(s.controller);
    // The exclusive or changes a single bit and leaves the rest: for bit 5 the word is combined
    // with 0x20. The mask of 31 keeps the shift within the word.
    mips::sw(rdram, word, mips::lo32(mips::lw(rdram, word)) ^ (1u << (mips::lhu(rdram, e + O::bit) & 31)));
    front_end_sound(rdram, ctx, M::switch_sound, M::plain_volume);
    call(rdram, ctx, ovl1_func_800B2FAC, {s.panel, s.controller});
    store_float(rdram, s.panel + P::shadow_offset, k(rdram, M::switched_shadow));
    call(rdram, ctx, func_80062EF4, {});
}

void go_back(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s) {
    front_end_sound(rdram, ctx, M::back_sound, M::plain_volume);
    call(rdram, ctx, func_80062C48, {});
    // The wheel page does not go straight into a transition. It sets a timer and state 14, and
    // leaves the target as it is.
    if (byte_at(rdram, s.panel, P::page) == M::wheel_page) {
        s.wheel_timer = k(rdram, M::back_wheel_time);
        s.sub_state = 14;
        return;
    }
    s.target = byte_at(rdram, s.panel, P::back_target);
    start_transition(rdram, ctx, s);
}

// Runs the action of the item under the cursor, chosen by its kind. The action word means
// something different for each kind: a page number, an option index or a language.
void act(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s) {
    const std::uint32_t cursor = byte_at(rdram, s.panel, P::cursor);
    if (cursor >= P::items_max) translated::support::stop(routine, "a cursor past the panel's eight items", cursor);
    const std::uint32_t kind = byte_at(rdram, s.panel, P::kind(cursor));
    const std::uint32_t action = mips::lo32(mips::lw(rdram, s.panel + P::action(cursor)));
    const std::uint32_t back = byte_at(rdram, s.panel, P::back_target);
    switch (kind) {
    case 1:
        front_end_sound(rdram, ctx, M::choose_sound, M::page_volume);
        // Only the low byte names the page, so an action of 0x103 would lead to page 3. The range
        // test comes before the target is used for anything.
        s.target = action & 0xFF;
        if (s.target >= MenuPageData::pages) translated::support::stop(routine, "an item leads to no menu page", s.target);
        // The gallery's stored cursor and its shown byte are reset before the transition, so the
        // page does not open with what was left from an earlier visit.
        if (s.target == M::gallery_page) {
            mips::sb(rdram, addr(MenuPageData::gallery_cursor), 0xFF);
            mips::sb(rdram, addr(M::gallery_shown), 0);
        }
        start_transition(rdram, ctx, s);
        break;
    case 2: leave_menu(rdram, ctx, s); break;
    case 3: choose_profile(rdram, ctx, s); break;
    case 5: switch_option(rdram, ctx, s); break;
    case 6:
    case 7:
    // These kinds only record which key was chosen. Neither a sound nor a change of state happens
    // here.
    case 8: s.gallery_key = kind; break;
    case 9: {
        const std::uint32_t slot = current_slot(rdram);
        // There is nothing to erase in an empty slot, so the press is refused with a sound and the
        // state stays the same.
        if (mips::lw(rdram, addr(F::at(slot)) + F::profile) == 0) {
            front_end_sound(rdram, ctx, M::refuse_sound, M::plain_volume);
            break;
        }
        front_end_sound(rdram, ctx, M::switch_sound, M::plain_volume);
        call(rdram, ctx, ovl1_func_800BC428, {s.panel, call(rdram, ctx, func_8004D09C, {M::erase_text})});
        call(rdram, ctx, ovl1_func_800B50E0, {1, 0, float_gpr(s.step), s.panel}, {float_gpr(s.visibility), s.controller});
        s.sub_state = 11;
        break;
    }
    case 11: {
        front_end_sound(rdram, ctx, M::choose_sound, M::done_volume);
        // The text of item 0 is the name as entered. It is passed on with the current slot, and
        // the screen then leaves just as it does for an existing profile.
        call(rdram, ctx, func_80063358, {mips::lw(rdram, s.panel + P::text(0)), current_slot(rdram)});
        s.slot_fade = 0;
        s.profile_chosen = true;
        s.leave_timer = k(rdram, M::leave_time);
        s.sub_state = 10;
        break;
    }
    case 12: {
        front_end_sound(rdram, ctx, M::refuse_sound, M::plain_volume);
        mips::sb(rdram, addr(MainMenuScreenRecord::address) + MainMenuScreenRecord::items_back, 0);
        s.reset_step = 1;
        s.reset_timer = 0.0f;
        // The placeholder is copied over the slot's whole name field, so no letters of the former
        // name remain.
        const gpr name = addr(F::at(current_slot(rdram))) + F::name;
        for (std::uint32_t b = 0; b < F::name_size; ++b)
            mips::sb(rdram, name + b, mips::lbu(rdram, addr(ProfileCarousel::placeholder_name + b)));
        s.sub_state = 9;
        break;
    }
    case 14:
    // Kind 14 becomes question 0 and kind 15 becomes question 1, the two numbers that answer_yes
    // tells apart.
    case 15: question(rdram, ctx, s, kind - 14); break;
    case 16: answer_yes(rdram, ctx, s); break;
    case 17:
        front_end_sound(rdram, ctx, M::refuse_sound, M::plain_volume);
        // A refusal goes to the same step 3 as a confirmation, but without any of the calls that
        // carry the question out.
        s.question_step = 3;
        break;
    case 18: enter_code(rdram, ctx, s); break;
    case 19:
        front_end_sound(rdram, ctx, M::back_sound, M::plain_volume);
        // This ends at the same state 14 as B on the wheel page, but with its own timer value and
        // without the call to func_80062C48.
        s.wheel_timer = k(rdram, M::wheel_back_time);
        s.sub_state = 14;
        break;
    case 21:
    case 22:
    case 23:
        front_end_sound(rdram, ctx, M::switch_sound, M::plain_volume);
        s.sub_state = 17;
        // The three kinds become the level indexes 0, 1 and 2.
        s.level_index = kind - 21;
        s.level_step = 0;
        break;
    case 24:
        front_end_sound(rdram, ctx, M::choose_sound, M::page_volume);
        // The order matters: the new language byte is stored between the two text calls, so that
        // func_8004D080 finds it when it is given the table's name.
        call(rdram, ctx, func_8004D0D4, {});
        mips::sb(rdram, addr(text_language), action & 0xFF);
        call(rdram, ctx, func_8004D080, {addr(M::string_table_name)});
        // Choosing a language other than 0 also clears the text-set bit in the results word.
        // Language 0 leaves that bit alone.
        if ((action & 0xFF) != 0)
            mips::sw(rdram, addr(result_word), mips::lo32(mips::lw(rdram, addr(result_word))) & ~progress_text_set);
        s.target = back;
        start_transition(rdram, ctx, s);
        break;
    case 25:
        front_end_sound(rdram, ctx, M::back_sound, M::plain_volume);
        s.target = back;
        call(rdram, ctx, func_80062C48, {});
        start_transition(rdram, ctx, s);
        break;
    case 26: leave_with(rdram, ctx, s, true); break;
    case 27:
        front_end_sound(rdram, ctx, M::choose_sound, M::done_volume);
        call(rdram, ctx, func_8006274C, {});
        s.target = back;
        start_transition(rdram, ctx, s);
        break;
    default: break;  // 0, 4, 10, 13, 20 and above 27: nothing
    }
}

// Starts the way out that does not pass through a picture wipe. While ovl1_func_800A53B8 answers
// nonzero the request is dropped without any change, and the player has to choose again.
void leave_menu(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s) {
    if (call(rdram, ctx, ovl1_func_800A53B8, {}) != 0) return;
    call(rdram, ctx, ovl1_func_800A519C,
         {mips::lw(rdram, addr(FrontendScene::second_list)), addr(FrontendScene::view), float_gpr(16.0f)});
    call(rdram, ctx, func_8007DF44, {0, M::leave_fade, mips::lw(rdram, addr(M::music)), 1});
    s.sub_state = 3;
}

// Prepares the change to s.target: it chooses the next background, builds its file name, requests
// the picture and enters state 1. The target and the leaving bit must be set beforehand, as both
// affect the name.
void start_transition(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s) {
    const bool keep = mips::lbu(rdram, addr(M::keep_background)) != 0;
    if (!keep) {
        // The number moves on by 1 to 4 and wraps, so it differs from the last one as long as
        // there are more than four backgrounds. From 2 with r at 1 it becomes 4, if that is below
        // the count, and the name then carries 5.
        const std::uint32_t r = mips::lo32(call(rdram, ctx, func_80003B60, {})) & 3;
        s.background = mips::lo32(mips::div(s.background + r + 1, M::backgrounds).hi) & 0xFF;
    }
    call(rdram, ctx, sprintf_vantor, {s.picture_name, addr(M::background_format), s.background + 1});
    // Overwrites the numbered name with a fixed one of name_bytes bytes. The leaving name is
    // copied last and so wins over the title's when the target is page 0.
    const auto fixed = [&](std::uint32_t name) {
        for (std::uint32_t b = 0; b < M::name_bytes; ++b) mips::sb(rdram, s.picture_name + b, mips::lbu(rdram, addr(name + b)));
    };
    if (s.target == 0) fixed(M::title_background);
    if ((s.mode & M::leaving) != 0) fixed(M::leaving_background);
    s.sub_state = 1;
    // The flag says whether there is a picture to wait for. A negative ticket clears it, and
    // run_transition_out then goes on without asking for the reply.
    s.picture_queued = true;
    if (!keep) {
        const gpr ticket = call(rdram, ctx, ovl1_func_800A5078, {mips::lw(rdram, addr(M::incoming)), s.picture_name});
        s.picture_queued = static_cast<std::int32_t>(mips::lo32(ticket)) >= 0;
    }
}

namespace {

// The panel's update, told whether its fade moved this frame.
void update_panel(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s) {
    call(rdram, ctx, ovl1_func_800B2078,
         {s.panel, float_gpr(s.step), float_gpr(s.visibility), s.visibility != s.last_visibility ? 1u : 0u}, {1});
}

}  // namespace

// Fades the panel in and reads no input until the fade is over. Once it has ended, each frame adds
// a step and is cut back to s.one, so the two visibilities agree and the panel's update is told
// that nothing moved.
void navigate(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s) {
    s.last_visibility = s.visibility;
    s.visibility = s.visibility + s.step;
    const auto update = [&] { update_panel(rdram, ctx, s); };
    // A visibility of exactly s.one still counts as fading, so the panel starts to react in the
    // following frame.
    if (!(s.visibility > s.one)) {
        update();
        return;
    }
    s.visibility = s.one;
    navigate_unfaded(rdram, ctx, s);
}

// Handles one frame of input on a fully shown panel. The order is fixed: a sideways press on an
// option, then the cursor, then B, then the choice, with the panel updated at the end of every
// path.
void navigate_unfaded(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s) {
    const auto update = [&] { update_panel(rdram, ctx, s); };
    const std::uint32_t before = byte_at(rdram, s.panel, P::cursor);
    const std::uint32_t pressed = mips::lo32(call(rdram, ctx, func_8006EAA0, {s.controller}));
    // A switched option ends the frame's input, so the same press can't also move the cursor or
    // choose an item.
    if ((pressed & M::sideways) != 0 && before < P::items_max && byte_at(rdram, s.panel, P::kind(before)) == O::kind) {
        switch_option(rdram, ctx, s);
        update();
        return;
    }
    if ((pressed & M::forward) != 0) move_cursor(rdram, s, 1);
    if ((pressed & M::backward) != 0) move_cursor(rdram, s, -1);
    // The comparison is with the cursor's place before the moves, so a lap that finds no other
    // item, or two moves that cancel out, makes no sound and leaves the phase alone.
    if (byte_at(rdram, s.panel, P::cursor) != before) {
        front_end_sound(rdram, ctx, M::move_sound, M::move_volume);
        store_float(rdram, s.panel + P::shadow_offset, 0.0f);
        store_float(rdram, s.panel + P::phase, k(rdram, M::moved_phase));
    }
    if ((s.mode & M::open_on_text_sets) != 0) call(rdram, ctx, func_8006EB28, {s.controller, M::b_button});
    // The buttons are read a second time, so that the tests below see the state after
    // func_8006EB28 has been given the B button.
    const std::uint32_t now = mips::lo32(call(rdram, ctx, func_8006EAA0, {s.controller}));
    // A page that names itself as its back target ignores B. Elsewhere B goes before the choice
    // when both are pressed in one frame.
    if ((now & M::b_button) != 0 && byte_at(rdram, s.panel, P::page) != byte_at(rdram, s.panel, P::back_target)) {
        go_back(rdram, ctx, s);
    } else if ((now & M::choose) != 0) {
        act(rdram, ctx, s);
    }
    update();
}

// Runs the timers of the page before its input. Page 0 leaves by itself after a time without
// input, and a timed stay goes back by itself.
void run_menu(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s) {
    if (byte_at(rdram, s.panel, P::page) == 0) {
        s.idle_timer = s.idle_timer - s.step;
        if (s.idle_timer < 0.0f) {
            // Both the leaving bit and the mission bit are written before the transition begins.
            // The timer is checked ahead of the buttons, so a press in the very frame in which it
            // runs out does not restart it.
            s.mode |= M::leaving;
            mips::sw(rdram, addr(result_word), mips::lo32(mips::lw(rdram, addr(result_word))) | progress_menu_mission);
            start_transition(rdram, ctx, s);
        } else if (call(rdram, ctx, func_8006EA70, {s.controller}) != 0) {
            s.idle_timer = k(rdram, M::idle_again);
        }
    }
    if ((s.mode & M::timed_stay) != 0) {
        s.stay_timer = s.stay_timer - s.step;
        if (s.stay_timer < 0.0f) {
            // A stay that runs out falls back to language 0 and then takes the same way as the B
            // button.
            mips::sb(rdram, addr(text_language), 0);
            go_back(rdram, ctx, s);
        }
    }
    navigate(rdram, ctx, s);
}

// Fades the old page out, waits for the new picture and then sets up the wipe. It is called once a
// frame and returns early as long as one of these is unfinished.
void run_transition_out(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s) {
    if (s.visibility > 0.0f) {
        s.visibility = s.visibility - s.step;
        // The clamp lets the last step end at exactly zero: 0.1 less a step of 0.25 becomes 0, and
        // the same call goes on to the picture.
        if (s.visibility < 0.0f) s.visibility = 0.0f;
        call(rdram, ctx, ovl1_func_800B2078, {s.panel, float_gpr(s.step), float_gpr(s.visibility), 1}, {1});
    }
    if (s.visibility > 0.0f) return;
    // There is no wait when the background is kept or when no request was accepted. Otherwise a
    // zero answer means another try in the next frame.
    if (mips::lbu(rdram, addr(M::keep_background)) == 0 && s.picture_queued &&
        call(rdram, ctx, ovl1_func_800A512C, {s.reply}) == 0)
        return;
    // One of four wipes, 0 to 3, is drawn at random. The wipe gets both the shown and the incoming
    // picture.
    const std::uint32_t r = mips::lo32(call(rdram, ctx, func_80003B60, {})) & 3;
    call(rdram, ctx, ovl1_func_800BBB74, {s.wipe, r, mips::lw(rdram, addr(M::background)), mips::lw(rdram, addr(M::incoming))});
    if ((s.mode & M::leaving) != 0) call(rdram, ctx, func_8007DF44, {0, M::wipe_fade, mips::lw(rdram, addr(M::music)), 1});
    s.sub_state = 2;
}

// Advances the wipe and, once it is done, opens the target page. With a kept background it does
// not wait for the wipe and opens the page in the first call.
void run_wipe(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s) {
    const bool done = call(rdram, ctx, ovl1_func_800B3150, {s.wipe, float_gpr(s.step)}) != 0;
    if (!done && mips::lbu(rdram, addr(M::keep_background)) == 0) return;
    // When the menu is leaving, the exit is raised and no page is opened, so the target has no
    // effect.
    if ((s.mode & M::leaving) != 0) {
        s.exit = true;
        return;
    }
    // Keeping the background holds for one transition only, and the next one chooses a new picture
    // unless the byte is set again.
    mips::sb(rdram, addr(M::keep_background), 0);
    // Pages with a screen of their own reset its values and select its state here. All others use
    // state 0, and only page 0 also restarts the idle timer.
    switch (s.target) {
    case 0:
        s.idle_timer = k(rdram, M::idle_after_wipe);
        s.sub_state = 0;
        break;
    case 1:
        call(rdram, ctx, ovl1_func_800AF1C8, {});
        store_float(rdram, addr(ProfileCarousel::progress), 0.0f);
        s.sub_state = 6;
        break;
    case M::ranking_page:
        s.ranking = call(rdram, ctx, ovl1_func_800BBCA4, {});
        store_float(rdram, addr(M::ranking_visibility), 0.0f);
        store_float(rdram, addr(M::ranking_speed), s.one);
        s.sub_state = 15;
        break;
    case M::marker_page:
        s.marker_position = s.marker_speed = s.marker_visibility = 0.0f;
        call(rdram, ctx, ovl1_func_800B3F5C,
             {s.marker_map, mips::lbu(rdram, addr(GameProgress::address + GameProgress::menu_level))});
        s.sub_state = 4;
        break;
    case M::wheel_page:
        front_end_sound(rdram, ctx, M::wheel_sound, M::wheel_volume);
        call(rdram, ctx, ovl1_func_800BBBD4,
             {mips::lw(rdram, addr(M::wheel)), float_gpr(M::wheel_code_height), float_gpr(M::wheel_code_tilt)});
        s.code_letters = 0;
        s.wheel_timer = 0.0f;
        s.sub_state = 13;
        break;
    case M::gallery_page:
        s.gallery_back = false;
        s.gallery_step = 0;
        s.sub_state = 5;
        break;
    default: s.sub_state = 0; break;
    }
    // The panel is set up for the new page only now, when the old one is no longer visible. The
    // visibility starts at zero so that navigate can fade the page in.
    call(rdram, ctx, ovl1_func_800BBA04, {s.panel});
    call(rdram, ctx, ovl1_func_800B0D04, {s.target, s.controller, s.mode});
    s.visibility = 0.0f;
}

// Fades the panel and then keeps calling ovl1_func_800A52BC, once a frame, until it answers
// nonzero. Only then is the exit raised, and the panel is still updated in that last frame.
void run_leave(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s) {
    s.visibility = s.visibility - s.step;
    if (s.visibility <= 0.0f) {
        s.visibility = 0.0f;
        if (call(rdram, ctx, ovl1_func_800A52BC,
                 {mips::lw(rdram, addr(FrontendScene::second_list)), addr(FrontendScene::view), float_gpr(s.step)}) != 0)
            s.exit = true;
    }
    call(rdram, ctx, ovl1_func_800B2078, {s.panel, float_gpr(s.step), float_gpr(s.visibility), 1}, {1});
}

}  // namespace translated::main_menu
