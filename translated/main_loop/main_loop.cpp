// The top of the game: the front end, the cutscenes and the missions, each
// run by loading its overlay at the one shared address and calling its entry
// through the lookup; what comes next is read from the progress record the
// overlays leave behind.
#include "main_loop/main_loop.h"

#include "display_list/display_list.h"
#include "level_objects/level_objects.h"
#include "frame/frame_controllers.h"
#include "frame/frame_services.h"
#include "memory_plan/memory_plan.h"
#include "menu_text/menu_text.h"
#include "saves/saves.h"
#include "records/boot_config.h"
#include "common/routine_support.h"
#include "system/system_files.h"
#include "system/system_overlays.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
namespace support = translated::support;

namespace {

// The return address goes in the frame's last word: 0x24 plus 4 bytes ends exactly at 0x28.
constexpr std::int32_t loop_frame = 0x28;
constexpr std::int32_t ra_slot = 0x24;

// completed() stops counting missions up here: clearing 15 can lead to the ending, and a number
// above it goes back to the top with the mission index unchanged.
constexpr std::uint32_t last_sequence_mission = 15;
constexpr std::uint32_t special_mission = 20;
constexpr std::uint32_t title_cutscene = 19;
constexpr std::uint32_t unlock_after_boot_screens = 5;
constexpr std::uint32_t unlock_from_mission_five = 38;
constexpr std::uint32_t first_unlocking_mission = 5;

// A state machine whose handlers each do one stage and return the next. The object holds only the
// two pointers it was given; everything that must outlive a stage sits in game memory, where the
// called routines can change it, so handlers read it again after calls instead of keeping copies.
class MainLoop {
public:
    MainLoop(std::uint8_t* rdram, RegisterContext* ctx) : rdram_(rdram), ctx_(ctx) {}

    [[noreturn]] void run(gpr job) {
        support::store(rdram_, main_job_id, mips::load_u32(rdram_, support::checked("game_main_loop", job, 4)));
        support::call(rdram_, ctx_, func_8001E368, {0});
        support::call(rdram_, ctx_, func_80003834, {1, addr(controller_state_block)});
        support::call(rdram_, ctx_, func_800798CC, {});
        support::call(rdram_, ctx_, func_80003B90, {1});
        load(frontend_overlay);
        support::call(rdram_, ctx_, func_80062380, {});
        store(GameProgress::address + GameProgress::started, 1);
        // Needed before the first state, because top() may show screens before menu() takes the
        // copies again.
        copy_hires();
        State state = State::top;
        for (;;) {
            switch (state) {
            case State::top: state = top(); break;
            case State::menu: state = menu(); break;
            case State::mission: state = mission(); break;
            case State::sequence: state = sequence(); break;
            case State::special: state = special(); break;
            }
        }
    }

private:
    enum class State { top, menu, mission, sequence, special };

    std::uint32_t byte(std::uint32_t a) const { return static_cast<std::uint32_t>(mips::lbu(rdram_, addr(a))); }
    void set_byte(std::uint32_t a, std::uint32_t v) { mips::sb(rdram_, addr(a), v); }
    std::uint32_t word(std::uint32_t a) const { return support::load(rdram_, a); }
    void store(std::uint32_t a, std::uint32_t v) { support::store(rdram_, a, v); }

    static constexpr std::uint32_t flags_word = GameProgress::address + GameProgress::flags;
    static constexpr std::uint32_t second_flags_word = GameProgress::address + GameProgress::second_flags;
    static constexpr std::uint32_t result_byte = GamePlayState::address + GamePlayState::mission_result;
    static constexpr std::uint32_t tries_byte = GamePlayState::address + GamePlayState::tries_left;
    static constexpr std::uint32_t menu_entry_byte = GamePlayState::address + GamePlayState::menu_entry;
    static constexpr std::uint32_t run_ended_byte = GamePlayState::address + GamePlayState::run_ended;
    static constexpr std::uint32_t variant_byte = GameProgress::address + GameProgress::scene_variant;

    std::uint32_t flags() const { return word(flags_word); }
    void set_flags(std::uint32_t f) { store(flags_word, f); }
    std::uint32_t current_mission() const { return byte(game_mission_index); }

    // Stores the masked flag bit as it is, not as 0 or 1, in two halfwords, so readers should test
    // for nonzero.
    void copy_hires() {
        const std::uint32_t hires = flags() & progress_hires;
        mips::sh(rdram_, addr(hires_copy_a), hires);
        mips::sh(rdram_, addr(hires_copy_b), hires);
    }

    // An entry may be called only while its own overlay is the last one loaded. Handlers therefore
    // load before they call, even if an earlier stage used the same overlay.
    void load(std::uint32_t overlay) { support::call(rdram_, ctx_, load_overlay, {overlay}); }
    void front_end(std::uint32_t screen, std::uint32_t mode) {
        support::call_address(rdram_, ctx_, frontend_main_entry, {addr(GameProgress::address), screen, mode});
    }
    void cutscene(std::uint32_t number, std::uint32_t part) {
        support::call_address(rdram_, ctx_, play_cutscene_entry, {number, part, 0});
    }
    support::CallResult engine(std::uint32_t routine, std::initializer_list<gpr> args = {}) {
        return support::call_address(rdram_, ctx_, routine, args);
    }

    State top() {
        // Clears what a previous pass may have left, so that an old sequence request or stoppable
        // mark does not steer this one. The other flags keep their values.
        set_flags(flags() & ~(progress_cutscene_sequence | progress_pass_bit | progress_stoppable));
        store(second_flags_word, word(second_flags_word) & ~progress_second_pass_bit);
        load(frontend_overlay);
        if (byte(GamePlayState::address + GamePlayState::boot_screens) != 0) front_end(9, 0);
        // Only the low byte of each answer counts. The second question is asked only if the first
        // answer is nonzero, and the number it asks about, 5, is handed to func_80062DEC once the
        // screen has been shown.
        if ((support::call(rdram_, ctx_, func_80063AE8, {}) & 0xFF) != 0 &&
            (support::call(rdram_, ctx_, func_8006385C, {unlock_after_boot_screens}) & 0xFF) == 0) {
            load(frontend_overlay);
            front_end(2, 11);
            support::call(rdram_, ctx_, func_80062DEC, {unlock_after_boot_screens});
        }
        const std::uint32_t result = byte(result_byte);
        // The result byte still holds the last mission's outcome. With a menu entry of 0, a 4
        // plays the title cutscene again, while a 5, or the 3 that game_over() and ending() store,
        // goes straight to the menu.
        if (byte(menu_entry_byte) == 0 && result != 3 && result != 5) {
            load(cutscene_overlay);
            cutscene(title_cutscene, 2);
        }
        return State::menu;
    }

    State menu() {
        load(frontend_overlay);
        front_end(byte(menu_entry_byte) == 1 ? 1 : 2, byte(run_ended_byte) != 0 ? 4 : 0);
        // The front end may have changed the flag, so the copies are refreshed before anything
        // else runs.
        copy_hires();
        // The sequence wins if both requests are set. The special request then stays in its word
        // and is met after the next pass through the menu.
        if ((flags() & progress_cutscene_sequence) != 0) return State::sequence;
        if ((word(second_flags_word) & progress_special_mission) != 0) return State::special;
        // Set only on the way in from the menu. A retry returns to mission() directly and so keeps
        // the 0 stored there.
        set_byte(mission_first_try, 1);
        return State::mission;
    }

    // The mission's run between its overlay's set-up and teardown, with its
    // data file open.
    void play_mission() {
        support::call(rdram_, ctx_, func_8005FA80, {});
        support::call(rdram_, ctx_, func_80001AC8,
                      {addr(BootConfig::address + BootConfig::display_mode), addr(BootConfig::address + BootConfig::buffers),
                       addr(BootConfig::address + BootConfig::audio)});
        // The handle is stored before set-up runs and read back from memory after teardown for the
        // last call, so the file stays open across all three entries.
        store(game_mission_file, mips::lo32(support::call(rdram_, ctx_, func_80004F24, {addr(mission_data_file_name)})));
        engine(mission_setup_entry);
        engine(mission_frame_loop_entry);
        engine(mission_teardown_entry);
        support::call(rdram_, ctx_, func_800050C4, {mips::lw(rdram_, addr(game_mission_file))});
    }

    // One try fewer: true when none is left. The count is read as a
    // signed byte and compared before it is stored back, so 0x80..0xFF,
    // negative, leave none as well.
    bool lose_a_try() {
        const std::int32_t tries = static_cast<std::int8_t>(byte(tries_byte)) - 1;
        // From 1, 0 is stored and the answer is true. From 0x80, -129 is stored as 0x7F, which
        // would look like plenty of tries if the comparison used the stored byte.
        set_byte(tries_byte, static_cast<std::uint32_t>(tries) & 0xFF);
        return tries <= 0;
    }

    State mission() {
        if ((flags() & progress_skip_opening) == 0) {
            load(cutscene_overlay);
            cutscene(current_mission(), 0);
            // Both bits must be set to give up the mission; a stop without the stoppable mark lets
            // it go on. Returning to the menu instead of the top also passes over the title
            // cutscene.
            if ((flags() & (progress_stop | progress_stoppable)) == (progress_stop | progress_stoppable)) {
                set_flags(flags() & ~(progress_stop | progress_stoppable));
                set_byte(menu_entry_byte, 0);
                support::call(rdram_, ctx_, func_80063B10, {});
                return State::menu;
            }
        }
        // The opening cutscene, or the front-end screen before a retry, has replaced this overlay,
        // so it is loaded on each entry.
        load(missions_overlay);
        engine(run_mission_entry);
        play_mission();
        std::uint32_t r = byte(result_byte);
        if (r != 1 && r != 4 && r != 5) {
            support::call(rdram_, ctx_, func_800638A4, {});
            // Read again because func_800638A4 may have changed the result, and the switch must
            // act on the final value.
            r = byte(result_byte);
        }
        switch (r) {
        case 0:
            if (lose_a_try()) return game_over();
            load(frontend_overlay);
            front_end(3, 2);
            return State::top;
        case 1: return completed();
        case 2:
            // Result 2 replays the mission at once, where result 0 goes back through the top. With
            // 3 tries, 2 are stored and the mission restarts; with 1, 0 is stored and the run is
            // over.
            set_byte(mission_first_try, 0);
            if (lose_a_try()) return game_over();
            load(frontend_overlay);
            front_end(3, 1);
            return State::mission;
        case 3: return game_over();
        case 4:
        case 5:
            engine(mission_restore_entry);
            set_byte(menu_entry_byte, 0);
            support::call(rdram_, ctx_, func_80063B10, {});
            return State::top;
        default: return State::mission;
        }
    }

    State completed() {
        const std::uint32_t mission = current_mission();
        load(cutscene_overlay);
        cutscene(mission, 1);
        constexpr std::uint32_t reached_byte = GamePlayState::address + GamePlayState::missions_reached;
        // Taken before the byte is raised. On first clearing mission 15 it can be at most 15 while
        // the byte becomes 16; reading it afterwards would make the first-time test below fail.
        const std::uint32_t before = byte(reached_byte);
        support::call(rdram_, ctx_, func_80063504, {});
        const std::uint32_t next = (current_mission() + 1) & 0xFF;
        // The mark only rises: replaying mission 3 with 10 reached leaves it at 10.
        if (byte(reached_byte) < next) set_byte(reached_byte, next);
        if (current_mission() >= first_unlocking_mission) support::call(rdram_, ctx_, func_80062DEC, {unlock_from_mission_five});
        load(frontend_overlay);
        front_end(3, 0);
        const std::uint32_t c = current_mission();
        if (c > last_sequence_mission) return State::top;
        if (c == last_sequence_mission && before <= last_sequence_mission) return ending();
        if (byte(GamePlayState::address + GamePlayState::ending_pending) != 0) return ending();
        set_byte(game_mission_index, c + 1);
        return State::top;
    }

    State ending() {
        load(cutscene_overlay);
        engine(ending_entry, {addr(GamePlayState::address + GamePlayState::grades), 0});
        load(frontend_overlay);
        front_end(8, 0);
        set_byte(run_ended_byte, 1);
        set_byte(menu_entry_byte, 0);
        // Result 3 makes top() skip the title cutscene, and the run-ended byte makes menu() ask
        // for mode 4.
        set_byte(result_byte, 3);
        return State::top;
    }

    State game_over() {
        set_byte(menu_entry_byte, 0);
        // Stored before the screen is shown, whereas the run-ended byte is set only after it, so
        // the front end sees the first without the second.
        set_byte(result_byte, 3);
        load(frontend_overlay);
        front_end(3, 3);
        set_byte(run_ended_byte, 1);
        return State::top;
    }

    State sequence() {
        // A stop left from earlier would otherwise end the sequence after its first cutscene.
        set_flags(flags() & ~progress_stop);
        load(cutscene_overlay);
        for (std::uint32_t i = 0; i < cutscene_sequence_length; ++i) {
            const std::uint32_t variant = byte(cutscene_sequence_table + cutscene_sequence_entry * i + cutscene_sequence_variant);
            set_byte(variant_byte, variant);
            cutscene(i, 0);
            if ((flags() & progress_stop) != 0) break;
            // Written again because the first part may have changed the byte, and both parts of a
            // step need the same variant.
            set_byte(variant_byte, variant);
            cutscene(i, 1);
            if ((flags() & progress_stop) != 0) break;
        }
        set_byte(game_mission_index, 0);
        set_byte(menu_entry_byte, 0);
        // Without this, menu() would start the sequence again after its next screen.
        set_flags(flags() & ~(progress_cutscene_sequence | progress_stop));
        return State::menu;
    }

    State special() {
        // Cleared first, so that the return to menu() does not lead straight back here.
        store(second_flags_word, word(second_flags_word) & ~progress_special_mission);
        load(missions_overlay);
        set_byte(variant_byte, 0);
        // This path skips the opening cutscene and run_mission_entry, so the mission number,
        // setting, variant and single try are set here. The mission's result is not looked at
        // afterwards, and the index goes back to 0.
        set_byte(game_mission_index, special_mission);
        set_byte(GameProgress::address + GameProgress::mission_setting, 0);
        set_byte(tries_byte, 1);
        play_mission();
        set_byte(menu_entry_byte, 0);
        set_byte(game_mission_index, 0);
        return State::menu;
    }

    // Both pointers are borrowed from the caller and must stay valid for as long as run() does,
    // which is for good.
    std::uint8_t* rdram_;
    RegisterContext* ctx_;
};

}  // namespace

[[gnu::noinline]] void game_main_loop(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("game_main_loop");
    support::Frame frame(rdram, ctx, loop_frame, ra_slot);
    // The job pointer is copied out of a0 before run() makes its first call, since those calls
    // reuse the argument registers.
    MainLoop(rdram, ctx).run(ctx->r[mips::a0]);
}
