// Points on a target's box and directions from the viewer's axes, against
// Eigen in double precision: box sizes by the instance matrix's column
// lengths, the centre through the inverse of the object's frame, the face
// point on the side the viewer sees, the top face's corner and edges, and
// the view-relative directions; the draws each takes from the shared seed.
#include <Eigen/Geometry>
#include <bit>
#include <cmath>
#include <string>

#include "assets/assets.h"
#include "effect_tasks/tests/effect_tasks_fixture.h"
#include "aesk_testing/translated/write_set.h"
#include "records/assets.h"
#include "records/math_records.h"

namespace {

using namespace effect_tasks_test;
using A = AimPointData;
using Eigen::Vector3d;

constexpr std::uint32_t basis = 0x80594000u, instance = 0x80594100u, model = 0x80594400u, viewer = 0x80594800u;
constexpr std::uint32_t out_a = 0x80595000u, out_b = 0x80595010u, out_c = 0x80595020u, out_d = 0x80595030u;
constexpr std::uint32_t frame_out = 0x80595100u;

class AimPoints : public EffectTasksTest {
protected:
    void SetUp() override {
        EffectTasksTest::SetUp();
        translated::testing::plant(rdram, aim_game_data());
        target = create(20);
        write_u32(record_of(target) + GameTaskRecord::object, basis);
        write_u32(record_of(target) + GameTaskRecord::instance, instance);
        write_u32(instance + ModelInstance::model, model);
        write_u32(A::current_viewer, viewer);
        set_frame({100, 50, 200}, Vector3d(0.6, 0, 0.8), {0, 1, 0});
        // A turned and scaled instance: column j of the rotation is scaled by
        // scales[j], so the rows' lengths are not the scales.
        const Eigen::Matrix3d R = Eigen::AngleAxisd(0.7, Vector3d(1, 2, 3).normalized()).toRotationMatrix();
        instance_matrix = R * Eigen::Vector3d(2.0, 3.0, 0.5).asDiagonal();
        instance_translation = {90, 40, 210};
        put_matrix(instance + ModelInstance::part(0) + ModelNode::matrix, instance_matrix, instance_translation);
        put(model + ModelRecord::box_min, {-1, -2, -3});
        put(model + ModelRecord::box_max, {4, 5, 6});
        place_viewer({100, 50, 0});
    }

    void put(std::uint32_t a, const Vector3d& v) {
        for (int k = 0; k < 3; ++k) write_float(a + 4 * k, static_cast<float>(v[k]));
    }
    Vector3d get(std::uint32_t a) const { return {read_float(a), read_float(a + 4), read_float(a + 8)}; }
    void put_matrix(std::uint32_t a, const Eigen::Matrix3d& m, const Vector3d& t) {
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) write_float(a + mtx43::element(3 * i + j), static_cast<float>(m(i, j)));
        }
        put(a + mtx43::translation(0), t);
    }
    void set_frame(const Vector3d& p, const Vector3d& f, const Vector3d& u) {
        put(basis + EffectBasisRecord::position, p);
        put(basis + EffectBasisRecord::forward, f.normalized());
        put(basis + EffectBasisRecord::up, u.normalized());
    }
    // The object's frame as an affine map: columns up x forward, up, forward.
    Eigen::Affine3d object_frame() const {
        const Vector3d f = get(basis + EffectBasisRecord::forward), u = get(basis + EffectBasisRecord::up);
        Eigen::Matrix3d m;
        m.col(0) = u.cross(f);
        m.col(1) = u;
        m.col(2) = f;
        Eigen::Affine3d a = Eigen::Affine3d::Identity();
        a.linear() = m;
        a.translation() = get(basis + EffectBasisRecord::position);
        return a;
    }
    void place_viewer(const Vector3d& at, const Eigen::Matrix3d& turn = Eigen::Matrix3d::Identity()) {
        put_matrix(viewer + A::viewer_matrix, turn, at);
    }
    // The box's size and centre in the object's frame, from Eigen.
    Vector3d expected_size() const {
        const Vector3d extent = Vector3d(4, 5, 6) - Vector3d(-1, -2, -3);
        return {extent.x() * instance_matrix.col(0).norm(), extent.y() * instance_matrix.col(1).norm(),
                extent.z() * instance_matrix.col(2).norm()};
    }
    Vector3d expected_centre() const {
        const Vector3d lo = instance_matrix * Vector3d(-1, -2, -3) + instance_translation;
        const Vector3d hi = instance_matrix * Vector3d(4, 5, 6) + instance_translation;
        return object_frame().inverse() * (lo + 0.5 * (hi - lo));
    }

    void measure(std::uint32_t h, std::uint32_t size, std::uint32_t centre) {
        set_args({h, size, centre});
        call(func_80069674);
    }
    void face_point(std::uint32_t h, std::uint32_t world, std::uint32_t local, float s) {
        set_args({h, world, local, std::bit_cast<std::uint32_t>(s)});
        call(func_8006A6C8);
    }
    void top_face(std::uint32_t h, float k) {
        set_args({h, out_a, out_b, out_c});
        set_stack_arg(0, std::bit_cast<std::uint32_t>(k));
        call(func_8006AB44);
    }
    void view_direction(std::uint32_t vector, float speed, std::int32_t n, std::int32_t base, std::uint32_t mode) {
        set_args({vector, out_b, std::bit_cast<std::uint32_t>(speed), static_cast<std::uint32_t>(n)});
        set_stack_arg(0, static_cast<std::uint32_t>(base));
        set_stack_arg(1, mode);
        call(func_80069D30);
    }
    // The viewer's frame as the frame routine makes it from the viewer's matrix.
    void viewer_axes(Vector3d& forward, Vector3d& up) {
        set_args({frame_out, viewer + A::viewer_matrix});
        call(func_80051578);
        forward = get(frame_out + OrientationFrame::forward);
        up = get(frame_out + OrientationFrame::up);
    }

    std::uint32_t target = 0;
    Eigen::Matrix3d instance_matrix;
    Vector3d instance_translation;
};

void expect_near(const Vector3d& got, const Vector3d& want, double tolerance, const std::string& what) {
    EXPECT_LE((got - want).norm(), tolerance) << what << ": got " << got.transpose() << ", want " << want.transpose();
}

TEST_F(AimPoints, TheBoxSizeFollowsTheColumnsAndTheCentreTheFramesInverse) {
    measure(target, out_a, out_b);
    expect_near(get(out_a), expected_size(), 1e-4, "size");
    // Not the rows' lengths: the instance is not a pure scale.
    const Vector3d rows(instance_matrix.row(0).norm() * 5, instance_matrix.row(1).norm() * 7, instance_matrix.row(2).norm() * 9);
    EXPECT_GT((get(out_a) - rows).norm(), 0.5);
    expect_near(get(out_b), expected_centre(), 1e-3, "centre");
    // Without a centre address only the size is written.
    write_u32(out_c, 0xCAFEF00Du);
    measure(target, out_d, 0);
    expect_near(get(out_d), expected_size(), 1e-4, "size alone");
    EXPECT_EQ(read_u32(out_c), 0xCAFEF00Du);
}

// The face chosen by the first draw, its coordinate on the viewer's side
// (the face constants planted put the near face towards the viewer),
// the other two spread within the face; the world point through the frame.
TEST_F(AimPoints, TheFacePointLiesOnTheFaceTheViewerSees) {
    const Vector3d viewers[] = {{100, 50, 0}, {100, 50, 400}, {300, 200, 220}, {-100, -80, 180}, {120, 300, 190}};
    for (int face = 0; face < 3; ++face) {
        for (const Vector3d& v : viewers) {
            place_viewer(v);
            const std::uint32_t seed = RandomDraws::seed_for({static_cast<std::uint32_t>(face)}, 3);
            ASSERT_NE(seed, 0u);
            write_u32(random_seed, seed);
            face_point(target, out_a, out_b, 1.5f);
            EXPECT_EQ(read_u32(random_seed), RandomDraws::seed_after(seed, 3)) << "three draws";
            const Vector3d p = get(out_b), c = expected_centre(), half = 0.5 * 1.5 * expected_size();
            // The axis the face is across: 2 for face 0, 1 for face 1, 0 for face 2.
            const int axis = face == 0 ? 2 : face == 1 ? 1 : 0;
            // The side is the viewer's relative to the object's position: one
            // level with it takes the first word, the near face from below.
            const Vector3d seen = object_frame().inverse() * v;
            const double side = seen[axis] > 0 ? 1.0 : -1.0;
            const std::string what = "face " + std::to_string(face) + " viewer " + std::to_string(v.x()) + "," +
                                     std::to_string(v.y()) + "," + std::to_string(v.z());
            EXPECT_NEAR(std::fabs(p[axis] - c[axis]), half[axis], 1e-3) << what;
            EXPECT_GT((p[axis] - c[axis]) * side, 0.0) << what << ": on the viewer's side";
            for (int k = 0; k < 3; ++k) {
                if (k != axis) { EXPECT_LE(std::fabs(p[k] - c[k]), half[k] + 1e-3) << what << " axis " << k; }
            }
            expect_near(get(out_a), object_frame() * p, 1e-3, what + " world");
        }
    }
}

// The viewer exactly level with the object: du is 0 and takes the first
// word, the bottom, like a viewer below.
TEST_F(AimPoints, ALevelViewerTakesTheFirstWord) {
    place_viewer({300, 50, 220});
    const std::uint32_t seed = RandomDraws::seed_for({1}, 3);
    write_u32(random_seed, seed);
    face_point(target, out_a, out_b, 1.0f);
    measure(target, out_c, out_d);
    EXPECT_EQ(read_float(out_b + 4), -0.5f * read_float(out_c + 4) * 1.0f + read_float(out_d + 4));
}

TEST_F(AimPoints, AViewerAtTheObjectGetsItsPositionAndNoDraw) {
    place_viewer({100, 50, 200});
    write_u32(out_b, 0xCAFEF00Du);
    const std::uint32_t seed = 0x2468ACE1u;
    write_u32(random_seed, seed);
    face_point(target, out_a, out_b, 1.0f);
    EXPECT_EQ(read_u32(random_seed), seed);
    EXPECT_EQ(get(out_a), Vector3d(100, 50, 200));
    EXPECT_EQ(read_u32(out_b), 0xCAFEF00Du);
}

TEST_F(AimPoints, TheFramePointFormGivesTheSamePoint) {
    for (std::uint32_t seed : {3u, 0x2468ACE1u, 0xBEEFu}) {
        write_u32(random_seed, seed);
        face_point(target, out_a, out_b, 2.0f);
        write_u32(random_seed, seed);
        set_args({target, out_c, std::bit_cast<std::uint32_t>(2.0f)});
        call(func_8006C5F0);
        EXPECT_EQ(get(out_c), get(out_b)) << seed;
    }
}

TEST_F(AimPoints, TheTopFacesCornerAndEdgesSpanTheTopOfTheBox) {
    top_face(target, 0.0f);
    expect_near(get(out_a), object_frame() * expected_centre(), 1e-3, "k = 0: the centre");
    EXPECT_EQ(get(out_b), Vector3d(0, 0, 0));
    EXPECT_EQ(get(out_c), Vector3d(0, 0, 0));

    top_face(target, 2.0f);
    const Vector3d s = expected_size() * 0.5 * 2.0, c = expected_centre();
    const Eigen::Affine3d F = object_frame();
    expect_near(get(out_a), F * (c + Vector3d(-s.x(), s.y(), -s.z())), 1e-3, "corner");
    expect_near(get(out_b), F.linear() * Vector3d(2 * s.x(), 0, 0), 1e-3, "first edge");
    expect_near(get(out_c), F.linear() * Vector3d(0, 0, 2 * s.z()), 1e-3, "second edge");
}

TEST_F(AimPoints, ViewDirectionsTurnTheViewersForwardAboutItsUp) {
    const Eigen::Matrix3d turn = Eigen::AngleAxisd(0.4, Vector3d(0.2, 1, -0.3).normalized()).toRotationMatrix();
    place_viewer({5, 6, 7}, turn);
    Vector3d f, u;
    viewer_axes(f, u);
    for (std::int32_t base : {0, 4096, -3000, 12000}) {
        const std::uint32_t seed = 77;
        write_u32(random_seed, seed);
        view_direction(out_a, 3.0f, 0, base, 0x100);  // only the low byte of the mode counts
        EXPECT_EQ(read_u32(random_seed), seed) << "no draw without a spread";
        const Vector3d want = Eigen::AngleAxisd(base * radians_per_unit, u) * f;
        expect_near(get(out_b), want, 1e-4, "base " + std::to_string(base));
        for (int k = 0; k < 3; ++k) EXPECT_EQ(read_float(out_a + 4 * k), 3.0f * read_float(out_b + 4 * k));
    }
}

TEST_F(AimPoints, AViewDirectionWithASpreadOfOneDrawsTwiceAndKeepsItsBase) {
    Vector3d f, u;
    viewer_axes(f, u);
    const std::uint32_t seed = 0x1234u;
    write_u32(random_seed, seed);
    view_direction(0, 1.0f, 1, 4096, 0);
    EXPECT_EQ(read_u32(random_seed), RandomDraws::seed_after(seed, 2));
    EXPECT_NEAR(get(out_b).norm(), 1.0, 1e-4);
    // The base turn about up, then the random spin about forward.
    const double spin = static_cast<std::int16_t>(RandomDraws::draw(seed, 2)) * radians_per_unit;
    const Eigen::Quaterniond q1(Eigen::AngleAxisd(4096 * radians_per_unit, u)), q2(Eigen::AngleAxisd(spin, f));
    expect_near(get(out_b), (q2 * q1) * f, 1e-4, "spread of one");
}

// The other mode's spread: the base plus the spread's remainder about
// forward, then the random spin about up, applied to up.
TEST_F(AimPoints, ASpreadViewDirectionOfTheOtherModeTurnsTheViewersUp) {
    place_viewer({1, 2, 3}, Eigen::AngleAxisd(0.8, Vector3d(1, -1, 2).normalized()).toRotationMatrix());
    Vector3d f, u;
    viewer_axes(f, u);
    for (std::uint32_t seed : {9u, 0x2468ACE1u, 0xFEEDu}) {
        write_u32(random_seed, seed);
        view_direction(out_a, 2.0f, 500, 1000, 1);
        EXPECT_EQ(read_u32(random_seed), RandomDraws::seed_after(seed, 2)) << seed;
        const double tilt = (1000 + static_cast<std::int16_t>(RandomDraws::draw(seed, 1)) % 500) * radians_per_unit;
        const double spin = static_cast<std::int16_t>(RandomDraws::draw(seed, 2)) * radians_per_unit;
        const Eigen::Quaterniond q1(Eigen::AngleAxisd(tilt, f)), q2(Eigen::AngleAxisd(spin, u));
        expect_near(get(out_b), (q2 * q1) * u, 1e-4, "seed " + std::to_string(seed));
        for (int k = 0; k < 3; ++k) EXPECT_EQ(read_float(out_a + 4 * k), 2.0f * read_float(out_b + 4 * k));
    }
}

// The reference along the viewer's forward: no upright direction exists,
// the caller's direction stays and the vector is the speed times it.
TEST_F(AimPoints, AnUprightDirectionAlongTheViewLeavesTheDirectionAsItWas) {
    place_viewer({5, 6, 7}, Eigen::AngleAxisd(-M_PI / 2, Vector3d(1, 0, 0)).toRotationMatrix());
    Vector3d f, u;
    viewer_axes(f, u);
    ASSERT_NEAR(std::fabs(f.y()), 1.0, 1e-5) << "the viewer looks along the world's up";
    put(out_b, {0.25, -0.5, 2.0});
    const translated::testing::RdramSnapshot before(rdram);
    view_direction(out_a, 4.0f, 0, 1000, 1);
    const std::uint32_t sp = static_cast<std::uint32_t>(ctx.r[mips::sp]);
    // The vector, the routine's frames below the stack pointer and the
    // arguments above it change; the direction does not.
    EXPECT_EQ(before.changed_outside(rdram, {{out_a, 12}, {sp - 0x400, 0x400}, {sp, 0x20}}), std::vector<std::uint32_t>{});
    EXPECT_EQ(get(out_b), Vector3d(0.25, -0.5, 2.0));
    EXPECT_EQ(get(out_a), Vector3d(1.0, -2.0, 8.0));
}

// A rolled viewer: the upright direction is the world's up made square to
// the view, whatever the roll.
TEST_F(AimPoints, AnUprightDirectionUndoesTheViewersRoll) {
    for (double roll : {0.0, 0.3, -0.6}) {
        const Eigen::Matrix3d turn = (Eigen::AngleAxisd(0.5, Vector3d::UnitY()) * Eigen::AngleAxisd(0.2, Vector3d::UnitX()) *
                                      Eigen::AngleAxisd(roll, Vector3d::UnitZ()))
                                         .toRotationMatrix();
        place_viewer({0, 0, 0}, turn);
        Vector3d f, u;
        viewer_axes(f, u);
        view_direction(0, 1.0f, 0, 0, 1);
        const Vector3d upright = f.cross(Vector3d::UnitY().cross(f)).normalized();
        expect_near(get(out_b), upright, 2e-3, "roll " + std::to_string(roll));
    }
}

// A handle with no record, or a record without a model: the game would read
// through 0; an empty box and one line instead.
TEST_F(AimPoints, ATargetWithoutAModelGivesAnEmptyBoxAndOneLine) {
    const std::uint32_t bare = create(20);
    write_u32(record_of(bare) + GameTaskRecord::object, basis);
    write_u32(record_of(bare) + GameTaskRecord::instance, 0);
    const std::uint32_t no_record = call_v0(func_800359C8, {0});
    for (std::uint32_t h : {bare, no_record}) {
        put(out_a, {7, 7, 7});
        put(out_b, {7, 7, 7});
        testing::internal::CaptureStdout();
        measure(h, out_a, out_b);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(get(out_a), Vector3d(0, 0, 0)) << h;
        EXPECT_EQ(get(out_b), Vector3d(0, 0, 0)) << h;
        EXPECT_EQ(out, "[aesk] func_80069674: target " + std::to_string(h) + " has no model to measure; its box is taken as empty\n");
    }
    // The face point of the model-less object is its position, without a draw.
    const std::uint32_t seed = 0x55u;
    write_u32(random_seed, seed);
    testing::internal::CaptureStdout();
    face_point(bare, out_a, 0, 1.0f);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(get(out_a), Vector3d(100, 50, 200));
    EXPECT_EQ(read_u32(random_seed), seed);
    EXPECT_NE(out.find("[aesk] func_8006A6C8"), std::string::npos) << out;
    // A handle without even an object: nothing written.
    put(out_a, {7, 7, 7});
    testing::internal::CaptureStdout();
    face_point(no_record, out_a, 0, 1.0f);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(get(out_a), Vector3d(7, 7, 7));
}

}  // namespace
