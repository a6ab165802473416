// A section marker's task run through the task system: its creation from
// its record, hanging from its section's named point with the up axis
// turned down and spinning about it, the stretch to the ground (the floor
// word at exactly the base offset), the hits that only make an effect and a
// sound, the fade after the host's notice with the ring ended first and the
// report to the host, the cutscene's sway, silent end and list, and the end
// of a marker whose host is gone or whose host's slot went to another task.
// The host is a recording stand-in for the object's handler.
#include <Eigen/Geometry>

#include <algorithm>
#include <cmath>
#include <string>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/stand_ins.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "ground/ground.h"
#include "heap/heap.h"
#include "kind55/tests/kind55_fitting_fixture.h"
#include "level_objects/level_objects.h"
#include "records/game_progress.h"
#include "tasks/tasks.h"

namespace {

using namespace kind55_test;
using M = SectionMarkerBlock;
using A = SectionMarkerArgs;
using KM = SectionMarkerData;
using V = Kind55Notice;


class Kind55Marker : public Kind55ChildTest {
protected:
    static constexpr std::uint32_t args = 0x80612000u, host_frame = 0x80612100u, report = 0x80612200u;
    static constexpr std::uint32_t step = 0x80612400u, notice = 0x80612500u, list_head = 0x80612600u;
    static constexpr std::uint32_t cutscene_instance = 0x80612700u;
    static constexpr float spin_step = 0.25f, base_offset = 3.0f, fade_rate = 2.0f, floor_word = 0.125f;
    static constexpr float sway_rate = 0.5f, sway_amplitude = 0.25f, sway_base = 1.0f;

    void SetUp() override {
        Kind55ChildTest::SetUp();
        stand_in_host(stand_ins, notices, "the host's answer to the report has its own tests; here only what is sent matters");
        FittingWorld::plant(rdram);
        // The marker's model: the type-0 fitting's, found by the same name.
        write_cstring(KM::model_name, FittingWorld::model_name(0));
        for (std::uint32_t l : {14u, 6u, 11u}) write_u16(ObjectListHeads::at(l), call_v0(func_800359C8, {0}));
        // The host's model: the sections' points "01".."04" at (g, 0, 100).
        plant_model();
        set_groups({{"01", 1}, {"02", 1}, {"03", 1}, {"04", 1}});
        translated::testing::plant(
            rdram, {float_datum(KM::radius_factor, 2.0f, "twice the model's radius"),
                    float_datum(KM::sound_rolloff, 0.5f, "the hum's roll-off and the ring's height"),
                    float_datum(KM::ring_width, 1.5f, "the ring a little wider than the marker"),
                    float_datum(KM::spin_step, spin_step, "a quarter radian an update"),
                    float_datum(KM::spin_wrap, 6.2831855f, "a whole turn"),
                    float_datum(KM::base_offset, base_offset, "hung three units into the ground"),
                    float_datum(KM::sway_rate, sway_rate, "the sway's rate by the clock"),
                    float_datum(KM::sway_amplitude, sway_amplitude, "a quarter more or less"),
                    float_datum(KM::sway_base, sway_base, "about its own height"),
                    float_datum(KM::vertical_floor, floor_word, "never flat"),
                    float_datum(KM::fade_rate, fade_rate, "shrinks by two a time unit"),
                    float_datum(KM::hit_rolloff, 0.1f, "a hit's roll-off")});
        write_u8(game_cutscene_active, 0);
        host = create(40, 4);
        become_host(host);
        set_frame_at(host_frame, {0, 0, 0});
        put(host_frame + M::velocity, {1, 2, 3});
    }

    void become_host(std::uint32_t h) {
        write_u32(record_of(h) + GameTaskRecord::handler, translated::level_objects::KindHandlers::large);
        write_u32(record_of(h) + GameTaskRecord::object, host_frame);
        write_u32(record_of(h) + GameTaskRecord::instance, model_instance);
    }
    void set_frame_at(std::uint32_t a, const Vector3f& p) {
        put(a, p);
        put(a + 0x0C, {0, 0, 1});
        put(a + 0x18, {0, -1, 0});
    }
    std::uint32_t marker(std::uint32_t section = 1, std::uint32_t owner = 0x10000, std::uint32_t model = 0) {
        set_frame_at(args + A::frame, {5, 6, 7});
        for (std::uint32_t o = 0x24; o < 0x30; o += 4) write_u32(args + A::frame + o, 0xDEADBEEFu);
        put(args + A::sizes, {2, 3, 4});
        write_u16(args + A::owner, owner == 0x10000 ? host : owner);
        write_u16(args + A::section, section);
        write_u32(args + A::model, model);
        return call_v0(func_800373BC, {Kind55ChildData::marker_handler, args, 4, 50});
    }
    std::uint32_t D(std::uint32_t h) const { return block(h); }
    void update(std::uint32_t h, float dt = 0.1f) {
        write_float(step, dt);
        send(h, task_msg_step, step);
    }
    void tell(std::uint32_t h, std::uint32_t kind) {
        for (std::uint32_t a = 0; a < V::size; a += 4) write_u32(notice + a, 0);
        write_u16(notice + V::sender, host);
        write_u8(notice + V::kind, kind);
        send(h, V::message, notice);
    }
    float ground(float x, float z) {
        mips::set_fpr_s(&ctx, 12, x);
        mips::set_fpr_s(&ctx, 14, z);
        ctx.r[mips::a3] = 0;
        func_8005C7E0(rdram, &ctx);
        return mips::fpr_s(&ctx, 0);
    }
    // The marker's model's numbers: the type-0 fitting's.
    static constexpr float m = FittingValues::extent, radius_scale = FittingValues::radius_scale;

    translated::testing::StandIns stand_ins;
    std::vector<HostNotice> notices;
    std::uint32_t host = TaskTest::none;
};

TEST_F(Kind55Marker, CreationTakesItsRecordSizesAndLists) {
    const std::uint32_t h = marker(2);
    ASSERT_TRUE(live(h));
    const std::uint32_t d = D(h);
    const std::uint32_t instance = read_u32(d + M::instance);
    ASSERT_NE(instance, 0u);
    EXPECT_EQ(read_u32(instance + ModelInstance::model), FittingWorld::model(0));
    EXPECT_EQ(read_u32(record_of(h) + GameTaskRecord::object), d);
    EXPECT_EQ(read_u32(record_of(h) + GameTaskRecord::instance), instance);
    EXPECT_NE(flags_of(record_of(h)) & KM::flags, 0u);
    EXPECT_EQ(get(d + M::position), Vector3f(5, 6, 7));
    EXPECT_EQ(get(d + M::velocity), Vector3f::Zero()) << "the words the creator left are cleared";
    EXPECT_EQ(read_float(d + M::base_size), 2 * m);
    EXPECT_EQ(get(d + M::scales), Vector3f(2 * m, 3 * m, 4 * m));
    EXPECT_EQ(read_float(d + M::draw_radius), 3 * m * radius_scale * 2.0f);
    EXPECT_EQ(read_u16(d + M::host), host);
    EXPECT_EQ(read_u16(d + M::section), 2u);
    EXPECT_EQ(read_u8(d + M::sound_on), 1u);
    EXPECT_EQ(read_u8(d + M::fading), 0u);
    EXPECT_EQ(read_float(d + M::spin), 0.0f);
    EXPECT_TRUE(in_list(14, h));
    EXPECT_TRUE(in_list(6, h));
}

// Hung from its section's point with the up axis turned down, spun about it
// by the step, and stretched from there to the ground over its base size.
TEST_F(Kind55Marker, ItHangsFromItsSectionSpinsAndStretchesToTheGround) {
    for (std::uint32_t section : {0u, 2u}) {
        SCOPED_TRACE(section);
        const std::uint32_t h = marker(section);
        put(host_frame + M::velocity, {4, 5, 6});
        update(h);
        ASSERT_TRUE(live(h));
        const std::uint32_t d = D(h);
        const Vector3f p = group_point(section, 0).cast<float>();
        EXPECT_LT((get(d + M::position) - p).norm(), 1e-4f);
        EXPECT_LT((get(d + M::up) - Vector3f(0, -1, 0)).norm(), 1e-5f);
        const Vector3f f = get(d + M::forward);
        EXPECT_NEAR(f.dot(Vector3f(0, -1, 0)), 0.0f, 1e-5f) << "spun about the up axis";
        EXPECT_NEAR(std::acos(std::clamp(f.dot(Vector3f(0, 0, -1)), -1.0f, 1.0f)), spin_step, 1e-4f);
        EXPECT_EQ(read_float(d + M::spin), spin_step);
        EXPECT_EQ(get(d + M::velocity), Vector3f(4, 5, 6));
        const float h_ground = ground(p.x(), p.z());
        const float v = (h_ground - p.y() + base_offset) / (2 * m);
        ASSERT_GT(v, 0.0f) << "the planted ground lies below the point";
        EXPECT_FLOAT_EQ(read_float(d + M::vertical), v);
        EXPECT_FLOAT_EQ(read_float(d + M::draw_radius), v * radius_scale);
    }
}

// At exactly the base offset above the ground the stretch would be flat:
// the floor word is taken, not 0; below it too.
TEST_F(Kind55Marker, AtExactlyTheBaseOffsetTheScaleIsTheFloorWord) {
    const float h_ground = ground(1.0f, 100.0f);
    for (const float offset : {0.0f - h_ground, -h_ground - 5.0f}) {
        SCOPED_TRACE(offset);
        // y = 0 at the point: h - 0 + offset = 0 exactly, then below.
        write_float(KM::base_offset, offset);
        const std::uint32_t h = marker(1);
        update(h);
        EXPECT_EQ(read_float(D(h) + M::vertical), floor_word);
    }
}

// Notice 16 starts the fade: the ring ends on the first fading update while
// the marker still stands; once shrunk away it reports (kind 15, code 2)
// and ends.
TEST_F(Kind55Marker, AfterNotice16TheRingEndsFirstThenItShrinksAndReports) {
    const std::uint32_t h = marker(0);
    update(h);
    const std::uint32_t ring = create(10);
    write_u16(D(h) + M::companion, ring);
    const float v0 = read_float(D(h) + M::vertical);
    tell(h, V::fitting_destroyed);
    EXPECT_EQ(read_u8(D(h) + M::fading), 0u) << "another kind changes nothing";
    tell(h, V::marker_fade);
    EXPECT_EQ(read_u8(D(h) + M::fading), 1u);
    const float dt = v0 / fade_rate / 4.0f * 1.5f;  // the third update shrinks it away
    update(h, dt);
    ASSERT_TRUE(live(h));
    EXPECT_FALSE(live(ring)) << "the ring goes on the first fading update";
    EXPECT_EQ(read_u16(D(h) + M::companion), TaskTest::none);
    EXPECT_FLOAT_EQ(read_float(D(h) + M::vertical), v0 - dt * fade_rate);
    EXPECT_TRUE(notices.empty());
    update(h, dt);
    ASSERT_TRUE(live(h));
    update(h, dt);
    EXPECT_FALSE(live(h));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].to, host);
    EXPECT_EQ(notices[0].sender, h);
    EXPECT_EQ(notices[0].code, V::from_marker);
    EXPECT_EQ(notices[0].kind, V::fitting_destroyed);
}

struct MarkerHitCase {
    const char* name;
    std::uint32_t motion, shot;
    bool puff, ends;
};
void PrintTo(const MarkerHitCase& c, std::ostream* os) { *os << c.name; }

class Kind55MarkerHits : public Kind55Marker, public ::testing::WithParamInterface<MarkerHitCase> {};

// A hit only makes a puff at the hitter (when there is one) and a sound; a
// shot is ended; nothing of the marker changes.
TEST_P(Kind55MarkerHits, AHitIsEffectAndSoundOnly) {
    const MarkerHitCase c = GetParam();
    const std::uint32_t h = marker(1);
    update(h);
    const std::uint32_t shot = c.shot != 0 ? create(10) : TaskTest::none;
    write_u16(report + HitRecord::sender, shot);
    write_u16(report + HitRecord::kind, 1);
    write_u16(report + HitRecord::amount, 50);
    write_u32(report + HitRecord::motion, c.motion);
    const float v = read_float(D(h) + M::vertical);
    translated::testing::CallRecorder calls(rdram, ctx);
    calls.trace(true);
    send(h, task_msg_hit, report);
    calls.trace(false);
    const auto puffs = calls.named({"func_80058BDC"});
    ASSERT_EQ(puffs.size(), c.puff ? 1u : 0u);
    if (c.puff) {
        EXPECT_EQ(puffs[0].a[0], c.motion);
        EXPECT_EQ(puffs[0].a[1], bits(0.4f));
    }
    const auto sounds = calls.named({"func_800864BC"});
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].a[3], bits(20.0f));
    EXPECT_EQ(sounds[0].stack[0], bits(0.1f));
    if (c.ends) { EXPECT_FALSE(live(shot)); }
    EXPECT_TRUE(live(h));
    EXPECT_EQ(read_float(D(h) + M::vertical), v);
    EXPECT_EQ(read_u8(D(h) + M::fading), 0u);
}
INSTANTIATE_TEST_SUITE_P(Hits, Kind55MarkerHits,
                         ::testing::Values(MarkerHitCase{"shot_with_hitter", 0x80612100u, 1, true, true},
                                           MarkerHitCase{"shot_without_hitter", 0, 1, false, true},
                                           MarkerHitCase{"blast", 0, 0, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// In a cutscene the marker follows the model it was given, stands still,
// sways with the clock, ends without a word when faded, and is linked at the
// front of the cutscene's list when drawn.
TEST_F(Kind55Marker, InACutsceneItSwaysEndsSilentlyAndJoinsTheList) {
    write_u8(game_cutscene_active, 1);
    write_float(game_clock, 1.3f);
    const std::uint32_t a = marker(1, TaskTest::none, model_instance), b = marker(2, TaskTest::none, model_instance);
    update(a);
    update(b);
    const Vector3f p = group_point(1, 0).cast<float>();
    EXPECT_LT((get(D(a) + M::position) - p).norm(), 1e-4f);
    EXPECT_EQ(get(D(a) + M::velocity), Vector3f::Zero());
    const float stretch = (ground(p.x(), p.z()) - p.y() + base_offset) / (2 * m);
    EXPECT_NEAR(read_float(D(a) + M::vertical), stretch * (sway_base + sway_amplitude * std::sin(1.3f * sway_rate)), 1e-4f);

    write_u32(list_head, 0);
    write_u32(context, list_head);
    send(a, task_msg_draw, context);
    send(b, task_msg_draw, context);
    const std::uint32_t na = read_u32(D(a) + M::instance) + ModelInstance::part(0);
    const std::uint32_t nb = read_u32(D(b) + M::instance) + ModelInstance::part(0);
    EXPECT_EQ(read_u32(list_head), nb);
    EXPECT_EQ(read_u32(nb + ModelNode::next), na);
    EXPECT_EQ(read_u32(nb + ModelNode::previous), 0u);
    EXPECT_EQ(read_u32(na + ModelNode::previous), nb);
    EXPECT_EQ(read_u32(na + ModelNode::next), 0u);

    deliveries.clear();
    tell(a, V::marker_fade);
    for (int i = 0; i < 200 && live(a); ++i) update(a, 0.5f);
    EXPECT_FALSE(live(a));
    EXPECT_TRUE(notices.empty());
    for (const auto& d : deliveries) EXPECT_EQ(d.message, task_msg_end) << "to " << d.task;
}

// The host ended: the marker ends at its next update, fading or not, and
// reads nothing through address 0.
TEST_F(Kind55Marker, AMarkerWhoseHostEndedEndsItself) {
    const std::uint32_t h = marker(0), fading = marker(1);
    update(h);
    update(fading);
    tell(fading, V::marker_fade);
    end(host);
    update(h);
    update(fading);
    EXPECT_FALSE(live(h));
    EXPECT_FALSE(live(fading));
    EXPECT_TRUE(notices.empty());
}

// The host's slot went to a new task: the marker sees a record that runs
// another handler, tells it nothing and ends.
TEST_F(Kind55Marker, AHostSlotGivenToAnotherTaskIsNoHost) {
    const std::uint32_t h = marker(0);
    update(h);
    tell(h, V::marker_fade);
    const std::uint32_t kept = host;
    end(host);
    const std::uint32_t reused = create(40, 4);
    ASSERT_EQ(reused, kept) << "freed slots are handed out again newest first";
    write_u32(record_of(reused) + GameTaskRecord::object, host_frame);
    write_u32(record_of(reused) + GameTaskRecord::instance, model_instance);
    deliveries.clear();
    for (int i = 0; i < 50 && live(h); ++i) update(h, 1.0f);
    EXPECT_FALSE(live(h));
    EXPECT_TRUE(notices.empty());
    for (const auto& d : deliveries) EXPECT_NE(d.task, reused) << "message " << d.message;
}

TEST_F(Kind55Marker, OtherMessagesDoNothingAndTheEndReleasesTheModel) {
    const std::uint32_t h = marker(0);
    update(h);
    const std::uint32_t d = D(h);
    std::vector<std::uint32_t> before;
    for (std::uint32_t o = 0; o < M::size; o += 4) before.push_back(read_u32(d + o));
    for (std::uint32_t msg : {0u, 6u, 7u, 8u, 10u, 15u, 0xFFFFu}) {
        EXPECT_EQ(call_v0(func_80076648, {record_of(h), msg, 0}), 1u) << msg;
    }
    for (std::uint32_t o = 0; o < M::size; o += 4) EXPECT_EQ(read_u32(d + o), before[o / 4]) << o;
    const std::uint32_t instance = read_u32(d + M::instance);
    translated::testing::CallRecorder calls(rdram, ctx);
    calls.trace(true);
    end(h);
    calls.trace(false);
    const auto released = calls.named({"func_8004F000"});
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0].a[0], instance);
}

// A model name that finds no instance: one line, the marker ends, and no
// sound or ring is started.
TEST_F(Kind55Marker, NoInstanceOfItsModelEndsTheMarker) {
    write_cstring(KM::model_name, "none");
    translated::testing::CallRecorder calls(rdram, ctx);
    testing::internal::CaptureStdout();
    calls.trace(true);
    const std::uint32_t h = marker(0);
    calls.trace(false);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(live(h));
    EXPECT_TRUE(calls.named({"func_800866C0", "func_8006C320", "func_8004F000"}).empty());
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_NE(out.find("[aesk] func_80076648"), std::string::npos) << out;
}

// A heap that refuses the marker's 160-byte block: at most the one line of
// a refused allocation (once a run), the marker ends at once, and nothing
// of it is made or joined; messages that still reach its handle before the
// end is carried out find no block and do nothing.
TEST_F(Kind55Marker, ARefusedBlockEndsTheMarkerWithNothingMade) {
    std::vector<std::uint32_t> hoard;
    for (std::uint32_t size = 0x40000; size >= 8;) {
        const std::uint32_t b = call_v0(func_800020C0, {size, 0});
        if (b != 0) {
            hoard.push_back(b);
        } else {
            size /= 2;
        }
    }
    ASSERT_EQ(call_v0(func_800020C0, {M::size, 0}), 0u) << "the heap refuses the block";
    translated::testing::CallRecorder calls(rdram, ctx);
    testing::internal::CaptureStdout();
    calls.trace(true);
    const std::uint32_t h = marker(0);
    if (h != TaskTest::none && live(h)) {
        update(h);
        tell(h, V::marker_fade);
        send(h, task_msg_draw, 0);
    }
    calls.trace(false);
    const std::string out = testing::internal::GetCapturedStdout();
    for (std::uint32_t b : hoard) call_v0(func_8000227C, {b});
    ASSERT_NE(h, TaskTest::none) << "the task itself is made";
    EXPECT_FALSE(live(h));
    for (const auto& c : calls.named({"func_8004E714", "func_80050DC0", "func_800866C0", "func_8006C320"})) ADD_FAILURE() << c;
    EXPECT_FALSE(in_list(14, h));
    EXPECT_FALSE(in_list(6, h));
    EXPECT_TRUE(notices.empty());
    EXPECT_TRUE(out.empty() || out == "[aesk] func_80076648: the game heap has no block of 160 bytes\n") << out;
}

using Kind55MarkerDeathTest = Kind55Marker;

TEST_F(Kind55MarkerDeathTest, RecordsOutsideRdramStopNamingTheHandler) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::uint32_t h = marker(0);
    for (const auto& [message, argument] :
         {std::pair{task_msg_hit, 0x00000010u}, std::pair{V::message, 0x9F000000u}, std::pair{task_msg_create, 0x9F000000u}}) {
        EXPECT_EXIT(
            {
                vantor::testing::send_stdout_to_stderr();
                send(h, message, argument);
            },
            ::testing::ExitedWithCode(1), "\\[aesk\\] func_80076648: record outside RDRAM")
            << message;
    }
}

}  // namespace
