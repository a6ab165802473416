#include "camera/camera.h"

namespace translated {

namespace {

// MIPS sizes up to the next known routine; the last one's is the end of
// its body.
constexpr FunctionEntry functions[] = {
    {func_800440D0, section_main, 0x800440D0, 0x398},
    {func_80044468, section_main, 0x80044468, 0x24C},
    {func_800446B4, section_main, 0x800446B4, 0x984},
    {func_80045038, section_main, 0x80045038, 0x298},
    {func_800452D0, section_main, 0x800452D0, 0x2F8},
    {func_80046230, section_main, 0x80046230, 0x220},
    {func_80046450, section_main, 0x80046450, 0x220},
    {func_80046D90, section_main, 0x80046D90, 0x6CC},
    {func_8004745C, section_main, 0x8004745C, 0x164},
    {func_80047F7C, section_main, 0x80047F7C, 0x5C4},
    {func_8004A70C, section_main, 0x8004A70C, 0x3F0},
    {func_8004AAFC, section_main, 0x8004AAFC, 0x80},
    {func_8004AB7C, section_main, 0x8004AB7C, 0x74},
    {func_8004ABF0, section_main, 0x8004ABF0, 0xD0},
};

}  // namespace

std::span<const FunctionEntry> camera_functions() {
    return functions;
}

}  // namespace translated
