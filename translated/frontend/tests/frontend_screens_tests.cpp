// The mission list over stand-ins for the entry screen, the saved-event test, the display record fill against the image
// Python's struct packs, and the entry's refusal of a state with no screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/tests/frontend_display_images.h"
#include "frontend/tests/frontend_fixture.h"
#include "records/addresses.h"
#include "records/boot_config.h"
#include "records/save_data.h"

namespace {

using namespace frontend_test;
using translated::section_main;
using translated::section_overlay1;
using translated::testing::StandInRegisters;

class WidgetScreens : public FrontendTest {
protected:
    void add_list(std::vector<std::uint32_t> frames) {
        stand_ins.add_in_place_of_landed({"build", mission_list_build_entry, section_overlay1, 0, {}, {}, {}, {}}, entry_screen_stood_in);
        add_frame({"frame", mission_list_frame_entry, section_overlay1, 0, {}, std::move(frames), {}, {}}, entry_screen_stood_in);
        stand_ins.add_in_place_of_landed({"down", mission_list_teardown_entry, section_overlay1, 0, {}, {}, {}, {}}, entry_screen_stood_in);
        bind();
    }
    const translated::testing::StandInCall& first() const { return stand_ins.log().front(); }
};

TEST_F(WidgetScreens, TheMissionListOffersMissionsUpToTheLastReachedOrExtended) {
    struct Case {
        std::uint32_t count, unlocks, codes, selection, last;
    };
    const Case cases[] = {
        {3, 0, 0, 1, 3},
        {3, 0, 0, 9, 3},  // the cursor is the smaller of the two
        {20, 0, 0, 17, 15},
        {16, 0, 0, 0, 15},
        {2, 0, code_full_list, 0, 15},
        {2, unlock_list_16, 0, 0, 16},
        {2, 0, code_list_16, 0, 16},
        {2, unlock_list_17, 0, 0, 17},
        {2, 0, code_list_17, 0, 17},
        {2, unlock_list_16 | unlock_list_18, 0, 18, 18},
        {2, 0, code_list_18 | code_list_16, 0, 18},
        {2, unlock_list_16, code_list_17, 0, 17},  // later rules win
    };
    add_list({7});
    for (const Case& c : cases) {
        stand_ins.clear();
        write_u8(reached, static_cast<std::uint8_t>(c.count));
        write_u32(unlock_word, c.unlocks);
        write_u32(code_word, c.codes);
        write_u8(selection, static_cast<std::uint8_t>(c.selection));
        run(ovl1_func_800BCB20, {GameProgress::address, 0});
        ASSERT_FALSE(stand_ins.log().empty());
        const auto& build = first();
        const std::uint32_t cursor = c.selection < c.last ? c.selection : c.last;
        EXPECT_EQ(build.a[1], 1u << cursor) << "count " << c.count;
        EXPECT_EQ(build.a[2], (1u << (c.last + 1)) - 1) << "count " << c.count << std::hex << " " << c.unlocks << " " << c.codes;
        EXPECT_EQ(build.a[3], cursor);
    }
}

TEST_F(WidgetScreens, AChosenMissionIsTheSelectionAndClearsTheListResult) {
    add_list({widget_running, 0x10C});
    write_u8(reached, 19);
    write_u8(list_result, 3);
    EXPECT_EQ(run(ovl1_func_800BCB20, {GameProgress::address, 0}), 1u);
    EXPECT_EQ(names(), (std::vector<std::string>{"build", "frame", "frame", "down"}));
    EXPECT_EQ(read_u8(selection), 0x0Cu);
    EXPECT_EQ(read_u8(list_result), 0u);
}

TEST_F(WidgetScreens, ACancelledListKeepsTheSelection) {
    add_list({widget_cancelled});
    write_u8(selection, 3);
    write_u8(list_result, 3);
    EXPECT_EQ(run(ovl1_func_800BCB20, {GameProgress::address, 0}), 0u);
    EXPECT_EQ(read_u8(selection), 3u);
    EXPECT_EQ(read_u8(list_result), 3u);
}

TEST_F(FrontendTest, TheExtrasEventChoosesFiveOrFour) {
    // One-time flag 38 of the save image: bit 6 of its fifth flag byte.
    constexpr std::uint32_t flag_byte = SaveRecord::address + SaveRecord::one_time_flags + 4;
    write_u8(flag_byte, 0x40);
    EXPECT_EQ(run(ovl1_func_800BD5DC, {}), 5u);
    write_u8(flag_byte, 0xBF);
    EXPECT_EQ(run(ovl1_func_800BD5DC, {}), 4u);
}

using WidgetScreensDeathTest = WidgetScreens;

// A widget screen that keeps running stops at the cap, not in a hang.
TEST_F(WidgetScreensDeathTest, AScreenThatNeverEndsStopsAtTheFrameCap) {
    EXPECT_EXIT(
        {
            frame_cap = 3;
            add_list({widget_running});
            run(ovl1_func_800BCB20, {GameProgress::address, 0});
        },
        ::testing::ExitedWithCode(1), "frame cap.*0x0*3");
}

TEST_F(WidgetScreens, TheFramesUpToTheCapAreAllowed) {
    frame_cap = 3;
    add_list({widget_running, widget_running, 0x101});
    EXPECT_EQ(run(ovl1_func_800BCB20, {GameProgress::address, 0}), 1u);
    EXPECT_EQ(frames(), 3u);
}

class DisplayFill : public FrontendTest {};

TEST_F(DisplayFill, TheRecordMatchesTheImageWithAndWithoutExpandedMemory) {
    constexpr std::uint32_t state = 7;
    const std::uint32_t e = FrontendDisplayEntry::at(state);
    write_u16(e + FrontendDisplayEntry::width, 0x0140);
    write_u16(e + FrontendDisplayEntry::height, 0x00F0);
    write_u16(e + FrontendDisplayEntry::top_margin, 0x0011);
    write_u16(e + FrontendDisplayEntry::bottom_margin, 0x0022);
    write_u8(e + FrontendDisplayEntry::audio_channels, 0x33);
    write_u8(e + FrontendDisplayEntry::audio_arg2, 0x44);
    write_u8(e + FrontendDisplayEntry::audio_arg3, 0x55);
    write_u16(e + FrontendDisplayEntry::audio_settings, 0x8123);
    write_u16(e + FrontendDisplayEntry::audio_arg4, 0x0166);
    write_u16(e + FrontendDisplayEntry::size_d_kib, 0x0177);
    write_u16(e + FrontendDisplayEntry::size_c_kib, 0x0188);
    write_u16(e + FrontendDisplayEntry::size_e_kib, 0x0199);
    write_u16(e + FrontendDisplayEntry::flags, 0x81AA);
    write_u8(e + FrontendDisplayEntry::frame_interval, 0x02);
    // The bytes the fill does not read are not copied.
    for (std::uint32_t b : {0x0Bu, 0x19u}) write_u8(e + b, 0xEE);
    const std::uint8_t* images[2] = {display_image_0, display_image_1};
    for (std::uint8_t flag : {0, 1}) {
        for (std::uint32_t i = 0; i < frontend_display_size; ++i) write_u8(BootConfig::address + i, static_cast<std::uint8_t>(i ^ 0xA5));
        write_u8(expanded_memory_flag, flag);
        translated::frontend::fill_display_record(rdram, state);
        const std::vector<std::uint8_t> want(images[flag], images[flag] + frontend_display_size);
        const std::vector<std::uint8_t> got = read_bytes(BootConfig::address, frontend_display_size);
        for (std::uint32_t i = 0; i < frontend_display_size; ++i) {
            EXPECT_EQ(got[i], want[i]) << "byte +0x" << std::hex << i << ", expanded memory " << int{flag};
        }
    }
}

using MainEntryDeathTest = FrontendTest;

TEST_F(MainEntryDeathTest, AStateAboveTwelveStopsBeforeAnySetUp) {
    for (std::uint32_t state : {13u, 200u, 255u}) {
        EXPECT_EXIT(
            {
                vantor::testing::send_stdout_to_stderr();
                set_args({GameProgress::address, state, 0});
                call(ovl1_frontend_main_guess);
            },
            ::testing::ExitedWithCode(1), "ovl1_frontend_main_guess.*state above 12.*0x0*" + [&] {
                char b[16];
                std::snprintf(b, sizeof b, "%X", state);
                return std::string(b);
            }());
    }
    EXPECT_EQ(read_u8(game_frontend_active), 0u);
}

}  // namespace
