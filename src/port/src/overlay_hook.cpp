#include "port/overlay_hook.h"

#include <atomic>
#include <cstdio>

#include "port/input_hook.h"
#include "port/port_state.h"
#include "records/code_segments.h"
#include "vantor/sections.h"
#include "vantor/translated.h"

namespace tollan64 {

namespace {

using translated::records::overlay_area;
using translated::records::overlay_count;
using translated::records::overlay_images;

// The runtime registers the missions overlay at the game's start.
std::atomic<std::uint32_t> registered_overlay{0};

}  // namespace

void register_overlay_hook(std::uint8_t*, RegisterContext* ctx) {
    const std::uint32_t index = mips::lo32(ctx->r[mips::a0]);
    if (index >= overlay_count) return;
    set_frontend_overlay_flag(index != 0);
    if (index == 0) start_input_segment();
    if (registered_overlay.load() == index) return;
    // The largest overlay's extent: whatever was registered there goes.
    vantor::unload_sections(overlay_area, overlay_images[0].size);
    vantor::load_sections(overlay_images[index].rom, overlay_area, overlay_images[index].size);
    registered_overlay.store(index);
    std::fprintf(stderr, "[aesk] overlay %d registered\n", static_cast<int>(index));
}

}  // namespace tollan64
