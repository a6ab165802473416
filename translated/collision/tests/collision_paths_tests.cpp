// Placement along a path against the host's atan2 of the look-back
// direction, the ease and blend curves' own properties, and the box test
// against points sampled in the box and projected in double precision.
#include <random>

#include "collision/tests/collision_fixture.h"
#include "common/game_hooks.h"

namespace {

using namespace collision_test;
using translated::testing::double_datum;
using translated::testing::float_datum;

// Radians in one turn. The placed angles are in turns, so host atan2 results are divided by this
// before comparing: pi/2 becomes 0.25.
constexpr double turn = 2 * M_PI;

// Runs the placement, ease and blend routines on round constants planted by SetUp, so the expected
// values can be worked out by hand. A placement test writes a path with straight_path and the old
// angles with write_vec, calls place, then reads position and angles back. The old angles have to
// be written again before each placement, because the call overwrites them and the roll of
// func_8005A480 depends on them.
class PathPlacement : public vantor::testing::RdramTest {
protected:
    // The points have 0x100 bytes before the knots begin, room for 21 points of 12 bytes; a larger
    // point_count would need the tables moved apart.
    static constexpr std::uint32_t path = 0x80400000, points = 0x80400100, knots = 0x80400200;
    static constexpr std::uint32_t offset = 0x80400300, position = 0x80400310, angles = 0x80400320;
    static constexpr int point_count = 8;
    static constexpr float look_back = 0.5f, smoothing = 0.5f, fixed_gain = 3.0f;

    void SetUp() override {
        RdramTest::SetUp();
        // Angles in turns: the arcsine's radians times 1/2pi, the quadrant
        // terms whole and quarter turns, the rotation's multiplier 2pi.
        const float per_radian = static_cast<float>(1 / turn);
        std::vector<translated::testing::GameDatum> data = translated::testing::asin_game_data();
        const std::vector<translated::testing::GameDatum> trig = translated::testing::trig_game_data();
        data.insert(data.end(), trig.begin(), trig.end());
        data.push_back(float_datum(set_rotation_constants[1].degrees_to_radians, static_cast<float>(turn), "turns"));
        data.push_back(float_datum(set_rotation_constants[1].diagonal_one, 1.0f, "the rotation's one"));
        translated::testing::add_floats(data, weight_coefficients, {0.5f, 1.0f, 1.5f, 2.0f, 2.5f}, "Catmull-Rom weights");
        // Eight separate constants get the same factor, so whichever one a quadrant's branch uses,
        // pi/2 radians come out as 0.25 turn.
        for (std::uint32_t k : {PathData::yaw_k1, PathData::yaw_k2, PathData::yaw_k3, PathData::yaw_k4, PathData::pitch_p1,
                                PathData::pitch_p2, PathData::pitch_p3, PathData::pitch_p4}) {
            data.push_back(float_datum(k, per_radian, "radians to turns"));
        }
        data.push_back(double_datum(PathData::yaw_d1, 0.5, "half a turn"));
        data.push_back(double_datum(PathData::yaw_d2, -0.5, "half a turn"));
        data.push_back(double_datum(PathData::pitch_e1, 0.75, "three quarters"));
        data.push_back(double_datum(PathData::pitch_e2, 0.25, "a quarter"));
        data.push_back(double_datum(PathData::pitch_e3, -0.25, "a quarter"));
        data.push_back(double_datum(PathData::pitch_e4, 0.25, "a quarter"));
        // Path time is seconds times 2 plus 1, so time 1.25 gives 3.5. The expected position in
        // the placement test rests on both numbers.
        data.push_back(float_datum(PathData::time_scale, 2.0f, "path time per second"));
        data.push_back(float_datum(PathData::time_offset, 1.0f, "the path's first second"));
        data.push_back(float_datum(PathData::look_back, look_back, "look-back"));
        // The same half-turn limits and whole-turn corrections are repeated in wrap() on the host
        // side, so the two have to change together.
        data.push_back(float_datum(PathData::roll_upper, 0.5f, "half a turn"));
        data.push_back(float_datum(PathData::roll_turn_down, 1.0f, "a turn"));
        data.push_back(float_datum(PathData::roll_lower, -0.5f, "half a turn"));
        data.push_back(float_datum(PathData::roll_turn_up, 1.0f, "a turn"));
        data.push_back(float_datum(PathData::roll_smoothing, smoothing, "smoothing"));
        data.push_back(float_datum(PathData::fixed_bank_gain, fixed_gain, "bank gain"));
        data.push_back(float_datum(PathData::ease_clamp, 1.0f, "the ease's end"));
        data.push_back(float_datum(PathData::ease_knee, 0.5f, "the ease's middle"));
        data.push_back(float_datum(PathData::ease_end, 1.0f, "the ease's end"));
        data.push_back(float_datum(PathData::blend_unit, 1.0f, "one"));
        translated::testing::plant(rdram, data);
    }

    // Evenly spaced points on a line, knots a unit apart: the curve is the
    // line itself, point i at knot i - 1.
    void straight_path(const Vec& base, const Vec& step) {
        // The record starts with the count, the points' address and the knots' address. Eight
        // points get six knots, 0 to 5: point 1 sits at knot 0 and point 6 at knot 5, while points
        // 0 and 7 are the outer neighbours that a Catmull-Rom segment needs at either end.
        write_u32(path + 0, point_count);
        write_u32(path + 4, points);
        write_u32(path + 8, knots);
        for (int i = 0; i < point_count; ++i) write_vec(points + 12 * i, base + i * step);
        for (int j = 0; j < point_count - 2; ++j) write_float(knots + 4 * j, static_cast<float>(j));
    }
    void write_vec(std::uint32_t at, const Vec& v) {
        for (int i = 0; i < 3; ++i) write_float(at + 4 * i, static_cast<float>(v[i]));
    }
    Vec read_vec(std::uint32_t at) const { return {read_float(at), read_float(at + 4), read_float(at + 8)}; }

    // The two placements take their stack arguments differently: func_8005A480 has the gain in 0
    // and the time in 2, the other has the time in 0 and ignores `gain` here. Floats travel as
    // their bit patterns.
    void place(GeneratedFunction* fn, float time, float gain) {
        set_args({path, offset, position, angles});
        if (fn == func_8005A480) {
            set_stack_arg(0, std::bit_cast<std::uint32_t>(gain));
            set_stack_arg(2, std::bit_cast<std::uint32_t>(time));
        } else {
            set_stack_arg(0, std::bit_cast<std::uint32_t>(time));
        }
        call(fn);
    }
};

// Folds a difference of turns into -0.5 to 0.5 by adding or taking one turn at most, so it holds
// for inputs within 1.5 of zero: 0.8 becomes -0.2, -0.9 becomes 0.1, and exactly 0.5 stays.
double wrap(double r) {
    if (r > 0.5) r -= 1;
    if (r < -0.5) r += 1;
    return r;
}

// On a straight line the look-back direction is the step's direction wherever the path time falls,
// so plain atan2 gives the expected yaw and pitch.
TEST_F(PathPlacement, YawAndPitchFollowTheLookBackDirectionInEveryQuadrant) {
    const Vec base{10, -4, 7}, shift{1, 2, 3};
    write_vec(offset, shift);
    const float time = 1.25f;  // path time 3.5: segment 4 of 8
    int checked = 0;
    // The signs of x and z visit the four yaw quadrants. The two sy values climb and descend;
    // climbing gives a negative pitch, about -0.047 turn for 0.45 over a horizontal 1.48.
    for (double sx : {1.0, -1.0}) {
        for (double sz : {1.0, -1.0}) {
            for (double sy : {0.45, -0.3}) {
                const Vec step(0.7 * sx, sy, 1.3 * sz);
                straight_path(base, step);
                const double yaw = std::atan2(step.x(), step.z()) / turn;
                const double pitch = -std::atan2(step.y(), std::hypot(step.x(), step.z())) / turn;
                // The old yaws turn by 0.1, 0.8 and -0.9, so the roll is tried without a wrap and
                // with one each way. For 0.8 the difference wraps to -0.2 and the roll is (-0.2 *
                // 1.5 + 0.02) * 0.5 = -0.14.
                for (double old_yaw : {yaw - 0.1, yaw - 0.8, yaw + 0.9}) {
                    const double old_roll = 0.02, gain = 1.5;
                    write_vec(angles, {0, old_yaw, old_roll});
                    place(func_8005A480, time, static_cast<float>(gain));
                    EXPECT_NEAR(read_float(angles + PathAngles::yaw), yaw, 2e-5) << step.transpose();
                    EXPECT_NEAR(read_float(angles + PathAngles::pitch), pitch, 2e-5) << step.transpose();
                    EXPECT_NEAR(read_float(angles + PathAngles::roll), (wrap(yaw - old_yaw) * gain + old_roll) * smoothing, 5e-5)
                        << "turned by " << yaw - old_yaw;
                    // Point i is at knot i - 1, hence the extra 1: path time 3.5 lies 4.5 steps
                    // from the base. The shift is added as it stands, not turned by the yaw.
                    const Vec at = base + (3.5 + 1) * step + shift;
                    EXPECT_LT((read_vec(position) - at).norm(), 1e-4);
                    ++checked;
                }
                // The fixed gain's placement leaves no roll.
                write_vec(angles, {0, yaw - 0.2, 0.3});
                place(func_8005ACF4, time, 0);
                EXPECT_NEAR(read_float(angles + PathAngles::yaw), yaw, 2e-5);
                EXPECT_NEAR(read_float(angles + PathAngles::pitch), pitch, 2e-5);
                // Compared exactly. The old roll was 0.3 and the yaw turned by 0.2, so a roll left
                // over from before the call could not pass for zero.
                EXPECT_EQ(read_float(angles + PathAngles::roll), 0.0f);
            }
        }
    }
    // Two signs of x, two of z, two slopes and three old yaws make 24; the count fails if a loop
    // is cut short.
    EXPECT_EQ(checked, 24);
}

// Steps, base and offset are binary fractions that a float holds exactly, which is why the
// comparison needs no tolerance.
TEST_F(PathPlacement, TheStartIsThePathAtTimeZeroPlusTheOffset) {
    straight_path({1, 2, 3}, {0.5, -1, 2});
    write_vec(offset, {-4, 0.25, 8});
    set_args({path, offset, position});
    call(func_8005AC90);
    EXPECT_EQ(read_vec(position), Vec(1.5 - 4, 1 + 0.25, 5 + 8)) << "point 1 at knot 0";
}

TEST_F(PathPlacement, TheEaseIsClampedContinuousAndSymmetric) {
    // The argument goes in f12 and the result comes back in f0. f12 is read again after the call
    // because its final value is part of the behaviour checked here.
    const auto ease = [&](float t) {
        mips::set_fpr_s(&ctx, 12, t);
        call(func_8005AD34);
        return std::pair{mips::fpr_s(&ctx, 0), mips::fpr_s(&ctx, 12)};
    };
    EXPECT_EQ(ease(0.0f), std::pair(0.0f, 0.0f));
    EXPECT_EQ(ease(-0.5f), std::pair(0.0f, 0.0f)) << "below 0: clamped, and f12 with it";
    EXPECT_EQ(ease(1.7f), std::pair(1.0f, 1.0f)) << "above the clamp";
    EXPECT_EQ(ease(0.5f).first, 0.5f) << "at the knee";
    // With 2t^2 below the knee and its mirror image above, the values at 0.5 + e and 0.5 - e
    // differ by 4e - 4e^2. For e = 0.01 that is 0.5198 - 0.4802 = 0.0396 against 0.04, so the
    // tolerance has to include 4e^2.
    for (float e : {1e-3f, 1e-2f}) {
        EXPECT_NEAR(ease(0.5f + e).first, ease(0.5f - e).first + 4 * e, 4 * e * e + 1e-6) << "the slope is 2 on both sides";
    }
    // Samples stay below 0.5 so that t uses the lower half and 1 - t the upper one: 0.2 gives 0.08
    // and 0.8 gives 0.92.
    for (float t : {0.05f, 0.2f, 0.37f, 0.49f}) {
        EXPECT_NEAR(ease(t).first + ease(1.0f - t).first, 1.0f, 1e-6) << t;
        EXPECT_NEAR(ease(t).first, 2.0 * t * t, 1e-6);
        EXPECT_EQ(ease(t).second, t) << "f12 inside the range is kept";
    }
}

TEST_F(PathPlacement, TheBlendGivesItsEndsAndTheLineBetween) {
    const Vec a{1, -2, 3.5}, b{-7, 4, 0.25};
    write_vec(0x80400400, a);
    write_vec(0x80400410, b);
    for (float t : {0.0f, 1.0f, 0.25f, 0.8f}) {
        // The output address comes first, then the two ends, then t as raw float bits in an
        // integer argument.
        set_args({position, 0x80400400, 0x80400410, std::bit_cast<std::uint32_t>(t)});
        call(func_8005ADA4);
        const Vec want = a + (b - a) * double{t};
        // The ends must come back bit for bit; in between, float rounding is allowed for. At 0.25
        // the x is 1 - 8 * 0.25 = -1.
        if (t == 0.0f || t == 1.0f) {
            EXPECT_EQ(read_vec(position), t == 0.0f ? a : b);
        } else {
            EXPECT_LT((read_vec(position) - want).norm(), 1e-5) << t;
        }
    }
}

// ---- the box test -----------------------------------------------------------------------------

class BoxVisibility : public vantor::testing::RdramTest {
protected:
    static constexpr std::uint32_t camera = 0x80400000, object = 0x80400100, low = 0x80400200, high = 0x80400210;
    static constexpr float near = 0.5f;

    // With both scales and the screen limit at 1, a point is on screen when |x/z| and |y/z| stay
    // within 1. The tests' boxes are chosen for that view.
    void SetUp() override {
        RdramTest::SetUp();
        std::vector<translated::testing::GameDatum> data = {
            float_datum(BoxTestData::projection_scale, 1.0f, "a 90-degree view"),
            double_datum(BoxTestData::screen_limit, 1.0, "the screen's edge"),
            float_datum(BoxTestData::corner_scale, 1.0f, "the same view for the edges"),
        };
        translated::testing::plant(rdram, data);
        for (std::uint32_t c = 0; c < 8; ++c) {
            // Bit `axis` of the corner's number picks the high or low side: corner 5, binary 101,
            // is high in x, low in y and high in z.
            for (std::uint32_t axis = 0; axis < 3; ++axis) write_float(BoxTestData::corners + 12 * c + 4 * axis, (c >> axis) & 1 ? 1.0f : -1.0f);
        }
        // The two corners of an edge differ in one bit. The first four edges run along x, the next
        // four along y, the last four along z, which depends on the corner numbering above.
        const std::uint8_t edges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3}, {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
        for (std::uint32_t e = 0; e < 12; ++e) {
            write_u8(BoxTestData::edges + 2 * e, edges[e][0]);
            write_u8(BoxTestData::edges + 2 * e + 1, edges[e][1]);
        }
        write_float(camera + BoxTestData::near_limit, near);
        set_matrix(camera + BoxTestData::view_matrix, {});
        set_matrix(object, {});
    }
    // The hooks are global and outlive the fixture, so they are put back here; otherwise a
    // narrowed x would carry over into later tests.
    void TearDown() override {
        translated::support::game_hooks().box_projected_x = translated::support::no_game_hook;
        translated::support::game_hooks().box_view_x = translated::support::no_game_hook;
        RdramTest::TearDown();
    }
    void set_matrix(std::uint32_t at, const Affine& a) {
        // Nine floats of the linear part go row by row, then the translation at byte 36, 48 bytes
        // in all.
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) write_float(at + 12 * row + 4 * col, static_cast<float>(a.r(row, col)));
            write_float(at + 36 + 4 * row, static_cast<float>(a.t[row]));
        }
    }
    // The box is given in the object's own space. A nonzero stack argument 0 leaves out the corner
    // projection, so the edges alone decide the answer.
    std::uint32_t visible(const Vec& lo, const Vec& hi, bool skip_projection = false) {
        for (int i = 0; i < 3; ++i) {
            write_float(low + 4 * i, static_cast<float>(lo[i]));
            write_float(high + 4 * i, static_cast<float>(hi[i]));
        }
        set_args({camera, object, low, high});
        set_stack_arg(0, skip_projection ? 1 : 0);
        call(func_8005A8D4);
        return v0();
    }
    // The two places narrow their x by 1.5, each on its own.
    static void narrow_by_a_half_more(bool projected, bool view) {
        translated::support::GameHooks& hooks = translated::support::game_hooks();
        // Both hooks are assigned on every call, so one call fully replaces the state of the last.
        // The x values are changed in f6 and f2, the registers they occupy where the hooks run.
        hooks.box_projected_x = projected ? +[](std::uint8_t*, RegisterContext* ctx) { mips::set_fpr_s(ctx, 6, mips::fpr_s(ctx, 6) / 1.5f); }
                                          : translated::support::no_game_hook;
        hooks.box_view_x = view ? +[](std::uint8_t*, RegisterContext* ctx) { mips::set_fpr_s(ctx, 2, mips::fpr_s(ctx, 2) / 1.5f); }
                                : translated::support::no_game_hook;
    }
};

struct BoxCase {
    const char* name;
    Vec lo, hi;
    bool skip;
    std::uint32_t visible;
};

TEST_F(BoxVisibility, CornersAndEdgesDecide) {
    // In the second case the smallest x/z is 5/3, well outside the limit of 1. The crossing box
    // has corners at x/z of 2 and 2.5 on either side, so its long edges have to be found passing
    // through the view.
    const BoxCase cases[] = {
        {"a corner at depth 0 answers at once", {5, 5, 0}, {6, 6, 3}, false, 1},
        {"the same box further out is off to the side", {5, 5, 2}, {6, 6, 3}, false, 0},
        {"a corner on screen", {-0.5, -0.5, 4}, {0.5, 0.5, 5}, false, 1},
        {"a box crossing the view with every corner outside", {-10, -0.2, 4}, {10, 0.2, 5}, false, 1},
        {"the same by its edges alone", {-10, -0.2, 4}, {10, 0.2, 5}, true, 1},
        {"above the view", {-1, 8, 4}, {1, 9, 5}, false, 0},
        {"a depth-0 corner is not looked at without the projection", {5, 5, 0}, {6, 6, 3}, true, 0},
    };
    for (const BoxCase& c : cases) EXPECT_EQ(visible(c.lo, c.hi, c.skip), c.visible) << c.name;
}

TEST_F(BoxVisibility, AWiderPictureTakesInACornerAtOnePointTwoTimesTheLimit) {
    const Vec lo{11.9, -0.1, 9.9}, hi{12.1, 0.1, 10.1};  // px about 1.2
    EXPECT_EQ(visible(lo, hi), 0u) << "4:3";
    EXPECT_EQ(visible(lo, hi, true), 0u) << "4:3, edges only";
    // x/z runs from about 1.18 to 1.22 over the box, and dividing by 1.5 brings it to about 0.79
    // to 0.81, inside the limit. Only one place is narrowed at a time, so each answer shows which
    // of the two found the box.
    narrow_by_a_half_more(true, false);
    EXPECT_EQ(visible(lo, hi), 1u) << "1.5 times as wide: the projected corner";
    EXPECT_EQ(visible(lo, hi, true), 0u) << "the edges keep the 4:3 view";
    narrow_by_a_half_more(false, true);
    EXPECT_EQ(visible(lo, hi), 1u) << "1.5 times as wide: the edges";
    EXPECT_EQ(visible(lo, hi, true), 1u) << "1.5 times as wide, edges only";
    narrow_by_a_half_more(true, true);
    EXPECT_EQ(visible(lo, hi), 1u);
}

// Conservative: a box with any sampled point inside the view is never
// answered 0.
TEST_F(BoxVisibility, NoBoxWithAPointInViewIsTurnedAway) {
    // A fixed seed keeps the boxes the same from run to run, so the box number in a failure
    // message can be found again.
    std::mt19937 g(8);
    const auto u = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(g); };
    const auto v = [&](double r) { return Vec(u(-r, r), u(-r, r), u(-r, r)); };
    int seen = 0;
    for (int i = 0; i < 1000; ++i) {
        const Affine view{rotation(u(0, 360), v(1)), v(5)};
        const Affine placed{rotation(u(0, 360), v(1)) * u(0.5, 2), v(20)};
        set_matrix(camera + BoxTestData::view_matrix, view);
        set_matrix(object, placed);
        const Vec lo = v(3), hi = lo + Vec(u(0.1, 4), u(0.1, 4), u(0.1, 4));
        bool in_view = false;
        for (int s = 0; s < 64 && !in_view; ++s) {
            // The 64 samples form a 4 by 4 by 4 grid that includes the corners: s = 39 gives 3, 1
            // and 2, so fractions 1, 1/3 and 2/3 of the way along x, y and z.
            const Vec local(lo.x() + (hi.x() - lo.x()) * (s % 4) / 3.0, lo.y() + (hi.y() - lo.y()) * (s / 4 % 4) / 3.0,
                            lo.z() + (hi.z() - lo.z()) * (s / 16) / 3.0);
            const Vec p = (view * placed)(local);
            // The margins keep points right on the screen's edge from counting, where float and
            // double rounding could disagree.
            in_view = p.z() > 1e-3 && std::fabs(p.x() / p.z()) < 0.999 && std::fabs(p.y() / p.z()) < 0.999;
        }
        // A box without a sample in view proves nothing: the grid may have missed a visible part,
        // and the routine may answer 1 for a hidden box.
        if (!in_view) continue;
        ++seen;
        EXPECT_EQ(visible(lo, hi), 1u) << "box " << i;
        EXPECT_EQ(visible(lo, hi, true), 1u) << "box " << i << " by its edges";
    }
    // Guards against a choice of ranges that leaves hardly any box in view, which would let the
    // loop pass without checking much.
    EXPECT_GT(seen, 100);
}

}  // namespace
