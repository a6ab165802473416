// The saved-event test, the display record fill against the image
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

// Number 38 is 4 x 8 + 6, which is why the address ends in + 4 and the test turns on the mask
// 0x40.
TEST_F(FrontendTest, TheExtrasEventChoosesFiveOrFour) {
    // One-time flag 38 of the save image: bit 6 of its fifth flag byte.
    constexpr std::uint32_t flag_byte = SaveRecord::address + SaveRecord::one_time_flags + 4;
    write_u8(flag_byte, 0x40);
    EXPECT_EQ(run(ovl1_func_800BD5DC, {}), 5u);
    // 0xBF is the complement of 0x40: the seven other bits are set and bit 6 is clear. A routine
    // that only asked whether the byte was non-zero would still answer 5 here.
    write_u8(flag_byte, 0xBF);
    EXPECT_EQ(run(ovl1_func_800BD5DC, {}), 4u);
}

// Adds nothing to the fixture; it gives the display test a suite name of its own.
class DisplayFill : public FrontendTest {};

TEST_F(DisplayFill, TheRecordMatchesTheImageWithAndWithoutExpandedMemory) {
    constexpr std::uint32_t state = 7;
    const std::uint32_t e = FrontendDisplayEntry::at(state);
    // The fields get values that differ from one another, so two fields swapped by the fill, or
    // one read from a neighbour's offset, show up as a byte mismatch against the image.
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
        // The record is filled with a pattern before each pass: 0xA5 at offset 0, 0xA4 at offset
        // 1, and so on. A byte the fill leaves alone then shows that pattern, and the second pass
        // cannot match on bytes left by the first.
        for (std::uint32_t i = 0; i < frontend_display_size; ++i) write_u8(BootConfig::address + i, static_cast<std::uint8_t>(i ^ 0xA5));
        // The same value picks the expected image below, so image 0 is the record without expanded
        // memory and image 1 the record with it.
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
    // 13 is the first state past the limit and 255 the largest a byte can hold.
    for (std::uint32_t state : {13u, 200u, 255u}) {
        // The pattern is matched against the error stream alone, so the routine's message has to
        // be moved there from standard output first.
        EXPECT_EXIT(
            {
                vantor::testing::send_stdout_to_stderr();
                set_args({GameProgress::address, state, 0});
                call(ovl1_frontend_main_guess);
            },
            ::testing::ExitedWithCode(1), "ovl1_frontend_main_guess.*state above 12.*0x0*" + [&] {
                // The message is expected to give the state in capital hex digits: 200 must appear
                // as C8. The 0x0* before it in the pattern accepts leading zeros.
                char b[16];
                std::snprintf(b, sizeof b, "%X", state);
                return std::string(b);
            }());
    }
    EXPECT_EQ(read_u8(game_frontend_active), 0u);
}

}  // namespace
