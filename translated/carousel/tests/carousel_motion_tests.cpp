// The elements' motion: each model matrix against glm's composition in the
// order the rotations are applied, the travelling element's turn only
// beyond a bound while moving away, the scrolling elements' wrap, the
// hidden elements that still move and sound, and the wobbling element
// that never follows its path.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "carousel/tests/carousel_draw_fixture.h"

namespace {

using namespace carousel_test;
using E = CarouselElement;

constexpr std::uint32_t moved = 3;  // the element under test

// Calls the motion routine directly, without a whole frame. The special roles are parked on
// numbers 40 to 44, so an element under test has one only where its test assigns it.
class Motion : public CarouselDrawTest {
protected:
    void SetUp() override {
        CarouselDrawTest::SetUp();
        write_u16(S::travelling, 40);
        write_u16(S::scrolling_a, 41);
        write_u16(S::scrolling_b, 42);
        write_u16(S::shown_with_side, 43);
        write_u16(S::shown_with_id8, 44);
        // Code 1 keeps the element under test, number 3, from being the current one, which wobbles
        // with a different amplitude.
        write_u8(S::current_code, 1);
        write_float(S::frame_step, 0.5f);
        write_float(S::clock, 2.0f);
        write_float(S::motion_amplitude, 0.25f);
        // This amplitude and the 0.25 above differ, as do the two periods below, so a mixed-up
        // constant changes the result.
        write_float(K::wobble_amplitude, 0.125f);
        write_float(K::wobble_z_period, 3.0f);
        write_float(K::wobble_x_period, 5.0f);
        write_float(K::path_wrap, 1.0f);
        write_float(K::travel_low, -5.0f);
        write_float(K::travel_high, 5.0f);
        write_float(K::scroll_divisor, 4.0f);
        write_float(K::scroll_wrap_below, -10.0f);
        write_float(K::scroll_wrap_to, 10.0f);
        write_float(K::emitter_default, 1.0f);
        // With a length of 0 no element follows an animation path, and a test that wants one sets
        // its own length.
        for (std::uint32_t i = 0; i < in_use; ++i) write_float(element(i) + E::animation_length, 0.0f);
        put_vec(element(moved) + E::position, {2.0f, 3.0f, 14.0f});
        // All three angles are non-zero and different, because a wrong order of rotations would
        // not show if two of them were 0.
        put_vec(element(moved) + E::rotation, {0.3f, -0.7f, 1.1f});
        write_float(element(moved) + E::scale, 1.5f);
    }

    void move() { call_at(0x8009EBF8); }
    std::uint32_t matrix(std::uint32_t i) const { return node(i) + ModelNode::matrix; }

    // The game's matrices take points as columns: element 3i + j is row i,
    // column j, and 9 + i the translation's row i.
    void expect_matrix(std::uint32_t i, const glm::mat4& m) const {
        // glm indexes the column first, so row r, column c of the game's matrix is compared with
        // m[c][r].
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(read_float(matrix(i) + mtx43::rotation(r, c)), m[c][r], 1e-5f) << r << "," << c;
            EXPECT_NEAR(read_float(matrix(i) + mtx43::translation(r)), m[3][r], 1e-5f) << "translation " << r;
        }
    }
    // The comparisons build the unit vector of the axis: axis 1 gives (0, 1, 0).
    static glm::mat4 about(float angle, int axis) {
        return glm::rotate(glm::mat4(1.0f), angle, glm::vec3(axis == 0, axis == 1, axis == 2));
    }
    // Reads the position as it is at the time of the call, so after move() the expected matrix
    // uses the moved position.
    glm::mat4 placed(std::uint32_t i) const {
        const Vec p = vec(element(i) + E::position);
        return glm::translate(glm::mat4(1.0f), glm::vec3(p[0], p[1], p[2]));
    }
    glm::mat4 scaled(std::uint32_t i) const {
        const float s = read_float(element(i) + E::scale);
        return glm::scale(glm::mat4(1.0f), glm::vec3(s));
    }
    // The angles are three consecutive floats, so axis 2 is read 8 bytes into the rotation.
    float angle(std::uint32_t i, int axis) const { return read_float(element(i) + E::rotation + 4 * static_cast<std::uint32_t>(axis)); }
};

enum class Kind { own, wobble, wobble_turn, wobble_turn_current };

struct MatrixCase {
    Kind kind;
};
// The names are indexed by the enum's value, so both lists must keep the same order. They also
// serve as test names and must stay unique.
const char* name_of(Kind k) {
    constexpr const char* names[] = {"own", "wobble", "wobble_turn", "wobble_turn_current"};
    return names[static_cast<int>(k)];
}
// GoogleTest finds this overload by itself and prints the kind's name instead of the raw bytes of
// the case.
void PrintTo(const MatrixCase& c, std::ostream* os) { *os << name_of(c.kind); }

class Matrices : public Motion, public ::testing::WithParamInterface<MatrixCase> {};

TEST_P(Matrices, AreGlmsCompositionInTheOrderOfTheRotations) {
    const Kind kind = GetParam().kind;
    const std::uint32_t e = element(moved);
    if (kind != Kind::own) write_float(e + E::animation_length, 4.0f);
    if (kind == Kind::wobble) write_u32(e + E::flags, E::wobbles);
    if (kind == Kind::wobble_turn || kind == Kind::wobble_turn_current) write_u32(e + E::flags, E::wobbles | E::wobble_turn);
    // Making the element the current one changes only the amplitude of its turn, from 0.125 to
    // 0.25.
    if (kind == Kind::wobble_turn_current) write_u8(S::current_code, moved);
    move();
    const float x = angle(moved, 0), y = angle(moved, 1), z = angle(moved, 2);
    glm::mat4 expected;
    switch (kind) {
    case Kind::own:
        // The rightmost factor acts first on a column vector: scale, then the turns about x, y and
        // z, and the translation last.
        expected = placed(moved) * about(z, 2) * about(y, 1) * about(x, 0) * scaled(moved);
        break;
    case Kind::wobble:
        // A wobbling element turns in another order: about z first, then x, then y.
        expected = placed(moved) * about(y, 1) * about(x, 0) * about(z, 2) * scaled(moved);
        break;
    case Kind::wobble_turn:
    case Kind::wobble_turn_current: {
        const float amplitude = kind == Kind::wobble_turn ? 0.125f : 0.25f;
        // The clock is 2, and the periods are 5 about x and 3 about z. For amplitude 0.125 the
        // angles are 0.125 sin(0.4), about 0.049, and 0.125 sin(0.667), about 0.077; the current
        // element has twice that. The turn stands next to the scale, so it is applied before the
        // element's own rotation.
        const glm::mat4 turn = about(amplitude * std::sin(2.0f / 5.0f), 0) * about(amplitude * std::sin(2.0f / 3.0f), 2);
        expected = placed(moved) * about(y, 1) * about(x, 0) * about(z, 2) * turn * scaled(moved);
        break;
    }
    }
    expect_matrix(moved, expected);
}

INSTANTIATE_TEST_SUITE_P(Carousel, Matrices,
                         ::testing::Values(MatrixCase{Kind::own}, MatrixCase{Kind::wobble}, MatrixCase{Kind::wobble_turn},
                                           MatrixCase{Kind::wobble_turn_current}),
                         [](const auto& i) { return std::string(name_of(i.param.kind)); });

TEST_F(Motion, AWobblingElementWithALengthNeverFollowsItsPath) {
    const std::uint32_t e = element(moved);
    write_float(e + E::animation_length, 4.0f);
    // One step of 0.5 would take 3.9 past the length of 4, so a path that was followed would show
    // in the time as well as in the position.
    write_float(e + E::animation_time, 3.9f);
    write_u32(e + E::flags, E::wobbles);
    for (int f = 0; f < 3; ++f) move();
    EXPECT_EQ(vec(e + E::position), (Vec{2.0f, 3.0f, 14.0f}));
    EXPECT_EQ(read_float(e + E::animation_time), 3.9f);
}

TEST_F(Motion, ThePathsTimeWrapsByItsLengthOnceUReachesTheWrap) {
    const std::uint32_t e = element(moved);
    write_float(e + E::animation_length, 4.0f);
    // At 4 of 4 the path is already at u = 1, the wrap set above. The length is subtracted and the
    // time is not reset to 0, so the step of 0.5 survives.
    write_float(e + E::animation_time, 4.0f);
    write_float(e + E::animation_float, 0.0f);
    move();
    EXPECT_EQ(read_float(e + E::animation_time), 0.5f) << "4 + 0.5 - 4";
}

TEST_F(Motion, ElementsOfTheSecondPassAreLeftAlone) {
    const std::uint32_t e = element(moved);
    write_u32(e + E::flags, E::second_pass);
    // The pattern makes a write to any word of the matrix visible.
    for (std::uint32_t b = 0; b < mtx43::size; b += 4) write_u32(matrix(moved) + b, 0x5A5A5A5Au);
    // Emptying the view's chain first means that whatever it holds afterwards was linked by this
    // call.
    write_u32(S::view + view_record::root, 0);
    move();
    for (std::uint32_t b = 0; b < mtx43::size; b += 4) EXPECT_EQ(read_u32(matrix(moved) + b), 0x5A5A5A5Au);
    EXPECT_EQ(vec(e + E::start_position), (Vec{0.0f, 0.0f, 0.0f}));
    for (std::uint32_t n : chain()) EXPECT_NE(n, node(moved));
}

// Direction 0 moves x up and 0xFFFF moves it down, by 1 a call with the constants of this fixture.
// The bounds are -5 and 5.
struct TravelCase {
    float x;
    std::uint32_t direction;
    float x_after;
    std::uint32_t direction_after;
};
void PrintTo(const TravelCase& c, std::ostream* os) { *os << c.x << (c.direction ? " back" : " forward"); }

class Travel : public Motion, public ::testing::WithParamInterface<TravelCase> {};

// The step is taken in the old direction before the turn is decided: 4.5 goes on to 5.5, beyond 5,
// and only then is the direction reversed. From 6 on the way back it reaches 5 and keeps its
// direction, so an element outside the bounds is not turned round again while it returns.
TEST_P(Travel, TurnsOnlyBeyondABoundWhileMovingAway) {
    const TravelCase& c = GetParam();
    write_u16(S::travelling, moved);
    write_float(element(moved) + E::position, c.x);
    write_u16(element(moved) + E::travel_direction, c.direction);
    move();
    EXPECT_EQ(read_float(element(moved) + E::position), c.x_after);
    EXPECT_EQ(read_u16(element(moved) + E::travel_direction), c.direction_after);
}

INSTANTIATE_TEST_SUITE_P(Carousel, Travel,
                         ::testing::Values(TravelCase{4.5f, 0, 5.5f, 0xFFFF}, TravelCase{6.0f, 0xFFFF, 5.0f, 0xFFFF},
                                           TravelCase{-4.5f, 0xFFFF, -5.5f, 0}, TravelCase{-6.0f, 0, -5.0f, 0},
                                           TravelCase{6.0f, 0, 7.0f, 0xFFFF}, TravelCase{0.0f, 0, 1.0f, 0}));

// A call moves a scrolling element by 0.5 / 4 = 0.125 towards negative x. From -9.9 that gives
// -10.025, below -10, and the position becomes exactly 10 without carrying over the excess of
// 0.025.
TEST_F(Motion, ScrollingElementsWrapToTheirStart) {
    write_u16(S::scrolling_a, moved);
    write_u16(S::scrolling_b, 1);
    write_float(element(moved) + E::position, 0.0f);
    write_float(element(1) + E::position, -9.9f);
    move();
    EXPECT_EQ(read_float(element(moved) + E::position), -0.125f);
    EXPECT_EQ(read_float(element(1) + E::position), 10.0f);
}

// Each of the two elements is given a scrolling role as well as a flag byte, so its motion can be
// measured while it is hidden.
TEST_F(Motion, FlaggedElementsVanishWhileTheirBytesAreClearButStillMoveAndSound) {
    write_u16(S::shown_with_side, moved);
    write_u16(S::shown_with_id8, 1);
    write_u16(S::scrolling_a, moved);
    write_u16(S::scrolling_b, 1);
    for (std::uint32_t i : {moved, 1u}) {
        write_u32(element(i) + E::flags, E::wobbles);
        write_u32(element(i) + E::sound_live, 1);
    }
    write_float(element(1) + E::position, 0.0f);
    for (std::uint32_t shown : {0u, 1u}) {
        write_u8(S::side_path_open, shown);
        write_u8(S::show_id8, shown);
        write_u32(S::view + view_record::root, 0);
        // The position carries over between the two rounds, from 2 to 1.875 to 1.75, so the start
        // is read anew in each.
        const float x = read_float(element(moved) + E::position);
        move();
        EXPECT_EQ(read_float(element(moved) + E::position), x - 0.125f) << "moved, shown " << shown;
        // The velocity is the distance covered in this call, -0.125, and is not divided by the
        // frame step of 0.5.
        EXPECT_EQ(vec(element(moved) + E::velocity), (Vec{-0.125f, 0.0f, 0.0f})) << "its sound's motion";
        const std::vector<std::uint32_t> c = chain();
        // The count must equal the flag exactly, so a shown element that was linked twice would
        // fail too.
        for (std::uint32_t i : {moved, 1u})
            EXPECT_EQ(std::count(c.begin(), c.end(), node(i)), shown) << "element " << i << ", shown " << shown;
        EXPECT_EQ(std::count(c.begin(), c.end(), node(2)), 1) << "an element without a flag byte";
    }
}

TEST_F(Motion, ElementsNeverDrawnStillMove) {
    write_u32(element(moved) + E::flags, E::never_drawn);
    write_u32(S::view + view_record::root, 0);
    move();
    for (std::uint32_t n : chain()) EXPECT_NE(n, node(moved));
    // The angles are the ones planted in SetUp, in the order of an element that does not wobble.
    // The matrix is written although the node is never linked for drawing.
    expect_matrix(moved, placed(moved) * about(1.1f, 2) * about(-0.7f, 1) * about(0.3f, 0) * scaled(moved));
}

}  // namespace
