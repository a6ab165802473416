#pragma once
// Every routine of the main segment found by its emulated address, as the
// game's calls through addresses find them once the runtime has loaded it.
#include "sections/groups.h"
#include "halden/sections.h"

namespace translated::testing {

inline void bind_main_segment() {
    for (auto group : function_groups) {
        if (group == nullptr) continue;
        for (const FunctionEntry& f : group()) {
            if (f.section == section_main) vantor::bind_function_address(f.vram, f.function);
        }
    }
}

}  // namespace translated::testing
