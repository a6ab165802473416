// The model draw queue on the writer's models against the real visibility
// test in a planted view (1:1, 60 degrees, looking down +z, depth = z):
// the even and odd visibility groups, the kept answer between tests,
// cutscenes, the level of detail by depth with its mesh entries rebuilt,
// the once-a-frame mesh flag toggle, the draw list, the sized queue by a
// frame, the slot give-back and the group count of a released instance.
#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "aesk_testing/vantor/rdram_fixture.h"
#include "assets/tests/assets_fixture.h"
#include "assets/tests/assets_frame_data.h"
#include "records/camera.h"
#include "records/game_progress.h"

using namespace assets_test;

namespace {

constexpr std::uint32_t view = CameraViewRecord::at(0) + CameraViewRecord::scene;
// centre holds the three floats of a sphere's centre, placing the nine floats of a frame:
// position, forward and up.
constexpr std::uint32_t centre = 0x80540000u, placing = 0x80540100u;
constexpr float in_front = 50.0f;  // in view, nearer than every level's depth

// Float arguments travel as words through set_args and set_stack_arg, so their bits are passed
// unchanged: 1.0f goes in as 0x3F800000. A plain conversion would pass the integer 1.
std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

class Queue : public AssetTest {
protected:
    std::vector<system_test::FixtureFile> files() override {
        return {{"ships/abc.txf", fixture_file("abc.txf")},
                {"ships/abc.mdf", fixture_file("abc.mdf")},
                {"ships/points.txf", fixture_file("points.txf")},
                {"ships/points.mdf", fixture_file("points.mdf")}};
    }
    // The order matters: the base prepares the RDRAM, the game data goes into it, and the view is
    // set up last so that the planted data cannot replace it.
    void SetUp() override {
        AssetTest::SetUp();
        translated::testing::plant(rdram, frame_game_data());
        set_up_view(rdram, view);
    }
    // Gives each test the same start: both groups empty, no cutscene, and frame 0, which is an
    // even frame. The tests below count on this when they expect the first instance drawn to join
    // the odd group. It makes calls into the routines, so it belongs inside run.
    void begin() {
        start();
        load("ships/abc");
        load("ships/points");
        write_u16(DrawGroupCounts::even, 0);
        write_u16(DrawGroupCounts::odd, 0);
        write_u8(game_cutscene_active, 0);
        write_u32(game_frame_counter, 0);
    }
    std::uint32_t make(const std::string& model) { return name_call(func_8004E714, model); }
    // Queues B with its sphere at (x, 0, z), radius 1.
    std::uint32_t draw(std::uint32_t B, float z, float x = 0.0f) {
        write_float(centre, x);
        write_float(centre + 4, 0.0f);
        write_float(centre + 8, z);
        // Depth equals z in this view, so z alone decides both whether the sphere is seen and
        // which level is chosen. The result is 1 if the instance was queued and 0 if not.
        set_args({view, B, centre, bits(1.0f)});
        call(func_8004F4F0);
        return v0();
    }
    std::uint32_t flags(std::uint32_t B) { return read_u16(B + ModelInstance::flags); }
    std::uint32_t level(std::uint32_t B) { return read_u8(B + ModelInstance::level); }
    // What part i of B shows: the meshes of its entries, in order.
    std::vector<std::uint32_t> shown(std::uint32_t B, std::uint32_t i) {
        std::vector<std::uint32_t> meshes;
        // Follows the next links until 0. The limit of ten entries ends the walk if the links form
        // a loop, and the lists then differ from the expected ones.
        for (std::uint32_t e = read_u32(B + ModelInstance::part(i) + ModelNode::meshes); e != 0 && meshes.size() < 10;
             e = read_u32(e + ModelMesh::next)) {
            meshes.push_back(read_u32(e + ModelMesh::shared));
        }
        return meshes;
    }
    // The meshes group i of level l names.
    std::vector<std::uint32_t> group(std::uint32_t R, std::uint32_t l, std::uint32_t i) {
        const std::uint32_t block = read_u32(R + ModelRecord::level(l));
        // A level may have fewer groups than the model has parts; the parts past the last group
        // show nothing.
        if (i >= read_u16(block + LodBlock::group_count)) return {};
        std::uint32_t at = block + LodBlock::groups;
        // The groups lie one after another, each a run of mesh addresses closed by a 0, so group i
        // starts after i zeros. In the words m, n, 0, 0, p, 0, group 0 is m and n, group 1 is
        // empty and group 2 is p.
        for (std::uint32_t g = 0; g < i; ++g) {
            while (read_u32(at) != 0) at += 4;
            at += 4;
        }
        std::vector<std::uint32_t> meshes;
        for (; read_u32(at) != 0; at += 4) meshes.push_back(read_u32(at));
        return meshes;
    }
};

TEST_F(Queue, NewInstancesJoinTheSmallerGroupTiesToOdd) {
    run([&] {
        begin();
        std::vector<std::uint32_t> joined;
        for (int i = 0; i < 5; ++i) {
            const std::uint32_t B = make("abc");
            EXPECT_EQ(draw(B, in_front), 1u) << "instance " << i;
            joined.push_back(flags(B) & (ModelInstance::test_even | ModelInstance::test_odd));
            EXPECT_NE(flags(B) & ModelInstance::seen, 0u);
        }
        // Counted as (even, odd), the groups go from (0, 0) to (0, 1), (1, 1), (1, 2), (2, 2) and
        // (2, 3): a tie adds to odd, otherwise the smaller group grows.
        const std::vector<std::uint32_t> want = {ModelInstance::test_odd, ModelInstance::test_even, ModelInstance::test_odd,
                                                 ModelInstance::test_even, ModelInstance::test_odd};
        EXPECT_EQ(joined, want);
        EXPECT_EQ(read_u16(DrawGroupCounts::odd), 3u);
        EXPECT_EQ(read_u16(DrawGroupCounts::even), 2u);
        // A first drawing is tested whatever the frame: out of view it is not queued.
        const std::uint32_t B = make("abc");
        EXPECT_EQ(draw(B, -50.0f), 0u);
        // Joining a group does not depend on being seen. With two even and three odd instances,
        // the sixth joins the even group, which then counts 3.
        EXPECT_EQ(flags(B) & (ModelInstance::seen | ModelInstance::test_even), ModelInstance::test_even);
        // Releasing lowers the count of the instance's group.
        call_v0(func_8004F000, {B});
        // Back from 3 to 2: an instance out of view still leaves its group when released.
        EXPECT_EQ(read_u16(DrawGroupCounts::even), 2u);
        call_v0(func_8004F000, {make("abc")});
        EXPECT_EQ(read_u16(DrawGroupCounts::even), 2u) << "never drawn: in no group";
    });
}

TEST_F(Queue, BetweenTestsTheLastAnswerIsKeptWithoutALevelChange) {
    run([&] {
        begin();
        // Drawing order decides the groups: the first one drawn joins the odd group on the tie,
        // the second the even one. The names rely on that.
        const std::uint32_t odd = make("abc");
        const std::uint32_t even = make("abc");
        ASSERT_EQ(draw(odd, in_front), 1u);
        ASSERT_EQ(draw(even, in_front), 1u);
        ASSERT_EQ(flags(even) & ModelInstance::test_even, ModelInstance::test_even);
        // On an odd frame only the odd group is tested, on an even frame the even group; an
        // instance outside its turn gets the answer of its last test.
        write_u32(game_frame_counter, 1);
        // Odd frame: the even instance keeps "visible" though it has left the
        // view, and a depth past every level changes nothing.
        EXPECT_EQ(draw(even, 900.0f), 1u);
        EXPECT_EQ(draw(even, -50.0f), 1u);
        EXPECT_EQ(level(even), 0u);
        // The odd instance is tested.
        EXPECT_EQ(draw(odd, -50.0f), 0u);
        EXPECT_EQ(flags(odd) & ModelInstance::seen, 0u);
        // Even frame: now the odd one keeps "not visible", in view or not.
        write_u32(game_frame_counter, 2);
        // The odd instance was tested out of view on frame 1, so it stays unqueued here although
        // its sphere is in view again.
        EXPECT_EQ(draw(odd, in_front), 0u);
        EXPECT_EQ(draw(even, 250.0f), 1u);
        EXPECT_EQ(level(even), 2u) << "tested again: the level follows the depth";
    });
}

TEST_F(Queue, InACutsceneEveryCallTestsAndTheLevelStays) {
    run([&] {
        begin();
        write_u8(game_cutscene_active, 1);
        const std::uint32_t B = make("abc");
        // Four frames cover both even and odd numbers. In each of them the answer changes from 1
        // to 0 between two calls, which a kept answer could not do.
        for (std::uint32_t frame = 0; frame < 4; ++frame) {
            write_u32(game_frame_counter, frame);
            EXPECT_EQ(draw(B, 900.0f), 1u) << "frame " << frame;
            EXPECT_EQ(draw(B, -50.0f), 0u) << "frame " << frame;
            EXPECT_EQ(flags(B) & ModelInstance::seen, 0u);
        }
        // A depth of 900 takes "abc" to level 2 outside a cutscene, so the 0 here shows that the
        // level was left alone, not that the depth was too small.
        EXPECT_EQ(level(B), 0u);
        EXPECT_EQ(flags(B) & (ModelInstance::test_even | ModelInstance::test_odd), 0u) << "in no group";
        // The odd count is the one a first instance would have raised.
        EXPECT_EQ(read_u16(DrawGroupCounts::odd), 0u);
    });
}

TEST_F(Queue, TheLevelFollowsTheDepthWhereTheModelAndTheInstanceAllowIt) {
    struct Case {
        const char* model;
        float depth;
        std::uint32_t level;
        const char* why;
    };
    // Taken from the planted game data, so the boundary cases stay on the boundary if those depths
    // change. The float next below T0 and T0 itself show on which side equality falls.
    const float T0 = FrameValues::lod[0], T1 = FrameValues::lod[1];
    const Case cases[] = {
        {"abc", std::nextafter(T0, 0.0f), 0, "just nearer than T0"},
        {"abc", T0, 1, "equal depth moves on"},
        {"abc", T1, 2, "T1"},
        {"abc", 900.0f, 2, "no level 3"},
        {"lod1", 900.0f, 1, "no level 2"},
        {"lod", 150.0f, 0, "level 1 needs more entries than the instance holds"},
        {"lod", 250.0f, 2, "level 2 fits"},
        {"deep", 900.0f, 0, "no level 1"},
    };
    run([&] {
        begin();
        for (const Case& c : cases) {
            const std::uint32_t B = make(c.model);
            const std::uint32_t R = read_u32(B + ModelInstance::model);
            const std::uint32_t X = read_u32(R + ModelRecord::node_index);
            const std::uint32_t N = read_u16(X + NodeIndexBlock::part_count);
            const std::uint32_t P = read_u16(X + NodeIndexBlock::mesh_count);
            // The mesh entries lie directly behind the last of the instance's N parts, P of them
            // in a row.
            const std::uint32_t entries = B + ModelInstance::part(N);
            std::vector<std::vector<std::uint32_t>> before;
            // Level 0 is compared with what the instance showed before the call, because a draw
            // that keeps level 0 has to leave its lists as they were.
            for (std::uint32_t i = 0; i < N; ++i) before.push_back(shown(B, i));
            // Flag words the switch leaves alone.
            for (std::uint32_t j = 0; j < P; ++j) write_u32(entries + ModelMesh::size * j + ModelMesh::flags, 0x1230 + j);
            // A first drawing joins a group and is tested at once.
            ASSERT_EQ(draw(B, c.depth), 1u) << c.model << ": " << c.why;
            EXPECT_EQ(level(B), c.level) << c.model << ": " << c.why;
            for (std::uint32_t i = 0; i < N; ++i) {
                const std::vector<std::uint32_t> want = c.level == 0 ? before[i] : group(R, c.level, i);
                EXPECT_EQ(shown(B, i), want) << c.model << " part " << i << ": " << c.why;
                if (want.empty()) { EXPECT_EQ(read_u32(B + ModelInstance::part(i) + ModelNode::meshes), 0u); }
            }
            // Looks at all P entries, including those the new level leaves unused.
            for (std::uint32_t j = 0; j < P; ++j) {
                EXPECT_EQ(read_u32(entries + ModelMesh::size * j + ModelMesh::flags), 0x1230 + j) << c.model;
            }
            // Entries are taken in order from the first, linked both ways.
            if (c.level != 0) {
                // Counts through all parts of the instance, not for each part anew: if part 0
                // shows two meshes, it takes entries 0 and 1, and the list of part 1 starts at
                // entry 2.
                std::uint32_t used = 0;
                for (std::uint32_t i = 0; i < N; ++i) {
                    // Starts at 0 again for each part, since the first entry of each list has no
                    // predecessor.
                    std::uint32_t previous = 0;
                    for (std::uint32_t e = read_u32(B + ModelInstance::part(i) + ModelNode::meshes); e != 0; e = read_u32(e + ModelMesh::next)) {
                        EXPECT_EQ(e, entries + ModelMesh::size * used++) << c.model;
                        EXPECT_EQ(read_u32(e + ModelMesh::previous), previous) << c.model;
                        previous = e;
                    }
                }
            }
        }
    });
}

TEST_F(Queue, InstancesWithFewerEntriesThanTheirModelKeepTheirLevel) {
    run([&] {
        begin();
        // A private copy shows its mesh copy, and a one-part instance of a
        // two-part model holds one entry: neither has room for the model's
        // level 1 of "lod1", which the model's counts would allow.
        const std::uint32_t copy = name_call(func_8004EB9C, "lod1");
        const std::uint32_t R = read_u32(copy + ModelInstance::model);
        // Made from the copy's model record, so both instances have the same model behind them and
        // differ only in the room they have for entries.
        const std::uint32_t one = call_v0(func_80050AF8, {R, 0});
        const std::uint32_t copy_mesh = read_u32(copy + ModelInstance::part(0) + ModelNode::meshes);
        // The copy's single mesh entry lies inside the instance itself. The later checks compare
        // against this address, so it has to be right before the draw.
        ASSERT_EQ(copy_mesh, copy + ModelInstance::one_part_mesh);
        EXPECT_EQ(draw(copy, 900.0f), 1u);
        EXPECT_EQ(level(copy), 0u);
        EXPECT_EQ(read_u32(copy + ModelInstance::part(0) + ModelNode::meshes), copy_mesh);
        // Level 1 of "lod1" gives part 0 no mesh and part 1 one: a
        // one-part instance's entry would show nothing of part 0.
        EXPECT_EQ(draw(one, 900.0f), 1u);
        EXPECT_EQ(level(one), 1u) << "one entry is enough for level 1";
        EXPECT_EQ(read_u32(one + ModelInstance::part(0) + ModelNode::meshes), 0u);
    });
}

TEST_F(Queue, AModelsMeshFlagsToggleOnceAFrame) {
    run([&] {
        begin();
        const std::uint32_t a = make("abc"), b = make("abc");
        const std::uint32_t R = read_u32(a + ModelInstance::model);
        // Replaces the whole flag field. Neither instance has been drawn yet, so no group
        // membership is lost; both join one at the first draw below.
        for (std::uint32_t B : {a, b}) write_u16(B + ModelInstance::flags, ModelInstance::toggles_meshes);
        const std::uint32_t root_mesh = read_u32(read_u32(R + ModelRecord::root) + ModelNode::meshes);
        // The starting state is kept so that the exclusive or below gives the change since then,
        // whichever way the flag stood at first.
        const std::uint32_t first = read_u16(R + ModelRecord::flags);
        std::vector<std::uint32_t> toggled;
        for (std::uint32_t frame = 5; frame < 8; ++frame) {
            write_u32(game_frame_counter, frame);
            // Sets the unlit bit anew each frame, so that finding it clear afterwards shows that
            // this frame's toggle removed it.
            write_u32(root_mesh + ModelMesh::flags, read_u32(root_mesh + ModelMesh::flags) | ModelMesh::unlit);
            ASSERT_EQ(draw(a, in_front), 1u);
            // The second instance has the same model, so the frame's toggle has already happened.
            // If each instance toggled for itself, a and b would cancel out and the flag would not
            // appear to change.
            ASSERT_EQ(draw(b, in_front), 1u);
            ASSERT_EQ(draw(a, in_front), 1u);
            toggled.push_back((read_u16(R + ModelRecord::flags) ^ first) & ModelRecord::toggled);
            // The stamp is the frame number plus one: 6 after frame 5. A stamp of 0 therefore does
            // not pass for frame 0.
            EXPECT_EQ(read_u32(R + ModelRecord::toggle_stamp), frame + 1);
            const std::uint32_t mesh = read_u32(root_mesh + ModelMesh::flags);
            const bool set = (read_u16(R + ModelRecord::flags) & ModelRecord::toggled) != 0;
            // One comparison checks two bits: refresh_colours has to be set and unlit clear.
            EXPECT_EQ(mesh & (ModelMesh::refresh_colours | ModelMesh::unlit), ModelMesh::refresh_colours) << "frame " << frame;
            // The state of the model's toggled flag decides which mark the mesh must carry: b when
            // it is set, a when it is clear.
            EXPECT_NE(mesh & (set ? ModelMesh::refresh_marked_b : ModelMesh::refresh_marked_a), 0u) << "frame " << frame;
        }
        EXPECT_EQ(toggled, (std::vector<std::uint32_t>{ModelRecord::toggled, 0, ModelRecord::toggled}));
        // Without the instance flag, or at another level, nothing toggles.
        write_u32(game_frame_counter, 20);
        const std::uint32_t c = make("abc");
        // Frame 20 has not been stamped yet, so a toggle would be due; that the flags stay as they
        // are comes from the missing instance flag alone.
        const std::uint32_t now = read_u16(R + ModelRecord::flags);
        ASSERT_EQ(draw(c, in_front), 1u);
        EXPECT_EQ(read_u16(R + ModelRecord::flags), now);
    });
}

TEST_F(Queue, RootPartsGoToTheHeadOfTheViewsDrawList) {
    run([&] {
        begin();
        const std::uint32_t a = make("abc"), b = make("deep"), c = make("abc");
        ASSERT_EQ(draw(a, in_front), 1u);
        ASSERT_EQ(draw(b, in_front), 1u);
        ASSERT_EQ(draw(c, -50.0f), 0u);
        const std::uint32_t qa = a + ModelInstance::part(0), qb = b + ModelInstance::part(0);
        // Each queued root part goes in front of the previous head, so after a and then b the list
        // reads b, a. The third instance is out of view and must not appear in it.
        EXPECT_EQ(read_u32(view + view_record::root), qb);
        EXPECT_EQ(read_u32(qb + ModelNode::next), qa);
        EXPECT_EQ(read_u32(qb + ModelNode::previous), 0u);
        EXPECT_EQ(read_u32(qa + ModelNode::previous), qb);
        EXPECT_EQ(read_u32(qa + ModelNode::next), 0u);
        // The bare test.
        write_float(centre, 0.0f);
        write_float(centre + 8, in_front);
        // No instance is passed: the answer comes from the view and the sphere alone, and there is
        // nothing to queue.
        set_args({view, 0, centre, bits(1.0f)});
        call(func_80050C70);
        EXPECT_EQ(v0(), 1u);
        write_float(centre + 8, -50.0f);
        call(func_80050C70);
        EXPECT_EQ(v0(), 0u);
    });
}

TEST_F(Queue, BorrowedSlotsGoBackUnlessKept) {
    run([&] {
        begin();
        const std::uint32_t a = make("abc"), b = make("abc");
        // Two slots taken.
        const std::int16_t top = 125;
        write_u16(InstanceSlots::free_top, static_cast<std::uint16_t>(top));
        // Two different slot numbers, so the byte found on the free stack tells which instance
        // gave its slot back.
        write_u8(a + ModelInstance::slot, 7);
        write_u8(b + ModelInstance::slot, 9);
        write_u16(b + ModelInstance::flags, ModelInstance::keeps_slot);
        draw(a, -50.0f);
        draw(b, -50.0f);
        EXPECT_EQ(read_u8(a + ModelInstance::slot), 0u);
        EXPECT_EQ(read_u8(b + ModelInstance::slot), 9u);
        // The top rises by one, from 125 to 126, not by two: one slot came back and the kept one
        // did not. The returned number 7 then lies at index 126, the new top.
        EXPECT_EQ(static_cast<std::int16_t>(read_u16(InstanceSlots::free_top)), top + 1);
        EXPECT_EQ(read_u8(InstanceSlots::free_stack + static_cast<std::uint32_t>(top + 1)), 7u);
    });
}

// ---- placed by a frame, sized by depth --------------------------------------------------------

TEST_F(Queue, SizedInstancesGrowWithDepthOverTheDivisor) {
    struct Case {
        float z;
        std::uint32_t queued;
        float scale;  // of the root matrix
    };
    // The expected scale is s + (z / far) * g, so the growth runs from nothing at depth 0 to all
    // of g, a scale of 5, past the limit. It is worked out in float, dividing first, because the
    // results are compared exactly.
    const float s = 2.0f, g = 3.0f;
    const float far = FrameValues::far;
    const Case cases[] = {
        {600.0f, 1, s + g},                  // past the limit: the whole growth
        {500.0f, 1, s + (500.0f / far) * g},  // at the limit: by depth
        {250.0f, 1, s + (250.0f / far) * g},
        {0.0f, 1, s},                         // depth 0
        {-50.0f, 0, s},                       // not in view: the base scale
        {std::numeric_limits<float>::quiet_NaN(), 0, s},  // no number: not in view
    };
    run([&] {
        begin();
        for (const Case& c : cases) {
            const std::uint32_t B = make("abc");
            // Forward is +z and up is +y, so the frame adds no turn and the root matrix has the
            // scale alone on its diagonal.
            const float frame[9] = {4.0f, 0.0f, c.z, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f};
            for (int k = 0; k < 9; ++k) write_float(placing + 4 * k, frame[k]);
            // Emptied for each case; otherwise the instance of the previous case would still be
            // the head when this one is not queued.
            write_u32(view + view_record::root, 0);
            set_args({view, B, placing, bits(s)});
            set_stack_arg(0, bits(g));
            call(func_8004F8CC);
            EXPECT_EQ(v0(), c.queued) << "z " << c.z;
            const std::uint32_t m = B + ModelInstance::part(0) + ModelNode::matrix;
            // Bytes 0, 16 and 32 are elements 0, 4 and 8, the diagonal of the linear part. They
            // are checked for unqueued cases too, since the matrix is written either way.
            EXPECT_EQ(read_float(m), c.scale) << "z " << c.z;
            EXPECT_EQ(read_float(m + 16), c.scale) << "z " << c.z;
            EXPECT_EQ(read_float(m + 32), c.scale) << "z " << c.z;
            EXPECT_EQ(read_float(m + 36), 4.0f);
            // Compared as bits because one case has NaN as its depth, and a NaN is not equal to
            // itself as a float.
            EXPECT_EQ(read_u32(m + 44), bits(c.z));
            EXPECT_EQ(read_u32(view + view_record::root), c.queued ? B + ModelInstance::part(0) : 0u);
            // This way of queueing neither joins a group nor records an answer, unlike draw.
            EXPECT_EQ(flags(B) & (ModelInstance::test_even | ModelInstance::test_odd | ModelInstance::seen), 0u);
        }
        // The level follows the depth here too.
        const std::uint32_t B = make("abc");
        const float frame[9] = {0.0f, 0.0f, 300.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f};
        for (int k = 0; k < 9; ++k) write_float(placing + 4 * k, frame[k]);
        set_args({view, B, placing, bits(s)});
        set_stack_arg(0, bits(g));
        call(func_8004F8CC);
        EXPECT_EQ(level(B), 2u);
    });
}

// ---- bad views and instances ---------------------------------------------------------------

class BadQueue;
struct Bad {
    const char* name;
    // Receives a fresh instance of "abc" in a view that works, damages one address and makes the
    // call that has to stop.
    std::function<void(BadQueue& t, std::uint32_t B)> act;
    const char* message;
};
void PrintTo(const Bad& c, std::ostream* os) { *os << c.name; }

// The cases are lambdas outside the class, so the protected helpers they use are made public here.
class BadQueue : public Queue, public ::testing::WithParamInterface<Bad> {
public:
    using Queue::draw;
    using Queue::read_u32;
    using Queue::write_u32;
};

TEST_P(BadQueue, StopsWithOneLineNamingTheRoutine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            run([&] {
                begin();
                // The instance is made after begin has loaded the files, and inside the child
                // process, so each case damages its own copy of the memory.
                GetParam().act(*this, make("abc"));
            });
        },
        ::testing::ExitedWithCode(1), GetParam().message);
}

// Each case puts a bad address where the queue call reads one: the instance's model, the head of
// the draw list, whose back link has to be set when a new root goes in front, and a level's block.
// The messages name the address that was planted.
INSTANTIATE_TEST_SUITE_P(
    Calls, BadQueue,
    ::testing::Values(
        Bad{"model_outside_rdram", [](BadQueue& t, std::uint32_t B) { t.write_u32(B, 0x9F000000u); t.draw(B, 50.0f); },
            "\\[aesk\\] func_8004F4F0: record outside RDRAM at 0x9F000000"},
        Bad{"draw_list_head_outside_rdram",
            [](BadQueue& t, std::uint32_t B) { t.write_u32(view + view_record::root, 0x80FFFFF0u); t.draw(B, 50.0f); },
            "\\[aesk\\] func_8004F4F0: record outside RDRAM at 0x80FFFFF0"},
        Bad{"level_block_outside_rdram",
            [](BadQueue& t, std::uint32_t B) {
                const std::uint32_t R = t.read_u32(B + ModelInstance::model);
                // The block of level 1 is followed only when the depth calls for that level, so
                // the draw below uses 150 instead of the 50 of the other cases.
                t.write_u32(R + ModelRecord::level(1), 0xA0000000u);
                t.draw(B, 150.0f);
            },
            "\\[aesk\\] func_8004F4F0: record outside RDRAM at 0xA0000000"}));

}  // namespace
