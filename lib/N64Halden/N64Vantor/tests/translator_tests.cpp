// The translator's control decisions, seen as the sequence of generator
// operations it asks for. Words are encoded here; the decoder itself is
// checked against binutils and capstone.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "N64Vantor/live_translator.h"
#include "N64Vantor/translator.h"

namespace N64Vantor {
namespace {

// The opcode field stays 0, so only the funct field picks the instruction. No argument is masked:
// a register above 31 would run into the next field. R(31, 0, 0, 0, 8) gives 0x03E00008.
constexpr std::uint32_t R(unsigned rs, unsigned rt, unsigned rd, unsigned sa, unsigned funct) {
    return rs << 21 | rt << 16 | rd << 11 | sa << 6 | funct;
}
// Masking imm keeps the sign bits of a negative value out of rt, rs and op. The tests also use
// this for coprocessor moves, where rs picks the kind of move and a register number shifted left
// by 11 lands in the rd field.
constexpr std::uint32_t Imm(unsigned op, unsigned rs, unsigned rt, std::uint32_t imm) {
    return op << 26 | rs << 21 | rt << 16 | (imm & 0xFFFF);
}
// A jump holds only bits 2 to 27 of its target, and the top four bits come from the address of the
// delay slot. J(kJal, 0x80001100) gives 0x0C000440, and decoding it at 0x80001000 brings the 0x8
// back.
constexpr std::uint32_t J(unsigned op, std::uint32_t target) { return op << 26 | ((target >> 2) & 0x03FFFFFF); }
// A branch at from to to.
constexpr std::uint32_t Br(unsigned op, unsigned rs, unsigned rt, std::uint32_t from, std::uint32_t to) {
    // The displacement counts words from the delay slot, hence the 4. A branch from 0x80001004
    // back to 0x80001000 gives -8, or 0xFFFFFFF8 unsigned. The shift makes it 0x3FFFFFFE, and the
    // mask in Imm leaves 0xFFFE, which is -2 words.
    return Imm(op, rs, rt, (to - from - 4) >> 2);
}
// With opcode 1 the rt field selects the branch and rs is the register tested, so rt comes first
// here, unlike in Br. The tests use 19 for bgezall and 18 for bltzall.
constexpr std::uint32_t Regimm(unsigned rt, unsigned rs, std::uint32_t from, std::uint32_t to) {
    return Imm(1, rs, rt, (to - from - 4) >> 2);
}

constexpr unsigned kJ = 2, kJal = 3, kBeq = 4, kBne = 5, kAddiu = 9, kLui = 15, kBeql = 20;
constexpr std::uint32_t kNop = 0;
constexpr std::uint32_t kJrRa = R(31, 0, 0, 0, 8);
constexpr std::uint32_t addiu(unsigned rt, unsigned rs, std::int32_t imm) {
    return Imm(kAddiu, rs, rt, static_cast<std::uint32_t>(imm));
}

// Every operation, with the arguments that decide control flow.
class Recorder final : public Generator {
public:
    // Holds the operations in the order the translator asked for them. TranslatorTest::translate
    // empties it before each run, so it describes the latest function only.
    std::vector<std::string> ops;
    // While false, comment() drops its text, so the expected sequences need to name nothing but
    // operations.
    bool comments = false;

    // The operands are left out: addiu(2, 0, 1) and addiu(4, 0, 1) record the same text. The
    // relocation type is kept, since it shows whether a relocation reached the instruction.
    void binary_op(const BinaryOp& op, const InstructionContext& in) override {
        ops.push_back(fmt::format("binary {} {}", static_cast<unsigned>(op.type), in.reloc_type));
    }
    void unary_op(const UnaryOp& op, const InstructionContext& in) override {
        ops.push_back(fmt::format("unary {} {}", static_cast<unsigned>(op.type), in.reloc_type));
    }
    void store_op(const StoreOp& op, const InstructionContext&) override {
        ops.push_back(fmt::format("store {}", static_cast<unsigned>(op.type)));
    }
    void function_start(const std::string& name, std::size_t index) override {
        ops.push_back(fmt::format("start {} {}", name, index));
    }
    void function_end() override { ops.push_back("end"); }
    void call_by_lookup(std::uint32_t target) override { ops.push_back(fmt::format("lookup {:08X}", target)); }
    void call_by_register(int reg) override { ops.push_back(fmt::format("call r{}", reg)); }
    // The section prints as four hex digits, so a call to an import appears as "reference FFFD"
    // followed by the symbol and the offset.
    void call_reference_symbol(const Context&, std::uint16_t section, std::size_t symbol,
                               std::uint32_t offset) override {
        ops.push_back(fmt::format("reference {:04X} {} {}", section, symbol, offset));
    }
    void call_function(const Context&, std::size_t index) override { ops.push_back(fmt::format("call {}", index)); }
    void call_named(const std::string& name) override { ops.push_back("named " + name); }
    void jump_to_label(const std::string& name) override { ops.push_back("goto " + name); }
    void place_label(const std::string& name) override { ops.push_back("label " + name); }
    void jump_table_addend(const JumpTable&, std::uint32_t reg) override {
        ops.push_back(fmt::format("addend r{}", reg));
    }
    void branch_begin(const ConditionalBranchOp& op, const InstructionContext&) override {
        ops.push_back(fmt::format("if {}", static_cast<unsigned>(op.comparison)));
    }
    void branch_end() override { ops.push_back("endif"); }
    void switch_begin(const Context&, const JumpTable& table, int reg) override {
        ops.push_back(fmt::format("switch {:08X} r{}", table.vram, reg));
    }
    void switch_case(int index, const std::string& label) override {
        ops.push_back(fmt::format("case {} {}", index, label));
    }
    void switch_bounds_error(std::uint32_t vram, std::uint32_t table) override {
        ops.push_back(fmt::format("bounds {:08X} {:08X}", vram, table));
    }
    void switch_end() override { ops.push_back("endswitch"); }
    void function_return(const Context&, std::size_t) override { ops.push_back("return"); }
    // The two checks record nothing, so a sequence with floating-point code would not show where
    // they were asked for.
    void check_fpu_mode(int) override {}
    void check_nan(int, bool) override {}
    void read_cop0_status(int reg) override { ops.push_back(fmt::format("read status r{}", reg)); }
    void write_cop0_status(int reg) override { ops.push_back(fmt::format("write status r{}", reg)); }
    void read_fpu_control(int reg) override { ops.push_back(fmt::format("read fcr r{}", reg)); }
    void write_fpu_control(int reg) override { ops.push_back(fmt::format("write fcr r{}", reg)); }
    void mul_div(InstrId id, int rs, int rt) override {
        ops.push_back(fmt::format("muldiv {} r{} r{}", instruction_name(id), rs, rt));
    }
    void syscall(std::uint32_t vram) override { ops.push_back(fmt::format("syscall {:08X}", vram)); }
    void break_trap(std::uint32_t vram) override { ops.push_back(fmt::format("break {:08X}", vram)); }
    void pause_self() override { ops.push_back("pause"); }
    void trigger_event(std::uint32_t index) override { ops.push_back(fmt::format("event {}", index)); }
    void comment(const std::string& text) override {
        if (comments) ops.push_back("comment " + text);
    }
};

using Ops = std::vector<std::string>;

// Operation type numbers as the recorder prints them.
std::string add32(unsigned reloc = 0) { return fmt::format("binary {} {}", unsigned(BinaryOpType::Add32), reloc); }
// The relocation is fixed at 0, so a match also states that no relocation reached the or.
std::string or64() { return fmt::format("binary {} 0", unsigned(BinaryOpType::Or64)); }
// Gives the text branch_begin records. The comparison is a BinaryOpType, so branches and binary
// operations share one numbering.
std::string if_op(BinaryOpType type) { return fmt::format("if {}", unsigned(type)); }

// Start of section 0 and also the address of byte 0 of mod.rom, so a ROM offset here is just the
// address minus kBase.
constexpr std::uint32_t kBase = 0x80001000;

class TranslatorTest : public ::testing::Test {
protected:
    // The tests rely on this being section 0, covering 0x80001000 to 0x80001FFF. Targets in that
    // range with no function at them, such as 0x80001100, exercise the static-function case.
    void SetUp() override {
        live_translator_init();
        Section code;
        code.ram_addr = kBase;
        code.size = 0x1000;
        code.relocatable = true;
        mod.sections.push_back(code);
    }

    // A function of section 0 at vram; its index.
    std::size_t add_function(std::uint32_t vram, std::vector<std::uint32_t> words, std::string name = "") {
        Function f;
        f.vram = vram;
        f.rom = vram - kBase;
        // Function::words holds the words in the console's big-endian byte order, so on a
        // little-endian host each encoded word is swapped before it is stored.
        for (std::uint32_t w : words) f.words.push_back(__builtin_bswap32(w));
        f.name = name.empty() ? fmt::format("func_{:08X}", vram) : name;
        // Taken before the push, so it is the position the function is about to get. Indices
        // follow the order of the calls, not the addresses, and the expected "call N" texts depend
        // on that.
        const std::size_t index = mod.functions.size();
        mod.functions_by_vram[vram].push_back(index);
        mod.functions.push_back(std::move(f));
        // The image the analysis reads jump tables from.
        const std::size_t end = (vram - kBase) + 4 * words.size();
        // The image only grows, so adding a function at a lower address leaves the bytes of the
        // ones above it in place.
        if (mod.rom.size() < end) mod.rom.resize(end);
        // Writes the most significant byte first, with shifts of 24, 16, 8 and 0, so the image is
        // big-endian whatever the host: 0x0C000440 becomes 0C 00 04 40.
        for (std::size_t i = 0; i < words.size(); ++i)
            for (int b = 0; b < 4; ++b) mod.rom[(vram - kBase) + 4 * i + b] = std::uint8_t(words[i] >> (24 - 8 * b));
        return index;
    }

    // Appends to section 0 in call order. A test that later edits relocs[0] therefore changes the
    // relocation it added first.
    void reloc(std::uint32_t address, std::uint8_t type, std::uint16_t target_section, std::uint32_t symbol = 0,
               bool reference = false, std::uint32_t offset = 0) {
        Reloc r;
        r.address = address;
        r.type = type;
        r.target_section = target_section;
        r.symbol_index = symbol;
        r.reference_symbol = reference;
        r.target_section_offset = offset;
        mod.sections[0].relocs.push_back(r);
    }

    // Runs one translation and leaves its results in gen.ops, out and err. The static lists are
    // not reset here and gather targets from run to run, so a test that reads them must empty them
    // first.
    bool translate(std::size_t index) {
        gen.ops.clear();
        std::ostringstream text;
        // Both streams are captured because progress notes go to stdout and warnings and errors to
        // stderr. GoogleTest allows one capture per stream at a time, so both are collected below
        // before returning, whether or not the translation succeeded.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const bool ok = translate_function(gen, mod, index, text, lists, true);
        out = testing::internal::GetCapturedStdout();
        err = testing::internal::GetCapturedStderr();
        return ok;
    }

    // The operations between function_start and function_end.
    Ops body() const {
        Ops ops = gen.ops;
        // Each end is removed only if it is there, because a failed translation records "start"
        // but no "end". rfind with position 0 can match only at the front, which makes it a prefix
        // test.
        if (!ops.empty() && ops.front().rfind("start ", 0) == 0) ops.erase(ops.begin());
        if (!ops.empty() && ops.back() == "end") ops.pop_back();
        return ops;
    }

    Context mod;
    Recorder gen;
    // The 1 is a count, not an element: this makes one empty list, the one for section 0.
    std::vector<std::vector<std::uint32_t>> static_lists{1};
    // Must stay below static_lists, since members are initialised in the order they are declared
    // and this one is built from the other.
    StaticFunctionLists lists{static_lists};
    std::string out, err;
};

// Each row is one function at kBase; words, and the operations it must give.
struct ControlRow {
    // Shown through SCOPED_TRACE when a check on the row fails.
    const char* what;
    std::vector<std::uint32_t> words;
    Ops ops;
};

// Labels are named L_ and the address, while after_N and skip_N are numbered from 0 in each
// function. A delay slot is given twice: on the taken path before the goto or call, and again as
// straight-line code that the jump to after_N or skip_N passes over. A nop in the slot records
// nothing, which is why "goto after_0" and "label after_0" stand side by side after a jal.
TEST_F(TranslatorTest, ControlTransfersGiveTheirOperationSequences) {
    const std::uint32_t a = kBase;
    // In the bgezall row the taken path runs the slot, calls and goes to after_0, while the other
    // path goes to skip_0 without running it. That is how a likely branch drops its slot when it
    // is not taken. 0x1000FFFF is beq r0, r0 with displacement -1, so its target is 0x80001000 + 4
    // - 4, itself.
    const std::vector<ControlRow> rows = {
        {"a branch as the last instruction has no delay slot",
         {addiu(2, 0, 1), Br(kBne, 4, 0, a + 4, a)},
         {"label L_80001000", add32(), if_op(BinaryOpType::NotEqual), "goto L_80001000", "endif"}},
        {"two branches to one address make one label",
         {addiu(2, 0, 1), Br(kBeq, 4, 0, a + 4, a + 20), kNop, Br(kBne, 5, 0, a + 12, a + 20), kNop, kJrRa, kNop},
         {add32(), if_op(BinaryOpType::Equal), "goto L_80001014", "endif", if_op(BinaryOpType::NotEqual),
          "goto L_80001014", "endif", "label L_80001014", "return"}},
        {"branch-likely jumps over its straight-line delay slot, numbered from 0",
         {Br(kBeql, 4, 0, a, a + 16), addiu(2, 0, 1), Br(kBeql, 5, 0, a + 8, a + 16), addiu(2, 0, 2), kJrRa, kNop},
         {if_op(BinaryOpType::Equal), add32(), "goto L_80001010", "endif", "goto skip_0", add32(), "label skip_0",
          if_op(BinaryOpType::Equal), add32(), "goto L_80001010", "endif", "goto skip_1", add32(), "label skip_1",
          "label L_80001010", "return"}},
        {"jal into the own section where no function starts is called by name",
         {J(kJal, a + 0x100), kNop, kJrRa, kNop},
         {"named static_0_80001100", "goto after_0", "label after_0", "return"}},
        {"b to itself pauses and has no delay slot", {0x1000FFFF, addiu(2, 0, 1)},
         {"label L_80001000", "pause", add32()}},
        {"syscall then a return", {0x0000000C}, {"syscall 80001000", "return"}},
        {"the zero word gives nothing", {kNop}, {}},
        {"mtc0 to the status register", {Imm(16, 4, 5, 12 << 11)}, {"write status r5"}},
        {"mfc0 of the status register", {Imm(16, 0, 5, 12 << 11)}, {"read status r5"}},
        {"jalr through t9, then return",
         {R(25, 0, 31, 0, 9), kNop, kJrRa, kNop},
         {"call r25", "goto after_0", "label after_0", "return"}},
        {"jr through another register is an indirect tail call",
         {R(25, 0, 0, 0, 8), kNop},
         {"call r25", "return"}},
        {"bgezall calls and skips its delay slot",
         {Regimm(19, 4, a, a + 0x200), addiu(2, 0, 1), kJrRa, kNop},
         {if_op(BinaryOpType::GreaterEq), add32(), "named static_0_80001200", "goto after_0", "endif",
          "goto skip_0", add32(), "label after_0", "label skip_0", "return"}},
        {"bltzall calls and skips its delay slot",
         {Regimm(18, 4, a, a + 0x200), addiu(2, 0, 1), kJrRa, kNop},
         {if_op(BinaryOpType::Less), add32(), "named static_0_80001200", "goto after_0", "endif",
          "goto skip_0", add32(), "label after_0", "label skip_0", "return"}},
        {"ctc1 and cfc1 of the control register",
         {0x44C2F800, 0x4443F800},  // ctc1 v0,$31; cfc1 v1,$31
         {"write fcr r2", "read fcr r3"}},
        {"mult, div and break",
         {R(4, 5, 0, 0, 0x18), R(4, 5, 0, 0, 0x1A), 0x0007000D},
         {"muldiv mult r4 r5", "muldiv div r4 r5", "break 80001008"}},
    };
    for (const ControlRow& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row puts its function at kBase again. Without the reset, several functions would
        // share that address, and the index in the "start" line would no longer be 0.
        mod.functions.clear();
        mod.functions_by_vram.clear();
        mod.rom.clear();
        // A jal row adds its static target to this list, so each row begins with an empty one.
        static_lists.assign(1, {});
        const std::size_t f = add_function(a, row.words);
        ASSERT_TRUE(translate(f)) << err;
        EXPECT_EQ(gen.ops.front(), fmt::format("start func_{:08X} 0", a));
        EXPECT_EQ(gen.ops.back(), "end");
        EXPECT_EQ(body(), row.ops);
    }
    // The zero word reaches the generator only as its comment.
    mod.functions.clear();
    mod.functions_by_vram.clear();
    gen.comments = true;
    // With comments on, the same word that gave an empty body in the table gives exactly one line.
    ASSERT_TRUE(translate(add_function(a, {kNop})));
    EXPECT_EQ(body(), (Ops{"comment 0x80001000: nop"}));
    gen.comments = false;

    // The static call target is listed for its section.
    mod.functions.clear();
    mod.functions_by_vram.clear();
    static_lists.assign(1, {});
    // 0x80001100 lies inside section 0 but no function starts there. The call is made by the name
    // static_0_80001100, from section and address, and the address goes into the list for that
    // section so the function can be produced later.
    ASSERT_TRUE(translate(add_function(a, {J(kJal, a + 0x100), kNop, kJrRa, kNop})));
    EXPECT_EQ(static_lists[0], (std::vector<std::uint32_t>{a + 0x100}));
}

TEST_F(TranslatorTest, CallsResolveThroughRelocationsAndTheFunctionList) {
    const std::uint32_t a = kBase;
    // Added first, so the callee has index 0 and the caller 1, although the caller has the lower
    // address.
    const std::size_t callee = add_function(a + 0x40, {kJrRa, kNop});
    const std::size_t caller = add_function(a, {J(kJal, a + 0x40), kNop, J(kJal, 0x8E000008), kNop,
                                                J(kJal, 0x8E800000), kNop, kJrRa, kNop});
    // Type 4 is the MIPS jump-target relocation. It decides the call, not the encoded target: no
    // function exists at 0x8E000008, and the result is import symbol 1. The one at a + 16 points
    // to the event section and becomes a trigger_event instead of a call.
    reloc(a + 8, 4, SectionImport, 1, true);
    reloc(a + 16, 4, SectionEvent, 0, true);
    ASSERT_TRUE(translate(caller)) << err;
    EXPECT_EQ(body(), (Ops{fmt::format("call {}", callee), "goto after_0", "label after_0", "reference FFFD 1 0",
                           "goto after_1", "label after_1", "event 0", "goto after_2", "label after_2", "return"}));

    // Every jal without a reference becomes a run-time lookup, silently.
    mod.lookup_all_jal_targets = true;
    // The caller is the same as before, but its first jal, which was resolved to the callee's
    // index, now carries the bare address 0x80001040.
    ASSERT_TRUE(translate(caller)) << err;
    EXPECT_EQ(body()[0], "lookup 80001040");
    EXPECT_EQ(err, "");
    mod.lookup_all_jal_targets = false;

    // A reference call with a relocation type other than the jump target.
    mod.sections[0].relocs[0].type = 5;
    // Entry 0 is the import relocation at a + 8, so it is the second jal that fails. The message
    // names the type and the function.
    EXPECT_FALSE(translate(caller));
    EXPECT_NE(err.find(fmt::format("Unsupported reloc type 5 on jal instruction in {}", mod.functions[caller].name)),
              std::string::npos)
        << err;
}

// gcc turns a call in tail position into a plain j: to a function of the mod,
// or through a relocation to the game or an import.
TEST_F(TranslatorTest, JumpsLeavingTheFunctionAreTailCalls) {
    const std::uint32_t a = kBase;
    const std::size_t own = add_function(a + 0x100, {kJrRa, kNop});
    // The jump goes to 0x80001100, past the caller's three words, and a function starts there. It
    // therefore becomes a call followed by a return rather than a goto.
    const std::size_t caller = add_function(a, {addiu(4, 0, 1), J(kJ, a + 0x100), kNop});
    ASSERT_TRUE(translate(caller)) << err;
    EXPECT_EQ(body(), (Ops{add32(), fmt::format("call {}", own), "return"}));
    EXPECT_NE(out.find("[Info] Tail call in func_80001000 to 0x80001100"), std::string::npos) << out;

    // To an import, known only by its relocation.
    const std::size_t to_import = add_function(a + 0x200, {J(kJ, 0x8E000010), kNop});
    // The target 0x8E000010 belongs to no function, so the relocation alone tells the translator
    // that this is import symbol 2.
    reloc(a + 0x200, 4, SectionImport, 2, true);
    ASSERT_TRUE(translate(to_import)) << err;
    EXPECT_EQ(body(), (Ops{"reference FFFD 2 0", "return"}));

    // Nothing starts there and nothing relocates the jump.
    const std::size_t lost = add_function(a + 0x300, {J(kJ, a + 0x900), kNop});
    // 0x80001900 is inside section 0, yet a j there is refused, while a jal to an unknown address
    // in the section would become a static function.
    EXPECT_FALSE(translate(lost));
    EXPECT_NE(err.find("Unhandled branch in func_80001300 at 0x80001300 to 0x80001900"), std::string::npos) << err;

    // Where only hooked game functions are listed, every call leaving one
    // goes through the run-time lookup, a sibling call's jump included.
    mod.lookup_all_jal_targets = true;
    // The function that just failed now succeeds, because the lookup needs only the address and
    // not a known function.
    ASSERT_TRUE(translate(lost)) << err;
    EXPECT_EQ(body(), (Ops{"lookup 80001900", "return"}));
}

// A sibling call's jump back to the function's own start below it, and a
// loop whose head is the first instruction: both labels belong there.
TEST_F(TranslatorTest, EveryDueLabelIsPlacedAtItsInstruction) {
    // Starting 0x40 into the section leaves room below the function for the branch target at
    // 0x80001030.
    const std::uint32_t a = kBase + 0x40;
    // The second branch goes from 0x8000104C to 0x80001030. That is -0x20 bytes counted from its
    // delay slot, or -8 words.
    const std::size_t f = add_function(a, {addiu(2, 2, 1), Br(kBne, 2, 4, a + 4, a), kNop,
                                           Br(kBeq, 5, 0, a + 12, a - 0x10), kNop, kJrRa, kNop});
    ASSERT_TRUE(translate(f)) << err;
    const Ops ops = body();
    ASSERT_GE(ops.size(), 3u);
    // No instruction of the function sits at 0x80001030, so its label falls due at the first one,
    // along with that instruction's own. The lower address comes first. If only one label were
    // placed there, a goto would be left without its target.
    EXPECT_EQ(ops[0], "label L_80001030");
    EXPECT_EQ(ops[1], "label L_80001040");
    EXPECT_EQ(ops[2], add32());
    // Branching out of the function is only a warning: the translation above succeeded.
    EXPECT_NE(err.find("[Warn] Function func_80001040 is branching outside of the function (to 0x80001030)"),
              std::string::npos);
}

// Covers instructions with no translation at all and known ones with an operand that is not
// accepted. The status register, number 12, passes in the control-transfer test, while mfc0 of
// register 9 and mtc0 of register 11 fail here.
TEST_F(TranslatorTest, InstructionsWithoutTranslationFailWithTheirLine) {
    struct Row {
        std::uint32_t word;
        // The first line expected on stderr, newline included, because the loop compares the whole
        // captured text.
        const char* line;
    };
    const Row rows[] = {
        {Imm(48, 4, 2, 0), "Unhandled instruction: ll\n"},
        {Imm(52, 4, 2, 0), "Unhandled instruction: lld\n"},
        {Imm(56, 4, 2, 0), "Unhandled instruction: sc\n"},
        {Imm(60, 4, 2, 0), "Unhandled instruction: scd\n"},
        {Imm(47, 4, 0, 0), "Unhandled instruction: cache\n"},
        {0x0000000F, "Unhandled instruction: sync\n"},
        {0x0085100A, "Unhandled instruction: .word\n"},  // movz: not an R4300 instruction
        {0x0085100B, "Unhandled instruction: .word\n"},  // movn
        {R(4, 5, 0, 0, 0x30), "Unhandled instruction: tge\n"},
        {R(4, 5, 0, 0, 0x31), "Unhandled instruction: tgeu\n"},
        {R(4, 5, 0, 0, 0x32), "Unhandled instruction: tlt\n"},
        {R(4, 5, 0, 0, 0x33), "Unhandled instruction: tltu\n"},
        {R(4, 5, 0, 0, 0x34), "Unhandled instruction: teq\n"},
        {R(4, 5, 0, 0, 0x36), "Unhandled instruction: tne\n"},
        {Imm(1, 4, 8, 1), "Unhandled instruction: tgei\n"},
        {Imm(1, 4, 9, 1), "Unhandled instruction: tgeiu\n"},
        {Imm(1, 4, 10, 1), "Unhandled instruction: tlti\n"},
        {Imm(1, 4, 11, 1), "Unhandled instruction: tltiu\n"},
        {Imm(1, 4, 12, 1), "Unhandled instruction: teqi\n"},
        {Imm(1, 4, 14, 1), "Unhandled instruction: tnei\n"},
        {Imm(50, 4, 2, 0), "Unhandled instruction: lwc2\n"},
        {Imm(54, 4, 2, 0), "Unhandled instruction: ldc2\n"},
        {Imm(58, 4, 2, 0), "Unhandled instruction: swc2\n"},
        {Imm(62, 4, 2, 0), "Unhandled instruction: sdc2\n"},
        {Imm(18, 0, 2, 5 << 11), "Unhandled instruction: mfc2\n"},
        {Imm(18, 4, 2, 5 << 11), "Unhandled instruction: mtc2\n"},
        {Imm(18, 2, 2, 5 << 11), "Unhandled instruction: cfc2\n"},
        {Imm(18, 6, 2, 5 << 11), "Unhandled instruction: ctc2\n"},
        {0x4A000001, "Unhandled instruction: c2\n"},
        {Imm(16, 1, 2, 12 << 11), "Unhandled instruction: dmfc0\n"},
        {Imm(16, 5, 2, 12 << 11), "Unhandled instruction: dmtc0\n"},
        {0x42000001, "Unhandled instruction: tlbr\n"},
        {0x42000002, "Unhandled instruction: tlbwi\n"},
        {0x42000006, "Unhandled instruction: tlbwr\n"},
        {0x42000008, "Unhandled instruction: tlbp\n"},
        {0x42000018, "Unhandled instruction: eret\n"},
        {0x46000809, "Unhandled instruction: trunc.l.s\n"},
        {0x46000808, "Unhandled instruction: round.l.s\n"},
        {0x4600080A, "Unhandled instruction: ceil.l.s\n"},
        {0x4600080B, "Unhandled instruction: floor.l.s\n"},
        {0x46200809, "Unhandled instruction: trunc.l.d\n"},
        {0x46200808, "Unhandled instruction: round.l.d\n"},
        {0x4620080A, "Unhandled instruction: ceil.l.d\n"},
        {0x4620080B, "Unhandled instruction: floor.l.d\n"},
        {Imm(16, 0, 2, 9 << 11), "Unhandled cop0 register in mfc0: 9\n"},
        {Imm(16, 4, 2, 11 << 11), "Unhandled cop0 register in mtc0: 11\n"},
        {0x4442F000, "Invalid FP control register for cfc1: 30\n"},
        {0x44C20000, "Invalid FP control register for ctc1: 0\n"},
        {R(25, 0, 30, 0, 9), "Invalid return address reg for jalr: f30\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(fmt::format("{:08X}", row.word));
        mod.functions.clear();
        mod.functions_by_vram.clear();
        // The word under test sits between an addiu and a nop. The addiu shows that operations
        // before the failure are still recorded, and the nop gives the word a following
        // instruction.
        const std::size_t f = add_function(kBase, {addiu(2, 0, 1), row.word, kNop});
        EXPECT_FALSE(translate(f));
        // Compared whole, so any extra warning would fail the row as well.
        EXPECT_EQ(err, std::string(row.line) + "Error in zoveroiling func_80001000, clearing output file\n");
        // Nothing of the failing instruction reached the generator, and the
        // function was not ended.
        EXPECT_EQ(gen.ops, (Ops{"start func_80001000 0", add32()}));
    }
    // A transfer in a delay slot is undefined on the hardware; no compiler
    // writes one.
    mod.functions.clear();
    mod.functions_by_vram.clear();
    // The j has a jr ra in its delay slot. The error names the address of the j, 0x80001000, not
    // that of the slot.
    EXPECT_FALSE(translate(add_function(kBase, {J(kJ, kBase + 8), kJrRa, kNop})));
    // rfind with position 0 checks only how the text begins, so further lines may follow.
    EXPECT_EQ(err.rfind("Control transfer in the delay slot of 0x80001000 in func_80001000\n", 0), 0u) << err;

    // The coprocessor-0 branches are no transfers the translator knows.
    mod.functions.clear();
    mod.functions_by_vram.clear();
    EXPECT_FALSE(translate(add_function(kBase, {0x41000001, kNop})));
    EXPECT_EQ(err.rfind("Unhandled instruction: bc0f\n", 0), 0u) << err;
}

// The tables are the whole mapping: each row here is one instruction and the
// operation it must reach, including all sixteen floating comparisons,
// which tell ordered from unordered.
TEST_F(TranslatorTest, FloatingComparisonsKeepTheirUnorderedCases) {
    using B = BinaryOpType;
    // The index is the low four bits of the comparison. Bit 0 stands for unordered, bit 1 for
    // equal and bit 2 for less, so code 5 is unordered or less. Codes 8 to 15 repeat 0 to 7: on
    // the hardware they also signal an invalid operation for a NaN, but the result is the same.
    const B single[16] = {B::False,     B::UnorderedFloat,     B::EqualFloat,  B::UnorderedEqualFloat,
                          B::LessFloat, B::UnorderedLessFloat, B::LessEqFloat, B::UnorderedLessEqFloat,
                          B::False,     B::UnorderedFloat,     B::EqualFloat,  B::UnorderedEqualFloat,
                          B::LessFloat, B::UnorderedLessFloat, B::LessEqFloat, B::UnorderedLessEqFloat};
    const B dbl[16] = {B::False,      B::UnorderedDouble,     B::EqualDouble,  B::UnorderedEqualDouble,
                       B::LessDouble, B::UnorderedLessDouble, B::LessEqDouble, B::UnorderedLessEqDouble,
                       B::False,      B::UnorderedDouble,     B::EqualDouble,  B::UnorderedEqualDouble,
                       B::LessDouble, B::UnorderedLessDouble, B::LessEqDouble, B::UnorderedLessEqDouble};
    for (unsigned code = 0; code < 16; ++code) {
        for (bool is_double : {false, true}) {
            // Builds c.cond.fmt with fs = f4 and ft = f2; bit 21 turns single into double. Code 5
            // in double gives 0x46222035.
            const std::uint32_t word = 0x46000030u | (is_double ? 1u : 0u) << 21 | 2 << 16 | 4 << 11 | code;
            const Instruction decoded(word, kBase);
            auto found = binary_ops.find(decoded.id());
            // Stops the test here, since the checks below read through the iterator.
            ASSERT_NE(found, binary_ops.end()) << decoded.disassemble();
            EXPECT_EQ(found->second.type, (is_double ? dbl : single)[code]) << decoded.disassemble();
            EXPECT_EQ(found->second.output, Operand::FpuCondition);
        }
    }
    // The four counts pin the size of the tables, so whoever adds or removes an entry has to
    // change the number here too.
    EXPECT_EQ(binary_ops.size(), 92u);
    EXPECT_EQ(unary_ops.size(), 35u);
    EXPECT_EQ(conditional_branch_ops.size(), 20u);
    EXPECT_EQ(store_ops.size(), 10u);
}

TEST_F(TranslatorTest, RelocationsReachTheInstructionTheyBelongTo) {
    const std::uint32_t a = kBase;
    Section fixed;
    // This section gets index 1, which the last two relocations below use as their target.
    fixed.ram_addr = 0x80400000;
    fixed.size = 0x100;
    mod.sections.push_back(fixed);
    // The lw of a jump table's entry becomes the entry's address (addiu)
    // with its own relocation; relocations into a fixed section are plain.
    const std::size_t f = add_function(a, {Imm(kLui, 0, 2, 0x8000), addiu(2, 2, 0x1000), Imm(kLui, 0, 3, 0x8040),
                                           addiu(3, 3, 0), R(3, 0, 4, 0, 0x25), kJrRa, kNop});
    // Types 5 and 6 are the high and low halves of an address. The first pair points to offset
    // 0x20 of section 0, which can move, so the types must reach the lui and the addiu.
    reloc(a, 5, 0, 0, false, 0x20);
    reloc(a + 4, 6, 0, 0, false, 0x20);
    // This pair points into the fixed section, whose address is already final. The instructions
    // must arrive with relocation type 0 and keep their encoded immediates.
    reloc(a + 8, 5, 1);
    reloc(a + 12, 6, 1);
    ASSERT_TRUE(translate(f)) << err;
    const std::string lui = fmt::format("unary {}", unsigned(UnaryOpType::Lui));
    // The number after each operation is the relocation type it came with: 5 and 6 for the first
    // pair, then 0 and 0.
    EXPECT_EQ(body(), (Ops{lui + " 5", add32(6), lui + " 0", add32(0), or64(), "return"}));
}

TEST(FindFunctionForVram, PrefersTheOwnSectionThenFixedSections) {
    Context mod;
    Section own, other, fixed1, fixed2;
    own.ram_addr = 0x80001000, own.size = 0x1000, own.relocatable = true;
    other.ram_addr = 0x80100000, other.size = 0x1000, other.relocatable = true;
    fixed1.ram_addr = 0x80400000, fixed1.size = 0x1000;
    fixed2.ram_addr = 0x80500000, fixed2.size = 0x1000;
    // The order sets the section numbers used below: own is 0, other 1, and the fixed ones 2 and
    // 3.
    mod.sections = {own, other, fixed1, fixed2};
    // The section is given apart from the address and need not contain it, so a fixed function can
    // be listed at an address inside own. Without words the function stands for one that has no
    // code.
    auto add = [&](std::uint32_t vram, std::uint16_t section, bool has_words) {
        Function f;
        f.vram = vram;
        f.section_index = section;
        if (has_words) f.words.push_back(0);
        mod.functions_by_vram[vram].push_back(mod.functions.size());
        mod.functions.push_back(f);
        return mod.functions.size() - 1;
    };
    add(0x80001100, 2, true);                                  // a fixed candidate at the same address
    // Second in the list for its address, so finding it shows that the own section wins over the
    // order of entry.
    const std::size_t own_at_own = add(0x80001100, 0, true);
    add(0x80001200, 2, true);                                  // only a fixed candidate, inside the section
    add(0x80600000, 2, true), add(0x80600000, 3, true);        // two fixed candidates outside
    const std::size_t lone = add(0x80610000, 3, true);
    add(0x80620000, 1, true);                                  // another relocatable section only
    const std::size_t stub = add(0x8F000000, 3, false);         // no words, but at 0x8F...
    add(0x80630000, 3, false);                                 // no words: no candidate
    struct Row {
        std::uint32_t target;
        FunctionLookupResult result;
        // Read only when the result is Found; the other rows hold 0 as a filler.
        std::size_t index;
    };
    const Row rows[] = {
        {0x80001100, FunctionLookupResult::Found, own_at_own},
        {0x80001200, FunctionLookupResult::StaticInSection, 0},
        {0x80001300, FunctionLookupResult::StaticInSection, 0},
        {0x80600000, FunctionLookupResult::Ambiguous, 0},
        {0x80610000, FunctionLookupResult::Found, lone},
        {0x80620000, FunctionLookupResult::NotFound, 0},
        {0x8F000000, FunctionLookupResult::Found, stub},
        {0x80630000, FunctionLookupResult::NotFound, 0},
    };
    for (const Row& row : rows) {
        // A value no lookup here can return. Finding it unchanged afterwards shows that index is
        // written only when a function is found.
        std::size_t index = 12345;
        EXPECT_EQ(find_function_for_vram(mod, 0, row.target, index), row.result) << std::hex << row.target;
        EXPECT_EQ(index, row.result == FunctionLookupResult::Found ? row.index : 12345u) << std::hex << row.target;
    }
    mod.lookup_all_jal_targets = true;
    std::size_t index = 0;
    // With the flag set, even the address that gave own_at_own above is no longer resolved to a
    // function.
    EXPECT_EQ(find_function_for_vram(mod, 0, 0x80001100, index), FunctionLookupResult::Ambiguous);
}

}  // namespace
}  // namespace N64Vantor
