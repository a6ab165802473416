// The launch of a projectile through the engine's spawner with its target
// report, the view test of a sphere, and the name lists walked by index and
// picked at random (against the cross compiler's remainder under qemu).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "aesk_testing/mips_reference.h"
#include "math/math.h"
#include "mission_objects/tests/fighting_fixture.h"
#include "mission_objects/tests/mips/fighting_reference_cases.h"
#include "records/shots.h"

namespace {

using namespace mission_objects_testing;
using W = WeaponRecord;

// Calls the game's launch, view-test and name-list routines on planted memory and compares what
// they return, write and pass on. The Services fixture hooks the entry of each routine, so one
// call from a test fills entries, sent_to and reports with what the inner routines received, and
// the test reads them afterwards. The launch cases add a power table for the spawner, and the list
// cases share one list and one output buffer in scratch memory. Random picks are checked against
// both the Python model's draw and the reference remainder.
constexpr std::uint32_t list = MissionTest::scratch_start + 0x2000;
// The list has the 0x400 bytes up to here. The fighting fixture's bodies lie below the list: 41 of
// them, 0x40 apart from 0x1000, end at 0x1A40.
constexpr std::uint32_t buffer = MissionTest::scratch_start + 0x2400;
constexpr std::uint32_t point = MissionTest::scratch_start + 0x2800;

// A routine's arguments as it starts, seen through the trace hook on the
// context every routine of the test runs on.
struct Entry {
    std::string name;
    std::uint32_t a[4];
    std::uint32_t stack[3];
};

class Services : public FightTest {
protected:
    // The hook goes in after the base set-up, so the game calls made there are not recorded.
    void SetUp() override {
        FightTest::SetUp();
        if (HasFatalFailure()) return;
        // Set before the hook is installed, because on_routine follows this pointer without a
        // check.
        active = this;
        vantor::install_function_trace_hook(on_routine);
        vantor::function_trace_mode = 1;
    }
    void TearDown() override {
        // Tracing stops before active is cleared, and before the base tear-down, which still calls
        // game routines.
        vantor::function_trace_mode = 0;
        vantor::install_function_trace_hook(nullptr);
        active = nullptr;
        on_message = nullptr;
        FightTest::TearDown();
    }
    static void on_routine(const char* name) {
        Services& t = *active;
        for (const char* watched : {"func_80055C10", "func_8001780C"}) {
            if (std::strcmp(name, watched) != 0) continue;
            Entry e{name, {}, {}};
            for (int i = 0; i < 4; ++i) e.a[i] = mips::lo32(t.ctx.r[mips::a0 + i]);
            // Under the o32 calling convention the caller leaves 16 bytes for a0 to a3, so the
            // fifth argument is at sp + 16 and the next two at 20 and 24. This holds only at
            // entry, before the routine moves sp.
            for (int i = 0; i < 3; ++i) e.stack[i] = t.read_u32(mips::lo32(t.ctx.r[mips::sp]) + 16 + 4 * i);
            t.entries.push_back(e);
        }
        // The report goes to the projectile's own handler, seen as it is sent.
        if (std::strcmp(name, "func_80035CAC") == 0 && mips::lo32(t.ctx.r[mips::a1]) == task_msg_change) {
            t.sent_to.push_back(mips::lo32(t.ctx.r[mips::a0]));
            // Copied at the moment of sending, so later writes to that memory cannot alter what
            // the test compares.
            t.reports.push_back(t.read_bytes(mips::lo32(t.ctx.r[mips::a2]), LaunchReport::size));
        }
    }
    static inline Services* active = nullptr;
    std::vector<Entry> entries;
    std::vector<std::uint32_t> sent_to;
    std::vector<std::vector<std::uint8_t>> reports;

    // The count is given apart from the text so that the two can disagree: the walk cases say 3
    // whatever the text holds, and the empty list carries text that must not be read.
    void write_list(std::uint8_t count, const std::string& text) {
        write_u8(list, count);
        write_cstring(list + NameList::text, text);
    }
    std::uint32_t walk(std::uint32_t k) {
        set_args({list, k, buffer});
        call_game(ovl0_func_800E4B98);
        return v0();
    }
};

// ---- launch ----

struct LaunchCase {
    const char* what;
    float distance;
    bool report;
    // Compared only when report is true.
    std::uint32_t flag;
};

// The spawner's power table, the one resource a projectile's creation reads.
constexpr std::uint32_t power_table = MissionTest::scratch_start + 0x3000;

class Launches : public Services, public ::testing::WithParamInterface<LaunchCase> {
protected:
    void SetUp() override {
        Services::SetUp();
        if (HasFatalFailure()) return;
        write_u32(ShotGlobals::power_table, power_table);
        // All 32 halfwords hold the same 40, so the result does not hang on which of them is
        // looked up.
        for (std::uint32_t i = 0; i < 64; i += 2) write_u16(power_table + i, 40);
    }
};

TEST_P(Launches, HandTheSpawnerTheOwnerAndTheFirstWeaponsValue) {
    const LaunchCase& k = GetParam();
    // The two weapons hold different values, so a launch that read the second one would hand on
    // -1.0 instead of 7.5.
    write_float(block_ + B::weapon(0) + W::launch_value, 7.5f);
    write_float(block_ + B::weapon(1) + W::launch_value, -1.0f);
    put(point, {1, 2, 3});
    set_args({block_, 3, point, 0});
    set_stack_arg(0, 0x1205);
    set_stack_arg(1, fbits(0.25f));
    set_stack_arg(2, fbits(k.distance));
    call_game(ovl0_func_800E4AB8);
    const std::uint32_t handle = v0();
    // Must hold before entries[0] is read. The spawner's third stacked word is the weapon's value,
    // in the position where the launch call itself was given the distance.
    ASSERT_EQ(entries.size(), 1u);
    const Entry& spawn = entries[0];
    EXPECT_EQ(spawn.a[0], 3u);
    EXPECT_EQ(spawn.a[1], owner_);
    EXPECT_EQ(spawn.a[2], point);
    EXPECT_EQ(spawn.a[3], 0u);
    EXPECT_EQ(spawn.stack[0], 0x05u) << "the byte parameter's low byte";
    EXPECT_EQ(spawn.stack[1], fbits(0.25f));
    EXPECT_EQ(spawn.stack[2], fbits(7.5f)) << "weapons[0]'s launch value";
    ASSERT_NE(handle, none);
    if (!k.report) {
        EXPECT_TRUE(reports.empty()) << k.what;
    } else {
        ASSERT_EQ(reports.size(), 1u) << k.what;
        EXPECT_EQ(sent_to[0], handle);
        // Big-endian bytes, as the console holds the report.
        const auto& r = reports[0];
        EXPECT_EQ(r[ShotChange::change] << 8 | r[ShotChange::change + 1], ShotChange::lifetime);
        std::uint32_t value = 0;
        for (std::uint32_t i = 0; i < 4; ++i) value = value << 8 | r[ShotChange::value + i];
        // Compared as bits, so the distance -0.0 has to arrive as 0x80000000 although it equals
        // 0.0 as a float.
        EXPECT_EQ(value, fbits(k.distance));
        EXPECT_EQ(r[ShotChange::flag], k.flag) << k.what;
    }
    call_v0(func_80036144, {handle});
}

INSTANTIATE_TEST_SUITE_P(Distances, Launches,
                         ::testing::Values(LaunchCase{"no report for -1", -1.0f, false, 0},
                                           LaunchCase{"flag 2 at distance 0.0", 0.0f, true, LaunchReport::flag_at_target},
                                           LaunchCase{"flag 2 at distance -0.0", -0.0f, true, LaunchReport::flag_at_target},
                                           LaunchCase{"flag 1 at a distance", 12.5f, true, LaunchReport::flag_distance}));

// The memory is read between setter and getter, so the two cannot pass by agreeing on a wrong
// place. -2.25 has an exact float form, which allows the comparison for equality.
TEST_F(Services, TheLaunchValueIsReadAndWrittenInTheFirstWeapon) {
    set_args({block_, fbits(-2.25f)});
    call_game(ovl0_func_800E4AAC);
    EXPECT_EQ(v0(), 1u);
    EXPECT_EQ(read_float(block_ + B::weapon(0) + W::launch_value), -2.25f);
    set_args({block_});
    call_game(ovl0_func_800E4AA0);
    EXPECT_EQ(f0(), -2.25f);
}

// ---- the view test ----

TEST_F(Services, OnlyTheFirstViewIsTested) {
    put(point, {0, 0, -10});
    // With the first view off and the second on, a routine that went on to the second view would
    // reach the frustum test and leave an entry.
    write_u8(CameraViewRecord::at(0) + CameraViewRecord::active, 0);
    write_u8(CameraViewRecord::at(1) + CameraViewRecord::active, 1);
    set_args({point, fbits(2.0f)});
    call_game(ovl0_func_800E424C);
    EXPECT_EQ(v0(), 0u);
    EXPECT_TRUE(entries.empty()) << "no view test for an unused first view";

    write_u8(CameraViewRecord::at(0) + CameraViewRecord::active, 1);
    set_args({point, fbits(2.0f)});
    call_game(ovl0_func_800E424C);
    // Kept here because the direct call further down overwrites v0.
    const std::uint32_t seen = v0();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].a[0], CameraViewRecord::at(0) + CameraViewRecord::scene);
    EXPECT_EQ(entries[0].a[1], 0u);
    EXPECT_EQ(entries[0].a[2], point);
    EXPECT_EQ(entries[0].a[3], fbits(2.0f));
    // The frustum test's own answer for the same sphere.
    set_args({CameraViewRecord::at(0) + CameraViewRecord::scene, 0, point, fbits(2.0f)});
    // The frustum test takes a fifth argument at sp + 16, above the 16 bytes kept for a0 to a3.
    // The 0x20 bytes make room for both without touching the caller's stack, and are given back
    // after the call.
    ctx.r[mips::sp] -= 0x20;
    set_stack_arg(0, 0);
    call(func_8001780C);
    ctx.r[mips::sp] += 0x20;
    // Only the low byte of the frustum test's result counts, and any nonzero value in it must
    // become exactly 1.
    EXPECT_EQ(seen, (v0() & 0xFF) != 0 ? 1u : 0u);
}

// ---- name lists ----

struct WalkCase {
    const char* text;
    std::uint32_t k;
    // 0 both after the last entry and when nothing was found, so the entry field is needed to tell
    // the two apart.
    std::uint32_t next;
    const char* entry;  // nullptr: the buffer is left
};

class Walks : public Services, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(Walks, CopyTheEntryAndAnswerTheNextIndex) {
    const WalkCase& k = GetParam();
    write_list(3, k.text);
    // Planted so that a walk which finds nothing can be told from one that copies an empty entry.
    write_cstring(buffer, "untouched");
    EXPECT_EQ(walk(k.k), k.next) << '"' << k.text << "\" k = " << k.k;
    EXPECT_EQ(read_cstring(buffer), k.entry ? k.entry : "untouched") << '"' << k.text << "\" k = " << k.k;
}

// Each text runs with a count of 3. The walk of "single" therefore answers 0 because the text
// ends, while index 2 of "alpha|beta|gamma" answers 0 because the next index would equal the
// count.
INSTANTIATE_TEST_SUITE_P(
    Texts, Walks,
    ::testing::Values(WalkCase{"alpha|beta|gamma", 0, 1, "alpha"}, WalkCase{"alpha|beta|gamma", 1, 2, "beta"},
                      WalkCase{"alpha|beta|gamma", 2, 0, "gamma"},
                      WalkCase{"alpha|beta|gamma", 3, 0, "a"},  // k = the count yields the last character
                      WalkCase{"alpha|beta|gamma", 4, 0, nullptr}, WalkCase{"", 0, 0, nullptr},
                      WalkCase{"a||b", 0, 1, "a"},
                      WalkCase{"a||b", 1, 2, ""},   // asked for, the empty entry is copied
                      WalkCase{"a||b", 2, 0, "b"},  // else it is skipped with its separator
                      WalkCase{"single", 0, 0, "single"},
                      // A text ending in '|' has nothing after its NUL to walk into.
                      WalkCase{"a|", 1, 0, ""}, WalkCase{"a|", 2, 0, nullptr}));

// The answers run 1, 2, 0, 1, so the fourth walk asks for index 0 again and copies "x" a second
// time.
TEST_F(Services, AWalkFromItsOwnAnswersGoesRoundTheList) {
    write_list(3, "x|yy|zzz");
    std::vector<std::string> seen;
    std::uint32_t k = 0;
    for (int i = 0; i < 4; ++i) {
        k = walk(k);
        seen.push_back(read_cstring(buffer));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"x", "yy", "zzz", "x"}));
}

TEST_F(Services, AnEntryLongerThanTheBufferIsCutOnce) {
    const std::string long_entry(300, 'n');
    write_list(2, long_entry + "|b");
    // A marker just past the buffer: 255 characters and the NUL fill bytes 0 to 255, so this byte
    // must survive an entry of 300.
    write_u8(buffer + 256, 0xEE);
    testing::internal::CaptureStdout();
    EXPECT_EQ(walk(0), 1u) << "the entry still ends at its separator";
    // A second cut of the same entry must add no second message, since the captured output is
    // compared with a single line.
    walk(0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(read_cstring(buffer), std::string(255, 'n'));
    EXPECT_EQ(read_u8(buffer + 256), 0xEEu) << "nothing past the 256 bytes";
    EXPECT_EQ(out, "[aesk] ovl0_func_800E4B98: a name list entry longer than 255 characters, cut\n");
}

// The seed is compared afterwards because a draw made for nothing would shift each later random
// result.
TEST_F(Services, ARandomPickFromAnEmptyListClearsTheBuffer) {
    write_list(0, "never|read");
    write_cstring(buffer, "old");
    const std::uint32_t seed = 0x1357u;
    write_u32(random_seed, seed);
    set_args({list, buffer});
    call_game(ovl0_func_800E4C30);
    EXPECT_EQ(v0(), 0u);
    EXPECT_EQ(read_u8(buffer), 0u);
    EXPECT_EQ(read_u32(random_seed), seed) << "no draw";
}

class PickReference : public aesk_testing::MipsReferenceTest<Services> {
protected:
    PickReference() : MipsReferenceTest(QEMU_MIPS, FIGHTING_REFERENCE_ELF, "the fighting objects'") {}
};

// Entry (s16) r mod n of n, r the Python model's draw; the remainder the
// cross compiler's.
TEST_F(PickReference, PicksTheEntryOfTheDrawsRemainder) {
    // Each case row holds a seed and a count. The count must be at least 1, since it is the
    // divisor below, and small enough for the text to end before the buffer: 200 entries take 889
    // characters.
    for (std::uint32_t i = 0; i < PICK_CASE_COUNT; ++i) {
        const std::uint32_t n = pick_cases[i][1];
        std::string text;
        // Each entry spells its own index, as in "e0|e1|e2" for three, so the copied name shows
        // which one was picked.
        for (std::uint32_t e = 0; e < n; ++e) text += (e ? "|e" : "e") + std::to_string(e);
        write_list(static_cast<std::uint8_t>(n), text);
        write_u32(random_seed, pick_cases[i][0]);
        set_args({list, buffer});
        call_game(ovl0_func_800E4C30);
        const std::uint32_t k = ref("pick" + std::to_string(i));
        // Two independent sources must agree before the game's pick is judged: the reference
        // remainder and the model's draw reduced here.
        EXPECT_EQ(k, model_draws(pick_cases[i][0], 1)[0] % n) << "case " << i;
        EXPECT_EQ(read_cstring(buffer), "e" + std::to_string(k)) << "case " << i;
        // A pick answers like a walk: with n = 3, entry 1 gives 2 and entry 2 gives 0.
        EXPECT_EQ(v0(), k + 1 == n ? 0u : k + 1) << "case " << i;
    }
}

}  // namespace
