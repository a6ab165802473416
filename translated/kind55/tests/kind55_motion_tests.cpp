// The tilt against Eigen's rotations and slerp, the fall and landing with
// its hits and dust ring, and the settle back upright.
#include <algorithm>

#include "effect_tasks/effect_tasks.h"
#include "kind55/tests/kind55_fixture.h"

namespace {

using namespace kind55_test;
using Eigen::AngleAxisf;
using Eigen::Quaternionf;

// One section gone: the axis through the two sections beside it, the
// forward and up axes turned about it by the tilt's angle.
TEST_F(Kind55Test, OneSectionTurnsAboutTheLineOfItsNeighbours) {
    set_frame({20, 30, 20}, Vector3f(0.6f, 0, 0.8f), {0, 1, 0});
    destroy(1);
    const Vector3f f0 = get(D + B::forward), u0 = get(D + B::up);
    const Vector3f axis = world(Vector3f(0, 0, -6)) - world(Vector3f(0, 0, 6));  // section 3 less section 1
    tilt(1.0f);
    EXPECT_EQ(read_u8(D + B::first_mask), 1u);
    EXPECT_TRUE(get(D + B::tilt_axis).isApprox(axis, 1e-5f)) << get(D + B::tilt_axis).transpose();
    const float angle = 0.5f * std::sin(0.25f * Values::half_pi);
    EXPECT_NEAR(read_float(D + B::tilt_angle), angle, 1e-6f);
    const AngleAxisf r(angle, axis.normalized());
    EXPECT_TRUE(get(D + B::forward).isApprox(r * f0, 1e-5f));
    EXPECT_TRUE(get(D + B::up).isApprox(r * u0, 1e-5f));
    EXPECT_EQ(read_u8(D + B::collapse), 0u);
}

struct MaskCase {
    std::uint32_t mask;
    bool collapses;
    bool wraps;  // the phase starts again rather than stopping
};
void PrintTo(const MaskCase& c, std::ostream* os) { *os << "mask" << c.mask; }

class TiltOverTime : public Kind55Test, public ::testing::WithParamInterface<MaskCase> {};

// Over many updates: one section stops at a fixed angle, opposite sections
// keep swinging, adjacent ones (and three) stop and collapse the body.
TEST_P(TiltOverTime, PhaseStopsOrWraps) {
    const MaskCase c = GetParam();
    if (__builtin_popcount(c.mask) > 1) {
        // The first section fell earlier.
        destroy(c.mask & (~c.mask + 1));
        tilt(0.0f);
    }
    destroy(c.mask);
    float highest = 0.0f;
    bool wrapped = false;
    float previous = read_float(D + B::tilt_phase);
    for (int i = 0; i < 40; ++i) {
        tilt(0.25f);
        const float p = read_float(D + B::tilt_phase);
        if (p < previous) wrapped = true;
        previous = p;
        highest = std::max(highest, p);
    }
    EXPECT_EQ(wrapped, c.wraps);
    EXPECT_EQ(read_u8(D + B::collapse) != 0, c.collapses);
    if (!c.wraps) {
        const float limit = __builtin_popcount(c.mask) == 1 ? Values::one_limit
                            : __builtin_popcount(c.mask) == 2 ? Values::two_limit
                                                               : Values::many_limit;
        EXPECT_EQ(read_float(D + B::tilt_phase), limit);
        const float angle = read_float(D + B::tilt_angle);
        tilt(0.25f);
        EXPECT_EQ(read_float(D + B::tilt_angle), angle);
    }
}

INSTANTIATE_TEST_SUITE_P(Masks, TiltOverTime,
                         ::testing::Values(MaskCase{1, false, false}, MaskCase{8, false, false}, MaskCase{5, false, true},
                                           MaskCase{10, false, true}, MaskCase{3, true, false}, MaskCase{12, true, false},
                                           MaskCase{7, true, false}));

// A second section blends from the first tilt to the new one by the weight;
// once the weight reaches its limit the new tilt is written directly.
TEST_F(Kind55Test, SecondSectionBlendsThenWritesTheNewTilt) {
    destroy(1);
    tilt(1.0f);
    const Quaternionf first = quat(D + B::tilt);
    destroy(3);
    const Vector3f f0 = get(D + B::forward);
    tilt(1.0f);  // weight 0.25
    const Vector3f axis = get(D + B::tilt_axis);
    const float angle = read_float(D + B::tilt_angle);
    const Quaternionf target(AngleAxisf(angle, axis.normalized()));
    EXPECT_TRUE(quat(D + B::target_tilt).coeffs().isApprox(target.coeffs(), 1e-5f));
    EXPECT_TRUE(quat(D + B::tilt).coeffs().isApprox(first.coeffs(), 1e-6f)) << "the first tilt is kept while blending";
    const Quaternionf blend = first.slerp(0.25f, target);
    EXPECT_TRUE(get(D + B::forward).isApprox(blend * f0, 1e-4f));
    for (int i = 0; i < 2; ++i) tilt(1.0f);  // weight 0.75
    EXPECT_TRUE(quat(D + B::tilt).coeffs().isApprox(first.coeffs(), 1e-6f));
    const Vector3f f1 = get(D + B::forward);
    tilt(1.0f);  // weight 1.0: the limit
    const Quaternionf now(AngleAxisf(read_float(D + B::tilt_angle), get(D + B::tilt_axis).normalized()));
    EXPECT_TRUE(quat(D + B::tilt).coeffs().isApprox(now.coeffs(), 1e-5f));
    EXPECT_TRUE(get(D + B::forward).isApprox(now * f1, 1e-4f));
}

// Two bits that are not two sections cannot happen; a count of two with
// such a mask keeps the previous axis.
TEST_F(Kind55Test, TwoCountWithAMaskOfThreeSectionsKeepsTheAxis) {
    destroy(1);
    tilt(1.0f);
    const Vector3f axis = get(D + B::tilt_axis);
    write_u8(D + B::destroyed_mask, 7);
    write_u16(D + B::destroyed_count, 2);
    tilt(1.0f);
    EXPECT_EQ(get(D + B::tilt_axis), axis);
    EXPECT_EQ(read_u8(D + B::collapse), 0u);
}

TEST_F(Kind55Test, NoSectionOrACountAboveFourDoesNothing) {
    for (std::uint32_t n : {0u, 5u, 0xFFFFu}) {
        write_u16(D + B::destroyed_count, n);
        write_u8(D + B::destroyed_mask, 1);
        tilt(1.0f);
        EXPECT_EQ(read_float(D + B::tilt_phase), 0.0f) << n;
        EXPECT_EQ(get(D + B::forward), Vector3f(0, 0, 1)) << n;
    }
}

// ---- fall and landing ----

class Kind55Landing : public Kind55Test {
protected:
    void SetUp() override {
        Kind55Test::SetUp();
        // The owner whose box the dust ring goes round: a 20 x 10 x 30 box
        // about the origin of an unturned instance at the body's place.
        owner = create(20);
        write_u16(body + MissionObjectBlock::own_handle, owner);
        write_u32(record_of(owner) + GameTaskRecord::object, target_frame);
        write_u32(record_of(owner) + GameTaskRecord::instance, target_instance);
        write_u32(target_instance + ModelInstance::model, target_model);
        put(target_frame, {20, 0, 20});
        put(target_frame + 12, {0, 0, 1});
        put(target_frame + 24, {0, 1, 0});
        const std::uint32_t m = target_instance + ModelInstance::part(0) + ModelNode::matrix;
        for (std::uint32_t e = 0; e < 12; ++e) write_float(m + 4 * e, e % 4 == 0 && e < 9 ? 1.0f : 0.0f);
        put(m + 36, {20, 0, 20});
        put(target_model + ModelRecord::box_min, {-10, -5, -15});
        put(target_model + ModelRecord::box_max, {10, 5, 15});
        translated::testing::plant(rdram, {float_datum(AimPointData::top_fraction, 0.5f, "the top face half the box up"),
                                           float_datum(K::ring_box, 1.0f, "the box as it is"),
                                           float_datum(K::ring_b_steps, 2.0f, "halves along the first edge"),
                                           float_datum(K::ring_c_steps, 4.0f, "quarters along the second")});
        for (std::uint32_t j = 0; j < 4; ++j) {
            sections[j] = create(30);
            write_u16(D + B::section_tasks + 2 * j, sections[j]);
        }
        write_u16(D + B::fitting_count, 3);
        for (std::uint32_t i = 0; i < 3; ++i) {
            fittings[i] = create(30);
            write_u16(D + B::fittings + 2 * i, fittings[i]);
        }
        write_u16(D + B::fittings + 2 * 1, none);  // a fitting already gone
        on_message = [this](std::uint32_t, std::uint32_t message, std::uint32_t argument) {
            if (message == task_msg_hit) {
                hits.push_back({read_u16(argument + HitRecord::sender), read_u16(argument + HitRecord::owner),
                                read_u16(argument + HitRecord::kind), read_u16(argument + HitRecord::amount),
                                read_u32(argument + HitRecord::detail)});
            }
            return 1u;
        };
        write_u16(D + B::state, B::state_falling);
        put(D + B::velocity, {3, 0, -2});
        put(D + B::saved_frame + 36, {3, 0, -2});
    }
    std::uint32_t owner = 0, sections[4] = {}, fittings[3] = {};
    std::vector<std::vector<std::uint32_t>> hits;
};

TEST_F(Kind55Landing, FallingKeepsTheHorizontalVelocity) {
    put(D + B::saved_frame, {20, -500, 20});
    float vy = 0.0f, y = -500.0f, x = 20.0f, z = 20.0f;
    for (int i = 0; i < 5; ++i) {
        fall(0.5f);
        vy = vy + Values::gravity * 0.5f;
        x += 3.0f * 0.5f;
        z += -2.0f * 0.5f;
        y += vy * 0.5f;
        EXPECT_FLOAT_EQ(read_float(D + B::velocity), 3.0f);
        EXPECT_FLOAT_EQ(read_float(D + B::velocity + 8), -2.0f);
        EXPECT_FLOAT_EQ(read_float(D + B::velocity + 4), vy);
        EXPECT_TRUE(get(D + B::saved_frame).isApprox(Vector3f(x, y, z), 1e-5f));
    }
    EXPECT_EQ(state(), B::state_falling);
    EXPECT_TRUE(hits.empty());
    EXPECT_TRUE(groups().empty());
}

// Landing on the very first falling update still hits every fitting with
// the most damage, ends the four section tasks and rings the body with dust.
TEST_F(Kind55Landing, LandingOnTheFirstUpdate) {
    put(D + B::saved_frame, {20, 1, 20});  // already past the ground
    fall(0.5f);
    EXPECT_EQ(state(), B::state_settled);
    EXPECT_EQ(read_float(D + B::position + 4), 0.0f);
    EXPECT_EQ(read_float(D + B::saved_frame + 4), 0.0f);
    EXPECT_EQ(read_float(D + B::vertical_scale), 2.0f);
    EXPECT_EQ(read_float(D + B::vertical_floor), 2.0f * Values::squash);
    for (std::uint32_t j = 0; j < 4; ++j) {
        EXPECT_EQ(read_u16(D + B::section_tasks + 2 * j), none);
        EXPECT_TRUE(ended(sections[j])) << "section task " << j;
    }
    const std::vector<std::uint32_t> hit = {none, none, 7, 0xFFFF, 0};
    EXPECT_EQ(hits, (std::vector<std::vector<std::uint32_t>>{hit, hit}));
    for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(read_u16(D + B::fittings + 2 * i), none);
    // The top face of the owner's box as the aim-point routine gives it:
    // halves along the first edge on both sides, quarters along the second.
    const std::uint32_t face = 0x80600B00u;
    set_args({owner, face, face + 12, face + 24});
    set_stack_arg(0, bits(1.0f));
    call(func_8006AB44);
    const Vector3f A = get(face), Bv = get(face + 12), C = get(face + 24);
    std::vector<std::pair<float, float>> expected;
    for (float u : {0.0f, 0.5f, 1.0f}) {
        for (const Vector3f& p : {Vector3f(A + u * Bv), Vector3f(A + C + u * Bv)}) expected.push_back({p.x(), p.z()});
    }
    for (float u : {0.25f, 0.5f, 0.75f}) {
        for (const Vector3f& p : {Vector3f(A + u * C), Vector3f(A + Bv + u * C)}) expected.push_back({p.x(), p.z()});
    }
    std::vector<std::pair<float, float>> made;
    for (std::uint32_t g : groups()) {
        const std::uint32_t E = block(g) + ParticleEmitterBlock::position;
        EXPECT_EQ(read_float(E + 4), 0.0f) << "on the ground";
        made.push_back({read_float(E), read_float(E + 8)});
    }
    std::sort(expected.begin(), expected.end());
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, expected);
}

// Each dust emitter as its table gives it: the point, the constants, the
// colours by whether the ground there reaches the surface level.
TEST_F(Kind55Test, GroundEmitterRecord) {
    write_u32(ParticleGlobals::effect_texture_indexes, 0x80601000u);
    put(point_at, {20, 7, 30});
    poison_stack();
    call_v0(func_800728E4, {point_at});
    ASSERT_EQ(groups().size(), 1u);
    const std::uint32_t E = block(groups()[0]);
    using E_ = ParticleEmitterBlock;
    auto c = [](std::uint32_t n) { return translated::testing::distinct_float(n); };
    EXPECT_EQ(read_float(E + E_::radius), c(0));
    EXPECT_EQ(get(E + E_::position), Vector3f(20, 7, 30));
    EXPECT_EQ(get(E + E_::velocity), Vector3f(0, c(1), 0));
    EXPECT_EQ(read_float(E + E_::speed_spread), 0.0f);
    EXPECT_EQ(get(E + E_::axis_a), Vector3f(0, 0, c(2)));
    EXPECT_EQ(get(E + E_::axis_b), Vector3f(c(2), 0, 0));
    EXPECT_EQ(read_float(E + E_::position_spread), c(3));
    EXPECT_EQ(read_u32(E + E_::range_a), 0u);
    EXPECT_EQ(read_float(E + E_::rate), c(4));
    EXPECT_EQ(read_float(E + E_::rate_extra), 0.0f);
    EXPECT_EQ(read_float(E + E_::rate_decay), 0.0f);
    EXPECT_EQ(read_float(E + E_::life), c(5));
    EXPECT_EQ(read_float(E + E_::life_extra), 0.0f);
    EXPECT_EQ(read_float(E + E_::drag), c(6));
    EXPECT_EQ(read_float(E + E_::draw_a), c(2));
    EXPECT_EQ(read_float(E + E_::draw_b), 0.0f);
    EXPECT_EQ(read_u32(E + E_::task_handler), 0u) << "cleared, never the stack's word";
    EXPECT_EQ(read_u16(E + E_::frame_rate), 0u);
    EXPECT_EQ(read_u32(E + E_::frames), 0x80601000u + 28);
    EXPECT_EQ(read_u32(E + E_::colours), K::ground_land_colours);
    EXPECT_EQ(read_u8(E + E_::frame_count), 1u);
    EXPECT_EQ(read_u8(E + E_::colour_count), 16u);
    EXPECT_EQ(read_u16(E + E_::size_birth), static_cast<std::uint32_t>(c(7) * c(8)));
    EXPECT_EQ(read_u16(E + E_::size_death), static_cast<std::uint32_t>(c(9) * c(10)));
    EXPECT_EQ(read_u32(E + E_::mesh_flags), 0x09000000u);
    EXPECT_EQ(read_u16(E + E_::flags), 1u);
}

// ---- settle ----

TEST_F(Kind55Test, SettleTurnsUprightThenStops) {
    const Vector3f tilted = Vector3f(0.3f, 1.0f, 0.2f).normalized();
    set_frame({20, 0, 20}, tilted.cross(Vector3f(1, 0, 0)).normalized(), tilted);
    write_float(D + B::vertical_scale, 1.1f);
    write_float(D + B::vertical_floor, 1.0f);
    float angle = std::acos(tilted.y());
    for (int i = 0; i < 20 && angle > 1e-3f; ++i) {
        const Vector3f up = get(D + B::up);
        settle(0.25f);
        const float turn = std::min(std::acos(std::clamp(up.y(), -1.0f, 1.0f)), 0.25f * Values::turn_limit);
        const AngleAxisf r(turn, up.cross(Vector3f(0, 1, 0)).normalized());
        EXPECT_TRUE(get(D + B::up).isApprox((r * up).normalized(), 2e-3f)) << i;
        angle = std::acos(std::clamp(get(D + B::up).y(), -1.0f, 1.0f));
    }
    EXPECT_EQ(read_float(D + B::vertical_scale), 1.0f) << "squashed no further than its floor";
    // Upright within the limit: neither the turn nor the squash runs.
    write_float(D + B::vertical_scale, 1.5f);
    set_frame({20, 0, 20}, {0, 0, 1}, {0, 1, 0});
    settle(0.25f);
    EXPECT_EQ(get(D + B::up), Vector3f(0, 1, 0));
    EXPECT_EQ(read_float(D + B::vertical_scale), 1.5f);
}

TEST_F(Kind55Test, SquashShrinksByTheScaleSpan) {
    set_frame({20, 0, 20}, {0, 0, 1}, Vector3f(0, 1, 0.5f).normalized());
    write_float(D + B::vertical_scale, 2.0f);
    write_float(D + B::vertical_floor, 1.0f);
    settle(0.25f);
    // (scale 2 - floor 1) x dt x rate 1
    EXPECT_FLOAT_EQ(read_float(D + B::vertical_scale), 1.75f);
}

}  // namespace
