// The group's routines answer at their addresses through the function
// lookup (the two handlers among them, as the spawners and creators reach
// them), and the colour template file loads whole into a heap block whose
// address the template word holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/code_binder.h"
#include "aesk_testing/translated/system_archive_writer.h"
#include "aesk_testing/translated/system_cart_support.h"
#include "lit_objects/lit_objects.h"
#include "records/game_progress.h"
#include "records/lit_objects.h"
#include "system/system_files.h"

namespace {

using namespace translated::records;

// Two kinds of check share this group: one asks the bound lookup for routines by address, the
// other runs the template loader on a small built image. For the loader, build writes an archive
// with one sixteen-byte file, and start brings up the slots, the file system, the main job and the
// mission file. Each loader test does its guest work inside run, copies the table word to a host
// variable there, and judges it after run returns. The file name and the table word in RDRAM are
// all that passes between test and loader.
TEST(LitObjectsFunctions, EveryRoutineAnswersAtItsAddressWithinItsSpan) {
    translated::testing::CodeBinder binder;
    binder.install();
    for (const std::uint32_t handler : {0x8006FA48u, 0x8007076Cu}) {
        ASSERT_TRUE(vantor::function_bound(handler)) << std::hex << handler;
    }
    EXPECT_EQ(vantor::get_function(0x8006FA48u), &func_8006FA48);
    EXPECT_EQ(vantor::get_function(0x8007076Cu), &func_8007076C);
    std::vector<translated::FunctionEntry> sorted(translated::lit_objects_functions().begin(),
                                                  translated::lit_objects_functions().end());
    EXPECT_EQ(sorted.size(), 6u);
    for (const auto& f : sorted) {
        EXPECT_EQ(vantor::get_function(f.vram), f.function) << std::hex << f.vram;
        EXPECT_EQ(f.section, translated::section_main);
    }
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.vram < b.vram; });
    // Once sorted by address, comparing neighbours is enough to find an overlap. A routine may end
    // exactly where the next begins, hence less-or-equal.
    for (std::size_t i = 1; i < sorted.size(); ++i) EXPECT_LE(sorted[i - 1].vram + sorted[i - 1].size, sorted[i].vram);
}

using Bytes = std::vector<std::uint8_t>;

class LightTemplates : public system_test::CartTest {
protected:
    static constexpr std::uint32_t text = 0x80530000u;
    const Bytes templates = {10, 20, 30, 0, 15, 27, 21, 0, 200, 100, 50, 0, 0, 0, 0, 0};

    void build(romfixture::ImageBuilder& image) override {
        system_test::ArchiveWriter(image).write({{"mission", {{"objs/lights.bin", templates}}}});
    }
    void start() {
        set_up_slots();
        ASSERT_EQ(start_file_system(), 1u);
        write_u32(main_job_id, create_job(8, 512, 10, 0x80100F00u));
        write_cstring(text, "mission");
        write_u32(game_mission_file, call_v0(func_80004F24, {text}));
    }
};

TEST_F(LightTemplates, TheFileLoadsWholeIntoTheTemplateWord) {
    std::uint32_t table = 0;
    run([&] {
        start();
        write_cstring(LightTemplate::file_name, "objs/lights.bin");
        // A marker that is neither zero nor a plausible result, so a loader that never writes the
        // word cannot pass.
        write_u32(LightTemplate::table, 0xDEADBEEFu);
        call_v0(func_80070DBC, {});
        table = read_u32(LightTemplate::table);
    });
    ASSERT_NE(table, 0u);
    ASSERT_NE(table, 0xDEADBEEFu);
    EXPECT_EQ(read_bytes(table, templates.size()), templates);
}

TEST_F(LightTemplates, AMissingFileLeavesNoTable) {
    // Starts at 1 so the final zero must come from the word read inside run.
    std::uint32_t table = 1;
    run([&] {
        start();
        write_cstring(LightTemplate::file_name, "objs/none.bin");
        call_v0(func_80070DBC, {});
        table = read_u32(LightTemplate::table);
    });
    EXPECT_EQ(table, 0u);
}

}  // namespace
