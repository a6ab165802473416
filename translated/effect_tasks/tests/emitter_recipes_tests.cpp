// The ready-made emitters through the real emitter task: the 128 bytes it
// copied from each recipe's block, field by field against the recipe's
// table with every constant of the image distinct (a wrong constant, field
// or lane shows), the view cone and the count by distance, the mission's
// colour table, the default C, the shared force or the followed task; and
// the effects a hit leaves.
#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include "effect_tasks/tests/effect_tasks_fixture.h"
#include "effects/effects.h"
#include "records/camera.h"
#include "records/effects.h"
#include "records/math_records.h"

namespace {

using namespace effect_tasks_test;
using R = EmitterRecipeData;
using E_ = ParticleEmitterBlock;
using G = ParticleGroup;

// Scratch above the fixture's own areas, with expect holding the block a test builds by hand.
constexpr std::uint32_t viewer = 0x80595000u, report = 0x80595100u, motion = 0x80595140u, expect = 0x80595200u;
// Used as bare addresses: the tests compare pointers made from them and plant nothing there.
constexpr std::uint32_t texture_indexes = 0x80596000u, colour_table = 0x80597000u;
constexpr float two31 = 2147483648.0f;

// Every float word of the recipes' constant range gets its own value; the
// conversion bounds 2^31; the view cone's test values are set apart.
constexpr std::uint32_t first_constant = R::trail_first, last_constant = R::cone_death_bound;
// These words lie among the recipes' constants but serve as conversion limits. With small distinct
// values in them, ordinary sizes and budgets would pass the limit and be converted by the other
// path.
constexpr std::uint32_t bounds[] = {R::cone_birth_bound,  R::cone_death_bound,  R::near_birth_bound,
                                    R::near_death_bound,  R::trail_birth_bound, R::trail_death_bound,
                                    R::trail_budget_bound, R::burst_birth_bound, R::burst_death_bound,
                                    R::burst_budget_bound};
// A cosine of 0.5 opens the cone 60 degrees to each side.
constexpr float cone_cosine = 0.5f, cone_near = 100.0f, cone_count = 2500.0f;

// Word n of the range gets 1 + n / 8: the word 8 bytes in is 1.25. The step is exact in a float,
// so no two words are equal, and none is 0, which would hide a wrong factor in a product.
float distinct(std::uint32_t address) { return 1.0f + static_cast<float>((address - first_constant) / 4) * 0.125f; }

// The tests here share one course: run a recipe, clear the expected block, fill in the fields the
// recipe should set, and compare all the bytes. A field the recipe sets without the test naming it
// therefore fails too.
class Recipes : public EffectTasksTest {
protected:
    void SetUp() override {
        EffectTasksTest::SetUp();
        // The general fill comes first, since the bounds and the cone's values below overwrite
        // words within it.
        for (std::uint32_t a = first_constant; a <= last_constant; a += 4) write_float(a, distinct(a));
        for (std::uint32_t b : bounds) write_float(b, two31);
        write_float(R::cone_cosine, cone_cosine);
        write_float(R::cone_near, cone_near);
        write_float(R::cone_count, cone_count);
        write_float(R::hit_shift, 2.0f);
        write_float(R::hit_flash, 1.5f);
        write_u32(ParticleGlobals::effect_texture_indexes, texture_indexes);
        write_u32(ParticleGlobals::effect_colour_table, colour_table);
        // Any mission but 4 will do for the usual colours; a test that wants the others sets the
        // number itself.
        write_u32(mission_number, 1);
        write_u32(CameraGlobals::mission_end_code, 0);
        // The viewer at the origin looking along +z.
        write_u32(AimPointData::current_viewer, viewer);
        // Cleared and then given ones at elements 0, 4 and 8, the diagonal: an unturned viewer
        // without translation.
        for (int k = 0; k < 12; ++k) write_float(viewer + AimPointData::viewer_matrix + mtx43::element(k), 0.0f);
        for (int k : {0, 4, 8}) write_float(viewer + AimPointData::viewer_matrix + mtx43::element(k), 1.0f);
    }

    // Reads the planted word back, so an expected value follows SetUp even where a constant was
    // set apart.
    float K(std::uint32_t a) const { return read_float(a); }
    // Truncates towards zero and keeps 16 bits, as the halfword fields do: 66000.7 becomes 66000
    // and then 464.
    static std::uint32_t U(float x) { return static_cast<std::uint32_t>(std::trunc(x)) & 0xFFFF; }

    // The stack the recipe's frame lands in, full of what an earlier call left.
    void dirty_stack() {
        // Covers the 0x800 bytes below the top. A word the recipe forgets to clear then shows up
        // as 0xA5A5A5A5 and not as a lucky 0.
        for (std::uint32_t a = default_stack_top - 0x800; a < default_stack_top; a += 4) write_u32(a, 0xA5A5A5A5u);
    }
    // Calls a recipe with up to six arguments: four in registers, and s5 and s6 on the stack,
    // where the calling convention puts the fifth and sixth. The stack is dirtied first, as doing
    // it later could overwrite those two. The result keeps its low half, so it can be compared
    // with none.
    std::uint32_t run(GeneratedFunction* fn, std::initializer_list<std::uint32_t> args, std::uint32_t s5 = 0,
                      std::uint32_t s6 = 0) {
        dirty_stack();
        set_args(args);
        set_stack_arg(0, s5);
        set_stack_arg(1, s6);
        call(fn);
        return v0() & 0xFFFF;
    }
    std::size_t tasks() const { return tasks_along(list()).size(); }

    // The expected 128 bytes, laid out in RDRAM as the emitter's copy is.
    void clear_expect() {
        // Fields a test does not mention are expected to be 0.
        for (std::uint32_t w = 0; w < E_::size; w += 4) write_u32(expect + w, 0);
    }
    void expect_point(std::uint32_t at) {
        for (std::uint32_t k = 0; k < 12; k += 4) write_u32(expect + E_::position + k, read_u32(at + k));
    }
    // Compares bytes and not floats, so padding counts, 0.0f and -0.0f differ, and a failure
    // prints the offset of the field at fault.
    void compare(std::uint32_t h) {
        const std::uint32_t E = block(h);
        for (std::uint32_t b = 0; b < E_::size; ++b) {
            EXPECT_EQ(read_u8(E + b), read_u8(expect + b)) << "byte +0x" << std::hex << b;
        }
    }
    static std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }
};

TEST_F(Recipes, TheViewConeEmitterFillsItsTableAndCarriesForceThree) {
    const std::uint32_t at = point(0, 3, 4, 12);  // 13 from the viewer
    const float scale = 0.75f, speed = 2.5f;
    const std::uint32_t h = run(func_8006894C, {at, bits(scale), bits(speed)});
    ASSERT_NE(h, none);
    // The size grows with the distance from the viewer. The factors here and in the sizes below
    // keep a fixed order, because float products round differently when regrouped and the
    // truncation could then land on another integer.
    const float k = (13.0f / K(R::cone_distance)) * scale, one = K(R::cone_one);
    clear_expect();
    write_float(expect + E_::radius, K(R::cone_first));
    expect_point(at);
    // The speed is stored negated on the y axis: 2.5 becomes -2.5.
    write_float(expect + E_::velocity + 4, -speed);
    write_float(expect + 0x28, one);
    write_float(expect + 0x2C, one);
    write_float(expect + E_::position_spread, K(R::cone_radius));
    write_u16(expect + E_::range_a, 360);
    write_u16(expect + E_::range_b, 360);
    write_float(expect + E_::rate, K(R::cone_rate));
    write_float(expect + E_::life, one);
    write_float(expect + E_::draw_a, one);
    write_u32(expect + E_::frames, texture_indexes + 30);
    write_u32(expect + E_::colours, colour_table + 256);
    write_u8(expect + E_::frame_count, 1);
    write_u8(expect + E_::colour_count, 16);
    write_u16(expect + E_::size_birth, U(k * K(R::cone_birth_a) * K(R::cone_birth_b) * K(R::cone_birth_c) + one));
    write_u16(expect + E_::size_death, U(K(R::cone_death_a) * k * K(R::cone_death_b) + K(R::cone_death_c)));
    // At distance 13, within the near limit of 100, the count is the fixed 20.
    write_u16(expect + E_::budget, 20);
    write_u32(expect + E_::mesh_flags, 0x09000000u);
    write_u16(expect + E_::flags, 11);
    compare(h);
    // The force list holds one entry, and the 0 after it ends the list.
    EXPECT_EQ(read_u32(block(h) + G::forces), R::force_3);
    EXPECT_EQ(read_u32(block(h) + G::forces + 4), 0u);
}

TEST_F(Recipes, TheViewConeMakesNothingAtOrBehindTheViewerAndCountsByDistance) {
    const std::size_t before = tasks();
    EXPECT_EQ(run(func_8006894C, {point(0, 0, 0, 0), bits(1.0f), bits(1.0f)}), none) << "at the viewer";
    EXPECT_EQ(run(func_8006894C, {point(1, 0, 0, -50), bits(1.0f), bits(1.0f)}), none) << "behind";
    // The cosine here is 10 / sqrt(50 * 50 + 10 * 10), about 0.196, below the cone's 0.5.
    EXPECT_EQ(run(func_8006894C, {point(2, 50, 0, 10), bits(1.0f), bits(1.0f)}), none) << "outside the cone";
    // Returning none is not enough: no task may have been left on the list either.
    EXPECT_EQ(tasks(), before);
    struct Case {
        float z;
        std::uint32_t count;
    };
    // 2500 / z truncated; below 2 it is 1, never 0; up to 100 it is 20.
    for (const Case c : {Case{100.0f, 20}, Case{500.0f, 5}, Case{1250.0f, 2}, Case{1300.0f, 1}, Case{3000.0f, 1}}) {
        const std::uint32_t h = run(func_8006894C, {point(3, 0, 0, c.z), bits(1.0f), bits(1.0f)});
        ASSERT_NE(h, none) << c.z;
        EXPECT_EQ(read_u16(block(h) + E_::budget), c.count) << c.z;
    }
}

TEST_F(Recipes, TheDistanceEmitterFillsItsTableAndTakesTheMissionsColoursInMissionFour) {
    const std::uint32_t at = point(0, 0, 30, 40);  // 50 from the viewer
    const float scale = 1.25f, speed = -3.0f;
    // Both missions run the same recipe, and the expected blocks differ in the colour pointer
    // alone, 64 bytes further on in mission 4.
    for (std::uint32_t mission : {1u, 4u}) {
        SCOPED_TRACE(mission);
        write_u32(mission_number, mission);
        const std::uint32_t h = run(func_800684A4, {at, bits(scale), bits(speed)});
        const float k = (50.0f / K(R::near_distance)) * scale, axis = K(R::near_axis), life = K(R::near_life);
        clear_expect();
        write_float(expect + E_::radius, K(R::near_first));
        expect_point(at);
        // The negated speed again, from -3 this time, so the sign is flipped and not forced
        // negative.
        write_float(expect + E_::velocity + 4, 3.0f);
        write_float(expect + 0x28, axis);
        write_float(expect + 0x2C, axis);
        write_float(expect + E_::position_spread, K(R::near_radius));
        write_u16(expect + E_::range_a, 30);
        write_u16(expect + E_::range_b, 30);
        write_float(expect + E_::rate, K(R::near_rate));
        write_float(expect + E_::life, life);
        write_float(expect + E_::drag, K(R::near_drag));
        write_float(expect + E_::draw_a, axis);
        write_u32(expect + E_::frames, texture_indexes + 28);
        write_u32(expect + E_::colours, colour_table + 128 + (mission == 4 ? 64 : 0));
        write_u8(expect + E_::frame_count, 1);
        write_u8(expect + E_::colour_count, 16);
        write_u16(expect + E_::size_birth, U(k * life * K(R::near_birth_a) + K(R::near_birth_b)));
        write_u16(expect + E_::size_death, U(k * K(R::near_death_a) * life * K(R::near_death_b) + K(R::near_death_c)));
        write_u16(expect + E_::budget, 20);
        write_u32(expect + E_::mesh_flags, 0x09000000u);
        write_u16(expect + E_::flags, 3);
        compare(h);
        EXPECT_EQ(read_u32(block(h) + G::forces), R::force_1);
    }
}

TEST_F(Recipes, TheFollowingEmitterFillsItsTableAndFollowsItsTaskWhenGiven) {
    const std::uint32_t at = point(0, 7, 8, 9);
    const float A = 2.0f, B = 3.0f, C = 4.0f, D = 5.0f;
    const std::uint32_t target = create(20);
    // The same call without a task and with one: the 128 copied bytes must agree, and the
    // difference shows only in the group's follow field.
    for (std::uint32_t task : {none, target}) {
        SCOPED_TRACE(task);
        const std::uint32_t h = run(func_80068250, {at, task, bits(A), bits(B)}, bits(C), bits(D));
        const float axis = K(R::trail_axis), rate = A * K(R::trail_rate), kb = K(R::trail_b);
        clear_expect();
        write_float(expect + E_::radius, K(R::trail_first));
        expect_point(at);
        write_float(expect + E_::velocity + 4, -C);
        write_float(expect + 0x28, axis);
        write_float(expect + 0x2C, axis);
        write_float(expect + E_::position_spread, A * K(R::trail_radius_a) * K(R::trail_radius_b));
        write_float(expect + E_::rate, rate);
        // The time to cover A at speed C: 2 / 4 gives half a time unit.
        write_float(expect + E_::life, A / C);
        write_float(expect + E_::drag, K(R::trail_drag));
        write_float(expect + E_::draw_a, axis);
        write_u32(expect + E_::frames, texture_indexes + 24);
        write_u32(expect + E_::colours, colour_table);
        write_u8(expect + E_::frame_count, 2);
        write_u8(expect + E_::colour_count, 16);
        write_u16(expect + E_::size_birth, U(B * kb * K(R::trail_birth_a) + axis));
        write_u16(expect + E_::size_death, U(B * K(R::trail_death_a) * kb * K(R::trail_death_b) + K(R::trail_death_c)));
        // The budget is the rate over D time units, truncated to the halfword.
        write_u16(expect + E_::budget, U(rate * D));
        write_u32(expect + E_::mesh_flags, 0x09000000u);
        write_u16(expect + E_::flags, 3);
        compare(h);
        EXPECT_EQ(read_u32(block(h) + G::forces), 0u) << "no force";
        // Checks that a task is followed exactly when one was given, without comparing the
        // handles.
        EXPECT_EQ(read_u16(block(h) + G::follow) != none, task != none);
        for (std::uint32_t k = 0; k < 12; k += 4) EXPECT_EQ(read_u32(block(h) + G::follow_offset + k), 0u);
        EXPECT_EQ(read_u32(block(h) + G::velocity_scale), 0u);
    }
}

TEST_F(Recipes, TheFlashEmitterNeedsATaskAndTakesItsDefaultForEitherZero) {
    const std::uint32_t at = point(0, -1, -2, -3);
    const float A = 1.5f, B = 0.5f, D = 7.0f;
    const std::size_t before = tasks();
    EXPECT_EQ(run(func_800686D8, {at, none, bits(A), bits(B)}, bits(1.0f), bits(D)), none);
    // The handle is a halfword, so the upper half 0xABCD must be ignored and 0xFFFF still read as
    // no task.
    EXPECT_EQ(run(func_800686D8, {at, 0xABCDFFFFu, bits(A), bits(B)}, bits(1.0f), bits(D)), none) << "the low half";
    EXPECT_EQ(tasks(), before);
    const std::uint32_t target = create(20);
    // Minus zero has the bits 0x80000000, so a test of the word against 0 would miss it; the
    // routine has to compare as floats.
    for (float C : {0.0f, -0.0f, 2.0f}) {
        SCOPED_TRACE(C);
        const std::uint32_t h = run(func_800686D8, {at, target, bits(A), bits(B)}, bits(C), bits(D));
        ASSERT_NE(h, none);
        // The default also stands in for the divisor of the life below, which would otherwise be a
        // division by zero.
        const float c = C == 0.0f ? K(R::burst_default_c) : C;
        const float axis = K(R::burst_axis), rate = A * K(R::burst_rate), kb = K(R::burst_b);
        clear_expect();
        write_float(expect + E_::radius, K(R::burst_first));
        expect_point(at);
        write_float(expect + E_::velocity + 4, K(R::burst_velocity));
        write_float(expect + 0x28, axis);
        write_float(expect + 0x2C, axis);
        write_float(expect + E_::position_spread, A * K(R::burst_radius_b) * K(R::burst_radius_a));
        write_float(expect + E_::rate, rate);
        write_float(expect + E_::life, A / c);
        write_float(expect + E_::drag, K(R::burst_drag));
        write_float(expect + E_::draw_a, axis);
        // The frames come from the flash sprite's own table of 20 pictures and not from the effect
        // textures, and no colours are set.
        write_u32(expect + E_::frames, SpriteParticleData::flash_frames);
        write_u8(expect + E_::frame_count, 20);
        write_u16(expect + E_::frame_rate, 5120);
        write_u16(expect + E_::size_birth, U(B * kb * K(R::burst_birth_a) + axis));
        write_u16(expect + E_::size_death, U(B * K(R::burst_death_a) * kb * K(R::burst_death_b) + K(R::burst_death_c)));
        write_u16(expect + E_::budget, U(rate * D));
        write_u16(expect + E_::flags, 27);
        compare(h);
        EXPECT_NE(read_u16(block(h) + G::follow), none);
    }
}

// The words no recipe sets come out 0 whatever the stack held: their
// emitters do not depend on earlier calls.
TEST_F(Recipes, NoRecipeLeavesAWordOfTheStackInItsBlock) {
    // Straight ahead of the viewer, because the cone recipe would make nothing for a point outside
    // its view.
    const std::uint32_t at = point(0, 0, 0, 50), target = create(20);
    const std::uint32_t made[] = {run(func_8006894C, {at, bits(1.0f), bits(1.0f)}), run(func_800684A4, {at, bits(1.0f), bits(1.0f)}),
                                  run(func_80068250, {at, target, bits(1.0f), bits(1.0f)}, bits(1.0f), bits(1.0f)),
                                  run(func_800686D8, {at, target, bits(1.0f), bits(1.0f)}, bits(1.0f), bits(1.0f))};
    for (std::uint32_t h : made) {
        ASSERT_NE(h, none);
        EXPECT_EQ(read_u32(block(h) + E_::task_handler), 0u);
        EXPECT_EQ(read_u16(block(h) + 0x76), 0u);
        EXPECT_EQ(read_u16(block(h) + 0x7E), 0u);
    }
    // Stops before the fourth recipe, which sets a frame rate of its own.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(read_u16(block(made[i]) + E_::frame_rate), 0u) << i;
}

TEST_F(Recipes, TheDistanceIsThePointsToTheViewer) {
    write_float(viewer + AimPointData::viewer_position, 1.0f);
    write_float(viewer + AimPointData::viewer_position + 4, 2.0f);
    write_float(viewer + AimPointData::viewer_position + 8, 3.0f);
    // From (1, 2, 3) the differences are 3, 4 and 12, whose length is 13. The viewer's position is
    // not zero, so a length taken from the origin fails.
    set_args({point(0, 4, 6, 15)});
    call(func_8006C124);
    EXPECT_FLOAT_EQ(mips::fpr_s(&ctx, 0), 13.0f);
}

// What a hit leaves, seen on the particle list: emitters and sprites by
// their handlers, at the point the hitter's motion gives.
class Hits : public Recipes {
protected:
    // The counts cover the known handlers, while handles holds every new task; a task of some
    // other kind makes the two disagree.
    struct Made {
        std::size_t emitters = 0, flashes = 0, puffs = 0;
        std::vector<std::uint32_t> handles;
    };
    // Fills in a whole report and sends it through the hit routine. It always restores the motion
    // pointer, so a test without motion must call the routine itself.
    Made hit(std::uint32_t type) {
        write_u16(report + HitRecord::sender, 3);
        write_u16(report + HitRecord::kind, type);
        write_u16(report + HitRecord::amount, 9);
        write_u32(report + HitRecord::motion, motion);
        return after([&] { run(func_8006AD68, {report}); });
    }
    template <typename F>
    Made after(F f) {
        // The list is read before and after, since effects from earlier hits in the same test are
        // still on it.
        const auto before = tasks_along(list());
        f();
        Made m;
        for (std::uint32_t h : tasks_along(list())) {
            if (std::find(before.begin(), before.end(), h) != before.end()) continue;
            const std::uint32_t handler = read_u32(record_of(h) + GameTaskRecord::handler);
            // A comparison adds 1 or 0, so each task raises at most one of the counts.
            m.emitters += handler == ParticleGlobals::handler;
            m.flashes += handler == SpriteParticleData::flash_handler;
            m.puffs += handler == SpriteParticleData::puff_handler;
            m.handles.push_back(h);
        }
        return m;
    }
    void SetUp() override {
        Recipes::SetUp();
        // The motion starts with the position, and the vector follows 12 bytes in.
        for (std::uint32_t k = 0; k < 3; ++k) write_float(motion + 4 * k, position[k]);
        for (std::uint32_t k = 0; k < 3; ++k) write_float(motion + 0x0C + 4 * k, vector[k]);
    }
    // Far ahead of the viewer, so the emitters pass the cone test. With the shift of 2 the effects
    // belong at (8, 24, 292).
    static constexpr float position[3] = {10.0f, 20.0f, 300.0f}, vector[3] = {1.0f, -2.0f, 4.0f};
};

TEST_F(Hits, EachKindLeavesItsEffects) {
    struct Case {
        std::uint32_t type;
        std::size_t emitters, flashes, puffs;
    };
    // Kinds on both sides of the special range are tried: 7 and 15 act like 0, and so does 0xFFFF,
    // so an unknown kind gets the usual emitter and flash.
    for (const Case c : {Case{0, 1, 1, 0}, Case{7, 1, 1, 0}, Case{8, 0, 0, 0}, Case{9, 0, 0, 0}, Case{10, 0, 1, 0},
                         Case{11, 0, 1, 0}, Case{12, 0, 0, 1}, Case{13, 0, 1, 0}, Case{14, 0, 1, 0}, Case{15, 1, 1, 0},
                         Case{0xFFFF, 1, 1, 0}}) {
        SCOPED_TRACE(c.type);
        const Made m = hit(c.type);
        EXPECT_EQ(m.emitters, c.emitters);
        EXPECT_EQ(m.flashes, c.flashes);
        EXPECT_EQ(m.puffs, c.puffs);
        // Catches an effect of a kind that the three counts do not know.
        EXPECT_EQ(m.handles.size(), c.emitters + c.flashes + c.puffs);
        // Every effect at the position shifted back along the vector.
        for (std::uint32_t h : m.handles) {
            // An emitter and a sprite keep their positions at different offsets, so the handler
            // decides which layout to read.
            const bool emitter = read_u32(record_of(h) + GameTaskRecord::handler) == ParticleGlobals::handler;
            const std::uint32_t at = block(h) + (emitter ? E_::position : SpriteParticle::position);
            for (std::uint32_t k = 0; k < 3; ++k) EXPECT_EQ(read_float(at + 4 * k), position[k] - 2.0f * vector[k]);
            if (emitter) {
                // The hit passes its flash constant, planted as 1.5, as the speed, and the recipe
                // stores it negated.
                EXPECT_EQ(read_float(block(h) + E_::velocity + 4), -1.5f) << "the flash size as the vertical speed";
                // The first constant differs from recipe to recipe, so it tells which of them made
                // the emitter.
                EXPECT_EQ(read_float(block(h) + E_::radius), K(R::cone_first)) << "the view cone's recipe";
            }
        }
    }
}

TEST_F(Hits, NoMotionLeavesNothingAndAnEndedMissionTakesThePositionUnshifted) {
    // Kind 0 would leave an emitter and a flash if the motion were there, so the empty result is
    // due to the null pointer.
    write_u32(report + HitRecord::motion, 0);
    write_u16(report + HitRecord::kind, 0);
    EXPECT_TRUE(after([&] { run(func_8006AD68, {report}); }).handles.empty());

    // With an end code set, the shift must not be applied: the puff belongs at (10, 20, 300) and
    // not at (8, 24, 292).
    write_u32(CameraGlobals::mission_end_code, 2);
    const Made m = hit(12);
    ASSERT_EQ(m.puffs, 1u);
    for (std::uint32_t k = 0; k < 3; ++k) EXPECT_EQ(read_float(block(m.handles[0]) + SpriteParticle::position + 4 * k), position[k]);
}

}  // namespace
