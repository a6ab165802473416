/*
 * Publishes a fixed table that pairs each listed effect routine's translated function with its
 * section, its MIPS address and its size in bytes, so that a caller can match game addresses to
 * translated code.
 */
#include "effects/effects.h"

namespace translated {

namespace {

// MIPS sizes up to the next known routine.
constexpr FunctionEntry functions[] = {
    {func_800365A0, section_main, 0x800365A0, 0x514},
    {func_80036AB4, section_main, 0x80036AB4, 0x19C},
    {func_80036C50, section_main, 0x80036C50, 0x194},
    {func_80036DE4, section_main, 0x80036DE4, 0x1E4},
    {func_800376E0, section_main, 0x800376E0, 0xDC},
    {func_800377BC, section_main, 0x800377BC, 0x5B8},
    {func_80037D74, section_main, 0x80037D74, 0x7E8},
    {func_8003855C, section_main, 0x8003855C, 0x790},
    {func_80038CEC, section_main, 0x80038CEC, 0x22C},
    {func_80038F18, section_main, 0x80038F18, 0x44},
    {func_80038F5C, section_main, 0x80038F5C, 0x130},
    {func_8003908C, section_main, 0x8003908C, 0x30},
    {func_800390D8, section_main, 0x800390D8, 0x84},
    {func_8003915C, section_main, 0x8003915C, 0xC0},
    {func_8003921C, section_main, 0x8003921C, 0x60},
    {func_8003927C, section_main, 0x8003927C, 0x44},
};

}  // namespace

// The span views a constant array with static storage, so it stays valid for the whole run.
std::span<const FunctionEntry> effects_functions() {
    return functions;
}

}  // namespace translated
