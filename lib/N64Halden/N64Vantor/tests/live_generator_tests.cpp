// Functions built by hand through the generator interface, turned into x86-64
// code and run for real on RDRAM and a register context.
#include <capstone/capstone.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cfenv>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "N64Vantor/live_generator.h"
#include "halden/context.h"
#include "aesk_testing/vantor/rdram_fixture.h"

namespace N64Vantor {
namespace {

// What the host side of a run saw, in order.
std::vector<std::string> trace;
// SetUp points these two at the fixture's RDRAM and context. seen compares what a host function
// was handed with them, and the pause helpers, which receive no context, read expected_ctx in its
// place.
std::uint8_t* expected_rdram = nullptr;
RegisterContext* expected_ctx = nullptr;

// An x86-64 call made on a 16-byte boundary pushes an 8-byte return address, and pushing rbp
// brings the stack back to 16. Host compilers count on an aligned entry, so a misaligned call from
// generated code carries through to the frame looked at here.
bool frame_aligned() {
    // With the frame pointer pushed, an aligned call leaves it on 16 bytes.
    return (reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) & 15) == 0;
}

// A good call yields the bare text. A wrong pointer or a misaligned stack adds a suffix, so it
// turns up as a mismatch in the trace a test compares, with no separate assertion in the host
// functions.
std::string seen(const char* what, std::uint8_t* rdram, RegisterContext* ctx) {
    std::string s = what;
    if (rdram != expected_rdram || ctx != expected_ctx) s += " (wrong arguments)";
    if (!frame_aligned()) s += " (misaligned stack)";
    return s;
}

// Adding one to v0 gives generated loops a counter they can branch on, and the trace entry shows
// where in the run the call came.
[[gnu::noinline]] void count_step(std::uint8_t* rdram, RegisterContext* ctx) {
    ++ctx->r[2];
    trace.push_back(seen("count", rdram, ctx));
}
// Each letter instantiates a function with an address of its own, so the trace tells which target
// a call or a patched jump reached.
template <char Name>
[[gnu::noinline]] void mark(std::uint8_t* rdram, RegisterContext* ctx) {
    trace.push_back(seen(std::string(1, Name).c_str(), rdram, ctx));
}

// Host code that sees s0 as the caller left it and changes s1 and s2.
[[gnu::noinline]] void observe(std::uint8_t*, RegisterContext* ctx) {
    // The sum depends on s0 being in the context at the time of the call. With s0 at 1, 2 and 3
    // over three calls s2 ends at 6; a stale s0 gives another total.
    ctx->r[18] += ctx->r[16];
    // A caller that goes on with its own older copy of s1 loses this. The step is far larger than
    // the callers' own, so a total such as 3009 reads as three visits and nine steps.
    ctx->r[17] += 1000;
}
// The extra 32-bit argument is dropped, so the same observer can stand in for both the syscall
// helper and the event trigger.
[[gnu::noinline]] void observe_with(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t) { observe(rdram, ctx); }
// A pause helper is passed RDRAM alone, so the registers have to come from expected_ctx, which
// SetUp has set before any code runs.
[[gnu::noinline]] void observe_pause(std::uint8_t* rdram) { observe(rdram, expected_ctx); }

constexpr std::uint32_t count_vram = 0x80100000, observe_vram = 0x80100040;
// These addresses are keys for test_get_function and need no code in RDRAM behind them. A test
// that calls one through a register stores the same value there, sign-extended.
const std::map<std::uint32_t, GeneratedFunction*> lookup = {
    {count_vram, &count_step},  {0x80100010, &mark<'a'>}, {0x80100020, &mark<'b'>},
    {0x80100030, &mark<'c'>}, {observe_vram, &observe},
};
constexpr std::uint32_t mark_a = 0x80100010, mark_b = 0x80100020, mark_c = 0x80100030;

// An unknown address gives back a callable function, not null, so generated code can go on and the
// mistake appears in the trace as "lookup miss" followed by "?".
GeneratedFunction* test_get_function(std::uint32_t vram) {
    auto found = lookup.find(vram);
    if (found == lookup.end()) {
        trace.push_back("lookup miss");
        return &mark<'?'>;
    }
    return found->second;
}

[[gnu::noinline]] void test_hook_runner(std::uint8_t* rdram, RegisterContext* ctx, std::uint64_t slot) {
    trace.push_back(seen(("hook " + std::to_string(slot)).c_str(), rdram, ctx));
}
// This takes the place of the usual hook runner when a test cares about the value of v0 in the
// context at the moment the hook runs.
[[gnu::noinline]] void note_v0(std::uint8_t*, RegisterContext* ctx, std::uint64_t) {
    trace.push_back("v0=" + std::to_string(ctx->r[2]));
}
// The index that arrives already has base_event_index added: with the base of 40, event 2 of the
// module is traced as "event 42".
[[gnu::noinline]] void test_event_trigger(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t index) {
    trace.push_back(seen(("event " + std::to_string(index)).c_str(), rdram, ctx));
}
// The address is printed as eight upper-case digits, so the traced text is 18 characters plus the
// terminator and fits the buffer.
[[gnu::noinline]] void test_syscall(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t vram) {
    char text[40];
    std::snprintf(text, sizeof text, "syscall 0x%08X", vram);
    trace.push_back(seen(text, rdram, ctx));
}
[[gnu::noinline]] void test_pause(std::uint8_t* rdram) { trace.push_back(seen("pause", rdram, expected_ctx)); }

// Section load addresses as the loader would have placed them.
std::uint32_t section_addresses[4] = {0x80201000, 0, 0, 0};

// No syscall_helper and no hook_slot_flag are set here. Tests that need them assign them before
// start, and the dead-end test relies on the absence of a syscall handler to reach the fatal
// message.
LiveGeneratorInputs test_inputs() {
    LiveGeneratorInputs in;
    // A base other than zero makes a forgotten addition visible, since event 2 would then be
    // traced as 2 and not as 42.
    in.base_event_index = 40;
    in.cop0_status_write = &vantor::cop0_status_write;
    in.cop0_status_read = &vantor::cop0_status_read;
    in.switch_error = &vantor::switch_error;
    in.do_break = &vantor::do_break;
    in.get_function = &test_get_function;
    in.pause_helper = &test_pause;
    in.event_trigger = &test_event_trigger;
    in.reference_section_addresses = section_addresses;
    in.reference_section_count = std::size(section_addresses);
    // Both address lists point at the same array, whose first entry places section 0 at
    // 0x80201000.
    in.section_addresses = section_addresses;
    in.hook_runner = &test_hook_runner;
    in.mod_id = "test.mod";
    return in;
}

// rd is not among the parameters, so callers that write through Operand::Rd set it on the result
// themselves.
InstructionContext gprs(int rs, int rt = 0, std::uint16_t imm16 = 0) {
    InstructionContext in;
    in.rs = rs;
    in.rt = rt;
    in.imm16 = imm16;
    return in;
}

// rd = rs + rt (rt 0 the zero register), as the translator meets an addu.
void emit_add(LiveGenerator& g, int rd, int rs, int rt) {
    // The operand kinds in the BinaryOp name fields of this context, so the register numbers
    // travel here and the operation itself stays the same for any registers.
    InstructionContext in = gprs(rs, rt);
    in.rd = rd;
    g.comment("");
    g.binary_op(BinaryOp{BinaryOpType::Add32, Operand::Rd, UnaryOpType::None, UnaryOpType::None, Operand::Rs,
                         rt == 0 ? Operand::Zero : Operand::Rt},
                in);
}

// rt = rs + imm: gcc's addiu sp, sp, n.
void emit_add_imm(LiveGenerator& g, int rt, int rs, std::int16_t imm) {
    g.comment("");
    // The immediate travels as 16 raw bits and ImmS16 extends the sign again: -24 becomes 0xFFE8
    // in the context and is added as -24.
    g.binary_op(BinaryOp{BinaryOpType::Add32, Operand::Rt, UnaryOpType::None, UnaryOpType::None, Operand::Rs,
                         Operand::ImmS16},
                gprs(rs, rt, static_cast<std::uint16_t>(imm)));
}

// modifier1 applies to the first operand and chooses how it is compared: ToS64 makes the
// comparison signed, None leaves it unsigned. The second operand gets no modifier.
ConditionalBranchOp branch(BinaryOpType comparison, UnaryOpType modifier1, Operand a, Operand b) {
    ConditionalBranchOp op;
    op.comparison = comparison;
    op.modifier1 = modifier1;
    op.operand1 = a;
    op.operand2 = b;
    return op;
}

// Tests stream this into their expectations. GoogleTest evaluates the streamed part when an
// expectation fails, so passing runs do not pay for the disassembly.
std::string disassembly(const LiveGeneratorOutput& out) {
    csh handle;
    // The null check comes first, so no Capstone handle is opened that would then have to be
    // closed on this early return.
    if (out.code_block == nullptr || cs_open(CS_ARCH_X86, CS_MODE_64, &handle) != CS_ERR_OK) return "(no code)";
    cs_insn* insn = nullptr;
    // Passing the block's real address makes the printed branch targets comparable with live
    // pointers. A count of 0 asks for everything up to the end of the block, or up to the first
    // bytes that do not decode.
    std::size_t n = cs_disasm(handle, static_cast<const std::uint8_t*>(out.code_block), out.code_bytes,
                              reinterpret_cast<std::uint64_t>(out.code_block), 0, &insn);
    std::ostringstream text;
    text << "\ngenerated code:\n";
    for (std::size_t i = 0; i < n; ++i) {
        text << std::hex << insn[i].address << "  " << insn[i].mnemonic << " " << insn[i].op_str << "\n";
    }
    // Capstone allocated the instruction array, and it has to go back with the same count that
    // cs_disasm returned.
    cs_free(insn, n);
    cs_close(&handle);
    return text.str();
}

// A test changes inputs if it needs to, calls start, emits functions through the returned
// generator, calls finish, sets registers in ctx and then calls run. The order matters, because
// start hands inputs to the generator's constructor and run takes its entry points from the output
// that finish stored.
class LiveGeneratorTest : public vantor::testing::RdramTest {
protected:
    void SetUp() override {
        RdramTest::SetUp();
        // The trace is a global and outlives a test, so what an earlier test left there has to go.
        trace.clear();
        expected_rdram = rdram;
        expected_ctx = &ctx;
        Section code;
        code.ram_addr = 0x80001000;
        code.size = 0x400;
        // Section 0 can move, so generated code has to work with the address it was loaded at,
        // while section 1 below stays at its link address. The switch tests use one table in each.
        code.relocatable = true;
        mod.sections.push_back(code);
        Section fixed;
        fixed.ram_addr = 0x80400000;
        fixed.size = 0x400;
        fixed.fixed_address = fixed.globally_loaded = true;
        mod.sections.push_back(fixed);
    }

    // A new generator replaces the one from an earlier call, so a reference obtained before is
    // dead afterwards. Tests that loop over cases fetch a fresh reference in each round.
    LiveGenerator& start(std::size_t function_count) {
        gen = std::make_unique<LiveGenerator>(function_count, inputs);
        return *gen;
    }

    void finish() {
        out = gen->finish();
        // A failed ASSERT leaves this helper but not the test that called it. With no entry points
        // in the output, run then stops at its own bounds check.
        ASSERT_TRUE(out.ok) << "the translation gave no code";
    }

    // The trace is cleared first, so an expectation covers a single run. Registers are not reset:
    // what one run leaves in ctx is what the next one starts with, unless the test sets it.
    void run(std::size_t function_index) {
        trace.clear();
        ASSERT_LT(function_index, out.entry_points.size());
        // An index that was never translated has a null entry point, as
        // DirectCallsReachTheirEntriesInIndexOrder shows, and must not be called.
        ASSERT_NE(out.entry_points[function_index], nullptr);
        call(out.entry_points[function_index]);
    }

    // GoogleTest builds a new fixture object for each test, so changes to these inputs do not
    // reach other tests. They do last across the cases of a loop inside one test.
    LiveGeneratorInputs inputs = test_inputs();
    Context mod;
    std::unique_ptr<LiveGenerator> gen;
    LiveGeneratorOutput out;
};

using Trace = std::vector<std::string>;

// Function 0 has two ways out. With a0 zero it returns inside the block, after "count"; otherwise
// it calls function 1 first. The return hook belongs after the callee is done, so the second trace
// ends "hook 7", "b", "hook 9".
TEST_F(LiveGeneratorTest, HooksRunAtEntryAndBeforeEveryReturnIncludingAfterATailCall) {
    // The callee's entry hook runs when it is called from the same block too.
    inputs.entry_hook_slots = {{0, 5}, {1, 7}};
    // The pairs are function index and slot. Function 1 has an entry slot and no return slot, so
    // nothing follows its "b" when it is run by itself.
    inputs.return_hook_slots = {{0, 9}};
    LiveGenerator& g = start(2);
    g.function_start("hooked", 0);
    g.call_by_lookup(count_vram);
    g.branch_begin(branch(BinaryOpType::Equal, UnaryOpType::None, Operand::Rs, Operand::Zero), gprs(4));
    g.function_return(mod, 0);
    g.branch_end();
    g.call_function(mod, 1);  // a tail call: the call, then the return
    g.function_return(mod, 0);
    g.function_end();
    g.function_start("callee", 1);
    g.call_by_register(25);
    g.function_return(mod, 1);
    g.function_end();
    finish();

    ctx.r[25] = static_cast<std::int32_t>(mark_b);  // sign-extended, as the register holds it
    ctx.r[4] = 0;
    run(0);
    EXPECT_EQ(trace, (Trace{"hook 5", "count", "hook 9"})) << disassembly(out);
    ctx.r[4] = 1;
    run(0);
    EXPECT_EQ(trace, (Trace{"hook 5", "count", "hook 7", "b", "hook 9"})) << disassembly(out);
    // Entered from the host, the callee runs the same entry hook as when the block calls it
    // directly.
    run(1);
    EXPECT_EQ(trace, (Trace{"hook 7", "b"}));
}

// Flags of hook slots as the runtime keeps them: zero while a slot has no
// callbacks. Slot 8 has no flag and is always run.
std::uint8_t slot_flags[8];
// Handing out the flag's address and not its value lets generated code look at the flag on each
// run. That is what the test needs when it changes flags after finish.
const std::uint8_t* test_slot_flag(std::uint64_t slot) { return slot < std::size(slot_flags) ? &slot_flags[slot] : nullptr; }

TEST_F(LiveGeneratorTest, AHookWhoseSlotFlagIsClearIsSkippedUntilTheFlagIsSet) {
    inputs.hook_slot_flag = &test_slot_flag;
    inputs.entry_hook_slots = {{0, 5}};
    inputs.return_hook_slots = {{0, 6}, {1, 8}};
    // The flags are a global array, so they are cleared here and do not depend on what ran before.
    std::fill(std::begin(slot_flags), std::end(slot_flags), std::uint8_t{0});
    LiveGenerator& g = start(2);
    g.function_start("hooked", 0);
    g.call_by_lookup(count_vram);
    g.function_return(mod, 0);
    g.function_end();
    g.function_start("unflagged", 1);
    g.function_return(mod, 1);
    g.function_end();
    finish();

    run(0);
    EXPECT_EQ(trace, (Trace{"count"})) << disassembly(out);
    // Slot 8 has a null flag address, which means there is nothing to test and the hook runs
    // although all the flags are zero.
    run(1);
    EXPECT_EQ(trace, (Trace{"hook 8"}));
    // Callbacks added after the code was generated run from then on.
    slot_flags[6] = 1;
    run(0);
    EXPECT_EQ(trace, (Trace{"count", "hook 6"}));
    slot_flags[5] = 1;
    run(0);
    EXPECT_EQ(trace, (Trace{"hook 5", "count", "hook 6"}));
    // Clearing the flags silences the hooks again, so the check works in both directions and does
    // not latch once a hook has run.
    slot_flags[5] = slot_flags[6] = 0;
    run(0);
    EXPECT_EQ(trace, (Trace{"count"}));
}

// Traced from v0 = 0: counts 1 and 2 jump back at once and count 3 falls through to the forward
// jump, which skips mark_a. From there v0 at 3 and 4 goes back to the top once more each, and at 5
// the function returns.
TEST_F(LiveGeneratorTest, GotosReachLabelsPlacedEarlierAndLater) {
    LiveGenerator& g = start(1);
    g.function_start("loop", 0);
    g.place_label("L_80001000");
    g.call_by_lookup(count_vram);
    // The block up to branch_end runs when the condition holds, so a conditional jump is written
    // as a condition around a plain jump.
    g.branch_begin(branch(BinaryOpType::Less, UnaryOpType::ToS64, Operand::Rs, Operand::ImmS16), gprs(2, 0, 3));
    g.jump_to_label("L_80001000");  // backwards: bound at once
    g.branch_end();
    g.jump_to_label("L_80001020");  // forwards: bound when placed
    g.call_by_lookup(mark_a);
    g.place_label("L_80001020");
    g.call_by_lookup(mark_b);
    g.place_label("L_80001000");  // a second placing keeps the first label
    g.branch_begin(branch(BinaryOpType::Less, UnaryOpType::ToS64, Operand::Rs, Operand::ImmS16), gprs(2, 0, 5));
    // If the second placing had moved the label, this jump would land just above its own test with
    // v0 still at 3, and the loop would not end.
    g.jump_to_label("L_80001000");
    g.branch_end();
    g.function_return(mod, 0);
    g.function_end();
    finish();

    ctx.r[2] = 0;
    run(0);
    EXPECT_EQ(ctx.r[2], 5) << disassembly(out);
    EXPECT_EQ(trace, (Trace{"count", "count", "count", "b", "count", "b", "count", "b"})) << disassembly(out);
}

// Each row is chosen so that a comparison of the low words alone would mostly give the wrong
// answer. 2^32 has a low word of zero, yet it differs from zero, and 0xFFFFFFFF00000001 is
// negative although its low word is 1.
TEST_F(LiveGeneratorTest, ConditionalBlocksCompareFull64BitValues) {
    struct Case {
        const char* what;
        BinaryOpType comparison;
        UnaryOpType modifier;
        std::int64_t value;
        bool block_runs;
    };
    const Case cases[] = {
        {"bgez on 0", BinaryOpType::GreaterEq, UnaryOpType::ToS64, 0, true},
        {"bgez on 2^32", BinaryOpType::GreaterEq, UnaryOpType::ToS64, 0x100000000, true},
        {"bgez on a negative value with a positive low word", BinaryOpType::GreaterEq, UnaryOpType::ToS64,
         static_cast<std::int64_t>(0xFFFFFFFF00000001ull), false},
        {"bgez on -1", BinaryOpType::GreaterEq, UnaryOpType::ToS64, -1, false},
        {"bgtz on 0", BinaryOpType::Greater, UnaryOpType::ToS64, 0, false},
        {"bltz on -1", BinaryOpType::Less, UnaryOpType::ToS64, -1, true},
        {"blez on 0", BinaryOpType::LessEq, UnaryOpType::ToS64, 0, true},
        {"unsigned less than zero never holds", BinaryOpType::Less, UnaryOpType::None, -1, false},
        {"bne on 2^32", BinaryOpType::NotEqual, UnaryOpType::None, 0x100000000, true},
        {"beq on 2^32", BinaryOpType::Equal, UnaryOpType::None, 0x100000000, false},
    };
    // Each case becomes a function of its own in one translation, so the case number also serves
    // as the function index passed to run.
    LiveGenerator& g = start(std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        g.function_start("branch", i);
        g.branch_begin(branch(cases[i].comparison, cases[i].modifier, Operand::Rs, Operand::Zero), gprs(5));
        g.call_by_lookup(mark_a);
        g.branch_end();
        g.function_return(mod, i);
        g.function_end();
    }
    finish();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        ctx.r[5] = cases[i].value;
        run(i);
        // The function returns normally whether or not the block is entered. A skipped block
        // therefore leaves an empty trace.
        EXPECT_EQ(trace, cases[i].block_runs ? Trace{"a"} : Trace{}) << cases[i].what << disassembly(out);
    }
}

// The switch and place_label have to agree on the spelling of a label. A target of 0x80001210
// gives "L_80001210", with eight upper-case digits.
std::string case_label(std::uint32_t target) {
    char text[16];
    std::snprintf(text, sizeof text, "L_%08X", target);
    return text;
}

// A switch on a0 over four table entries (two share a target), one mark per target.
void build_switch(LiveGenerator& g, const Context& mod, const char* name, std::size_t index, std::uint16_t section,
                  std::uint32_t table_vram, std::uint32_t jr_vram) {
    // The three targets lie behind the jr by fixed steps, so two switches with different jr
    // addresses get different labels. For a jr at 0x80001200 they are 0x80001210, 0x80001220 and
    // 0x80001230.
    const std::uint32_t a = jr_vram + 0x10, b = jr_vram + 0x20, c = jr_vram + 0x30;
    JumpTable table;
    table.vram = table_vram;
    table.jr_vram = jr_vram;
    table.section_index = section;
    // Entries 0 and 2 name the same target, so walking the table in order gives the marks a, b, a,
    // c.
    table.entries = {a, b, a, c};
    g.function_start(name, index);
    // The register named here, a0, holds the address of the selected table entry and not its
    // number. For entry 2 the tests set it to the table's address plus 8.
    g.switch_begin(mod, table, 4);
    g.switch_case(0, case_label(a));
    g.switch_end();
    for (auto [target, marker] : {std::pair{a, mark_a}, std::pair{b, mark_b}, std::pair{c, mark_c}}) {
        g.place_label(case_label(target));
        g.call_by_lookup(marker);
        // Each target returns by itself. Without this, control would run on into the next target's
        // mark and the trace would hold more than one letter.
        g.function_return(mod, index);
    }
    g.function_end();
}

// Section 0 is linked at 0x80001000 and loaded at 0x80201000.
constexpr std::uint32_t first_table = 0x80001100, first_jr = 0x80001200;
// The shift is the load address minus the link address, 0x80201000 - 0x80001000 = 0x200000, so the
// table linked at 0x80001100 is found at 0x80201100.
constexpr std::uint32_t first_table_loaded = first_table + 0x200000;
constexpr std::uint32_t second_table = 0x80400100, second_jr = 0x80400010;  // fixed section 1

// The first table has to be addressed where its section was loaded and the second where it was
// linked. Both have the same layout, so the same list of marks applies to either one.
TEST_F(LiveGeneratorTest, SwitchesJumpThroughTheirTables) {
    LiveGenerator& g = start(2);
    build_switch(g, mod, "first_switch", 0, 0, first_table, first_jr);
    build_switch(g, mod, "second_switch", 1, 1, second_table, second_jr);
    finish();
    // One table is kept for each switch. Their entries share targets but the tables themselves are
    // separate.
    ASSERT_EQ(out.owned_tables.size(), 2u);
    const Trace expected[] = {{"a"}, {"b"}, {"a"}, {"c"}};
    for (std::uint32_t i = 0; i < 4; ++i) {
        // A 32-bit address sits sign-extended in a 64-bit GPR. Entry 1 of the moved table is at
        // 0x80201104 and is stored as 0xFFFFFFFF80201104.
        ctx.r[4] = static_cast<std::int32_t>(first_table_loaded + 4 * i);
        run(0);
        EXPECT_EQ(trace, expected[i]) << "relocated table, entry " << i << disassembly(out);
        ctx.r[4] = static_cast<std::int32_t>(second_table + 4 * i);
        run(1);
        EXPECT_EQ(trace, expected[i]) << "fixed table, entry " << i << disassembly(out);
    }
}

using LiveGeneratorDeathTest = LiveGeneratorTest;

// Two switches are translated together so that the message also proves which function's stub was
// reached. With a single one, a stub shared by mistake would go unnoticed.
TEST_F(LiveGeneratorDeathTest, SwitchIndexesOutOfRangeReachTheirOwnFunctionsStub) {
    LiveGenerator& g = start(2);
    build_switch(g, mod, "first_switch", 0, 0, first_table, first_jr);
    build_switch(g, mod, "second_switch", 1, 1, second_table, second_jr);
    finish();
    struct Case {
        const char* what;
        std::size_t function;
        std::uint32_t a0;
    };
    // The accepted addresses are the table's start plus 0, 4, 8 and 12. Plus 16 is the first one
    // past the end, and plus 2 has to be refused rather than rounded to an entry. The link address
    // of the moved table lies 0x200000 below its start.
    const Case cases[] = {
        {"below the table", 0, first_table_loaded - 4},
        {"exactly four times the entries", 0, first_table_loaded + 16},
        {"between two entries", 0, first_table_loaded + 2},
        {"the link address of a moved table", 0, first_table},
        {"below a fixed table", 1, second_table - 4},
        {"past a fixed table", 1, second_table + 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The message gives link addresses even for the section that was moved: 0x80001100 for the
        // table, although the lookup compared against 0x80201100.
        const std::string expected = c.function == 0
            ? "Switch-case out of bounds in first_switch at 0x80001200 for jump table at 0x80001100\n"
            : "Switch-case out of bounds in second_switch at 0x80400010 for jump table at 0x80400100\n";
        ctx.r[4] = static_cast<std::int32_t>(c.a0);
        // The statement runs in a child process, so exiting there leaves the loop going.
        // EXPECT_EXIT matches stderr, hence the redirection before run, and the anchors require
        // the message to be the whole output.
        EXPECT_EXIT((vantor::testing::send_stdout_to_stderr(), run(c.function)), ::testing::ExitedWithCode(1),
                    "^" + expected + "$");
    }
}

TEST_F(LiveGeneratorDeathTest, RunTimeDeadEndsEndThroughFatalRoutines) {
    struct Case {
        const char* what;
        std::function<void(LiveGenerator&)> body;
        const char* message;
    };
    // The syscall case depends on inputs having no syscall helper, as test_inputs leaves it.
    const Case cases[] = {
        {"a syscall with no handler",
         [](LiveGenerator& g) { g.syscall(0x80001234); },
         "Mod test.mod reached a syscall at 0x80001234; mod code cannot make system calls\n"},
        {"a function that runs past its last instruction",
         [](LiveGenerator& g) { g.call_by_lookup(mark_a); },
         "Translated function dead_end ran past its last instruction\n"},
        {"a break", [](LiveGenerator& g) { g.break_trap(0x80001238); },
         "Encountered break at original vram 0x80001238\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LiveGenerator& g = start(1);
        g.function_start("dead_end", 0);
        // No function_return follows the body. That is what lets the second case run off the end
        // of its function, with the function's name in the message.
        c.body(g);
        g.function_end();
        finish();
        EXPECT_EXIT((vantor::testing::send_stdout_to_stderr(), run(0)), ::testing::ExitedWithCode(1),
                    std::string("^") + c.message + "$");
    }
}

// The calls are emitted in an order that lets one run check them all: the status is read before it
// is written, and the rounding mode is read back between two writes of it.
TEST_F(LiveGeneratorTest, RuntimeHelperCallsPassTheirArguments) {
    inputs.syscall_helper = &test_syscall;
    LiveGenerator& g = start(1);
    g.function_start("helpers", 0);
    g.trigger_event(2);
    g.syscall(0x80001234);
    g.pause_self();
    g.read_cop0_status(7);
    // GPR 7 has to receive the old status, 0x84000000 sign-extended, because the write from GPR 8
    // comes after this read.
    g.write_cop0_status(8);
    g.write_fpu_control(5);
    g.read_fpu_control(6);
    // GPR 0 reads as zero, and mode 0 is round to nearest. The mode written from GPR 5 must have
    // been read back by now, since this replaces it.
    g.write_fpu_control(0);
    g.function_return(mod, 0);
    g.function_end();
    finish();

    ctx.status = 0x84000000;
    ctx.r[8] = static_cast<std::int32_t>(0x80000000u);  // clears the FPU register mode bit
    ctx.r[5] = 2;                                      // round upward
    // The run starts in a mode that none of the writes selects. If the last write had no effect on
    // the host, mode_after would not come out as nearest.
    std::fesetround(FE_DOWNWARD);
    run(0);
    const int mode_after = std::fegetround();
    // The rounding mode belongs to the thread and would carry over into later tests, so it is put
    // back as soon as the result has been saved.
    std::fesetround(FE_TONEAREST);
    EXPECT_EQ(trace, (Trace{"event 42", "syscall 0x80001234", "pause"})) << disassembly(out);
    EXPECT_EQ(ctx.r[7], static_cast<std::int64_t>(0xFFFFFFFF84000000ull));
    EXPECT_EQ(ctx.status, 0x80000000u);
    // Bit 26 of the status chooses the FPU register mode. 0x84000000 has it set and 0x80000000
    // does not, so the write also has to update the mode kept in the context.
    EXPECT_EQ(ctx.mips3_float_mode, 0);
    EXPECT_EQ(ctx.r[6], 2) << "read back the upward mode";
    EXPECT_EQ(mode_after, FE_TONEAREST) << "GPR 0 selects round to nearest";
}

// A loop keeps s0 and s1 in host registers. Whatever the loop reaches sees
// them as the loop left them, and the loop sees what was changed there; host
// helpers that change no register leave the kept ones alone.
TEST_F(LiveGeneratorTest, KeptRegistersMeetTheContextAtEveryExit) {
    // All the runtime helpers are replaced by the observer, so whichever way control leaves the
    // loop, the effect on s0 to s2 is the same and one set of sums fits.
    inputs.syscall_helper = &observe_with;
    inputs.event_trigger = &observe_with;
    inputs.pause_helper = &observe_pause;
    // The source and the target are the same register, so each use is both a read and a write of a
    // register the loop may keep.
    auto addiu = [](int reg, std::uint16_t imm) {
        BinaryOp op;
        op.type = BinaryOpType::Add32;
        op.output = Operand::Rt;
        op.operand1 = Operand::Rs;
        op.operand2 = Operand::ImmS16;
        return std::pair{op, gprs(reg, reg, imm)};
    };
    struct Case {
        const char* what;
        std::function<void(LiveGenerator&)> exit;
        // True where the exit ends in observe or in its translated twin. The other exits call host
        // helpers too but leave the GPRs alone.
        bool observes;
    };
    const Case cases[] = {
        {"a call by lookup", [](LiveGenerator& g) { g.call_by_lookup(observe_vram); }, true},
        {"a call through a register", [](LiveGenerator& g) { g.call_by_register(25); }, true},
        {"a translated function", [&](LiveGenerator& g) { g.call_function(mod, 1); }, true},
        {"an import", [&](LiveGenerator& g) { g.call_reference_symbol(mod, SectionImport, 0, 0); }, true},
        {"a game function", [&](LiveGenerator& g) { g.call_reference_symbol(mod, 2, 0, 0x40); }, true},
        {"a syscall", [](LiveGenerator& g) { g.syscall(0x80001000); }, true},
        {"an event", [](LiveGenerator& g) { g.trigger_event(1); }, true},
        {"a pause", [](LiveGenerator& g) { g.pause_self(); }, true},
        {"a rounding-mode write", [](LiveGenerator& g) { g.write_fpu_control(0); }, false},
        {"a conversion helper",
         [](LiveGenerator& g) {
             // The conversion works on FPU registers, so the loop's own steps are all that remain:
             // s1 ends at 9 and s2 at 0.
             UnaryOp round{UnaryOpType::RoundWFromS, Operand::FdWord, Operand::Fs};
             g.unary_op(round, InstructionContext{});
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LiveGenerator& g = start(2);
        g.function_start("loop", 0);
        g.place_label("L_top");
        // These steps come before the exit and must have reached the context when the observer
        // runs. On the first pass it has to see s0 = 1, not 0.
        for (auto [op, in] : {addiu(16, 1), addiu(17, 1)}) g.binary_op(op, in);
        c.exit(g);
        // These steps come after the exit and have to start from the s1 the observer left. Working
        // on from an older kept value would drop its 1000.
        for (auto [op, in] : {addiu(17, 1), addiu(17, 1)}) g.binary_op(op, in);
        g.branch_begin(branch(BinaryOpType::Less, UnaryOpType::ToS64, Operand::Rs, Operand::ImmS16), gprs(16, 0, 3));
        g.jump_to_label("L_top");
        g.branch_end();
        g.function_return(mod, 0);
        g.function_end();
        g.function_start("translated_observer", 1);  // the same as observe
        BinaryOp addu;
        addu.type = BinaryOpType::Add64;
        addu.output = Operand::Rd;
        addu.operand1 = Operand::Rs;
        addu.operand2 = Operand::Rt;
        InstructionContext s2_plus_s0 = gprs(18, 16);
        s2_plus_s0.rd = 18;
        g.binary_op(addu, s2_plus_s0);
        auto [op, in] = addiu(17, 1000);
        g.binary_op(op, in);
        g.function_return(mod, 1);
        g.function_end();
        finish();
        // The targets are bound in each case. Where a case has no call to an import there is no
        // site to patch, and the loop over reference jumps then covers just those that exist.
        out.populate_import_symbol_jumps(0, &observe);
        for (std::size_t i = 0; i < out.num_reference_symbol_jumps(); ++i) out.set_reference_symbol_jump(i, &observe);

        ctx.r[16] = ctx.r[17] = ctx.r[18] = 0;
        ctx.r[25] = static_cast<std::int32_t>(observe_vram);
        run(0);
        EXPECT_EQ(ctx.r[16], 3) << disassembly(out);
        // Three passes of three steps give 9, and three visits of the observer add 3000.
        EXPECT_EQ(ctx.r[17], c.observes ? 3009 : 9) << disassembly(out);
        // The observer adds s0 after its step on each pass, so the terms are 1, 2 and 3.
        EXPECT_EQ(ctx.r[18], c.observes ? 1 + 2 + 3 : 0) << disassembly(out);
    }
}

// Leaving out a load or store that seems needless is sound if the context is still right at each
// call. The sums check this for a register that stays the same between two calls and for one
// overwritten before it is next read.
TEST_F(LiveGeneratorTest, KeptRegistersLeftOutOfACallsLoadsAndStoresStayExact) {
    // s0 and s1 are used often enough to be kept. Between calls s0 is left
    // alone, then overwritten before it is read; s1 changes every time.
    auto add = [](int out, int a, std::uint16_t imm) {
        BinaryOp op;
        op.type = BinaryOpType::Add32;
        op.output = Operand::Rt;
        op.operand1 = Operand::Rs;
        op.operand2 = Operand::ImmS16;
        return std::pair{op, gprs(a, out, imm)};
    };
    auto emit = [](LiveGenerator& g, std::pair<BinaryOp, InstructionContext> op, int times) {
        for (int i = 0; i < times; ++i) {
            g.comment("");
            g.binary_op(op.first, op.second);
        }
    };
    LiveGenerator& g = start(1);
    g.function_start("sparse", 0);
    emit(g, add(16, 16, 1), 6);
    emit(g, add(17, 17, 1), 6);
    g.call_by_lookup(observe_vram);  // s2 += 6, s1 += 1000
    emit(g, add(17, 17, 1), 6);
    // s0 has not changed since the call before, so its value in the context is still 6 and needs
    // no second store. s1 has changed and does need one, because 1000 is added to it there.
    g.call_by_lookup(observe_vram);  // s2 += 6, s1 += 1000
    // A call's jump over the dead copy of its delay slot.
    g.jump_to_label("after_0");
    // Jumped over at run time. If it ran, s1 and everything derived from it would be 256 too high.
    emit(g, add(17, 17, 0x100), 1);
    g.place_label("after_0");
    // Here s1 is 6 + 1000 + 6 + 1000 = 2012. The old s0 is not read again, so there is no use in
    // loading it after the call, but the new value must be in the context for the next one.
    emit(g, add(16, 17, 0), 1);  // s0 = s1
    g.call_by_lookup(observe_vram);  // s2 += s0, s1 += 1000
    g.function_return(mod, 0);
    g.function_end();
    finish();

    ctx.r[16] = ctx.r[17] = ctx.r[18] = 0;
    run(0);
    EXPECT_EQ(ctx.r[16], 2012) << disassembly(out);
    EXPECT_EQ(ctx.r[17], 3012) << disassembly(out);
    // The first two calls each add s0 = 6 and the last adds the new s0, which makes 2024.
    EXPECT_EQ(ctx.r[18], 6 + 6 + 2012) << disassembly(out);
}

// MIPS discards writes to GPR 0, so such a read has no effect. Two translations that differ in
// nothing but the reads have to come out at the same size.
TEST_F(LiveGeneratorTest, ControlReadsIntoGpr0EmitNothing) {
    std::uint64_t sizes[2];
    for (int with_reads = 0; with_reads < 2; ++with_reads) {
        LiveGenerator& g = start(1);
        g.function_start("reads", 0);
        if (with_reads) {
            g.read_cop0_status(0);
            g.read_fpu_control(0);
        }
        g.function_return(mod, 0);
        g.function_end();
        finish();
        sizes[with_reads] = out.code_bytes;
    }
    EXPECT_EQ(sizes[0], sizes[1]);
}

// An error anywhere in the emitting calls shows up in finish, as an output with no code and
// nothing owned. The bodies are closed properly afterwards, so the refusal comes from the one
// defect in the body.
TEST_F(LiveGeneratorTest, FinishRefusesEveryIncompleteTranslation) {
    const ConditionalBranchOp good = branch(BinaryOpType::Equal, UnaryOpType::None, Operand::Rs, Operand::Rt);
    // The operation is taken by value, so good itself stays as it is and each case changes one
    // field of a copy.
    auto with = [](ConditionalBranchOp op, auto change) {
        change(op);
        return op;
    };
    struct Case {
        const char* what;
        std::size_t functions;
        std::function<void(LiveGenerator&, const Context&)> body;  // inside function 0
    };
    const Case cases[] = {
        {"a goto whose label is never placed", 1, [](LiveGenerator& g, const Context&) { g.jump_to_label("L_1"); }},
        {"a second branch_begin before branch_end", 1,
         [&](LiveGenerator& g, const Context&) {
             g.branch_begin(good, gprs(4, 5));
             g.branch_begin(good, gprs(4, 5));
             // Closing the block once does not undo the error: the second opening alone has to
             // make the translation fail.
             g.branch_end();
         }},
        {"branch_end alone", 1, [](LiveGenerator& g, const Context&) { g.branch_end(); }},
        {"a block left open", 1, [&](LiveGenerator& g, const Context&) { g.branch_begin(good, gprs(4, 5)); }},
        {"a branch on a relocated instruction", 1,
         [&](LiveGenerator& g, const Context&) {
             InstructionContext in = gprs(4, 5);
             in.reloc_type = 5;
             g.branch_begin(good, in);
             g.branch_end();
         }},
        {"a branch with a modifier on the second operand", 1,
         [&](LiveGenerator& g, const Context&) {
             g.branch_begin(with(good, [](auto& op) { op.modifier2 = UnaryOpType::ToS64; }), gprs(4, 5));
             g.branch_end();
         }},
        {"a branch on a floating comparison", 1,
         [&](LiveGenerator& g, const Context&) {
             g.branch_begin(with(good, [](auto& op) { op.comparison = BinaryOpType::LessFloat; }), gprs(4, 5));
             g.branch_end();
         }},
        {"a branch on an FPU word", 1,
         [&](LiveGenerator& g, const Context&) {
             g.branch_begin(with(good, [](auto& op) { op.operand2 = Operand::FtWord; }), gprs(4, 5));
             g.branch_end();
         }},
        {"a branch on a high FPU word", 1,
         [&](LiveGenerator& g, const Context&) {
             g.branch_begin(with(good, [](auto& op) { op.operand2 = Operand::FtWordHigh; }), gprs(4, 5));
             g.branch_end();
         }},
        {"a call by name", 1, [](LiveGenerator& g, const Context&) { g.call_named("osSendMesg"); }},
        {"a call to a function never started", 2,
         [](LiveGenerator& g, const Context& mod) { g.call_function(mod, 1); }},
        {"a switch case label never placed", 1,
         [](LiveGenerator& g, const Context& mod) {
             // The table lies in the fixed section and is otherwise complete. Its single target,
             // 0x80400200, simply has no label in the function.
             JumpTable table;
             table.vram = second_table;
             table.section_index = 1;
             table.entries = {0x80400200};
             g.switch_begin(mod, table, 4);
         }},
        {"a data operation it cannot express", 1,
         [](LiveGenerator& g, const Context&) {
             BinaryOp op;
             op.type = BinaryOpType::True;
             op.output = Operand::Rt;
             g.binary_op(op, gprs(4, 5));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LiveGenerator& g = start(c.functions);
        g.function_start("broken", 0);
        c.body(g, mod);
        g.function_return(mod, 0);
        g.function_end();
        // The generator's own finish is called here, because the fixture's version asserts that
        // the translation succeeded.
        LiveGeneratorOutput result = g.finish();
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.code_block, nullptr);
        EXPECT_EQ(result.code_bytes, 0u);
        EXPECT_EQ(result.code_offset, 0);
        EXPECT_TRUE(result.entry_points.empty());
        EXPECT_TRUE(result.owned_strings.empty());
        EXPECT_TRUE(result.owned_tables.empty());
    }

    // A translation that stopped inside a function, and one that translated nothing.
    LiveGenerator& stopped = start(2);
    stopped.function_start("complete", 0);
    stopped.function_return(mod, 0);
    stopped.function_end();
    stopped.function_start("stopped", 1);
    // Function 0 is complete, but that does not save the translation while function 1 is still
    // open.
    EXPECT_FALSE(stopped.finish().ok);
    EXPECT_FALSE(start(0).finish().ok);
    // Room for three functions with none started is refused as well. A translation in which some
    // indexes stay unused is accepted if another was translated, as the direct-call test shows
    // with index 3.
    EXPECT_FALSE(start(3).finish().ok);
}

// Everything is emitted before memory runs out, so the translation itself is in order and the
// failure can only come from placing the code.
TEST_F(LiveGeneratorDeathTest, FinishHandsOutNothingWhenNoExecutableMemoryCanBeHad) {
    LiveGenerator& g = start(1);
    g.function_start("unplaced", 0);
    g.function_return(mod, 0);
    g.function_end();
    // In the child no new mapping can be made, so the block cannot be allocated.
    auto finish_without_memory = [&] {
        // A limit of zero on the address space refuses further mappings and leaves existing ones
        // in place. It is set in the death test's child, so the other tests keep their memory.
        rlimit none{0, 0};
        setrlimit(RLIMIT_AS, &none);
        LiveGeneratorOutput result = g.finish();
        // _exit ends the child at once, without static destructors or exit handlers that might
        // need memory under this limit. Code 0 stands for the expected refusal and 2 for any other
        // result.
        _exit(!result.ok && result.code_block == nullptr && result.entry_points.empty() ? 0 : 2);
    };
    EXPECT_EXIT(finish_without_memory(), ::testing::ExitedWithCode(0), "");
}

// A call deep in nested loops makes keeping registers for the whole function
// too dear; a later loop without calls then keeps its five registers in
// host registers of its own, among them S2-S4 and rbp, which the function
// saves for its caller and gives back around the call.
TEST_F(LiveGeneratorTest, ALoopWithoutCallsKeepsItsOwnRegisters) {
    LiveGenerator& g = start(1);
    g.function_start("loops", 0);
    // Zero is never unequal to zero, so this jump is not taken at run time. It still gives the
    // function a backward branch, and with it a loop around the call as far as the generator can
    // tell.
    auto never = [&](const std::string& label) {
        g.branch_begin(branch(BinaryOpType::NotEqual, UnaryOpType::None, Operand::Zero, Operand::Zero), gprs(0));
        g.jump_to_label(label);
        g.branch_end();
    };
    for (const char* label : {"L_1", "L_2", "L_3", "L_4"}) g.place_label(label);
    g.call_by_lookup(count_vram);
    // The loops are closed in the opposite order to their labels, so they nest four deep with the
    // call innermost. Since no jump is taken, the call runs once.
    for (const char* label : {"L_4", "L_3", "L_2", "L_1"}) never(label);
    auto op = [&](BinaryOpType type, int rd, int rs, int rt, Operand b = Operand::Rt, std::uint16_t imm = 0) {
        InstructionContext in = gprs(rs, rt, imm);
        in.rd = rd;
        g.binary_op(BinaryOp{type, Operand::Rd, UnaryOpType::None, UnaryOpType::None, Operand::Rs, b}, in);
    };
    // do { r8 += 1; r9 += r8; r11 ^= r9; } while (r8 != r10), r12 += r8 in the delay slot.
    g.place_label("L_loop");
    g.comment("addiu");
    op(BinaryOpType::Add32, 8, 8, 0, Operand::ImmS16, 1);
    g.comment("addu");
    op(BinaryOpType::Add32, 9, 9, 8);
    g.comment("xor");
    op(BinaryOpType::Xor64, 11, 11, 9);
    g.comment("bne");
    g.branch_begin(branch(BinaryOpType::NotEqual, UnaryOpType::None, Operand::Rs, Operand::Rt), gprs(8, 10));
    g.comment("addu");
    // The delay slot is emitted twice, here for the taken branch and again behind the block for
    // the other way, so r12 grows once per pass, the last pass included.
    op(BinaryOpType::Add32, 12, 12, 8);
    g.jump_to_label("L_loop");
    g.branch_end();
    g.comment("addu");
    op(BinaryOpType::Add32, 12, 12, 8);
    g.function_return(mod, 0);
    g.function_end();
    finish();

    ctx.r[8] = 0;
    ctx.r[9] = 100;
    ctx.r[10] = 5;
    ctx.r[11] = 0x1234;
    // This start is 11 below 2^31. The five passes add 1 + 2 + 3 + 4 + 5 = 15, so the sum passes
    // 2^31 on the last one and ends as 0x80000004, which a GPR holds sign-extended.
    ctx.r[12] = 0x7FFFFFF5;
    std::int64_t r8 = 0, r9 = 100, r11 = 0x1234, r12 = 0x7FFFFFF5;
    // The same loop in plain C++, with each 32-bit sum cast back to a signed word as MIPS does.
    // The exclusive or works on all 64 bits and needs no cast.
    do {
        r8 = static_cast<std::int32_t>(r8 + 1);
        r9 = static_cast<std::int32_t>(static_cast<std::uint32_t>(r9 + r8));
        r11 ^= r9;
        r12 = static_cast<std::int32_t>(static_cast<std::uint32_t>(r12 + r8));
    } while (r8 != 5);
    run(0);
    EXPECT_EQ(trace, (Trace{"count"}));
    EXPECT_EQ(ctx.r[8], r8) << disassembly(out);
    EXPECT_EQ(ctx.r[9], r9);
    EXPECT_EQ(ctx.r[10], 5);
    EXPECT_EQ(ctx.r[11], r11);
    EXPECT_EQ(ctx.r[12], r12) << "past 2^31, and sign-extended when the loop ends";
}

// A function that calls itself keeps its registers in host registers
// across those calls. Nine registers are used often, so the hosts that calls
// elsewhere keep (S2-S4) hold some of them too. The callee changes s0 and
// never restores it, and the caller reads s0 after the call. Another exit,
// on entry or at the bottom of the recursion, sees the context and changes it.
TEST_F(LiveGeneratorTest, AFunctionCallingItselfSeesEveryChangeItsCallsMake) {
    inputs.syscall_helper = &observe_with;
    struct Case {
        const char* what;
        std::function<void(LiveGenerator&)> exit;
        bool observes;
        bool on_entry = false;  // else at the deepest call only
        bool hooked = false;
    };
    auto by_register = [](LiveGenerator& g) { g.call_by_register(25); };
    const Case cases[] = {
        {"only calls of itself", [](LiveGenerator&) {}, false},
        {"a call through a register", by_register, true},
        {"a call through a register on entry", by_register, true, true},
        {"a translated function", [&](LiveGenerator& g) { g.call_function(mod, 1); }, true},
        {"a syscall", [](LiveGenerator& g) { g.syscall(0x80001000); }, true},
        {"a rounding-mode write", [](LiveGenerator& g) { g.write_fpu_control(0); }, false},
        {"an entry and a return hook", [](LiveGenerator&) {}, false, false, true},
    };
    // rd = rs + rt (or + imm) as 32-bit MIPS adds.
    auto add = [](LiveGenerator& g, int rd, int rs, int rt, std::uint16_t imm = 0) {
        // A zero rt selects the immediate here, so this helper cannot add GPR 0. Calls that give a
        // register leave the immediate at 0.
        InstructionContext in = gprs(rs, rt, imm);
        in.rd = rd;
        const Operand b = rt == 0 ? Operand::ImmS16 : Operand::Rt;
        g.comment("");
        g.binary_op(BinaryOp{BinaryOpType::Add32, Operand::Rd, UnaryOpType::None, UnaryOpType::None, Operand::Rs, b},
                    in);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // inputs lasts across the cases, so the hook slots are set or cleared in each round and
        // not just for the case that wants them.
        if (c.hooked) {
            inputs.entry_hook_slots = {{0, 3}};
            inputs.return_hook_slots = {{0, 4}};
        } else {
            inputs.entry_hook_slots.clear();
            inputs.return_hook_slots.clear();
        }
        LiveGenerator& g = start(2);
        g.function_start("recurse", 0);
        if (c.on_entry) c.exit(g);
        // Repeating the same seven additions raises how often each register is used, which is what
        // makes keeping them in host registers worthwhile.
        for (int round = 0; round < 6; ++round) {
            add(g, 16, 16, 0, 1);   // s0 += 1
            add(g, 19, 19, 16);     // s3 += s0
            add(g, 20, 20, 0, 2);   // s4 += 2
            add(g, 21, 21, 4);      // s5 += a0
            add(g, 8, 8, 0, 3);     // t0 += 3
            add(g, 9, 9, 19);       // t1 += s3
            add(g, 22, 22, 9);      // s6 += t1
        }
        g.branch_begin(branch(BinaryOpType::Equal, UnaryOpType::None, Operand::Rs, Operand::Zero), gprs(4));
        // The exit sits at the bottom of the recursion, where the kept values of all the callers
        // are still outstanding. It has to see them in the context, and its changes have to reach
        // every caller on the way back.
        if (!c.on_entry) c.exit(g);
        add(g, 18, 18, 17);  // s2 += s1
        g.function_return(mod, 0);
        g.branch_end();
        add(g, 4, 4, 0, 0xFFFF);  // a0 -= 1
        g.call_function(mod, 0);
        // The callee has stepped s0 and not restored it. A caller that saved s0 around the call
        // would add its own older value here.
        add(g, 18, 18, 16);  // s2 += s0, as the callee left it
        add(g, 17, 17, 0, 1);
        add(g, 23, 23, 8);   // s7 += t0
        g.function_return(mod, 0);
        g.function_end();
        g.function_start("translated_observer", 1);  // the same as observe
        add(g, 18, 18, 16);
        add(g, 17, 17, 0, 1000);
        g.function_return(mod, 1);
        g.function_end();
        finish();

        std::int64_t r[32] = {};
        // Distinct starting values such as 112 for s0 and 119 for s1 make a mix-up of two
        // registers show in the results.
        for (int reg : {8, 9, 16, 17, 18, 19, 20, 21, 22, 23}) r[reg] = reg * 7;
        // With a0 at 6 the function is entered seven times, for a0 from 6 down to 0.
        r[4] = 6;
        r[25] = static_cast<std::int32_t>(observe_vram);
        for (int reg = 0; reg < 32; ++reg) ctx.r[reg] = r[reg];
        int calls = 0;
        // The model mirrors the emitted code statement by statement on an array of its own. It
        // uses plain 64-bit sums, which agree with 32-bit ones because these values stay far below
        // 2^31.
        std::function<void()> model = [&] {
            ++calls;
            auto observe_model = [&] {
                if (c.observes) {
                    r[18] += r[16];
                    r[17] += 1000;
                }
            };
            if (c.on_entry) observe_model();
            for (int round = 0; round < 6; ++round) {
                r[16] += 1;
                r[19] += r[16];
                r[20] += 2;
                r[21] += r[4];
                r[8] += 3;
                r[9] += r[19];
                r[22] += r[9];
            }
            if (r[4] == 0) {
                if (!c.on_entry) observe_model();
                r[18] += r[17];
                return;
            }
            r[4] -= 1;
            model();
            r[18] += r[16];
            r[17] += 1;
            r[23] += r[8];
        };
        model();
        run(0);
        // GPR 0 is left out. All the other registers are compared, so one that was changed by
        // accident is caught as well.
        for (int reg = 1; reg < 32; ++reg) {
            EXPECT_EQ(ctx.r[reg], r[reg]) << "GPR " << reg << disassembly(out);
        }
        if (c.hooked) {
            Trace hooks;
            for (int i = 0; i < calls; ++i) hooks.push_back("hook 3");
            // No call returns before the deepest one has been entered, so seven entry hooks come
            // first and seven return hooks follow.
            for (int i = 0; i < calls; ++i) hooks.push_back("hook 4");
            EXPECT_EQ(trace, hooks);
        } else {
            EXPECT_EQ(trace, Trace{});
        }
    }
}

// A function that calls only itself and opens and closes a frame: every
// copy, the outermost too, leaves sp as its own sums make it, also when sp
// arrives with upper bits that are no sign extension, when the frame's
// opening crosses 2^31, or when one way also moves sp elsewhere or returns
// without closing the frame.
TEST_F(LiveGeneratorTest, ARecursionsFramesLeaveSpAsItsSumsMake) {
    enum class Extra { None, MovesSp, ReturnsOpen };
    struct Case {
        const char* what;
        std::int64_t sp;
        Extra extra;
    };
    // A closed frame gives back sp as a sign-extended word, not the 64 bits that arrived:
    // 0x12345678803FF000 comes out as 0xFFFFFFFF803FF000. From 0x80000018 the outermost frame
    // opens at 0x80000000 and the next one at 0x7FFFFFE8, where the sign changes.
    const Case cases[] = {
        {"frames only", static_cast<std::int32_t>(0x803FF000), Extra::None},
        {"sp not sign-extended", 0x12345678803FF000, Extra::None},
        {"the opening crosses 2^31", 0x80000018, Extra::None},
        {"the bottom also moves sp", static_cast<std::int32_t>(0x803FF000), Extra::MovesSp},
        {"the bottom returns without closing", static_cast<std::int32_t>(0x803FF000), Extra::ReturnsOpen},
    };
    auto word = [](std::int64_t v) { return static_cast<std::int64_t>(static_cast<std::int32_t>(v)); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LiveGenerator& g = start(1);
        g.function_start("frames", 0);
        emit_add_imm(g, 29, 29, -24);
        emit_add(g, 16, 16, 29);  // s0 += sp
        emit_add(g, 18, 18, 29);
        g.branch_begin(branch(BinaryOpType::Equal, UnaryOpType::None, Operand::Rs, Operand::Zero), gprs(4));
        // The bottom frame then closes 8 bytes too high, and the offset passes on to every caller,
        // so the net effect of a call on sp cannot be taken as zero.
        if (c.extra == Extra::MovesSp) emit_add_imm(g, 29, 29, 8);
        emit_add(g, 19, 19, 29);
        // When this is left out, the callers get sp back 24 lower than they had it, and their
        // later reads of sp must show that.
        if (c.extra != Extra::ReturnsOpen) emit_add_imm(g, 29, 29, 24);
        g.function_return(mod, 0);
        g.branch_end();
        emit_add_imm(g, 4, 4, -1);
        g.call_function(mod, 0);
        // Reading sp between the call and the closing of the frame makes its value there visible
        // in s1, and not just its final value.
        emit_add(g, 17, 17, 29);  // s1 += sp, as the call left it
        emit_add(g, 20, 20, 29);
        emit_add_imm(g, 29, 29, 24);
        g.function_return(mod, 0);
        emit_add_imm(g, 29, 29, 24);  // the straight copy of the return's delay slot
        g.function_end();
        finish();

        std::int64_t r[32] = {};
        for (int reg : {16, 17, 18, 19, 20}) r[reg] = reg * 7;
        // Counting a0 down from 5 to 0 opens six frames, one inside the other.
        r[4] = 5;
        r[29] = c.sp;
        for (int reg = 0; reg < 32; ++reg) ctx.r[reg] = r[reg];
        // Each step is cut to a signed word at once, so the upper bits of sp are lost at the first
        // opening, just as in the emitted additions.
        std::function<void()> model = [&] {
            r[29] = word(r[29] - 24);
            r[16] = word(r[16] + r[29]);
            r[18] = word(r[18] + r[29]);
            if (r[4] == 0) {
                if (c.extra == Extra::MovesSp) r[29] = word(r[29] + 8);
                r[19] = word(r[19] + r[29]);
                if (c.extra != Extra::ReturnsOpen) r[29] = word(r[29] + 24);
                return;
            }
            r[4] = word(r[4] - 1);
            model();
            r[17] = word(r[17] + r[29]);
            r[20] = word(r[20] + r[29]);
            r[29] = word(r[29] + 24);
        };
        model();
        run(0);
        for (int reg = 1; reg < 32; ++reg) {
            EXPECT_EQ(ctx.r[reg], r[reg]) << "GPR " << reg << disassembly(out);
        }
    }
}

// A function that calls only itself, twice, and saves ra in its frame and
// loads it back before returning: ra, the frames and everything read from
// them come out as the instructions make them. ra arrives with upper bits
// that are no sign extension, so a load that did not happen shows in ra
// wherever something reads it. One way may also write over the saved ra
// (through sp or another register), read all of ra, or return without
// loading it.
TEST_F(LiveGeneratorTest, ARecursionsSavedRaComesBackAsItsLoadsMake) {
    enum class Extra { None, StoreOverSlot, StoreThroughAnother, ReadsRa, ReturnsUnloaded };
    const std::pair<const char*, Extra> cases[] = {
        {"saves and loads only", Extra::None},
        {"the bottom stores over the saved ra", Extra::StoreOverSlot},
        {"the bottom stores there through another register", Extra::StoreThroughAnother},
        {"ra is read between the calls", Extra::ReadsRa},
        {"the upper way returns without loading ra", Extra::ReturnsUnloaded},
    };
    constexpr std::int64_t sp = static_cast<std::int32_t>(0x803FF000);
    auto word = [](std::int64_t v) { return static_cast<std::int64_t>(static_cast<std::int32_t>(v)); };
    auto sw = [](LiveGenerator& g, int rt, int base, std::int16_t offset) {
        g.comment("");
        g.store_op(StoreOp{StoreOpType::StoreWord, Operand::Rt}, gprs(base, rt, static_cast<std::uint16_t>(offset)));
    };
    auto lw = [](LiveGenerator& g, int rt, int base, std::int16_t offset) {
        g.comment("");
        g.binary_op(BinaryOp{BinaryOpType::LoadWord, Operand::Rt, UnaryOpType::None, UnaryOpType::None, Operand::Rs,
                             Operand::ImmS16},
                    gprs(base, rt, static_cast<std::uint16_t>(offset)));
    };
    // A jump on a single register against zero, used for both the split into upper and bottom ways
    // and the test of t1.
    auto when = [](LiveGenerator& g, BinaryOpType comparison, int reg, const std::string& label) {
        g.branch_begin(branch(comparison, UnaryOpType::None, Operand::Rs, Operand::Zero), gprs(reg));
        g.jump_to_label(label);
        g.branch_end();
    };
    for (const auto& [what, extra] : cases) {
        SCOPED_TRACE(what);
        LiveGenerator& g = start(1);
        g.function_start("saves_ra", 0);
        // The frame holds 24 bytes, with s0 saved at sp + 16 and ra at sp + 20. Both ways back
        // load ra from there, except where a case leaves that out.
        emit_add_imm(g, 29, 29, -24);
        sw(g, 31, 29, 20);
        sw(g, 16, 29, 16);
        when(g, BinaryOpType::NotEqual, 4, "upper");
        // The bottom: the first one to get here (t1 set) writes t0 where ra is saved.
        when(g, BinaryOpType::Equal, 9, "done");
        if (extra == Extra::StoreOverSlot) sw(g, 8, 29, 20);
        // a1 was set beforehand to the address where the deepest frame keeps ra. The store hits
        // the same word as the case above without naming sp, so the base register alone does not
        // show the overlap.
        if (extra == Extra::StoreThroughAnother) sw(g, 8, 5, 0);
        // Clearing t1 limits the store to the first arrival at the bottom. Later arrivals skip it
        // and bring back the ra they saved.
        emit_add(g, 9, 0, 0);
        g.place_label("done");
        lw(g, 31, 29, 20);
        emit_add_imm(g, 29, 29, 24);
        g.function_return(mod, 0);
        emit_add_imm(g, 29, 29, 24);
        g.place_label("upper");
        emit_add_imm(g, 4, 4, -1);
        // a0 is not restored by the callee. It is 0 once the first call comes back, so the
        // decrement is not repeated and the second call goes straight to the bottom.
        g.call_function(mod, 0);
        if (extra == Extra::ReadsRa) {
            g.comment("");  // or s1, ra, zero: all 64 bits
            // The 64-bit move shows the upper half of ra. After a load it is the sign of the saved
            // word, whereas the incoming ra has 0x12345678 there.
            g.binary_op(BinaryOp{BinaryOpType::Or64, Operand::Rd, UnaryOpType::None, UnaryOpType::None, Operand::Rs,
                                 Operand::Zero},
                        [] { InstructionContext in = gprs(31); in.rd = 17; return in; }());
        }
        g.call_function(mod, 0);
        lw(g, 16, 29, 16);
        if (extra != Extra::ReturnsUnloaded) lw(g, 31, 29, 20);
        emit_add_imm(g, 29, 29, 24);
        g.function_return(mod, 0);
        emit_add_imm(g, 29, 29, 24);
        g.function_end();
        finish();

        std::int64_t r[32] = {};
        r[4] = 2;
        // a0 = 2 leads to three nested frames, so the deepest has its sp 72 below the start and
        // its ra at 0x803FF000 - 72 + 20 = 0x803FEFCC.
        r[5] = word(sp - 3 * 24 + 20);  // where the bottom frame saves ra
        r[8] = 0x5EED;
        r[9] = extra == Extra::StoreOverSlot || extra == Extra::StoreThroughAnother;
        r[16] = 0x1600;
        r[17] = 0x1700;
        r[29] = sp;
        // Saving keeps the low word, 0x80001234, and loading extends its sign to
        // 0xFFFFFFFF80001234. An ra that was never loaded back still has the upper half given
        // here.
        r[31] = 0x1234567880001234;
        for (int reg = 0; reg < 32; ++reg) ctx.r[reg] = r[reg];
        std::map<std::int64_t, std::int64_t> memory;  // words by address
        std::function<void()> model = [&] {
            r[29] = word(r[29] - 24);
            // The saved words are modelled by address, so a store through a1 lands on the same
            // entry as the one made through sp when the two addresses agree.
            memory[r[29] + 20] = word(r[31]);
            memory[r[29] + 16] = word(r[16]);
            if (r[4] == 0) {
                if (r[9] != 0) {
                    if (extra == Extra::StoreOverSlot) memory[r[29] + 20] = word(r[8]);
                    if (extra == Extra::StoreThroughAnother) memory[r[5]] = word(r[8]);
                    r[9] = 0;
                }
                r[31] = memory[r[29] + 20];
                r[29] = word(r[29] + 24);
                return;
            }
            r[4] = word(r[4] - 1);
            model();
            if (extra == Extra::ReadsRa) r[17] = r[31];
            model();
            r[16] = memory[r[29] + 16];
            if (extra != Extra::ReturnsUnloaded) r[31] = memory[r[29] + 20];
            r[29] = word(r[29] + 24);
        };
        model();
        run(0);
        for (int reg = 1; reg < 32; ++reg) {
            EXPECT_EQ(ctx.r[reg], r[reg]) << "GPR " << reg << disassembly(out);
        }
        // Registers alone would not reveal a save that was skipped, so each word the model stored
        // is compared with RDRAM too.
        for (const auto& [address, value] : memory) {
            EXPECT_EQ(mips::lw(rdram, address), value) << std::hex << address;
        }
    }
}

// A branch on a compare's result that the function overwrites on every way
// on, calls of itself included, compares by itself; where the function's
// entry reads that register the result must still reach the call.
TEST_F(LiveGeneratorTest, ACompareResultACallOfItselfReadsIsKept) {
    auto add = [](LiveGenerator& g, int rd, int rs, int rt, std::uint16_t imm = 0) {
        InstructionContext in = gprs(rs, rt, imm);
        in.rd = rd;
        const Operand b = rt == 0 ? Operand::ImmS16 : Operand::Rt;
        g.comment("");
        g.binary_op(BinaryOp{BinaryOpType::Add32, Operand::Rd, UnaryOpType::None, UnaryOpType::None, Operand::Rs, b},
                    in);
    };
    // A 64-bit or of GPR 0 with the immediate loads a constant and does not depend on the old
    // value of the target, so it ends the life of whatever v0 held.
    auto set = [](LiveGenerator& g, int rt, std::uint16_t value) {
        g.comment("");
        g.binary_op(BinaryOp{BinaryOpType::Or64, Operand::Rt, UnaryOpType::None, UnaryOpType::None, Operand::Rs,
                             Operand::ImmU16},
                    gprs(0, rt, value));
    };
    enum class Reader { Entry, None, EntryHook };
    for (Reader reader : {Reader::Entry, Reader::None, Reader::EntryHook}) {
        const bool entry_reads = reader == Reader::Entry;
        SCOPED_TRACE(static_cast<int>(reader));
        // The hook case comes last in the loop, so the slots and the runner set here do not reach
        // the cases without a hook.
        if (reader == Reader::EntryHook) {
            inputs.entry_hook_slots = {{0, 1}};
            inputs.hook_runner = &note_v0;
        }
        LiveGenerator& g = start(1);
        g.function_start("count_down", 0);
        // This is the one read of v0 in the function's own code. It makes the callee depend on the
        // comparison's result that its caller left in v0.
        if (entry_reads) add(g, 9, 9, 2);  // t1 += v0
        InstructionContext compare = gprs(0, 4);
        compare.rd = 2;
        g.comment("");
        g.binary_op(BinaryOp{BinaryOpType::Less, Operand::Rd, UnaryOpType::ToU64, UnaryOpType::ToU64, Operand::Rs,
                             Operand::Rt},
                    compare);  // v0 = a0 != 0
        g.comment("");
        // v0 is compared with GPR 0, so the leaf is reached when a0 is zero.
        g.branch_begin(branch(BinaryOpType::Equal, UnaryOpType::None, Operand::Rs, Operand::Rt), gprs(2, 0));
        add(g, 10, 10, 0, 1);  // t2 += 1 in the delay slot
        g.jump_to_label("L_leaf");
        g.branch_end();
        // The delay slot again, for the way that does not branch. With it t2 counts each entry
        // once whichever way is taken, which gives 5.
        add(g, 10, 10, 0, 1);
        add(g, 4, 4, 0, 0xFFFF);
        // Nothing writes v0 between the comparison and this call, so it enters the callee as 1.
        // The function may drop the value only if no entry code or entry hook reads it.
        g.call_function(mod, 0);
        set(g, 2, 5);
        g.function_return(mod, 0);
        g.place_label("L_leaf");
        set(g, 2, 3);
        g.function_return(mod, 0);
        g.function_end();
        finish();

        ctx.r[2] = 1000;
        ctx.r[4] = 4;
        ctx.r[9] = ctx.r[10] = 0;
        run(0);
        EXPECT_EQ(ctx.r[2], 5);
        EXPECT_EQ(ctx.r[4], 0);
        // The outermost entry adds the 1000 it was given, and the four calls below it add 1 each.
        EXPECT_EQ(ctx.r[9], entry_reads ? 1000 + 4 : 0) << disassembly(out);
        EXPECT_EQ(ctx.r[10], 5);
        if (reader == Reader::EntryHook) {
            // An entry hook reads the context, so it counts as a reader even though the function's
            // own code overwrites v0 without looking at it.
            EXPECT_EQ(trace, (Trace{"v0=1000", "v0=1", "v0=1", "v0=1", "v0=1"}));
        }
    }
}

// A branch on the result of a set-on-less-than may jump on the flags of that
// comparison, but only while nothing between changed the flags or the result
// and no label lets other code in.
TEST_F(LiveGeneratorTest, ABranchOnAComparisonsResultSeesWhatLiesBetween) {
    auto op = [](LiveGenerator& g, BinaryOpType type, int rd, int rs, int rt, Operand b = Operand::Rt,
                 std::uint16_t imm = 0) {
        InstructionContext in = gprs(rs, rt, imm);
        in.rd = rd;
        g.comment("");
        g.binary_op(BinaryOp{type, Operand::Rd, UnaryOpType::None, UnaryOpType::None, Operand::Rs, b}, in);
    };
    // t0 = (a0 < a1); what lies between; if (t0 != 0) v0 = 1. t0 is used
    // often enough to live in a host register.
    struct Case {
        const char* what;
        // What is emitted between the comparison and the branch. The label is given for the case
        // that places one, and the model next to it applies the same effect to the array.
        std::function<void(LiveGenerator&, const std::string& label)> between;
        std::function<void(std::int64_t* r)> model;
        bool loops = false;  // t0 = t2, then back to the label while --t3 > 0
    };
    const Case cases[] = {
        {"nothing", [](LiveGenerator&, const std::string&) {}, [](std::int64_t*) {}},
        {"a move to another register",
         [&](LiveGenerator& g, const std::string&) { op(g, BinaryOpType::Or64, 9, 10, 0, Operand::Zero); },
         [](std::int64_t* r) { r[9] = r[10]; }},
        {"a store",
         [&](LiveGenerator& g, const std::string&) {
             // The store reads the result from its register, so the result must exist as a value
             // and not just as flags.
             g.comment("");
             g.store_op(StoreOp{StoreOpType::StoreWord, Operand::Rt}, gprs(29, 8, 0));
         },
         [](std::int64_t*) {}},
        {"a zero made with an xor",
         [&](LiveGenerator& g, const std::string&) { op(g, BinaryOpType::Or64, 9, 0, 0, Operand::Zero); },
         [](std::int64_t* r) { r[9] = 0; }},
        {"an add that sets the flags",
         [&](LiveGenerator& g, const std::string&) { op(g, BinaryOpType::Add32, 9, 9, 0, Operand::ImmS16, 0xFFFF); },
         [](std::int64_t* r) { r[9] -= 1; }},
        {"a move over the result",
         [&](LiveGenerator& g, const std::string&) { op(g, BinaryOpType::Or64, 8, 10, 0, Operand::Zero); },
         [](std::int64_t* r) { r[8] = r[10]; }},
        // Jumped back to with the flags of another comparison.
        {"a loop's label", [](LiveGenerator& g, const std::string& label) { g.place_label(label); },
         [](std::int64_t*) {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LiveGenerator& g = start(1);
        g.function_start("compare", 0);
        // Both comparisons go into one function, one after the other. Equal operands tell them
        // apart: for 2 and 2 the first result is 0 and the second 1.
        for (BinaryOpType type : {BinaryOpType::Less, BinaryOpType::LessEq}) {
            g.comment("");
            g.binary_op(BinaryOp{type, Operand::Rd, UnaryOpType::ToS64, UnaryOpType::ToS64, Operand::Rs, Operand::Rt},
                        [] {
                            InstructionContext in = gprs(4, 5);
                            in.rd = 8;
                            return in;
                        }());
            // Labels belong to the whole function and a second placing keeps the first, so the two
            // halves need different names.
            c.between(g, type == BinaryOpType::Less ? "L_1" : "L_2");
            g.comment("");
            g.branch_begin(branch(BinaryOpType::NotEqual, UnaryOpType::None, Operand::Rs, Operand::Zero), gprs(8));
            op(g, BinaryOpType::Add32, 2, 2, 0, Operand::ImmS16, 1);
            g.branch_end();
            // Adding t0 after the branch checks its value as well as the jump, in case the branch
            // took its decision from the flags alone.
            op(g, BinaryOpType::Add32, 3, 3, 8);
            if (c.loops) {
                // When the label is reached from below, t0 comes from t2 and the flags come from
                // the countdown of t3. The branch behind the label must then test t0 itself.
                op(g, BinaryOpType::Or64, 8, 10, 0, Operand::Zero);
                op(g, BinaryOpType::Add32, 11, 11, 0, Operand::ImmS16, 0xFFFF);
                g.comment("");
                g.branch_begin(branch(BinaryOpType::Greater, UnaryOpType::ToS64, Operand::Rs, Operand::Zero), gprs(11));
                g.jump_to_label(type == BinaryOpType::Less ? "L_1" : "L_2");
                g.branch_end();
            }
        }
        // t1 is used often enough to live in a host register too.
        for (int i = 0; i < 4; ++i) op(g, BinaryOpType::Add32, 3, 3, 9);
        g.function_return(mod, 0);
        g.function_end();
        finish();
        // The columns are a0, a1, t2 and t3. In the loop case 2, 1, 1, 2 the first result is 0,
        // the jump back brings t0 = 1 from t2, and v0 is counted up once. The flags of the first
        // comparison would have missed it.
        for (auto [a, b, other, jump] : {std::array<std::int64_t, 4>{1, 2, 0, 0}, {2, 1, 0, 0}, {2, 2, 0, 0},
                                         {1, 2, 0, 1}, {2, 1, 1, 2}, {-5, 3, 0, 0}, {3, -5, 1, 3}}) {
            std::int64_t r[32] = {};
            r[4] = a;
            r[5] = b;
            r[9] = 100;
            r[10] = other;
            r[11] = jump;
            r[29] = static_cast<std::int32_t>(0x80100000);
            for (int reg = 0; reg < 32; ++reg) ctx.r[reg] = r[reg];
            for (int pass = 0; pass < 2; ++pass) {
                r[8] = pass == 0 ? r[4] < r[5] : r[4] <= r[5];
                do {
                    c.model(r);
                    r[2] += r[8] != 0;
                    r[3] += r[8];
                    // Cases without a label run the body once, as the emitted code then has no
                    // jump back.
                    if (!c.loops) break;
                    r[8] = r[10];
                } while (--r[11] > 0);
            }
            for (int i = 0; i < 4; ++i) r[3] += r[9];
            run(0);
            // These are the registers that the cases write. The others are inputs, and the emitted
            // code leaves them as they were.
            for (int reg : {2, 3, 8, 9, 11}) {
                EXPECT_EQ(ctx.r[reg], r[reg]) << "GPR " << reg << " for " << a << ", " << b << ", " << other << ", "
                                              << jump << disassembly(out);
            }
        }
    }
}

// The indexes fix which function a call reaches, independent of where its code lies. Function 2
// calls 1, and after the return it has to go on in its own code, hence the second "c".
TEST_F(LiveGeneratorTest, DirectCallsReachTheirEntriesInIndexOrder) {
    LiveGenerator& g = start(4);
    const std::uint32_t marks[] = {mark_a, mark_b, mark_c};
    // 0 calls 2 (forwards), 2 calls 1 (backwards); 3 is never translated.
    g.function_start("f0", 0);
    g.call_by_lookup(marks[0]);
    // Function 2 has no code yet when this call is emitted, so its address has to be filled in
    // once the function has been placed.
    g.call_function(mod, 2);
    g.function_return(mod, 0);
    g.function_end();
    g.function_start("f1", 1);
    g.call_by_lookup(marks[1]);
    g.function_return(mod, 1);
    g.function_end();
    g.function_start("f2", 2);
    g.call_by_lookup(marks[2]);
    g.call_function(mod, 1);
    g.call_by_lookup(marks[2]);
    g.function_return(mod, 2);
    g.function_end();
    finish();
    ASSERT_EQ(out.entry_points.size(), 4u);
    // An index that was never started has no entry point. The translation is still complete,
    // because nothing calls it.
    EXPECT_EQ(out.entry_points[3], nullptr);
    run(0);
    EXPECT_EQ(trace, (Trace{"a", "c", "b", "c"})) << disassembly(out);
    run(1);
    EXPECT_EQ(trace, (Trace{"b"}));
    run(2);
    EXPECT_EQ(trace, (Trace{"c", "b", "c"}));
}

// Linux lists the process's mappings in /proc/self/maps, one per line, as a range and its
// permissions. The view that holds the code's own address is the one that matters here, whatever
// other views of the same memory allow.
bool writable_through_execute_view(const void* code) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    const auto address = reinterpret_cast<std::uintptr_t>(code);
    while (std::getline(maps, line)) {
        std::uintptr_t begin = 0, end = 0;
        char perms[5] = {};
        // The end of a range is exclusive. The second permission character is 'w' for a writable
        // mapping and '-' otherwise.
        if (std::sscanf(line.c_str(), "%lx-%lx %4s", &begin, &end, perms) == 3 && address >= begin && address < end) {
            return perms[1] == 'w';
        }
    }
    ADD_FAILURE() << "the code block is in no mapping";
    // The failure is already recorded. Returning true makes the caller's expectation fail too and
    // never passes the unknown case off as read-only.
    return true;
}

TEST_F(LiveGeneratorTest, ImportAndReferenceCallsArePatchedAtEverySite) {
    LiveGenerator& g = start(1);
    g.function_start("linked", 0);
    // Import 3 is called from three places with other calls between them, so patching just the
    // first site would leave the trace wrong.
    g.call_reference_symbol(mod, SectionImport, 3, 0);
    g.call_reference_symbol(mod, 2, 0, 0x40);
    g.call_reference_symbol(mod, SectionImport, 3, 0);
    g.call_reference_symbol(mod, 5, 0, 0x80);
    g.call_reference_symbol(mod, SectionImport, 3, 0);
    g.function_return(mod, 0);
    g.function_end();
    finish();

    EXPECT_EQ(out.import_patch_sites.count(3), 3u);
    // Imports are kept apart from reference symbols. The two reference calls are numbered in the
    // order they were emitted and keep their section and offset, which lets a linker find their
    // targets.
    ASSERT_EQ(out.num_reference_symbol_jumps(), 2u);
    EXPECT_EQ(out.get_reference_symbol(0), (std::pair<std::uint16_t, std::uint32_t>{2, 0x40}));
    EXPECT_EQ(out.get_reference_symbol(1), (std::pair<std::uint16_t, std::uint32_t>{5, 0x80}));
    out.populate_import_symbol_jumps(3, &mark<'x'>);  // rewritten below: the last write wins
    // The bindings are made after finish, on code that is already in place, and each of the three
    // sites has to take the new target.
    out.populate_import_symbol_jumps(3, &mark<'i'>);
    out.populate_import_symbol_jumps(4, &mark<'?'>);  // never called: nothing to patch
    out.set_reference_symbol_jump(0, &mark<'a'>);
    out.set_reference_symbol_jump(1, &mark<'b'>);
    run(0);
    EXPECT_EQ(trace, (Trace{"i", "a", "i", "b", "i"})) << disassembly(out);
    // Checked after the patching, so the code's executable mapping must not have been left
    // writable by it.
    EXPECT_FALSE(writable_through_execute_view(out.code_block));
}

// Unlike a generated function this takes a third argument, the value bound into the thunk, and
// records it together with the usual checks of pointers and stack.
[[gnu::noinline]] void thunk_handler(std::uint8_t* rdram, RegisterContext* ctx, std::uint64_t value) {
    trace.push_back(seen(("handler " + std::to_string(value)).c_str(), rdram, ctx));
}

// A thunk can be called with the two arguments of a generated function and adds the bound value as
// the third. That lets a handler which needs a value be used wherever a plain function pointer is
// expected.
TEST_F(LiveGeneratorTest, BoundThunkPassesItsValueAndReturnsToItsCaller) {
    BoundThunk thunk = make_bound_thunk(&thunk_handler, 7);
    ASSERT_NE(thunk.entry, nullptr);
    // The value fills all 64 bits, so a thunk that passed on just the low word would not give the
    // decimal number expected below.
    BoundThunk big = make_bound_thunk(&thunk_handler, 0xFEDCBA9876543210ull);
    // Called from generated code too, where the stack is as translated code keeps it.
    LiveGenerator& g = start(1);
    g.function_start("calls_thunk", 0);
    g.call_reference_symbol(mod, SectionImport, 0, 0);
    // The mark after the thunk shows that control came back into the generated function, and its
    // stack check shows that the stack pointer came back too.
    g.call_by_lookup(mark_a);
    g.function_return(mod, 0);
    g.function_end();
    finish();
    out.populate_import_symbol_jumps(0, thunk.entry);

    trace.clear();
    call(thunk.entry);
    call(big.entry);
    EXPECT_EQ(trace, (Trace{"handler 7", "handler 18364758544493064720"}));
    run(0);
    EXPECT_EQ(trace, (Trace{"handler 7", "a"})) << disassembly(out);
    // The thunks are freed after the last run, because the generated code still jumps to
    // thunk.entry until then.
    free_bound_thunk(thunk);
    free_bound_thunk(big);
    // Freeing clears both pointers in the caller's own object, so a stale entry is not left behind
    // to be called.
    EXPECT_EQ(thunk.code, nullptr);
    EXPECT_EQ(thunk.entry, nullptr);
}

}  // namespace
}  // namespace N64Vantor
