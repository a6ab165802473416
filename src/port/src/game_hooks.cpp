/*
 * Supplies the hooks that translated game code calls at chosen points with the RDRAM base and the
 * register context; install_game_hooks fills the hook table. Some hooks log, some change a
 * register or a stack slot before the game goes on, such as those that scale by widen_ratio, and
 * some let other game threads run. On the way they publish the RDRAM base and the latest far
 * terrain object for the diagnostics threads. Debug warp and time requests are separate: they are
 * posted into two atomic words and read back from there.
 */
#include "port/game_hooks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "hostos/clock.h"
#include "hostos/environment.h"
#include "port/overlay_hook.h"
#include "port/port_state.h"
#include "port/task_diagnostics.h"
#include "port/trace.h"
#include "records/addresses.h"
#include "records/frontend.h"
#include "records/game_job.h"
#include "records/hook_frames.h"
#include "records/model_mesh.h"
#include "records/render_state.h"
#include "common/game_hooks.h"
#include "halden/translated.h"
#include "veskor/queues.h"
#include "veskor/scheduling.h"

namespace tollan64 {

namespace {

using mips::gpr;
using translated::records::FrontendSlot;
using translated::records::FrontendPollFrame;
using translated::records::GameJob;
using translated::records::JobSendFrame;
using translated::records::ModelMesh;
using translated::records::TerrainPatch;
using translated::records::RenderState;
using translated::records::TerrainRangeFrame;

constexpr std::int64_t log_interval_ns = 500'000'000;
// No game builds longer job lists; a list that does not end by then is a
// loop or garbage.
constexpr std::uint32_t job_list_limit = 4096;
constexpr std::uint32_t terrain_log_limit = 3000;
constexpr std::uint32_t terrain_patch_limit = 2000;
constexpr std::int64_t stack_message_patience_ns = 2'000'000'000;

std::int64_t monotonic_ns() { return static_cast<std::int64_t>(hostos::perf_counter()); }

// True at most once every 500 ms per log; the first call is due.
bool due(std::atomic<std::int64_t>& last) {
    const std::int64_t now = monotonic_ns();
    std::int64_t previous = last.load(std::memory_order_relaxed);
    // 0 means never logged. After a line at 1.0 s, a call at 1.3 s is refused and one at 1.5 s is
    // due.
    if (previous != 0 && now - previous < log_interval_ns) return false;
    // If two threads get here together, the exchange succeeds for one of them, so one line is
    // printed.
    return last.compare_exchange_strong(previous, now);
}

std::atomic<std::int64_t> last_job_poll{0};
std::atomic<std::int64_t> last_dma_enqueue{0};
std::atomic<std::int64_t> last_frontend_slots{0};

std::uint32_t terrain_logged = 0;

std::atomic<std::uint16_t> warp_word{0};
std::atomic<std::uint32_t> time_word{0};

std::uint32_t reg32(const RegisterContext* ctx, int n) { return mips::lo32(ctx->r[n]); }

bool readable(gpr address, std::uint64_t size) { return mips::in_rdram(address, size); }

void let_other_threads_run(std::uint8_t* rdram) {
    // Messages from outside are delivered first, so that the check after it can switch to a thread
    // they made ready. The timed wait gives later ones a chance and is followed by a check for the
    // same reason.
    veskor::deliver_external_messages(rdram);
    veskor::check_preemption(rdram);
    veskor::await_external_message_timed(rdram, 1);
    veskor::check_preemption(rdram);
}

// The queue of the job with this id, or 0.
gpr job_queue(std::uint8_t* rdram, std::uint32_t id) {
    gpr job = mips::lw(rdram, mips::addr(translated::records::job_list_head));
    for (std::uint32_t walked = 0; job != 0 && walked < job_list_limit; ++walked) {
        // The links come from game memory, so each record is checked before it is read; a bad link
        // ends the search like the end of the list.
        if (!readable(job, GameJob::record_size)) return 0;
        // The queue lies inside the job record, so its address is an offset from the job and not a
        // pointer to load.
        if (mips::load_u32(rdram, job + GameJob::id) == id) return job + GameJob::queue;
        job = mips::lw(rdram, job + GameJob::next);
    }
    return 0;
}

// Whether `message` still waits in the queue; false for a queue that is
// empty or cannot be read.
bool still_queued(std::uint8_t* rdram, gpr queue, std::uint32_t message) {
    namespace q = veskor::os_mesg_queue;
    const auto valid = static_cast<std::int32_t>(mips::load_u32(rdram, queue + q::valid_offset));
    const auto first = mips::load_u32(rdram, queue + q::first_offset);
    const auto capacity = static_cast<std::int32_t>(mips::load_u32(rdram, queue + q::capacity_offset));
    const gpr array = mips::lw(rdram, queue + q::buffer_offset);
    if (valid <= 0 || capacity <= 0) return false;
    const auto slots = static_cast<std::uint32_t>(capacity);
    if (!readable(array, std::uint64_t{slots} * 4)) return false;
    // A ring never holds more than its capacity.
    const std::uint32_t count = std::min(static_cast<std::uint32_t>(valid), slots);
    for (std::uint32_t k = 0; k < count; ++k) {
        // Walks from the oldest message round the end: capacity 8, first 6 and 3 messages give
        // slots 6, 7 and 0. The sum is 64 bits wide, so a large first cannot wrap before the
        // remainder is taken.
        const std::uint32_t slot = static_cast<std::uint32_t>((std::uint64_t{first} + k) % slots);
        if (mips::load_u32(rdram, array + 4 * gpr{slot}) == message) return true;
    }
    return false;
}

}  // namespace

void install_game_hooks() {
    translated::support::GameHooks& hooks = translated::support::game_hooks();
    hooks.overlay_load = register_overlay_hook;
    hooks.job_poll = log_job_poll;
    hooks.dma_enqueue = log_dma_enqueue;
    hooks.cull_limit = widen_cull_limit;
    hooks.terrain_range = widen_terrain_range;
    // The lambdas fit the hook signature and fix the FPU register that holds the value, 6 here and
    // 2 in the next hook.
    hooks.box_projected_x = [](std::uint8_t* rdram, RegisterContext* ctx) { narrow_by_widen_ratio(rdram, ctx, 6); };
    hooks.box_view_x = [](std::uint8_t* rdram, RegisterContext* ctx) { narrow_by_widen_ratio(rdram, ctx, 2); };
    hooks.retrace_status = clear_v0_hook;
    hooks.poll_pass = [](std::uint8_t* rdram, RegisterContext*) { busy_wait_yield(rdram); };
    hooks.rdp_sample = clear_four_words_hook;
    hooks.terrain_build = log_terrain_object;
    hooks.audio_idle_switch = report_test_audio_idle;
    hooks.picture_reply_sent = [](std::uint8_t* rdram, RegisterContext* ctx) { wait_stack_message_taken(rdram, ctx); };
    hooks.frontend_slots = log_frontend_slots;
}

bool test_audio_idle_enabled() {
    static const bool enabled = hostos::env_switch("AESK_TEST_AUDIO_IDLE");
    return enabled;
}

void report_test_audio_idle(std::uint8_t*, RegisterContext* ctx) { ctx->r[mips::v0] = test_audio_idle_enabled() ? 1 : 0; }

void log_job_poll(std::uint8_t* rdram, RegisterContext* ctx) {
    // Both calls come before the rate limit: each poll publishes the base and looks for the dump
    // marker, whether or not a line is printed.
    diagnostics_rdram_base.exchange(rdram);
    check_ram_dump_marker(rdram);
    if (!due(last_job_poll)) return;
    const std::uint32_t record = reg32(ctx, mips::s0);
    std::fprintf(stderr, "[aesk] job poll: id 0x%08X record 0x%08X queue 0x%08X\n", reg32(ctx, mips::a0), record,
                 record == 0 ? 0u : record + GameJob::queue);
}

void log_dma_enqueue(std::uint8_t*, RegisterContext* ctx) {
    if (!due(last_dma_enqueue)) return;
    std::fprintf(stderr, "[aesk] dma enqueue: a0 0x%08X a1 0x%08X a2 0x%08X\n", reg32(ctx, mips::a0),
                 reg32(ctx, mips::a1), reg32(ctx, mips::a2));
}

void log_frontend_slots(std::uint8_t* rdram, RegisterContext* ctx) {
    char line[256];
    int used;
    // The low byte of v0 tells whether the poll got a message. Such polls are logged each time;
    // only the empty ones are rate limited.
    if ((ctx->r[mips::v0] & 0xFF) != 0) {
        const gpr message = ctx->r[mips::sp] + FrontendPollFrame::message;
        const unsigned id = readable(message, 1) ? static_cast<unsigned>(mips::lbu(rdram, message)) : 0;
        used = std::snprintf(line, sizeof line, "[aesk] fe slots: msg yes id %u", id);
    } else {
        if (!due(last_frontend_slots)) return;
        used = std::snprintf(line, sizeof line, "[aesk] fe slots: msg no");
    }
    // snprintf returns the length it wanted, so used can pass the end of line; the test stops the
    // loop before sizeof line - used could wrap to a huge size.
    for (std::uint32_t slot = 0; slot < FrontendSlot::count && used >= 0 && static_cast<std::size_t>(used) < sizeof line;
         ++slot) {
        const gpr at = mips::addr(FrontendSlot::at(slot));
        std::uint32_t bits = mips::load_u32(rdram, at + FrontendSlot::time);
        float t;
        std::memcpy(&t, &bits, 4);
        used += std::snprintf(line + used, sizeof line - static_cast<std::size_t>(used), " | %u: state %u id %u t %.2f",
                              slot, static_cast<unsigned>(mips::lbu(rdram, at + FrontendSlot::state)),
                              static_cast<unsigned>(mips::lbu(rdram, at + FrontendSlot::id)), static_cast<double>(t));
    }
    std::fprintf(stderr, "%s\n", line);
}

void log_terrain_object(std::uint8_t* rdram, RegisterContext* ctx) {
    static const bool enabled = hostos::env_switch("AESK_TERRAIN_LOG");
    if (!enabled) return;
    const gpr object = ctx->r[mips::a2];
    if (!readable(object, ModelMesh::size)) return;
    const std::uint32_t flags = mips::load_u32(rdram, object + ModelMesh::flags);
    const bool guarded = flags == ModelMesh::far_terrain_flags;
    // Past the limit nothing is printed, but the guard object is still kept up to date for
    // guard_thread.
    if (terrain_logged >= terrain_log_limit) {
        if (guarded) terrain_guard_object.store(mips::lo32(object));
        return;
    }
    ++terrain_logged;
    if (guarded) terrain_guard_object.store(mips::lo32(object));

    const std::uint32_t first = mips::load_u32(rdram, object + ModelMesh::geometry);
    std::uint32_t patches = 0;
    if (first != 0) {
        // The first patch counts as one and each next link that is not 0 adds one, so a chain of
        // three gives 3. A chain that loops stops at 2000, and a link outside RDRAM is counted but
        // not followed.
        patches = 1;
        gpr patch = mips::sx32(first);
        while (patches < terrain_patch_limit && readable(patch, 4)) {
            patch = mips::lw(rdram, patch + TerrainPatch::next);
            if (patch == 0) break;
            ++patches;
        }
    }
    // Happens once: the counter passes 1200 a single time, and writing the ring also ends ring
    // mode.
    if (terrain_logged == 1200 && function_trace_mode.load(std::memory_order_relaxed) == 2) {
        write_call_ring();
        std::printf("[terrain] call ring written\n");
    }
    std::printf("[terrain] obj 0x%08X flags 0x%08X 0x2C 0x%08X patches %u first 0x%08X frame %d\n",
                mips::lo32(object), flags, mips::load_u32(rdram, object + ModelMesh::state), patches, first,
                static_cast<std::int32_t>(mips::load_u32(rdram, mips::addr(RenderState::at(RenderState::view_stamp)))));
}

void wait_stack_message_taken(std::uint8_t* rdram, RegisterContext* ctx) {
    static const StackMessageWait real{monotonic_ns, let_other_threads_run};
    wait_stack_message_taken(rdram, ctx, real);
}

// Holds the sender here, with its stack frame intact, until the message it sent has left the job's
// queue. It gives up after 2 s, and does not wait at all when the job list is empty, a slot cannot
// be read or no job has the id.
void wait_stack_message_taken(std::uint8_t* rdram, RegisterContext* ctx, const StackMessageWait& wait) {
    if (mips::lw(rdram, mips::addr(translated::records::job_list_head)) == 0) return;
    const gpr message_slot = ctx->r[mips::sp] + JobSendFrame::message;
    // The id is addressed from s3, while the message lies in the frame at sp.
    const gpr job_id_slot = ctx->r[mips::s3] + JobSendFrame::job_id;
    if (!readable(message_slot, 4) || !readable(job_id_slot, 4)) return;
    const std::uint32_t target = mips::load_u32(rdram, message_slot);
    const gpr queue = job_queue(rdram, mips::load_u32(rdram, job_id_slot));
    if (queue == 0) return;
    const std::int64_t deadline = wait.now_ns() + stack_message_patience_ns;
    // The queue is read anew on each round, since wait.pass may have let the receiver take the
    // message.
    while (still_queued(rdram, queue, target) && wait.now_ns() < deadline) {
        diagnostics_rdram_base.exchange(rdram);
        wait.pass(rdram);
    }
}

void busy_wait_yield(std::uint8_t* rdram) {
    diagnostics_rdram_base.exchange(rdram);
    let_other_threads_run(rdram);
}

void narrow_by_widen_ratio(std::uint8_t*, RegisterContext* ctx, int register_number) {
    const float ratio = widen_ratio.load(std::memory_order_relaxed);
    // Written this way round so that a NaN ratio is turned away too, as is 1 or less.
    if (!(ratio > 1.0f)) return;
    // Any number other than 6 means register 2. At a ratio of 1.5 an x of 300 becomes 200, so it
    // still passes a limit of 200 made for the narrower picture.
    const int reg = register_number == 6 ? 6 : 2;
    mips::set_fpr_s(ctx, reg, mips::fpr_s(ctx, reg) / ratio);
}

void widen_terrain_range(std::uint8_t* rdram, RegisterContext* ctx) {
    static const bool switched_off = hostos::env_switch("AESK_NO_TERRAIN_WIDEN");
    const float ratio = widen_ratio.load(std::memory_order_relaxed);
    if (switched_off || !(ratio > 1.0f)) return;
    // The value is a float in the game's stack frame, so it is changed in memory: at a ratio of
    // 1.5, 1000 becomes 1500.
    const gpr slot = ctx->r[mips::sp] + TerrainRangeFrame::far_corner_x;
    if (!readable(slot, 4)) return;
    std::uint32_t bits = mips::load_u32(rdram, slot);
    float value;
    std::memcpy(&value, &bits, 4);
    value *= ratio;
    std::memcpy(&bits, &value, 4);
    mips::store_u32(rdram, slot, bits);
}

void widen_cull_limit(std::uint8_t*, RegisterContext* ctx) {
    static const bool switched_off = hostos::env_switch("AESK_NO_CULL_WIDEN");
    const float ratio = widen_ratio.load(std::memory_order_relaxed);
    if (switched_off || !(ratio > 1.0f)) return;
    // Here the limit grows, where narrow_by_widen_ratio shrinks the value: 100 becomes 150 at a
    // ratio of 1.5.
    mips::set_fpr_s(ctx, 2, mips::fpr_s(ctx, 2) * ratio);
}

void clear_v0_hook(std::uint8_t*, RegisterContext* ctx) { ctx->r[mips::v0] = 0; }

void clear_four_words_hook(std::uint8_t* rdram, RegisterContext* ctx) {
    const gpr buffer = ctx->r[mips::a0];
    // All 16 bytes must lie in RDRAM; otherwise none is written.
    if (!readable(buffer, 16)) return;
    for (gpr offset = 0; offset < 16; offset += 4) mips::store_u32(rdram, buffer + offset, 0);
}

std::vector<DebugWarpArea>& debug_warp_table() {
    // Starts with one area holding one scene, so area 0 and scene 0 are valid from the start.
    // Callers get the table itself and can change it.
    static std::vector<DebugWarpArea> table{{"None", {{0, "None", {"None"}}}}};
    return table;
}

void post_debug_warp_request(std::uint32_t area, std::uint32_t scene, std::uint32_t entrance) {
    const std::vector<DebugWarpArea>& table = debug_warp_table();
    // area and scene are positions in the table, not the game's numbers. A request out of range is
    // dropped and the earlier word stays.
    if (area >= table.size() || scene >= table[area].scenes.size()) return;
    const auto number = static_cast<std::uint32_t>(table[area].scenes[scene].number);
    // The scene number goes in the high byte and the entrance times 16 in the low one: number 0x12
    // and entrance 3 give 0x1230. The mask keeps a large entrance out of the scene byte, so 17
    // gives the same low byte as 1.
    warp_word.exchange(static_cast<std::uint16_t>(number << 8 | ((entrance * 16) & 0xFF)));
}

void post_debug_time_request(std::uint8_t day, std::uint8_t hour, std::uint8_t minute) {
    // Day 2 at 14:30 becomes 0x00020E1E. One word holds all three, so a reader never sees parts of
    // two requests.
    time_word.exchange(std::uint32_t{day} << 16 | std::uint32_t{hour} << 8 | minute);
}

// Reading leaves the word in place, so the same request is returned until another replaces it; 0
// stands until the first one.
std::uint16_t debug_warp_word() { return warp_word.load(); }
std::uint32_t debug_time_word() { return time_word.load(); }

}  // namespace tollan64
