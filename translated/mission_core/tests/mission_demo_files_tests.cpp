// A demo recording loaded by its number from a fixture mission archive,
// under the name the image's format makes of the name table's entry,
// through the real file system, heap and formatted output: the recording
// arrives whole, with its first frame reset, and the demo's settings are in.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/demo_recording.h"
#include "aesk_testing/translated/sdk_format_image.h"
#include "aesk_testing/translated/system_archive_writer.h"
#include "aesk_testing/translated/system_cart_support.h"
#include "heap/heap.h"
#include "mission_core/mission_core.h"
#include "records/game_progress.h"
#include "records/mission_core.h"
#include "system/system_files.h"

namespace {

using namespace translated::records;
using D = DemoPlayback;
using Bytes = std::vector<std::uint8_t>;

// Scratch room for three strings, 0x40 bytes apart: the archive's name, then the two recording
// names.
constexpr std::uint32_t text = 0x80530000u;
// One sixteenth is exact in binary, so the test can compare it for equality.
constexpr float first_time = 0.0625f;

class DemoFiles : public system_test::CartTest {
protected:
    // The two recordings differ in length, so loading the wrong one shows in the comparison.
    const Bytes recording = translated::testing::demo_recording();
    const Bytes other = translated::testing::demo_recording(16);

    void build(romfixture::ImageBuilder& image) override {
        // The archive lists flight first while the name table built in start() has it second. A
        // recording number is therefore shown to pick from the table, not from the archive's
        // order.
        system_test::ArchiveWriter(image).write({{"mission", {{"demo/flight.dem", recording}, {"demo/other.dem", other}}}});
    }
    // Has to run inside run(), after the image is built. The file system comes up before the
    // mission archive is looked up by name, and the result goes into game_mission_file for the
    // demo loader to use.
    void start() {
        sdk_test::plant_format_image(rdram);
        set_up_slots();
        ASSERT_EQ(start_file_system(), 1u);
        write_u32(main_job_id, create_job(8, 512, 10, 0x80100F00u));
        write_cstring(text, "mission");
        write_u32(game_mission_file, call_v0(func_80004F24, {text}));
        write_cstring(D::name_format, "demo/%s.dem");
        write_cstring(text + 0x40, "other");
        write_cstring(text + 0x80, "flight");
        write_u32(D::demo_name_table, text + 0x40);
        write_u32(D::demo_name_table + 4, text + 0x80);
        write_float(D::first_frame_time, first_time);
        // Starting from zero makes the flags checked later exactly the bits that loading set.
        write_u32(GameProgress::address + GameProgress::flags, 0);
    }
};

TEST_F(DemoFiles, TheRecordingOfItsNumberLoadsWholeWithTheDemoSettings) {
    run([&] {
        start();
        call_v0(ovl0_func_800B0AB0, {1});
        const std::uint32_t block = read_u32(D::demo_data);
        ASSERT_NE(block, 0u);
        Bytes expected = recording;
        for (std::uint32_t i = 0; i < DemoFrame::size; ++i) expected[i] = 0;
        const Bytes loaded = read_bytes(block, recording.size());
        // The comparison skips the first frame, which loading resets; its time and buttons are
        // checked separately below.
        EXPECT_EQ(Bytes(loaded.begin() + DemoFrame::size, loaded.end()), Bytes(expected.begin() + DemoFrame::size, expected.end()));
        EXPECT_EQ(read_float(block + DemoFrame::frame_time), first_time);
        EXPECT_EQ(read_u32(block + DemoFrame::buttons), 0u) << "the first frame's buttons and sticks";
        EXPECT_EQ(read_u32(GameProgress::address + GameProgress::flags), 0x30u);
        EXPECT_EQ(read_u32(D::demo_frame_index), 0u);
        // Hands the first recording back to the heap before the second load replaces the pointer
        // to it.
        call_v0(func_8000227C, {block});
        // With this byte set, the second load adds bit 0 and the flags go from 0x30 to 0x31.
        // Number 0 then finds the shorter recording.
        write_u8(expanded_memory_flag, 1);
        call_v0(ovl0_func_800B0AB0, {0});
        EXPECT_EQ(read_u32(GameProgress::address + GameProgress::flags), 0x31u) << "the picture variant";
        const std::uint32_t second = read_u32(D::demo_data);
        ASSERT_NE(second, 0u);
        EXPECT_EQ(read_bytes(second + DemoFrame::size, other.size() - DemoFrame::size),
                  Bytes(other.begin() + DemoFrame::size, other.end()));
        call_v0(func_8000227C, {second});
    });
}

}  // namespace
