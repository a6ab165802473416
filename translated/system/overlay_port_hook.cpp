// The port's hook at the entry of load_overlay, in its least form: it switches
// the registrations of the shared overlay range to the chosen overlay's code.
// Only the registration lives here; the port layer's other bookkeeping for an
// overlay switch belongs with the port layer.
#include <atomic>
#include <cstdio>

#include "sections/code_sections.h"
#include "system/system_overlays.h"
#include "vantor/sections.h"
#include "vantor/translated.h"

namespace tollan64 {

namespace {

// The runtime registers overlay 0 at the game's start.
std::atomic<std::uint32_t> registered_overlay{0};

}  // namespace

void register_overlay_hook(std::uint8_t*, RegisterContext* ctx) {
    const std::uint32_t id = mips::lo32(ctx->r[mips::a0]);
    if (id > 2) return;
    if (registered_overlay.load() == id) return;
    const translated::SectionInfo& overlay = translated::section_infos[1 + id];
    vantor::unload_sections(overlay.vram, translated::section_infos[1].size);
    vantor::load_sections(overlay.rom, overlay.vram, overlay.size);
    registered_overlay.store(id);
    std::fprintf(stderr, "[aesk] overlay %d registered\n", static_cast<int>(id));
}

}  // namespace tollan64
