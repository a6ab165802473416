#include "main_loop/main_loop.h"

namespace translated {

namespace {

// MIPS sizes up to the next known routine; the motor switches' are their own.
constexpr FunctionEntry functions[] = {
    {func_80035290, section_main, 0x80035290, 0x58},
    {func_800352E8, section_main, 0x800352E8, 0x28},
    {game_main_loop, section_main, 0x80035310, 0x5DC},
    {func_800358EC, section_main, 0x800358EC, 0x1C},
    {func_80035908, section_main, 0x80035908, 0x1C},
};

}  // namespace

std::span<const FunctionEntry> main_loop_functions() {
    return functions;
}

}  // namespace translated
