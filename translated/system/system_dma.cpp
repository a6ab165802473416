/*
 * Copies cartridge data to RDRAM in two ways that share the cartridge. fs_dma_start_guess books a
 * slot under a lock queue and starts its first chunk; the waiting or polling routine books each
 * finished chunk and starts the next, so a transfer moves on only while its owner keeps calling.
 * func_80005DCC instead queues whole transfers in a ring that the service job func_80005CA0
 * empties. Slots let the ring drain before each chunk, and chunk_in_flight tells the queueing side
 * to leave the service's wake-up to the slot side. The slot queues, the lock and the counters must
 * be set up before the first transfer.
 */
#include "system/system_dma.h"

#include "system/system_calls.h"
#include "common/game_hooks.h"
#include "system/system_jobs.h"
#include "vantor/cart.h"
#include "vantor/os_routines.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::system;
using namespace translated::records;

namespace {

// Slots 16, 20 and 24 of such a frame carry the stack arguments of start_dma, so a routine that
// calls it must own a frame this large.
constexpr std::int32_t frame_size = 48;

gpr slot_word(std::uint32_t array, std::uint32_t slot) { return addr(array + 4 * slot); }
std::uint32_t slot_load(std::uint8_t* rdram, std::uint32_t array, std::uint32_t slot) {
    return mips::load_u32(rdram, slot_word(array, slot));
}
void slot_store(std::uint8_t* rdram, std::uint32_t array, std::uint32_t slot, std::uint32_t value) {
    mips::store_u32(rdram, slot_word(array, slot), value);
}
gpr slot_queue(std::uint32_t slot) { return addr(DmaSlots::queue + os_mesg_queue_size * slot); }

std::uint32_t chunk_for(std::uint8_t* rdram, std::uint32_t left) {
    const std::uint32_t limit = load(rdram, DmaSlots::chunk_limit);
    return left < limit ? left : limit;
}

// The cartridge DMA start, direction 0, from a frame of the caller.
void start_dma(std::uint8_t* rdram, RegisterContext* ctx, const Frame& frame, gpr io, gpr priority,
               std::uint32_t cartridge, std::uint32_t destination, std::uint32_t size, gpr queue) {
    // The first four arguments go in registers; RDRAM address, size and completion queue are the
    // fifth to seventh and go on the stack.
    mips::sw(rdram, frame.slot(16), mips::sx32(destination));
    mips::sw(rdram, frame.slot(20), mips::sx32(size));
    mips::sw(rdram, frame.slot(24), queue);
    call(rdram, ctx, osPiStartDma_vantor, {io, priority, 0, mips::sx32(cartridge)});
}

// Slot chunks give way to queued service requests.
void wait_for_service(std::uint8_t* rdram, RegisterContext* ctx) {
    while (call(rdram, ctx, func_80005FF0, {0}) == 1) call(rdram, ctx, func_800079DC, {});
}

// Starts the slot's next chunk at the bytes already done.
void start_chunk(std::uint8_t* rdram, RegisterContext* ctx, const Frame& frame, std::uint32_t slot) {
    const std::uint32_t done = slot_load(rdram, DmaSlots::done, slot);
    const std::uint32_t destination = slot_load(rdram, DmaSlots::destination, slot) + done;
    const std::uint32_t chunk = slot_load(rdram, DmaSlots::chunk, slot);
    mips::sb(rdram, addr(DmaSlots::chunk_in_flight), 0);
    // Dirty cache lines over the destination must be written out before the DMA; written back
    // later, they would overwrite the data that arrived.
    call(rdram, ctx, osWritebackDCache_vantor, {mips::sx32(destination), mips::sx32(chunk)});
    start_dma(rdram, ctx, frame, addr(DmaSlots::io_message + os_io_mesg_size * slot), 0,
              slot_load(rdram, DmaSlots::cartridge, slot) + done, destination, chunk, slot_queue(slot));
    mips::sb(rdram, addr(DmaSlots::chunk_in_flight), 1);
}

// Books a completed chunk; true when the transfer is whole, else the next
// chunk is under way.
bool chunk_completed(std::uint8_t* rdram, RegisterContext* ctx, const Frame& frame, std::uint32_t slot) {
    const std::uint32_t chunk = slot_load(rdram, DmaSlots::chunk, slot);
    const std::uint32_t done = slot_load(rdram, DmaSlots::done, slot);
    // Drops stale cache lines over the chunk, so that the processor reads what the DMA brought.
    // The address uses the old done count and so must be worked out before done moves on.
    call(rdram, ctx, osInvalDCache_vantor,
         {mips::sx32(slot_load(rdram, DmaSlots::destination, slot) + done), mips::sx32(chunk)});
    // With a chunk limit of 0x4000, a transfer of 0x9000 bytes runs as chunks of 0x4000, 0x4000
    // and 0x1000, and left goes to 0x5000, 0x1000 and 0.
    const std::uint32_t left = slot_load(rdram, DmaSlots::left, slot) - chunk;
    slot_store(rdram, DmaSlots::left, slot, left);
    slot_store(rdram, DmaSlots::done, slot, done + chunk);
    mips::sb(rdram, addr(DmaSlots::chunk_in_flight), 0);
    if (left == 0) {
        store(rdram, DmaSlots::free_count, load(rdram, DmaSlots::free_count) + 1);
        // Requests queued while the chunk was in flight did not wake the service, so the last
        // chunk does it here. Earlier chunks do it through wait_for_service.
        call(rdram, ctx, func_80005FF0, {0});
        return true;
    }
    slot_store(rdram, DmaSlots::chunk, slot, chunk_for(rdram, left));
    wait_for_service(rdram, ctx);
    start_chunk(rdram, ctx, frame, slot);
    return false;
}

std::uint32_t checked_slot(const char* routine, gpr slot) {
    // The whole 64-bit register is compared, so a negative number, sign-extended, turns into a
    // huge one and is refused too.
    if (static_cast<std::uint64_t>(slot) >= dma_slot_count) stop(routine, "no DMA slot has the number", lo32(slot));
    return lo32(slot);
}

// The slot to hand out next: in turn, but never one still moving data. A
// ninth transfer waits for one of the eight to finish.
std::uint32_t take_slot(std::uint8_t* rdram, RegisterContext* ctx) {
    for (;;) {
        // The count is read as signed, so a value below zero also means that no slot is free.
        if (static_cast<std::int32_t>(load(rdram, DmaSlots::free_count)) > 0) {
            const std::uint32_t next = load(rdram, DmaSlots::next_slot) % dma_slot_count;
            for (std::uint32_t k = 0; k < dma_slot_count; ++k) {
                // With next at 6 and slots 6 and 7 still holding bytes to move, the search tries
                // 6, 7 and then 0.
                const std::uint32_t slot = (next + k) % dma_slot_count;
                if (slot_load(rdram, DmaSlots::left, slot) == 0) return slot;
            }
        }
        // The lock is a queue holding one token: sending gives it back, receiving takes it. It is
        // given back around func_800079DC so that other jobs can get at it while this one has no
        // slot.
        call(rdram, ctx, osSendMesg_vantor, {addr(DmaSlots::lock), 1, 1});
        call(rdram, ctx, func_800079DC, {});
        call(rdram, ctx, osRecvMesg_vantor, {addr(DmaSlots::lock), 0, 1});
    }
}

}  // namespace

[[gnu::noinline]] void fs_dma_start_guess(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("fs_dma_start_guess");
    Frame frame(ctx, frame_size);
    // The arguments are copied out first because the calls below use the same registers.
    const std::uint32_t cartridge = lo32(ctx->r[mips::a0]);
    const std::uint32_t destination = lo32(ctx->r[mips::a1]);
    const std::uint32_t count = lo32(ctx->r[mips::a2]);
    call(rdram, ctx, osRecvMesg_vantor, {addr(DmaSlots::lock), 0, 1});
    const std::uint32_t slot = take_slot(rdram, ctx);
    store(rdram, DmaSlots::next_slot, (slot + 1) % dma_slot_count);
    slot_store(rdram, DmaSlots::destination, slot, destination);
    slot_store(rdram, DmaSlots::total, slot, count);
    slot_store(rdram, DmaSlots::cartridge, slot, cartridge);
    // A nonzero left is what keeps take_slot from handing this slot out again, so it is set before
    // anything below can let another job run.
    slot_store(rdram, DmaSlots::left, slot, count);
    slot_store(rdram, DmaSlots::done, slot, 0);
    slot_store(rdram, DmaSlots::chunk, slot, chunk_for(rdram, count));
    wait_for_service(rdram, ctx);
    start_chunk(rdram, ctx, frame, slot);
    // The count is loaded afresh here, since other slots may have finished and raised it during
    // wait_for_service.
    store(rdram, DmaSlots::free_count, load(rdram, DmaSlots::free_count) - 1);
    call(rdram, ctx, osSendMesg_vantor, {addr(DmaSlots::lock), 1, 1});
    ctx->r[mips::v0] = slot;
}

[[gnu::noinline]] void fs_dma_wait_guess(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("fs_dma_wait_guess");
    Frame frame(ctx, frame_size);
    const std::uint32_t slot = checked_slot("fs_dma_wait_guess", ctx->r[mips::a0]);
    // Each finished chunk posts one message, and booking it starts the next chunk. A transfer
    // already booked as whole has no message left, so it must not be waited for a second time.
    do {
        call(rdram, ctx, osRecvMesg_vantor, {slot_queue(slot), 0, 1});
        yield_to_peers_vantor(rdram, ctx);
    } while (!chunk_completed(rdram, ctx, frame, slot));
}

[[gnu::noinline]] void func_80003F54(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80003F54");
    Frame frame(ctx, frame_size);
    const std::uint32_t slot = checked_slot("func_80003F54", ctx->r[mips::a0]);
    // Receives without blocking; a nonzero answer means that no chunk has finished. A 0 from this
    // routine can also mean that one chunk was booked and the next started, so the caller has to
    // go on polling for the transfer to advance.
    if (call(rdram, ctx, osRecvMesg_vantor, {slot_queue(slot), 0, 0}) != 0) {
        ctx->r[mips::v0] = 0;
        return;
    }
    yield_to_peers_vantor(rdram, ctx);
    ctx->r[mips::v0] = chunk_completed(rdram, ctx, frame, slot) ? 1 : 0;
}

[[gnu::noinline]] void dma_rom_to_ram_guess(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("dma_rom_to_ram_guess");
    Frame frame(ctx, frame_size);
    const gpr slot = call(rdram, ctx, fs_dma_start_guess, {ctx->r[mips::a0], ctx->r[mips::a1], ctx->r[mips::a2]});
    call(rdram, ctx, fs_dma_wait_guess, {slot});
}

[[gnu::noinline]] void func_80005A6C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80005A6C");
    ctx->r[mips::v0] = mips::lbu(rdram, addr(DmaSlots::chunk_in_flight));
}

[[gnu::noinline]] void func_80005CA0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80005CA0");
    Frame frame(ctx, frame_size);
    for (;;) {
        call(rdram, ctx, func_80007654, {mips::lw(rdram, addr(DmaService::job_id))});
        // While busy is 1, func_80005FF0 sends no further wake-up, because the loop below reads
        // the indices again after each entry and picks up new requests by itself.
        store(rdram, DmaService::busy, 1);
        while (load(rdram, DmaService::read_index) != load(rdram, DmaService::write_index)) {
            const std::uint32_t index = load(rdram, DmaService::read_index) % DmaService::ring_size;
            const gpr entry = addr(DmaService::ring + DmaRequest::record_size * index);
            // The entry is given back to the ring before it is worked on. Its fields are therefore
            // read before the next call that could let another job queue over it.
            store(rdram, DmaService::read_index, (index + 1) % DmaService::ring_size);
            if (mips::lbu(rdram, entry + DmaRequest::kind) == 0) {
                // The service has a single io_message and queue, so it receives the completion
                // before it starts another transfer. Priority 1 puts it ahead of the slot chunks,
                // which use 0.
                start_dma(rdram, ctx, frame, addr(DmaService::io_message), 1,
                          mips::load_u32(rdram, entry + DmaRequest::cartridge),
                          mips::load_u32(rdram, entry + DmaRequest::destination),
                          mips::load_u32(rdram, entry + DmaRequest::count), addr(DmaService::queue));
                call(rdram, ctx, osRecvMesg_vantor, {addr(DmaService::queue), 0, 1});
                call(rdram, ctx, func_800079DC, {});
            } else {
                // If this notification is the last entry, busy drops before the message goes out,
                // so that requests queued by the job it wakes send the service a new wake-up.
                if (load(rdram, DmaService::read_index) == load(rdram, DmaService::write_index)) {
                    store(rdram, DmaService::busy, 0);
                }
                const gpr queue = checked("func_80005CA0", mips::lw(rdram, entry + DmaRequest::notify_queue),
                                          os_mesg_queue_size);
                // Flag 0 means the send does not block, so the queue to notify needs room for the
                // message.
                call(rdram, ctx, osSendMesg_vantor, {queue, 1, 0});
            }
        }
        store(rdram, DmaService::busy, 0);
    }
}

[[gnu::noinline]] void func_80005DCC(std::uint8_t* rdram, RegisterContext* ctx) {
    // The hook runs first, while a0 to a2 still hold this routine's arguments.
    translated::support::game_hooks().dma_enqueue(rdram, ctx);
    mips::prologue("func_80005DCC");
    Frame frame(ctx, frame_size);
    const gpr batch = ctx->r[mips::a0];
    const std::uint32_t count = lo32(ctx->r[mips::a1]);
    const gpr notify = ctx->r[mips::a2];
    const std::uint32_t read = load(rdram, DmaService::read_index);
    std::uint32_t write = load(rdram, DmaService::write_index);
    const std::uint32_t used = (write - read) % DmaService::ring_size;
    // Compared as room left, so a huge count cannot wrap into acceptance.
    if (count >= DmaService::ring_size - 1 - used) {
        ctx->r[mips::v0] = 0;
        return;
    }
    // With a count of 0 the batch is not touched, and only the notification is queued.
    if (count != 0) checked("func_80005DCC", batch, DmaRequest::triple_size * count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const gpr triple = batch + DmaRequest::triple_size * i;
        const gpr entry = addr(DmaService::ring + DmaRequest::record_size * (write % DmaService::ring_size));
        mips::sw(rdram, entry + DmaRequest::count, mips::lw(rdram, triple));
        mips::sw(rdram, entry + DmaRequest::cartridge, mips::lw(rdram, triple + 4));
        mips::sw(rdram, entry + DmaRequest::destination, mips::lw(rdram, triple + 8));
        mips::sb(rdram, entry + DmaRequest::kind, 0);
        write = (write + 1) % DmaService::ring_size;
    }
    const gpr entry = addr(DmaService::ring + DmaRequest::record_size * (write % DmaService::ring_size));
    mips::sw(rdram, entry + DmaRequest::notify_queue, notify);
    mips::sb(rdram, entry + DmaRequest::kind, 1);
    // The index moves once, after the whole batch is written, so the service cannot see a partly
    // filled one.
    store(rdram, DmaService::write_index, (write + 1) % DmaService::ring_size);
    // A slot chunk in flight wakes the service itself once it is done.
    if (mips::lbu(rdram, addr(DmaSlots::chunk_in_flight)) == 0) call(rdram, ctx, func_80005FF0, {0});
    ctx->r[mips::v0] = 1;
}

[[gnu::noinline]] void func_80005F80(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80005F80");
    Frame frame(ctx, frame_size);
    call(rdram, ctx, osCreateMesgQueue_vantor, {addr(DmaService::queue), addr(DmaService::queue_buffer), 1});
    store(rdram, DmaService::read_index, 0);
    store(rdram, DmaService::busy, 0);
    const gpr id = call(rdram, ctx, func_80007358,
                        {DmaService::job_capacity, DmaService::job_stack, DmaService::job_priority, addr(DmaService::job_routine)});
    // The id is stored before the job is started, because the job's own routine reads it from here
    // to receive.
    mips::sw(rdram, addr(DmaService::job_id), id);
    call(rdram, ctx, func_800074CC, {id});
    ctx->r[mips::v0] = 1;
}

[[gnu::noinline]] void func_80005FF0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80005FF0");
    Frame frame(ctx, frame_size);
    if (load(rdram, DmaService::read_index) == load(rdram, DmaService::write_index)) {
        ctx->r[mips::v0] = 0;
        return;
    }
    // A busy service needs no message. For an idle one only the arrival counts: func_80005CA0
    // ignores what it receives, so the address of a frame slot will do.
    if (load(rdram, DmaService::busy) == 0) {
        const gpr id = mips::lw(rdram, addr(DmaService::job_id));
        call(rdram, ctx, func_800076A8, {id, id, frame.slot(24), 0});
    }
    ctx->r[mips::v0] = 1;
}
