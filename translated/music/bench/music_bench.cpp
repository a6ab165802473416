// Costs of the sequencer: updates of eight players whose 64 tracks each
// play a dense pattern (a note every 48 ticks, a bend and a modulation
// step every 24), looping for as long as the benchmark runs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "halden/sections.h"
#include "halden/translated.h"
#include "music/music.h"
#include "aesk_testing/translated/music_sequence_writer.h"
#include "records/music.h"
#include "records/sound.h"
#include "sound/bench/sound_bench_machine.h"
#include "sound/sound.h"
#include "sound/sound_mix.h"

using namespace translated::records;

namespace {

constexpr std::uint32_t sequence = 0x80400000u, table = 0x80500000u, macro = 0x80510000u;

void music_update_8_players_64_tracks(benchmark::State& state) {
    sound_bench::SoundMachine s;
    mips::store_u32(s.m.rdram, mips::addr(AudioDriver::samples_per_tick), 192);
    for (std::uint32_t j = 0; j < 16; ++j) mips::sb(s.m.rdram, mips::addr(macro + j), 0);
    s.call(func_8008918C, {60, macro});
    // One instrument on every channel.
    mips::sh(s.m.rdram, mips::addr(table + InstrumentEntry::sound_id), 60);
    mips::sb(s.m.rdram, mips::addr(table + InstrumentEntry::priority), 50);
    mips::sb(s.m.rdram, mips::addr(table + InstrumentEntry::instance_limit), 32);
    mips::sb(s.m.rdram, mips::addr(table + InstrumentEntry::channel), 0);
    mips::sb(s.m.rdram, mips::addr(table + InstrumentEntry::program), 0);
    mips::sb(s.m.rdram, mips::addr(table + InstrumentEntry::size + InstrumentEntry::program), 0xFF);

    music_test::Sequence q;
    q.loop_time = 0;
    music_test::PatternData p;
    for (std::uint32_t k = 0; k < 32; ++k) p.notes.push_back(music_test::note(k == 0 ? 0 : 48, 40 + k, 100, 40));
    p.notes.push_back(music_test::end_of_stream());
    for (std::uint32_t k = 0; k < 64; ++k) {
        for (auto* stream : {&p.bend, &p.modulation}) stream->push_back(24), stream->push_back(3);
    }
    const std::uint32_t pattern = q.pattern(p);
    for (std::uint32_t t = 0; t < MusicPlayer::tracks; ++t)
        q.track(t, {music_test::play(0, pattern), music_test::loop_to(1536, 0)}, static_cast<std::uint8_t>(t % 16));
    const std::vector<std::uint8_t> bytes = q.bytes();
    for (std::size_t k = 0; k < bytes.size(); ++k) mips::sb(s.m.rdram, mips::addr(sequence + static_cast<std::uint32_t>(k)), bytes[k]);

    s.call(func_8007DBF8, {});
    for (std::uint32_t n = 0; n < MusicPlayer::count; ++n) {
        mips::sw(s.m.rdram, s.m.ctx.r[mips::sp] + 16, 0);
        s.call(func_8007B670, {table, table + InstrumentEntry::size, 0, sequence});
    }
    for (auto _ : state) {
        s.call(func_8007D914, {});
        // The voices' macros end them: their slots come free for the next
        // notes, and the released notes' nodes come back to the pool.
        s.call(func_80084078, {});
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["updates_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(music_update_8_players_64_tracks);

}  // namespace
