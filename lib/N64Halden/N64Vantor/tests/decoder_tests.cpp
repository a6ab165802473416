// The decoder against binutils: every encoding class (tests/encoding_classes.cpp)
// assembled with `as -march=vr4300` and disassembled with
// `objdump -d -M no-aliases`. Names and operand text must be equal.
#include <gtest/gtest.h>

#include <bitset>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "N64Vantor/decoder.h"
#include "N64Vantor/live_translator.h"
#include "aesk_testing/program_folder.h"

namespace {

using N64Vantor::InstrId;
using N64Vantor::Instruction;

// objdump keeps a few aliases even with no-aliases, and knows some encodings
// the R4300 lacks (MIPS16 jalx, wait, cfc0/ctc0, the unassigned COP0/COP1
// operations it prints as c0/c1): spell those as we do.
std::string normalise(const std::string& mnemonic, const std::string& operands, std::uint32_t word) {
    // Without a comma, find gives npos, and npos + 1 wraps to 0, so the whole operand text comes
    // back.
    auto after_comma = [&](void) { return operands.substr(operands.find(',') + 1); };
    auto before_comma = [&](void) { return operands.substr(0, operands.find(',')); };
    // Tested on the word and before any mnemonic, so the spelling in the listing does not matter
    // for it.
    if (word == 0) return "nop";
    // The prefix "zero,zero," is 10 characters long, so only the target remains:
    // "zero,zero,80001000" becomes "b", a tab and "80001000".
    if (mnemonic == "beq" && operands.rfind("zero,zero,", 0) == 0) return "b\t" + operands.substr(10);
    // The register that the alias leaves out is put back as the middle operand: "a0,0x5" becomes
    // "a0,zero,0x5".
    if (mnemonic == "dli") return "ori\t" + before_comma() + ",zero," + after_comma();
    // Negation is subtraction from zero, so "neg v0,a0" is spelled "sub v0,zero,a0".
    if (mnemonic == "neg" || mnemonic == "dneg" || mnemonic == "dnegu") {
        std::string plain = mnemonic == "neg" ? "sub" : mnemonic == "dneg" ? "dsub" : "dsubu";
        return plain + "\t" + before_comma() + ",zero," + after_comma();
    }
    // These are expected as raw data, in hexadecimal without padding to eight digits.
    if (mnemonic == "c0" || mnemonic == "c1" || mnemonic == "jalx" || mnemonic == "wait" ||
        mnemonic == "cfc0" || mnemonic == "ctc0") {
        std::ostringstream text;
        text << ".word\t0x" << std::hex << word;
        return text.str();
    }
    // An instruction without operands has no trailing tab.
    return operands.empty() ? mnemonic : mnemonic + "\t" + operands;
}

TEST(Decoder, AgreesWithBinutilsOnEveryEncodingClass) {
    std::ifstream in(OBJDUMP_LISTING);
    ASSERT_TRUE(in) << OBJDUMP_LISTING;
    // The options are one object reached by reference and shared by the whole process. The copy is
    // put back after the loop, so that the defaults set here do not carry over into other tests.
    N64Vantor::DecoderOptions& options = N64Vantor::decoder_options();
    const N64Vantor::DecoderOptions saved = options;
    options = N64Vantor::DecoderOptions{};
    N64Vantor::live_translator_init();

    std::bitset<static_cast<std::size_t>(InstrId::count)> seen;
    std::size_t words = 0, mismatches = 0;
    std::string line;
    while (std::getline(in, line)) {
        // "   addr:\tword \tmnemonic\toperands"
        std::size_t colon = line.find(":\t");
        // Two characters for the colon and tab, eight hex digits and at least one character more
        // make 11. Headings and label lines lack a tab right after the colon and are skipped.
        if (colon == std::string::npos || line.size() < colon + 11) continue;
        std::uint32_t address = std::stoul(line.substr(0, colon), nullptr, 16);
        std::uint32_t word = std::stoul(line.substr(colon + 2, 8), nullptr, 16);
        std::string rest = line.substr(colon + 2 + 8);
        // The search starts right after the digits, so padding between the word and the tab does
        // no harm.
        std::size_t m = rest.find('\t');
        ASSERT_NE(m, std::string::npos) << line;
        std::string text = rest.substr(m + 1);
        std::size_t tab = text.find('\t');
        // With no second tab, tab is npos and substr takes the whole text as the mnemonic.
        std::string mnemonic = text.substr(0, tab);
        std::string operands = tab == std::string::npos ? "" : text.substr(tab + 1);
        while (!operands.empty() && operands.back() == ' ') operands.pop_back();

        Instruction instruction(word, address);
        ++words;
        // Recorded before the texts are compared, so a wrongly spelled instruction is reported as
        // a mismatch and not also as never decoded.
        seen.set(static_cast<std::size_t>(instruction.id()));
        std::string expected = normalise(mnemonic, operands, word);
        // The counter sits behind &&, so it moves only on a mismatch. All of them are counted, but
        // only the first 40 are printed.
        if (instruction.disassemble() != expected && ++mismatches <= 40)
            ADD_FAILURE() << std::hex << word << ": ours \"" << instruction.disassemble() << "\", binutils \""
                          << expected << "\"";
    }
    options = saved;
    // Guards against a listing that is empty or cut short, which would give no mismatches either.
    EXPECT_GT(words, 100000u);
    EXPECT_EQ(mismatches, 0u);
    // Every id but the pseudo forms that translation switches off turns up.
    for (std::size_t i = 0; i < seen.size(); ++i) {
        auto id = static_cast<InstrId>(i);
        if (id == InstrId::beqz || id == InstrId::bnez || id == InstrId::move || id == InstrId::not_ ||
            id == InstrId::bal)
            continue;
        EXPECT_TRUE(seen.test(i)) << N64Vantor::instruction_name(id) << " never decoded";
    }
}

// What the listing cannot show: the properties the analysis and the
// translator read.
struct PropertyRow {
    // The instruction as a number, with its opcode in the top bits, not as bytes in memory order.
    std::uint32_t word;
    std::uint32_t vram;
    InstrId id;
    // Covers conditional branches and b; the rows for j, jal, jr and jalr expect false.
    bool branch;
    bool writes_rd;
    bool writes_rt;
    std::uint32_t target;  // checked for branches and jumps
};

// A branch offset counts words from the delay slot: 0x14850003 at 0x80001000 goes to 0x80001004 +
// 3 * 4 = 0x80001010, and the offset 0xFFFE at 0x80002000 goes back to 0x80002004 - 8 =
// 0x80001FFC. A jump takes its top four bits from the delay slot's address, so the jal at
// 0x8FFFFFFC, whose slot is at 0x90000000, reaches 0x90000400.
TEST(Decoder, BranchPropertyTargetsAndWrittenRegisters) {
    const PropertyRow rows[] = {
        {0x1000FFFF, 0x80001000, InstrId::b, true, false, false, 0x80001000},          // b to itself
        {0x14850003, 0x80001000, InstrId::bne, true, false, false, 0x80001010},
        {0x45010004, 0x80002000, InstrId::bc1t, true, false, false, 0x80002014},
        {0x41000002, 0x80002000, InstrId::bc0f, true, false, false, 0x8000200C},
        {0x5440FFFE, 0x80002000, InstrId::bnel, true, false, false, 0x80001FFC},
        {0x0C000100, 0x8FFFFFFC, InstrId::jal, false, false, false, 0x90000400},      // delay slot's region
        {0x08000100, 0x80000000, InstrId::j, false, false, false, 0x80000400},
        {0x0320F809, 0x80000000, InstrId::jalr, false, true, false, 0},
        {0x03E00008, 0x80000000, InstrId::jr, false, false, false, 0},
        {0x3C048012, 0x80000000, InstrId::lui, false, false, true, 0},
        {0x8C840000, 0x80000000, InstrId::lw, false, false, true, 0},
        {0xAFBF0010, 0x80000000, InstrId::sw, false, false, false, 0},
        {0x00891021, 0x80000000, InstrId::addu, false, true, false, 0},
        {0x00041023, 0x80000000, InstrId::negu, false, true, false, 0},
        {0x00001010, 0x80000000, InstrId::mfhi, false, true, false, 0},
        {0x44021000, 0x80000000, InstrId::mfc1, false, false, true, 0},
        {0x44821000, 0x80000000, InstrId::mtc1, false, false, false, 0},
        {0xE0A20000, 0x80000000, InstrId::sc, false, false, true, 0},
        {0x0085001A, 0x80000000, InstrId::div, false, false, false, 0},
        {0x4A000000, 0x80000000, InstrId::cop2, false, false, false, 0},
        {0x42000002, 0x80000000, InstrId::tlbwi, false, false, false, 0},
        {0x0000000B, 0x80000000, InstrId::invalid, false, false, false, 0},            // movn: MIPS IV
    };
    N64Vantor::DecoderOptions& options = N64Vantor::decoder_options();
    const N64Vantor::DecoderOptions saved = options;
    options = N64Vantor::DecoderOptions{};
    N64Vantor::live_translator_init();
    for (const PropertyRow& row : rows) {
        Instruction i(row.word, row.vram);
        SCOPED_TRACE(i.disassemble());
        EXPECT_EQ(i.id(), row.id);
        EXPECT_EQ(i.is_branch(), row.branch);
        EXPECT_EQ(i.writes_rd(), row.writes_rd);
        EXPECT_EQ(i.writes_rt(), row.writes_rt);
        // j and jal are not branches, so is_jump is asked as well to have their targets compared.
        // For the remaining rows the target of 0 is only a filler.
        if (row.branch || i.is_jump()) {
            EXPECT_EQ(i.branch_target(), row.target);
        }
    }
    options = saved;
}

}  // namespace
