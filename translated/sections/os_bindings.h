#pragma once
// The game's copy of the console OS as far as the runtime serves it: the
// runtime's native routines bound at the addresses of the routines they stand
// for (entries of size 0 in the main segment), and the game's queues whose
// traffic the OS layer logs.
#include <span>

#include "sections/code_sections.h"

namespace translated {

std::span<const FunctionEntry> os_bindings_functions();

// Names the logged queues to the OS layer; called once at start-up.
void register_logged_queues();

}  // namespace translated
