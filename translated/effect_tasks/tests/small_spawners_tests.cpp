// The small spawners against recording functions bound at the handlers'
// addresses, which see each create message's record with the task's flags
// and priority; the ground effect's emitter and model effect; the
// view-relative direction's wrapper; and the point on a line.
#include <bit>
#include <functional>
#include <cmath>
#include <string>
#include <vector>

#include "aesk_testing/translated/stand_ins.h"
#include "effect_tasks/tests/effect_tasks_fixture.h"
#include "records/effects.h"
#include "records/terrain.h"

namespace {

using namespace effect_tasks_test;
using K = SmallSpawnerData;
using translated::testing::StandInRegisters;

constexpr std::uint32_t viewer = 0x80598400u, line = 0x80598000u, result = 0x80598100u, where = 0x80598200u, scale_record = 0x80598300u;
// The ring's expected priority is derived from this: one more than the followed task's, so 38.
constexpr std::uint32_t followed_priority = 37;

// The spawners' words: distinct, so that a word taken from the wrong place
// shows.
constexpr float spark_scale = 0.375f, puff_one = 1.5f, puff_growth = 2.5f, puff_drift = 0.0625f, puff_onset = 0.875f,
                puff_numerator = 3.5f, ring_numerator = 4.5f, emitter_size = 5.5f, emitter_parameter = 6.5f,
                model_initial = 7.5f, model_end = 8.5f, model_drop = 0.25f, model_duration = 9.5f, world_band = 0.125f;

// Runs the spawners for real but replaces the handlers they start. Each create message leaves a
// Made entry, and the tests compare its bytes with the arguments and with the image words written
// in SetUp.
class SmallSpawners : public EffectTasksTest {
protected:
    translated::testing::StandIns stand_ins;
    // A copy taken during the create message, so memory reused after the spawner returns can't
    // change what a test reads.
    struct Made {
        std::string name;
        std::vector<std::uint8_t> record;
        std::uint32_t flags, priority;
        float pointed[3];  // what the record's first word points at, when an address
    };
    // Kept in the order of the create messages. A test that calls a spawner several times clears
    // it first, since the counts cover whatever has gathered since the last clear.
    std::vector<Made> made;

    void SetUp() override {
        EffectTasksTest::SetUp();
        const auto handler = [&](const char* n, std::uint32_t vram, std::uint32_t size) {
            stand_ins.add_in_place_of_landed(
                {n, vram, translated::section_main, 0, {}, {}, {},
                 [this, n, size](std::uint8_t* rd, StandInRegisters& r) {
                     const mips::gpr T = r.a(0);
                     // The answer is set before the message is looked at, so messages that aren't
                     // recorded are answered with 1 as well.
                     r.set_v0(1);
                     // The low 16 bits of the register are compared, so anything in its upper half
                     // is ignored.
                     if ((mips::lo32(r.a(1)) & 0xFFFF) != task_msg_create) return;
                     const mips::gpr a = r.record(2, size);
                     // Flags and priority come from the task's own record, not from the arguments,
                     // as they stand when the create message arrives.
                     Made m{n, {}, mips::load_u16(rd, T + GameTaskRecord::flags), mips::lo32(mips::lbu(rd, T + GameTaskRecord::priority)), {0, 0, 0}};
                     for (std::uint32_t i = 0; i < size; ++i) m.record.push_back(mips::lbu(rd, a + i));
                     const std::uint32_t p = mips::lo32(mips::lw(rd, a));
                     // The first word is followed when it falls in the 8 MiB from 0x80000000. A
                     // float there, such as 0.5 with the bits 0x3F000000, is below that range and
                     // leaves the three values at 0. The floats are read now because the vector
                     // may not outlive the spawner's call.
                     if (p >= 0x80000000u && p < 0x80800000u)
                         for (int k = 0; k < 3; ++k) m.pointed[k] = std::bit_cast<float>(mips::load_u32(rd, mips::addr(p + 4 * k)));
                     made.push_back(m);
                 }},
                "the tests read the record each create message hands the handler, with the task's flags and priority");
        };
        handler("spark", TargetSparkData::handler, TargetSparkArgs::size);
        handler("puff", PuffSpriteData::handler, PuffSpriteArgs::size);
        handler("ring", RingEffectData::handler, RingEffectArgs::size);
        handler("model", ModelEffectData::handler, ModelEffectArgs::size);
        handler("emitter", ParticleGlobals::handler, 4);
        // The mode byte is the last one copied, hence its offset plus one as the size.
        handler("sprite puff", SpriteParticleData::puff_handler, PuffRequest::mode + 1);
        stand_ins.bind();
        const std::pair<std::uint32_t, float> values[] = {
            {K::spark_point_scale, spark_scale}, {K::puff_one, puff_one}, {K::puff_growth, puff_growth},
            {K::puff_drift, puff_drift}, {K::puff_onset, puff_onset}, {K::puff_numerator, puff_numerator},
            {K::ring_numerator, ring_numerator}, {K::emitter_size, emitter_size},
            {K::emitter_parameter, emitter_parameter}, {K::model_initial, model_initial}, {K::model_end, model_end},
            {K::model_drop, model_drop}, {K::model_duration, model_duration},
            {SurfaceGlobals::world_half_band, world_band}};
        // These go over the words loaded by the base SetUp, which therefore has to run first.
        for (const auto& [at, v] : values) write_float(at, v);
        write_u8(expanded_memory_flag, 1);
        // The viewer the emitter measures from, at the origin.
        write_u32(AimPointData::current_viewer, viewer);
        // Puts 1 in words 0, 4 and 8 and 0 in the other nine: a 3 by 3 identity in nine
        // consecutive words, then three zeros for the place.
        for (std::uint32_t k = 0; k < 12; ++k) write_float(viewer + AimPointData::viewer_matrix + 4 * k, k % 4 == 0 ? 1.0f : 0.0f);
    }
    // Floats travel to the spawners in integer registers and stack words, so they are passed as
    // their bit patterns.
    static std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }
    // The bytes were copied in the console's big-endian order, so the first is the highest: 00 01
    // 23 45 reads as 0x00012345 on a host of either byte order.
    static std::uint32_t word(const std::vector<std::uint8_t>& b, std::uint32_t at) {
        return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
    }
    static float fword(const std::vector<std::uint8_t>& b, std::uint32_t at) { return std::bit_cast<float>(word(b, at)); }
    static std::uint32_t half(const std::vector<std::uint8_t>& b, std::uint32_t at) { return std::uint32_t(b[at]) << 8 | b[at + 1]; }
    // Gives copies in creation order, so the result stays valid when the list is cleared for the
    // next case.
    std::vector<Made> made_by(const std::string& n) const {
        std::vector<Made> out;
        for (const Made& m : made) {
            if (m.name == n) out.push_back(m);
        }
        return out;
    }
    // The spawner's call with words at sp+16 up, as its callers pass them.
    std::uint32_t call_with(GeneratedFunction* fn, std::initializer_list<std::uint32_t> args, std::vector<std::uint32_t> stack = {}) {
        // The first list fills the argument registers from a0. Entry k of the second goes 4 * k
        // bytes above sp+16, so entry 0 is the fifth argument after four register words.
        set_args(args);
        for (std::size_t k = 0; k < stack.size(); ++k) set_stack_arg(k, stack[k]);
        call(fn);
        return v0();
    }
};

// A position of 0 asks for no puff. The flag asks for the spark: 0x101 makes one and 0x100
// doesn't, so bit 8 has no say in it.
TEST_F(SmallSpawners, TheSparkAndPuffSpawnerMakesEachTaskOnlyWhenAskedAndAnswersTheSpark) {
    const std::uint32_t at = point(0, 1.0f, 2.0f, 3.0f);
    struct Case {
        std::uint32_t position, flag;
        std::size_t puffs, sparks;
    };
    for (const Case c : {Case{0, 0, 0, 0}, Case{at, 0, 1, 0}, Case{0, 0x101, 0, 1}, Case{at, 1, 1, 1}, Case{0, 0x100, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.position << " " << c.flag);
        made.clear();
        // The target is wider than the halfword that receives it: 0x12345 arrives as 0x2345. The
        // size 0.75 must reach both the puff's scale and the spark's base size.
        const std::uint32_t v0 = call_with(func_8006C0A0, {c.position, 0x12345, bits(0.75f), c.flag});
        ASSERT_EQ(made_by("sprite puff").size(), c.puffs);
        ASSERT_EQ(made_by("spark").size(), c.sparks);
        // The answer stands for the spark alone, so a call that makes just the puff still answers
        // 0.
        if (c.sparks == 0) {
            EXPECT_EQ(v0, 0u);
        } else {
            EXPECT_NE(v0, 0u);
        }
        if (c.puffs == 1) {
            const Made p = made_by("sprite puff")[0];
            EXPECT_EQ(word(p.record, PuffRequest::position), at);
            EXPECT_EQ(fword(p.record, PuffRequest::size_scale), 0.75f);
            EXPECT_EQ(fword(p.record, PuffRequest::growth_target), 1.5f);
            EXPECT_EQ(word(p.record, PuffRequest::colour), 0u);
        }
        if (c.sparks == 1) {
            const Made s = made_by("spark")[0];
            EXPECT_EQ(fword(s.record, TargetSparkArgs::point_scale), spark_scale);
            EXPECT_EQ(fword(s.record, TargetSparkArgs::base_size), 0.75f);
            EXPECT_EQ(half(s.record, TargetSparkArgs::target), 0x2345u);
            // Just the low byte of the flags is compared, so bits above it may differ without
            // failing the test.
            EXPECT_EQ(s.flags & 0xFF, TargetSparkData::task_flags);
            EXPECT_EQ(s.priority, TargetSparkData::priority);
        }
    }
}

// The rate is a numerator divided by the divisor when that is above 0, and otherwise the numerator
// itself. The plain spawner gives 1.5 / 2 = 0.75 and the weighted one 3.5 / 4 = 0.875. A divisor
// of -0.0 isn't above 0, so the weighted one then gives 3.5.
TEST_F(SmallSpawners, ThePuffSpawnersFillTheRecordAndTakeTheWordItselfForADivisorOfZeroOrBelow) {
    struct Case {
        bool weighted;
        float divisor;
    };
    for (const Case c : {Case{false, 2.0f}, Case{false, 0.0f}, Case{false, -1.0f}, Case{true, 4.0f}, Case{true, -0.0f}}) {
        SCOPED_TRACE(testing::Message() << c.weighted << " " << c.divisor);
        made.clear();
        const std::uint32_t at = point(1, 4.0f, 5.0f, 6.0f);
        // The weighted spawner takes five stack words before its divisor, which is therefore the
        // sixth. The plain one has the divisor as its first stack word and fills those five fields
        // from the image.
        const std::uint32_t v0 =
            c.weighted ? call_with(func_8006C21C, {at, 0x10042, bits(0.5f), bits(2.0f)},
                                   {bits(0.1f), bits(0.2f), bits(0.3f), bits(0.4f), bits(0.6f), bits(c.divisor)})
                       : call_with(func_8006C17C, {at, 0x10042, bits(0.5f), bits(2.0f)}, {bits(c.divisor)});
        ASSERT_EQ(made_by("puff").size(), 1u);
        const Made p = made_by("puff")[0];
        EXPECT_EQ(v0 >> 16, 0u) << "the handle's low 16 bits";
        EXPECT_EQ(p.flags & 0xFF, PuffSpriteData::task_flags);
        EXPECT_EQ(p.priority, PuffSpriteData::priority);
        using P = PuffSpriteArgs;
        EXPECT_EQ(word(p.record, P::position), at);
        EXPECT_EQ(fword(p.record, P::initial_size), 0.5f);
        EXPECT_EQ(fword(p.record, P::end_size), 2.0f);
        // The handle field is a halfword, so 0x10042 loses its upper half and is stored as 0x0042.
        EXPECT_EQ(half(p.record, P::handle), 0x0042u);
        const float n = c.weighted ? puff_numerator : puff_one;
        EXPECT_EQ(fword(p.record, P::age_rate), c.divisor > 0.0f ? n / c.divisor : n);
        // Without weights the five words are 2.5, 1.5, 1.5, 0.0625 and 0.875. The second and third
        // come from the same image word, the one that also serves as the plain numerator.
        const float rest[5] = {c.weighted ? 0.1f : puff_growth, c.weighted ? 0.2f : puff_one, c.weighted ? 0.3f : puff_one,
                               c.weighted ? 0.4f : puff_drift, c.weighted ? 0.6f : puff_onset};
        // The five fields are consecutive words starting at the growth, so their layout is checked
        // along with their values.
        for (std::uint32_t k = 0; k < 5; ++k) EXPECT_EQ(fword(p.record, P::growth + 4 * k), rest[k]) << k;
    }
}

TEST_F(SmallSpawners, TheFollowingRingTakesTheFollowedTasksPriorityAndNothingWhileTheEffectsAreOff) {
    // The followed task must really exist, because the spawner reads its priority through the
    // handle.
    const std::uint32_t followed = create(followed_priority);
    write_u8(EffectSceneData::effect_switch_byte, 0);
    // With the effects off the answer is the handle value for no task, not 0, and no create
    // message is sent.
    EXPECT_EQ(call_with(func_8006C320, {followed, scale_record}), K::follow_none);
    EXPECT_TRUE(made.empty());
    write_u8(EffectSceneData::effect_switch_byte, 1);
    // The extra bit above the halfword must be dropped both when the followed task is looked up
    // and when its handle is stored in the ring's record.
    const std::uint32_t v0 = call_with(func_8006C320, {0x10000 | followed, scale_record});
    ASSERT_EQ(made_by("ring").size(), 1u);
    EXPECT_NE(v0, K::follow_none);
    const Made r = made_by("ring")[0];
    EXPECT_EQ(r.priority, followed_priority + 1);
    EXPECT_EQ(r.flags & 0xFF, K::ring_flags);
    EXPECT_EQ(word(r.record, RingEffectArgs::scale), scale_record);
    EXPECT_EQ(half(r.record, RingEffectArgs::follow), followed);
    EXPECT_EQ(half(r.record, RingEffectArgs::mode_word), 0u);
    // A handle that names no task: the ring finds it gone, at the lowest priority.
    made.clear();
    // With no task to read, the priority counts as 0 and the added one makes it 1. The ring is
    // still made.
    call_with(func_8006C320, {no_task, scale_record});
    ASSERT_EQ(made_by("ring").size(), 1u);
    EXPECT_EQ(made_by("ring")[0].priority, 1u);
}

// One call feeds three effects, so the same arguments turn up in several records: r sets the
// ring's scale and the model's initial scale, and n divides the ring's rate but multiplies the
// model's duration.
TEST_F(SmallSpawners, TheGroundEffectMakesItsRingEmitterAndModelEffectOnlyWhileTheEffectsAreOn) {
    const std::uint32_t P = point(2, 10.0f, 20.0f, 30.0f);
    // These values and the image words are exact in binary, so the results compare without
    // rounding: s - r is 1.5, the ring's rate is 4.5 / 4 = 1.125 and the model's scales run from
    // 7.5 * 0.5 = 3.75 to 8.5 * 2 = 17.
    const float r = 0.5f, s = 2.0f, h = 1.25f, m = 3.0f, n = 4.0f;
    write_u8(EffectSceneData::effect_switch_byte, 0);
    call_with(func_8006C388, {P, bits(r), bits(s), bits(h)}, {bits(m), bits(n)});
    EXPECT_TRUE(made.empty());
    write_u8(EffectSceneData::effect_switch_byte, 1);
    call_with(func_8006C388, {P, bits(r), bits(s), bits(h)}, {bits(m), bits(n)});
    ASSERT_EQ(made_by("ring").size(), 1u);
    const Made ring = made_by("ring")[0];
    EXPECT_EQ(ring.priority, K::ring_priority);
    EXPECT_EQ(ring.flags & 0xFF, K::ring_flags);
    EXPECT_EQ(ring.pointed[0], r);
    EXPECT_EQ(ring.pointed[1], h);
    EXPECT_EQ(ring.pointed[2], r);
    EXPECT_EQ(word(ring.record, RingEffectArgs::position), P);
    EXPECT_EQ(fword(ring.record, RingEffectArgs::widening), s - r);
    EXPECT_EQ(fword(ring.record, RingEffectArgs::age_rate), ring_numerator / n);
    EXPECT_EQ(fword(ring.record, RingEffectArgs::amplitude), m);
    // The ring is tied to no task, and its position word is the caller's own pointer, not a copy
    // of the point.
    EXPECT_EQ(half(ring.record, RingEffectArgs::follow), K::follow_none);
    EXPECT_EQ(half(ring.record, RingEffectArgs::mode_word), K::ring_mode);
    EXPECT_EQ(made_by("emitter").size(), 1u);
    ASSERT_EQ(made_by("model").size(), 1u);
    const Made model = made_by("model")[0];
    using A = ModelEffectArgs;
    EXPECT_EQ(fword(model.record, A::initial_scale), model_initial * r);
    EXPECT_EQ(fword(model.record, A::end_scale), model_end * s);
    EXPECT_EQ(fword(model.record, A::duration), model_duration * n);
    EXPECT_EQ(word(model.record, A::colour), 0u);
    EXPECT_EQ(word(model.record, A::model), 0u);
    EXPECT_EQ(model.pointed[0], 10.0f);
    // The model gets a point of its own with a lowered y: 20 - 0.125 - 0.25 = 19.625, while x and
    // z stay as given.
    EXPECT_EQ(model.pointed[1], 20.0f - world_band - model_drop) << "below the point by the band and the drop";
    EXPECT_EQ(model.pointed[2], 30.0f);
}

// The line record is three floats of origin followed by three of direction, 24 bytes in all. For t
// = -2.5 the point is (1.625, 8, -0.25).
TEST_F(SmallSpawners, ThePointOnALineIsTheOriginLessTTimesTheDirection) {
    const float o[3] = {1.0f, -2.0f, 3.5f}, d[3] = {0.25f, 4.0f, -1.5f};
    for (int k = 0; k < 3; ++k) {
        write_float(line + 4 * k, o[k]);
        write_float(line + 12 + 4 * k, d[k]);
    }
    for (const float t : {0.0f, 1.0f, -2.5f, 0.3f}) {
        SCOPED_TRACE(t);
        // The second argument has no part in the expected point, so an arbitrary word is passed
        // for it.
        call_with(func_8006C2B4, {line, 0xDEAD, result, bits(t)});
        // The comparison is exact even for 0.3, which has no exact binary form, so the product has
        // to be rounded to float before it is subtracted, as it is here.
        for (int k = 0; k < 3; ++k) EXPECT_EQ(read_float(result + 4 * k), o[k] - t * d[k]) << k;
        EXPECT_EQ(mips::fpr_s(&ctx, 0), o[2] - t * d[2]) << "f0 holds z";
        // Pins the sign of t. The direction's y is positive, so y goes from -2 up to 8; adding the
        // product would give -12 instead.
        if (t < 0.0f) {
            EXPECT_GT(read_float(result + 4), o[1]) << "a negative t moves forward along the direction";
        }
    }
}

TEST_F(SmallSpawners, RecordsOutsideRdramStopWithTheRoutinesName) {
    // Each action runs in a child process, so a stop ends that process and the test goes on to the
    // next call.
    const auto stops = [&](std::function<void()> act, const char* message) {
        EXPECT_EXIT(
            {
                vantor::testing::send_stdout_to_stderr();
                act();
            },
            ::testing::ExitedWithCode(1), message);
    };
    stops([&] { call_with(func_8006C2B4, {0x80FFFFF0u, 0, result, bits(1.0f)}); }, "func_8006C2B4.*record outside RDRAM at 0x80FFFFF0");
    // Here the line is valid and the result pointer is the bad one, 16 bytes below the start of
    // the address range.
    stops([&] { call_with(func_8006C2B4, {line, 0, 0x7FFFFFF0u, bits(1.0f)}); }, "func_8006C2B4.*record outside RDRAM at 0x7FFFFFF0");
    // The effect makes nothing while the switch is off, so it is turned on to take the call down
    // the path that uses the point.
    write_u8(EffectSceneData::effect_switch_byte, 1);
    stops([&] { call_with(func_8006C388, {0x80FFFFF8u, 0, 0, 0}, {0, 0}); }, "func_8006C388.*record outside RDRAM at 0x80FFFFF8");
    EXPECT_TRUE(made.empty()) << "nothing made before the stop";
}

}  // namespace
