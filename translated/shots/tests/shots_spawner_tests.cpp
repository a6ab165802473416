// The spawner by type code against the table of its codes: the handler,
// data-block flags and priority of each, the power row by code and owner
// with the threshold, the scale vector, the player's shot count, and the
// missions overlay's routine; and the scene's 32 object lists.
#include "shots/tests/shots_fixture.h"

#include <algorithm>
#include <set>

namespace {

using namespace shots_test;

class Spawner : public ShotsTest {
protected:
    // Guest address of the scale vector that SetUp fills with 2, 4, 8. A test passes 0 instead to
    // mean that the caller gives no vector.
    static constexpr std::uint32_t vector = 0x80600200u;

    // The creation argument each handler is given is what these tests read;
    // the tasks they make are never ended.
    void isolate() override {
        const std::string why = "the spawner's tests read the creation argument the new task is given";
        // The record {2, SpawnArgs::size} keeps a copy of the bytes the third argument points at;
        // created_args() later returns that copy as records[0].
        stand_ins.add_in_place_of_landed({"shot", shot_handler, translated::section_main, 0, {{2, SpawnArgs::size}}, {1}, {}, {}}, why);
        stand_ins.add_in_place_of_landed(
            {"projectile", ProjectileData::handler, translated::section_main, 0, {{2, SpawnArgs::size}}, {1}, {}, {}}, why);
        stand_ins.add_in_place_of_landed(
            {"third", third_spawn_handler, translated::section_main, 0, {{2, SpawnArgs::size}}, {1}, {}, {}}, why);
    }
    void SetUp() override {
        ShotsTest::SetUp();
        write_u32(ShotGlobals::power_table, power_table);
        // The table is eight rows of four halfwords, so a row is 8 bytes and a column 2.
        for (std::uint32_t row = 0; row < 8; ++row)
            for (std::uint32_t col = 0; col < 4; ++col) write_u16(power_table + 8 * row + 2 * col, value(row, col));
        // This picks the column of the power table, which is why the expected powers below are all
        // value(row, 2).
        write_u32(mission_setting_index, 2);
        put(vector, {2, 4, 8});
    }
    // Row and column stay readable in the number, and no two cells are equal: row 7, column 2
    // gives 727 and row 0, column 2 gives 27. A wrong row or column therefore shows as a wrong
    // power.
    static std::uint16_t value(std::uint32_t row, std::uint32_t col) { return static_cast<std::uint16_t>(100 * row + 10 * col + 7); }

    // Puts four arguments in registers and three on the stack, and returns the handle of the new
    // task. The scale is a guest address, not a number, and code -1 travels as 0xFFFFFFFF.
    std::uint32_t spawn(std::int32_t code, std::uint32_t owner, std::uint32_t scale, float multiplier = 1.0f) {
        set_args({static_cast<std::uint32_t>(code), owner, firing, scale});
        set_stack_arg(0, 0x10001);  // only the low 16 bits are the light flag
        set_stack_arg(1, bits(12.5f));
        set_stack_arg(2, bits(multiplier));
        call(func_80055C10);
        return v0();
    }
    // The argument the new task's handler was given at its creation.
    std::vector<std::uint8_t> created_args() const {
        // The first matching creation wins, so the log has to be cleared before each spawn that is
        // to be examined; otherwise an earlier spawn's argument comes back. With no creation
        // logged the result is empty.
        for (const auto& c : stand_ins.log())
            if ((c.name == "shot" || c.name == "projectile" || c.name == "third") && c.a[1] == task_msg_create) return c.records[0];
        return {};
    }
    // The recorded bytes are in the guest's big-endian order, so 00 01 23 45 reads as 0x12345.
    // There is no bounds check: at + 3 must lie inside b.
    static std::uint32_t word_of(const std::vector<std::uint8_t>& b, std::size_t at) {
        return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) | (std::uint32_t(b[at + 2]) << 8) | b[at + 3];
    }
    static std::uint32_t half_of(const std::vector<std::uint8_t>& b, std::size_t at) { return (std::uint32_t(b[at]) << 8) | b[at + 1]; }
};

TEST_F(Spawner, EveryTypeCodeGetsItsHandlerFlagsPriorityPowerRowAndScale) {
    using W = Values;
    struct Case {
        std::int32_t code;
        std::uint32_t handler, flags, priority;
        std::uint32_t player_row, other_row;
        int scale_kind;  // 0 the caller's times shot_scale, 1 a fixed value, 2 the caller's times the code's
        float scale;
    };
    const std::uint32_t shot = shot_handler, proj = ProjectileData::handler, third = third_spawn_handler;
    // Reading a row: code 0 goes to the shot handler with flags 2 and priority 35, takes power row
    // 7 for the player and row 0 for another owner, and multiplies the caller's scale by
    // shot_scale.
    const Case cases[] = {
        {-1, shot, 2, 12, 7, 0, 0, W::shot_scale},   {0, shot, 2, 35, 7, 0, 0, W::shot_scale},
        {1, shot, 4, 35, 7, 0, 0, W::shot_scale},    {2, shot, 2, 12, 7, 0, 0, W::shot_scale},
        {3, shot, 2, 12, 7, 0, 0, W::shot_scale},    {4, shot, 4, 12, 7, 0, 0, W::shot_scale},
        {5, shot, 4, 12, 7, 0, 0, W::shot_scale},    {6, shot, 2, 12, 1, 1, 2, W::code6_scale},
        {7, shot, 2, 12, 7, 0, 0, W::shot_scale},    {8, proj, 4, 35, 2, 2, 1, W::projectile_scale},
        {9, proj, 4, 12, 2, 2, 1, W::projectile_scale}, {10, third, 2, 35, 3, 3, 1, W::code10_scale},
        {11, third, 2, 12, 3, 3, 1, W::code10_scale}, {12, shot, 2, 35, 4, 4, 0, W::shot_scale},
        {13, third, 2, 35, 5, 5, 1, W::code13_scale}, {14, third, 2, 35, 3, 3, 2, W::code14_scale},
        {15, shot, 2, 12, 7, 0, 0, W::shot_scale},   {16, shot, 2, 12, 7, 0, 0, W::shot_scale},
        {17, shot, 2, 12, 7, 0, 0, W::shot_scale},   {18, shot, 2, 12, 7, 0, 0, W::shot_scale},
        {19, shot, 2, 12, 7, 0, 0, W::shot_scale},   {20, shot, 2, 12, 7, 0, 0, W::shot_scale},
    };
    // A second task that is not the player, used as owner to reach the other_row column.
    const std::uint32_t other = create(20);
    for (const Case& c : cases) {
        for (bool players : {true, false}) {
            SCOPED_TRACE(std::to_string(c.code) + (players ? " player" : " other"));
            stand_ins.clear();
            const std::uint32_t owner = players ? player : other;
            const std::uint32_t h = spawn(c.code, owner, vector);
            ASSERT_NE(h, none);
            const std::uint32_t T = record_of(h);
            EXPECT_EQ(read_u32(T + GameTaskRecord::handler), c.handler);
            EXPECT_EQ(read_u8(T + GameTaskRecord::priority), c.priority);
            // The mask limits the comparison to the low three flag bits; whatever the upper bits
            // hold is left unchecked.
            EXPECT_EQ(read_u16(T + GameTaskRecord::flags) & 0x7, c.flags);
            const auto A = created_args();
            ASSERT_EQ(A.size(), SpawnArgs::size);
            EXPECT_EQ(word_of(A, SpawnArgs::frame), firing);
            EXPECT_EQ(word_of(A, SpawnArgs::speed), bits(12.5f));
            EXPECT_EQ(word_of(A, SpawnArgs::type_code), static_cast<std::uint32_t>(c.code));
            EXPECT_EQ(half_of(A, SpawnArgs::owner), owner);
            EXPECT_EQ(half_of(A, SpawnArgs::light), 1u);
            // For code 0 this expects 727 with the player as owner and 27 with the other task; for
            // code 6 both owners get row 1, so 127.
            EXPECT_EQ(half_of(A, SpawnArgs::power), value(players ? c.player_row : c.other_row, 2));
            const float given[3] = {2, 4, 8};
            for (std::uint32_t i = 0; i < 3; ++i) {
                // Kinds 0 and 2 work out alike here, and differ once the vector is left out. The
                // given components are powers of two, so the products are exact and can be
                // compared for equality.
                const float want = c.scale_kind == 1 ? c.scale : given[i] * c.scale;
                EXPECT_EQ(std::bit_cast<float>(word_of(A, 4 * i)), want) << i;
            }

        }
    }
}

TEST_F(Spawner, WithoutAVectorShotsTakeTheDefaultAndCodesSixAndFourteenCountOnes) {
    struct Case {
        std::int32_t code;
        float scale;
    };
    // Codes 0, 12 and 25 get the default as it stands, while 6 and 14 multiply their own factor by
    // 1, 1, 1. Code 25 lies past the codes of the table test.
    for (const Case& c : {Case{0, Values::shot_default_scale}, Case{12, Values::shot_default_scale}, Case{25, Values::shot_default_scale},
                          Case{6, Values::code6_scale}, Case{14, Values::code14_scale}}) {
        SCOPED_TRACE(c.code);
        stand_ins.clear();
        (void)spawn(c.code, player, 0);
        const auto A = created_args();
        ASSERT_EQ(A.size(), SpawnArgs::size);
        for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(std::bit_cast<float>(word_of(A, 4 * i)), c.scale) << i;
    }
}

TEST_F(Spawner, APowerAtOrAboveTheThresholdIsReducedBeforeTruncation) {
    // Row 7, column 2 holds 727.
    struct Case {
        float multiplier;
        std::uint32_t want;
    };
    // 727 * 2.5 = 1817.5 truncates to 1817, and 82.5 gives 59977. 100 gives 72700 and comes out as
    // 12700, which is 60000 less; a plain 16-bit wrap would give 7164. 82.6 gives about 60050.2,
    // hence 50.
    for (const Case& c : {Case{2.5f, 1817}, Case{82.5f, 59977}, Case{100.0f, 12700}, Case{82.6f, 50}, Case{0.0f, 0}}) {
        SCOPED_TRACE(c.multiplier);
        stand_ins.clear();
        (void)spawn(3, player, vector, c.multiplier);
        EXPECT_EQ(half_of(created_args(), SpawnArgs::power), c.want);
    }
}

TEST_F(Spawner, ThePlayersShotsAreCountedOutsideCutscenesOnly) {
    const std::uint32_t other = create(20);
    write_u32(player_shot_count, 5);
    // An arbitrary figure that must still be there at the end, showing that counting a shot leaves
    // this neighbouring statistic alone.
    write_u32(mission_statistics_record + MissionStatistics::elapsed_whole, 0x12345);
    (void)spawn(0, player, vector);
    EXPECT_EQ(read_u32(player_shot_count), 6u);
    (void)spawn(0, other, vector);
    EXPECT_EQ(read_u32(player_shot_count), 6u);
    // Set last, because the two spawns above need the flag clear and nothing in this test clears
    // it again.
    write_u8(game_cutscene_active, 1);
    (void)spawn(0, player, vector);
    EXPECT_EQ(read_u32(player_shot_count), 6u);
    EXPECT_EQ(read_u32(mission_statistics_record + MissionStatistics::elapsed_whole), 0x12345u) << "the elapsed time is no counter";
}

TEST_F(Spawner, TheOverlayRoutineIsCalledForItsCodesOutsideCutscenesOnly) {
    const std::set<std::int32_t> called{2, 3, 4, 5, 6, 9, 11};
    for (bool cutscene : {false, true}) {
        write_u8(game_cutscene_active, cutscene ? 1 : 0);
        for (std::int32_t code = -1; code <= 20; ++code) {
            SCOPED_TRACE(std::to_string(code) + (cutscene ? " cutscene" : ""));
            stand_ins.clear();
            (void)spawn(code, player, vector);
            EXPECT_EQ(count("notice"), !cutscene && called.count(code) ? 1u : 0u);
        }
    }
}

TEST_F(Spawner, TheObjectListsAre32FreshEmptyHeads) {
    // Filling the slots with one junk value exposes a slot the routine skips: two skipped slots
    // would hold equal handles and shrink the set below.
    for (std::uint32_t i = 0; i < ObjectListHeads::count; ++i) write_u16(ObjectListHeads::at(i), 0x1234);
    const std::uint32_t before = free_head();
    set_args({});
    call(func_80053E30);
    std::set<std::uint32_t> heads;
    for (std::uint32_t i = 0; i < ObjectListHeads::count; ++i) {
        const std::uint32_t h = read_u16(ObjectListHeads::at(i));
        ASSERT_NE(h, none) << i;
        EXPECT_EQ(record_of(h), 0u) << i;
        EXPECT_EQ(next_of(h), none) << i;
        heads.insert(h);
    }
    EXPECT_EQ(heads.size(), ObjectListHeads::count);
    // A moved free head shows that the list heads were taken from the free tasks.
    EXPECT_NE(free_head(), before);
}

TEST_F(Spawner, AScaleVectorOutsideRdramStopsWithTheRoutinesName) {
    // One shot code and the two codes with their own factor, all of which read the caller's
    // vector. 0x80900000 is 9 MB into the segment, past the 8 MB that RDRAM can have.
    for (std::int32_t code : {0, 6, 14}) {
        // A death test matches its pattern against stderr alone, so the child first sends its
        // stdout there.
        EXPECT_DEATH(
            {
                vantor::testing::send_stdout_to_stderr();
                spawn(code, player, 0x80900000u);
            },
            "func_80055C10")
            << code;
    }
}

}  // namespace
