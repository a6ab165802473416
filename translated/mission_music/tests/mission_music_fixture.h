#pragma once
// The bench of the mission music: the missions overlay bound with the task
// system and heap running, and under it the real music engine as start-up
// leaves it (voices reset, players free, the audio lock made), with a bank
// file of banks 29, 30 and the tracks' banks (a program set per track
// sequence), the tracks' sequences entered in the data slots as loaded
// files, the image's track table, mission keys and cue table planted, and
// the machine reset as the mission's set-up leaves it.
#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <string_view>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/mission_bench.h"
#include "aesk_testing/translated/mission_level.h"
#include "aesk_testing/translated/music_sequence_writer.h"
#include "aesk_testing/translated/sound_fixture.h"
#include "audio_driver/audio_driver.h"
#include "heap/heap.h"
#include "mission_music/mission_music.h"
#include "music/music.h"
#include "music/music_banks.h"
#include "music/tests/music_bank_writer.h"
#include "records/game_progress.h"
#include "records/level.h"
#include "records/mission_music.h"
#include "records/music.h"
#include "records/speech_queue.h"
#include "sound/sound.h"
#include "sound/sound_mix.h"
#include "speech_queue/speech_queue.h"

namespace mission_music_testing {

using namespace translated::records;
using namespace translated::testing;
using music_test::Sequence;
using music_test::end_at;
using T = MusicTrack;
using S = SequenceSlot;
using F = MusicFlags;
using W = MusicWaits;
using Z = ZoneState;

struct Track {
    std::uint16_t bank, sequence;
    std::uint8_t volume, load_order;
};

// The image's tracks of the tests: numbers 2.. name these in order.
inline const std::vector<Track> default_tracks = {
    {40, 100, 90, 3}, {41, 101, 80, 1}, {42, 102, 70, 2}, {40, 103, 60, 1}, {43, 104, 100, 0}, {44, 105, 110, 4},
};
inline constexpr std::uint16_t cue_sequences[MusicCues::count] = {110, 111, 112, 113, 114, 115, 116, 117};

// The image's duration constants as a mission holds them: seconds to
// milliseconds, each with the unsigned conversion's threshold 2^31.
inline constexpr float seconds_to_ms = 1000.0f, unsigned_threshold = 2147483648.0f;

// The calls the tests watch, landed routines' included.
using Call = RecordedCall;

class MissionMusicTest : public sound_test::SoundCalls<MissionTest> {
protected:
    static constexpr std::uint32_t sequences = 0x80600000u;  // the sample base word's value; not read here
    static constexpr std::uint32_t bank_file = 0x80680000u;
    static constexpr std::uint32_t bank_pool = 0x806F0000u;
    static constexpr std::uint32_t bank_directory = 0x806F8000u;
    static constexpr std::uint32_t job = 0x806FC000u;  // the main loop's job id word's value; not read here

    void SetUp() override {
        MissionTest::SetUp();
        if (HasFatalFailure()) return;
        plant_engine();
        call(func_80081458);
        write_u8(AudioDriver::engine_voice_count, 32);
        v0_of(func_80083CD0, {32000});
        v0_of(func_80089A10, {});
        write_u32(AudioDriver::samples_per_tick, 192);
        v0_of(func_8007DBF8, {});
        write_u32(main_job_id, job);
        write_u32(DataSlotKeys::table, 0xFFFFFFFFu);  // no file of the tests is read from the cartridge
        for (std::uint32_t i = 0; i < DataSlot::count; ++i) write_u32(DataSlot::at(i) + DataSlot::key, 0xFFFFFFFFu);
        write_u32(mission_number, 0);
        write_u32(MissionMusicGlobals::mission_phase, 0);
        write_u32(MissionMusicGlobals::mission_requests, 0);
        write_u32(MusicConstants::zone_distance, 0x42C80000u);  // 100.0
        plant_tracks(default_tracks);
        for (std::uint32_t i = 0; i < MusicCues::count; ++i) write_u16(MusicCues::at(i), cue_sequences[i]);
        for (std::uint32_t k = 0; k < ZoneStack::count * ZoneStack::size; k += 4) write_u32(ZoneStack::entries + k, 0);
        for (std::uint32_t a = MusicConstants::crossfade_out_scale; a <= MusicConstants::applied_in_threshold; a += 8) {
            write_u32(a, std::bit_cast<std::uint32_t>(seconds_to_ms));
            write_u32(a + 4, std::bit_cast<std::uint32_t>(unsigned_threshold));
        }
        set_args({1});
        call_game(ovl0_func_800E09F4);
    }

    // The calls of the named routines made while `body` runs.
    std::vector<Call> calls_of(std::initializer_list<std::string_view> names, const std::function<void()>& body) {
        recorder.calls.clear();
        recorder.trace(true);
        body();
        recorder.trace(false);
        return recorder.named(names);
    }

    // The track table and everything its tracks need: banks with a program
    // set per sequence (and 29 and 30 with the cues'), and each sequence a
    // loaded file of a song that plays for `beats` beats.
    void plant_tracks(const std::vector<Track>& tracks, std::uint32_t beats = 64, std::uint32_t cue_beats = 2) {
        tracks_ = tracks;
        for (std::uint32_t i = 0; i < tracks.size(); ++i) {
            const std::uint32_t e = TrackTable::at(i);
            write_u16(e + TrackTable::sound_bank, tracks[i].bank);
            write_u16(e + TrackTable::sequence, tracks[i].sequence);
            write_u8(e + TrackTable::volume, tracks[i].volume);
            write_u8(e + TrackTable::load_order, tracks[i].load_order);
        }
        write_u16(TrackTable::at(static_cast<std::uint32_t>(tracks.size())) + TrackTable::sound_bank, TrackTable::end_mark);
        std::vector<bank_test::BankSpec> banks;
        const auto add = [&banks](std::uint16_t bank, std::uint16_t sequence) {
            bank_test::ProgramSetSpec set{.id = sequence};
            for (bank_test::Preset& p : set.presets) p = {0x7F, 100, 64, 0, 0};
            for (bank_test::BankSpec& b : banks) {
                if (b.id == bank) {
                    b.program_sets.push_back(set);
                    return;
                }
            }
            banks.push_back({.id = bank, .program_sets = {set}});
        };
        for (const Track& t : tracks) add(t.bank, t.sequence);
        for (std::uint32_t i = 0; i < MusicCues::count; ++i)
            add(i == MusicCues::second_bank_cue ? MusicCues::second_bank : MusicCues::bank, cue_sequences[i]);
        bank_test::lay_bank_file(rdram, bank_file, banks);
        bank_test::lay_pool(rdram, bank_pool, {{}, {}, {}, {}});
        bank_test::lay_directory(rdram, bank_directory, {});
        write_u32(SoundData::first_description, bank_file);
        write_u32(SoundData::sample_file, sequences);
        write_u32(SoundData::third_description, bank_directory);
        write_u32(SoundData::second_description, bank_pool);
        // Each sequence in a heap block of its own, as the data-file loader
        // leaves it: the music's stop frees them.
        std::uint32_t slot = 0;
        const auto load = [&](std::uint32_t number, std::uint32_t length) {
            Sequence s;
            s.track(0, {end_at(MusicGlobals::ticks_per_beat * length)});
            const std::vector<std::uint8_t> b = s.bytes();
            const std::uint32_t at = v0_of(func_800020C0, {static_cast<std::uint32_t>(b.size()), 0});
            ASSERT_NE(at, 0u);
            for (std::size_t k = 0; k < b.size(); ++k) write_u8(at + static_cast<std::uint32_t>(k), b[k]);
            write_u32(DataSlot::at(slot) + DataSlot::key, number);
            write_u32(DataSlot::at(slot) + DataSlot::block, at);
            ++slot;
        };
        for (const Track& t : tracks) load(t.sequence, beats);
        for (std::uint32_t i = 0; i < 2; ++i) load(cue_sequences[i], cue_beats);
        keep_heap_use();
    }
    // The banks installed as the set-up and the preload install them.
    void install_banks(std::initializer_list<std::uint32_t> ids) {
        for (const std::uint32_t id : ids)
            ASSERT_EQ(v0_of(func_80084290, {bank_file, id, sequences, bank_directory}, {bank_pool}), 1u) << "bank " << id;
    }
    // The current level's zones, each with its flags word and four track
    // words, as the preload reads them.
    static constexpr std::uint32_t zone_level = 0x806FD000u, zone_list = 0x806FD100u, zones = 0x806FD200u;
    void plant_zones(const std::vector<std::pair<std::uint32_t, std::vector<std::uint32_t>>>& list) {
        write_u32(ObjectGrid::address + ObjectGrid::level, zone_level);
        write_u32(zone_level + LevelFile::section_count(LevelFile::zones), static_cast<std::uint32_t>(list.size()));
        write_u32(zone_level + LevelFile::section_table(LevelFile::zones), zone_list);
        std::uint32_t at = zones;
        for (std::uint32_t i = 0; i < list.size(); ++i) {
            write_u32(zone_list + 4 * i, at);
            write_u32(at + MusicZoneRecord::flags, list[i].first);
            for (std::uint32_t s = 0; s < MusicZoneRecord::track_count; ++s)
                write_u32(at + MusicZoneRecord::track(s), s < list[i].second.size() ? list[i].second[s] : 0);
            at += 0x100;
        }
    }
    // A level whose named entry "zone" carries the four track numbers and
    // the fade times on entering, in a heap block (level_file); the address
    // of the text "zone", and 16 bytes on that of "nothing".
    std::uint32_t named_zone(std::uint32_t enter, std::uint32_t condition, std::uint32_t alternative, std::uint32_t leave,
                             float fade_in, float fade_out) {
        PlannedRecord zone;
        zone.kind = 16;
        zone.name = "zone";
        zone.words = {{MusicZoneRecord::flags, MusicZoneRecord::carries_tracks},
                      {MusicZoneRecord::track(0), enter},
                      {MusicZoneRecord::track(1), condition},
                      {MusicZoneRecord::track(2), alternative},
                      {MusicZoneRecord::track(3), leave}};
        zone.floats = {{MusicZoneRecord::enter_fade_in, fade_in}, {MusicZoneRecord::enter_fade_out, fade_out}};
        LevelPlan plan;
        plan.entries = {zone};
        level_file = v0_of(func_800020C0, {mission_level_size(plan), 0});
        write_mission_level(rdram, level_file, plan);
        keep_heap_use();
        write_cstring(name_text, "zone");
        write_cstring(name_text + 16, "nothing");
        return name_text;
    }
    static constexpr std::uint32_t name_text = 0x806FE000u;
    std::uint32_t level_file = 0;

    // A player of track number n started directly; its handle.
    std::uint32_t start_player(std::uint32_t n) {
        const Track& t = tracks_.at(n - 2);
        const std::uint32_t data = v0_of(func_8005B468, {t.sequence});
        return v0_of(func_800847E8, {t.bank, t.sequence, data, 0});
    }

    // A track record as a table entry fills it, with its options.
    void set_track(std::uint32_t track, std::uint32_t n, std::uint32_t handle = 0xFFFFFFFFu) {
        for (std::uint32_t k = 0; k < T::size; k += 4) write_u32(track + k, 0);
        write_u32(track + T::handle, handle);
        write_u16(track + T::track_number, n);
        if (n >= 2) {
            const Track& t = tracks_.at(n - 2);
            write_u16(track + T::sound_bank, t.bank);
            write_u16(track + T::sequence, t.sequence);
            write_u8(track + T::volume, t.volume);
        }
    }
    std::uint32_t key_of(std::uint32_t n) const { return (std::uint32_t{tracks_.at(n - 2).bank} << 16) | tracks_.at(n - 2).sequence; }
    void set_slot(std::uint32_t i, std::uint32_t key, std::uint32_t handle, std::uint32_t age, std::uint32_t tag = 0) {
        write_u32(S::at(i) + S::key, key);
        write_u32(S::at(i) + S::handle, handle);
        write_u32(S::at(i) + S::age, age);
        write_u8(S::at(i) + S::tag, tag);
    }
    std::uint32_t keyed_slots() const {
        std::uint32_t n = 0;
        for (std::uint32_t i = 0; i < S::count; ++i) n += read_u32(S::at(i) + S::key) != S::free_key ? 1 : 0;
        return n;
    }

    // The engine's view of a handle.
    bool live(std::uint32_t handle) { return v0_of(func_8007DED4, {handle}) != 0; }
    std::uint32_t allocated_players() const {
        std::uint32_t n = 0;
        for (std::uint32_t k = 0; k < MusicPlayer::count; ++k) n += read_u8(MusicPlayer::at(k) + MusicPlayer::free) == 0 ? 1 : 0;
        return n;
    }
    std::uint32_t paused_players() const {
        std::uint32_t n = 0;
        for (std::uint32_t k = 0; k < MusicPlayer::count; ++k)
            n += read_u8(MusicPlayer::at(k) + MusicPlayer::free) == 0 && read_u8(MusicPlayer::at(k) + MusicPlayer::active) == 0 ? 1 : 0;
        return n;
    }
    // One sequencer tick as the frame makes it: music, then voices.
    void tick() {
        v0_of(func_8007D914, {});
        v0_of(func_80084078, {});
    }

    void start_track() { call_game(ovl0_func_800DECC0); }
    void update(float step = 1.0f / 60) {
        mips::set_fpr_s(&ctx, 12, step);
        call_game(ovl0_func_800E0DB8);
    }

    std::vector<Track> tracks_;

    CallRecorder recorder{rdram, ctx};
};

}  // namespace mission_music_testing
