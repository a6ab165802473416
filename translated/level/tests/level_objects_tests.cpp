// The plain placed objects' task: its instance's matrix against GLM, the
// largest scale's flag and radius, the range count that ends it on the 21st
// step out and files its record back, a missing model, drawing, the
// cutscene's replacement name and the messages it ignores.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>
#include <vector>

// GLM's rotate is among its extensions' helpers.
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "level/tests/level_fixture.h"
#include "records/effect_tasks.h"

using namespace level_test;

namespace {


// Places one level record by hand, lets the spawner make its task, and reads the results out of
// the task's data, its model instance and the grid. Within run, begin comes first, since it builds
// the world and places a default record; a test may then call place again, but before spawn, which
// is when the record is turned into a task. From there move_centre decides whether the object is
// in range, step drives the task through its handle, and message calls the handler directly on the
// task record. The last test uses a record of a loaded level and the game's own sweep instead.
constexpr std::uint32_t view = CameraViewRecord::at(0) + CameraViewRecord::scene;
constexpr std::uint32_t draw_context = 0x80558A00u;

class Objects : public LevelTest {
protected:
    // A kind in the spawner's range with no handler of its own: the plain objects'.
    static constexpr std::uint32_t plain_kind = 17;
    // The hand-written record lies at a fixed address outside the level file, and in_grid looks
    // for exactly this address.
    static constexpr std::uint32_t R = 0x80558600u;
    static constexpr std::uint32_t model_text = 0x80558700u;
    // The expected radius is this times the largest scale, so a scale of 3 gives 4.5. The products
    // used are exact in a float and can be compared for equality.
    static constexpr float model_radius = 1.5f;

    static constexpr std::uint32_t sprites = 0x80558A80u, glow_stack = 0x80558AC0u, glow_records = 0x80558C80u;

    // The base set-up runs first, as the writes here go into the memory it prepares. The sprite
    // list's head starts at 0, so a light linked by drawing shows up as an address there.
    void SetUp() override {
        LevelTest::SetUp();
        assets_test::set_up_view(rdram, view);
        write_u32(draw_context, view);
        write_u32(draw_context + ViewDrawContext::point_sprites, sprites);
        write_u32(sprites + ModelMesh::geometry, 0);
    }

    // The object's glow node as one light of type 1 whose position is kept
    // in slot 1 (ahead of the view, facing it), the pool's other slot free;
    // the type fully bright and blinking at 64 a time unit.
    void plant_light(std::uint32_t data) {
        const std::uint32_t n = data + LevelObjectTaskData::attachments;
        // Spawning leaves 255 in the node's first byte for a model without lights, so this has to
        // run after spawn, and the whole node is cleared before its fields are set.
        for (std::uint32_t b = 0; b < GlowNode::size; ++b) write_u8(n + b, 0);
        write_u8(n + GlowNode::type, 1);
        write_u8(n + GlowNode::slot, 1);
        // One free slot, and the stack's only entry is 2, so slot 1 counts as taken. When the
        // light gives it back the count goes from 1 to 2.
        write_u8(EffectSceneData::free_slots, 1);
        write_u32(EffectSceneData::slot_stack, glow_stack);
        write_u8(glow_stack, 2);
        write_u32(EffectSceneData::slot_records, glow_records);
        const std::uint32_t r = glow_records + EffectSceneData::slot_size;
        for (std::uint32_t w = 0; w < EffectSceneData::slot_size; w += 4) write_u32(r + w, 0);
        // Slot 1's position comes first in its record and its facing 12 bytes on; both writes set
        // the z of a vector that is otherwise 0.
        write_float(r + 8, 50.0f);
        write_float(r + 12 + 8, -1.0f);
        // Entries for type 1: colours are 4 bytes apart and blink rates 8, hence the different
        // offsets.
        write_u32(GlowLightData::colours + 4, 0xFFFFFFFFu);
        write_u16(GlowLightData::blink_rates + 8, 64);
        write_float(GlowLightData::range_first, 1.0f);
        write_float(GlowLightData::ceiling, 1.0f);
        write_float(GlowLightData::two31, 2147483648.0f);
        write_float(GlowLightData::position_scale, 1.0f);
    }

    // The world with the level "empty" loaded and the model file's radius
    // of "abc" set; the record placed at p with angles a and scales s.
    void begin() {
        start_level_world();
        load_level("empty");
        write_float(record_of("abc") + ModelRecord::radius_scale, model_radius);
        write_u16(DrawGroupCounts::even, 0);
        write_u16(DrawGroupCounts::odd, 0);
        write_u32(game_frame_counter, 0);
        place("abc", {0, 0, 100}, {0, 0, 0}, {1, 1, 1});
        write_u32(mission_flags, mission_flag_activation_point);
        // The centre sits on the object placed at z = 100, so the first step that spawning runs is
        // in range.
        move_centre(0, 100);
    }
    // Only the text at model_text changes with the model; the record keeps pointing there. Calling
    // this after spawn would overwrite the name under a live task.
    void place(const char* model, glm::vec3 p, glm::vec3 a, glm::vec3 s) {
        write_cstring(model_text, model);
        write_u16(R + LevelRecord::kind, plain_kind);
        write_u16(R + LevelRecord::task, 0xFFFF);
        const float v[9] = {p.x, p.y, p.z, a.x, a.y, a.z, s.x, s.y, s.z};
        // Position, angles and scales are nine floats in a row, so a single loop fills them: v[5],
        // the angle about z, goes 20 bytes past the position.
        for (std::uint32_t i = 0; i < 9; ++i) write_float(R + LevelRecord::position + 4 * i, v[i]);
        write_u32(R + LevelObjectRecord::flags, 0);
        write_u32(R + LevelObjectRecord::model_name, model_text);
    }
    void move_centre(float x, float z) {
        write_float(ActivationPoint::address + ActivationPoint::x, x);
        write_float(ActivationPoint::address + ActivationPoint::y, 0.0f);
        write_float(ActivationPoint::address + ActivationPoint::z, z);
    }
    // The record's task as the spawner makes it, first step and all; its task record.
    std::uint32_t spawn() {
        // Gives 0 when the spawner answers no_task, so callers check for 0 before they read
        // through the result.
        const std::uint32_t handle = call_v0(func_80059DD4, {R});
        return handle == no_task ? 0 : task_record(handle);
    }
    std::uint32_t task_record(std::uint32_t handle) const {
        // A handle is an index into the slot table, and the slot holds the address of the task's
        // record.
        return read_u32(read_u32(GameTaskGlobals::slot_table) + GameTaskSlot::size * handle + GameTaskSlot::record);
    }
    std::uint32_t message(std::uint32_t task, std::uint32_t m, std::uint32_t argument) {
        // Bypasses the task system and returns the handler's own answer, which step does not.
        return call_v0(func_8003EB30, {task, m, argument});
    }
    void step(std::uint32_t handle) { call_v0(func_80035CAC, {handle, task_msg_step, step_time}); }
    // Searches the lists of all cells, so it does not depend on which cell the record should be
    // in.
    bool in_grid() const {
        for (const auto& c : filed()) {
            for (std::uint32_t r : c) {
                if (r == R) return true;
            }
        }
        return false;
    }
};

TEST_F(Objects, TheInstanceMatrixIsRotationsThenScaleThenTranslation) {
    // The fixed seed gives the same 40 placements on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> angle(-360.0f, 360.0f), scale(0.25f, 3.0f), where(-500.0f, 500.0f);
    struct Result {
        glm::vec3 p, a, s;
        float m[12];
    };
    std::vector<Result> results;
    run([&] {
        begin();
        for (int i = 0; i < 40; ++i) {
            Result r{{where(rng), where(rng), where(rng)}, {angle(rng), angle(rng), angle(rng)}, {scale(rng), scale(rng), scale(rng)}, {}};
            place("abc", r.p, r.a, r.s);
            const std::uint32_t task = spawn();
            // A failed assertion here leaves only the lambda, not the test; the count of results
            // after run then stops the test.
            ASSERT_NE(task, 0u);
            const std::uint32_t instance = read_u32(read_u32(task + GameTaskRecord::data) + LevelObjectTaskData::instance);
            ASSERT_NE(instance, 0u);
            // Twelve floats: the three rows of rotation and scale, then the translation at index
            // 9.
            for (std::uint32_t k = 0; k < 12; ++k) r.m[k] = read_float(instance + ModelInstance::part(0) + ModelNode::matrix + 4 * k);
            results.push_back(r);
            call_v0(func_80036144, {read_u16(task + GameTaskRecord::own)});
        }
    });
    ASSERT_EQ(results.size(), 40u);
    // The record's angles are in degrees while GLM takes radians. The expected matrix is worked
    // out in doubles, so the tolerance is left for the game's single precision.
    const double radians = M_PI / 180.0;
    for (const Result& r : results) {
        // Each step applies its transform before the matrix so far (the game's
        // row i, column j is element (i, j)): rotation about x, then y, then
        // z, then the scale; the translation row is the position.
        const glm::dmat3 rx(glm::rotate(glm::dmat4(1.0), r.a.x * radians, {1, 0, 0}));
        const glm::dmat3 ry(glm::rotate(glm::dmat4(1.0), r.a.y * radians, {0, 1, 0}));
        const glm::dmat3 rz(glm::rotate(glm::dmat4(1.0), r.a.z * radians, {0, 0, 1}));
        // GLM applies the rightmost factor first, so this product reads backwards: x, y, z, then
        // the scale. Changing the order changes the result for nearly any set of angles.
        const glm::dmat3 expected = glm::dmat3(glm::scale(glm::dmat4(1.0), glm::dvec3(r.s))) * rz * ry * rx;
        for (int i = 0; i < 3; ++i) {
            // GLM indexes the column first, so expected[j][i] is row i, column j: r.m[5] is
            // compared with column 2, row 1.
            for (int j = 0; j < 3; ++j) EXPECT_NEAR(r.m[3 * i + j], expected[j][i], 6e-5) << i << j;
            EXPECT_EQ(r.m[9 + i], r.p[i]) << "translation " << i;
        }
    }
}

// The flag holds the bits expected for the largest axis, where 0 stands for x, and largest is the
// factor on the model's radius.
struct ScaleCase {
    const char* name;
    glm::vec3 s;
    std::uint32_t flag;
    float largest;
};
// GoogleTest finds this overload by the argument's type and prints the case's name instead of its
// raw bytes.
void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

class Scales : public Objects, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(Scales, TheLargestScaleGivesTheFlagAndTheRadius) {
    const ScaleCase& c = GetParam();
    std::uint32_t flags = 0, task = 0, data = 0, instance = 0, object = 0, own_instance = 0;
    float radius = 0;
    run([&] {
        begin();
        place("abc", {1, 2, 3}, {0, 0, 0}, c.s);
        task = spawn();
        ASSERT_NE(task, 0u);
        data = read_u32(task + GameTaskRecord::data);
        instance = read_u32(data + LevelObjectTaskData::instance);
        flags = read_u16(instance + ModelInstance::flags);
        radius = read_float(data + LevelObjectTaskData::radius);
        object = read_u32(task + GameTaskRecord::object);
        own_instance = read_u32(task + GameTaskRecord::instance);
    });
    // Masks out the two axis bits, as the instance's flags hold others too, such as the one
    // checked next.
    EXPECT_EQ(flags & (ModelInstance::largest_scale_y | ModelInstance::largest_scale_z), c.flag);
    EXPECT_NE(flags & ModelInstance::keeps_slot, 0u);
    EXPECT_EQ(radius, c.largest * model_radius);
    // The task's object pointer leads into its own data, at the position, and not to the level
    // record.
    EXPECT_EQ(object, data + LevelObjectTaskData::position);
    EXPECT_EQ(own_instance, instance);
    EXPECT_EQ(read_u32(data + LevelObjectTaskData::record), R);
    EXPECT_EQ(read_u32(data + LevelObjectTaskData::out_of_range), 0u);
    EXPECT_EQ(read_float(data + LevelObjectTaskData::position + 8), 3.0f);
    EXPECT_EQ(read_u8(data + LevelObjectTaskData::attachments), 255u) << "built: the groups of \"abc\" give no lights";
}

// The ties fix the order of preference: x wins whenever it shares the largest value, and z wins
// over y, so {1, 2, 2} expects the z flag and {2, 2, 1} none.
INSTANTIATE_TEST_SUITE_P(
    Triples, Scales,
    ::testing::Values(ScaleCase{"equal", {1, 1, 1}, 0, 1}, ScaleCase{"y_and_z_tie", {1, 2, 2}, ModelInstance::largest_scale_z, 2},
                      ScaleCase{"y", {1, 2, 1}, ModelInstance::largest_scale_y, 2}, ScaleCase{"x_and_y_tie", {2, 2, 1}, 0, 2},
                      ScaleCase{"x_and_z_tie", {2, 1, 2}, 0, 2}, ScaleCase{"z", {1, 1, 3}, ModelInstance::largest_scale_z, 3}));

TEST_F(Objects, TheTwentyFirstConsecutiveStepOutOfRangeEndsTheTaskAndFilesTheRecord) {
    std::vector<std::uint32_t> counts;
    // Both start as the opposite of what is expected, so the checks cannot pass unless run has set
    // them.
    bool filed_while_alive = true, filed_after = false;
    std::uint32_t own_after = 0, task = 0;
    std::size_t freed = 0;
    run([&] {
        begin();
        task = spawn();
        ASSERT_NE(task, 0u);
        // Kept from the start because the task's own field reads no_task once it has ended.
        const std::uint32_t handle = read_u16(task + GameTaskRecord::own);
        const std::uint32_t data = read_u32(task + GameTaskRecord::data);
        plant_light(data);
        // Moves the centre, not the object: far puts it 4900 units away along z. The counter is
        // noted after each step.
        auto walk = [&](int n, bool near) {
            move_centre(0, near ? 100.0f : 5000.0f);
            for (int i = 0; i < n; ++i) {
                step(handle);
                counts.push_back(read_u32(data + LevelObjectTaskData::out_of_range));
            }
        };
        walk(20, false);
        // One step in range sets the counter back to 0, so the 20 steps out before it do not add
        // to the 20 after it: the task outlives 40 steps out in all and ends on the 21st in a row.
        walk(1, true);
        walk(20, false);
        filed_while_alive = in_grid();
        EXPECT_EQ(read_u8(EffectSceneData::free_slots), 1u) << "still alive: the light keeps its slot";
        walk(1, false);
        own_after = read_u16(task + GameTaskRecord::own);
        filed_after = in_grid();
        freed = read_u8(EffectSceneData::free_slots) - 1;
    });
    // 20 + 1 + 20 + 1 steps. The last count is read after the task has ended, and no check uses
    // its value.
    ASSERT_EQ(counts.size(), 42u);
    EXPECT_EQ(counts[19], 20u);
    EXPECT_EQ(counts[20], 0u);
    EXPECT_EQ(counts[40], 20u);
    EXPECT_FALSE(filed_while_alive);
    EXPECT_TRUE(filed_after);
    EXPECT_EQ(own_after, no_task);
    EXPECT_EQ(freed, 1u) << "the light's slot went back";
}

TEST_F(Objects, AMissingModelEndsTheTaskAtOnceAndIsNotFiledBack) {
    std::uint32_t free_before = 0, free_after = 0, live = 0, live_before = 0;
    run([&] {
        begin();
        place("nothing", {0, 0, 100}, {0, 0, 0}, {1, 1, 1});
        // Taken after the world is loaded, so the comparison covers just the nodes used by the
        // failed create.
        free_before = free_nodes();
        live_before = read_u32(GameTaskGlobals::free_record_top);
        // The create answers 0 and ends the task; its end message, with no
        // instance, files nothing back.
        call_v0(func_800373BC, {0x8003EB30u, R, 0, 10});
        live = read_u32(GameTaskGlobals::free_record_top);
        free_after = free_nodes();
    });
    // The top of the free records is back where it was, which shows that the record taken for the
    // task was returned.
    EXPECT_EQ(live, live_before) << "the task's record is free again";
    EXPECT_FALSE(in_grid());
    EXPECT_EQ(free_after, free_before);
}

TEST_F(Objects, MessageFiveMarksItsHalfAndOtherMessagesDoNothing) {
    constexpr std::uint32_t hit = 0x80558B00u;
    std::vector<std::uint32_t> results;
    std::vector<std::uint32_t> halves;
    run([&] {
        begin();
        const std::uint32_t task = spawn();
        ASSERT_NE(task, 0u);
        write_u16(hit, 0x1234);
        write_u16(hit + 2, 0x5678);
        results.push_back(message(task, task_msg_hit, hit));
        halves.push_back(read_u16(hit));
        halves.push_back(read_u16(hit + 2));
        // A second hit on the half already marked leaves it at 0xFFFF and is answered with 1
        // again.
        results.push_back(message(task, task_msg_hit, hit));
        halves.push_back(read_u16(hit));
        stand_ins.clear();
        // The log is emptied and the data copied after the hits, so both checks below cover the
        // ignored messages alone.
        const Bytes data_before = read_bytes(read_u32(task + GameTaskRecord::data), 128);
        // 0x10005 has 5 in its low half, so a handler comparing only 16 bits would take it for a
        // hit.
        for (std::uint32_t m : {0u, 6u, 7u, 0x1000u, 0x10005u}) results.push_back(message(task, m, hit));
        EXPECT_EQ(read_bytes(read_u32(task + GameTaskRecord::data), 128), data_before);
        EXPECT_TRUE(stand_ins.log().empty());
    });
    EXPECT_EQ(results, (std::vector<std::uint32_t>{1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(halves, (std::vector<std::uint32_t>{0xFFFF, 0x5678, 0xFFFF}));
}

TEST_F(Objects, DrawingQueuesTheVisibleInstanceAndItsLights) {
    std::vector<std::uint32_t> linked;
    std::uint32_t light = 0, before = 0, after = 0;
    run([&] {
        begin();
        const std::uint32_t task = spawn();
        ASSERT_NE(task, 0u);
        const std::uint32_t data = read_u32(task + GameTaskRecord::data);
        plant_light(data);
        light = data + LevelObjectTaskData::attachments;
        EXPECT_EQ(message(task, task_msg_draw, draw_context), 1u);
        linked.push_back(read_u32(sprites + ModelMesh::geometry));
        // Behind the view, in the next frame: not drawn, no lights.
        write_u32(sprites + ModelMesh::geometry, 0);
        // The task's data is moved and the level record left alone, since drawing goes by the
        // position in the data. The list head was cleared first, so the earlier link cannot be
        // mistaken for a new one.
        write_float(data + LevelObjectTaskData::position + 8, -100.0f);
        write_u32(game_frame_counter, 1);
        EXPECT_EQ(message(task, task_msg_draw, draw_context), 1u);
        linked.push_back(read_u32(sprites + ModelMesh::geometry));
        // A step advances the light by the step's time.
        before = read_u16(light + GlowNode::phase);
        message(task, task_msg_step, step_time);
        after = read_u16(light + GlowNode::phase);
    });
    EXPECT_EQ(linked, (std::vector<std::uint32_t>{light + GlowNode::sprite, 0}));
    // The phase rises by the blink rate of 64 that plant_light gave the type, times one time unit.
    EXPECT_EQ(after - before, 64u) << "one time unit at the type's rate";
}

TEST_F(Objects, OnlyACutsceneOfOneTakesTheReplacementName) {
    constexpr std::uint32_t replacement = 0x80558C00u;
    std::vector<std::uint32_t> models;
    std::vector<std::size_t> asked;
    run([&] {
        begin();
        write_cstring(replacement, "cab");
        replacement_name = replacement;
        for (std::uint32_t active : {0u, 1u, 2u}) {
            cutscene(active != 0);
            // Written after the helper, which knows only on and off, so that the value 2 reaches
            // the game as 2.
            write_u8(game_cutscene_active, active);
            // Cleared in each round, so the counts are per spawn: 0, 1 and 0 calls for the name.
            stand_ins.clear();
            const std::uint32_t task = spawn();
            ASSERT_NE(task, 0u);
            const std::uint32_t instance = read_u32(read_u32(task + GameTaskRecord::data) + LevelObjectTaskData::instance);
            models.push_back(read_u32(instance + ModelInstance::model));
            asked.push_back(count("ovl2_func_8009B818"));
        }
        // The two reference records go in behind the three spawned models, at indexes 3 and 4, for
        // the comparisons below.
        models.push_back(record_of("abc"));
        models.push_back(record_of("cab"));
    });
    ASSERT_EQ(models.size(), 5u);
    EXPECT_EQ(models[0], models[3]);
    EXPECT_EQ(models[1], models[4]);
    EXPECT_EQ(models[2], models[3]);
    EXPECT_EQ(asked, (std::vector<std::size_t>{0, 1, 0}));
}

}  // namespace

namespace {

// Takes a level's own record the whole way round: filed by the load, taken out by the sweep that
// spawns it, filed again when its task ends out of range, and spawned once more when the centre
// returns.
TEST_F(Objects, ASweptRecordLivesEndsOutOfRangeAndComesBack) {
    // The plain objects' task the spawner made for the tower, after each sweep.
    struct Made {
        std::uint32_t handler = 0, flags = 0, priority = 0, own = 0, record = 0;
    };
    std::vector<Made> made;
    bool filed_at_load = false, filed_while_live = true, filed_after_end = false, filed_after_return = true;
    std::uint32_t handle = no_task, handle_again = no_task, tower_record = 0;
    run([&] {
        start_level_world();
        load_level("full");
        const std::uint32_t tower = record(level(), 0, 0);
        write_cstring(model_text, "abc");
        write_u32(tower + LevelObjectRecord::model_name, model_text);
        // The same search as in_grid, but for the tower's address in the loaded level.
        auto tower_filed = [&] {
            for (const auto& c : filed()) {
                for (std::uint32_t r : c) {
                    if (r == tower) return true;
                }
            }
            return false;
        };
        filed_at_load = tower_filed();
        // The duplicate and the group near it are no plain models: out of the
        // level; the waiting record's condition stays unmet.
        write_u16(record(level(), 0, 3) + LevelRecord::kind, LevelObjectRecord::removed);
        write_u32(record(level(), 0, 1) + LevelObjectRecord::byte_condition, 1);
        write_u8(MissionVariables::bytes, 0);
        write_u16(record(level(), 7, 0) + LevelRecord::kind, LevelObjectRecord::removed);
        // The tower becomes a plain model: a kind without a handler of its own.
        write_u16(tower + LevelRecord::kind, plain_kind);
        write_u32(mission_flags, mission_flag_activation_point);
        move_centre(100.0f, 200.0f);
        call(func_8003F1D0);
        // Copies the fields at once, reaching the task through the handle stored in the tower's
        // record, because that handle and task are replaced by the second sweep.
        auto made_for_tower = [&] {
            const std::uint32_t task = task_record(read_u16(tower + LevelRecord::task));
            made.push_back({read_u32(task + GameTaskRecord::handler), read_u16(task + GameTaskRecord::flags),
                            read_u8(task + GameTaskRecord::priority), read_u16(task + GameTaskRecord::own),
                            read_u32(read_u32(task + GameTaskRecord::data) + LevelObjectTaskData::record)});
        };
        handle = read_u16(tower + LevelRecord::task);
        made_for_tower();
        filed_while_live = tower_filed();
        move_centre(5000.0f, 5000.0f);
        // The spawner's first step was in range: 21 steps out from here end it.
        for (int i = 0; i < 21; ++i) step(handle);
        filed_after_end = tower_filed();
        move_centre(100.0f, 200.0f);
        call(func_8003F1D0);
        handle_again = read_u16(tower + LevelRecord::task);
        made_for_tower();
        filed_after_return = tower_filed();
        tower_record = tower;
    });
    EXPECT_TRUE(filed_at_load);
    EXPECT_NE(handle, no_task);
    EXPECT_FALSE(filed_while_live);
    EXPECT_TRUE(filed_after_end);
    EXPECT_NE(handle_again, no_task);
    EXPECT_FALSE(filed_after_return);
    ASSERT_EQ(made.size(), 2u);
    // Each task is compared with the handle read after its own sweep; whether the two handles are
    // equal is left open.
    EXPECT_EQ(made[1].own, handle_again);
    EXPECT_EQ(made[0].own, handle) << "the handle the spawner stored names the live task";
    for (const Made& m : made) {
        // The address of the function that message calls directly, so the sweep gives the tower
        // the same handler the other tests exercise.
        EXPECT_EQ(m.handler, 0x8003EB30u);
        EXPECT_EQ(m.flags, task_flag_small_data);
        EXPECT_EQ(m.priority, 40u);
        EXPECT_EQ(m.record, tower_record);
    }
}

}  // namespace
