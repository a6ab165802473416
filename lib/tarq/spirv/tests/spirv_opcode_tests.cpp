// The generated opcode tables against SPIRV-Headers' own C++ header, which
// Khronos generates from the same grammar by other means.
#include "tarq/spirv_opcodes.h"

#include <gtest/gtest.h>

#define SPV_ENABLE_UTILITY_CODE
#include <spirv/unified1/spirv.hpp>

#include <string>

using namespace Tarq;

// Compares the opcode lookups with spv::HasResultAndType for each value a 16-bit opcode can take,
// then checks names and shortest lengths on a few rows. Values without an opcode belong to both
// tests: they must have neither result nor type, the name "Unknown" and a length of 1.
TEST(SpirvOpcodes, ResultAndTypeFlagsMatchTheHeaders) {
    unsigned defined = 0;
    for (uint32_t opcode = 0; opcode < 0x10000; ++opcode) {
        bool hasResult = false, hasType = false;
        spv::HasResultAndType(spv::Op(opcode), &hasResult, &hasType);
        EXPECT_EQ(spirv::opcodeHasResult(opcode), hasResult) << opcode;
        EXPECT_EQ(spirv::opcodeHasType(opcode), hasType) << opcode;
        defined += spirv::opcodeIsDefined(opcode) ? 1 : 0;
    }
    // The comparisons above never look at opcodeIsDefined, so this floor is what catches it
    // answering false throughout.
    EXPECT_GT(defined, 600u);
}

TEST(SpirvOpcodes, NamesAndShortestForms) {
    struct Row {
        uint32_t opcode;
        const char *name;
        uint32_t minWords;
    };
    // Lengths count the first word and leave out optional or repeated operands: OpPhi is 3 without
    // any parent pairs.
    const Row rows[] = {
        {spv::OpNop, "OpNop", 1},
        {spv::OpSpecConstantTrue, "OpSpecConstantTrue", 3},
        {spv::OpSpecConstantOp, "OpSpecConstantOp", 4},
        {spv::OpDecorate, "OpDecorate", 3},
        {spv::OpSwitch, "OpSwitch", 3},
        {spv::OpPhi, "OpPhi", 3},
        {spv::OpEntryPoint, "OpEntryPoint", 4},
        {spv::OpTypeInt, "OpTypeInt", 4},
        {spv::OpCopyLogical, "OpCopyLogical", 4},
        // Renamed when the extension was promoted: the core spelling stays.
        {spv::OpSDot, "OpSDot", 5},
        {9, "Unknown", 1},
        {0xFFFF, "Unknown", 1},
        {0x10000, "Unknown", 1},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(std::string(spirv::opcodeName(row.opcode)), row.name) << row.opcode;
        EXPECT_EQ(spirv::opcodeMinWordCount(row.opcode), row.minWords) << row.opcode;
    }
}
