// The port's hook inside the retrace thread, in its least form. It moves to
// the port layer with the port's other hooks.
#include "retrace/retrace_port_hook.h"

#include "vantor/translated.h"

namespace tollan64 {

void clear_v0_hook(std::uint8_t*, RegisterContext* ctx) { ctx->r[mips::v0] = 0; }

}  // namespace tollan64
