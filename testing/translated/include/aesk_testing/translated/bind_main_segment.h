#pragma once
// Every routine of the main segment found by its emulated address, as the
// game's calls through addresses find them once the runtime has loaded it.
#include "aesk_testing/translated/code_binder.h"

namespace translated::testing {

inline void bind_main_segment() { bind_section(game_section_table(), section_main, records::MainSegment::vram); }

}  // namespace translated::testing
