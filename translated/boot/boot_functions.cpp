#include "boot/boot.h"

namespace translated {

namespace {

// MIPS sizes run up to the next known routine (or the data behind it).
constexpr FunctionEntry functions[] = {
    {vantor_entrypoint, section_main, 0x80000400, 0xC},
    {clear_mem, section_main, 0x8000040C, 0x34},
    {func_80001440, section_main, 0x80001440, 0x10},
    {func_80001450, section_main, 0x80001450, 0x168},
    {main_thread, section_main, 0x80001844, 0x284},
    {func_80001E60, section_main, 0x80001E60, 0x8},
    {::boot, section_main, 0x80001E90, 0x8C},
    {idle_thread, section_main, 0x80001F1C, 0x74},
    {func_80003AB0, section_main, 0x80003AB0, 0x20},
};

}  // namespace

std::span<const FunctionEntry> boot_functions() {
    return functions;
}

}  // namespace translated
