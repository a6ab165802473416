#pragma once
// The host threads that stand in for the RSP, the RDP and the display: the
// "Gfx Thread" that drives the render context, the "SP Task Thread" that runs
// the other RSP tasks, the bindings of hardware events to game queues, and the
// live graphics configuration.
#include <cstdint>
#include <mutex>
#include <variant>

#include "veskor/callbacks.h"
#include "veskor/graphics_config.h"
#include "veskor/os_task.h"
#include "veskor/vi.h"

namespace veskor {

struct SpTaskAction {
    OSTask task;  // a copy taken at dispatch
};
struct ScreenUpdateAction {
    ViRegisters registers;
};
struct UpdateConfigAction {};
using GfxAction = std::variant<SpTaskAction, ScreenUpdateAction, UpdateConfigAction>;

// Event numbers of the console.
inline constexpr std::uint32_t event_sp = 4;
inline constexpr std::uint32_t event_si = 5;
inline constexpr std::uint32_t event_ai = 6;
inline constexpr std::uint32_t event_dp = 9;

// Starts the game side of the services on the Game Start Thread.
void start_game_side(std::uint8_t* rdram, HostWindowRef window);

void start_event_threads(std::uint8_t* rdram, HostWindowRef window);
void join_service_threads();

// task: emulated address of an OSTask record.
void dispatch_rsp_task(std::uint8_t* rdram, std::int32_t task);

// Events other than SP, SI, AI and DP are ignored.
void bind_event_queue(std::uint32_t event, std::int32_t queue, std::uint32_t message);

// Once the service threads of a game have ended: unbinds the four events,
// drops the tasks and graphics actions nothing took and an end signal nobody
// waited for. The next game in this process binds its own queues (until then
// its events go nowhere) and its Gfx Thread waits for its own end.
void forget_game_events();

// Sends event's message, if bound, from a service thread; false when unbound.
// The DP event's message is a completion (post_completion): none is lost.
bool send_event(std::uint8_t* rdram, std::uint32_t event);

// True while the last message sent for `event` from a service thread has not
// reached the game's queue.
bool event_message_waiting(std::uint32_t event);

// Sends the SI message from the running game thread.
void post_si_event(std::uint8_t* rdram);

void request_graphics_config_update();
std::int32_t get_display_refresh_rate();

// Pushes onto the Gfx Thread's queue (the VI Thread's screen updates).
void push_gfx_action(GfxAction action);

// The lock guarding the event bindings and the pending VI state.
std::mutex& events_mutex();

// Wakes the Gfx Thread's wait for the runtime's end of the main loop.
void signal_runtime_exit();

}  // namespace veskor
