#pragma once
// A mission over the game's files: the level sequence tests' cartridge (a
// level for every mission, the asset writer's models, the terrain writer's
// maps) with the writer's string files, the sound start-up's files, a
// speech file of one silent line and mission 1's sky dome beside it, read
// through the file system with its loader job running on game threads; the
// message box's fonts, the speech player's and queue's data and the sky's
// planted as their own tests plant them; the craft's files, whose model
// the real view model task shows; the not yet landed HUD and the tests'
// player and mission routines stood in for; and the progress record of a
// plain mission.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "aesk_testing/translated/heap_probe.h"
#include "aesk_testing/translated/sound_data_files.h"
#include "aesk_testing/translated/stand_in_contracts.h"
#include "aesk_testing/translated/stand_ins.h"
#include "level/tests/level_sequence_fixture.h"
#include "mission_frame/tests/mission_world.h"
#include "mission_frame/mission_frame.h"
#include "records/addresses.h"
#include "records/boot_config.h"
#include "records/game_progress.h"
#include "records/menu_text.h"
#include "records/mission_core.h"
#include "records/mission_hud.h"
#include "records/model_mesh.h"
#include "records/assets.h"
#include "records/render_state.h"
#include "records/sky.h"
#include "sky/tests/sky_world.h"
#include "speech_queue/tests/speech_queue_fixture.h"
#include "text/tests/text_fixture.h"

namespace mission_frame_test {

using namespace translated::records;

class MissionCartWorld : public sound_test::SoundCalls<level_sequence_test::LevelSequence> {
protected:
    // The file system's start and a game thread's, side by side.
    using assets_test::AssetTest::start;
    using veskor::testing::GameThreadTest::start;

    // The set-up's text file under the short name the game image holds.
    static constexpr const char* text_file = "m.str";
    static constexpr const char* speech_file = "sp.bin";
    static constexpr std::uint32_t button_maps = 0x80568000u;
    static constexpr std::uint32_t light_at = 0x80568100u;
    static constexpr std::uint32_t matrix_areas[2] = {0x80580000u, 0x80582000u};
    static constexpr std::uint32_t names_at = 0x80568200u;
    static constexpr std::uint32_t view_block = 0x80569000u, view_instance = 0x8056A000u;
    static constexpr std::uint32_t view_model = 0x8056A100u, view_names = 0x8056A200u;
    static constexpr std::uint32_t player_handler = 0x800F7100u;
    static constexpr std::uint32_t mission_routine = 0x800F7200u;

    std::vector<system_test::FixtureFile> files() override {
        std::vector<system_test::FixtureFile> f = LevelSequence::files();
        f.push_back({text_file, texture_files_test::game_file("resident.str")});
        f.push_back({"tex/box.str", texture_files_test::game_file("box.str")});
        for (system_test::FixtureFile& sound : translated::testing::SoundDataFiles{}.files()) f.push_back(std::move(sound));
        // The speech file: one silent line.
        speech_test::ClipPacker line;
        line.silence(16);
        f.push_back({speech_file, speech_test::clip_set({{line.bytes()}})});
        // The craft's files: the asset writer's "parts" pair, whose model of
        // five parts has the craft's name, as the view model looks it up.
        f.push_back({"ships/parts.txf", assets_test::fixture_file("parts.txf")});
        f.push_back({"ships/parts.mdf", assets_test::fixture_file("parts.mdf")});
        // Mission 1's sky dome: the asset writer's pair, its model "cab".
        f.push_back({"sky/d1.txf", assets_test::fixture_file("abc.txf")});
        f.push_back({"sky/d1.mdf", assets_test::fixture_file("abc.mdf")});
        return f;
    }

    void SetUp() override {
        using translated::testing::StandInRegisters;
        stand_ins.add({"WORD RESET", mission_word_reset_entry, translated::section_overlay0, 0, {}, {}, {}, {}});
        stand_ins.add({"CAP", cap_handler, translated::section_overlay0, 0, {}, {0}, {},
                       [this](std::uint8_t*, StandInRegisters& r) {
                           (void)r.a(0), (void)r.a(1);
                           if (++frames_seen >= frame_cap) write_u32(mission_flags, read_u32(mission_flags) | mission_flag_leave);
                       }},
                      cap_contract_);
        const auto answer = [](std::uint8_t*, StandInRegisters& r) { (void)r.a(0), (void)r.a(1), (void)r.a(2); };
        stand_ins.add({"player", player_handler, translated::section_overlay0, 0, {}, {1}, {}, answer}, player_contract_);
        stand_ins.add({"scene player", MissionSetUp::scene_handler, translated::section_overlay0, 0, {}, {1}, {}, answer});
        stand_ins.add({"mission routine", mission_routine, translated::section_overlay0, 0, {}, {}, {}, {}}, mission_contract_);
        LevelSequence::SetUp();
        if (HasFatalFailure()) return;
        plant_engine();
        speech_test::plant_speech_game_data(rdram);
        speech_queue_test::plant_speech_queue_data(rdram);
        translated::testing::SoundDataFiles::plant_names(rdram);
        // No data file keys: the table's end first.
        write_u32(DataSlotKeys::table, 0xFFFFFFFFu);
        write_cstring(names_at + 0x20, speech_file);
        write_u32(SpeechData::source_names, names_at + 0x20);
        sky_test::plant_sky_world(rdram);
        translated::testing::plant_name(rdram, SkyData::dome_name_format, "sky/d%c");
        translated::testing::plant_name(rdram, SkyData::dome_model_name, "cab");
        text_test::plant_string_globals(rdram);
        text_test::plant_message_box(rdram, 1.0f, 3.0f);
        write_u16(BootConfig::address + BootConfig::width, 320);
        write_u16(BootConfig::address + BootConfig::height, 240);
        write_u16(BootConfig::address + BootConfig::bits_per_pixel, 16);
        write_cstring(MissionSetUp::text_file_name, text_file);
        plant_matrix_areas(rdram, matrix_areas);
        // The craft's view model stands in: the HUD finds a view model of
        // no parts, as a craft without the cockpit's parts has.
        write_u32(ViewModelData::current_block, view_block);
        write_u32(view_block + ViewModelBlock::instance, view_instance);
        write_u32(view_instance + ModelInstance::model, view_model);
        write_u32(view_model + ModelRecord::mesh_names, view_names);
        write_u32(view_names, 0);
        // The HUD's name tables, which the cartridge leaves empty: one
        // gauge name for every craft type, one label name for every label.
        write_cstring(names_at + 0x40, "hud/gauge");
        write_cstring(names_at + 0x50, "label");
        for (std::uint32_t t = 0; t < 8; ++t) write_u32(HudTables::gauge_names + 4 * t, names_at + 0x40);
        for (std::uint32_t l = 0; l < 4; ++l) write_u32(HudTables::label_names + 4 * l, names_at + 0x50);
        write_u8(RadarBlipTable::at(0), RadarBlipTable::end);  // the radar counts no list
        // One button map, every button its own.
        write_u32(MissionInput::button_map_table, button_maps);
        for (std::uint32_t i = 0; i < MissionInput::button_map_halfwords; ++i) write_u16(button_maps + 2 * i, 0);
        // Selection 0's player: the asset writer's pair as its model and
        // "parts" as its craft, and the tests' player handler.
        write_cstring(names_at, "abc");
        write_cstring(names_at + 0x10, "parts");
        write_u32(MissionSetUp::model_names, names_at);
        write_u32(MissionSetUp::craft_names, names_at + 0x10);
        write_u32(MissionSetUp::player_handlers, player_handler);
        translated::testing::plant_name(rdram, MissionSetUp::model_name_format, "%s%s");
        translated::testing::plant_name(rdram, MissionSetUp::prefix, "ships/");
        translated::testing::plant_name(rdram, MissionSetUp::craft_name_format, "ships/%s");
        write_float(MissionSetUp::map_centre_fraction, 0.5f);
        // Mission 1's own routines: the tests' one in every slot.
        for (std::uint32_t slot = 0; slot < MissionRoutineTable::slots; ++slot) write_u32(MissionRoutineTable::at(1, slot), mission_routine);
        write_u8(GameProgress::address + GameProgress::scene_variant, 0);
        write_u8(GameProgress::address + GameProgress::mission_index, 1);
        write_u8(GameProgress::address + GameProgress::mission_setting, 1);
        // The frames' measure and step rule, and the frame cap first in the
        // request table.
        plant_frame_time(rdram, 1, 60, 1.0f / 60);
        plant_step_rule(rdram, 0.25f, 1.0f / 120, 1.0f / 15);
        write_u8(MissionRequestTable::at(0) + MissionRequestTable::bit_number, cap_bit);
        write_u32(MissionRequestTable::at(0) + MissionRequestTable::handler, cap_handler);
        write_u8(MissionRequestTable::at(1) + MissionRequestTable::bit_number, MissionRequestTable::end_marker);
    }

    // The cap's request, once the set-up has cleared the requests: the frame
    // loop ends after frame_cap frames in all.
    void arm_frame_cap() { write_u32(CameraGlobals::mission_event_flags, 1u << cap_bit); }
    // Past the overlay's last routine: no script's routine is at it.
    static constexpr std::uint32_t cap_handler = 0x800FB200u;
    static constexpr std::uint32_t cap_bit = 5;
    std::uint32_t frames_seen = 0, frame_cap = 1;

    // The sound start as the boot leaves it: the driver's lock and the voice
    // layer for four voices.
    void start_sound() {
        call_v0(func_80081458, {});
        write_u8(AudioDriver::engine_voice_count, 4);
        call_v0(func_80083CD0, {32000});
    }

    // On the test's game thread: the file system, the assets and the voice
    // layer for four voices as the boot leaves them, and the display-list
    // blocks.
    void start_mission_world() {
        start_sound();
        start();
        translated::testing::thread_block_pool(rdram, &ctx, display_list_pool, display_list_blocks);
    }
    // The level's first light, straight down: the level load clears the
    // terrain's lights and nothing landed lists them yet, so a test's
    // recorder plants it as the view task starts.
    void plant_first_light(std::string_view entered) {
        if (entered != "func_8003BAB4") return;
        write_u32(terrain_first_light, light_at);
        for (std::uint32_t k = 0; k < 3; ++k) write_float(light_at + light_direction + 4 * k, k == 1 ? -1.0f : 0.0f);
    }

    // The blocks of a mission's set-up whose holders are known by name, so
    // that a block left past the tear-down is named: the model registry's
    // instance pool, and the message box's font (its character map and
    // glyph handles, its text element and the element's position and handle
    // areas). Named on the set-up's leaving.
    struct HeldBlock {
        std::uint32_t body;
        const char* holder;
    };
    std::vector<HeldBlock> held_by_name() const {
        const std::uint32_t font = read_u32(MenuElementTable::at(read_u16(message_box_element)));
        return {{read_u32(InstancePool::block), "the instance pool"},
                {read_u32(font + MenuFontRecord::char_map), "the font's character map"},
                {read_u32(font + MenuFontRecord::handles_a), "the font's A handles"},
                {read_u32(font + MenuFontRecord::handles_s), "the font's S handles"},
                {read_u32(font + MenuFontRecord::elements), "the font's text element"},
                {read_u32(font + MenuFontRecord::positions), "the element's positions"},
                {read_u32(font + MenuFontRecord::handles), "the element's handles"}};
    }
    // The bodies of the blocks in use in `after` and not in `before`, in
    // address order.
    static std::vector<std::uint32_t> gained(const std::vector<translated::testing::HeapBlockInUse>& before,
                                             const std::vector<translated::testing::HeapBlockInUse>& after) {
        std::vector<std::uint32_t> out;
        for (const auto& b : after) {
            if (std::find(before.begin(), before.end(), b) == before.end()) out.push_back(b.body);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // The blocks of `left` with their holders' names where known.
    static std::string holders(const std::vector<std::uint32_t>& left, const std::vector<HeldBlock>& held) {
        std::ostringstream out;
        for (std::uint32_t body : left) {
            const auto h = std::find_if(held.begin(), held.end(), [&](const HeldBlock& k) { return k.body == body; });
            out << (h == held.end() ? "a block" : h->holder) << " at 0x" << std::hex << body << std::dec << "; ";
        }
        return out.str();
    }

    // What the tests' task handlers read and set.
    static constexpr translated::testing::RegisterUse handler_reads[] = {{translated::testing::reg_a0, "the task record"},
                                                                        {translated::testing::reg_a1, "the message"},
                                                                        {translated::testing::reg_a2, "the message's argument"}};
    static constexpr translated::testing::RegisterUse handler_sets[] = {{translated::testing::reg_v0, "1"}};

private:
    translated::testing::StandInContract cap_contract_{cap_handler, "the tests' frame cap", translated::section_overlay0,
                                                       request_reads, 0, request_sets};
    translated::testing::StandInContract mission_contract_{mission_routine, "the tests' mission routines",
                                                           translated::section_overlay0, {}, 0, {}};
    translated::testing::StandInContract player_contract_{player_handler, "the tests' player", translated::section_overlay0,
                                                          handler_reads, 0, handler_sets};
};

}  // namespace mission_frame_test
