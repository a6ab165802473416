// The set-up's model files loaded from a fixture cartridge on the game
// thread, every loader the real one: which files it asks for with the
// entry raised or not, with id 8 shown or not, and with a variant whose
// string names a file or is empty (the last element then left out).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "assets/tests/assets_fixture.h"
#include "carousel/carousel.h"
#include "carousel/carousel_support.h"
#include "carousel/tests/carousel_picture_file.h"
#include "records/carousel.h"
#include "records/game_progress.h"
#include "records/ground_sprites.h"
#include "records/textures.h"

namespace {

using namespace translated::records;
using S = CarouselScene;
using T = CarouselTables;
using K = CarouselData;
namespace R = carousel_rule;

constexpr std::uint32_t variant = 1, variant_name = 0x80531000u, buffer = 0x80532000u;

struct FileCase {
    const char* name;
    bool raised, id8_shown;
    const char* variant_string;
    std::vector<std::string> files;  // asked for, in order
    std::uint32_t in_use;
};

class ModelFiles : public assets_test::AssetTest, public ::testing::WithParamInterface<FileCase> {
protected:
    static inline const std::vector<std::string> all = {"m/a0", "m/a1", "m/a2", "m/up", "m/flat", "m/b0",
                                                        "m/b1", "m/b2", "m/id8", "m/c",  "m/q_q",  "m/end"};
    std::vector<system_test::FixtureFile> files() override {
        std::vector<carousel_test::PictureChunk> chunks;
        for (std::uint32_t n = 0; n < R::picture_count; ++n)
            chunks.push_back({carousel_test::Bytes(16 * 8 / 2, static_cast<std::uint8_t>(n)), 16, 8, 0x0004, "p" + std::to_string(n)});
        std::vector<system_test::FixtureFile> out{{"menu/carousel.pic", carousel_test::picture_file(chunks)}};
        for (const std::string& f : all) {
            out.push_back({f + ".txf", assets_test::fixture_file("empty.txf")});
            out.push_back({f + ".mdf", assets_test::fixture_file("small.mdf")});
        }
        return out;
    }

    void SetUp() override {
        AssetTest::SetUp();
        const FileCase& c = GetParam();
        write_cstring(K::picture_file, "menu/carousel.pic");
        write_cstring(K::texture_file, "m/none");
        for (std::uint32_t i = 0; i < 3; ++i) {
            write_cstring(K::model_files_a[i], all[i]);
            write_cstring(K::model_files_b[i], all[5 + i]);
        }
        write_cstring(K::model_file_raised, "m/up");
        write_cstring(K::model_file_plain, "m/flat");
        write_cstring(K::model_file_id8, "m/id8");
        write_cstring(K::model_file_c, "m/c");
        write_cstring(K::variant_model_format, "m/%s_%s");
        write_cstring(K::model_file_last, "m/end");
        write_cstring(K::animated_texture_name, "wave");
        write_cstring(K::animated_frames_name, "wave.frm");
        write_cstring(variant_name, c.variant_string);
        write_u32(T::variant_string(variant), variant_name);
        write_u32(GameProgress::address + GameProgress::second_flags, c.raised ? code_raised_entry : 0);
        write_u8(S::show_id8, c.id8_shown ? 1 : 0);
        write_u16(S::element_count, S::all_elements);
    }
};

TEST_P(ModelFiles, AsksForTheFilesOfTheProgressAndTheVariantInOrder) {
    const FileCase& c = GetParam();
    std::vector<std::string> asked;
    run([&] {
        start();
        translated::testing::CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        translated::carousel::load_models(rdram, &ctx, variant, mips::addr(buffer));
        recorder.trace(false);
        for (const auto& call : recorder.named({"func_8004DCEC"})) asked.push_back(call.text_a0);
    });
    EXPECT_EQ(asked, c.files);
    EXPECT_EQ(read_u16(S::element_count), c.in_use);
    for (std::uint32_t n = 0; n < R::picture_count; ++n) EXPECT_NE(read_u16(GroundSpriteData::texture_table + 2 * n), TextureSlot::none) << n;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModelFiles,
    ::testing::Values(
        FileCase{"PlainWithIdEightAndAVariantFile", false, true, "xq",
                 {"m/a0", "m/a1", "m/a2", "m/flat", "m/b0", "m/b1", "m/b2", "m/id8", "m/c", "m/q_q", "m/end"}, 48},
        FileCase{"RaisedWithoutIdEight", true, false, "xq",
                 {"m/a0", "m/a1", "m/a2", "m/up", "m/b0", "m/b1", "m/b2", "m/c", "m/q_q", "m/end"}, 48},
        FileCase{"AnEmptyVariantStringLeavesTheLastElementOut", false, false, "",
                 {"m/a0", "m/a1", "m/a2", "m/flat", "m/b0", "m/b1", "m/b2", "m/c", "m/end"}, 47}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
