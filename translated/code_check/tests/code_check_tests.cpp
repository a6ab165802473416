// The code entry check against zlib's CRC-32: the digest table word for
// word, digests of random data from a planted starting value, that value
// recovered from instruction words of every form the digest routine may
// load it with, the check's cases on the progress record's code bits, the
// kept-code list, and calls that stop.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <functional>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "aesk_testing/translated/code_digest.h"
#include "aesk_testing/translated/heap_probe.h"
#include "aesk_testing/translated/mission_bench.h"
#include "code_check/code_check.h"
#include "heap/heap.h"
#include "records/code_check.h"
#include "records/game_progress.h"
#include "records/save_data.h"
#include "aesk_testing/vantor/rdram_fixture.h"

namespace {

using namespace translated::records;
using C = CodeCheck;

namespace code_digest = translated::testing::code_digest;
using namespace code_digest;

// The routines run on emulated memory in which SetUp has planted a digest routine, expected
// digests, a kept-code list and an empty code word. A test changes one of these, calls a routine
// through run or check, and compares the returned v0, the result byte and the code word with
// values worked out beforehand. Digest tests build the table first, pass it to the digest routine
// and then give it back to the heap, while the full check builds and frees its own. The stopping
// calls run in a child process, because they end the program.
constexpr std::uint32_t code_word = GameProgress::address + GameProgress::second_flags;
// Five kept codes and the end mark. The byte column of the check cases follows from this list, so
// a change here changes those answers too.
const Bytes kept = {0, 4, 9, 12, 21, C::list_end};

// The helpers and addresses are public because the stop cases call them from lambdas outside the
// class; the using lines open the base's memory access in the same way.
class CodeCheckTest : public translated::testing::MissionTest {
public:
    static constexpr std::uint32_t code_at = 0x80600000u, result_at = 0x80600010u, data_at = 0x80600100u;

    using MissionTest::read_u32;
    using MissionTest::read_u8;
    using MissionTest::write_bytes;
    using MissionTest::write_u32;
    using MissionTest::write_u8;

    void plant_routine(const std::vector<std::uint32_t>& words) { code_digest::plant_routine(rdram, words); }
    // The arguments go into the registers before the call, and only the low 32 bits of v0 come
    // back, so a sign-extended digest compares as a plain word.
    std::uint32_t run(GeneratedFunction* fn, std::initializer_list<std::uint32_t> args) {
        set_args(args);
        call_game(fn);
        return v0();
    }
    std::uint32_t check(const Bytes& code, std::uint32_t mode) {
        write_bytes(code_at, code);
        // The check writes only 0 or 1, so 0x77 left in place would show that it never wrote its
        // answer. It is planted again on each call, and a byte from an earlier check must be read
        // before the next one.
        write_u8(result_at, 0x77);
        return run(func_80076E00, {code_at, mode, result_at});
    }

protected:
    void SetUp() override {
        MissionTest::SetUp();
        plant_codes(rdram);
        write_bytes(kept_code_list, kept);
        write_u32(code_word, 0);
    }
};

// ---- the table and the digest ----

TEST_F(CodeCheckTest, TheTableIsZlibsWordForWord) {
    const std::uint32_t table = run(func_800770A0, {});
    ASSERT_NE(table, 0u);
    const z_crc_t* reference = get_crc_table();
    std::uint32_t differing = 0;
    // Differences are counted, so a wrong table gives one failure with a number and not up to 256
    // of them.
    for (std::uint32_t n = 0; n < C::table_entries; ++n) differing += read_u32(table + 4 * n) != reference[n];
    EXPECT_EQ(differing, 0u);
    run(func_8000227C, {table});
}

TEST_F(CodeCheckTest, DigestsOfRandomDataAreZlibsCrcFromTheInvertedStart) {
    const std::uint32_t table = run(func_800770A0, {});
    // The fixed seed gives the same bytes on every run, so a failing length can be repeated.
    std::mt19937 random(147);
    // Length 0 belongs to the range: no byte is read and the digest is the starting value itself.
    for (std::uint32_t length = 0; length <= 64; ++length) {
        Bytes data(length);
        for (auto& b : data) b = static_cast<std::uint8_t>(random());
        write_bytes(data_at, data);
        // zlib's crc32 inverts the value it is given and inverts again at the end, while this
        // digest does neither; the reference has to make up for both.
        EXPECT_EQ(run(func_80077054, {table, data_at, length}), reference_digest(start_value, data)) << "length " << length;
    }
    run(func_8000227C, {table});
}

struct StartCase {
    const char* name;
    std::vector<std::uint32_t> words;  // from 0x80077054 on, nops after
    // No value means that nothing in the window counts as a load, and the test then expects 0 and
    // the printed line.
    std::optional<std::uint32_t> value;
};
// GoogleTest calls this to print a parameter, so a failure shows the case's name and not the
// struct's bytes.
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class StartingValue : public CodeCheckTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartingValue, IsReadFromTheRoutinesInstructions) {
    const StartCase& c = GetParam();
    plant_routine(c.words);
    // Built before the output is captured and while a valid table address is still needed: once a
    // starting value is found, the digest routine checks the table's range even for length 0.
    const std::uint32_t table = run(func_800770A0, {});
    ::testing::internal::CaptureStdout();
    // With length 0 the starting value comes back unchanged, so v0 shows directly what was read
    // from the instructions.
    const std::uint32_t got = run(func_80077054, {table, data_at, 0});
    const std::string said = ::testing::internal::GetCapturedStdout();
    run(func_8000227C, {table});
    if (c.value) {
        EXPECT_EQ(got, *c.value);
        EXPECT_EQ(said, "");
    } else {
        EXPECT_EQ(got, 0u);
        // Both routines that look for the value share one static report, so this expects that the
        // line has not already been used up.
        EXPECT_NE(said.find("[aesk] func_80077054: the digest routine's code at 0x80077054..0x8007709F loads no starting value"),
                  std::string::npos)
            << said;
    }
}

// For the negative low half, 0x12350000 plus the sign-extended 0xFFFFF000 gives 0x1234F000, so the
// lui holds one more than the final upper half. In LuiOverwrittenBeforeAnyOri the lw gives the
// register a new value, so the later ori no longer belongs to the lui and 0x11110000 stands. The
// cases without a value hold look-alikes: an addiu that only advances a pointer, and loads into
// register zero, which can't hold them.
INSTANTIATE_TEST_SUITE_P(
    Forms, StartingValue,
    ::testing::Values(
        StartCase{"LuiAndOriAcrossTheBranch", digest_routine(0xDEADBEEFu), 0xDEADBEEFu},
        StartCase{"LuiAndAddiuOfANegativeLowHalf", {addiu(r_a2, r_a2, 0), lui(r_v1, 0x1235), nop, addiu(r_v1, r_v1, -0x1000)}, 0x1234F000u},
        StartCase{"LuiAlone", {lui(r_t0, 0xABCD), ori(r_v0, r_v1, 0x1111), addu(r_v0, r_t0, r_zero), jr_ra}, 0xABCD0000u},
        StartCase{"LuiOverwrittenBeforeAnyOri", {lui(r_v0, 0x1111), lw(r_v0, r_a0, 0), ori(r_v0, r_v0, 0x2222)}, 0x11110000u},
        StartCase{"OriFromZero", {addiu(r_a1, r_a1, 1), ori(r_v1, r_zero, 0x8001)}, 0x00008001u},
        StartCase{"AddiuFromZeroIsSignExtended", {andi(r_v0, r_a2, 0xFF), addiu(r_v0, r_zero, -2)}, 0xFFFFFFFEu},
        StartCase{"OnlyNops", {}, std::nullopt},
        StartCase{"NoLoadAtAll", {lbu(r_t0, r_a1, 0), xor_(r_v1, r_v0, r_t0), addiu(r_a1, r_a1, 1), lui(r_zero, 5)}, std::nullopt},
        StartCase{"OnlyLoadsFromOtherRegisters", {addiu(r_a1, r_a1, 1), ori(r_v0, r_v1, 7), addiu(r_zero, r_a2, -1)},
                  std::nullopt}),
    [](const ::testing::TestParamInfo<StartCase>& i) { return std::string(i.param.name); });

TEST_F(CodeCheckTest, TheLastWordOfTheWindowCountsAndTheWordsAroundItDoNot) {
    std::vector<std::uint32_t> words(window_words, nop);
    // A lui in the last word has no room for a second half inside the window, so its upper half
    // alone is the value.
    words.back() = lui(r_v0, 0x4321);
    plant_routine(words);
    // Each neighbour holds a different constant, so a scan that starts a word early or ends a word
    // late would give itself away by the value it returns.
    write_u32(C::digest_code_first - 4, lui(r_v0, 0x1111));
    write_u32(C::digest_code_end, lui(r_v0, 0x2222));
    const std::uint32_t table = run(func_800770A0, {});
    EXPECT_EQ(run(func_80077054, {table, data_at, 0}), 0x43210000u);
    // With the window now empty, 0 is right only if neither neighbour is read; a scan running one
    // word too far would find 0x2222 here, which the first half could not show.
    words.back() = nop;
    plant_routine(words);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(run(func_80077054, {table, data_at, 0}), 0u);
    ::testing::internal::GetCapturedStdout();
    run(func_8000227C, {table});
}

TEST_F(CodeCheckTest, WithoutAStartingValueEveryCodeIsRejectedWithOneLine) {
    plant_routine({});
    // Bits 9 and 12 are both in the exclusive group, so had code 9 been accepted, bit 12 would
    // have gone and the word would read 0x200.
    write_u32(code_word, 0x00001200u);
    ::testing::internal::CaptureStdout();
    const std::uint32_t first = check(code_text(9), C::set);
    const std::uint32_t first_byte = read_u8(result_at);
    const std::uint32_t second = check(code_text(3), C::clear);
    const std::string said = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(first, C::rejected);
    EXPECT_EQ(second, C::rejected);
    EXPECT_EQ(first_byte, 0u);
    EXPECT_EQ(read_u8(result_at), 0u);
    EXPECT_EQ(read_u32(code_word), 0x00001200u);
    // Two rejected checks share one line: the report is made once, not per call.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    // The check looks for the starting value itself before it builds a table or calls the digest
    // routine, so the line carries its name and not func_80077054.
    EXPECT_NE(said.find("[aesk] func_80076E00: "), std::string::npos) << said;
}

// ---- the check ----

struct CheckCase {
    const char* name;
    std::uint32_t bits_before;
    int code;  // the index whose text is typed; -1 a text with no digest
    std::uint32_t mode;
    // In order: v0, the byte that says whether the code is kept, and the whole code word
    // afterwards. The first two are independent, as code 4 shows with 0 and 1.
    std::uint32_t result, byte, bits_after;
};
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class CheckCases : public CodeCheckTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(CheckCases, AnswerAndCodeBitsAsTheCaseSays) {
    const CheckCase& c = GetParam();
    write_u32(code_word, c.bits_before);
    const Bytes text = c.code < 0 ? Bytes{'N', 'O', 'S', 'U', 'C', 'H', 'C', 'D'} : code_text(static_cast<std::uint32_t>(c.code));
    // Heap blocks are counted on both sides of the check, in matching and rejected cases alike,
    // because the table must be freed on either way out.
    const translated::testing::HeapUse before = translated::testing::heap_use(rdram);
    EXPECT_EQ(check(text, c.mode), c.result);
    const translated::testing::HeapUse after = translated::testing::heap_use(rdram);
    EXPECT_EQ(read_u8(result_at), c.byte);
    EXPECT_EQ(read_u32(code_word), c.bits_after);
    EXPECT_EQ(after.blocks, before.blocks) << "the table is given back";
}

constexpr std::uint32_t bit(std::uint32_t i) { return 1u << i; }

// Setting 9 with 12 and 2 on goes from 0x1004 to 0x1204, then the group is emptied and 9 put back,
// leaving 0x204; bit 2 lies outside the group and stays. Only a group code that is on after the
// mode is applied empties the group, so clearing 9 touches nothing else. Modes 2, 7 and 0xFF just
// read. Mode 0x101 clears and 0x300 sets, since the upper bytes are dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckCases,
    ::testing::Values(
        CheckCase{"NoMatchChangesNothing", 0x00F01234u, -1, C::set, 0, 0, 0x00F01234u},
        CheckCase{"SettingNineWhileTwelveIsOn", bit(12) | bit(2), 9, C::set, 1, 1, bit(9) | bit(2)},
        CheckCase{"SettingThreeLeavesTheGroup", bit(12), 3, C::set, 1, 0, bit(12) | bit(3)},
        CheckCase{"SettingTheLastOfTheGroup", bit(7) | bit(19), 18, C::set, 1, 0, bit(18) | bit(19)},
        CheckCase{"ClearingAGroupCodeClearsOnlyIt", bit(9) | bit(3) | bit(20), 9, C::clear, 2, 1, bit(3) | bit(20)},
        CheckCase{"ClearingACodeThatIsOff", bit(5), 6, C::clear, 2, 0, bit(5)},
        CheckCase{"ReadingACodeThatIsOn", bit(21) | bit(12), 21, 7, 1, 1, bit(21) | bit(12)},
        CheckCase{"ReadingACodeThatIsOff", bit(21), 22, 2, 2, 0, bit(21)},
        CheckCase{"ReadingAGroupCodeThatIsOn", bit(12), 12, 0xFF, 1, 1, bit(12)},
        CheckCase{"CodeFourSetsItsBitAndAnswersZero", 0, 4, C::set, 0, 1, bit(4)},
        CheckCase{"CodeFourClearsItsBitAndAnswersZero", bit(4) | bit(1), 4, C::clear, 0, 1, bit(1)},
        CheckCase{"TheModeIsTheLowByte", bit(28), 28, 0x101, 2, 0, 0},
        CheckCase{"BitsAboveTheCodesStay", 0xE0000000u | bit(15), 8, C::set, 1, 0, 0xE0000000u | bit(8)},
        CheckCase{"CodeZeroIsKept", 0, 0, 0x300, 1, 1, bit(0)}),
    [](const ::testing::TestParamInfo<CheckCase>& i) { return std::string(i.param.name); });

TEST_F(CodeCheckTest, TwoEqualExpectedDigestsGiveTheLowerIndex) {
    // Entry 15 now repeats the digest of entry 6. The search stops at its first match, so the copy
    // at 15 can't be reached.
    write_u32(C::expected_digests + 4 * 15, read_u32(C::expected_digests + 4 * 6));
    EXPECT_EQ(check(code_text(6), C::set), 1u);
    EXPECT_EQ(read_u32(code_word), bit(6));
    EXPECT_EQ(check(code_text(15), C::set), 0u) << "code 15's own text has no digest of its own any more";
    EXPECT_EQ(read_u32(code_word), bit(6));
}

// ---- the kept-code list ----

TEST_F(CodeCheckTest, TheKeptCodeListAnswersByTheLowByteAndStopsAtItsEnd) {
    for (std::uint32_t index = 0; index < 32; ++index) {
        // The end mark is left out of the search range, because it closes the list and is not a
        // code.
        const bool in = std::find(kept.begin(), kept.end() - 1, index) != kept.end() - 1;
        // The 0x77 above the low byte must be ignored; if the whole word were compared, no code
        // would be found.
        EXPECT_EQ(run(func_80077014, {0x7700u | index}), in ? 1u : 0u) << index;
    }
    // Codes after the end are not read.
    write_bytes(kept_code_list, {3, C::list_end, 5});
    EXPECT_EQ(run(func_80077014, {5}), 0u);
    EXPECT_EQ(run(func_80077014, {3}), 1u);
    // The end mark is tested before the comparison, so asking for 0xFF itself answers 0 although
    // that byte is in the list.
    EXPECT_EQ(run(func_80077014, {C::list_end}), 0u);
}

TEST_F(CodeCheckTest, AListWithoutItsEndStopsAtTheTwentyNineCodesWithOneLine) {
    Bytes list(40);
    // The values run from 100 to 139 and never reach 0xFF, so only the limit of 29 codes can stop
    // the search.
    for (std::uint32_t n = 0; n < list.size(); ++n) list[n] = static_cast<std::uint8_t>(100 + n);
    write_bytes(kept_code_list, list);
    ::testing::internal::CaptureStdout();
    // Value 128 sits in the 29th place, the last one read; 129 lies right after it in memory and
    // must not be found.
    const std::uint32_t last = run(func_80077014, {100 + C::code_count - 1});
    const std::uint32_t past = run(func_80077014, {100 + C::code_count});
    const std::uint32_t missing = run(func_80077014, {7});
    const std::string said = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(last, 1u);
    EXPECT_EQ(past, 0u);
    EXPECT_EQ(missing, 0u);
    // Both calls that ran through the list without finding their code reach the report, yet only
    // the first prints.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("[aesk] func_80077014: the kept-code list at 0x80094144 has no end"), std::string::npos) << said;
}

// ---- calls that stop ----

struct StopCase {
    const char* name;
    // The call is stored as a function on the fixture because the cases are built before any
    // fixture exists; the test hands itself in.
    std::function<void(CodeCheckTest&)> run;
    const char* message;
};
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class CodeCheckStops : public CodeCheckTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(CodeCheckStops, WithOneLineNamingTheRoutine) {
    const StopCase& c = GetParam();
    // The call runs in a child process that must exit with code 1. GoogleTest matches the message
    // against stderr only, so the child first sends its stdout there.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            c.run(*this);
        },
        ::testing::ExitedWithCode(1), c.message);
}

constexpr std::uint32_t outside = 0x00001000u;

// The code at 0x807FFFFC begins inside RDRAM but four of its 8 bytes lie past the end, so the
// whole range is checked and not just its start. For the data case any address with 1024 bytes
// behind it serves as the table, because the ranges are checked before an entry is read. Both
// digest cases need the planted starting value: without one the routine answers 0 before it checks
// any address.
INSTANTIATE_TEST_SUITE_P(
    Cases, CodeCheckStops,
    ::testing::Values(
        StopCase{"CodeOutside", [](CodeCheckTest& t) { t.run(func_80076E00, {outside, 0, CodeCheckTest::result_at}); },
                 "func_80076E00: record outside RDRAM at 0x00001000"},
        StopCase{"CodeAcrossTheEnd", [](CodeCheckTest& t) { t.run(func_80076E00, {0x807FFFFCu, 0, CodeCheckTest::result_at}); },
                 "func_80076E00: record outside RDRAM at 0x807FFFFC"},
        StopCase{"ResultByteOutside", [](CodeCheckTest& t) { t.run(func_80076E00, {CodeCheckTest::code_at, 0, outside}); },
                 "func_80076E00: record outside RDRAM at 0x00001000"},
        StopCase{"DigestDataOutside",
                 [](CodeCheckTest& t) { t.run(func_80077054, {CodeCheckTest::data_at, 0x807FFF00u, 0x200}); },
                 "func_80077054: record outside RDRAM at 0x807FFF00"},
        StopCase{"DigestTableOutside", [](CodeCheckTest& t) { t.run(func_80077054, {outside, CodeCheckTest::data_at, 8}); },
                 "func_80077054: record outside RDRAM at 0x00001000"}),
    [](const ::testing::TestParamInfo<StopCase>& i) { return std::string(i.param.name); });

}  // namespace
