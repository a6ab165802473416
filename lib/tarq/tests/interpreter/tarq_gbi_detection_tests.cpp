// Microcode detection: segments of made-up bytes are placed in RDRAM and
// written to files, xxhsum digests them, and those digests become rows of
// the database that the streaming scan must select; the messages for an
// unknown microcode are compared whole.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include <xxhash.h>

#include "aesk_testing/host_guards.h"
#include "aesk_testing/shell_output.h"
#include "aesk_testing/temp_folder.h"
#include "aesk_testing/tarq/tarq_rdp_fixture.h"
#include "tarq/gbi.h"
#include "tarq/gbi_database.h"
#include "prefix_hash.h"

using namespace Tarq;

namespace tarq_test {
namespace {

constexpr const char *NoMatch =
    "Unable to find a matching GBI in the current database. This game is not supported in HLE.\n";
constexpr const char *NotShared =
    "Unable to find a GBI that is shared between the text and data segment. Is the GBI database configured "
    "incorrectly?\n";

std::string hex(std::uint64_t value) {
    char text[32];
    std::snprintf(text, sizeof(text), "0x%016llX", static_cast<unsigned long long>(value));
    return text;
}

// Rows added by a test are dropped after it, so no test sees another's.
class Detection : public ::testing::Test {
protected:
    void SetUp() override {
        AESK_NEEDS_PROGRAM("xxhsum", "xxhash");
        GBIManager sorter;  // the first manager sorts the built-in rows
        savedText = GBIDatabase::textSegments();
        savedData = GBIDatabase::dataSegments();
    }
    void TearDown() override {
        GBIDatabase::replaceTextSegments(savedText);
        GBIDatabase::replaceDataSegments(savedData);
    }

    // `count` bytes of a fixed pseudo-random sequence at `address`.
    void fill(std::uint32_t address, std::uint32_t count, std::uint32_t seed) {
        std::uint32_t x = seed * 2654435761u + 1;
        for (std::uint32_t i = 0; i < count; i++) {
            x = x * 1664525u + 1013904223u;
            rdram[address + i] = std::uint8_t(x >> 24);
        }
    }

    // xxhsum's XXH3-64 of the first `count` bytes at `address`, as RDRAM
    // holds them.
    std::uint64_t xxhsum(std::uint32_t address, std::uint32_t count) {
        const auto file = folder / ("segment_" + std::to_string(address) + "_" + std::to_string(count));
        {
            std::ofstream out(file, std::ios::binary);
            out.write(reinterpret_cast<const char *>(rdram.data() + address), count);
        }
        const std::string command = "xxhsum -H3 '" + file.string() + "' 2>/dev/null";
        // "XXH3 (<file>) = <16 hex digits>"
        const std::string text = aesk_testing::shell_output(command);
        EXPECT_FALSE(text.empty()) << command;
        const size_t equals = text.rfind("= ");
        EXPECT_NE(equals, std::string::npos) << text;
        return equals == std::string::npos ? 0 : std::stoull(text.substr(equals + 2), nullptr, 16);
    }

    GBI *find(GBIManager &manager, std::uint32_t text, std::uint32_t data) {
        return manager.findGBI(rdram.data(), std::uint32_t(rdram.size()), text, data);
    }

    aesk_testing::TempFolder folder{"gbi_detection"};
    std::vector<std::uint8_t> rdram = std::vector<std::uint8_t>(1 << 20);
    std::vector<GBISegment> savedText, savedData;
};

constexpr std::uint32_t Text = 0x10000, Data = 0x20000;

TEST_F(Detection, TheLongestMatchingRowWinsAndTheLastSharedDescriptorIsChosen) {
    static const GBIDescriptor a{"A", 6, 0x1, 0}, b{"B", 6, 0x100, 1}, c{"C", 7, 0x10000, 0};
    fill(Text, 0x2000, 1);
    fill(Data, 0x1000, 2);
    const std::uint64_t text800 = xxhsum(Text, 0x800), text1000 = xxhsum(Text, 0x1000);
    const std::uint64_t data400 = xxhsum(Data, 0x400);
    // Added longest first: the scan must still see them by size.
    GBIDatabase::addTextSegment({0x1000, text1000, {&b}});
    GBIDatabase::addTextSegment({0x800, text800, {&a}});
    GBIDatabase::addTextSegment({0xC00, text1000, {&c}});  // a digest of other bytes
    GBIDatabase::addDataSegment({0x400, data400, {&c, &b, &a}});
    GBIManager manager;
    GBI *gbi = find(manager, Text, Data);
    ASSERT_NE(gbi, nullptr);
    EXPECT_EQ(gbi, &manager.gbis[6]);
    EXPECT_EQ(gbi->flags, 0x100u);
    EXPECT_EQ(gbi->pointLighting, 1u);

    // Text {A, B} against data {B, A}: the last text-row descriptor wins.
    fill(Text + 0x4000, 0x800, 3);
    fill(Data + 0x4000, 0x400, 4);
    GBIDatabase::addTextSegment({0x800, xxhsum(Text + 0x4000, 0x800), {&a, &b}});
    GBIDatabase::addDataSegment({0x400, xxhsum(Data + 0x4000, 0x400), {&b, &a}});
    gbi = find(manager, Text + 0x4000, Data + 0x4000);
    ASSERT_NE(gbi, nullptr);
    EXPECT_EQ(gbi->flags, b.flags);
}

// One manager scans the same tables again and again; each change to them
// between scans, and each shorter RDRAM, must show in the next selection.
TEST_F(Detection, EachScanSeesTheTablesAsTheyAreNow) {
    static const GBIDescriptor a{"A", 6, 0x1, 0}, b{"B", 6, 0x100, 0};
    // The data segment below the text, so that a shorter RDRAM cuts only
    // the text.
    constexpr std::uint32_t LowData = Text - 0x1000;
    fill(Text, 0x1000, 60);
    fill(LowData, 0x400, 61);
    const GBISegment shortText{0x800, xxhsum(Text, 0x800), {&a}};
    const GBISegment longText{0x1000, xxhsum(Text, 0x1000), {&b}};
    const GBISegment otherText{0x1000, longText.hash ^ 1, {&b}};
    const GBISegment data{0x400, xxhsum(LowData, 0x400), {&a, &b}};
    const auto rows = [&](std::vector<GBISegment> table, std::initializer_list<GBISegment> added) {
        table.insert(table.end(), added);
        return table;
    };
    constexpr std::uint32_t None = ~0u;
    struct Step {
        const char *label;
        std::function<void()> change;
        std::uint32_t rdramSize;
        std::uint32_t flags;  // of the selection, None: nothing selected
    };
    const std::uint32_t whole = std::uint32_t(rdram.size());
    const Step steps[] = {
        {"built-in rows only", [] {}, whole, None},
        {"rows added", [&] { GBIDatabase::addTextSegment(shortText); GBIDatabase::addDataSegment(data); }, whole,
         a.flags},
        {"unchanged", [] {}, whole, a.flags},
        {"a longer row added", [&] { GBIDatabase::addTextSegment(longText); }, whole, b.flags},
        {"the longer row past the end of RDRAM", [] {}, Text + 0xC00, a.flags},
        {"the longer row fits again", [] {}, whole, b.flags},
        {"text table replaced without the longer row",
         [&] { GBIDatabase::replaceTextSegments(rows(savedText, {shortText})); }, whole, a.flags},
        {"text table replaced, rows out of order",
         [&] { GBIDatabase::replaceTextSegments(rows(savedText, {otherText, shortText})); }, whole, a.flags},
        {"data table replaced without its row", [&] { GBIDatabase::replaceDataSegments(savedData); }, whole, None},
    };
    GBIManager manager;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.label);
        step.change();
        testing::internal::CaptureStderr();
        GBI *gbi = manager.findGBI(rdram.data(), step.rdramSize, Text, LowData);
        testing::internal::GetCapturedStderr();
        if (step.flags == None) {
            EXPECT_EQ(gbi, nullptr);
        } else {
            ASSERT_NE(gbi, nullptr);
            EXPECT_EQ(gbi->flags, step.flags);
        }
    }
}

TEST_F(Detection, AFamilyIsSetUpOnceAndTakesEachSelectionsFlags) {
    static const GBIDescriptor first{"first", 7, 0x1000000, 0}, second{"second", 7, 0x100, 1};
    for (std::uint32_t k = 0; k < 2; k++) {
        fill(Text + k * 0x4000, 0x1000, 10 + k);
        fill(Data + k * 0x4000, 0x400, 20 + k);
        const GBIDescriptor *d = k == 0 ? &first : &second;
        GBIDatabase::addTextSegment({0x1000, xxhsum(Text + k * 0x4000, 0x1000), {d}});
        GBIDatabase::addDataSegment({0x400, xxhsum(Data + k * 0x4000, 0x400), {d}});
    }
    GBIManager manager;
    GBI *gbi = find(manager, Text, Data);
    ASSERT_EQ(gbi, &manager.gbis[7]);
    EXPECT_EQ(gbi->type, 7u);
    EXPECT_EQ(gbi->flags, first.flags);
    EXPECT_EQ(gbi->pointLighting, 0u);
    // A set-up run again would put the RDP command back.
    const CommandHandler marker = [](State &, const std::uint8_t *&) {};
    gbi->commands[0xF6] = marker;
    ASSERT_EQ(find(manager, Text + 0x4000, Data + 0x4000), gbi);
    EXPECT_EQ(gbi->commands[0xF6], marker);
    EXPECT_EQ(gbi->flags, second.flags);
    EXPECT_EQ(gbi->pointLighting, 1u);
    ASSERT_EQ(find(manager, Text, Data), gbi);
    EXPECT_EQ(gbi->flags, first.flags);
    EXPECT_EQ(gbi->pointLighting, 0u);
}

TEST_F(Detection, AFamilyZeroMatchHasTheRDPCommandsOnly) {
    static const GBIDescriptor recognised{"recognised", 0, 0x100, 0};
    fill(Text, 0x1000, 30);
    fill(Data, 0x400, 31);
    GBIDatabase::addTextSegment({0x1000, xxhsum(Text, 0x1000), {&recognised}});
    GBIDatabase::addDataSegment({0x400, xxhsum(Data, 0x400), {&recognised}});
    GBIManager manager;
    GBI *gbi = find(manager, Text, Data);
    ASSERT_EQ(gbi, &manager.gbis[0]);
    GBI rdpOnly;
    rdpOnly.setupRDP(true);
    EXPECT_EQ(gbi->commands, rdpOnly.commands);
    EXPECT_NE(gbi->commands[0xE4], nullptr);
    EXPECT_EQ(gbi->commands[0x06], nullptr);
    EXPECT_EQ(gbi->flags, 0x100u);
}

TEST_F(Detection, AReportRowPrintsTheDigestOfItsPrefix) {
    fill(Text, 0x2000, 40);
    GBIDatabase::addTextSegment({0x1000, GBIReportHash, {}});
    GBIManager manager;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(find(manager, Text, Data), nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "HASH: " + hex(xxhsum(Text, 0x1000)) + "ULL SIZE: 0x1000\n");
}

TEST_F(Detection, RowsThatShareNoDescriptorSelectNothing) {
    static const GBIDescriptor a{"A", 6, 0, 0}, b{"B", 6, 0, 0};
    fill(Text, 0x1000, 50);
    fill(Data, 0x400, 51);
    GBIDatabase::addTextSegment({0x1000, xxhsum(Text, 0x1000), {&a}});
    GBIDatabase::addDataSegment({0x400, xxhsum(Data, 0x400), {&b}});
    GBIDatabase::addDataSegment({0x200, xxhsum(Data, 0x200), {}});
    GBIManager manager;
    testing::internal::CaptureStderr();
    EXPECT_EQ(find(manager, Text, Data), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), NotShared);
}

// An unknown microcode: its data segment's name text (in the console's byte
// order), with the words the size reports read.
TEST_F(Detection, AnUnknownMicrocodeReportsWhatItsDataSays) {
    struct Case {
        const char *label;
        std::uint32_t data;
        std::string name;  // empty: none written
        std::string expected;
    };
    const std::string f3dex2Sizes = "Detected text size is 0x1235\nEstimated data size is 0x420\n";
    const std::string s2dex2Size = "Detected text size is 0x8001\n";
    const Case cases[] = {
        {"no name", Data, "", NoMatch},
        {"F3DEX without 2.", Data, "RSP SW Version: F3DEX 1.23, 02-12-97\n",
         std::string(NoMatch) + "Detected name in data: RSP SW Version: F3DEX 1.23, 02-12-97\n"},
        {"F3DEX2", Data, "RSP Gfx ucode F3DEX       fifo 2.08  Yoshitaka Yasumoto 1999 Nintendo.\n",
         std::string(NoMatch) +
             "Detected name in data: RSP Gfx ucode F3DEX       fifo 2.08  Yoshitaka Yasumoto 1999 Nintendo.\n" +
             f3dex2Sizes},
        {"S2DEX2", Data, "RSP Gfx ucode S2DEX  fifo 2.08  Yoshitaka Yasumoto 1999 Nintendo.",
         std::string(NoMatch) +
             "Detected name in data: RSP Gfx ucode S2DEX  fifo 2.08  Yoshitaka Yasumoto 1999 Nintendo.\n" +
             s2dex2Size},
        {"both", Data, "RSP F3DEX S2DEX 2.0", std::string(NoMatch) + "Detected name in data: RSP F3DEX S2DEX 2.0\n" +
                                                    f3dex2Sizes + s2dex2Size},
        {"cut at a NUL", Data, std::string("RSP F3DEX\0fifo 2.08", 19),
         std::string(NoMatch) + "Detected name in data: RSP F3DEX\n"},
        {"past RDRAM", 0xFFFF8, "", NoMatch},
    };
    // Text no row lists, so only the data decides what is printed.
    fill(Text, 0x2000, 60);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        std::fill(rdram.begin() + Data, rdram.begin() + Data + 0x1000, 0);
        if (!c.name.empty()) {
            // Text after other bytes, in the console's byte order.
            const std::uint32_t at = c.data + 0x2D0;
            for (std::uint32_t k = 0; k < c.name.size(); k++) {
                rdram[(at + k) ^ 3] = std::uint8_t(c.name[k]);
            }
            const std::uint32_t words[] = {0x1000, 0x7000};
            std::memcpy(&rdram[c.data + 0x410], &words[0], 4);
            std::memcpy(&rdram[c.data + 0x31C], &words[1], 4);
            const std::uint16_t halves[] = {0x234, 0x420, 0x1000};
            std::memcpy(&rdram[(c.data + 0x414) ^ 2], &halves[0], 2);
            std::memcpy(&rdram[(c.data + 0x380) ^ 2], &halves[1], 2);
            std::memcpy(&rdram[(c.data + 0x320) ^ 2], &halves[2], 2);
        }
        GBIManager manager;
        testing::internal::CaptureStderr();
        EXPECT_EQ(find(manager, Text, c.data), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected);
    }
}

// A failed detection through the interpreter: the messages once, nothing
// when the same addresses load again, and a walk of nothing.
class FailedDetection : public RDPFixture {};

TEST_F(FailedDetection, IsNotRepeatedAtTheSameAddresses) {
    for (std::uint32_t k = 0; k < 64; k++) {
        rdram.byte(0x40000 + k, std::uint8_t(k + 1));
    }
    const std::uint64_t before = interpreter.gbiManager.detectionCount;
    testing::internal::CaptureStderr();
    interpreter.loadUCodeGBI(0x40000, 0x40020, true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), NoMatch);
    EXPECT_EQ(interpreter.currentGBI, nullptr);
    testing::internal::CaptureStderr();
    interpreter.loadUCodeGBI(0x40000, 0x40020, true);
    dlasm::Assembler dl = list();
    dl.setEnvColor(0x11223344);
    end(dl);
    walkList();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(interpreter.gbiManager.detectionCount - before, 1u);
    EXPECT_EQ(state.displayListCounter, 1u);
    EXPECT_EQ(state.rdp->envColorStack[0].x, 0.0f);
}

// The scan hashes every row's prefix from one pass over the segment; each
// prefix must hash as the library's one-shot XXH3 of it, across the short
// paths, stripe and block boundaries, in whatever order they are asked,
// and when many are asked at once.
TEST(PrefixHashes, EqualOneShotHashesInAnyOrder) {
    std::vector<std::uint8_t> bytes(12000);
    std::uint32_t x = 7;
    for (std::uint8_t &b : bytes) {
        x = x * 1664525u + 1013904223u;
        b = std::uint8_t(x >> 24);
    }
    const std::vector<std::uint32_t> sizes = {0,    1,    3,    4,    8,    9,    16,   17,   128,  129,
                                              240,  241,  255,  256,  257,  320,  1023, 1024, 1025, 1088,
                                              1089, 2047, 2048, 2049, 3072, 4096, 4097, 6352, 11999, 12000};
    for (bool wide : {false, true}) {
    SCOPED_TRACE(wide ? "256-bit stripes" : "128-bit stripes");
    if (wide && !PrefixHasher::wideVectorsAvailable()) {
        continue;
    }
    PrefixHasher hasher(wide);
    for (std::uint32_t offset : {0u, 5u}) {
        SCOPED_TRACE(offset);
        hasher.reset(bytes.data() + offset, std::uint32_t(bytes.size()) - offset);
        std::vector<std::uint32_t> order(sizes.rbegin(), sizes.rend());
        order.insert(order.end(), sizes.begin(), sizes.end());
        for (std::size_t i = 0; i < sizes.size(); i++) {
            order.push_back(sizes[(i * 7) % sizes.size()]);
        }
        for (std::uint32_t size : order) {
            if (size <= bytes.size() - offset) {
                ASSERT_EQ(hasher.hash(size), XXH3_64bits(bytes.data() + offset, size)) << size;
            }
        }
        // Many ascending prefixes at once, from a fresh range and from one
        // already folded, with and without the short paths among them.
        for (std::size_t first : {std::size_t(0), std::size_t(11)}) {
            const std::uint32_t length = std::uint32_t(bytes.size()) - offset;
            std::vector<std::uint32_t> ascending;
            for (std::size_t i = first; i < sizes.size(); i++) {
                if (sizes[i] != 0 && sizes[i] <= length) {
                    ascending.push_back(sizes[i]);
                }
            }
            for (int fresh : {1, 0}) {
                if (fresh != 0) {
                    hasher.reset(bytes.data() + offset, length);
                }
                std::vector<std::uint64_t> digests(ascending.size());
                hasher.hashAll(ascending.data(), ascending.size(), digests.data());
                for (std::size_t i = 0; i < ascending.size(); i++) {
                    ASSERT_EQ(digests[i], XXH3_64bits(bytes.data() + offset, ascending[i])) << ascending[i];
                }
            }
        }
    }
    }
}

}  // namespace
}  // namespace tarq_test
