#pragma once
// The video interface: the settings the game makes through the VI routines,
// the "VI Thread" that ticks at 60 Hz on an absolute schedule, and the image
// of the VI registers the renderer reads.
#include <cstdint>

namespace veskor {

// The console's VI registers, in their order.
struct ViRegisters {
    std::uint32_t status;
    std::uint32_t origin;
    std::uint32_t width;
    std::uint32_t v_intr;
    std::uint32_t v_current;
    std::uint32_t burst;
    std::uint32_t v_sync;
    std::uint32_t h_sync;
    std::uint32_t leap;
    std::uint32_t h_start;
    std::uint32_t v_start;
    std::uint32_t v_burst;
    std::uint32_t x_scale;
    std::uint32_t y_scale;
};

// Black: h_start reads 0.
inline constexpr std::uint32_t vi_state_black = 0x20;

struct PendingViState {
    const std::uint8_t* mode = nullptr;  // host address of the OSViMode record
    std::uint32_t framebuffer = 0;
    std::int32_t event_queue = 0;
    std::uint32_t event_message = 0;
    std::uint32_t state_flags = 0;
    std::uint32_t control = 0;
    std::uint32_t retrace_count = 1;
};

// Setters of the pending state; game threads call them through the VI routines.
void set_vi_event(std::int32_t queue, std::uint32_t message, std::uint32_t retrace_count);
void set_vi_framebuffer(std::uint32_t address);
void set_vi_mode(std::uint8_t* rdram, std::int32_t mode);
void set_vi_special_features(std::uint32_t features);
void set_vi_black(bool on);

// The state as before any game: no mode, framebuffer or event set, nothing
// computed. For the next game once the VI Thread and every game thread of
// the last have ended: the mode it set lies in that game's RDRAM.
void reset_vi_state();

// The registers the render context reads (published by the Gfx Thread).
ViRegisters* current_vi_registers();

// The pending state, and the registers computed at the last tick (which the
// next tick's screen update carries).
PendingViState pending_vi_state();
ViRegisters computed_vi_registers();

// One tick of the VI Thread after its wait: screen update, register
// computation, state flip, the retrace message and the tick hook.
void vi_tick(std::uint8_t* rdram);

// Starts the "VI Thread"; it ends on the exit flag.
void start_vi_thread(std::uint8_t* rdram);
void join_vi_thread();

}  // namespace veskor
