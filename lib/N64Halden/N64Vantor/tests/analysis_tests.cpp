/*
 * Runs analyze_function on short hand-assembled instruction sequences and checks the jump tables
 * it reports, its return value and the exact text it prints. A row holds the code, the table words
 * to plant in the image and the expected outcome, and a single loop builds a fresh Context and
 * Function from it, so rows share no state. The code is handed over as decoded instructions, while
 * the tables are read from the image bytes, which is why both have to be set up.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "N64Vantor/analysis.h"

namespace {

using N64Vantor::Context;
using N64Vantor::Function;
using N64Vantor::Instruction;
using N64Vantor::JumpTable;

// Offset 0 of the image is this address, so a table at 0x80123450 is stored at ROM offset 0x3450,
// the value the rows expect in rom.
constexpr std::uint32_t kVram = 0x80120000;
// This extent decides which table words count as targets: 0x80120000 up to, but not including,
// 0x80130000.
constexpr std::uint32_t kWords = 0x4000;  // the function covers 64 KiB

struct Table {
    std::uint32_t vram;
    std::vector<std::uint32_t> words;  // stored big-endian at the table's place in the image
};

// When ok is false, only the return value and the two output texts are compared, and expected
// stays empty.
struct Row {
    const char* what;
    std::vector<std::uint32_t> code;  // at kVram
    std::vector<Table> images;
    bool ok;
    std::vector<JumpTable> expected;  // vram, addend_reg, rom, lw, addu, jr, section, entries
    std::string out = "";
    std::string err = "";
};

// Address of the instruction with index i: at(3) is 0x8012000C.
constexpr std::uint32_t at(int i) { return kVram + 4 * i; }

TEST(Analysis, HandWrittenRows) {
    const std::uint32_t in0 = kVram + 0x10, in1 = kVram + 0x20, in2 = kVram + 0x30;
    const std::vector<std::uint32_t> entries = {in0, in1, in2, 0};  // 0 lies outside: the end
    // In the first row lui gives 0x80120000 and addiu adds 0x3450, which makes 0x80123450. In the
    // second, 0xCBA0 is the signed offset -0x3460, so 0x80130000 leads to 0x8012CBA0. With
    // touching tables the first ends where the second starts, although the word there is a valid
    // target: 0x80123458 - 0x80123450 is 8 bytes, so two entries.
    const std::vector<Row> rows = {
        {"lui, addiu, addu, lw, jr",
         {0x3C048012, 0x24843450, 0x00892021, 0x8C840000, 0x00800008},
         {{0x80123450, entries}},
         true,
         {{0x80123450, 9, 0x3450, at(3), at(2), at(4), 0, {in0, in1, in2}}}},
        {"negative lw offset is sign-extended",
         {0x3C048013, 0x00892021, 0x8C84CBA0, 0x00800008},
         {{0x8012CBA0, entries}},
         true,
         {{0x8012CBA0, 9, 0xCBA0, at(2), at(1), at(3), 0, {in0, in1, in2}}}},
        {"addiu then a lw offset loses the table",
         {0x3C048012, 0x24843450, 0x00892021, 0x8C840004, 0x00800008},
         {},
         true,
         {}},
        {"table pointer through 16(sp)",
         {0x3C048012, 0x24843450, 0xAFA40010, 0x8FA20010, 0x00491021, 0x8C420000, 0x00400008},
         {{0x80123450, entries}},
         true,
         {{0x80123450, 9, 0x3450, at(5), at(4), at(6), 0, {in0, in1, in2}}}},
        {"reload from a slot never written",
         {0x8FA20010, 0x00491021, 0x8C420000, 0x00400008},
         {},
         true,
         {}},
        {"sw to -4(sp)", {0xAFA4FFFC}, {}, false, {}, "", "Negative offset for sw to stack: -4\n"},
        {"sw to 2(sp)", {0xAFA40002}, {}, false, {}, "", "Invalid alignment on offset for sw to stack: 2\n"},
        {"lw from -8(sp)", {0x8FA2FFF8}, {}, false, {}, "", "Negative offset for lw from stack: -8\n"},
        {"sw to 0x7FFC(sp) is followed", {0xAFA47FFC}, {}, true, {}},
        {"two touching tables",
         {0x3C048012, 0x24843450, 0x00892021, 0x8C840000, 0x00800008, 0x3C058012, 0x24A53458, 0x00AA2821,
          0x8CA50000, 0x00A00008},
         {{0x80123450, {in0, in1, in2, in0, in1, 0}}},
         true,
         {{0x80123450, 9, 0x3450, at(3), at(2), at(4), 0, {in0, in1}},
          {0x80123458, 10, 0x3458, at(8), at(7), at(9), 0, {in2, in0, in1}}}},
        {"jr ra is never a table",
         {0x3C1F8012, 0x03E9F821, 0x8FFF3450, 0x03E00008},
         {{0x80123450, entries}},
         true,
         {}},
        {"first word at the function's end",
         {0x3C048012, 0x24843450, 0x00892021, 0x8C840000, 0x00800008},
         {{0x80123450, {kVram + 4 * kWords, in0}}},
         false,
         {},
         "Failed to determine size of jump table at 0x80123450 for instruction at 0x80120010\n"},
        {"two jr loading from one table share it",
         {0x3C048012, 0x24843450, 0x00892021, 0x8C840000, 0x00800008, 0x3C058012, 0x24A53450, 0x00AA2821,
          0x8CA50000, 0x00A00008},
         {{0x80123450, entries}},
         true,
         {{0x80123450, 9, 0x3450, at(3), at(2), at(4), 0, {in0, in1, in2}}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Context context;
        // Words that no row plants read as 0, which lies outside the function and so ends a table.
        context.rom.assign(4 * kWords, 0);
        for (const Table& t : row.images)
            for (std::size_t i = 0; i < t.words.size(); ++i)
                for (int b = 0; b < 4; ++b)
                    context.rom[t.vram - kVram + 4 * i + b] = static_cast<std::uint8_t>(t.words[i] >> (24 - 8 * b));
        Function function;
        function.vram = kVram;
        // Only the number of words matters to the rows, as it sets the function's end; the
        // instructions under test go in through code. The row with kVram + 4 * kWords as its first
        // table word uses 0x80130000, one past the last valid target.
        function.words.assign(kWords, 0);
        std::vector<Instruction> code;
        for (std::size_t i = 0; i < row.code.size(); ++i) code.emplace_back(row.code[i], at(static_cast<int>(i)));
        std::vector<JumpTable> tables;
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        bool ok = N64Vantor::analyze_function(context, function, code, tables);
        // Reading a captured stream also ends its capture. Both reads have to come before the
        // continue below, because googletest allows one capture per stream at a time and the next
        // row starts new ones.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), row.err);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), row.out);
        EXPECT_EQ(ok, row.ok);
        if (!ok) continue;
        // A fatal check, because the loop below indexes expected by the position in tables.
        ASSERT_EQ(tables.size(), row.expected.size());
        for (std::size_t i = 0; i < tables.size(); ++i) {
            const JumpTable &got = tables[i], &want = row.expected[i];
            EXPECT_EQ(got.vram, want.vram);
            EXPECT_EQ(got.addend_reg, want.addend_reg);
            EXPECT_EQ(got.rom, want.rom);
            EXPECT_EQ(got.lw_vram, want.lw_vram);
            EXPECT_EQ(got.addu_vram, want.addu_vram);
            EXPECT_EQ(got.jr_vram, want.jr_vram);
            EXPECT_EQ(got.entries, want.entries);
        }
    }
}

}  // namespace
