// The records' offsets against a C description of the page, the block and
// the cache entry built for the console's processor (-mabi=32) and run
// under qemu: the layout the compiler gives is the one the headers name.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "aesk_testing/mips_reference.h"
#include "aesk_testing/program_folder.h"
#include "aesk_testing/translated/mission_bench.h"
#include "records/mission_objects.h"

namespace {

using namespace translated::records;
using B = MissionObjectBlock;
using P = ObjectBlockPage;
using L = TargetLink;
using W = WeaponRecord;

// Each check compares a number from the records header with the same number taken from the
// reference build. An edit to a record's offset that the C description does not share therefore
// fails here, even where no other test reads the field.
class Layout : public aesk_testing::MipsReferenceTest<::testing::Test> {
protected:
    Layout() : MipsReferenceTest(QEMU_MIPS, BLOCK_LAYOUT_ELF, "the object blocks' layout") {}
};

// One expected number and the name it is looked up by. The number is an offset for most rows and a
// whole size for the rows that end in size.
struct Field {
    const char* name;
    std::uint32_t offset;
};

TEST_F(Layout, TheHeadersOffsetsAreTheCompilers) {
    // Fields of a nested record are given as sums, such as target_link plus target_name, so a row
    // fails if either the nested record or the field inside it moves. The indexed rows check the
    // step as well as the start: weapon 0 and weapon 1 must lie as far apart as the reference puts
    // them, and units 0, 1 and 3 test the unit formula beyond its first step.
    const Field fields[] = {
        {"page_size", P::size},
        {"page_free_units", P::free_units},
        {"page_unit_free", P::unit_free},
        {"page_prev_page", P::prev_page},
        {"page_next_page", P::next_page},
        {"page_unit0", P::unit(0)},
        {"page_unit1", P::unit(1)},
        {"page_unit3", P::unit(3)},
        {"block_size", B::size},
        {"block_pool_page", B::pool_page},
        {"block_pool_units", B::pool_units},
        {"block_pool_first_unit", B::pool_first_unit},
        {"block_motion_block", B::motion_block},
        {"block_object_flags", B::object_flags},
        {"block_motion_mode", B::motion_mode},
        {"block_target_link", B::target_link},
        {"block_target_name", B::target_link + L::target_name},
        {"block_target_mode", B::target_link + L::target_mode},
        {"block_fallback_mode", B::target_link + L::fallback_mode},
        {"block_target_list", B::target_link + L::target_list},
        {"block_linked", B::target_link + L::linked},
        {"block_targeting_on", B::target_link + L::targeting_on},
        {"block_weapon0", B::weapon(0)},
        {"block_weapon1", B::weapon(1)},
        {"block_fire_handler0", B::weapon(0) + W::fire_handler},
        {"block_fire_handler1", B::weapon(1) + W::fire_handler},
        {"block_hit_points", B::hit_points},
        {"block_hit_points_max", B::hit_points_max},
        {"block_own_handle", B::own_handle},
        {"block_side", B::side},
        {"block_group_live_counter", B::group_live_counter},
        {"block_group_kill_counter", B::group_kill_counter},
        {"block_remove_request", B::remove_request},
        {"block_score_on_remove", B::score_on_remove},
        {"block_counted_destroyed", B::counted_destroyed},
        {"block_hp_is_local", B::hp_is_local},
        {"block_extension", B::extension},
        {"link_size", L::size},
        {"weapon_size", W::size},
        {"cache_entry_size", DataFileCache::entry_size},
        {"cache_name", DataFileCache::name},
    };
    // The reference is asked for the row's name with a 0 appended, so page_unit1 is looked up as
    // page_unit10. EXPECT rather than ASSERT lets the loop go on, and one run lists every row that
    // differs, by name.
    for (const Field& f : fields) EXPECT_EQ(f.offset, ref(std::string(f.name) + "0")) << f.name;
}

}  // namespace
