#pragma once
// The port layer's hooks into the runtime: call tracing from the prologue of
// translated functions and the input tick after each controller read.

namespace tollan64 {

// Installs them; the shell does so at start-up, before any translated code runs.
void install_runtime_hooks();

}  // namespace tollan64
