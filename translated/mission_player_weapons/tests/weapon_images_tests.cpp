// The slot's ten images loaded for real, from the game file writer's image
// in a fixture cartridge through the texture loader, each handle kept in
// the slot, and slot 0's images given back by the release.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "mission_player_weapons/mission_player_weapons.h"
#include "records/mission_player_weapons.h"
#include "records/object_state_record.h"
#include "texture_files/tests/texture_files_fixture.h"

namespace {

using namespace translated::records;
using R = WeaponAimRecord;

using Images = texture_files_test::TextureFilesTest;

TEST_F(Images, TheFillKeepsEachLoadedImageAndTheReleaseGivesThemBack) {
    std::vector<std::uint32_t> handles;
    std::uint32_t in_use = 0, after = 0, own = 0;
    run([&] {
        start();
        // Slot 0 is the set-up's own texture, which no release takes.
        own = call_v0(func_8004CCD8, {file("single.tex", R::image_count), 0, 0});
        // A selection: the weapon is ready without the player side's test.
        write_u32(ObjectStateRecord::at(0) + ObjectStateRecord::lookup_value, 1);
        for (std::uint32_t i = 0; i < R::image_count; ++i) write_u32(WeaponSlotData::image_names + 4 * i, file("single.tex", i));
        call_v0(ovl0_func_800ED9E0, {0, R::mode_single, 5, 0});
        for (std::uint32_t i = 0; i < R::image_count; ++i) handles.push_back(read_u16(R::at(0) + R::image(i)));
        in_use = slots_in_use();
        write_u8(R::at(0) + R::sound_playing, 0);
        write_u8(R::at(1) + R::sound_playing, 0);
        call_v0(ovl0_func_800F0000, {});
        after = slots_in_use();
    });
    for (std::uint32_t i = 0; i < R::image_count; ++i) {
        ASSERT_NE(handles[i], 0xFFFFu) << "image " << i;
        EXPECT_EQ(name_of(handles[i]), "single_img") << "image " << i;
    }
    EXPECT_EQ(own, 0u);
    for (std::uint32_t i = 0; i < R::image_count; ++i) EXPECT_EQ(handles[i], i + 1) << "a slot of its own each";
    EXPECT_EQ(in_use, R::image_count + 1);
    EXPECT_EQ(after, 1u) << "every image given back, the set-up's own kept";
    for (std::uint32_t h : handles) EXPECT_EQ(read_u16(slot_table + 4 * h), 0u) << "slot " << h;
}

}  // namespace
