/*
 * Pairs each ground sprite routine with its section, MIPS address and size in one constant table
 * and hands it out as a span, which stays valid for the whole run because the table has static
 * storage.
 */
#include "ground_sprites/ground_sprites.h"

namespace translated {

namespace {

// MIPS sizes up to the next known routine.
constexpr FunctionEntry functions[] = {
    {func_80060190, section_main, 0x80060190, 0x134},
    {func_800602C4, section_main, 0x800602C4, 0x4D4},
    {func_80060798, section_main, 0x80060798, 0x1B0},
    {func_80060948, section_main, 0x80060948, 0x480},
    {func_80060DC8, section_main, 0x80060DC8, 0x15C},
    {func_80060F24, section_main, 0x80060F24, 0x1D4},
    {func_800610F8, section_main, 0x800610F8, 0x2C},
    {func_80061124, section_main, 0x80061124, 0x3C},
    {func_80061160, section_main, 0x80061160, 0x50},
};

}  // namespace

std::span<const FunctionEntry> ground_sprites_functions() {
    return functions;
}

}  // namespace translated
