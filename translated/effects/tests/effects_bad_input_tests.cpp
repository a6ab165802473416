// Emitters, forces, frames and handles from overlays and mods that point
// outside RDRAM or past the pool stop with one line naming the routine,
// never a host fault; NaN lives and steps run through the game's
// conversions.
#include <cmath>
#include <functional>
#include <limits>

#include "effects/tests/effects_fixture.h"

namespace {

using namespace effects_test;
using E_ = ParticleEmitterBlock;
using P_ = ParticleRecord;

// The addresses are 0x10 bytes apart, which leaves room for the 12 bytes of a vector.
constexpr std::uint32_t point = 0x80580000u, shift = 0x80580010u, offset = 0x80580020u;

// The action receives the fixture as a parameter because the cases are built before any fixture
// exists.
struct StopCase {
    const char* name;
    std::function<void(EffectsTest&)> act;
    const char* message;
};

// GoogleTest finds this by name and prints the case's name instead of the bytes of the struct.
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

// The lambdas in the cases are not members of the fixture, so the helpers they call are made
// public here.
class Stops : public EffectsTest, public ::testing::WithParamInterface<StopCase> {
public:
    using EffectsTest::call;
    using EffectsTest::call_v0;
    using EffectsTest::default_emitter;
    using EffectsTest::particle;
    using EffectsTest::set_args;
    using EffectsTest::set_stack_arg;
    using EffectsTest::spawn;
    using EffectsTest::step_particles;
    using EffectsTest::write_float;
    using EffectsTest::write_u16;
    using EffectsTest::write_u32;
    using EffectsTest::write_u8;
    using EffectsTest::create;
    using EffectsTest::record_of;
};

// The action runs in a child process, so its exit does not end the test run. The matcher reads
// only stderr, hence the redirection first, and the anchors in each pattern demand that the line
// is the whole output.
TEST_P(Stops, WithOneLineNamingTheRoutine) {
    const StopCase& k = GetParam();
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            k.act(*this);
        },
        ::testing::ExitedWithCode(1), k.message);
}

// The cast is valid because the test above passes its own object, which is a Stops.
Stops& as(EffectsTest& t) { return static_cast<Stops&>(t); }
// The cases change fields at this address after default_emitter, so they rely on the emitter being
// placed here.
constexpr std::uint32_t E = 0x80590000u;

INSTANTIATE_TEST_SUITE_P(
    Cases, Stops,
    ::testing::Values(
        StopCase{"frame_table_outside",
                 [](EffectsTest& t) {
                     as(t).default_emitter();
                     as(t).write_u32(E + E_::frames, 0x00001000u);
                     as(t).spawn(E, point);
                 },
                 "^\\[aesk\\] func_80037D74: record outside RDRAM at 0x00001000\n$"},
        StopCase{"colour_table_outside",
                 [](EffectsTest& t) {
                     as(t).default_emitter();
                     // The count has to be above 0, or the spawn does not read the colour table. A
                     // colour takes four bytes, so one starting at 0xA0FFFFFE runs past
                     // 0xA0FFFFFF.
                     as(t).write_u8(E + E_::colour_count, 4);
                     as(t).write_u32(E + E_::colours, 0xA0FFFFFEu);
                     as(t).spawn(E, point);
                 },
                 "^\\[aesk\\] func_80037D74: record outside RDRAM at 0xA0FFFFFE\n$"},
        StopCase{"group_outside",
                 [](EffectsTest& t) {
                     // The point is valid, so the group's address alone causes the stop.
                     as(t).set_args({0x7FFFFF00u, 0, 0, point});
                     as(t).call(func_80037D74);
                 },
                 "^\\[aesk\\] func_80037D74: record outside RDRAM at 0x7FFFFF00\n$"},
        StopCase{"force_outside",
                 [](EffectsTest& t) {
                     as(t).default_emitter();
                     // The address is not 0, since an empty slot would merely end the search for
                     // forces.
                     as(t).write_u32(E + ParticleGroup::forces, 0x00400000u);
                     as(t).step_particles(E, 0.5f, shift);
                 },
                 "^\\[aesk\\] func_8003855C: record outside RDRAM at 0x00400000\n$"},
        StopCase{"particle_index_past_the_pool",
                 [](EffectsTest& t) {
                     as(t).default_emitter();
                     // The message gives the index in hexadecimal: 200 is 0xC8.
                     as(t).write_u16(E + ParticleGroup::particles, 200);
                     as(t).step_particles(E, 0.5f, shift);
                 },
                 "^\\[aesk\\] func_8003855C: no particle of the pool has the index 0x000000C8\n$"},
        StopCase{"frame_entry_outside_in_the_step",
                 [](EffectsTest& t) {
                     as(t).default_emitter();
                     as(t).write_u8(E + E_::frame_count, 4);
                     as(t).spawn(E, point);
                     const std::uint32_t P = as(t).particle(0);
                     // The table's start is not what fails. A rate of 0x200 and a step of 1 take
                     // the counter from 0 to 0x200, entry 2, and 0x80FFFFFE + 2 * 2 is 0x81000002.
                     // The long life keeps the particle from being removed first.
                     as(t).write_u32(P + P_::frame_table, 0x80FFFFFEu);
                     as(t).write_u16(P + P_::frame_rate, 0x200);
                     as(t).write_float(P + P_::life, 100.0f);
                     as(t).step_particles(E, 1.0f, shift);
                 },
                 "^\\[aesk\\] func_8003855C: record outside RDRAM at 0x81000002\n$"},
        StopCase{"node_offset_outside",
                 [](EffectsTest& t) {
                     const std::uint32_t P = as(t).create(20);
                     as(t).write_u32(as(t).record_of(P) + GameTaskRecord::object, 0x80580100u);
                     // The message names func_800365A0 although func_80036AB4 is called, because
                     // the address is checked under the other routine's name.
                     as(t).call_v0(func_80036AB4, {P, 0x00000010u});
                 },
                 "^\\[aesk\\] func_800365A0: record outside RDRAM at 0x00000010\n$"},
        StopCase{"group_handle_past_the_slots",
                 [](EffectsTest& t) { as(t).call_v0(func_800390D8, {0x1234, 0x80580000u}); },
                 "^\\[aesk\\] func_80035CAC: no task slot has the handle 0x00001234\n$"}),
    [](const auto& info) { return std::string(info.param.name); });

class Quiet : public EffectsTest {};

// NaN lives and steps go through the game's conversions: counters and rates
// get the console's results and nothing faults.
TEST_F(Quiet, NaNLivesAndStepsRunThrough) {
    default_emitter();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Counts above 1 and above 0 lead the spawn into the two divisions by the life, where the NaN
    // reaches the rates.
    write_u8(emitter + E_::frame_count, 4);
    write_u8(emitter + E_::colour_count, 4);
    write_u32(emitter + E_::colours, colours);
    write_u16(emitter + E_::size_death, 40);
    write_float(emitter + E_::life, nan);
    spawn(emitter, point);
    const std::uint32_t P = particle(read_u16(emitter + ParticleGroup::particles));
    // The expected value comes from the same conversion, cut to the halfword that the record
    // holds, so no number is fixed here.
    EXPECT_EQ(read_u16(P + P_::frame_rate), mips::trunc_w_s(nan) & 0xFFFF);
    EXPECT_EQ(read_u16(P + P_::colour_rate), mips::trunc_w_s(nan) & 0xFFFF);
    // With a finite life put back, the step's NaN is what turns the life into a NaN again.
    write_float(P + P_::life, 10.0f);
    step_particles(emitter, nan, shift);
    // A NaN life is not below 0: the particle stays.
    EXPECT_EQ(list(read_u16(emitter + ParticleGroup::particles)).size(), 1u);
    // The NaN step makes the sum a NaN even though the old counter was 0.
    EXPECT_EQ(read_u16(P + P_::frame), mips::trunc_w_s(nan) & 0xFFFF);
}

}  // namespace
