// The marker chain on the real model, ground and matrix routines: the
// block and its 60 instances, a chain begun, laid along a path with its
// ring of 60, pulled toward a target's four points, dropped onto a sloped
// terrain until it goes idle, held at a goal until its notification, and
// drawn thicker with distance; the segment transforms against GLM, and the
// headers and records a mod or a bad caller may hand it.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "assets/tests/assets_frame_data.h"
#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/ground_grid.h"
#include "aesk_testing/translated/mission_bench.h"
#include "ground/ground.h"
#include "mission_player/mission_player.h"
#include "mission_player/tests/marker_chain_world.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/effect_tasks.h"
#include "records/marker_chain.h"
#include "records/math_records.h"

namespace {

using namespace translated::records;
using translated::testing::CallRecorder;
using translated::testing::MissionTest;
using M = ChainMarker;
using C = MarkerChain;
using K = MarkerChainConstants;

using V = marker_chain_test::ChainValues;

// Fixture that puts the chain's inputs into emulated memory at fixed scratch addresses, runs the
// routines with arguments in registers, and reads the results back from the header and the marker
// block. The helpers keep no copy of chain state; `made` is the one thing remembered on the host
// side.
class ChainTest : public MissionTest {
public:
    // The gaps bound what may be written at each address. For example, frame has 0x40 bytes before
    // pass begins, so a start frame larger than that would be overwritten by the two pass bytes in
    // begin().
    static constexpr std::uint32_t model = scratch_start + 0x100, point = scratch_start + 0x200;
    static constexpr std::uint32_t frame = scratch_start + 0x240, pass = scratch_start + 0x280;
    static constexpr std::uint32_t targets = scratch_start + 0x300, camera = scratch_start + 0x400;
    static constexpr std::uint32_t view = scratch_start + 0x600, draw_record = scratch_start + 0x800;
    static constexpr std::uint32_t header_copy = scratch_start + 0x900;

protected:
    void SetUp() override {
        MissionTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the planting below would run on a half-built bench.
        if (HasFatalFailure()) return;
        translated::testing::plant_ground_game_data(rdram);
        translated::testing::plant_ground_grid(rdram, sloped_grid());
        translated::testing::plant(rdram, assets_test::frame_game_data());
        marker_chain_test::plant_marker_chain_world(rdram, model);
        // The viewer, for the drawing's thickness; the view looks down -z,
        // away from the chain, so that nothing is queued beyond the test.
        write_u32(CameraViewRecord::at(0) + CameraViewRecord::current_camera, camera);
        viewer({0, 0, 0});
        assets_test::set_up_view(rdram, view);
        // Both the x and the z term are negated: that is a half turn about y, whereas negating z
        // alone would mirror the view.
        write_float(view + view_record::matrix, -1.0f);
        write_float(view + view_record::matrix + 32, -1.0f);
        // The drawing routine gets the address of this record, not of the view. Its first word
        // leads to the view, which the drawing test expects as the first argument of each draw
        // call.
        write_u32(draw_record, view);
        // Clearing the header also clears the block word, so create() finds a nonzero word only if
        // the routine has stored one.
        for (std::uint32_t a = C::header; a < C::header + C::header_size; a += 4) write_u32(a, 0);
        // Targets this far off are beyond the pull's reach, so a test that passes targets without
        // caring about them sees no marker move.
        const glm::vec3 away{0, 0, 5000.0f};
        targets_at({away, away, away, away});
    }
    void TearDown() override {
        // The block must go back while the emulated memory still exists, hence before the base
        // TearDown. A test that releases the block itself has to clear `made`, or it would be
        // released twice.
        if (made) call_game(ovl0_func_8009F4F8);
        MissionTest::TearDown();
    }

    // Rising along x (half a unit a unit: y falls, altitude is -y), flat
    // along z, over 16 x 16 units from the origin.
    static translated::testing::GroundGrid sloped_grid() {
        // The 32 steps cover 16 units, so vertices are half a unit apart. Vertex i = 4 lies at x =
        // 2 and gets 4 * -0.25 = -1, which is an altitude of 1. The loops include 32 so that the
        // far edge is set too.
        translated::testing::GroundGrid grid = translated::testing::GroundGrid::distinct(8, 8);
        grid.height_step = -0.25f;
        for (int i = 0; i <= 32; ++i)
            for (int k = 0; k <= 32; ++k) grid.set_vertex(i, k, static_cast<std::int8_t>(i));
        return grid;
    }
    // Asks the game's own ground routine, with x and z in f12 and f14 and the answer in f0.
    // Landing checks built on it therefore compare the chain with the ground code rather than with
    // a height worked out here.
    float terrain(float x, float z) {
        mips::set_fpr_s(&ctx, 12, x);
        mips::set_fpr_s(&ctx, 14, z);
        ctx.r[mips::a3] = 0;
        call(func_8005C7E0);
        return f0();
    }

    // The name decides whether the chain finds its model: any name other than the one it loads
    // makes the load miss.
    void register_model(const std::string& name) { marker_chain_test::register_marker_model(rdram, model, name); }

    void create() {
        call_game(ovl0_func_8009F418);
        // Taken from the header rather than assumed, so that TearDown does not release a block
        // that was never allocated.
        made = read_u32(C::block_word) != 0;
    }
    std::uint32_t block() const { return read_u32(C::block_word); }
    // Read afresh through the block word on each call, so it follows a block that was released and
    // created again. k must be 0 to 59; nothing here checks it.
    std::uint32_t marker(std::uint32_t k) const { return block() + M::size * k; }
    glm::vec3 vec(std::uint32_t a) const { return {read_float(a), read_float(a + 4), read_float(a + 8)}; }
    void put(std::uint32_t a, glm::vec3 v) {
        write_float(a, v.x);
        write_float(a + 4, v.y);
        write_float(a + 8, v.z);
    }
    void viewer(glm::vec3 at) { put(camera + CameraRecord::position, at); }

    // A chain begun with the attachment point at p.
    void begin(glm::vec3 p) {
        // Each word gets its own pattern (0x01010101 at offset 0, 0x05050505 at offset 4), so a
        // copy that skips or repeats a word shows up. The first three words are then replaced by
        // the position.
        for (std::uint32_t a = 0; a < C::start_frame_size; a += 4) write_u32(frame + a, 0x01010101u * (a + 1));
        put(frame, p);
        // Nonzero on purpose: a begin has to clear both bytes, and that could not be seen if they
        // started at 0.
        write_u8(pass, 7);
        write_u8(pass + 1, 9);
        set_args({frame, 0, pass});
        call_game(ovl0_func_8009F570);
    }
    void update(glm::vec3 p, float dt = 0.1f, bool with_targets = true) {
        put(point, p);
        // The time step travels as raw float bits in an integer register. A null targets pointer
        // turns the pull off, which is how the laying helpers keep markers exactly where they were
        // laid.
        set_args({point, with_targets ? targets : 0u, std::bit_cast<std::uint32_t>(dt)});
        call_game(ovl0_func_8009E6F8);
    }
    // Begun at p and moved along +x from it, a unit a frame, for n frames.
    void lay_along_x(glm::vec3 p, int n) {
        // The first frame lays marker 0 at +1, and after that a marker is laid whenever the point
        // is two units from the newest: +3, +5, +7. So n = 3 ends with the newest just laid and
        // inactive, while n = 4 ends with it stretched and active. Tests choose n for that
        // difference.
        begin(p);
        for (int i = 1; i <= n; ++i) update(p + glm::vec3(static_cast<float>(i), 0, 0), 0.1f, false);
    }
    void targets_at(std::initializer_list<glm::vec3> points) {
        std::uint32_t j = 0;
        // Writes as many points as it is given and leaves the rest as they were; the routine reads
        // four, so callers pass four.
        for (glm::vec3 t : points) put(targets + C::target_point_size * j++, t);
    }
    std::uint32_t state() const { return read_u8(C::at(C::state)); }
    std::uint32_t count() const { return read_u8(C::at(C::count)); }
    std::uint32_t newest() const { return read_u8(C::at(C::newest)); }
    bool active(std::uint32_t k) const { return read_u8(marker(k) + M::active) != 0; }
    glm::vec3 position(std::uint32_t k) const { return vec(marker(k) + M::position); }
    // Column c of marker k's segment transform, and its translation.
    glm::vec3 column(std::uint32_t k, std::uint32_t c) const {
        // Walks down the rows at a fixed column. Column 2 is the rod itself: added to the
        // translation it gives the rod's other end.
        return {read_float(marker(k) + M::segment_at(0, c)), read_float(marker(k) + M::segment_at(1, c)),
                read_float(marker(k) + M::segment_at(2, c))};
    }
    glm::vec3 translation(std::uint32_t k) const { return vec(marker(k) + M::segment_translation); }

    // The segment transform the chain must build from q toward the unit d
    // with length l, as GLM composes it.
    static glm::mat3 expected_segment(glm::vec3 d, float l) {
        // Up is (0, -1, 0) because y falls with altitude. For d = (1, 0, 0) the first side is (0,
        // 0, 1) and the second (0, -1, 0). A vertical d makes the cross product zero and the
        // normalisation undefined, so vertical segments are checked without this helper.
        const glm::vec3 first = glm::normalize(glm::cross(glm::vec3(0, -1, 0), d));
        const glm::vec3 second = glm::cross(d, first);
        // Multiplying by the scale on the right scales columns: the two sides become cross_section
        // long and the third column becomes d * l, the full span.
        return glm::mat3(first, second, d) * glm::mat3(glm::vec3(K::cross_section, 0, 0), glm::vec3(0, K::cross_section, 0),
                                                      glm::vec3(0, 0, l));
    }
    void expect_segment(std::uint32_t k, glm::vec3 from, glm::vec3 to, const std::string& what) {
        // The two ends must differ, or the direction below divides by zero.
        const float l = glm::length(to - from);
        const glm::mat3 e = expected_segment((to - from) / l, l);
        for (std::uint32_t c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r) EXPECT_NEAR(column(k, c)[r], e[c][r], 1e-5f * (1 + l)) << what << " column " << c << " row " << r;
        // Compared exactly, unlike the columns, since the translation should be a plain copy of a
        // position and not a computed value.
        EXPECT_EQ(translation(k), from) << what;
    }

    // True while a block is allocated that TearDown still has to release.
    bool made = false;
};

// Altitude 20, well above the slope's highest point of 8. Offsets in halves and quarters add to
// these coordinates without rounding, which is why many tests can compare positions with ==.
glm::vec3 start{3.0f, -20.0f, 4.0f};

TEST_F(ChainTest, TheBlockHoldsSixtyInstancesOfTheMarkerModelAndTheIdStartsAtZero) {
    // A leftover id, so that the zero read later must have been written by the creation.
    write_u32(C::at(C::chain_id), 41);
    CallRecorder calls(rdram, ctx);
    calls.trace(true);
    create();
    calls.trace(false);
    ASSERT_TRUE(made);
    for (std::uint32_t k = 0; k < C::marker_count; ++k) {
        EXPECT_EQ(read_u32(marker(k) + M::instance + ModelInstance::model), model) << k;
        EXPECT_EQ(read_u16(marker(k) + M::instance + ModelInstance::flags), ModelInstance::caller_memory) << k;
    }
    EXPECT_EQ(read_u16(model + ModelRecord::instance_count), C::marker_count);
    EXPECT_EQ(read_u32(C::at(C::chain_id)), 0u);
    const auto loads = calls.named({"func_8004DCEC"});
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].text_a0, "obj/marker");
    EXPECT_TRUE(calls.named({"func_80050DC0"}).empty()) << "at high resolution the meshes keep their flags";
    call_game(ovl0_func_8009F4F8);
    made = false;
    EXPECT_EQ(read_u16(model + ModelRecord::instance_count), 0u) << "every instance released";
}

TEST_F(ChainTest, AtLowResolutionTheFirstInstanceGetsTheMeshBits) {
    // Has to be set before create(), because the mesh bits are applied during the creation.
    write_u32(GlowLightData::display_mode, 0);
    CallRecorder calls(rdram, ctx);
    calls.trace(true);
    create();
    const auto flagged = calls.named({"func_80050DC0"});
    ASSERT_EQ(flagged.size(), 1u);
    EXPECT_EQ(flagged[0].a[0], marker(0) + M::instance);
    EXPECT_EQ(flagged[0].a[1], 0u);
    EXPECT_EQ(flagged[0].a[2], K::low_resolution_mesh_bits);
    EXPECT_EQ(flagged[0].a[3], 0u);
}

TEST_F(ChainTest, AModelThatDoesNotLoadLeavesTheChainUndrawnWithOneLine) {
    // Creation still allocates the block, and the laying below still reaches three markers. The
    // missing model shows in the drawing and in the release, neither of which may make its model
    // call.
    register_model("another");
    ::testing::internal::CaptureStdout();
    create();
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(made);
    EXPECT_NE(out.find("[aesk] ovl0_func_8009F418: the marker model is not loaded"), std::string::npos) << out;
    lay_along_x(start, 5);
    ASSERT_EQ(count(), 3u);
    // Stays on through the release as well, so the last check covers the routine that would free
    // instances which were never made.
    CallRecorder calls(rdram, ctx);
    calls.trace(true);
    set_args({draw_record});
    call_game(ovl0_func_8009F03C);
    EXPECT_TRUE(calls.named({"func_8004F4F0", "func_80013C14"}).empty());
    call_game(ovl0_func_8009F4F8);
    made = false;
    EXPECT_TRUE(calls.named({"func_8004F000"}).empty());
}

TEST_F(ChainTest, ABeginCopiesThePointsFrameAndCountsTheId) {
    create();
    for (std::uint32_t id = 1; id <= 3; ++id) {
        // Leftovers of an earlier chain. Without them the zero checks after begin() would pass
        // even if it reset nothing.
        write_u8(C::at(C::begun_flag), 1);
        write_u8(C::at(C::newest), 17);
        write_u8(C::at(C::count), 30);
        begin(start);
        EXPECT_EQ(state(), C::begun);
        EXPECT_EQ(read_u8(C::at(C::begun_flag)), 0u);
        EXPECT_EQ(newest(), 0u);
        EXPECT_EQ(count(), 0u);
        EXPECT_EQ(read_u8(pass), 0u);
        EXPECT_EQ(read_u8(pass + 1), 0u);
        EXPECT_EQ(read_bytes(C::at(C::start_frame), C::start_frame_size), read_bytes(frame, C::start_frame_size));
        set_args({});
        call_game(ovl0_func_8009F560);
        EXPECT_EQ(v0(), id);
    }
    // `made` stays correct here without being touched, because the create() that follows sets it
    // again.
    call_game(ovl0_func_8009F4F8);
    create();  // a new block: the ids start again
    set_args({});
    call_game(ovl0_func_8009F560);
    EXPECT_EQ(v0(), 0u);
}

TEST_F(ChainTest, TheFirstMarkerWaitsForThePointToMove) {
    create();
    begin(start);
    // The point has not left the beginning, so there is no direction for a segment and the chain
    // stays in its begun state.
    update(start);
    EXPECT_EQ(state(), C::begun);
    EXPECT_EQ(count(), 0u);
    // About 0.56 from the beginning, far short of the two units later markers need: the first
    // marker takes any movement at all.
    const glm::vec3 p = start + glm::vec3(0.5f, 0, -0.25f);
    // Raised by hand so that the update can be seen to clear it.
    write_u8(C::at(C::begun_flag), 1);
    update(p);
    EXPECT_EQ(state(), C::laying);
    EXPECT_EQ(read_u8(C::at(C::begun_flag)), 0u);
    EXPECT_EQ(count(), 1u);
    EXPECT_TRUE(active(0));
    EXPECT_EQ(read_u8(marker(0) + M::landed), 0u);
    EXPECT_EQ(read_float(marker(0) + M::fall_speed), 0.0f);
    EXPECT_EQ(position(0), p);
    expect_segment(0, p, start, "the first segment spans back to the beginning");
}

TEST_F(ChainTest, TheNewestSegmentSpansFromThePointAndALongOneLaysTheNext) {
    struct Step {
        glm::vec3 offset;  // from the beginning
        std::uint32_t count, newest;
        bool laid;  // a new marker, inactive at the point until it leaves
    };
    create();
    begin(start);
    update(start + glm::vec3(1.0f, 0, 0));  // marker 0, its segment back to the beginning
    // Distances are measured from the newest marker, not from the previous point. (3, 0.5, 0) is
    // 2.06 from marker 0 at (1, 0, 0), so marker 1 is laid; (4, 0, 1) is 1.5 from marker 1 and
    // only stretches it; (6, 0.5, 0) is 3 from it and lays marker 2.
    const Step steps[] = {
        {{2.5f, 0, 0}, 1, 0, false},        // 1.5 from it: stretched only
        {{3.0f, 0.5f, 0}, 2, 1, true},      // just over two: marker 1 laid here
        {{3.0f, 0.5f, 0}, 2, 1, true},      // on the newest, inactive: nothing
        {{4.0f, 0, 1.0f}, 2, 1, false},     // 1.5 on: stretched, now active
        {{6.0f, 0.5f, 0}, 3, 2, true},
        {{6.0f, 1.5f, 0.5f}, 3, 2, false},
    };
    for (const Step& s : steps) {
        const glm::vec3 p = start + s.offset;
        update(p);
        ASSERT_EQ(count(), s.count);
        ASSERT_EQ(newest(), s.newest);
        const std::uint32_t n = newest();
        if (s.laid) {
            EXPECT_EQ(position(n), p);
            EXPECT_FALSE(active(n));
            // The one before it spans from here to itself.
            const std::uint32_t b = (n + 59) % 60;
            // The slot before n is n + 59 modulo 60, which takes slot 0 to 59 without an unsigned
            // wrap. Once a newer marker exists the rod turns round: its translation is its own
            // marker and it points to the newer one, while the newest segment checked below starts
            // at the moving point and ends at its marker.
            expect_segment(b, position(b), p, "the marker before the new one");
            continue;
        }
        EXPECT_TRUE(active(n));
        expect_segment(n, p, position(n), "the newest segment");
    }
}

TEST_F(ChainTest, AnInactiveNewestMarkerIsNeitherStretchedNorFollowed) {
    create();
    lay_along_x(start, 3);  // markers at +1 and +3, the newest just laid
    ASSERT_EQ(count(), 2u);
    ASSERT_FALSE(active(1));
    const auto before = read_bytes(marker(1), M::size);
    // Shows that the flag is cleared even in a frame that leaves the marker's bytes untouched.
    write_u8(C::at(C::begun_flag), 1);
    update(position(1));
    EXPECT_EQ(read_bytes(marker(1), M::size), before);
    EXPECT_EQ(count(), 2u);
    EXPECT_EQ(read_u8(C::at(C::begun_flag)), 0u);
}

TEST_F(ChainTest, TheRingHoldsSixtyAndTheNewestOverwritesTheOldest) {
    create();
    begin(start);
    // Each frame two units on: every frame after the first lays a marker.
    for (int i = 1; i <= 70; ++i) {
        // A step of exactly two units is enough to lay a marker. Frame 60 fills slot 59, frame 61
        // goes back to slot 0 with the count held at 60, and frame 70 ends in slot 9, so the
        // oldest is in slot 10.
        update(start + glm::vec3(2.0f * static_cast<float>(i), 0, 0), 0.1f, false);
        ASSERT_EQ(count(), std::min(i, 60)) << i;
        ASSERT_EQ(newest(), static_cast<std::uint32_t>(i - 1) % 60) << i;
    }
    // The newest sits at the point; the one before it one step back.
    EXPECT_EQ(position(newest()), start + glm::vec3(140.0f, 0, 0));
    EXPECT_EQ(position((newest() + 59) % 60), start + glm::vec3(138.0f, 0, 0));
    // The oldest of the sixty: the 11th laid, the first ten overwritten.
    EXPECT_EQ(position((newest() + 1) % 60), start + glm::vec3(22.0f, 0, 0));
}

TEST_F(ChainTest, ThePullMovesMarkersFromTheThirdNewestTowardTheNearestPoint) {
    struct Case {
        std::string name;
        int frames;                  // laid along x from the start, two units a frame
        std::vector<glm::vec3> points;
        std::vector<bool> moved;     // by age, newest first
        int toward = 0;              // the point they move toward
    };
    const glm::vec3 near_point = start + glm::vec3(0, 0, 10.0f), other = start + glm::vec3(0, 0, 30.0f);
    const glm::vec3 far_away = start + glm::vec3(0, 0, 1000.0f);
    // Marker positions are +2, +4 and so on. In the last case the point at +53.5 is 49.5 from the
    // marker at +4 and 51.5 from the one at +2, so the search limit falls between them. The older
    // marker must then stay, not reuse the direction found for the newer one.
    const Case cases[] = {
        {"two markers: none pulled", 2, {near_point, other, other, other}, {false, false}},
        {"three: the oldest pulled", 3, {other, near_point, other, other}, {false, false, true}, 1},
        {"five: all but the two newest", 5, {other, other, other, near_point}, {false, false, true, true, true}, 3},
        {"a tie keeps the earlier point", 4, {near_point, near_point, other, other}, {false, false, true, true}, 0},
        {"no point within the search", 4, {far_away, far_away, far_away, far_away}, {false, false, false, false}},
        // The nearer marker's direction is no direction for the one beyond.
        {"one within the search, one beyond it", 4, {start + glm::vec3(53.5f, 0, 0), far_away, far_away, far_away},
         {false, false, true, false}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        create();
        begin(start);
        // Laid without targets, so the positions saved below are unpulled and a single update
        // accounts for all of the movement.
        for (int i = 1; i <= c.frames; ++i) update(start + glm::vec3(2.0f * static_cast<float>(i), 0, 0), 0.1f, false);
        const glm::vec3 p = start + glm::vec3(2.0f * static_cast<float>(c.frames), 0, 0);
        ASSERT_EQ(count(), c.moved.size());
        std::vector<glm::vec3> before;
        // Slots are walked backwards from the newest to match the order of `moved`. Adding 60
        // before subtracting keeps the unsigned index from going below zero.
        for (std::uint32_t i = 0; i < count(); ++i) before.push_back(position((newest() + 60 - i) % 60));
        for (std::uint32_t j = 0; j < 4; ++j) put(targets + C::target_point_size * j, c.points[j]);
        update(p, 0.1f);
        for (std::uint32_t i = 0; i < count(); ++i) {
            const glm::vec3 now = position((newest() + 60 - i) % 60);
            if (!c.moved[i]) {
                EXPECT_EQ(now, before[i]) << "marker " << i << " back";
                continue;
            }
            const glm::vec3 w = c.points[c.toward] - before[i];
            // Dividing by the length makes the step pull_speed * 0.1 units long however far away
            // the point is.
            const glm::vec3 expected = before[i] + (V::pull_speed * 0.1f / glm::length(w)) * w;
            EXPECT_NEAR(glm::distance(now, expected), 0.0f, 1e-5f) << "marker " << i << " back";
        }
        // Each case makes its own block, so each must release it. If an assertion leaves the loop
        // early, `made` is still true from create() and TearDown does the release.
        call_game(ovl0_func_8009F4F8);
    }
    made = false;
}

TEST_F(ChainTest, AMarkerAlreadyNearItsPointStays) {
    create();
    lay_along_x(start, 7);  // markers at +1, +3, +5 and the newest just laid at +7
    ASSERT_EQ(count(), 4u);
    const std::uint32_t oldest = (newest() + 57) % 60;
    const glm::vec3 q = position(oldest);
    // The nearest point is half the floor distance away. The others are near enough to pull, so
    // this also shows that the marker does not turn to the next nearest instead of staying.
    targets_at({q + glm::vec3(0, 0, V::pull_floor * 0.5f), q + glm::vec3(0, 0, 40.0f), q + glm::vec3(0, 0, 40.0f),
                q + glm::vec3(0, 0, 40.0f)});
    // The point stays on the inactive newest marker, so nothing is laid or stretched and the pull
    // is the one thing that could move the oldest.
    update(start + glm::vec3(7.0f, 0, 0));
    EXPECT_EQ(position(oldest), q);
}

TEST_F(ChainTest, AtTheGoalTheChainIsPulledButNotStretched) {
    create();
    lay_along_x(start, 8);  // markers at +1, +3, +5 and +7, the newest stretched to +8
    call_game(ovl0_func_8009F638);
    EXPECT_EQ(state(), C::goal);
    const std::uint32_t n = newest();
    const auto newest_before = read_bytes(marker(n), M::size);
    const std::uint32_t oldest = (n + 57) % 60;
    const glm::vec3 q = position(oldest);
    targets_at({q + glm::vec3(0, 0, 10.0f), q + glm::vec3(0, 0, 45.0f), q + glm::vec3(0, 0, 45.0f), q + glm::vec3(0, 0, 45.0f)});
    // Thirteen units from the newest marker: while laying, this would add a marker.
    update(start + glm::vec3(20.0f, 0, 0));
    EXPECT_EQ(count(), 4u) << "no marker laid at the goal";
    EXPECT_EQ(read_bytes(marker(n), M::size), newest_before) << "the newest keeps its segment";
    EXPECT_NE(position(oldest), q);
    // Every older marker spans again to its newer neighbour.
    for (std::uint32_t i = 1; i < count(); ++i) {
        const std::uint32_t k = (n + 60 - i) % 60;
        expect_segment(k, position(k), position((k + 1) % 60), "marker " + std::to_string(i) + " back");
    }
}

TEST_F(ChainTest, TheEndPointLiesBeyondTheNewestMarker) {
    create();
    lay_along_x(start, 4);  // markers at +1 and +3
    update(start + glm::vec3(4.5f, 0, 0));
    const std::uint32_t n = newest();
    ASSERT_TRUE(active(n));
    set_args({C::header});
    call_game(ovl0_func_8009E660);
    // The newest segment runs from the point to the marker, so adding it to the marker continues
    // the line by the same length. With the marker at +3 and the point at +4.5 the end is at +1.5,
    // on the side away from the point.
    EXPECT_EQ(vec(C::at(C::end_point)), position(n) + column(n, 2));
    EXPECT_NEAR(glm::distance(vec(C::at(C::end_point)), 2.0f * position(n) - (start + glm::vec3(4.5f, 0, 0))), 0.0f, 1e-5f);
    // An inactive newest marker has no usable segment, so the end point must become zero rather
    // than keep its last value.
    write_u8(marker(n) + M::active, 0);
    call_game(ovl0_func_8009E660);
    EXPECT_EQ(vec(C::at(C::end_point)), glm::vec3(0.0f));
}

// Over the slope and over flat ground.
class DroppedChain : public ChainTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DroppedChain, LandsOnTheTerrainAndGoesIdle) {
    // SetUp has already planted the slope; the flat run replaces it before the chain exists.
    if (!GetParam()) translated::testing::plant_ground_grid(rdram, translated::testing::GroundGrid::distinct(8, 8));
    create();
    const glm::vec3 low{2.0f, -12.0f, 6.0f};
    begin(low);
    // Each frame moves about 1.06 units, so a marker is laid every second frame, five in all. The
    // tenth frame stretches the newest, which makes it active. The path runs over x 3 to 12 and z
    // 6.3 to 9, inside the grid.
    for (int i = 1; i <= 10; ++i) update(low + glm::vec3(static_cast<float>(i), -0.2f * static_cast<float>(i), 0.3f * static_cast<float>(i)), 0.1f, false);
    ASSERT_GE(count(), 4u);
    call_game(ovl0_func_8009F600);
    EXPECT_EQ(state(), C::dropping);
    EXPECT_EQ(read_float(C::at(C::end_fall_speed)), 0.0f);
    set_args({});
    call_game(ovl0_func_8009F69C);
    EXPECT_EQ(v0(), 1u) << "dropping counts as idle for the callers";
    // Falling frames: the fall speeds follow their accelerations.
    const std::uint32_t n = newest();
    update(low, 0.25f, false);
    // One frame from rest gives exactly acceleration times 0.25. The free end keeps a fall speed
    // of its own with a different acceleration.
    EXPECT_FLOAT_EQ(read_float(marker(n) + M::fall_speed), V::marker_gravity * 0.25f);
    EXPECT_FLOAT_EQ(read_float(C::at(C::end_fall_speed)), V::end_gravity * 0.25f);
    int frames = 1;
    // The limit, 50 seconds of falling, turns a chain that never lands into a failure instead of
    // an endless loop.
    while (state() == C::dropping && frames < 200) {
        update(low, 0.25f, false);
        ++frames;
    }
    EXPECT_EQ(state(), C::idle) << "after " << frames << " frames";
    for (std::uint32_t i = 0; i < count(); ++i) {
        const std::uint32_t k = (n + 60 - i) % 60;
        if (!active(k)) continue;
        EXPECT_EQ(read_u8(marker(k) + M::landed), 1u) << i;
        // The height is looked up at the marker's final x and z, since on the slope it differs
        // from one marker to the next.
        EXPECT_FLOAT_EQ(position(k).y, terrain(position(k).x, position(k).z)) << i;
    }
    // The end falls apart from the markers but must also be down before the chain is idle. The
    // newest rod now starts at its marker and reaches to this end, no longer from the moving
    // point.
    const glm::vec3 e = vec(C::at(C::end_point));
    EXPECT_FLOAT_EQ(e.y, terrain(e.x, e.z));
    // The segments follow the landed markers, the newest to the end point.
    expect_segment(n, position(n), e, "the newest");
}

INSTANTIATE_TEST_SUITE_P(Terrains, DroppedChain, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "sloped" : "flat"; });

TEST_F(ChainTest, ADropWithNoMarkersGoesIdleAtOnce) {
    create();
    write_u8(marker(0) + M::active, 0);
    begin(start);
    call_game(ovl0_func_8009F600);
    // With a count of 0 nothing is left to land, so one update has to be enough.
    update(start);
    EXPECT_EQ(state(), C::idle);
}

TEST_F(ChainTest, TheGoalDropsOnlyForTheCurrentChain) {
    create();
    begin(start);  // id 1
    begin(start);  // id 2
    call_game(ovl0_func_8009F638);
    set_args({1});
    call_game(ovl0_func_8009F670);
    EXPECT_EQ(state(), C::goal) << "a stale id";
    set_args({2});
    call_game(ovl0_func_8009F670);
    EXPECT_EQ(state(), C::dropping);
    write_u8(C::at(C::state), C::laying);
    call_game(ovl0_func_8009F670);
    EXPECT_EQ(state(), C::laying) << "only a chain at its goal";
}

TEST_F(ChainTest, BeginLayGoalNotificationDropIdle) {
    create();
    // Near enough to pull during the laying and at the goal, so the state changes are checked with
    // the pull at work.
    targets_at({{14, -15, 10}, {15, -15, 10}, {14, -15, 11}, {15, -15, 11}});
    begin(start);
    set_args({});
    call_game(ovl0_func_8009F69C);
    EXPECT_EQ(v0(), 0u);
    std::vector<std::uint32_t> states;
    for (int frame = 1; frame <= 60; ++frame) {
        const glm::vec3 p = start + glm::vec3(0.5f * static_cast<float>(frame), 0, 0.1f * static_cast<float>(frame));
        if (frame == 20) call_game(ovl0_func_8009F638);
        if (frame == 30) {
            // The notification carries the id of the chain it is meant for, so the current one is
            // fetched first and handed on.
            set_args({});
            call_game(ovl0_func_8009F560);
            set_args({v0()});
            call_game(ovl0_func_8009F670);
        }
        update(p, 0.1f);
        // Records changes only. The begun state does not appear because the first update already
        // moves the point and starts the laying.
        if (states.empty() || states.back() != state()) states.push_back(state());
    }
    EXPECT_EQ(states, (std::vector<std::uint32_t>{C::laying, C::goal, C::dropping, C::idle}));
    set_args({});
    call_game(ovl0_func_8009F69C);
    EXPECT_EQ(v0(), 1u);
}

TEST_F(ChainTest, TheAccessorsReadAndSetTheState) {
    // No block is created: these routines need nothing but the header.
    for (std::uint32_t s = 0; s < 8; ++s) {
        write_u8(C::at(C::state), s);
        set_args({});
        call_game(ovl0_func_8009F69C);
        // The conditional applies to the whole ||, so 1 is expected for states 0 and 4 and 0 for
        // the rest.
        EXPECT_EQ(v0(), s == 0 || s == 4 ? 1u : 0u) << s;
        call_game(ovl0_func_8009F4EC);
        EXPECT_EQ(state(), C::idle);
    }
    write_u32(C::at(C::chain_id), 0xFFFFFFF0u);
    call_game(ovl0_func_8009F560);
    EXPECT_EQ(v0(), 0xFFFFFFF0u);
}

TEST_F(ChainTest, MarkersAreDrawnThickerWithDistanceWithinTheLimits) {
    create();
    lay_along_x(start, 4);
    update(start + glm::vec3(4.5f, 0, 0));
    ASSERT_EQ(count(), 2u);
    struct Case {
        float distance;  // of the newest marker from the viewer
        float thickness;
    };
    // Between the limits the thickness is (distance - 10) / 10: 20 gives 1, 25 gives 1.5 and 45
    // gives 3.5. At 5 the formula would give -0.5 and at 90 it would give 8, so those two rows
    // meet the limits.
    const Case cases[] = {{5.0f, V::thickness_min}, {20.0f, 1.0f}, {25.0f, 1.5f}, {45.0f, 3.5f}, {90.0f, V::thickness_max}};
    const std::uint32_t n = newest();
    for (const Case& c : cases) {
        // Set back along z alone, so the distance to the newest marker is exact. The other marker
        // lies two units to the side and is slightly farther away, so thickness is checked on the
        // newest only.
        viewer(position(n) - glm::vec3(0, 0, c.distance));
        CallRecorder calls(rdram, ctx);
        calls.trace(true);
        set_args({draw_record});
        call_game(ovl0_func_8009F03C);
        calls.trace(false);
        const auto drawn = calls.named({"func_8004F4F0"});
        ASSERT_EQ(drawn.size(), 2u) << c.distance;
        EXPECT_EQ(drawn[0].a[0], view);
        EXPECT_EQ(drawn[0].a[1], marker(n) + M::instance) << "the newest first";
        EXPECT_EQ(drawn[1].a[1], marker((n + 59) % 60) + M::instance);
        EXPECT_EQ(drawn[0].a[3], std::bit_cast<std::uint32_t>(K::test_radius));
        // The test point of the last one drawn, still in the frame: the
        // fraction of the segment's third row from the marker.
        const std::uint32_t o = (n + 59) % 60;
        const glm::vec3 row{read_float(marker(o) + M::segment_at(2, 0)), read_float(marker(o) + M::segment_at(2, 1)),
                            read_float(marker(o) + M::segment_at(2, 2))};
        EXPECT_EQ(vec(drawn[1].a[2]), position(o) + V::test_fraction * row);
        // The drawn rod: the segment scaled across by the thickness.
        for (std::uint32_t r = 0; r < 3; ++r) {
            for (std::uint32_t k = 0; k < 3; ++k) {
                // The third column holds the rod's length; scaling it too would push the rod past
                // its neighbour.
                const float s = k < 2 ? c.thickness : 1.0f;
                EXPECT_NEAR(read_float(marker(n) + M::draw_matrix + mtx43::rotation(r, k)),
                            read_float(marker(n) + M::segment_at(r, k)) * s, 1e-6f)
                    << c.distance << " (" << r << ", " << k << ")";
            }
        }
        EXPECT_EQ(vec(marker(n) + M::draw_matrix + mtx43::translation(0)), translation(n));
    }
}

TEST_F(ChainTest, AnIdleOrEmptyChainDrawsNothing) {
    create();
    CallRecorder calls(rdram, ctx);
    calls.trace(true);
    // The two reasons to draw nothing are checked apart: first a laying state with no markers,
    // then an idle state with two.
    write_u8(C::at(C::state), C::laying);
    set_args({draw_record});
    call_game(ovl0_func_8009F03C);  // count 0
    lay_along_x(start, 3);
    write_u8(C::at(C::state), C::idle);
    set_args({draw_record});
    call_game(ovl0_func_8009F03C);
    EXPECT_TRUE(calls.named({"func_8004F4F0"}).empty());
}

}  // namespace

namespace {

// Reads the bytes as big-endian floats, as the emulated memory holds them: 7F C0 00 00 is a NaN
// and gives false. A tail shorter than four bytes is ignored, and empty input counts as finite.
bool finite(const std::vector<std::uint8_t>& bytes) {
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        const std::uint32_t w = (std::uint32_t{bytes[i]} << 24) | (std::uint32_t{bytes[i + 1]} << 16) |
                                (std::uint32_t{bytes[i + 2]} << 8) | bytes[i + 3];
        if (!std::isfinite(std::bit_cast<float>(w))) return false;
    }
    return true;
}

// A point back on the active newest marker leaves no direction: its
// segment keeps what it had.
TEST_F(ChainTest, APointOnTheActiveNewestMarkerKeepsItsSegment) {
    create();
    // Leaves the newest at +3, active and stretched to +4, so there is a real segment that the
    // next update could spoil.
    lay_along_x(start, 4);
    const std::uint32_t n = newest();
    ASSERT_TRUE(active(n));
    const auto segment = read_bytes(marker(n) + M::segment, mtx43::size);
    update(position(n));
    EXPECT_EQ(read_bytes(marker(n) + M::segment, mtx43::size), segment);
    EXPECT_EQ(count(), 2u);
}

// Two markers on one spot: the older keeps its transform rather than
// taking 0/0's.
TEST_F(ChainTest, AMarkerOnItsNeighbourKeepsItsTransform) {
    create();
    lay_along_x(start, 6);
    // At the goal the older segments are still rebuilt each frame but the newest is not stretched,
    // so the update reaches the pair placed on one spot below.
    call_game(ovl0_func_8009F638);
    const std::uint32_t n = newest(), oldest = (n + 58) % 60;
    put(marker(oldest) + M::position, position((oldest + 1) % 60));
    const auto segment = read_bytes(marker(oldest) + M::segment, mtx43::size);
    update(start);
    EXPECT_EQ(read_bytes(marker(oldest) + M::segment, mtx43::size), segment);
}

// A segment along the up vector has no side: its frame stays finite, the
// rod still runs from the point to the marker.
TEST_F(ChainTest, AVerticalSegmentStaysFinite) {
    create();
    lay_along_x(start, 4);
    const std::uint32_t n = newest();
    // Higher by 1.5, since y falls with altitude. The direction becomes (0, 1, 0), parallel to up,
    // and the cross product that gives the side is zero.
    const glm::vec3 above = position(n) + glm::vec3(0, -1.5f, 0);
    update(above);
    EXPECT_TRUE(finite(read_bytes(marker(n) + M::segment, mtx43::size)));
    EXPECT_EQ(column(n, 2), glm::vec3(0, 1.5f, 0));
    EXPECT_EQ(translation(n), above);
    call_game(ovl0_func_8009F600);
    // Falling rebuilds the segments too, so the frame left by the vertical one must not spread
    // NaNs to them.
    for (int frame = 0; frame < 3; ++frame) update(start, 0.2f);
    for (std::uint32_t i = 0; i < count(); ++i)
        EXPECT_TRUE(finite(read_bytes(marker((n + 60 - i) % 60) + M::segment, mtx43::size))) << i;
}

// A header a mod wrote with its ring indexes out of range is put back in
// range before a marker is addressed, in every state that reads them.
TEST_F(ChainTest, RingIndexesOutOfRangeAreClamped) {
    struct Case {
        std::uint32_t state, newest, count;
    };
    // The pair 59 and 60 is the largest valid one and must be accepted as it stands; 0 with 255
    // has a bad count alone.
    const Case cases[] = {{C::laying, 99, 200}, {C::laying, 60, 61}, {C::goal, 255, 255}, {C::dropping, 200, 99},
                          {C::laying, 59, 60}, {C::dropping, 0, 255}};
    create();
    // A count clamped to 60 makes the routines visit every slot, so all of them need sensible
    // contents. Spacing them 0.2 apart keeps neighbours from coinciding.
    for (std::uint32_t k = 0; k < C::marker_count; ++k) {
        put(marker(k) + M::position, start + glm::vec3(0.2f * static_cast<float>(k), 0, 0));
        write_u8(marker(k) + M::active, 1);
        write_u8(marker(k) + M::landed, 0);
        write_float(marker(k) + M::fall_speed, 0.0f);
    }
    for (const Case& c : cases) {
        for (GeneratedFunction* routine : {ovl0_func_8009E6F8, ovl0_func_8009F03C}) {
            // Rewritten for each routine, since the one before may have changed the state or
            // already brought the indexes into range.
            write_u8(C::at(C::state), c.state);
            write_u8(C::at(C::newest), c.newest);
            write_u8(C::at(C::count), c.count);
            if (routine == ovl0_func_8009F03C) {
                set_args({draw_record});
                call_game(routine);
            } else {
                update(start + glm::vec3(40.0f, 0, 0));
            }
            EXPECT_LE(newest(), 59u) << c.newest;
            EXPECT_LE(count(), 60u) << c.count;
        }
    }
    write_u8(C::at(C::newest), 77);
    set_args({C::header});
    call_game(ovl0_func_8009E660);
    // Clamped to the last slot rather than wrapped: 77 becomes 59, not 17.
    EXPECT_EQ(newest(), 59u);
}

TEST_F(ChainTest, RecordsOutsideRdramStopWithTheRoutinesName) {
    create();
    lay_along_x(start, 7);
    // A death test runs its statement in a child process, so the bad pointers written in these
    // blocks do not reach the parent, whose TearDown still has a valid block to release. The
    // expected text is matched against stderr, hence the redirect of stdout.
    EXPECT_DEATH(
        {
            vantor::testing::send_stdout_to_stderr();
            put(point, start);
            set_args({point, 0x80FFFFF0u, std::bit_cast<std::uint32_t>(0.1f)});
            call_game(ovl0_func_8009E6F8);
        },
        "ovl0_func_8009E6F8.*outside RDRAM");
    // Targets are null here, which leaves the point as the one bad address.
    EXPECT_DEATH(
        {
            vantor::testing::send_stdout_to_stderr();
            set_args({0x80FFFFFEu, 0, std::bit_cast<std::uint32_t>(0.1f)});
            call_game(ovl0_func_8009E6F8);
        },
        "ovl0_func_8009E6F8.*outside RDRAM");
    EXPECT_DEATH(
        {
            vantor::testing::send_stdout_to_stderr();
            set_args({0x80FFFFFEu});
            call_game(ovl0_func_8009F03C);
        },
        "ovl0_func_8009F03C.*outside RDRAM");
    // The draw record itself is valid; the bad address is reached by following the current camera
    // word.
    EXPECT_DEATH(
        {
            vantor::testing::send_stdout_to_stderr();
            write_u32(CameraViewRecord::at(0) + CameraViewRecord::current_camera, 0x80FFFFF8u);
            set_args({draw_record});
            call_game(ovl0_func_8009F03C);
        },
        "ovl0_func_8009F03C.*outside RDRAM");
    EXPECT_DEATH(
        {
            vantor::testing::send_stdout_to_stderr();
            set_args({0x80FFFFF0u, 0, pass});
            call_game(ovl0_func_8009F570);
        },
        "ovl0_func_8009F570.*outside RDRAM");
    // The block starts inside RDRAM with 0x1000 bytes left before the 8 MB end. Sixty markers with
    // two matrices each need more than that, so checking the first address alone would not catch
    // it.
    EXPECT_DEATH(
        {
            vantor::testing::send_stdout_to_stderr();
            write_u32(C::block_word, 0x807FF000u);
            update(start);
        },
        "ovl0_func_8009E6F8.*outside RDRAM");
}

}  // namespace
