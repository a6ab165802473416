// The ribbon trail through the real task system: a target task whose
// object moves along x ahead of the view, trails made with their create
// block, and the frame loop's update and draw. The image's floats are
// planted so that one world unit is 16 ring units and the interval is half
// a time unit.
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include <Eigen/Dense>

#include "aesk_testing/translated/heap_probe.h"
#include "effect_tasks/tests/effect_tasks_fixture.h"
#include "heap/heap.h"
#include "records/math_records.h"
#include "records/object_state_record.h"

namespace {

using namespace effect_tasks_test;
using R = RibbonState;
using K = RibbonTrailData;
using T = RibbonNodeTemplate;
using translated::testing::float_datum;

// The blocks are planted at fixed addresses, each with room before the next: the create block
// takes 28 bytes, the offset 12 bytes up to colour_word, and the table eight words.
constexpr std::uint32_t args = 0x80593000u, obj = 0x80593100u, viewer = 0x80593200u, offset = 0x80593300u;
constexpr std::uint32_t colour_word = 0x80593310u, table = 0x80593400u;
// The rate of a trail is rate_k divided by its count, so a count of 12 gives rate 1 and the tests
// can read dt directly as ring time; a count of 1 gives 12.
constexpr float rate_k = 12.0f, ring_scale = 16.0f, interval = 0.5f, rebase = 100.0f;
constexpr float sphere_a = 1.0f / 32, sphere_b = 1.0f / 16;

class Trail : public EffectTasksTest {
protected:
    // trail() reads this member when it is called, so a test can put another handle here to make
    // trails with a different target.
    std::uint32_t target = none;

    void SetUp() override {
        EffectTasksTest::SetUp();
        // The rebase distance is planted squared, 100 x 100 = 10000. The interval and the scale of
        // 16 each appear as several separate data and must agree: if interval_kept differed from
        // interval, the time left after a commit would no longer match the entries made.
        translated::testing::plant(rdram, {
            float_datum(K::rate_numerator, rate_k, "a count of 12 accumulates one time unit a unit"),
            float_datum(K::two31, 2147483648.0f, "2^31"),
            float_datum(K::rebase_distance, rebase * rebase, "the origin jumps beyond 100 units"),
            float_datum(K::rebase_scale, ring_scale, "16 ring units a world unit"),
            float_datum(K::first_scale, ring_scale, "16 ring units a world unit"),
            float_datum(K::interval, interval, "an entry each half time unit"),
            float_datum(K::commit_scale, ring_scale, "16 ring units a world unit"),
            float_datum(K::interval_kept, interval, "the time left is what the commits did not use"),
            float_datum(K::head_scale, ring_scale, "16 ring units a world unit"),
            float_datum(K::sphere_a, sphere_a, "half the band, in world units"),
            float_datum(K::sphere_b, sphere_b, "ring units to world units"),
        });
        // The tests compare this counter with absolute values, so it has to start at zero.
        write_u32(EffectSpawnerData::trail_count, 0);
        write_u32(AimPointData::current_viewer, viewer);
        // With the viewer at the world origin, the vector from viewer to point is the point
        // itself, which keeps the expected side vectors easy to work out by hand.
        for (std::uint32_t k = 0; k < 3; ++k) write_float(viewer + K::viewer_position + 4 * k, 0.0f);
        write_u16(viewer + K::view_mode, 0);
        // A handle other than the target's, so that by default a trail does not count as the
        // player's and the camera flags and view mode do not hide it.
        write_u16(ObjectStateRecord::at(0) + ObjectStateRecord::own_task, 0x7777);
        write_u16(ObjectStateRecord::at(0) + ObjectStateRecord::camera_flags, 0);
        write_u32(view + view_record::root, 0);
        target = create(40);
        // The trail reaches the moving point through its target's task record, so from here on
        // writing to obj moves the trail's attachment point.
        write_u32(record_of(target) + GameTaskRecord::object, obj);
        place(0.0f, 0.0f, 500.0f);
        // Forward is +x and up is +y. Together with a point straight ahead on z, this makes the
        // trail's side vector lie along y alone.
        for (std::uint32_t k = 0; k < 3; ++k) {
            write_float(obj + EffectBasisRecord::forward + 4 * k, k == 0 ? 1.0f : 0.0f);
            write_float(obj + EffectBasisRecord::up + 4 * k, k == 1 ? 1.0f : 0.0f);
        }
    }
    // The position is the first three floats of the object. Nothing in the trail changes until the
    // next update reads them.
    void place(float x, float y, float z) {
        write_float(obj, x);
        write_float(obj + 4, y);
        write_float(obj + 8, z);
    }

    // A trail on the object itself; follow false: the create block's byte
    // that makes it ignore its target's end.
    std::uint32_t trail(std::uint32_t count, bool follow = true, std::uint32_t colour = 0, bool per_frame = false) {
        // Every call reuses the same block, so words left by an earlier create, such as an offset
        // address or a part number, must be cleared first.
        for (std::uint32_t w = 0; w < 28; w += 4) write_u32(args + w, 0);
        write_u16(args + AttachedEffectArgs::target, target);
        write_u16(args + AttachedEffectArgs::count, count);
        // All ones means no named group: the point is then taken from the object and not from a
        // part of its model.
        write_u32(args + AttachedEffectArgs::group, 0xFFFFFFFFu);
        // A width of 2 world units is 2 x 16 = 32 ring units on each side of the point.
        write_float(args + AttachedEffectArgs::width, 2.0f);
        // This is an address, not a colour: of a single colour word, or of a table when byte_b is
        // set. Zero leaves the default colour.
        write_u32(args + AttachedEffectArgs::word_b, colour);
        write_u8(args + AttachedEffectArgs::byte_a, follow ? 0 : 1);
        write_u8(args + AttachedEffectArgs::byte_b, per_frame ? 1 : 0);
        return call_v0(func_800373BC, {EffectSpawnerData::ribbon_handler, args, K::task_flags, 10});
    }

    // The root is cleared between update and draw, so that a nonzero drawn() afterwards comes from
    // this frame's draw and not from an earlier one.
    void frame(float dt) {
        update(dt);
        write_u32(view + view_record::root, 0);
        draw();
    }
    std::uint32_t drawn() const { return read_u32(view + view_record::root); }

    // Ring coordinates are signed 16-bit values relative to the trail's origin. Without the cast,
    // -32 would read as 65504.
    std::int32_t ring(std::uint32_t D, std::uint32_t i, std::uint32_t side, std::uint32_t k) const {
        return static_cast<std::int16_t>(read_u16(D + R::ring + R::entry_size * i + side + 2 * k));
    }
    // This counts all entries committed so far and keeps growing past the eight slots; the slot of
    // an entry is its number & 7.
    std::uint32_t count(std::uint32_t D) const { return read_u16(D + R::count); }
};

// A block of the trail's size is filled with a pattern and freed before the create, so fields that
// the create routine failed to set would show the pattern instead of a lucky zero.
TEST_F(Trail, StartRateFirstEntryAndNothingDrawn) {
    // The block the trail gets held other words before.
    const std::uint32_t used = call_v0(func_800020C0, {R::size, 0});
    ASSERT_NE(used, 0u);
    for (std::uint32_t w = 0; w < R::size; w += 4) write_u32(used + w, 0xA5A5A5A5u);
    call_v0(func_8000227C, {used});
    // Measured after the trial block is freed and before the trail exists, so that equality at the
    // end shows the trail gave back all it took.
    const translated::testing::HeapUse before = translated::testing::heap_use(rdram);
    const std::uint32_t h = trail(1);
    ASSERT_NE(h, none);
    const std::uint32_t D = block(h);
    EXPECT_EQ(read_float(D + R::rate), rate_k) << "a count of 1";
    EXPECT_EQ(read_u32(EffectSpawnerData::trail_count), 1u);
    EXPECT_EQ(read_u16(D + R::limit), 6u);
    EXPECT_EQ(read_u32(D + R::colour), K::default_colour);
    for (std::uint32_t k = 0; k < 7; ++k) {
        for (std::uint32_t c = 0; c < 4; ++c) EXPECT_EQ(read_u32(D + R::corner(k, c)), K::default_colour);
    }
    // The drawing records lie inside the trail's own block and point at each other: node to mesh,
    // mesh to group record and ring, group record to primitive. Freeing the block therefore ends
    // them all together.
    EXPECT_EQ(read_u32(D + R::node + ModelNode::meshes), D + R::mesh);
    EXPECT_EQ(read_u32(D + R::mesh + ModelMesh::geometry), D + R::group_record);
    EXPECT_EQ(read_u32(D + R::mesh + ModelMesh::vertices), D + R::ring);
    EXPECT_EQ(read_u32(D + R::group_record + PrimitiveGroup::first), D + R::primitive);
    for (std::uint32_t k = 0; k < 12; k += 4) EXPECT_EQ(read_u32(D + R::offset + k), 0u) << "no offset is the object's point";

    // A step of zero still commits the first entry, but a single entry with no time past it has no
    // second edge to draw to.
    frame(0.0f);
    EXPECT_EQ(count(D), 1u);
    EXPECT_EQ(drawn(), 0u) << "one entry and no time";
    // The side vector: unit(forward x (P - viewer)), here (0, -1, 0) x width 2.
    for (std::uint32_t k = 0; k < 3; ++k) {
        // Traced: (1, 0, 0) x (0, 0, 500) = (0, -500, 0), whose unit times 2 x 16 is -32 in y. The
        // left edge is the point minus this vector, hence +32, and the right edge the point plus
        // it.
        EXPECT_EQ(ring(D, 0, R::left, k), k == 1 ? 32 : 0);
        EXPECT_EQ(ring(D, 0, R::right, k), k == 1 ? -32 : 0);
    }
    // The origin is taken from the first point, so the coordinates of entry 0 hold just the width.
    for (std::uint32_t k = 0; k < 3; ++k) EXPECT_EQ(read_float(D + R::origin + 4 * k), read_float(obj + 4 * k));

    end(h);
    EXPECT_EQ(read_u32(EffectSpawnerData::trail_count), 0u);
    EXPECT_EQ(translated::testing::heap_use(rdram), before) << "the block went with the task";
}

TEST_F(Trail, CommitsAreEvenlySpacedAndTheRingWraps) {
    const std::uint32_t h = trail(12);  // rate 1: the time is dt
    const std::uint32_t D = block(h);
    frame(0.0f);
    place(8.0f, 0.0f, 500.0f);
    frame(1.6f);  // three intervals and 0.1 left
    ASSERT_EQ(count(D), 4u);
    EXPECT_NEAR(read_float(D + R::time), 0.1f, 1e-6);
    for (std::uint32_t k = 1; k <= 3; ++k) {
        // The commits at 0.5, 1.0 and 1.5 of a 1.6 step fall at x = 2.5, 5 and 7.5, that is 40, 80
        // and 120 ring units. One unit of tolerance covers float rounding before the truncation.
        const double x = 8.0 * ring_scale * (k * interval / 1.6);
        EXPECT_NEAR(ring(D, k, R::left, 0), std::trunc(x), 1.0) << k;
        EXPECT_NEAR(ring(D, k, R::right, 0), std::trunc(x), 1.0) << k;
        EXPECT_EQ(ring(D, k, R::left, 1), 32);
        EXPECT_EQ(ring(D, k, R::right, 1), -32);
    }
    // The head entry follows the point between commits.
    EXPECT_EQ(ring(D, 4, R::left, 0), 128);
    // The time grows from 0.1 to 0.2, short of an interval, so the count stays at 4 while the head
    // moves to 9 x 16 = 144.
    place(9.0f, 0.0f, 500.0f);
    frame(0.1f);
    ASSERT_EQ(count(D), 4u);
    EXPECT_EQ(ring(D, 4, R::left, 0), 144);
    EXPECT_NE(drawn(), 0u);
    // Eight commits and more: index count & 7 overwrites the oldest.
    for (int n = 0; n < 5; ++n) {
        // Each step of 0.5 adds exactly one commit and keeps 0.2 in hand, well away from the
        // interval's edge where rounding could change the count. Five of them bring the count from
        // 4 to 9.
        place(10.0f + n, 0.0f, 500.0f);
        frame(0.5f);
    }
    ASSERT_EQ(count(D), 9u);
    EXPECT_GT(ring(D, 0, R::left, 0), ring(D, 7, R::left, 0)) << "entry 8, further along, in the slot of entry 0";
}

TEST_F(Trail, ReBasingKeepsTheWorldPositionsOfTheCommittedPoints) {
    const std::uint32_t h = trail(12);
    const std::uint32_t D = block(h);
    frame(0.0f);
    // The last point, (80, 12) from the origin, is about 81 units away, still inside the 100. The
    // four steps of 0.6 make four commits, five entries in all, so the ring has not wrapped and
    // entry i is in slot i.
    for (int n = 1; n <= 4; ++n) {
        place(20.0f * n, 3.0f * n, 500.0f);
        frame(0.6f);
    }
    // A world position is the origin plus the ring value divided by 16. This sum must survive a
    // rebase although both of its terms change.
    const auto world = [&](std::uint32_t i, std::uint32_t side, std::uint32_t k) {
        return read_float(D + R::origin + 4 * k) + ring(D, i, side, k) / ring_scale;
    };
    std::vector<float> seen;
    // Covers the committed entries alone. The head in slot n follows the object and would rightly
    // move with it.
    const std::uint32_t n = count(D);
    for (std::uint32_t i = 0; i < n; ++i) {
        for (std::uint32_t side : {R::left, R::right}) {
            for (std::uint32_t k = 0; k < 3; ++k) seen.push_back(world(i, side, k));
        }
    }
    const float old_origin = read_float(D + R::origin);
    place(150.0f, 12.0f, 500.0f);  // beyond 100 from the origin
    // A step of zero commits nothing, so any change in the ring comes from the rebase. The entry
    // at x = 0, for example, becomes -150 x 16 = -2400.
    update(0.0f);
    draw();
    EXPECT_EQ(read_float(D + R::origin), 150.0f);
    EXPECT_NE(old_origin, 150.0f);
    EXPECT_EQ(read_float(D + R::node + ModelNode::matrix + 36), 150.0f) << "the matrix's translation";
    std::size_t at = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        for (std::uint32_t side : {R::left, R::right}) {
            // The check walks entries, sides and axes in the same order as the loop that filled
            // seen. The tolerance is one ring unit, since the shifted values are stored as whole
            // numbers.
            for (std::uint32_t k = 0; k < 3; ++k) EXPECT_NEAR(world(i, side, k), seen[at++], 1.0 / ring_scale) << i << side << k;
        }
    }
}

// The draw from a prepared ring: every N and both signs of the time.
TEST_F(Trail, SegmentsCoordinatesAndVertexNumbers) {
    // No update runs in this test; the count, time and ring are written by hand, so each draw sees
    // exactly the state of its case.
    const std::uint32_t h = trail(12, true, 0, false);
    const std::uint32_t D = block(h);
    // Entries one unit apart along x, so that the sphere has a size.
    for (std::uint32_t w = 0; w < R::entries * R::entry_size; w += 4) write_u32(D + R::ring + w, 0);
    for (std::uint32_t i = 0; i < R::entries; ++i) write_u16(D + R::ring + R::entry_size * i, 16 * (i + 1));
    for (std::uint32_t k = 0; k < 3; ++k) write_float(D + R::origin + 4 * k, read_float(obj + 4 * k));
    // The range goes below, at and beyond both the limit of 6 segments and the eight slots, so
    // clamping and wrapping are both reached.
    for (std::uint32_t N = 1; N <= 10; ++N) {
        for (bool later : {false, true}) {
            SCOPED_TRACE(testing::Message() << "N " << N << (later ? " t > 0" : " t <= 0"));
            write_u16(D + R::count, N);
            write_float(D + R::time, later ? 0.25f : 0.0f);
            write_u8(D + R::pending, 0);
            // Clears the vertex numbers and coordinates left by the previous case, so that a
            // segment the draw skipped cannot pass with old values.
            for (std::uint32_t w = 0; w < 7 * T::segment_stride; w += 4) {
                if ((w % T::segment_stride) >= 0x08 && (w % T::segment_stride) < 0x20) write_u32(D + R::segments + w, 0);
            }
            write_u32(view + view_record::root, 0);
            draw();
            const std::uint32_t limit = 6;
            std::uint32_t segments = 0, e0 = 0, entries = 0;
            // With time past the last commit, the strip runs on to the moving head, entry N. For N
            // = 10 that is 7 segments from entry 3, the last one joining entry 9 in slot 1 to the
            // head in slot 2.
            if (later) {
                segments = std::min(N, limit + 1);
                e0 = N - segments;
                entries = std::min(N, 8u);
            } else if (N > 1) {
                // Without such time the strip stops at the last commit, entry N - 1. For N = 10
                // that is 6 segments starting at entry 10 - 1 - 6 = 3, and for N = 1 there is
                // none.
                segments = std::min(N - 1, limit);
                e0 = limit < N - 1 ? N - 1 - limit : 0;
                entries = std::min(N, 7u);
            }
            if (segments == 0) {
                EXPECT_EQ(drawn(), 0u);
                continue;
            }
            ASSERT_EQ(drawn(), D + R::node);
            EXPECT_EQ(read_u32(D + R::group_record + PrimitiveGroup::count), segments);
            EXPECT_EQ(read_u32(D + R::mesh + ModelMesh::vertex_count), 2 * (entries + 1));
            // Integer division: 7 segments give a step of 585, so the coordinate runs from 4096 at
            // the oldest edge to 4096 - 7 x 585 = 1 at the newest, not exactly to 0.
            const std::uint32_t step = 4096 / segments;
            for (std::uint32_t k = 0; k < segments; ++k) {
                const std::uint32_t s = D + R::segments + T::segment_stride * k;
                const std::uint32_t i = (e0 + k) & 7, j = (i + 1) & 7;
                // Each entry owns two vertices, 2i on the left and 2i + 1 on the right. The four
                // numbers go round the quad, so the first two corners lie on the older edge and
                // the last two on the newer.
                EXPECT_EQ(read_u16(s + 0x08), 2 * i);
                EXPECT_EQ(read_u16(s + 0x0A), 2 * i + 1);
                EXPECT_EQ(read_u16(s + 0x0C), 2 * j + 1);
                EXPECT_EQ(read_u16(s + 0x0E), 2 * j);
                EXPECT_EQ(read_u16(s + 0x12), 4096 - k * step);
                EXPECT_EQ(read_u16(s + 0x16), 4096 - k * step);
                EXPECT_EQ(read_u16(s + 0x1A), 4096 - (k + 1) * step);
                EXPECT_EQ(read_u16(s + 0x1E), 4096 - (k + 1) * step);
            }
        }
    }
}

TEST_F(Trail, ColoursFromATableKeepTheirAlpha) {
    write_u32(colour_word, 0x10203040u);
    // The first three bytes differ from entry to entry, so a colour taken from a neighbouring
    // entry would show.
    for (std::uint32_t k = 0; k < 8; ++k) write_u32(table + 4 * k, (0x11 * (k + 1)) << 24 | (0x22 * k) << 16 | (k << 8) | 0xEE);
    const std::uint32_t h = trail(12, true, table, true);
    const std::uint32_t D = block(h);
    EXPECT_EQ(read_u32(D + R::colour_table), table);
    frame(0.0f);
    // Eight exact half steps leave nine entries and no time over, which gives 6 segments and uses
    // table entries 0 to 6.
    for (int n = 1; n <= 8; ++n) {
        place(2.0f * n, 0.0f, 500.0f);
        frame(0.5f);
    }
    ASSERT_NE(drawn(), 0u);
    const std::uint32_t segments = read_u32(D + R::group_record + PrimitiveGroup::count);
    ASSERT_GE(segments, 2u);
    for (std::uint32_t k = 0; k < segments; ++k) {
        for (std::uint32_t c = 0; c < 4; ++c) {
            // Corners 0 and 1 take colour k, corners 2 and 3 colour k + 1. Two adjoining segments
            // thus have the same colour along their shared edge.
            const std::uint32_t from = table + 4 * (k + (c < 2 ? 0 : 1));
            for (std::uint32_t b = 0; b < 3; ++b) EXPECT_EQ(read_u8(D + R::corner(k, c) + b), read_u8(from + b)) << k << c << b;
            EXPECT_EQ(read_u8(D + R::corner(k, c) + 3), read_u8(table + 3)) << "the initial alpha stays";
        }
    }
}

TEST_F(Trail, HiddenOutOfViewAndForThePlayerInTheseStates) {
    const std::uint32_t h = trail(12);
    frame(0.0f);
    place(4.0f, 0.0f, 500.0f);
    frame(0.5f);
    // A baseline: two entries make one segment, so in the cases below a missing node is due to the
    // case's conditions and not to an empty strip.
    ASSERT_EQ(drawn(), block(h) + R::node);
    struct Case {
        const char* what;
        bool player;
        std::uint32_t flags, mode;
        bool behind, shown;
    };
    // The last two columns are the input for the position and the expected result. The final case
    // shows that the flag and the mode count only for the trail whose target is the player's own
    // task.
    const Case cases[] = {
        {"seen", false, 0, 0, false, true},
        {"behind the view", false, 0, 0, true, false},
        {"the player's trail", true, 0, 0, false, true},
        {"the player's, flag 0x100", true, 0x100, 0, false, false},
        {"the player's, view mode 3", true, 0, 3, false, false},
        {"another's, flag 0x100 and mode 3", false, 0x100, 3, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_u16(ObjectStateRecord::at(0) + ObjectStateRecord::own_task, c.player ? target : 0x7777);
        write_u16(ObjectStateRecord::at(0) + ObjectStateRecord::camera_flags, c.flags);
        write_u16(viewer + K::view_mode, c.mode);
        // The origin is moved instead of the object, because only the draw runs here and no update
        // would carry a new object position into the block.
        write_float(block(h) + R::origin + 8, c.behind ? -500.0f : 500.0f);
        write_u32(view + view_record::root, 0);
        draw();
        EXPECT_EQ(drawn() != 0, c.shown);
    }
}

TEST_F(Trail, TheTargetsEndShrinksTheTrailThenEndsIt) {
    // The second trail is made with byte_a set, so the two differ in nothing but whether they
    // follow their target's end.
    const std::uint32_t h = trail(12), kept = trail(12, false);
    frame(0.0f);
    end(target);
    // Each update takes one off the limit, whatever the step: 5, 4, 3, 2, 1, and the sixth ends
    // the task. The limit is not read after the sixth, as the block goes with the task.
    for (std::uint32_t n = 1; n <= 6; ++n) {
        ASSERT_TRUE(alive(h)) << n;
        update(0.1f);
        if (n < 6) {
            EXPECT_EQ(read_u16(block(h) + R::limit), 6 - n);
        }
    }
    EXPECT_FALSE(alive(h));
    EXPECT_TRUE(alive(kept)) << "a trail without the list never notices";
    EXPECT_EQ(read_u16(block(kept) + R::limit), 6u);
    EXPECT_EQ(read_u32(EffectSpawnerData::trail_count), 1u);
}

// No task behind the handle (0xFFFF, or a slot without a record such as a
// list's head): the trail shrinks and ends as if its target had ended.
TEST_F(Trail, NoTargetTakesTheGonePath) {
    // The task made in SetUp stays alive throughout; just the handle passed to the trail is
    // replaced.
    for (std::uint32_t handle : {none, list()}) {
        SCOPED_TRACE(handle);
        target = handle;
        const std::uint32_t h = trail(12);
        ASSERT_NE(h, none);
        // The flag is already set on creation, before any update has run.
        EXPECT_EQ(read_u8(block(h) + R::gone), 1u);
        for (int n = 0; n < 6; ++n) frame(0.1f);
        EXPECT_FALSE(alive(h));
        EXPECT_EQ(read_u32(EffectSpawnerData::trail_count), 0u);
    }
}

TEST_F(Trail, TheFadeLowersEveryAlphaThenEnds) {
    write_u32(colour_word, 0x102030C8u);  // alpha 200
    const std::uint32_t h = trail(12, false, colour_word);
    const std::uint32_t D = block(h);
    send(h, 12);
    EXPECT_EQ(read_u8(D + R::fade), 128u);
    // The fade takes 256 alpha steps per time unit: 200 - 64 = 136 here, then 136 - 128 = 8. The
    // steps are binary fractions, so the products are exact.
    update(0.25f);  // 64 off
    for (std::uint32_t k = 0; k < 7; ++k) {
        for (std::uint32_t c = 0; c < 4; ++c) EXPECT_EQ(read_u8(D + R::corner(k, c) + 3), 136u);
    }
    update(0.5f);  // 128 off
    EXPECT_EQ(read_u8(D + R::corner(6, 3) + 3), 8u);
    ASSERT_TRUE(alive(h));
    // 256 / 32 = 8 equals the alpha that is left. The subtraction needs a step smaller than the
    // alpha, so equality ends the trail instead of leaving it at zero.
    update(1.0f / 32);  // a step of 8: no longer below the alpha
    EXPECT_FALSE(alive(h));
    EXPECT_EQ(read_u32(EffectSpawnerData::trail_count), 0u);
}

// The object's frame rotated and scaled by the frame routine: the point is
// the frame's matrix applied to the offset.
TEST_F(Trail, TheAttachmentPointOfARotatedObject) {
    const Eigen::Vector3d f = Eigen::Vector3d(1, 0.5, 0.25).normalized();
    // The double cross product gives an up vector at right angles to forward; with both of unit
    // length, the matrix built from them below is a pure rotation.
    const Eigen::Vector3d u = f.cross(Eigen::Vector3d(0, 0, 1)).cross(f).normalized();
    for (std::uint32_t k = 0; k < 3; ++k) {
        write_float(obj + EffectBasisRecord::forward + 4 * k, static_cast<float>(f[k]));
        write_float(obj + EffectBasisRecord::up + 4 * k, static_cast<float>(u[k]));
    }
    const Eigen::Vector3d off(1.5, -2.0, 3.0);
    for (std::uint32_t k = 0; k < 3; ++k) write_float(offset + 4 * k, static_cast<float>(off[k]));
    for (std::uint32_t w = 0; w < 28; w += 4) write_u32(args + w, 0);
    write_u16(args + AttachedEffectArgs::target, target);
    write_u16(args + AttachedEffectArgs::count, 12);
    write_u32(args + AttachedEffectArgs::group, 0xFFFFFFFFu);
    // A width of zero puts the left and right edges on the attachment point itself, so the left
    // edge can be compared with it directly.
    write_float(args + AttachedEffectArgs::width, 0.0f);
    write_u32(args + AttachedEffectArgs::word_a, offset);
    const std::uint32_t h = call_v0(func_800373BC, {EffectSpawnerData::ribbon_handler, args, K::task_flags, 10});
    const std::uint32_t D = block(h);
    frame(0.0f);
    Eigen::Matrix3d M;
    // The columns are the images of the offset's axes: x goes along up x forward, y along up and z
    // along forward.
    M.col(0) = u.cross(f);
    M.col(1) = u;
    M.col(2) = f;
    const Eigen::Vector3d P = M * off;  // relative to the object's position, the origin
    for (std::uint32_t k = 0; k < 3; ++k) EXPECT_NEAR(ring(D, 0, R::left, k), std::trunc(P[k] * ring_scale), 1.0) << k;
}

// A part of a named group on a rotated, scaled and moved model: the point
// is where Eigen puts the part's offset; a part beyond the group is its last.
TEST_F(Trail, TheAttachmentPointOfANamedPart) {
    plant_model();
    // Group 1 has three parts, so the last valid part index is 2.
    set_groups({{"gun", 2}, {"nose", 3}});
    const Eigen::Matrix3d M = 1.5 * Eigen::AngleAxisd(0.4, Eigen::Vector3d(1, 2, 3).normalized()).toRotationMatrix();
    const Eigen::Vector3d t(2, 4, 450);
    set_part_matrix(M, t);
    write_u32(record_of(target) + GameTaskRecord::instance, model_instance);
    // Part 1 is used as it is, while 7 lies beyond the three parts and is expected to give the
    // point of part 2.
    for (std::uint32_t part : {1u, 7u}) {
        SCOPED_TRACE(part);
        for (std::uint32_t w = 0; w < 28; w += 4) write_u32(args + w, 0);
        write_u16(args + AttachedEffectArgs::target, target);
        write_u16(args + AttachedEffectArgs::count, 12);
        write_u32(args + AttachedEffectArgs::group, 1);
        write_u8(args + AttachedEffectArgs::part, part);
        write_float(args + AttachedEffectArgs::width, 0.0f);
        const std::uint32_t h = call_v0(func_800373BC, {EffectSpawnerData::ribbon_handler, args, K::task_flags, 10});
        const std::uint32_t D = block(h);
        frame(0.0f);
        const Eigen::Vector3d P = M * group_point(1, std::min(part, 2u)) + t;
        for (std::uint32_t k = 0; k < 3; ++k) {
            // The ring is relative to the object's position even though the point comes from the
            // model, so the object's position is subtracted before scaling.
            EXPECT_NEAR(ring(D, 0, R::left, k), std::trunc((P[k] - read_float(obj + 4 * k)) * ring_scale), 1.0) << k;
        }
        end(h);
    }
}

// A creator that passes a count of 0 (the spawners never do) gets the rate
// of 1, and an infinite time step ends the update.
TEST_F(Trail, ACountOfZeroAndAnInfiniteStepEnd) {
    const std::uint32_t h = trail(0);
    // A plain division of 12 by 0 would give an infinite rate; the trail gets the same 12 as for a
    // count of 1.
    EXPECT_EQ(read_float(block(h) + R::rate), rate_k);
    frame(0.0f);
    // Infinity less 0.5 is still infinity, so commits that merely counted the time down would
    // never finish. Reaching the next line is itself part of the test.
    frame(std::numeric_limits<float>::infinity());
    EXPECT_TRUE(alive(h));
}

TEST_F(Trail, TheCountOfTrailsFollowsOnlyTrailsMade) {
    const std::uint32_t a = trail(12), b = trail(12);
    EXPECT_EQ(read_u32(EffectSpawnerData::trail_count), 2u);
    end(a);
    EXPECT_EQ(read_u32(EffectSpawnerData::trail_count), 1u);
    end(b);
    EXPECT_EQ(read_u32(EffectSpawnerData::trail_count), 0u);
}

TEST_F(Trail, WithoutItsBlockTheTaskEndsAndIsNotCounted) {
    const std::uint32_t largest = call_v0(func_80002A48, {});
    // Taking the largest free block leaves no piece big enough for R::size, which the assertion
    // below confirms, so the trail's own allocation has to fail.
    const std::uint32_t hog = call_v0(func_800020C0, {largest, 0});
    ASSERT_NE(hog, 0u);
    ASSERT_LT(call_v0(func_80002A48, {}), R::size);
    const std::size_t before = tasks_along(list()).size();
    const std::uint32_t h = trail(12);
    EXPECT_EQ(tasks_along(list()).size(), before);
    // Both outcomes are accepted: no handle at all, or the handle of a task that is no longer
    // alive.
    EXPECT_TRUE(h == none || !alive(h)) << "the task has ended";
    EXPECT_EQ(read_u32(EffectSpawnerData::trail_count), 0u);
    frame(0.1f);
    // Checked again after a frame, since a late decrement for a trail that was never counted would
    // wrap the unsigned counter to 0xFFFFFFFF.
    EXPECT_EQ(read_u32(EffectSpawnerData::trail_count), 0u);
    call_v0(func_8000227C, {hog});
}

}  // namespace
