/*
 * Lists the frame routines as a constant table that ties each host function to its section, MIPS
 * address and size in bytes. The rows stand in rising address order, and no row's range reaches
 * past the start of the next. frame_functions hands the table out as a span, so a new row shows up
 * there without further change.
 */
#include "frame/frame_controllers.h"
#include "frame/frame_services.h"

namespace translated {

namespace {

// MIPS sizes run up to the next known routine.
constexpr FunctionEntry functions[] = {
    {func_80001D80, section_main, 0x80001D80, 0x10},
    {func_80001D90, section_main, 0x80001D90, 0xD0},
    {func_80001E68, section_main, 0x80001E68, 0x28},
    {func_80002D4C, section_main, 0x80002D4C, 0x84},
    {func_80002DD0, section_main, 0x80002DD0, 0x2C},
    {func_80002DFC, section_main, 0x80002DFC, 0x10},
    {func_80002E0C, section_main, 0x80002E0C, 0x8C},
    {func_80002E98, section_main, 0x80002E98, 0x58},
    {func_80002EF0, section_main, 0x80002EF0, 0x31C},
    {func_8000320C, section_main, 0x8000320C, 0xCC},
    {func_800032D8, section_main, 0x800032D8, 0xB4},
    {func_8000338C, section_main, 0x8000338C, 0xCC},
    {func_80003458, section_main, 0x80003458, 0xE8},
    {func_80003540, section_main, 0x80003540, 0x13C},
    {func_8000367C, section_main, 0x8000367C, 0xA8},
    {func_80003724, section_main, 0x80003724, 0x110},
    {func_80003834, section_main, 0x80003834, 0x4C},
    {func_80003880, section_main, 0x80003880, 0x38},
    {func_800038B8, section_main, 0x800038B8, 0xC8},
    {func_80003980, section_main, 0x80003980, 0x34},
    {func_800039B4, section_main, 0x800039B4, 0x5C},
    {func_80003A10, section_main, 0x80003A10, 0x28},
    {func_80003A38, section_main, 0x80003A38, 0x78},
    {func_80003B60, section_main, 0x80003B60, 0x30},
    {func_80003B90, section_main, 0x80003B90, 0x10},
};

}  // namespace

// The span points into a table with static storage, so it stays valid for the whole run and the
// caller has nothing to free.
std::span<const FunctionEntry> frame_functions() {
    return functions;
}

}  // namespace translated
