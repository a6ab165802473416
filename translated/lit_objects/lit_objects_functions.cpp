#include "lit_objects/lit_objects.h"

namespace translated {

namespace {

// MIPS sizes up to the next known routine.
constexpr FunctionEntry functions[] = {
    {func_8006F3C0, section_main, 0x8006F3C0, 0x158},
    {func_8006F518, section_main, 0x8006F518, 0x368},
    {func_8006F880, section_main, 0x8006F880, 0x1C8},
    {func_8006FA48, section_main, 0x8006FA48, 0xD24},
    {func_8007076C, section_main, 0x8007076C, 0x650},
    {func_80070DBC, section_main, 0x80070DBC, 0x34},
};

}  // namespace

std::span<const FunctionEntry> lit_objects_functions() {
    return functions;
}

}  // namespace translated
