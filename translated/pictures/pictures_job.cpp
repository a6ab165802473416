// The picture job: screens post requests naming a descriptor and a file,
// the job opens each picture, builds its tiles one per turn so that the
// screens can draw the ready ones, and replies with the request's ticket.
// No request is lost: a post to a full queue waits for room, a reply is
// written only once the one before it was taken, and stopping the job gives
// back what the picture in progress holds.
#include <cstdio>

#include "common/game_hooks.h"
#include "common/routine_support.h"
#include "heap/heap.h"
#include "picture_decoder/picture_decoder.h"
#include "pictures/pictures.h"
#include "pictures/pictures_support.h"
#include "records/game_job.h"
#include "records/game_progress.h"
#include "records/pictures.h"
#include "sdk/sdk_format.h"
#include "system/system_jobs.h"
#include "veskor/queues.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::checked;
using translated::support::Frame;
using namespace translated::records;
using namespace translated::pictures;

namespace {

using J = PictureJob;
using Q = PictureRequest;

gpr job_of(std::uint8_t* rdram, std::uint32_t id) {
    for (gpr job = mips::lw(rdram, addr(job_list_head)); job != 0; job = mips::lw(rdram, job + GameJob::next)) {
        checked("ovl1_func_800A4780", job, GameJob::record_size);
        if (u32(rdram, job, GameJob::id) == id) return job;
    }
    return 0;
}

// Whether `message` still waits in the queue of job `id`.
bool still_queued(std::uint8_t* rdram, std::uint32_t id, std::uint32_t message) {
    namespace q = veskor::os_mesg_queue;
    const gpr job = job_of(rdram, id);
    if (job == 0) return false;
    const gpr queue = job + GameJob::queue;
    const auto valid = static_cast<std::int32_t>(u32(rdram, queue, q::valid_offset));
    const auto capacity = static_cast<std::int32_t>(u32(rdram, queue, q::capacity_offset));
    if (valid <= 0 || capacity <= 0) return false;
    const std::uint32_t first = u32(rdram, queue, q::first_offset);
    const gpr array = checked("ovl1_func_800A4780", mips::lw(rdram, queue + q::buffer_offset), 4 * static_cast<std::uint32_t>(capacity));
    for (std::int32_t k = 0; k < valid && k < capacity; ++k) {
        const std::uint32_t slot = (first + static_cast<std::uint32_t>(k)) % static_cast<std::uint32_t>(capacity);
        if (u32(rdram, array, 4 * slot) == message) return true;
    }
    return false;
}

// Messages waiting in the queue of job `id`; 0 when there is no such job.
std::uint32_t queued(std::uint8_t* rdram, std::uint32_t id) {
    const gpr job = job_of(rdram, id);
    if (job == 0) return 0;
    const auto valid = static_cast<std::int32_t>(u32(rdram, job + GameJob::queue, veskor::os_mesg_queue::valid_offset));
    return valid > 0 ? static_cast<std::uint32_t>(valid) : 0;
}

// Closes the picture of a build record whatever state it was left in.
void close_record(std::uint8_t* rdram, RegisterContext* ctx, gpr descriptor, gpr record) {
    call(rdram, ctx, ovl1_func_800A4F8C, {descriptor, record});
}

}  // namespace

void ovl1_func_800A4FE8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A4FE8");
    const gpr priority = ctx->r[mips::a0] & 0xFF;
    const Frame frame(rdram, ctx, 24, 20);
    const gpr id = call(rdram, ctx, func_80007358, {J::capacity, J::stack, priority, addr(J::entry)});
    mips::sw(rdram, addr(PictureGlobals::ticket_counter), 1);
    mips::sw(rdram, addr(PictureGlobals::job_id), id);
    call(rdram, ctx, func_800074CC, {id});
}

void ovl1_func_800A5078(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A5078");
    const gpr descriptor = ctx->r[mips::a0];
    const gpr name = ctx->r[mips::a1];
    const Frame frame(rdram, ctx, 24, 20);
    const gpr request = call(rdram, ctx, func_800020C0, {Q::size, 0});
    if (!translated::support::allocated("ovl1_func_800A5078", request, Q::size)) {
        // Nothing was posted: no ticket to wait for.
        ctx->r[mips::v0] = -1;
        return;
    }
    checked("ovl1_func_800A5078", request, Q::size);
    for (std::uint32_t i = 0; i < Q::size; i += 4) set32(rdram, request, i, 0);
    set32(rdram, request, Q::descriptor, mips::lo32(descriptor));
    const std::uint32_t n = translated::sdk::text_length(rdram, name, Q::name_size);
    if (n < Q::name_size) {
        for (std::uint32_t i = 0; i < n; ++i) set8(rdram, request, Q::name + i, mips::lo32(mips::lbu(rdram, mips::addu(name, i))));
    } else {
        // Left empty, the name opens nothing: the job answers with no tiles.
        std::printf("[aesk] ovl1_func_800A5078: a picture name of %u bytes or more is refused\n", Q::name_size);
        std::fflush(stdout);
    }
    const gpr requester = mips::lw(rdram, addr(main_job_id));
    const gpr ticket = mips::lw(rdram, addr(PictureGlobals::ticket_counter));
    set32(rdram, request, Q::reply_to, mips::lo32(requester));
    set32(rdram, request, Q::ticket, mips::lo32(ticket));
    // The job's file-system requests answer into the same queue: a post
    // leaves one slot free for them, waiting while the queue is that full.
    const gpr job_id = mips::lw(rdram, addr(PictureGlobals::job_id));
    while (queued(rdram, mips::lo32(job_id)) + 1 >= J::capacity) translated::support::game_hooks().poll_pass(rdram, ctx);
    call(rdram, ctx, func_800076A8, {requester, job_id, request, translated::system::send_option_retry});
    mips::sw(rdram, addr(PictureGlobals::ticket_counter), mips::addu(ticket, 1));
    ctx->r[mips::v0] = ticket & 0xFF;
}

void ovl1_func_800A512C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A512C");
    const gpr out = ctx->r[mips::a0];
    const Frame frame(rdram, ctx, 24, 20);
    const gpr message = call(rdram, ctx, func_800075F4, {mips::lw(rdram, addr(main_job_id))});
    if (message == 0) {
        ctx->r[mips::v0] = 0;
        return;
    }
    const gpr reply = checked("ovl1_func_800A512C", message, PictureReply::size);
    mips::sb(rdram, checked("ovl1_func_800A512C", out, 1), mips::lbu(rdram, reply + PictureReply::ticket_low));
    ctx->r[mips::v0] = 1;
}

void ovl1_func_800A5030(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A5030");
    const Frame frame(rdram, ctx, 24, 20);
    const gpr id = mips::lw(rdram, addr(PictureGlobals::job_id));
    // The picture in progress lives in the body's frame below the job's
    // stack top: its request, decoder states and tile buffers go back
    // before the job does.
    const gpr job = job_of(rdram, mips::lo32(id));
    if (job != 0) {
        const gpr body = mips::subu(mips::lw(rdram, job + GameJob::stack_top), J::body_below_top);
        const gpr request = mips::lw(rdram, checked("ovl1_func_800A5030", body, J::frame) + J::request);
        if (request != 0) {
            checked("ovl1_func_800A5030", request, Q::size);
            close_record(rdram, ctx, checked("ovl1_func_800A5030", mips::lw(rdram, request + Q::descriptor), PictureDescriptor::size),
                         body + J::record);
            call(rdram, ctx, func_8000227C, {request});
            mips::sw(rdram, body + J::request, 0);
        }
        call(rdram, ctx, func_800077EC, {id});
    }
    const gpr requester = mips::lw(rdram, addr(main_job_id));
    while (call(rdram, ctx, func_800075F4, {requester}) != 0) {
    }
    mips::sw(rdram, addr(PictureGlobals::job_id), -1);
    ctx->r[mips::v0] = -1;
}

void ovl1_func_800A4780(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A4780");
    const gpr own = mips::lw(rdram, checked("ovl1_func_800A4780", ctx->r[mips::a0], GameJob::record_size) + GameJob::id);
    const Frame frame(rdram, ctx, J::frame, J::ra);
    const gpr reply = frame.slot(J::reply);
    const gpr record = frame.slot(J::record);
    mips::sw(rdram, frame.slot(J::request), 0);
    std::uint32_t last_requester = 0;
    bool replied = false;
    for (;;) {
        const gpr request = checked("ovl1_func_800A4780", call(rdram, ctx, func_80007654, {own}), Q::size);
        mips::sw(rdram, frame.slot(J::request), request);
        const gpr d = mips::lw(rdram, request + Q::descriptor);
        call(rdram, ctx, ovl1_func_800A3760, {d, record, request + Q::name, own});
        // The count is read again before every tile.
        for (std::uint32_t n = 0; n < u32(rdram, d, PictureDescriptor::tile_count); ++n) {
            if (!build_next_tile(rdram, ctx, d, record)) break;
            call(rdram, ctx, func_800079DC, {});
        }
        close_record(rdram, ctx, d, record);

        // The reply's record is reused: the one before must have been taken.
        while (replied && still_queued(rdram, last_requester, mips::lo32(reply))) call(rdram, ctx, func_800079DC, {});
        for (std::uint32_t i = 0; i < PictureReply::size; i += 4) set32(rdram, reply, i, 0);
        set32(rdram, reply, PictureReply::ticket, u32(rdram, request, Q::ticket));
        last_requester = u32(rdram, request, Q::reply_to);
        mips::sw(rdram, frame.slot(J::reply_address), reply);
        call(rdram, ctx, func_800076A8, {own, mips::sx32(last_requester), reply, translated::system::send_option_retry});
        replied = true;
        ctx->r[mips::s3] = request;
        translated::support::game_hooks().picture_reply_sent(rdram, ctx);

        call(rdram, ctx, func_8000227C, {request});
        mips::sw(rdram, frame.slot(J::request), 0);
    }
}
