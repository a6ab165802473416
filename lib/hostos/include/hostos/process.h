#pragma once
// Ending the process, and where its code is.
#include <cstddef>
#include <cstdint>

namespace hostos {

// Flushes standard output and standard error and ends the process at once
// with `status`, without running static destructors or exit handlers. The
// quick-exit hook, when set, runs first, once.
[[noreturn]] void quick_exit(int status);

// The one routine quick_exit runs before ending the process (data that must
// reach the disk even on a fatal error); null clears it.
void set_quick_exit_hook(void (*hook)());

// Fills `out` with up to `max` return addresses of the calling thread, the
// innermost first, leaving out `skip` innermost frames. Returns the count.
std::size_t capture_stack(std::uintptr_t* out, std::size_t max, std::size_t skip);

// Address at which the program's own executable image is loaded.
std::uintptr_t executable_base();

}  // namespace hostos
