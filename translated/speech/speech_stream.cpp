// A stream's decoder: its set-up for a clip, the service that fetches the
// clip in chunks and decodes it into the PCM ring, the state changes that the
// player's service makes, and the accounting of what the voice consumed.
#include <cstdint>
#include <cstdio>

#include "speech/speech.h"
#include "common/routine_support.h"
#include "sdk/sdk_routines.h"
#include "system/system_dma.h"
#include "vantor/os_routines.h"
#include "halden/translated.h"

using mips::gpr;
using translated::records::GsmDecoderState;
using translated::records::SpeechStream;
namespace support = translated::support;

[[gnu::noinline]] void func_80090118(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80090118");
    const gpr stream = support::checked("func_80090118", ctx->r[mips::a0], SpeechStream::size);
    const std::uint32_t source = mips::lo32(ctx->r[mips::a1]);
    const std::uint32_t ring = mips::lo32(ctx->r[mips::a2]);
    const std::uint32_t samples = mips::lo32(ctx->r[mips::a3]);
    const std::uint32_t reader = mips::lo32(support::stack_arg(rdram, ctx, 0));
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    // A clip decodes from the cleared state, with the standard's first lag.
    support::call(rdram, ctx, bzero_vantor, {stream + SpeechStream::decoder, GsmDecoderState::size});
    mips::sh(rdram, stream + GsmDecoderState::last_lag, GsmDecoderState::initial_lag);
    mips::store_u32(rdram, stream + SpeechStream::source, source);
    mips::store_u32(rdram, stream + SpeechStream::pcm_ring, ring);
    mips::store_u32(rdram, stream + SpeechStream::pcm_ring_samples, samples);
    mips::store_u32(rdram, stream + SpeechStream::reader, reader);
    mips::store_u32(rdram, stream + SpeechStream::drain_left, 0);
    support::call(rdram, ctx, osCreateMesgQueue_vantor,
                  {stream + SpeechStream::dma_queue, stream + SpeechStream::dma_msg, 1});
    mips::sb(rdram, stream + SpeechStream::decoder_state, source != 0 && reader != 0 ? 1 : 0);
    mips::sb(rdram, stream + SpeechStream::dma_pending, 0);
    mips::sh(rdram, stream + SpeechStream::frames_left, 0);
    mips::sh(rdram, stream + SpeechStream::header_aux, 0);
    for (const std::uint32_t word : {SpeechStream::words_left, SpeechStream::read_bit, SpeechStream::fetched_bytes,
                                     SpeechStream::consumed_bytes, SpeechStream::produced_samples,
                                     SpeechStream::consumed_samples, SpeechStream::clip_end}) {
        mips::store_u32(rdram, stream + word, 0);
    }
    mips::sb(rdram, stream + SpeechStream::frames_per_service, 2);
}

[[gnu::noinline]] void func_800901E4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800901E4");
    const gpr stream = support::checked("func_800901E4", ctx->r[mips::a0], SpeechStream::size);
    if (mips::lbu(rdram, stream + SpeechStream::decoder_state) == 2) mips::sb(rdram, stream + SpeechStream::decoder_state, 3);
}

[[gnu::noinline]] void func_80090200(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80090200");
    const gpr stream = support::checked("func_80090200", ctx->r[mips::a0], SpeechStream::size);
    mips::sb(rdram, stream + SpeechStream::decoder_state, 4);
}

[[gnu::noinline]] void func_8009020C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8009020C");
    const gpr stream = support::checked("func_8009020C", ctx->r[mips::a0], SpeechStream::size);
    const std::uint32_t k = mips::lo32(ctx->r[mips::a1]);
    if (mips::lbu(rdram, stream + SpeechStream::decoder_state) != 3) {
        ctx->r[mips::v0] = 0;
        return;
    }
    // After the clip's last frame the voice has a whole ring to play out.
    const auto drain = static_cast<std::int32_t>(mips::load_u32(rdram, stream + SpeechStream::drain_left));
    if (drain > 0) {
        const auto left = static_cast<std::int32_t>(static_cast<std::uint32_t>(drain) - k);
        if (left <= 0) {
            mips::sb(rdram, stream + SpeechStream::decoder_state, 4);
            mips::store_u32(rdram, stream + SpeechStream::drain_left, 0);
        } else {
            mips::store_u32(rdram, stream + SpeechStream::drain_left, static_cast<std::uint32_t>(left));
        }
    }
    const std::uint32_t consumed = mips::load_u32(rdram, stream + SpeechStream::consumed_samples);
    const std::uint32_t buffered = mips::load_u32(rdram, stream + SpeechStream::produced_samples) - consumed;
    const std::uint32_t m = k < buffered ? k : buffered;
    mips::store_u32(rdram, stream + SpeechStream::consumed_samples, consumed + m);
    ctx->r[mips::v0] = mips::sx32(m);
}

[[gnu::noinline]] void func_8008FD4C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008FD4C");
    const std::uint32_t played = mips::lo32(ctx->r[mips::a1]) + mips::lo32(ctx->r[mips::a3]);
    const std::uint32_t index = mips::lo32(support::stack_arg(rdram, ctx, 0));
    // The player has one stream: another index names no record.
    if (mips::lbu(rdram, mips::addr(translated::records::SpeechPlayer::ready)) != 0 && index < SpeechStream::count) {
        support::Frame frame(rdram, ctx, 0x18, 0x14);
        const gpr stream = mips::addr(SpeechStream::at(index));
        support::call(rdram, ctx, func_8009020C, {stream, played});
        mips::store_u32(rdram, stream + SpeechStream::played_samples,
                        mips::load_u32(rdram, stream + SpeechStream::played_samples) + played);
    }
    // Nothing written: the streamed voice writes no region back.
    ctx->r[mips::v0] = 0;
}


namespace {

using translated::records::SpeechClipHeader;

std::uint32_t field(std::uint8_t* rdram, gpr stream, std::uint32_t offset) {
    return mips::load_u32(rdram, stream + offset);
}
void set_field(std::uint8_t* rdram, gpr stream, std::uint32_t offset, std::uint32_t value) {
    mips::store_u32(rdram, stream + offset, value);
}

// Room for one more frame in the PCM ring, as the voice has consumed it.
bool ring_has_room(std::uint8_t* rdram, gpr stream) {
    const std::uint32_t buffered =
        field(rdram, stream, SpeechStream::produced_samples) - field(rdram, stream, SpeechStream::consumed_samples);
    return buffered < field(rdram, stream, SpeechStream::pcm_ring_samples) - SpeechStream::frame_samples;
}

// Where the next frame of the ring goes; a ring of no samples has no place
// (the game's division by zero there ends the program).
gpr next_frame_at(std::uint8_t* rdram, gpr stream) {
    const std::uint32_t samples = field(rdram, stream, SpeechStream::pcm_ring_samples);
    if (samples == 0) support::stop("func_8008FE10", "a speech stream has a PCM ring of no samples at", mips::lo32(stream));
    const std::uint32_t at = (field(rdram, stream, SpeechStream::produced_samples) % samples) & ~3u;
    return support::checked("func_8008FE10", mips::sx32(field(rdram, stream, SpeechStream::pcm_ring) + 2 * at),
                            2 * SpeechStream::frame_samples);
}

// The chunk that holds the header has arrived: the clip's frames, its
// length, and the first field after the header.
void take_header(std::uint8_t* rdram, gpr stream) {
    const gpr header = stream + SpeechStream::input_ring;
    set_field(rdram, stream, SpeechStream::read_bit, SpeechClipHeader::first_bit);
    const std::uint32_t frames = mips::lhu(rdram, header + SpeechClipHeader::frames);
    mips::sh(rdram, stream + SpeechStream::frames_left, frames);
    mips::sh(rdram, stream + SpeechStream::header_aux, mips::lhu(rdram, header + SpeechClipHeader::aux));
    const std::uint32_t words = mips::load_u32(rdram, header + SpeechClipHeader::words) & SpeechClipHeader::word_mask;
    set_field(rdram, stream, SpeechStream::words_left, words);
    set_field(rdram, stream, SpeechStream::clip_end, 4 * words);
    // A clip of no frames has nothing to decode: the voice plays one ring of
    // silence and ends, as after any clip's last frame.
    if (frames == 0) set_field(rdram, stream, SpeechStream::drain_left, field(rdram, stream, SpeechStream::pcm_ring_samples));
}

// The clip's frames are all decoded: the voice plays out the ring.
void clip_done(std::uint8_t* rdram, gpr stream) {
    mips::sh(rdram, stream + SpeechStream::frames_left, 0);
    set_field(rdram, stream, SpeechStream::drain_left, field(rdram, stream, SpeechStream::pcm_ring_samples));
}

// A header whose frames run past the clip's length (or a stream cut short)
// would have the decoder read bytes that are no part of the clip: the clip
// ends where its data does.
bool past_clip_end(std::uint8_t* rdram, gpr stream, bool whole_clip_requested) {
    if (!whole_clip_requested) return false;
    // A silent frame of a run reads no bits.
    if (mips::lhu(rdram, stream + GsmDecoderState::silence_run_left) != 0) return false;
    const std::uint32_t end_bits = 8 * field(rdram, stream, SpeechStream::clip_end);
    if (field(rdram, stream, SpeechStream::read_bit) < end_bits) return false;
    std::fprintf(stderr, "[aesk] func_8008FE10: speech clip at 0x%08X ends after %u bytes with %u frames still to come; "
                         "the rest is silence\n",
                 field(rdram, stream, SpeechStream::source), end_bits / 8,
                 static_cast<std::uint32_t>(mips::lhu(rdram, stream + SpeechStream::frames_left)));
    return true;
}

}  // namespace

[[gnu::noinline]] void func_8008FE10(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008FE10");
    const gpr stream = support::checked("func_8008FE10", ctx->r[mips::a0], SpeechStream::size);
    support::Frame frame(rdram, ctx, 0x28, 0x24);

    // A chunk counts on the service after its request: the reader's message
    // comes after its copy.
    if (mips::lbu(rdram, stream + SpeechStream::dma_pending) == 1 &&
        support::call(rdram, ctx, osRecvMesg_vantor, {stream + SpeechStream::dma_queue, 0, 0}) == 0) {
        if (field(rdram, stream, SpeechStream::fetched_bytes) == 0) take_header(rdram, stream);
        set_field(rdram, stream, SpeechStream::fetched_bytes,
                  field(rdram, stream, SpeechStream::fetched_bytes) + SpeechStream::chunk_bytes);
        const std::uint32_t words = field(rdram, stream, SpeechStream::words_left);
        set_field(rdram, stream, SpeechStream::words_left, words > 256 ? words - 256 : 0);
        mips::sb(rdram, stream + SpeechStream::dma_pending, 0);
    }

    const std::uint32_t state = mips::lbu(rdram, stream + SpeechStream::decoder_state);
    const bool fetching = state >= SpeechStream::decoder_priming && state <= SpeechStream::decoder_playing;
    if (mips::lbu(rdram, stream + SpeechStream::dma_pending) == 0 && fetching &&
        field(rdram, stream, SpeechStream::fetched_bytes) - field(rdram, stream, SpeechStream::consumed_bytes) < 3073) {
        const std::uint32_t fetched = field(rdram, stream, SpeechStream::fetched_bytes);
        const std::uint32_t words = field(rdram, stream, SpeechStream::words_left);
        // Until the header is known the first chunk is a whole one.
        const std::uint32_t size = fetched != 0 && words <= 256 ? 4 * words : SpeechStream::chunk_bytes;
        if (size != 0) {
            mips::sb(rdram, stream + SpeechStream::dma_pending, 1);
            support::call_address(rdram, ctx, field(rdram, stream, SpeechStream::reader),
                                  {mips::sx32(field(rdram, stream, SpeechStream::source) + fetched),
                                   stream + SpeechStream::input_ring + (fetched & 0xFF8), size,
                                   stream + SpeechStream::dma_queue});
        }
    }

    std::int32_t n = static_cast<std::int8_t>(mips::lbu(rdram, stream + SpeechStream::frames_per_service));
    while (ring_has_room(rdram, stream)) {
        // Priming stops at the clip's last frame too: past it the ring holds
        // no clip bytes, only what the last clip left.
        if (mips::lhu(rdram, stream + SpeechStream::frames_left) == 0) break;
        const bool whole = field(rdram, stream, SpeechStream::fetched_bytes) != 0 &&
                           field(rdram, stream, SpeechStream::words_left) == 0;
        if (!whole &&
            field(rdram, stream, SpeechStream::fetched_bytes) - field(rdram, stream, SpeechStream::consumed_bytes) < 37) {
            break;
        }
        if (n <= 0) break;
        if (past_clip_end(rdram, stream, whole)) {
            clip_done(rdram, stream);
            break;
        }
        support::call(rdram, ctx, func_80090850, {stream, next_frame_at(rdram, stream)});
        set_field(rdram, stream, SpeechStream::consumed_bytes, (field(rdram, stream, SpeechStream::read_bit) >> 3) & ~3u);
        const std::uint32_t left = (mips::lhu(rdram, stream + SpeechStream::frames_left) - 1) & 0xFFFF;
        mips::sh(rdram, stream + SpeechStream::frames_left, left);
        set_field(rdram, stream, SpeechStream::produced_samples,
                  field(rdram, stream, SpeechStream::produced_samples) + SpeechStream::frame_samples);
        if (left == 0) set_field(rdram, stream, SpeechStream::drain_left, field(rdram, stream, SpeechStream::pcm_ring_samples));
        --n;
    }

    if ((state == SpeechStream::decoder_playing || state == SpeechStream::decoder_finished) &&
        mips::lhu(rdram, stream + SpeechStream::frames_left) == 0) {
        while (ring_has_room(rdram, stream) && n > 0) {
            support::call(rdram, ctx, bzero_vantor, {next_frame_at(rdram, stream), 2 * SpeechStream::frame_samples});
            set_field(rdram, stream, SpeechStream::produced_samples,
                      field(rdram, stream, SpeechStream::produced_samples) + SpeechStream::frame_samples);
            --n;
        }
    }

    if (mips::lbu(rdram, stream + SpeechStream::decoder_state) == SpeechStream::decoder_priming) {
        const std::uint32_t buffered =
            field(rdram, stream, SpeechStream::produced_samples) - field(rdram, stream, SpeechStream::consumed_samples);
        const bool filled = buffered >= field(rdram, stream, SpeechStream::pcm_ring_samples) - 2 * SpeechStream::frame_samples;
        // A clip shorter than the priming is primed once all of it is decoded.
        const bool all_decoded = field(rdram, stream, SpeechStream::fetched_bytes) != 0 &&
                                 mips::lhu(rdram, stream + SpeechStream::frames_left) == 0;
        if (filled || all_decoded) mips::sb(rdram, stream + SpeechStream::decoder_state, SpeechStream::decoder_primed);
    }
}

[[gnu::noinline]] void func_8008FDD8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008FDD8");
    const gpr queue = ctx->r[mips::a3];
    support::Frame frame(rdram, ctx, 0x18, 0x14);
    support::call(rdram, ctx, dma_rom_to_ram_guess, {ctx->r[mips::a0], ctx->r[mips::a1], ctx->r[mips::a2]});
    support::call(rdram, ctx, osSendMesg_vantor, {queue, 0, 1});
}
