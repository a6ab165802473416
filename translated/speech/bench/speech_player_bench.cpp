// The speech player's service, as the graphics thread runs it once a pass:
// its cost, and whether a 16 kHz clip keeps ahead of its voice at 60
// services a second (the voice takes 16000 / 60 samples between two). The
// chunk reader copies from RDRAM here, so the service's own work is what is
// timed; the clip is frames of random fields, which are valid parameters.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "audio_driver/audio_driver.h"
#include "records/audio.h"
#include "sound/sound.h"
#include "speech/speech.h"
#include "aesk_testing/translated/speech_clips.h"
#include "system/bench/system_bench_session.h"
#include "halden/sections.h"
#include "vantor/os_routines.h"

using translated::records::AudioDriver;
using translated::records::SpeechPlayer;
using translated::records::SpeechStream;

namespace {

constexpr std::uint32_t directory = 0x80180000u;
constexpr std::uint32_t samples_per_service = 16000 / 60;

// 30 s of speech at 16 kHz in runs of 128, a silence run between runs.
std::vector<std::uint8_t> long_clip() {
    std::mt19937 random(5);
    constexpr auto widths = speech_test::parameter_widths();
    speech_test::ClipPacker packer;
    for (int run = 0; run < 23; ++run) {
        std::vector<speech_test::GsmParameters> frames(128);
        for (auto& f : frames)
            for (int i = 0; i < 76; ++i) f[i] = static_cast<gsm_signal>(random() & ((1u << widths[i]) - 1));
        packer.speech(frames);
        packer.silence(4);
    }
    return packer.bytes();
}

// The reader without the cartridge: the clip lies in RDRAM.
void copying_reader(std::uint8_t* rdram, RegisterContext* ctx) {
    const std::uint32_t from = mips::lo32(ctx->r[mips::a0]), to = mips::lo32(ctx->r[mips::a1]);
    const std::uint32_t bytes = mips::lo32(ctx->r[mips::a2]);
    const mips::gpr queue = ctx->r[mips::a3];
    for (std::uint32_t k = 0; k < bytes; ++k) mips::sb(rdram, mips::addr(to + k), mips::lbu(rdram, mips::addr(from + k)));
    ctx->r[mips::a0] = queue, ctx->r[mips::a1] = 0, ctx->r[mips::a2] = 1;
    osSendMesg_vantor(rdram, ctx);
}

system_bench::GameSession& session() {
    return system_bench::GameSession::get([](romfixture::ImageBuilder&) {},
                                          [](system_bench::GameSession& s) {
                                              const std::vector<std::uint8_t> clip = long_clip();
                                              // One clip at offset 8, the directory's rate flag 16 kHz.
                                              s.write_u32(directory, 1);
                                              s.write_u32(directory + 4, (1u << 24) | 8);
                                              s.write_bytes(directory + 8, clip);
                                              // The voice layer the streamed voice needs.
                                              const auto byte = [&](std::uint32_t at, std::uint32_t v) {
                                                  mips::sb(s.rdram, mips::addr(at), v);
                                              };
                                              s.write_u32(AudioDriver::voices, 0x80500000u);
                                              mips::sh(s.rdram, mips::addr(AudioDriver::voice_count), 32);
                                              for (const std::uint32_t limit :
                                                   {AudioDriver::engine_voice_count, AudioDriver::music_voice_limit,
                                                    AudioDriver::effect_voice_limit})
                                                  byte(limit, 4);
                                              byte(AudioDriver::initialised, 1);
                                              s.call_v0(func_80081458, {});
                                              s.call_v0(func_80083CD0, {32000});
                                              s.call_v0(func_8008FB70, {});
                                              s.call_v0(func_8008FA08, {directory, 0});
                                          });
}

void BM_ServiceWith16kHzClip(benchmark::State& state) {
    system_bench::GameSession& s = session();
    vantor::bind_function_address(SpeechPlayer::chunk_reader, copying_reader);
    const std::uint32_t stream = SpeechStream::base;
    std::int64_t underruns = 0, services = 0, playing = 0;
    s.on_game_thread([&] {
        for (auto _ : state) {
            // The session exports word reads: the bytes are taken from their words.
            if ((s.read_u32(stream + SpeechStream::slot_state) >> 24) == SpeechStream::slot_free) {
                s.set_args({0, 0, 50, 100});
                s.set_stack_arg(0, 64), s.set_stack_arg(1, 0), s.set_stack_arg(2, 0);
                s.call(func_8008F018);
            }
            s.call_v0(func_8008F578, {});
            ++services;
            // The voice between two services, once it plays and while the
            // clip has frames: it must find them decoded.
            const std::uint32_t word = s.read_u32(stream + SpeechStream::frames_left);
            const std::uint32_t frames_left = word >> 16;
            const std::uint32_t states = s.read_u32(stream + SpeechStream::dma_pending);
            if (((states >> 16) & 0xFF) == SpeechStream::decoder_playing) {
                const std::uint32_t buffered =
                    s.read_u32(stream + SpeechStream::produced_samples) - s.read_u32(stream + SpeechStream::consumed_samples);
                if (frames_left != 0 && buffered < samples_per_service) ++underruns;
                ++playing;
                s.set_args({0, samples_per_service, 0, 0});
                s.set_stack_arg(0, 0);
                s.call(func_8008FD4C);
            }
        }
    });
    vantor::bind_function_address(SpeechPlayer::chunk_reader, func_8008FDD8);
    state.counters["underruns"] = static_cast<double>(underruns);
    state.counters["services"] = static_cast<double>(services);
    state.counters["playing"] = static_cast<double>(playing);
}
BENCHMARK(BM_ServiceWith16kHzClip)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
