// The grade table read whole from a fixture cartridge through the real file
// system and heap, then graded from; a file that cannot be read leaves no
// table, one line at the load and grade 0 after it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/system_archive_writer.h"
#include "aesk_testing/translated/system_cart_support.h"
#include "frontend_shared/frontend_shared.h"
#include "frontend_shared/tests/frontend_shared_fixture.h"
#include "records/frontend_shared.h"
#include "records/game_progress.h"
#include "system/system_files.h"

namespace {

using namespace frontend_shared_test;

// Two indexes; index 1's grade 2 has the limit 40 (1200 when grading).
const std::vector<GradeEntry> grade_entries = {
    {100.0f, 1, 10, 1, 1}, {50.0f, 2, 20, 2, 2}, {20.0f, 3, 30, 3, 3},
    {90.0f, 4, 5, 6, 7}, {40.0f, 8, 9, 10, 11}, {10.0f, 12, 13, 14, 15},
};

class GradeTable : public system_test::CartTest {
protected:
    static constexpr std::uint32_t text = 0x80530000u;

    void build(romfixture::ImageBuilder& image) override {
        system_test::ArchiveWriter(image).write({{"front", {{"data/grades.bin", grade_file(grade_entries)}}}});
    }

    // On the game thread: the file system with its loader job, the front
    // end's archive as the current volume, the file's name in the overlay's
    // data and the multiplier.
    void start(const std::string& name) {
        set_up_slots();
        ASSERT_EQ(start_file_system(), 1u);
        write_u32(main_job_id, create_job(8, 512, 10, 0x80100F00u));
        write_cstring(text, "front");
        write_u32(game_mission_file, call_v0(func_80004F24, {text}));
        write_cstring(GradeData::file_name, name);
        write_float(GradeData::grade_multiplier, grade_multiplier);
    }

    std::uint32_t grade(std::uint32_t index, const Stats& s) {
        plant_stats(rdram, s);
        return call_v0(ovl1_func_800AAFE0, {index, mission_statistics_record});
    }
};

TEST_F(GradeTable, IsReadWholeAndGradedFrom) {
    std::uint32_t block = 0, grade_met = 0;
    Bytes held;
    run([&] {
        start("data/grades.bin");
        call_v0(ovl1_func_800AAFB0, {});
        block = read_u32(grade_table_block);
        ASSERT_NE(block, 0u);
        held = read_bytes(block, grade_entries.size() * GradeTableEntry::size);
        grade_met = grade(1, {.elapsed = 1000, .shots = 10, .hits = 1, .destroyed = 8, .script_value = 10, .items = 11});
    });
    EXPECT_EQ(held, grade_file(grade_entries));
    EXPECT_EQ(grade_met, 2u);
}

TEST_F(GradeTable, AFileThatCannotBeReadLeavesNoTableAndGradeZero) {
    std::uint32_t block = 1, grade_met = 1;
    std::string out;
    run([&] {
        start("data/missing.bin");
        write_u32(grade_table_block, 0x12345678u);
        ::testing::internal::CaptureStdout();
        call_v0(ovl1_func_800AAFB0, {});
        block = read_u32(grade_table_block);
        grade_met = grade(0, {});
        out = ::testing::internal::GetCapturedStdout();
    });
    EXPECT_EQ(block, 0u);
    EXPECT_EQ(grade_met, 0u) << "a missing table is no table of zero thresholds";
    EXPECT_EQ(out, "[aesk] ovl1_func_800AAFB0: the grade table could not be loaded; every grade is 0\n");
}

}  // namespace
