#include "vantor/runtime.h"

#include "vantor/mod_access.h"

namespace vantor {

void start_runtime(const Version&, veskor::HostWindowRef*, const veskor::RspCallbacks*,
                   const veskor::RendererCallbacks*, const veskor::AudioCallbacks*, const veskor::InputCallbacks*,
                   const veskor::GfxCallbacks*, const veskor::EventsCallbacks*,
                   const veskor::ErrorHandlingCallbacks*, const veskor::ThreadCallbacks*) {}

Version runtime_project_version() { return {}; }

void game_start_thread(std::uint8_t*, veskor::HostWindowRef) {}

bool play_selected_game(std::uint8_t*, RegisterContext*, ModLoader) { return true; }

bool play_selected_game(std::uint8_t* rdram, RegisterContext* ctx) {
    return play_selected_game(rdram, ctx, load_mods_for_game);
}

std::string mod_load_error_text(const std::vector<mods::ModLoadErrorDetails>&) { return {}; }

}  // namespace vantor
