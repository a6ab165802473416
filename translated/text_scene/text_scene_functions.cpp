#include "text_scene/text_scene.h"

namespace translated {

namespace {

// MIPS sizes up to the next routine; an overlay's spans are derived anew.
constexpr FunctionEntry functions[] = {
    {ovl1_func_800A96A4, section_overlay1, 0x800A96A4, 0x6A4},
    {ovl1_func_800AAAE8, section_overlay1, 0x800AAAE8, 0x3C},
    {ovl1_func_800AAB24, section_overlay1, 0x800AAB24, 0x6C},
    {ovl1_func_800AACF4, section_overlay1, 0x800AACF4, 0x3C},
    {ovl1_func_800AAD30, section_overlay1, 0x800AAD30, 0x40},
};

}  // namespace

std::span<const FunctionEntry> text_scene_functions() {
    return functions;
}

}  // namespace translated
