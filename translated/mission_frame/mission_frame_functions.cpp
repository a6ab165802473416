/*
 * Ties each of the mission's translated routines to the overlay section it belongs to and the
 * address it is entered at. The table is constant and is handed out as a span, so a caller walks
 * these entries without a copy. Four entries take their address from the shared records constants,
 * so that those values are written in one place; the rest are literals that match the routine's
 * own name. A routine added to the mission needs its row here to be part of that span.
 */
#include "mission_frame/mission_frame.h"

#include "records/addresses.h"

namespace translated {

namespace {

using records::group_end_entry;
using records::mission_frame_loop_entry;
using records::mission_setup_entry;
using records::mission_teardown_entry;

// Overlay routines span to the next registered routine: no size is given.
constexpr FunctionEntry functions[] = {
    {ovl0_func_800EBAEC, section_overlay0, 0x800EBAEC, 0},
    {ovl0_func_800EBB2C, section_overlay0, 0x800EBB2C, 0},
    {ovl0_func_800EBB90, section_overlay0, 0x800EBB90, 0},
    {ovl0_func_800EBCF4, section_overlay0, 0x800EBCF4, 0},
    {ovl0_func_800EBD1C, section_overlay0, 0x800EBD1C, 0},
    {ovl0_func_800EBD9C, section_overlay0, 0x800EBD9C, 0},
    {ovl0_func_800EBE10, section_overlay0, mission_setup_entry, 0},
    {ovl0_func_800EC264, section_overlay0, mission_frame_loop_entry, 0},
    {ovl0_func_800EC9AC, section_overlay0, 0x800EC9AC, 0},
    {ovl0_func_800ECACC, section_overlay0, 0x800ECACC, 0},
    {ovl0_func_800ECC1C, section_overlay0, 0x800ECC1C, 0},
    {ovl0_func_800ECD50, section_overlay0, 0x800ECD50, 0},
    {ovl0_func_800ECEB8, section_overlay0, 0x800ECEB8, 0},
    {ovl0_func_800ED070, section_overlay0, 0x800ED070, 0},
    {ovl0_func_800ED280, section_overlay0, 0x800ED280, 0},
    {ovl0_func_800ED590, section_overlay0, mission_teardown_entry, 0},
    {ovl0_func_800ED6AC, section_overlay0, 0x800ED6AC, 0},
    {ovl0_func_800ED708, section_overlay0, 0x800ED708, 0},
    {ovl0_func_800ED764, section_overlay0, 0x800ED764, 0},
    {ovl0_func_800ED76C, section_overlay0, 0x800ED76C, 0},
    {ovl0_func_800ED810, section_overlay0, 0x800ED810, 0},
    {ovl0_func_800ED90C, section_overlay0, 0x800ED90C, 0},
    {ovl0_func_800ED990, section_overlay0, 0x800ED990, 0},
    {ovl0_func_800F2154, section_overlay0, group_end_entry, 0},
};

}  // namespace

// The array has static storage, so the span stays valid for the whole run and its length follows
// the table.
std::span<const FunctionEntry> mission_frame_functions() {
    return functions;
}

}  // namespace translated
