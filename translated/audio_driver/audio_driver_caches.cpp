// The sample caches for data outside RDRAM: 1536-byte blocks aligned from
// each sample's start, reused least recently used first, and the 256-byte
// headers of frame-coded samples, reused once unused for two frames. A miss
// copies nothing itself: it adds a request to the frame's DMA list, which
// the frame sends once and has waited for before the next task runs.
#include <array>
#include <utility>

#include "audio_driver/audio_driver.h"
#include "audio_driver/audio_driver_support.h"
#include "common/routine_support.h"
#include "halden/translated.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
using namespace translated::audio_driver;
namespace support = translated::support;

namespace {

// Finds sample bytes in two caches, or makes room for them, and answers with addresses in RDRAM.
// func_8007F380 walks the used blocks from newest to oldest, extends a block that is filled too
// short, and takes blocks from func_8007F2E8 for what the walk did not cover. func_8007F094 looks
// a header up by its source address and lets the nodes' ages decide which one to take over. Both
// queue their copies through append_request, which advances the request count, the list's end and
// the line cursor together. Links, keys and fill counts live in RDRAM and must agree with what was
// really queued.
constexpr std::uint32_t block_bytes = SampleBlockNode::buffer_size;
// Blocks fill from their start in steps of this size. It must be a power of two for the rounding
// masks and must divide block_bytes (1536 = 6 · 256), so that rounding up cannot pass the block's
// end.
constexpr std::uint32_t step_bytes = 256;
// The cartridge's physical addresses.
constexpr std::uint32_t cartridge_start = 0x10000000u, cartridge_end = 0x20000000u;

FrameWarning list_full{"the frame's DMA list is full; a request is dropped and its block plays stale data: requests"};
FrameWarning third_piece{"a sample run needs more than two cache blocks and is cut to two; bytes left out"};
FrameWarning outside_cartridge{"a sample fetch lies outside the cartridge and is refused: source", true};
FrameWarning no_old_header{
    "the header cache has no free node and none unused for two frames; the least recently used is taken, age"};

gpr block_node(const char* routine, gpr node) {
    return support::checked(routine, node, SampleBlockNode::size);
}
gpr header_node(const char* routine, gpr node) {
    return support::checked(routine, node, SampleHeaderNode::size);
}

// Appends {bytes, source, destination} to the frame's DMA list. The list
// holds 2·H requests; one more is dropped, with one warning a frame, and
// false tells the caller its bytes will not come.
bool append_request(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, std::uint32_t bytes,
                    std::uint32_t source, gpr destination) {
    // The list's callback copies from the cartridge only; data said to lie
    // anywhere else never comes (its bytes stay invalid).
    const std::uint32_t physical = source & 0x1FFFFFFFu;
    // The mask has dropped the top three address bits, so 0xB0001000 is tested as 0x10001000 and
    // passes, while 0x80001000 becomes 0x00001000 and is refused.
    if (physical < cartridge_start || physical >= cartridge_end) {
        outside_cartridge.note(rdram, routine, source);
        return false;
    }
    const std::uint32_t count = half_at(rdram, AudioDriver::dma_request_count);
    const std::uint32_t capacity = AudioDmaRequest::per_header_node * half_at(rdram, AudioDriver::header_nodes_count);
    if (count >= capacity) {
        list_full.note(rdram, routine, count + 1);
        return false;
    }
    // The list's end moves on by one request first, and func_80095030 gets the old line cursor
    // with the new end; what it returns becomes the next cursor.
    const gpr end = mips::addu(word_at(rdram, AudioDriver::dma_list_end), AudioDmaRequest::size);
    set_word(rdram, AudioDriver::dma_list_end, end);
    set_word(rdram, AudioDriver::dma_line_cursor,
             support::call(rdram, ctx, func_80095030, {word_at(rdram, AudioDriver::dma_line_cursor), end}));
    // The slot comes from the count before it is raised: with three requests queued, the new one
    // goes to index 3.
    const gpr request = support::checked(
        routine, mips::addu(word_at(rdram, AudioDriver::dma_list), mips::sx32(AudioDmaRequest::size * count)),
        AudioDmaRequest::size);
    mips::store_u32(rdram, request + AudioDmaRequest::bytes, bytes);
    // The source is stored as the caller gave it; the masked form serves the range test alone.
    mips::store_u32(rdram, request + AudioDmaRequest::source, source);
    mips::sw(rdram, request + AudioDmaRequest::destination, destination);
    set_half(rdram, AudioDriver::dma_request_count, count + 1);
    return true;
}

// One run of bytes for the caller: where it lies in RDRAM, where it came from, and how long it is.
// The source is kept just to put two pieces in order at the end.
struct Piece {
    gpr address = 0;
    std::uint32_t source = 0, length = 0;
};

// Moves a used block node to the most recently used end.
void make_newest(std::uint8_t* rdram, gpr node) {
    const gpr tail = word_at(rdram, AudioDriver::block_newest);
    // A node that is already the newest must not be relinked: its previous and next would both end
    // up pointing at itself, and a walk of the list would never finish.
    if (mips::lo32(tail) == mips::lo32(node)) return;
    const gpr next = mips::lw(rdram, node + SampleBlockNode::next);
    const gpr previous = mips::lw(rdram, node + SampleBlockNode::previous);
    // With A, B, C from oldest to newest, moving A clears B's previous, makes B the oldest, then
    // hangs A behind C. The node's own links were read beforehand because they are overwritten
    // below.
    if (next != 0) mips::sw(rdram, block_node("func_8007F380", next) + SampleBlockNode::previous, previous);
    if (previous != 0) {
        mips::sw(rdram, block_node("func_8007F380", previous) + SampleBlockNode::next, next);
    } else {
        set_word(rdram, AudioDriver::block_oldest, next);
    }
    mips::sw(rdram, node + SampleBlockNode::previous, tail);
    mips::sw(rdram, node + SampleBlockNode::next, 0);
    if (tail != 0) mips::sw(rdram, block_node("func_8007F380", tail) + SampleBlockNode::next, node);
    set_word(rdram, AudioDriver::block_newest, node);
}

}  // namespace

// Hands out a block node in v0, from the free list if it has one, otherwise the oldest used node,
// and leaves it at the newest end of the used list. Source, key and valid_bytes still describe the
// former contents, so the caller must set all three.
void func_8007F2E8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8007F2E8");
    const gpr free = word_at(rdram, AudioDriver::block_free);
    const gpr tail = word_at(rdram, AudioDriver::block_newest);
    gpr node = 0;
    if (free != 0) {
        node = block_node("func_8007F2E8", free);
        const gpr after = mips::lw(rdram, node + SampleBlockNode::next);
        set_word(rdram, AudioDriver::block_free, after);
        if (after != 0) mips::sw(rdram, block_node("func_8007F2E8", after) + SampleBlockNode::previous, 0);
        if (tail != 0) {
            mips::sw(rdram, node + SampleBlockNode::next, 0);
            mips::sw(rdram, node + SampleBlockNode::previous, tail);
            mips::sw(rdram, block_node("func_8007F2E8", tail) + SampleBlockNode::next, node);
        } else {
            mips::sw(rdram, node + SampleBlockNode::next, 0);
            mips::sw(rdram, node + SampleBlockNode::previous, 0);
            // The used list was empty, so this node is its oldest as well as its newest.
            set_word(rdram, AudioDriver::block_oldest, node);
        }
    } else {
        const gpr oldest = word_at(rdram, AudioDriver::block_oldest);
        if (oldest == 0) support::stop("func_8007F2E8", "the sample block cache has no node to give; nodes at", mips::lo32(word_at(rdram, AudioDriver::block_nodes)));
        node = block_node("func_8007F2E8", oldest);
        // If the oldest node is also the newest, the list has one node and its links already fit.
        // Relinking it would make it its own neighbour.
        if (mips::lo32(node) != mips::lo32(tail)) {
            const gpr after = mips::lw(rdram, node + SampleBlockNode::next);
            set_word(rdram, AudioDriver::block_oldest, after);
            if (after != 0) mips::sw(rdram, block_node("func_8007F2E8", after) + SampleBlockNode::previous, 0);
            mips::sw(rdram, block_node("func_8007F2E8", tail) + SampleBlockNode::next, node);
            mips::sw(rdram, node + SampleBlockNode::previous, tail);
            mips::sw(rdram, node + SampleBlockNode::next, 0);
        }
    }
    set_word(rdram, AudioDriver::block_newest, node);
    ctx->r[mips::v0] = node;
}

// Gives the caller the RDRAM pieces that hold size bytes from src, where key is the sample's
// start. The walk takes what is cached and shrinks src and size to what is still needed; the
// second loop loads the rest. Size 0 skips both, and the record gets address 0 and two zero
// lengths.
void func_8007F380(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8007F380");
    const gpr out = support::checked("func_8007F380", ctx->r[mips::a0], 12);
    std::uint32_t src = mips::lo32(ctx->r[mips::a1]);
    std::uint32_t size = mips::lo32(ctx->r[mips::a2]);
    const std::uint32_t key = mips::lo32(ctx->r[mips::a3]);
    support::Frame frame(rdram, ctx, 48, 44);
    // The window for blocks that touch the run, fixed before src and size shrink. For offset 2000
    // and size 400 it is 464 < start < 2400: the block at 1536 fits, those at 0 and 3072 do not.
    const std::uint32_t end0 = src + size, low0 = src - block_bytes;
    std::array<Piece, SamplePieces::max_pieces> pieces{};
    std::uint32_t count = 0;
    // A third piece is left out: an entry names two.
    const auto add = [&](gpr address, std::uint32_t source, std::uint32_t length) {
        if (count == pieces.size()) {
            third_piece.note(rdram, "func_8007F380", length);
            return false;
        }
        pieces[count++] = {address, source, length};
        return true;
    };

    // A used list longer than the nodes there are is a broken list.
    std::uint32_t walked = 0;
    // A fixed bound on the walk, so that links forming a ring end in a stop instead of an endless
    // loop.
    const std::uint32_t limit = 0x10000;
    gpr node = word_at(rdram, AudioDriver::block_newest);
    while (node != 0 && size > 0) {
        if (++walked > limit) support::stop("func_8007F380", "the sample block cache's used list loops at", mips::lo32(node));
        node = block_node("func_8007F380", node);
        // Read now because make_newest replaces the node's previous link with the old newest node,
        // which would send the walk back over nodes it has passed.
        const gpr older = mips::lw(rdram, node + SampleBlockNode::previous);
        const std::uint32_t start = mips::load_u32(rdram, node + SampleBlockNode::source);
        if (mips::load_u32(rdram, node + SampleBlockNode::key) != key || !(low0 < start && start < end0)) {
            node = older;
            continue;
        }
        const gpr buffer = mips::lw(rdram, node + SampleBlockNode::buffer);
        std::uint32_t valid = mips::load_u32(rdram, node + SampleBlockNode::valid_bytes);
        if (valid < block_bytes && src + size > start + valid) {
            // A run that reaches the block's end asks for all that is missing. Otherwise the
            // shortfall is rounded up to 256: with 256 bytes valid and a run ending at 600, 344
            // becomes 512, and 768 are valid afterwards.
            const std::uint32_t more = src + size >= start + block_bytes
                                           ? block_bytes - valid
                                           : (src + size - (start + valid) + step_bytes - 1) & ~(step_bytes - 1);
            // Bytes that will not come stay invalid, so the next frame asks again.
            if (append_request(rdram, ctx, "func_8007F380", more, start + valid, mips::addu(buffer, valid))) {
                // The bytes count as valid as soon as their request is queued, so another run over
                // them in the same frame does not queue them twice.
                valid += more;
                mips::store_u32(rdram, node + SampleBlockNode::valid_bytes, valid);
            }
        }
        // Besides recording the use, this puts the block last in line for reuse before the loop
        // below starts taking the oldest ones.
        make_newest(rdram, node);
        const std::uint32_t node_end = start + valid;
        // The block holds the end of the run, and the front is still to be found. For src 1500,
        // size 100 and a block at 1536, the piece is 64 bytes from the buffer's start and size
        // becomes 36.
        if (src < start) {
            if (!add(buffer, start, src + size - start)) {
                // With both pieces taken, size 0 also keeps the loop below from loading blocks
                // that no piece could name.
                size = 0;
                break;
            }
            size = start - src;
        } else if (node_end >= src + size) {
            add(mips::addu(buffer, src - start), src, size);
            size = 0;
            break;
        } else {
            // The block holds the front of the run. For src 1500, size 100 and a full block at 0,
            // the piece is 36 bytes, and the search goes on with src 1536 and size 64.
            if (!add(mips::addu(buffer, src - start), src, node_end - src)) {
                size = 0;
                break;
            }
            size -= node_end - src;
            src = node_end;
        }
        node = older;
    }

    if (size > 0) {
        // Blocks start at multiples of 1536 from the key, not at round addresses: a src 2000 bytes
        // into the sample gives off 464 and a block starting at 1536.
        std::uint32_t off = (src - key) % block_bytes;
        for (;;) {
            // Tested before a node is taken, so no cached block is given up for bytes that cannot
            // be reported.
            if (count == pieces.size()) {
                third_piece.note(rdram, "func_8007F380", size);
                break;
            }
            const gpr taken = block_node("func_8007F380", support::call(rdram, ctx, func_8007F2E8, {}));
            const gpr buffer = mips::lw(rdram, taken + SampleBlockNode::buffer);
            const std::uint32_t start = src - off;
            mips::store_u32(rdram, taken + SampleBlockNode::source, start);
            mips::store_u32(rdram, taken + SampleBlockNode::key, key);
            if (off + size <= block_bytes) {
                // Loading begins at the block's start, not at src, because valid_bytes is a single
                // count from the start. With off 464 and size 100, 564 rounds up to 768.
                const std::uint32_t valid = (off + size + step_bytes - 1) & ~(step_bytes - 1);
                const bool coming = append_request(rdram, ctx, "func_8007F380", valid, start, buffer);
                // After a dropped request the node keeps its source and key with 0 valid bytes, so
                // a later run matches it in the walk and asks for the bytes again.
                mips::store_u32(rdram, taken + SampleBlockNode::valid_bytes, coming ? valid : 0);
                add(mips::addu(buffer, off), src, size);
                break;
            }
            const bool coming = append_request(rdram, ctx, "func_8007F380", block_bytes, start, buffer);
            mips::store_u32(rdram, taken + SampleBlockNode::valid_bytes, coming ? block_bytes : 0);
            add(mips::addu(buffer, off), src, block_bytes - off);
            size -= block_bytes - off;
            src += block_bytes - off;
            // Later blocks are used from their first byte, since the run continues exactly where
            // the last block ended.
            off = 0;
        }
    }

    // Pieces are found in order of recent use, so the later bytes may come first. The record must
    // list them in sample order.
    if (count == 2 && pieces[1].source < pieces[0].source) std::swap(pieces[0], pieces[1]);
    mips::sw(rdram, out + SamplePieces::first, pieces[0].address);
    mips::sh(rdram, out + SamplePieces::first_length, pieces[0].length);
    if (count == 2) {
        mips::sw(rdram, out + SamplePieces::second, pieces[1].address);
        mips::sh(rdram, out + SamplePieces::second_length, pieces[1].length);
    } else {
        // A zero length marks the second piece as absent; its address field is left as it was.
        mips::sh(rdram, out + SamplePieces::second_length, 0);
    }
}

// Answers in v0 with the buffer for the header at address a0, which is both the key and the copy's
// source. The used list is not kept in order of use: an age of 2 marks a fresh use, and the search
// below judges nodes by age.
void func_8007F094(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8007F094");
    const std::uint32_t key = mips::lo32(ctx->r[mips::a0]);
    support::Frame frame(rdram, ctx, 32, 28);
    const std::uint32_t nodes = half_at(rdram, AudioDriver::header_nodes_count);
    std::uint32_t walked = 0;
    for (gpr node = word_at(rdram, AudioDriver::header_used); node != 0;
         node = mips::lw(rdram, node + SampleHeaderNode::next)) {
        if (++walked > nodes) support::stop("func_8007F094", "the header cache's used list runs past its nodes at", mips::lo32(node));
        header_node("func_8007F094", node);
        if (mips::load_u32(rdram, node + SampleHeaderNode::key) == key) {
            mips::sh(rdram, node + SampleHeaderNode::age, 2);
            ctx->r[mips::v0] = mips::lw(rdram, node + SampleHeaderNode::buffer);
            return;
        }
    }
    // The node is chosen first and changed only once its request is queued:
    // a dropped request leaves it holding the header it has, under its own
    // key, and the next frame asks for the new one again.
    gpr node = 0;
    const gpr free = word_at(rdram, AudioDriver::header_free);
    if (free != 0) {
        node = header_node("func_8007F094", free);
    } else {
        // The first node unused for two frames, else (no such node: the
        // cache is too small for the frame) the one used longest ago.
        gpr oldest = 0;
        // One more than a halfword can hold, so the first node looked at always becomes a
        // candidate.
        std::uint32_t oldest_age = 0x10000;
        walked = 0;
        for (gpr at = word_at(rdram, AudioDriver::header_used); at != 0; at = mips::lw(rdram, at + SampleHeaderNode::next)) {
            if (++walked > nodes) support::stop("func_8007F094", "the header cache's used list runs past its nodes at", mips::lo32(at));
            header_node("func_8007F094", at);
            const std::uint32_t age = static_cast<std::uint32_t>(mips::lhu(rdram, at + SampleHeaderNode::age));
            if (age == 0) {
                node = at;
                break;
            }
            if (age < oldest_age) {
                oldest = at;
                oldest_age = age;
            }
        }
        if (node == 0) {
            // Reached with a null candidate only if the free list and the used list are both
            // empty.
            if (oldest == 0) support::stop("func_8007F094", "the header cache has no nodes; key", key);
            no_old_header.note(rdram, "func_8007F094", oldest_age);
            node = oldest;
        }
    }
    const gpr buffer = mips::lw(rdram, node + SampleHeaderNode::buffer);
    if (!append_request(rdram, ctx, "func_8007F094", SampleHeaderNode::buffer_size, key, buffer)) {
        // The caller still gets a buffer address, not 0, although the buffer's contents are those
        // of the earlier key.
        ctx->r[mips::v0] = buffer;
        return;
    }
    // A free node has to leave its list and go to the head of the used one. A node taken over is
    // already in the used list and keeps its place; just its age and key change.
    if (free != 0) {
        const gpr after = mips::lw(rdram, node + SampleHeaderNode::next);
        set_word(rdram, AudioDriver::header_free, after);
        if (after != 0) mips::sw(rdram, header_node("func_8007F094", after) + SampleHeaderNode::previous, 0);
        const gpr head = word_at(rdram, AudioDriver::header_used);
        if (head != 0) mips::sw(rdram, header_node("func_8007F094", head) + SampleHeaderNode::previous, node);
        mips::sw(rdram, node + SampleHeaderNode::next, head);
        mips::sw(rdram, node + SampleHeaderNode::previous, 0);
        set_word(rdram, AudioDriver::header_used, node);
    }
    mips::sh(rdram, node + SampleHeaderNode::age, 2);
    mips::store_u32(rdram, node + SampleHeaderNode::key, key);
    ctx->r[mips::v0] = buffer;
}
