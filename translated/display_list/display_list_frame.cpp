// The frame cycle: the pre-frame wait, the frame reset, the submission of the
// frame's list as a graphics task, the drain before a mode change, the frame
// statistics and the tick marks.
#include <bit>

#include "common/game_hooks.h"
#include "common/routine_support.h"
#include "display_list/display_list.h"
#include "display_list/display_list_frame.h"
#include "frame/frame_services.h"
#include "heap/heap.h"
#include "records/frame_cycle.h"
#include "records/frame_lists.h"
#include "records/framebuffer_ring.h"
#include "records/scheduler_message.h"
#include "retrace/retrace.h"
#include "vantor/os_routines.h"
#include "veskor/os_task.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::Frame;
using namespace translated::display_list;
using namespace translated::records;

// fill_task writes the task word by word at TaskRecord's offsets, while the OS routines read the
// same bytes as an OSTask. Should the two layouts drift apart, the build stops here instead of a
// pointer landing in the wrong field.
static_assert(TaskRecord::ucode_boot == offsetof(OSTask, ucode_boot));
static_assert(TaskRecord::ucode == offsetof(OSTask, ucode));
static_assert(TaskRecord::ucode_data == offsetof(OSTask, ucode_data));
static_assert(TaskRecord::output_buffer == offsetof(OSTask, output_buff));
static_assert(TaskRecord::data_ptr == offsetof(OSTask, data_ptr));
static_assert(TaskRecord::data_size == offsetof(OSTask, data_size));
static_assert(TaskRecord::yield_data_size == offsetof(OSTask, yield_data_size));
static_assert(TaskRecord::size == sizeof(OSTask));

namespace translated::display_list {

// The bins of all views lie in one flat run of words, so a single loop covers them. A head of 0 is
// what the flush takes as an empty bin. Nodes and list entries keep their old words; with the
// heads and counts at 0 nothing leads to them any more.
void clear_bins(std::uint8_t* rdram) {
    for (std::uint32_t word = 0; word < view_capacity * ViewBins::words; ++word) {
        mips::sw(rdram, addr(ViewBins::table) + 4 * word, 0);
    }
    mips::sw(rdram, addr(MeshDeferredList::count), 0);
    mips::sw(rdram, addr(DepthBinNode::count), 0);
    mips::sw(rdram, addr(ObjectListEntries::count), 0);
    mips::sw(rdram, addr(LayerBinNode::count), 0);
    // The flush loops up to this count, so a flush straight after a clear draws no view and never
    // reads the old ranges.
    mips::sw(rdram, addr(view_count), 0);
}

}  // namespace translated::display_list

namespace {

constexpr std::uint32_t task_done = gfx_done_queue;
constexpr std::uint32_t display_done = dp_done_queue;
// The flag for osRecvMesg that makes the thread sleep until a message arrives; the send to the
// scheduler passes 0 instead and does not wait.
constexpr gpr block = 1;

gpr byte_of(std::uint8_t* rdram, std::uint32_t field) { return mips::lbu(rdram, render_state(field)); }
void set_byte(std::uint8_t* rdram, std::uint32_t field, gpr value) { mips::sb(rdram, render_state(field), value); }

gpr ring_byte(std::uint8_t* rdram, std::uint32_t field) { return mips::lbu(rdram, addr(FramebufferRing::at(field))); }

// Ticks in seconds, both conversions unsigned with the image's corrections.
float seconds(std::uint8_t* rdram, gpr ticks, std::uint32_t corrections) {
    // `corrections` is the address of two doubles in a row: the first serves the tick count, the
    // one 8 bytes on serves the rate. Each conversion site of the image has its own pair, hence
    // the parameter.
    const float t = mips::cvt_s_u(mips::lo32(ticks), image_double(rdram, corrections));
    const float rate = mips::cvt_s_u(mips::load_u32(rdram, addr(FrameCycleData::ticks_per_second)),
                                     image_double(rdram, corrections + 8));
    return t / rate;
}

// The bit pattern is stored, not a converted value: 1.0f goes out as the word 0x3F800000.
// load_float is the exact reverse.
void store_float(std::uint8_t* rdram, gpr address, float value) { mips::sw(rdram, address, std::bit_cast<std::uint32_t>(value)); }
float load_float(std::uint8_t* rdram, gpr address) { return std::bit_cast<float>(mips::load_u32(rdram, address)); }

// One RDP figure: the counter word scaled by the image's factor.
gpr rdp_figure(std::uint8_t* rdram, gpr counter, std::uint32_t set) {
    // A set is three doubles: the correction for converting the counter at 0, the scale factor at
    // 8, the correction for converting back at 16. The product is taken in double and its fraction
    // is cut off, not rounded.
    const double scaled = image_double(rdram, set + 8) *
                          static_cast<double>(mips::cvt_s_u(mips::lo32(counter), image_double(rdram, set)));
    return mips::sx32(mips::trunc_u_d(scaled, image_double(rdram, set + 16)));
}

// The four counters sampled into the frame's words at `sample`, and the
// three figures the game keeps of them.
void take_rdp_figures(std::uint8_t* rdram, RegisterContext* ctx, gpr sample, std::uint32_t constants) {
    // The hook takes its argument in a0 like a game routine and fills the words at `sample`, so it
    // must run before the three reads below. Those use the words at 4, 8 and 12, each with its own
    // set of constants, rdp_set_size apart.
    ctx->r[mips::a0] = sample;
    translated::support::game_hooks().rdp_sample(rdram, ctx);
    const gpr busy = rdp_figure(rdram, mips::lw(rdram, sample + 4), constants);
    mips::sw(rdram, render_state(RenderState::rdp_busy), busy);
    const gpr pipe = rdp_figure(rdram, mips::lw(rdram, sample + 8), constants + FrameCycleData::rdp_set_size);
    // This figure is kept as the excess over the busy figure: 900 against a busy figure of 700 is
    // stored as 200.
    mips::sw(rdram, addr(FrameCycle::rdp_pipe_figure), mips::subu(pipe, busy));
    mips::sw(rdram, addr(FrameCycle::rdp_memory_figure),
             rdp_figure(rdram, mips::lw(rdram, sample + 12), constants + 2 * FrameCycleData::rdp_set_size));
}

// The message pointer is 0, so the message itself is dropped and only its arrival counts. The call
// blocks, so it may be made only when a message is due; callers test task_submitted or
// display_done_pending for that.
void receive(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t queue) {
    call(rdram, ctx, osRecvMesg_vantor, {addr(queue), 0, block});
}

// Only these six fields are written; the rest of gfx_task keeps what it holds. frame_list_first
// must already be set, which the first func_8000993C of the frame does.
void fill_task(std::uint8_t* rdram) {
    const auto field = [](std::uint32_t offset) { return addr(gfx_task + offset); };
    mips::sw(rdram, field(TaskRecord::ucode_boot), addr(boot_microcode));
    mips::sw(rdram, field(TaskRecord::ucode_boot_size), boot_microcode_size);
    mips::sw(rdram, field(TaskRecord::ucode), mips::lw(rdram, addr(gfx_ucode_text)));
    mips::sw(rdram, field(TaskRecord::ucode_data), mips::lw(rdram, addr(gfx_ucode_data)));
    mips::sw(rdram, field(TaskRecord::data_ptr), mips::addu(mips::lw(rdram, addr(frame_list_first)), -8));
    mips::sw(rdram, field(TaskRecord::data_size), 0);
}

}  // namespace

// Starts the interval that func_8001E340 measures. func_8000A3A8 calls it as its last step, so the
// next interval begins where the frame cycle ended.
[[gnu::noinline]] void func_8001E2FC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8001E2FC");
    mips::sw(rdram, addr(frame_mark), translated::support::os_time_low(rdram, ctx));
}

// The low word of the time is returned sign-extended, as a 32-bit result sits in a register:
// 0x80000000 comes back as 0xFFFFFFFF80000000.
[[gnu::noinline]] void func_8001E320(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8001E320");
    ctx->r[mips::v0] = mips::sx32(mips::lo32(translated::support::os_time_low(rdram, ctx)));
}

// The subtraction is modulo 32 bits, so a counter that wrapped once since the mark still gives the
// right span: a mark of 0xFFFFFFF0 and a time of 0x10 give 0x20.
[[gnu::noinline]] void func_8001E340(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8001E340");
    const gpr now = translated::support::os_time_low(rdram, ctx);
    ctx->r[mips::v0] = mips::subu(now, mips::lw(rdram, addr(frame_mark)));
}

// Raises pre_frame between the two calls, so func_80002D40 already runs with it set. func_8000A2A4
// lowers it again when it drains the cycle.
[[gnu::noinline]] void func_8001277C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8001277C");
    Frame frame(rdram, ctx, 0x18, 0x14);
    func_80016820(rdram, ctx);
    set_byte(rdram, RenderState::pre_frame, 1);
    func_80002D40(rdram, ctx);
    ctx->r[mips::v0] = 1;
}

// Prepares the state that the current parity selects. func_8000A3A8 has flipped the parity by
// then, so the chains released here are those of the frame before last; the blocks of the frame
// just submitted belong to the other parity and stay untouched while its task may still read them.
[[gnu::noinline]] void func_800097C4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800097C4");
    Frame frame(rdram, ctx, 0x18, 0x14);
    mips::sh(rdram, render_state(RenderState::scissor + 0), 0);
    mips::sh(rdram, render_state(RenderState::scissor + 2), 0);
    // 0 means that this frame has no piece yet: the next func_8000993C then starts the list
    // instead of patching a jump into an earlier piece.
    mips::sw(rdram, addr(dl_placeholder), 0);
    // The far corner is inclusive, so a width of 320 gives 319.
    mips::sh(rdram, render_state(RenderState::scissor + 4), mips::lhu(rdram, render_state(RenderState::width + 2)) - 1);
    mips::sh(rdram, render_state(RenderState::scissor + 6), mips::lhu(rdram, render_state(RenderState::height + 2)) - 1);
    func_800080D4(rdram, ctx);
    clear_bins(rdram);
    const gpr parity = byte_of(rdram, RenderState::frame_parity);
    // Each parity has its own matrix area, so rewinding the pointer here leaves the matrices of
    // the frame submitted last in place.
    mips::sw(rdram, addr(matrix_write_ptr), mips::lw(rdram, render_state(RenderState::matrix_areas) + 4 * parity));
    // One word clears the shared-mesh count and the framebuffer-command count.
    mips::sw(rdram, addr(FrameCycle::shared_mesh_count), 0);
    mips::sh(rdram, addr(selector_patch_count), 0);
    // Mode 1 asks for the border once per framebuffer of the ring and then stops: with 3 slots,
    // resets at 0, 1 and 2 drawn request it and the fourth clears the request. Other modes ask at
    // every reset. With borders disabled the request byte is left as it is.
    if (byte_of(rdram, RenderState::border_enable) != 0) {
        if (byte_of(rdram, RenderState::border_mode) == 1) {
            const gpr drawn = byte_of(rdram, RenderState::borders_drawn);
            if (drawn < ring_byte(rdram, FramebufferRing::slot_count)) {
                mips::sb(rdram, addr(FrameCycle::border_request), 1);
                set_byte(rdram, RenderState::borders_drawn, drawn + 1);
            } else {
                mips::sb(rdram, addr(FrameCycle::border_request), 0);
            }
        } else {
            mips::sb(rdram, addr(FrameCycle::border_request), 1);
        }
    }
    func_8001D964(rdram, ctx);
    ctx->r[mips::v0] = 1;
}

// Ends a frame: collects the previous task, releases what it was using, submits this frame's list
// and moves on to the other parity. The order matters, since the task-done wait is what allows the
// releases, and the parity may flip only after the chains of this frame have been looked up.
[[gnu::noinline]] void func_8000A3A8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8000A3A8");
    // The four sampled words take 0x20 to 0x2F of the 0x38-byte stack frame.
    constexpr std::int32_t sample_slot = 0x20;
    Frame frame(rdram, ctx, 0x38, 0x34);
    // Read before any wait, so last_frame_ticks covers the span since the end of the previous call
    // without the time spent waiting below.
    func_8001E340(rdram, ctx);
    mips::sw(rdram, render_state(RenderState::last_frame_ticks), ctx->r[mips::v0]);
    // The flag dates from an earlier call. Without the test, a first frame would sleep on a
    // message nobody has been asked to send.
    if (byte_of(rdram, RenderState::task_submitted) != 0) {
        receive(rdram, ctx, task_done);
        func_800166E8(rdram, ctx);
    }
    func_800167B8(rdram, ctx);
    // Puts the deferred mesh chains back on the free list. It has to follow the wait above,
    // because the previous task may have been drawing from those blocks.
    func_800086E8(rdram, ctx);
    for (gpr i = 0; i < mips::lhu(rdram, addr(FrameCycle::shared_mesh_count)); ++i) {
        call(rdram, ctx, func_80008890, {mips::lw(rdram, addr(FrameCycle::shared_meshes) + 4 * i)});
    }

    // Kept in a local because the head lookup and the flip near the end must use the same value. A
    // head of 0 means func_80008338 handed out no block for this frame.
    const gpr parity = byte_of(rdram, RenderState::frame_parity);
    const gpr head = mips::lw(rdram, addr(dl_main_heads) + 4 * parity);
    // Taken before the flag is raised for this frame's own task, so it tells whether the previous
    // submission still owes its display-done message.
    const gpr display_owed = byte_of(rdram, RenderState::display_done_pending);
    if (head == 0) {
        // Nothing was drawn: no task, and nothing is owed any more.
        set_byte(rdram, RenderState::display_done_pending, 0);
        set_byte(rdram, RenderState::task_submitted, 0);
        func_80016340(rdram, ctx);
    } else {
        const gpr framebuffer = call(rdram, ctx, func_8001649C, {1});
        if (framebuffer == 0) {
            if (display_owed != 0) {
                receive(rdram, ctx, display_done);
                func_80016704(rdram, ctx);
            }
            take_rdp_figures(rdram, ctx, frame.slot(sample_slot), FrameCycleData::rdp_without_framebuffer);
            func_80016340(rdram, ctx);
            func_80016808(rdram, ctx);
        } else {
            func_800168CC(rdram, ctx);
            // The second argument is what func_800168CC just left in v0, so no other call may come
            // between the two.
            call(rdram, ctx, func_80012CE0, {framebuffer, ctx->r[mips::v0]});
            // The RCP reads RDRAM and not the CPU's data cache; lists and matrices still sitting
            // in the cache would be missed by the task.
            osWritebackDCacheAll_vantor(rdram, ctx);
            fill_task(rdram);
            // From here one message is due on each of the two done queues, and these flags are how
            // later calls know to collect them.
            set_byte(rdram, RenderState::task_submitted, 1);
            set_byte(rdram, RenderState::display_done_pending, 1);
            // The queue carries the address of this record and not a copy, so both fields must be
            // in place before the send; the scheduler may pick it up at once.
            mips::sb(rdram, addr(frame_gfx_message + SchedulerMessage::kind), SchedulerMessage::kind_gfx);
            mips::sw(rdram, addr(frame_gfx_message + SchedulerMessage::task), addr(gfx_task));
            call(rdram, ctx, osSendMesg_vantor, {addr(scheduler_queue), addr(frame_gfx_message), 0});
            // This waits for the previous frame's drawing, not for the task just sent. Submitting
            // first lets the new task queue up while the old one finishes.
            if (display_owed != 0) {
                receive(rdram, ctx, display_done);
                func_80016704(rdram, ctx);
            }
            take_rdp_figures(rdram, ctx, frame.slot(sample_slot), FrameCycleData::rdp_with_framebuffer);
            call(rdram, ctx, set_vi_feature_flags, {translated::retrace::submission_vi_features});
            func_80016340(rdram, ctx);
            func_80012D80(rdram, ctx);
        }
    }

    // Each pass lets the other game threads run: with one game thread
    // running at a time, a bare spin would hold off the very work it waits
    // for.
    while (call(rdram, ctx, func_80001D80, {}) != 0) translated::support::game_hooks().poll_pass(rdram, ctx);

    mips::sw(rdram, render_state(RenderState::frame_number), mips::addu(mips::lw(rdram, render_state(RenderState::frame_number)), 1));
    // Flips between 0 and 1. The chain slots still point at the old parity until func_800097C4
    // calls func_800080D4, so that reset has to come before the next frame allocates blocks.
    set_byte(rdram, RenderState::frame_parity, parity ^ 1);

    gpr slot = mips::lbu(rdram, addr(FrameCycle::slot_ring_index));
    // An index the game never writes restarts the ring rather than clearing
    // a counter outside it.
    if (slot >= FrameCycle::slot_ring_entries) slot = 0;
    // The index moves on with wrap-around, while the counter cleared next is that of the entry
    // being left: with 3 entries, index 2 becomes 0 and entry 2 is cleared.
    mips::sb(rdram, addr(FrameCycle::slot_ring_index), slot + 1 == FrameCycle::slot_ring_entries ? 0 : slot + 1);
    mips::sh(rdram, addr(VertexSlotMap::entry(static_cast<std::uint32_t>(slot)) + VertexSlotMap::entry_counter), 0);
    func_8001E2FC(rdram, ctx);
    ctx->r[mips::v0] = 1;
}

// Brings the cycle to rest: collects both outstanding messages, then loops until no framebuffer is
// waiting to be shown. Each flag is lowered once its message is taken, as a later func_8000A3A8
// would otherwise block on a message that has already been consumed.
[[gnu::noinline]] void func_8000A2A4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8000A2A4");
    Frame frame(rdram, ctx, 0x18, 0x14);
    if (byte_of(rdram, RenderState::task_submitted) != 0) {
        receive(rdram, ctx, task_done);
        set_byte(rdram, RenderState::task_submitted, 0);
    }
    func_800167B8(rdram, ctx);
    if (byte_of(rdram, RenderState::display_done_pending) != 0) {
        receive(rdram, ctx, display_done);
        set_byte(rdram, RenderState::display_done_pending, 0);
    }
    set_byte(rdram, RenderState::pre_frame, 0);
    func_80016340(rdram, ctx);
    bool queued;
    do {
        func_80016770(rdram, ctx);
        // This call and func_80016748 bracket the look at the ring, as they do in func_80009F70;
        // reads of the ring states belong between them, and the pair must stay balanced on each
        // pass.
        func_80016720(rdram, ctx);
        queued = false;
        const gpr count = ring_byte(rdram, FramebufferRing::slot_count);
        // The count comes from RDRAM, so the table size bounds the loop as well: a count of 200
        // still reads no more than `slots` states.
        for (gpr i = 0; i < count && i < FramebufferRing::slots; ++i) {
            const gpr state = ring_byte(rdram, FramebufferRing::states + static_cast<std::uint32_t>(i));
            if (state == slot_presented || state == slot_flip_requested) queued = true;
        }
        func_80016748(rdram, ctx);
    } while (queued);
}

// Fills the caller's record with the times since the previous call, the running means and the
// submission time. The sums, the call count and the mark live in the render state, so each call
// builds on the ones before it.
[[gnu::noinline]] void func_80009F70(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80009F70");
    constexpr std::int32_t flip_slot = 0x18, shown_gfx_slot = 0x1C;
    Frame frame(rdram, ctx, 0x28, 0x24);
    const gpr s = translated::support::checked("func_80009F70", ctx->r[mips::a0], FrameStatistics::size);
    func_80016720(rdram, ctx);
    const gpr now = translated::support::os_time_low(rdram, ctx);
    const gpr mark = mips::lw(rdram, render_state(RenderState::statistics_mark));
    // All ones marks that there is no earlier call to measure from, and the step is then 0. The
    // constant is sign-extended because lw sign-extends too; a plain 0xFFFFFFFF would not match.
    if (mark == mips::sx32(0xFFFFFFFF)) {
        store_float(rdram, s + FrameStatistics::time_step, 0.0f);
        mips::sw(rdram, s + FrameStatistics::previous_frame, 0);
        mips::sw(rdram, s + FrameStatistics::frame, 0);
    } else {
        const gpr frame_number = mips::lw(rdram, render_state(RenderState::frame_number));
        mips::sw(rdram, s + FrameStatistics::previous_frame, mips::addu(frame_number, -1));
        mips::sw(rdram, s + FrameStatistics::frame, frame_number);
        store_float(rdram, s + FrameStatistics::time_step,
                    seconds(rdram, mips::subu(now, mark), FrameCycleData::since_call_corrections));
    }
    // Writes the shown frame into the record and two tick counts into the stack slots, which the
    // conversions below read back.
    call(rdram, ctx, func_800168DC, {s + FrameStatistics::shown_frame, frame.slot(flip_slot), frame.slot(shown_gfx_slot)});
    const float flip = seconds(rdram, mips::lw(rdram, frame.slot(flip_slot)), FrameCycleData::flip_corrections);
    store_float(rdram, s + FrameStatistics::flip_seconds, flip);
    const gpr flip_sum = render_state(RenderState::flip_seconds_sum);
    store_float(rdram, flip_sum, load_float(rdram, flip_sum) + flip);
    const float shown = seconds(rdram, mips::lw(rdram, frame.slot(shown_gfx_slot)), FrameCycleData::shown_gfx_corrections);
    store_float(rdram, s + FrameStatistics::shown_gfx_seconds, shown);
    const gpr shown_sum = render_state(RenderState::shown_gfx_seconds_sum);
    store_float(rdram, shown_sum, load_float(rdram, shown_sum) + shown);
    const gpr calls = render_state(RenderState::statistics_calls);
    // Counted before the means are formed, so from a start of 0 the first division already has a
    // nonzero count, given a nonzero increment.
    store_float(rdram, calls, load_float(rdram, calls) + image_float(rdram, FrameCycleData::call_increment));
    store_float(rdram, s + FrameStatistics::mean_flip_seconds, load_float(rdram, flip_sum) / load_float(rdram, calls));
    store_float(rdram, s + FrameStatistics::mean_shown_gfx_seconds,
                load_float(rdram, shown_sum) / load_float(rdram, calls));
    func_80002DD0(rdram, ctx);
    // func_80002DD0 returns its float in f0, so it is read before another call can overwrite it.
    store_float(rdram, s + FrameStatistics::frame_period,
                mips::fpr_s(ctx, 0) / image_float(rdram, FrameCycleData::period_divisor));
    // The time taken at the start is stored, not a fresh one, so successive steps join without a
    // gap and include the time spent in here.
    mips::sw(rdram, render_state(RenderState::statistics_mark), now);

    float submission;
    // Both flags set means a frame is submitted but still held back, so its time has to be
    // estimated; otherwise the interval already measured is used.
    if (byte_of(rdram, RenderState::submission_outstanding) != 0 && byte_of(rdram, RenderState::submission_waiting) != 0) {
        const gpr last_swap = mips::lw(rdram, render_state(RenderState::previous_retrace));
        if (last_swap == mips::sx32(0xFFFFFFFF)) {
            submission = 0.0f;
        } else {
            // The frame is held: the time it has waited so far, and the
            // retraces it will still wait.
            const float waited = seconds(rdram, mips::subu(mips::lw(rdram, addr(retrace_time)), last_swap),
                                         FrameCycleData::submission_corrections);
            func_80002DD0(rdram, ctx);
            const float period = mips::fpr_s(ctx, 0);
            // Both bytes are widened to signed first, so more retraces than the interval give a
            // small negative number: 2 minus 3 is -1 and takes the n < 2 branch instead of
            // becoming a huge count.
            const std::int32_t n = static_cast<std::int32_t>(ring_byte(rdram, FramebufferRing::frame_interval)) -
                                   static_cast<std::int32_t>(ring_byte(rdram, FramebufferRing::since_flip));
            // With n at 3 the remaining wait is three periods times the held-frames scale; at 1 or
            // below the count drops out and the single scale applies.
            submission = n < 2 ? waited + period * image_float(rdram, FrameCycleData::held_single_scale)
                               : waited + period * image_float(rdram, FrameCycleData::held_frames_scale) *
                                              mips::cvt_s_w(static_cast<std::uint32_t>(n));
        }
    } else {
        submission = seconds(rdram, mips::lw(rdram, render_state(RenderState::retrace_interval)),
                             FrameCycleData::submission_corrections);
    }
    store_float(rdram, s + FrameStatistics::submission_seconds, submission);
    func_80016748(rdram, ctx);
    ctx->r[mips::v0] = 1;
}
