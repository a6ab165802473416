// Linked into the program as an object of its own, so that its static
// initialiser runs before main whatever the linker keeps of the libraries.
#include "port/diagnostics_threads.h"

namespace {

const bool glued = (tollan64::glue_static_init(), true);

}  // namespace
