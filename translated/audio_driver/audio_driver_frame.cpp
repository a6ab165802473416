// The frame function, which renders every output buffer the audio
// interface has finished with, one record per 192-sample block, and hands
// the previous call's records to the RSP; the records and the task it
// builds; and the delay effect the records name.
#include <algorithm>
#include <bit>

#include "audio_driver/audio_driver.h"
#include "audio_driver/audio_driver_support.h"
#include "common/routine_support.h"
#include "halden/translated.h"
#include "music/music.h"
#include "sdk/sdk_routines.h"
#include "sound/sound_mix.h"
#include "sound/sound_positional.h"
#include "sound/sound_streams.h"
#include "vantor/os_routines.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
using namespace translated::audio_driver;
namespace support = translated::support;

namespace {

// Passed as the last argument of osRecvMesg_vantor, where it makes the caller wait for a message
// instead of returning at once on an empty queue.
constexpr gpr block = 1;
// Samples covered by one record. The render offset and the delay position both advance by this
// step, so it also fixes the unit in which a record states its delay position.
constexpr std::uint32_t block_samples = 192;

// Turns an index into the address of a record in whichever half current_records points at. The
// whole record is range-checked under the caller's name, so a stop message names the routine that
// asked.
gpr record_at(std::uint8_t* rdram, const char* routine, std::uint32_t count) {
    const gpr record =
        mips::addu(word_at(rdram, AudioDriver::current_records), mips::sx32(count * AudioVoiceRecord::size));
    return support::checked(routine, record, AudioVoiceRecord::size);
}

// current_count holds the address of a counter, not the count itself: func_80080604 points it at
// one of two halfwords, one for each half of the records.
gpr current_count_address(std::uint8_t* rdram) {
    return support::checked("func_80080280", word_at(rdram, AudioDriver::current_count), 2);
}

// Resets the entry count and points the two shared write cursors at the data area behind the
// header. It has to run before a record's voices are rendered. The line cursor is the same address
// rounded down to 16 bytes, so data at 0x1238 gives 0x1230.
void open_record(std::uint8_t* rdram, gpr record) {
    mips::sh(rdram, record + AudioVoiceRecord::entry_count, 0);
    const gpr data = mips::addu(record, AudioVoiceRecord::header_size);
    set_word(rdram, AudioDriver::record_end, data);
    set_word(rdram, AudioDriver::record_line_cursor, data & ~gpr{15});
}

}  // namespace

// Fills the open record for one block: a0 is the output buffer, a1 the sample offset of the block
// within this call. Active voices go through func_8007F914, then the header fields are written,
// the record is counted and the next one is opened. It relies on the current record having been
// opened already, by func_80080604 or by the previous block.
void func_80080280(std::uint8_t* rdram, RegisterContext* ctx) {
    const gpr buffer = ctx->r[mips::a0], offset = ctx->r[mips::a1];
    support::Frame frame(rdram, ctx, 40, 36);
    std::uint32_t mask = 0, e = 0;
    for (std::uint32_t i = 0; i < half_at(rdram, AudioDriver::voice_count); ++i) {
        const gpr voice = support::checked(
            "func_80080280", mips::addu(word_at(rdram, AudioDriver::voices), mips::sx32(SynthVoice::size * i)),
            SynthVoice::size);
        // The request is taken even from a voice whose state is zero, and cleared here so that it
        // reaches exactly one record. Slot 5, for instance, sets bit 5 (0x20) of the mask; the &
        // 31 keeps the shift within the 32-bit word.
        if (mips::lbu(rdram, voice + SynthVoice::reset_request) != 0) {
            mips::sb(rdram, voice + SynthVoice::reset_request, 0);
            mask |= 1u << (mips::lbu(rdram, voice + SynthVoice::slot) & 31);
        }
        if (mips::lbu(rdram, voice + SynthVoice::state) != 0) {
            // e counts only active voices, so the index passed on has no gaps where idle voices
            // are skipped.
            support::call(rdram, ctx, func_8007F914, {voice, offset, e});
            ++e;
        }
    }
    const gpr count_at = current_count_address(rdram);
    const std::uint32_t count = static_cast<std::uint32_t>(mips::lhu(rdram, count_at));
    const gpr record = record_at(rdram, "func_80080280", count);
    // The entry count is read back from the record, not taken from e, since open_record set it to
    // zero and only the calls above can have raised it.
    const std::uint32_t n = static_cast<std::uint32_t>(mips::lhu(rdram, record + AudioVoiceRecord::entry_count));
    if (n > AudioVoiceRecord::max_entries) support::stop("func_80080280", "a record holds more than 32 entries:", n);
    if (n != 0) {
        mips::sw(rdram, record + AudioVoiceRecord::output_buffer(n), buffer);
    } else {
        // With no entries the output buffer still has to be named, so it goes into entry 0 with a
        // zero first length. The entry count itself stays 0.
        mips::sh(rdram, record + AudioVoiceRecord::entry(0) + AudioVoiceEntry::first_length, 0);
        mips::sw(rdram, record + AudioVoiceRecord::entry(0) + AudioVoiceEntry::output_buffer, buffer);
    }
    mips::sw(rdram, record + AudioVoiceRecord::slot_area, word_at(rdram, AudioDriver::state_block));
    mips::sw(rdram, record + AudioVoiceRecord::slot_mask, mips::sx32(mask));
    const gpr effect = word_at(rdram, AudioDriver::active_effect);
    if (effect != 0) {
        mips::sw(rdram, record + AudioVoiceRecord::effect_block, effect);
        const gpr position = word_at(rdram, AudioDriver::delay_position);
        // The position is kept in samples but the record takes it in blocks: 1728 is stored as 9.
        mips::sh(rdram, record + AudioVoiceRecord::delay_position, mips::div(position, block_samples).lo);
        gpr next = mips::addu(position, block_samples);
        const gpr length = mips::lw(rdram, support::checked("func_80080280", effect, AudioEffectBlock::size) +
                                               AudioEffectBlock::delay_length);
        // The wrap tests for equality, so it depends on the length being a multiple of 192 and on
        // the position starting at 0. With a length of 1920, position 1728 advances to 1920 and
        // becomes 0.
        if (mips::lo32(next) == mips::lo32(length)) next = 0;
        set_word(rdram, AudioDriver::delay_position, next);
    } else {
        // Written explicitly because records are reused from call to call and would otherwise keep
        // the effect address of an earlier one.
        mips::sw(rdram, record + AudioVoiceRecord::effect_block, 0);
    }
    mips::sh(rdram, count_at, count + 1);
    // The last record of the array has no successor, so nothing is opened after it; opening one
    // would write a header past the array.
    if (count + 1 < half_at(rdram, AudioDriver::records_per_frame)) {
        open_record(rdram, mips::addu(record, AudioVoiceRecord::size));
    }
}

// Fills the task structure from current_records and current_count, so the caller must point both
// at the finished half first. An empty half submits nothing and leaves task_pending clear, which
// means the next call has no task to wait for.
void build_audio_task(std::uint8_t* rdram, RegisterContext* ctx) {
    support::Frame frame(rdram, ctx, 24, 20);
    const std::uint32_t n =
        static_cast<std::uint32_t>(mips::lhu(rdram, support::checked("build_audio_task", word_at(rdram, AudioDriver::current_count), 2)));
    const gpr array = word_at(rdram, AudioDriver::current_records);
    if (n == 0) return;
    const auto field = [&](std::uint32_t offset, gpr value) { mips::sw(rdram, addr(AudioDriver::task + offset), value); };
    field(0x00, AudioDriver::task_type);
    field(0x04, 0);
    field(0x08, addr(boot_microcode));
    field(0x0C, boot_microcode_size);
    field(0x10, addr(AudioDriver::microcode));
    field(0x14, AudioDriver::microcode_size);
    field(0x18, addr(AudioDriver::microcode_data));
    field(0x1C, AudioDriver::microcode_data_size);
    field(0x30, array);
    // The size field carries the number of records, not a length in bytes.
    field(0x34, n);
    call_engine(rdram, ctx, AudioCallbackTable::submit_task, {addr(AudioDriver::task)});
    set_byte(rdram, AudioDriver::task_pending, 1);
}

// Shifts each active voice's latched position into previous_position and latches the present one
// as a whole number. It runs once per call that renders, before the first block, so the pair
// describes the starts of successive renderings. Idle voices keep their old values.
void func_8008057C(std::uint8_t* rdram, RegisterContext*) {
    const double threshold = std::bit_cast<double>(mips::load_u64(rdram, addr(AudioDriver::position_threshold)));
    for (std::uint32_t i = 0; i < half_at(rdram, AudioDriver::voice_count); ++i) {
        const gpr voice = support::checked(
            "func_8008057C", mips::addu(word_at(rdram, AudioDriver::voices), mips::sx32(SynthVoice::size * i)),
            SynthVoice::size);
        if (mips::lbu(rdram, voice + SynthVoice::state) == 0) continue;
        mips::sw(rdram, voice + SynthVoice::previous_position, mips::lw(rdram, voice + SynthVoice::latched_position));
        const double position = std::bit_cast<double>(mips::load_u64(rdram, voice + SynthVoice::position));
        mips::sw(rdram, voice + SynthVoice::latched_position, mips::sx32(mips::trunc_u_d(position, threshold)));
    }
}

// Runs one audio frame. Records go into one half while the half filled by the previous call is
// submitted, so a block reaches the RSP one call after it was recorded. The order matters: earlier
// DMA and the earlier task are waited for before their lists and records are reused, and rendering
// ends before the current pointers move to the other half. Both exits go through func_80081430,
// matching the func_80081408 call at the top.
void func_80080604(std::uint8_t* rdram, RegisterContext* ctx) {
    support::Frame frame(rdram, ctx, 48, 44);
    support::call(rdram, ctx, func_80081408, {});
    const std::uint32_t n = half_at(rdram, AudioDriver::ring_count);
    const std::uint32_t queued = byte_at(rdram, AudioDriver::queued_index);
    // c is the ring index just before the queued one, wrapping at zero: with three buffers, queued
    // 0 gives 2 and queued 2 gives 1. It is the exclusive end of the range to render.
    const std::uint32_t c = queued == 0 ? n - 1 : queued - 1;
    const bool initialised = byte_at(rdram, AudioDriver::initialised) != 0;
    if (initialised) support::call(rdram, ctx, func_80085D48, {});
    std::uint32_t p = half_at(rdram, AudioDriver::next_buffer);
    // 0xFFFF marks that no start index has been set yet. This call only records where rendering is
    // to begin and builds no records.
    if (p == 0xFFFF) {
        set_half(rdram, AudioDriver::next_buffer, c);
        support::call(rdram, ctx, func_80081430, {});
        return;
    }
    // The list submitted by an earlier call must be finished before the list is emptied and
    // refilled below. One message is taken for the whole list, and the flag is cleared so that a
    // call without new requests does not wait for a message that never comes.
    if (byte_at(rdram, AudioDriver::dma_pending) != 0) {
        support::call(rdram, ctx, osRecvMesg_vantor, {addr(AudioDriver::dma_queue), 0, block});
        set_byte(rdram, AudioDriver::dma_pending, 0);
        support::call(rdram, ctx, yield_to_peers_vantor, {});
    }
    const gpr list = word_at(rdram, AudioDriver::dma_list);
    // Count, end and line cursor describe the same list and are reset together; the cursor is the
    // list address rounded down to 16 bytes.
    set_half(rdram, AudioDriver::dma_request_count, 0);
    set_word(rdram, AudioDriver::dma_list_end, list);
    set_word(rdram, AudioDriver::dma_line_cursor, list & ~gpr{15});
    // Header ages fall by one a frame; a used list longer than the cache
    // has nodes is a broken list.
    const std::uint32_t nodes = half_at(rdram, AudioDriver::header_nodes_count);
    std::uint32_t walked = 0;
    for (gpr node = word_at(rdram, AudioDriver::header_used); node != 0;
         node = mips::lw(rdram, node + SampleHeaderNode::next)) {
        if (++walked > nodes) support::stop("func_80080604", "the header cache's used list runs past its nodes at", mips::lo32(node));
        support::checked("func_80080604", node, SampleHeaderNode::size);
        const std::uint32_t age = static_cast<std::uint32_t>(mips::lhu(rdram, node + SampleHeaderNode::age));
        // Stops at zero, since a further decrement would wrap the halfword to 65535 and make the
        // oldest header look newest.
        if (age != 0) mips::sh(rdram, node + SampleHeaderNode::age, age - 1);
    }
    // The half written below is the one the previous call submitted. The
    // game waited for that task only once this call had rendered, counting
    // on every task ending within a frame interval; a late task then read
    // records half rewritten. It is waited for before they are touched.
    if (byte_at(rdram, AudioDriver::task_pending) != 0) {
        call_engine(rdram, ctx, AudioCallbackTable::wait_task, {});
        support::call(rdram, ctx, yield_to_peers_vantor, {});
        set_byte(rdram, AudioDriver::task_pending, 0);
    }
    // h selects the half written in this call and h ^ 1 the one submitted. With h = 0, half 0 is
    // filled and half 1 sent; the flip at the end makes the next call fill half 1 and send half 0.
    const std::uint32_t h = byte_at(rdram, AudioDriver::record_half) & 1;
    const gpr array = word_at(rdram, AudioDriver::record_arrays + 4 * h);
    set_word(rdram, AudioDriver::current_count, addr(AudioDriver::record_counts + 2 * h));
    set_word(rdram, AudioDriver::current_records, array);
    // Cleared even when no buffer is due, so that the next call finds an empty half and submits no
    // task instead of repeating old records.
    set_half(rdram, AudioDriver::record_counts + 2 * h, 0);
    open_record(rdram, support::checked("func_80080604", array, AudioVoiceRecord::size));
    // Equal indices mean that nothing is due, not that the whole ring is. The other half is still
    // submitted below.
    if (c != p) {
        support::call(rdram, ctx, func_8008057C, {});
        // The image's sizing gives R for the console's rates; at the device
        // rates of this port (44.1 and 48 kHz with the large ring) it comes
        // to 10 and 11, and the microcode walks at most 8 records of a task.
        // A frame renders no more than one task carries: the blocks left
        // due are the next frame's first.
        const std::uint32_t r =
            std::min<std::uint32_t>(half_at(rdram, AudioDriver::records_per_frame), AudioVoiceRecord::max_records);
        // s is the sample offset of the next block within this call and m the number of blocks
        // rendered; both loops of a wrapped range share them, so the limit r applies to the two
        // together.
        std::uint32_t s = 0, m = 0;
        const auto render = [&](std::uint32_t i) {
            if (initialised) {
                // The countdown runs in blocks and carries over between calls, which ties the tick
                // to the audio rendered and not to the number of calls. With blocks_per_tick at 4,
                // the two tick routines run before every fourth block, so their changes are in
                // place when that block is rendered.
                const std::uint32_t left = mips::lo32(word_at(rdram, AudioDriver::tick_countdown)) - 1;
                set_word(rdram, AudioDriver::tick_countdown, mips::sx32(left));
                if (left == 0) {
                    set_word(rdram, AudioDriver::tick_countdown, word_at(rdram, AudioDriver::blocks_per_tick));
                    support::call(rdram, ctx, func_8007D914, {});
                    support::call(rdram, ctx, func_80084078, {});
                }
            }
            // The index is checked before it is used to read the ring's address table.
            if (i >= 24) support::stop("func_80080604", "no output buffer has the index", i);
            support::call(rdram, ctx, func_80080280, {word_at(rdram, AudioDriver::ring + 4 * i), s});
            s += block_samples;
            ++m;
        };
        std::uint32_t next = c;
        if (c > p) {
            std::uint32_t i = p;
            // Ends at c or after r blocks, whichever comes first; i is then the first buffer not
            // rendered. With p = 2, c = 7 and r = 3, buffers 2, 3 and 4 are rendered and next is
            // 5.
            for (; i < c && m < r; ++i) render(i);
            next = i;
        } else {
            // The game went back to buffer 0 whenever R ended a wrapped
            // range, so the buffers it left were played a lap later with
            // what they held a lap before: the next frame goes on from the
            // first one not rendered, as an unwrapped range does.
            std::uint32_t i = p;
            // The wrapped range runs from p to the end of the ring, then from 0 up to c. With six
            // buffers, p = 4, c = 2 and r = 3, it renders 4, 5 and 0 and leaves next at 1. With r
            // = 2 the first loop just reaches the end, the second renders nothing, and next is 0.
            for (; i < half_at(rdram, AudioDriver::ring_count) && m < r; ++i) render(i);
            if (i < half_at(rdram, AudioDriver::ring_count)) {
                next = i;
            } else {
                std::uint32_t j = 0;
                for (; j < c && m < r; ++j) render(j);
                next = j;
            }
        }
        const std::uint32_t requests = half_at(rdram, AudioDriver::dma_request_count);
        if (requests != 0) {
            // The flag tells the next call to collect the completion message from dma_queue. It is
            // set only when a list is really started, since the wait for it blocks.
            set_byte(rdram, AudioDriver::dma_pending, 1);
            call_engine(rdram, ctx, AudioCallbackTable::run_dma_list, {list, requests, addr(AudioDriver::dma_queue)});
        }
        set_half(rdram, AudioDriver::next_buffer, next);
        set_half(rdram, AudioDriver::drain_countdown, half_at(rdram, AudioDriver::drain_countdown) - m);
    }
    support::call(rdram, ctx, func_800851E8, {});
    // build_audio_task reads through these two pointers, so they are turned to the half that the
    // previous call filled.
    set_word(rdram, AudioDriver::current_count, addr(AudioDriver::record_counts + 2 * (h ^ 1)));
    set_word(rdram, AudioDriver::current_records, word_at(rdram, AudioDriver::record_arrays + 4 * (h ^ 1)));
    support::call(rdram, ctx, build_audio_task, {});
    set_byte(rdram, AudioDriver::record_half, h ^ 1);
    if (initialised) support::call(rdram, ctx, func_80084D80, {});
    support::call(rdram, ctx, func_80081430, {});
}

// ---- the delay effect ----------------------------------------------------------------

void func_8007E494(std::uint8_t* rdram, RegisterContext* ctx) {
    const gpr memory = word_at(rdram, AudioDriver::delay_memory);
    if (memory == 0) return;
    const gpr params = support::checked("func_8007E494", ctx->r[mips::a0], 0x26);
    support::Frame frame(rdram, ctx, 32, 28);
    const std::uint32_t rate = mips::lo32(word_at(rdram, AudioDriver::output_rate));
    // The microcode runs along the whole length it is given: a longer delay
    // than start-up reserved memory for is held to that memory.
    const std::uint32_t wanted = delay_samples(static_cast<std::uint32_t>(mips::lhu(rdram, params + AudioEffectParams::delay_ms)), rate);
    const std::uint32_t length = std::min(wanted, mips::lo32(word_at(rdram, AudioDriver::delay_length)));
    const gpr effect = allocate(rdram, ctx, "func_8007E494", AudioEffectBlock::size, 0);
    mips::sw(rdram, effect + AudioEffectBlock::delay_line, memory);
    // Two bytes per sample. Clearing keeps the new effect from playing back what the delay line
    // held before.
    support::call(rdram, ctx, bzero_vantor, {memory, mips::sx32(length * 2)});
    mips::sw(rdram, effect + AudioEffectBlock::delay_length, mips::sx32(length));
    // Widens the byte to a halfword with the value in the upper half: 0x40 becomes 0x4000. The tap
    // gains are scaled the same way.
    mips::sh(rdram, effect + AudioEffectBlock::level, mips::lbu(rdram, params + AudioEffectParams::level) << 8);
    // The record has room for eight taps; more would write past it.
    const std::uint32_t taps =
        std::min<std::uint32_t>(static_cast<std::uint32_t>(mips::lbu(rdram, params + AudioEffectParams::tap_count)),
                                AudioEffectBlock::max_taps);
    mips::sh(rdram, effect + AudioEffectBlock::tap_count, taps);
    for (std::uint32_t k = 0; k < taps; ++k) {
        const std::uint32_t ms = static_cast<std::uint32_t>(mips::lhu(rdram, params + AudioEffectParams::tap_ms + 2 * k));
        // Milliseconds become samples, rounded up to a multiple of 4. At a rate of 22050, 5 ms
        // gives 110, and (110 + 3) & 0xFFFC is 112.
        mips::sw(rdram, effect + AudioEffectBlock::tap_delays + 4 * k, ((ms * rate) / 1000 + 3) & 0xFFFC);
        mips::sh(rdram, effect + AudioEffectBlock::tap_gains + 2 * k,
                 mips::lbu(rdram, params + AudioEffectParams::tap_gains + k) << 8);
    }
    const bool filter = mips::lbu(rdram, params + AudioEffectParams::filter_on) == 1;
    for (std::uint32_t k = 0; k < 4; ++k) {
        // The filter values are copied only when filter_on is exactly 1; any other value stores 0,
        // 0, 0 and 0x7FFF.
        const gpr value = filter ? mips::lhu(rdram, params + AudioEffectParams::filter + 2 * k) : (k == 3 ? 0x7FFF : 0);
        mips::sh(rdram, effect + AudioEffectBlock::filter + 2 * k, value);
    }
    mips::sw(rdram, frame.slot(16), effect);
    // This call and func_800813C8 bracket the exchange: releasing the old block, resetting the
    // position and installing the new one belong together.
    support::call(rdram, ctx, func_80081380, {});
    // The effect it replaces goes back to the engine, or it would be lost.
    const gpr previous = word_at(rdram, AudioDriver::active_effect);
    if (previous != 0) release(rdram, ctx, previous);
    // The old position may lie beyond a shorter new length, and the equality test in func_80080280
    // would then miss the wrap.
    set_word(rdram, AudioDriver::delay_position, 0);
    set_word(rdram, AudioDriver::active_effect, mips::lw(rdram, frame.slot(16)));
    support::call(rdram, ctx, func_800813C8, {});
}

void func_80081868(std::uint8_t* rdram, RegisterContext* ctx) {
    support::Frame frame(rdram, ctx, 24, 20);
    support::call(rdram, ctx, func_8007E494, {ctx->r[mips::a0]});
}

// Releases the active effect and clears the pointer, so later records carry a zero effect block.
// The clearing also keeps a second call, or a later func_8007E494, from releasing the same block
// twice.
void func_80081884(std::uint8_t* rdram, RegisterContext* ctx) {
    const gpr effect = word_at(rdram, AudioDriver::active_effect);
    if (effect == 0) return;
    support::Frame frame(rdram, ctx, 24, 20);
    release(rdram, ctx, effect);
    set_word(rdram, AudioDriver::active_effect, 0);
}
