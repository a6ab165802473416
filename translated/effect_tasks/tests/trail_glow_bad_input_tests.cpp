// Trails and glow lights from game code or mods with colours, models, node
// arrays and draw contexts outside RDRAM stop with one line naming the
// routine, never a host fault.
#include <functional>

#include "effect_tasks/tests/effect_tasks_fixture.h"

namespace {

using namespace effect_tasks_test;

// This address is 9 MiB above the segment base 0x80000000, past the console's 8 MiB maximum, and
// the expected messages spell it out. Changing it means changing those patterns too.
constexpr std::uint32_t outside = 0x80900000u;
constexpr std::uint32_t args = 0x80593000u, node = 0x80594000u;

class TrailGlowStops : public EffectTasksTest {
public:
    // With colour 0 creation must succeed, since other tests go on to use the returned handle. The
    // target is `none`, so no other task has to exist first.
    std::uint32_t trail(std::uint32_t colour) {
        // Clears all seven words first, so that fields not set below read as zero and not as
        // leftovers.
        for (std::uint32_t w = 0; w < 28; w += 4) write_u32(args + w, 0);
        write_u16(args + AttachedEffectArgs::target, none);
        write_u16(args + AttachedEffectArgs::count, 1);
        write_u32(args + AttachedEffectArgs::group, 0xFFFFFFFFu);
        write_u32(args + AttachedEffectArgs::word_b, colour);
        return call_v0(func_800373BC, {EffectSpawnerData::ribbon_handler, args, RibbonTrailData::task_flags, 10});
    }
    // A target whose object frame is set and whose model is missing.
    void target_frame(std::uint32_t target) {
        // Nine words are cleared, then forward becomes (1, 0, 0) and up (0, 1, 0), two
        // perpendicular unit axes. The frame starts 0x100 above `args`, clear of its 28 bytes.
        for (std::uint32_t w = 0; w < 0x24; w += 4) write_u32(frame_at + w, 0);
        write_float(frame_at + EffectBasisRecord::forward, 1.0f);
        write_float(frame_at + EffectBasisRecord::up + 4, 1.0f);
        write_u32(record_of(target) + GameTaskRecord::object, frame_at);
        // This null is the address 0x00000000 that the "trail model" case expects in its message.
        write_u32(record_of(target) + GameTaskRecord::instance, 0);
    }
    // Unlike `trail`, this names a real target and group 0 in place of 0xFFFFFFFF; the colour
    // stays zero.
    std::uint32_t part_trail(std::uint32_t target) {
        for (std::uint32_t w = 0; w < 28; w += 4) write_u32(args + w, 0);
        write_u16(args + AttachedEffectArgs::target, target);
        write_u16(args + AttachedEffectArgs::count, 1);
        write_u32(args + AttachedEffectArgs::group, 0);
        return call_v0(func_800373BC, {EffectSpawnerData::ribbon_handler, args, RibbonTrailData::task_flags, 10});
    }
    using EffectTasksTest::create;
    using EffectTasksTest::send;
    using EffectTasksTest::write_float;
    using EffectTasksTest::step_word;
    using EffectTasksTest::context;
    static constexpr std::uint32_t frame_at = 0x80593100u;
    void glow_parent(std::uint32_t children) {
        write_u8(node + GlowNode::type, GlowNode::parent);
        write_u8(node + GlowNode::child_count, 2);
        write_u32(node + GlowNode::children, children);
    }
    void glow_light() {
        for (std::uint32_t b = 0; b < GlowNode::size; ++b) write_u8(node + b, 0);
        write_u8(node + GlowNode::type, 1);
    }
    void run(GeneratedFunction* fn, std::initializer_list<std::uint32_t> a) { call_v0(fn, a); }
    void send_draw(std::uint32_t h, std::uint32_t argument) { send(h, task_msg_draw, argument); }
};

// `act` runs from lambdas outside the fixture, so whatever it uses must be public there. `message`
// is a regular expression, not literal text.
struct StopCase {
    const char* name;
    std::function<void(TrailGlowStops&)> act;
    const char* message;
};
// GoogleTest finds this by argument-dependent lookup; otherwise a failing case would be printed as
// raw bytes.
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class TrailGlowStopCases : public TrailGlowStops, public ::testing::WithParamInterface<StopCase> {};

TEST_P(TrailGlowStopCases, WithOneLineNamingTheRoutine) {
    const StopCase& k = GetParam();
    // The action runs in a child process. Returning normally fails the case, and so does dying by
    // a signal, because only exit code 1 is accepted. The pattern is matched against stderr alone,
    // hence the redirection of stdout.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            k.act(*this);
        },
        ::testing::ExitedWithCode(1), k.message);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, TrailGlowStopCases,
    ::testing::Values(
        StopCase{"trail colour", [](TrailGlowStops& t) { t.trail(outside); }, "func_80064B88.*record outside RDRAM at 0x80900000"},
        StopCase{"trail draw context",
                 [](TrailGlowStops& t) {
                     // The trail is valid here, so the draw context is the only address that can
                     // produce the expected 0x80900000.
                     const std::uint32_t h = t.trail(0);
                     t.send_draw(h, outside);
                 },
                 "func_80064B88.*record outside RDRAM at 0x80900000"},
        StopCase{"trail model",
                 [](TrailGlowStops& t) {
                     const std::uint32_t target = t.create(40);
                     t.target_frame(target);
                     const std::uint32_t h = t.part_trail(target);
                     // The step message takes the address of a float, so the time is stored in
                     // `step_word` first and the address is sent.
                     t.write_float(t.step_word, 0.1f);
                     t.send(h, task_msg_step, t.step_word);
                     t.send_draw(h, t.context);
                 },
                 "func_80064B88.*record outside RDRAM at 0x00000000"},
        StopCase{"glow model", [](TrailGlowStops& t) { t.run(func_80065E08, {node, outside}); },
                 "func_80065E08.*record outside RDRAM at 0x80900000"},
        StopCase{"glow children for the blink",
                 [](TrailGlowStops& t) {
                     t.glow_parent(outside);
                     t.run(func_800676E0, {node, 0, 0});
                 },
                 "func_800676E0.*record outside RDRAM at 0x80900000"},
        StopCase{"glow children for the frame",
                 [](TrailGlowStops& t) {
                     // The context argument is 0 here, yet the pattern wants 0x80900000: the
                     // children must be reached before the context is.
                     t.glow_parent(outside);
                     t.run(func_80066428, {node, 0, 0});
                 },
                 "func_80066428.*record outside RDRAM at 0x80900000"},
        StopCase{"glow draw context",
                 [](TrailGlowStops& t) {
                     t.glow_light();
                     t.run(func_80066428, {node, 0x80594200u, outside});
                 },
                 "func_80066428.*record outside RDRAM at 0x80900000"}),
    [](const ::testing::TestParamInfo<StopCase>& info) {
        std::string n = info.param.name;
        for (char& c : n) {
            // GoogleTest accepts only letters, digits and underscores in these names, so "glow
            // draw context" becomes "glow_draw_context". Names must also remain distinct after the
            // replacement.
            if (c == ' ') c = '_';
        }
        return n;
    });

// A trail whose target handle names no task at all, and a glow node never
// built, pass without stopping.
TEST_F(TrailGlowStops, NoTaskAndAnEmptyNodeAreQuiet) {
    const std::uint32_t h = trail(0);
    // Without a live handle the step and draw below would prove nothing.
    ASSERT_NE(h, none);
    write_float(step_word, 0.1f);
    send(h, task_msg_step, step_word);
    send_draw(h, context);
    write_u8(node, GlowNode::empty);
    run(func_800676E0, {node, 0, 0});
    run(func_80066428, {node, 0, context});
    run(func_800675F8, {node});
    // The three calls must also leave the empty marker as it was.
    EXPECT_EQ(read_u8(node), GlowNode::empty);
}

}  // namespace
