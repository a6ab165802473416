// Records the mission music reads from level data, scripts and the image
// that leave RDRAM: each stops with one line naming the routine, never a
// host fault; handles that no player holds change nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "aesk_testing/vantor/rdram_fixture.h"
#include "mission_music/tests/mission_music_fixture.h"

using namespace mission_music_testing;

namespace {

// RDRAM here is the 8 MB from 0x80000000, so this is the first address behind it.
constexpr std::uint32_t past_rdram = 0x80800000u;

// The cases below are plain lambdas, not members of the fixture, so the protected helpers they
// call are made public here.
class MusicBadInput : public MissionMusicTest {
public:
    using MissionMusicTest::call_game;
    using MissionMusicTest::plant_zones;
    using MissionMusicTest::set_args;
    using MissionMusicTest::write_u16;
    using MissionMusicTest::write_u32;
    using MissionMusicTest::write_u8;
    using MissionMusicTest::zone_level;
    using MissionMusicTest::zone_list;
};

struct BadCase {
    const char* name;
    std::function<void(MusicBadInput&)> run;
    const char* message;
};

// Each case runs on a freshly set-up mission, so what one case plants does not reach the next.
class BadInputTable : public MusicBadInput, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadInputTable, StopsWithOneLine) {
    // The threadsafe style starts the test program again for the child process, which goes through
    // SetUp itself before it reaches the statement below.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // EXPECT_EXIT matches its pattern against stderr only, hence the redirection first. Exit code
    // 1 is required as well, so a child killed by a signal fails even if the line was printed.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            GetParam().run(*this);
        },
        ::testing::ExitedWithCode(1), GetParam().message);
}

using B = MusicBadInput;
INSTANTIATE_TEST_SUITE_P(
    Records, BadInputTable,
    ::testing::Values(
        BadCase{"request_past_rdram",
                [](B& t) {
                    // The record starts 0x20 bytes inside RDRAM and runs over its end. The message
                    // gives the start of the record, 0x807FFFE0, not the first byte outside.
                    t.set_args({past_rdram - 0x20});
                    t.call_game(ovl0_func_800E083C);
                },
                "\\[aesk\\] ovl0_func_800E083C: record outside RDRAM at 0x807FFFE0"},
        BadCase{"mission_number_past_rdram",
                [](B& t) {
                    // 0x808FCEDC less 0x00800000 is 0x800FCEDC, which is inside RDRAM: the mission
                    // number alone carries the read out.
                    t.write_u32(mission_number, 0x00800000u);
                    t.call_game(ovl0_func_800E0DB8);
                },
                "\\[aesk\\] ovl0_func_800E0DB8: record outside RDRAM at 0x808FCEDC"},
        BadCase{"level_past_rdram",
                [](B& t) {
                    t.write_u32(ObjectGrid::address + ObjectGrid::level, past_rdram - 0x10);
                    t.call_game(ovl0_func_800E0514);
                },
                "\\[aesk\\] ovl0_func_800E0514: record outside RDRAM at 0x807FFFF0"},
        BadCase{"zone_list_past_rdram",
                [](B& t) {
                    // plant_zones writes the list pointer too, so the bad one has to be stored
                    // after it.
                    t.plant_zones({{0, {}}});
                    t.write_u32(t.zone_level + LevelFile::section_table(LevelFile::zones), past_rdram);
                    t.call_game(ovl0_func_800E0514);
                },
                "\\[aesk\\] ovl0_func_800E0514: record outside RDRAM at 0x80800000"},
        BadCase{"zone_past_rdram",
                [](B& t) {
                    t.plant_zones({{0, {}}});
                    t.write_u32(t.zone_list, past_rdram - 0x40);
                    t.call_game(ovl0_func_800E0514);
                },
                "\\[aesk\\] ovl0_func_800E0514: record outside RDRAM at 0x807FFFC0"},
        BadCase{"track_table_without_its_end",
                [](B& t) {
                    // Every whole record up to the end of RDRAM gets bank 1, so the scan meets no
                    // end mark. It stops at 0x807FFFFE, where two bytes are left, too few for a
                    // record.
                    for (std::uint32_t a = TrackTable::address; a + TrackTable::size <= past_rdram; a += TrackTable::size)
                        t.write_u16(a + TrackTable::sound_bank, 1);
                    // Written after the fill, which runs over everything above the table, so that
                    // both values hold whatever it did to them.
                    t.write_u32(mission_number, 0);
                    t.write_u8(F::music_started, 0);
                    t.call_game(ovl0_func_800E0DB8);
                },
                "\\[aesk\\] ovl0_func_800E0DB8: record outside RDRAM at 0x807FFFFE"}),
    [](const ::testing::TestParamInfo<BadCase>& i) { return std::string(i.param.name); });

TEST_F(MusicBadInput, HandlesNoPlayerHoldsChangeNothing) {
    set_track(T::current, 2, 0xFFFFFFFFu);
    set_track(T::incoming, 3, 0x12345);
    write_u8(F::fade_active, 1);
    write_u8(F::track_playing, 1);
    set_slot(0, key_of(4), 0xFFFFFFFFu, 0);
    // f12 carries the first float argument in the MIPS calling convention.
    mips::set_fpr_s(&ctx, 12, 1.0f);
    call_game(ovl0_func_800E0C70);
    call_game(ovl0_func_800E1600);
    // This is the result of the second call; the first one's is not looked at.
    EXPECT_EQ(v0(), 1u);
    EXPECT_EQ(allocated_players(), 0u);
    EXPECT_EQ(read_u32(T::current + T::handle), 0xFFFFFFFFu);
}

}  // namespace
