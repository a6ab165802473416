#include "aesk_testing/vantor/rdram_fixture.h"

#include <unistd.h>

#include <bit>
#include <cstdio>
#include <cstring>

#include "halden/rdram.h"

namespace vantor::testing {

using mips::addr;

void send_stdout_to_stderr() {
    std::fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
}

void RdramTest::SetUp() {
    rdram = reserve_rdram();
    ASSERT_NE(rdram, nullptr) << "RDRAM reservation failed";
    init_context(&ctx);
    ctx.r[mips::sp] = addr(default_stack_top);
}

void RdramTest::TearDown() {
    release_rdram(rdram);
    rdram = nullptr;
}

std::uint32_t RdramTest::read_u32(std::uint32_t address) const { return mips::load_u32(rdram, addr(address)); }
void RdramTest::write_u32(std::uint32_t address, std::uint32_t value) { mips::store_u32(rdram, addr(address), value); }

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
void RdramTest::write_float(std::uint32_t address, float value) { write_u32(address, std::bit_cast<std::uint32_t>(value)); }

double RdramTest::read_double(std::uint32_t address) const {
    return std::bit_cast<double>(mips::load_u64(rdram, addr(address)));
}

void RdramTest::write_double(std::uint32_t address, double value) {
    mips::store_u64(rdram, addr(address), std::bit_cast<std::uint64_t>(value));
}

void RdramTest::write_bytes(std::uint32_t address, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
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
    write_bytes(address, text.c_str(), text.size() + 1);
}

std::string RdramTest::read_cstring(std::uint32_t address) const {
    std::string out;
    for (std::uint8_t c; (c = read_u8(address)) != 0; ++address) {
        out.push_back(static_cast<char>(c));
    }
    return out;
}

void RdramTest::set_args(std::initializer_list<std::uint32_t> args) {
    int reg = mips::a0;
    std::size_t stack_index = 0;
    for (std::uint32_t value : args) {
        if (reg <= mips::a3) {
            ctx.r[reg++] = mips::sx32(value);
        } else {
            set_stack_arg(stack_index++, value);
        }
    }
}

void RdramTest::set_stack_arg(std::size_t index, std::uint32_t value) {
    write_u32(static_cast<std::uint32_t>(ctx.r[mips::sp]) + 16 + 4 * static_cast<std::uint32_t>(index), value);
}

void RdramTest::call(GeneratedFunction* function) {
    function(rdram, &ctx);
}

}  // namespace vantor::testing
