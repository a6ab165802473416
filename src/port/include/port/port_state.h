#pragma once
// The few values the port's parts hand each other across threads: the render
// context writes them on the Gfx Thread, the port's hooks (called from inside
// translated code) and the diagnostics threads read them. They live here,
// apart from both, so that the hooks reach them without linking the renderer.
#include <atomic>
#include <cstdint>

namespace tollan64 {

// How far the picture is wider than the console's 4:3, at least 1; set at
// every graphics task.
inline std::atomic<float> widen_ratio{1.0f};

// Set while a front-end overlay (or the cutscene overlay) is loaded; a
// front-end overlay is assumed until the overlay hook reports otherwise.
inline std::atomic<bool> frontend_overlay_active{true};

inline void set_frontend_overlay_flag(bool active) { frontend_overlay_active.store(active); }

// The RDRAM base most recently seen on a game thread, for the diagnostics
// threads, which have no other way to reach emulated memory.
inline std::atomic<std::uint8_t*> diagnostics_rdram_base{nullptr};

// The emulated address of the terrain object that the RDRAM write guard may
// watch, 0 for none; the terrain log hook sets it.
inline std::atomic<std::uint32_t> terrain_guard_object{0};

}  // namespace tollan64
