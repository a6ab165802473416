// A stream's decoder set-up for a clip and the decoder's state changes that
// the player's service makes.
#include <cstdint>

#include "speech/speech.h"
#include "common/routine_support.h"
#include "sdk/sdk_routines.h"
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
                                     SpeechStream::consumed_samples}) {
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
