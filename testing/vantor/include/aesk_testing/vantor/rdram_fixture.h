#pragma once
// A GoogleTest fixture for tests of translated code: fresh zeroed RDRAM, a
// fresh register context with a stack, and accessors that read and write RDRAM
// as the game sees it (big-endian bytes through the word swizzle).
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "halden/context.h"
#include "halden/translated.h"

namespace vantor::testing {

// Fatal paths of translated code print to standard output; death tests see
// only standard error, so a death statement calls this first.
void send_stdout_to_stderr();

class RdramTest : public ::testing::Test {
protected:
    // Top of the stack that tests start with; well above the code and data they plant.
    static constexpr std::uint32_t default_stack_top = 0x807FF000u;

    void SetUp() override;
    void TearDown() override;

    std::uint32_t read_u32(std::uint32_t address) const;
    void write_u32(std::uint32_t address, std::uint32_t value);
    void write_words(std::uint32_t address, std::initializer_list<std::uint32_t> words);
    std::uint16_t read_u16(std::uint32_t address) const;
    void write_u16(std::uint32_t address, std::uint16_t value);
    std::uint8_t read_u8(std::uint32_t address) const;
    void write_u8(std::uint32_t address, std::uint8_t value);
    float read_float(std::uint32_t address) const;
    void write_float(std::uint32_t address, float value);
    double read_double(std::uint32_t address) const;
    void write_double(std::uint32_t address, double value);

    // Big-endian byte streams, as the game image and files hold them.
    void write_bytes(std::uint32_t address, const void* data, std::size_t size);
    void write_bytes(std::uint32_t address, const std::vector<std::uint8_t>& bytes);
    std::vector<std::uint8_t> read_bytes(std::uint32_t address, std::size_t size) const;
    // Zero-terminated strings.
    void write_cstring(std::uint32_t address, const std::string& text);
    std::string read_cstring(std::uint32_t address) const;

    // Arguments: a0..a3, then words at sp+16 upwards of the caller's frame.
    void set_args(std::initializer_list<std::uint32_t> args);
    void set_stack_arg(std::size_t index, std::uint32_t value);

    // Also checks that the host's callee-saved registers come back.
    void call(GeneratedFunction* function);

    std::uint32_t v0() const { return static_cast<std::uint32_t>(ctx.r[mips::v0]); }
    std::uint32_t v1() const { return static_cast<std::uint32_t>(ctx.r[mips::v1]); }

    std::uint8_t* rdram = nullptr;
    RegisterContext ctx{};
};

}  // namespace vantor::testing
