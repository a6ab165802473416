// The kinds' shared motion: a part posed from its rest record against GLM's
// composite for every flag combination, with the kind's turns in the
// caller's order, the speed approach at, inside and past its limits, and
// the engine sound's requests over a run of frames.
#include "mission_kinds/tests/kinds_fixture.h"
#include "mission_kinds/tests/kind_geometry.h"

#include <array>
#include <cmath>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "aesk_testing/vantor/rdram_fixture.h"
#include "math/math.h"
#include "mission_kinds/kind_motion.h"
#include "records/assets.h"
#include "records/craft_effect_set.h"
#include "records/math_constants.h"
#include "records/math_records.h"
#include "records/model_mesh.h"

namespace {

using namespace kinds_testing;
namespace q = translated::records::quat;
using N = ModelTreeNode;

// Every test here works on a node record and a rest record in scratch memory, next to the planted
// game data that the geometry routines read. put3 fills the rest record, pose_node writes the
// node, and matrix reads the result back for comparison with a pose computed independently in
// double precision.
class KindMotion : public KindTest {
protected:
    static constexpr std::uint32_t node = scratch_start + 0x100;
    static constexpr std::uint32_t rest = scratch_start + 0x200;

    void SetUp() override {
        KindTest::SetUp();
        // A fatal failure in the base set-up returns from that function alone, so without this
        // check the planting would go on with a fixture that was never finished.
        if (HasFatalFailure()) return;
        plant_geometry_game_data(rdram);
    }

    void put3(std::uint32_t at, glm::dvec3 v) {
        for (int c = 0; c < 3; ++c) write_float(at + 4 * c, static_cast<float>(v[c]));
    }
    // Reads twelve consecutive floats in the element order that game_layout gives, so the callers
    // can compare the two arrays index by index.
    std::array<float, 12> matrix(std::uint32_t at) const {
        std::array<float, 12> m;
        for (int i = 0; i < 12; ++i) m[i] = read_float(at + 4 * i);
        return m;
    }
};

// These components are all exact in single precision, so put3 loses nothing when it narrows them;
// of the rest values, the rotation alone gets rounded.
const glm::dvec3 pivot{1.5, -2.0, 0.75}, scale{2.0, 0.5, 3.0}, offset{4.0, -1.0, 2.5};
// angleAxis needs a unit axis, hence the normalize. The oblique axis gives four different non-zero
// quaternion components, so two of them swapped in the record would change the matrix.
const glm::dquat rotation = glm::angleAxis(glm::radians(40.0), glm::normalize(glm::dvec3(1, 2, 3)));

// Builds the expected pose one step at a time. Each step multiplies from the left, so it acts
// after those before it: pivot to the origin, scale, rest rotation, pitch about x, yaw about y,
// and the final move.
glm::dmat4 reference(std::uint32_t flags, double pitch, double yaw) {
    const glm::dmat4 one(1.0);
    glm::dmat4 m(1.0);
    if (flags & N::has_pivot) m = glm::translate(one, -pivot) * m;
    if (flags & N::has_scale) m = glm::scale(one, scale) * m;
    if (flags & N::has_rotation) m = glm::dmat4(glm::mat3_cast(rotation)) * m;
    // The turns apply whatever the flags say, and they come before the move back, so a part with a
    // pivot turns about that pivot and not about its origin.
    m = glm::rotate(one, glm::radians(pitch), {1, 0, 0}) * m;
    m = glm::rotate(one, glm::radians(yaw), {0, 1, 0}) * m;
    // The pivot is added back only if it was subtracted above. With both flags the move is pivot
    // plus offset, (1.5 + 4, -2 - 1, 0.75 + 2.5) = (5.5, -3, 3.25); with neither there is no move
    // at all.
    switch (flags & (N::has_pivot | N::has_translation)) {
        case N::has_translation: m = glm::translate(one, offset) * m; break;
        case N::has_pivot | N::has_translation: m = glm::translate(one, pivot + offset) * m; break;
        case N::has_pivot: m = glm::translate(one, pivot) * m; break;
        default: break;
    }
    return m;
}

TEST_F(KindMotion, EveryFlagCombinationPosesAsTheComposite) {
    for (std::uint32_t flags = 0; flags < 16; ++flags) {
        // The first entry names std::pair because the element type can't be deduced from bare
        // braces. The four pairs cover no turn, pitch alone, both turns and yaw alone.
        for (auto [pitch, yaw] : {std::pair{0.0, 0.0}, {-30.0, 0.0}, {25.0, 70.0}, {0.0, -120.0}}) {
            // Poisoning anew for each pose keeps a matrix left by the previous pass from
            // satisfying the comparison, and gives the parent check below a known word.
            poison(node, node + ModelNode::size);
            write_u32(rest + N::transform_flags, flags | 0x10);  // bits past the four change nothing
            put3(rest + N::pivot, pivot);
            put3(rest + N::scale, scale);
            write_float(rest + N::rotation + q::w, static_cast<float>(rotation.w));
            write_float(rest + N::rotation + q::x, static_cast<float>(rotation.x));
            write_float(rest + N::rotation + q::y, static_cast<float>(rotation.y));
            write_float(rest + N::rotation + q::z, static_cast<float>(rotation.z));
            put3(rest + N::translation, offset);
            // pose_node leaves the kind's own turns to the callback, which receives the matrix and
            // turns it in place. The angles go in as degrees, while the GLM reference converts
            // them to radians.
            translated::mission_kinds::pose_node(rdram, &ctx, "test", mips::addr(node), mips::addr(rest), [&](mips::gpr m) {
                translated::support::call(rdram, &ctx, func_80017EDC, {m, translated::support::float_gpr(pitch)});
                translated::support::call(rdram, &ctx, func_80017F78, {m, translated::support::float_gpr(yaw)});
            });
            const std::array<double, 12> want = game_layout(reference(flags, pitch, yaw));
            const std::array<float, 12> got = matrix(node + ModelNode::matrix);
            const std::string what = "flags " + std::to_string(flags) + " pitch " + std::to_string(pitch) + " yaw " +
                                     std::to_string(yaw);
            // The tolerance is absolute up to 1 and relative above it: an expected 5.5 allows
            // 1.1e-4, while an entry near 0 still allows 2e-5 and isn't held to a vanishing
            // relative error.
            for (int i = 0; i < 12; ++i) EXPECT_NEAR(got[i], want[i], 2e-5 * std::max(1.0, std::fabs(want[i]))) << what << " m[" << i << "]";
            EXPECT_EQ(read_u32(node + ModelNode::parent), poison_word) << what << ": only the matrix is written";
        }
    }
}

// Two quarter turns make the order visible. Yaw first takes +x to -z and the pitch then takes that
// to +y; pitch first would leave +x alone and the yaw would end it at -z.
TEST_F(KindMotion, TheTurnsComeInTheCallersOrder) {
    write_u32(rest + N::transform_flags, 0);
    translated::mission_kinds::pose_node(rdram, &ctx, "test", mips::addr(node), mips::addr(rest), [&](mips::gpr m) {
        translated::support::call(rdram, &ctx, func_80017F78, {m, translated::support::float_gpr(90.0f)});
        translated::support::call(rdram, &ctx, func_80017EDC, {m, translated::support::float_gpr(90.0f)});
    });
    const glm::dmat4 one(1.0);
    // The rightmost factor acts first, so the yaw stands on the right although it is called first
    // above.
    const glm::dmat4 yaw_first = glm::rotate(one, glm::radians(90.0), {1, 0, 0}) * glm::rotate(one, glm::radians(90.0), {0, 1, 0});
    const std::array<double, 12> want = game_layout(yaw_first);
    const std::array<float, 12> got = matrix(node + ModelNode::matrix);
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(got[i], want[i], 2e-5) << "m[" << i << "]";
}

// A zero address for either the node or the rest record ends the call before the callback runs.
// The second call has a real node, so the poison left in its matrix shows that nothing was written
// there.
TEST_F(KindMotion, APartTheModelLacksStaysUnposed) {
    poison(node, node + ModelNode::size);
    int turns = 0;
    translated::mission_kinds::pose_node(rdram, &ctx, "test", 0, mips::addr(rest), [&](mips::gpr) { ++turns; });
    translated::mission_kinds::pose_node(rdram, &ctx, "test", mips::addr(node), 0, [&](mips::gpr) { ++turns; });
    EXPECT_EQ(turns, 0);
    EXPECT_EQ(read_u32(node + ModelNode::matrix), poison_word);
}

TEST_F(KindMotion, ANodeOutsideRdramStopsNamingTheRoutine) {
    // The threadsafe style starts the test program afresh for the child process instead of
    // continuing from a bare fork, so the child runs the fixture's set-up itself.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // EXPECT_EXIT matches its pattern against stderr, so the child first redirects stdout there;
    // otherwise the routine name in a message printed to stdout would not be found.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            translated::mission_kinds::pose_node(rdram, &ctx, "turret_pose", mips::addr(0x7FFFFFF0u), mips::addr(rest),
                                                 [](mips::gpr) {});
        },
        testing::ExitedWithCode(1), "turret_pose");
}

// rise and fall are the largest steps up and down in one call, both given as magnitudes; want is
// the speed after a single call.
struct Approach {
    float speed, target, rise, fall, want;
};

TEST_F(KindMotion, TheSpeedFollowsTheTargetWithinItsLimits) {
    using R = ObjectStateRecord;
    // Results are compared for exact equality. That works because the moving cases use binary
    // fractions such as 0.25, and the 0.3 case has zero limits and must come back unchanged.
    const Approach cases[] = {
        {1.0f, 3.0f, 0.5f, 0.25f, 1.5f},     // past the rise: exactly the rise
        {1.0f, 1.5f, 0.5f, 0.25f, 1.5f},     // at the rise: the target
        {1.0f, 1.25f, 0.5f, 0.25f, 1.25f},   // inside: the target
        {1.0f, 0.75f, 0.5f, 0.25f, 0.75f},   // at the fall: the target
        {1.0f, -2.0f, 0.5f, 0.25f, 0.75f},   // past the fall: exactly the fall
        {0.3f, 0.1f, 0.0f, 0.0f, 0.3f},      // no room either way
        {2.0f, 2.0f, 0.0f, 0.0f, 2.0f},
    };
    for (const Approach& c : cases) {
        write_float(record + R::speed, c.speed);
        write_float(record + R::speed_rise, c.rise);
        write_float(record + R::speed_fall, c.fall);
        translated::mission_kinds::approach_speed(rdram, mips::addr(S), c.target);
        EXPECT_EQ(read_float(record + R::speed), c.want) << c.speed << " toward " << c.target;
        // The target is stored as given, not as reached: the case aiming at -2.0 keeps -2.0 here
        // while the speed has come down only to 0.75.
        EXPECT_EQ(read_float(record + R::target_speed), c.target);
    }
}

// A comparison with NaN is false, so a NaN limit doesn't hold the speed back: with a NaN rise it
// goes from 1.0 straight to 4.0. Rewriting the approach with min or max calls could change these
// results.
TEST_F(KindMotion, ANaNTargetOrLimitGivesWhatTheComparisonsGive) {
    using R = ObjectStateRecord;
    const float nan = std::nanf("");
    write_float(record + R::speed, 1.0f);
    write_float(record + R::speed_rise, 0.5f);
    write_float(record + R::speed_fall, 0.5f);
    translated::mission_kinds::approach_speed(rdram, mips::addr(S), nan);
    EXPECT_TRUE(std::isnan(read_float(record + R::speed)));  // neither limit holds: the target
    // The previous call left NaN in the speed, so it has to be set again before the limit is
    // tested on its own.
    write_float(record + R::speed, 1.0f);
    write_float(record + R::speed_rise, nan);
    translated::mission_kinds::approach_speed(rdram, mips::addr(S), 4.0f);
    EXPECT_EQ(read_float(record + R::speed), 4.0f);
}

// The engine sound's requests, as the effect set keeps them.
class EngineSound : public KindMotion {
protected:
    static constexpr std::uint32_t entry = CraftEffectSet::at(0);
    // Plays one frame from a state planted in full, so the rows of a table don't depend on each
    // other. The 0xEE mark replaces any mode requested earlier, and clearing stand_ins leaves only
    // this frame's requests to be listed.
    void frame(std::uint32_t current, float parameter, bool accelerating) {
        write_u8(entry + CraftEffectSet::current_mode, current);
        write_float(entry + CraftEffectSet::parameter, parameter);
        write_u8(entry + CraftEffectSet::requested_mode, 0xEE);
        stand_ins.clear();
        translated::mission_kinds::engine_sound_request(rdram, &ctx, accelerating);
    }
    std::vector<std::string> requests() const { return mode_requests(rdram); }
};

TEST_F(EngineSound, IdleWithAccelerateStartsItAndReleasedAtZeroEasesIt) {
    struct Frame {
        std::uint32_t current;
        float parameter;
        bool accelerating;
        std::vector<std::string> want;
    };
    // The third argument of a request appears as raw float bits, so 0x3F000000 is 0.5 and 0x0 is
    // 0.0.
    const Frame frames[] = {
        {0, 0.0f, true, {"request(0x0, 0x1, 0x0)"}},            // idle: start with 0.0
        {1, 0.0f, true, {}},                                    // running and held: nothing
        {1, 0.25f, false, {}},                                  // released, not yet run down
        {1, 1e-30f, false, {}},                                 // not exactly 0
        {1, 0.0f, false, {"request(0x0, 0x1, 0x3F000000)"}},    // run down to exactly 0: 0.5
        {1, -0.0f, false, {"request(0x0, 0x1, 0x3F000000)"}},   // -0 equals 0
        {0, 0.0f, false, {}},                                   // idle and released
        {2, 0.0f, false, {}},                                   // another mode
        {2, 0.0f, true, {}},
    };
    for (const Frame& f : frames) {
        frame(f.current, f.parameter, f.accelerating);
        const std::uint32_t asked = read_u8(entry + CraftEffectSet::requested_mode);
        EXPECT_EQ(requests(), f.want) << "mode " << f.current << " parameter " << f.parameter << " held " << f.accelerating;
        // The mark 0xEE was in this byte before the call, so reading 1 means that this frame's
        // request wrote it. Rows that expect no request skip the check.
        if (!f.want.empty()) { EXPECT_EQ(asked, 1u); }
    }
}

}  // namespace
