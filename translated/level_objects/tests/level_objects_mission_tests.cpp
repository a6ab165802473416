/*
 * Runs the mission routines against planted memory and checks what they return or write. The
 * fixture fills twenty mission descriptors with values built from the mission's number, so reading
 * the wrong descriptor or field gives a recognisably wrong answer. A mission test picks the
 * current mission and the memory, resolution and cutscene flags with state(), then calls a routine
 * through run() and compares v0, f0 or the bytes written. Where a routine writes memory, canary
 * words and a snapshot catch stray bytes. The last tests turn to the player's record, which
 * answers to index 0 alone.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <string>
#include <vector>

#include "aesk_testing/translated/write_set.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "level_objects/level_objects.h"
#include "records/boot_config.h"
#include "records/game_progress.h"
#include "records/level_objects.h"
#include "records/object_state_record.h"

namespace {

using namespace translated::records;
using translated::testing::RdramSnapshot;
using D = MissionDescriptor;
using B = BootConfig;

class Mission : public vantor::testing::RdramTest {
protected:
    void SetUp() override {
        RdramTest::SetUp();
        // Each mission's descriptor holds values of its own.
        for (std::uint32_t m = 0; m < 20; ++m) {
            const std::uint32_t d = D::at(m);
            write_u32(d + D::features, 0);
            write_u16(d + D::first_area_kib, static_cast<std::uint16_t>(100 + m));
            write_u16(d + D::third_area_kib, static_cast<std::uint16_t>(300 + m));
            write_u16(d + D::second_area_kib, static_cast<std::uint16_t>(200 + m));
            write_u32(d + D::render_word, 0x1000 + m);
            write_u32(d + D::sector_flags, 0x2000 + m);
            write_u32(d + D::rim_flags, 0x3000 + m);
            // Steps of 1/1024 are exact in a float, so the accessors' results can be compared bit
            // for bit; mission 9 holds 1.0087890625 here.
            write_float(d + D::base_height, 1.0f + static_cast<float>(m) / 1024);
            write_float(d + D::parallax, 2.0f + static_cast<float>(m) / 1024);
            write_u32(d + D::colour, 0xC0FFEE00u + m);
            write_u32(d + D::level_colour, 0x10203000u + m);
            // Negative and stored in 16 bits, so a read that does not extend the sign shows:
            // mission 9 holds -109, 0xFF93 in memory, which has to come back as 0xFFFFFF93.
            write_u16(d + D::rise, static_cast<std::uint16_t>(-100 - static_cast<int>(m)));
        }
    }
    void state(std::uint32_t mission, bool hires, bool extra, bool cutscene = false) {
        write_u8(game_mission_index, static_cast<std::uint8_t>(mission));
        // Bit 0x100 is set in both cases, so a routine that tests the whole flags word for zero
        // would take low resolution for high.
        write_u32(GameProgress::address + GameProgress::flags, hires ? progress_hires | 0x100 : 0x100);
        write_u8(expanded_memory_flag, extra ? 1 : 0);
        write_u8(game_cutscene_active, cutscene ? 1 : 0);
    }
    std::uint32_t run(GeneratedFunction* fn, std::initializer_list<std::uint32_t> args = {}) {
        set_args(args);
        call(fn);
        return v0();
    }
};

TEST_F(Mission, TheRenderWordsDifferOnlyForMissionSevenInHighResolution) {
    for (std::uint32_t m : {5u, 6u, 7u, 13u, 14u}) {
        for (bool hires : {false, true}) {
            SCOPED_TRACE("mission " + std::to_string(m) + (hires ? " high" : " low"));
            state(m, hires, false);
            const std::uint32_t word = 0x1000 + m;
            // In high resolution the first routine gives 0 for missions 6, 7 and 13, the second
            // for 6 and 13, so mission 7 is where they part. Missions 5 and 14 keep their words,
            // 0x1005 and 0x100E, at either resolution.
            EXPECT_EQ(run(func_8005FE70), hires && (m == 6 || m == 7 || m == 13) ? 0 : word);
            EXPECT_EQ(run(func_8005FED8), hires && (m == 6 || m == 13) ? 0 : word);
        }
    }
}

TEST_F(Mission, TheDescriptorAccessorsReadTheCurrentMission) {
    state(9, false, false);
    EXPECT_EQ(run(func_8005FF38), 0x2009u);
    EXPECT_EQ(run(func_8005FF64), 0x3009u);
    run(func_8005FF90);
    EXPECT_EQ(mips::fpr_w(&ctx, 0), std::bit_cast<std::uint32_t>(1.0f + 9.0f / 1024));
    run(func_8005FFBC);
    EXPECT_EQ(mips::fpr_w(&ctx, 0), std::bit_cast<std::uint32_t>(2.0f + 9.0f / 1024));
    EXPECT_EQ(run(func_80060084), static_cast<std::uint32_t>(-109)) << "sign-extended";
    constexpr std::uint32_t out = 0x80600000u;
    write_u32(out, 0xA5A5A5A5u);
    RdramSnapshot before(rdram);
    run(func_8005FFE8, {out + 1});
    // Three bytes go to an odd address. Mission 9's level colour is 0x10203009, so 10 20 30 land
    // at out + 1, the 09 is not copied, and the canary byte before them survives.
    EXPECT_EQ(read_bytes(out, 4), (std::vector<std::uint8_t>{0xA5, 0x10, 0x20, 0x30}));
    EXPECT_EQ(before.changed_outside(rdram, {{out + 1, 3}}), std::vector<std::uint32_t>{});
}

TEST_F(Mission, TheColourLandsAtAnyAlignmentInTheDescriptorsOrder) {
    state(4, false, false);
    constexpr std::uint32_t out = 0x80600000u;
    for (std::uint32_t offset = 0; offset < 4; ++offset) {
        SCOPED_TRACE(offset);
        write_u32(out, 0xA5A5A5A5u);
        // Two canary words are needed because at offset 3 the four bytes run over into the second
        // one, covering bytes 3 to 6.
        write_u32(out + 4, 0xA5A5A5A5u);
        RdramSnapshot before(rdram);
        run(func_8006004C, {out + offset});
        EXPECT_EQ(read_bytes(out + offset, 4), (std::vector<std::uint8_t>{0xC0, 0xFF, 0xEE, 0x04}));
        EXPECT_EQ(before.changed_outside(rdram, {{out + offset, 4}}), std::vector<std::uint32_t>{});
    }
}

TEST_F(Mission, BudgetsByMissionAndExtraMemory) {
    // Both tables are indexed by mission and must stay the same length, as the loop takes its
    // bound from the first. Mission 7, for example, expects 625 and 500.
    const std::uint32_t first[] = {500, 500, 500, 400, 500, 600, 500, 625, 500, 500, 500, 500, 500, 500, 600, 500, 500, 500, 500};
    const std::uint32_t second[] = {300, 300, 300, 300, 400, 300, 300, 500, 300, 400, 300, 300, 300, 400, 600, 300, 300, 1000, 300};
    for (std::uint32_t m = 0; m < std::size(first); ++m) {
        SCOPED_TRACE(m);
        state(m, false, false);
        EXPECT_EQ(run(func_800600B0), first[m]);
        EXPECT_EQ(run(func_80060114), second[m]);
        // With the extra memory the mission no longer matters: the two budgets are 2048 and 2000
        // throughout.
        state(m, false, true);
        EXPECT_EQ(run(func_800600B0), 2048u);
        EXPECT_EQ(run(func_80060114), 2000u);
    }
}

TEST_F(Mission, FeaturesAsTheExtraMemoryAndACutsceneOverrideThem) {
    // What each feature reads: the masked bit, else forced.
    constexpr int masked = -1;
    // Indexed by flag number. Flag 2 is where the two tables differ: extra memory forces it to 1,
    // while a cutscene alone leaves it to the descriptor.
    const int extra[] = {0, 1, 1, 0, 0, 1, 0, 0, 0, 0};
    const int cutscene[] = {0, 1, masked, 0, 0, 1, 0, 0, 0, 0};
    for (std::uint32_t features : {0x00u, 0xFFu, 0x24u}) {
        write_u32(D::at(3) + D::features, features);
        for (std::uint32_t n = 0; n <= 9; ++n) {
            SCOPED_TRACE("features " + std::to_string(features) + " flag " + std::to_string(n));
            // The routine returns the bit in its place, not 0 or 1: features 0x24 give 0x20 for
            // flag 5, where a forced flag gives 1. Flags 8 and 9 expect 0 whatever the descriptor
            // holds.
            const std::uint32_t bit = n < 8 ? features & (1u << n) : 0;
            state(3, false, false);
            EXPECT_EQ(run(func_8005FC00, {n}), bit);
            // Extra memory and a cutscene are on together here, which shows that the extra memory
            // wins: flag 2 reads 1 even with features 0.
            state(3, false, true, true);
            EXPECT_EQ(run(func_8005FC00, {n}), static_cast<std::uint32_t>(extra[n]));
            state(3, false, false, true);
            EXPECT_EQ(run(func_8005FC00, {n}), cutscene[n] == masked ? bit : static_cast<std::uint32_t>(cutscene[n]));
        }
    }
}

TEST_F(Mission, DisplaySettingsFromTheDescriptor) {
    struct Case {
        std::uint32_t mission;
        bool hires, extra, full_third;
    };
    const Case cases[] = {
        {3, false, false, true}, {6, false, false, false}, {9, true, false, true}, {12, true, false, false},
        {4, false, false, true}, {4, false, false, false}, {4, true, false, false}, {4, false, true, false},
        {3, true, true, true},   {12, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mission " + std::to_string(c.mission) + (c.hires ? " high" : "") + (c.extra ? " extra" : "") +
                     (c.full_third ? " full" : ""));
        state(c.mission, c.hires, c.extra);
        write_u32(D::at(c.mission) + D::features, c.full_third ? 1u << D::full_third_area : 0);
        // The whole record starts as canaries, so a field the routine leaves alone can be told
        // from one it sets to 0.
        for (std::uint32_t o = 0; o < B::size; o += 4) write_u32(B::address + o, 0xA5A5A5A5u);
        RdramSnapshot before(rdram);
        run(func_8005FA80);
        const std::uint32_t m = c.mission;
        EXPECT_EQ(read_u16(B::address + B::width), c.hires ? 400 : 320);
        EXPECT_EQ(read_u16(B::address + B::height), c.hires ? 448 : 224);
        EXPECT_EQ(read_u32(B::address + B::flags), c.hires ? 64u : 0u);
        // The depth is written just for high resolution or extra memory; otherwise the canary
        // halfword must still be there.
        EXPECT_EQ(read_u16(B::address + B::bits_per_pixel), c.hires || c.extra ? 16 : 0xA5A5);
        std::vector<translated::testing::AddressRange> written = {
            {B::address + B::width, 4}, {B::address + B::flags, 4}, {B::address + B::size_c, 4},
            {B::address + B::size_e, 4}, {B::address + B::size_d, 4}, {B::address + B::audio_arg5, 4},
            {0x807F0000u, 0xF000}};  // the stack below the test's
        if (c.hires || c.extra) written.push_back({B::address + B::bits_per_pixel, 2});
        if (c.extra) {
            // Extra memory adds 0x4B000 bytes to the mission's own first area: mission 3 gives 103
            // KiB, 105472 bytes, plus 307200, so 412672. The other sizes become fixed and ignore
            // the descriptor, the full third area feature included.
            EXPECT_EQ(read_u32(B::address + B::size_c), ((100 + m) << 10) + 0x4B000);
            EXPECT_EQ(read_u32(B::address + B::size_e), 0x40000u);
            EXPECT_EQ(read_u32(B::address + B::size_d), 0x100000u);
            EXPECT_EQ(read_u32(B::address + B::audio_arg5), 0x40000u);
            EXPECT_EQ(read_u16(B::address + B::graphics_half_a), 2000);
            EXPECT_EQ(read_u16(B::address + B::graphics_half_b), 2000);
            written.push_back({B::address + B::graphics_half_a, 4});
        } else {
            EXPECT_EQ(read_u32(B::address + B::size_c), (100 + m) << 10);
            EXPECT_EQ(read_u32(B::address + B::size_e), (200 + m) << 10);
            // Without the feature bit the third area loses 0xB400 bytes, which is 45 KiB: mission
            // 6 gets 306 - 45 = 261 KiB.
            EXPECT_EQ(read_u32(B::address + B::size_d), ((300 + m) << 10) - (c.full_third ? 0 : 0xB400));
            // The remainder is a short way to tell the missions of this table apart: 3, 6, 9 and
            // 12 get 0x80000 and 4 gets 0.
            EXPECT_EQ(read_u32(B::address + B::audio_arg5), m % 3 == 0 ? 0x80000u : 0u);
            EXPECT_EQ(read_u16(B::address + B::graphics_half_a), 0xA5A5);
        }
        // With no ranges given this lists each changed address, and the loop then drops those
        // inside the ranges collected for this case.
        auto stray = before.changed_outside(rdram, {});
        std::vector<std::uint32_t> outside;
        for (std::uint32_t a : stray) {
            bool ok = false;
            // The lower bound is tested first because the subtraction is unsigned and would wrap
            // for an address below the range.
            for (const auto& r : written) ok = ok || (a >= r.first && a - r.first < r.size);
            if (!ok) outside.push_back(a);
        }
        EXPECT_EQ(outside, std::vector<std::uint32_t>{});
    }
}

TEST_F(Mission, ThePlayersRecord) {
    const std::uint32_t p = ObjectStateRecord::at(0);
    write_u16(p + ObjectStateRecord::own_task, 0x1234);
    write_u32(p + ObjectStateRecord::lookup_value, static_cast<std::uint32_t>(-8));
    write_u16(B::address + B::width, 400);
    write_u16(B::address + B::height, 448);
    // Two routines give the same address, that of the position inside the record. The zone list
    // also comes back as an address, while the task handle and the lookup value come back as
    // contents.
    EXPECT_EQ(run(func_80061320, {0}), p + ObjectStateRecord::position);
    EXPECT_EQ(run(func_80061348, {0}), p + ObjectStateRecord::position);
    EXPECT_EQ(run(func_8006139C, {0}), p + ObjectStateRecord::zone_list);
    EXPECT_EQ(run(func_800613C4, {0}), 0x1234u);
    EXPECT_EQ(run(func_80061370, {0}), static_cast<std::uint32_t>(-8));
    EXPECT_EQ(run(func_8005FE50), 400u);
    EXPECT_EQ(run(func_8005FE60), 448u);
}

struct PlayerAccessor {
    const char* name;
    GeneratedFunction* fn;
    std::uint32_t index;
};
// GoogleTest finds this by argument lookup and prints the routine and index for a failing case
// instead of the struct's raw bytes.
void PrintTo(const PlayerAccessor& c, std::ostream* os) { *os << c.name << " " << c.index; }

class AnotherPlayer : public Mission, public ::testing::WithParamInterface<PlayerAccessor> {};

// The object state table holds the one player's record: any other index,
// a negative one among them, stops naming the routine and the index.
TEST_P(AnotherPlayer, StopsNamingTheRoutine) {
    const PlayerAccessor& c = GetParam();
    // The threadsafe style starts the test binary afresh for the child process, so SetUp runs
    // there again before the statement that must exit.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    char index[16];
    std::snprintf(index, sizeof index, "0x%08X", c.index);
    // Death tests match the pattern against stderr, hence the redirection of stdout inside the
    // child. The brackets are escaped because the pattern is a regular expression, and the exit
    // must be an ordinary one with status 1, not a signal.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            run(c.fn, {c.index});
        },
        ::testing::ExitedWithCode(1), std::string("\\[aesk\\] ") + c.name + ": no player record of index " + index);
}

// Each of the five accessors appears at least once. 0xFFFFFFFF and 0x80000000 are -1 and the
// lowest signed value, which a signed test for "greater than 0" would let through.
INSTANTIATE_TEST_SUITE_P(
    Accessors, AnotherPlayer,
    ::testing::Values(PlayerAccessor{"func_80061320", func_80061320, 1}, PlayerAccessor{"func_80061348", func_80061348, 2},
                      PlayerAccessor{"func_80061370", func_80061370, 0xFFFFFFFFu},
                      PlayerAccessor{"func_8006139C", func_8006139C, 1}, PlayerAccessor{"func_800613C4", func_800613C4, 1},
                      PlayerAccessor{"func_800613C4", func_800613C4, 0x80000000u}));

}  // namespace
