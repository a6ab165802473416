/*
 * Ties each translated routine of the speech queue to the section, address and size of the MIPS
 * code it stands for, and hands the table out as a span. The entries are in address order and
 * leave no gaps: 0x8005AE00 + 0x108 is 0x8005AF08, where the next one starts. A routine added or
 * moved needs its entry here as well as its declaration in the header.
 */
#include "speech_queue/speech_queue.h"

namespace translated {

namespace {

// MIPS sizes up to the next known routine.
constexpr FunctionEntry functions[] = {
    {func_8005AE00, section_main, 0x8005AE00, 0x108},
    {func_8005AF08, section_main, 0x8005AF08, 0xC4},
    {func_8005AFCC, section_main, 0x8005AFCC, 0x160},
    {func_8005B12C, section_main, 0x8005B12C, 0x1B4},
    {func_8005B2E0, section_main, 0x8005B2E0, 0x20},
    {func_8005B300, section_main, 0x8005B300, 0x68},
    {func_8005B368, section_main, 0x8005B368, 0x48},
    {func_8005B3B0, section_main, 0x8005B3B0, 0xB8},
    {func_8005B468, section_main, 0x8005B468, 0x38},
    {func_8005B4A0, section_main, 0x8005B4A0, 0x40},
    {func_8005B4E0, section_main, 0x8005B4E0, 0x170},
    {func_8005B650, section_main, 0x8005B650, 0x18C},
    {func_8005B7DC, section_main, 0x8005B7DC, 0x158},
    {func_8005B934, section_main, 0x8005B934, 0x224},
    {func_8005BB58, section_main, 0x8005BB58, 0x1F8},
    {func_8005BD50, section_main, 0x8005BD50, 0x520},
    {func_8005C270, section_main, 0x8005C270, 0xC4},
    {func_8005C334, section_main, 0x8005C334, 0x54},
    {func_8005C388, section_main, 0x8005C388, 0x58},
    {func_8005C3E0, section_main, 0x8005C3E0, 0x14},
    {func_8005C3F4, section_main, 0x8005C3F4, 0x20},
    {func_8005C414, section_main, 0x8005C414, 0xC},
    {func_8005C420, section_main, 0x8005C420, 0xB0},
    {func_8005C4D0, section_main, 0x8005C4D0, 0x7C},
    {func_8005C54C, section_main, 0x8005C54C, 0x40},
    {func_8005C58C, section_main, 0x8005C58C, 0x54},
    {func_8005C5E0, section_main, 0x8005C5E0, 0x7C},
    {func_8005C65C, section_main, 0x8005C65C, 0x9C},
    {func_8005C6F8, section_main, 0x8005C6F8, 0xE8},
};

}  // namespace

// The span refers to the table itself, which lasts as long as the program, so callers may keep it.
// Its length follows the array.
std::span<const FunctionEntry> speech_queue_functions() {
    return functions;
}

}  // namespace translated
