// Orientation frames against GLM in double precision: frames to matrices
// with one scale and with column scales, matrices back to orthonormal
// frames, the flush of tiny components, angles to frames and frames back
// to angles (upright and upside down), and frames that are not numbers.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>
#include <random>

#include "aesk_testing/vantor/rdram_fixture.h"
#include "assets/assets.h"
#include "assets/tests/assets_frame_data.h"

using namespace translated::records;
using assets_test::FrameValues;

namespace {

// The areas lie 0x100 bytes apart, so the 48 bytes of a matrix end well before the scales.
constexpr std::uint32_t frame = 0x80200000u, matrix = 0x80200100u, scales = 0x80200200u, angles = 0x80200300u;

// Float arguments are handed over as their raw bit pattern, since set_args takes integer words
// here.
std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// Position, forward and up in double precision. The game's memory holds them as floats, so a value
// put and read back comes out rounded.
struct Frame {
    glm::dvec3 p, f, u;
};

// An orthonormal frame as the game keeps it: f unit, u unit and
// perpendicular on its own side of f.
Frame orthonormal(const Frame& in) {
    const glm::dvec3 f = glm::normalize(in.f);
    // The side is u x f, and the up vector is rebuilt from it. With f = (0, 0, 1) and u = (0, 1,
    // 1) the side is (1, 0, 0) and f x s gives (0, 1, 0). A u parallel to f has no side, and
    // normalising the zero vector gives no numbers.
    const glm::dvec3 s = glm::normalize(glm::cross(in.u, f));
    return {in.p, f, glm::cross(f, s)};
}

// The rotations take degrees and compose as Rz Ry Rx on column vectors.
glm::dmat4 rotation(double ax, double ay, double az) {
    const double r = M_PI / 180;
    // glm::rotate multiplies on the right of the matrix it is given, and each factor here starts
    // from the identity. A column vector therefore turns about x first, then y, then z.
    return glm::rotate(glm::dmat4(1.0), az * r, {0, 0, 1}) * glm::rotate(glm::dmat4(1.0), ay * r, {0, 1, 0}) *
           glm::rotate(glm::dmat4(1.0), ax * r, {1, 0, 0});
}

class Frames : public vantor::testing::RdramTest {
protected:
    void SetUp() override {
        RdramTest::SetUp();
        // The routines read their constants from game memory, so these must be planted after the
        // base class has set the memory up and before the first call.
        translated::testing::plant(rdram, assets_test::frame_game_data());
    }
    void put(std::uint32_t at, const glm::dvec3& v) {
        for (int i = 0; i < 3; ++i) write_float(at + 4 * i, static_cast<float>(v[i]));
    }
    glm::dvec3 get(std::uint32_t at) const { return {read_float(at), read_float(at + 4), read_float(at + 8)}; }
    void put_frame(const Frame& f) {
        put(frame + OrientationFrame::position, f.p);
        put(frame + OrientationFrame::forward, f.f);
        put(frame + OrientationFrame::up, f.u);
    }
    Frame get_frame() const {
        return {get(frame + OrientationFrame::position), get(frame + OrientationFrame::forward), get(frame + OrientationFrame::up)};
    }
    // Elements 0 to 8 hold the rotation row by row: the side in 0, 3, 6, the up vector in 1, 4, 7
    // and forward in 2, 5, 8. Elements 9 to 11 hold the position.
    std::vector<float> get_matrix() const {
        std::vector<float> m;
        for (int k = 0; k < 12; ++k) m.push_back(read_float(matrix + 4 * k));
        return m;
    }
    void frame_to_matrix(float k) {
        set_args({matrix, frame, bits(k)});
        call(func_800513B0);
    }
    // Overwrites forward and up in the frame's memory, so a test that checks the position has to
    // put a frame first.
    void angles_to_frame(float ax, float ay, float az) {
        set_args({frame, bits(ax), bits(ay), bits(az)});
        call(func_800515D8);
    }
    // Works on whatever frame was put last and returns the angles about x, y and z in degrees.
    glm::dvec3 frame_to_angles() {
        set_args({frame, angles});
        call(func_80051660);
        return get(angles);
    }
};

// Compares component by component with an absolute tolerance. A component that is not a number
// fails, as no comparison with it holds.
void expect_near(const glm::dvec3& got, const glm::dvec3& want, double tolerance, const char* what) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tolerance) << what << " component " << i;
}

// The inputs are unit axes and small whole numbers, so the results are compared exactly. A zero of
// either sign passes, since -0.0 equals 0.0.
TEST_F(Frames, MatrixColumnsAreSideUpAndForwardScaled) {
    struct Case {
        glm::dvec3 up;
        float expected[9];
    };
    const Case cases[] = {
        {{0, 1, 0}, {2, 0, 0, 0, 2, 0, 0, 0, 2}},
        // u = x: the side is u x f = (0, -1, 0).
        {{1, 0, 0}, {0, 2, 0, -2, 0, 0, 0, 0, 2}},
    };
    for (const Case& c : cases) {
        put_frame({{1, 2, 3}, {0, 0, 1}, c.up});
        frame_to_matrix(2.0f);
        const std::vector<float> m = get_matrix();
        for (int k = 0; k < 9; ++k) EXPECT_EQ(m[k], c.expected[k]) << "element " << k << " up.x " << c.up.x;
        // The scale of 2 leaves the position alone: it stays 1, 2, 3.
        EXPECT_EQ(m[9], 1.0f);
        EXPECT_EQ(m[10], 2.0f);
        EXPECT_EQ(m[11], 3.0f);
    }
}

TEST_F(Frames, ColumnScalesScaleSideUpAndForwardApart) {
    put_frame({{-4, 5, 6}, {0, 0, 1}, {1, 0, 0}});
    write_float(scales, 2.0f);
    write_float(scales + 4, 3.0f);
    write_float(scales + 8, 5.0f);
    set_args({matrix, frame, scales});
    call(func_80051484);
    // The side (0, -1, 0) times 2 lands in elements 0, 3, 6, the up vector (1, 0, 0) times 3 in 1,
    // 4, 7, and forward times 5 in 2, 5, 8.
    const float expected[12] = {0, 3, 0, -2, 0, 0, 0, 0, 5, -4, 5, 6};
    const std::vector<float> m = get_matrix();
    for (int k = 0; k < 12; ++k) EXPECT_EQ(m[k], expected[k]) << "element " << k;
}

TEST_F(Frames, OrthonormalisingKeepsForwardAndUpOnItsSide) {
    // Forward is too long and up leans towards it. The result must shorten forward to (0, 0, 1)
    // and take the z part out of up, leaving (0, 1, 0).
    put_frame({{7, 8, 9}, {0, 0, 2}, {0, 1, 1}});
    set_args({frame});
    call(func_80051770);
    const Frame got = get_frame();
    expect_near(got.f, {0, 0, 1}, 1e-7, "forward");
    expect_near(got.u, {0, 1, 0}, 1e-7, "up");
    EXPECT_EQ(got.p, glm::dvec3(7, 8, 9));
}

TEST_F(Frames, FlushTurnsTinyComponentsToZeroAndLeavesThePosition) {
    // f = (1e-9, 0, 1) normalises to itself; its x is below E.
    put_frame({{1e-9, 2, 3}, {1e-9, 0, 1}, {0, 1, 0}});
    set_args({frame});
    call(func_800517D0);
    // Compares the bits, because a float comparison would let -0.0 (0x80000000) pass as zero.
    EXPECT_EQ(read_u32(frame + OrientationFrame::forward), 0u) << "+0.0, not -0.0";
    EXPECT_EQ(read_float(frame + OrientationFrame::forward + 8), 1.0f);
    EXPECT_EQ(read_float(frame + OrientationFrame::position), 1e-9f) << "the position is not flushed";
    // Without the flush the same frame keeps its tiny component.
    put_frame({{1e-9, 2, 3}, {1e-9, 0, 1}, {0, 1, 0}});
    // The control: without it, a routine that lost the component while normalising would pass the
    // flush check too.
    set_args({frame});
    call(func_80051770);
    EXPECT_NE(read_float(frame + OrientationFrame::forward), 0.0f);
}

TEST_F(Frames, RandomFramesThroughAMatrixAndBackAreOrthonormalised) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> any(-1.0, 1.0);
    for (int n = 0; n < 200; ++n) {
        Frame in{{100 * any(random), 100 * any(random), 100 * any(random)},
                 {any(random), any(random), any(random)},
                 {any(random), any(random), any(random)}};
        // Directions near parallel or near zero are no frame.
        if (glm::length(in.f) < 0.2 || glm::length(glm::cross(in.u, glm::normalize(in.f))) < 0.2) continue;
        // As the frame holds them.
        for (glm::dvec3* v : {&in.p, &in.f, &in.u}) {
            // Rounding the input first gives the expected frame the same start as the game's. It
            // also lets the position be compared exactly.
            for (int i = 0; i < 3; ++i) (*v)[i] = static_cast<float>((*v)[i]);
        }
        put_frame(in);
        frame_to_matrix(1.0f);
        // All bits set is not a number as a float, so any component the way back fails to write
        // shows up in the comparisons.
        for (std::uint32_t a = frame; a < frame + OrientationFrame::size; a += 4) write_u32(a, 0xFFFFFFFFu);
        set_args({frame, matrix});
        call(func_80051578);
        const Frame want = orthonormal(in);
        const Frame got = get_frame();
        EXPECT_EQ(got.p, want.p) << "frame " << n;
        expect_near(got.f, want.f, 1e-5, "forward");
        expect_near(got.u, want.u, 1e-5, "up");
    }
}

TEST_F(Frames, AnglesGiveTheRotatedAxesAndLeaveThePosition) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> angle(-180.0, 180.0);
    for (int n = 0; n < 100; ++n) {
        const float ax = static_cast<float>(angle(random)), ay = static_cast<float>(angle(random)),
                    az = static_cast<float>(angle(random));
        // The nines are neither unit nor perpendicular, so a forward or up left unwritten cannot
        // match the expected axes.
        put_frame({{1, 2, 3}, {9, 9, 9}, {9, 9, 9}});
        angles_to_frame(ax, ay, az);
        const glm::dmat4 m = rotation(ax, ay, az);
        const Frame got = get_frame();
        // The fourth component is 0 because these are directions. The rotated z axis is forward
        // and the rotated y axis is up.
        expect_near(got.f, glm::dvec3(m * glm::dvec4(0, 0, 1, 0)), 1e-5, "forward");
        expect_near(got.u, glm::dvec3(m * glm::dvec4(0, 1, 0, 0)), 1e-5, "up");
        EXPECT_EQ(got.p, glm::dvec3(1, 2, 3));
    }
}

TEST_F(Frames, UprightFramesThroughAnglesAndBackAgree) {
    std::mt19937 random(13);
    // With no roll, the y of up is the cosine of the pitch, which stays positive within 85
    // degrees, so every frame is upright. The limits also keep clear of straight up and down,
    // where yaw loses its meaning.
    std::uniform_real_distribution<double> yaw(-179.0, 179.0), pitch(-85.0, 85.0);
    for (int n = 0; n < 100; ++n) {
        const double ax = pitch(random), ay = yaw(random);
        const glm::dmat4 m = rotation(ax, ay, 0);
        put_frame({{0, 0, 0}, glm::dvec3(m * glm::dvec4(0, 0, 1, 0)), glm::dvec3(m * glm::dvec4(0, 1, 0, 0))});
        const glm::dvec3 a = frame_to_angles();
        EXPECT_EQ(a.z, 0.0);
        // The frame the angles give, in double precision, is the frame.
        const glm::dmat4 back = rotation(a.x, a.y, a.z);
        // The frames are compared rather than the angles, since different angles can describe one
        // orientation.
        expect_near(glm::dvec3(back * glm::dvec4(0, 0, 1, 0)), glm::dvec3(m * glm::dvec4(0, 0, 1, 0)), 1e-5, "forward");
        expect_near(glm::dvec3(back * glm::dvec4(0, 1, 0, 0)), glm::dvec3(m * glm::dvec4(0, 1, 0, 0)), 1e-5, "up");
    }
}

TEST_F(Frames, AnglesOfLevelAndUpsideDownFrames) {
    put_frame({{0, 0, 0}, {0, 0, 1}, {0, 1, 0}});
    glm::dvec3 a = frame_to_angles();
    EXPECT_EQ(a, glm::dvec3(0, 0, 0));
    put_frame({{0, 0, 0}, {0, 0, 1}, {0, -1, 0}});
    a = frame_to_angles();
    EXPECT_EQ(a.z, FrameValues::roll);
    EXPECT_EQ(a.x, 0.0);
    EXPECT_EQ(a.y, 0.0);
    // Upside down and turned: the mirrored angles with the roll give the frame.
    const glm::dmat4 m = rotation(30, 50, 180);
    put_frame({{0, 0, 0}, glm::dvec3(m * glm::dvec4(0, 0, 1, 0)), glm::dvec3(m * glm::dvec4(0, 1, 0, 0))});
    a = frame_to_angles();
    EXPECT_EQ(a.z, FrameValues::roll);
    const glm::dmat4 back = rotation(a.x, a.y, a.z);
    expect_near(glm::dvec3(back * glm::dvec4(0, 0, 1, 0)), glm::dvec3(m * glm::dvec4(0, 0, 1, 0)), 1e-5, "forward");
    expect_near(glm::dvec3(back * glm::dvec4(0, 1, 0, 0)), glm::dvec3(m * glm::dvec4(0, 1, 0, 0)), 1e-5, "up");
}

TEST_F(Frames, FramesThatAreNotNumbersGoThroughAsTheirArithmeticGives) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    put_frame({{inf, nan, 1}, {nan, 0, 1}, {0, inf, 0}});
    frame_to_matrix(1.0f);
    // Byte 36 is element 9, the position's x, which goes through as infinity. Byte 8 is element 2,
    // the x of forward.
    EXPECT_TRUE(std::isinf(read_float(matrix + 36)));
    EXPECT_TRUE(std::isnan(read_float(matrix + 8)));
    set_args({frame});
    call(func_800517D0);
    // The flush must not turn a component that is not a number into zero.
    EXPECT_TRUE(std::isnan(read_float(frame + OrientationFrame::forward)));
    put_frame({{0, 0, 0}, {nan, inf, 1}, {0, 1, 0}});
    const glm::dvec3 a = frame_to_angles();
    (void)a;  // whatever the arithmetic gives; no trap and no stop
}

}  // namespace
