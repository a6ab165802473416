// Placed records, requests, names and destinations come from level files
// and mods: one outside the console's RDRAM stops with one line naming the
// routine, never a host fault.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "aesk_testing/vantor/rdram_fixture.h"
#include "level_objects/level_objects.h"
#include "records/level.h"
#include "records/level_objects.h"

namespace {

using namespace translated::records;

// A record placed here has only its first four bytes inside RDRAM. The kind fits in them, so a
// routine can read it and choose a path, and the fields that path needs lie past the end.
constexpr std::uint32_t last_word = 0x807FFFFCu;  // the console's last RDRAM word
constexpr std::uint32_t past_rdram = 0x80800000u;

// One call that must stop: plant prepares memory and may be empty, a0 is the only argument set,
// and message is a regular expression, which is why its brackets are escaped.
struct BadInput {
    const char* name;
    GeneratedFunction* routine;
    std::function<void(vantor::testing::RdramTest&)> plant;
    std::uint32_t a0;
    const char* message;
};

// GoogleTest prints a parameter through this operator, so a failure shows the case's name instead
// of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const BadInput& b) { return out << b.name; }

class Outside : public vantor::testing::RdramTest, public ::testing::WithParamInterface<BadInput> {
public:
    // Public, so that the plant functions outside the class can reach it.
    void plant_kind(std::uint32_t kind) { write_u16(last_word + LevelRecord::kind, static_cast<std::uint16_t>(kind)); }
    void write_u32_at(std::uint32_t address, std::uint32_t value) { write_u32(address, value); }
};

TEST_P(Outside, StopsNamingTheRoutine) {
    // In this style the child process runs the test again from its start, so the planting below
    // happens in the child as well.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const BadInput& b = GetParam();
    if (b.plant) b.plant(*this);
    // The death test matches only stderr, so the child sends its stdout there first. Exit code 1
    // is part of the check: a host fault would end the child by a signal and fail the case.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            set_args({b.a0});
            call(b.routine);
        },
        ::testing::ExitedWithCode(1), b.message);
}

// The cast down is valid because the running test's fixture derives from Outside.
void kind_at_last_word(vantor::testing::RdramTest& t, std::uint32_t kind) { static_cast<Outside&>(t).plant_kind(kind); }

// The address in a message shows which check stopped the routine. For the outcome block it is
// 0x80800054, which is 0x58 past the record at 0x807FFFFC, so the block was checked and not the
// record's start. For the request naming no record, the request itself lies in RDRAM and the
// planted pointer 0x12345678 is reported. The colour destination 0x807FFFFD leaves three bytes
// before the end, and that is already refused.
INSTANTIATE_TEST_SUITE_P(
    Records, Outside,
    ::testing::Values(
        BadInput{"spawn_record_past_rdram", func_80059DD4, {}, past_rdram,
                 "\\[aesk\\] func_80059DD4: record outside RDRAM at 0x80800000"},
        BadInput{"spawn_record_at_zero", func_80059DD4, {}, 0, "\\[aesk\\] func_80059DD4: record outside RDRAM at 0x00000000"},
        BadInput{"destructible_side_past_rdram", func_80059DD4, [](auto& t) { kind_at_last_word(t, 20); }, last_word,
                 "\\[aesk\\] func_80059DD4: record outside RDRAM at 0x807FFFFC"},
        BadInput{"request_past_rdram", func_8005A0D4, {}, past_rdram, "\\[aesk\\] func_8005A0D4: record outside RDRAM at 0x80800000"},
        BadInput{"request_naming_no_record", func_8005A0D4,
                 [](auto& t) { static_cast<Outside&>(t).write_u32_at(0x80600000u + ObjectSpawnRequest::placement, 0x12345678u); },
                 0x80600000u, "\\[aesk\\] func_8005A0D4: record outside RDRAM at 0x12345678"},
        BadInput{"placement_grid_word_past_rdram", func_8005A1B0, [](auto& t) { kind_at_last_word(t, 31); }, last_word,
                 "\\[aesk\\] func_8005A1B0: record outside RDRAM at 0x807FFFFC"},
        BadInput{"condition_fields_past_rdram", func_8005A248, [](auto& t) { kind_at_last_word(t, 31); }, last_word,
                 "\\[aesk\\] func_8005A248: record outside RDRAM at 0x807FFFFC"},
        BadInput{"generator_fields_past_rdram", func_8005A248, [](auto& t) { kind_at_last_word(t, 25); }, last_word,
                 "\\[aesk\\] func_8005A248: record outside RDRAM at 0x807FFFFC"},
        BadInput{"outcome_block_past_rdram", func_8005A3A0, [](auto& t) { kind_at_last_word(t, 25); }, last_word,
                 "\\[aesk\\] func_8005A3A0: record outside RDRAM at 0x80800054"},
        BadInput{"trigger_past_rdram", func_8005A3A0, [](auto& t) { kind_at_last_word(t, 24); }, last_word,
                 "\\[aesk\\] func_8005A3A0: record outside RDRAM at 0x807FFFFC"},
        BadInput{"file_name_past_rdram", func_800592AC, {}, past_rdram, "\\[aesk\\] func_800592AC: record outside RDRAM at 0x80800000"},
        BadInput{"file_name_at_zero", func_80059200, {}, 0, "\\[aesk\\] func_80059200: record outside RDRAM at 0x00000000"},
        BadInput{"colour_destination_past_rdram", func_8006004C, {}, last_word + 1,
                 "\\[aesk\\] func_8006004C: record outside RDRAM at 0x807FFFFD"},
        BadInput{"level_colour_destination_at_zero", func_8005FFE8, {}, 0,
                 "\\[aesk\\] func_8005FFE8: record outside RDRAM at 0x00000000"},
        BadInput{"player_index", func_80061320, {}, 0xFFFFFFFFu, "\\[aesk\\] func_80061320: no player record of index 0xFFFFFFFF"}),
    [](const ::testing::TestParamInfo<BadInput>& info) { return std::string(info.param.name); });

}  // namespace
