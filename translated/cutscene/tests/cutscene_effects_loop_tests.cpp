// A cutscene with effects played from the main loop with everything of
// overlay 2 real but its pictures and scene drivers: an effect of kind 0 on
// an actor moved along x frame by frame, then one of kind 6 in a cutscene
// other than the ending. The effect tasks the effects make run their own frames, the
// actor's effect is moved to the actor's frame every frame, and kind 6
// finds its colour tables built though no ending's set-up made them.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string_view>
#include <vector>

#include "cutscene/tests/cutscene_loop_fixture.h"
#include "records/effects.h"
#include "records/math_records.h"

namespace {

using namespace cutscene_test;
using A = CutsceneActor;
using E = CutsceneEvent;
using S = CutsceneActorState;
using K = CutsceneSpawnData;

constexpr std::uint32_t mission_id = 1, frames = 30, first_effect = 1, second_effect = 3;
// The follow pass's offset, not yet among the game values.
constexpr float follow_y = 0.5f, follow_z = 2.0f;

class EffectsInTheMainLoop : public CutsceneInTheMainLoop {
protected:
    static constexpr std::uint32_t one_track = played_keys, keys = one_track + 2;

    EffectsInTheMainLoop() {
        PlayedFile mission{mission_id, cutscene_mode_before, frames};
        mission.actors = {{"mover", A::animated | A::no_parent}};
        mission.events = {{E::effect, first_effect, 0, 0}, {E::effect, second_effect, 0, 6}};
        cutscene_files_ = {{cutscene_opening, cutscene_mode_special}, mission};
    }

    // The actor on the travel track along x, unturned, of scale one.
    std::vector<system_test::FixtureFile> files() override {
        std::vector<system_test::FixtureFile> f = CutsceneInTheMainLoop::files();
        for (system_test::FixtureFile& file : f) {
            if (file.path != file_name(mission_id, cutscene_mode_before)) continue;
            file.bytes.resize(CutsceneData::key_at(keys), 0);
            const auto put_word = [&](std::uint32_t at, std::uint32_t w) {
                for (int k = 0; k < 4; ++k) file.bytes[at + k] = static_cast<std::uint8_t>(w >> (24 - 8 * k));
            };
            for (std::uint32_t k = 0; k < 2; ++k) {
                put_word(CutsceneData::key_at(one_track + k) + CutsceneKey::value, std::bit_cast<std::uint32_t>(1.0f));
                put_word(CutsceneData::key_at(one_track + k) + CutsceneKey::start, std::bit_cast<std::uint32_t>(k == 0 ? 0.0f : track_end));
            }
            const std::uint32_t d = CutsceneData::actor_at(0);
            for (std::uint32_t w = A::position; w < A::size; w += 4) put_word(d + w, still_track);
            put_word(d + A::position, travel_track);
            put_word(d + A::scale, one_track);
            put_word(d + A::axis + 8, one_track);
        }
        return f;
    }

    void SetUp() override {
        CutsceneInTheMainLoop::SetUp();
        if (HasFatalFailure()) return;
        plant_fitted_rotations(rdram);
        for (const std::uint32_t a : {CutsceneActorFrame::place_divisor, CutsceneActorFrame::turn_divisor, CutsceneActorFrame::world_scale,
                                      CutsceneActorFrame::plain_scale})
            write_float(a, 1.0f);
        write_float(K::follow_offset_y, follow_y);
        write_float(K::follow_offset_z, follow_z);
        write_float(K::up, 1.0f);
    }

    struct Follow {
        float point[3];
        float actor[3];
        std::uint32_t task;
    };
    std::vector<Follow> follows_;
    std::uint32_t steps_ = 0, made_ = 0, tables_built_ = 0;
    bool tables_when_six_ = false;
    std::vector<std::uint32_t> tasks_made_;
};

TEST_F(EffectsInTheMainLoop, TheActorsEffectFollowsItAndTheEffectTasksRunTheirFrames) {
    std::uint32_t moves = 0;
    during = [&](CutsceneInTheMainLoop&, std::string_view name) {
        if (played_.size() != 2) return;
        // An actor without a model keeps the matrix it is given: each frame
        // the test moves it on along x before the follow pass.
        if (name == "ovl2_func_8009FDF4") {
            const std::uint32_t m = read_u32(CutsceneAddresses::actor_states) + S::world_matrix;
            write_float(m + mtx43::translation(0), 3.0f * static_cast<float>(++moves));
        }
        if (name == "func_8003921C") {
            Follow f{};
            const std::uint32_t p = static_cast<std::uint32_t>(ctx.r[mips::a1]);
            const std::uint32_t m = read_u32(CutsceneAddresses::actor_states) + S::world_matrix;
            for (int k = 0; k < 3; ++k) {
                f.point[k] = read_float(p + 4 * k);
                f.actor[k] = read_float(m + mtx43::translation(k));
            }
            f.task = static_cast<std::uint32_t>(ctx.r[mips::a0]) & 0xFFFF;
            follows_.push_back(f);
        }
        if (name == "func_800377BC" && static_cast<std::uint32_t>(ctx.r[mips::a1]) == task_msg_step) ++steps_;
        if (name == "ovl2_func_8009D554") ++tables_built_;
        if (name == "func_8003908C") {
            ++made_;
            if (made_ == 2) {
                tables_when_six_ = true;
                for (std::uint32_t t = 0; t < K::colour_table_count; ++t)
                    tables_when_six_ = tables_when_six_ && read_u32(K::colour_tables + 4 * t) != 0;
            }
        }
    };
    run_to_mission();
    ASSERT_EQ(played_.size(), 2u);
    EXPECT_EQ(made_, 2u) << "the actor's effect and the free-standing one";
    EXPECT_EQ(tables_built_, 1u);
    EXPECT_TRUE(tables_when_six_) << "kind 6 found its colour tables";
    EXPECT_GT(steps_, 10u) << "the effect groups ran their own frames";
    ASSERT_GE(follows_.size(), 10u);
    for (const Follow& f : follows_) {
        EXPECT_EQ(f.point[0], f.actor[0]);
        EXPECT_EQ(f.point[1], f.actor[1] + follow_y);
        EXPECT_EQ(f.point[2], f.actor[2] + follow_z);
        EXPECT_EQ(f.task, follows_.front().task);
    }
    EXPECT_NE(follows_.front().actor[0], follows_.back().actor[0]) << "the actor travelled";
}

}  // namespace
