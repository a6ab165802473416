// Areas and boxes are level data: a radius or box size of 0, below 0 or NaN
// is flown by the game's float arithmetic, with no trap.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

#include "mission_motion/tests/wander_fixture.h"

namespace {

using namespace mission_motion_testing;

struct SizeCase {
    const char* name;
    std::uint32_t mode;
    float size;  // the radius, or every side of the box
};
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class AreaSizes : public WanderTest, public ::testing::WithParamInterface<SizeCase> {};

// Whatever the size, the object flies on with a unit heading: an area it is
// always outside of turns it back and forth, a NaN size compares false.
TEST_P(AreaSizes, AreFlownWithoutATrap) {
    const SizeCase& c = GetParam();
    write_float(area + WanderArea::radius, c.size);
    put(box + WanderBox::extent, {c.size, c.size, c.size});
    set_body({1, 0, 2}, glm::normalize(glm::vec3(1, 0, 3)), {0, 1, 0});
    enter(c.mode);
    random_turns(0.2f, 0.2f, 10.0f, 20.0f, 40.0f);
    for (int i = 0; i < 60; ++i) {
        frame(1.0f / 30);
        ASSERT_TRUE(std::isfinite(position().x) && std::isfinite(position().z)) << i;
        ASSERT_NEAR(glm::length(forward()), 1.0f, 1e-3f) << i;
    }
}

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
INSTANTIATE_TEST_SUITE_P(Sizes, AreaSizes,
                         ::testing::Values(SizeCase{"radius_zero", MotionMode::wander_centre, 0.0f},
                                           SizeCase{"radius_negative", MotionMode::wander_centre, -5.0f},
                                           SizeCase{"radius_nan", MotionMode::wander_centre, nan},
                                           SizeCase{"box_zero", MotionMode::wander_box, 0.0f},
                                           SizeCase{"box_negative", MotionMode::wander_box, -5.0f},
                                           SizeCase{"box_nan", MotionMode::wander_box, nan}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
