#pragma once
// Cutscenes to play whole: the mission world's cartridge (a level for every
// mission, the string file, the sound start-up's files) with the test's
// cutscene files from the Python writer beside
// them, overlay 2 resident with its later routines stood in from their
// contracts, and the overlay's data block planted: the file and archive
// names, the memory and scene tables, the player's, the set-up's and the
// fade's constants.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "cutscene/cutscene.h"
#include "cutscene/tests/cutscene_fixture.h"
#include "mission_frame/tests/mission_cart_world.h"
#include "mission_frame/tests/mission_world.h"
#include "records/cutscene.h"
#include "records/audio.h"
#include "records/game_progress.h"
#include "records/model_mesh.h"

namespace cutscene_test {

// What one played cutscene's file holds.
struct PlayedFile {
    std::uint32_t id, mode;
    std::uint32_t frame_count = 30;
    float length = 1.0f, rate = 1.0f;
    bool camera = true;  // slot 2 in use
    std::vector<Event> events = {};
    std::vector<Actor> actors = {};
    std::vector<std::uint32_t> camera_slots = camera ? std::vector<std::uint32_t>{2} : std::vector<std::uint32_t>{};
};

class CutsceneCartWorld : public mission_frame_test::MissionCartWorld {
protected:
    static constexpr std::uint32_t mode_part_text = 0x80533800u;
    static constexpr std::uint32_t pictures = 0x80536000u;  // the stood-in pictures, 0x100 apart
    static constexpr std::uint32_t picture_room = 8;
    static constexpr std::uint32_t camera_record = 0x800A1920u;
    static constexpr float time_unit = translated::testing::cutscene_time_unit;
    static constexpr float speed = translated::testing::cutscene_speed;

    virtual std::vector<PlayedFile> played() { return {}; }

    std::vector<system_test::FixtureFile> files() override {
        std::vector<system_test::FixtureFile> f = MissionCartWorld::files();
        // The opening's level, as mission 1's.
        for (const char* ext : {".trn", ".trf", ".lvl", ".txf", ".mdf", ".env"}) {
            for (std::size_t i = 0, n = f.size(); i < n; ++i)
                if (f[i].path == std::string("lv/1") + ext) f.push_back({std::string("lv/j") + ext, f[i].bytes});
        }
        for (const PlayedFile& p : played()) f.push_back({file_name(p.id, p.mode), file_bytes(p)});
        return f;
    }

    // The played files' tracks, two keys each, the second starting beyond
    // every progress: a still one (0), the camera's travel along x from
    // camera_start at camera_speed a progress unit, and the view value.
    static constexpr std::uint32_t still_track = 0, travel_track = 2, view_track = 4, played_keys = 6;
    static constexpr float camera_start = 10.0f, camera_speed = 1.0f, view_value = 0.8f, track_end = 1.0e9f;

    static Bytes file_bytes(const PlayedFile& p) {
        FileSpec spec;
        spec.events = p.events;
        spec.actors = p.actors;
        spec.keys = played_keys;
        Bytes b = cutscene_file(spec);
        const auto put = [&](std::uint32_t at, std::uint32_t v) {
            for (int k = 0; k < 4; ++k) b[at + k] = static_cast<std::uint8_t>(v >> (24 - 8 * k));
        };
        const auto put_float = [&](std::uint32_t at, float v) { put(at, std::bit_cast<std::uint32_t>(v)); };
        put(CutsceneData::frame_count, p.frame_count);
        put_float(CutsceneData::length, p.length);
        put_float(CutsceneData::rate, p.rate);
        for (std::uint32_t i = 0; i < CutsceneData::camera_slot_count; ++i)
            for (std::uint32_t w = 0; w < CutsceneCameraSlot::size; w += 4) put(CutsceneData::camera_slot_at(i) + w, 0);
        const float keys[played_keys][3] = {{0.0f, 0.0f, 0.0f},         {0.0f, 0.0f, track_end},
                                            {camera_start, camera_speed, 0.0f}, {0.0f, 0.0f, track_end},
                                            {view_value, 0.0f, 0.0f},   {view_value, 0.0f, track_end}};
        for (std::uint32_t k = 0; k < played_keys; ++k)
            for (std::uint32_t f = 0; f < 3; ++f) put_float(CutsceneData::key_at(k) + 4 * f, keys[k][f]);
        for (std::uint32_t slot : p.camera_slots) {
            put(CutsceneData::camera_slot_at(slot) + CutsceneCameraSlot::position, travel_track);
            put(CutsceneData::camera_slot_at(slot) + CutsceneCameraSlot::view, view_track);
        }
        return b;
    }

    void SetUp() override {
        using translated::testing::StandInRegisters;
        const auto later = [&](const char* name, std::uint32_t vram, translated::testing::StandInAct act = {}) {
            translated::testing::StandInSpec s;
            s.name = name;
            s.vram = vram;
            s.section = translated::section_overlay2;
            s.act = std::move(act);
            stand_ins.add(std::move(s));
        };
        using L = CutsceneLater;
        later("ending driver", L::ending_driver);
        const auto picture = [this](std::uint8_t*, StandInRegisters& r) {
            const std::uint32_t p = pictures + 0x100 * (pictures_made_++ % picture_room);
            for (std::uint32_t k = 0; k < 0x100; ++k) write_u8(p + k, 0);
            write_u32(p + CutscenePicture::sprite, p + 0x40);
            r.set_v0(p);
        };
        // The pictures have their own tests with their files; the played
        // cutscenes need only handles whose sprites the drivers can place.
        const auto landed = [&](const char* name, std::uint32_t vram, translated::testing::StandInAct act,
                                const char* reason) {
            translated::testing::StandInSpec s;
            s.name = name;
            s.vram = vram;
            s.section = translated::section_overlay2;
            s.act = std::move(act);
            stand_ins.add_in_place_of_landed(std::move(s), reason);
        };
        const char* const pictures_reason = "the played cutscenes watch the player, not the pictures' files";
        landed("plate", L::plain_picture, picture, pictures_reason);
        landed("picture", L::picture, picture, pictures_reason);
        landed("opening driver", L::opening_driver, [](std::uint8_t*, StandInRegisters& r) { r.set_f0(speed); },
               "the played opening runs at the speed its frame counts expect");
        MissionCartWorld::SetUp();
        if (HasFatalFailure()) return;
        plant_overlay_data(rdram, mode_part_text);
        plant_player_data();
    }

    void plant_player_data() {
        translated::testing::plant(rdram, translated::testing::cutscene_player_values("assets", text_file));
        plant_time_line_data(rdram);
    }

    std::uint32_t pictures_made_ = 0;
};

}  // namespace cutscene_test
