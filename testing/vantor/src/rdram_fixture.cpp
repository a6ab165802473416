/*
 * Gives each test its own memory and register context, and carries arguments and results between
 * C++ and translated code. A test plants data through the accessors, sets arguments, uses call to
 * run the function, then reads registers or memory back. The accessors and the called function
 * share `rdram` and `ctx`, and nothing resets these between calls within one test. The call goes
 * through an assembly routine that detects host registers the function failed to preserve.
 */
#include "aesk_testing/vantor/rdram_fixture.h"

#include <unistd.h>

#include <bit>
#include <cstdio>
#include <cstring>

#include "halden/rdram.h"
#include "halden/reported_once.h"
#include "halden/sections.h"

// Calls function(rdram, ctx) with the host's callee-saved registers set to
// a pattern, and returns the mask of those that did not come back: the
// generated code must keep them as any host function does.
extern "C" std::uint64_t call_checking_saved_registers(GeneratedFunction* function, std::uint8_t* rdram,
                                                       RegisterContext* ctx);
// The first three moves shift the arguments: the function goes to rax before rdi is overwritten,
// then rdram and ctx become its two arguments. At entry rsp is 8 off a multiple of 16 and six
// pushes leave it so; the extra 8 bytes align it for the call as the System V ABI requires. Each
// register gets a different pattern, so swapped registers are noticed too. A mismatch sets one
// bit: rbp and r13 changed give 2 + 8 = 10. The pops restore the caller's values even then,
// provided the function brought rsp back.
__asm__(".text\n"
        ".globl call_checking_saved_registers\n"
        ".type call_checking_saved_registers, @function\n"
        "call_checking_saved_registers:\n"
        ".cfi_startproc\n"
        "push %rbx\n.cfi_adjust_cfa_offset 8\n.cfi_rel_offset %rbx, 0\n"
        "push %rbp\n.cfi_adjust_cfa_offset 8\n.cfi_rel_offset %rbp, 0\n"
        "push %r12\n.cfi_adjust_cfa_offset 8\n.cfi_rel_offset %r12, 0\n"
        "push %r13\n.cfi_adjust_cfa_offset 8\n.cfi_rel_offset %r13, 0\n"
        "push %r14\n.cfi_adjust_cfa_offset 8\n.cfi_rel_offset %r14, 0\n"
        "push %r15\n.cfi_adjust_cfa_offset 8\n.cfi_rel_offset %r15, 0\n"
        "sub $8, %rsp\n.cfi_adjust_cfa_offset 8\n"
        "mov %rdi, %rax\nmov %rsi, %rdi\nmov %rdx, %rsi\n"
        "movabs $0x5A5A00005A5A0001, %rbx\nmovabs $0x5A5A00005A5A0002, %rbp\n"
        "movabs $0x5A5A00005A5A0003, %r12\nmovabs $0x5A5A00005A5A0004, %r13\n"
        "movabs $0x5A5A00005A5A0005, %r14\nmovabs $0x5A5A00005A5A0006, %r15\n"
        "call *%rax\n"
        "xor %eax, %eax\n"
        "movabs $0x5A5A00005A5A0001, %rcx\ncmp %rcx, %rbx\nsetne %dl\nmovzbl %dl, %edx\nor %rdx, %rax\n"
        "movabs $0x5A5A00005A5A0002, %rcx\ncmp %rcx, %rbp\nsetne %dl\nmovzbl %dl, %edx\nshl $1, %edx\nor %rdx, %rax\n"
        "movabs $0x5A5A00005A5A0003, %rcx\ncmp %rcx, %r12\nsetne %dl\nmovzbl %dl, %edx\nshl $2, %edx\nor %rdx, %rax\n"
        "movabs $0x5A5A00005A5A0004, %rcx\ncmp %rcx, %r13\nsetne %dl\nmovzbl %dl, %edx\nshl $3, %edx\nor %rdx, %rax\n"
        "movabs $0x5A5A00005A5A0005, %rcx\ncmp %rcx, %r14\nsetne %dl\nmovzbl %dl, %edx\nshl $4, %edx\nor %rdx, %rax\n"
        "movabs $0x5A5A00005A5A0006, %rcx\ncmp %rcx, %r15\nsetne %dl\nmovzbl %dl, %edx\nshl $5, %edx\nor %rdx, %rax\n"
        "add $8, %rsp\n.cfi_adjust_cfa_offset -8\n"
        "pop %r15\n.cfi_adjust_cfa_offset -8\n.cfi_restore %r15\n"
        "pop %r14\n.cfi_adjust_cfa_offset -8\n.cfi_restore %r14\n"
        "pop %r13\n.cfi_adjust_cfa_offset -8\n.cfi_restore %r13\n"
        "pop %r12\n.cfi_adjust_cfa_offset -8\n.cfi_restore %r12\n"
        "pop %rbp\n.cfi_adjust_cfa_offset -8\n.cfi_restore %rbp\n"
        "pop %rbx\n.cfi_adjust_cfa_offset -8\n.cfi_restore %rbx\n"
        "ret\n"
        ".cfi_endproc\n"
        ".size call_checking_saved_registers, .-call_checking_saved_registers\n");

namespace vantor::testing {

using mips::addr;

// Flushing first sends text already buffered to the old output. Nothing restores the descriptor,
// so the change lasts for the rest of the process, which suits the child process of a death test.
void send_stdout_to_stderr() {
    std::fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
}

void RdramTest::SetUp() {
    // Each test is a run of its own: what an earlier one said once is said again.
    forget_reported();
    rdram = reserve_rdram();
    // A failure returns from here; GoogleTest then skips the test body but still runs TearDown.
    ASSERT_NE(rdram, nullptr) << "RDRAM reservation failed";
    init_context(&ctx);
    // Set after init_context so that the test's stack top is the value that stands.
    ctx.r[mips::sp] = addr(default_stack_top);
}

void RdramTest::TearDown() {
    release_rdram(rdram);
    rdram = nullptr;
    // What the test bound at game addresses is gone with its run; the next
    // test finds only what it binds itself.
    reset_section_tables();
}

// This and the accessors below go through the mips helpers and not through `rdram` directly,
// because the bytes of a word lie in a different order in host memory than the game sees.
std::uint32_t RdramTest::read_u32(std::uint32_t address) const { return mips::load_u32(rdram, addr(address)); }
void RdramTest::write_u32(std::uint32_t address, std::uint32_t value) { mips::store_u32(rdram, addr(address), value); }

// Words go to consecutive addresses: two words at 0x80001000 land there and at 0x80001004.
void RdramTest::write_words(std::uint32_t address, std::initializer_list<std::uint32_t> words) {
    for (std::uint32_t w : words) {
        write_u32(address, w);
        address += 4;
    }
}

std::uint16_t RdramTest::read_u16(std::uint32_t address) const { return mips::load_u16(rdram, addr(address)); }
void RdramTest::write_u16(std::uint32_t address, std::uint16_t value) { mips::sh(rdram, addr(address), value); }
std::uint8_t RdramTest::read_u8(std::uint32_t address) const { return static_cast<std::uint8_t>(mips::lbu(rdram, addr(address))); }
void RdramTest::write_u8(std::uint32_t address, std::uint8_t value) { mips::sb(rdram, addr(address), value); }

float RdramTest::read_float(std::uint32_t address) const { return std::bit_cast<float>(read_u32(address)); }
// The bits are stored, not a converted number: 1.0f is written as 0x3F800000.
void RdramTest::write_float(std::uint32_t address, float value) { write_u32(address, std::bit_cast<std::uint32_t>(value)); }

double RdramTest::read_double(std::uint32_t address) const {
    return std::bit_cast<double>(mips::load_u64(rdram, addr(address)));
}

void RdramTest::write_double(std::uint32_t address, double value) {
    mips::store_u64(rdram, addr(address), std::bit_cast<std::uint64_t>(value));
}

void RdramTest::write_bytes(std::uint32_t address, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // Copying byte by byte puts each one at its game address, whatever the alignment or size; a
    // plain memcpy would leave them in host order within each word.
    for (std::size_t i = 0; i < size; ++i) {
        write_u8(address + static_cast<std::uint32_t>(i), bytes[i]);
    }
}

void RdramTest::write_bytes(std::uint32_t address, const std::vector<std::uint8_t>& bytes) {
    write_bytes(address, bytes.data(), bytes.size());
}

std::vector<std::uint8_t> RdramTest::read_bytes(std::uint32_t address, std::size_t size) const {
    std::vector<std::uint8_t> out(size);
    for (std::size_t i = 0; i < size; ++i) {
        out[i] = read_u8(address + static_cast<std::uint32_t>(i));
    }
    return out;
}

void RdramTest::write_cstring(std::uint32_t address, const std::string& text) {
    // The extra byte is the terminator that c_str() guarantees, so `abc` writes four bytes.
    write_bytes(address, text.c_str(), text.size() + 1);
}

// There must be a zero byte at or after the address, as no length limit stops the loop. A text
// with a zero inside is written whole by write_cstring but comes back here only up to that zero.
std::string RdramTest::read_cstring(std::uint32_t address) const {
    std::string out;
    for (std::uint8_t c; (c = read_u8(address)) != 0; ++address) {
        out.push_back(static_cast<char>(c));
    }
    return out;
}

// With five arguments, the first four go to a0 to a3 and the fifth to stack index 0. Stack slots
// are placed from the current sp, so a test that moves sp must do so before this call. Registers
// not named by the list keep their old values.
void RdramTest::set_args(std::initializer_list<std::uint32_t> args) {
    int reg = mips::a0;
    std::size_t stack_index = 0;
    for (std::uint32_t value : args) {
        if (reg <= mips::a3) {
            // MIPS keeps 32-bit values sign-extended in its 64-bit registers: 0x80001000 becomes
            // 0xFFFFFFFF80001000.
            ctx.r[reg++] = mips::sx32(value);
        } else {
            set_stack_arg(stack_index++, value);
        }
    }
}

void RdramTest::set_stack_arg(std::size_t index, std::uint32_t value) {
    // The 16 bytes skipped are the area the o32 calling convention reserves for a0 to a3. With the
    // default stack top, index 0 is at 0x807FF010 and index 2 at 0x807FF018.
    write_u32(static_cast<std::uint32_t>(ctx.r[mips::sp]) + 16 + 4 * static_cast<std::uint32_t>(index), value);
}

void RdramTest::call(GeneratedFunction* function) {
    // EXPECT and not ASSERT, so the test goes on to its own checks of the results after a
    // mismatch.
    EXPECT_EQ(call_checking_saved_registers(function, rdram, &ctx), 0u)
        << "the host's callee-saved registers (bit 0 rbx, 1 rbp, 2 r12 ... 5 r15) did not come back";
}

}  // namespace vantor::testing
