#include "collision/collision.h"

namespace translated {

namespace {

// MIPS sizes up to the next known routine; the last of a run is the end of
// its body. The 16 bytes at 0x8005F888 between two routines are the
// bounding-sphere overflow record, data and no code.
constexpr FunctionEntry functions[] = {
    {func_8005A480, section_main, 0x8005A480, 0x454},
    {func_8005A8D4, section_main, 0x8005A8D4, 0x3BC},
    {func_8005AC90, section_main, 0x8005AC90, 0x64},
    {func_8005ACF4, section_main, 0x8005ACF4, 0x40},
    {func_8005AD34, section_main, 0x8005AD34, 0x70},
    {func_8005ADA4, section_main, 0x8005ADA4, 0x5C},
    {func_8005E530, section_main, 0x8005E530, 0xE58},
    {func_8005F388, section_main, 0x8005F388, 0x230},
    {func_8005F5B8, section_main, 0x8005F5B8, 0x104},
    {func_8005F6BC, section_main, 0x8005F6BC, 0x34},
    {func_8005F6F0, section_main, 0x8005F6F0, 0x198},
    {func_8005F898, section_main, 0x8005F898, 0x19C},
    {func_8005FA34, section_main, 0x8005FA34, 0x4C},
    {func_800611B0, section_main, 0x800611B0, 0x170},
};

}  // namespace

std::span<const FunctionEntry> collision_functions() {
    return functions;
}

}  // namespace translated
