/*
 * Gives the pursuit tests a small world in emulated memory and helpers that run the game's
 * routines on it. SetUp plants constants, body, ground and an empty object list; a test then
 * raises a cliff or adds objects, and calls the fan or a single cast. Expected values come from
 * the game's own terrain and shape tests and from cell_value, so they follow the planted
 * constants. The helpers share one scratch area for arguments and results, so a result must be
 * read before the next helper overwrites it. TearDown ends the tasks before it releases their list
 * head.
 */
#pragma once
// The bench of pursuit flight: the probe grid's bench with the entry's, the
// fan's and the ray cast's constants planted, a planted ground (a plain,
// where a cliff may be raised across the way) and objects of a probe group
// planted as model instances for the landed ground and shape tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/camera_world.h"
#include "collision/collision.h"
#include "ground/ground.h"
#include "mission_motion/tests/probe_grid_fixture.h"
#include "records/collision.h"
#include "records/ground.h"
#include "tasks/tasks.h"

namespace mission_motion_testing {

using translated::testing::CameraWorld;
using translated::testing::RecordedCall;
using F = ProbeFanData;

// The entry's planted constants.
struct EntryValues {
    // These go to the addresses the entry routine reads. Expected values in the entry tests are
    // worked out from them, so a change here changes those too.
    static constexpr float return_fraction = 0.5f, sphere_drop = 0.25f, least_turn = 2.0f, one = 1.0f;
    static constexpr float most_turn = 8.0f, least_reaction = 0.125f, first_distance = 1000.0f;
    static constexpr float yaw_step = 0.3f, pitch_step = 0.2f, length_per_reaction = 40.0f, least_length = 10.0f;
    static constexpr float short_clearance = 0.75f;
};
// The fan's planted constants: a scale per cell (the terrain's 255 makes a
// full probe a clear cell), the probes' turns in multiples of the yaw step.
struct FanValues {
    // No two probes share a scale, so a cell's value also tells which probe wrote it.
    static constexpr float terrain_scale[3] = {255.0f, 250.0f, 245.0f};
    // Multiplied by the yaw step: -4 * 0.3 = -1.2 radians for the second probe, and the same the
    // other way for the third.
    static constexpr float terrain_yaw[3] = {0.0f, -4.0f, 4.0f};
    static constexpr float lower_scale = 240.0f;
    static constexpr float object_scale[5] = {230.0f, 225.0f, 220.0f, 215.0f, 210.0f};
    static constexpr float object_yaw[5] = {0.0f, 0.0f, 0.0f, -2.0f, 2.0f};
    // A terrain hit nearer than this is reported at this distance.
    static constexpr float least_terrain = 2.0f;
    static constexpr float yaw = 0.3f, pitch = 0.2f;  // radians
};

// Must stay below ObjectListHeads::count, since SetUp writes a list head at this index.
inline constexpr std::uint32_t probe_group = 20;

class PursuitTest : public ProbeGridTest {
protected:
    // Each object takes 0x400 bytes from here, so four reach scratch_start + 0x6000, where the bad
    // input tests keep a camera.
    static constexpr std::uint32_t instances = scratch_start + 0x5000;
    static constexpr std::uint32_t out = scratch_start + 0x4000;
    static constexpr std::uint32_t origin = out + 0x40, direction = out + 0x50;
    // The cast's results lie side by side: handle at +0, distance at +4, the normal's three floats
    // from +8 to +0x13, flags at +0x14. The inputs start at +0x40, clear of them.
    static constexpr std::uint32_t handle_out = out, distance_out = out + 4, normal_out = out + 8, flags_out = out + 0x14;

    void SetUp() override {
        ProbeGridTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here.
        if (HasFatalFailure()) return;
        using translated::testing::float_datum;
        using E = PursuitEntryData;
        using EV = EntryValues;
        for (auto [at, v] : {std::pair{E::return_fraction, EV::return_fraction}, {E::sphere_drop, EV::sphere_drop},
                             {E::least_turn_rate, EV::least_turn}, {E::one, EV::one}, {E::most_turn_rate, EV::most_turn},
                             {E::least_reaction, EV::least_reaction}, {E::first_distance, EV::first_distance},
                             {E::yaw_step, EV::yaw_step}, {E::pitch_step, EV::pitch_step},
                             {E::length_per_reaction, EV::length_per_reaction}, {E::least_length, EV::least_length},
                             {E::short_clearance, EV::short_clearance}})
            write_float(at, v);
        using V = FanValues;
        // The word after each cell scale is 2^31, the threshold of the unsigned conversion, as in
        // the estimators' pools. The first probe looks straight ahead and gets no turn constant.
        for (std::uint32_t s = 0; s < 3; ++s) {
            plant(rdram, {float_datum(F::terrain[s].cell_scale, V::terrain_scale[s], "a terrain probe's cell scale"),
                          float_datum(F::terrain[s].cell_scale + 4, 2147483648.0f, "2^31")});
            if (s != 0) plant(rdram, {float_datum(F::terrain[s].yaw_multiple, V::terrain_yaw[s], "its turn")});
        }
        plant(rdram, {float_datum(F::lower_cell_scale, V::lower_scale, "the lower probes' scale"),
                      float_datum(F::lower_cell_scale + 4, 2147483648.0f, "2^31"),
                      float_datum(RayCast::least_terrain_distance, V::least_terrain, "the nearest terrain hit")});
        for (std::uint32_t p = 0; p < 5; ++p) {
            plant(rdram, {float_datum(F::objects[p].cell_scale, V::object_scale[p], "an object probe's scale"),
                          float_datum(F::objects[p].cell_scale + 4, 2147483648.0f, "2^31")});
            // A zero address means that the probe has no turn constant; planting one there would
            // write to address zero.
            if (F::objects[p].yaw_multiple != 0)
                plant(rdram, {float_datum(F::objects[p].yaw_multiple, V::object_yaw[p], "its turn")});
        }
        // Replaces the steps of 30 and 10 from the probe grid's bench with angles in radians. This
        // must come after the base SetUp, which writes the same two fields.
        write_float(params + PP::yaw_step, V::yaw);
        write_float(params + PP::pitch_step, V::pitch);
        // 100 units above the plain, flying along x toward where a cliff
        // may stand.
        put(body + ObjectBody::position, {0, 900, 200});
        put(body + ObjectBody::forward, {1, 0, 0});
        put(body + ObjectBody::up, {0, 1, 0});
        world_.plant_terrain(rdram);
        translated::testing::plant_collision_game_data(rdram);
        group_list({{probe_group, 1}});
        // The head task is made first and its 16-bit handle stored in the group's list head;
        // objects() later links its entries to this task.
        head_ = call_v0(func_800359C8, {0});
        write_u16(ObjectListHeads::at(probe_group), static_cast<std::uint16_t>(head_));
        keep_heap_use();
    }
    void TearDown() override {
        if (rdram != nullptr) {
            // Entries go before their head. Both steps are skipped without RDRAM, and the head's
            // also when SetUp stopped before making it.
            for (std::uint32_t t : tasks_) end(t);
            if (head_ != 0) call_v0(func_80036498, {head_});
        }
        ProbeGridTest::TearDown();
    }
    // Rewrites the list from its start and puts the end byte right after the last pair, so an
    // empty vector gives a list that ends at once.
    void group_list(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& pairs) {
        std::uint32_t at = ProbeGroupList::address;
        for (auto [g, k] : pairs) {
            write_u8(at + ProbeGroupList::group, static_cast<std::uint8_t>(g));
            write_u8(at + ProbeGroupList::test, static_cast<std::uint8_t>(k));
            at += ProbeGroupList::entry_size;
        }
        write_u8(at, ProbeGroupList::end);
    }
    void cliff_at(float x) {
        // Raising changes only the bench's own world; the game sees the cliff once the terrain is
        // planted again.
        world_.raise_terrain(x, 192.0f);
        world_.plant_terrain(rdram);
    }
    // Objects in the probe group, in their list's order, each a sphere (with
    // its parts, if given) on the way ahead at the given x; returns the
    // entries' handles in the walk's order with the sphere of each.
    std::vector<std::uint32_t> objects(const std::vector<CameraWorld::Sphere>& spheres) {
        std::vector<std::uint32_t> entries;
        for (std::size_t i = 0; i < spheres.size(); ++i) {
            const std::uint32_t t = create(5);
            tasks_.push_back(t);
            CameraWorld::Sphere s = spheres[i];
            // The caller's instance address is replaced. Numbering starts from zero in each call,
            // so a second call in one test would reuse the first one's addresses.
            s.instance = instances + 0x400 * static_cast<std::uint32_t>(i);
            if (!s.parts.empty()) s.parts_at = s.instance + 0x200;
            world_.spheres.push_back(s);
            write_u32(record_of(t) + GameTaskRecord::instance, s.instance);
            entries.push_back(call_v0(func_80035A54, {head_, record_of(t)}) & 0xFFFF);
        }
        world_.plant_instances(rdram);
        keep_heap_use();
        // The walk's order is the list's.
        std::vector<std::uint32_t> walked;
        const std::uint32_t cursor = out + 0x80;
        // Reads the order back through the game's own list walk, which ends at no_task, so a test
        // can say which object the cast meets first. Handles are 16 bits wide, hence the masks.
        for (std::uint32_t h = call_v0(func_80036FF8, {head_, cursor}) & 0xFFFF; h != no_task;
             h = call_v0(func_800362C4, {cursor}) & 0xFFFF)
            walked.push_back(h);
        EXPECT_EQ(walked.size(), entries.size());
        return walked;
    }
    struct Cast {
        float result;
        std::uint32_t handle, flags;
        float distance;
        Point normal;
    };
    // The direction is a unit vector with its length given apart, whereas terrain_distance takes
    // the whole segment.
    Cast cast(Point from, Point dir, std::uint32_t own, float length, float stop, std::uint32_t tests) {
        put(origin, from);
        put(direction, dir);
        // 0x7F7F7F7F is a huge finite float, about 3.4e38, so a distance that the cast did not
        // write cannot pass for a hit.
        write_u32(distance_out, 0x7F7F7F7Fu);
        set_args({origin, direction, own, handle_out});
        const std::uint32_t words[] = {fbits(length), fbits(stop), distance_out, normal_out, tests, flags_out};
        for (int i = 0; i < 6; ++i) set_stack_arg(i, words[i]);
        call_game(ovl0_func_800E3610);
        return {f0(), read_u16(handle_out), read_u8(flags_out), read_float(distance_out), get(normal_out)};
    }
    // The landed terrain test's own distance along a segment, or -1.
    float terrain_distance(Point from, Point segment) {
        constexpr std::uint32_t hit = out + 0x100, seg = out + 0x140;
        put(origin, from);
        put(seg, segment);
        if (call_v0(func_8005D7A0, {origin, seg, CameraGlobals::terrain_query, hit}) == 0) return -1.0f;
        return read_float(hit + GroundHit::distance);
    }
    std::vector<RecordedCall> fan(std::initializer_list<std::string_view> watched = {"ovl0_func_800E3610"}) {
        // The recorder must exist before the call. The watched names are returned in call order,
        // which lets a test match calls to probes by index.
        translated::testing::CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        set_args({block, fbits(1.0f / 30)});
        call_game(ovl0_func_800E8CB0);
        return recorder.named(watched);
    }
    void estimate_with(const RecordedCall& c) {
        // The recorded floats are copied to memory of the bench's own, because the recorded
        // pointer need not still hold them once the fan has returned.
        put(normal, {c.at_a1[0], c.at_a1[1], c.at_a1[2]});
        set_args({c.a[0], normal, c.a[2], params});
        call_game(ovl0_func_800E78B4);
    }
    std::uint32_t cell_value(float d, float scale) const {
        // The scale is divided by the length before the multiplication, as the order affects float
        // rounding. For d = 50 and a scale of 255 this is 50 * 2.55 = 127.5, cut to 127. d must
        // not be negative, for that conversion to unsigned is undefined.
        return static_cast<std::uint32_t>(d * (scale / length)) & 0xFF;
    }

    // Kept as a member so that a test can move a sphere; the change counts only after
    // plant_instances runs again.
    CameraWorld world_;
    std::uint32_t head_ = 0;
    std::vector<std::uint32_t> tasks_;
};

}  // namespace mission_motion_testing

