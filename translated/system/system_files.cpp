/*
 * Serves files from cartridge archives through handles and a loader job. func_80004F24 mounts an
 * archive by copying its directory to the heap, and path look-ups walk that copy. Open, close and
 * read fill a record from a ring of requests and send it to the loader, which files it in a slot,
 * works on the slots in order and sends the reply record back to the requesting job. Callers and
 * loader share the ring indices and free counts in FsGlobals. fs_init_guess has to run first,
 * since it prepares the DMA slots, the archive table and the loader.
 */
#include "system/system_files.h"

#include "system/system_calls.h"
#include "heap/heap.h"
#include "sdk/sdk_routines.h"
#include "system/system_dma.h"
#include "system/system_jobs.h"
#include "vantor/os_routines.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::system;
using namespace translated::records;

namespace {

// Slots from 24 up are for locals: submit keeps its awaited reply there, and process its result
// word.
constexpr std::int32_t frame_size = 48;
constexpr std::uint32_t heap_options_fs = 9;
constexpr std::uint32_t heap_options_kept = 0x81;


gpr archive_at(std::uint32_t i) { return addr(FsArchive::base + FsArchive::record_size * i); }
gpr handle_at(std::uint32_t h) { return addr(FsHandle::base + FsHandle::record_size * h); }
gpr request_at(std::uint32_t k) { return addr(FsRequest::base + FsRequest::record_size * k); }
gpr loader_slot_at(std::uint32_t k) { return addr(FsLoaderSlot::base + FsLoaderSlot::record_size * k); }

gpr allocate(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t size, std::uint32_t options) {
    return call(rdram, ctx, func_800020C0, {mips::sx32(size), options});
}
void release(std::uint8_t* rdram, RegisterContext* ctx, gpr block) { call(rdram, ctx, func_8000227C, {block}); }

void copy_from_cartridge(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t cartridge, gpr destination,
                         std::uint32_t size) {
    call(rdram, ctx, dma_rom_to_ram_guess, {mips::sx32(cartridge), destination, mips::sx32(size)});
}

bool mounted(std::uint8_t* rdram, std::uint32_t i) {
    // The range test comes first, so an index such as 0xFFFFFFFF is answered with false and no
    // record is read for it.
    return i < FsArchive::count && mips::lbu(rdram, archive_at(i) + FsArchive::mounted) != 0;
}

gpr checked_handle(const char* routine, gpr h) {
    // Compared in 64 bits, so a negative handle, sign-extended, is out of range as well.
    if (static_cast<std::uint64_t>(h) >= FsHandle::count) stop(routine, "no file handle has the number", lo32(h));
    return handle_at(lo32(h));
}

// Appends the text at source to the buffer of capacity bytes (NUL included);
// false when it does not fit, which the game's unbounded append would not see.
bool append_text(std::uint8_t* rdram, const char* routine, gpr buffer, std::uint32_t& length, std::uint32_t capacity,
                 gpr source) {
    for (gpr p = source;; ++p) {
        checked(routine, p, 1);
        const gpr c = mips::lbu(rdram, p);
        if (c == 0) break;
        // One byte is kept for the NUL: with a capacity of 8 and a length of 7, the next character
        // is refused. The buffer has no terminator at that point, so the caller must give up on
        // it.
        if (length + 1 >= capacity) return false;
        mips::sb(rdram, buffer + length++, c);
    }
    mips::sb(rdram, buffer + length, 0);
    return true;
}

// The entry a path names in the archive, or 0.
gpr look_up(std::uint8_t* rdram, RegisterContext* ctx, gpr archive_index, gpr path) {
    return call(rdram, ctx, func_8000413C, {archive_index, path, 0});
}

// Index -1 tries the mounted archives in order; found_in gets the archive.
gpr look_up_any(std::uint8_t* rdram, RegisterContext* ctx, gpr archive_index, gpr path, std::uint32_t& found_in) {
    if (lo32(archive_index) != 0xFFFFFFFFu) {
        // found_in is set here even if the look-up then fails, so it means something only with a
        // nonzero entry.
        found_in = lo32(archive_index);
        return look_up(rdram, ctx, archive_index, path);
    }
    for (std::uint32_t i = 0; i < FsArchive::count; ++i) {
        if (!mounted(rdram, i)) continue;
        // When several mounted archives hold the path, the one with the lowest index wins.
        const gpr entry = look_up(rdram, ctx, i, path);
        if (entry != 0) {
            found_in = i;
            return entry;
        }
    }
    return 0;
}

std::uint32_t size_rule(std::uint8_t* rdram, gpr entry) {
    // An entry with the raw flag answers with its stored size, the others with their size field.
    const bool raw_flag = (mips::lbu(rdram, entry + FsDirEntry::flags) & dir_flag_raw) != 0;
    return mips::load_u32(rdram, entry + (raw_flag ? FsDirEntry::stored_size : FsDirEntry::size));
}

void size_of_path(std::uint8_t* rdram, RegisterContext* ctx) {
    std::uint32_t found_in = 0;
    const gpr entry = look_up_any(rdram, ctx, ctx->r[mips::a0], ctx->r[mips::a1], found_in);
    // A path that is not found answers 0, the same as an entry of size 0.
    ctx->r[mips::v0] = entry == 0 ? 0 : mips::sx32(size_rule(rdram, entry));
}

std::uint32_t data_address(std::uint8_t* rdram, gpr h) {
    // Only the handle's number is checked, so the caller must pass an open handle. The address is
    // the archive's cartridge start plus the entry's offset: a start of 0x100000 and an offset of
    // 0x2400 give 0x102400.
    const gpr handle = checked_handle("func_80005A24", h);
    const gpr entry = mips::lw(rdram, handle + FsHandle::entry);
    const std::uint32_t archive = mips::load_u32(rdram, handle + FsHandle::archive) % FsArchive::count;
    return mips::load_u32(rdram, archive_at(archive) + FsArchive::start) +
           mips::load_u32(rdram, checked("func_80005A24", entry, FsDirEntry::record_size) + FsDirEntry::data_offset);
}

// The request record at the write index. Requests complete in the order they
// were made, so the oldest record is free once the count of free records is
// above 0; a ninth outstanding request waits for the loader instead of
// overwriting one it still works on.
gpr take_request(std::uint8_t* rdram, RegisterContext* ctx) {
    while (static_cast<std::int32_t>(load(rdram, FsGlobals::free_requests)) <= 0) {
        call(rdram, ctx, func_800079DC, {});
    }
    const std::uint32_t k = load(rdram, FsGlobals::request_write) % FsRequest::count;
    store(rdram, FsGlobals::request_write, (k + 1) % FsRequest::count);
    // The loader raises this count again when it has finished a request, which is what ends the
    // wait above.
    store(rdram, FsGlobals::free_requests, load(rdram, FsGlobals::free_requests) - 1);
    return request_at(k);
}

// A request record taken and headed with its code, requester and target.
gpr start_request(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t code, gpr job_id, gpr target) {
    // The record is not cleared and keeps what its last use left in it. Callers must set each
    // further field that their kind of request reads; submit sets the reply.
    const gpr request = take_request(rdram, ctx);
    mips::sh(rdram, request + JobMessage::code, code);
    mips::sw(rdram, request + FsRequest::requester, job_id);
    mips::sw(rdram, request + FsRequest::target, target);
    return request;
}

// Sends a filled request to the loader. With a reply record the answer comes
// later to the caller's queue; without, the answer is awaited here and its
// result word returned.
gpr submit(std::uint8_t* rdram, RegisterContext* ctx, const Frame& frame, gpr job_id, gpr reply, gpr request) {
    const gpr loader = mips::lw(rdram, addr(FsGlobals::loader_id));
    if (reply != 0) {
        checked("func_800051DC", reply, JobMessage::header_size);
        // Code and reply link are in place before the send, since the loader may answer at any
        // time after it. The caller's reply record has to stay valid until that answer arrives.
        mips::sh(rdram, reply + JobMessage::code, reply_later);
        mips::sw(rdram, request + FsRequest::reply, reply);
        call(rdram, ctx, func_800076A8, {job_id, loader, request, send_option_retry});
        return 0;
    }
    // This reply record lives in the current frame, so the routine must not return before the
    // loader has answered; await_message sees to that.
    const gpr own = frame.slot(24);
    // The code tells this answer apart from other messages on the job's queue, among them replies
    // marked reply_later.
    mips::sh(rdram, own + JobMessage::code, reply_waited);
    mips::sw(rdram, request + FsRequest::reply, own);
    call(rdram, ctx, func_800076A8, {job_id, loader, request, send_option_retry});
    const gpr job = find_job(rdram, "func_800051DC", job_id);
    const gpr answer = await_message(rdram, ctx, "func_800051DC", job, JobMessage::code, reply_waited);
    return mips::lw(rdram, answer + JobMessage::result);
}

// The loader's processing of its current slot; true when the request is done.
bool process(std::uint8_t* rdram, RegisterContext* ctx, const Frame& frame, gpr slot, gpr loader_id) {
    const gpr request = mips::lw(rdram, slot + FsLoaderSlot::request);
    // Kind 1 closes a handle, 0 opens one, and other values are taken as a read.
    const std::uint32_t kind = static_cast<std::uint32_t>(mips::lbu(rdram, slot + FsLoaderSlot::kind));
    const gpr result_word = frame.slot(24);
    gpr result = 0;
    if (kind == 1) {
        // Closing is a single byte write at the start of the handle's record; no heap block is
        // released. A handle out of range stops here, in the loader, and not in the job that
        // asked.
        mips::sb(rdram, checked_handle("fs_loader_thread_guess", mips::lw(rdram, request + FsRequest::target)), 0);
    } else if (kind == 0) {
        call(rdram, ctx, func_800043C8, {result_word});
        result = mips::lw(rdram, result_word);
    } else {
        mips::sb(rdram, result_word, 0);
        // A read takes as many passes as it needs: an answer other than 1 leaves the slot pending,
        // and the loader comes back to it on its next pass. The slot's block is released only once
        // the read is done.
        if (call(rdram, ctx, fs_read_compressed_guess, {result_word}) != 1) return false;
        release(rdram, ctx, mips::lw(rdram, slot + FsLoaderSlot::block));
        // The result of a read is a single byte at the start of the word. Loaded as a big-endian
        // word, a byte of 1 would come out as 0x01000000.
        result = mips::lbu(rdram, result_word);
    }
    const gpr reply = checked("fs_loader_thread_guess", mips::lw(rdram, request + FsRequest::reply),
                              JobMessage::header_size);
    // Closing has no result, so the word in its reply stays unset; func_800053A0 ignores it.
    if (kind != 1) mips::sw(rdram, reply + JobMessage::result, result);
    call(rdram, ctx, func_800076A8, {loader_id, mips::lw(rdram, request + FsRequest::requester), reply,
                                     send_option_retry});
    return true;
}

}  // namespace

[[gnu::noinline]] void fs_init_guess(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("fs_init_guess");
    Frame frame(ctx, frame_size);
    const std::uint32_t cache = lo32(ctx->r[mips::a0]);
    // Slot transfers are cut into chunks of at most 16 KiB, and queued service requests get their
    // turn between them.
    store(rdram, DmaSlots::chunk_limit, 0x4000);
    for (std::uint32_t i = 0; i < dma_slot_count; ++i) {
        // One message of room per slot is enough, because a slot has at most one chunk under way.
        call(rdram, ctx, osCreateMesgQueue_vantor,
             {addr(DmaSlots::queue + os_mesg_queue_size * i), addr(DmaSlots::queue_buffer + 4 * i), 1});
    }
    call(rdram, ctx, osCreateMesgQueue_vantor, {addr(DmaSlots::lock), addr(DmaSlots::lock_buffer), 1});
    // Puts the token into the lock queue. Without it, the first transfer would block forever on
    // taking the lock.
    call(rdram, ctx, osSendMesg_vantor, {addr(DmaSlots::lock), 1, 0});
    // osPiStartDma hands its requests to this manager, so it must exist before the archive table
    // is copied below.
    call(rdram, ctx, osCreatePiManager_vantor, {150, addr(FsGlobals::pi_manager_queue), addr(FsGlobals::pi_manager_buffer), 8});
    // Clearing the flag bytes is enough to make the records free; mounting or opening fills in the
    // other fields.
    for (std::uint32_t i = 0; i < FsArchive::count; ++i) mips::sb(rdram, archive_at(i) + FsArchive::mounted, 0);
    for (std::uint32_t h = 0; h < FsHandle::count; ++h) mips::sb(rdram, handle_at(h) + FsHandle::in_use, 0);
    const gpr config = mips::lw(rdram, addr(boot_config_pointer));
    gpr block = 0;
    std::uint32_t size = 0;
    // A cache is made only if the boot configuration allows it and the caller asked for a size
    // other than 0. Otherwise block and size stay 0, and func_80005AB0 records that there is none.
    if (mips::lbu(rdram, checked("fs_init_guess", config + BootConfig::fs_cache, 1)) != 0) {
        store(rdram, FsGlobals::requested_cache_size, cache);
        if (cache != 0) {
            size = cache;
            block = allocate(rdram, ctx, cache, heap_options_kept);
        }
    } else {
        store(rdram, FsGlobals::requested_cache_size, 0);
    }
    store(rdram, FsGlobals::cache_size, size);
    mips::sw(rdram, addr(FsGlobals::cache_block), block);
    call(rdram, ctx, func_80005AB0, {block, mips::sx32(size)});
    // The slot counters must be set before copy_from_cartridge below, which already goes through
    // the slots: with a free count of 0 it would wait for a slot that nobody gives back.
    store(rdram, DmaSlots::next_slot, 0);
    store(rdram, DmaSlots::free_count, dma_slot_count);
    mips::sb(rdram, addr(DmaSlots::chunk_in_flight), 0);
    store(rdram, FsGlobals::header_count, FsTable::size / FsTable::entry_size);
    const gpr header = allocate(rdram, ctx, FsTable::size, heap_options_kept);
    mips::sw(rdram, addr(FsGlobals::header_block), header);
    // The table of archives stays in RDRAM from here on; func_80004F24 searches it by name at each
    // mount.
    copy_from_cartridge(rdram, ctx, FsTable::cartridge, header, FsTable::size);
    store(rdram, FsGlobals::table_base, FsTable::base);
    call(rdram, ctx, func_80005F80, {});
    const gpr id = call(rdram, ctx, func_80007358,
                        {FsGlobals::loader_capacity, FsGlobals::loader_stack, FsGlobals::loader_priority,
                         addr(fs_loader_entry)});
    // submit sends to the loader by this id. The loader itself takes its id from the record its
    // argument points to.
    mips::sw(rdram, addr(FsGlobals::loader_id), id);
    call(rdram, ctx, func_800074CC, {id});
    ctx->r[mips::v0] = 1;
}

[[gnu::noinline]] void func_80005AB0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80005AB0");
    const gpr block = ctx->r[mips::a0];
    const std::uint32_t size = lo32(ctx->r[mips::a1]);
    const std::uint32_t record = FsGlobals::cache_record;
    // No block means no cache: the record's first word is cleared and the answer is 0.
    if (block == 0) {
        store(rdram, record, 0);
        ctx->r[mips::v0] = 0;
        return;
    }
    // The end header occupies the last bytes of the block. A block of 0x1000 bytes at 0x80200000
    // has it at 0x80201000 less one header, so the size must cover at least two headers or they
    // would overlap.
    const gpr end = mips::addu(block, size - FsCacheHeader::header_size);
    checked("func_80005AB0", block, FsCacheHeader::header_size);
    checked("func_80005AB0", end, FsCacheHeader::header_size);
    mips::sw(rdram, addr(record + FsCacheRecord::block), block);
    mips::sw(rdram, addr(record + FsCacheRecord::end_header), end);
    store(rdram, record + FsCacheRecord::free_size, size - FsCacheHeader::header_size);
    store(rdram, record + FsCacheRecord::size_less_54, size - 54);
    // The list starts with two nodes: the first spans everything up to the end header, and the end
    // header has size 0 and no next node. Each points to the other, so the list can be walked both
    // ways.
    mips::sw(rdram, block + FsCacheHeader::next, end);
    mips::sw(rdram, block + FsCacheHeader::previous, 0);
    mips::sw(rdram, block + FsCacheHeader::size, mips::sx32(size - FsCacheHeader::header_size));
    mips::sw(rdram, block + FsCacheHeader::spare, 0);
    mips::sw(rdram, end + FsCacheHeader::next, 0);
    mips::sw(rdram, end + FsCacheHeader::previous, block);
    mips::sw(rdram, end + FsCacheHeader::size, 0);
    mips::sw(rdram, end + FsCacheHeader::spare, 0);
    ctx->r[mips::v0] = 1;
}

[[gnu::noinline]] void func_80005708(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80005708");
    Frame frame(ctx, frame_size);
    call(rdram, ctx, func_800077EC, {mips::lw(rdram, addr(FsGlobals::loader_id))});
    const gpr cache = mips::lw(rdram, addr(FsGlobals::cache_block));
    // Only the cache block goes back to the heap; the archive table and the directories of mounted
    // archives keep theirs.
    if (cache != 0) release(rdram, ctx, cache);
    ctx->r[mips::v0] = 1;
}

// A name that no header entry carries, or a fifth mount, mounts nothing and
// answers -1.
[[gnu::noinline]] void func_80004F24(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80004F24");
    Frame frame(ctx, frame_size);
    const gpr name = ctx->r[mips::a0];
    const gpr header = mips::lw(rdram, addr(FsGlobals::header_block));
    const std::uint32_t entries = load(rdram, FsGlobals::header_count);
    gpr entry = 0;
    for (std::uint32_t e = 0; e < entries && entry == 0; ++e) {
        const gpr candidate = checked("func_80004F24", header + FsTable::entry_size * e, FsTable::entry_size);
        // func_80007E08 answers 0 for equal names. The loop condition stops at the first match, so
        // a later entry with the same name is not reached.
        if (call(rdram, ctx, func_80007E08, {candidate + FsTable::name, name}) == 0) entry = candidate;
    }
    std::uint32_t i = 0;
    while (i < FsArchive::count && mounted(rdram, i)) ++i;
    if (entry == 0 || i == FsArchive::count) {
        ctx->r[mips::v0] = -1;
        return;
    }
    const gpr head = allocate(rdram, ctx, FsArchiveHead::size, heap_options_fs);
    // Such an entry answers with the free index but mounts nothing, and the record stays free for
    // the next mount. The head was allocated before this test and so has to be released here too.
    if (mips::load_u32(rdram, entry + FsTable::not_mountable) != 0) {
        release(rdram, ctx, head);
        ctx->r[mips::v0] = i;
        return;
    }
    const std::uint32_t start = load(rdram, FsGlobals::table_base) + mips::load_u32(rdram, entry + FsTable::archive_offset);
    copy_from_cartridge(rdram, ctx, start, head, FsArchiveHead::size);
    const std::uint32_t directory_offset = mips::load_u32(rdram, head + FsArchiveHead::directory_offset);
    // The top bit is not part of the size: 0x80000400 gives 0x400.
    const std::uint32_t directory_size = mips::load_u32(rdram, head + FsArchiveHead::directory_size) & 0x7FFFFFFFu;
    // Both directory values are already in locals, so the head can go before the directory is
    // allocated, and the two blocks are not held at the same time.
    release(rdram, ctx, head);
    const gpr directory = allocate(rdram, ctx, directory_size, heap_options_fs);
    const gpr record = archive_at(i);
    mips::sw(rdram, record + FsArchive::directory, directory);
    mips::sb(rdram, record + FsArchive::mounted, 1);
    mips::sb(rdram, record + FsArchive::first, 0);
    // A new mount starts with an empty base path, so a base path set before mounting is lost.
    mips::sb(rdram, record + FsArchive::base_path, 0);
    store(rdram, FsArchive::base + FsArchive::record_size * i + FsArchive::entry_count,
          directory_size / FsDirEntry::record_size);
    mips::sh(rdram, record + FsArchive::reserved, 0);
    mips::sw(rdram, record + FsArchive::start, mips::sx32(start));
    copy_from_cartridge(rdram, ctx, start + directory_offset, directory, directory_size);
    ctx->r[mips::v0] = i;
}

// An archive that is not mounted is left alone: its directory block was
// released already.
[[gnu::noinline]] void func_800050C4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800050C4");
    Frame frame(ctx, frame_size);
    const std::uint32_t which = lo32(ctx->r[mips::a0]);
    for (std::uint32_t i = 0; i < FsArchive::count; ++i) {
        // 0xFFFFFFFF unmounts all the archives; any other number picks one.
        if ((which != 0xFFFFFFFFu && which != i) || !mounted(rdram, i)) continue;
        for (std::uint32_t h = 0; h < FsHandle::count; ++h) {
            const gpr handle = handle_at(h);
            if (mips::lbu(rdram, handle + FsHandle::in_use) != 0 &&
                mips::load_u32(rdram, handle + FsHandle::archive) == i) {
                // Handles of this archive are closed first, because their entry pointers lead into
                // the directory block released below.
                mips::sb(rdram, handle + FsHandle::in_use, 0);
            }
        }
        release(rdram, ctx, mips::lw(rdram, archive_at(i) + FsArchive::directory));
        mips::sb(rdram, archive_at(i) + FsArchive::mounted, 0);
    }
    // The answer is 1 even if no archive was unmounted.
    ctx->r[mips::v0] = 1;
}

// A base path longer than the record holds is cut at its last byte.
[[gnu::noinline]] void func_80005748(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80005748");
    const std::uint32_t i = lo32(ctx->r[mips::a0]);
    // The index -1, which elsewhere stands for all archives, cannot take a base path and answers
    // 0; other indices out of range stop.
    if (i == 0xFFFFFFFFu) {
        ctx->r[mips::v0] = 0;
        return;
    }
    if (i >= FsArchive::count) stop("func_80005748", "no archive has the index", i);
    const gpr base = archive_at(i) + FsArchive::base_path;
    std::uint32_t length = 0;
    mips::sb(rdram, base, 0);
    if (ctx->r[mips::a1] != 0) {
        // With room for 8 bytes, the first 7 characters are kept and the eighth byte holds the
        // NUL. A null path leaves the base path empty.
        for (gpr p = ctx->r[mips::a1]; length + 1 < FsArchive::base_path_size; ++p) {
            const gpr c = mips::lbu(rdram, checked("func_80005748", p, 1));
            if (c == 0) break;
            mips::sb(rdram, base + length++, c);
        }
        mips::sb(rdram, base + length, 0);
    }
    ctx->r[mips::v0] = 1;
}

// A path or component too long for its buffer is not found. A path that ends
// on a directory answers the directory's entry.
[[gnu::noinline]] void func_8000413C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8000413C");
    constexpr std::int32_t lookup_frame = 0x140;
    // The frame is larger than elsewhere in order to hold two buffers above the argument area: the
    // joined path and, right after it, the current component.
    Frame frame(ctx, lookup_frame);
    const gpr path_buffer = frame.slot(0x18);
    const gpr component = frame.slot(0x18 + FsGlobals::path_buffer_size);
    const std::uint32_t i = lo32(ctx->r[mips::a0]);
    const gpr path = ctx->r[mips::a1];
    ctx->r[mips::v0] = 0;
    if (!mounted(rdram, i)) return;
    const gpr archive = archive_at(i);
    const gpr separator = addr(path_separator_text);
    std::uint32_t length = 0;
    // Joins base path and path, with a separator between them if the base does not end in one, and
    // a separator at the end. Base data and path a/b.bin become data/a/b.bin/, so the last
    // component ends in a slash like the others.
    if (!append_text(rdram, "func_8000413C", path_buffer, length, FsGlobals::path_buffer_size,
                     archive + FsArchive::base_path)) {
        return;
    }
    if (length != 0 && mips::lbu(rdram, path_buffer + length - 1) != '/' &&
        !append_text(rdram, "func_8000413C", path_buffer, length, FsGlobals::path_buffer_size, separator)) {
        return;
    }
    if (!append_text(rdram, "func_8000413C", path_buffer, length, FsGlobals::path_buffer_size, path) ||
        !append_text(rdram, "func_8000413C", path_buffer, length, FsGlobals::path_buffer_size, separator)) {
        return;
    }
    gpr rest = path_buffer;
    // Splits the next component off rest; false when it does not fit.
    auto split = [&]() {
        std::uint32_t n = 0;
        for (; mips::lbu(rdram, rest) != 0 && mips::lbu(rdram, rest) != '/'; ++rest) {
            // The component too keeps its last byte for the NUL; a longer one ends the look-up as
            // not found.
            if (n + 1 >= FsGlobals::component_buffer_size) return false;
            mips::sb(rdram, component + n++, mips::lbu(rdram, rest));
        }
        mips::sb(rdram, component + n, 0);
        // Only one slash is skipped, so two in a row yield an empty component, which is compared
        // as a name like any other.
        if (mips::lbu(rdram, rest) == '/') ++rest;
        return true;
    };
    if (!split()) return;
    gpr entry = mips::lw(rdram, archive + FsArchive::directory);
    // The count is signed because a span larger than what remains takes it below zero, which must
    // end the loop as well.
    std::int32_t remaining = static_cast<std::int32_t>(mips::load_u32(rdram, archive + FsArchive::entry_count));
    while (remaining > 0) {
        checked("func_8000413C", entry, FsDirEntry::record_size);
        const bool directory = (mips::lbu(rdram, entry + FsDirEntry::flags) & dir_flag_directory) != 0;
        // A directory is followed directly by its contents, and its span covers both. A span field
        // of 160 is 160 / 32 = 5 entries: the directory itself and four entries below it.
        std::int32_t span = directory ? static_cast<std::int32_t>(mips::lhu(rdram, entry + FsDirEntry::span) / 32) : 1;
        if (span < 1) span = 1;  // a broken span would never move on
        const bool equal = call(rdram, ctx, func_80007EB8,
                                {component, entry + FsDirEntry::name, FsDirEntry::name_length}) == 0;
        // A matching file ends the search at once, even if the path has further components.
        if (equal && !directory) {
            ctx->r[mips::v0] = entry;
            return;
        }
        if (equal) {
            // Nothing is left of the path, so the directory itself is what was asked for.
            if (mips::lbu(rdram, rest) == 0) {
                ctx->r[mips::v0] = entry;
                return;
            }
            // Goes into the directory: one record further on, with only its contents left to
            // search. A span of 5 leaves 4 entries, so a name missing inside is not looked for
            // among the entries after the directory.
            entry += FsDirEntry::record_size;
            remaining = span - 1;
            if (!split()) break;
            continue;
        }
        // On a mismatch the whole span is skipped, so names inside another directory are not
        // compared.
        entry += FsDirEntry::record_size * span;
        remaining -= span;
    }
    // Set again because the name comparisons leave their own answer in v0.
    ctx->r[mips::v0] = 0;
}

// 1 for a file, 2 for a directory: callers tell the two apart.
[[gnu::noinline]] void func_800057B0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800057B0");
    Frame frame(ctx, frame_size);
    std::uint32_t found_in = 0;
    // The archive in which the path was found is not needed here; a path found nowhere answers 0.
    const gpr entry = look_up_any(rdram, ctx, ctx->r[mips::a0], ctx->r[mips::a1], found_in);
    if (entry == 0) {
        ctx->r[mips::v0] = 0;
    } else {
        ctx->r[mips::v0] = (mips::lbu(rdram, entry + FsDirEntry::flags) & dir_flag_directory) != 0 ? 2 : 1;
    }
}

[[gnu::noinline]] void func_80005864(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80005864");
    Frame frame(ctx, frame_size);
    size_of_path(rdram, ctx);
}

// Gives the same answer as func_80005864, as both go through size_of_path.
[[gnu::noinline]] void func_8000548C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8000548C");
    Frame frame(ctx, frame_size);
    size_of_path(rdram, ctx);
}

[[gnu::noinline]] void func_80005A24(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80005A24");
    ctx->r[mips::v0] = mips::sx32(data_address(rdram, ctx->r[mips::a0]));
}

// Gives the same answer as func_80005A24; a bad handle is reported under that routine's name.
[[gnu::noinline]] void func_8000604C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8000604C");
    ctx->r[mips::v0] = mips::sx32(data_address(rdram, ctx->r[mips::a0]));
}

[[gnu::noinline]] void func_80005A7C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80005A7C");
    Frame frame(ctx, frame_size);
    // Zero or a negative number, such as 0xFFFFFFFF read as -1, puts the loader back to its
    // default priority.
    const gpr priority = static_cast<std::int32_t>(ctx->r[mips::a0]) <= 0 ? FsGlobals::loader_priority : ctx->r[mips::a0];
    call(rdram, ctx, func_8000798C, {mips::lw(rdram, addr(FsGlobals::loader_id)), priority});
}

[[gnu::noinline]] void func_800051DC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800051DC");
    // The fifth argument sits at 16 above the caller's stack pointer, so it is read before Frame
    // moves that pointer.
    const gpr kept = mips::lw(rdram, ctx->r[mips::sp] + 16);
    Frame frame(ctx, frame_size);
    const gpr job_id = ctx->r[mips::a0];
    const gpr reply = ctx->r[mips::a1];
    std::uint32_t found_in = 0;
    // The path is looked up in the calling job before a request is taken, so a missing file uses
    // up no record and never reaches the loader.
    const gpr entry = look_up_any(rdram, ctx, ctx->r[mips::a2], ctx->r[mips::a3], found_in);
    if (entry == 0) {
        ctx->r[mips::v0] = 0;
        return;
    }
    const gpr request = start_request(rdram, ctx, request_open, job_id, entry);
    // An open uses the fields of a read in its own way: place carries the archive's index, and
    // amount holds a halfword that func_800043C8 copies into the handle.
    mips::sw(rdram, request + FsRequest::place, found_in);
    mips::sh(rdram, request + FsRequest::amount, kept);
    const gpr result = submit(rdram, ctx, frame, job_id, reply, request);
    // With a reply record the handle is not known yet, so the answer is -1 and the number comes
    // later in the reply's result word.
    ctx->r[mips::v0] = reply != 0 ? -1 : result;
}

[[gnu::noinline]] void func_800053A0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800053A0");
    Frame frame(ctx, frame_size);
    const gpr job_id = ctx->r[mips::a0];
    const gpr handle = ctx->r[mips::a1];
    const gpr request = start_request(rdram, ctx, request_close, job_id, handle);
    // A reply of 0 makes submit wait. As the loader works in order, reads requested earlier are
    // finished before the handle is closed.
    submit(rdram, ctx, frame, job_id, 0, request);
    ctx->r[mips::v0] = 1;
}

[[gnu::noinline]] void func_800055A0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800055A0");
    // Both stack arguments are read before Frame moves the stack pointer.
    const gpr count = mips::lw(rdram, ctx->r[mips::sp] + 16);
    const gpr destination = mips::lw(rdram, ctx->r[mips::sp] + 20);
    Frame frame(ctx, frame_size);
    const gpr job_id = ctx->r[mips::a0];
    const gpr reply = ctx->r[mips::a1];
    const gpr handle = ctx->r[mips::a2];
    const gpr offset = ctx->r[mips::a3];
    const gpr request = start_request(rdram, ctx, request_read, job_id, handle);
    mips::sw(rdram, request + FsRequest::place, offset);
    mips::sw(rdram, request + FsRequest::amount, count);
    mips::sw(rdram, request + FsRequest::destination, destination);
    const gpr result = submit(rdram, ctx, frame, job_id, reply, request);
    if (reply != 0) {
        // At this point the read is only queued: the destination must stay valid, and its bytes
        // are not complete until the reply arrives.
        ctx->r[mips::v0] = 0;
        return;
    }
    call(rdram, ctx, func_800079DC, {});
    ctx->r[mips::v0] = result & 0xFF;
}

[[gnu::noinline]] void func_80005700(std::uint8_t*, RegisterContext*) {
    // Neither argument is used, and v0 is left as it was.
    mips::prologue("func_80005700");
}

[[gnu::noinline]] void fs_loader_thread_guess(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("fs_loader_thread_guess");
    Frame frame(ctx, frame_size);
    const gpr id = mips::lw(rdram, checked("fs_loader_thread_guess", ctx->r[mips::a0], 4));
    for (std::uint32_t k = 0; k < FsLoaderSlot::count; ++k) mips::sb(rdram, loader_slot_at(k) + FsLoaderSlot::pending, 0);
    // The indices and free counts that take_request and func_800042FC rely on get their start
    // values here, so the loader must have come this far before the first request is made.
    store(rdram, FsGlobals::slot_write, 0);
    store(rdram, FsGlobals::request_write, 0);
    store(rdram, FsGlobals::current_slot, 0);
    store(rdram, FsGlobals::free_slots, FsLoaderSlot::count);
    store(rdram, FsGlobals::free_requests, FsRequest::count);
    bool working = false;
    for (;;) {
        if (!working) {
            working = true;
            // While idle, the loader takes its next message from func_80007654 and only files it;
            // work on it begins with the next pass.
            call(rdram, ctx, func_800042FC, {call(rdram, ctx, func_80007654, {id})});
        } else {
            // While working, a pass files at most one new message, or none if the answer is 0, and
            // then does one step of the current slot. New requests are thus accepted during a long
            // read.
            const gpr message = call(rdram, ctx, func_800075F4, {id});
            if (message != 0) call(rdram, ctx, func_800042FC, {message});
            const std::uint32_t current = load(rdram, FsGlobals::current_slot) % FsLoaderSlot::count;
            const gpr slot = loader_slot_at(current);
            if (mips::lbu(rdram, slot + FsLoaderSlot::pending) != 0 && process(rdram, ctx, frame, slot, id)) {
                // Slot and request record are given back together, once the reply has been sent.
                // If process answered false, none of this happens and the same slot is current on
                // the next pass.
                mips::sb(rdram, slot + FsLoaderSlot::pending, 0);
                store(rdram, FsGlobals::current_slot, (current + 1) % FsLoaderSlot::count);
                store(rdram, FsGlobals::free_slots, load(rdram, FsGlobals::free_slots) + 1);
                store(rdram, FsGlobals::free_requests, load(rdram, FsGlobals::free_requests) + 1);
            }
            // The current slot may have moved on, so it is looked up again. If the next one is
            // pending, the loader keeps working without waiting for a message.
            const gpr now = loader_slot_at(load(rdram, FsGlobals::current_slot) % FsLoaderSlot::count);
            if (mips::lbu(rdram, now + FsLoaderSlot::pending) == 0) working = false;
        }
        // Called on each pass, so that other jobs get to run between the steps of a long read.
        call(rdram, ctx, func_800079DC, {});
    }
}

[[gnu::noinline]] void func_800042FC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800042FC");
    const gpr request = checked("func_800042FC", ctx->r[mips::a0], FsRequest::record_size);
    const std::uint32_t k = load(rdram, FsGlobals::slot_write) % FsLoaderSlot::count;
    // Slots are filled in the same ring order in which current_slot later works through them,
    // which keeps requests in order.
    store(rdram, FsGlobals::slot_write, (k + 1) % FsLoaderSlot::count);
    store(rdram, FsGlobals::free_slots, load(rdram, FsGlobals::free_slots) - 1);
    const gpr slot = loader_slot_at(k);
    mips::sb(rdram, slot + FsLoaderSlot::kind, 0);
    mips::sb(rdram, slot + FsLoaderSlot::pending, 0);
    mips::sw(rdram, slot + FsLoaderSlot::request, request);
    mips::sb(rdram, slot + FsLoaderSlot::pending, 1);
    // The kind is the low byte of the message code: a code of 0x0102 would give kind 2.
    const gpr kind = mips::lhu(rdram, request + JobMessage::code) & 0xFF;
    mips::sb(rdram, slot + FsLoaderSlot::kind, kind);
    if (kind == 2) {
        // A read must start without flags or a block left over from the slot's last use, since
        // process keeps calling with this state until the read is done.
        mips::sh(rdram, slot + FsLoaderSlot::flags, 0);
        mips::sw(rdram, slot + FsLoaderSlot::block, 0);
    }
    ctx->r[mips::v0] = 1;
}

[[gnu::noinline]] void func_800043C8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800043C8");
    const gpr word = checked("func_800043C8", ctx->r[mips::a0], 4);
    // The request comes from the loader's current slot and not from an argument, so this works
    // only while the loader is processing an open.
    const gpr slot = loader_slot_at(load(rdram, FsGlobals::current_slot) % FsLoaderSlot::count);
    const gpr request = mips::lw(rdram, slot + FsLoaderSlot::request);
    std::uint32_t h = 0;
    while (h < FsHandle::count && mips::lbu(rdram, handle_at(h) + FsHandle::in_use) != 0) ++h;
    if (h == FsHandle::count) stop("func_800043C8", "all file handles are in use; handles", FsHandle::count);
    const gpr handle = handle_at(h);
    mips::sb(rdram, handle + FsHandle::in_use, 1);
    mips::sw(rdram, handle + FsHandle::entry, mips::lw(rdram, request + FsRequest::target));
    mips::sw(rdram, handle + FsHandle::word8, 0);
    mips::sh(rdram, handle + FsHandle::kept, mips::lhu(rdram, request + FsRequest::amount));
    mips::sw(rdram, handle + FsHandle::archive, mips::lw(rdram, request + FsRequest::place));
    mips::sw(rdram, handle + FsHandle::word14, 0);
    // process reads the handle's number back from this word and passes it on in the reply; v0 only
    // says that the open is done.
    mips::sw(rdram, word, h);
    ctx->r[mips::v0] = 1;
}
