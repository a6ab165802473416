// Game slots, identifiers, packed ranks, the ranking table, the progress
// texts and the small progress values, on RDRAM and the EEPROM.
#include <cstdio>
#include <random>

#include "saves/tests/saves_fixture.h"
#include "saves/tests/saves_trace.h"
#include "records/speech_queue.h"
#include "records/text.h"

namespace {

using namespace saves_test;

// The identifier byte of the open game. The ranking cases set it through rank_table: 50 matches no
// planted entry, 107 matches entry 7.
constexpr std::uint32_t open_id = GamePlayState::address + GamePlayState::open_slot_identifier;
// One byte a rank, 19 in a row, each 0 to 3 in these cases; a slot holds the same ranks packed at
// two bits each.
constexpr std::uint32_t ranks = GamePlayState::address + GamePlayState::grades;
constexpr std::uint32_t name_at = GameProgress::address + GameProgress::player_name;

std::uint32_t slot(std::uint32_t n) { return SaveSlotRecord::at(n); }

TEST_F(SaveDataTest, TheFirstFreeIdentifierSkipsSlotsAndRanking) {
    // Return values are carried out of run by reference, while RDRAM itself can still be read
    // after run has ended, as the later cases do.
    std::uint32_t next = 0, after_all = 0;
    run([&] {
        // The slots take 1, 2 and 3 and ranking entry 6 alone takes 4. A search of the slots only
        // would answer 4, and one that went past the highest identifier would answer 201; the
        // lowest free one is 5.
        for (std::uint32_t n = 0; n < 3; ++n) write_u8(slot(n) + SaveSlotRecord::identifier, n + 1);
        for (std::uint32_t i = 0; i < 10; ++i) write_u8(RankingEntry::at(i) + RankingEntry::identifier, i == 6 ? 4 : 200);
        next = call_v0(func_800636A8, {});
        // Thirteen places hold 1..13, out of order.
        for (std::uint32_t i = 0; i < 10; ++i) write_u8(RankingEntry::at(i) + RankingEntry::identifier, 13 - i);
        // The entries hold 13 down to 4, so the order matters. A single pass that raised its
        // candidate on each match would meet 4 only at the last entry and answer 5; the answer 14
        // needs every candidate checked against all thirteen places.
        after_all = call_v0(func_800636A8, {});
    });
    EXPECT_EQ(next, 5u);
    EXPECT_EQ(after_all, 14u);
}

TEST_F(SaveDataTest, AMissionByteOf20IsCappedAt16) {
    std::uint32_t address = 0;
    run([&] {
        write_u8(slot(1) + SaveSlotRecord::mission, 20);
        // The cap is written back into the slot record in RDRAM, and v0 is the record's address,
        // not the mission.
        address = call_v0(func_80063928, {1});
    });
    EXPECT_EQ(address, slot(1));
    EXPECT_EQ(read_u8(slot(1) + SaveSlotRecord::mission), 16u);
}

TEST_F(SaveDataTest, OpeningASlotFromABadFileKeepsTheProgressBitsAndTheMissionTable) {
    run([&] {
        start_game();
        // Opening the slot ends in a save that is read back from the save file, so the device has
        // to be ready before the call.
        device();
        // A slot with a name of 4 characters and no zero, mission 200, then
        // 0xFF bytes up to its identifier.
        write_bytes(slot(2), Bytes(SaveSlotRecord::size, 0xFF));
        write_bytes(slot(2), {'W', 'X', 'Y', 'Z'});
        write_u8(slot(2) + SaveSlotRecord::mission, 200);
        write_u32(slot(2) + SaveSlotRecord::progress_bits, 0x00123400u);
        write_u8(slot(2) + SaveSlotRecord::identifier, 77);
        // The word starts with bits of its own, because opening a slot merges: bits inside
        // slot_progress_bits come from the slot, the others keep their value here.
        write_u32(progress_word, 0x8100019Bu);
        write_u32(items_word, 0);
        call_v0(func_800625AC, {2});
    });
    EXPECT_EQ(read_u32(progress_word), (0x8100019Bu & ~slot_progress_bits) | (0x00123400u & slot_progress_bits))
        << "the name stops within its four bytes";
    // Four characters fill the name field with no room for an end, so the fourth gives way to the
    // zero and WXYZ becomes WXY.
    EXPECT_EQ(read_bytes(name_at, 4), (Bytes{'W', 'X', 'Y', 0}));
    // The slot's 200 is held to 16, the same limit as for a mission byte of 20.
    EXPECT_EQ(read_u8(game_mission_index), 16u);
    EXPECT_EQ(read_u8(open_id), 77u);
    EXPECT_EQ(read_u8(GameProgress::address + GameProgress::profile_slot), 2u);
    EXPECT_EQ(read_u8(GamePlayState::address + GamePlayState::menu_entry), 1u);
    EXPECT_EQ(read_u8(GamePlayState::address + GamePlayState::tries_left), 3u);
    // The packed ranks were left as 0xFF bytes, and two set bits make rank 3 in each of the 19
    // places.
    for (std::uint32_t k = 0; k < 19; ++k) EXPECT_EQ(read_u8(ranks + k), 3u) << k;
    EXPECT_EQ(on_disk(save_file(), 0)[SaveRecord::last_slot], 2u) << "a new last slot is saved";
}

TEST_F(SaveDataTest, ANewGameIsStoredInItsSlotWithANewIdentifierAndClearingItSaves) {
    Bytes stored;
    // Starts at 9, which the final check rejects, so the case cannot pass unless the clearing was
    // really read back.
    std::uint32_t used_after_clear = 9;
    run([&] {
        start_game();
        device();
        call(func_80063758);
        write_u8(slot(0) + SaveSlotRecord::identifier, 1);
        write_cstring(name_buffer, "JONATHAN");
        // All bits are set beforehand, so the zero found in the stored slot shows that a new game
        // does not inherit the running progress.
        write_u32(progress_word, 0xFFFFFFFFu);
        call_v0(func_80063358, {name_buffer, 1});
        // The new game is read from copy 1 and the clearing below from copy 0. A change in which
        // copy a save goes to, or in how many saves come before it, can make these reads fail.
        stored = on_disk(save_file(), 1);
        call_v0(func_800639F8, {1});
        used_after_clear = on_disk(save_file(), 0)[SaveRecord::slot_used_bits];
    });
    // Where slot 1 starts inside the image: the slot array plus one whole slot record.
    const std::size_t s = SaveRecord::slots + SaveSlotRecord::size;
    EXPECT_EQ(Bytes(stored.begin() + s, stored.begin() + s + 4), (Bytes{'J', 'O', 'N', 0}));
    EXPECT_EQ(stored[s + SaveSlotRecord::identifier], 2u) << "1 is slot 0's";
    EXPECT_EQ(system_test::be32(stored, s + SaveSlotRecord::progress_bits), 0u);
    // One bit a slot, so slot 1 gives 1 << 1 = 2. Slot 0 was only given an identifier byte
    // directly, which does not mark it as used.
    EXPECT_EQ(stored[SaveRecord::slot_used_bits], 2u);
    EXPECT_EQ(stored[SaveRecord::last_slot], 1u);
    EXPECT_EQ(used_after_clear, 0u);
    EXPECT_EQ(read_bytes(slot(1), SaveSlotRecord::size), Bytes(SaveSlotRecord::size, 0));
}

TEST_F(SaveDataTest, SlotsOutsideTheThreeChangeNothing) {
    Bytes before, after;
    // Capture starts before run, so that what the routines print while it lasts is caught as well.
    testing::internal::CaptureStdout();
    run([&] {
        before = record();
        // Slot 3 and ranking entry 10 are the first numbers past the three slots and ten entries;
        // 0xFFFFFFFF is the slot that the message prints as -1.
        call_v0(func_800639F8, {3});
        call_v0(func_800625AC, {0xFFFFFFFFu});
        call_v0(func_80063E58, {10, 0x21, 1});
        after = record();
    });
    const std::string out = testing::internal::GetCapturedStdout();
    // Compares the whole save image, so a stray write anywhere in it is noticed, not just one
    // beside the slots.
    EXPECT_EQ(before, after);
    EXPECT_NE(out.find("[aesk] func_800639F8: slot 3 is not one of the 3 slots"), std::string::npos) << out;
    EXPECT_NE(out.find("[aesk] func_800625AC: slot -1"), std::string::npos) << out;
    EXPECT_NE(out.find("[aesk] func_80063E58: ranking entry 10"), std::string::npos) << out;
}

TEST_F(SaveDataTest, NineteenRandomRanksPackAndUnpackUnchanged) {
    // The fixed seed gives the same ranks on every run, so a failing round can be repeated.
    std::mt19937 random(117);
    run([&] {
        for (int round = 0; round < 20; ++round) {
            Bytes in(19);
            for (auto& r : in) r = static_cast<std::uint8_t>(random() % 4);
            write_bytes(name_buffer, in);
            // Ones everywhere before packing: a rank that was merely ORed in would come back as 3,
            // and a write past the packed ranks would alter the 0xFF at 0x0B.
            write_bytes(slot(0), Bytes(SaveSlotRecord::size, 0xFF));
            call_v0(func_80063620, {slot(0), name_buffer});
            // 0xEE is no possible rank, so a place that the unpacking skipped stands out.
            write_bytes(name_buffer + 0x40, Bytes(19, 0xEE));
            EXPECT_EQ(call_v0(func_800635D4, {slot(0), name_buffer + 0x40}), 19u);
            EXPECT_EQ(read_bytes(name_buffer + 0x40, 19), in);
            // 19 ranks of two bits are 38 bits: four full bytes and the low six bits of the fifth,
            // at 0x0A. Its top two bits must come out as 0 although they were set before.
            EXPECT_EQ(read_u8(slot(0) + 0x0A) & 0xC0u, 0u) << "a rank 19 does not exist";
            EXPECT_EQ(read_u8(slot(0) + 0x0B), 0xFFu);
        }
    });
}

TEST_F(SaveDataTest, APackedValueCountsTwoThreeAndFourPointsAPlace) {
    std::vector<std::uint32_t> values;
    run([&] {
        // The packed value has three five-bit counts, worth 2, 4 and 8 points each from the lowest
        // up. A full field gives 31 * 2 = 62, 31 * 4 = 124 or 31 * 8 = 248, and all three together
        // 434. Five bits are enough for 19 ranks.
        for (std::uint32_t packed : {1u, 1u << 5, 1u << 10, 31u, 31u << 5, 31u << 10, 0x7FFFu}) {
            values.push_back(call_v0(func_80063EF4, {packed}));
        }
    });
    EXPECT_EQ(values, (std::vector<std::uint32_t>{2, 4, 8, 62, 124, 248, 434}));
}

// Ten entries of descending counts; the open game has `own` as its identifier.
void rank_table(SaveDataTest& t, std::uint32_t own) {
    for (std::uint32_t i = 0; i < 10; ++i) {
        // Writes all eight bytes of the entry, so it has to come before the counts and the
        // identifier, which lie inside them.
        t.write_bytes(RankingEntry::at(i), {'R', static_cast<std::uint8_t>('0' + i), 'Q', 0, 0, 0, 0, 0});
        t.write_u16(RankingEntry::at(i) + RankingEntry::counts, 10 - i);  // values 20, 18, ... 2
        // Identifiers 100 to 109, one for each entry, so an own identifier picks out one entry or
        // none.
        t.write_u8(RankingEntry::at(i) + RankingEntry::identifier, 100 + i);
    }
    t.write_u8(open_id, own);
    t.write_bytes(name_at, {'M', 'E', 'E', 0});
}

std::vector<std::uint32_t> values(SaveDataTest& t) {
    std::vector<std::uint32_t> v;
    // Points come from the game's own routine rather than from the packed counts, so the sorting
    // is judged by the measure the table uses.
    for (std::uint32_t i = 0; i < 10; ++i) v.push_back(t.call_v0(func_80063EA4, {i}));
    return v;
}

TEST_F(SaveDataTest, AGameBelowAllTenWritesNothing) {
    Bytes before, after;
    run([&] {
        rank_table(*this, 50);
        // Nineteen ranks of 0 are worth 0 points, below the last entry's 2, and identifier 50 has
        // no entry to rewrite.
        write_bytes(ranks, Bytes(19, 0));
        before = read_bytes(RankingEntry::at(0), 80);
        call_v0(func_800627D0, {7});
        after = read_bytes(RankingEntry::at(0), 80);
    });
    EXPECT_EQ(before, after);
}

TEST_F(SaveDataTest, ATieGoesBeforeTheEqualEntryAndTheTableStaysSorted) {
    std::vector<std::uint32_t> v;
    run([&] {
        rank_table(*this, 50);
        Bytes r(19, 0);
        for (int k = 0; k < 6; ++k) r[k] = 1;  // 6 ranks of 1: value 12, as entry 4 (counts 6)
        write_bytes(ranks, r);
        call_v0(func_800627D0, {7});
        v = values(*this);
    });
    // Three name characters, the call's argument 7, the counts 0x0006 high byte first, then
    // identifier 50. The entry it ties with has moved down to place 5.
    EXPECT_EQ(read_bytes(RankingEntry::at(4), 8), (Bytes{'M', 'E', 'E', 7, 0, 6, 50, 0}));
    EXPECT_EQ(read_bytes(RankingEntry::at(5), 3), (Bytes{'R', '4', 'Q'}));
    EXPECT_EQ(read_bytes(RankingEntry::at(9), 3), (Bytes{'R', '8', 'Q'})) << "the last entry is lost";
    // 12 appears twice, the new entry first. The former entries 4 to 8 each moved down one place
    // and the 2 at the end dropped out.
    EXPECT_EQ(v, (std::vector<std::uint32_t>{20, 18, 16, 14, 13, 12, 10, 8, 6, 4}));
}

TEST_F(SaveDataTest, TheOpenSlotsEntryIsRewrittenInPlaceAndSortedAgain) {
    run([&] {
        // A matching identifier means the entry is replaced, not added: entry 7 goes from 6 points
        // to 24, passes the 20 at the top, and the entries above it move down one.
        rank_table(*this, 107);  // entry 7 (value 6) is the open game's
        Bytes r(19, 0);
        for (int k = 0; k < 3; ++k) r[k] = 3;  // three ranks of 3: counts 3 << 10, value 24
        write_bytes(ranks, r);
        call_v0(func_800627D0, {2});
    });
    // The counts 3 << 10 are 0x0C00, stored high byte first.
    EXPECT_EQ(read_bytes(RankingEntry::at(0), 8), (Bytes{'M', 'E', 'E', 2, 0x0C, 0x00, 107, 0}));
    EXPECT_EQ(read_bytes(RankingEntry::at(1), 3), (Bytes{'R', '0', 'Q'}));
    EXPECT_EQ(read_bytes(RankingEntry::at(9), 3), (Bytes{'R', '9', 'Q'})) << "no entry is lost";
}

// ---- texts and small values --------------------------------------------------------

// A resident string block with the strings the texts take.
void strings(SaveDataTest& t) {
    constexpr std::uint32_t block = 0x80540000u;
    const std::uint32_t count = 240;
    // The block opens with 240 two-byte offsets counted from its own start, so the first string
    // lies at 480. s0 takes three bytes with its zero, which puts s1 at 483. The strings end near
    // 1570, well within a 16-bit offset.
    std::uint32_t at = 2 * count;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string s = "s" + std::to_string(i);
        t.write_u16(block + 2 * i, at);
        t.write_cstring(block + at, s);
        at += static_cast<std::uint32_t>(s.size()) + 1;
    }
    t.write_u16(string_count, count);
    t.write_u32(string_block, block);
    t.write_cstring(progress_text_format, "%s %s%s");  // 8 bytes up to the next format
    t.write_cstring(progress_short_format, "%s:%s");
}

// One call of func_800630C4: the progress bits that are new since the mission began, its argument,
// and the text it should leave in the buffer.
struct TextCase {
    std::uint32_t gained;
    std::uint32_t a0;
    std::string expected;  // host snprintf of the same format and strings
};

TEST_F(SaveDataTest, TheTextOfTheLastNewBitStays) {
    // Builds the expected text from two or three strings. Any other count falls to the two-string
    // branch, so a list needs at least two.
    const auto host = [](const char* format, std::initializer_list<std::string> args) {
        char out[64];
        const std::vector<std::string> a(args);
        if (a.size() == 3) std::snprintf(out, sizeof out, format, a[0].c_str(), a[1].c_str(), a[2].c_str());
        else std::snprintf(out, sizeof out, format, a[0].c_str(), a[1].c_str());
        return std::string(out);
    };
    const std::vector<TextCase> cases = {
        {1u << 9 | 1u << 11, 0, host("%s:%s", {"s232", "s101"})},
        {1u << 9, 4, host("%s %s%s", {"s233", "s95", "s97"})},
        {1u << 16 | 1u << 10, 9, host("%s %s%s", {"s233", "s95", "s96"})},
        {1u << 14 | 1u << 13, 1, host("%s:%s", {"s232", "s106"})},
    };
    run([&] {
        strings(*this);
        for (const TextCase& c : cases) {
            // Bits 9 and 22 count as held before the mission unless the case gains them. With bits
            // 16 and 10 gained, bit 9 is set both before and after and must not affect the text.
            write_u32(GamePlayState::address + GamePlayState::flags_before_mission, 0x00400200u & ~c.gained);
            // Bit 0 is set now but not before, so it is new in every case, yet it must not bring a
            // text of its own.
            write_u32(progress_word, c.gained | 0x00400200u | 0x1u);
            EXPECT_EQ(call_v0(func_800630C4, {c.a0}), progress_text_buffer);
            // Every call returns the same buffer, so the text is compared before the next case
            // overwrites it.
            EXPECT_EQ(read_cstring(progress_text_buffer), c.expected) << std::hex << c.gained;
        }
        // 0x7FFE00 marks bits 9 to 22 as held before. The last case's word then has only bit 0
        // new, which has no text, so the result is 0 instead of the buffer.
        write_u32(GamePlayState::address + GamePlayState::flags_before_mission, 0x7FFE00u);
        EXPECT_EQ(call_v0(func_800630C4, {0}), 0u) << "nothing new";
    });
}

TEST_F(SaveDataTest, KindLimits) {
    std::vector<std::uint32_t> limits;
    run([&] {
        for (std::uint32_t kind = 0; kind < 10; ++kind) limits.push_back(call_v0(func_80063F1C, {kind, 0}));
        // A second argument of 1 lifts kind 0 from 6 to 255.
        limits.push_back(call_v0(func_80063F1C, {0, 1}));
        limits.push_back(call_v0(func_80063F1C, {0x100, 1}));  // kind is a byte: 0
    });
    // The first ten are kinds 0 to 9 with a second argument of 0; kind 9 gets 0. The last two are
    // the calls with 1.
    EXPECT_EQ(limits, (std::vector<std::uint32_t>{6, 20, 8, 6, 6, 15, 8, 255, 10, 0, 255, 255}));
}

TEST_F(SaveDataTest, TheCounterPairOverThirtySteps) {
    std::vector<std::uint32_t> seen;
    run([&] {
        // The pair repeats after 26 steps, so thirty cover a full cycle and four steps of the
        // next. After 40 comes 1, counter 0 at level 1; after 44 comes 50, counter 5 with the
        // level back at 0, and one more step clears both.
        for (int i = 0; i < 30; ++i) {
            call(func_80063B10);
            seen.push_back(read_u8(GameProgress::address + GameProgress::menu_mission) * 10 +
                           read_u8(GameProgress::address + GameProgress::menu_level));
        }
    });
    // counter*10 + level: the counter runs 1..4 and wraps at 5 while the level climbs; at level 4 it stays at 5.
    const std::vector<std::uint32_t> expected = {10, 20, 30, 40, 1, 11, 21, 31, 41, 2, 12, 22, 32, 42, 3,
                                                 13, 23, 33, 43, 4, 14, 24, 34, 44, 50, 0, 10, 20, 30, 40};
    EXPECT_EQ(seen, expected);
}

TEST_F(SaveDataTest, VolumesOfZeroSetTheirBitsAndTheThirdGoesToTheSpeech) {
    using translated::records::SpeechData;
    using translated::records::SpeechState;
    std::uint32_t settings = 0;
    run([&] {
        write_float(SpeechData::base_level_divisor, 127.0f);
        // The speech levels start away from zero, so the zeros checked at the end must come from
        // the call.
        write_float(SpeechState::field(SpeechState::base_level), 5.0f);
        write_float(SpeechState::field(SpeechState::master_level), 1.0f);
        // Bits 1 to 3 all start set. The first and third volumes are 0 and keep bits 1 and 3, the
        // 90 must clear bit 2, and the rest of the word stays: 0xFFFFFF8F becomes 0xFFFFFF8B.
        write_u32(settings_word, 0xFFFFFF8Fu);
        write_bytes(GameProgress::address + GameProgress::volumes, {0, 90, 0});
        call(func_80062EF4);
        settings = read_u32(settings_word);
    });
    EXPECT_EQ(settings, (0xFFFFFF8Fu & ~0xEu) | 0x2u | 0x8u);
    EXPECT_EQ(read_float(SpeechState::field(SpeechState::base_level)), 0.0f) << "the speech level from the third volume";
    EXPECT_EQ(read_float(SpeechState::field(SpeechState::effective_level)), 0.0f);
}

// The levels reach the music, the sound and the speech in that order,
// with the audio mode bit of the settings last.
TEST_F(SaveDataTest, TheVolumesGoToTheMusicTheSoundsTheSpeechAndTheAudioMode) {
    using translated::records::SpeechData;
    struct Seen {
        std::string name;
        std::uint32_t a[4];
        bool operator==(const Seen& o) const {
            return name == o.name && std::equal(std::begin(a), std::end(a), std::begin(o.a));
        }
    };
    std::vector<Seen> seen;
    run([&] {
        write_float(SpeechData::base_level_divisor, 127.0f);
        // Bit 2 is left over from an earlier zero level; the second volume of 90 has to clear it.
        write_u32(settings_word, progress_audio_mode | 0x4u);
        write_bytes(GameProgress::address + GameProgress::volumes, {40, 90, 70});
        // The handler runs before the routine's body, so the argument registers still hold what
        // the caller passed. The trace ends with this lambda, while seen, which the handler fills,
        // outlives it.
        const RoutineTrace trace([&](const char* name) {
            const std::string n = name;
            // The hook reports every translated routine that is entered, so all but the three of
            // interest are dropped before any register is read.
            if (n != "func_8008D988" && n != "func_8005C54C" && n != "func_8008DA28") return;
            Seen c{n, {}};
            for (int k = 0; k < 4; ++k) c.a[k] = mips::lo32(ctx.r[mips::a0 + k]);
            // Only a0 is an argument of the speech level and the audio mode.
            if (n != "func_8008D988") std::fill(std::begin(c.a) + 1, std::end(c.a), 0u);
            seen.push_back(c);
        });
        call(func_80062EF4);
    });
    // The music and the sounds share one routine and differ in a2 and a3, so all four arguments
    // are compared for it. The audio mode gets the bit in its place in the word, not 1.
    const std::vector<Seen> expected = {{"func_8008D988", {40, 0, 1, 0}},
                                        {"func_8008D988", {90, 0, 0, 1}},
                                        {"func_8005C54C", {70, 0, 0, 0}},
                                        {"func_8008DA28", {progress_audio_mode, 0, 0, 0}}};
    // The loop below indexes seen by the places of expected, so a missing call has to end the case
    // here.
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_TRUE(seen[i] == expected[i]) << "call " << i << ": " << seen[i].name << " a0 " << seen[i].a[0] << " a1 "
                                            << seen[i].a[1] << " a2 " << seen[i].a[2] << " a3 " << seen[i].a[3];
    }
    EXPECT_EQ(read_u32(settings_word), progress_audio_mode) << "no level is 0: bits 1 to 3 clear";
}

TEST_F(SaveDataTest, MissionSetUpValues) {
    run([&] {
        write_u8(GameProgress::address + GameProgress::scene_variant, 5);
        write_u8(GameProgress::address + GameProgress::option_code, 3);
        // Filled with 9 first, as the statistics record is, so that the zeros afterwards can only
        // come from the set-up routine.
        write_bytes(GamePlayState::address + GamePlayState::mission_flag_byte_a, {9, 9, 9});
        write_bytes(mission_statistics_record, Bytes(16, 9));
        call(func_80063470);
    });
    EXPECT_EQ(read_u8(GamePlayState::address + GamePlayState::outcome_panel_mark), 3u);
    EXPECT_EQ(read_u8(GamePlayState::address + GamePlayState::outcome_panel_number), 15u);
    EXPECT_EQ(read_bytes(GamePlayState::address + GamePlayState::mission_flag_byte_a, 3), Bytes(3, 0));
    EXPECT_EQ(read_bytes(mission_statistics_record, 16), Bytes(16, 0));
}

}  // namespace
