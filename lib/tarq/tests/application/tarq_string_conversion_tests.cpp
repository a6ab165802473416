/*
 * Checks the UTF-8 to UTF-16 conversion and the printf-style formatter against references produced
 * while the test runs: the host's iconv program for the first, the C library's snprintf for the
 * second. Each conversion input goes through a temporary file to iconv, and its output is compared
 * byte for byte; where iconv refuses the input, the converter must throw. The format cases hand
 * one argument list to both formatters and compare the two strings.
 */
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <hostos/spawn.h>

#include "aesk_testing/temp_folder.h"
#include "tarq/string_conversion.h"

namespace {

// Puts the low byte first to match iconv's UTF-16LE output whatever the host's byte order: U+20AC
// becomes the bytes AC 20.
std::string bytesOf(const std::u16string &wide) {
    std::string bytes;
    for (char16_t unit : wide) {
        bytes.push_back(char(unit & 0xFF));
        bytes.push_back(char(unit >> 8));
    }
    return bytes;
}

TEST(Utf8ToWide, AgreesWithIconvOnValidAndInvalidSequences) {
    // The explicit length of the second entry keeps its embedded zero byte; built from the bare
    // literal, the string would end after the A.
    const std::string inputs[] = {
        "Tarq Present",
        std::string("A\0B", 3),
        "\xC3\xA9",           // U+00E9
        "\xE2\x82\xAC",       // U+20AC
        "\xED\x9F\xBF",       // U+D7FF, last before the surrogates
        "\xEE\x80\x80",       // U+E000, first after them
        "\xEF\xBF\xBE",       // U+FFFE, a noncharacter but valid
        "\xF0\x9F\x98\x80",   // U+1F600, a surrogate pair
        "\xF4\x8F\xBF\xBF",   // U+10FFFF
        "\xFF",
        "\x80",               // stray continuation byte
        "\xC0\x80",           // overlong U+0000
        "\xC1\xBF",           // overlong U+007F
        "\xE0\x80\x80",       // overlong three-byte form
        "\xE0\x9F\xBF",       // overlong U+07FF
        "\xF0\x8F\xBF\xBF",   // overlong U+FFFF
        "\xED\xA0\x80",       // U+D800
        "\xED\xBF\xBF",       // U+DFFF
        "\xF4\x90\x80\x80",   // U+110000
        "\xF5\x80\x80\x80",
        "\xF8\x88\x80\x80\x80",
        "\xC2",               // cut off
        "A\xE2\x82",
        "\xF0\x9F\x98",
        "\xE2\x28\xA1",       // second byte not a continuation
        "\xC3\xA9\xC3",
    };
    aesk_testing::TempFolder folder("tarq_utf8");
    const std::filesystem::path file = folder / "input.txt";
    for (const std::string &input : inputs) {
        SCOPED_TRACE(testing::PrintToString(input));
        // The temporary stream is closed at the end of this statement, so iconv finds the whole
        // input on disk. Opening it also truncates what the previous case left.
        std::ofstream(file, std::ios::binary) << input;
        const hostos::ProgramResult reference =
            hostos::run_program({"iconv", "-f", "UTF-8", "-t", "UTF-16LE", file.string()});
        // Status 1 is how iconv reports an invalid or cut-off sequence, so it is a usable answer
        // and selects the exception branch below.
        ASSERT_TRUE(reference.exit_status == 0 || reference.exit_status == 1) << "iconv did not run";
        if (reference.exit_status == 0) {
            EXPECT_EQ(bytesOf(Tarq::utf8ToWide(input)), reference.standard_output);
        } else {
            try {
                Tarq::utf8ToWide(input);
                ADD_FAILURE() << "accepted";
            } catch (const Tarq::win32::Utf8ConversionException &e) {
                EXPECT_STREQ(e.what(), "Invalid UTF-8 sequence found in input string.");
                EXPECT_EQ(e.errorCode(), 1113u);
            }
        }
    }
    EXPECT_EQ(Tarq::utf8ToWide(""), u"");
}

// The host C library's own output, from a buffer far larger than any case.
template <typename... Args>
std::string snprintfReference(const char *format, Args... args) {
    std::vector<char> buffer(1 << 16);
    const int length = std::snprintf(buffer.data(), buffer.size(), format, args...);
    // snprintf returns the length without the terminator, or a negative value on failure; a
    // failure therefore reads as an empty string.
    return length > 0 ? std::string(buffer.data(), size_t(length)) : std::string();
}

// Expands its arguments twice, so they must have no side effects. The tested result is first in
// the pair, the reference second.
#define FORMAT_CASE(...) std::pair{Tarq::formatString(__VA_ARGS__), snprintfReference(__VA_ARGS__)}

TEST(FormatString, EqualsSnprintf) {
    const std::string wide(5000, 'w');
    const std::vector<std::pair<std::string, std::string>> cases = {
        FORMAT_CASE("%s", ""),
        FORMAT_CASE("plain text"),
        FORMAT_CASE("[fbup] fb 0x%08X %ux%u fmt %u changed %u px (total %u bytes)%s%s", 0x100000u, 320u, 240u, 0u,
                    17u, 34u, " discard", ""),
        FORMAT_CASE("%d %i %lld %llu %zu", -7, 42, -9000000000ll, 18446744073709551615ull, size_t(3)),
        FORMAT_CASE("%.3f %e %g %a", 3.14159, 1e-20, 0.0001, 1.5),
        FORMAT_CASE("%-8s|%8s|%08.3f|%+d|% d", "ab", "cd", -2.5, 5, 6),
        FORMAT_CASE("%c%c%%%c", 'a', 'b', 'c'),
        FORMAT_CASE("%*d|%-*d|%.*s", 6, 12, 4, 3, 2, "xyz"),
        // Longer than any fixed 4096-byte buffer would hold.
        FORMAT_CASE("<%s>", wide.c_str()),
        FORMAT_CASE("%6000d.", 1),
    };
    for (size_t i = 0; i < cases.size(); i++) {
        EXPECT_EQ(cases[i].first, cases[i].second) << "case " << i;
    }
    // The indices follow the order of the list above: case 8 is 5000 characters plus two brackets,
    // case 9 a field of 6000 plus the full stop.
    EXPECT_EQ(cases[8].first.size(), 5002u);
    EXPECT_EQ(cases[9].first.size(), 6001u);
}

#undef FORMAT_CASE

}  // namespace
