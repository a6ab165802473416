#include "translated/frame_services.h"

namespace translated {

namespace {

// MIPS sizes run up to the next known routine.
constexpr FunctionEntry functions[] = {
    {func_80001D80, section_main, 0x80001D80, 0x10},
    {func_80001E68, section_main, 0x80001E68, 0x28},
    {func_80002D4C, section_main, 0x80002D4C, 0x84},
    {func_80002DD0, section_main, 0x80002DD0, 0x2C},
    {func_80002DFC, section_main, 0x80002DFC, 0x10},
    {func_80002E0C, section_main, 0x80002E0C, 0x8C},
    {func_80002E98, section_main, 0x80002E98, 0x58},
    {func_80003B60, section_main, 0x80003B60, 0x30},
    {func_80003B90, section_main, 0x80003B90, 0x10},
};

}  // namespace

std::span<const FunctionEntry> frame_functions() {
    return functions;
}

}  // namespace translated
