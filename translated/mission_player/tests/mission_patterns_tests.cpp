// The set-up of the player's vibration patterns, against the host's own
// float-to-unsigned conversion of the same geometric sequences and against
// a transcription built for the console's processor, and of the mission's
// voice-line table.
#include "mission_player/tests/mission_flight_fixture.h"

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/mips_reference.h"
#include "aesk_testing/program_folder.h"
#include "mission_player/mission_player.h"
#include "mission_player/tests/mips/pattern_reference_cases.h"
#include "records/controller.h"
#include "records/game_progress.h"
#include "records/mission_flight.h"

namespace {

using namespace mission_flight_test;
using namespace translated::records;
using P = VibrationPatternTable;
using R = translated::records::ObjectStateRecord;

// Each test plants bases, multipliers and per-player counts, runs the set-up through build, and
// compares the lists in memory with the same sequence computed by `expected`.
class Patterns : public FlightTest {
protected:
    static constexpr std::uint32_t list_poison = 0xBEEF;

    void SetUp() override {
        FlightTest::SetUp();
        // A fatal failure in the base set-up only returns from that function, so it has to be
        // checked before memory is written.
        if (HasFatalFailure()) return;
        write_float(P::unsigned_limit, 2147483648.0f);
        write_float(P::on_multiplier, 1.5f);
        write_float(P::off_multiplier, 0.75f);
        // Each pattern gets bases of its own (pattern 1 has 137 and 3889), so a list built from a
        // neighbour's base cannot pass.
        for (std::uint32_t n = 0; n < P::count; ++n) {
            write_u16(P::on_bases + 2 * n, static_cast<std::uint16_t>(100 + 37 * n));
            write_u16(P::off_bases + 2 * n, static_cast<std::uint16_t>(4000 - 111 * n));
        }
        for (std::uint32_t p = 0; p < 4; ++p) {
            write_u16(P::player_lengths + 2 * p, static_cast<std::uint16_t>(0x100 + p));
            write_u16(P::player_points + 2 * p, static_cast<std::uint16_t>(3 + p));
        }
        poison_lists();
    }
    void poison_lists() {
        // The poison runs one whole list past the last off-list, so that the tests can read the
        // place where a list number `count` would begin and see that nothing was written there.
        for (std::uint32_t a = P::on_lists; a < P::off_list(P::count) + 2 * P::list_room; a += 2) write_u16(a, list_poison);
        for (std::uint32_t a = P::address; a < P::at(P::count); a += 4) write_u32(a, poison_word);
    }
    void build(std::uint32_t player) {
        // The object index in the record selects the player whose length and point count the
        // set-up reads.
        write_u32(record + R::object_index, player);
        set_args({S});
        call_game(ovl0_func_8009F6D0);
    }
    // The host's conversion of the sequence base x multiplier^k, in floats
    // as the game multiplies them; every value stays below 2^32.
    static std::vector<std::uint16_t> expected(float base, float multiplier, std::uint32_t count) {
        std::vector<std::uint16_t> out;
        for (std::uint32_t k = 0; k < count; ++k) {
            // The value is cut toward zero to 32 bits and then to its low 16: 337.5 is stored as
            // 337, and 70000 would be stored as 4464.
            out.push_back(static_cast<std::uint16_t>(static_cast<std::uint32_t>(base)));
            // The uncut float is carried on. From 100 by 1.5 the list is 100, 150, 225, 337, 506;
            // multiplying the stored 337 instead would end in 505.
            base *= multiplier;
        }
        return out;
    }
    std::vector<std::uint16_t> list(std::uint32_t at, std::uint32_t count) const {
        std::vector<std::uint16_t> out;
        for (std::uint32_t k = 0; k < count; ++k) out.push_back(read_u16(at + 2 * k));
        return out;
    }
};

TEST_F(Patterns, EveryPatternTakesThePlayersHeaderAndItsOwnLists) {
    // Both words start with values the set-up must replace: the handle becomes all ones and the
    // level 0.
    write_u32(record + R::vibration_handle, 5);
    write_u32(record + R::vibration_level, 3);
    build(2);
    EXPECT_EQ(read_u32(record + R::vibration_handle), 0xFFFFFFFFu);
    EXPECT_EQ(read_u32(record + R::vibration_level), 0u);
    for (std::uint32_t n = 0; n < P::count; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(read_u16(P::at(n) + RumblePattern::length), 0x102u);
        EXPECT_EQ(read_u16(P::at(n) + RumblePattern::points), 5u);
        EXPECT_EQ(read_u32(P::at(n) + RumblePattern::on_lengths), P::on_list(n));
        EXPECT_EQ(read_u32(P::at(n) + RumblePattern::off_lengths), P::off_list(n));
        EXPECT_EQ(list(P::on_list(n), 5), expected(float(100 + 37 * n), 1.5f, 5));
        EXPECT_EQ(list(P::off_list(n), 5), expected(float(4000 - 111 * n), 0.75f, 5));
        // Five entries of two bytes fill offsets 0 to 9, so offset 10 is the first that must still
        // hold poison.
        EXPECT_EQ(read_u16(P::on_list(n) + 10), list_poison) << "past the count";
    }
}

// Each object index reads its own player's header and count.
TEST_F(Patterns, TheTableDependsOnlyOnThePlayersCounts) {
    for (std::uint32_t p = 0; p < 4; ++p) {
        SCOPED_TRACE(p);
        // Without fresh poison, entries of an earlier player's build could stand in for ones this
        // build failed to write.
        poison_lists();
        build(p);
        EXPECT_EQ(read_u16(P::at(12) + RumblePattern::length), 0x100u + p);
        EXPECT_EQ(read_u16(P::at(12) + RumblePattern::points), 3u + p);
        // With p = 2 the count is 5: entry 5 must be untouched, and entry 4, checked next, must be
        // written.
        EXPECT_EQ(read_u16(P::off_list(12) + 2 * (3 + p)), list_poison);
        EXPECT_NE(read_u16(P::off_list(12) + 2 * (2 + p)), list_poison);
    }
}

TEST_F(Patterns, ACountOfNoneWritesOnlyTheHeaders) {
    // This is the first word of the table, player 0's count, which is why build(0) follows.
    write_u16(P::player_points, 0);
    build(0);
    for (std::uint32_t n = 0; n < P::count; ++n) {
        EXPECT_EQ(read_u16(P::at(n) + RumblePattern::points), 0u);
        EXPECT_EQ(read_u32(P::at(n) + RumblePattern::on_lengths), P::on_list(n));
    }
    for (std::uint32_t a = P::on_lists; a < P::off_list(P::count); a += 2) ASSERT_EQ(read_u16(a), list_poison) << std::hex << a;
}

// Twenty points fill the forty bytes of each list exactly; the on-lists
// cross 2^31 at their last value, where the conversion subtracts the limit
// and sets bit 31.
TEST_F(Patterns, TwentyPointsFillEachListExactlyAcrossTheLimit) {
    write_u16(P::player_points, P::list_room);
    // One base for all patterns lets a single expected on-list serve every one; the off-lists keep
    // their separate bases.
    for (std::uint32_t n = 0; n < P::count; ++n) write_u16(P::on_bases + 2 * n, 1000);
    write_float(P::on_multiplier, 2.19f);
    build(0);
    const std::vector<std::uint16_t> want_on = expected(1000.0f, 2.19f, P::list_room);
    // The test checks its own numbers first. The twentieth value is about 2.9 thousand million,
    // between 2^31 and 2^32, and the nineteenth is still below 2^31. At 2^32 or more the host's
    // conversion would be undefined and nothing could be compared with it.
    float last = 1000.0f;
    for (int k = 0; k < 19; ++k) last *= 2.19f;
    ASSERT_GE(last, 2147483648.0f);
    ASSERT_LT(last, 4294967296.0f);
    for (std::uint32_t n = 0; n < P::count; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(list(P::on_list(n), P::list_room), want_on);
        EXPECT_EQ(list(P::off_list(n), P::list_room), expected(float(4000 - 111 * n), 0.75f, P::list_room));
    }
    EXPECT_EQ(read_u16(P::on_list(P::count)), list_poison) << "after the last on-list";
    EXPECT_EQ(read_u16(P::off_list(P::count)), list_poison) << "after the last off-list";
}

// Bits of the limit path against the host: values below, at and above 2^31.
TEST_F(Patterns, TheLimitPathMatchesTheHostsConversion) {
    // 2147483520 is the last float below 2^31 and 2147483904 the first above it, while 4294967040
    // is the last below 2^32, so both edges of the subtracting path are met.
    const float values[] = {65535.0f, 2147483520.0f, 2147483648.0f, 2147483904.0f, 3000000000.0f, 4294967040.0f};
    for (float v : values) {
        SCOPED_TRACE(v);
        write_float(P::on_multiplier, v);
        write_u16(P::player_points, 2);
        // A base of 1 makes the second entry the multiplier itself, so each value reaches the
        // conversion unrounded; 2147483904, for instance, must leave 256 in the low 16 bits. Only
        // pattern 0 has this base, and only its list is compared.
        write_u16(P::on_bases, 1);
        build(0);
        EXPECT_EQ(read_u16(P::on_list(0) + 2), static_cast<std::uint16_t>(static_cast<std::uint32_t>(v)));
    }
}

// A count past the lists' room would write into the next pattern's list:
// twenty are filled and the count is reported once.
TEST_F(Patterns, ACountPastTheRoomFillsTwentyWithOneLine) {
    write_u16(P::player_points, 25);
    testing::internal::CaptureStdout();
    build(0);
    const std::string out = testing::internal::GetCapturedStdout();
    // The whole captured output is compared, so one report for each pattern, or one for each list,
    // would fail as well.
    EXPECT_EQ(out, "[aesk] ovl0_func_8009F6D0: player 0's vibration patterns have 25 points, more than the 20 the lists hold; "
                   "20 are filled\n");
    EXPECT_EQ(read_u16(P::at(0) + RumblePattern::points), 25u) << "the header keeps the game's count";
    EXPECT_EQ(list(P::on_list(0), 20), expected(100.0f, 1.5f, 20));
    // Entries 20 to 24 of pattern 0 would fall on the start of pattern 1's list; the build order
    // could hide that, so the places after the last lists are checked too.
    EXPECT_EQ(list(P::on_list(1), 20), expected(137.0f, 1.5f, 20)) << "the next pattern's list is its own";
    EXPECT_EQ(read_u16(P::on_list(P::count)), list_poison);
    EXPECT_EQ(read_u16(P::off_list(P::count)), list_poison);
}

// ---- the voice-line table ----

TEST_F(Patterns, TheVoiceLinesComeFromTheMissionsSetAndNoneIsPlayed) {
    const std::uint32_t second[] = {652, 652, 652, 518, 519, 520, 527, 530, 531, 529, 532, 652, 652, 652};
    const std::uint32_t first[] = {260, 626, 308, 290, 291, 292, 299, 302, 303, 301, 304, 305, 306, 307};
    // Mission 15 alone takes the second set; 14 and 16 are its neighbours and rule out a
    // comparison by range.
    for (std::uint8_t mission : {std::uint8_t{15}, std::uint8_t{0}, std::uint8_t{14}, std::uint8_t{16}}) {
        SCOPED_TRACE(int(mission));
        write_u8(game_mission_index, mission);
        for (std::uint32_t k = 0; k < VoiceLineTable::count; ++k) {
            // The flags start at 1 and the entries at poison, so a flag left alone or an entry
            // skipped shows up. The byte after the flags gets its own mark to catch a clearing
            // loop that runs too far.
            write_u8(VoiceLineTable::played + k, 1);
            write_u32(VoiceLineTable::at(k), poison_word);
        }
        write_u8(VoiceLineTable::played + VoiceLineTable::count, 0x5A);
        call_game(ovl0_func_8009FB10);
        for (std::uint32_t k = 0; k < VoiceLineTable::count; ++k) {
            EXPECT_EQ(read_u32(VoiceLineTable::at(k)), mission == 15 ? second[k] : first[k]) << k;
            EXPECT_EQ(read_u8(VoiceLineTable::played + k), 0u) << k;
        }
        EXPECT_EQ(read_u8(VoiceLineTable::played + VoiceLineTable::count), 0x5Au) << "only the fourteen flags";
        // The set is read at the set-up: a later change keeps it.
        write_u8(game_mission_index, mission == 15 ? 0 : 15);
        EXPECT_EQ(read_u32(VoiceLineTable::at(3)), mission == 15 ? 518u : 290u);
    }
}

// ---- against the transcription built for the console's processor ----

class PatternReference : public aesk_testing::MipsReferenceTest<Patterns> {
protected:
    PatternReference() : MipsReferenceTest(QEMU_MIPS, PATTERN_REFERENCE_ELF, "the vibration patterns'") {}
};

TEST_F(PatternReference, TheListsGiveTheCompilersConversionBits) {
    for (int i = 0; i < PATTERN_CASE_COUNT; ++i) {
        SCOPED_TRACE(i);
        // A case holds the base, the multiplier as raw float bits and the number of points, in
        // that order; the multiplier is therefore written as a word and not converted.
        const std::uint32_t* c = pattern_cases[i];
        poison_lists();
        write_u16(P::player_points, static_cast<std::uint16_t>(c[2]));
        write_u16(P::on_bases, static_cast<std::uint16_t>(c[0]));
        write_u32(P::on_multiplier, c[1]);
        build(0);
        // The reference's names are "d", two digits for the entry and then the case number: entry
        // 7 of case 3 is "d073". The fixed two digits keep entry and case apart.
        for (std::uint32_t k = 0; k < c[2]; ++k)
            EXPECT_EQ(read_u16(P::on_list(0) + 2 * k), ref("d" + std::to_string(k / 10) + std::to_string(k % 10) + std::to_string(i))) << k;
    }
}

}  // namespace
