/*
 * Runs the translated sprintf and its printer _Printf over emulated memory and checks the text,
 * the returned length and the stack pointer. game_sprintf plays the caller: it lays the arguments
 * out as o32 words, fills a0 to a3 and then the stack, makes the call and reads the text back.
 * expect_host takes the expected text from the host's snprintf, expect_text from the test itself.
 * SetUp has to plant the image tables before a call, because digits, padding and flags are read
 * from there; some tests overwrite a table to show that.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "aesk_testing/translated/sdk_format_image.h"
#include "sdk/sdk_format.h"
#include "halden/sections.h"
#include "aesk_testing/vantor/rdram_fixture.h"

using namespace translated::records;

namespace {

using namespace translated::sdk;

// The formatted output over RDRAM with the game image's tables planted and
// the code-section table registered, so that _Printf finds its output routine
// through the function lookup as in the game.
class SdkFormatTest : public vantor::testing::RdramTest {
protected:
    static constexpr std::uint32_t destination = 0x80300000u;
    static constexpr std::uint32_t format_text = 0x80310000u;
    static constexpr std::uint32_t strings = 0x80320000u;

    void SetUp() override {
        RdramTest::SetUp();
        sdk_test::load_main_segment();
        sdk_test::plant_format_image(rdram);
    }

    // The words of a variadic argument list from the caller's sp+8 on, with
    // the alignment rules of the o32 calling form.
    struct Arguments {
        std::vector<std::uint32_t> words;
        // Texts go 0x100 bytes apart, so one with its terminator must stay within 256 bytes or the
        // next push overwrites its end.
        std::uint32_t next_string = strings;
        SdkFormatTest* test;

        void push(std::int32_t v) { words.push_back(static_cast<std::uint32_t>(v)); }
        void push(std::uint32_t v) { words.push_back(v); }
        // Word 0 stands at sp+8, so an even index is an 8-aligned address. For an int followed by
        // a double the int is word 0, word 1 is filler, and the double takes words 2 and 3, high
        // word first, at sp+16.
        void push_wide(std::uint64_t v) {
            if (words.size() % 2 != 0) words.push_back(0);  // sp+8 is 8-aligned
            words.push_back(static_cast<std::uint32_t>(v >> 32));
            words.push_back(static_cast<std::uint32_t>(v));
        }
        void push(long long v) { push_wide(static_cast<std::uint64_t>(v)); }
        void push(unsigned long long v) { push_wide(v); }
        void push(double v) { push_wide(std::bit_cast<std::uint64_t>(v)); }
        void push(const char* s) {
            test->write_cstring(next_string, s);
            words.push_back(next_string);
            next_string += 0x100;
        }
    };

    // Destination and format take a0 and a1, so the first two argument words land in a2 and a3 and
    // the third is stack argument 0 at sp+16. That keeps the words contiguous once a2 and a3 are
    // stored at sp+8 and sp+12.
    template <typename... T>
    std::string game_sprintf(const std::string& format, T... args) {
        write_cstring(format_text, format);
        Arguments list{{}, strings, this};
        (list.push(args), ...);
        std::vector<std::uint32_t> words = {destination, format_text};
        words.insert(words.end(), list.words.begin(), list.words.end());
        // A format with fewer than two argument words would otherwise run with what an earlier
        // call left in these registers.
        ctx.r[mips::a2] = ctx.r[mips::a3] = 0;
        int reg = mips::a0;
        for (std::size_t i = 0; i < words.size(); ++i) {
            if (i < 4) {
                ctx.r[reg++] = mips::sx32(words[i]);
            } else {
                set_stack_arg(i - 4, words[i]);
            }
        }
        call(sprintf_vantor);
        std::string out = read_cstring(destination);
        // The length is compared with the text up to its first zero byte, so a %c of 0 does not
        // fit this helper.
        EXPECT_EQ(static_cast<std::int32_t>(v0()), static_cast<std::int32_t>(out.size())) << format;
        EXPECT_EQ(ctx.r[mips::sp], mips::addr(default_stack_top));
        return out;
    }

    // The same arguments go to both sides, so their types must suit the host's varargs as well as
    // a push overload. Host output past 511 characters would be cut and no longer match.
    template <typename... T>
    void expect_host(const char* format, T... args) {
        char host[512];
        std::snprintf(host, sizeof host, format, args...);
        EXPECT_EQ(game_sprintf(format, args...), host) << "format " << format;
    }

    template <typename... T>
    void expect_text(const std::string& expected, const char* format, T... args) {
        EXPECT_EQ(game_sprintf(format, args...), expected) << "format " << format;
    }
};

TEST_F(SdkFormatTest, IntegerConversionsMatchTheHostLibrary) {
    expect_host("plain text");
    expect_host("%d|%i|%d|%d", 0, 17, -42, std::numeric_limits<int>::min());
    expect_host("[%5d][%-5d][%05d][%+d][% d][%+ d]", 42, 42, -42, 5, 5, 5);
    // A precision switches the 0 flag off, so %08.3d of 42 gives five spaces and 042; %.0d of 0
    // gives no digits at all.
    expect_host("[%5.3d][%.0d][%.3d][%-8.4d][%08.3d]", 7, 0, -7, 42, 42);
    expect_host("%u %o %#o %x %X %#x %#X", 4000000000u, 8, 8, 255, 255, 255, 255);
    expect_host("%x %08x [%-#10x] %#010x", -1, 0xBEEF, 0xAB, 0xAB);
    // The h forms use the low 16 bits: 0x12345 prints as 2345, and 0x18000 as -32768 with %hd but
    // 32768 with %hu.
    expect_host("%hx %hd %hu %ho", 0x12345, 0x18000, 0x18000, 0x1FFFF);
    expect_host("%lld %llx %llu %llX", -1234567890123ll, 0x123456789ABCDEFll, 18446744073709551615ull,
                0xFEDCBA9876543210ull);
    expect_host("%lld %llo", std::numeric_limits<long long>::min(), 0x8000000000000000ull);
    // A negative width taken from the arguments means left alignment in the width 6.
    expect_host("[%*d][%*d][%.*d][%*.*d]", 6, 42, -6, 42, 4, 7, 8, 3, 9);
    expect_host("%d%%%d", 1, 2);
    // 69 zeros are more than two padding pieces of 32, so the padding has to loop.
    expect_host("[%070d]", 1);
}

TEST_F(SdkFormatTest, CharacterAndStringConversionsMatchTheHostLibrary) {
    // %c keeps the low byte: 0x141 prints as A.
    expect_host("[%c][%3c][%-3c]", 0x141, 'z', 'z');
    expect_host("[%s][%.2s][%8s][%-8s][%.0s][%8.3s]", "abc", "abcdef", "abc", "abc", "abc", "abcdef");
    expect_host("files/%s/%02d_%c.bin", "level", 3, 'a');
}

// Exact ties round differently on the two sides, so the ties used here are ones where both rules
// agree: 1.5 with %.0e gives 2e+00 and 99.5 with %+.2g gives +1e+02.
TEST_F(SdkFormatTest, FloatConversionsMatchTheHostLibrary) {
    expect_host("%f %f %f %f", 0.0, -0.0, 1.5, 3.14159);
    expect_host("[%.3f][%10.2f][%-10.2f][%+f][%010.3f][% f]", 1234.5678, -3.14159, -3.14159, 2.5, -1.25, 1.0);
    expect_host("[%.0f][%#.0f][%.10f][%f][%f]", 3.7, 3.0, 0.1, 123456789.125, 1e15);
    expect_host("%e %E %e %e %.0e %.3e", 12345.678, 12345.678, 0.0, -1e100, 1.5, 6.02214076e23);
    expect_host("%e %e", 1e-300, 1.7976931348623157e308);
    // The values sit on both sides of the points where %g changes form: 100000 stays plain and
    // 1000000 becomes 1e+06; 0.0001 stays plain and 0.00001234 becomes 1.234e-05.
    expect_host("%g %g %g %g %G %g", 100000.0, 1000000.0, 0.0001, 0.00001234, 1e-10, 0.0);
    expect_host("%#g %g %.3g %g %G %#.3g", 1.0, 123.456, 3.14159, 1e300, 2.5e-7, 10.0);
    expect_host("[%12.4e][%-12.4e][%012.4e][%+.2g]", 31.4159, 31.4159, -31.4159, 99.5);
    expect_host("%.0g %g %g %G %#.0e", 123.0, 1e-5, 123456789.0, 0.000123456, 2.0);
    expect_host("%d %f %d %e", 1, 2.5, 3, 4.25);
}

// Where the console's formatted output differs from C, its own text holds.
TEST_F(SdkFormatTest, TheConsolesOwnDifferences) {
    // An unknown conversion prints its own letter and no number.
    expect_text("F", "%F", 1.0);
    expect_text("00 0x0 0X0", "%#o %#x %#X", 0, 0, 0);
    // A pointer argument is one word, sign-extended to 64 bits before it is printed, hence the
    // eight leading f digits for 0x80001234. The l forms below widen their word the same way.
    expect_text("1234 1234 ffffffff80001234", "%p %#p %p", 0x1234, 0x1234, 0x80001234u);
    expect_text("ffffffffffffffff -5 1777777777777777777777", "%lx %ld %lo", -1, -5, -1);
    // Exact ties go away from zero: 0.125 gives 0.13, where the host's round-half-to-even gives
    // 0.12.
    expect_text("0.13 0.3 3 1.3e+00", "%.2f %.1f %.0f %.1e", 0.125, 0.25, 2.5, 1.25);
    // A width counts its first four digits. The fifth is consumed but dropped, so 12347 pads just
    // as 1234 does.
    expect_text(std::string(1233, ' ') + "7", "%12347d", 7);
    expect_text(std::string(1233, ' ') + "7", "%1234d", 7);
}

TEST_F(SdkFormatTest, NanAndInfinityComeFromTheImagesTexts) {
    // Three bytes replace three, so the planted terminators stay in place. The changed capitals
    // show that the text comes from memory, and that %f and %G do not choose a case of their own.
    write_bytes(nan_text, "NaN", 3);
    write_bytes(inf_text, "Inf", 3);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    expect_text("Inf -Inf NaN -NaN", "%f %e %G %g", inf, -inf, nan, -nan);
    // The 0 flag does not apply to infinity: %08f pads with five spaces.
    expect_text("[     Inf][+Inf][Inf  ]", "[%08f][%+E][%-5.1f]", inf, inf, inf);
}

TEST_F(SdkFormatTest, DenormalsPrintAsZero) {
    // 12345 times the smallest denormal is still far below the smallest normal double, which is
    // 2^52 times that step. The value prints as zero, but its sign survives.
    const double denormal = std::numeric_limits<double>::denorm_min() * 12345;
    expect_text("0.000000e+00 -0.000000 0", "%e %f %g", denormal, -denormal, denormal);
}

TEST_F(SdkFormatTest, PaddingComesFromTheImagesTexts) {
    write_cstring(padding_spaces, std::string(33, '_'));
    write_cstring(padding_zeros, std::string(33, 'o'));
    expect_text("___7|oo7|7__", "%4d|%03d|%-3d", 7, 7, 7);
}

TEST_F(SdkFormatTest, CountConversionsStoreAndEmitNothing) {
    write_u32(0x80330000, 0xAAAAAAAA);
    write_u32(0x80330010, 0xAAAAAAAA);
    write_words(0x80330020, {0xAAAAAAAA, 0xAAAAAAAA});
    // Each count is the number of characters emitted so far: 3 at %hn, 5 at %n and at %lln. Memory
    // is big-endian, so the halfword at 0x80330002 is the low half of the word at 0x80330000, and
    // the 64-bit count has its 5 in the second word.
    expect_text("abcde", "abc%hnde%n%lln", 0x80330002u, 0x80330010u, 0x80330020u);
    EXPECT_EQ(read_u32(0x80330000), 0xAAAA0003u) << "halfword store";
    EXPECT_EQ(read_u32(0x80330010), 5u);
    EXPECT_EQ(read_u32(0x80330020), 0u);
    EXPECT_EQ(read_u32(0x80330024), 5u);
}

TEST_F(SdkFormatTest, AFormatEndingInsideAConversionStopsAtItsEnd) {
    // The longest format below takes 10 bytes with its terminator, so writing the formats never
    // touches this text at offset 16.
    write_cstring(format_text + 16, "NOT PART OF THE FORMAT");
    for (const char* format : {"abc%", "abc%-", "abc%5", "abc%.", "abc%-08.3", "abc%l", "abc%ll"}) {
        expect_text("abc", format, 1);
    }
}

// sprintf stores a1 to a3 into the caller's frame at sp+4, sp+8 and sp+12, next to the stack
// arguments from sp+16 on, so that one pointer can walk the whole argument list.
TEST_F(SdkFormatTest, SprintfKeepsItsArgumentsInTheCallersHomeWords) {
    expect_text("12 34", "%d %d", 12, 34);
    EXPECT_EQ(read_u32(default_stack_top + 4), format_text);
    EXPECT_EQ(read_u32(default_stack_top + 8), 12u);
    EXPECT_EQ(read_u32(default_stack_top + 12), 34u);
}

// A destination the console could not write stops with the place, before
// a byte goes: at 0 (nothing at all would be written, not even the zero), and
// a text that would run past the end of memory.
TEST_F(SdkFormatTest, ADestinationOutsideMemoryStopsWithThePlace) {
    struct Case {
        std::uint32_t destination;
        const char* format;
        const char* message;
    };
    // Memory ends at 0x80800000. Four characters at 0x807FFFFE do not fit, so the output routine
    // stops and names the start of the piece. Three characters at 0x807FFFFD do fit, but their
    // terminator would land on 0x80800000, so there sprintf itself stops.
    const Case cases[] = {
        {0, "abc", "sprintf_vantor: record outside RDRAM at 0x00000000"},
        {0, "", "sprintf_vantor: record outside RDRAM at 0x00000000"},
        {0x807FFFFEu, "abcd", "proutSprintf: record outside RDRAM at 0x807FFFFE"},
        {0x807FFFFDu, "abc", "sprintf_vantor: record outside RDRAM at 0x80800000"},
    };
    for (const Case& c : cases) {
        write_cstring(format_text, c.format);
        EXPECT_EXIT(
            {
                vantor::testing::send_stdout_to_stderr();
                set_args({c.destination, format_text});
                call(sprintf_vantor);
            },
            ::testing::ExitedWithCode(1), c.message)
            << std::hex << c.destination << " " << c.format;
    }
    // The last byte of memory still takes the terminator.
    write_cstring(format_text, "ab");
    set_args({0x807FFFFDu, format_text});
    call(sprintf_vantor);
    EXPECT_EQ(static_cast<std::int32_t>(v0()), 2);
    EXPECT_EQ(read_cstring(0x807FFFFDu), "ab");
}

// An output routine at an address of its own: records each piece and stops
// the output when the pieces reach a limit.
std::vector<std::string> pieces;
// The limit and the pieces live outside the fixture because the bound routine is a plain function
// and cannot capture anything.
std::size_t piece_limit;

// Takes a0 as the running argument, a1 as the text and a2 as its length. A zero in v0 refuses the
// piece; a0 + 1 accepts it and is not zero here, as the test starts from 1. The refused piece is
// recorded too.
void recording_output(std::uint8_t* rdram, RegisterContext* ctx) {
    std::string piece;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(ctx->r[mips::a2]); ++i) {
        piece.push_back(static_cast<char>(mips::lbu(rdram, ctx->r[mips::a1] + i)));
    }
    pieces.push_back(piece);
    ctx->r[mips::v0] = pieces.size() >= piece_limit ? 0 : mips::addu(ctx->r[mips::a0], 1);
}

// _Printf is handed an address in emulated memory, not a host pointer, so the routine has to be
// bound to one in the function lookup.
constexpr std::uint32_t recording_output_vram = 0x80330100u;

TEST_F(SdkFormatTest, PrintfHandsOverPiecesAndStopsWhenTheRoutineSaysSo) {
    vantor::bind_function_address(recording_output_vram, recording_output);
    write_cstring(format_text, "id=%-70d!");
    set_stack_arg(0, 9);  // the argument list, in the caller's frame at sp+16
    auto run = [&](std::size_t limit) {
        pieces.clear();
        piece_limit = limit;
        set_args({recording_output_vram, 1, format_text, default_stack_top + 16});
        call(_Printf);
        return static_cast<std::int32_t>(v0());
    };
    // 3 characters of id=, a field of 70 and the exclamation mark make 74. The 69 spaces after the
    // 9 arrive as 32, 32 and 5.
    EXPECT_EQ(run(100), 74);
    EXPECT_EQ(pieces, (std::vector<std::string>{"id=", "9", std::string(32, ' '), std::string(32, ' '),
                                                std::string(5, ' '), "!"}));
    // The third piece is refused, so the count stays at 3 + 1.
    EXPECT_EQ(run(3), 4) << "the characters of the refused call do not count";
    EXPECT_EQ(pieces.size(), 3u);
}

}  // namespace
