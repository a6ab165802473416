// The preload before a mission's first frame: the tracks of the mission's
// key and of its music zones, their banks registered by load order and
// their sequence files loaded, over the real heap and bank registration.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mission_music/tests/mission_music_fixture.h"
#include "records/level.h"

using namespace mission_music_testing;

namespace {

class MusicPreload : public MissionMusicTest {
protected:
    struct Loaded {
        std::vector<std::uint32_t> banks, files;
    };
    Loaded preload() {
        Loaded out;
        for (const Call& c : calls_of({"func_8005B368", "func_8005AFCC"}, [&] { call_game(ovl0_func_800E1654); })) {
            if (c.name == "func_8005B368") out.banks.push_back(c.a[0]);
            else out.files.push_back(c.a[1]);
        }
        EXPECT_EQ(v0(), 1u);
        return out;
    }
    static constexpr std::uint32_t carries = MusicZoneRecord::carries_tracks;
};

TEST_F(MusicPreload, AMissionWithoutTrackZonesLoadsItsOwnTrackOnly) {
    write_u8(MissionTrackKeys::at(0), 102);  // entry 2
    plant_zones({{0, {3, 4, 5, 6}}});       // no track bit
    const Loaded l = preload();
    EXPECT_EQ(l.banks, (std::vector<std::uint32_t>{42}));
    EXPECT_EQ(l.files, (std::vector<std::uint32_t>{102}));
}

TEST_F(MusicPreload, BanksGoInLoadOrderWithEqualOrdersInTableOrderOncePerTrack) {
    write_u8(MissionTrackKeys::at(0), 100);  // entry 0: bank 40, order 3
    // Entries 1 (41, order 1), 3 (40, order 1) and 4 (43, order 0).
    plant_zones({{carries, {5, 0, 1, 3}}, {carries | 0x1, {6, 6, 5, 1}}});
    const Loaded l = preload();
    EXPECT_EQ(l.banks, (std::vector<std::uint32_t>{43, 41, 40, 40}));
    EXPECT_EQ(l.files, (std::vector<std::uint32_t>{100, 101, 103, 104}));
    // The banks are installed on the engine's stack: a sequence of each starts.
    for (std::uint32_t n : {2u, 3u, 5u, 6u}) EXPECT_NE(start_player(n), 0xFFFFFFFFu) << n;
}

TEST_F(MusicPreload, TrackNumbersZeroAndOneAndThosePastTheTableMarkNothing) {
    write_u8(MissionTrackKeys::at(0), 105);  // entry 5
    plant_zones({{carries, {0, 1, 8, 0xFFFFFFFFu}}, {carries, {1000, 0, 0, 0}}});
    ::testing::internal::CaptureStdout();
    const Loaded l = preload();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(l.banks, (std::vector<std::uint32_t>{44}));
    EXPECT_EQ(l.files, (std::vector<std::uint32_t>{105}));
    EXPECT_EQ(out, "[aesk] ovl0_func_800E0514: track number 8 is past the 6 tracks of the table; ignored\n");
}

TEST_F(MusicPreload, AMissingKeyAndNoZonesLoadNothing) {
    write_u32(mission_number, 3);
    write_u8(MissionTrackKeys::at(3), 99);
    plant_zones({});
    ::testing::internal::CaptureStdout();
    const Loaded l = preload();
    ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(l.banks.empty());
    EXPECT_TRUE(l.files.empty());
}

}  // namespace
