/*
 * An empty hook: it touches neither memory nor registers when called.
 */
#include "port/input_hook.h"

namespace tollan64 {

void input_tick_hook(std::uint8_t*, RegisterContext*) {}

}  // namespace tollan64
