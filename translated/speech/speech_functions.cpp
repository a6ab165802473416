#include "speech/speech.h"

namespace translated {

namespace {

// MIPS sizes run up to the next known routine.
constexpr FunctionEntry functions[] = {
    {func_8008FD4C, section_main, 0x8008FD4C, 0x8C},
    {func_80090118, section_main, 0x80090118, 0xCC},
    {func_800901E4, section_main, 0x800901E4, 0x1C},
    {func_80090200, section_main, 0x80090200, 0xC},
    {func_8009020C, section_main, 0x8009020C, 0x64},
    {func_80090270, section_main, 0x80090270, 0x214},
    {func_80090484, section_main, 0x80090484, 0x3CC},
    {func_80090850, section_main, 0x80090850, 0xF80},
    {func_800917D0, section_main, 0x800917D0, 0x280},
    {func_80091A50, section_main, 0x80091A50, 0x318},
    {func_80091D68, section_main, 0x80091D68, 0x90},
};

}  // namespace

std::span<const FunctionEntry> speech_functions() { return functions; }

}  // namespace translated
