#pragma once
// The carousel's fixture cartridge: its picture file, its model files (one
// holds the writer's "abc" asset, models "abc", "cab" and "gap"; the others
// have no textures, which ends their load before their models), the scene
// layout, and the names the set-up reads of the game image.
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/system_archive_writer.h"
#include "assets/tests/assets_fixture.h"
#include "carousel/tests/carousel_picture_file.h"
#include "records/carousel.h"
#include "records/frontend_shared.h"
#include "records/level.h"
#include "text_scene/tests/text_scene_file.h"

namespace carousel_test {

// The model files in load order; "m/cab_cab" is the variant string "xcab"'s.
inline const std::vector<std::string> model_files = {"m/a0", "m/a1", "m/a2", "m/up", "m/flat",    "m/b0",
                                                     "m/b1", "m/b2", "m/id8", "m/c", "m/cab_cab", "m/end"};
inline constexpr std::uint32_t variant_name_at = 0x80531000u;

inline std::vector<system_test::FixtureFile> cartridge_files(const std::vector<text_scene_test::SceneObject>& objects,
                                                             const std::vector<text_scene_test::ScenePath>& paths = {}) {
    using translated::records::carousel_rule::picture_count;
    std::vector<PictureChunk> chunks;
    for (std::uint32_t n = 0; n < picture_count; ++n)
        chunks.push_back({Bytes(16 * 8 / 2, static_cast<std::uint8_t>(n)), 16, 8, 0x0004, "p" + std::to_string(n)});
    std::vector<system_test::FixtureFile> out{{"menu/carousel.pic", picture_file(chunks)},
                                              {"carousel.lvl", text_scene_test::scene_file(objects, paths)}};
    for (const std::string& f : model_files) {
        const bool models = f == "m/c";
        out.push_back({f + ".txf", assets_test::fixture_file(models ? "abc.txf" : "empty.txf")});
        out.push_back({f + ".mdf", assets_test::fixture_file(models ? "abc.mdf" : "small.mdf")});
    }
    return out;
}

// The file names and formats, and the variant's string at variant_name_at.
inline void plant_cartridge_names(std::uint8_t* rdram, std::uint32_t variant, const std::string& variant_string) {
    using namespace translated::records;
    using K = CarouselData;
    using translated::testing::plant_name;
    plant_name(rdram, K::picture_file, "menu/carousel.pic");
    plant_name(rdram, K::texture_file, "m/none");
    for (std::uint32_t i = 0; i < 3; ++i) {
        plant_name(rdram, K::model_files_a[i], model_files[i]);
        plant_name(rdram, K::model_files_b[i], model_files[5 + i]);
    }
    plant_name(rdram, K::model_file_raised, "m/up");
    plant_name(rdram, K::model_file_plain, "m/flat");
    plant_name(rdram, K::model_file_id8, "m/id8");
    plant_name(rdram, K::model_file_c, "m/c");
    plant_name(rdram, K::variant_model_format, "m/%s_%s");
    plant_name(rdram, K::model_file_last, "m/end");
    plant_name(rdram, K::animated_texture_name, "wave");
    plant_name(rdram, K::animated_frames_name, "wave.frm");
    plant_name(rdram, K::layout_name, "carousel");
    plant_name(rdram, LevelData::file_name_format, "%s.lvl");
    mips::sb(rdram, mips::addr(game_frontend_active), 1);
    plant_name(rdram, K::animation_path_format, "%s_p");
    plant_name(rdram, K::variant_placement, "stage");
    plant_name(rdram, variant_name_at, variant_string);
    mips::sw(rdram, mips::addr(CarouselTables::variant_string(variant)), mips::sx32(variant_name_at));
}

// The recorded calls of `name` whose first argument is a0.
inline std::vector<translated::testing::RecordedCall> calls_of(const std::vector<translated::testing::RecordedCall>& calls,
                                                               const std::string& name, std::uint32_t a0) {
    std::vector<translated::testing::RecordedCall> out;
    for (const auto& c : calls)
        if (c.name == name && c.a[0] == a0) out.push_back(c);
    return out;
}

}  // namespace carousel_test
