/*
 * Ties each translated routine of overlay 0 to the address at which the game knows it. A row holds
 * the host function, the section, the address and a size of 0, and the whole table is handed out
 * as one read-only view. Two rows take their addresses from the shared address records instead of
 * a literal, so a change there carries over to this table. The compiler cannot check that a
 * function and its address belong together: all the routines have the same signature, so two
 * swapped rows would still build. The literal addresses rise from row to row, which makes a gap or
 * a duplicate easy to spot.
 */
#include "mission_core/mission_core.h"

#include "records/addresses.h"

namespace translated {

namespace {

using records::mission_restore_entry;
using records::run_mission_entry;

// Overlay routines span to the next registered routine: no size is given.
constexpr FunctionEntry functions[] = {
    {ovl0_func_800B02A0, section_overlay0, 0x800B02A0, 0},
    {ovl0_func_800B037C, section_overlay0, 0x800B037C, 0},
    {ovl0_func_800B04B8, section_overlay0, 0x800B04B8, 0},
    {ovl0_func_800B054C, section_overlay0, 0x800B054C, 0},
    {ovl0_func_800B065C, section_overlay0, 0x800B065C, 0},
    {ovl0_func_800B090C, section_overlay0, 0x800B090C, 0},
    {ovl0_run_mission_guess, section_overlay0, run_mission_entry, 0},
    {ovl0_entry_800b0a4c, section_overlay0, mission_restore_entry, 0},
    {ovl0_func_800B0AB0, section_overlay0, 0x800B0AB0, 0},
    {ovl0_func_800B0B10, section_overlay0, 0x800B0B10, 0},
    {ovl0_func_800B8A04, section_overlay0, 0x800B8A04, 0},
    {ovl0_func_800B8B80, section_overlay0, 0x800B8B80, 0},
    {ovl0_func_800B8BB8, section_overlay0, 0x800B8BB8, 0},
    {ovl0_func_800B8BF0, section_overlay0, 0x800B8BF0, 0},
    {ovl0_func_800B8C28, section_overlay0, 0x800B8C28, 0},
    {ovl0_func_800B8C60, section_overlay0, 0x800B8C60, 0},
    {ovl0_func_800B8DE0, section_overlay0, 0x800B8DE0, 0},
    {ovl0_func_800B8DF0, section_overlay0, 0x800B8DF0, 0},
    {ovl0_func_800B8E0C, section_overlay0, 0x800B8E0C, 0},
    {ovl0_func_800B8E34, section_overlay0, 0x800B8E34, 0},
    {ovl0_func_800B8E68, section_overlay0, 0x800B8E68, 0},
    {ovl0_func_800B8E8C, section_overlay0, 0x800B8E8C, 0},
    {ovl0_func_800B8EB8, section_overlay0, 0x800B8EB8, 0},
    {ovl0_func_800B8EE8, section_overlay0, 0x800B8EE8, 0},
    {ovl0_func_800B8F14, section_overlay0, 0x800B8F14, 0},
    {ovl0_func_800B8F2C, section_overlay0, 0x800B8F2C, 0},
    {ovl0_func_800B8F7C, section_overlay0, 0x800B8F7C, 0},
    {ovl0_func_800B8FAC, section_overlay0, 0x800B8FAC, 0},
    {ovl0_func_800B8FC8, section_overlay0, 0x800B8FC8, 0},
    {ovl0_func_800B9004, section_overlay0, 0x800B9004, 0},
    {ovl0_func_800B9038, section_overlay0, 0x800B9038, 0},
    {ovl0_func_800B906C, section_overlay0, 0x800B906C, 0},
    {ovl0_func_800B907C, section_overlay0, 0x800B907C, 0},
    {ovl0_func_800B909C, section_overlay0, 0x800B909C, 0},
    {ovl0_func_800B90FC, section_overlay0, 0x800B90FC, 0},
    {ovl0_func_800B9130, section_overlay0, 0x800B9130, 0},
    {ovl0_func_800B9150, section_overlay0, 0x800B9150, 0},
    {ovl0_func_800B916C, section_overlay0, 0x800B916C, 0},
    {ovl0_func_800B9218, section_overlay0, 0x800B9218, 0},
    {ovl0_func_800B9244, section_overlay0, 0x800B9244, 0},
    {ovl0_func_800B92BC, section_overlay0, 0x800B92BC, 0},
    {ovl0_func_800B937C, section_overlay0, 0x800B937C, 0},
    {ovl0_func_800B942C, section_overlay0, 0x800B942C, 0},
    {ovl0_func_800B94F4, section_overlay0, 0x800B94F4, 0},
    {ovl0_func_800B9554, section_overlay0, 0x800B9554, 0},
    {ovl0_func_800B95B8, section_overlay0, 0x800B95B8, 0},
    {ovl0_func_800B95C4, section_overlay0, 0x800B95C4, 0},
    {ovl0_func_800B95E8, section_overlay0, 0x800B95E8, 0},
    {ovl0_func_800B9610, section_overlay0, 0x800B9610, 0},
    {ovl0_func_800B962C, section_overlay0, 0x800B962C, 0},
    {ovl0_func_800B9648, section_overlay0, 0x800B9648, 0},
    {ovl0_func_800B9664, section_overlay0, 0x800B9664, 0},
};

}  // namespace

// The table itself is private to this file, so this view is the way for other code to reach it. A
// routine declared in the header is not part of the view until it has a row above.
std::span<const FunctionEntry> mission_core_functions() {
    // The array has static storage, so the view stays valid for the whole run and the caller has
    // nothing to free. Its length comes from the array's type, and a new row is counted without a
    // change here.
    return functions;
}

}  // namespace translated
