// The horizon fill against a double-precision projection of the three rim
// points with GLM, over a sweep of view headings, pitches and rolls.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "aesk_testing/translated/camera_world.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "records/addresses.h"
#include "records/assets.h"
#include "records/boot_config.h"
#include "records/camera.h"
#include "records/frame_lists.h"
#include "records/math_constants.h"
#include "records/math_records.h"
#include "records/model_mesh.h"
#include "records/sky.h"
#include "sky/sky.h"

namespace {

using namespace translated::records;
using translated::testing::float_datum;
using Rect = std::array<std::int32_t, 4>;

constexpr std::uint32_t data = 0x80400000, dome = 0x80410000, frame = 0x80411000, view = 0x80412000;
constexpr std::uint32_t context = 0x80413000, rect_list = 0x80414000, rects = 0x80414100;
// Integer division applies to these before anything widens to double: W / 20 is 16, H / 30 is 7
// and H / 10 is 22. Yc is half of H, so the view covers rows 0 to 223.
constexpr std::int32_t W = 320, H = 224, Yc = 112;
constexpr double fov = 60.0, fov_scale = 0.5 * M_PI / 180.0, turn = 30.0, aspect = 0.75;
constexpr double rim_height = 400.0, rim_reach = 5000.0, dome_scale = 1.25;
const glm::dvec3 camera{100.0, 30.0, -200.0};
const glm::dvec3 centre{100.0, 55.0, -200.0};

glm::dmat3 rot(double deg, glm::dvec3 axis) { return glm::dmat3(glm::rotate(glm::dmat4(1.0), glm::radians(deg), axis)); }

// Both rectangles hold left, top, right and bottom, all inclusive. In the steep case a lies above
// b; otherwise a is the right part and b the left. The order matters, since the test compares a
// with entry 0 and b with entry 1.
struct Expected {
    bool steep;
    Rect a, b;
};

// The rectangles from the projection in double precision and the same
// formulas.
Expected reference(const glm::dmat3& view_rotation, const glm::dvec3& view_translation, const glm::dvec3& forward) {
    const double mx = W / 20, my = H / 30;
    const double radius = dome_scale * std::sqrt(rim_height * rim_height + rim_reach * rim_reach);
    const double length = std::hypot(forward.x, forward.z);
    // Dividing by length makes the horizontal part a unit vector, so pitch does not shorten it.
    // For a level view the direction rises 0.08 per unit, and the rim point is 6250 out and 500
    // up.
    const glm::dvec3 d = glm::normalize(glm::dvec3(forward.x / length, (rim_height / rim_reach) / length, forward.z / length)) * radius;
    const double a = fov_scale * fov;
    const double cot = std::cos(a) / std::sin(a);
    const double turns[3] = {-turn, 0.0, turn};
    double x[3], y[3];
    // Worked case at yaw, pitch and roll 0: the middle point is 525 above the eye at depth 6250,
    // so y is 0.1455 and its row 128; the side points have x of -0.75 and 0.75.
    for (int i = 0; i < 3; ++i) {
        const glm::dvec3 pw = rot(turns[i], {0, 1, 0}) * d + centre;
        const glm::dvec3 pv = view_rotation * pw + view_translation;
        x[i] = aspect * (cot * pv.x / pv.z);
        y[i] = cot * pv.y / pv.z;
    }
    const double hw = W / 2, hh = H / 2;
    double X1 = std::fabs(std::trunc(x[1] * hw + hw));
    const double Y1 = std::trunc(y[1] * hh + hh);
    const auto clampw = [](double v) { return std::clamp(v, 0.0, double(W - 1)); };
    const auto down4 = [](double v) { return std::floor(v / 4) * 4; };
    const auto up4 = [](double v) { return std::ceil(v / 4) * 4; };
    Expected e{};
    // Row 1 of the view rotation, columns 0 and 1.
    e.steep = std::fabs(view_rotation[1][1]) <= std::fabs(view_rotation[0][1]);
    const auto r = [](double l, double t, double rr, double b) {
        return Rect{std::int32_t(l), std::int32_t(t), std::int32_t(rr), std::int32_t(b)};
    };
    // The flag compares world axes, so roll alone does not decide it: with pitch 0 and roll 60,
    // yaw 0 sets 0.5 against 0.87 and is steep, while yaw 100 sets 0.5 against 0.15 and is not. A
    // tie counts as steep.
    if (e.steep) {
        // XA and XB are the columns where the horizon, drawn through the middle point, meets the
        // top and bottom of the screen; each uses the slope toward its own neighbouring rim point.
        const double XA = std::trunc(X1 - ((x[1] - x[0]) / (y[1] - y[0])) * Y1);
        const double XB = std::trunc(X1 + ((x[2] - x[1]) / (y[2] - y[1])) * (H - Y1));
        if (y[2] <= y[0]) {
            // Left edges move outward by the margin and then down to a multiple of 4, so the fill
            // overlaps the horizon: 170 - 7 is 163 and becomes 160.
            const double A = down4(clampw(X1 - my)), B = down4(clampw(XA - mx)), C = down4(clampw(XB - mx));
            e.a = r(std::min(B, A), 0, W - 1, Y1);
            e.b = r(std::min(C, A), Y1 + 1, W - 1, H - 1);
        } else {
            // A right edge of 170 + 7 rounds up to 180 and, being inclusive, ends at 179. A
            // clamped 319 rounds up to 320, which the -1 brings back to the last column.
            const double A = up4(clampw(X1 + my)), B = up4(clampw(XA + mx)), C = up4(clampw(XB + mx));
            e.a = r(0, 0, std::max(B, A) - 1, Y1);
            e.b = r(0, Y1 + 1, std::max(A, C) - 1, H - 1);
        }
    } else {
        // Rounding has to come before the slopes are applied, because YA and YB measure from this
        // column. It is also the seam: b ends at X1 - 1 and a starts at X1, without gap or
        // overlap.
        X1 = up4(X1);
        const double YA = std::trunc(Y1 - ((y[1] - y[0]) / (x[1] - x[0])) * X1);
        const double YB = std::trunc(Y1 + ((y[2] - y[1]) / (x[2] - x[1])) * (W - X1));
        const double lo = Yc - hh, hi = Yc + hh;
        const auto clamph = [&](double v) { return std::clamp(v, lo, hi - 1); };
        if (x[2] <= x[0]) {
            const double t = clamph(Y1 + my), m = H / 10 + lo;
            const double rr = std::max(clamph(YB + my), m), l = std::max(clamph(YA + my), m);
            e.a = r(X1, lo, W - 1, std::max(rr, t));
            e.b = r(0, lo, X1 - 1, std::max(t, l));
        } else {
            // Here m is 202, so at least the last 22 rows are filled. In the worked case t is 121
            // and X1 is 160, which gives a = {160, 121, 319, 223} and b = {0, 121, 159, 223}.
            const double t = clamph(Y1 - my), m = hi - H / 10;
            const double rr = std::min(clamph(YB - my), m), l = std::min(clamph(YA - my), m);
            e.a = r(X1, std::min(t, rr), W - 1, hi - 1);
            e.b = r(0, std::min(t, l), X1 - 1, hi - 1);
        }
    }
    return e;
}

class HorizonReferenceTest : public vantor::testing::RdramTest {
protected:
    void SetUp() override {
        RdramTest::SetUp();
        translated::testing::plant_camera_game_data(rdram);
        std::vector<translated::testing::GameDatum> sky = {
            float_datum(SkyData::shortest_forward, 0.01f, "a forward this short in the plane has no horizon"),
            float_datum(SkyData::fov_scale, float(fov_scale), "half the field of view, degrees to radians"),
            float_datum(SkyData::left_turn, float(-turn), "the rim point left of straight ahead"),
            float_datum(SkyData::right_turn, float(turn), "the rim point right of straight ahead"),
            float_datum(SkyData::aspect, float(aspect), "the view's height over its width"),
        };
        for (const auto& c : set_rotation_constants) {
            sky.push_back(float_datum(c.degrees_to_radians, float(M_PI / 180), "rotations take degrees"));
            sky.push_back(float_datum(c.diagonal_one, 1.0f, "the rotation axis's own one"));
        }
        translated::testing::plant(rdram, sky);
        write_u16(BootConfig::address + BootConfig::width, W);
        write_u16(BootConfig::address + BootConfig::height, H);
        ctx.r[mips::sp] = mips::addr(0x80300000);
        write_u32(data + SkyTaskData::dome, dome);
        write_float(data + SkyTaskData::dome_scale, float(dome_scale));
        write_float(data + SkyTaskData::rim_height, float(rim_height));
        write_float(data + SkyTaskData::rim_reach, float(rim_reach));
        const std::uint32_t t = dome + ModelInstance::parts + ModelNode::matrix + mtx43::translation(0);
        for (int k = 0; k < 3; ++k) write_float(t + 4 * k, float(centre[k]));
        write_u32(view + view_record::aspect_numerator, W);
        write_u32(view + view_record::aspect_denominator, H);
        write_u32(view + view_record::centre_y, Yc);
        write_float(view + view_record::field_of_view, float(fov));
        write_u32(context + ViewDrawContext::view, view);
        write_u32(context + ViewDrawContext::rect_list, rect_list);
        write_u32(rect_list + ClearRectangles::rectangles, rects);
    }

    Rect entry(std::uint32_t i) {
        Rect r;
        // An entry is four 16-bit bounds in 8 bytes; the cast restores the sign, so an end of -1
        // does not read as 65535.
        for (int k = 0; k < 4; ++k) r[k] = static_cast<std::int16_t>(read_u16(rects + 8 * i + 2 * k));
        return r;
    }
};

TEST_F(HorizonReferenceTest, RectanglesMatchTheProjection) {
    int steep = 0, flat = 0, below = 0;
    for (double yaw : {0.0, 40.0, 100.0, 200.0, 310.0}) {
        for (double pitch : {-15.0, 0.0, 12.0}) {
            for (double roll : {0.0, 20.0, -35.0, 60.0, -75.0, 130.0, 180.0}) {
                const glm::dmat3 cam = rot(yaw, {0, 1, 0}) * rot(pitch, {1, 0, 0}) * rot(roll, {0, 0, 1});
                const glm::dmat3 v = glm::transpose(cam);
                // A rotation's transpose is its inverse, and this translation sends the camera
                // position to the origin.
                const glm::dvec3 vt = -(v * camera);
                const glm::dvec3 forward = cam * glm::dvec3(0, 0, 1);
                for (int i = 0; i < 3; ++i) {
                    // GLM indexes column first, hence v[j][i] for the record's row i, column j.
                    for (int j = 0; j < 3; ++j) write_float(view + view_record::matrix + mtx43::rotation(i, j), float(v[j][i]));
                    write_float(view + view_record::matrix + mtx43::translation(i), float(vt[i]));
                    write_float(frame + OrientationFrame::forward + 4 * i, float(forward[i]));
                }
                write_u32(rect_list + ClearRectangles::count, 0);
                set_args({context, data, frame});
                call(func_80052D5C);
                ASSERT_EQ(read_u32(rect_list + ClearRectangles::count), 2u);
                const Expected e = reference(v, vt, forward);
                (e.steep ? steep : flat) += 1;
                const Rect got[2] = {entry(0), entry(1)};
                const Rect want[2] = {e.a, e.b};
                for (int r = 0; r < 2; ++r) {
                    for (int k = 0; k < 4; ++k) {
                        // One unit of slack lets a single-precision result truncate to the
                        // neighbouring whole number; a rounding to another multiple of 4 would
                        // still fail.
                        EXPECT_NEAR(got[r][k], want[r][k], 1)
                            << "yaw " << yaw << " pitch " << pitch << " roll " << roll << " entry " << r << " bound " << k;
                    }
                }
                // A top edge past row 0 can only come from the flat case that fills to the bottom,
                // so this picks the passes where the limit of 202 applies to both tops.
                if (!e.steep && want[0][1] > Yc - H / 2) {
                    ++below;
                    for (int r = 0; r < 2; ++r) EXPECT_LE(got[r][1], Yc + H / 2 - H / 10) << yaw << " " << pitch << " " << roll;
                }
            }
        }
    }
    // Without these counts a sweep that missed one of the shapes would still pass.
    EXPECT_GT(steep, 10);
    EXPECT_GT(flat, 10);
    EXPECT_GT(below, 5);
}

}  // namespace
