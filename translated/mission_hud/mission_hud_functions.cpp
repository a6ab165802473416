#include "mission_hud/mission_hud.h"

namespace translated {

namespace {

// Overlay routines span to the next registered routine: no size is given.
constexpr FunctionEntry functions[] = {
    {ovl0_func_800B1540, section_overlay0, 0x800B1540, 0},
    {ovl0_func_800B58EC, section_overlay0, 0x800B58EC, 0},
};

}  // namespace

std::span<const FunctionEntry> mission_hud_functions() {
    return functions;
}

}  // namespace translated
