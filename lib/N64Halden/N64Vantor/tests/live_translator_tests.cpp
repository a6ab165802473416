#include <gtest/gtest.h>

#include <cstring>

#include "N64Vantor/live_translator.h"

namespace {

TEST(LiveTranslatorInit, ClearsEveryPseudoInstructionSwitch) {
    static_assert(sizeof(N64Vantor::DecoderOptions) == 5, "five one-byte switches");
    N64Vantor::DecoderOptions& options = N64Vantor::decoder_options();
    options = N64Vantor::DecoderOptions{};  // every switch on
    N64Vantor::live_translator_init();
    const unsigned char zeros[5] = {};
    EXPECT_EQ(std::memcmp(&options, zeros, sizeof(zeros)), 0);
}

}  // namespace
