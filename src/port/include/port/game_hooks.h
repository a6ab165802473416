#pragma once
// The port's native hooks for fixed points of translated game functions: the
// widescreen widening of the game's own culling and terrain ranges, two
// forced values, rate-limited logs of internal queues and terrain objects,
// and a wait that keeps a message pointing into a stack frame alive. Also the
// warp and time requests of the debug menu.
// Game memory is read only where it lies inside RDRAM: a bad record makes a
// hook do nothing, never a host fault.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "halden/context.h"

namespace tollan64 {

// Fills the translated code's hook table with the hooks below that it has a
// point for, and the overlay hook; the shell does so at start-up, before any
// translated code runs.
void install_game_hooks();

// ---- logs (standard error, at most one line every 500 ms each) ----

// a0 the job's queue address, s0 the job record (0 when none matched).
// Also publishes the RDRAM base and looks for the RAM-dump marker.
void log_job_poll(std::uint8_t* rdram, RegisterContext* ctx);
// a0 batch, a1 triple count, a2 queue to notify.
void log_dma_enqueue(std::uint8_t* rdram, RegisterContext* ctx);
// v0's low byte non-zero when a message arrived (its record at sp + 0x10);
// prints every arrival, and the absence of one at most every 500 ms.
void log_frontend_slots(std::uint8_t* rdram, RegisterContext* ctx);
// a2 the terrain object; only while AESK_TERRAIN_LOG is set.
void log_terrain_object(std::uint8_t* rdram, RegisterContext* ctx);

// ---- the wait for a stack message ----

// What the wait needs of the world; tests give a clock and a pass of their own.
struct StackMessageWait {
    std::function<std::int64_t()> now_ns;
    // One pass of letting other game threads run (deliver queued messages,
    // preempt, wait up to 1 ms for one more, preempt).
    std::function<void(std::uint8_t* rdram)> pass;
};

// The message at sp + 0x10 was sent to the queue of the job whose id is at
// s3 + 0x58: waits until it has left that queue, or 2 s passed.
void wait_stack_message_taken(std::uint8_t* rdram, RegisterContext* ctx);
void wait_stack_message_taken(std::uint8_t* rdram, RegisterContext* ctx, const StackMessageWait& wait);

// One pass of a polling loop of the audio code: publishes the RDRAM base and
// lets other game threads run.
void busy_wait_yield(std::uint8_t* rdram);

// Whether AESK_TEST_AUDIO_IDLE is set (read once); the audio idle test's
// hook puts it in v0.
bool test_audio_idle_enabled();
void report_test_audio_idle(std::uint8_t* rdram, RegisterContext* ctx);

// ---- widening (each does nothing while widen_ratio is at most 1) ----

// Divides f6 (register 6) or f2 (any other number) by the ratio.
void narrow_by_widen_ratio(std::uint8_t* rdram, RegisterContext* ctx, int register_number);
// Multiplies the float at sp + 0x40 by the ratio, unless AESK_NO_TERRAIN_WIDEN is set.
void widen_terrain_range(std::uint8_t* rdram, RegisterContext* ctx);
// Multiplies f2 by the ratio, unless AESK_NO_CULL_WIDEN is set.
void widen_cull_limit(std::uint8_t* rdram, RegisterContext* ctx);

// ---- forced values ----

// v0 = 0.
void clear_v0_hook(std::uint8_t* rdram, RegisterContext* ctx);
// The four words at a0 = 0.
void clear_four_words_hook(std::uint8_t* rdram, RegisterContext* ctx);

// ---- debug requests ----

struct DebugWarpScene {
    std::int32_t number = 0;
    std::string name;
    std::vector<std::string> entrance_names;
};
struct DebugWarpArea {
    std::string name;
    std::vector<DebugWarpScene> scenes;
};

// The debug menu's warp table: one area "None" with one scene {0, "None",
// ["None"]} until something fills it. Filled before the menu first reads it.
std::vector<DebugWarpArea>& debug_warp_table();

// (scene number << 8) | ((entrance * 16) & 0xFF), cut to 16 bits, into the
// warp word; an area or scene outside the table changes nothing.
void post_debug_warp_request(std::uint32_t area, std::uint32_t scene, std::uint32_t entrance);
// (day << 16) | (hour << 8) | minute into the time word.
void post_debug_time_request(std::uint8_t day, std::uint8_t hour, std::uint8_t minute);
// The last requests; nothing in the game reads them yet.
std::uint16_t debug_warp_word();
std::uint32_t debug_time_word();

}  // namespace tollan64
