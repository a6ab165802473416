// The node motions of the actors' part pairs: the table's entries taken and
// dropped, the eased course from its beginning to its target with the entry
// freed, the kinds without a pair, a model lacking a part, the pair posed
// against GLM for each kind of translation, and the clearing at set-up.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "cutscene/cutscene.h"
#include "cutscene/tests/cutscene_fixture.h"
#include "records/assets.h"
#include "records/collision.h"
#include "records/math_records.h"
#include "records/model_mesh.h"

namespace {

using namespace cutscene_test;
using G = CutsceneAddresses;
using M = CutsceneNodeMotion;
using S = CutsceneActorState;
using T = ModelTreeNode;
using X = CutsceneEventData;

// Recorded targets are this much lower than the target passed in: a motion added with 30 is stored
// as 20. Tests that want a given final angle therefore add the offset to it first.
constexpr float angle_offset = 10.0f;

// The game's ease: a quadratic in, a quadratic out, meeting at the middle.
double eased(double s) { return s <= 0.5 ? 2.0 * s * s : 1.0 - 2.0 * (1.0 - s) * (1.0 - s); }

// A cutscene of three actors over one model instance whose parts 1 and 2
// are the pair, found by the names the overlay's data holds.
class NodeMotions : public CutsceneRdramTest {
protected:
    static constexpr std::uint32_t states = 0x80450000u, instance = 0x80460000u, model = 0x80461000u, names = 0x80462000u,
                                   index = 0x80463000u, tree = 0x80464000u;
    // Valid actor indexes are 0 to 2. The death test passes this very number as the first index
    // out of range.
    static constexpr std::uint32_t actors = 3;

    void SetUp() override {
        CutsceneRdramTest::SetUp();
        plant_fitted_rotations(rdram);
        // The ease reads its constants from game memory, so they must agree with eased() above,
        // whose two halves meet at a share of 0.5. Other values here would move the course away
        // from the expected angles.
        write_float(PathData::ease_clamp, 1.0f);
        write_float(PathData::ease_knee, 0.5f);
        write_float(PathData::ease_end, 1.0f);
        write_float(M::full_course, 1.0f);
        write_float(M::angle_offset, angle_offset);
        // These must spell the names that name_parts gives to parts 1 and 2, since the pair is
        // looked up by name and not by number.
        write_cstring(X::motion_part_names[0], "lid");
        write_cstring(X::motion_part_names[1], "hinge");
        write_u32(G::loaded_data, data);
        write_u16(data + CutsceneData::actor_count, actors);
        write_u16(data + CutsceneData::event_count, 0);
        write_u32(G::actor_states, states);
        // All three actors share one instance, so a motion of any of them writes the same part
        // matrices. Kind 2 is one of the kinds that have the pair.
        for (std::uint32_t k = 0; k < actors; ++k) {
            write_u8(state(k) + S::kind, 2);
            write_u32(state(k) + S::instance, instance);
        }
        write_u32(instance + ModelInstance::model, model);
        write_u32(model + ModelRecord::part_names, names);
        write_u32(model + ModelRecord::node_index, index);
        write_u16(index + NodeIndexBlock::part_count, 3);
        for (std::uint32_t p = 0; p < 3; ++p) write_u32(index + NodeIndexBlock::entry(p) + NodeIndexBlock::node, description(p));
        name_parts({"base", "lid", "hinge"});
        // With every entry free, the first add() of a test lands in entry 0, which is the entry
        // most tests then read.
        for (std::uint32_t i = 0; i < M::count; ++i) write_u8(M::at(i) + M::running, 0);
    }

    static std::uint32_t state(std::uint32_t k) { return states + S::size * k; }
    static std::uint32_t description(std::uint32_t p) { return tree + 0x100 * p; }
    static std::uint32_t part_matrix(std::uint32_t p) { return instance + ModelInstance::part(p) + ModelNode::matrix; }

    // Can be called again to replace the list. Each entry is zeroed before its name is written,
    // and the zero byte after the last one ends the list: with two names it falls on the start of
    // the third entry, so a part named there earlier is no longer found.
    void name_parts(const std::vector<std::string>& list) {
        for (std::uint32_t p = 0; p < list.size(); ++p) {
            const std::uint32_t e = names + PartNameEntry::size * p;
            for (std::uint32_t k = 0; k < PartNameEntry::size; ++k) write_u8(e + k, 0);
            write_cstring(e + PartNameEntry::name, list[p]);
            write_u8(e + PartNameEntry::part, static_cast<std::uint8_t>(p));
        }
        write_u8(names + PartNameEntry::size * static_cast<std::uint32_t>(list.size()), 0);
    }

    // The floats travel as their bit patterns because the arguments are integer words. The target
    // is given before the offset is taken off, and the motion goes to the first free entry.
    void add(std::uint32_t actor, float target, float begin, float end) {
        set_args({actor, std::bit_cast<std::uint32_t>(target), std::bit_cast<std::uint32_t>(begin), std::bit_cast<std::uint32_t>(end)});
        call(ovl2_func_8009FBB0);
    }
    // One frame at the progress: the angles the pair was posed with.
    std::vector<float> frame(float progress) {
        // Tracing covers only this one call, so the result holds one angle for each time the frame
        // reached the posing function. That counts calls, not matrices written: a model lacking a
        // part still yields an angle.
        translated::testing::CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        mips::set_fpr_s(&ctx, 12, progress);
        call(ovl2_func_8009B620);
        recorder.trace(false);
        std::vector<float> angles;
        // The angle is the fifth argument, so it is the first one on the stack; the direct posing
        // tests place it at sp + 16.
        for (const auto& c : recorder.named({"ovl2_func_8009FC28"})) angles.push_back(std::bit_cast<float>(c.stack[0]));
        return angles;
    }
    bool running(std::uint32_t i) const { return read_u8(M::at(i) + M::running) != 0; }
};

TEST_F(NodeMotions, AnAdditionTakesTheFirstFreeEntryAndTheSeventeenthIsDropped) {
    // Planted before the addition so that a reset of the field would show.
    write_float(M::at(0) + M::begin_angle, 7.0f);
    add(0x10001, 30.0f, 0.25f, 0.75f);
    EXPECT_TRUE(running(0));
    EXPECT_EQ(read_u16(M::at(0) + M::actor), 1u) << "the low 16 bits";
    EXPECT_EQ(read_float(M::at(0) + M::target), 30.0f - angle_offset);
    EXPECT_EQ(read_float(M::at(0) + M::begin), 0.25f);
    EXPECT_EQ(read_float(M::at(0) + M::end), 0.75f);
    // Kept as the game has it: the new motion starts from whatever angle the
    // entry's last use reached, here another motion's.
    EXPECT_EQ(read_float(M::at(0) + M::begin_angle), 7.0f);

    // Entry 0 is freed while entry 1 is taken, so a search that carried on after the last used
    // entry would pick entry 2 and fail here.
    write_u8(M::at(0) + M::running, 0);
    write_u8(M::at(1) + M::running, 1);
    add(2, 40.0f, 0.0f, 1.0f);
    EXPECT_EQ(read_u16(M::at(0) + M::actor), 2u) << "a freed entry is taken again first";
    // Entries 0 and 1 are already taken, so these additions fill exactly the rest of the table.
    for (std::uint32_t i = 2; i < M::count; ++i) add(0, static_cast<float>(i), 0.0f, 1.0f);
    for (std::uint32_t i = 0; i < M::count; ++i) EXPECT_TRUE(running(i)) << i;
    // The whole table is compared, so a full table that overwrote any entry, not just the last,
    // would be noticed.
    const Bytes before = read_bytes(M::table, M::size * M::count);
    add(1, 99.0f, 0.0f, 1.0f);
    EXPECT_EQ(read_bytes(M::table, M::size * M::count), before) << "the seventeenth is not recorded";
}

TEST_F(NodeMotions, TheCourseEasesFromItsBeginningToItsTargetAndFreesTheEntry) {
    write_float(M::at(0) + M::begin_angle, 5.0f);
    add(1, 45.0f + angle_offset, 2.0f, 6.0f);
    // The share is (progress - 2) / 4, held between 0 and 1. At progress 3 it is 0.25, which eases
    // to 0.125 and gives 5 + 40 * 0.125 = 10 degrees. At 6.0 the target is reached but the entry
    // still runs; only a progress past the end frees it.
    const struct {
        float progress;
        double share;
        bool runs;
    } cases[] = {{1.0f, 0.0, true}, {2.0f, 0.0, true}, {3.0f, 0.25, true}, {4.0f, 0.5, true}, {5.5f, 0.875, true},
                 {6.0f, 1.0, true}, {6.5f, 1.0, false}};
    // The rows depend on their order, since they all advance the same entry. Each one is measured
    // from 5, which also shows that the beginning angle is not overwritten in mid-course.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progress);
        const std::vector<float> angles = frame(c.progress);
        ASSERT_EQ(angles.size(), 1u);
        // The frame that frees the entry still poses the pair once, exactly at the target.
        const double want = c.runs ? 5.0 + (45.0 - 5.0) * eased(c.share) : 45.0;
        EXPECT_NEAR(angles[0], want, 1e-5);
        EXPECT_EQ(running(0), c.runs);
    }
    EXPECT_EQ(read_float(M::at(0) + M::begin_angle), 45.0f) << "the target is the entry's next beginning";
    EXPECT_TRUE(frame(7.0f).empty()) << "a free entry poses nothing";
}

TEST_F(NodeMotions, AMotionThatTakesNoProgressStandsAtItsTargetAtOnce) {
    // Beginning and end are equal, so dividing by the length would give 0 / 0 at progress 3 and -2
    // / 0 at progress 1. The motion must finish at once in both cases, even when the progress lies
    // before its beginning.
    add(0, 30.0f + angle_offset, 3.0f, 3.0f);
    for (const float progress : {3.0f, 1.0f}) {
        // The first pass frees the entry, so it is set running again by hand with its target and
        // times unchanged.
        write_u8(M::at(0) + M::running, 1);
        SCOPED_TRACE(progress);
        const std::vector<float> angles = frame(progress);
        ASSERT_EQ(angles.size(), 1u);
        EXPECT_EQ(angles[0], 30.0f);
        EXPECT_FALSE(running(0));
        // A NaN or infinity from a zero length would spread through the sine and cosine into the
        // matrix.
        for (int k = 0; k < 12; ++k) EXPECT_TRUE(std::isfinite(read_float(part_matrix(1) + mtx43::element(k)))) << k;
    }
}

TEST_F(NodeMotions, AKindWithoutThePairLosesItsMotionInTheFirstFrame) {
    // 1, 3, 14 and 17 are the direct neighbours of the kinds that have the pair: 2, 15 and 16.
    // Progress 1 lies well inside the course from 0 to 10, so the entry is not freed for having
    // ended.
    for (const std::uint32_t kind : {0u, 1u, 3u, 14u, 17u, 255u}) {
        SCOPED_TRACE(kind);
        write_u8(state(2) + S::kind, static_cast<std::uint8_t>(kind));
        add(2, 20.0f, 0.0f, 10.0f);
        EXPECT_TRUE(frame(1.0f).empty());
        EXPECT_FALSE(running(0));
    }
    for (const std::uint32_t kind : {2u, 15u, 16u}) {
        SCOPED_TRACE(kind);
        write_u8(state(2) + S::kind, static_cast<std::uint8_t>(kind));
        add(2, 20.0f, 0.0f, 10.0f);
        EXPECT_EQ(frame(1.0f).size(), 1u);
        EXPECT_TRUE(running(0));
        // Left running, this entry would push the next addition into entry 1, and the next frame
        // would pose two motions instead of one.
        write_u8(M::at(0) + M::running, 0);
    }
}

TEST_F(NodeMotions, AModelLackingAPartStaysUnposedWhileTheMotionRunsItsCourse) {
    name_parts({"base", "lid"});
    // A recognisable fill, written before the snapshot, so that even an identity matrix written to
    // either part would show.
    for (std::uint32_t p = 1; p < 3; ++p)
        for (int k = 0; k < 12; ++k) write_float(part_matrix(p) + mtx43::element(k), 42.0f);
    const Bytes before = read_bytes(instance, ModelInstance::part(3));
    add(0, 20.0f, 0.0f, 2.0f);
    for (const float progress : {0.5f, 1.5f}) {
        // The posing function is still called, but with one of the two nodes missing it leaves the
        // other alone as well.
        EXPECT_EQ(frame(progress).size(), 1u);
        EXPECT_TRUE(running(0));
    }
    EXPECT_EQ(frame(2.5f).size(), 1u);
    EXPECT_FALSE(running(0)) << "freed past its end all the same";
    EXPECT_EQ(read_bytes(instance, ModelInstance::part(3)), before) << "neither part posed";
}

// The pair's matrices for each way of placing a part: pivot, offset, both,
// neither, with and without the rest scale and rotation, against GLM.
TEST_F(NodeMotions, ThePairIsPosedAsGlmComposesItForEachTranslation) {
    const glm::dvec3 pivot(0.5, -1.25, 2.0), scale(1.5, 0.75, 2.0), offset(-3.0, 4.5, 0.25);
    // GLM's constructor takes w first. The quaternion is normalised because mat4_cast yields a
    // pure rotation only for unit length.
    const glm::dquat q = glm::normalize(glm::dquat(0.8, 0.2, -0.4, 0.3));
    const double angle = 35.0;
    // Bits 1 and 8 go through their four combinations twice, first with bits 2 and 4 clear and
    // then with both set.
    for (const std::uint32_t flags : {0u, 1u, 8u, 9u, 6u, 7u, 14u, 15u}) {
        SCOPED_TRACE(flags);
        // Every field is filled whatever the flags say, so using one whose flag is clear would
        // change the matrix and fail.
        for (std::uint32_t p = 1; p < 3; ++p) {
            const std::uint32_t d = description(p);
            write_u32(d + T::transform_flags, flags);
            for (int i = 0; i < 3; ++i) {
                write_float(d + T::pivot + 4 * i, static_cast<float>(pivot[i]));
                write_float(d + T::scale + 4 * i, static_cast<float>(scale[i]));
                write_float(d + T::translation + 4 * i, static_cast<float>(offset[i]));
            }
            write_float(d + T::rotation + quat::w, static_cast<float>(q.w));
            write_float(d + T::rotation + quat::x, static_cast<float>(q.x));
            write_float(d + T::rotation + quat::y, static_cast<float>(q.y));
            write_float(d + T::rotation + quat::z, static_cast<float>(q.z));
        }
        // The first four arguments go in registers; the fifth is read from the stack at sp + 16.
        write_u32(ctx.r[mips::sp] + 16, std::bit_cast<std::uint32_t>(static_cast<float>(angle)));
        set_args({instance + ModelInstance::part(1), instance + ModelInstance::part(2), description(1), description(2)});
        call(ovl2_func_8009FC28);
        for (std::uint32_t p = 1; p < 3; ++p) {
            SCOPED_TRACE(p);
            // The two parts turn by opposite angles about z, like a mirrored pair: +35 degrees for
            // part 1 and -35 for part 2.
            const double turn = (p == 1 ? angle : -angle) * M_PI / 180.0;
            glm::dmat4 m(1.0);
            // Each step multiplies from the left, so the steps apply to a point in the order
            // written: pivot to the origin, scale, rest rotation, turn, then the move.
            if (flags & T::has_pivot) m = glm::translate(glm::dmat4(1.0), -pivot) * m;
            if (flags & T::has_scale) m = glm::scale(glm::dmat4(1.0), scale) * m;
            if (flags & T::has_rotation) m = glm::mat4_cast(q) * m;
            m = glm::rotate(glm::dmat4(1.0), turn, glm::dvec3(0, 0, 1)) * m;
            glm::dvec3 move(0.0);
            // Adding the pivot back keeps that point in place while the part turns. With both
            // pivot and offset the final move is their sum, (-2.5, 3.25, 2.25).
            if (flags & T::has_pivot) move += pivot;
            if (flags & T::has_translation) move += offset;
            m = glm::translate(glm::dmat4(1.0), move) * m;
            for (int r = 0; r < 3; ++r) {
                // GLM indexes by column first, hence m[c][r] against the game's row and column.
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(read_float(part_matrix(p) + mtx43::rotation(r, c)), m[c][r], 1e-5) << r << ", " << c;
                EXPECT_NEAR(read_float(part_matrix(p) + mtx43::translation(r)), m[3][r], 1e-5) << "translation " << r;
            }
        }
    }
}

TEST_F(NodeMotions, WithoutEitherNodeNothingIsPosed) {
    const Bytes before = read_bytes(instance, ModelInstance::part(3));
    // One node is null in each pass, and the node that is present must stay untouched too.
    for (const auto& nodes : {std::pair{0u, instance + ModelInstance::part(2)}, std::pair{instance + ModelInstance::part(1), 0u}}) {
        write_u32(ctx.r[mips::sp] + 16, std::bit_cast<std::uint32_t>(30.0f));
        set_args({nodes.first, nodes.second, description(1), description(2)});
        call(ovl2_func_8009FC28);
        EXPECT_EQ(read_bytes(instance, ModelInstance::part(3)), before);
    }
}

TEST_F(NodeMotions, ClearingFreesEveryEntryAndRunsTheSetUpPass) {
    for (std::uint32_t i = 0; i < M::count; ++i) {
        write_u8(M::at(i) + M::running, 1);
        // Clearing also zeroes the beginning angle, unlike the end of a course, which leaves the
        // target there. The first motion after set-up thus starts from 0.
        write_float(M::at(i) + M::begin_angle, 3.0f);
    }
    translated::testing::CallRecorder recorder(rdram, ctx);
    recorder.trace(true);
    call(ovl2_func_8009FB5C);
    recorder.trace(false);
    for (std::uint32_t i = 0; i < M::count; ++i) {
        EXPECT_FALSE(running(i)) << i;
        EXPECT_EQ(read_float(M::at(i) + M::begin_angle), 0.0f) << i;
    }
    EXPECT_EQ(recorder.named({"ovl2_func_8009B4BC"}).size(), 1u);
}

using NodeMotionsDeathTest = NodeMotions;

TEST_F(NodeMotionsDeathTest, AMotionOfAnActorBeyondTheCountStops) {
    // The addition itself accepts index 3; the check comes only when a frame reads the entry.
    add(actors, 20.0f, 0.0f, 1.0f);
    // The block runs in a child process, and the pattern is matched against its stderr, which is
    // why stdout is redirected there first.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            frame(0.5f);
        },
        ::testing::ExitedWithCode(1), "ovl2_func_8009B620: node motion of an actor beyond the count: 0x00000003");
}

}  // namespace
