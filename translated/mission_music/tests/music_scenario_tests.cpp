// A mission's music end to end on the real players: the set-up and
// preload, 200 frames of updates with a zone entered and its condition
// met, a cue that ends, a script's track and the zone left, then the
// tear-down's fade-out and stop.
#include <gtest/gtest.h>

#include <set>

#include "mission_music/tests/mission_music_fixture.h"
#include "records/level_objects.h"

using namespace mission_music_testing;

namespace {

class MusicScenario : public MissionMusicTest {
protected:
    // What a music zone's request leaves for the decision.
    void zone_request(bool entered, std::uint32_t track) {
        write_u8(Z::address + Z::entered, entered ? 1 : 0);
        write_u16(Z::address + Z::condition_track, 4);
        write_u8(Z::address + Z::cond_byte_var, 1);
        write_u8(Z::address + Z::cond_byte_value, 1);
        write_u8(Z::address + Z::cond_word_var, 0);
        write_u32(Z::address + Z::wait_count, 1);
        set_track(T::zone, track);
        write_u16(T::zone + T::fade_in_time, 50);
        write_u16(T::zone + T::fade_out_time, 50);
        write_u8(F::zone_changed, 1);
        write_u8(F::music_reevaluate, 1);
    }
    void frame() {
        update();
        for (int k = 0; k < 3; ++k) tick();
    }
};

TEST_F(MusicScenario, TwoHundredFramesEndWithNoPlayerAndNoPausedSequence) {
    write_u8(MissionTrackKeys::at(0), 100);  // track 2
    const std::uint32_t name = named_zone(6, 1, 1, 1, 0.1f, 0.1f);
    // The preload reads its zones from a level of their own, the script's
    // request its name from the named level.
    const std::uint32_t named_level = read_u32(ObjectGrid::address + ObjectGrid::level);
    plant_zones({{MusicZoneRecord::carries_tracks, {3, 4, 0, 0}}});
    call_game(ovl0_func_800E0B08);
    call_game(ovl0_func_800E1654);
    write_u32(ObjectGrid::address + ObjectGrid::level, named_level);
    std::set<std::uint32_t> played;
    bool cue_end_seen = false;
    for (int f = 0; f < 200; ++f) {
        if (f == 10) zone_request(true, 3);
        if (f == 40) write_u8(MissionVariables::byte_at(1), 1);
        if (f == 70) {
            set_args({1});
            call_game(ovl0_func_800E1794);
        }
        if (f == 160) {
            set_args({name, 0});
            call_game(ovl0_func_800E141C);
        }
        if (f == 180) zone_request(false, 2);
        frame();
        if (read_u8(F::track_playing) != 0 && live(read_u32(T::current + T::handle)))
            played.insert(read_u32(T::current + T::track_key));
        if ((read_u32(MissionMusicGlobals::mission_requests) & MissionMusicGlobals::cue_ended_request) != 0) {
            cue_end_seen = true;
            write_u32(MissionMusicGlobals::mission_requests, 0);
        }
    }
    EXPECT_TRUE(played.count(key_of(2))) << "the mission's own track";
    EXPECT_TRUE(played.count(key_of(3))) << "the zone's track";
    EXPECT_TRUE(played.count(key_of(4))) << "the condition's track";
    EXPECT_TRUE(played.count((std::uint32_t{MusicCues::bank} << 16) | cue_sequences[1])) << "the cue";
    EXPECT_TRUE(cue_end_seen);
    EXPECT_EQ(read_u32(T::base + T::track_key), key_of(6)) << "the script's track became the mission's own";
    EXPECT_GT(paused_players(), 0u) << "the cache held a paused sequence before the end";
    mips::set_fpr_s(&ctx, 12, 0.2f);
    call_game(ovl0_func_800E0C70);
    for (int k = 0; k < 40; ++k) tick();
    call_game(ovl0_func_800E1600);
    EXPECT_EQ(allocated_players(), 0u);
    EXPECT_EQ(paused_players(), 0u);
    EXPECT_EQ(keyed_slots(), 0u);
    v0_of(func_8000227C, {level_file});
}

}  // namespace
