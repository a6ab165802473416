// The mission menu in the mission's own frames: a task of the always
// updated group stands for the HUD controller (not written yet) and runs
// the menu's logic on each update; the request table serves the pause
// (bit 4) and the pause's end (bit 5) with the landed routines. The pause
// opens the menu through its fade, a toggle and a slider act, and closing
// the menu ends the pause.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "mission_frame/mission_frame.h"
#include "mission_frame/tests/mission_world.h"
#include "mission_hud/mission_hud.h"
#include "mission_hud/tests/mission_menu_fixture.h"
#include "records/display_list.h"
#include "records/speech_queue.h"

namespace {

using namespace translated::records;
using mission_menu_test::Entry;
using mission_menu_test::button_accept;
using mission_menu_test::button_down;
using mission_menu_test::button_right;
using B = HudBlock;
using E = HudMenuEntry;
using M = MissionFrame;

constexpr std::uint32_t pause_bit = 4, closed_bit = 5, loop_cap_bit = 9;
constexpr std::uint32_t chain_at = 0x80610000u;
constexpr std::uint32_t block = 0x80680000u;
constexpr float fade = 0.03f;  // two frames of the loop's step

constexpr translated::testing::RegisterUse mission_reads[] = {{translated::testing::reg_a1, "the update's message"},
                                                              {translated::testing::reg_f12, "the frame step"}};

class MenuInFrames : public mission_frame_test::MissionWorld {
protected:
    static constexpr std::uint32_t mission_routine = 0x800F7080u;
    // The mission's own frame routine is the mission's script, not the
    // menu's: it does nothing here.
    void add_world_stand_ins() override {
        stand_ins.add({"MISSION", mission_routine, translated::section_overlay0, 0, {}, {}, {}, {}}, mission_contract_);
    }
    void SetUp() override {
        MissionWorld::SetUp();
        if (HasFatalFailure()) return;
        write_u32(MissionRoutineTable::at(read_u32(mission_number), 3), mission_routine);
        frame_time(1, 60, 1.0f / 60);
        step_rule(0.25f, 1.0f / 120, 4.0f / 60);
        write_u32(CameraGlobals::mission_end_code, M::phase_play);
        requests({{pause_bit, 0x800ECACCu}, {closed_bit, 0x800ECC1Cu}, {loop_cap_bit, cap_handler}});
        write_u32(CameraGlobals::mission_event_flags, (1u << loop_cap_bit) | (1u << pause_bit));
        // What the pause needs: display-list blocks to spare, the player's
        // record live, its closing buttons.
        write_u32(free_blocks, chain_at);
        for (std::uint32_t i = 0; i < 60; ++i) {
            const std::uint32_t at = chain_at + DisplayListBlock::size * i;
            write_u32(at + DisplayListBlock::next, i + 1 < 60 ? at + DisplayListBlock::size : 0);
        }
        write_u8(CameraGlobals::camera_hold_flag, 0);
        write_u8(CameraGlobals::free_camera_flag, 0);
        write_u8(M::pause_shown, 0);
        write_u8(ObjectStateRecord::at(0) + ObjectStateRecord::active, 1);
        write_u16(CameraGlobals::camera_button_bindings + M::closing_binding, 0x0030);
        for (std::uint32_t p = 0; p < 4; ++p) write_u16(MissionInput::pad_lock_masks + 2 * p, 0x00F1 + p);
        mission_menu_test::plant_idle_speech(rdram);
        write_u32(save_writer_handle, 0xFFFFFFFFu);
        // The menu: an option toggle, a slider and the close entry.
        mission_menu_test::plant_menu_values(rdram, fade);
        // Two level steps a frame at the loop's step of 1/120 s.
        write_float(HudMenuConstants::slider_up, 240.0f);
        std::uint32_t at = HudMenuPages::at(0);
        for (const Entry& e : {Entry{E::selectable | E::toggle_option, 21, 3}, Entry{E::selectable | E::slider, 24, 0},
                               Entry{E::selectable | E::close, 26, 0}}) {
            write_u16(at + E::flags, e.flags);
            write_u16(at + E::label, static_cast<std::uint16_t>(e.label));
            write_u16(at + E::parameter, static_cast<std::uint16_t>(e.parameter));
            at += E::size;
        }
        write_u16(at, E::end_flags);
        for (std::uint32_t a = block; a < block + B::size; a += 4) write_u32(a, 0);
        write_u32(ProgressRecord::address + ProgressRecord::unlock_flag_word, 0);
        write_u8(GameProgress::address + GameProgress::volumes, 40);
        const std::uint32_t mission = read_u32(mission_number);
        for (std::uint32_t g = 0; g < 4; ++g) write_u8(MissionGoals::speech_of(mission, g), MissionGoals::no_speech);

        // The stand-in for the HUD controller: its pad's buttons by frame,
        // then the menu's frame on every update.
        const std::uint32_t hud = create(100);
        call_v0(func_80035A54, {group(M::always_updated_group), record_of(hud)});
        on_message = [this](std::uint32_t, std::uint32_t message, std::uint32_t argument) -> std::uint32_t {
            if (message != M::update_message) return 1;
            const std::uint16_t buttons = updates < script.size() ? script[updates] : 0;
            write_u16(CameraGlobals::player_buttons_table + PadCopy::buttons, buttons);
            write_float(CameraGlobals::camera_stick_values, 0.0f);
            write_float(CameraGlobals::camera_stick_values + 4, 0.0f);
            translated::support::call(rdram, &ctx, ovl0_func_800B35C8, {mips::addr(block), mips::sx32(read_u32(argument))});
            states.push_back(read_u8(block + B::menu_state));
            phases.push_back(read_u32(CameraGlobals::mission_end_code));
            ++updates;
            return 1;
        };
    }

    translated::testing::StandInContract mission_contract_{mission_routine, "a mission's per-frame routine",
                                                           translated::section_overlay0, mission_reads, 0, {}};
    std::vector<std::uint16_t> script;
    std::vector<std::uint32_t> states, phases;
    std::size_t updates = 0;
};

TEST_F(MenuInFrames, ThePauseOpensTheMenuAndItsCloseEndsThePause) {
    // Open, fade in; let go; the toggle; down; the slider pushed right for
    // three frames; down; the close; the fade out.
    script = {0, 0, 0, 0, button_accept, 0, button_down, 0, button_right, button_right, button_right, 0, button_down, 0,
              button_accept, 0, 0, 0, 0, 0};
    run(static_cast<std::uint32_t>(script.size()) + 2, {});
    ASSERT_GE(states.size(), script.size());
    // The pause came first, then the menu opened in its frames and faded in.
    EXPECT_EQ(phases.front(), M::phase_paused);
    EXPECT_EQ(states.front(), B::menu_opening);
    EXPECT_NE(std::find(states.begin(), states.end(), B::menu_open), states.end());
    // The toggle and the slider acted.
    EXPECT_EQ(read_u32(ProgressRecord::address + ProgressRecord::unlock_flag_word), 0x8u);
    EXPECT_EQ(read_u8(GameProgress::address + GameProgress::volumes), 46u);
    // Closed: the request bit served by the pause's end, the phase back to
    // play, the pads given back.
    EXPECT_EQ(states.back(), B::menu_closed);
    EXPECT_EQ(read_u32(CameraGlobals::mission_end_code), M::phase_play);
    EXPECT_EQ(read_u32(CameraGlobals::mission_event_flags) & (1u << closed_bit), 0u);
    EXPECT_EQ(read_u8(CameraGlobals::camera_hold_flag), 0u);
    for (std::uint32_t p = 1; p < 4; ++p) EXPECT_EQ(read_u16(MissionInput::pad_lock_masks + 2 * p), 0x00F1u + p) << p;
    EXPECT_EQ(read_u16(MissionInput::pad_lock_masks), 0x00C1u) << "the pause's end gives the closing buttons back";
}

}  // namespace
