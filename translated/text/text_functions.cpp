/*
 * Tabulates the group's fourteen routines, pairing the C++ function with its section, address and
 * size in bytes. The entries run in address order without gaps: 0x8004CEA0 plus 0x1E0 gives
 * 0x8004D080, the next entry.
 */
#include "text/text.h"

namespace translated {

namespace {

// MIPS sizes up to the next known routine.
constexpr FunctionEntry functions[] = {
    {func_8004CEA0, section_main, 0x8004CEA0, 0x1E0},
    {func_8004D080, section_main, 0x8004D080, 0x1C},
    {func_8004D09C, section_main, 0x8004D09C, 0x38},
    {func_8004D0D4, section_main, 0x8004D0D4, 0x88},
    {func_8004D15C, section_main, 0x8004D15C, 0x1C},
    {func_8004D178, section_main, 0x8004D178, 0xA8},
    {func_8004D220, section_main, 0x8004D220, 0x10},
    {func_8004D230, section_main, 0x8004D230, 0x198},
    {func_8004D3C8, section_main, 0x8004D3C8, 0x17C},
    {func_8004D544, section_main, 0x8004D544, 0x4FC},
    {func_8004DA40, section_main, 0x8004DA40, 0x100},
    {func_8004DB40, section_main, 0x8004DB40, 0x34},
    {func_8004DB74, section_main, 0x8004DB74, 0x50},
    {func_8004DBC4, section_main, 0x8004DBC4, 0x1C},
};

}  // namespace

// The table has static storage, so the returned span stays valid after the call.
std::span<const FunctionEntry> text_functions() {
    return functions;
}

}  // namespace translated
