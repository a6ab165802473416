#include "memory_plan/memory_plan.h"

namespace translated {

namespace {

// MIPS sizes run up to the next known routine.
constexpr FunctionEntry functions[] = {
    {func_800015B8, section_main, 0x800015B8, 0x28C},
    {func_80001AC8, section_main, 0x80001AC8, 0x2B8},
};

}  // namespace

std::span<const FunctionEntry> memory_plan_functions() {
    return functions;
}

}  // namespace translated
