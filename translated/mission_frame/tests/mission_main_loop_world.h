#pragma once
// A mission as the main loop runs it, with the missions overlay's entries
// and frame real, over the mission world's files: the mission's file under
// its archive's name, the message box's fonts, and overlay 0's planted data
// written back once each load of the overlay has copied the cartridge's
// bytes and zeroed its tail (the cartridge holds no image of it). No display
// thread runs: a recorder started as the loop begins stands in for the
// retrace, plants the level's first light and tells the test of each
// routine as it starts.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/saves_test_support.h"
#include "main_loop/tests/main_loop_fixture.h"
#include "mission_frame/tests/mission_cart_world.h"
#include "mission_frame/tests/mission_world.h"
#include "records/boot_config.h"
#include "records/code_segments.h"
#include "records/level_objects.h"
#include "text/tests/text_fixture.h"

namespace mission_frame_test {

class MissionMainLoopWorld : public main_loop_test::MainLoopOn<system_test::SavesOn<MissionCartWorld>> {
protected:
    using Loop = main_loop_test::MainLoopOn<system_test::SavesOn<MissionCartWorld>>;

    MissionMainLoopWorld() {
        real_mission_entries_ = true;
        real_mission_frame_ = true;
        // The world binds its own table; the loop's stand-ins join it.
        calls_ = &(MissionCartWorld::stand_ins);
    }

    // The world's files, the mission's file as the loop opens it, beside
    // the boot's.
    std::vector<system_test::FixtureArchive> archives() override { return {{mission_archive, files()}, boot_files()}; }

    // The message box's fonts as the world plants them.
    void plant_fonts() override { text_test::plant_fixed_fonts(rdram); }

    void SetUp() override {
        Loop::SetUp();
        if (HasFatalFailure()) return;
        write_cstring(mission_data_file_name, mission_archive);
        // The boot's frames write their matrices where the mission world
        // keeps them, not over the synthesizer voices the frame cycle's own
        // areas share an address with.
        plant_matrix_areas(rdram, matrix_areas);
    }
    void TearDown() override {
        recorder_.reset();
        Loop::TearDown();
    }

    // No audio driver runs in these tests, so a display-mode switch is to
    // find none to stop: a test marks the engine running, as the world
    // planted it, from each set-up's start to the mission's end.
    void before_loop() override {
        plant_graphics_figures();
        start_sound();
        write_u8(AudioDriver::initialised, 0);
        overlay_data_ = read_bytes(overlay_area, overlay0_end - overlay_area);
        recorder_ = std::make_unique<translated::testing::CallRecorder>(rdram, ctx);
        recorder_->entered = [this](std::string_view name) {
            stand_for_retrace(rdram, name);
            plant_first_light(name);
            if (name == "load_overlay") overlay0_coming_ = static_cast<std::uint32_t>(ctx.r[mips::a0]) == missions_overlay;
            if (overlay0_coming_ && name == "ovl0_run_mission_guess") {
                overlay0_coming_ = false;
                write_bytes(overlay_area, overlay_data_);
            }
            entered(name);
        };
        recorder_->trace(true);
    }
    // The figures the game image gives each mission's display-mode switch:
    // the boot record's texture slots and image records, and the areas of
    // the mission's descriptor (display-list pool, output buffer, texture
    // memory). Without them the switch's graphics set-up finds no slot for
    // its first texture and makes nothing anew, so the pool that the world
    // threaded for the boot would carry one mission's last frames and the
    // release its tear-down queued into the next mission's set-up.
    void plant_graphics_figures() {
        write_u16(BootConfig::address + BootConfig::graphics_half_a, graphics_slots);
        write_u16(BootConfig::address + BootConfig::graphics_half_b, graphics_records);
        for (std::uint32_t m = 0; m < 20; ++m) {
            write_u16(MissionDescriptor::at(m) + MissionDescriptor::first_area_kib, pool_kib);
            write_u16(MissionDescriptor::at(m) + MissionDescriptor::second_area_kib, output_kib);
            write_u16(MissionDescriptor::at(m) + MissionDescriptor::third_area_kib, texture_kib);
        }
    }
    static constexpr std::uint32_t graphics_slots = 16, graphics_records = 16;
    static constexpr std::uint32_t pool_kib = 64, output_kib = 8, texture_kib = 64;

    // Each routine as it starts, the recorder's last call its own.
    virtual void entered(std::string_view name) = 0;
    translated::testing::CallRecorder& recorder() { return *recorder_; }

    static constexpr const char* mission_archive = "assets";

private:
    // What overlay 0's load writes: its image, then its zeroed part.
    static constexpr std::uint32_t overlay0_end =
        overlay_images[missions_overlay].zero_start + overlay_images[missions_overlay].zero_size;
    std::vector<std::uint8_t> overlay_data_;
    std::unique_ptr<translated::testing::CallRecorder> recorder_;
    bool overlay0_coming_ = false;
};

}  // namespace mission_frame_test
