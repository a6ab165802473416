#pragma once
// The sound benchmarks' machine: RDRAM and a context on this thread, the
// audio lock made, 32 voices reset and the registries empty.
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "aesk_testing/bench/rdram_machine.h"
#include "aesk_testing/translated/bind_main_segment.h"
#include "audio_driver/audio_driver.h"
#include "halden/translated.h"
#include "records/addresses.h"
#include "sound/sound.h"
#include "veskor/threads.h"

namespace sound_bench {

using translated::records::AudioDriver;

// A machine with the audio lock made on this thread and 32 voices reset.
struct SoundMachine {
    aesk_testing::RdramMachine m;
    SoundMachine() {
        translated::testing::bind_main_segment();
        veskor::mark_game_side_thread();
        func_80081458(m.rdram, &m.ctx);
        m.word(AudioDriver::voices, 0x80600000u);
        mips::sh(m.rdram, mips::addr(AudioDriver::voice_count), 32);
        mips::sb(m.rdram, mips::addr(AudioDriver::engine_voice_count), 32);
        mips::sb(m.rdram, mips::addr(AudioDriver::music_voice_limit), 32);
        mips::sb(m.rdram, mips::addr(AudioDriver::effect_voice_limit), 32);
        call(func_80083CD0, {32000});
        call(func_80089A10, {});
    }
    // A voice of sound `id` on channel c of player 0 (sp+16 up: pan,
    // channel, player, entry, category, handle flag, bus); v0 of the start.
    std::uint32_t start(std::uint32_t id, std::uint32_t c, std::uint32_t handle_flag = 0) {
        const std::uint32_t words[7] = {64, c, 0, 0, 0xFF, handle_flag, 23};
        for (int k = 0; k < 7; ++k) mips::sw(m.rdram, m.ctx.r[mips::sp] + 16 + 4 * k, words[k]);
        return call(func_8008D144, {(id << 16) | (40u << 8) | 32u, id, 60 + c, 100});
    }
    void command(std::uint32_t at, std::uint32_t op, std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> bytes) {
        for (std::uint32_t j = 0; j < 8; ++j) mips::sb(m.rdram, mips::addr(at + j), 0);
        mips::sb(m.rdram, mips::addr(at + 3), op);
        for (const auto& [k, v] : bytes) mips::sb(m.rdram, mips::addr(at + k), v);
    }
    std::uint32_t call(GeneratedFunction* fn, std::initializer_list<std::uint32_t> args) {
        int k = mips::a0;
        for (const std::uint32_t a : args) m.ctx.r[k++] = mips::sx32(a);
        fn(m.rdram, &m.ctx);
        return mips::lo32(m.ctx.r[mips::v0]);
    }
};

}  // namespace sound_bench
