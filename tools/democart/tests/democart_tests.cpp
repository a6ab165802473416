// The demo cartridge as the writer lays it out: the same bytes on every
// run, the header the runtime checks, each shared table's values where the
// boot copy and the overlay loader take them from, the archives where the
// file system reads them, and a clear refusal of a value no copy brings.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/program_folder.h"
#include "aesk_testing/translated/boot_values.h"
#include "aesk_testing/translated/cutscene_values.h"
#include "aesk_testing/translated/level_values.h"
#include "aesk_testing/translated/mission_script_data.h"
#include "aesk_testing/translated/mission_script_values.h"
#include "aesk_testing/translated/sky_values.h"
#include "aesk_testing/translated/drawing_values.h"
#include "aesk_testing/translated/engine_values.h"
#include "aesk_testing/translated/model_values.h"
#include "aesk_testing/translated/view_values.h"
#include "aesk_testing/translated/frontend_values.h"
#include "demo_image.h"
#include "records/boot_config.h"
#include "records/code_segments.h"
#include "records/mission_core.h"
#include "romfixture/romfixture.h"

namespace {

using translated::testing::GameDatum;
using Bytes = std::vector<std::uint8_t>;

democart::DemoFolders folders() { return {AESK_GAME_FILES, AESK_MODEL_FILES, AESK_LEVEL_FILES, AESK_TERRAIN_FILES}; }

Bytes demo_image() {
    std::string problem;
    const democart::DemoContents contents = democart::demo_contents(folders(), problem);
    EXPECT_EQ(problem, "");
    Bytes image = democart::build_demo_image(contents, problem);
    EXPECT_EQ(problem, "");
    return image;
}

const Bytes& image() {
    static const Bytes bytes = demo_image();
    return bytes;
}

std::uint64_t read_be(const Bytes& b, std::size_t at, std::size_t width) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < width; ++i) v = (v << 8) | b.at(at + i);
    return v;
}

// Where a copy of the cartridge takes an address from.
std::size_t main_offset(std::uint32_t address) {
    using translated::records::MainSegment;
    return MainSegment::rom + (address - MainSegment::vram);
}
std::size_t front_end_offset(std::uint32_t address) {
    return translated::records::overlay_images[1].rom + (address - translated::records::overlay_area);
}
std::size_t missions_offset(std::uint32_t address) {
    return translated::records::overlay_images[0].rom + (address - translated::records::overlay_area);
}
std::size_t cutscene_offset(std::uint32_t address) {
    return translated::records::overlay_images[2].rom + (address - translated::records::overlay_area);
}

TEST(DemoCartridge, IsTheSameByteForByteOnEveryBuild) {
    ASSERT_FALSE(image().empty());
    EXPECT_TRUE(demo_image() == image());
    EXPECT_EQ(image().size() % 4, 0u) << "the runtime reads whole words";
}

TEST(DemoCartridge, BeginsWithTheHeaderInCartridgeByteOrder) {
    ASSERT_GE(image().size(), romfixture::minimum_bootable_size);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(image()[i], romfixture::cartridge_magic[i]) << i;
    const std::string name(image().begin() + romfixture::internal_name_offset,
                           image().begin() + romfixture::internal_name_offset + 7);
    EXPECT_EQ(name, "aeskyra");
}

// Every value of a shared table, read back big-endian at the place the boot
// copy brings to its address.
TEST(DemoCartridge, HoldsTheBootTablesWhereTheBootCopyTakesThem) {
    const std::vector<std::vector<GameDatum>> tables = {translated::testing::boot_config_values(),
                                                        translated::testing::file_system_values(),
                                                        translated::testing::boot_file_values()};
    for (const auto& table : tables) {
        for (const GameDatum& d : table) {
            EXPECT_EQ(read_be(image(), main_offset(d.address), d.width), d.value) << d.why;
        }
    }
    // The record the boot reads names the game's main routine.
    EXPECT_EQ(read_be(image(), main_offset(translated::records::BootConfig::address + translated::records::BootConfig::main_routine), 4),
              translated::testing::game_main_routine);
}

// What the frame's drawing reads from the game image: without it a view's
// scissor is empty, a screen sprite has no size and a texture combines to
// nothing, and the screen stays black.
TEST(DemoCartridge, HoldsTheDrawingTablesWhereTheBootCopyTakesThem) {
    namespace values = translated::testing;
    const std::vector<std::vector<GameDatum>> tables = {
        values::engine_constant_values(), values::model_drawing_values(), values::sprite_drawing_values(),
        values::view_game_data(),         values::render_mode_values(),   values::texture_mode_values()};
    for (const auto& table : tables) {
        for (const GameDatum& d : table) {
            EXPECT_EQ(read_be(image(), main_offset(d.address), d.width), d.value) << std::hex << d.address << " " << d.why;
        }
    }
}

// The title's level and sky: the names of their files and models, the
// view settings and the sky's constants, where the boot copy takes them.
TEST(DemoCartridge, HoldsTheTitlesLevelAndSkyTablesWhereTheBootCopyTakesThem) {
    for (const auto& table : {translated::testing::level_sequence_values(), translated::testing::level_file_values(),
                              translated::testing::sky_world_values(), translated::testing::sky_creation_values("skydome")}) {
        for (const GameDatum& d : table) {
            EXPECT_EQ(read_be(image(), main_offset(d.address), d.width), d.value) << std::hex << d.address << " " << d.why;
        }
    }
}

// The cutscene overlay's names and sequence table where the overlay loader
// takes them, and the mode parts its table points to where the boot copy
// takes them.
TEST(DemoCartridge, HoldsTheCutsceneOverlaysNamesWhereItsCopiesTakeThem) {
    using translated::records::CutsceneAddresses;
    const auto parts = static_cast<std::uint32_t>(read_be(image(), cutscene_offset(CutsceneAddresses::mode_name_parts), 4));
    ASSERT_LT(parts, translated::records::overlay_area) << "the mode parts lie in the main segment";
    for (const GameDatum& d : translated::testing::cutscene_overlay_values(parts)) {
        const std::size_t at = d.address >= translated::records::overlay_area ? cutscene_offset(d.address) : main_offset(d.address);
        EXPECT_EQ(read_be(image(), at, d.width), d.value) << std::hex << d.address << " " << d.why;
    }
}

// The routine table's rows of the translated mission scripts and the data
// they read, where the missions overlay's copy takes them.
TEST(DemoCartridge, HoldsTheMissionScriptsRowsAndDataWhereTheOverlayLoaderTakesThem) {
    for (const auto& table : {translated::testing::mission_routine_values(), translated::testing::mission_script_data_values()}) {
        for (const GameDatum& d : table) {
            EXPECT_EQ(read_be(image(), missions_offset(d.address), d.width), d.value) << std::hex << d.address << " " << d.why;
        }
    }
    EXPECT_EQ(read_be(image(), missions_offset(translated::records::MissionRoutineTable::at(1, 0)), 4), 0x800F2C50u)
        << "script 1's set-up in mission 1's row";
}

TEST(DemoCartridge, HoldsTheFrontEndsDataWhereTheOverlayLoaderTakesIt) {
    for (const auto& [address, bytes] : translated::testing::frontend_overlay_data()) {
        const std::size_t at = front_end_offset(address);
        ASSERT_LE(at + bytes.size(), image().size());
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), image().begin() + static_cast<std::ptrdiff_t>(at)))
            << std::hex << address;
    }
}

// The archive table: an entry per archive, its name and its offset from the
// table's base, and at that offset the archive's head.
TEST(DemoCartridge, ListsItsArchivesAtTheArchiveTable) {
    // The table has room for two.
    const std::vector<std::string> names = {translated::testing::boot_archive_name, translated::testing::frontend_archive};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::size_t entry = system_test::table_rom + 32 * i;
        const std::string name(reinterpret_cast<const char*>(&image()[entry]));
        EXPECT_EQ(name, names[i]);
        EXPECT_EQ(read_be(image(), entry + 0x18, 4), 0u) << "mountable";
        const std::size_t head = system_test::table_base_rom + read_be(image(), entry + 0x1C, 4);
        EXPECT_EQ(read_be(image(), head, 4), 16u) << names[i] << ": the directory follows the head";
    }
}

// A value that no copy of the cartridge brings where the game reads it is
// refused with its reason and the copy it missed, and no image is made.
TEST(DemoCartridge, RefusesAValueNoCopyBrings) {
    struct Case {
        democart::Segment segment;
        std::uint32_t address;
        const char* copy;
    };
    const Case cases[] = {
        {democart::Segment::main, 0x80100000u, "main segment"},         // the zero-initialised data
        {democart::Segment::main, 0x800A0000u, "main segment"},         // the overlays' area
        {democart::Segment::front_end, 0x80030000u, "front-end overlay"},  // the main segment
    };
    for (const Case& c : cases) {
        democart::DemoContents contents;
        contents.values.push_back({c.segment, "a stray value", [&](std::uint8_t* rdram) {
                                       translated::testing::plant_values(rdram, {{GameDatum{c.address, 7, 4, "stray"}}});
                                   }});
        std::string problem;
        EXPECT_TRUE(democart::build_demo_image(contents, problem).empty());
        EXPECT_NE(problem.find("a stray value"), std::string::npos) << problem;
        EXPECT_NE(problem.find(c.copy), std::string::npos) << problem;
    }
}

TEST(DemoCartridge, NamesAMissingGameFile) {
    std::string problem;
    const democart::DemoContents contents = democart::demo_contents({"/nonexistent-game-files", AESK_MODEL_FILES, AESK_LEVEL_FILES, AESK_TERRAIN_FILES}, problem);
    EXPECT_TRUE(contents.values.empty());
    EXPECT_NE(problem.find("/nonexistent-game-files/menu.str"), std::string::npos) << problem;
}

TEST(DemoCartridge, NamesAMissingModelFile) {
    std::string problem;
    const democart::DemoContents contents = democart::demo_contents({AESK_GAME_FILES, "/nonexistent-models", AESK_LEVEL_FILES, AESK_TERRAIN_FILES}, problem);
    EXPECT_TRUE(contents.values.empty());
    EXPECT_NE(problem.find("/nonexistent-models/abc.txf"), std::string::npos) << problem;
}

}  // namespace
