#include "video/video.h"

namespace translated {

namespace {

// MIPS sizes run up to the next known routine.
constexpr FunctionEntry functions[] = {
    {func_800148FC, section_main, 0x800148FC, 0x17C4},
    {func_800160C0, section_main, 0x800160C0, 0x280},
    {func_800166C8, section_main, 0x800166C8, 0x10},
    {func_800166D8, section_main, 0x800166D8, 0x10},
    {func_80016918, section_main, 0x80016918, 0xC0},
    {func_800169D8, section_main, 0x800169D8, 0x18},
    {func_800169F0, section_main, 0x800169F0, 0xC8},
};

}  // namespace

std::span<const FunctionEntry> video_functions() {
    return functions;
}

}  // namespace translated
