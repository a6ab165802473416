// A cutscene of three actors played from the main loop with everything of
// overlay 2 real but its effects and pictures: an animated model with a
// looping sound, an actor without a model and its child, hidden and then
// shown, over the asset writer's models and an animation set of the
// animation writer. Each frame the world matrices are GLM's products along
// the hierarchy, the animation runs through the keyframe slots, the sound
// through the positional sound, and after the clean-up's stop no voice of
// the cutscene sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "aesk_testing/translated/anim_set_writer.h"
#include "assets/tests/assets_fixture.h"
#include "cutscene/tests/cutscene_loop_fixture.h"
#include "records/animation.h"
#include "records/math_records.h"
#include "records/sound.h"

namespace {

using namespace cutscene_test;
using A = CutsceneActor;
using E = CutsceneEvent;
using F = CutsceneActorFrame;
using K = CutsceneModelEntry;
using M = CutsceneModelLoading;
using S = CutsceneActorState;

constexpr char walk[] = "anim/walk";
constexpr char terminator[] = "end_of_table";
// The actors' values the game image would hold; not yet among the game
// values, so planted here.
constexpr float world_scale = 1.0f, scale_factor = 1.5f, plain_scale = 0.75f, period = 100.0f;
constexpr float kind_scales[3] = {1.0f, 0.5f, 1.0f};

// Actor 0 "gap": a model with the walk animation and the looping sound of
// kind 0, its place on tracks: along x with the camera (the played files'
// travel track), ahead of it at a fixed depth; actor 1: no model, the
// parent of actor 2 "zzcab", the prefixed model that is hidden from the
// start and shown at frame 12, both fixed.
struct Placed {
    glm::vec3 position;
    float scale;
};
constexpr Placed placed[3] = {{{0.0f, 0.0f, 60.0f}, 1.0f}, {{1.0f, -1.0f, 20.0f}, 1.0f}, {{0.5f, 0.25f, 2.0f}, 2.0f}};
constexpr std::uint32_t mission_id = 1, shown_at = 12, frames = 40;

class ActorsInTheMainLoop : public CutsceneInTheMainLoop {
protected:
    // The keys the file adds to the played ones: a depth and a one.
    static constexpr std::uint32_t depth_track = played_keys, one_track = depth_track + 2, keys = one_track + 2;
    static constexpr std::uint32_t sound_level = 90;  // kind 0's

    ActorsInTheMainLoop() {
        PlayedFile mission{mission_id, cutscene_mode_before, frames};
        mission.actors = {{"gap", A::has_model | A::animated | A::no_parent}, {"holder", A::no_parent}, {"zzcab", A::has_model | 1}};
        mission.events = {{E::hide_actor, 0, 2}, {E::show_actor, shown_at, 2}};
        cutscene_files_ = {{cutscene_opening, cutscene_mode_special}, mission};
    }

    static translated::testing::SetKeys walk_set() {
        translated::testing::SetKeys s;
        s.animations.push_back({{translated::testing::plain_track(4)}, false});
        return s;
    }

    // The mission's cutscene file with the actors' places, and the models
    // and animation set beside it.
    std::vector<system_test::FixtureFile> files() override {
        std::vector<system_test::FixtureFile> f = CutsceneInTheMainLoop::files();
        for (system_test::FixtureFile& file : f) {
            if (file.path != file_name(mission_id, cutscene_mode_before)) continue;
            file.bytes.resize(CutsceneData::key_at(keys), 0);
            const auto put_word = [&](std::uint32_t at, std::uint32_t w) {
                for (int k = 0; k < 4; ++k) file.bytes[at + k] = static_cast<std::uint8_t>(w >> (24 - 8 * k));
            };
            const auto put = [&](std::uint32_t at, float v) { put_word(at, std::bit_cast<std::uint32_t>(v)); };
            for (std::uint32_t k = 0; k < 2; ++k) {
                put(CutsceneData::key_at(depth_track + k) + CutsceneKey::value, placed[0].position.z);
                put(CutsceneData::key_at(one_track + k) + CutsceneKey::value, 1.0f);
                const float start = k == 0 ? 0.0f : track_end;
                put(CutsceneData::key_at(depth_track + k) + CutsceneKey::start, start);
                put(CutsceneData::key_at(one_track + k) + CutsceneKey::start, start);
            }
            const std::uint32_t d = CutsceneData::actor_at(0);
            for (std::uint32_t w = A::position; w < A::size; w += 4) put_word(d + w, still_track);
            put_word(d + A::position, travel_track);
            put_word(d + A::position + 8, depth_track);
            put_word(d + A::scale, one_track);
            put_word(d + A::axis + 8, one_track);
            for (std::uint32_t k = 1; k < 3; ++k) {
                const std::uint32_t d = CutsceneData::actor_at(k);
                for (int i = 0; i < 3; ++i) put(d + A::position + 4 * i, placed[k].position[i]);
                put(d + A::axis + 8, 1.0f);
                put(d + A::scale, placed[k].scale);
            }
        }
        f.push_back({"ships/abc.txf", assets_test::fixture_file("abc.txf")});
        f.push_back({"ships/abc.mdf", assets_test::fixture_file("abc.mdf")});
        f.push_back({walk, translated::testing::SetFile(walk_set()).bytes()});
        return f;
    }

    void SetUp() override {
        CutsceneInTheMainLoop::SetUp();
        if (HasFatalFailure()) return;
        translated::testing::plant(rdram, translated::testing::animation_game_data());
        plant_fitted_rotations(rdram);
        write_cstring(CutsceneAddresses::name_prefix, "zz");
        write_cstring(M::terminator, terminator);
        const struct {
            const char* match;
            const char* animation;
            std::uint8_t flags;
        } table[3] = {{"gap", walk, S::with_sound}, {"cab", "", 0}, {terminator, "", 0}};
        for (std::uint32_t k = 0; k < 3; ++k) {
            for (std::uint32_t i = 0; i < K::size; ++i) write_u8(K::at(k) + i, 0);
            write_cstring(K::at(k) + K::file, "ships/abc");
            write_cstring(K::at(k) + K::match, table[k].match);
            write_cstring(K::at(k) + K::animation, table[k].animation);
            write_u8(K::at(k) + K::kind_flags, table[k].flags);
            write_float(K::at(k) + K::scale, kind_scales[k]);
        }
        write_float(F::place_divisor, 1.0f);
        write_float(F::turn_divisor, 1.0f);
        write_float(F::world_scale, world_scale);
        write_float(F::scale_factor, scale_factor);
        write_float(F::plain_scale, plain_scale);
        write_float(F::animation_period, period);
        plant_sound_data(rdram);
    }

    // Actor k's local transform as the per-frame routine builds it for these
    // unturned actors: the scale by the rules of its kind and prefix (an
    // unprefixed model's own scale times the factor and its kind's, a prefixed
    // one's its kind's), then the place, actor 0's x on the travel track.
    static glm::dmat4 local(std::uint32_t k, double progress) {
        const double scale = k == 0 ? placed[0].scale * scale_factor * kind_scales[0] : k == 1 ? plain_scale : kind_scales[1];
        glm::dvec3 position(placed[k].position);
        if (k == 0) position.x = camera_start + camera_speed * progress;
        return glm::scale(glm::translate(glm::dmat4(1.0), position * double{world_scale}), glm::dvec3(scale));
    }

    // What one frame left, read as its sounds are moved.
    struct Frame {
        std::uint32_t number;
        float progress;
        bool hidden;
        glm::dvec3 position[3];
        glm::dmat4 matrix[3];
        bool registered;
        glm::dvec3 sound_position;
        std::uint32_t level;
    };
    std::vector<Frame> frames_;
    float progress_ = 0.0f;
    std::uint32_t posed_ = 0, sought_ = 0, slots_in_use_ = 0;
    std::uint32_t handles_after_stop_ = 0xFFFFFFFFu, effects_after_stop_ = 0xFFFFFFFFu;

    void watch() {
        during = [this](CutsceneInTheMainLoop&, std::string_view name) {
            if (played_.size() != 2) return;
            if (name == "func_8007AA48") ++sought_;
            if (name == "ovl2_func_800993F0") progress_ = std::bit_cast<float>(static_cast<std::uint32_t>(ctx.r[mips::a2]));
            if (name == "func_8007AEA8") ++posed_;
            if (name == "ovl2_func_8009B184") {
                const std::uint32_t states = read_u32(CutsceneAddresses::actor_states);
                Frame f{read_u32(CutsceneAddresses::frame_number), progress_, read_u8(states + 2 * S::size + S::hidden) != 0, {}, {}, false, {}, 0};
                for (std::uint32_t k = 0; k < 3; ++k) {
                    const std::uint32_t m = states + S::size * k + S::world_matrix;
                    for (int i = 0; i < 3; ++i) f.position[k][i] = read_float(states + S::size * k + S::world_position + 4 * i);
                    f.matrix[k] = glm::dmat4(1.0);
                    for (int r = 0; r < 3; ++r) {
                        for (int c = 0; c < 3; ++c) f.matrix[k][c][r] = read_float(m + mtx43::rotation(r, c));
                        f.matrix[k][3][r] = read_float(m + mtx43::translation(r));
                    }
                }
                frames_.push_back(f);
                std::uint32_t used = 0;
                for (std::uint32_t h = 1; h <= AnimSlot::count; ++h) used += read_u8(AnimSlot::at(h) + AnimSlot::in_use) != 0;
                slots_in_use_ = std::max(slots_in_use_, used);
            }
            // The sound's move, then the emitter as it left it.
            if (name == "func_80086958" && !frames_.empty()) frames_.back().level = static_cast<std::uint32_t>(ctx.r[mips::a3]);
            if (name == "func_800097C4" && !frames_.empty()) {
                Frame& f = frames_.back();
                const std::uint32_t emitter = read_u32(CutsceneAddresses::actor_states) + S::sound_emitter;
                std::uint32_t steps = 0;
                for (std::uint32_t e = read_u32(PositionalSound::emitters); e != 0 && steps < 64; e = read_u32(e + SoundEmitter::next), ++steps)
                    f.registered = f.registered || e == emitter;
                for (int i = 0; i < 3; ++i) f.sound_position[i] = read_float(emitter + SoundEmitter::position + 4 * i);
            }
            // The clean-up's stop has run: no sound handle nor effect voice
            // is left in use.
            if (name == "ovl2_func_8009FB10") {
                handles_after_stop_ = read_u32(SoundHandleRecord::in_use_list);
                effects_after_stop_ = read_u8(VoiceLists::effects_in_use);
            }
        };
    }
};

TEST_F(ActorsInTheMainLoop, StandMoveSoundAndAnimateThroughTheRealRoutines) {
    watch();
    run_to_mission();
    ASSERT_EQ(played_.size(), 2u);
    ASSERT_GE(frames_.size(), 20u);

    bool hidden_seen = false, shown_seen = false;
    for (const Frame& f : frames_) {
        SCOPED_TRACE(f.number);
        // The child is composed along the links the frame before left.
        const glm::dmat4 world[3] = {local(0, f.progress), glm::dmat4(1.0),
                                     &f == &frames_.front() ? local(2, f.progress) : local(1, f.progress) * local(2, f.progress)};
        EXPECT_EQ(f.hidden, f.number < shown_at);
        hidden_seen = hidden_seen || f.hidden;
        shown_seen = shown_seen || !f.hidden;
        for (std::uint32_t k : {0u, 2u}) {
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 3; ++r) EXPECT_NEAR(f.matrix[k][c][r], world[k][c][r], 1e-4) << "actor " << k << " [" << c << "][" << r << "]";
            for (int i = 0; i < 3; ++i) EXPECT_EQ(f.position[k][i], f.matrix[k][3][i]) << "actor " << k << " the world position";
        }
        EXPECT_EQ(f.position[1], glm::dvec3(0.0)) << "an actor without a model";
        EXPECT_TRUE(f.registered) << "the looping sound's emitter";
        EXPECT_EQ(f.sound_position, f.position[0]) << "the sound moves with its actor";
        EXPECT_EQ(f.level, sound_level);
    }
    EXPECT_TRUE(hidden_seen && shown_seen);
    EXPECT_EQ(sought_, frames_.size()) << "the seen animated actor each frame";
    EXPECT_EQ(posed_, frames_.size());
    EXPECT_EQ(slots_in_use_, 1u) << "one keyframe slot, the animated actor's";
    EXPECT_EQ(handles_after_stop_, 0u);
    EXPECT_EQ(effects_after_stop_, 0u);
}

}  // namespace
