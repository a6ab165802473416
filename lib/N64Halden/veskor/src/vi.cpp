/*
 * Models the video interface with two states: the setters change the pending one under
 * events_mutex(), and vi_tick turns it into register values, makes it current and copies it back
 * as the base for further changes. A screen update carries the registers computed on the tick
 * before. The VI thread paces the ticks on a 60 Hz grid counted from time_base() until exit is
 * requested, and the retrace messages for the game are posted from the same tick.
 */
#include "veskor/vi.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include "hostos/clock.h"
#include "veskor/callbacks.h"
#include "veskor/events.h"
#include "veskor/queues.h"
#include "veskor/threads.h"
#include "veskor/timers.h"
#include "halden/games.h"
#include "halden/translated.h"

namespace veskor {

namespace {

// Word offsets of the OSViMode record that the registers come from.
namespace vi_mode {
// Offsets count bytes, so 0x08 is the third 32-bit word, index 2 of builtin_mode.
constexpr std::uint32_t control = 0x04;
constexpr std::uint32_t width = 0x08;
constexpr std::uint32_t burst = 0x0C;
constexpr std::uint32_t v_sync = 0x10;
constexpr std::uint32_t h_sync = 0x14;
constexpr std::uint32_t leap = 0x18;
constexpr std::uint32_t h_start = 0x1C;
constexpr std::uint32_t x_scale = 0x20;
constexpr std::uint32_t origin = 0x28;
constexpr std::uint32_t y_scale = 0x2C;
constexpr std::uint32_t v_start = 0x30;
constexpr std::uint32_t v_burst = 0x34;
constexpr std::uint32_t v_intr = 0x38;
}  // namespace vi_mode

// The mode shown before a game has started, in RDRAM's word order.
alignas(4) const std::uint32_t builtin_mode[20] = {
    0x02000000, 0x0000311E, 0x00000140, 0x03E52239, 0x0000020D, 0x00000C15, 0x0C150C15,
    0x006C02EC, 0x00000200, 0x00000000, 0x00000280, 0x00000400, 0x002501FF, 0x000E0204,
    0x00000002, 0x00000280, 0x00000400, 0x002501FF, 0x000E0204, 0x00000002,
};
// The framebuffers it alternates between: a choice of this video interface,
// not of any game (none has run yet), at the top of the 8 MiB of RDRAM.
constexpr std::uint32_t builtin_framebuffers[2] = {0x80700000, 0x80725800};

PendingViState states[2];
int current_index = 0;
ViRegisters computed{};
ViRegisters published{};
std::uint64_t tick_counter = 0;
std::uint32_t retrace_countdown = 1;
bool second_builtin_framebuffer = false;
std::thread vi_thread;

std::uint32_t mode_word(const std::uint8_t* mode, std::uint32_t offset) {
    std::uint32_t v;
    std::memcpy(&v, mode + offset, 4);
    return v;
}

// Call with events_mutex() held, and do not keep the reference across a flip of current_index,
// after which it names the current state.
PendingViState& pending() {
    return states[current_index ^ 1];
}

void compute_registers(const PendingViState& s) {
    const std::uint8_t* m = s.mode;
    // Control comes from the state and not from the mode record, so changes by
    // set_vi_special_features survive.
    computed.status = s.control;
    // The mode's origin is an offset into the framebuffer: 0x80700000 is physical 0x00700000 on
    // the console, and the built-in mode's 0x280 makes it 0x00700280.
    computed.origin = vantor::virtual_to_physical(s.framebuffer) + mode_word(m, vi_mode::origin);
    computed.width = mode_word(m, vi_mode::width);
    computed.burst = mode_word(m, vi_mode::burst);
    computed.v_sync = mode_word(m, vi_mode::v_sync);
    computed.h_sync = mode_word(m, vi_mode::h_sync);
    computed.leap = mode_word(m, vi_mode::leap);
    computed.x_scale = mode_word(m, vi_mode::x_scale);
    computed.h_start = (s.state_flags & vi_state_black) ? 0 : mode_word(m, vi_mode::h_start);
    computed.v_start = mode_word(m, vi_mode::v_start);
    computed.v_burst = mode_word(m, vi_mode::v_burst);
    computed.v_intr = mode_word(m, vi_mode::v_intr);
    computed.y_scale = mode_word(m, vi_mode::y_scale);
}

}  // namespace

void reset_vi_state() {
    std::lock_guard lock(events_mutex());
    states[0] = PendingViState{};
    states[1] = PendingViState{};
    current_index = 0;
    computed = ViRegisters{};
    published = ViRegisters{};
    retrace_countdown = 1;
    second_builtin_framebuffer = false;
}

void set_vi_event(std::int32_t queue, std::uint32_t message, std::uint32_t retrace_count) {
    std::lock_guard lock(events_mutex());
    pending().event_queue = queue;
    pending().event_message = message;
    pending().retrace_count = retrace_count;
}

void set_vi_framebuffer(std::uint32_t address) {
    std::lock_guard lock(events_mutex());
    pending().framebuffer = address;
}

void set_vi_mode(std::uint8_t* rdram, std::int32_t mode) {
    std::lock_guard lock(events_mutex());
    const std::uint8_t* record = mips::host_address(rdram, mode);
    // The record is kept by pointer and read again on later ticks, whereas control is copied here.
    // Earlier special features and black are lost, so set the mode before them.
    pending().mode = record;
    pending().control = mode_word(record, vi_mode::control);
    pending().state_flags = 0;
}

void set_vi_special_features(std::uint32_t features) {
    std::lock_guard lock(events_mutex());
    std::uint32_t& c = pending().control;
    // Features come in pairs, set then clear, so when both bits of a pair are given the clear
    // wins: 0x03 leaves 0x08 off. Pairs not named keep their value.
    if (features & 0x01) c |= 0x08;
    if (features & 0x02) c &= ~0x08u;
    if (features & 0x04) c |= 0x04;
    if (features & 0x08) c &= ~0x04u;
    if (features & 0x10) c |= 0x10;
    if (features & 0x20) c &= ~0x10u;
    if (features & 0x40) {
        c &= ~0x10300u;
        c |= 0x10000;
    }
    if (features & 0x80) {
        c &= ~0x10000u;
        if (pending().mode != nullptr) {
            // Brings back the mode's own two bits, which 0x40 clears; a mode control of 0x311E
            // gives 0x100.
            c |= mode_word(pending().mode, vi_mode::control) & 0x300;
        }
    }
}

void set_vi_black(bool on) {
    std::lock_guard lock(events_mutex());
    if (on) {
        pending().state_flags |= vi_state_black;
    } else {
        pending().state_flags &= ~vi_state_black;
    }
}

ViRegisters* current_vi_registers() {
    return &published;
}

PendingViState pending_vi_state() {
    std::lock_guard lock(events_mutex());
    return pending();
}

ViRegisters computed_vi_registers() {
    std::lock_guard lock(events_mutex());
    return computed;
}

void vi_tick(std::uint8_t* rdram) {
    const bool started = vantor::game_has_started();
    {
        std::lock_guard lock(events_mutex());
        if (!started) {
            pending().mode = reinterpret_cast<const std::uint8_t*>(builtin_mode);
            pending().framebuffer = builtin_framebuffers[second_builtin_framebuffer ? 1 : 0];
            second_builtin_framebuffer = !second_builtin_framebuffer;
        }
        // Pushed before the new values are computed, so a change reaches the screen queue one tick
        // after its registers are worked out.
        push_gfx_action(ScreenUpdateAction{computed});
        if (pending().mode != nullptr) {
            compute_registers(pending());
        }
        current_index ^= 1;
        // Without this copy the setters would work on a state one tick older, and setting just the
        // framebuffer could bring back an outdated mode.
        pending() = states[current_index];
    }
    if (started) {
        std::lock_guard lock(events_mutex());
        // With a retrace_count of 2 the message goes out on the first started tick and then on
        // every second one.
        if (--retrace_countdown == 0) {
            const PendingViState& cur = states[current_index];
            if (cur.event_queue != 0) {
                post_message(rdram, cur.event_queue, cur.event_message, 0);
            }
            retrace_countdown = cur.retrace_count;
        }
    }
    // Called with the mutex released, so the callback can use the setters, which lock it.
    if (events_callbacks().after_vi_tick != nullptr) {
        events_callbacks().after_vi_tick();
    }
}

void start_vi_thread(std::uint8_t* rdram) {
    // Assigning over a std::thread that is still joinable terminates the process, so join before
    // starting again.
    vi_thread = std::thread([rdram] {
        name_host_thread("VI Thread");
        check_host_thread_priority(4);
        retrace_countdown = 1;
        while (!vantor::exit_requested()) {
            const std::uint64_t base = time_base();
            // Multiplying before dividing keeps the error from building up: tick 1 is 16,666,000
            // ns after the base, tick 60 exactly 1 s.
            const std::uint64_t target = base + tick_counter * 1000000 / 60 * 1000;
            const std::uint64_t now = hostos::perf_counter();
            if (target > now && target - now < 2000000000ull) {
                sleep_to(target);
            }
            // Derived from the clock, so missed ticks are skipped and not caught up: 50 ms after
            // the base gives 3 + 1 = 4.
            tick_counter = static_cast<std::uint64_t>(elapsed_since_time_base()) * 60 / 1000000000ull + 1;
            vi_tick(rdram);
        }
    });
}

void join_vi_thread() {
    if (vi_thread.joinable()) {
        vi_thread.join();
    }
}

}  // namespace veskor
