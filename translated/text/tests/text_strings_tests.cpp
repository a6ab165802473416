// String files of both scramble kinds, read through the file system:
// resident blocks unscrambled as one chain, streamed strings each from the
// key and put in capitals; the language choice; the lookups past either
// end; the last string and strings longer than the stream buffer; release.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aesk_testing/translated/heap_probe.h"
#include "text/tests/text_fixture.h"

using namespace text_test;

namespace {

// The tests expect this many strings per language, so 0 to 4 are valid indexes and 5 is the first
// past the end.
constexpr std::uint32_t strings = 5;

// Only ASCII a to z change: 'a' is 0x61 and becomes 0x41. Bytes from 0x80 up fail the range test
// whether char is signed or not, so they pass through untouched.
std::string capitals(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
    }
    return s;
}

using ResidentStrings = TextTest;

TEST_F(ResidentStrings, EveryStringOfTheLanguageDecodesToTheWritersText) {
    for (const std::uint32_t language : {0u, 1u}) {
        SCOPED_TRACE("language " + std::to_string(language));
        // gtest sets the fixture up once per test, so it is rebuilt by hand here and no state
        // carries over from one language to the next.
        TearDown();
        SetUp();
        std::vector<std::string> got;
        std::uint32_t opened = 0, before_first = 1, past_last = 1;
        run([&] {
            start();
            write_u8(text_language, static_cast<std::uint8_t>(language));
            opened = call_v0(func_8004D080, {file("resident.str")});
            for (std::uint32_t i = 0; i < strings; ++i) got.push_back(read_cstring(call_v0(func_8004D09C, {i})));
            // 0xFFFFFFFF is -1 when read as signed, so this probes just below index 0; the next
            // call probes just above the last index. Both must give address 0.
            before_first = call_v0(func_8004D09C, {0xFFFFFFFFu});
            past_last = call_v0(func_8004D09C, {strings});
        });
        EXPECT_EQ(opened, 1u);
        EXPECT_EQ(read_u16(string_count), strings);
        for (std::uint32_t i = 0; i < strings; ++i) EXPECT_EQ(got[i], plain("resident.str", language, i)) << "string " << i;
        EXPECT_EQ(before_first, 0u);
        EXPECT_EQ(past_last, 0u);
    }
}

// The test files hold languages 0 and 1, so 2 is the lowest value out of range.
TEST_F(ResidentStrings, ALanguagePastTheFilesCountChoosesTheFirstAndIsStoredBack) {
    std::string first;
    run([&] {
        start();
        write_u8(text_language, 2);
        call_v0(func_8004D080, {file("resident.str")});
        first = read_cstring(call_v0(func_8004D09C, {0}));
    });
    EXPECT_EQ(read_u8(text_language), 0u);
    EXPECT_EQ(first, plain("resident.str", 0, 0));
}

using StreamedStrings = TextTest;

TEST_F(StreamedStrings, EachStringIsReadInCapitalsLeavingOtherBytesAlone) {
    for (const std::uint32_t language : {0u, 1u}) {
        SCOPED_TRACE("language " + std::to_string(language));
        TearDown();
        SetUp();
        std::vector<std::string> got;
        std::uint32_t buffer = 0;
        run([&] {
            start();
            write_u8(text_language, static_cast<std::uint8_t>(language));
            call_v0(func_8004D15C, {file("streamed.str")});
            // Read out of order: each read stands alone.
            for (std::uint32_t i : {4u, 0u, 3u, 2u, 1u}) {
                // The next read overwrites the one shared buffer, so the text is copied out before
                // the loop goes on.
                call_v0(func_8004D178, {i});
                got.push_back(stream_buffer());
            }
            buffer = call_v0(func_8004D220, {});
        });
        EXPECT_EQ(buffer, string_stream_buffer);
        const std::uint32_t order[] = {4, 0, 3, 2, 1};
        for (std::uint32_t k = 0; k < strings; ++k) {
            // got follows the order of reading, not of index: got[1] is string 0, so order[k]
            // finds the matching plain text.
            EXPECT_EQ(got[k], capitals(plain("streamed.str", language, order[k]))) << "string " << order[k];
        }
    }
    // Checks the helper by itself, since a mistake in it would shift the expected side of the
    // comparisons above.
    EXPECT_EQ(capitals("Caf\xe9 \xff\x80 low 09 Z"), "CAF\xe9 \xff\x80 LOW 09 Z") << "the reference itself";
}

TEST_F(StreamedStrings, AnIndexPastTheCountGivesAnEmptyStringAndLongOnesStopAtTheBuffer) {
    std::string past, longest;
    std::uint32_t box_word = 0;
    run([&] {
        start();
        call_v0(func_8004D15C, {file("box.str")});
        // A marker in the word behind the buffer: a copy or terminator written too far would
        // change it.
        write_u32(message_box, 0x13572468);
        // Old text in the buffer makes sure that the empty result comes from the read and not from
        // memory that was already zero.
        write_cstring(string_stream_buffer, "left over");
        call_v0(func_8004D178, {0x224});
        past = stream_buffer();
        call_v0(func_8004D178, {4});
        longest = stream_buffer();
        box_word = read_u32(message_box);
    });
    EXPECT_EQ(past, "");
    // One byte less than the buffer, because the last one holds the terminating zero.
    EXPECT_EQ(longest, std::string(string_stream_buffer_size - 1, 'X'));
    EXPECT_EQ(box_word, 0x13572468u) << "the word after the buffer";
}

TEST_F(StreamedStrings, ReleaseFreesBothAndClosesTheFileOnce) {
    translated::testing::HeapUse before, opened, after;
    std::vector<std::uint32_t> globals;
    run([&] {
        start();
        before = translated::testing::heap_use(rdram);
        call_v0(func_8004D15C, {file("streamed.str")});
        opened = translated::testing::heap_use(rdram);
        call_v0(func_8004D0D4, {});
        // The second release finds nothing in use and must leave the heap and the three globals as
        // the first one left them.
        call_v0(func_8004D0D4, {});
        after = translated::testing::heap_use(rdram);
        for (std::uint32_t a : {string_block, string_file_handle, string_offset_table}) globals.push_back(read_u32(a));
        // The same file opens again, as it would after a close.
        call_v0(func_8004D15C, {file("streamed.str")});
        call_v0(func_8004D178, {0});
        globals.push_back(stream_buffer() == capitals(plain("streamed.str", 0, 0)));
    });
    EXPECT_GT(opened.blocks, before.blocks);
    EXPECT_EQ(after, before);
    // Values in the order pushed: block, file handle, offset table, then 1 for the string read
    // after reopening. The handle is cleared to no_string_file, not simply to 0 like the two
    // pointers.
    EXPECT_EQ(globals, (std::vector<std::uint32_t>{0, no_string_file, 0, 1}));
}

}  // namespace
