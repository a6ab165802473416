#include "terrain/terrain.h"

namespace translated {

namespace {

// MIPS sizes up to the next known routine.
constexpr FunctionEntry functions[] = {
    {func_8003B144, section_main, 0x8003B144, 0xE30},
    {func_8003BF74, section_main, 0x8003BF74, 0x9E4},
    {func_8003CB60, section_main, 0x8003CB60, 0xB40},
    {func_8003D6A0, section_main, 0x8003D6A0, 0x174},
    {func_8003D814, section_main, 0x8003D814, 0x19C},
    {func_800425B8, section_main, 0x800425B8, 0x3C8},
};

}  // namespace

std::span<const FunctionEntry> terrain_functions() {
    return functions;
}

}  // namespace translated
