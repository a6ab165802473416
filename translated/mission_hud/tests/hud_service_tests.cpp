// The HUD's service routines: the creation counts the mission's goals and
// keeps the handle; the restart re-centres the radar as 32 fresh columns;
// the wipe passes its colour at any alignment and its rate through the
// caller's slot; the probe puts the digit in the last component and puts
// it back when the archive has no such file; the proximity count; the
// marker list's 32 entries and their names.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/code_binder.h"
#include "mission_hud/tests/hud_fixture.h"

namespace {

using namespace hud_test;

class Service : public HudTest {};

TEST_F(Service, TheCreationCountsTheGoalsAndKeepsTheHandle) {
    // Only a goal whose first text byte is nonzero counts, so 5, 0, 7, 0 gives the 2 expected
    // below. The 9 under mission 4 would make it 3 if the scan ran past its own mission.
    write_u32(mission_number, 3);
    const std::uint8_t goals[4] = {5, 0, 7, 0};
    for (std::uint32_t g = 0; g < 4; ++g) write_u8(MissionGoals::text(3, g), goals[g]);
    write_u8(MissionGoals::text(4, 0), 9);  // the next mission's are not counted
    ASSERT_NE(create_hud(), 0u);
    EXPECT_EQ(read_u8(GamePlayState::address + GamePlayState::mission_goal_count), 2u);
    EXPECT_EQ(read_u32(record_of(hud) + GameTaskRecord::handler), HG::handler);
    EXPECT_EQ(read_u32(block_at + H::radar), read_u32(RadarRecord::pointer));
}

TEST_F(Service, TheRestartRebuildsTheRadarAroundThePlayersCell) {
    ASSERT_NE(create_hud(), 0u);
    // The restart is called with no arguments, so the HUD has to be reachable through this global
    // handle beforehand.
    write_u16(HG::task_handle, hud);
    const std::uint32_t r = read_u32(block_at + H::radar);
    // Dividing by the scale makes the cell come out as 13 and -4.5. The negative half separates
    // truncation, which gives -4, from rounding down, which would give -5.
    place_player(13.0f / HudValues::recentre_cells, -4.5f / HudValues::recentre_cells);
    // Each field gets a value other than the one the restart should leave, so the checks cannot
    // pass on untouched memory.
    write_u16(r + RadarRecord::restore_count, 9);
    write_u16(r + RadarRecord::target, 2);
    write_float(r + RadarRecord::target_time, 3.0f);
    write_u16(block_at + H::popup_counter, 0x500);
    translated::testing::CallRecorder recorder(rdram, ctx);
    recorder.trace(true);
    call_v0(ovl0_func_800B5878, {});
    EXPECT_EQ(read_u16(block_at + H::popup_counter), 0u) << "message 12 reached the controller";
    EXPECT_EQ(std::int16_t(read_u16(r + RadarRecord::centre_column)), 13);
    EXPECT_EQ(std::int16_t(read_u16(r + RadarRecord::centre_row)), -4) << "truncated toward zero";
    EXPECT_EQ(read_u16(r + RadarRecord::restore_count), 0u);
    EXPECT_EQ(std::int16_t(read_u16(r + RadarRecord::target)), RadarRecord::no_target);
    EXPECT_EQ(read_float(r + RadarRecord::target_time), 0.0f);
    // Exactly one upload is expected: the picture is rebuilt whole and sent once, not column by
    // column.
    const auto uploads = recorder.named({"func_8001CC38"});
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].a[1], r + RadarRecord::description);
    EXPECT_EQ(uploads[0].a[2], r + RadarRecord::source);
    EXPECT_EQ(uploads[0].a[3], 0u);
    EXPECT_EQ(picture(r), radar_test::expected_picture(13, -4));
}

// The wipe's message seen by a controller of the test's.
struct WipeSeen {
    std::uint32_t message = 0, argument = 0;
    float rate = 0.0f;
    std::uint32_t sp = 0;
};
// A controller receives just the memory and the registers, so the test hands it its result object
// through this pointer; null means nothing is recorded.
WipeSeen* wipe_seen = nullptr;
// Stands in as the task's controller. It keeps the wipe message and answers 1 to every message, so
// the ones sent at creation pass without being recorded.
void wipe_controller(std::uint8_t* rdram, RegisterContext* ctx) {
    const std::uint32_t m = mips::lo32(ctx->r[mips::a1]);
    if (m == HG::message_wipe && wipe_seen != nullptr) {
        wipe_seen->message = m;
        wipe_seen->argument = mips::lo32(ctx->r[mips::a2]);
        // The argument is an address, not the rate itself. The float is read here, during the
        // call, because it lies in stack space that may be reused once the call returns.
        wipe_seen->rate = translated::support::load_float(rdram, ctx->r[mips::a2]);
    }
    ctx->r[mips::v0] = 1;
}

TEST_F(Service, TheWipeCopiesAnUnalignedColourAndPassesTheRateInTheCallersSlot) {
    constexpr std::uint32_t vram = 0x807A0200u;
    translated::testing::bind_test_routine(vram, wipe_controller);
    WipeSeen seen;
    wipe_seen = &seen;
    // The task made here runs the controller bound above, and its handle goes where the wipe looks
    // for the HUD, so the message arrives at the test.
    write_u16(HG::task_handle, call_v0(func_800373BC, {vram, 0, 0, 3}));
    keep_heap_use();
    // Offsets 0 to 3 cover every alignment within a word. The bytes change with the offset, for
    // example 32 42 52 62 in hex at offset 1, so a colour left over from the pass before is
    // noticed.
    for (std::uint32_t offset = 0; offset < 4; ++offset) {
        const std::uint32_t colour = scratch_start + 0xC200 + offset;
        for (std::uint32_t b = 0; b < 4; ++b) write_u8(colour + b, std::uint8_t(0x31 + 0x10 * b + offset));
        seen = {};
        // Taken before the call because the expected address depends on it: the calling convention
        // reserves four bytes per register argument at the caller's stack pointer, which puts the
        // second one at sp + 4.
        const std::uint32_t sp = std::uint32_t(ctx.r[mips::sp]);
        set_args({colour});
        set_float_arg(1, 2.5f + float(offset));
        call_game(ovl0_func_800B58A8);
        for (std::uint32_t b = 0; b < 4; ++b) EXPECT_EQ(read_u8(HG::flash_colour + b), 0x31 + 0x10 * b + offset) << offset;
        EXPECT_EQ(seen.message, HG::message_wipe);
        EXPECT_EQ(seen.rate, 2.5f + float(offset));
        EXPECT_EQ(seen.argument, sp + 4) << "the slot of a1 in the caller's frame";
    }
    // The result object is local to this test, so the pointer must not outlive it.
    wipe_seen = nullptr;
}

class Probe : public HudTest {
protected:
    // Runs the routine on a buffer holding the given text and returns what the buffer holds
    // afterwards; asked receives the path the archive lookup was given. A source of 0 leaves the
    // buffer's own text as the name, otherwise the text at that address replaces it.
    std::string probe(const std::string& buffer, std::uint32_t source, std::uint32_t digit, std::string* asked) {
        const std::uint32_t at = scratch_start + 0xC300;
        write_cstring(at, buffer);
        translated::testing::CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        set_args({at, source, digit});
        call_game(ovl0_func_800B5984);
        EXPECT_EQ(v0(), 0u) << "no archive holds the file";
        const auto asks = recorder.named({"func_800057B0"});
        // One lookup per call: a failed search is not repeated with the plain name.
        EXPECT_EQ(asks.size(), 1u);
        if (!asks.empty()) {
            *asked = asks[0].text_a1;
            EXPECT_EQ(asks[0].a[0], 0xFFFFFFFFu) << "the mission's archive slot";
        }
        return read_cstring(at);
    }
};

TEST_F(Probe, TheDigitGoesInTheLastComponentAndComesOutWhenNotFound) {
    std::string asked;
    EXPECT_EQ(probe("name", 0, 1, &asked), "name");
    EXPECT_EQ(asked, "1ame") << "no '/': the first character";
    // The last '/' is at index 3, so the digit replaces the 'c' at index 4 during the lookup, and
    // the 'c' is back in the returned text.
    EXPECT_EQ(probe("a/b/cd", 0, 7, &asked), "a/b/cd");
    EXPECT_EQ(asked, "a/b/7d");
    const std::uint32_t source = scratch_start + 0xC400;
    write_cstring(source, "hud/x/pic");
    // The old text is 12 characters and the source 9, so a copy without its terminator would leave
    // z's at the end of the result.
    EXPECT_EQ(probe("zzzzzzzzzzzz", source, 2, &asked), "hud/x/pic");
    EXPECT_EQ(asked, "hud/x/2ic") << "the source copied first";
}

TEST_F(Service, TheProximityCountOfAListIsItsBlipEntrysCount) {
    // The list numbers are out of order and differ from their indexes, so a count looked up by
    // list number instead of by entry position would not match.
    const std::uint8_t lists[] = {20, 7, 9};
    for (std::uint32_t j = 0; j < 3; ++j) {
        write_u8(RadarBlipTable::at(j) + RadarBlipTable::list, lists[j]);
        write_u16(RadarCounts::at(j), std::uint16_t(100 + j));
    }
    write_u8(RadarBlipTable::at(3), RadarBlipTable::end);
    // The count beside the end mark is nonzero, so a search that ran onto the end entry would
    // return 555 instead of 0.
    write_u16(RadarCounts::at(3), 555);
    // List 8 is in no entry and gives 0. 0x107 finds list 7 because just the low byte of the
    // argument is compared, hence 101.
    for (const auto& [list, count] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{
             {20, 100}, {7, 101}, {9, 102}, {8, 0}, {255, 0}, {0x107, 101}}) {
        EXPECT_EQ(call_v0(ovl0_func_800B7B74, {list}), count) << list;
    }
    // Entries 1 and 2 are still filled in, but the end mark in entry 0 must stop the search before
    // them.
    write_u8(RadarBlipTable::at(0), RadarBlipTable::end);
    EXPECT_EQ(call_v0(ovl0_func_800B7B74, {20}), 0u) << "an empty table";
}

TEST_F(Service, ThirtyTwoMarkersAreListedAndNamesStartingWithADashNameNone) {
    // A stale count, so that the zero below shows the reset at work.
    write_u16(ListedRecords::count, 7);
    call_v0(ovl0_func_800B7BE4, {});
    EXPECT_EQ(read_u16(ListedRecords::count), 0u);
    constexpr std::uint32_t size = 0x60;
    // Two more than the list holds, to reach the case where it is full.
    for (std::uint32_t i = 0; i < 34; ++i) {
        const std::uint32_t m = markers + size * i;
        for (std::uint32_t b = 0; b < size; b += 4) write_u32(m + b, 0);
        write_u16(m, LevelObjectRecord::kind_listed);
        // Names that name no entry; the resolution of the others is the
        // zone registration's test, over a level.
        if (i % 3 == 1 || i >= 32) {
            // The name word is an offset from the marker's own start, so 0x50 points at the text
            // written inside the same 0x60-byte record.
            write_u32(m + ListedRecords::name_word, 0x50);
            write_cstring(m + 0x50, i % 2 == 0 ? "-x" : "-");
        }
        call_v0(ovl0_func_800B7BF0, {m});
    }
    EXPECT_EQ(read_u16(ListedRecords::count), ListedRecords::capacity);
    for (std::uint32_t i = 0; i < 32; ++i) {
        // The list stores the markers' addresses in the order they were registered.
        EXPECT_EQ(read_u32(ListedRecords::records + 4 * i), markers + size * i) << i;
        EXPECT_EQ(read_u32(markers + size * i + ListedRecords::name_word), 0u) << i;
    }
    // A marker refused by the full list must not have its name resolved either, so its offset
    // stays in place.
    for (std::uint32_t i = 32; i < 34; ++i)
        EXPECT_EQ(read_u32(markers + size * i + ListedRecords::name_word), 0x50u) << "the " << i + 1 << "th is left as it was";
}

}  // namespace
