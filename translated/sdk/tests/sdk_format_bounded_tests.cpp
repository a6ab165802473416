// The bounded sprintf: a text that fits to the last byte is written whole, one
// byte more leaves the destination untouched, and so does a text argument
// longer than the buffer or a format that asks for a second argument; the
// scratch block always goes back to the heap. The cutting form keeps what
// fits of the host's snprintf of the same format, byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "aesk_testing/translated/heap_probe.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "heap/heap.h"
#include "heap/tests/heap_test_support.h"
#include "sdk/sdk_format.h"
#include "aesk_testing/translated/sdk_format_image.h"

namespace {

constexpr std::uint32_t destination = 0x80300000u;
constexpr std::uint32_t format_at = 0x80310000u;
constexpr std::uint32_t text_at = 0x80320000u;

class FormatBounded : public vantor::testing::RdramTest {
protected:
    void SetUp() override {
        RdramTest::SetUp();
        sdk_test::load_main_segment();
        sdk_test::plant_format_image(rdram);
        heap_test::use_game_side_queues();
        set_args({0, 0, 0x80400000u, 0x80480000u});
        call(func_80002550);
    }

    bool format(const std::string& f, std::uint32_t capacity, std::uint32_t argument, bool text) {
        write_cstring(format_at, f);
        return translated::sdk::format_bounded(rdram, &ctx, "test", mips::sx32(destination), capacity, mips::sx32(format_at),
                                              text ? mips::sx32(argument) : argument, text);
    }
};

TEST_F(FormatBounded, ATextIsWrittenOnlyWhenItAndItsTerminatorFit) {
    struct Case {
        std::string format, text;
        std::uint32_t number;
        std::uint32_t capacity;
        bool fits;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"pic/%s.jpg", "title", 0, 15, true, "pic/title.jpg"},
        {"pic/%s.jpg", "title", 0, 14, true, "pic/title.jpg"},  // 13 characters and the terminator
        {"pic/%s.jpg", "title", 0, 13, false, ""},
        {"pic/%s.jpg", std::string(40, 'n'), 0, 48, false, ""},  // the format's own text pushes it over
        {"%s", std::string(48, 'n'), 0, 48, false, ""},          // the argument alone is too long
        {"%02d", "", 7, 3, true, "07"},
        {"%d", "", 123456, 6, false, ""},
        {"%d", "", 12345, 6, true, "12345"},
        {"%8d", "", 5, 9, true, "       5"},
        {"%*d", "", 5, 64, false, ""},  // a second argument it was not given
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format + " with capacity " + std::to_string(c.capacity));
        for (std::uint32_t i = 0; i < 64; ++i) write_u8(destination + i, 0xEE);
        write_cstring(text_at, c.text);
        const bool text = c.format.find('s') != std::string::npos;
        const auto before = translated::testing::heap_use(rdram);
        EXPECT_EQ(format(c.format, c.capacity, text ? text_at : c.number, text), c.fits);
        EXPECT_EQ(translated::testing::heap_use(rdram), before) << "the scratch block went back";
        if (c.fits) {
            EXPECT_EQ(read_cstring(destination), c.expected);
            EXPECT_EQ(read_u8(destination + c.expected.size() + 1), 0xEEu) << "nothing past the terminator";
        } else {
            EXPECT_EQ(read_bytes(destination, 64), std::vector<std::uint8_t>(64, 0xEE)) << "untouched";
        }
    }
}

// Three texts: the fifth argument word travels on the stack, so the output
// is held to the host's own printf of the same texts, and the stack pointer
// comes back where it was.
TEST_F(FormatBounded, ThreeTextsArePrintedInTheirOrderAndBoundedTogether) {
    constexpr std::uint32_t texts[] = {text_at, text_at + 0x100, text_at + 0x200};
    const std::string words[] = {"status", "-", "ready for launch"};
    for (int i = 0; i < 3; ++i) write_cstring(texts[i], words[i]);
    write_cstring(format_at, "%s %s %s!");
    char host[64];
    const int n = std::snprintf(host, sizeof host, "%s %s %s!", words[0].c_str(), words[1].c_str(), words[2].c_str());
    for (std::uint32_t capacity : {static_cast<std::uint32_t>(n + 1), static_cast<std::uint32_t>(n)}) {
        SCOPED_TRACE("capacity " + std::to_string(capacity));
        for (std::uint32_t i = 0; i < 64; ++i) write_u8(destination + i, 0xEE);
        const auto sp = ctx.r[mips::sp];
        const bool fits = translated::sdk::format_bounded_texts(rdram, &ctx, "test", mips::sx32(destination), capacity,
                                                                mips::sx32(format_at), mips::sx32(texts[0]),
                                                                mips::sx32(texts[1]), mips::sx32(texts[2]));
        EXPECT_EQ(ctx.r[mips::sp], sp);
        EXPECT_EQ(fits, capacity > static_cast<std::uint32_t>(n));
        if (fits) {
            EXPECT_EQ(read_cstring(destination), std::string(host));
        } else {
            EXPECT_EQ(read_bytes(destination, 64), std::vector<std::uint8_t>(64, 0xEE)) << "untouched";
        }
    }
    // A third text without a second is not a format the game prints.
    EXPECT_FALSE(translated::sdk::format_bounded_texts(rdram, &ctx, "test", mips::sx32(destination), 64, mips::sx32(format_at),
                                                       mips::sx32(texts[0]), 0, mips::sx32(texts[2])));
}

TEST_F(FormatBounded, TheCuttingFormKeepsWhatFitsOfTheHostsOutput) {
    using translated::sdk::FormatResult;
    write_cstring(text_at, "a long grade name");
    write_cstring(text_at + 0x100, "and another");
    struct Case {
        std::string format;
        std::uint32_t capacity;
        int arguments;  // 1: the number 4271, 2: 4271 and 9, 3: both texts and 5
    };
    const std::vector<Case> cases = {
        {"T%u:%02u", 64, 2}, {"T%u:%02u", 5, 2}, {"T%u:%02u", 8, 2}, {"T%u:%02u", 7, 2},
        {"[%u%%]", 3, 1}, {"[%u%%]", 1, 1}, {"%s / %s (%d)", 64, 3}, {"%s / %s (%d)", 20, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format + " with capacity " + std::to_string(c.capacity));
        for (std::uint32_t i = 0; i < 80; ++i) write_u8(destination + i, 0xEE);
        write_cstring(format_at, c.format);
        char host[128];
        int n = 0;
        FormatResult r = FormatResult::failed;
        const auto before = translated::testing::heap_use(rdram);
        const auto sp = ctx.r[mips::sp];
        const auto f = mips::sx32(format_at), d = mips::sx32(destination);
        if (c.arguments == 1) {
            n = std::snprintf(host, sizeof host, c.format.c_str(), 4271u);
            r = translated::sdk::format_cut(rdram, &ctx, "test", d, c.capacity, f, {{4271}});
        } else if (c.arguments == 2) {
            n = std::snprintf(host, sizeof host, c.format.c_str(), 4271u, 9u);
            r = translated::sdk::format_cut(rdram, &ctx, "test", d, c.capacity, f, {{4271}, {9}});
        } else {
            n = std::snprintf(host, sizeof host, c.format.c_str(), "a long grade name", "and another", 5);
            r = translated::sdk::format_cut(rdram, &ctx, "test", d, c.capacity, f,
                                            {{mips::sx32(text_at), true}, {mips::sx32(text_at + 0x100), true}, {5}});
        }
        EXPECT_EQ(ctx.r[mips::sp], sp);
        EXPECT_EQ(translated::testing::heap_use(rdram), before) << "the scratch block went back";
        const bool fits = static_cast<std::uint32_t>(n) < c.capacity;
        EXPECT_EQ(r, fits ? FormatResult::fitted : FormatResult::cut);
        const std::string kept = std::string(host).substr(0, c.capacity - 1);
        EXPECT_EQ(read_cstring(destination), kept);
        EXPECT_EQ(read_u8(destination + kept.size() + 1), 0xEEu) << "nothing past the terminator";
    }
}

TEST_F(FormatBounded, TheCuttingFormLeavesAnEmptyTextWhenItCannotPrint) {
    using translated::sdk::FormatResult;
    write_u8(destination, 'x');
    write_cstring(format_at, "%*d");
    EXPECT_EQ(translated::sdk::format_cut(rdram, &ctx, "test", mips::sx32(destination), 16, mips::sx32(format_at), {{5}}),
              FormatResult::failed);
    EXPECT_EQ(read_cstring(destination), "");
    // A text of 4096 bytes or more: the scratch block is not sized for it.
    write_cstring(text_at + 0x1000, std::string(5000, 'a'));
    write_cstring(format_at, "%s");
    write_u8(destination, 'x');
    EXPECT_EQ(translated::sdk::format_cut(rdram, &ctx, "test", mips::sx32(destination), 16, mips::sx32(format_at),
                                          {{mips::sx32(text_at + 0x1000), true}}),
              FormatResult::failed);
    EXPECT_EQ(read_cstring(destination), "");
}

}  // namespace
