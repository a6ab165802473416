// A fitting's task run through the task system: its creation from the type's
// row and the host's frame, its pose on a moving, tilting host (Eigen), the
// hits with their sound, effect and destruction notice, the explosions at
// their intervals, the aim towards a live target with its turn limit,
// threshold and clamps, the parts posed by type, the ends of a fitting whose
// host is gone or whose type has no model, and the fire routines against a
// line of fire that a side-1 object blocks.
#include <Eigen/Geometry>

#include <algorithm>
#include <bit>
#include <cmath>
#include <set>
#include <string>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/code_binder.h"
#include "aesk_testing/translated/stand_ins.h"
#include "kind55/tests/kind55_fitting_fixture.h"
#include "level_objects/level_objects.h"
#include "level_objects/mission_variables.h"
#include "records/shots.h"
#include "tasks/tasks.h"

namespace {

using namespace kind55_test;
using F = FittingBlock;
using T = FittingTypeTable;
using A = FittingArgs;
using L = TargetLink;
using V = FittingValues;
using MO = MissionObjectBlock;
using Eigen::AngleAxisf;

class Kind55Fitting : public Kind55ChildTest {
protected:
    static constexpr std::uint32_t args = 0x80612000u, host_frame = 0x80612100u, report = 0x80612200u;
    static constexpr std::uint32_t target_frame = 0x80612300u, step = 0x80612400u;

    void SetUp() override {
        Kind55ChildTest::SetUp();
        FittingWorld::plant(rdram);
        make_scene();
        for (std::uint32_t l : {14u, 6u, 11u}) write_u16(ObjectListHeads::at(l), call_v0(func_800359C8, {0}));
        // The host runs the object's handler, stood in for: what it is told
        // joins the deliveries as the test handler's calls do.
        stand_ins.add_in_place_of_landed(
            translated::testing::StandInSpec{
                "func_80073A80", translated::level_objects::KindHandlers::large, translated::section_main, 0, {}, {1}, {},
                [this](std::uint8_t*, translated::testing::StandInRegisters& regs) {
                    const auto record = static_cast<std::uint32_t>(regs.a(0)), message = static_cast<std::uint32_t>(regs.a(1)) & 0xFFFF,
                               argument = static_cast<std::uint32_t>(regs.a(2));
                    deliveries.push_back({read_u16(record + GameTaskRecord::own), message, argument});
                    if (on_message) on_message(record, message, argument);
                }},
            "the host's answers have their own tests; here only what the fitting tells it matters");
        stand_ins.bind();
        host = create(40, 4);
        write_u32(record_of(host) + GameTaskRecord::handler, translated::level_objects::KindHandlers::large);
        write_u32(record_of(host) + GameTaskRecord::object, host_frame);
        set_frame_at(host_frame, {0, 0, 0}, Matrix3f::Identity());
        put(host_frame + F::velocity, {1, 2, 3});
    }

    std::uint32_t fitting(std::uint32_t type, const Vector3f& p = {0, 0, 10}, const Matrix3f& R = Matrix3f::Identity()) {
        set_frame_at(args + A::frame, p, R);
        // What the creator leaves unwritten after the axes.
        for (std::uint32_t o = 0x24; o < 0x30; o += 4) write_u32(args + A::frame + o, 0xDEADBEEFu);
        write_u32(args + A::entry, FittingWorld::entry);
        write_float(args + A::scale, V::placed_scale);
        write_u16(args + A::owner, host);
        write_u16(args + A::type, type);
        return call_v0(func_800373BC, {Kind55ChildData::fitting_handler, args, 2, 50});
    }
    std::uint32_t D(std::uint32_t h) const { return block(h); }
    std::uint32_t body(std::uint32_t h) const { return read_u32(D(h) + F::body); }
    void update(std::uint32_t h, float dt) {
        write_float(step, dt);
        send(h, task_msg_step, step);
    }
    Matrix3f rotation(std::uint32_t m) const {
        Matrix3f R;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) R(i, j) = read_float(m + mtx43::rotation(i, j));
        return R;
    }
    Vector3f translation(std::uint32_t m) const { return get(m + mtx43::translation(0)); }
    // A blast's hit (no shot to end) that takes the last hit point.
    void shoot_down(std::uint32_t h) {
        write_u32(body(h) + MO::hit_points, 1);
        write_u16(report + HitRecord::sender, none);
        write_u16(report + HitRecord::amount, 1);
        write_u32(report + HitRecord::detail, 0);
        send(h, task_msg_hit, report);
    }

    translated::testing::StandIns stand_ins;
    std::uint32_t host = none;
};

TEST_F(Kind55Fitting, CreationTakesItsTypesModelPartsAndBody) {
    const Matrix3f C = turn(0.6f, {1, 2, 0});
    const std::uint32_t h = fitting(3, {4, 5, 6}, C);
    ASSERT_TRUE(live(h));
    const std::uint32_t d = D(h);
    EXPECT_EQ(read_u32(d + F::entry), FittingWorld::entry);
    EXPECT_EQ(read_u16(d + F::type), 3u);
    EXPECT_EQ(read_u16(d + F::host), host);
    const std::uint32_t instance = read_u32(d + F::instance);
    ASSERT_NE(instance, 0u);
    EXPECT_EQ(read_u32(instance + ModelInstance::model), FittingWorld::model(3));
    EXPECT_EQ(read_u32(record_of(h) + GameTaskRecord::instance), instance);
    EXPECT_EQ(read_u32(record_of(h) + GameTaskRecord::object), d);
    EXPECT_EQ(get(d + F::position), Vector3f(4, 5, 6));
    EXPECT_EQ(get(d + F::velocity), Vector3f::Zero()) << "the words the creator left are cleared";
    EXPECT_EQ(read_float(d + F::scale), V::scale);
    EXPECT_EQ(read_float(d + F::draw_radius), V::scale * V::radius_scale);
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(read_u32(d + F::node(i)), instance + ModelInstance::part(i + 1)) << i;
        EXPECT_EQ(read_u32(d + F::node_tree(i)), FittingWorld::tree(3, i + 1)) << i;
    }
    EXPECT_EQ(read_float(d + F::yaw), 0.0f);
    EXPECT_EQ(read_float(d + F::pitch), 0.0f);
    // The set-up callback ran on the body.
    ASSERT_NE(body(h), 0u);
    EXPECT_EQ(read_u16(body(h) + MO::own_handle), h);
    EXPECT_EQ(read_float(d + F::turn_rate), V::turn_rate);
    EXPECT_EQ(read_u32(body(h) + MO::hit_points), 5u);
    EXPECT_TRUE(in_list(14, h));
    EXPECT_TRUE(in_list(6, h));
    EXPECT_FALSE(in_list(11, h));
}

// The host turns and moves; the fitting keeps its place and axes in the
// host's frame and takes the host's velocity.
TEST_F(Kind55Fitting, ThePoseFollowsAMovingTiltingHost) {
    const Matrix3f R0 = turn(0.4f, {0, 1, 0}) * turn(-0.2f, {1, 0, 0});
    const Vector3f p0(3, -1, 40);
    set_frame_at(host_frame, p0, R0);
    const Matrix3f C0 = turn(1.1f, {1, 2, 3});
    const Vector3f c0(5, 2, 44);
    const std::uint32_t h = fitting(0, c0, C0);
    const Matrix3f turns[] = {turn(0.7f, {0, 0, 1}), turn(-1.3f, {0, 1, 0}) * turn(0.5f, {1, 0, 0}), turn(2.9f, {-1, 1, 0.5f})};
    const Vector3f moves[] = {{10, 0, 5}, {-3, 7, 60}, {0.5f, -2, 12}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        set_frame_at(host_frame, moves[i], turns[i]);
        put(host_frame + F::velocity, {4.0f + i, 5, 6});
        update(h, 0.1f);
        ASSERT_TRUE(live(h));
        const Matrix3f carry = turns[i] * R0.transpose();
        const std::uint32_t d = D(h);
        EXPECT_LT((get(d + F::position) - (carry * (c0 - p0) + moves[i])).norm(), 1e-3f);
        EXPECT_LT((get(d + F::forward) - carry * C0.col(2)).norm(), 1e-4f);
        EXPECT_LT((get(d + F::up) - carry * C0.col(1)).norm(), 1e-4f);
        EXPECT_EQ(get(d + F::velocity), Vector3f(4.0f + i, 5, 6));
    }
}

// A host that has ended leaves its fittings nothing to ride on: each ends
// itself at its next update, or at its creation.
TEST_F(Kind55Fitting, AFittingWhoseHostIsGoneEndsItself) {
    const std::uint32_t h = fitting(1);
    ASSERT_TRUE(live(h));
    write_u32(record_of(host) + GameTaskRecord::object, 0);
    update(h, 0.1f);
    EXPECT_FALSE(live(h));
    const std::uint32_t late = fitting(1);
    EXPECT_FALSE(live(late)) << "created after its host ended";
}

class Kind55FittingTypes : public Kind55Fitting, public ::testing::WithParamInterface<std::uint32_t> {};

// A type past the five has no model name: the fitting ends at creation with
// one line and makes no model.
TEST_P(Kind55FittingTypes, ATypeWithoutAModelEndsAtCreation) {
    translated::testing::CallRecorder calls(rdram, ctx);
    testing::internal::CaptureStdout();
    calls.trace(true);
    const std::uint32_t h = fitting(GetParam());
    calls.trace(false);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(live(h));
    EXPECT_TRUE(calls.named({"func_8004E714", "ovl0_func_800DE048"}).empty());
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_NE(out.find("[aesk] func_80074C34"), std::string::npos) << out;
}
INSTANTIATE_TEST_SUITE_P(PastTheFive, Kind55FittingTypes, ::testing::Values(5u, 6u, 0xFFFFu));

// ---- hits ----

struct HitCase {
    const char* name;
    std::uint32_t hit_points, amount;
    bool plays, destroyed;
};
void PrintTo(const HitCase& c, std::ostream* os) { *os << c.name; }

class Kind55FittingHits : public Kind55Fitting, public ::testing::WithParamInterface<HitCase> {};

TEST_P(Kind55FittingHits, EveryHitEndsTheShot) {
    const HitCase c = GetParam();
    const std::uint32_t h = fitting(2);
    const std::uint32_t shot = create(10);
    write_u32(body(h) + MO::hit_points, c.hit_points);
    write_u16(report + HitRecord::sender, shot);
    write_u16(report + HitRecord::owner, none);
    write_u16(report + HitRecord::kind, 1);
    write_u16(report + HitRecord::amount, c.amount);
    write_u32(report + HitRecord::detail, 0);
    deliveries.clear();
    translated::testing::CallRecorder calls(rdram, ctx);
    calls.trace(true);
    send(h, task_msg_hit, report);
    calls.trace(false);
    EXPECT_TRUE(ended(shot));
    EXPECT_EQ(calls.named({"func_8006AD68"}).size(), c.plays ? 1u : 0u);
    const auto sounds = calls.named({"func_800864BC"});
    ASSERT_EQ(sounds.size(), c.plays ? 1u : 0u);
    if (c.plays) {
        EXPECT_EQ(sounds[0].a[1], D(h) + F::position);
    }
    const std::uint32_t d = D(h);
    EXPECT_EQ(read_u16(d + F::state), c.destroyed ? 1u : 0u);
    EXPECT_EQ(in_list(14, h), !c.destroyed);
    EXPECT_EQ(in_list(6, h), !c.destroyed);
    EXPECT_EQ(in_list(11, h), c.destroyed);
    std::vector<Delivery> notices;
    for (const Delivery& n : deliveries) {
        if (n.task == host && n.message == Kind55Notice::message) notices.push_back(n);
    }
    ASSERT_EQ(notices.size(), c.destroyed ? 1u : 0u);
    if (c.destroyed) {
        EXPECT_EQ(read_u16(d + F::blasts_left), F::blasts);
        EXPECT_EQ(read_float(d + F::next_blast), 0.0f);
        EXPECT_NE(read_u16(record_of(h) + GameTaskRecord::flags) & task_flag_destroyed, 0u);
    }
    EXPECT_TRUE(live(h)) << "the explosions end it, not the hit";
}
INSTANTIATE_TEST_SUITE_P(
    Cases, Kind55FittingHits,
    ::testing::Values(HitCase{"survived", 5, 4, true, false}, HitCase{"destroyed", 5, 5, true, true},
                      HitCase{"already_destroyed", 0, 1, false, false}));

// The host hears of a destroyed fitting once, from the fitting, with code 0.
TEST_F(Kind55Fitting, TheHostIsToldOfTheDestruction) {
    const std::uint32_t h = fitting(4);
    int told = 0;
    on_message = [&](std::uint32_t record, std::uint32_t message, std::uint32_t argument) -> std::uint32_t {
        if (record == record_of(host) && message == Kind55Notice::message) {
            EXPECT_EQ(read_u16(argument + Kind55Notice::sender), h);
            EXPECT_EQ(read_u16(argument + Kind55Notice::code), 0u);
            EXPECT_EQ(read_u8(argument + Kind55Notice::kind), Kind55Notice::fitting_destroyed);
            ++told;
        }
        return 1;
    };
    shoot_down(h);
    EXPECT_EQ(told, 1);
    on_message = nullptr;
}

// ---- explosions ----

// After the destruction: an explosion on each update while the interval is
// 0, the third one the last burst that ends the fitting.
TEST_F(Kind55Fitting, ThreeExplosionsThenTheFittingEnds) {
    const std::uint32_t h = fitting(0, {0, 0, 20});
    shoot_down(h);
    ASSERT_EQ(read_u16(D(h) + F::state), 1u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        translated::testing::CallRecorder calls(rdram, ctx);
        calls.trace(true);
        update(h, 0.1f);
        calls.trace(false);
        const bool last = i == 2;
        EXPECT_EQ(calls.named({"func_80058B64"}).size(), last ? 0u : 1u) << "a spark near the fitting";
        EXPECT_EQ(calls.named({"func_80058BA0"}).size(), last ? 1u : 0u) << "the last burst";
        EXPECT_EQ(calls.named({"func_800864BC"}).size(), 1u);
        EXPECT_EQ(live(h), !last);
    }
}

// The interval is the constant times the random draw modulo 3: a draw of 1
// makes the next update wait, one of 0 lets it explode at once.
TEST_F(Kind55Fitting, TheIntervalComesFromTheDraw) {
    translated::testing::plant(rdram, {float_datum(FittingData::blast_interval, 0.25f, "a quarter time unit a step")});
    const auto draw = [](std::uint32_t seed) { return ((seed * 0xA8351D63u) >> 6) & 0x7FFF; };
    for (std::uint32_t want : {0u, 1u}) {
        SCOPED_TRACE(want);
        std::uint32_t seed = 1;
        while (draw(seed) % 3 != want) ++seed;
        const std::uint32_t h = fitting(0, {0, 0, 20});
        shoot_down(h);
        write_u32(random_seed, seed);
        update(h, 0.1f);
        EXPECT_EQ(read_u16(D(h) + F::blasts_left), 2u);
        EXPECT_EQ(read_float(D(h) + F::next_blast), 0.25f * static_cast<float>(want));
        update(h, 0.1f);
        EXPECT_EQ(read_u16(D(h) + F::blasts_left), want == 0 ? 1u : 2u);
        end(h);
    }
}

// ---- aiming ----

class Kind55FittingAim : public Kind55Fitting {
protected:
    // A live link to a target task whose frame sits at p.
    void link_target(std::uint32_t h, const Vector3f& p) {
        const std::uint32_t link = body(h) + MO::target_link;
        const std::uint32_t t = create(30);
        write_u32(record_of(t) + GameTaskRecord::object, target_frame);
        set_frame_at(target_frame, p, Matrix3f::Identity());
        put(target_frame + F::velocity, {0, 0, 0});
        write_u16(link + L::target_list, call_v0(func_800359C8, {0}));
        write_u16(link + L::link_slot, call_v0(func_80035A54, {read_u16(link + L::target_list), record_of(t)}));
        write_u16(link + L::target_handle, t);
        write_u8(link + L::linked, 1);
        write_u8(link + L::targeting_on, 1);
        write_float(link + L::acquire_cos, -2.0f);
        write_float(link + L::acquire_range, 1e6f);
    }
    void aim(std::uint32_t h, float dt) { call_v0(func_800718D4, {D(h), bits(dt)}); }
    Vector3f aim_direction(std::uint32_t h) const {
        const float y = read_float(D(h) + F::yaw), p = read_float(D(h) + F::pitch);
        return AngleAxisf(y, Vector3f::UnitY()) * (AngleAxisf(p, Vector3f::UnitX()) * Vector3f::UnitZ());
    }
    void limits(std::uint32_t type, float yaw_lo, float yaw_hi, float pitch_lo, float pitch_hi) {
        write_float(T::row(type) + T::yaw_limits, yaw_lo);
        write_float(T::row(type) + T::yaw_limits + 4, yaw_hi);
        write_float(T::row(type) + T::pitch_limits, pitch_lo);
        write_float(T::row(type) + T::pitch_limits + 4, pitch_hi);
    }
};

// Turned fitting, aim offset: the aim points at the target in the fitting's
// own axes, the offset scaled and added there.
TEST_F(Kind55FittingAim, AFastTurnPointsAtTheTargetInTheFittingsAxes) {
    const Matrix3f C = turn(0.5f, {0, 1, 0});
    const Vector3f c(2, 1, 3);
    const Vector3f offset(0.5f, -1, 0);
    put(T::row(1) + T::aim_offset, offset);
    const std::uint32_t h = fitting(1, c, C);
    const Vector3f target(12, 9, 20);
    link_target(h, target);
    aim(h, 1.0f);
    const Vector3f want = (C.transpose() * (target - c) + V::scale * offset).normalized();
    EXPECT_LT((aim_direction(h) - want).norm(), 1e-4f) << aim_direction(h).transpose() << " against " << want.transpose();
}

// A slow turn moves the aim by the turn rate times the step, towards the target.
TEST_F(Kind55FittingAim, ASlowTurnIsLimitedToTheRate) {
    write_float(FittingWorld::entry + LevelObjectRecord::fitting_turn_rate, 0.2f);
    const std::uint32_t h = fitting(0);
    link_target(h, {10, 0, 10});
    aim(h, 0.5f);
    const Vector3f a = aim_direction(h);
    EXPECT_NEAR(std::acos(std::clamp(a.dot(Vector3f::UnitZ()), -1.0f, 1.0f)), 0.1f, 1e-4f);
    EXPECT_GT(a.x(), 0.0f) << "towards the target";
    EXPECT_NEAR(a.y(), 0.0f, 1e-5f);
}

// Within the threshold the angles are left as they are.
TEST_F(Kind55FittingAim, AimingStopsAtTheThreshold) {
    const std::uint32_t h = fitting(0);
    const float inside = V::threshold * 0.5f, outside = V::threshold * 2.0f;
    for (float off : {inside, outside}) {
        SCOPED_TRACE(off);
        link_target(h, Vector3f(std::sin(off), 0, std::cos(off)) * 10.0f + get(D(h)));
        write_float(D(h) + F::yaw, 0.0f);
        write_float(D(h) + F::pitch, 0.0f);
        aim(h, 1.0f);
        if (off == inside) {
            EXPECT_EQ(read_float(D(h) + F::yaw), 0.0f);
        } else {
            EXPECT_NEAR(read_float(D(h) + F::yaw), off, 1e-3f);
        }
        EXPECT_EQ(read_float(D(h) + F::pitch), 0.0f);
    }
}

struct ClampCase {
    const char* name;
    Vector3f target;  // from the fitting
    float yaw_lo, yaw_hi, pitch_lo, pitch_hi;
    float yaw, pitch;
};
void PrintTo(const ClampCase& c, std::ostream* os) { *os << c.name; }

class Kind55FittingClamps : public Kind55FittingAim, public ::testing::WithParamInterface<ClampCase> {};

// Yaw is positive towards +x, pitch positive downwards.
TEST_P(Kind55FittingClamps, YawAndPitchClampUpperBoundFirst) {
    const ClampCase c = GetParam();
    limits(4, c.yaw_lo, c.yaw_hi, c.pitch_lo, c.pitch_hi);
    const std::uint32_t h = fitting(4);
    link_target(h, get(D(h)) + c.target);
    aim(h, 1.0f);
    EXPECT_NEAR(read_float(D(h) + F::yaw), c.yaw, 1e-4f);
    EXPECT_NEAR(read_float(D(h) + F::pitch), c.pitch, 1e-4f);
}
const float side = std::atan2(1.0f, 1.0f);
INSTANTIATE_TEST_SUITE_P(
    Cases, Kind55FittingClamps,
    ::testing::Values(ClampCase{"inside", {1, 0, 1}, -1, 1, -1, 1, side, 0},
                      ClampCase{"yaw_above", {1, 0, 1}, -0.5f, 0.5f, -1, 1, 0.5f, 0},
                      ClampCase{"yaw_below", {-1, 0, 1}, -0.5f, 0.5f, -1, 1, -0.5f, 0},
                      ClampCase{"pitch_above", {0, -1, 1}, -1, 1, -0.5f, 0.5f, 0, 0.5f},
                      ClampCase{"pitch_below", {0, 1, 1}, -1, 1, -0.5f, 0.5f, 0, -0.5f},
                      // Bounds the wrong way round: the upper one wins above it.
                      ClampCase{"yaw_inverted", {1, 0, 1}, 0.6f, 0.2f, -1, 1, 0.2f, 0},
                      ClampCase{"pitch_inverted", {0, -1, 1}, -1, 1, 0.6f, 0.2f, 0, 0.2f}));

// Without a live target the link is let go and the angles stay.
TEST_F(Kind55FittingAim, NoTargetDropsTheLink) {
    const std::uint32_t h = fitting(0);
    link_target(h, {10, 0, 10});
    write_u8(body(h) + MO::target_link + L::targeting_on, 0);
    write_float(D(h) + F::yaw, 0.25f);
    aim(h, 1.0f);
    EXPECT_EQ(read_float(D(h) + F::yaw), 0.25f);
    EXPECT_EQ(read_u8(body(h) + MO::target_link + L::linked), 0u);
}

// ---- drawing ----

struct PoseCase {
    std::uint32_t type;
    bool base_yaw, base_posed, arm_pitch_then_yaw, barrel_pitch;
};
void PrintTo(const PoseCase& c, std::ostream* os) { *os << "type " << c.type; }

class Kind55FittingPoses : public Kind55Fitting, public ::testing::WithParamInterface<PoseCase> {};

// The parts turned by the fitting's angles between their tree node's pivot
// and translation; the barrel recoils along its forward axis.
TEST_P(Kind55FittingPoses, ThePartsTakeTheTypesTurns) {
    const PoseCase c = GetParam();
    using N = ModelTreeNode;
    const Vector3f pivot(1, 0, 0), offset(0, 0, 5);
    write_u32(FittingWorld::tree(c.type, 1) + N::transform_flags, N::has_pivot);
    put(FittingWorld::tree(c.type, 1) + N::pivot, pivot);
    write_u32(FittingWorld::tree(c.type, 3) + N::transform_flags, N::has_translation);
    put(FittingWorld::tree(c.type, 3) + N::translation, offset);
    const std::uint32_t h = fitting(c.type);
    const std::uint32_t d = D(h), instance = read_u32(d + F::instance);
    const float yaw = 0.3f, pitch = -0.2f, recoil = 0.25f;
    write_float(d + F::yaw, yaw);
    write_float(d + F::pitch, pitch);
    write_float(d + F::recoil, recoil);
    const std::uint32_t base = instance + ModelInstance::part(1) + ModelNode::matrix;
    for (std::uint32_t o = 0; o < 48; o += 4) write_float(base + o, 7.0f);
    send(h, task_msg_draw, context);
    const Matrix3f Ry = turn(yaw, Vector3f::UnitY()), Rx = turn(pitch, Vector3f::UnitX());
    if (c.base_posed) {
        EXPECT_TRUE(rotation(base).isApprox(Ry, 1e-5f)) << rotation(base);
        EXPECT_TRUE(translation(base).isApprox(pivot - Ry * pivot, 1e-5f)) << translation(base).transpose();
    } else {
        EXPECT_EQ(read_float(base), 7.0f) << "left as it was";
    }
    const std::uint32_t arm = instance + ModelInstance::part(2) + ModelNode::matrix;
    EXPECT_TRUE(rotation(arm).isApprox(c.arm_pitch_then_yaw ? Matrix3f(Ry * Rx) : Rx, 1e-5f)) << rotation(arm);
    const std::uint32_t barrel = instance + ModelInstance::part(3) + ModelNode::matrix;
    const Matrix3f barrel_turn = c.barrel_pitch ? Rx : Matrix3f(Matrix3f::Identity());
    EXPECT_TRUE(rotation(barrel).isApprox(barrel_turn, 1e-5f)) << rotation(barrel);
    const Vector3f recoiled = Vector3f(0, 0, recoil * V::recoil_length) + offset;
    EXPECT_TRUE(translation(barrel).isApprox(recoiled, 1e-5f)) << translation(barrel).transpose();
}
INSTANTIATE_TEST_SUITE_P(Types, Kind55FittingPoses,
                         ::testing::Values(PoseCase{0, true, true, false, false}, PoseCase{1, true, true, false, false},
                                           PoseCase{2, false, false, true, false}, PoseCase{3, true, true, false, false},
                                           PoseCase{4, true, true, false, true}));

// Message 2 gives back the body and the model.
TEST_F(Kind55Fitting, TheEndReleasesBodyAndModel) {
    const std::uint32_t h = fitting(1);
    const std::uint32_t model = FittingWorld::model(1);
    EXPECT_EQ(read_u16(model + ModelRecord::instance_count), 1u);
    end(h);
    EXPECT_EQ(read_u16(model + ModelRecord::instance_count), 0u);
}

// ---- the fire routines ----

// Muzzles on the fittings' models (the fixture's named point groups: "mza"
// twice, "mzb" three times, "mzc" twice, facing -z), and a side-1 object
// whose bounding sphere stands in the line of fire of those the test picks.
class Kind55FittingFire : public Kind55FittingAim {
protected:
    using W = FittingWeaponData;
    void SetUp() override {
        Kind55FittingAim::SetUp();
        // The shots the weapons make call into the missions overlay, resident
        // while a mission runs.
        translated::testing::bind_section(translated::testing::game_section_table(), translated::section_overlay0, overlay_area);
        // The launcher's projectile wears the type-0 fitting's model: the
        // image's name word of its kind points at the name.
        write_cstring(projectile_name, FittingWorld::model_name(0));
        write_u32(ShotConstants::kind_model_names + 4 * W::shot_kind_type_4, projectile_name);
        plant_model();
        write_cstring(W::muzzle_a, "mza");
        write_cstring(W::muzzle_b, "mzb");
        write_cstring(W::muzzle_c, "mzc");
        for (std::uint32_t t = 0; t < V::types; ++t) write_u32(FittingWorld::model(t) + ModelRecord::named_points, model_groups);
        set_groups({{"mza", 2}, {"mzb", 3}, {"mzc", 2}});
        translated::testing::plant(rdram, {float_datum(W::length_type_0, 0.5f, "the test starts half a unit out"),
                                           float_datum(W::length_type_2, 0.5f, "the test starts half a unit out"),
                                           float_datum(W::height_scale, 1.0f, "the entry's height as it is"),
                                           float_datum(AimingData::fire_range_divisor, 1.0f, "the range in units")});
        blocker = create(30);
        write_u32(record_of(blocker) + GameTaskRecord::instance, model_instance);
        write_u16(record_of(blocker) + GameTaskRecord::flags,
                  read_u16(record_of(blocker) + GameTaskRecord::flags) | (2u << task_side_shift));
        call_v0(func_80035A54, {read_u16(ObjectListHeads::at(14)), record_of(blocker)});
        block_line({0, 0, 5000}, 1.0f);
    }
    // The blocker's sphere; far away it blocks nothing.
    void block_line(const Vector3f& centre, float radius) {
        set_part_matrix(Eigen::Matrix3d::Identity(), centre.cast<double>());
        write_float(model_record + ModelRecord::bounds, radius);
        put(model_record + ModelRecord::bounds + 4, {0, 0, 0});
    }
    // A fitting at the origin whose weapon reaches 400 units.
    std::uint32_t armed(std::uint32_t type) {
        const std::uint32_t h = fitting(type, {0, 0, 0});
        write_u16(body(h) + MO::weapon(0) + WeaponRecord::fire_range, 400);
        return h;
    }
    std::uint32_t fire(GeneratedFunction* routine, std::uint32_t h, std::uint32_t index) {
        return call_v0(routine, {record_of(h), index});
    }
    // The same with the calls it makes recorded.
    std::uint32_t fire(translated::testing::CallRecorder& calls, GeneratedFunction* routine, std::uint32_t h, std::uint32_t index) {
        calls.trace(true);
        const std::uint32_t v0 = fire(routine, h, index);
        calls.trace(false);
        return v0;
    }
    // The muzzles sit three times their point out, at (x, 0, 300): group g's
    // occurrence p at x = 3 (10 p + g).
    static float muzzle_x(std::uint32_t group, std::uint32_t occurrence) { return 3.0f * (10.0f * occurrence + group); }
    static Vector3f muzzle_line(float x) { return {x, 0, 150}; }
    std::uint32_t blocker = none;
    static constexpr std::uint32_t projectile_name = 0x80612500u;
};

struct PairCase {
    std::uint32_t type;
    GeneratedFunction* routine;
    int blocked;  // the muzzle in the line of fire
};
void PrintTo(const PairCase& c, std::ostream* os) { *os << "type " << c.type << " muzzle " << c.blocked; }

class Kind55FittingPairs : public Kind55FittingFire, public ::testing::WithParamInterface<PairCase> {};

// Both muzzles or none: one blocked line fires nothing and plays nothing.
TEST_P(Kind55FittingPairs, OneBlockedMuzzleFiresNothing) {
    const PairCase c = GetParam();
    const std::uint32_t h = armed(c.type);
    block_line(muzzle_line(muzzle_x(0, c.blocked)), 2.0f);
    write_float(D(h) + F::pop, 0.75f);
    translated::testing::CallRecorder calls(rdram, ctx);
    calls.trace(true);
    const std::uint32_t v0 = fire(c.routine, h, 0);
    calls.trace(false);
    EXPECT_EQ(v0, 0u) << "never disabling";
    EXPECT_EQ(calls.named({"ovl0_func_800E49FC"}).size(), c.blocked == 0 ? 1u : 2u) << "the second is tried after a clear first";
    EXPECT_TRUE(calls.named({"ovl0_func_800E4AB8"}).empty());
    EXPECT_TRUE(calls.named({"func_800864BC"}).empty());
    EXPECT_EQ(read_float(D(h) + F::pop), 0.75f);
    const auto muzzles = calls.named({"func_8004FBC4"});
    ASSERT_EQ(muzzles.size(), 2u);
    EXPECT_EQ(muzzles[0].a[2], 0u);
    EXPECT_EQ(muzzles[1].a[2], 1u);
}
INSTANTIATE_TEST_SUITE_P(Types, Kind55FittingPairs,
                         ::testing::Values(PairCase{0, func_80071040, 0}, PairCase{0, func_80071040, 1},
                                           PairCase{2, func_80071204, 0}, PairCase{2, func_80071204, 1}));

struct BurstCase {
    std::uint32_t type;
    GeneratedFunction* routine;
    std::uint32_t index;
    bool delay;
    std::uint32_t occurrence;
};
void PrintTo(const BurstCase& c, std::ostream* os) { *os << "type " << c.type << " index " << c.index; }

class Kind55FittingBursts : public Kind55FittingFire, public ::testing::WithParamInterface<BurstCase> {};

// Types 1 and 3: the burst's next delay set first at the indexes that ask
// for it, and the shot's muzzle by its index; a blocked line fires nothing.
TEST_P(Kind55FittingBursts, TheDelayComesBeforeTheMuzzle) {
    const BurstCase c = GetParam();
    const std::uint32_t h = armed(c.type);
    block_line(muzzle_line(muzzle_x(c.type == 1 ? 0 : 1, c.occurrence)), 2.0f);
    translated::testing::CallRecorder calls(rdram, ctx);
    calls.trace(true);
    const std::uint32_t v0 = fire(c.routine, h, c.index);
    calls.trace(false);
    EXPECT_EQ(v0, 0u);
    const auto delays = calls.named({"ovl0_func_800E4860"});
    ASSERT_EQ(delays.size(), c.delay ? 1u : 0u);
    if (c.delay) {
        EXPECT_EQ(delays[0].a[0], body(h));
        EXPECT_EQ(delays[0].a[1], c.type == 1 ? W::burst_delay_type_1 : W::burst_delay_type_3);
        EXPECT_EQ(delays[0].a[2], 0u);
    }
    const auto muzzles = calls.named({"func_8004FBC4"});
    ASSERT_EQ(muzzles.size(), 1u);
    EXPECT_EQ(muzzles[0].a[1], c.type == 1 ? W::muzzle_a : W::muzzle_b);
    EXPECT_EQ(muzzles[0].a[2], c.occurrence);
    EXPECT_TRUE(calls.named({"ovl0_func_800E4AB8"}).empty());
}
INSTANTIATE_TEST_SUITE_P(
    Indexes, Kind55FittingBursts,
    ::testing::Values(BurstCase{1, func_80071500, 0, true, 0}, BurstCase{1, func_80071500, 1, false, 1},
                      // Past the two muzzles: the second, never a muzzle left unfilled.
                      BurstCase{1, func_80071500, 2, false, 1}, BurstCase{1, func_80071500, 5, false, 1},
                      BurstCase{3, func_800713C8, 0, true, 0}, BurstCase{3, func_800713C8, 1, true, 1},
                      BurstCase{3, func_800713C8, 2, false, 2}));

// Type 4: the muzzle counter moves on even when the shot's line is blocked,
// through "mza" 0, 1 and "mzc" 0, 1; the count is kept.
TEST_F(Kind55FittingFire, ABlockedLauncherStillAdvancesItsMuzzle) {
    const std::uint32_t h = armed(4);
    link_target(h, {0, 0, -50});
    write_float(FittingWorld::entry + LevelObjectRecord::fitting_height_limit, 1000.0f);
    write_u32(D(h) + F::shots_left, 3);
    const std::pair<std::uint32_t, std::uint32_t> want[] = {{W::muzzle_a, 0}, {W::muzzle_a, 1}, {W::muzzle_c, 0}, {W::muzzle_c, 1},
                                                            {W::muzzle_a, 0}};
    for (std::uint32_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        block_line(muzzle_line(muzzle_x(want[i].first == W::muzzle_a ? 0 : 2, want[i].second)), 2.0f);
        translated::testing::CallRecorder calls(rdram, ctx);
        calls.trace(true);
        const std::uint32_t v0 = fire(func_80071638, h, i);
        calls.trace(false);
        EXPECT_EQ(v0, 0u);
        const auto muzzles = calls.named({"func_8004FBC4"});
        ASSERT_EQ(muzzles.size(), 1u);
        EXPECT_EQ(muzzles[0].a[1], want[i].first);
        EXPECT_EQ(muzzles[0].a[2], want[i].second);
        EXPECT_EQ(read_u16(D(h) + F::muzzle), (i + 1) % 4);
        EXPECT_TRUE(calls.named({"ovl0_func_800E4AB8"}).empty());
        EXPECT_EQ(read_u32(D(h) + F::shots_left), 3u);
    }
}

// Type 4 holds its fire while its byte variable is clear or the target is
// above its height limit; the muzzle stays.
TEST_F(Kind55FittingFire, ALauncherWaitsForItsConditionAndHeight) {
    const std::uint32_t h = armed(4);
    link_target(h, {0, 0, -50});
    const std::uint32_t variable = 3;
    translated::level_objects::set_mission_byte(rdram, "test", variable, 0);
    write_u32(FittingWorld::entry + LevelObjectRecord::fitting_byte_variable, variable);
    write_float(FittingWorld::entry + LevelObjectRecord::fitting_height_limit, -1000.0f);
    translated::testing::CallRecorder calls(rdram, ctx);
    calls.trace(true);
    EXPECT_EQ(fire(func_80071638, h, 0), 0u);
    write_u32(FittingWorld::entry + LevelObjectRecord::fitting_byte_variable, 0);
    EXPECT_EQ(fire(func_80071638, h, 0), 0u);
    calls.trace(false);
    EXPECT_TRUE(calls.named({"func_8004FBC4"}).empty());
    EXPECT_EQ(calls.named({"ovl0_func_800E4474"}).size(), 1u) << "the height is asked once the condition holds";
    EXPECT_EQ(read_u16(D(h) + F::muzzle), 0u);
}

// ---- shots that leave ----

class Kind55FittingShots : public Kind55FittingFire {
protected:
    std::vector<std::uint32_t> shots() const { return tasks_in(ObjectListHeads::shots); }
    // The shots made since `before`.
    std::vector<std::uint32_t> new_shots(const std::vector<std::uint32_t>& before) const {
        std::vector<std::uint32_t> made;
        for (std::uint32_t s : shots()) {
            if (std::find(before.begin(), before.end(), s) == before.end()) made.push_back(s);
        }
        return made;
    }
    // A launcher with a clear line to a live target below its height limit.
    std::uint32_t launcher() {
        const std::uint32_t h = armed(4);
        link_target(h, {0, 0, -50});
        write_float(FittingWorld::entry + LevelObjectRecord::fitting_height_limit, 1000.0f);
        return h;
    }
};

struct ShotsLeftCase {
    std::int32_t before, after;
    std::uint32_t v0;
};
void PrintTo(const ShotsLeftCase& c, std::ostream* os) { *os << c.before << " shots left"; }

class Kind55FittingShotsLeft : public Kind55FittingShots, public ::testing::WithParamInterface<ShotsLeftCase> {};

// Type 4 launches a kind-11 projectile from its muzzle with its sound; the
// last shot disables the weapon, while a count of 0 (no limit) runs below
// zero and never does.
TEST_P(Kind55FittingShotsLeft, ALaunchCountsItsShots) {
    const ShotsLeftCase c = GetParam();
    const std::uint32_t h = launcher();
    write_u32(D(h) + F::shots_left, static_cast<std::uint32_t>(c.before));
    const auto before = shots();
    translated::testing::CallRecorder calls(rdram, ctx);
    const std::uint32_t v0 = fire(calls, func_80071638, h, 0);
    EXPECT_EQ(v0, c.v0);
    EXPECT_EQ(static_cast<std::int32_t>(read_u32(D(h) + F::shots_left)), c.after);
    EXPECT_EQ(read_u16(D(h) + F::muzzle), 1u);
    const auto launches = calls.named({"ovl0_func_800E4AB8"});
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].a[0], body(h));
    EXPECT_EQ(launches[0].a[1], W::shot_kind_type_4);
    EXPECT_EQ(launches[0].a[3], T::row(4) + T::shot);
    EXPECT_EQ(calls.named({"func_800864BC"}).size(), 1u) << "the launch is heard";
    const auto made = new_shots(before);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(read_u16(read_u32(record_of(made[0]) + GameTaskRecord::data) + ProjectileBlock::type_code), W::shot_kind_type_4);
}
INSTANTIATE_TEST_SUITE_P(Counts, Kind55FittingShotsLeft,
                         ::testing::Values(ShotsLeftCase{0, -1, 0}, ShotsLeftCase{-1, -2, 0}, ShotsLeftCase{1, 0, 1},
                                           ShotsLeftCase{3, 2, 0}));

// An entry that asks for it tells the projectile its target (lock-on) and
// then its delay, with the entry's value: two notes beyond what the shot's
// own launch says.
TEST_F(Kind55FittingShots, ALaunchTellsTheProjectileItsTargetWhenAsked) {
    std::size_t untold = 0;
    for (const bool tell : {false, true}) {
        SCOPED_TRACE(tell);
        const std::uint32_t h = launcher();
        write_u32(D(h) + F::shots_left, 5);
        write_u32(FittingWorld::entry + LevelObjectRecord::fitting_tell_target, tell ? 1 : 0);
        write_float(FittingWorld::entry + LevelObjectRecord::fitting_message_value, 2.5f);
        const auto before = shots();
        translated::testing::CallRecorder calls(rdram, ctx);
        fire(calls, func_80071638, h, 0);
        const auto fresh = new_shots(before);
        ASSERT_EQ(fresh.size(), 1u);
        std::vector<translated::testing::RecordedCall> notes;
        for (const auto& w : calls.named({"func_80035CAC"})) {
            if (w.a[1] == W::target_message) notes.push_back(w);
        }
        const std::uint32_t P = read_u32(record_of(fresh[0]) + GameTaskRecord::data);
        if (!tell) {
            untold = notes.size();
            EXPECT_NE(read_float(P + ProjectileBlock::homing_delay), 2.5f);
            continue;
        }
        ASSERT_EQ(notes.size(), untold + 2);
        for (std::size_t i = untold; i < notes.size(); ++i) EXPECT_EQ(notes[i].a[0], fresh[0]);
        const std::uint32_t target = read_u16(body(h) + MO::target_link + L::target_handle);
        EXPECT_EQ(read_u8(P + ProjectileBlock::target_set), 1u);
        EXPECT_EQ(call_v0(func_8003750C, {read_u16(P + ProjectileBlock::target_slot)}), record_of(target));
        EXPECT_EQ(read_float(P + ProjectileBlock::homing_delay), 2.5f);
    }
}

struct VolleyCase {
    std::uint32_t type;
    GeneratedFunction* routine;
    std::uint32_t index, shots;
};
void PrintTo(const VolleyCase& c, std::ostream* os) { *os << "type " << c.type << " index " << c.index; }

class Kind55FittingVolleys : public Kind55FittingShots, public ::testing::WithParamInterface<VolleyCase> {};

// With clear lines types 0 and 2 fire both muzzles, types 1 and 3 one; each
// volley is heard once and starts the recoil's pop over; the weapon stays.
TEST_P(Kind55FittingVolleys, AClearVolleyFiresHeardAndPops) {
    const VolleyCase c = GetParam();
    const std::uint32_t h = armed(c.type);
    write_float(D(h) + F::pop, 0.75f);
    const auto before = shots();
    translated::testing::CallRecorder calls(rdram, ctx);
    const std::uint32_t v0 = fire(calls, c.routine, h, c.index);
    EXPECT_EQ(v0, 0u);
    const auto launches = calls.named({"ovl0_func_800E4AB8"});
    ASSERT_EQ(launches.size(), c.shots);
    std::set<std::uint32_t> frames;
    for (const auto& l : launches) {
        EXPECT_EQ(l.a[1], W::shot_kind);
        EXPECT_EQ(l.a[3], T::row(c.type) + T::shot);
        frames.insert(l.a[2]);
    }
    EXPECT_EQ(frames.size(), c.shots) << "each shot from its own muzzle";
    EXPECT_EQ(calls.named({"func_800864BC"}).size(), 1u);
    EXPECT_EQ(read_float(D(h) + F::pop), 0.0f);
    EXPECT_EQ(new_shots(before).size(), c.shots);
}
INSTANTIATE_TEST_SUITE_P(Types, Kind55FittingVolleys,
                         ::testing::Values(VolleyCase{0, func_80071040, 0, 2}, VolleyCase{2, func_80071204, 0, 2},
                                           VolleyCase{1, func_80071500, 0, 1}, VolleyCase{1, func_80071500, 1, 1},
                                           VolleyCase{3, func_800713C8, 2, 1}));

}  // namespace
