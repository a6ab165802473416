#pragma once
// The bench of the fighting objects' shared layer: a chooser with its block
// and body, a pool of candidate tasks with bodies made before the test (so
// that their data pages are the test's set-up), every object group a fresh
// empty list, the overlay's targeting, aiming and weapon constants planted
// (fighting_game_data), and the draws of the game's generator from the
// bench's Python model.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "aesk_testing/program_folder.h"
#include "aesk_testing/shell_output.h"
#include "aesk_testing/translated/fighting_game_data.h"
#include "mission_objects/tests/mission_objects_fixture.h"
#include "records/camera.h"
#include "records/object_state_record.h"
#include "tasks/tasks.h"

namespace mission_objects_testing {

struct Point {
    float x, y, z;
};

// The draws the game's generator gives from a seed, from the Python model.
inline std::vector<std::uint32_t> model_draws(std::uint32_t seed, int count) {
    static std::map<std::pair<std::uint32_t, int>, std::vector<std::uint32_t>> runs;
    auto it = runs.find({seed, count});
    if (it != runs.end()) return it->second;
    const std::string out = aesk_testing::checked_shell_output("PYTHONDONTWRITEBYTECODE=1 python3 " + std::string(AESK_GAME_RANDOM) +
                                                               " " + std::to_string(seed) + " " + std::to_string(count));
    std::vector<std::uint32_t> draws;
    for (std::size_t at = 0, n = 0; n < static_cast<std::size_t>(count); ++n) {
        draws.push_back(static_cast<std::uint32_t>(std::stoul(out.substr(at, 4), nullptr, 16)));
        at = out.find('\n', at) + 1;
    }
    runs.emplace(std::make_pair(seed, count), draws);
    return draws;
}

class FightTest : public BlockTest {
protected:
    static constexpr std::uint32_t slot_word = MissionTest::scratch_start;
    static constexpr std::uint32_t bodies = MissionTest::scratch_start + 0x1000;  // 0x40 apart
    static constexpr std::uint32_t pool_size = 40;
    static constexpr std::uint32_t group_count = 24;

    // The overlay's constants as the tests plant them.
    using D = translated::testing::FightingGameData;
    static constexpr float retarget_interval = D::retarget_interval, player_pick_delay = D::player_pick_delay;
    static constexpr float degrees = D::degrees_to_radians, range_scale = D::range_scale, delay_step = D::delay_step;
    static constexpr const std::int32_t (&player_chance)[4] = D::player_chance;
    static constexpr const std::int32_t (&keep_chance)[4] = D::keep_chance;

    void SetUp() override {
        BlockTest::SetUp();
        if (HasFatalFailure()) return;
        owner_ = create(5);
        for (std::uint32_t i = 0; i < pool_size; ++i) pool_.push_back(create(4));
        keep_heap_use();  // the task pool's data pages
        for (std::uint32_t g = 0; g < group_count; ++g) {
            heads_[g] = call_v0(func_800359C8, {0});
            write_u16(ObjectListHeads::at(g), static_cast<std::uint16_t>(heads_[g]));
        }
        write_u32(mission_setting_index, 1);
        // A player in no group unless a test puts it there.
        set_player(pool_.back());
        plant_constants();
        give_body(owner_, {0, 0, 0}, {0, 0, 1});
        set_args({slot_word, 0, record_of(owner_), 0});
        set_stack_arg(0, 0);
        call_game(ovl0_func_800DE048);
        ASSERT_EQ(v0(), 1u);
        block_ = read_u32(slot_word);
        link_ = block_ + B::target_link;
        deliveries.clear();
    }
    void TearDown() override {
        if (rdram != nullptr && block_ != 0) {
            set_args({slot_word});
            call_game(ovl0_func_800DE144);
            for (std::uint32_t h : pool_) end(h);
            end(owner_);
            for (std::uint32_t g = 0; g < group_count; ++g) call_v0(func_80036498, {heads_[g]});
        }
        BlockTest::TearDown();
    }

    void plant_constants() { translated::testing::plant_fighting_game_data(rdram); }

    // Task i of the pool (or the owner) given a body at a position, facing along forward.
    std::uint32_t body_of(std::uint32_t task) const {
        return bodies + 0x40 * (task == owner_ ? pool_size : index_of(task));
    }
    std::uint32_t index_of(std::uint32_t task) const {
        for (std::uint32_t i = 0; i < pool_.size(); ++i)
            if (pool_[i] == task) return i;
        ADD_FAILURE() << "task " << task << " is not in the pool";
        return 0;
    }
    void give_body(std::uint32_t task, Point p, Point forward) {
        const std::uint32_t b = body_of(task);
        write_u32(record_of(task) + GameTaskRecord::object, b);
        put(b + ObjectBody::position, p);
        put(b + ObjectBody::forward, forward);
        put(b + ObjectBody::up, {0, 1, 0});
        put(b + ObjectBody::velocity, {0, 0, 0});
    }
    void put(std::uint32_t at, Point p) {
        write_float(at, p.x);
        write_float(at + 4, p.y);
        write_float(at + 8, p.z);
    }
    // A pool task with a body at p, appended to group g's list: each a
    // lower priority than the one before, since a list keeps its tasks by
    // priority, the newest first among equals.
    std::uint32_t candidate(std::uint32_t g, Point p, std::uint32_t side = 3) {
        const std::uint32_t task = pool_.at(used_++);
        write_u8(record_of(task) + GameTaskRecord::priority, static_cast<std::uint8_t>(200 - used_));
        give_body(task, p, {0, 0, 1});
        set_side_bits(task, side);
        join(g, task);
        return task;
    }
    void join(std::uint32_t g, std::uint32_t task) { call_v0(func_80035A54, {heads_[g], record_of(task)}); }
    void set_side_bits(std::uint32_t task, std::uint32_t side) {
        const std::uint32_t r = record_of(task) + GameTaskRecord::flags;
        write_u16(r, static_cast<std::uint16_t>((read_u16(r) & 0xFF3F) | ((3 - side) << 6)));
    }
    void mark_destroyed(std::uint32_t task) {
        const std::uint32_t r = record_of(task) + GameTaskRecord::flags;
        write_u16(r, static_cast<std::uint16_t>(read_u16(r) | task_flag_destroyed));
    }
    void set_own_side(std::int16_t side) { write_u16(block_ + B::side, static_cast<std::uint16_t>(side)); }
    void set_player(std::uint32_t task) {
        write_u16(ObjectStateRecord::at(0) + ObjectStateRecord::own_task, static_cast<std::uint16_t>(task));
    }

    // The chooser's cones in degrees and plain ranges (the set-up's scales undone).
    void set_cones(float acquire_degrees, float acquire_range, float keep_degrees, float keep_range) {
        set_args({block_, fbits(acquire_degrees), fbits(acquire_range / range_scale), fbits(keep_degrees)});
        set_stack_arg(0, fbits(keep_range / range_scale));
        call_game(ovl0_func_800E4374);
    }
    static std::uint32_t fbits(float v) {
        std::uint32_t u;
        std::memcpy(&u, &v, 4);
        return u;
    }

    std::uint32_t select(std::uint32_t mode, std::uint32_t fallback, float dt = 10.0f) {
        set_args({block_, mode, fallback, fbits(dt)});
        call_game(ovl0_func_800E18A0);
        return v0();
    }
    std::uint32_t target() const { return read_u16(link_ + TargetLink::target_handle); }
    std::uint32_t linked() const { return read_u8(link_ + TargetLink::linked); }
    // The first live task of the chooser's own list: the linked target.
    std::uint32_t listed_target() {
        return call_v0(func_80036FF8, {read_u16(link_ + TargetLink::target_list), 0});
    }

    std::uint32_t owner_ = 0, block_ = 0, link_ = 0;
    std::vector<std::uint32_t> pool_;
    std::uint32_t used_ = 0;
    std::uint32_t heads_[group_count] = {};
};

}  // namespace mission_objects_testing
