// The overlay's small routines: the sequence table's bank look-up, the
// byte compare, the named point groups, the extra model's placement against
// GLM, and, over the real file system, assets and heap, the extra model's
// loading and the clean-up steps with their order.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "aesk_testing/translated/block_pool.h"
#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/math_game_data.h"
#include "aesk_testing/translated/task_fixture.h"
#include "cutscene/tests/cutscene_fixture.h"
#include "main_menu/tests/float_distance.h"
#include "records/assets.h"
#include "records/boot_config.h"
#include "records/camera.h"
#include "records/game_tasks.h"
#include "records/math_constants.h"
#include "records/math_records.h"
#include "records/menu_text.h"
#include "speech/speech.h"
#include "tasks/tasks.h"

namespace {

using namespace cutscene_test;
using G = CutsceneAddresses;
using Q = CutsceneSequenceEntry;

// The plain fixture for routines that need nothing but memory. It adds nothing to its base; the
// fixtures for the point groups and for the placement extend it with their own planted records.
class SmallRoutines : public CutsceneRdramTest {};

TEST_F(SmallRoutines, TheBankLookUpTakesTheFirstEntryOfASequenceAndAnswersFFFFForNone) {
    // Entry 40 and entry 70 both hold sequence 340; 50 and 51 hold 9.
    write_u16(Q::at(70) + Q::sequence, 340);
    // Entry k is planted with sequence 300 + k, as the look-ups of 300, 340 and 393 below show, so
    // 340 and 9 are made double by hand. The first holder must win each time: entry 40 over 70,
    // and 50 over 51.
    write_u16(Q::at(50) + Q::sequence, 9);
    write_u16(Q::at(51) + Q::sequence, 9);
    // Entry 51 gets a bank of its own, so a search that ran on to the last holder of 9 would
    // answer 77 and be told from one that stops at entry 50.
    write_u16(Q::at(51) + Q::bank, 77);
    EXPECT_EQ(run(ovl2_func_800A001C, {340}), default_bank(40));
    EXPECT_EQ(run(ovl2_func_800A001C, {9}), default_bank(50));
    // 0x10000 | 300 is 0x1012C. Only the low half, 0x012C or 300, may be compared, and entry 0
    // holds it.
    EXPECT_EQ(run(ovl2_func_800A001C, {0x10000u | 300}), default_bank(0)) << "the id's low 16 bits";
    EXPECT_EQ(run(ovl2_func_800A001C, {393}), default_bank(93)) << "the last entry";
    // 299 and 394 are the neighbours just outside the planted range of 300 to 393, so a search
    // running one entry too far at either end has a chance to show. The answer for none is 0xFFFF,
    // not a negative word.
    for (std::uint32_t missing : {0u, 299u, 394u, 0xFFFFu}) EXPECT_EQ(run(ovl2_func_800A001C, {missing}), 0xFFFFu) << missing;
}

TEST_F(SmallRoutines, TheCompareTellsAnyDifferenceInTheCountAndNothingPastIt) {
    const std::uint32_t a = 0x80500000u, b = 0x80500100u;
    write_cstring(a, "abcdefgh");
    write_cstring(b, "abcdefgX");
    EXPECT_EQ(run(ovl2_func_800A026C, {a, b, 0}), 0u) << "a count of 0";
    // Both addresses lie below 0x80000000, where no game memory is mapped, so the count has to be
    // tested before the first byte is read.
    EXPECT_EQ(run(ovl2_func_800A026C, {0, 0x7FFFFFFFu, 0}), 0u) << "a count of 0 reads nothing";
    EXPECT_EQ(run(ovl2_func_800A026C, {a, b, 7}), 0u);
    // The strings differ at offset 7 only, h against X. A count of 7 ends just before it and a
    // count of 8 takes it in. The answer is a plain 1 and carries no order of the two bytes.
    EXPECT_EQ(run(ovl2_func_800A026C, {a, b, 8}), 1u);
    EXPECT_EQ(run(ovl2_func_800A026C, {a + 1, b, 2}), 1u);
    // Two zeroed runs of the largest count, then one differing in its last byte.
    const std::uint32_t c = 0x80540000u, d = 0x80560000u;
    // The two runs start 0x20000 bytes apart, more than the 0xFFFF compared, so they cannot
    // overlap and the write into d leaves c alone.
    EXPECT_EQ(run(ovl2_func_800A026C, {c, d, 0xFFFF}), 0u) << "the largest count";
    // A count of 0xFFFF covers offsets 0 to 0xFFFE, so this is the last byte compared. A count of
    // 0xFFFE ends at offset 0xFFFD and must still find the runs equal.
    write_u8(d + 0xFFFE, 1);
    EXPECT_EQ(run(ovl2_func_800A026C, {c, d, 0xFFFF}), 1u) << "the last byte of the largest count";
    EXPECT_EQ(run(ovl2_func_800A026C, {c, d, 0xFFFE}), 0u) << "and not one before it";
}

// A model instance whose data holds a list of named point groups.
class PointGroups : public SmallRoutines {
protected:
    // The instance points to the model and the model to the group list; the asked name lies apart
    // from them. The list has 0x1000 bytes before it would run into the name, so a longer planted
    // list needs other addresses.
    static constexpr std::uint32_t instance = 0x80500000u, model = 0x80501000u, groups = 0x80502000u, name = 0x80503000u;
    struct Group {
        std::string name;
        std::uint8_t count;
        std::uint8_t part = 0;
    };
    // Writes the groups back to back in the order given, since the order decides which of two
    // groups with one name is found. The links from instance to model to list are written anew on
    // each call.
    void plant(const std::vector<Group>& list, bool closed = true) {
        write_u32(instance, model);
        write_u32(model + ModelRecord::named_points, groups);
        std::uint32_t at = groups;
        for (const Group& g : list) {
            // The head of the entry is cleared up to its variants first, so the bytes behind a
            // short name are zero whatever lay there before.
            for (std::uint32_t k = 0; k < NamedPointEntry::variants; ++k) write_u8(at + k, 0);
            write_cstring(at, g.name);
            write_u8(at + NamedPointEntry::part, g.part);
            write_u8(at + NamedPointEntry::count, g.count);
            // An entry's length depends on its count, so the routine can reach a later group only
            // by working out the same size for each group before it.
            at += NamedPointEntry::size(g.count);
        }
        // A zero byte where the next name would begin closes the list; without it the search would
        // go on into whatever bytes follow.
        if (closed) write_u8(at, 0);
    }
    // Writes the asked name afresh and returns the routine's answer. The index travels as a 32-bit
    // word, so -1 arrives as 0xFFFFFFFF and the routine's own compare decides how it is read.
    std::uint32_t has(const std::string& group, std::int32_t index) {
        write_cstring(name, group);
        return run(ovl2_func_800A02B0, {instance, name, static_cast<std::uint32_t>(index)});
    }
};

TEST_F(PointGroups, AGroupHasTheIndexesBelowItsCount) {
    // The two groups named gun have counts 2 and 9. Index 2 is below 9 but not below 2, so the
    // answer 0 for it proves that the search does not go on to the second.
    plant({{"gun", 2}, {"eye", 0}, {"tail_a", 3}, {"gun", 9}});
    EXPECT_EQ(has("gun", 0), 1u);
    EXPECT_EQ(has("gun", 1), 1u);
    EXPECT_EQ(has("gun", 2), 0u) << "the index equal to the count; the first group decides";
    // Read as signed, -1 is below the count of 2 and the answer is 1; an unsigned compare would
    // take it for 0xFFFFFFFF and answer 0.
    EXPECT_EQ(has("gun", -1), 1u) << "the index is signed";
    EXPECT_EQ(has("eye", 0), 0u);
    EXPECT_EQ(has("tail_a", 2), 1u) << "found past the groups before it";
    EXPECT_EQ(has("tail_a", 3), 0u);
    // One name here is the beginning of a planted one, the next (guns) goes on past a planted one.
    // Both must fail, so the compare has to take in the closing zero.
    EXPECT_EQ(has("tail", 0), 0u) << "a name is matched through its zero";
    EXPECT_EQ(has("guns", 0), 0u);
    EXPECT_EQ(has("none", 0), 0u) << "past the last group";
    // The empty name equals the list's closing byte, yet that byte must count as the end and not
    // as a group found.
    EXPECT_EQ(has("", 0), 0u) << "the empty name ends the list";
}

TEST_F(SmallRoutines, TheEmptyStepTouchesNoByte) {
    // A word that is not zero at the address handed over, so that a routine clearing its
    // argument's target would show in the compare.
    write_u32(0x80400000u, 0x11223344u);
    // The snapshot covers 0x80000000 up to, but not including, 0x807F0000; a write above that
    // range would go unseen.
    const Bytes before = read_bytes(0x80000000u, 0x7F0000);
    run(ovl2_func_8009FB10, {0x80400000u});
    EXPECT_EQ(read_bytes(0x80000000u, 0x7F0000), before);
}

TEST_F(PointGroups, AnEmptyListHasNoGroup) {
    // Only the closing zero is written, at the very start of the list, so the search has to end
    // before it compares an entry.
    plant({});
    EXPECT_EQ(has("gun", 0), 0u);
}

// The extra model's matrix after the placement, against GLM composing the
// same steps: the scale, the two sways, the offset, the orientation and the
// position.
class ExtraModelPlacement : public SmallRoutines {
protected:
    static constexpr std::uint32_t instance = 0x80500000u, position = 0x80501000u, rotation = 0x80501100u;
    // The base's set-up comes first, then the rotation data and the four constants the placement
    // reads are laid into its memory.
    void SetUp() override {
        SmallRoutines::SetUp();
        plant_fitted_rotations(rdram);
        write_float(G::extra_scale, scale);
        write_float(G::extra_sway_rate, rate);
        write_float(G::extra_sway_z, sway_z);
        write_float(G::extra_sway_x, sway_x);
    }
    // The rate goes into the sway about z alone; the sway about x runs at a fixed 2t. Both sways
    // are amplitudes in degrees. The scale of 0.5 is also what the error bound below is taken
    // from.
    static constexpr float scale = 0.5f, rate = 0.8f, sway_z = 6.0f, sway_x = 4.0f;
};

TEST_F(ExtraModelPlacement, HangsTheModelBeforeTheViewerWithinTwoFloatStepsOfGlm) {
    // The quaternion is normalized so that its matrix is a pure rotation and leaves the scale
    // alone. GLM's constructor takes w first, which is why the game's record is filled field by
    // field further down.
    const glm::quat q = glm::normalize(glm::quat(0.9f, 0.1f, -0.3f, 0.2f));
    const glm::vec3 p(10.5f, -3.25f, 7.0f);
    for (const float t : {0.0f, 1.7f, 12.25f, 100.5f}) {
        SCOPED_TRACE(t);
        write_u32(G::extra_model, instance);
        write_float(G::elapsed_time, t);
        // All twelve elements start at 99, far from any expected value, so an element the routine
        // leaves out cannot pass.
        for (int k = 0; k < 12; ++k) write_float(instance + extra_model_matrix + mtx43::element(k), 99.0f);
        for (int k = 0; k < 3; ++k) write_float(position + 4 * k, p[k]);
        write_float(rotation + quat::w, q.w);
        write_float(rotation + quat::x, q.x);
        write_float(rotation + quat::y, q.y);
        write_float(rotation + quat::z, q.z);
        run(ovl2_func_800A0144, {position, rotation});

        // Each step multiplies on the left, so the orientation turns the
        // offset with the model; the game's matrix is held by rows. The
        // reference is composed in double and each element held to two
        // float steps of the model's scale, the largest element: small ones
        // come of cancelling products.
        const double radians = M_PI / 180.0;
        // At t = 1.7 the sway about z is 6 sin(1.36), about 5.87 degrees, and the one about x is 4
        // sin(3.4), about -1.02 degrees. At t = 0 both vanish and the scale and the orientation
        // are left.
        const double about_z = sway_z * std::sin(double{t * rate}) * radians, about_x = sway_x * std::sin(2.0 * t) * radians;
        glm::dmat3 m(scale);
        m = glm::dmat3(glm::rotate(glm::dmat4(1.0), about_z, glm::dvec3(0, 0, 1))) * m;
        m = glm::dmat3(glm::rotate(glm::dmat4(1.0), about_x, glm::dvec3(1, 0, 0))) * m;
        const glm::dmat3 turn = glm::mat3_cast(glm::dquat(q.w, q.x, q.y, q.z));
        m = turn * m;
        // The offset is turned by the orientation only. Neither the scale nor the sways touch it,
        // so the model sways about its own origin while that origin keeps its place before the
        // viewer.
        const glm::dvec3 translation = turn * glm::dvec3(0.0, double{extra_model_offset_y}, double{extra_model_offset_z}) +
                                       glm::dvec3(p);
        // One float step above 0.5 is 2 to the power -24, about 6e-8, so each element may be off
        // by about 1.2e-7 at most, however small it is itself.
        const double step = std::nextafter(scale, 1.0f) - scale;
        for (int k = 0; k < 9; ++k) {
            // GLM indexes the column first. Element 5 of the game's matrix, row 1 and column 2, is
            // therefore m[2][1].
            const double got = read_float(instance + extra_model_matrix + mtx43::element(k)), want = m[k % 3][k / 3];
            EXPECT_LE(std::fabs(got - want), 2.0 * step) << "element " << k << ": " << got << " against " << want;
        }
        for (int k = 0; k < 3; ++k) {
            const float got = read_float(instance + extra_model_matrix + mtx43::translation(k));
            // The translation is held to steps of its own size, not of the scale's, after the
            // reference is rounded to float.
            EXPECT_LE(main_menu_test::ulps(got, static_cast<float>(translation[k])), 2.0f)
                << "translation " << k << ": " << got << " against " << translation[k];
        }
    }
}

TEST_F(ExtraModelPlacement, WithoutTheModelNothingIsTouched) {
    for (int k = 0; k < 12; ++k) write_float(instance + extra_model_matrix + mtx43::element(k), 99.0f);
    // The pointer is cleared before the snapshot is taken, so that any difference afterwards is
    // the routine's own doing.
    write_u32(G::extra_model, 0);
    const Bytes before = read_bytes(0x80000000u, 0x7F0000);
    run(ovl2_func_800A0144, {position, rotation});
    EXPECT_EQ(read_bytes(0x80000000u, 0x7F0000), before);
}

// Over the real file system, assets and heap.
class CleanUp : public CutsceneTest {
protected:
    static constexpr std::uint32_t block_pool = 0x80700000u, font_at = 0x80534000u;
    // The tests here run single steps and play no cutscene, so they add no files of one.
    std::vector<system_test::FixtureFile> cutscene_files() override { return {}; }
    void SetUp() override {
        CutsceneTest::SetUp();
        // The extra model: the asset writer's pair and its model "cab".
        write_cstring(G::extra_asset_name, "ships/abc");
        write_cstring(G::extra_model_name, "cab");
    }
};

TEST_F(CleanUp, OnlyCutscenesFourAfterAndSevenBeforeTheirMissionGetTheExtraModel) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> with;
    std::vector<translated::testing::RecordedCall> loads;
    run_with_files([&] {
        // The model's display lists are built when it is loaded.
        translated::testing::thread_block_pool(rdram, &ctx, block_pool, 400);
        translated::testing::CallRecorder recorder(rdram, ctx);
        for (std::uint32_t id = 0; id < 21; ++id) {
            for (std::uint32_t mode = 0; mode < 4; ++mode) {
                // Planted as a marker: the routine has to write 0 itself for the pairs without a
                // model, or each of them would be counted as having one.
                write_u32(G::extra_model, 0xDEADBEEFu);
                recorder.calls.clear();
                recorder.trace(true);
                // Bits above the low byte are set in both arguments and must be ignored: 0xF04 has
                // to act as cutscene 4, and 0xF01 as mode 1.
                call_v0(ovl2_func_800A00CC, {0xF00u | id, 0xF00u | mode});
                recorder.trace(false);
                const std::uint32_t model = read_u32(G::extra_model);
                if (model != 0) with.emplace_back(id, mode);
                for (const auto& c : recorder.named({"func_8004DCEC", "func_8004E714"})) loads.push_back(c);
            }
        }
    });
    // Of the 84 pairs tried, these two alone may leave a model, and the compare also fixes the
    // order in which the loop met them.
    EXPECT_EQ(with, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{4, 1}, {7, 0}}));
    ASSERT_EQ(loads.size(), 4u);
    // The loads come in twos, one for each pair found: the asset first, then the model by its
    // name.
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(loads[2 * k].name, "func_8004DCEC");
        EXPECT_EQ(loads[2 * k].text_a0, "ships/abc");
        EXPECT_EQ(loads[2 * k].a[1], 0u);
        EXPECT_EQ(loads[2 * k].a[2], 1u);
        EXPECT_EQ(loads[2 * k].a[3], 0x10000u);
        EXPECT_EQ(loads[2 * k + 1].name, "func_8004E714");
        EXPECT_EQ(loads[2 * k + 1].text_a0, "cab");
    }
}

// Reduces recorded calls to their names in order, so that a single compare checks which calls were
// made, how many and in what sequence.
std::vector<std::string> names_of(const std::vector<translated::testing::RecordedCall>& calls) {
    std::vector<std::string> out;
    for (const auto& c : calls) out.push_back(c.name);
    return out;
}

TEST_F(CleanUp, TheEndReleasesTheTextsClosesTheArchiveAndPutsTheDisplayRecordBack) {
    std::vector<translated::testing::RecordedCall> calls;
    std::uint32_t archive = 0;
    Bytes saved;
    run_with_files([&] {
        // The archive's word is read before the end runs, so the check on the closing call does
        // not depend on what the end does to it.
        archive = read_u32(game_mission_file);
        // The two areas get different bytes, so the direction of the copy shows: byte 0 of the
        // record is 0x00 and has to become 0xA0.
        for (std::uint32_t k = 0; k < G::display_size; ++k) {
            write_u8(G::display_save + k, static_cast<std::uint8_t>(0xA0 + k));
            write_u8(BootConfig::address + k, static_cast<std::uint8_t>(k));
        }
        // This word lies right behind the display record, so a copy running past display_size
        // would overwrite it.
        write_u32(current_overlay, cutscene_overlay);
        saved = read_bytes(G::display_save, G::display_size);
        calls = own_calls("ovl2_func_8009FB18", 24, [&] { call_v0(ovl2_func_8009FB18, {}); });
    });
    // An assertion and not an expectation, because the lines after it index the second and third
    // call.
    ASSERT_EQ(names_of(calls), (std::vector<std::string>{"func_8004D0D4", "func_800050C4", "func_80013944"}));
    EXPECT_EQ(calls[1].a[0], archive);
    EXPECT_EQ(calls[2].a[0], BootConfig::address);
    EXPECT_EQ(calls[2].a[1], G::display_save);
    EXPECT_EQ(calls[2].a[2], G::display_size);
    EXPECT_EQ(read_bytes(BootConfig::address, G::display_size), saved);
    EXPECT_EQ(read_u32(current_overlay), cutscene_overlay) << "the word after the record is no part of it";
}

TEST_F(CleanUp, TheReleaseFreesTheSoundDataTheResourcesAndTheSceneInThatOrder) {
    std::vector<translated::testing::RecordedCall> calls;
    run_with_files([&] {
        // The speech player as the cutscene's set-up leaves it, and the
        // message box's font (font 0) in its record.
        call_v0(func_8008FB70, {});
        write_u32(MenuElementTable::at(0), font_at);
        // The set-up has to be done before this point, and only the calls made by the release
        // itself are kept.
        calls = own_calls("ovl2_func_800A0240", 24, [&] { call_v0(ovl2_func_800A0240, {}); });
    });
    EXPECT_EQ(names_of(calls), (std::vector<std::string>{"func_8005C334", "func_8004DB40", "func_8003CA98"}));
}

}  // namespace

namespace {

// The end of a list's children, on real tasks of the task system.
class ListChildren : public translated::testing::TaskTest {
protected:
    static constexpr std::uint32_t list = 5;
    // Tasks a, b, c in one list whose head is list 5's word, and d in none.
    void plant_list() {
        // The task system must be running before a task can be created. The first list call is
        // given 0 for the head and returns the new one with a in it; b and c then join that head.
        start_tasks();
        // Task d is created with the same 3 as a, so nothing but its absence from the list sets it
        // apart.
        a = create(3), b = create(4), c = create(2), d = create(3);
        head = call_v0(func_80037558, {0, a});
        call_v0(func_80035A54, {head, record_of(b)});
        call_v0(func_80035A54, {head, record_of(c)});
        write_u16(ObjectListHeads::at(list), static_cast<std::uint16_t>(head));
    }
    // The tasks that were sent the end message, in order of delivery. Repeats are kept, so a child
    // ended twice would make the compare fail.
    std::vector<std::uint32_t> ended() const {
        std::vector<std::uint32_t> out;
        for (const Delivery& e : deliveries)
            if (e.message == task_msg_end) out.push_back(e.task);
        return out;
    }
    std::uint32_t a = 0, b = 0, c = 0, d = 0, head = 0;
};

TEST_F(ListChildren, EndsEveryChildOfTheListsTaskAndNoOther) {
    plant_list();
    // Drops the messages the creation itself delivered, so that only those of the call under test
    // are counted.
    deliveries.clear();
    call_v0(ovl2_func_800A006C, {list});
    std::vector<std::uint32_t> gone = ended();
    // Both sides are sorted, since the test asks which children end and not in what order.
    std::sort(gone.begin(), gone.end());
    std::vector<std::uint32_t> want = {a, b, c};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(gone, want);
    EXPECT_EQ(call_v0(func_80036FF8, {head, 0}) & 0xFFFF, none) << "the list is empty";
    EXPECT_NE(record_of(d), 0u) << "the task outside the list lives on";
    deliveries.clear();
    // The list's word still holds the old head, so this call meets a head without children and
    // must return without a message.
    call_v0(ovl2_func_800A006C, {list});
    EXPECT_TRUE(ended().empty()) << "an empty list ends nothing";
}

using ListChildrenDeathTest = ListChildren;

// A child that runs the end of its own list is busy: its end only marks it,
// and it stays the list's first child round after round.
TEST_F(ListChildrenDeathTest, AChildThatSurvivesItsEndStopsTheLoopAtTheTaskCount) {
    plant_list();
    // The step message makes the child call the end of its own list from inside its own handler.
    // While that handler runs the child cannot be taken away, so the loop finds it first again
    // each time and only its count can stop it.
    on_message = [this](std::uint32_t, std::uint32_t message, std::uint32_t) {
        if (message == task_msg_step) call_v0(ovl2_func_800A006C, {list});
        return 1u;
    };
    // The statement runs in a process of its own, so the exit does not take the other tests with
    // it. The text is matched against standard error, which is why standard output is sent there
    // first.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            send(a, task_msg_step);
        },
        ::testing::ExitedWithCode(1), "ovl2_func_800A006C: a child task survives its end");
}

}  // namespace
