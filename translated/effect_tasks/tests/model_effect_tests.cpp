// The model effect's task with the asset writer's model read through the
// file system, on the real task system: the create message's copies and
// words, the life of exactly its duration (remaining 0 ends it), the alpha
// and the two growth curves against the host's sine in double over the
// whole life, the picture tables of the flash and puff models, the spin
// applied in the model's own frame before its placement (Eigen).
#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include <Eigen/Dense>
#include <Eigen/Geometry>

#include "effect_tasks/effect_tasks.h"
#include "effect_tasks/tests/loaded_model_fixture.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/effect_tasks.h"
#include "records/game_tasks.h"
#include "records/math_records.h"
#include "tasks/tasks.h"

namespace {

using namespace translated::records;
using K = ModelEffectData;
using D = ModelEffectState;
using A = ModelEffectArgs;
using Eigen::Matrix3d;
using Eigen::Vector3d;

// colour_at is an odd address, so the handler has to copy the colour byte by byte; a copy that
// relied on word alignment would not get these bytes.
constexpr std::uint32_t args_at = 0x80592500u, basis_at = 0x80592600u, colour_at = 0x80592701u, name_at = 0x80592740u;

// The image's words: a life of 1, a spin of 1000 units a time unit, the
// flash's 20 pictures and the puff's 6 over the life, the first curve a
// quarter sine, the second rising to its knee at a quarter of the life
// left and falling to 0 at the end.
constexpr float life = 1.0f, spin_rate = 1000.0f, alpha_scale = 255.0f;
// The table entry is rate x (start - remaining), cut to a whole number. While some life remains
// this stays under 19.5 and 5.5, so the last entries reached are 19 of 20 and 5 of 6. A larger
// rate could run past a table's end.
constexpr float flash_start = 1.0f, flash_rate = 19.5f, puff_start = 1.0f, puff_rate = 5.5f;
// The angle is 0.5 x pi x (1 - remaining), from 0 at birth to a quarter turn at the end, so the
// sine goes from 0 to 1.
constexpr float curve_start = 1.0f, curve_scale = 3.14159265f, curve_angle = 0.5f;
// The two parts meet at the knee. With 0.25 left the rise has the angle 2.0943951 x 0.75 and the
// fall 6.2831853 x 0.25, both a quarter turn with sine 1. With 0 left the fall is at half a turn,
// where the sine is 0.
constexpr float knee = 0.25f, rise_start = 1.0f, rise_angle = 2.0943951f, fall_start = 0.5f, fall_angle = 6.2831853f;

// Makes model effects on the real task system and reads back what their draws wrote. A test calls
// begin() and then effect() inside run(); the matrix and picture readers show the state of the
// last draw, so draw() comes before them.
class ModelEffects : public effect_tasks_test::LoadedModelTest {
protected:
    // Plants the handler's words after the base set-up, so that they replace any game data at the
    // same addresses.
    void SetUp() override {
        LoadedModelTest::SetUp();
        const std::pair<std::uint32_t, float> values[] = {
            {K::life, life}, {K::spin_rate, spin_rate}, {K::alpha_scale, alpha_scale}, {K::two31, 2147483648.0f},
            {K::flash_start, flash_start}, {K::flash_rate, flash_rate}, {K::puff_start, puff_start},
            {K::puff_rate, puff_rate}, {K::curve_start, curve_start}, {K::curve_scale, curve_scale},
            {K::curve_angle, curve_angle}, {K::knee, knee}, {K::rise_start, rise_start},
            {K::rise_angle, rise_angle}, {K::fall_start, fall_start}, {K::fall_angle, fall_angle}};
        for (const auto& [at, v] : values) write_float(at, v);
        translated::testing::plant_name(rdram, name_at, "cab");
        // Every type the tests use names the one model.
        for (std::uint32_t t = 0; t < 8; ++t) write_u32(K::model_table + 4 * t, name_at);
        // The tables hold 0x100 to 0x113 and 0x300 to 0x305, so one picture number tells both the
        // table and the entry it came from.
        for (std::uint32_t i = 0; i < 20; ++i) write_u16(K::flash_frames + 2 * i, 0x100 + i);
        for (std::uint32_t i = 0; i < 6; ++i) write_u16(K::puff_frames + 2 * i, 0x300 + i);
    }
    // Hides the base's begin() to fix the list head to the model effects' own; alive() searches
    // the list made here.
    void begin() { LoadedModelTest::begin(K::list_head); }

    // A basis at (1, 2, 3) whose axes and scales are all different.
    struct Make {
        // The default duration of 4 gives a rate of 1/4 a time unit, exact in single precision.
        // Forward and up are unit length and perpendicular; the three scales differ, so mixed-up
        // axes or a wrong order of turn and scale change the result.
        std::uint32_t model = 0;
        float initial = 1.0f, end = 3.0f, duration = 4.0f;
        std::uint32_t colour = 0;
        Vector3d forward = Vector3d(0, 0.6, 0.8), up = Vector3d(0, 0.8, -0.6);
        Vector3d scale = Vector3d(1.0, 2.0, 0.5);
    };
    // Writes the basis and the arguments, then creates the task and returns its handle. Each call
    // reuses the same addresses, which works because the task keeps its own copy of the basis.
    std::uint32_t effect(const Make& m) {
        const Vector3d p(1, 2, 3);
        for (int k = 0; k < 3; ++k) {
            write_float(basis_at + EffectBasisRecord::position + 4 * k, float(p[k]));
            write_float(basis_at + EffectBasisRecord::forward + 4 * k, float(m.forward[k]));
            write_float(basis_at + EffectBasisRecord::up + 4 * k, float(m.up[k]));
            write_float(basis_at + EffectBasisRecord::scale + 4 * k, float(m.scale[k]));
        }
        write_u32(args_at + A::basis, basis_at);
        // An address, where 0 means that no colour is given; the effect is then white.
        write_u32(args_at + A::colour, m.colour);
        write_u32(args_at + A::model, m.model);
        write_float(args_at + A::initial_scale, m.initial);
        write_float(args_at + A::end_scale, m.end);
        write_float(args_at + A::duration, m.duration);
        return call_v0(func_800373BC, {K::handler, args_at, EffectSpawnerData::effect_flags, EffectSpawnerData::priority});
    }
    bool alive(std::uint32_t h) const { return on_list(h); }
    // Sends the draw message straight to the handler for this one task, so nothing else on the
    // list is drawn and no time passes.
    void draw(std::uint32_t h) { call_v0(func_80064770, {task_record(h), task_msg_draw, context}); }
    // The upper 3 x 3 of the matrix of the instance's first part. It holds the scale as well as
    // the turn, so the length of a column is that axis's scale when there is no spin.
    Matrix3d rotation(std::uint32_t inst) const {
        Matrix3d m;
        const std::uint32_t M = inst + ModelInstance::part(0) + ModelNode::matrix;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) m(r, c) = read_float(M + mtx43::rotation(r, c));
        return m;
    }
    Vector3d translation(std::uint32_t inst) const {
        const std::uint32_t M = inst + ModelInstance::part(0) + ModelNode::matrix;
        return {read_float(M + mtx43::translation(0)), read_float(M + mtx43::translation(1)), read_float(M + mtx43::translation(2))};
    }
    // The picture of the mesh copy's first polygon, which the animation sets.
    std::uint32_t picture(std::uint32_t inst) const {
        // From the mesh in the instance's part data to its geometry group, then to the group's
        // first polygon, whose material halfword is the picture.
        const std::uint32_t group = read_u32(inst + K::part_data + ModelMesh::geometry);
        return read_u16(read_u32(group + PrimitiveGroup::first) + MeshPrimitive::material);
    }
};

// Makes the same effect once without and once with a colour and compares the block with the
// arguments. No update runs, so these are the values the create message leaves.
TEST_F(ModelEffects, TheCreateMessageCopiesTheBasisAndColourAndSetsTheWords) {
    struct Seen {
        std::vector<std::uint8_t> copy, colour;
        std::uint32_t object = 0, B = 0, model = 0, mesh_word = 0, instance = 0;
        // The spin starts at -1 here so that the expected 0 can only come from the game's block.
        float initial = 0, growth = 0, remaining = 0, rate = 0, spin = -1, spin_k = 0;
    };
    std::vector<Seen> seen;
    run([&] {
        begin();
        // Four bytes are written, 0x41 to 0x44, but only the first three are read back from the
        // block as the colour.
        for (std::uint32_t k = 0; k < 4; ++k) write_u8(colour_at + k, static_cast<std::uint8_t>(0x41 + k));
        for (const bool coloured : {false, true}) {
            Make m;
            m.model = 0x8001;
            m.initial = 0.75f;
            m.end = 2.5f;
            m.duration = 3.0f;
            m.colour = coloured ? colour_at : 0;
            const std::uint32_t h = effect(m);
            Seen v;
            v.B = block(h);
            // Expected to point into the task's own block and not at basis_at, so the effect keeps
            // its place when the caller's basis is reused.
            v.object = read_u32(task_record(h) + GameTaskRecord::object);
            v.copy = read_bytes(v.B + D::basis, EffectBasisRecord::size);
            v.colour = read_bytes(v.B + D::colour, 3);
            v.model = read_u32(v.B + D::model);
            v.instance = read_u32(v.B + D::instance);
            v.mesh_word = read_u32(v.instance + K::mesh_word);
            v.initial = read_float(v.B + D::initial);
            v.growth = read_float(v.B + D::growth);
            v.remaining = read_float(v.B + D::remaining);
            v.rate = read_float(v.B + D::rate);
            v.spin = read_float(v.B + D::spin);
            v.spin_k = read_float(v.B + D::spin_rate);
            seen.push_back(v);
        }
    });
    ASSERT_EQ(seen.size(), 2u);
    for (int coloured = 0; coloured < 2; ++coloured) {
        SCOPED_TRACE(coloured);
        const Seen& v = seen[coloured];
        // The source is read after the run. It still holds the right bytes because both cases
        // write the same basis.
        EXPECT_EQ(v.copy, read_bytes(basis_at, EffectBasisRecord::size));
        EXPECT_EQ(v.object, v.B + D::basis);
        EXPECT_EQ(v.model, 0x8001u);
        EXPECT_NE(v.instance, 0u);
        // The bits under mesh_keep are masked out, as they may hold anything from before; the
        // others must be just mesh_bits.
        EXPECT_EQ(v.mesh_word & ~K::mesh_keep, K::mesh_bits);
        EXPECT_EQ(v.initial, 0.75f);
        EXPECT_EQ(v.growth, 2.5f - 0.75f);
        EXPECT_EQ(v.remaining, life);
        // The same single-precision division as the expected one in the game, so the results can
        // be compared exactly although 1/3 is rounded.
        EXPECT_EQ(v.rate, life / 3.0f);
        EXPECT_EQ(v.spin, 0.0f);
        EXPECT_EQ(v.spin_k, spin_rate);
        EXPECT_EQ(v.colour, coloured ? (std::vector<std::uint8_t>{0x41, 0x42, 0x43}) : (std::vector<std::uint8_t>{255, 255, 255}));
    }
}

TEST_F(ModelEffects, TheEffectLastsExactlyItsDurationAndEndsWhenRemainingReachesZero) {
    // A rate of a quarter: remaining 0.75, 0.5, 0.25 and exactly 0, which ends it.
    std::vector<bool> alive_after;
    std::vector<float> left;
    run([&] {
        begin();
        const std::uint32_t h = effect(Make{});
        // The remaining time is noted before each step and the list checked after it. The limit of
        // five is one more than needed, so an effect that lives too long shows as an extra entry.
        for (int t = 0; t < 5 && alive(h); ++t) {
            left.push_back(read_float(block(h) + D::remaining));
            update(1.0f);
            alive_after.push_back(alive(h));
        }
    });
    EXPECT_EQ(alive_after, (std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(left, (std::vector<float>{1.0f, 0.75f, 0.5f, 0.25f}));
}

// The rate is life / 0, which is infinite. The effect survives its creation, and the first step of
// more than 0, here 0.125, takes an infinite amount from the remaining time and ends it.
TEST_F(ModelEffects, ADurationOfZeroEndsOnTheFirstUpdateThatMovesTime) {
    bool before = false, after_step = true;
    float rate = 0;
    run([&] {
        begin();
        Make m;
        m.duration = 0.0f;
        const std::uint32_t h = effect(m);
        rate = read_float(block(h) + D::rate);
        before = alive(h);
        update(0.125f);
        after_step = alive(h);
    });
    EXPECT_TRUE(std::isinf(rate));
    EXPECT_TRUE(before);
    EXPECT_FALSE(after_step);
}

// The scale of each curve against the host's sine in double, and the alpha
// from the remaining time, at every tick of the life.
TEST_F(ModelEffects, TheGrowthCurvesAndTheAlphaFollowTheRemainingTime) {
    struct Tick {
        float r;
        double scale[3];
        std::uint32_t alpha;
    };
    // The same model number without and with the bit that selects the second curve.
    const std::uint32_t models[] = {0x0001u, 0x8001u};
    std::vector<Tick> all[2];
    run([&] {
        begin();
        for (int which = 0; which < 2; ++which) {
            std::vector<Tick>& ticks = all[which];
            const std::uint32_t model = models[which];
            Make m;
            m.model = model;
            m.duration = 16.0f;
            m.initial = 0.5f;
            m.end = 2.0f;
            const std::uint32_t h = effect(m);
            // Ends by itself, as each update takes 1/16 off the remaining time until the effect
            // leaves the list.
            while (alive(h)) {
                const std::uint32_t B = block(h);
                // Cleared before each draw because update() advances it. The spin acts before the
                // unequal scales, so a turned model would mix them and the column lengths would no
                // longer be the three scales.
                write_float(B + D::spin, 0.0f);
                draw(h);
                const Matrix3d R = rotation(read_u32(B + D::instance));
                ticks.push_back({read_float(B + D::remaining), {R.col(0).norm(), R.col(1).norm(), R.col(2).norm()},
                                 read_u8(B + D::colour + 3)});
                update(1.0f);
            }
        }
    });
    for (int which = 0; which < 2; ++which) {
        const std::uint32_t model = models[which];
        const std::vector<Tick>& ticks = all[which];
        SCOPED_TRACE(model);
        // The draws see 1, 15/16 and so on down to 1/16; the sixteenth update reaches 0 and ends
        // the effect.
        ASSERT_EQ(ticks.size(), 16u);
        bool fell = false;
        for (const Tick& t : ticks) {
            SCOPED_TRACE(t.r);
            double s;
            // The first curve goes from the initial scale 0.5 towards the end scale 2. Halfway,
            // with 0.5 left, the sine of an eighth of a turn gives 0.5 + 1.5 x 0.7071, about 1.56.
            if ((model & K::second_curve) == 0) {
                s = 0.5 + 1.5 * std::sin(double(curve_angle * curve_scale * (curve_start - t.r)));
            } else if (t.r > knee) {
                s = 0.5 + 1.5 * std::sin(double(rise_angle * (rise_start - t.r)));
            } else {
                // The fall multiplies the end scale alone, so it goes to 0 and not back to the
                // initial scale. With 0.125 left the sine is 0.7071 and the scale about 1.41.
                s = 2.0 * std::sin(double(fall_angle * (fall_start - t.r)));
                fell = true;
            }
            // The basis' scale triple (1, 2, 0.5) times s on each axis.
            const double expect[3] = {1.0 * s, 2.0 * s, 0.5 * s};
            std::vector<double> got(t.scale, t.scale + 3), want(expect, expect + 3);
            // Both sides are sorted because the test does not fix which matrix column carries
            // which of the basis's axes.
            std::sort(got.begin(), got.end());
            std::sort(want.begin(), want.end());
            // A column length cannot be negative, hence the absolute value of the expected scale.
            // The limit grows with the scale, as single-precision error does.
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], std::fabs(want[k]), 1e-5 * (1 + std::fabs(want[k])));
            // The product is cut and not rounded: 0.5 x 255 = 127.5 gives 127.
            EXPECT_EQ(t.alpha, static_cast<std::uint32_t>(t.r * alpha_scale) & 0xFF);
        }
        if ((model & K::second_curve) != 0) {
            // Guards the branch above: if no tick came at or below the knee, the loop would pass
            // without having tested the fall.
            EXPECT_TRUE(fell) << "the second curve's end was reached";
        }
    }
}

TEST_F(ModelEffects, TheFlashAndPuffModelsStepThroughTheirPictureTables) {
    struct Case {
        std::uint32_t model;
        float start, rate;
        std::uint32_t table, count;
    };
    // The third case adds the second curve's bit to model 2 and expects the same table, so the
    // choice of pictures must not depend on that bit.
    const Case cases[] = {Case{2, flash_start, flash_rate, 0x100, 20}, Case{3, puff_start, puff_rate, 0x300, 6},
                          Case{0x8002, flash_start, flash_rate, 0x100, 20}};
    std::vector<std::pair<float, std::uint32_t>> all[3];
    run([&] {
        begin();
        for (int which = 0; which < 3; ++which) {
            const Case& c = cases[which];
            std::vector<std::pair<float, std::uint32_t>>& shown = all[which];
            Make m;
            m.model = c.model;
            // Eight draws an eighth of the life apart. At 0.875 left the flash shows 19.5 x 0.125
            // = 2.4375, entry 2, so entries are skipped; at 0.125 left it shows entry 17 and the
            // puff entry 4.
            m.duration = 8.0f;
            const std::uint32_t h = effect(m);
            while (alive(h)) {
                draw(h);
                shown.push_back({read_float(block(h) + D::remaining), picture(read_u32(block(h) + D::instance))});
                update(1.0f);
            }
        }
    });
    for (int which = 0; which < 3; ++which) {
        const Case& c = cases[which];
        const std::vector<std::pair<float, std::uint32_t>>& shown = all[which];
        SCOPED_TRACE(c.model);
        ASSERT_EQ(shown.size(), 8u);
        EXPECT_EQ(shown[0].first, c.start);
        EXPECT_EQ(shown[0].second, c.table) << "entry 0 at remaining equal to the start word";
        for (const auto& [r, p] : shown) {
            const auto i = static_cast<std::uint32_t>(std::trunc(c.rate * (c.start - r)));
            // Checks the test's own index first, so that a wrong rate is reported as such and not
            // as a wrong picture.
            ASSERT_LT(i, c.count);
            EXPECT_EQ(p, c.table + i) << r;
        }
    }
}

TEST_F(ModelEffects, OtherTypesLeaveTheModelsPicturesAlone) {
    std::uint32_t before = 0, after = 0;
    run([&] {
        begin();
        Make m;
        m.model = 1;
        const std::uint32_t h = effect(m);
        before = picture(read_u32(block(h) + D::instance));
        // Time has to move before the draw: with 0.75 left the flash table would give entry 4, a
        // picture of 0x104, whereas an unmoved effect would prove little.
        update(1.0f);
        draw(h);
        after = picture(read_u32(block(h) + D::instance));
    });
    EXPECT_EQ(after, before);
}

// The spin turns the model about its own y before the basis places it: the
// drawn matrix is the placement times the rotation, and with this basis,
// whose axes and scales all differ, the other order gives another matrix.
TEST_F(ModelEffects, TheSpinTurnsTheModelInItsOwnFrameBeforeThePlacement) {
    Matrix3d placed, spun;
    Vector3d t0, t1;
    const double units = 1000.0 * 1.5;  // a time step of 1.5 at 1000 units a time unit
    run([&] {
        begin();
        Make m;
        m.duration = 8.0f;
        const std::uint32_t h = effect(m);
        const std::uint32_t inst = read_u32(block(h) + D::instance);
        // The spin is still 0 here, so this draw gives the placement and scale alone, the base for
        // the comparison below.
        draw(h);
        placed = rotation(inst);
        t0 = translation(inst);
        // Advances the spin by 1500 units but also takes 1.5/8 off the remaining time, which would
        // change the scale on its own.
        update(1.5f);
        // The same scale as the first draw: only the spin differs.
        write_float(block(h) + D::remaining, life);
        draw(h);
        spun = rotation(inst);
        t1 = translation(inst);
    });
    // 1500 units are about 16.5 degrees, enough for the two orders of multiplication to differ by
    // far more than the limits below.
    const double a = units * effect_tasks_test::radians_per_unit;
    const Matrix3d Ry = Eigen::AngleAxisd(a, Vector3d::UnitY()).toRotationMatrix();
    // With the turn on the right it acts on the model's own points first, and the placement with
    // its unequal scales follows.
    EXPECT_LT((spun - placed * Ry).norm(), 1e-4) << "spun:\n" << spun << "\nplaced:\n" << placed;
    EXPECT_GT((spun - Ry * placed).norm(), 1e-2) << "not turned after the placement";
    // A turn about the model's own origin must not move it, so both draws keep the basis's
    // position (1, 2, 3).
    EXPECT_LT((t1 - t0).norm(), 1e-6) << "the spin leaves the position";
    EXPECT_LT((t0 - Vector3d(1, 2, 3)).norm(), 1e-6);
}

}  // namespace
