// The homing shot on the game's task system, made through the real weapon
// spawner: its creation, the sweep with the shooter's immunity and the hit
// report, the explosion's order, the shared voices, homing on a target that
// ends, the fall, the split into seven against Eigen, the commands and the
// identify answer, the player's hit counter, and the target's links that
// early ends and re-targeting give back.
#include "shots/tests/shots_fixture.h"

#include "records/assets.h"
#include "records/effect_tasks.h"
#include "records/effects.h"
#include "records/math_records.h"
#include "records/terrain.h"

#include <Eigen/Geometry>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using namespace shots_test;
using B = ProjectileBlock;
using G = ProjectileGlobals;
using C = ProjectileBlockConstants;
using M = ProjectileCommand;
using L = LightParameters;

// Hands a vector to Eigen as doubles, so the expected values are worked out by a library that
// shares nothing with the routines under test.
Eigen::Vector3d ev(const V& v) { return {v.x, v.y, v.z}; }

class Homing : public ShotsTest {
protected:
    // These values are planted in the constant words by SetUp. They differ from one another, so a
    // field that holds 1.5 can only come from the cutscene word and one that holds 3.0 only from
    // the ordinary fall time. The immunity of 0.25 lies between two and three steps of 0.1.
    static constexpr float immune = 0.25f, homing_delay = 0.5f, fall_time = 3.0f, cutscene_fall = 1.5f;
    static constexpr float start_rate = 50.0f, default_fall = 6.0f, strength_limit = 4000.0f;
    // Both ranges are compared with squared distances: 250000 is 500 squared and 1.0e6 is 1000
    // squared. That is why a shot placed 2000 away, 4.0e6 when squared, gives its voice back.
    static constexpr float take_range = 250000.0f, release_range = 1.0e6f;
    static constexpr float split_step = 0.75f, split_fall = 2.5f, split_max = 80.0f, split_rate = 3.0f;
    // Scratch addresses for the records the tests send, 0x40 bytes apart. command_target clears
    // M::size bytes from the first one, so a command record that grew past 0x40 bytes would run
    // into the query.
    static constexpr std::uint32_t command = 0x80600700u, query = 0x80600740u, unknown_name = 0x80600780u;

    // Static because the trace hook is a plain function pointer and cannot reach a fixture object.
    // The list therefore outlives a single test, and SetUp has to empty it.
    static inline std::vector<std::string> order;
    // Keeps just the eight routines whose order or number the tests look at, compared by text and
    // not by pointer. A name missing from this list is dropped silently, so traced() would answer
    // 0 for it however often it ran.
    static void on_trace(const char* name) {
        for (const char* n : {"func_80058B64", "func_800864BC", "func_80056438", "func_80036144", "func_800675CC",
                              "func_80056F0C", "func_800866C0", "func_800868BC"})
            if (std::strcmp(name, n) == 0) order.emplace_back(name);
    }
    // Counts since the last order.clear(). Tests clear the list right before the step they
    // measure, which keeps the calls made while a shot is created out of the count.
    std::size_t traced(const char* name) const { return static_cast<std::size_t>(std::count(order.begin(), order.end(), name)); }

    // One message to a light, with its parameter record copied at the time of the call. The copy
    // matters because the tests read it after the shot has gone on running and its memory may hold
    // something else.
    struct LightCall {
        std::uint32_t message;
        std::vector<std::uint8_t> bytes;
    };
    // Holds creations and later parameter messages together in order of arrival. A test that wants
    // the messages of a single step clears it first.
    std::vector<LightCall> lights;
    std::vector<std::vector<std::uint8_t>> trails;
    // The handles the scripted search will report. Left empty, the search answers 0 targets.
    std::vector<std::uint32_t> search_result;
    bool search_bound = true;

    void isolate() override {
        // This entry replaces the light's handler, and the lambda captures the fixture so that its
        // records land in `lights`. Nothing is drawn or moved; the tests judge the shot by what it
        // hands over.
        stand_ins.add_in_place_of_landed(
            {"light", LightTaskData::handler, translated::section_main, 0, {}, {1}, {},
             [this](std::uint8_t* rd, translated::testing::StandInRegisters& r) {
                 // Only the creation and the parameter message are recorded. Other messages a
                 // light gets, such as those of its ending, return early and so do not disturb the
                 // counts the tests expect.
                 const std::uint32_t message = static_cast<std::uint32_t>(r.a(1));
                 if (message != task_msg_create && message != LightTaskData::parameters_message) return;
                 const mips::gpr p = r.record(2, L::size);
                 // Copied byte by byte through the guest's own load, so the bytes stay in guest
                 // order, high byte first. The tests rebuild a halfword as (p[n] << 8) | p[n + 1].
                 std::vector<std::uint8_t> bytes(L::size);
                 for (std::uint32_t i = 0; i < L::size; ++i) bytes[i] = mips::lbu(rd, p + i);
                 lights.push_back({message, bytes});
             }},
            "the homing shots' tests read the light parameters a shot hands its lights");
        stand_ins.add_in_place_of_landed({"trail", EffectSpawnerData::ribbon_handler, translated::section_main, 0, {}, {1}, {},
                       [this](std::uint8_t* rd, translated::testing::StandInRegisters& r) {
                           // Only the creation carries the request the tests read; any other
                           // message to the trail is ignored.
                           if (static_cast<std::uint32_t>(r.a(1)) != task_msg_create) return;
                           const mips::gpr p = r.record(2, AttachedEffectArgs::size);
                           std::vector<std::uint8_t> bytes(AttachedEffectArgs::size);
                           for (std::uint32_t i = 0; i < AttachedEffectArgs::size; ++i) bytes[i] = mips::lbu(rd, p + i);
                           trails.push_back(bytes);
                       }},
                       "the homing shots' tests read the request each shot's trail is made with");
        stand_ins.add_in_place_of_landed(
            {"search", target_search_entry, translated::section_overlay0, 0, {{0, 0x28}}, {}, {},
             [this](std::uint8_t* rd, translated::testing::StandInRegisters& r) {
                 // The handles go in as halfwords from offset 8, and the count is the return
                 // value. The record is declared as 0x28 bytes, which leaves room for (0x28 - 8) /
                 // 2 = 16 handles, so a longer script would write past its end.
                 const mips::gpr S = r.record(0, 0x28);
                 for (std::size_t i = 0; i < search_result.size(); ++i) mips::sh(rd, S + 8 + 2 * i, search_result[i]);
                 r.set_v0(static_cast<std::uint32_t>(search_result.size()));
             }},
            "the splitting shot's tests script the handles its search finds, in the record as the shot reads it");
    }
    void SetUp() override {
        // The base fixture's set-up runs first, since everything below writes into the memory and
        // tables it prepares.
        ShotsTest::SetUp();
        write_u32(ShotGlobals::power_table, power_table);
        // Every halfword of the 64 bytes is 40, so a shot starts with strength 40 whichever of
        // these entries its type and the mission setting pick. The strength commands are checked
        // from that number.
        for (std::uint32_t i = 0; i < 64; i += 2) write_u16(power_table + i, 40);
        write_u32(mission_setting_index, 2);
        const auto f = [&](std::uint32_t at, float v) { write_float(at, v); };
        // The launch offset is the velocity divided by this: at speed 100 a shot without a model
        // starts 100 / 4 = 25 ahead of its launch point.
        f(C::launch_divisor, 4.0f);
        f(C::homing_delay, homing_delay);
        f(C::fall_time, fall_time);
        f(C::cutscene_fall_time, cutscene_fall);
        f(C::start_rate, start_rate);
        f(C::companion_radius, 40.0f);
        f(C::companion_speed, 2.0f);
        f(C::trail_offset_z, -3.0f);
        f(C::shooter_immune_time, immune);
        f(C::explosion_roll_off, 0.3f);
        f(C::flight_light_radius, 30.0f);
        f(C::voice_release_range, release_range);
        f(C::voice_take_range, take_range);
        f(C::voice_roll_off, 0.25f);
        f(C::default_fall_time, default_fall);
        f(C::strength_limit, strength_limit);
        f(C::strength_bound, 2147483648.0f);
        f(C::detonate_roll_off, 0.2f);
        f(C::split_fall_time, split_fall);
        f(C::split_max_speed, split_max);
        f(C::split_turn_rate, split_rate);
        f(C::split_angle_step, split_step);
        f(C::split_power_multiplier, 1.0f);
        put(C::split_scale_vector, {1, 1, 1});
        f(C::mark_drop, 6.0f);
        f(C::mark_radius, 45.0f);
        f(C::mark_speed, 1.5f);
        f(C::turn_limit, 1.0f);
        f(C::turn_angle_multiplier, 1.0f);
        f(C::smallest_turn_axis, 1e-4f);
        f(C::warning_distance, 1.0e6f);
        f(C::warning_divisor, 100.0f);
        f(C::follow_stop_distance, 5.0f);
        f(C::ground_clearance, -1.0e9f);  // no pitching
        // With no drift the speed stays as fired, so the tests can predict positions from speed
        // and time alone.
        f(C::drift_step, 0.0f);
        // The y axis points down here, as the up vector (0, -1, 0) used by fire() shows, so
        // falling means turning towards +y.
        put(C::fall_direction, {0, 1, 0});
        f(C::fall_angle_multiplier, 1.0f);
        f(C::fall_angle_min, -0.1f);
        f(C::fall_angle_max, 0.1f);
        f(C::fall_smallest_axis, 1e-4f);
        f(unit_axis_half_angle, 0.5f);
        // Each type gets its own index, 3t + 1, so a wrong type shows in the light's colours: type
        // 10 gives 31 and type 14 gives 43.
        for (std::uint32_t t = 0; t < 16; ++t) write_u8(ShotConstants::light_colour_index_table + t, static_cast<std::uint8_t>(3 * t + 1));
        write_u32(ShotGlobals::light_colour_table, 0x80654320u);
        // A model name the empty registry does not hold: the shots fly
        // without a model.
        for (std::uint32_t b = 0; b < ModelRegistry::bucket_count; ++b) write_u16(ModelRegistry::bucket(b), ModelRegistry::none);
        translated::testing::plant_name(rdram, unknown_name, "hm/none");
        for (std::uint32_t t = 0; t < 16; ++t) write_u32(ShotConstants::kind_model_names + 4 * t, unknown_name);
        put(CameraGlobals::camera_position_copies_second, {0, 0, 0});
        // Refills the stack of shared voices, so every test starts with four free ones whatever
        // the memory held before.
        call_v0(func_80057F44, {});
        // The list is emptied before the hook goes in, so a test starts with a trace of its own
        // and sees nothing of the set-up.
        order.clear();
        vantor::install_function_trace_hook(on_trace);
    }

    // A shot of the type through the weapon spawner, from `from` along +z.
    std::uint32_t fire(std::uint32_t type, std::uint32_t owner, V from = {0, 0, 0}, float speed = 100.0f) {
        // Forward and up are unit vectors at right angles, and the firing velocity is zero, so the
        // shot's speed comes from the speed argument alone. The result is the new task's handle,
        // which callers compare with no_task where creation itself is in question.
        put(firing + FiringFrame::position, from);
        put(firing + FiringFrame::forward, {0, 0, 1});
        put(firing + FiringFrame::up, {0, -1, 0});
        put(firing + FiringFrame::velocity, {0, 0, 0});
        set_args({type, owner, firing, 0});
        set_stack_arg(0, 0);
        set_stack_arg(1, bits(speed));
        set_stack_arg(2, bits(1.0f));
        call(func_80055C10);
        return v0();
    }
    // The defaults are chosen to leave things alone: a top speed not above 0 and a negative turn
    // rate are not taken. A rate of 0 is taken, and a fall time of 0 selects the default fall
    // time. The record is zeroed first, since command_value leaves its own value in the same
    // memory.
    void command_target(std::uint32_t shot, std::uint32_t target, float fall = 0.0f, float top = -1.0f, float rate = -1.0f) {
        for (std::uint32_t i = 0; i < M::size; i += 4) write_u32(command + i, 0);
        write_u16(command + M::sub_code, M::set_target);
        write_u16(command + M::target, static_cast<std::uint16_t>(target));
        write_float(command + M::fall_time, fall);
        write_float(command + M::max_speed, top);
        write_float(command + M::turn_rate, rate);
        write_u8(command + M::terrain_follow, 0);
        send(shot, task_msg_change, command);
    }
    // Writes the sub-code and the value only, so the other fields keep what an earlier command
    // left there.
    void command_value(std::uint32_t shot, std::uint32_t sub, float value) {
        write_u16(command + M::sub_code, static_cast<std::uint16_t>(sub));
        write_float(command + M::value, value);
        send(shot, task_msg_change, command);
    }
    // A snapshot of the whole block. Comparing two of them proves that a command changed no field
    // at all, including those a test does not name.
    std::vector<std::uint8_t> block_bytes(std::uint32_t shot) const { return read_bytes(data_of(shot), B::size); }
    std::uint32_t list_head(std::uint32_t i) const { return read_u16(ObjectListHeads::at(i)); }
    bool listed(std::uint32_t head, std::uint32_t h) const {
        const auto t = tasks_along(head);
        return std::find(t.begin(), t.end(), h) != t.end();
    }
    // The live homing shots of the list of types 10, 13 and 14.
    std::vector<std::uint32_t> shots_listed() const {
        // Tasks of other kinds can share the list, so a task counts only if it still has a record
        // and that record names the homing handler. The record is checked before its handler is
        // read.
        std::vector<std::uint32_t> out;
        for (std::uint32_t s : tasks_along(list_head(ObjectListHeads::other_shots)))
            if (s != no_task && record_of(s) != 0 && read_u32(record_of(s) + GameTaskRecord::handler) == third_spawn_handler)
                out.push_back(s);
        return out;
    }
    std::uint32_t voices_held(const std::vector<std::uint32_t>& shots) const {
        std::uint32_t n = 0;
        // The && reads the block only for a task that is still alive; an ended one has no block to
        // read and counts as 0.
        for (std::uint32_t s : shots) n += alive(s) && read_u8(data_of(s) + B::voice) != B::no_voice;
        return n;
    }
};

TEST_F(Homing, CreationFillsTheBlockJoinsTheListsAndMakesTheGroundLight) {
    struct Case {
        std::uint32_t type, list;
        float fall;
        std::uint32_t splits;
    };
    // Type 11 joins a different list from the other three. Type 14 has the homing delay as its
    // fall time, because it splits at the moment the others would begin to fall.
    for (const Case& c : {Case{10, ObjectListHeads::other_shots, fall_time, 0}, Case{11, ObjectListHeads::shots, fall_time, 0},
                          Case{13, ObjectListHeads::other_shots, fall_time, 0},
                          Case{14, ObjectListHeads::other_shots, homing_delay, 1}}) {
        SCOPED_TRACE(c.type);
        lights.clear();
        const std::uint32_t h = fire(c.type, player, {1, 2, 3}, 100.0f);
        ASSERT_NE(h, no_task);
        const std::uint32_t D = data_of(h);
        EXPECT_EQ(read_u32(record_of(h) + GameTaskRecord::handler), third_spawn_handler);
        // The record's object pointer leads into the block at the position, not to the block's
        // start.
        EXPECT_EQ(read_u32(record_of(h) + GameTaskRecord::object), D + B::position);
        EXPECT_EQ(read_u16(D + B::type_code), c.type);
        EXPECT_EQ(read_u16(D + B::shooter), player);
        EXPECT_EQ(read_u16(D + B::strength), 40u);
        EXPECT_EQ(read_u16(D + B::target_list), no_task);
        EXPECT_EQ(read_u8(D + B::voice), B::no_voice);
        EXPECT_EQ(read_u8(D + B::terrain_follow), 1u);
        EXPECT_EQ(read_u8(D + B::splits), c.splits);
        EXPECT_EQ(read_float(D + B::fall_time), c.fall);
        EXPECT_EQ(read_float(D + B::homing_delay), homing_delay);
        EXPECT_EQ(read_float(D + B::turn_rate), start_rate);
        EXPECT_EQ(read_float(D + B::max_speed), start_rate);
        EXPECT_FLOAT_EQ(read_float(D + B::speed), 100.0f);
        // No model: the start is the launch point plus a quarter of the velocity.
        EXPECT_FLOAT_EQ(read_float(D + B::position + 8), 3.0f + 25.0f);
        EXPECT_TRUE(listed(list_head(c.list), h));
        EXPECT_TRUE(listed(read_u16(CameraGlobals::camera_blocker_list), h));
        // Asserted before back() is used, since an empty list would make the next lines undefined.
        ASSERT_FALSE(lights.empty());
        ASSERT_EQ(lights.back().message, task_msg_create);
        const auto& p = lights.back().bytes;
        EXPECT_EQ(float_of(p, L::radius / 4), 40.0f);
        EXPECT_EQ((p[L::flags] << 8) | p[L::flags + 1], 0x100);
        // The colours are sixteen entries starting at the type's index: for type 10 that is 31 up
        // to 47, for type 14 it is 43 up to 59.
        EXPECT_EQ(p[L::first], 3 * c.type + 1);
        EXPECT_EQ(p[L::end], 3 * c.type + 17);
        EXPECT_EQ(read_u16(D + B::ground_mark) != no_task, true);
        end(h);
    }
    // In a cutscene every type takes the cutscene's fall time.
    write_u8(game_cutscene_active, 1);
    // Type 14 is the telling case: outside a cutscene it would get 0.5 from the homing delay, and
    // here it must get 1.5 like the rest.
    const std::uint32_t h = fire(14, player);
    EXPECT_EQ(read_float(data_of(h) + B::fall_time), cutscene_fall);
}

TEST_F(Homing, IdentifyAnswersByTypeAndLeavesOthersAlone) {
    struct Case {
        std::uint32_t type, answer;
    };
    for (const Case& c : {Case{10, 0x1002}, Case{11, 0x1002}, Case{13, 0x1003}, Case{14, 0x1004}, Case{12, 0xBEEF}}) {
        SCOPED_TRACE(c.type);
        std::uint32_t h = 0;
        if (c.type == 12) {
            // The spawner gives code 12 to another handler; made directly.
            put(firing + FiringFrame::forward, {0, 0, 1});
            write_u32(args + SpawnArgs::frame, firing);
            write_u32(args + SpawnArgs::type_code, 12);
            h = call_v0(func_800373BC, {third_spawn_handler, args, 2, 35});
        } else {
            h = fire(c.type, player);
        }
        // The marker value is written again for each type, so an answer left by the previous one
        // cannot pass. Type 12 must leave it standing.
        write_u16(query + ShotQuery::answer, 0xBEEF);
        send(h, task_msg_query, query);
        EXPECT_EQ(read_u16(query + ShotQuery::answer), c.answer);
    }
}

TEST_F(Homing, CommandsChangeOnlyWhatTheirSubCodeNames) {
    const std::uint32_t h = fire(10, player);
    const std::uint32_t D = data_of(h);
    // The snapshot is taken before any command, and the three commands that follow must each leave
    // the block byte for byte the same.
    const auto before = block_bytes(h);
    command_target(h, no_task);
    EXPECT_EQ(block_bytes(h), before) << "sub-code 0 without a target";
    command_value(h, 2, 9.0f);
    EXPECT_EQ(block_bytes(h), before) << "sub-code 2";
    command_value(h, 7, 9.0f);
    EXPECT_EQ(block_bytes(h), before) << "an unknown sub-code";

    // The value multiplies the present strength, so the steps build on each other: 40 x 2.5 = 100,
    // then 100 x 1000 is held to 4000, then 4000 x 0.5 = 2000. Changing the order of these
    // commands changes the later numbers.
    command_value(h, M::strength, 2.5f);
    EXPECT_EQ(read_u16(D + B::strength), 100u);
    command_value(h, M::strength, 1000.0f);
    EXPECT_EQ(read_u16(D + B::strength), 4000u) << "held to the limit";
    // One value serves two fields: it becomes the maximum speed as it is and multiplies the
    // strength.
    command_value(h, M::speed_and_strength, 0.5f);
    EXPECT_EQ(read_float(D + B::max_speed), 0.5f);
    EXPECT_EQ(read_u16(D + B::strength), 2000u);
    command_value(h, M::delay, 1.25f);
    EXPECT_EQ(read_float(D + B::homing_delay), 1.25f);
    command_value(h, M::split_child, 0.0f);
    EXPECT_EQ(read_u8(D + B::commanded), 1u);

    // Type 14 only remembers to gather targets when it splits.
    const std::uint32_t t = create(30);
    const std::uint32_t s = fire(14, player);
    const auto s_before = block_bytes(s);
    command_target(s, t);
    auto s_after = block_bytes(s);
    EXPECT_EQ(s_after[B::split_targets], 1u);
    // The one byte that may change is put back before the comparison, so equality shows that no
    // target, speed or fall time was taken.
    s_after[B::split_targets] = 0;
    EXPECT_EQ(s_after, s_before);
}

TEST_F(Homing, SettingATargetFillsTheHomingFields) {
    const std::uint32_t t = create(30);
    // The shooter is a task other than the player, and so is the first target, so the warning flag
    // has to stay 0 until the player becomes the target below.
    const std::uint32_t h = fire(10, create(20));
    const std::uint32_t D = data_of(h);
    command_target(h, t, 0.0f, 90.0f, 0.0f);
    EXPECT_EQ(read_u8(D + B::target_set), 1u);
    EXPECT_NE(read_u16(D + B::target_list), no_task);
    EXPECT_EQ(read_float(D + B::fall_time), default_fall);
    EXPECT_EQ(read_float(D + B::max_speed), 90.0f);
    EXPECT_EQ(read_float(D + B::turn_rate), 0.0f);
    EXPECT_EQ(read_u8(D + B::terrain_follow), 0u);
    EXPECT_EQ(read_u8(D + B::warns), 0u);
    // Targeting the player is what sets the warning flag. The two negative values must leave the
    // 90 and the 0 of the first command in place, while the fall time is replaced.
    command_target(h, player, 4.0f, -1.0f, -1.0f);
    EXPECT_EQ(read_float(D + B::fall_time), 4.0f);
    EXPECT_EQ(read_float(D + B::max_speed), 90.0f) << "a speed not above 0 is not taken";
    EXPECT_EQ(read_float(D + B::turn_rate), 0.0f) << "a negative rate is not taken";
    EXPECT_EQ(read_u8(D + B::warns), 1u);
}

// Twenty shots at one target, each ending before its homing begins or
// re-targeted once: the target's sixteen links never fill.
TEST_F(Homing, EarlyEndsAndRetargetingGiveTheTargetsLinksBack) {
    const std::uint32_t t = create(30);
    const std::uint32_t other = create(31);
    // The count before any shot is the baseline, so links the target holds for other reasons do
    // not matter.
    const std::size_t links = links_of(record_of(t)).size();
    for (int i = 0; i < 20; ++i) {
        const std::uint32_t h = fire(10, player);
        command_target(h, t);
        // Odd rounds point the shot away and back, taking a link on this target twice. If none
        // were returned, the ten even rounds would use 10 links and the ten odd ones 20, well past
        // sixteen.
        if (i % 2 == 1) {
            command_target(h, other);
            command_target(h, t);
        }
        EXPECT_EQ(links_of(record_of(t)).size(), links + 1) << i;
        end(h);
        EXPECT_EQ(links_of(record_of(t)).size(), links) << i;
    }
    // A task that has never been a target serves as the measure of what an untouched link list
    // looks like.
    EXPECT_EQ(links_of(record_of(other)).size(), links_of(record_of(create(32))).size());
}

TEST_F(Homing, TheShooterIsImmuneWhileTheTimeIsBelowTheWordAndTheShotNeverHitsItself) {
    // The shooter sits on the path; the shot starts 25 ahead of the launch
    // point, so the shooter is placed where the first steps pass.
    const std::uint32_t shooter = blocker(1, 30, {0, 0, 40}, 2);
    // The owner passed here is the task on the path itself, so the sweep meets the very task the
    // immunity is about.
    const std::uint32_t h = fire(10, shooter, {0, 0, 0}, 100.0f);
    step(h, 0.1f);  // time 0.1: 28 to 38, short of the sphere
    step(h, 0.1f);  // time 0.2: 38 to 48 through it, still immune
    EXPECT_TRUE(hits.empty());
    EXPECT_TRUE(alive(h));
    // Back on the shooter's path after the word: a hit.
    put(data_of(h) + B::position, {0, 0, 30});
    // The third step brings the shot's time to 0.3, above the 0.25 of immunity. The shot has been
    // put back before the sphere, whose near face is at 40 - 2 = 38, so this time the same shooter
    // is hit.
    step(h, 0.1f);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].target, shooter);
    EXPECT_EQ(hits[0].sender, h);
    EXPECT_EQ(hits[0].owner, shooter);
    EXPECT_EQ(hits[0].kind, 10u);
    EXPECT_EQ(hits[0].amount, 40u);
    EXPECT_NE(hits[0].detail, 0u);
    EXPECT_TRUE(alive(h)) << "the receiver did not claim it";
    for (const Hit& x : hits) EXPECT_NE(x.target, h);
}

TEST_F(Homing, AClaimedHitExplodesInOrderAndCountsThePlayersHit) {
    const std::uint32_t target = blocker(1, 30, {0, 0, 40}, 2);
    // The receiver claims the hit by writing no_task into the record's marker, which is what makes
    // the shot explode. The record is noted before the marker is overwritten, so the test still
    // sees it as it was sent.
    on_message = [this](std::uint32_t, std::uint32_t message, std::uint32_t argument) -> std::uint32_t {
        if (message == task_msg_hit) {
            hits.push_back(hit_at(deliveries.back().task, argument));
            write_u16(argument + HitRecord::marker, no_task);
        }
        return 1;
    };
    write_u32(player_hit_count, 7);
    // A recognisable pattern, so the check below shows that counting the player's hit leaves this
    // word alone.
    write_u32(mission_statistics_record + MissionStatistics::elapsed_whole, 0x12345678u);
    const std::uint32_t h = fire(10, player);
    // Cleared after firing, so that only the calls of the hit and the explosion are compared.
    order.clear();
    step(h, 0.1f);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].target, target);
    EXPECT_FALSE(alive(h));
    EXPECT_EQ(read_u32(player_hit_count), 8u);
    EXPECT_EQ(read_u32(mission_statistics_record + MissionStatistics::elapsed_whole), 0x12345678u);
    const std::vector<std::string> want = {"func_80058B64", "func_800864BC", "func_80056438", "func_80036144"};
    // Keeps the first four calls that belong to the wanted set. Other traced names in between are
    // passed over, but a repeat or a swap among the first four makes the comparison fail.
    std::vector<std::string> got;
    for (const auto& n : order)
        if (std::find(want.begin(), want.end(), n) != want.end() && got.size() < want.size()) got.push_back(n);
    EXPECT_EQ(got, want);
    // A shot of another shooter leaves the counter alone.
    const std::uint32_t other = fire(10, create(20));
    step(other, 0.1f);
    EXPECT_EQ(read_u32(player_hit_count), 8u);
}

// Four shots in range hold the four voices; a fifth waits until one goes
// out of range and gives its voice back.
TEST_F(Homing, TheFourVoicesGoToShotsInRange) {
    std::vector<std::uint32_t> shots;
    // The shots stand at x = 0 to 40 and hardly move at speed 1 with steps of 0.01, so all five
    // stay well within the take range.
    for (int i = 0; i < 5; ++i) shots.push_back(fire(10, player, {10.0 * i, 0, 0}, 1.0f));
    // Voices are taken in the order the shots are stepped, so the first four empty the stack and
    // the fifth is the one left without.
    for (std::uint32_t s : shots) step(s, 0.01f);
    EXPECT_EQ(voices_held(shots), 4u);
    EXPECT_EQ(read_u8(G::free_voice_count), 0u);
    EXPECT_EQ(read_u8(data_of(shots[4]) + B::voice), B::no_voice);
    // Out of range: the voice comes back, and the fifth takes it.
    put(data_of(shots[0]) + B::position, {2000, 0, 0});
    // A voice changes hands only through steps: the far shot must be stepped to give its voice
    // back before the waiting one is stepped to take it.
    step(shots[0], 0.01f);
    EXPECT_EQ(read_u8(data_of(shots[0]) + B::voice), B::no_voice);
    EXPECT_EQ(read_u8(G::free_voice_count), 1u);
    step(shots[4], 0.01f);
    EXPECT_NE(read_u8(data_of(shots[4]) + B::voice), B::no_voice);
    // Ending shots gives every voice back once, never more than four.
    for (std::uint32_t s : shots) {
        end(s);
        EXPECT_LE(read_u8(G::free_voice_count), 4u);
    }
    EXPECT_EQ(read_u8(G::free_voice_count), 4u);
}

TEST_F(Homing, AVoicePushedBackInFlightIsNotPushedAgainAtTheEnd) {
    const std::uint32_t s = fire(10, player, {0, 0, 0}, 1.0f);
    step(s, 0.01f);
    EXPECT_EQ(read_u8(G::free_voice_count), 3u);
    // The free count goes 4, 3, then 4 again as the shot leaves the range. A second push at its
    // end would make it 5 and write to the byte after the stack, which is why that byte is marked
    // below.
    put(data_of(s) + B::position, {2000, 0, 0});
    step(s, 0.01f);
    EXPECT_EQ(read_u8(G::free_voice_count), 4u);
    write_u8(G::free_voice_stack + 4, 0x5A);
    end(s);
    EXPECT_EQ(read_u8(G::free_voice_count), 4u);
    EXPECT_EQ(read_u8(G::free_voice_stack + 4), 0x5Au) << "the byte past the stack";
}

TEST_F(Homing, ATargetThatEndsTurnsHomingOffAndTheShotFliesStraight) {
    const std::uint32_t t = blocker(1, 30, {100, 0, 100}, 1);
    const std::uint32_t h = fire(10, create(20), {0, 0, 0}, 10.0f);
    const std::uint32_t D = data_of(h);
    command_target(h, t);
    // One step of 0.6 passes the homing delay of 0.5. The target lies towards +x, so a heading
    // with x above 0 shows that the turn has really begun before the target is taken away.
    step(h, 0.6f);  // past the homing delay: homing, turned towards the target
    EXPECT_EQ(read_u8(D + B::homing), 1u);
    EXPECT_GT(read_float(D + B::heading), 0.0f);
    end(t);
    // Taken after the target has ended but before the next step, so the step is measured against
    // the last heading and velocity that homing left.
    const V heading = vec(D + B::heading), at = vec(D + B::position), v = vec(D + B::velocity);
    step(h, 0.1f);
    EXPECT_EQ(read_u8(D + B::homing), 0u);
    EXPECT_EQ(vec(D + B::heading).x, heading.x);
    EXPECT_FLOAT_EQ(read_float(D + B::position), static_cast<float>(at.x + v.x * 0.1));
    EXPECT_FLOAT_EQ(read_float(D + B::position + 8), static_cast<float>(at.z + v.z * 0.1));
}

TEST_F(Homing, AtTheFallTimeTheShotFallsItsSoundStopsAndTheTrailFades) {
    const std::uint32_t h = fire(10, player, {0, 0, 0}, 10.0f);
    const std::uint32_t D = data_of(h);
    write_u8(D + B::own_sound_on, 1);
    order.clear();
    // The two steps, 2.5 and 0.5, add up to exactly 3.0 without rounding, so the test also fixes
    // that the fall begins when the time reaches the limit and not only beyond it.
    step(h, fall_time - 0.5f);
    EXPECT_EQ(read_u8(D + B::falling), 0u);
    step(h, 0.5f);
    EXPECT_EQ(read_u8(D + B::falling), 1u);
    EXPECT_EQ(read_u8(D + B::own_sound_on), 0u);
    EXPECT_EQ(traced("func_800675CC"), 1u);
    EXPECT_EQ(traced("func_800868BC"), 1u);
    // Falling, it bends towards the fall direction by at most the limit.
    const V before = vec(D + B::heading);
    step(h, 0.1f);
    // The clamp is needed because rounding can put the dot product of two unit vectors slightly
    // above 1, where acos gives NaN and both checks would fail.
    const double bend = std::acos(std::clamp(ev(before).normalized().dot(ev(vec(D + B::heading)).normalized()), -1.0, 1.0));
    EXPECT_GT(bend, 0.0);
    EXPECT_LE(bend, 0.1 + 1e-4);
    EXPECT_EQ(traced("func_800675CC"), 1u) << "the trail is told once";
}

// Seven type-10 shots whose headings are the parent's turned by q_h q_t.
TEST_F(Homing, ASplitMakesSevenShotsTurnedByTheQuaternionProducts) {
    const std::uint32_t h = fire(14, player, {0, 0, 0}, 10.0f);
    const std::uint32_t D = data_of(h);
    // Read before the step, because the parent ends during it and its block is gone by the time
    // the children are checked.
    const V heading = vec(D + B::heading), up = vec(D + B::up);
    step(h, homing_delay);
    EXPECT_FALSE(alive(h));
    const std::vector<std::uint32_t> children = shots_listed();
    ASSERT_EQ(children.size(), 7u);
    const Eigen::Vector3d hd = ev(heading), ud = ev(up);
    // A turn of 6.25 is just short of a full circle, 2 pi - 6.25 = 0.033, so it tilts the heading
    // by about 0.033 radians about the side axis.
    const Eigen::Quaterniond qt(Eigen::AngleAxisd(6.25, ud.cross(hd).normalized()));
    std::vector<Eigen::Vector3d> want;
    for (int k = 0; k < 7; ++k) {
        // The tilt is applied first and then rolled about the heading by k x 0.75, so shots 1 to 6
        // lie on a narrow cone round the first, which keeps the parent's heading.
        const Eigen::Quaterniond qh(Eigen::AngleAxisd(k * split_step, hd));
        want.push_back(k == 0 ? hd : (qh * qt) * hd);
    }
    for (std::uint32_t c : children) {
        const std::uint32_t E = data_of(c);
        EXPECT_EQ(read_u16(E + B::type_code), 10u);
        EXPECT_EQ(read_u8(E + B::commanded), 1u);
        EXPECT_EQ(read_u8(E + B::target_set), 0u);
        const Eigen::Vector3d got = ev(vec(E + B::heading));
        // The list's order is not tied to k, so each heading is held against the nearest wanted
        // one. Neighbours on the cone are about 0.024 apart, far more than the 1e-4 allowed, so a
        // match is not ambiguous.
        double best = 1e9;
        for (const auto& w : want) best = std::min(best, (got - w).norm());
        EXPECT_LT(best, 1e-4);
    }
    EXPECT_EQ(count("search"), 0u) << "without +0xC3 no targets are gathered";
}

TEST_F(Homing, ASplitWithThreeTargetsTellsEveryShotATargetRepeatingThem) {
    const std::uint32_t a = create(30), b = create(31), c = create(32);
    search_result = {a, b, c};
    const std::uint32_t h = fire(14, player, {0, 0, 0}, 10.0f);
    // For type 14 the command only asks for targets to be gathered at the split. The targets given
    // out come from the scripted search, not from this argument.
    command_target(h, a);
    step(h, homing_delay);
    ASSERT_EQ(count("search"), 1u);
    std::vector<std::uint32_t> targets;
    for (std::uint32_t s : shots_listed()) {
        const std::uint32_t E = data_of(s);
        EXPECT_EQ(read_u8(E + B::commanded), 1u);
        ASSERT_EQ(read_u8(E + B::target_set), 1u);
        EXPECT_EQ(read_float(E + B::fall_time), split_fall);
        EXPECT_EQ(read_float(E + B::max_speed), split_max);
        EXPECT_EQ(read_float(E + B::turn_rate), split_rate);
        // The block holds a list and not the target itself, so the first entry is looked up to get
        // a handle that can be compared.
        targets.push_back(call_v0(func_80036FF8, {read_u16(E + B::target_list), 0}));
    }
    ASSERT_EQ(targets.size(), 7u);
    // Seven shots over three targets give 3, 2 and 2 when the targets are taken in turn, hence at
    // least two each.
    for (std::uint32_t t : {a, b, c}) EXPECT_GE(std::count(targets.begin(), targets.end(), t), 2);
}

TEST_F(Homing, ASplitInACutsceneGathersNoTargets) {
    search_result = {create(30)};
    const std::uint32_t h = fire(14, player, {0, 0, 0}, 10.0f);
    command_target(h, search_result[0]);
    // Set after firing and commanding, so the shot already carries its request for targets and the
    // split alone meets the cutscene.
    write_u8(game_cutscene_active, 1);
    write_float(data_of(h) + B::fall_time, homing_delay);
    step(h, homing_delay);
    EXPECT_FALSE(alive(h));
    EXPECT_EQ(count("search"), 0u);
}

TEST_F(Homing, TypeElevenDetonatesOnMessageFiveOthersIgnoreIt) {
    const std::uint32_t ten = fire(10, player), eleven = fire(11, player);
    write_u16(command + HitRecord::marker, 0);
    write_u32(command + HitRecord::detail, 0);
    send(ten, task_msg_hit, command);
    EXPECT_TRUE(alive(ten));
    // Cleared between the two messages, so the single explosion call counted below belongs to type
    // 11.
    order.clear();
    send(eleven, task_msg_hit, command);
    EXPECT_FALSE(alive(eleven));
    EXPECT_EQ(traced("func_800864BC"), 1u);
}

// Drawing places the model by the shot's frame and scale (Eigen's frame
// the reference) and queues its root part on the view when in sight; a shot
// behind the view is placed but not queued, one without a model neither.
TEST_F(Homing, DrawingPlacesTheModelByTheFrameAndQueuesItInSight) {
    const std::uint32_t model_instance = instance(9);
    world.spheres.push_back({model_instance, 0, 0, 0, 1});
    world.plant_instances(rdram);
    const Eigen::Vector3d heading = Eigen::Vector3d(0.3, -0.2, 0.9).normalized();
    // The cross product makes up perpendicular to the heading, and both are unit vectors, so up x
    // heading below is a unit side axis with no further scaling.
    const Eigen::Vector3d up = heading.cross(Eigen::Vector3d(1, 0, 0)).normalized();
    // Three different factors, so a scale applied to the wrong column cannot pass.
    const Eigen::Vector3d scale(2.0, 3.0, 4.5);
    struct Case {
        const char* what;
        V at;
        bool model, queued;
    };
    for (const Case& c : {Case{"ahead", {5, -3, 120}, true, true}, Case{"behind", {0, 0, -500}, true, false},
                          Case{"no model", {5, -3, 120}, false, false}}) {
        SCOPED_TRACE(c.what);
        const std::uint32_t h = fire(10, player);
        const std::uint32_t D = data_of(h);
        const std::uint32_t node = model_instance + ModelInstance::part(0), matrix = node + ModelNode::matrix;
        // A value no correct placement gives, so an untouched matrix can be told from a placed one
        // in the case without a model.
        for (std::uint32_t i = 0; i < mtx43::size; i += 4) write_float(matrix + i, 99.0f);
        // No sight remembered from the case before: the queue tests afresh.
        write_u16(model_instance + ModelInstance::flags, 0);
        write_u32(D + B::model, c.model ? model_instance : 0);
        put(D + B::position, c.at);
        put(D + B::heading, {heading.x(), heading.y(), heading.z()});
        put(D + B::up, {up.x(), up.y(), up.z()});
        put(D + B::scale, {scale.x(), scale.y(), scale.z()});
        // An empty queue. Afterwards the root is either this 0 or the shot's own node, whose next
        // link must then be 0 as it is alone.
        write_u32(view + view_record::root, 0);
        send(h, task_msg_draw, context);
        EXPECT_EQ(read_u32(view + view_record::root), c.queued ? node : 0u);
        if (c.queued) {
            EXPECT_EQ(read_u32(node + ModelNode::next), 0u);
        }
        if (!c.model) {
            EXPECT_EQ(read_float(matrix), 99.0f) << "nothing placed";
            end(h);
            continue;
        }
        Eigen::Matrix3d want;
        // The columns are side, up and heading, each multiplied by its own scale factor.
        want.col(0) = up.cross(heading) * scale.x();
        want.col(1) = up * scale.y();
        want.col(2) = heading * scale.z();
        for (std::uint32_t r = 0; r < 3; ++r) {
            for (std::uint32_t col = 0; col < 3; ++col)
                EXPECT_NEAR(read_float(matrix + mtx43::rotation(r, col)), want(r, col), 1e-5) << r << "," << col;
        }
        const V t{read_float(matrix + mtx43::translation(0)), read_float(matrix + mtx43::translation(1)),
                  read_float(matrix + mtx43::translation(2))};
        // The position is stored as a float, so the wanted value is narrowed the same way and can
        // then be compared exactly.
        EXPECT_EQ(t.x, static_cast<double>(static_cast<float>(c.at.x)));
        EXPECT_EQ(t.y, static_cast<double>(static_cast<float>(c.at.y)));
        EXPECT_EQ(t.z, static_cast<double>(static_cast<float>(c.at.z)));
        end(h);
    }
}

}  // namespace

namespace {

using namespace shots_test;

class HomingBadInput : public Homing {};

// Requests from the overlays and mods: a launch frame or a model-name entry
// outside RDRAM stops with one line naming the handler, never a host fault.
TEST_F(HomingBadInput, ALaunchFrameOrNameEntryOutsideRdramStopsNamingTheHandler) {
    // In this style the child process runs the test again from its start instead of continuing
    // from a fork, so the set-up is carried out afresh there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        std::uint32_t frame, code;
    };
    // Each case spoils one thing. The first has a usable type and a frame outside RDRAM. The
    // second has a good frame, but the name table takes 4 bytes per type, so 4 x 0x00200000 =
    // 0x00800000 puts the entry 8 MB past the table's start.
    for (const Case& c : {Case{0x7F000000u, 10}, Case{firing, 0x00200000u}}) {
        SCOPED_TRACE(c.code);
        // The writes belong inside the statement because they must happen in the child that stops.
        // Output is sent to stderr since that is where the pattern is looked for, and exit code 1
        // tells an orderly stop from a crash by signal.
        EXPECT_EXIT(
            {
                vantor::testing::send_stdout_to_stderr();
                put(firing + FiringFrame::forward, {0, 0, 1});
                write_u32(args + SpawnArgs::frame, c.frame);
                write_u32(args + SpawnArgs::type_code, c.code);
                call_v0(func_800373BC, {third_spawn_handler, args, 2, 35});
            },
            ::testing::ExitedWithCode(1), "\\[aesk\\] func_80057208: ");
    }
}

// A type outside 10, 11, 13 and 14 takes the plain paths: it flies, sweeps
// and explodes on the ground like a type 10.
TEST_F(HomingBadInput, AnUnknownTypeFliesAndExplodesOnThePlainPaths) {
    // The heading falls 0.6 x 100 = 60 per second, so the ground 50 below is reached in under a
    // second. The loop allows 20 x 0.1 = 2 seconds, still short of the fall time of 3, so the shot
    // meets the ground in plain flight.
    set_ground(50.0f);
    put(firing + FiringFrame::position, {0, 0, 0});
    put(firing + FiringFrame::forward, {0, 0.6, 0.8});
    put(firing + FiringFrame::up, {0, 0.8, -0.6});
    write_u32(args + SpawnArgs::frame, firing);
    write_float(args + SpawnArgs::speed, 100.0f);
    write_u32(args + SpawnArgs::type_code, 9);
    const std::uint32_t h = call_v0(func_800373BC, {third_spawn_handler, args, 2, 35});
    ASSERT_NE(h, no_task);
    EXPECT_EQ(read_u16(data_of(h) + B::type_code), 9u);
    EXPECT_TRUE(listed(list_head(ObjectListHeads::other_shots), h));
    // The alive check ends the loop as soon as the shot has exploded, so no step goes to an ended
    // task.
    for (int i = 0; i < 20 && alive(h); ++i) step(h, 0.1f);
    EXPECT_FALSE(alive(h));
    EXPECT_EQ(traced("func_80056438"), 1u);
}

}  // namespace

namespace {

// In flight the ground light follows the shot; the player's type-13 shot in
// the player's mode 8 gets the other colours and flags, and its own trail
// colours.
TEST_F(Homing, TheGroundLightFollowsAndThePlayersModeEightChangesIt) {
    const std::uint32_t h = fire(13, player, {0, 0, 0}, 10.0f);
    ASSERT_EQ(lights.size(), 1u) << "only the creation for mode 0";
    // Cleared so that the one message counted next is the one sent by the step.
    lights.clear();
    step(h, 0.1f);
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_EQ(lights[0].message, LightTaskData::parameters_message);
    const auto& p = lights[0].bytes;
    // Read after the step: the light has to be given the place the shot has moved to, not the one
    // it left.
    const V at = vec(data_of(h) + B::position);
    EXPECT_EQ(float_of(p, 2), static_cast<float>(at.z));
    // In flight the radius is 30, no longer the 40 the light was created with.
    EXPECT_EQ(float_of(p, L::radius / 4), 30.0f);
    EXPECT_EQ((p[L::flags] << 8) | p[L::flags + 1], int(L::has_place));

    // The mode is set before firing, because the change is made during creation: a second message
    // follows the one that creates the light.
    write_u32(ObjectStateRecord::address + ObjectStateRecord::lookup_value, 8);
    lights.clear();
    const std::uint32_t special = fire(13, player);
    ASSERT_EQ(lights.size(), 2u);
    EXPECT_EQ(lights[1].message, LightTaskData::parameters_message);
    const auto& q = lights[1].bytes;
    // The plain colours for type 13 would run from 3 x 13 + 1 = 40 to 56, so 48 to 64 shows that
    // the special range was taken.
    EXPECT_EQ(q[L::first], 48u);
    EXPECT_EQ(q[L::end], 64u);
    EXPECT_EQ((q[L::flags] << 8) | q[L::flags + 1], 0x102);
    // Another shooter's type 13, or the player's type 10, keeps the plain light.
    lights.clear();
    fire(13, create(20));
    fire(10, player);
    // Two shots with one creation message each. A second message from either would mean that the
    // mode alone, without both the player and type 13, was enough.
    EXPECT_EQ(lights.size(), 2u);
    (void)special;
}

}  // namespace

namespace {

// The trail: width 0.03, twelve points, its colours by type from the
// effect colour table (the player's mode-8 type 13 its own), bytes 0 and 1.
TEST_F(Homing, TheTrailTakesItsColoursByType) {
    constexpr std::uint32_t table = 0x80700000u;
    write_u32(ParticleGlobals::effect_colour_table, table);
    struct Case {
        std::uint32_t type;
        bool special;
        // Offset from the start of the colour table, in steps of 32. Types 10 and 14 share one
        // set.
        std::uint32_t colours;
    };
    for (const Case& c : {Case{10, false, 320}, Case{14, false, 320}, Case{11, false, 352}, Case{13, false, 384},
                          Case{13, true, 416}}) {
        SCOPED_TRACE(c.type);
        // Written for every case, also as 0, so the mode of one case does not carry over into the
        // next.
        write_u32(ObjectStateRecord::address + ObjectStateRecord::lookup_value, c.special ? 8 : 0);
        trails.clear();
        const std::uint32_t h = fire(c.type, player);
        ASSERT_EQ(trails.size(), 1u);
        const auto& t = trails[0];
        // Joins four guest bytes, high byte first, into a word, since the request was copied as
        // raw bytes.
        const auto word = [&](std::uint32_t at) {
            return (std::uint32_t(t[at]) << 24) | (std::uint32_t(t[at + 1]) << 16) | (std::uint32_t(t[at + 2]) << 8) | t[at + 3];
        };
        // The request starts with the handle of the shot the trail belongs to, followed by the
        // number of points.
        EXPECT_EQ((t[0] << 8) | t[1], int(h));
        EXPECT_EQ((t[2] << 8) | t[3], 12);
        EXPECT_EQ(std::bit_cast<float>(word(AttachedEffectArgs::width)), 0.03f);
        EXPECT_EQ(word(AttachedEffectArgs::word_b), table + c.colours);
        EXPECT_EQ(t[AttachedEffectArgs::byte_a], 0u);
        EXPECT_EQ(t[AttachedEffectArgs::byte_b], 1u);
        EXPECT_NE(read_u16(data_of(h) + B::trail), no_task);
    }
}

}  // namespace
