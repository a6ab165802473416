/*
 * Reacts to an overlay being registered by the index in a0: sets the frontend flag, starts an
 * input segment for index 0, then updates the lookup, ignoring indexes out of range.
 */
#include "port/overlay_hook.h"

#include "port/input_hook.h"
#include "port/port_state.h"
#include "records/code_segments.h"
#include "common/game_hooks.h"
#include "halden/translated.h"

namespace tollan64 {

void register_overlay_hook(std::uint8_t* rdram, RegisterContext* ctx) {
    const std::uint32_t index = mips::lo32(ctx->r[mips::a0]);
    if (index >= translated::records::overlay_count) return;
    set_frontend_overlay_flag(index != 0);
    if (index == 0) start_input_segment();
    translated::support::keep_lookup_in_step_with_overlay(rdram, ctx);
}

}  // namespace tollan64
