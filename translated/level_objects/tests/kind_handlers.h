#pragma once
// Every handler the spawners give a kind's task, by name and section: the
// tests that spawn stand in for the ones not written yet from their
// contracts.
#include <cstdint>
#include <vector>

#include "level_objects/level_objects.h"
#include "sections/code_sections.h"

namespace level_objects_test {

using translated::level_objects::KindHandlers;

// The name and section are written by hand beside the address constant, and nothing here checks
// that the three agree. When a handler changes in KindHandlers, its row must be changed with it.
struct NamedHandler {
    std::uint32_t vram;
    const char* name;
    // Says whether the code belongs to the main section or to overlay 0; the names of the overlay
    // rows carry the matching ovl0_ prefix.
    translated::Section section;
};

inline const std::vector<NamedHandler>& kind_handlers() {
    using H = KindHandlers;
    // A static inside an inline function is one object for the whole program, so test files that
    // include this header get the same vector.
    static const std::vector<NamedHandler> all = {
        {H::plain, "func_8003EB30", translated::section_main},
        {H::destructible, "func_800615E0", translated::section_main},
        {H::spinner, "func_8006C620", translated::section_main},
        {H::lit, "func_8006FA48", translated::section_main},
        {H::large, "func_80073A80", translated::section_main},
        {H::craft, "ovl0_func_800CCB04", translated::section_overlay0},
        {H::ground_unit, "ovl0_func_800BA850", translated::section_overlay0},
        {H::kind14, "ovl0_func_800BC4D8", translated::section_overlay0},
        {H::kind15, "ovl0_func_800BF064", translated::section_overlay0},
        {H::kind16, "ovl0_func_800DE6E8", translated::section_overlay0},
        {H::generator, "ovl0_func_800DE8D0", translated::section_overlay0},
        {H::kind31, "ovl0_func_800C17E0", translated::section_overlay0},
        {H::kind33, "ovl0_func_800C6BA8", translated::section_overlay0},
        {H::turret, "ovl0_func_800C5220", translated::section_overlay0},
        {H::kind37, "ovl0_func_800C8348", translated::section_overlay0},
        {H::kind39, "ovl0_func_800CAD9C", translated::section_overlay0},
        {H::kind42, "ovl0_func_800CE100", translated::section_overlay0},
        {H::kind43, "ovl0_func_800D022C", translated::section_overlay0},
        {H::kind47, "ovl0_func_800D423C", translated::section_overlay0},
        {H::scenery, "ovl0_func_800D5AC0", translated::section_overlay0},
        {H::kind59, "ovl0_func_800D92D0", translated::section_overlay0},
        {H::kind62, "ovl0_func_800D7BC4", translated::section_overlay0},
        {H::kind70, "ovl0_func_800DA984", translated::section_overlay0},
        {H::kind71, "ovl0_func_800DC080", translated::section_overlay0},
        {H::kind76, "ovl0_func_800DD450", translated::section_overlay0},
    };
    return all;
}

}  // namespace level_objects_test
