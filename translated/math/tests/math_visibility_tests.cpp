// The view visibility test of points and spheres.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "math/tests/math_fixture.h"
#include "common/game_hooks.h"

namespace {

using namespace translated::records;

using math_test::bits;
using math_test::double_datum;
using math_test::float_datum;

constexpr std::uint32_t view = 0x80200000u, centre = 0x80200100u, depth = 0x80200110u, matrix = 0x80200200u;
constexpr float fov = 60.0f;

// Sets up a view with plain numbers, so that expected results can be worked out by hand. The
// routine has a point test for radius 0 and a sphere test otherwise, each with its own constants
// in RDRAM but sharing one cotangent cache.
class Visibility : public math_test::MathTest {
protected:
    void SetUp() override {
        MathTest::SetUp();
        // Both tests get equal values here, so a difference between them comes from the code; the
        // cache test later changes one multiplier on purpose.
        for (const auto& k : {sphere_constants, point_constants}) {
            plant_data({
                float_datum(k.box_low, -30000.0f, "the box's low end"),
                float_datum(k.box_high, 30000.0f, "the box's high end"),
                float_datum(k.fov_multiplier, static_cast<float>(M_PI / 360), "degrees to the half angle's radians"),
                double_datum(k.unsigned_fix_u, 4294967296.0, "2^32: the unsigned conversion's fix"),
                double_datum(k.unsigned_fix_w, 4294967296.0, "2^32: the unsigned conversion's fix"),
            });
        }
        plant_data({
            float_datum(sphere_screen_bottom, -1.0f, "the screen's bottom"),
            float_datum(sphere_screen_top, 1.0f, "the screen's top"),
            float_datum(point_screen_low, -1.0f, "the screen's low end"),
            float_datum(point_screen_high, 1.0f, "the screen's high end"),
        });
        write_floats(visibility_cache::probe, {1.0f, 0.0f, 0.0f});
        // A 320-wide screen, no extra horizontal scale, limit 1; a 1:1 view.
        write_u32(RenderState::at(RenderState::width), 320);
        // Width and height are equal, so their ratio adds no horizontal scale.
        write_u32(RenderState::at(RenderState::full_frame_height), 320);
        write_float(RenderState::at(RenderState::aspect_scale), 1.0f);
        write_u32(view + view_record::aspect_numerator, 1);
        write_u32(view + view_record::aspect_denominator, 1);
        write_float(view + view_record::field_of_view, fov);
        write_float(view + view_record::near_limit, 0.5f);
        write_float(view + view_record::far_limit, 1000.0f);
        // Nine floats of rotation and scale, then three of translation; this is the identity.
        write_floats(view + view_record::matrix, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
    }
    void TearDown() override {
        // The hooks are global to the process. Left in place, a widened limit would carry over
        // into the tests that run next.
        translated::support::game_hooks().cull_limit = translated::support::no_game_hook;
        MathTest::TearDown();
    }

    // With the cotangent cached as 1 for the view's field of view, the
    // projection at depth 1 is the identity.
    void cache_unit_cotangent() {
        // Both words are needed: the cached cotangent is used just as long as the cached angle
        // equals the view's.
        write_float(visibility_cache::field_of_view, fov);
        write_float(visibility_cache::cotangent, 1.0f);
    }

    // A zero m means no matrix of its own for the centre, and a zero depth_out means no depth is
    // asked for. The centre is written afresh on each call.
    bool visible(float x, float y, float z, float radius, std::uint32_t m = 0, std::uint32_t depth_out = 0) {
        write_floats(centre, {x, y, z});
        set_args({view, m, centre, bits(radius), depth_out});
        std::uint64_t sp = ctx.r[mips::sp];
        call(func_8001780C);
        EXPECT_EQ(static_cast<std::uint64_t>(ctx.r[mips::sp]), sp);
        // Checked apart from the return value, since some other number in v0 would otherwise pass
        // for "not visible".
        EXPECT_TRUE(v0() == 0 || v0() == 1);
        return v0() == 1;
    }
};

TEST_F(Visibility, PointsInsideTheFrustumAreVisible) {
    const double cot = 1.0 / std::tan(fov * M_PI / 360);
    struct Case {
        float x, y, z;
    };
    // The cotangent of 30 degrees is about 1.732, so at depth 10 an x of 5.7 projects to 0.987,
    // inside, and 5.8 to 1.005, outside.
    for (const Case& c : {Case{0, 0, 10}, Case{5, 5, 10}, Case{5.7f, 0, 10}, Case{5.8f, 0, 10}, Case{0, -5.8f, 10},
                          Case{-5.7f, 5.7f, 10}, Case{0, 0, -1}, Case{0, 0, 0}, Case{0, 0, 999}, Case{0, 0, 1000},
                          Case{40000, 0, 50000}}) {
        // The limits are strict: depth 999 is visible, depth 1000 is not. The depth check stands
        // first so that the division is never reached with z = 0.
        bool expected = c.z > 0 && c.z < 1000 && std::fabs(c.x * cot / c.z) < 1 && std::fabs(c.y * cot / c.z) < 1 &&
                        std::fabs(c.x) <= 30000 && std::fabs(c.z) <= 30000;
        EXPECT_EQ(visible(c.x, c.y, c.z, 0.0f), expected) << c.x << ", " << c.y << ", " << c.z;
    }
}

TEST_F(Visibility, TheCentreIsTakenThroughTheGivenMatrix) {
    // The last float moves z by 50, so the centre at -10, behind the view, comes to 40.
    write_floats(matrix, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 50});
    EXPECT_FALSE(visible(0, 0, -10, 0.0f));
    EXPECT_TRUE(visible(0, 0, -10, 0.0f, matrix));
}

TEST_F(Visibility, CirclesTouchingTheRectangleAreNotVisible) {
    cache_unit_cotangent();
    struct Case {
        float x, y, r;
        bool expected;
    };
    // Just enough to turn touching into overlapping. The radii and positions are exact in binary,
    // so the touching cases compare equal without rounding.
    const float more = 1.0001f;
    // At the corners the distance to the corner point counts: (1.375, 1.5) is (0.375, 0.5) away
    // from (1, 1), which is 0.625. A check of the circle's bounding square would accept it, as
    // 1.375 - 0.625 = 0.75 is inside.
    const Case cases[] = {
        {1.5f, 0, 0.5f, false},        {1.5f, 0, 0.5f * more, true},          // right
        {-1.5f, 0, 0.5f, false},       {-1.5f, 0, 0.5f * more, true},         // left
        {0, 1.5f, 0.5f, false},        {0, 1.5f, 0.5f * more, true},          // above
        {0, -1.5f, 0.5f, false},       {0, -1.5f, 0.5f * more, true},         // below
        {1.375f, 1.5f, 0.625f, false}, {1.375f, 1.5f, 0.625f * more, true},   // right, above
        {1.375f, -1.5f, 0.625f, false}, {1.375f, -1.5f, 0.625f * more, true}, // right, below
        {-1.375f, 1.5f, 0.625f, false}, {-1.375f, 1.5f, 0.625f * more, true}, // left, above
        {-1.375f, -1.5f, 0.625f, false}, {-1.375f, -1.5f, 0.625f * more, true},
        {0.2f, -0.3f, 0.1f, true},     {3.0f, 3.0f, 1.0f, false},
    };
    for (const Case& c : cases) EXPECT_EQ(visible(c.x, c.y, 1.0f, c.r), c.expected) << c.x << ", " << c.y << " r " << c.r;
}

TEST_F(Visibility, TheRadiusIsScaledByTheMatrix) {
    cache_unit_cotangent();
    write_floats(matrix, {2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0});
    // (0.75, 0, 0.5) becomes (1.5, 0, 1), the radius 0.3 becomes 0.6.
    EXPECT_TRUE(visible(0.75f, 0, 0.5f, 0.3f, matrix));
    // 0.25 becomes 0.5, which only touches the limit at 1 from 1.5.
    EXPECT_FALSE(visible(0.75f, 0, 0.5f, 0.25f, matrix));
}

TEST_F(Visibility, ANanRadiusTakesTheSphereTest) {
    EXPECT_TRUE(visible(0, 0, 10, 0.0f));
    // NaN equals nothing, zero included, so it does not select the point test. In the sphere test,
    // comparisons with it come out false, and even a centre on the axis is rejected.
    EXPECT_FALSE(visible(0, 0, 10, std::numeric_limits<float>::quiet_NaN()));
}

TEST_F(Visibility, TheDepthOutputIsTheUnclampedCentreDepth) {
    cache_unit_cotangent();
    // Nearer than the near limit: projected at the near limit, reported as it is.
    EXPECT_TRUE(visible(0.1f, 0, 0.25f, 0.5f, 0, depth));
    EXPECT_EQ(read_float(depth), 0.25f);
    // The depth is stored even when the answer is "not visible", and by the point test too.
    EXPECT_FALSE(visible(0, 0, -3.0f, 0.0f, 0, depth));
    EXPECT_EQ(read_float(depth), -3.0f);
}

TEST_F(Visibility, BothTestsShareTheCotangentCache) {
    // The non-zero radius makes the sphere test fill the cache with its own multiplier.
    EXPECT_TRUE(visible(0, 0, 10, 1.0f));
    const float h = static_cast<float>(M_PI / 360) * fov;
    // The quotient of the game's own two routines, not of the host's functions, as the cache is
    // compared bit for bit.
    const float expected_cot = call_f(func_80025000, h) / call_f(func_8002B2E0, h);
    EXPECT_EQ(read_float(visibility_cache::field_of_view), fov);
    EXPECT_EQ(bits(read_float(visibility_cache::cotangent)), bits(expected_cot));
    // The point test's own multiplier would give a larger cotangent, under
    // which this point lies outside; the cached one lets it in.
    plant_data({float_datum(point_constants.fov_multiplier, static_cast<float>(M_PI / 720), "half the sphere's")});
    // The cached cotangent gives 5 * 1.732 / 10 = 0.866, inside; the halved multiplier would give
    // about 3.732 and so 1.866, outside.
    EXPECT_TRUE(visible(5.0f, 0, 10, 0.0f));
    EXPECT_EQ(bits(read_float(visibility_cache::cotangent)), bits(expected_cot));
    // A changed angle no longer matches the cache, so the point test computes the cotangent anew
    // and stores the new angle.
    write_float(view + view_record::field_of_view, fov + 1);
    EXPECT_FALSE(visible(5.0f, 0, 10, 0.0f)) << "a new field of view computes with the point multiplier";
    EXPECT_EQ(read_float(visibility_cache::field_of_view), fov + 1);
}

TEST_F(Visibility, WideningScalesTheHorizontalLimit) {
    cache_unit_cotangent();
    EXPECT_FALSE(visible(1.5f, 0, 1, 0.0f)) << "the game alone keeps its limit";
    // A port's widening to a picture twice as wide as the console's.
    translated::support::game_hooks().cull_limit = [](std::uint8_t*, RegisterContext* ctx) {
        mips::set_fpr_s(ctx, 2, mips::fpr_s(ctx, 2) * 2.0f);
    };
    EXPECT_TRUE(visible(1.5f, 0, 1, 0.0f));
    EXPECT_FALSE(visible(2.5f, 0, 1, 0.0f));
    EXPECT_FALSE(visible(0, 1.5f, 1, 0.0f)) << "only the horizontal limit widens";
    // The sphere test honours the hook as well: this circle reaches in to 1.95, inside 2 but far
    // outside 1.
    EXPECT_TRUE(visible(2.4f, 0, 1, 0.45f));
}

TEST_F(Visibility, RenderStateWordsAreUnsigned) {
    cache_unit_cotangent();
    // Read as signed, this word is -1073741824; adding 2^32 gives 3221225472, three times the
    // width below.
    write_u32(RenderState::at(RenderState::full_frame_height), 0xC0000000u);
    write_u32(RenderState::at(RenderState::width), 0x40000000u);
    // A horizontal scale of 3, not -1.
    EXPECT_TRUE(visible(2.5f, 0, 1, 0.0f));
    EXPECT_FALSE(visible(-3.5f, 0, 1, 0.0f));
}

}  // namespace
