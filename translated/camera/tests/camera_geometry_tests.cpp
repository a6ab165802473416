// A camera placed from a position and angles, and the angles of a
// direction between two points or two matrices' translations, against GLM.
#include "camera/tests/camera_fixture.h"

#include <cmath>
#include <random>

namespace {

using namespace camera_test;

// Holds two input records and an output slot at fixed addresses, for routines that take a start,
// an end, an output address and a roll.
class Geometry : public CameraTest {
protected:
    // The records lie 0x40 bytes apart, which leaves room for a matrix of nine rotation floats and
    // a translation, 48 bytes in all, before the next one begins.
    static constexpr std::uint32_t a_at = 0x80600200u, b_at = 0x80600240u, out_at = 0x80600280u;
    // The roll travels as the raw bits of the float in the fourth argument word, so a plain
    // integer conversion here would hand the routine a different number.
    void direction(GeneratedFunction* fn, float roll) {
        set_args({a_at, b_at, out_at, bits(roll)});
        call(fn);
    }
    // Where each routine reads its two points.
    static std::uint32_t point_of(GeneratedFunction* fn, std::uint32_t record) {
        // The matrix routine takes its point from the translation, 36 bytes in behind the nine
        // rotation floats; the other routine gets the bare vector.
        return fn == func_8004A7E8 ? record + 36 : record;
    }
};

struct RoutineCase {
    const char* name;
    GeneratedFunction* routine;
    float multiplier;
    // True where the roll is stored before the distance check, so it is written even when the
    // points coincide and both angles are left as they were.
    bool roll_always;
};
void PrintTo(const RoutineCase& c, std::ostream* os) { *os << c.name; }

class Direction : public Geometry, public ::testing::WithParamInterface<RoutineCase> {};

TEST_P(Direction, AnglesOfRandomDirectionsAgreeWithGlm) {
    const RoutineCase& k = GetParam();
    std::mt19937 rng(137);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int n = 0; n < 50; ++n) {
        const glm::dvec3 a(300 * u(rng), 300 * u(rng), 300 * u(rng));
        const glm::dvec3 d(200 * u(rng), 200 * u(rng), 200 * u(rng));
        set_vec(point_of(k.routine, a_at), a);
        set_vec(point_of(k.routine, b_at), a + d);
        direction(k.routine, 0.375f);
        // The direction is read back from memory because set_vec rounds to float; GLM then starts
        // from the same rounded points as the routine.
        const glm::dvec3 v = vec(point_of(k.routine, b_at)) - vec(point_of(k.routine, a_at));
        const glm::dvec3 e = glm::normalize(v);
        const glm::dvec3 got = vec(out_at);
        // Yaw is measured from +z towards -x: direction (0, 0, 1) gives 0 and (-1, 0, 0) gives a
        // quarter turn, each times the multiplier. The tolerance carries the same multiplier.
        EXPECT_NEAR(got.x, glm::atan(-e.x, e.z) * k.multiplier, 2e-3 * k.multiplier) << n;
        EXPECT_NEAR(got.y, glm::asin(e.y) * k.multiplier, 2e-3 * k.multiplier) << n;
        EXPECT_EQ(got.z, 0.375f);
    }
}

TEST_P(Direction, EqualPointsLeaveTheAnglesAndWriteTheRollOnlyWhereItGoesFirst) {
    const RoutineCase& k = GetParam();
    set_vec(point_of(k.routine, a_at), {5, 6, 7});
    set_vec(point_of(k.routine, b_at), {5, 6, 7});
    set_vec(out_at, {11, 12, 13});
    direction(k.routine, 0.5f);
    // 11, 12 and 13 are marks planted beforehand, so a surviving mark means that component was not
    // written.
    EXPECT_EQ(vec(out_at), glm::dvec3(11, 12, k.roll_always ? 0.5 : 13));
}

TEST_P(Direction, ADistanceAtTheThresholdIsTooShort) {
    const RoutineCase& k = GetParam();
    // Each routine has its own threshold constant, so the boundary distance is picked by routine.
    const double threshold = k.routine == func_8004A7E8 ? D::matrix_direction[0] : D::point_direction[0];
    set_vec(point_of(k.routine, a_at), {0, 0, 0});
    set_vec(point_of(k.routine, b_at), {0, 0, threshold});
    set_vec(out_at, {11, 12, 13});
    direction(k.routine, 0.5f);
    EXPECT_EQ(vec(out_at).x, 11.0);
    // Twice the threshold along +z is long enough, and the yaw mark 11 gives way to 0.
    set_vec(point_of(k.routine, b_at), {0, 0, 2 * threshold});
    direction(k.routine, 0.5f);
    EXPECT_NEAR(vec(out_at).x, 0.0, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Cases, Direction,
                         ::testing::Values(RoutineCase{"points", func_8004ACB4, D::point_direction[2], false},
                                           RoutineCase{"matrices", func_8004A7E8, D::matrix_direction[2], true}),
                         [](const auto& info) { return info.param.name; });

TEST_F(Geometry, ACameraIsPlacedFromAPositionAndThreeAngles) {
    const std::uint32_t c = preset(4);
    set_vec(a_at, {10, 20, 30});
    set_vec(b_at, {0.5, -0.25, 0.125});
    set_args({c, a_at, b_at});
    call(func_8004A778);
    ASSERT_EQ(calls(), std::vector<std::string>{"from_angles"});
    // The rotation itself is left to the logged call; what is checked here is that it is asked to
    // write into this camera's matrix.
    EXPECT_EQ(stand_ins.log()[0].a[0], c + CameraRecord::matrix);
    EXPECT_EQ(vec(c + CameraRecord::position), glm::dvec3(10, 20, 30));
    EXPECT_EQ(vec(c + CameraRecord::angles), vec(b_at));
    // The position goes to two places, the camera's own position field and the translation of its
    // matrix, and both must agree.
    EXPECT_EQ(vec(c + CameraRecord::translation), glm::dvec3(10, 20, 30));
}

}  // namespace
