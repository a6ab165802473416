#include "scheduler/scheduler.h"

namespace translated {

namespace {

// MIPS sizes run up to the next known routine.
constexpr FunctionEntry functions[] = {
    {sp_scheduler_thread, section_main, 0x80014564, 0x398},
    {thread_80016ad4_pri7a, section_main, 0x80016AD4, 0xCC},
    {func_80016BA0, section_main, 0x80016BA0, 0x38},
    {set_gfx_ucode, section_main, 0x80016CCC, 0x14},
};

}  // namespace

std::span<const FunctionEntry> scheduler_functions() {
    return functions;
}

}  // namespace translated
