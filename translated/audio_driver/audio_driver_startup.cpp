// Start-up and shutdown of the audio driver: the output rate, the queues
// and the audio thread, the voices, record arrays, caches and delay memory,
// and the frame function's registration; and the entry points that wrap them
// with the resets of the engine's own layers.
#include <bit>

#include "audio_driver/audio_driver.h"
#include "audio_driver/audio_driver_support.h"
#include "music/music_banks.h"
#include "sound/sound.h"
#include "sound/sound_positional.h"
#include "sound/sound_streams.h"
#include "common/game_hooks.h"
#include "common/routine_support.h"
#include "halden/translated.h"
#include "music/music.h"
#include "sdk/sdk_routines.h"
#include "vantor/os_routines.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
using namespace translated::audio_driver;
namespace support = translated::support;

namespace translated::audio_driver {

// Loads the routine's address from the table at every call, so bind_missing_callbacks has to run
// before the first use of a slot that the game left empty.
gpr call_engine(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t slot, std::initializer_list<gpr> args) {
    const std::uint32_t routine = mips::lo32(word_at(rdram, AudioDriver::callbacks + AudioCallbackTable::slot(slot)));
    return support::call_address(rdram, ctx, routine, args);
}

gpr allocate(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, std::uint32_t size,
             std::uint32_t alignment) {
    const gpr block = call_engine(rdram, ctx, AudioCallbackTable::allocate, {mips::sx32(size), alignment});
    // A size of 0 still reaches the allocator, but its answer is neither required nor checked.
    // Callers that can ask for nothing, such as the node caches, must not treat the returned
    // address as a node.
    if (size != 0 && block == 0) support::stop(routine, "the engine's allocator has no block of the size", size);
    if (size != 0) support::checked(routine, block, size);
    return block;
}

void release(std::uint8_t* rdram, RegisterContext* ctx, gpr block) {
    call_engine(rdram, ctx, AudioCallbackTable::release, {block});
}

namespace {

float rate_as_float(std::uint8_t* rdram, std::uint32_t rate, const SizingConstants& c) {
    return mips::cvt_s_u(rate, support::image_double(rdram, c.rate_correction));
}

float constant(std::uint8_t* rdram, const SizingConstants& c, int k) {
    return support::image_float(rdram, c.first + 4 * static_cast<std::uint32_t>(k));
}

}  // namespace

// The result is the truncated quotient plus one, so 7.4 gives 8 and an exact 8.0 gives 9. The
// constants are applied strictly left to right, since regrouping them could change the float
// rounding and with it the count.
std::uint32_t records_per_frame(std::uint8_t* rdram, std::uint32_t rate, bool large_ring) {
    const SizingConstants& c = large_ring ? records_sizing_large : records_sizing;
    const float value = rate_as_float(rdram, rate, c) / constant(rdram, c, 0) / constant(rdram, c, 1) * constant(rdram, c, 2);
    return mips::trunc_u_s(value, support::image_float(rdram, c.threshold)) + 1;
}

// The per-voice count is truncated and raised by one before it is multiplied: k = 3 with 32 voices
// gives 4 * 32 = 128. The product is cut to 16 bits because the driver keeps it in a halfword.
std::uint32_t header_nodes(std::uint8_t* rdram, std::uint32_t rate, bool large_ring, std::uint32_t voices) {
    const SizingConstants& c = large_ring ? header_sizing_large : header_sizing;
    const float value = rate_as_float(rdram, rate, c) / constant(rdram, c, 0) * constant(rdram, c, 1) / constant(rdram, c, 2);
    const std::uint32_t k = mips::trunc_u_s(value, support::image_float(rdram, c.threshold));
    return (((k & 0xFFFF) + 1) * voices) & 0xFFFF;
}

// Here the third constant is added after the two divisions, not used as a factor, and nothing is
// added after truncation, so a small enough quotient can give 0.
std::uint32_t blocks_per_tick(std::uint8_t* rdram, std::uint32_t rate) {
    const SizingConstants& c = tick_sizing;
    const float value = rate_as_float(rdram, rate, c) / constant(rdram, c, 0) / constant(rdram, c, 1) + constant(rdram, c, 2);
    return mips::trunc_u_s(value, support::image_float(rdram, c.threshold));
}

// For 100 ms at 32000 Hz: 3200 samples, cut to 16 blocks or 3072, plus one block, gives 3264. An
// exact multiple gains a block too. The caller keeps milliseconds to 16 bits, so the product fits
// 32 bits for any rate up to 65537.
std::uint32_t delay_samples(std::uint32_t milliseconds, std::uint32_t rate) {
    return milliseconds * rate / 1000 / 192 * 192 + 192;
}

}  // namespace translated::audio_driver

namespace {

// The last argument of osSendMesg and osRecvMesg: 1 waits until the queue has room or a message, 0
// returns at once.
constexpr gpr block = 1, no_block = 0;
constexpr std::uint32_t thread_priority = 122;
constexpr std::uint32_t thread_stack_size = 1024;
constexpr std::uint32_t buffer_alignment = 128;
// Byte that ends the loop in func_8007E280. It must differ from the 1 that func_80080D38 stores
// for the audio event, since both arrive on the same queue.
constexpr std::uint8_t stop_message = 0xFF;

// The comparison is unsigned, so a request with its top bit set counts as huge and is clamped, not
// taken as negative.
std::uint32_t voices_from(gpr requested) {
    return std::min<std::uint32_t>(mips::lo32(requested), SynthVoice::max_voices);
}

// Picks the row of cache_modes from flag bits 16 to 19. The lowest set bit wins, so 0x30000 gives
// 2, and no bit at all gives 1. Results run from 0 to 4, the range func_8007E8F0 accepts. Bit 20
// is separate and selects the large ring.
std::uint32_t mode_from(gpr flags) {
    const std::uint32_t f = mips::lo32(flags);
    if (f & 0x10000) return 2;
    if (f & 0x20000) return 3;
    if (f & 0x40000) return 4;
    return (f & 0x80000) ? 0 : 1;
}

// Links `count` nodes of `size` bytes in array order, each owning its buffer.
void link_free_nodes(std::uint8_t* rdram, gpr nodes, std::uint32_t count, std::uint32_t size, std::uint32_t next,
                     std::uint32_t previous, std::uint32_t buffer_field, gpr buffers, std::uint32_t buffer_size) {
    // With three nodes the links run 0, 1, 2, with a 0 before the first and after the last, and
    // node k is given the buffer at k * buffer_size. A count of 0 writes nothing, so the caller
    // has to set an empty list head itself.
    for (std::uint32_t k = 0; k < count; ++k) {
        const gpr node = mips::addu(nodes, mips::sx32(size * k));
        mips::sw(rdram, node + buffer_field, mips::addu(buffers, mips::sx32(buffer_size * k)));
        mips::sw(rdram, node + previous, k == 0 ? 0 : mips::subu(node, size));
        mips::sw(rdram, node + next, k + 1 == count ? 0 : mips::addu(node, size));
    }
}

// osAiSetFrequency returns the rate the hardware can really produce, which may differ from the
// request. It goes to output_rate and back into the caller's word, so set_rate has to run before
// anything is sized from either.
void set_rate(std::uint8_t* rdram, RegisterContext* ctx, gpr rate_address) {
    const gpr rate = support::call(rdram, ctx, osAiSetFrequency_vantor, {mips::lw(rdram, rate_address)});
    set_word(rdram, AudioDriver::output_rate, rate);
    mips::sw(rdram, rate_address, rate);
}

// Shared shutdown. The order matters: the frame function, the running task and the pending DMA
// batch all use the driver's memory, so each is finished before the blocks are released.
void stop_driver(std::uint8_t* rdram, RegisterContext* ctx, bool with_thread) {
    if (byte_at(rdram, AudioDriver::initialised) == 0) return;
    support::Frame frame(rdram, ctx, 32, 28);
    // Drain: the frame function renders N more blocks first.
    set_half(rdram, AudioDriver::drain_countdown, half_at(rdram, AudioDriver::ring_count));
    // The loop never changes the countdown itself; it relies on the frame function running during
    // poll_pass. The value is read as signed, so a step below zero ends the wait as well.
    while (static_cast<std::int16_t>(half_at(rdram, AudioDriver::drain_countdown)) > 0) {
        support::game_hooks().poll_pass(rdram, ctx);
    }
    // Only after the drain, because the countdown would stop moving once the frame function is no
    // longer called.
    call_engine(rdram, ctx, AudioCallbackTable::unregister_frame, {addr(AudioDriver::frame_function)});
    // A task still in flight may be working on the buffers released below, so it is waited for
    // first.
    if (byte_at(rdram, AudioDriver::task_pending) != 0) {
        call_engine(rdram, ctx, AudioCallbackTable::wait_task, {});
        support::call(rdram, ctx, yield_to_peers_vantor, {});
        set_byte(rdram, AudioDriver::task_pending, 0);
    }
    if (word_at(rdram, AudioDriver::active_effect) != 0) {
        release(rdram, ctx, word_at(rdram, AudioDriver::active_effect));
        set_word(rdram, AudioDriver::active_effect, 0);
    }
    if (word_at(rdram, AudioDriver::delay_memory) != 0) release(rdram, ctx, word_at(rdram, AudioDriver::delay_memory));
    // With the frame function gone nothing else takes a batch's completion:
    // it is received here, or the wait would never end.
    if (byte_at(rdram, AudioDriver::dma_pending) != 0) {
        support::call(rdram, ctx, osRecvMesg_vantor, {addr(AudioDriver::dma_queue), 0, block});
        set_byte(rdram, AudioDriver::dma_pending, 0);
    }
    // Start-up allocates all of these without condition, so none needs a test for 0, unlike the
    // effect and the delay memory above. voices_to_release holds the same address as voices, which
    // is why voices is not in the list.
    for (const std::uint32_t held :
         {AudioDriver::dma_list, AudioDriver::header_buffers, AudioDriver::header_nodes, AudioDriver::block_nodes,
          AudioDriver::block_buffers, AudioDriver::record_arrays, AudioDriver::record_arrays + 4,
          AudioDriver::voices_to_release, AudioDriver::state_block}) {
        release(rdram, ctx, word_at(rdram, held));
    }
    // Without the thread, the ring, the stack and the event queue live on, and func_800814A0 can
    // start again on top of them.
    if (!with_thread) return;
    // The queue carries an address, not the value, so the byte is placed in this frame and
    // func_8007E280 loads it from there.
    mips::sb(rdram, frame.slot(24), stop_message);
    support::call(rdram, ctx, osSendMesg_vantor, {addr(AudioDriver::event_queue), frame.slot(24), block});
    release(rdram, ctx, word_at(rdram, AudioDriver::ring));
    release(rdram, ctx, word_at(rdram, AudioDriver::thread_stack));
}

}  // namespace

// Allocates the voices, the two record arrays and the state block. large_ring must already be set,
// because it selects the constants the record arrays are sized with.
void func_8007E670(std::uint8_t* rdram, RegisterContext* ctx) {
    const std::uint32_t v = mips::lo32(ctx->r[mips::a0]) & 0xFFFF, rate = mips::lo32(ctx->r[mips::a1]);
    support::Frame frame(rdram, ctx, 32, 28);
    set_half(rdram, AudioDriver::voice_count, v);
    const gpr voices = allocate(rdram, ctx, "func_8007E670", v * SynthVoice::size, 0);
    set_word(rdram, AudioDriver::voices, voices);
    set_word(rdram, AudioDriver::voices_to_release, voices);
    set_byte(rdram, AudioDriver::record_half, 0);
    // Only these three fields get a starting value; the rest of each voice keeps whatever the
    // allocator's block held.
    for (std::uint32_t i = 0; i < v; ++i) {
        const gpr voice = mips::addu(voices, mips::sx32(SynthVoice::size * i));
        mips::sb(rdram, voice + SynthVoice::state, 0);
        mips::sb(rdram, voice + SynthVoice::reset_request, 0);
        mips::sb(rdram, voice + SynthVoice::slot, 0xFF);
    }
    const std::uint32_t r = records_per_frame(rdram, rate, byte_at(rdram, AudioDriver::large_ring) != 0) & 0xFFFF;
    set_half(rdram, AudioDriver::records_per_frame, r);
    // Two arrays, one for each value of record_half. Their addresses are words, 4 bytes apart, and
    // their counts halfwords, 2 bytes apart.
    for (std::uint32_t half = 0; half < 2; ++half) {
        set_word(rdram, AudioDriver::record_arrays + 4 * half,
                 allocate(rdram, ctx, "func_8007E670", r * AudioVoiceRecord::size, 0));
        set_half(rdram, AudioDriver::record_counts + 2 * half, 0);
    }
    const gpr state = allocate(rdram, ctx, "func_8007E670", AudioSlotArea::size, 0);
    set_word(rdram, AudioDriver::state_block, state);
    support::call(rdram, ctx, bzero_vantor, {state, AudioSlotArea::size});
}

// Builds the header cache: h nodes with a buffer each, all on the free list and none in use.
void func_8007EF84(std::uint8_t* rdram, RegisterContext* ctx) {
    const std::uint32_t h = mips::lo32(ctx->r[mips::a0]) & 0xFFFF;
    support::Frame frame(rdram, ctx, 32, 28);
    const gpr nodes = allocate(rdram, ctx, "func_8007EF84", h * SampleHeaderNode::size, 0);
    set_word(rdram, AudioDriver::header_nodes, nodes);
    const gpr buffers = allocate(rdram, ctx, "func_8007EF84", h * SampleHeaderNode::buffer_size, 0);
    set_word(rdram, AudioDriver::header_buffers, buffers);
    set_word(rdram, AudioDriver::header_used, 0);
    // With h = 0 the allocation may return any address, so the list head is forced to 0 instead of
    // naming a node that does not exist.
    set_word(rdram, AudioDriver::header_free, h == 0 ? 0 : nodes);
    link_free_nodes(rdram, nodes, h, SampleHeaderNode::size, SampleHeaderNode::next, SampleHeaderNode::previous,
                    SampleHeaderNode::buffer, buffers, SampleHeaderNode::buffer_size);
}

// Builds the sample block cache in the same way. Its used nodes hang between block_oldest and
// block_newest, both 0 at the start because no block is loaded yet.
void func_8007F1D8(std::uint8_t* rdram, RegisterContext* ctx) {
    const std::uint32_t m = mips::lo32(ctx->r[mips::a0]) & 0xFFFF;
    support::Frame frame(rdram, ctx, 32, 28);
    const gpr buffers = allocate(rdram, ctx, "func_8007F1D8", m * SampleBlockNode::buffer_size, 0);
    set_word(rdram, AudioDriver::block_buffers, buffers);
    const gpr nodes = allocate(rdram, ctx, "func_8007F1D8", m * SampleBlockNode::size, 0);
    set_word(rdram, AudioDriver::block_nodes, nodes);
    set_word(rdram, AudioDriver::block_oldest, 0);
    set_word(rdram, AudioDriver::block_newest, 0);
    set_word(rdram, AudioDriver::block_free, m == 0 ? 0 : nodes);
    link_free_nodes(rdram, nodes, m, SampleBlockNode::size, SampleBlockNode::next, SampleBlockNode::previous,
                    SampleBlockNode::buffer, buffers, SampleBlockNode::buffer_size);
}

// Sets up sample loading for v voices: the DMA request list, the completion queue and both caches.
// The header count is worked out first, since the request list is sized from it.
void func_8007E8F0(std::uint8_t* rdram, RegisterContext* ctx) {
    const std::uint32_t v = mips::lo32(ctx->r[mips::a0]) & 0xFFFF, rate = mips::lo32(ctx->r[mips::a1]);
    const std::uint32_t mode = mips::lo32(ctx->r[mips::a2]);
    support::Frame frame(rdram, ctx, 32, 28);
    const std::uint32_t h = header_nodes(rdram, rate, byte_at(rdram, AudioDriver::large_ring) != 0, v);
    set_half(rdram, AudioDriver::header_nodes_count, h);
    // Room for two requests per header node.
    set_word(rdram, AudioDriver::dma_list,
             allocate(rdram, ctx, "func_8007E8F0", h * 2 * AudioDmaRequest::size, 0));
    // One slot is enough for one outstanding batch; dma_pending records whether its completion is
    // still to be received, which stop_driver relies on.
    support::call(rdram, ctx, osCreateMesgQueue_vantor, {addr(AudioDriver::dma_queue), addr(AudioDriver::dma_buffer), 1});
    set_byte(rdram, AudioDriver::dma_pending, 0);
    support::call(rdram, ctx, func_8007EF84, {h});
    // cache_modes is read as five halfwords, modes 0 to 4. A larger mode would take its size from
    // whatever follows, so it stops here.
    if (mode > 4) support::stop("func_8007E8F0", "no block-cache size for the start-up mode", mode);
    const std::uint32_t per_voice = half_at(rdram, AudioDriver::cache_modes + 2 * mode);
    support::call(rdram, ctx, func_8007F1D8, {(per_voice * v) & 0xFFFF});
}

// The part of start-up that both entry routes share. It expects the word at a0 to hold the rate
// set_rate obtained, not the one requested, since every size below comes from it.
void func_80080AE4(std::uint8_t* rdram, RegisterContext* ctx) {
    const gpr rate_address = support::checked("func_80080AE4", ctx->r[mips::a0], 4);
    const std::uint32_t v = voices_from(ctx->r[mips::a1] & 0xFFFF);
    const std::uint32_t delay_ms = mips::lo32(ctx->r[mips::a2]) & 0xFFFF, mode = mips::lo32(ctx->r[mips::a3]);
    support::Frame frame(rdram, ctx, 32, 28);
    set_byte(rdram, AudioDriver::task_pending, 0);
    const std::uint32_t rate = mips::load_u32(rdram, rate_address);
    support::call(rdram, ctx, func_8007E670, {v, mips::sx32(rate)});
    support::call(rdram, ctx, func_8007E8F0, {v, mips::sx32(rate), mode});
    if (delay_ms != 0) {
        set_word(rdram, AudioDriver::active_effect, 0);
        const std::uint32_t length = delay_samples(delay_ms, rate);
        set_word(rdram, AudioDriver::delay_length, mips::sx32(length));
        // Two bytes per sample, so a delay of 3264 samples takes 6528 bytes.
        set_word(rdram, AudioDriver::delay_memory, allocate(rdram, ctx, "func_80080AE4", length * 2, 0));
    } else {
        // A 0 here tells stop_driver that there is no delay memory to release.
        set_word(rdram, AudioDriver::delay_memory, 0);
    }
    set_half(rdram, AudioDriver::next_buffer, 0xFFFF);
    // Registered after the voices, caches and delay memory exist, because from here on the engine
    // may call the frame function, which works on them.
    call_engine(rdram, ctx, AudioCallbackTable::register_frame, {addr(AudioDriver::frame_function)});
    const std::uint32_t ticks = blocks_per_tick(rdram, rate);
    set_word(rdram, AudioDriver::blocks_per_tick, mips::sx32(ticks));
    set_word(rdram, AudioDriver::tick_countdown, mips::sx32(ticks));
    // One block is 192 samples, so 4 blocks per tick make 768 samples.
    set_word(rdram, AudioDriver::samples_per_tick, mips::sx32(ticks * 192));
}

// Full start, with the event queue and the thread. Callbacks are bound first because the
// allocations go through them, and the rate and large_ring are set before the thread starts, since
// func_8007E280 sizes its ring from both.
void func_80080D38(std::uint8_t* rdram, RegisterContext* ctx) {
    const gpr rate_address = support::checked("func_80080D38", ctx->r[mips::a0], 4);
    const gpr voices = ctx->r[mips::a1], delay_ms = ctx->r[mips::a2], flags = ctx->r[mips::a3];
    support::Frame frame(rdram, ctx, 40, 36);
    bind_missing_callbacks(rdram);
    set_byte(rdram, AudioDriver::feed_suspended, 0);
    support::call(rdram, ctx, func_80081458, {});
    support::call(rdram, ctx, osCreateMesgQueue_vantor,
                  {addr(AudioDriver::event_queue), addr(AudioDriver::event_buffer), 4});
    set_byte(rdram, AudioDriver::large_ring, (mips::lo32(flags) >> 20) & 1);
    // The event delivers this byte's address, and func_8007E280 takes a 1 there as the request for
    // the next buffer. The queue has to exist before the event is tied to it.
    set_byte(rdram, AudioDriver::event_message, 1);
    support::call(rdram, ctx, osSetEventMesg_vantor, {6, addr(AudioDriver::event_queue), addr(AudioDriver::event_message)});
    set_rate(rdram, ctx, rate_address);
    const gpr stack = allocate(rdram, ctx, "func_80080D38", thread_stack_size, buffer_alignment);
    set_word(rdram, AudioDriver::thread_stack, stack);
    // MIPS stacks grow downwards, so the thread is given the end of the block, stack + 1024, while
    // thread_stack keeps the start for the later release.
    support::call(rdram, ctx, osCreateThread_vantor,
                  {addr(AudioDriver::thread), 0, addr(AudioDriver::thread_entry), 0},
                  {mips::addu(stack, thread_stack_size), thread_priority});
    support::call(rdram, ctx, osStartThread_vantor, {addr(AudioDriver::thread)});
    support::call(rdram, ctx, func_80080AE4, {rate_address, voices & 0xFFFF, delay_ms & 0xFFFF, mode_from(flags)});
    ctx->r[mips::v0] = 0;
}

// Start without a thread: no event queue, ring or stack is made here, so those of an earlier
// func_80080D38 must still be in place, as func_8008106C leaves them. large_ring keeps its earlier
// value, and bit 20 of the flags has no effect.
void func_800814A0(std::uint8_t* rdram, RegisterContext* ctx) {
    const gpr rate_address = support::checked("func_800814A0", ctx->r[mips::a0], 4);
    const gpr voices = ctx->r[mips::a1], delay_ms = ctx->r[mips::a2], flags = ctx->r[mips::a3];
    support::Frame frame(rdram, ctx, 32, 28);
    bind_missing_callbacks(rdram);
    support::call(rdram, ctx, func_80081458, {});
    set_rate(rdram, ctx, rate_address);
    support::call(rdram, ctx, func_80080AE4, {rate_address, voices & 0xFFFF, delay_ms & 0xFFFF, mode_from(flags)});
    ctx->r[mips::v0] = 0;
}

// Ends what func_80080D38 started, including the thread, its ring and its stack.
void func_80080EA0(std::uint8_t* rdram, RegisterContext* ctx) {
    stop_driver(rdram, ctx, true);
}

// Ends what func_800814A0 started and leaves the thread running for the next start.
void func_8008106C(std::uint8_t* rdram, RegisterContext* ctx) {
    stop_driver(rdram, ctx, false);
}

// Keeps the audio output fed: it builds the ring of 768-byte buffers, queues the first, then
// queues one more for each audio event until the stop byte arrives.
void func_8007E280(std::uint8_t* rdram, RegisterContext* ctx) {
    support::Frame frame(rdram, ctx, 40, 36);
    std::uint32_t n = byte_at(rdram, AudioDriver::large_ring) != 0 ? 24 : 16;
    // Low rates need fewer buffers: 22050 Hz halves 16 to 8 or 24 to 12, while 22051 Hz keeps the
    // full count.
    if (mips::lo32(word_at(rdram, AudioDriver::output_rate)) < 22051) n /= 2;
    set_half(rdram, AudioDriver::ring_count, n);
    const gpr ring = allocate(rdram, ctx, "func_8007E280", n * 768, buffer_alignment);
    // The ring is one allocation cut into n pieces. Entry 0 is also the address of the whole
    // block, which is how stop_driver releases it.
    for (std::uint32_t k = 0; k < n; ++k) set_word(rdram, AudioDriver::ring + 4 * k, mips::addu(ring, mips::sx32(768 * k)));
    // Zeroed so that buffers played before anything is rendered are silent.
    support::call(rdram, ctx, bzero_vantor, {ring, mips::sx32(n * 768)});
    set_byte(rdram, AudioDriver::queued_index, 0);
    // Queued by hand, because later buffers are queued only in answer to an event, and the first
    // has to be started by something.
    support::call(rdram, ctx, osAiSetNextBuffer_vantor, {ring, 768});
    const gpr message = frame.slot(24);
    for (;;) {
        support::call(rdram, ctx, osRecvMesg_vantor, {addr(AudioDriver::event_queue), message, block});
        // Messages taken while feeding is suspended are dropped, so no further buffer is queued
        // for them.
        if (byte_at(rdram, AudioDriver::feed_suspended) != 0) continue;
        const gpr sent = support::checked("func_8007E280", mips::lw(rdram, message), 1);
        const std::uint32_t kind = static_cast<std::uint32_t>(mips::lbu(rdram, sent));
        if (kind == stop_message) break;
        if (kind != 1) continue;
        const std::uint32_t count = half_at(rdram, AudioDriver::ring_count);
        // Steps around the ring: with 16 buffers, index 15 is followed by 0. A count of 0 is
        // caught first, as the remainder would divide by zero.
        const std::uint32_t index = count == 0 ? 0 : (byte_at(rdram, AudioDriver::queued_index) + 1) % count;
        set_byte(rdram, AudioDriver::queued_index, index);
        support::call(rdram, ctx, osAiSetNextBuffer_vantor, {word_at(rdram, AudioDriver::ring + 4 * index), 768});
    }
    (void)no_block;
}

// ---- entry points ----------------------------------------------------------------

namespace {

// Common start: stores the voice limits, runs the given driver start and, if that returns 0,
// resets the engine's layers. The fifth and sixth arguments and the stack pointer are read before
// the Frame moves it.
void start_engine(std::uint8_t* rdram, RegisterContext* ctx, GeneratedFunction* driver) {
    const gpr rate = ctx->r[mips::a0], voices = ctx->r[mips::a1];
    const gpr music = ctx->r[mips::a2], effects = ctx->r[mips::a3];
    const gpr delay_ms = support::stack_arg(rdram, ctx, 0), flags = support::stack_arg(rdram, ctx, 1);
    // The requested rate is kept in the caller's a0 slot, which the driver
    // rewrites with the rate obtained.
    const gpr rate_word = ctx->r[mips::sp];
    support::Frame frame(rdram, ctx, 32, 28);
    // Cleared first and set only at the very end, so after a failed start both stop routines
    // return without releasing anything.
    set_byte(rdram, AudioDriver::initialised, 0);
    const std::uint32_t count = mips::lo32(voices) & 0xFF;
    // Only the low byte of the request counts, and it is then capped: 40 gives 32, while 256 gives
    // 0.
    set_byte(rdram, AudioDriver::engine_voice_count, count >= 33 ? 32 : count);
    set_byte(rdram, AudioDriver::music_voice_limit, mips::lo32(music));
    set_byte(rdram, AudioDriver::effect_voice_limit, mips::lo32(effects));
    mips::sw(rdram, rate_word, rate);
    const gpr result = support::call(rdram, ctx, driver,
                                     {rate_word, byte_at(rdram, AudioDriver::engine_voice_count),
                                      mips::lo32(delay_ms) & 0xFFFF, flags});
    if (result == 0) {
        support::call(rdram, ctx, func_80084908, {});
        support::call(rdram, ctx, func_80089A10, {});
        support::call(rdram, ctx, func_8007DBF8, {});
        set_byte(rdram, AudioDriver::allocation_block, 0);
        // Loaded again from rate_word, so this layer works with the rate obtained, not the
        // requested one still held in `rate`.
        support::call(rdram, ctx, func_80083CD0, {mips::lw(rdram, rate_word)});
        support::call(rdram, ctx, func_800851B0, {});
        support::call(rdram, ctx, func_80086AEC, {});
        set_byte(rdram, AudioDriver::initialised, 1);
    }
    ctx->r[mips::v0] = result;
}

// initialised is cleared last because stop_driver tests the same byte; clearing it before the
// driver call would make that call return at once and leave the thread and memory in place.
void stop_engine(std::uint8_t* rdram, RegisterContext* ctx, GeneratedFunction* driver) {
    if (byte_at(rdram, AudioDriver::initialised) == 0) return;
    support::Frame frame(rdram, ctx, 24, 20);
    support::call(rdram, ctx, driver, {});
    support::call(rdram, ctx, func_80086B00, {});
    set_byte(rdram, AudioDriver::initialised, 0);
}

}  // namespace

// Starts with the audio thread; func_800871D8 is the matching stop.
void func_80087100(std::uint8_t* rdram, RegisterContext* ctx) {
    start_engine(rdram, ctx, func_80080D38);
}

// Starts on an audio thread that is already there; func_800872EC is the matching stop.
void func_80087214(std::uint8_t* rdram, RegisterContext* ctx) {
    start_engine(rdram, ctx, func_800814A0);
}

void func_800871D8(std::uint8_t* rdram, RegisterContext* ctx) {
    stop_engine(rdram, ctx, func_80080EA0);
}

void func_800872EC(std::uint8_t* rdram, RegisterContext* ctx) {
    stop_engine(rdram, ctx, func_8008106C);
}
