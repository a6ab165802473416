// The sprite tables' set-up through the file system: the picture sets the
// memory mode and the mission's feature 5 ask for, each table holding the
// pictures its set registered (in groups of three for the small flash); the
// colour ramps of mission L from a colour file the test writes; a missing or
// short colour file; and the clean-up's two blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aesk_testing/translated/heap_probe.h"
#include "effect_tasks/effect_tasks.h"
#include "records/effect_tasks.h"
#include "records/game_progress.h"
#include "records/level_objects.h"
#include "texture_files/tests/texture_files_fixture.h"
#include "textures/textures.h"

namespace {

using namespace texture_files_test;
using D = SpriteParticleData;

// Written to both mission_number and game_mission_index. The ramp test relies on it: it picks
// colour 3 of the file, (3, 67, 131), for ramp A and colour 35, (35, 99, 163), for ramp B.
constexpr std::uint32_t mission = 3;

// 64 colours of distinct bytes: colour c is (c, c + 64, c + 128, 0x5A).
Bytes colour_file() {
    Bytes b(0x100);
    // The three channels take the separate ranges 0 to 63, 64 to 127 and 128 to 191, so a swapped
    // channel shows and no cast loses a bit. The fourth byte, 90, is never equal to 255 - 16 * i,
    // so a ramp that copied the file's alpha would not match.
    for (std::uint32_t c = 0; c < 64; ++c) {
        b[4 * c] = static_cast<std::uint8_t>(c);
        b[4 * c + 1] = static_cast<std::uint8_t>(c + 64);
        b[4 * c + 2] = static_cast<std::uint8_t>(c + 128);
        b[4 * c + 3] = 0x5A;
    }
    return b;
}

class SpriteSetUp : public TextureFilesTest {
protected:
    std::vector<system_test::FixtureFile> extra_files() override {
        return {{"tx/b7", game_file("bank7.tex")}, {"tx/b3", game_file("bank3.tex")}, {"tx/col", colour_file()}};
    }
    void SetUp() override {
        TextureFilesTest::SetUp();
        using translated::testing::plant_name;
        // Short names: each has 12 bytes before the next.
        plant_name(rdram, D::flash_set_a, "tx/b7");
        plant_name(rdram, D::flash_set_b, "fl");
        plant_name(rdram, D::flash_expanded_a, "tx/b7");
        plant_name(rdram, D::flash_expanded_b, "fx");
        plant_name(rdram, D::puff_set_a, "tx/b3");
        plant_name(rdram, D::puff_set_b, "pf");
        plant_name(rdram, D::coloured_set_a, "tx/b7");
        plant_name(rdram, D::coloured_set_b, "pc");
        // The fading sprite's set has one picture in the game; this one has
        // three, the two after it landing on the unused word and the
        // coloured table's first entry.
        plant_name(rdram, D::fade_set_a, "tx/b3");
        plant_name(rdram, D::fade_set_b, "fd");
        plant_name(rdram, D::colour_file_name, "tx/col");
        write_u32(mission_number, mission);
        write_u8(game_mission_index, mission);
        for (std::uint32_t i = 0; i < 16; ++i) {
            write_u32(D::ramp_a + 4 * i, 0xEEEEEEEEu);
            write_u32(D::ramp_b + 4 * i, 0xDDDDDDDDu);
        }
        // 0xEEEE marks the entries the set-up does not write. The flash sets register seven
        // pictures, so an eighth entry still holding it shows that the filling stopped in time.
        for (std::uint32_t i = 0; i < 20; ++i) {
            write_u16(D::flash_frames + 2 * i, 0xEEEE);
            write_u16(D::flash_frames_expanded + 2 * i, 0xEEEE);
        }
    }
    // 0x20 is bit 5 alone, and 0xFFFFFFDF is every bit but that one. Code that looked at another
    // bit would therefore go wrong in both settings.
    void set_feature_5(bool on) {
        const std::uint32_t f = MissionDescriptor::at(mission) + MissionDescriptor::features;
        write_u32(f, on ? 0x20u : 0xFFFFFFDFu);
    }
    // Looks a picture up by name and returns the index left in v0, which is 0xFFFF for a name such
    // as fl1 in the grouped mode, where it is not loaded. The test calls it inside run(), after
    // the set-up has registered the names.
    std::uint32_t picture(const std::string& n) { return call_v0(func_8001CDA4, {name(3, n)}); }
    std::vector<std::uint32_t> pictures(const std::string& prefix, std::initializer_list<int> numbers) {
        std::vector<std::uint32_t> out;
        for (int k : numbers) out.push_back(picture(prefix + std::to_string(k)));
        return out;
    }
};

struct ModeCase {
    const char* name;
    // Copied as it is into expanded_memory_flag; any value but 0 also makes the test expect the
    // second flash table to be filled.
    std::uint8_t expanded;
    bool feature;
    bool grouped;  // the small flash: groups of three
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class SpriteSets : public SpriteSetUp, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(SpriteSets, EachMemoryModeAndFeatureAsksForItsPictureSets) {
    const ModeCase& c = GetParam();
    std::vector<std::uint32_t> flash, expanded, puff, coloured, want_flash, want_expanded, want_puff, want_coloured;
    std::uint32_t fade = 0, want_fade = 0, missing = 0;
    run([&] {
        start();
        write_u8(expanded_memory_flag, c.expanded);
        set_feature_5(c.feature);
        call_v0(func_80058988, {});
        flash = u16s(D::flash_frames, 8);
        expanded = u16s(D::flash_frames_expanded, 8);
        puff = u16s(D::puff_frames, 3);
        coloured = u16s(D::puff_frames_coloured, 7);
        fade = read_u16(D::fade_frame);
        // In the grouped mode entry i holds picture i - i % 3, the first of its group: entries 3,
        // 4 and 5 all hold fl3, and entry 6 begins a third group with one member.
        want_flash = c.grouped ? pictures("fl", {0, 0, 0, 3, 3, 3, 6}) : pictures("fl", {0, 1, 2, 3, 4, 5, 6});
        want_expanded = pictures("fx", {0, 1, 2, 3, 4, 5, 6});
        want_puff = pictures("pf", {0, 1, 2});
        want_coloured = pictures("pc", {0, 1, 2, 3, 4, 5, 6});
        want_fade = picture("fd0");
        missing = picture("fl1");
    });
    want_flash.push_back(0xEEEE);  // seven pictures: the eighth entry stays
    EXPECT_EQ(flash, want_flash);
    if (c.expanded != 0) {
        want_expanded.push_back(0xEEEE);
        EXPECT_EQ(expanded, want_expanded);
    } else {
        EXPECT_EQ(expanded, std::vector<std::uint32_t>(8, 0xEEEE)) << "no second table";
    }
    if (c.grouped) { EXPECT_EQ(missing, 0xFFFFu) << "the group's others are not loaded"; }
    EXPECT_EQ(puff, want_puff);
    // Entry 0 is left out because the fading set's third picture lands on it, as SetUp arranges,
    // so its value is not the coloured set's alone to decide.
    EXPECT_EQ(std::vector<std::uint32_t>(coloured.begin() + 1, coloured.end()),
              std::vector<std::uint32_t>(want_coloured.begin() + 1, want_coloured.end()));
    EXPECT_EQ(fade, want_fade);
}

INSTANTIATE_TEST_SUITE_P(Modes, SpriteSets,
                         ::testing::Values(ModeCase{"expanded", 1, false, false}, ModeCase{"feature_5", 0, true, false},
                                           ModeCase{"small", 0, false, true}),
                         [](const ::testing::TestParamInfo<ModeCase>& i) { return std::string(i.param.name); });

TEST_F(SpriteSetUp, TheRampsAreMissionLsColoursFadingBySixteen) {
    translated::testing::HeapUse before, after;
    run([&] {
        start();
        // Counted after start(), so the blocks taken before the set-up are on both sides and only
        // a block that the set-up kept would show.
        before = translated::testing::heap_use(rdram);
        call_v0(func_80058988, {});
        after = translated::testing::heap_use(rdram);
    });
    EXPECT_EQ(after.blocks, before.blocks) << "the colour file goes back";
    for (std::uint32_t i = 0; i < 16; ++i) {
        // Alpha runs from 255 at i = 0 to 15 at i = 15, so it never drops below 0 and the cast
        // keeps it whole; the three colour bytes stay the same in all sixteen entries.
        const std::uint32_t alpha = 255 - 16 * i;
        EXPECT_EQ(read_bytes(D::ramp_a + 4 * i, 4), (Bytes{3, 67, 131, static_cast<std::uint8_t>(alpha)})) << i;
        // Ramp B from the file's second half: colour 32 + L.
        EXPECT_EQ(read_bytes(D::ramp_b + 4 * i, 4), (Bytes{35, 99, 163, static_cast<std::uint8_t>(alpha)})) << i;
    }
}

// A missing colour file, or a mission whose colours lie past it: the game
// would read at 0 or past the block; the ramps stay, with one line.
struct FileCase {
    const char* name;
    const char* file;
    std::uint32_t mission;
    const char* line;
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class ColourFiles : public SpriteSetUp, public ::testing::WithParamInterface<FileCase> {};

TEST_P(ColourFiles, LeaveTheRampsWithOneLine) {
    const FileCase& c = GetParam();
    translated::testing::plant_name(rdram, D::colour_file_name, c.file);
    write_u32(mission_number, c.mission);
    std::string out;
    run([&] {
        start();
        // Capturing begins after start(), which keeps any start-up output out of the text that is
        // searched for the line.
        testing::internal::CaptureStdout();
        call_v0(func_80058988, {});
        out = testing::internal::GetCapturedStdout();
    });
    EXPECT_NE(out.find(c.line), std::string::npos) << out;
    // For mission 40 the ramp A colour lies at byte 4 * 40 = 160, inside the file, but ramp B's,
    // number 32 + 40 = 72, would start at byte 288 of 256. Ramp A must stay as well, so neither
    // ramp may be written before both colours are known to fit.
    for (std::uint32_t i = 0; i < 16; ++i) {
        EXPECT_EQ(read_u32(D::ramp_a + 4 * i), 0xEEEEEEEEu) << i;
        EXPECT_EQ(read_u32(D::ramp_b + 4 * i), 0xDDDDDDDDu) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ColourFiles,
    ::testing::Values(FileCase{"missing", "tx/none", mission,
                               "[aesk] func_80058988: the colour file is missing; the sprite ramps are left as they are\n"},
                      FileCase{"short", "tx/col", 40,
                               "[aesk] func_80058988: mission 40's colours lie beyond the 256-byte colour file; the sprite "
                               "ramps are left as they are\n"}),
    [](const ::testing::TestParamInfo<FileCase>& i) { return std::string(i.param.name); });

TEST_F(SpriteSetUp, TheCleanUpFreesBothEffectBlocksAndTheLoaderStoresItsPicture) {
    translated::testing::HeapUse made, freed;
    std::uint32_t stored = 0, direct = 0;
    run([&] {
        start();
        write_u32(D::effect_block_a, call_v0(func_800020C0, {0x100, 0}));
        write_u32(D::effect_block_b, call_v0(func_800020C0, {0x200, 0}));
        made = translated::testing::heap_use(rdram);
        call_v0(func_80056404, {});
        freed = translated::testing::heap_use(rdram);
        translated::testing::plant_name(rdram, D::picture_name, "tex/single.tex");
        write_u16(D::picture, 0xEEEE);
        call_v0(func_80056548, {});
        stored = read_u16(D::picture);
        // v0 still holds the loader's return value here, since only a memory read comes between; a
        // further call could replace it. Its low half is compared with the stored 16-bit word.
        direct = v0() & 0xFFFF;
    });
    EXPECT_EQ(freed.blocks + 2, made.blocks);
    EXPECT_EQ(stored, direct);
    EXPECT_NE(stored, 0xEEEEu) << "the loader's picture is stored";
    EXPECT_NE(stored, 0xFFFFu) << "the single picture loaded";
}

}  // namespace
