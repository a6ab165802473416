#pragma once
// Keeping the program's own executable resident: the whole file mapped
// read-only and its pages locked in memory, so code that runs rarely (the
// game's overlays, error paths) never waits on a page fault from disk.
#include <cstddef>

namespace hostos {

struct ExecutableLock {
    int file = -1;
    std::size_t size = 0;
    const void* view = nullptr;
};

// Maps and locks the executable. On failure one message without a line end
// goes to standard error, `out` is left cleared and the result is false.
bool lock_executable_image(ExecutableLock& out);

// Unlocks exactly what was locked and closes the file; a cleared lock is left
// alone. The view stays mapped until the process ends.
void unlock_executable_image(ExecutableLock& lock);

}  // namespace hostos
