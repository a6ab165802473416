// The script primitives on the mission's variables and flags: number 0's
// own answers, the bounded numbering 1..128 against the records beside the
// arrays, the flag bits, the clamp, the float slots' exact bits and the
// random draw against the bench's Python model of the game's generator.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "aesk_testing/program_folder.h"
#include "aesk_testing/shell_output.h"
#include "aesk_testing/translated/mission_bench.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "mission_core/mission_core.h"
#include "records/addresses.h"
#include "records/game_progress.h"
#include "records/level_objects.h"
#include "records/mission_core.h"
#include "records/shots.h"

namespace {

using namespace translated::records;
using translated::testing::MissionTest;
using V = MissionVariables;

// The flag tests watch both bytes, since one routine writes the first and another routine the
// second.
constexpr std::uint32_t flag_a = GamePlayState::address + GamePlayState::mission_flag_byte_a;
constexpr std::uint32_t flag_b = GamePlayState::address + GamePlayState::mission_flag_byte_b;
constexpr std::uint32_t script_value = mission_statistics_record + MissionStatistics::script_value;
// The 64 bytes after each array: what a stray number would overwrite.
constexpr std::uint32_t after_words = V::words + 4 * V::count;
// Byte variables take one byte apiece, so this array ends 128 bytes after its start, where the
// word array spans 512.
constexpr std::uint32_t after_bytes = V::bytes + V::count;
constexpr std::uint32_t guard = 64;

// Plants a different value in each variable of an array and a known pattern past both arrays, so a
// store to a wrong number shows up when memory is compared.
class Variables : public MissionTest {
protected:
    void SetUp() override {
        MissionTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so this check keeps
        // the writes below from running on a bench that did not come up.
        if (HasFatalFailure()) return;
        // Variables are numbered from 1, so the last pass plants 0x1080 in word 128 and 0x80 in
        // byte 128. Later tests expect these as old values.
        for (std::uint32_t n = 1; n <= V::count; ++n) {
            write_u32(V::word_at(n), 0x1000 + n);
            write_u8(V::byte_at(n), static_cast<std::uint8_t>(n));
        }
        for (std::uint32_t i = 0; i < guard; ++i) {
            write_u8(after_bytes + i, static_cast<std::uint8_t>(0xC0 + i));
            write_u8(after_words + i, static_cast<std::uint8_t>(0x40 + i));
        }
    }
    // Loads v0 with 0x5EED before the call, so a routine that returns without setting its result
    // is not taken for one that answered 0 or 1.
    std::uint32_t run(GeneratedFunction* fn, std::initializer_list<std::uint32_t> args) {
        set_args(args);
        ctx.r[mips::v0] = 0x5EED;
        call_game(fn);
        return v0();
    }
    // Every variable and the guard bytes after both arrays.
    std::vector<std::uint8_t> state() const {
        // 576 bytes of words and guard come first, then 192 bytes of bytes and guard. Two
        // snapshots are therefore equal just when no variable or guard byte differs.
        std::vector<std::uint8_t> s = read_bytes(V::words, 4 * V::count + guard);
        const std::vector<std::uint8_t> b = read_bytes(V::bytes, V::count + guard);
        s.insert(s.end(), b.begin(), b.end());
        return s;
    }
};

TEST_F(Variables, NumberZeroKeepsThePrimitivesOwnAnswersAndStoresNothing) {
    const std::vector<std::uint8_t> before = state();
    EXPECT_EQ(run(ovl0_func_800B8E68, {0}), 1u) << "byte variable 0 reads 1";
    EXPECT_EQ(run(ovl0_func_800B8EE8, {0}), 0u) << "word variable 0 reads 0";
    // The byte setter gives the same 1 for number 0 as the byte reader does, while the word setter
    // and the adding routine give 0.
    EXPECT_EQ(run(ovl0_func_800B8E0C, {0, 0x55}), 1u);
    EXPECT_EQ(run(ovl0_func_800B8E8C, {0, 0x55}), 0u);
    EXPECT_EQ(run(ovl0_func_800B8EB8, {0, 7}), 0u);
    EXPECT_EQ(state(), before);
}

TEST_F(Variables, SettersAnswerTheOldValueAndStoreTheLowByteOrTheWord) {
    // 128 is the highest valid number. The answer is the byte SetUp planted, and 0x1FE loses its
    // upper bits to be stored as 0xFE.
    EXPECT_EQ(run(ovl0_func_800B8E0C, {128, 0x1FE}), 128u);
    EXPECT_EQ(read_u8(V::byte_at(128)), 0xFE);
    EXPECT_EQ(run(ovl0_func_800B8E68, {128}), 0xFEu) << "zero-extended";
    EXPECT_EQ(run(ovl0_func_800B8E8C, {128, 0xFFFFFFF0u}), 0x1000u + 128);
    EXPECT_EQ(run(ovl0_func_800B8EE8, {128}), 0xFFFFFFF0u);
    // Adding answers the new value, unlike the two setters: 0xFFFFFFF0 + 0x20 is 0x100000010, of
    // which 32 bits keep 0x10.
    EXPECT_EQ(run(ovl0_func_800B8EB8, {128, 0x20}), 0x10u) << "the new value, wrapped at 32 bits";
    EXPECT_EQ(run(ovl0_func_800B8EB8, {1, 0xFFFFFFFFu}), 0x1000u) << "a negative amount";
    write_u32(V::word_at(2), 0x7FFFFFFF);
    // Crossing the signed limit must wrap as plain 32-bit addition does, with no trap and no
    // clamp.
    EXPECT_EQ(run(ovl0_func_800B8EB8, {2, 1}), 0x80000000u);
    EXPECT_EQ(read_u32(V::word_at(1)), 0x1000u);
}

TEST_F(Variables, NumbersPastTheArraysReadZeroAndLeaveTheirNeighboursWithOneLine) {
    const std::vector<std::uint8_t> before = state();
    ::testing::internal::CaptureStdout();
    // 129 is the first number past the end, and 0xFFFFFFFF is -1 if read as signed, so a check of
    // the upper bound alone on a signed number would let it through.
    for (std::uint32_t n : {129u, 255u, 528u, 0xFFFFFFFFu}) {
        EXPECT_EQ(run(ovl0_func_800B8E68, {n}), 0u) << n;
        EXPECT_EQ(run(ovl0_func_800B8EE8, {n}), 0u) << n;
        EXPECT_EQ(run(ovl0_func_800B8E0C, {n, 0xAA}), 0u) << n;
        EXPECT_EQ(run(ovl0_func_800B8E8C, {n, 0xAA}), 0u) << n;
        EXPECT_EQ(run(ovl0_func_800B8EB8, {n, 0xAA}), 0u) << n;
    }
    // Both entries before the zero are out of range, so the list form has to pass over them
    // without a store. Its answer is not checked.
    write_bytes(0x80600000u, std::vector<std::uint8_t>{200, 129, 0});
    run(ovl0_func_800B8E34, {0x80600000u, 0xAA});
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(state(), before);
    // The accessor's line comes once per routine and kind in a process, so
    // an earlier test may have had it: at most one each, all of that form.
    std::istringstream lines(out);
    std::vector<std::string> seen;
    for (std::string line; std::getline(lines, line);) {
        // Searching backwards from position 0 can match at the line's start alone, which makes
        // this a test for the prefix.
        EXPECT_EQ(line.rfind("[aesk] ovl0_func_800B8", 0), 0u) << line;
        EXPECT_NE(line.find(": no mission "), std::string::npos) << line;
        // Comparing with the lines already seen finds a repeat. If earlier tests used up the
        // messages, the output is empty and the loop has nothing to check.
        for (const std::string& s : seen) EXPECT_NE(s, line);
        seen.push_back(line);
    }
}

TEST_F(Variables, TheListFormSetsEachListedVariableUpToItsZero) {
    constexpr std::uint32_t list = 0x80600000u;
    // The zero in fourth place ends the list, so 3, 128 and 1 are set and the 5 behind it must not
    // be read as an entry.
    write_bytes(list, std::vector<std::uint8_t>{3, 128, 1, 0, 5});
    run(ovl0_func_800B8E34, {list, 0x177});
    EXPECT_EQ(read_u8(V::byte_at(3)), 0x77);
    EXPECT_EQ(read_u8(V::byte_at(128)), 0x77);
    EXPECT_EQ(read_u8(V::byte_at(1)), 0x77);
    EXPECT_EQ(read_u8(V::byte_at(5)), 5) << "after the list's end";
    // Taken after the first run, so that the comparison below shows the effect of the empty list
    // and nothing else.
    const std::vector<std::uint8_t> before = state();
    write_u8(list, 0);
    run(ovl0_func_800B8E34, {list, 0x99});
    EXPECT_EQ(state(), before) << "an empty list";
}

struct FlagCase {
    std::uint32_t n;
    std::uint8_t bit;  // 0: no flag
};

class Flags : public Variables, public ::testing::WithParamInterface<FlagCase> {};

// The first routine sets a flag in byte a by its number. The second takes a set-or-clear choice
// before the number and works on byte b, and neither may touch the other's byte.
TEST_P(Flags, SetAndClearOnlyTheirOwnBit) {
    const FlagCase& c = GetParam();
    write_u8(flag_a, 0x00);
    write_u8(flag_b, 0x00);
    run(ovl0_func_800B8F7C, {c.n});
    EXPECT_EQ(read_u8(flag_a), c.bit);
    EXPECT_EQ(read_u8(flag_b), 0);
    // The low byte of 0x100 is zero, so a routine that tested the choice as a byte would clear
    // here instead of setting.
    run(ovl0_func_800B8F2C, {0x100, c.n});  // any non-zero a0 sets
    EXPECT_EQ(read_u8(flag_b), c.bit);
    // Starting from all ones shows a clear that takes too much: for flag 4 the expected rest is
    // 0xF7, and for a number without a flag it stays 0xFF.
    write_u8(flag_b, 0xFF);
    run(ovl0_func_800B8F2C, {0, c.n});
    EXPECT_EQ(read_u8(flag_b), static_cast<std::uint8_t>(0xFF & ~c.bit));
    EXPECT_EQ(read_u8(flag_a), c.bit);
}

// Flag n from 1 to 8 is bit n - 1, so 4 gives 0x08. 0 and 9 lie just outside, and 0x101 would pass
// for flag 1 if the number were cut to a byte.
INSTANTIATE_TEST_SUITE_P(Numbers, Flags,
                         ::testing::Values(FlagCase{0, 0}, FlagCase{1, 0x01}, FlagCase{4, 0x08}, FlagCase{8, 0x80}, FlagCase{9, 0},
                                           FlagCase{0xFFFFFFFFu, 0}, FlagCase{0x101, 0}));

// The value is compared as signed: -5 and 0x80000000 go to 0, while 256 and 300 go to 255 instead
// of losing their high bits.
TEST_F(Variables, TheScriptValueIsHeldToAByte) {
    for (const auto& [value, stored] : std::vector<std::pair<std::uint32_t, std::uint8_t>>{
             {static_cast<std::uint32_t>(-5), 0}, {300, 255}, {77, 77}, {0, 0}, {255, 255}, {256, 255}, {0x80000000u, 0}, {0x7FFFFFFFu, 255}}) {
        // No case expects 0xA5, so a call that stores nothing fails.
        write_u8(script_value, 0xA5);
        run(ovl0_func_800B907C, {value});
        EXPECT_EQ(read_u8(script_value), stored) << value;
    }
    EXPECT_EQ(read_u8(GamePlayState::address + GamePlayState::mission_result), 0) << "not the result byte";
}

TEST_F(Variables, FloatSlotsKeepExactBitsAndAnswerInF0) {
    for (std::uint32_t k = 0; k < 8; ++k) write_u32(MissionScript::float_slots + 4 * k, 0x3F800000u + k);
    // This word directly follows the eighth slot and catches a write one slot too far.
    write_u32(MissionScript::float_slots + 32, 0x12345678u);
    std::uint32_t old = 0x3F800007u;
    // A NaN, a negative zero, a denormal and an infinity are the patterns float arithmetic or
    // comparison could alter or confuse, so the checks compare bits. NaN would not even equal
    // itself.
    for (std::uint32_t bits : {0x7FC01234u, 0x80000000u, 0x00000001u, 0xFF800000u}) {
        set_args({7, bits});
        ctx.r[mips::v0] = 0x5EED;
        call_game(ovl0_func_800B8FC8);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(f0()), old) << std::hex << bits;
        EXPECT_EQ(v0(), 0x5EEDu) << "the old float is no integer result";
        EXPECT_EQ(read_u32(MissionScript::float_slots + 28), bits);
        set_args({7});
        call_game(ovl0_func_800B8FAC);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(f0()), bits);
        // The next round's setter must answer what this round stored.
        old = bits;
    }
    EXPECT_EQ(read_u32(MissionScript::float_slots + 24), 0x3F800006u) << "the slot before";
    EXPECT_EQ(read_u32(MissionScript::float_slots + 32), 0x12345678u) << "after the eight";
    set_args({0});
    call_game(ovl0_func_800B8FAC);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(f0()), 0x3F800000u) << "slot 0 is a slot";
}

TEST_F(Variables, EnablingBytesAndSingleGlobals) {
    for (std::uint32_t k = 0; k < 6; ++k) write_u8(MissionScript::enabling_bytes + k, 1);
    EXPECT_EQ(run(ovl0_func_800B8F14, {0, 0x100}), 1u);
    EXPECT_EQ(read_u8(MissionScript::enabling_bytes), 0) << "the low byte";
    // Number 5 is the last of the six planted bytes. Its neighbour at 4 has to keep its 1.
    EXPECT_EQ(run(ovl0_func_800B8F14, {5, 0}), 1u);
    EXPECT_EQ(read_u8(MissionScript::enabling_bytes + 4), 1);
    write_u32(mission_setting_index, 0xFFFFFFFEu);
    EXPECT_EQ(run(ovl0_func_800B8DE0, {}), 0xFFFFFFFEu);
    EXPECT_EQ(ctx.r[mips::v0], -2) << "the word, sign-extended as lw leaves it";
    write_u8(mission_first_try, 0);
    // The answer is the inverse of the stored byte: 0 gives 1 and 1 gives 0.
    EXPECT_EQ(run(ovl0_func_800B906C, {}), 1u);
    write_u8(mission_first_try, 1);
    EXPECT_EQ(run(ovl0_func_800B906C, {}), 0u);
    // The first float argument travels in f12, which set_args is not used for here.
    mips::set_fpr_s(&ctx, 12, -2.5f);
    call_game(ovl0_func_800B95B8);
    EXPECT_EQ(read_float(ShotGlobals::spare_float), -2.5f);
}

// The draws the Python model gives from a seed.
std::vector<std::uint32_t> model_draws(std::uint32_t seed, int count) {
    // The environment setting stops Python from leaving bytecode files beside the model.
    std::istringstream lines(aesk_testing::checked_shell_output("PYTHONDONTWRITEBYTECODE=1 python3 " + std::string(AESK_GAME_RANDOM) +
                                                                " " + std::to_string(seed) + " " + std::to_string(count)));
    std::vector<std::uint32_t> draws;
    // Draws come as one hexadecimal number to a line, and the first line that begins with "seed"
    // ends them.
    for (std::string line; std::getline(lines, line) && line.rfind("seed", 0) != 0;) draws.push_back(std::stoul(line, nullptr, 16));
    return draws;
}

TEST_F(Variables, RandomDrawsAreTheGeneratorsRemainders) {
    constexpr int count = 24;
    for (std::uint32_t seed : {1u, 0xA8351D63u, 0x12345678u}) {
        for (std::uint32_t n : {3u, 1u, 7u, 0x7FFFu}) {
            const std::vector<std::uint32_t> draws = model_draws(seed, count);
            // A short list has to stop the test here, because the loop below indexes it up to 23.
            ASSERT_EQ(draws.size(), static_cast<std::size_t>(count));
            // The seed is written again for each divisor, so that both sides start from the same
            // state. The calls that follow must then carry the state on by themselves.
            write_u32(random_seed, seed);
            for (int i = 0; i < count; ++i) {
                EXPECT_EQ(run(ovl0_func_800B909C, {n}), draws[i] % n) << "seed " << seed << " n " << n << " draw " << i;
            }
        }
    }
}

// A signed remainder takes the sign of the dividend, so a draw of 10 gives 3 for -7 as for 7. The
// unsigned expectation agrees as long as the draw is below 0x80000000.
TEST_F(Variables, ANegativeDivisorGivesTheSignedRemainder) {
    write_u32(random_seed, 1);
    const std::uint32_t draw = model_draws(1, 1)[0];
    EXPECT_EQ(static_cast<std::int32_t>(run(ovl0_func_800B909C, {static_cast<std::uint32_t>(-7)})), static_cast<std::int32_t>(draw % 7));
}

TEST_F(Variables, ADivisorOfZeroReachesTheBreak) {
    // This style starts the test program afresh for the child process instead of carrying on from
    // a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pattern is matched against the child's stderr alone, which is why stdout is redirected
    // before the call.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            run(ovl0_func_800B909C, {0});
        },
        ::testing::ExitedWithCode(1), "Encountered break at original vram 0x800B90C4");
}

}  // namespace
