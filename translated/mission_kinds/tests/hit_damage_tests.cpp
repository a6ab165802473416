// A hit's strength against the craft's energy: the protection timer, the
// fatal hit, and the lines the crew says by the craft's class, the voice set
// and what the table has said already.
#include "mission_kinds/tests/kinds_fixture.h"

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "mission_kinds/mission_kinds.h"
#include "records/addresses.h"

namespace {

using namespace kinds_testing;
using translated::testing::CallRecorder;
using translated::testing::StandIns;
using D = HitDamageConstants;

// Plants the constants, the craft's state and the voice line table, sends hits through
// ovl0_func_800A29D8, and checks the energy, the protection timer, the lines and the calls that
// follow. Tests change only the state they care about and then go through hit, which traces one
// run and gathers its results. SetUp leaves an unprotected craft of class 0 at full energy, with
// chatter mode 1 and no table line played. Whether a clip sits in the table decides if it can be
// remembered as said, so tests that need this place it with put_in_table.
class HitDamage : public KindTest {
protected:
    static constexpr float armed = 3.0f, step = 0.25f, share = 0.5f, class_1_share = 0.3f;
    // All six differ, so the value left in the voice timer tells which line set it last.
    static constexpr float pauses[] = {1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f};  // low energy, first, second, class 1 low, warning, class

    void SetUp() override {
        KindTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked here before the game's memory is written.
        if (HasFatalFailure()) return;
        write_u8(CraftEffectSet::at(0) + CraftEffectSet::state, 0);
        write_float(D::protection_armed, armed);
        write_float(D::protection_step, step);
        write_float(D::low_energy_share, share);
        write_float(D::class_1_low_energy_share, class_1_share);
        // Same order as pauses. Reordering one list alone would make the voice timer checks
        // compare against another line's pause.
        const std::uint32_t at[] = {D::low_energy_pause, D::first_line_pause, D::second_line_pause, D::class_1_low_energy_pause,
                                    D::warning_pause, D::class_line_pause};
        for (int k = 0; k < 6; ++k) write_float(at[k], pauses[k]);
        write_u16(record + R::camera_set, 0);
        write_u16(record + R::camera_flags, 0);
        write_float(record + R::energy, 100.0f);
        write_float(record + R::energy_maximum, 100.0f);
        write_float(record + R::protection_timer, 0.0f);
        write_u8(FlightGlobals::chatter_mode, 1);
        // Chatter stays quiet: its pause still runs.
        write_float(FlightGlobals::voice_pause_timer, 50.0f);
        // Filler clips, 700 upwards and none played. A test whose clip must be remembered
        // overwrites a slot; the last test relies on its clip being absent from these.
        for (std::uint32_t k = 0; k < VoiceLineTable::count; ++k) {
            write_u32(VoiceLineTable::at(k), 700 + k);
            write_u8(VoiceLineTable::played + k, 0);
        }
    }
    struct Outcome {
        std::uint32_t v0;
        std::vector<Spoken> said;
        int chatters, fatals;
    };
    // The two call counts cover this hit alone, since the recorder is new each time. The lines
    // come from spoken(), which keeps adding up over a test, so after two hits said holds the
    // lines of both.
    Outcome hit(float strength) {
        CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        set_args({S, std::bit_cast<std::uint32_t>(strength)});
        call_game(ovl0_func_800A29D8);
        recorder.trace(false);
        const std::uint32_t v0 = static_cast<std::uint32_t>(ctx.r[mips::v0]);
        return {v0, spoken(), static_cast<int>(recorder.named({"ovl0_func_8009FC40"}).size()),
                static_cast<int>(recorder.named({"ovl0_func_800A1CB4"}).size())};
    }
    void put_in_table(std::uint32_t slot, std::uint32_t clip, bool played) {
        write_u32(VoiceLineTable::at(slot), clip);
        write_u8(VoiceLineTable::played + slot, played ? 1 : 0);
    }
};

// The timer goes from 3.0 to 2.75 on the first hit. The second finds 2.75, which still protects
// but no longer equals the armed value, so it is left as it is. A strength of a million against an
// energy of 100 shows that nothing leaks through.
TEST_F(HitDamage, ProtectionKeepsTheEnergyAndStartsItsCountdownOnce) {
    write_u16(record + R::camera_set, 3);
    write_float(record + R::protection_timer, armed);
    EXPECT_EQ(hit(1.0e6f).v0, 0u);
    EXPECT_EQ(read_float(record + R::energy), 100.0f);
    EXPECT_EQ(read_float(record + R::protection_timer), armed - step);
    hit(1.0e6f);
    EXPECT_EQ(read_float(record + R::protection_timer), armed - step) << "only the armed value is lowered";
    EXPECT_EQ(read_float(record + R::energy), 100.0f);
}

TEST_F(HitDamage, AnUnprotectedHitTakesItsStrength) {
    write_u16(record + R::camera_set, 3);
    // Only a timer above zero protects. Zero, a negative value and NaN all fail that comparison,
    // so each lets the hit through: 100 - 12.5 = 87.5, exact in a float.
    for (float timer : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        write_float(record + R::energy, 100.0f);
        write_float(record + R::protection_timer, timer);
        EXPECT_EQ(hit(12.5f).v0, 0u) << timer;
        EXPECT_EQ(read_float(record + R::energy), 87.5f) << timer;
    }
}

// A fatal hit: the fatal damage (here on an object already falling, so it
// leaves the state alone), the craft's effects ended, and no line.
TEST_F(HitDamage, EnergyExactlyEmptiedIsFatalAndSaysNothing) {
    write_u16(record + R::camera_flags, R::control_falling);
    // 40 - 40 leaves exactly 0, which already counts as fatal. It is also below the low energy
    // share with the mode at 1, so the empty list of lines shows that a fatal hit ends before any
    // warning is considered.
    write_float(record + R::energy, 40.0f);
    const Outcome o = hit(40.0f);
    EXPECT_EQ(o.v0, 1u);
    EXPECT_EQ(o.fatals, 1);
    EXPECT_EQ(o.chatters, 0);
    EXPECT_TRUE(o.said.empty());
    EXPECT_EQ(read_u8(CraftEffectSet::at(0) + CraftEffectSet::state), CraftEffectSet::state_ended) << "the craft's effects ended";
}

TEST_F(HitDamage, ANanEnergyIsNotFatal) {
    write_u16(record + R::camera_set, 3);
    // NaN less 5 is still NaN, and no ordered comparison with it holds, so the fatal branch is not
    // taken and the hit ends in ordinary chatter.
    write_float(record + R::energy, std::numeric_limits<float>::quiet_NaN());
    const Outcome o = hit(5.0f);
    EXPECT_EQ(o.v0, 0u);
    EXPECT_EQ(o.fatals, 0);
    EXPECT_EQ(o.chatters, 1);
    EXPECT_TRUE(stand_ins.log().empty());
}

// One hit of strength 1 against a craft whose maximum is 100. mode_after is the chatter mode once
// the hit is done: 0 if the warning was used up, otherwise unchanged.
struct LowEnergyCase {
    std::uint32_t code;
    std::uint8_t voice_set;
    float energy;  // of 100, after a hit of 1
    std::uint8_t chatter_mode;
    std::vector<Spoken> said;
    int chatters;
    std::uint8_t mode_after;
};

class LowEnergy : public HitDamage, public ::testing::WithParamInterface<LowEnergyCase> {};

TEST_P(LowEnergy, WarnsBelowTheShareOnceTheModeAllows) {
    const LowEnergyCase& c = GetParam();
    write_u16(record + R::camera_set, static_cast<std::uint16_t>(c.code));
    write_u8(game_mission_index, c.voice_set);
    write_float(record + R::energy, c.energy + 1.0f);
    write_u8(FlightGlobals::chatter_mode, c.chatter_mode);
    // Class 1 says its own two lines before it looks at low energy, so both must be marked as
    // played for this hit to reach the warning. The clips of both voice sets are marked.
    if (c.code == 1) {  // its own two lines said already
        put_in_table(0, D::class_1_first, true);
        put_in_table(1, D::class_1_second, true);
        put_in_table(2, D::class_1_first_second_set, true);
        put_in_table(3, D::class_1_second_second_set, true);
    }
    const Outcome o = hit(1.0f);
    EXPECT_EQ(o.v0, 0u);
    EXPECT_EQ(o.said, c.said);
    EXPECT_EQ(o.chatters, c.chatters);
    EXPECT_EQ(read_u8(FlightGlobals::chatter_mode), c.mode_after);
}

const Spoken low_line{D::low_energy_clip, 0x73, 0}, warning_line{D::warning_clip, 0x78, 1};

// The share is strict: class 0 warns below 0.5 * 100 = 50, so 40 warns and exactly 50 chatters.
// Class 1 uses 0.3, so it warns at 20 but not at 40, where class 0 would. Warning turns the mode
// from 1 to 0, and with the mode at 0 the same low energy only chatters.
INSTANTIATE_TEST_SUITE_P(
    Classes, LowEnergy,
    ::testing::Values(LowEnergyCase{0, 0, 40.0f, 1, {low_line, warning_line}, 0, 0},
                      LowEnergyCase{8, 0, 40.0f, 1, {low_line, warning_line}, 0, 0},
                      LowEnergyCase{0, 0, 50.0f, 1, {}, 1, 1},  // at the share: chatter
                      LowEnergyCase{0, 0, 40.0f, 0, {}, 1, 0},  // the mode spent
                      // The second voice set: both lines silent, the mode still spent, no chatter.
                      LowEnergyCase{0, mission_second_voices, 40.0f, 1, {}, 0, 0},
                      LowEnergyCase{8, mission_second_voices, 40.0f, 1, {}, 0, 0},
                      LowEnergyCase{1, 0, 20.0f, 1, {low_line, warning_line}, 0, 0},
                      LowEnergyCase{1, 0, 40.0f, 1, {}, 1, 1}));  // above class 1's share

// The energy runs 20.5, 20, 19.5, below class 1's limit of 30 from the first hit on, yet the
// warning waits until both own lines are marked as played. The list adds up over the hits: one
// line, two, then four, because the third hit says the low energy line and the warning together.
TEST_F(HitDamage, ClassOneSaysItsTwoLinesThenWarns) {
    write_u16(record + R::camera_set, 1);
    write_float(record + R::energy, 21.0f);
    put_in_table(4, D::class_1_first, false);
    put_in_table(5, D::class_1_second, false);
    EXPECT_EQ(hit(0.5f).said, (std::vector<Spoken>{{D::class_1_first, 0x73, 1}}));
    EXPECT_EQ(voice_timer(), pauses[1]);
    EXPECT_EQ(hit(0.5f).said, (std::vector<Spoken>{{D::class_1_first, 0x73, 1}, {D::class_1_second, 0x73, 1}}));
    EXPECT_EQ(voice_timer(), pauses[2]);
    const Outcome third = hit(0.5f);
    EXPECT_EQ(third.said.size(), 4u);
    EXPECT_EQ(third.said[2], low_line);
    EXPECT_EQ(third.said[3], warning_line);
    EXPECT_EQ(last_clip(), D::warning_clip);
    // The warning comes second and sets the timer last, so its 5.5 stands and not the 4.5 of class
    // 1's low energy line.
    EXPECT_EQ(voice_timer(), pauses[4]);
    EXPECT_EQ(third.chatters, 0);
}

// The energy is nearly full here, so class 1's own lines do not depend on low energy. The mission
// index alone picks the other pair of clips.
TEST_F(HitDamage, ClassOneOfTheSecondSetSaysItsOwnClips) {
    write_u16(record + R::camera_set, 1);
    write_u8(game_mission_index, mission_second_voices);
    EXPECT_EQ(hit(1.0f).said, (std::vector<Spoken>{{D::class_1_first_second_set, 0x73, 1}}));
}

struct ClassLineCase {
    std::uint32_t code;
    std::uint8_t voice_set;
    std::uint32_t clip;  // 0: chatter
};

class ClassLine : public HitDamage, public ::testing::WithParamInterface<ClassLineCase> {};

// The energy stays at 98 or more of 100, so no low energy warning mixes in.
TEST_P(ClassLine, SaysTheClassLineOnceThenChatters) {
    const ClassLineCase& c = GetParam();
    write_u16(record + R::camera_set, static_cast<std::uint16_t>(c.code));
    write_u8(game_mission_index, c.voice_set);
    // Without a slot in the table the clip would have no played flag, and the second hit would say
    // it again.
    if (c.clip != 0) put_in_table(7, c.clip, false);
    const Outcome first = hit(1.0f);
    if (c.clip == 0) {
        EXPECT_TRUE(first.said.empty());
        EXPECT_EQ(first.chatters, 1);
        return;
    }
    EXPECT_EQ(first.said, (std::vector<Spoken>{{c.clip, 0x73, 1}}));
    EXPECT_EQ(first.chatters, 0);
    EXPECT_EQ(voice_timer(), pauses[5]);
    // Still one line in all, so this hit added none; its own recorder counts the chatter that took
    // the line's place.
    const Outcome second = hit(1.0f);
    EXPECT_EQ(second.said.size(), 1u) << "a table line is said once";
    EXPECT_EQ(second.chatters, 1);
}

// Only classes 2 and 5 have a line. Class 5 has none in the second voice set, and a code outside
// the known classes, such as 0xFFFF, falls through to chatter like the rest.
INSTANTIATE_TEST_SUITE_P(Classes, ClassLine,
                         ::testing::Values(ClassLineCase{2, 0, D::class_2_clip},
                                           ClassLineCase{2, mission_second_voices, D::class_2_clip_second_set},
                                           ClassLineCase{5, 0, D::class_5_clip},
                                           ClassLineCase{5, mission_second_voices, 0},  // silent: chatter
                                           ClassLineCase{3, 0, 0}, ClassLineCase{4, 0, 0}, ClassLineCase{6, 0, 0},
                                           ClassLineCase{7, 0, 0}, ClassLineCase{9, 0, 0}, ClassLineCase{0xFFFF, 0, 0}));

// A clip outside the table is said on every eligible hit.
TEST_F(HitDamage, AClipOutsideTheTableIsSaidEveryTime) {
    // The clip of class 2 is not among the 700s that SetUp planted, so no flag can record it: the
    // second hit says it again and every played flag stays 0.
    write_u16(record + R::camera_set, 2);
    EXPECT_EQ(hit(1.0f).said.size(), 1u);
    EXPECT_EQ(hit(1.0f).said.size(), 2u);
    for (std::uint32_t k = 0; k < VoiceLineTable::count; ++k) EXPECT_EQ(read_u8(VoiceLineTable::played + k), 0u);
}

}  // namespace
