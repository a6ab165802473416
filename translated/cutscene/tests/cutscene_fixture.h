#pragma once
// The cutscene tests' bench: cutscene files written by the Python writer
// beside these tests, packed with the asset writer's models and the game
// files' pictures (the effect scene the loading sets up between its model
// passes) into a fixture cartridge's archive and read through the real file
// system on a game thread; overlay 2 resident with the later overlay
// routines stood in from their contracts, and the overlay's data block
// planted with the test's names, tables and floats.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "aesk_testing/program_folder.h"
#include "aesk_testing/shell_output.h"
#include "aesk_testing/temp_folder.h"
#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/cutscene_values.h"
#include "aesk_testing/translated/engine_values.h"
#include "aesk_testing/translated/frontend_harness.h"
#include "aesk_testing/translated/system_archive_writer.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/system_cart_support.h"
#include "aesk_testing/translated/math_game_data.h"
#include "cutscene/cutscene.h"
#include "effect_tasks/tests/effect_scene_names.h"
#include "records/cutscene.h"
#include "records/effect_tasks.h"
#include "records/effects.h"
#include "records/game_progress.h"
#include "records/math_constants.h"
#include "system/system_files.h"
#include "texture_files/tests/texture_files_fixture.h"

namespace cutscene_test {

using namespace translated::records;
using Bytes = std::vector<std::uint8_t>;
using Json = nlohmann::json;

struct Event {
    std::uint32_t type, frame, a = 0, b = 0, c = 0, d = 0;
};
struct Actor {
    std::string name;
    std::uint8_t flags = CutsceneActor::no_parent;
};

// What the writer is asked for; a count or size of -1 is the lists' own.
struct FileSpec {
    std::vector<Event> events;
    std::vector<Actor> actors;
    std::uint32_t keys = 2;
    std::int64_t event_count = -1, actor_count = -1, size = -1;
};

// The file's bytes from the Python writer, each description written once
// per program.
inline Bytes cutscene_file(const FileSpec& spec) {
    Json d;
    d["events"] = Json::array();
    for (const Event& e : spec.events) d["events"].push_back({e.type, e.frame, e.a, e.b, e.c, e.d});
    d["actors"] = Json::array();
    for (const Actor& a : spec.actors) d["actors"].push_back({a.name, a.flags});
    d["keys"] = Json::array();
    for (std::uint32_t k = 0; k < spec.keys; ++k) d["keys"].push_back({1.0 + k, 0.5, 2.0 * k});
    if (spec.event_count >= 0) d["event_count"] = spec.event_count;
    if (spec.actor_count >= 0) d["actor_count"] = spec.actor_count;
    if (spec.size >= 0) d["size"] = spec.size;
    static std::map<std::string, Bytes> written;
    const std::string description = d.dump();
    if (const auto found = written.find(description); found != written.end()) return found->second;
    aesk_testing::TempFolder folder{"cutscene_file"};
    const std::string path = folder.path().string() + "/description.json";
    std::ofstream(path) << description;
    const std::string out = aesk_testing::checked_shell_output("python3 " + CUTSCENE_FILE_WRITER + " " + path);
    return written[description] = Bytes(out.begin(), out.end());
}

// The names the test's data block gives, as the game values hold them: the
// file name format, its mode parts, and the names the loading and patching
// copy or compare.
inline constexpr const char (&file_name_format)[sizeof translated::testing::cutscene_file_name_format] =
    translated::testing::cutscene_file_name_format;
inline const char* const (&mode_parts)[3] = translated::testing::cutscene_mode_parts;
inline constexpr const char (&opening_name)[sizeof translated::testing::cutscene_opening_name] =
    translated::testing::cutscene_opening_name;
inline constexpr const char (&digits_kept_name)[sizeof translated::testing::cutscene_digits_kept_name] =
    translated::testing::cutscene_digits_kept_name;
inline constexpr float animation_speed = translated::testing::cutscene_animation_speed;

// A replacement name of the variant, as long as its table entry.
inline std::string variant_name(std::uint32_t variant) { return translated::testing::cutscene_variant_name(variant); }

// The file name of a cutscene and mode.
inline std::string file_name(std::uint32_t id, std::uint32_t mode) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, file_name_format, id, mode_parts[mode]);
    return buffer;
}

inline std::uint32_t default_sequence(std::uint32_t i) { return translated::testing::cutscene_default_sequence(i); }
inline std::uint32_t default_bank(std::uint32_t i) { return translated::testing::cutscene_default_bank(i); }

// The overlay's data block as the game values give it, its mode parts at
// `parts`, and the identity's one of the engine's constants.
inline void plant_overlay_data(std::uint8_t* rdram, std::uint32_t parts) {
    translated::testing::plant(rdram, translated::testing::cutscene_overlay_values(parts));
    for (const translated::testing::GameDatum& d : translated::testing::engine_constant_values())
        if (d.address == identity43_one) translated::testing::plant(rdram, {d});
}

// The rotations of the camera and the extra model held to GLM on the
// host's sine: the series' coefficients fitted over the reduced range
// (within 1e-8 of the sine there) in place of the plain Taylor ones, whose
// error near a quarter turn is some forty float steps; angles in degrees for
// the axis rotations, in radians for the quaternions.
inline void plant_fitted_rotations(std::uint8_t* rdram) {
    using translated::testing::double_datum;
    using translated::testing::float_datum;
    translated::testing::plant_trig_game_data(rdram);
    constexpr double fitted_series[4] = {-0.16666660872731523, 0.008333097424428578, -0.00019811726129849143,
                                         2.6101800128701416e-06};
    for (const CircularConstants& k : {sine_constants, cosine_constants}) {
        const std::uint32_t at[4] = {k.p1, k.p2, k.p3, k.p4};
        for (int i = 0; i < 4; ++i) translated::testing::plant(rdram, {double_datum(at[i], fitted_series[i], "a fitted coefficient")});
    }
    const float radians = static_cast<float>(M_PI / 180.0);
    for (const AxisRotationConstants& c : apply_rotation_constants)
        translated::testing::plant(rdram, {float_datum(c.degrees_to_radians, radians, "degrees to radians"),
                                           float_datum(c.diagonal_one, 1.0f, "the diagonal's one")});
    translated::testing::plant(rdram, {float_datum(apply_quaternion_constants.numerator, 2.0f, "the quaternion's two"),
                                       float_datum(apply_quaternion_constants.diagonal_one, 1.0f, "the diagonal's one"),
                                       float_datum(normalised_axis_half_angle, 0.5f, "half the angle, in radians"),
                                       float_datum(identity_quaternion_w, 1.0f, "the identity's w"),
                                       float_datum(inverse_numerator, 1.0f, "the inverse's numerator"),
                                       float_datum(translation43_one, 1.0f, "the placed identity's one")});
}

// The time line's, tracks' and camera's constants as the game values give
// them.
inline constexpr const float (&uniform_coefficients)[CutsceneTrackData::coefficient_count] =
    translated::testing::cutscene_uniform_coefficients;
inline constexpr float track_bound = translated::testing::cutscene_track_bound,
                       least_spacing = translated::testing::cutscene_least_spacing,
                       view_divisor = translated::testing::cutscene_view_divisor,
                       turn_divisor = translated::testing::cutscene_turn_divisor,
                       position_scale = translated::testing::cutscene_position_scale,
                       fourth_near = translated::testing::cutscene_fourth_near,
                       fourth_far = translated::testing::cutscene_fourth_far;

inline void plant_time_line_data(std::uint8_t* rdram) {
    translated::testing::plant(rdram, translated::testing::cutscene_time_line_values());
}

// The actors' looping sounds' and the listener's constants.
inline constexpr float sound_roll_offs[6] = {0.5f, 0.25f, 0.75f, 1.25f, 1.5f, 1.75f};
inline constexpr float sound_roll_off_14 = 2.5f, sound_speed_of_sound = 340.0f, sound_hearing = 500.0f, sound_speed_limit = 50.0f,
                       sound_limit_divisor = 2.0f, sound_velocity_scale = 0.5f;

inline void plant_sound_data(std::uint8_t* rdram) {
    using translated::testing::float_datum;
    using V = CutsceneSounds;
    std::vector<translated::testing::GameDatum> d;
    for (int i = 0; i < 6; ++i) d.push_back(float_datum(V::roll_offs[i], sound_roll_offs[i], "a kind's roll-off"));
    d.push_back(float_datum(V::roll_off_14, sound_roll_off_14, "kind 14's roll-off"));
    d.push_back(float_datum(V::sound_speed, sound_speed_of_sound, "the ambience's speed of sound"));
    d.push_back(float_datum(V::hearing_distance, sound_hearing, "the listener's front and back distance"));
    d.push_back(float_datum(V::speed_limit, sound_speed_limit, "the listener's speed limit"));
    d.push_back(float_datum(V::limit_divisor, sound_limit_divisor, "the limit's divisor"));
    d.push_back(float_datum(V::unsigned_limit, 2147483648.0f, "2^31, the level's conversion"));
    d.push_back(float_datum(V::velocity_scale, sound_velocity_scale, "the actors' velocity scale"));
    translated::testing::plant(rdram, d);
}

// Overlay 2 resident over a plain RDRAM, for the routines that need no
// file system or heap: a file's bytes planted where the loading would have
// put them.
class CutsceneRdramTest : public translated::testing::FrontendHarness {
protected:
    static constexpr std::uint32_t data = 0x80400000u;
    static constexpr std::uint32_t mode_part_text = 0x80533800u;

    void SetUp() override {
        translated::testing::FrontendHarness::SetUp();
        bind(cutscene_overlay);
        plant_overlay_data(rdram, mode_part_text);
    }
    void plant_file(const FileSpec& spec) { write_bytes(data, cutscene_file(spec)); }
    std::uint32_t event_field(std::uint32_t i, std::uint32_t field) const { return read_u32(data + CutsceneData::event_at(i) + field); }
    std::string actor_name(std::uint32_t k) const { return read_cstring(data + CutsceneData::actor_at(k) + CutsceneActor::name); }
    std::uint32_t run(GeneratedFunction* fn, std::initializer_list<std::uint32_t> args) {
        set_args(args);
        call(fn);
        return v0();
    }
};

class CutsceneTest : public translated::testing::FrontendHarnessOn<texture_files_test::TextureFilesTest> {
protected:
    static constexpr std::uint32_t mode_part_text = 0x80533800u;
    static constexpr std::uint32_t effect_texture_table = 0x80533900u;

    // The cutscene files, by path.
    virtual std::vector<system_test::FixtureFile> cutscene_files() { return {}; }

    std::vector<system_test::FixtureFile> extra_files() override {
        std::vector<system_test::FixtureFile> files = cutscene_files();
        files.push_back({"ships/abc.txf", assets_test::fixture_file("abc.txf")});
        files.push_back({"ships/abc.mdf", assets_test::fixture_file("abc.mdf")});
        files.push_back({"tx/ring", texture_files_test::game_file("frames.tex")});
        return files;
    }

    void SetUp() override {
        install_binder(cutscene_overlay);
        FrontendHarnessOn::SetUp();
        write_u32(current_overlay, cutscene_overlay);
        plant_data_block();
    }

    void plant_data_block() {
        // The effect scene that the loading sets up between its passes.
        effect_tasks_test::plant_effect_scene_names(rdram);
        translated::testing::plant(rdram, {translated::testing::float_datum(EffectSceneData::ring_parameter, 0.75f,
                                                                            "the ring texture's drawing parameter")});
        write_u32(ParticleGlobals::effect_texture_indexes, effect_texture_table);
        write_u32(EffectSceneData::feature_patches, 0);
        plant_overlay_data(rdram, mode_part_text);
    }

    // Runs body on the game thread with the file system started, the
    // archive open as the mission's file and the asset registry and texture
    // slots set up.
    void run_with_files(const std::function<void()>& body) {
        run([&] {
            start();
            body();
        });
    }

    // The calls the routine makes from its own frame of `frame` bytes while
    // body runs, in order. The string compare measures its two strings
    // without a frame of its own: those calls are its, not the routine's.
    std::vector<translated::testing::RecordedCall> own_calls(const std::string& routine, std::uint32_t frame,
                                                             const std::function<void()>& body) {
        std::vector<translated::testing::RecordedCall> out;
        translated::testing::CallRecorder recorder(rdram, ctx);
        std::uint32_t own_sp = 0;
        bool in_compare = false;
        recorder.entered = [&](std::string_view name) {
            const auto sp = static_cast<std::uint32_t>(ctx.r[mips::sp]);
            if (name == routine) {
                own_sp = sp - frame;
            } else if (sp == own_sp && !(in_compare && name == "strlen_vantor")) {
                in_compare = name == "func_80007E08";
                out.push_back(recorder.calls.back());
            }
        };
        recorder.trace(true);
        body();
        recorder.trace(false);
        return out;
    }

    // The body, on the game thread with the files, stops with the message.
    void expect_stop(const std::function<void()>& body, const std::string& message) {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_EXIT(
            {
                vantor::testing::send_stdout_to_stderr();
                run_with_files(body);
            },
            ::testing::ExitedWithCode(1), message);
    }

    std::uint32_t load(std::uint32_t id, std::uint32_t mode) { return call_v0(ovl2_func_800975F0, {id, mode}); }

    std::uint32_t event_field(std::uint32_t data, std::uint32_t i, std::uint32_t field) const {
        return read_u32(data + CutsceneData::event_at(i) + field);
    }
    std::string actor_name(std::uint32_t data, std::uint32_t k) const {
        return read_cstring(data + CutsceneData::actor_at(k) + CutsceneActor::name);
    }
};

}  // namespace cutscene_test
