// The decoder against a second, independent decoder: capstone 4 on a million
// pseudo-random words. Where both know the word, the instruction and every
// operand (registers, immediates, branch targets, memory operands) agree.
#include <gtest/gtest.h>

#include <capstone/capstone.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "N64Vantor/decoder.h"
#include "N64Vantor/live_translator.h"

namespace {

using N64Vantor::InstrId;
using N64Vantor::Instruction;

const char* const kGprNames[32] = {"zero", "at", "v0", "v1", "a0", "a1", "a2", "a3", "t0", "t1", "t2",
                                   "t3",   "t4", "t5", "t6", "t7", "s0", "s1", "s2", "s3", "s4", "s5",
                                   "s6",   "s7", "t8", "t9", "k0", "k1", "gp", "sp", "s8", "ra"};

// A register as its number, whichever decoder spelled it.
bool register_number(std::string name, std::int64_t& out) {
    if (!name.empty() && name[0] == '$') name.erase(0, 1);
    if (name == "fp") name = "s8";
    for (int i = 0; i < 32; ++i)
        if (name == kGprNames[i]) return out = i, true;
    if (name == "c1_fir") return out = 0, true;
    if (name == "c1_fcsr") return out = 31, true;
    if (name.size() > 1 && name[0] == 'f' && std::isdigit(static_cast<unsigned char>(name[1])))
        name.erase(0, 1);
    if (!name.empty() && std::isdigit(static_cast<unsigned char>(name[0]))) return out = std::stoll(name), true;
    return false;
}

// Our operands as numbers, in text order ("lw ra,20(sp)" gives 31, 20, 29).
std::vector<std::int64_t> our_operands(const Instruction& i) {
    const std::string text = i.disassemble();
    std::vector<std::int64_t> out;
    const std::size_t tab = text.find('\t');
    if (tab == std::string::npos) return out;
    std::string token;
    auto flush = [&] {
        if (token.empty()) return;
        std::int64_t v = 0;
        if (token.rfind("c0_", 0) == 0) v = i.rd();  // COP0 registers by name
        else if (std::isdigit(static_cast<unsigned char>(token[0])) || token[0] == '-') v = std::stoll(token, nullptr, 0);
        else EXPECT_TRUE(register_number(token, v)) << text;
        out.push_back(v);
        token.clear();
    };
    for (char c : text.substr(tab + 1)) {
        if (c == ',' || c == '(' || c == ')') flush();
        else token += c;
    }
    flush();
    return out;
}

// Capstone's alias spellings as the plain instruction and the operand the
// alias leaves out (inserted at `at`).
struct Alias {
    std::vector<std::string> plain;
    std::size_t at;
    std::int64_t value;
};
const std::map<std::string, Alias> kAliases = {
    {"move", {{"or", "addu", "daddu"}, 2, 0}}, {"not", {{"nor"}, 2, 0}},    {"beqz", {{"beq"}, 1, 0}},
    {"bnez", {{"bne"}, 1, 0}},                 {"bal", {{"bgezal"}, 0, 0}}, {"neg", {{"sub"}, 1, 0}},
    {"dneg", {{"dsub"}, 1, 0}},                {"dnegu", {{"dsubu"}, 1, 0}},
};

TEST(DecoderAgainstCapstone, AMillionRandomWords) {
    csh handle = 0;
    ASSERT_EQ(cs_open(CS_ARCH_MIPS, static_cast<cs_mode>(CS_MODE_MIPS3 | CS_MODE_MIPS64 | CS_MODE_BIG_ENDIAN), &handle),
              CS_ERR_OK);
    cs_option(handle, CS_OPT_DETAIL, CS_OPT_ON);
    cs_insn* insn = cs_malloc(handle);
    N64Vantor::DecoderOptions& options = N64Vantor::decoder_options();
    const N64Vantor::DecoderOptions saved = options;
    N64Vantor::live_translator_init();

    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    std::size_t compared = 0, mismatches = 0;
    std::map<std::string, std::size_t> per_name;
    for (int n = 0; n < 1000000; ++n) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        const auto word = static_cast<std::uint32_t>(state >> 16);
        const std::uint32_t vram = 0x80000000u + (static_cast<std::uint32_t>(state) & 0x0FFFFFFCu);
        const Instruction ours(word, vram);
        const std::uint8_t bytes[4] = {std::uint8_t(word >> 24), std::uint8_t(word >> 16), std::uint8_t(word >> 8),
                                       std::uint8_t(word)};
        const std::uint8_t* code = bytes;
        std::size_t size = 4;
        std::uint64_t address = vram;
        if (!ours.valid() || !cs_disasm_iter(handle, &code, &size, &address, insn)) continue;
        // Capstone's 64-bit mode reads the COP2 loads and stores as Octeon
        // bit branches: no form both know.
        const InstrId id = ours.id();
        if (id == InstrId::lwc2 || id == InstrId::ldc2 || id == InstrId::swc2 || id == InstrId::sdc2) continue;

        std::string mnemonic = insn->mnemonic;
        std::vector<std::int64_t> theirs;
        const cs_mips& mips = insn->detail->mips;
        for (int k = 0; k < mips.op_count; ++k) {
            const cs_mips_op& op = mips.operands[k];
            std::int64_t v = 0;
            if (op.type == MIPS_OP_REG) {
                EXPECT_TRUE(register_number(cs_reg_name(handle, op.reg), v)) << cs_reg_name(handle, op.reg);
                theirs.push_back(v);
            } else if (op.type == MIPS_OP_IMM) {
                theirs.push_back(op.imm);
            } else if (op.type == MIPS_OP_MEM) {
                theirs.push_back(op.mem.disp);
                EXPECT_TRUE(register_number(cs_reg_name(handle, op.mem.base), v));
                theirs.push_back(v);
            }
        }
        std::vector<std::string> names = {mnemonic};
        if (auto a = kAliases.find(mnemonic); a != kAliases.end()) {
            names = a->second.plain;
            theirs.insert(theirs.begin() + static_cast<std::ptrdiff_t>(std::min(a->second.at, theirs.size())),
                          a->second.value);
        }
        std::vector<std::int64_t> mine = our_operands(ours);
        // Capstone names the COP0 select field (always 0 on the R4300) and
        // leaves out the zero destination that objdump gives divisions.
        if ((id == InstrId::mfc0 || id == InstrId::mtc0 || id == InstrId::dmfc0 || id == InstrId::dmtc0) &&
            theirs.size() == 3 && theirs.back() == 0)
            theirs.pop_back();
        if ((id == InstrId::div || id == InstrId::divu || id == InstrId::ddiv || id == InstrId::ddivu) &&
            mine.size() == 3 && mine.front() == 0)
            mine.erase(mine.begin());
        // The trap immediates are signed to objdump and unsigned to capstone.
        if ((id == InstrId::tgei || id == InstrId::tgeiu || id == InstrId::tlti || id == InstrId::tltiu ||
             id == InstrId::teqi || id == InstrId::tnei) &&
            !mine.empty() && !theirs.empty()) {
            mine.back() &= 0xFFFF;
            theirs.back() &= 0xFFFF;
        }
        ++compared;
        ++per_name[std::string(ours.name())];
        const bool same_name = std::find(names.begin(), names.end(), ours.name()) != names.end();
        if ((!same_name || mine != theirs) && ++mismatches <= 40) {
            std::string t;
            for (auto v : theirs) t += std::to_string(v) + " ";
            ADD_FAILURE() << std::hex << word << ": ours \"" << ours.disassemble() << "\", capstone \"" << mnemonic
                          << " " << insn->op_str << "\" (" << t << ")";
        }
    }
    options = saved;
    cs_free(insn, 1);
    cs_close(&handle);
    RecordProperty("compared", static_cast<int>(compared));
    RecordProperty("instructions", static_cast<int>(per_name.size()));
    EXPECT_EQ(mismatches, 0u);
    // Random words reach most forms; a decoder that stopped reporting a whole
    // group would show here.
    EXPECT_GT(compared, 400000u);
    EXPECT_GT(per_name.size(), 120u);
}

}  // namespace
