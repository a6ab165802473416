#pragma once
// The cutscene overlay's entry as the main loop calls it, over the world
// of cutscenes to play whole: the boot, the front end's stand-in playing a
// scenario's script, the loop's own cutscene calls reaching the real
// entry. What each played cutscene saw and left is kept, the skip
// controller's presses are scripted by frame number, and a cutscene that
// would not end is ended by its own ending's request after a cap of frames.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/heap_probe.h"
#include "aesk_testing/translated/saves_test_support.h"
#include "cutscene/tests/cutscene_player_world.h"
#include "main_loop/tests/main_loop_fixture.h"
#include "records/code_segments.h"
#include "records/menu_support.h"
#include "saves/saves.h"

namespace cutscene_test {

using translated::testing::CallRecorder;

constexpr std::uint32_t overlay2_data_end = overlay_images[cutscene_overlay].zero_start;

class CutsceneInTheMainLoop : public main_loop_test::MainLoopOn<system_test::SavesOn<CutsceneCartWorld>> {
public:
    using Loop = main_loop_test::MainLoopOn<system_test::SavesOn<CutsceneCartWorld>>;

protected:

    CutsceneInTheMainLoop() {
        real_cutscene_entry_ = true;
        calls_ = &(CutsceneCartWorld::stand_ins);
    }

    // The cutscene files on the cartridge; a scenario's fixture sets its own
    // in its constructor.
    std::vector<PlayedFile> cutscene_files_ = {{cutscene_opening, cutscene_mode_special}, {1, 0}};
    std::vector<PlayedFile> played() override { return cutscene_files_; }
    std::vector<system_test::FixtureArchive> archives() override { return {{"assets", files()}, boot_files()}; }
    void plant_fonts() override { text_test::plant_fixed_fonts(rdram); }

    void TearDown() override {
        recorder_.reset();
        Loop::TearDown();
    }

    // The overlay's data block as the world planted it comes with the
    // overlay: the cartridge holds no image of it, so it is written back
    // once each load of the overlay has copied the cartridge's bytes. No
    // audio driver runs here, so the display switch finds none to stop: the
    // engine is marked running from the archive's opening to the sounds'
    // stop.
    void before_loop() override {
        start_sound();
        write_u8(AudioDriver::initialised, 0);
        overlay_data_ = read_bytes(overlay_area, overlay2_data_end - overlay_area);
        recorder_ = std::make_unique<CallRecorder>(rdram, ctx);
        recorder_->entered = [this](std::string_view name) { on_entered(name); };
        recorder_->trace(true);
    }

    void on_entered(std::string_view name) {
        mission_frame_test::stand_for_retrace(rdram, name);
        plant_first_light(name);
        if (name == "ovl2_play_cutscene_guess") {
            write_bytes(overlay_area, overlay_data_);
            in_cutscene_ = true;
            played_.push_back({static_cast<std::uint32_t>(ctx.r[mips::a0]) & 0xFFFF, read_bytes(BootConfig::address, G::display_size)});
            played_.back().progress_before = read_bytes(ProgressRecord::address, ProgressRecord::size);
        }
        // The next overlay's load: the cutscene's heap as it left it.
        if (name == "load_overlay" && !in_cutscene_ && !played_.empty() && !played_.back().heap_after)
            played_.back().heap_after = translated::testing::heap_blocks_in_use(rdram);
        if (!in_cutscene_) return;
        if (name.starts_with("ovl0_")) ovl0_reached_.emplace_back(name);
        Played& p = played_.back();
        if (name == "func_80004F24") write_u8(AudioDriver::initialised, 1);
        if (name == "func_8000A3A8" && ++p.frames >= frame_cap_) write_u8(G::end_request, 1);
        if (name == "func_80003724" && p.volumes_during.empty())
            p.volumes_during = read_bytes(GameProgress::address + GameProgress::volumes, GameProgress::volume_count);
        if (name == "func_8006EAA0") {
            const std::uint32_t number = read_u32(G::frame_number);
            const bool down = number >= press_from && number <= press_to;
            write_u32(PadButtonWords::pressed, down ? press_buttons : 0);
        }
        if (name == "func_8001277C" && p.fade_frame == no_frame) p.frame_before_fade = read_u32(G::frame_number);
        if (name == "ovl2_func_800A03F0" && p.fade_frame == no_frame) p.fade_frame = read_u32(G::frame_number);
        if (name == "func_8000A2A4") p.flags_at_end = read_u32(main_loop_test::progress_flags);
        if (name == "func_8008D91C") {
            p.sound_commands.push_back({});
            for (int i = 0; i < 3; ++i) p.sound_commands.back()[i] = static_cast<std::uint32_t>(ctx.r[mips::a0 + i]);
        }
        if (during) during(*this, name);
        // No frame function runs the voices down: the wait for the engine
        // to be idle finds it stopped.
        if (name == "func_8005B300") write_u8(AudioDriver::initialised, 0);
        if (name == "func_800352E8") {
            p.volumes_after = read_bytes(GameProgress::address + GameProgress::volumes, GameProgress::volume_count);
            p.flags_after = read_u32(main_loop_test::progress_flags);
            p.progress_after = read_bytes(ProgressRecord::address, ProgressRecord::size);
            p.active_at_end = read_u8(game_cutscene_active);
            p.display_after = read_bytes(BootConfig::address, G::display_size);
            in_cutscene_ = false;
        }
    }

    using G = CutsceneAddresses;
    static constexpr std::uint32_t no_frame = 0xFFFFFFFFu;
    struct Played {
        std::uint32_t id;
        Bytes display_before;
        Bytes display_after = {};
        std::uint32_t frames = 0;
        std::uint32_t active_at_end = 0xFF;
        Bytes volumes_during = {};
        std::uint32_t fade_frame = no_frame;  // the frame number whose frame began the fade
        std::uint32_t flags_at_end = 0;       // the progress flags as the clean-up starts
        std::uint32_t frame_before_fade = 0;  // the frame number of the frame before
        Bytes volumes_after = {};             // as the clean-up's last step starts
        std::uint32_t flags_after = 0;
        Bytes progress_before = {}, progress_after = {};  // the progress record, at the entry and then
        std::optional<std::vector<translated::testing::HeapBlockInUse>> heap_after = {};
        std::vector<std::array<std::uint32_t, 3>> sound_commands = {};  // func_8008D91C's a0..a2, in order
    };
    // The skip controller's pressed word while the frame number is in
    // [press_from, press_to], none elsewhere.
    std::uint32_t press_from = no_frame, press_to = 0, press_buttons = 0;
    // Called with each routine a cutscene reaches.
    std::function<void(CutsceneInTheMainLoop&, std::string_view)> during;
    std::vector<Played> played_;
    std::vector<std::string> ovl0_reached_;

    bool seen(std::uint32_t flag) { return call_v0(func_8006385C, {flag}) != 0; }

    // The loop's run to the title cutscene: the boot screens' call opens
    // the game (and then does `more`), the menu's call ends the run.
    void run_to_title(std::function<void(Loop&)> more = {}) {
        front_end = {[more](Loop& t) {
                         t.open_game();
                         if (more) more(t);
                     },
                     {}};
        front_end_limit = 2;
        run_loop();
    }
    // On to mission 1 with three tries and its cutscene before it: the
    // menu's call picks it (and then does `more`), the next ends the run.
    void run_to_mission(std::function<void(Loop&)> more = {}) {
        front_end = {[](Loop& t) { t.open_game(); },
                     [more](Loop& t) {
                         t.write_u8(game_mission_index, 1);
                         t.write_u8(main_loop_test::tries, 3);
                         if (more) more(t);
                     },
                     {}};
        results = {0};
        front_end_limit = 3;
        run_loop();
    }

private:
    std::vector<std::uint8_t> overlay_data_;
    std::unique_ptr<CallRecorder> recorder_;
    bool in_cutscene_ = false;
    // A cutscene that would not end is ended after this many frames.
    static constexpr std::uint32_t frame_cap_ = 1500;
};

}  // namespace cutscene_test
