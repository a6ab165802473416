// The mission music's frame with nothing changing (ns each), and a track
// decision that cross-fades to a cached track and the next update that
// completes it (goal: below 5 us a frame on average), on the real music
// players.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "aesk_testing/translated/code_binder.h"
#include "aesk_testing/translated/music_sequence_writer.h"
#include "aesk_testing/translated/task_machine.h"
#include "audio_driver/audio_driver.h"
#include "mission_music/mission_music.h"
#include "music/music.h"
#include "records/addresses.h"
#include "records/level_objects.h"
#include "records/mission_music.h"
#include "records/music.h"

using namespace translated::records;
using T = MusicTrack;

namespace {

struct MusicBound {
    translated::testing::CodeBinder binder;
    MusicBound() {
        binder.install();
        binder.bind_overlay(missions_overlay);
    }
};

struct Machine : MusicBound, translated::testing::TaskMachine {
    static constexpr std::uint32_t songs = 0x80600000u, instruments = 0x80610000u;
    std::uint32_t players[2] = {};

    Machine() {
        mips::sb(rdram, mips::addr(AudioDriver::initialised), 1);
        call(func_80081458, {});
        call(func_8007DBF8, {});
        // Two tracks of the table, each a long song on a player of its own.
        for (std::uint32_t i = 0; i < 2; ++i) {
            mips::sh(rdram, mips::addr(TrackTable::at(i) + TrackTable::sound_bank), 40 + i);
            mips::sh(rdram, mips::addr(TrackTable::at(i) + TrackTable::sequence), 100 + i);
            mips::sb(rdram, mips::addr(TrackTable::at(i) + TrackTable::volume), 100);
        }
        mips::sh(rdram, mips::addr(TrackTable::at(2) + TrackTable::sound_bank), TrackTable::end_mark);
        mips::sb(rdram, mips::addr(instruments + InstrumentEntry::program), InstrumentEntry::end);
        music_test::Sequence s;
        s.track(0, {music_test::end_at(MusicGlobals::ticks_per_beat * 4096)});
        const std::vector<std::uint8_t> b = s.bytes();
        for (std::size_t k = 0; k < b.size(); ++k) mips::sb(rdram, mips::addr(songs + static_cast<std::uint32_t>(k)), b[k]);
        call(ovl0_func_800E09F4, {1});
        for (std::uint32_t i = 0; i < 2; ++i) {
            players[i] = call(func_8007B670, {instruments, instruments, 0, songs}, {0});
            track(i == 0 ? T::current : T::saved, i, players[i]);
        }
        mips::sb(rdram, mips::addr(MusicFlags::music_started), 1);
        mips::sb(rdram, mips::addr(MusicFlags::track_playing), 1);
        // The zone's condition is tested every frame and holds.
        mips::sb(rdram, mips::addr(MusicWaits::condition_mode), 1);
        mips::sb(rdram, mips::addr(MusicWaits::condition_state), 1);
        mips::sb(rdram, mips::addr(MusicWaits::condition_word_var), 1);
        word(MissionVariables::word_at(1), 10);
    }
    void track(std::uint32_t record, std::uint32_t entry, std::uint32_t handle) {
        for (std::uint32_t k = 0; k < T::size; k += 4) word(record + k, 0);
        word(record + T::handle, handle);
        word(record + T::track_key, ((40 + entry) << 16) | (100 + entry));
        mips::sh(rdram, mips::addr(record + T::track_number), 2 + entry);
        mips::sb(rdram, mips::addr(record + T::volume), 100);
        mips::sb(rdram, mips::addr(record + T::resume_cached), 1);
        mips::sh(rdram, mips::addr(record + T::fade_out_time), 200);
        mips::sh(rdram, mips::addr(record + T::fade_in_time), 200);
    }
    void update() {
        mips::set_fpr_s(&ctx, 12, 1.0f / 60);
        call(ovl0_func_800E0DB8, {});
    }
};

void BM_UpdateWithNothingChanging(benchmark::State& state) {
    Machine m;
    for (auto _ : state) m.update();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UpdateWithNothingChanging);

// Each round the saved track, cached and paused, is decided on and switched
// to, the playing one going into the cache in its place.
void BM_DecisionWithACrossFadeToACachedTrack(benchmark::State& state) {
    Machine m;
    // The saved track's player waits in the cache.
    m.word(SequenceSlot::at(0) + SequenceSlot::key, m.word(T::saved + T::track_key));
    m.word(SequenceSlot::at(0) + SequenceSlot::handle, m.players[1]);
    mips::sb(m.rdram, mips::addr(SequenceSlot::slot_count), 1);
    std::uint32_t other = 1;
    for (auto _ : state) {
        mips::sb(m.rdram, mips::addr(MusicFlags::music_reevaluate), 1);
        m.update();
        m.update();
        if (m.word(T::current + T::handle) != m.players[other]) {
            state.SkipWithError("the decision did not switch to the cached track");
            break;
        }
        other ^= 1;
        m.track(T::saved, other, m.players[other]);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecisionWithACrossFadeToACachedTrack);

}  // namespace

BENCHMARK_MAIN();
