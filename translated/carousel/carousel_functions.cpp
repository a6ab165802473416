/*
 * Ties each translated overlay routine to its section, MIPS start address and byte size in one
 * constant table, handed out as a read-only view. Rows ascend by address without gaps, so a start
 * plus its size gives the next start: 0x8009A300 + 0xF4 = 0x8009A3F4. Changing one size or address
 * therefore means adjusting its neighbour too.
 */
#include "carousel/carousel.h"

namespace translated {

namespace {

// MIPS sizes up to the next routine; an overlay's spans are derived anew.
constexpr FunctionEntry functions[] = {
    {ovl1_func_8009A300, section_overlay1, 0x8009A300, 0xF4},
    {ovl1_func_8009A3F4, section_overlay1, 0x8009A3F4, 0x19FC},
    {ovl1_func_8009BDF0, section_overlay1, 0x8009BDF0, 0x42C},
    {ovl1_func_8009C21C, section_overlay1, 0x8009C21C, 0x490},
    {ovl1_func_8009C6AC, section_overlay1, 0x8009C6AC, 0x254C},
    {ovl1_func_8009EBF8, section_overlay1, 0x8009EBF8, 0x518},
    {ovl1_func_8009F110, section_overlay1, 0x8009F110, 0x1DC},
    {ovl1_func_8009F2EC, section_overlay1, 0x8009F2EC, 0x188},
    {ovl1_func_8009F474, section_overlay1, 0x8009F474, 0x144},
    {ovl1_func_8009F5B8, section_overlay1, 0x8009F5B8, 0x21C},
    {ovl1_func_8009F7D4, section_overlay1, 0x8009F7D4, 0x294},
    {ovl1_func_8009FA68, section_overlay1, 0x8009FA68, 0xE0},
    {ovl1_func_8009FB48, section_overlay1, 0x8009FB48, 0x30},
    {ovl1_func_8009FB78, section_overlay1, 0x8009FB78, 0x58},
    {ovl1_func_8009FBD0, section_overlay1, 0x8009FBD0, 0x90},
    {ovl1_func_8009FC60, section_overlay1, 0x8009FC60, 0x80},
};

}  // namespace

// The span points straight at the table, which has static storage, so callers may keep it for the
// whole run. Its length comes from the array type, so a new row needs no count updated here.
std::span<const FunctionEntry> carousel_functions() {
    return functions;
}

}  // namespace translated
