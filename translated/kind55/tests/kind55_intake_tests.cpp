// The intake's task run through the task system: its creation on its body
// with the placement's hit points, its place kept on a moving, turning host
// (Eigen), the hits that only end a spent damage request's shot, the
// destruction with its notice to the host, the burst of seven to nine
// pieces, and the end of an intake whose host is gone or whose host's slot
// went to another task. The host is a recording stand-in for the object's
// handler.
#include <Eigen/Geometry>

#include <algorithm>
#include <set>
#include <string>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/stand_ins.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "level_objects/level_objects.h"
#include "records/effect_tasks.h"
#include "frame/frame_services.h"
#include "kind55/tests/kind55_fitting_fixture.h"
#include "tasks/tasks.h"

namespace {

using namespace kind55_test;
using I = IntakeBlock;
using A = IntakeArgs;
using KI = IntakeData;
using V = Kind55Notice;
using MO = MissionObjectBlock;
using Eigen::AngleAxisf;


class Kind55Intake : public Kind55ChildTest {
protected:
    static constexpr std::uint32_t args = 0x80612000u, host_frame = 0x80612100u, report = 0x80612200u;
    static constexpr std::uint32_t step = 0x80612400u;
    static constexpr float placed_scale = 1.5f;

    void SetUp() override {
        Kind55ChildTest::SetUp();
        stand_in_host(stand_ins, notices, "the host's answer to the notice has its own tests; here only what is sent matters");

        FittingWorld::plant(rdram);
        // The intake's model: the type-0 fitting's, found by the same name.
        write_cstring(KI::model_name, FittingWorld::model_name(0));
        for (std::uint32_t l : {14u, 6u, 11u}) write_u16(ObjectListHeads::at(l), call_v0(func_800359C8, {0}));
        translated::testing::plant(
            rdram, {float_datum(KI::unit, 1.0f, "one: the host frame's matrices are unscaled"),
                    float_datum(KI::sound_rolloff, 0.25f, "the hum's roll-off"),
                    float_datum(KI::burst_spread, 2.0f, "pieces at half the draw radius"),
                    float_datum(KI::size_centre, 64.0f, "seven random bits centred"),
                    float_datum(KI::rate_divisor, 8.0f, "up to eight more a time unit"),
                    double_datum(KI::rate_base, 4.0, "at least four a time unit"),
                    float_datum(KI::size_factor, 0.01f, "up to two thirds of a unit more"),
                    double_datum(KI::size_base, 0.5, "at least half a unit"),
                    float_datum(KI::life_divisor, 32.0f, "up to two time units more"),
                    double_datum(KI::life_base, 1.0, "at least a time unit"),
                    float_datum(KI::hit_rolloff, 0.1f, "a hit's roll-off"),
                    float_datum(KI::burst_rolloff, 0.3f, "the burst's roll-off")});
        place_far_viewer();
        host = create(40, 4);
        become_host(host);
        set_frame_at(host_frame, {0, 0, 0}, Matrix3f::Identity());
        put(host_frame + I::velocity, {1, 2, 3});
    }

    void become_host(std::uint32_t h) {
        write_u32(record_of(h) + GameTaskRecord::handler, translated::level_objects::KindHandlers::large);
        write_u32(record_of(h) + GameTaskRecord::object, host_frame);
    }
    std::uint32_t intake(const Vector3f& p = {0, -4, 10}, const Matrix3f& R = Matrix3f::Identity(), std::uint32_t hit_points = 5) {
        set_frame_at(args + A::frame, p, R);
        for (std::uint32_t o = 0x24; o < 0x30; o += 4) write_u32(args + A::frame + o, 0xDEADBEEFu);
        write_float(args + A::scale, placed_scale);
        for (std::uint32_t s = 0; s < 4; ++s) write_u32(args + A::settings + 4 * s, hit_points + s);
        write_u16(args + A::owner, host);
        return call_v0(func_800373BC, {Kind55ChildData::intake_handler, args, 2, 50});
    }
    std::uint32_t D(std::uint32_t h) const { return block(h); }
    std::uint32_t body_of(std::uint32_t h) const { return read_u32(D(h) + I::body); }
    void update(std::uint32_t h, float dt = 0.1f) {
        write_float(step, dt);
        send(h, task_msg_step, step);
    }
    void hit(std::uint32_t h, std::uint32_t kind, std::uint32_t amount, std::uint32_t shot = TaskTest::none) {
        write_u16(report + HitRecord::sender, shot);
        write_u16(report + HitRecord::owner, TaskTest::none);
        write_u16(report + HitRecord::kind, kind);
        write_u16(report + HitRecord::amount, amount);
        write_u32(report + HitRecord::detail, 0);
        send(h, task_msg_hit, report);
    }
    void shoot_down(std::uint32_t h) {
        write_u32(body_of(h) + MO::hit_points, 1);
        hit(h, 1, 1);
    }

    translated::testing::StandIns stand_ins;
    std::vector<HostNotice> notices;
    std::uint32_t host = TaskTest::none;
};

TEST_F(Kind55Intake, CreationTakesItsModelBodyHitPointsAndLists) {
    const Matrix3f C = turn(0.6f, {1, 2, 0});
    const std::uint32_t h = intake({4, 5, 6}, C, 7);
    ASSERT_TRUE(live(h));
    const std::uint32_t d = D(h);
    const std::uint32_t instance = read_u32(d + I::instance);
    ASSERT_NE(instance, 0u);
    EXPECT_EQ(read_u32(instance + ModelInstance::model), FittingWorld::model(0));
    EXPECT_EQ(read_u32(record_of(h) + GameTaskRecord::instance), instance);
    EXPECT_EQ(read_u32(record_of(h) + GameTaskRecord::object), d);
    EXPECT_EQ(get(d + I::position), Vector3f(4, 5, 6));
    EXPECT_LT((get(d + I::forward) - C.col(2)).norm(), 1e-6f);
    EXPECT_EQ(get(d + I::velocity), Vector3f::Zero()) << "the words the creator left are cleared";
    const float scale = placed_scale * 1.0f / FittingValues::extent;
    EXPECT_EQ(read_float(d + I::scale), scale);
    EXPECT_EQ(read_float(d + I::draw_radius), scale * FittingValues::radius_scale);
    EXPECT_EQ(read_u16(d + I::host), host);
    EXPECT_EQ(read_u16(d + I::state), I::intact);
    EXPECT_EQ(read_u8(d + I::sound_on), 1u);
    const std::uint32_t b = body_of(h);
    ASSERT_NE(b, 0u);
    EXPECT_EQ(read_u16(b + MO::own_handle), h);
    EXPECT_EQ(read_u8(b + MO::hp_is_local), 1u) << "the set-up callback marks the hit points its own";
    EXPECT_EQ(read_u32(b + MO::hit_points), 7u) << "the first setting's entry of the placement's sixteen bytes";
    EXPECT_TRUE(in_list(14, h));
    EXPECT_TRUE(in_list(6, h));
    EXPECT_FALSE(in_list(11, h));
}

// The host turns and moves; the intake keeps its place and axes in the
// host's frame and takes the host's velocity.
TEST_F(Kind55Intake, ItKeepsItsPlaceOnAMovingTurningHost) {
    const Matrix3f R0 = turn(0.4f, {0, 1, 0}) * turn(-0.2f, {1, 0, 0});
    const Vector3f p0(3, -1, 40);
    set_frame_at(host_frame, p0, R0);
    const Matrix3f C0 = turn(1.1f, {1, 2, 3});
    const Vector3f c0(5, 2, 44);
    const std::uint32_t h = intake(c0, C0);
    const Matrix3f turns[] = {turn(0.7f, {0, 0, 1}), turn(-1.3f, {0, 1, 0}) * turn(0.5f, {1, 0, 0})};
    const Vector3f moves[] = {{10, 0, 5}, {-3, 7, 60}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        set_frame_at(host_frame, moves[i], turns[i]);
        put(host_frame + I::velocity, {4.0f + i, 5, 6});
        update(h);
        ASSERT_TRUE(live(h));
        const Matrix3f carry = turns[i] * R0.transpose();
        EXPECT_LT((get(D(h) + I::position) - (carry * (c0 - p0) + moves[i])).norm(), 1e-3f);
        EXPECT_LT((get(D(h) + I::forward) - carry * C0.col(2)).norm(), 1e-4f);
        EXPECT_LT((get(D(h) + I::up) - carry * C0.col(1)).norm(), 1e-4f);
        EXPECT_EQ(get(D(h) + I::velocity), Vector3f(4.0f + i, 5, 6));
    }
}

struct IntakeHitCase {
    const char* name;
    std::uint32_t kind;
    std::int32_t hit_points;
    bool plays;
};
void PrintTo(const IntakeHitCase& c, std::ostream* os) { *os << c.name; }

class Kind55IntakeHits : public Kind55Intake, public ::testing::WithParamInterface<IntakeHitCase> {};

// A damage request on a body whose hit points are spent only ends its shot;
// any other hit plays its sound and effect whatever the hit points.
TEST_P(Kind55IntakeHits, EveryHitEndsTheShot) {
    const IntakeHitCase c = GetParam();
    const std::uint32_t h = intake();
    const std::uint32_t shot = create(10);
    write_u32(body_of(h) + MO::hit_points, static_cast<std::uint32_t>(c.hit_points));
    translated::testing::CallRecorder calls(rdram, ctx);
    calls.trace(true);
    hit(h, c.kind, 2, shot);
    calls.trace(false);
    EXPECT_FALSE(live(shot));
    EXPECT_EQ(calls.named({"func_8006AD68"}).size(), c.plays ? 1u : 0u);
    const auto sounds = calls.named({"func_800864BC"});
    ASSERT_EQ(sounds.size(), c.plays ? 1u : 0u);
    if (c.plays) {
        EXPECT_EQ(sounds[0].a[1], D(h) + I::position);
        EXPECT_EQ(sounds[0].a[3], bits(20.0f));
        EXPECT_EQ(sounds[0].stack[0], bits(0.1f));
    }
    EXPECT_EQ(static_cast<std::int32_t>(read_u32(body_of(h) + MO::hit_points)), c.plays ? c.hit_points - 2 : c.hit_points);
    EXPECT_TRUE(live(h));
}
INSTANTIATE_TEST_SUITE_P(
    Kinds, Kind55IntakeHits,
    ::testing::Values(IntakeHitCase{"request_spent", 7, -1, false}, IntakeHitCase{"request_live", 7, 5, true},
                      IntakeHitCase{"request_at_zero", 7, 0, true}, IntakeHitCase{"shot_spent", 1, -1, true},
                      IntakeHitCase{"blast_spent", 2, -3, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The last hit point: out of the hittable lists and into the destroyed one,
// the host told once (kind 15, code 1), the hum stopped; the next update
// bursts and ends the intake.
TEST_F(Kind55Intake, DestroyedItTellsItsHostThenBurstsAndEnds) {
    const std::uint32_t h = intake();
    shoot_down(h);
    ASSERT_TRUE(live(h));
    EXPECT_EQ(read_u16(D(h) + I::state), I::destroyed);
    EXPECT_EQ(read_u8(D(h) + I::sound_on), 0u);
    EXPECT_FALSE(in_list(14, h));
    EXPECT_FALSE(in_list(6, h));
    EXPECT_TRUE(in_list(11, h));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].to, host);
    EXPECT_EQ(notices[0].sender, h);
    EXPECT_EQ(notices[0].code, V::from_intake);
    EXPECT_EQ(notices[0].kind, V::fitting_destroyed);
    const std::uint32_t d = D(h);
    translated::testing::CallRecorder calls(rdram, ctx);
    calls.trace(true);
    update(h);
    calls.trace(false);
    EXPECT_FALSE(live(h));
    const auto effects = calls.named({"func_80067184"});
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_EQ(effects[0].a[0], 2u);
    EXPECT_EQ(effects[1].a[0], 3u);
    EXPECT_EQ(effects[0].a[1], d + I::position);
    const auto blasts = calls.named({"func_80058BA0"});
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_EQ(calls.named({"func_800DE180", "ovl0_func_800DE180"}).size(), 0u) << "the burst leaves the body alone";
    EXPECT_EQ(notices.size(), 1u) << "the notice goes once";
}

// The piece count is seven plus the first draw's remainder by three; every
// piece has its debris and its emitter, and over seeds all three counts
// occur.
TEST_F(Kind55Intake, TheBurstHasSevenToNinePiecesOverSeeds) {
    std::set<std::size_t> counts;
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        const std::uint32_t h = intake();
        shoot_down(h);
        write_u32(random_seed, seed * 0x9E3779B1u);
        const std::uint32_t first = call_v0(func_80003B60, {});
        write_u32(random_seed, seed * 0x9E3779B1u);
        translated::testing::CallRecorder calls(rdram, ctx);
        calls.trace(true);
        update(h);
        calls.trace(false);
        const std::size_t pieces = calls.named({"func_80066E84"}).size();
        EXPECT_EQ(pieces, 7u + (static_cast<std::int16_t>(first) % 3));
        EXPECT_EQ(calls.named({"func_8006894C"}).size(), pieces);
        EXPECT_EQ(calls.named({"func_80066B2C"}).size(), pieces);
        counts.insert(pieces);
        ASSERT_FALSE(live(h));
    }
    EXPECT_EQ(counts, (std::set<std::size_t>{7, 8, 9}));
}

// Each piece's emitter sizes come from three draws of seven bits centred,
// each over its divisor (or times its factor) from its base: the first and
// last land on the lattice of their divisors.
TEST_F(Kind55Intake, APiecesSizesComeFromThreeDraws) {
    const std::uint32_t h = intake();
    shoot_down(h);
    translated::testing::CallRecorder calls(rdram, ctx);
    calls.trace(true);
    update(h);
    calls.trace(false);
    const auto pieces = calls.named({"func_80066E84"});
    ASSERT_FALSE(pieces.empty());
    std::set<std::uint32_t> rates;
    for (const auto& p : pieces) {
        const float s1 = std::bit_cast<float>(p.a[2]), s2 = std::bit_cast<float>(p.a[3]), s3 = std::bit_cast<float>(p.stack[0]);
        const float n1 = (s1 - 4.0f) * 8.0f, n3 = (s3 - 1.0f) * 32.0f;
        EXPECT_EQ(n1, std::round(n1)) << s1;
        EXPECT_TRUE(n1 >= 0.0f && n1 <= 64.0f) << s1;
        EXPECT_EQ(n3, std::round(n3)) << s3;
        EXPECT_TRUE(n3 >= 0.0f && n3 <= 64.0f) << s3;
        EXPECT_TRUE(s2 >= 0.5f && s2 <= 0.5f + 0.64f + 1e-6f) << s2;
        EXPECT_EQ(p.a[0], pieces[0].a[0]) << "every piece's emitter from the same stack point";
        rates.insert(p.a[2]);
    }
    EXPECT_GT(rates.size(), 1u) << "fresh draws for every piece";
}

// The host ended: its record is gone, and the intake ends at its next
// update; a destroyed intake's notice reaches no one.
TEST_F(Kind55Intake, AnIntakeWhoseHostEndedEndsItself) {
    const std::uint32_t h = intake();
    end(host);
    update(h);
    EXPECT_FALSE(live(h));
}

// The host's slot went to a new task: the intake sees a record that runs
// another handler, sends it nothing and ends.
TEST_F(Kind55Intake, AHostSlotGivenToAnotherTaskIsNoHost) {
    const std::uint32_t h = intake();
    const std::uint32_t kept = host;
    end(host);
    const std::uint32_t reused = create(40, 4);
    ASSERT_EQ(reused, kept) << "freed slots are handed out again newest first";
    deliveries.clear();
    shoot_down(h);
    EXPECT_TRUE(notices.empty());
    update(h);
    EXPECT_FALSE(live(h));
    for (const auto& d : deliveries) EXPECT_NE(d.task, reused) << "message " << d.message;
}

TEST_F(Kind55Intake, TheEndReleasesModelAndBodyAndOtherMessagesDoNothing) {
    const std::uint32_t h = intake();
    const std::uint32_t instance = read_u32(D(h) + I::instance);
    for (std::uint32_t m : {0u, 6u, 8u, 9u, 15u, 0xFFFFu}) {
        EXPECT_EQ(call_v0(func_80075ED0, {record_of(h), m, 0}), 1u) << m;
    }
    EXPECT_TRUE(live(h));
    translated::testing::CallRecorder calls(rdram, ctx);
    calls.trace(true);
    end(h);
    calls.trace(false);
    const auto released = calls.named({"func_8004F000"});
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0].a[0], instance);
    EXPECT_EQ(calls.named({"ovl0_func_800DE144"}).size(), 1u);
}

// A model name that finds no instance: one line, the intake ends, and no
// body is made.
TEST_F(Kind55Intake, NoInstanceOfItsModelEndsTheIntake) {
    write_cstring(KI::model_name, "none");
    translated::testing::CallRecorder calls(rdram, ctx);
    testing::internal::CaptureStdout();
    calls.trace(true);
    const std::uint32_t h = intake();
    calls.trace(false);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(live(h));
    EXPECT_TRUE(calls.named({"ovl0_func_800DE048", "func_800866C0"}).empty());
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_NE(out.find("[aesk] func_80075ED0"), std::string::npos) << out;
}

using Kind55IntakeDeathTest = Kind55Intake;

TEST_F(Kind55IntakeDeathTest, AHitReportOutsideRdramStopsNamingTheHandler) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::uint32_t h = intake();
    for (const auto& [message, argument] : {std::pair{task_msg_hit, 0x00000010u}, std::pair{task_msg_create, 0x9F000000u}}) {
        EXPECT_EXIT(
            {
                vantor::testing::send_stdout_to_stderr();
                send(h, message, argument);
            },
            ::testing::ExitedWithCode(1), "\\[aesk\\] func_80075ED0: record outside RDRAM")
            << message;
    }
}

}  // namespace
