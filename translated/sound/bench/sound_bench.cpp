// Costs of the sound layer: finds in each registry (one macro bucket of 64
// ids); installing and removing the registry entries of a 1000-macro bank;
// voice starts when every start steals; one slot evaluation of four routes;
// ticks of 32 voices whose macros run 32 commands a tick with vibrato, LFOs
// and glides; the pass over 32 fading buses; a handle's controller set on a
// chain of four voices.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "aesk_testing/translated/bind_main_segment.h"
#include "audio_driver/audio_driver.h"
#include "halden/sections.h"
#include "halden/translated.h"
#include "records/sound.h"
#include "sound/sound.h"
#include "sound/sound_handles.h"
#include "sound/sound_mix.h"
#include "sound/bench/sound_bench_machine.h"
#include "veskor/threads.h"

using namespace translated::records;

namespace {

using sound_bench::SoundMachine;

// Guest address where the benchmarks lay out what they register. The largest set in sound_find
// takes 256 * 16 = 4096 bytes, so it ends well below the out word that function passes at data +
// 0x10000.
constexpr std::uint32_t data = 0x80400000u;

// Registers ids 64 up to 64 + ids - 1, then looks them up round robin, so each lookup names a
// registered id. With ids = 64 that is 64 to 127, with 256 it is 64 to 319. The counter exists to
// keep the results in use; what a nonzero v0 means differs between the finds.
void sound_find(benchmark::State& state, GeneratedFunction* add, GeneratedFunction* find, std::uint32_t ids) {
    SoundMachine s;
    // The trailing 1 lands in a2, where the sample and layer list adds expect a second word or a
    // count.
    for (std::uint32_t i = 0; i < ids; ++i) s.call(add, {64 + i, data + 16 * i, 1});
    std::uint32_t k = 0, found = 0;
    for (auto _ : state) {
        // Layer lists and samples take an out word; the others ignore a1.
        found += s.call(find, {64 + (k++ % ids), data + 0x10000u}) != 0;
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(sound_find, macros_one_bucket, func_8008918C, func_800894F8, 64);
BENCHMARK_CAPTURE(sound_find, samples, func_80088EB0, func_80089774, 256);
BENCHMARK_CAPTURE(sound_find, curves, func_80088C40, func_80089830, 256);
BENCHMARK_CAPTURE(sound_find, key_maps, func_80088740, func_80089890, 256);
BENCHMARK_CAPTURE(sound_find, layer_lists, func_8008899C, func_800898F0, 256);

// Spreads effect ids 0 to 255 over 32 tables of 8 entries, so the lookups cycle through all the
// tables. An entry takes 12 bytes with its id in the first halfword, hence 96 bytes a table: entry
// 2 of table 3 is id 26 at data + 312.
void sound_find_effect(benchmark::State& state) {
    SoundMachine s;
    for (std::uint32_t t = 0; t < 32; ++t) {
        for (std::uint32_t e = 0; e < 8; ++e) mips::sh(s.m.rdram, mips::addr(data + 96 * t + 12 * e), 8 * t + e);
        s.call(func_80089594, {t, data + 96 * t, 8});
    }
    std::uint32_t k = 0, found = 0;
    for (auto _ : state) found += s.call(func_80089970, {k++ % 256}) != 0;
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(sound_find_effect);

// One iteration is 1000 adds followed by 1000 releases, and the time reported covers both. The
// registry is empty again at the end, so the iterations start alike.
void sound_bank_of_1000_macros(benchmark::State& state) {
    SoundMachine s;
    for (auto _ : state) {
        // 7919 is odd and so shares no factor with 32768: the 1000 ids are distinct but arrive out
        // of order, such as 31676 for i = 4 and 6827 for i = 5. The release loop must use the same
        // formula to name the same ids.
        for (std::uint32_t i = 0; i < 1000; ++i) s.call(func_8008918C, {(i * 7919) % 32768, data + 16 * i});
        for (std::uint32_t i = 0; i < 1000; ++i) s.call(func_80089378, {(i * 7919) % 32768});
    }
}
BENCHMARK(sound_bank_of_1000_macros)->Unit(benchmark::kMicrosecond);

void sound_start_stealing(benchmark::State& state) {
    SoundMachine s;
    s.call(func_8008918C, {1, data});
    std::uint32_t started = 0;
    for (auto _ : state) {
        // All 32 voices stay in use: from the 33rd start on, each steals.
        mips::sw(s.m.rdram, s.m.ctx.r[mips::sp] + 16, 64);
        // Fills sp+20 to sp+40, the words after the pan; k = 4 is the volume category at sp+32,
        // the rest are zero.
        for (int k = 1; k < 7; ++k) mips::sw(s.m.rdram, s.m.ctx.r[mips::sp] + 16 + 4 * k, k == 4 ? 0xFF : 0);
        // The packed word is 0x128FF: sound 1, priority 40, instance limit 255. That limit lies
        // above the 32 voices, so it is the full table that forces a steal.
        started += s.call(func_8008D144, {(1u << 16) | (40u << 8) | 255u, 1, 60, 100}) != 0xFFFFFFFFu;
        // These 32 stores run inside the timed loop and are part of the cost reported for a start.
        for (std::uint32_t i = 0; i < 32; ++i) {
            const auto flags = mips::addr(SoundVoiceRecord::at(i) + SoundVoiceRecord::flags);
            mips::sw(s.m.rdram, flags, 0);
        }
    }
    benchmark::DoNotOptimize(started);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(sound_start_stealing);

void sound_slot_of_four_routes(benchmark::State& state) {
    SoundMachine s;
    const std::uint32_t v = SoundVoiceRecord::at(0), slot = v + SoundVoiceRecord::volume_slot;
    mips::sb(s.m.rdram, mips::addr(v + SoundVoiceRecord::channel), 0);
    mips::sb(s.m.rdram, mips::addr(v + SoundVoiceRecord::player), 0);
    // Resets channel 0 of player 0, the pair just written into the voice, so that controller reads
    // start from known values.
    s.call(func_80087654, {0, 0});
    const std::uint32_t sources[4] = {7, 10, 0xA0, 1}, modes[4] = {0, 1, 2, 1};
    // A route is four bytes: source, mode, then a halfword scale. Route 2 puts 0xA0 at slot + 8,
    // mode 2 at slot + 9 and 200 at slot + 10.
    for (std::uint32_t k = 0; k < 4; ++k) {
        mips::sb(s.m.rdram, mips::addr(slot + 4 * k), sources[k]);
        mips::sb(s.m.rdram, mips::addr(slot + 4 * k + 1), modes[k]);
        mips::sh(s.m.rdram, mips::addr(slot + 4 * k + 2), 200);
    }
    mips::sb(s.m.rdram, mips::addr(slot + ModulationSlot::route_count), 4);
    std::uint32_t sum = 0;
    for (auto _ : state) sum += s.call(func_80087F14, {v, slot});
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(sound_slot_of_four_routes)->Unit(benchmark::kNanosecond);

void sound_voices_tick(benchmark::State& state) {
    SoundMachine s;
    // At the machine's output rate of 32000, 192 samples make a tick of 6 ms.
    s.m.word(AudioDriver::samples_per_tick, 192);
    for (std::uint32_t b = 0; b < MixBusRecord::count; ++b) s.m.word(MixBusRecord::at(b) + MixBusRecord::level_a, 127u << 16);
    // Vibrato, both LFOs and a glide, 27 additions, and a loop back to the
    // start that never ends: 32 commands every tick.
    s.command(data + 0, 28, {{1, 50}, {4, 0}, {5, 100}, {6, 1}});
    s.command(data + 8, 80, {{0, 0}, {1, 100}, {2, 0}});
    s.command(data + 16, 80, {{0, 0}, {1, 70}, {2, 1}});
    s.command(data + 24, 27, {{2, 1}, {4, 0}, {5, 200}, {6, 1}});
    // Commands are 8 bytes apart, so these fill places 4 to 30 and the loop command follows
    // directly at data + 248. Changing their number means moving the loop command too.
    for (std::uint32_t k = 4; k < 31; ++k) s.command(data + 8 * k, 100, {{6, 1}});
    s.command(data + 8 * 31, 5, {{4, 0xFF}, {5, 0xFF}, {6, 0}, {7, 0}});
    s.call(func_8008918C, {2, data});
    // Two voices share each of the 16 channels. SoundMachine::start passes an instance limit of
    // 32, which just admits these 32 starts of one sound.
    for (std::uint32_t c = 0; c < 32; ++c) s.start(2, c % 16);
    for (auto _ : state) s.call(func_80084078, {});
    state.SetItemsProcessed(state.iterations());
    // kIsRate divides the count by the measured time. Playing in real time needs 32000 / 192,
    // about 167 ticks a second.
    state.counters["ticks_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(sound_voices_tick)->Unit(benchmark::kMicrosecond);

void sound_bus_pass(benchmark::State& state) {
    SoundMachine s;
    // Overrides the 32 set by SoundMachine, so that the pass has no engine voices to update and
    // the buses dominate the time.
    mips::sb(s.m.rdram, mips::addr(AudioDriver::engine_voice_count), 0);
    s.m.word(SoundVoices::frame_step, 1536);
    std::uint32_t k = 0;
    for (auto _ : state) {
        // True on the first pass and then on each 1024th, which arms the fades again while
        // spreading the cost of these stores thinly over the passes.
        if (k++ % 1024 == 0) {
            for (std::uint32_t b = 0; b < MixBusRecord::count; ++b) {
                const std::uint32_t bus = MixBusRecord::at(b);
                s.m.word(bus + MixBusRecord::level_a_target, 0);
                s.m.word(bus + MixBusRecord::level_a_rate, 0xFFFFFFFFu);
                s.m.word(bus + MixBusRecord::level_a_remaining, 0x7FFFFFFF);
                s.m.word(bus + MixBusRecord::level_b_target, 0);
                s.m.word(bus + MixBusRecord::level_b_rate, 0xFFFFFFFFu);
                s.m.word(bus + MixBusRecord::level_b_remaining, 0x7FFFFFFF);
            }
        }
        s.call(func_800828A8, {});
    }
}
BENCHMARK(sound_bus_pass)->Unit(benchmark::kMicrosecond);

void sound_handle_controller_on_four_voices(benchmark::State& state) {
    SoundMachine s;
    s.command(data, 7, {{4, 0xEA}, {5, 0x60}});  // a long wait
    s.call(func_8008918C, {3, data});
    const std::uint32_t handle = s.start(3, 0, 1);
    // The start returned a handle, not a voice id, because its handle flag was 1. This call turns
    // it into the id of the chain's first voice, which the linking below needs.
    std::uint32_t previous = s.call(func_8008AA04, {handle});
    for (std::uint32_t c = 1; c < 4; ++c) {
        const std::uint32_t id = s.start(3, c);
        // Links both directions by hand: the old tail points to the new voice and the new voice
        // points back. The links store whole ids, while the low byte of an id is the index of its
        // record.
        s.m.word(SoundVoiceRecord::at(previous & 0xFF) + SoundVoiceRecord::next_voice, id);
        s.m.word(SoundVoiceRecord::at(id & 0xFF) + SoundVoiceRecord::previous_voice, previous);
        previous = id;
    }
    std::uint32_t k = 0, ok = 0;
    // The second argument runs from 0 to 127 and wraps, so successive calls differ.
    for (auto _ : state) ok += s.call(func_80083694, {handle, k++ & 0x7F}) == 0;
    benchmark::DoNotOptimize(ok);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(sound_handle_controller_on_four_voices)->Unit(benchmark::kNanosecond);

}  // namespace
