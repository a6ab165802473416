// The effect task on the game's task system: created for a target task
// whose record holds a model instance, it fills its record, gives the
// instance the effect's distance table and joins the effect list; drawn, it
// updates the effect with the target's speed and view 0's camera; ended, it
// frees both copies. Models, meshes and polygon lists outside RDRAM stop
// with a line naming the routine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "aesk_testing/translated/bind_main_segment.h"
#include "aesk_testing/translated/heap_probe.h"
#include "aesk_testing/translated/task_fixture.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "assets/tests/assets_shine_fixture.h"
#include "heap/heap.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "tasks/tasks.h"

using namespace shine_test;

namespace {

// The same address as func_8004BA80: make_effect hands it to the task system as the handler, while
// draw and the message test call the routine directly.
constexpr std::uint32_t effect_handler = 0x8004BA80u;
// A model "skiff" (kind 0) built in RDRAM: its mesh-name list names mesh
// "fl_b" (a flicker mesh whose vertex 1 lies 30 above vertex 0) and
// "shine" (the reference cases' mesh).
constexpr std::uint32_t model_at = 0x80600000u;
// Entries are 12 bytes apart: a mesh address, then the name from +4. The second entry is therefore
// list_at + 12 and the closing one list_at + 24.
constexpr std::uint32_t list_at = 0x80600100u;
constexpr std::uint32_t flicker_mesh = 0x80600200u;
constexpr std::uint32_t flicker_vertices = 0x80600300u;
constexpr std::uint32_t shine_mesh_at = 0x80610000u;
constexpr std::uint32_t instance_at = 0x80620000u;
constexpr std::uint32_t object_at = 0x80620200u;
constexpr std::uint32_t camera_at = 0x80620400u;
constexpr std::uint32_t argument_at = 0x80620600u;

// The shared scene for the task tests. SetUp builds the model, instance, moving object and camera
// in RDRAM; make_target then creates the tasks an effect depends on, and make_effect creates the
// effect itself. make_effect needs make_target first, because it passes the target's handle.
class ShineTask : public translated::testing::TaskTest {
protected:
    void SetUp() override {
        TaskTest::SetUp();
        translated::testing::bind_main_segment();
        start_tasks();
        plant_shine_game_data(rdram);
        // Comes after plant_shine_game_data, because build_model writes its own first speed range
        // into the table of planted data.
        build_model();
    }

    void build_model() {
        // Clearing the whole record first makes each field that is not set below read as zero.
        for (std::uint32_t o = 0; o < ModelRecord::size; o += 4) write_u32(model_at + o, 0);
        write_cstring(model_at + ModelRecord::name, "skiff");
        write_u32(model_at + ModelRecord::mesh_names, list_at);
        write_u32(list_at, flicker_mesh);
        write_cstring(list_at + 4, "fl_b");
        write_u32(list_at + 12, shine_mesh_at);
        write_cstring(list_at + 16, "shine");
        // A zero mesh address in the third entry closes the list, so a lookup finds just the two
        // names above.
        write_u32(list_at + 24, 0);
        for (std::uint32_t o = 0; o < ModelMesh::size; o += 4) write_u32(flicker_mesh + o, 0);
        // Set here so that the creation test can see the effect clear it.
        write_u32(flicker_mesh + ModelMesh::flags, ModelMesh::keep_lists);
        write_u32(flicker_mesh + ModelMesh::vertices, flicker_vertices);
        // Twenty vertices of 8 bytes are 160 bytes, four vertices more than an effect's 128-byte
        // copy holds. Vertex 0 has z 10 and the others z 40, so the rise of 30 at vertex 1 passes
        // the limit of 16 and the flicker step lowers vertex 0 alone.
        for (std::uint32_t j = 0; j < 20; ++j) {
            write_u16(flicker_vertices + 8 * j, j);
            write_u16(flicker_vertices + 8 * j + 4, j == 0 ? 10 : 40);
        }
        // Kept for its coordinate-list addresses, one for each polygon, which the draw tests read.
        shine = build_case_mesh(Rdram{rdram}, shine_mesh_at);
        for (std::uint32_t o = 0; o < ModelInstance::part(1); o += 4) write_u32(instance_at + o, 0);
        write_u32(instance_at + ModelInstance::model, model_at);
        // The instance's matrix is twelve words at +0x28, copied as raw bits so that no float
        // conversion changes the reference values.
        for (int i = 0; i < 12; ++i) write_u32(instance_at + 0x28 + 4 * i, shine_matrices[1][i]);
        // A target moving at 150: t = 0.5 in the kind's range 100..200, n = 0.5 x 40 + 3.
        write_float(object_at + EffectTargetObject::velocity, 0.0f);
        // The velocity (0, 90, 120) has length sqrt(8100 + 14400) = 150.
        write_float(object_at + EffectTargetObject::velocity + 4, 90.0f);
        write_float(object_at + EffectTargetObject::velocity + 8, 120.0f);
        // The range written here runs from 0 to 300, so a speed of 150 gives t = (150 - 0) / (300
        // - 0) = 0.5 and n = 0.5 x 40 + 3 = 23.
        write_float(ModelShineData::speed_ranges, 0.0f);
        write_float(ModelShineData::speed_ranges + 4, 300.0f);
        // The draw message reaches the eye through this pointer, so the camera's translation below
        // has to hold the reference eye.
        write_u32(CameraViewRecord::address + CameraViewRecord::current_camera, camera_at);
        for (int c = 0; c < 3; ++c) write_u32(camera_at + CameraRecord::translation + 4 * c, shine_eyes[1][c]);
    }

    // The target: a task of the test handler whose record holds the
    // instance and the moving object; the effect list headed by another.
    void make_target() {
        target = create(5);
        write_u32(record_of(target) + GameTaskRecord::instance, instance_at);
        write_u32(record_of(target) + GameTaskRecord::object, object_at);
        anchor = create(7);
        // The anchor makes the effect list non-empty before any effect exists, so an effect joins
        // a list that already has an entry. The returned head is stored as a halfword.
        const std::uint32_t head = call_v0(func_80037558, {0, anchor});
        write_u16(ObjectListHeads::at(ModelShineData::effect_list), head);
    }
    std::uint32_t make_effect() {
        // The creation argument is passed by address: a halfword in RDRAM holding the target's
        // handle.
        write_u16(argument_at, target);
        return call_v0(func_800373BC, {effect_handler, argument_at, task_flag_small_data, 3});
    }
    // Goes from the task's record to the effect record it points to. It needs a live task, since
    // the record address of an ended one reads 0.
    std::uint32_t data_of(std::uint32_t h) const { return read_u32(record_of(h) + GameTaskRecord::data); }
    // Calls the handler without the task system in between, so that its answer in v0 can be
    // checked.
    std::uint32_t draw(std::uint32_t h) { return call_v0(func_8004BA80, {record_of(h), task_msg_draw, 0}); }

    CaseMesh shine;
    std::uint32_t target = none, anchor = none;
};

TEST_F(ShineTask, CreationFillsTheRecordAndJoinsTheEffectList) {
    make_target();
    const std::uint32_t e = make_effect();
    ASSERT_NE(e, none);
    const std::uint32_t R = data_of(e);
    ASSERT_NE(R, 0u);
    EXPECT_EQ(read_u16(R + ModelEffectRecord::target), target);
    EXPECT_EQ(read_u16(R + ModelEffectRecord::kind), 0u);
    EXPECT_EQ(read_u32(R + ModelEffectRecord::instance), instance_at);
    // The effect record keeps the address of the list entry, not of the mesh: "fl_b" is the first
    // entry and "shine" the second, 12 bytes on.
    EXPECT_EQ(read_u32(R + ModelEffectRecord::flicker_b), list_at);
    EXPECT_EQ(read_u32(R + ModelEffectRecord::shine_mesh), list_at + 12);
    // The list has no mesh for this field, so it stays 0.
    EXPECT_EQ(read_u32(R + ModelEffectRecord::flicker_a), 0u);
    EXPECT_EQ(read_u32(instance_at + ModelInstance::lod_distances), ModelShineData::effect_lod_distances);
    // The head is read after the creation, because joining the list may change it.
    const std::vector<std::uint32_t> listed = tasks_along(read_u16(ObjectListHeads::at(ModelShineData::effect_list)));
    EXPECT_NE(std::find(listed.begin(), listed.end(), e), listed.end()) << "a second entry in the effect list";
    EXPECT_EQ(read_u32(flicker_mesh + ModelMesh::flags) & ModelMesh::keep_lists, 0u);
}

TEST_F(ShineTask, ATargetWithoutAnInstanceEndsTheEffectTask) {
    make_target();
    end(make_effect());  // the data-block page stays from the first small task on
    // The instance is taken away only after the warm-up effect above, which needed it to run
    // through a full creation.
    write_u32(record_of(target) + GameTaskRecord::instance, 0);
    // The warm-up effect wrote its distance table here. Without this reset the last check could
    // not tell that old value from a new write.
    write_u32(instance_at + ModelInstance::lod_distances, 0);
    const translated::testing::HeapUse before = translated::testing::heap_use(rdram);
    const std::uint32_t e = make_effect();
    // Creation may answer with no task or with the handle of a task that has already ended; both
    // are accepted as long as no record remains.
    if (e != none) {
        EXPECT_EQ(record_of(e), 0u) << "the task has ended itself";
    }
    EXPECT_EQ(translated::testing::heap_use(rdram), before);
    EXPECT_EQ(read_u32(instance_at + ModelInstance::lod_distances), 0u);
}

// View 0's camera is the eye and the target's velocity the speed: the
// shine mesh follows the camera, and mesh 'b' (an even frame) flickers
// with n = 23.
TEST_F(ShineTask, TheDrawMessageUsesTheTargetsSpeedAndTheViewsCamera) {
    make_target();
    const std::uint32_t e = make_effect();
    ASSERT_NE(e, none);
    write_u32(game_frame_counter, 2);
    const std::uint32_t seed = 0xBEEF01u;
    // Seeded right before the draw message, so that the first random number the effect takes is
    // the one replayed below.
    write_u32(random_seed, seed);
    EXPECT_EQ(draw(e), 1u);
    const std::uint32_t r = replay_draws(rdram, seed, 1)[0];
    // One draw is enough, since vertex 1 already lies 30 higher. With r = 50, 50 % 23 = 4 and z
    // becomes 6; the largest remainder, 22, gives -12, which is why the halfword is read as
    // signed.
    EXPECT_EQ(static_cast<std::int16_t>(read_u16(flicker_vertices + 4)), 10 - static_cast<std::int32_t>(r % 23));
    // Offset 12 is the z of vertex 1, where the step stops without writing.
    EXPECT_EQ(read_u16(flicker_vertices + 12), 40u);
    const Matrix43 m = matrix_of(shine_matrices[1]);
    const glm::dvec3 eye{from_bits(shine_eyes[1][0]), from_bits(shine_eyes[1][1]), from_bits(shine_eyes[1][2])};
    const auto k = [](int i) { return static_cast<double>(from_bits(shine_constants[0][i])); };
    for (std::uint32_t p = 0; p < SHINE_POLYGON_COUNT; ++p) {
        // The polygon's row names this vertex in slot 1; it belongs to the first coordinate pair
        // of the polygon's list.
        const short* v = shine_vertices[shine_polygons[p][1]];
        const glm::dvec3 D = eye_direction(m, {v[0], v[1], v[2]}, k(0), eye);
        // The first coordinate comes from the x of the eye direction and the second from its z.
        // The tolerance of 1 covers the step from a fraction to a stored integer.
        EXPECT_NEAR(read_u16(shine.coordinates[p]), k(4) * (k(3) * (k(1) - D.x)), 1.0) << p;
        EXPECT_NEAR(read_u16(shine.coordinates[p] + 2), k(6) * (k(5) * (k(1) - D.z)), 1.0) << p;
    }
}

TEST_F(ShineTask, ATargetThatLosesItsInstanceOrEndsMakesDrawDoNothing) {
    // Two ways to lose the instance: the target lives on with a zero pointer, or the target task
    // itself is gone and its handle is stale.
    const std::function<void()> losses[] = {
        [this] { write_u32(record_of(target) + GameTaskRecord::instance, 0); },
        [this] { end(target); },
    };
    for (std::size_t i = 0; i < std::size(losses); ++i) {
        SCOPED_TRACE(i == 0 ? "instance lost" : "target ended");
        // Each round starts from fresh meshes and a new target, so nothing the first loss left
        // behind reaches the second.
        build_model();
        make_target();
        const std::uint32_t e = make_effect();
        ASSERT_NE(e, none);
        losses[i]();
        // Taken after the loss and before the draw, so a difference can only come from the draw
        // message. The 160 bytes are all twenty vertices, the 12 bytes three coordinate pairs.
        const std::vector<std::uint8_t> vertices = read_bytes(flicker_vertices, 160);
        const std::vector<std::uint8_t> pairs = read_bytes(shine.coordinates[0], 12);
        const std::uint32_t seed = 0x1111u;
        write_u32(random_seed, seed);
        // An even counter selects mesh 'b', the one flicker mesh this model has; with an odd one
        // an unchanged mesh would prove nothing.
        write_u32(game_frame_counter, 0);
        EXPECT_EQ(draw(e), 1u);
        EXPECT_EQ(read_bytes(flicker_vertices, 160), vertices);
        EXPECT_EQ(read_bytes(shine.coordinates[0], 12), pairs);
        // An unchanged seed shows that no random number was drawn, which equal vertices alone
        // would not: a remainder of 0 also leaves a vertex as it was.
        EXPECT_EQ(read_u32(random_seed), seed);
        end(e);
        // In the second round the target has already been ended by the loss.
        if (i == 0) end(target);
        end(anchor);
    }
}

TEST_F(ShineTask, EndingTheEffectFreesBothCopies) {
    make_target();
    // The data-block page of the first small task stays; one effect task
    // before the measure takes it.
    end(make_effect());
    const translated::testing::HeapUse before = translated::testing::heap_use(rdram);
    const std::uint32_t e = make_effect();
    ASSERT_NE(e, none);
    const std::uint32_t R = data_of(e);
    EXPECT_NE(read_u32(R + ModelEffectRecord::copy_a), 0u);
    EXPECT_NE(read_u32(R + ModelEffectRecord::copy_b), 0u);
    // Shows that the measure notices an effect's blocks, so the equality after the end means
    // something.
    EXPECT_NE(translated::testing::heap_use(rdram), before);
    end(e);
    EXPECT_EQ(translated::testing::heap_use(rdram), before);
}

TEST_F(ShineTask, EveryMessageAnswersOne) {
    make_target();
    const std::uint32_t e = make_effect();
    ASSERT_NE(e, none);
    // The answer is 1 for three named messages and for a bare number alike; the draw message is
    // covered by the tests above.
    for (std::uint32_t message : {task_msg_step, task_msg_hit, task_msg_get_object, 0x77u}) {
        EXPECT_EQ(call_v0(func_8004BA80, {record_of(e), message, argument_at}), 1u) << message;
    }
}

TEST_F(ShineTask, TheReleaseFreesBothCopiesAndTheOwnerTheRecord) {
    const translated::testing::HeapUse before = translated::testing::heap_use(rdram);
    // The effect record is made straight from the instance, with no task involved, so no
    // data-block page needs a warm-up before the measure.
    const std::uint32_t R = call_v0(func_8004BD04, {instance_at});
    ASSERT_NE(R, 0u);
    EXPECT_NE(read_u32(R + ModelEffectRecord::copy_a), 0u);
    EXPECT_NE(read_u32(R + ModelEffectRecord::copy_b), 0u);
    // The copies go first, because their addresses are read from the record; this call leaves the
    // record itself allocated for the next one to free.
    call_v0(func_8004BE04, {R});
    call_v0(func_8000227C, {R});
    EXPECT_EQ(translated::testing::heap_use(rdram), before);
}

// The flicker step on its own: vertices up to the first of the copy that
// lies 16 or more above vertex 0 (z differences as signed 16-bit values),
// each lowered by its draw modulo n.
TEST_F(ShineTask, TheFlickerStepLowersTheVerticesBelowTheRise) {
    // A list shorter than twenty vertices is filled up with its last value, and lowered counts the
    // leading vertices that must change.
    struct Case {
        std::vector<std::int32_t> z;
        std::uint32_t n;
        std::size_t lowered;
    };
    // In the first case the rises over vertex 0 are 5, 15 and 16: vertex 3 stops the step, so
    // three are lowered and vertex 4, although low, is not reached. The third case stops on a rise
    // of exactly 16 at the negative end. In the last two no rise reaches 16, so the step runs to
    // the copy's sixteen vertices.
    const Case cases[] = {
        {{0, 5, 15, 16, 2}, 5, 3},
        {{100, 116, 0}, 9, 1},
        {{-32768, -32753, -32752}, 7, 2},
        {{32767, -32768, 0}, 1000, 16},
        {{20, 10, 0, -10}, 0x8000, 16},
    };
    constexpr std::uint32_t V = 0x80630000u, C = 0x80630100u;
    for (const Case& c : cases) {
        SCOPED_TRACE("n " + std::to_string(c.n));
        for (std::uint32_t j = 0; j < 20; ++j) {
            write_u16(C + 8 * j + 4, static_cast<std::uint16_t>(j < c.z.size() ? c.z[j] : c.z.back()));
            // A marker in the written mesh: heights are read from the copy at C, so any vertex the
            // step skips still shows 0x7777.
            write_u16(V + 8 * j + 4, 0x7777);
        }
        const std::uint32_t seed = 0x31415u + c.n;
        write_u32(random_seed, seed);
        call_v0(func_8004BD54, {V, C, c.n});
        const std::vector<std::uint32_t> draws = replay_draws(rdram, seed, c.lowered);
        for (std::uint32_t j = 0; j < 20; ++j) {
            const std::int32_t z = j < c.z.size() ? c.z[j] : c.z.back();
            // The mask keeps the low 16 bits, as the stored halfword does: -32768 lowered by 3 is
            // -32771, stored as 0x7FFD.
            const std::uint32_t want =
                j < c.lowered ? static_cast<std::uint32_t>(z - static_cast<std::int32_t>(draws[j] % c.n)) & 0xFFFF : 0x7777u;
            EXPECT_EQ(read_u16(V + 8 * j + 4), want) << "vertex " << j;
        }
    }
}

// ---- bad input ---------------------------------------------------------------------------------

struct BadModel {
    const char* name;
    // Both functions take the base fixture, because the parameter type must be complete before the
    // derived fixture can be declared with it. The downcasts in the cases hold because the test
    // passes a ShineBadInput.
    std::function<void(ShineTask&)> damage;
    std::function<void(ShineTask&)> act;
    // A regular expression searched for in the stopped process's error output, hence the escaped
    // brackets.
    const char* message;
};
// Found by GoogleTest through the parameter's namespace, so a failing case shows its name and not
// the bytes of the struct.
void PrintTo(const BadModel& c, std::ostream* os) { *os << c.name; }

// The using declarations make two protected helpers public, so that the free functions and lambdas
// below can reach them.
class ShineBadInput : public ShineTask, public ::testing::WithParamInterface<BadModel> {
public:
    using ShineTask::call_v0;
    using ShineTask::write_u32;
    // Past 0x80800000, the end of the 8 MB RDRAM.
    static constexpr std::uint32_t outside = 0x80900000u;
    static constexpr std::uint32_t record_at = 0x80630000u;
    CaseMesh& mesh() { return shine; }
};

TEST_P(ShineBadInput, StopsWithALineNamingTheRoutine) {
    // In this style the child process runs the test again from its start, so SetUp and the damage
    // are repeated there before the failing call.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    GetParam().damage(*this);
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            GetParam().act(*this);
        },
        ::testing::ExitedWithCode(1), GetParam().message);
}

// Fills a record at a fixed address and not on the heap, so the later cases know where to damage
// it.
void make_record(ShineBadInput& t) { t.call_v0(func_8004B408, {instance_at, ShineBadInput::record_at, 0xFFFF}); }
void shine_coordinates(ShineBadInput& t) {
    t.call_v0(func_8004ADA0, {shine_mesh_at, instance_at + 0x28, camera_at + CameraRecord::translation});
}
void reflection_coordinates(ShineBadInput& t) {
    t.call_v0(func_8004B0F4, {shine_mesh_at, instance_at + 0x28, camera_at + CameraRecord::translation});
}

// Some addresses start inside RDRAM but leave too little room. A 12-byte list entry at 0x807FFFF8
// would end at 0x80800004, and a 128-byte copy from 0x807FFFC0 has just 64 bytes left. The
// far-vertex case matches only the start of the address, leaving open which access stops.
INSTANTIATE_TEST_SUITE_P(
    Models, ShineBadInput,
    ::testing::Values(
        BadModel{"instance_outside", [](ShineTask&) {},
                 [](ShineTask& t) { static_cast<ShineBadInput&>(t).call_v0(func_8004BD04, {ShineBadInput::outside}); },
                 "\\[aesk\\] func_8004B408: record outside RDRAM at 0x80900000"},
        BadModel{"model_outside", [](ShineTask& t) { static_cast<ShineBadInput&>(t).write_u32(instance_at, 0x00001000); },
                 [](ShineTask& t) { make_record(static_cast<ShineBadInput&>(t)); },
                 "\\[aesk\\] func_8004B408: record outside RDRAM at 0x00001000"},
        BadModel{"mesh_list_outside",
                 [](ShineTask& t) { static_cast<ShineBadInput&>(t).write_u32(model_at + ModelRecord::mesh_names, 0x807FFFF8); },
                 [](ShineTask& t) { make_record(static_cast<ShineBadInput&>(t)); },
                 "\\[aesk\\] func_80050D5C: record outside RDRAM at 0x807FFFF8"},
        BadModel{"listed_mesh_outside", [](ShineTask& t) { static_cast<ShineBadInput&>(t).write_u32(list_at + 12, 0x90000000); },
                 [](ShineTask& t) { make_record(static_cast<ShineBadInput&>(t)); },
                 "\\[aesk\\] func_8004B408: record outside RDRAM at 0x90000000"},
        BadModel{"flicker_vertices_outside",
                 [](ShineTask& t) { static_cast<ShineBadInput&>(t).write_u32(flicker_mesh + ModelMesh::vertices, 0x807FFFC0); },
                 [](ShineTask& t) { make_record(static_cast<ShineBadInput&>(t)); },
                 "\\[aesk\\] func_8004B408: record outside RDRAM at 0x807FFFC0"},
        BadModel{"block_outside",
                 [](ShineTask& t) { static_cast<ShineBadInput&>(t).write_u32(shine_mesh_at + ModelMesh::geometry, ShineBadInput::outside); },
                 [](ShineTask& t) { shine_coordinates(static_cast<ShineBadInput&>(t)); },
                 "\\[aesk\\] func_8004ADA0: record outside RDRAM at 0x80900000"},
        BadModel{"vertices_outside",
                 [](ShineTask& t) { static_cast<ShineBadInput&>(t).write_u32(shine_mesh_at + ModelMesh::vertices, 0x807FFFF0); },
                 [](ShineTask& t) { shine_coordinates(static_cast<ShineBadInput&>(t)); },
                 "\\[aesk\\] func_8004ADA0: record outside RDRAM at 0x80"},
        BadModel{"no_normals", [](ShineTask& t) { static_cast<ShineBadInput&>(t).write_u32(shine_mesh_at + ModelMesh::normals, 0); },
                 [](ShineTask& t) { reflection_coordinates(static_cast<ShineBadInput&>(t)); },
                 "\\[aesk\\] func_8004B0F4: record outside RDRAM at 0x00000000"},
        BadModel{"polygon_lists_past_rdram",
                 [](ShineTask& t) {
                     auto& s = static_cast<ShineBadInput&>(t);
                     // The case mesh's first block follows directly after its mesh record.
                     const std::uint32_t block = shine_mesh_at + ModelMesh::size;
                     s.write_u32(block + PrimitiveGroup::first, 0x807FFFF8);
                     s.write_u32(0x807FFFF8, 0);
                     // The primitive's two words fill the last 8 bytes of RDRAM, so the header
                     // itself can be read. The offset 12 in the layout then leads to 0x807FFFF8 +
                     // 12 = 0x80800004, the address in the message.
                     s.write_u32(0x807FFFFC, MeshPrimitive::layout_word(10, 20, 0, 12, 28));
                 },
                 [](ShineTask& t) { shine_coordinates(static_cast<ShineBadInput&>(t)); },
                 "\\[aesk\\] func_8004ADA0: record outside RDRAM at 0x80800004"},
        BadModel{"flicker_copy_outside",
                 [](ShineTask&) {},
                 [](ShineTask& t) {
                     auto& s = static_cast<ShineBadInput&>(t);
                     make_record(s);
                     // Replaced after the record is made, since making it writes this field. Frame
                     // 0 is even and so uses the copy of mesh 'b'.
                     s.write_u32(ShineBadInput::record_at + ModelEffectRecord::copy_b, ShineBadInput::outside);
                     s.write_u32(game_frame_counter, 0);
                     // 0x43160000 is the bit pattern of 150.0f, the speed passed as a word; it
                     // gives an amplitude above 0, so the flicker step is reached.
                     s.call_v0(func_8004B780, {ShineBadInput::record_at, camera_at + CameraRecord::translation, 0x43160000});
                 },
                 "\\[aesk\\] func_8004B780: record outside RDRAM at 0x80900000"},
        BadModel{"instance_of_the_record_outside",
                 [](ShineTask&) {},
                 [](ShineTask& t) {
                     auto& s = static_cast<ShineBadInput&>(t);
                     make_record(s);
                     // Making the record needs a good instance, so the pointer is spoilt only
                     // between the two calls.
                     s.write_u32(ShineBadInput::record_at + ModelEffectRecord::instance, ShineBadInput::outside);
                     s.call_v0(func_8004B780, {ShineBadInput::record_at, camera_at + CameraRecord::translation, 0x43160000});
                 },
                 "\\[aesk\\] func_8004B780: record outside RDRAM at 0x80900000"}));

}  // namespace
