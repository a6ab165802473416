#include "mission_frame/mission_frame.h"

namespace translated {

namespace {

// Overlay routines span to the next registered routine: no size is given.
constexpr FunctionEntry functions[] = {
    {ovl0_func_800EBB90, section_overlay0, 0x800EBB90, 0},
    {ovl0_func_800EBCF4, section_overlay0, 0x800EBCF4, 0},
    {ovl0_func_800EBD1C, section_overlay0, 0x800EBD1C, 0},
    {ovl0_func_800EBD9C, section_overlay0, 0x800EBD9C, 0},
};

}  // namespace

std::span<const FunctionEntry> mission_frame_functions() {
    return functions;
}

}  // namespace translated
