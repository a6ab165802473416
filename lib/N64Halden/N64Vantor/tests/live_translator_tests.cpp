#include <gtest/gtest.h>

#include <cstdint>

#include "N64Vantor/decoder.h"
#include "N64Vantor/live_translator.h"

namespace {

using N64Vantor::InstrId;

// Each word decoded with every switch on, then after live_translator_init.
struct Row {
    std::uint32_t word;
    InstrId all_on;
    InstrId after_init;
};

TEST(LiveTranslatorInit, LeavesOnlyTheFormsTranslationKnowsByName) {
    const Row rows[] = {
        {0x10400004, InstrId::beqz, InstrId::beq},      // beq v0,zero
        {0x14400004, InstrId::bnez, InstrId::bne},      // bne v0,zero
        {0x10000004, InstrId::b, InstrId::b},           // beq zero,zero
        {0x00801025, InstrId::move, InstrId::or_},      // or v0,a0,zero
        {0x00801027, InstrId::not_, InstrId::nor},      // nor v0,a0,zero
        {0x00041023, InstrId::negu, InstrId::negu},     // subu v0,zero,a0
        {0x04110003, InstrId::bal, InstrId::bgezal},    // bgezal zero
        {0x00000000, InstrId::nop, InstrId::nop},       // the zero word
        {0x00851023, InstrId::subu, InstrId::subu},     // subu v0,a0,a1
        {0x10450004, InstrId::beq, InstrId::beq},       // beq v0,a1
    };
    N64Vantor::DecoderOptions& options = N64Vantor::decoder_options();
    const N64Vantor::DecoderOptions saved = options;
    options = N64Vantor::DecoderOptions{};
    for (const Row& row : rows)
        EXPECT_EQ(N64Vantor::Instruction(row.word, 0).id(), row.all_on) << std::hex << row.word;
    N64Vantor::live_translator_init();
    for (const Row& row : rows)
        EXPECT_EQ(N64Vantor::Instruction(row.word, 0).id(), row.after_init) << std::hex << row.word;
    // The master switch off leaves every word plain, except the zero word.
    options.pseudos = false;
    EXPECT_EQ(N64Vantor::Instruction(0x10000004, 0).id(), InstrId::beq);
    EXPECT_EQ(N64Vantor::Instruction(0x00041023, 0).id(), InstrId::subu);
    EXPECT_EQ(N64Vantor::Instruction(0, 0).id(), InstrId::nop);
    options = saved;
}

}  // namespace
