// Damaged string files, as mods may bring them: a header that cannot hold
// its languages, blocks past the end of the file, more strings than the
// block holds, string offsets outside the block and a last string without
// its end stop with one line naming the routine and the file; a missing
// file gives no strings and one line.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "aesk_testing/vantor/rdram_fixture.h"
#include "text/tests/text_fixture.h"

using namespace text_test;

namespace {

// Writes the high byte first, as the game's files hold their words: 0x00100000 becomes 00 10 00
// 00. The index is not checked, so all four bytes must lie inside the vector.
void put_u32(Bytes& b, std::uint32_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<std::uint8_t>(v >> (24 - 8 * k));
}
void put_u16(Bytes& b, std::uint32_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v >> 8);
    b[at + 1] = static_cast<std::uint8_t>(v);
}
// Taken from the description of the fixture's files, so the cases below follow the blocks if the
// file is written with another layout.
std::uint32_t block_start(int language) { return game_files()["resident.str"]["blocks"][language]["start"].get<std::uint32_t>(); }

// One way to spoil a good string file. The message is a regular expression, hence the escaped
// brackets, and the mode goes to the loader as it is.
struct Damage {
    const char* name;
    std::function<void(Bytes&)> damage;
    std::uint32_t mode;  // 0 resident, 1 streamed
    const char* message;
};
// Lets the test framework show a case by its name instead of dumping the structure's bytes.
void PrintTo(const Damage& c, std::ostream* os) { *os << c.name; }

class Damaged : public TextTest, public ::testing::WithParamInterface<Damage> {
protected:
    // Each case damages its own copy and puts it on the cartridge under a new name, the one the
    // messages must contain.
    std::vector<system_test::FixtureFile> extra_files() override {
        Bytes b = texture_files_test::game_file("resident.str");
        GetParam().damage(b);
        return {{"tex/bad.str", b}};
    }
};

TEST_P(Damaged, StopsWithOneLineNamingTheRoutineAndTheFile) {
    // The child process starts the test binary afresh instead of only forking, so threads alive in
    // the parent cannot leave it with locks nobody will release.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in the child, which must exit with code 1; a normal return fails the
    // case. Only stderr is matched, so the child's stdout is sent there first.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            run([&] {
                start();
                call_v0(func_8004CEA0, {file("bad.str"), GetParam().mode});
            });
        },
        ::testing::ExitedWithCode(1), GetParam().message);
}

// The edits aim at the header's language count at 0, its string count at 2 and the first block's
// end at 8. A block opens with 16-bit offsets, so start + 2 is string 1's and start + 4 string
// 2's; an offset of 1 would point back into that table. The byte before block 1 is the last of
// block 0, and an exclusive or with a nonzero value changes it whatever it held.
INSTANTIATE_TEST_SUITE_P(
    Files, Damaged,
    ::testing::Values(
        Damage{"too_many_languages", [](Bytes& b) { put_u16(b, 0, 6); }, 0,
               "\\[aesk\\] func_8004CEA0: string file \"tex/bad.str\": a language count the header cannot hold: 0x00000006"},
        Damage{"no_language", [](Bytes& b) { put_u16(b, 0, 0); }, 1,
               "\\[aesk\\] func_8004CEA0: string file \"tex/bad.str\": a language count the header cannot hold: 0x00000000"},
        Damage{"block_past_the_end", [](Bytes& b) { put_u32(b, 8, 0x100000); }, 0,
               "\\[aesk\\] func_8004CEA0: string file \"tex/bad.str\": a language block past the end of the file, ending at 0x00100000"},
        Damage{"block_ending_before_it_starts", [](Bytes& b) { put_u32(b, 8, 2); }, 1,
               "\\[aesk\\] func_8004CEA0: string file \"tex/bad.str\": a language block past the end of the file, ending at 0x00000002"},
        Damage{"more_strings_than_the_block", [](Bytes& b) { put_u16(b, 2, 0x4000); }, 1,
               "\\[aesk\\] func_8004CEA0: string file \"tex/bad.str\": more strings than the language block holds: 0x00004000"},
        Damage{"resident_offset_outside", [](Bytes& b) { put_u16(b, block_start(0) + 2, 0x3000); }, 0,
               "\\[aesk\\] func_8004CEA0: string file \"tex/bad.str\": a string offset outside its language block: 0x00003000"},
        Damage{"streamed_offset_into_the_table", [](Bytes& b) { put_u16(b, block_start(0) + 4, 1); }, 1,
               "\\[aesk\\] func_8004CEA0: string file \"tex/bad.str\": a string offset outside its language block: 0x00000001"},
        Damage{"last_string_without_its_end", [](Bytes& b) { b[block_start(1) - 1] ^= 0x41; }, 0,
               "\\[aesk\\] func_8004CEA0: string file \"tex/bad.str\": a last string without its end"},
        Damage{"shorter_than_its_header", [](Bytes& b) { b.resize(20); }, 1,
               "\\[aesk\\] func_8004CEA0: string file \"tex/bad.str\": a file shorter than its header, bytes 0x00000014"}));

using MissingStrings = TextTest;

// Unlike a damaged file, a missing one does not end the process, so the output is captured here
// without a child.
TEST_F(MissingStrings, GiveNoStringsAndOneLine) {
    std::vector<std::uint32_t> got;
    std::string streamed;
    ::testing::internal::CaptureStdout();
    run([&] {
        start();
        got.push_back(call_v0(func_8004D080, {file("nothing.str")}));
        got.push_back(call_v0(func_8004D09C, {0}));
        call_v0(func_8004D15C, {file("nothing.str")});
        // Text planted beforehand makes the empty result prove that the routine cleared the
        // buffer, not that it was empty from the start.
        write_cstring(string_stream_buffer, "left over");
        call_v0(func_8004D178, {0});
        streamed = stream_buffer();
    });
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(got, (std::vector<std::uint32_t>{1, 0}));
    EXPECT_EQ(streamed, "");
    EXPECT_NE(out.find("[aesk] func_8004CEA0: no string file \"tex/nothing.str\"\n"), std::string::npos) << out;
}

}  // namespace
