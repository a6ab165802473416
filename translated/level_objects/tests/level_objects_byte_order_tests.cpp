// The mission's colour bytes stored at every alignment against the same
// copy made by a program built for the console's processor and run under
// qemu: both buffer words must read the same in both byte orders' views.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "aesk_testing/mips_reference.h"
#include "aesk_testing/program_folder.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "level_objects/level_objects.h"
#include "level_objects/tests/mips/colour_reference_cases.h"
#include "records/game_progress.h"
#include "records/level_objects.h"

namespace {

using namespace translated::records;

class ColourByteOrder : public aesk_testing::MipsReferenceTest<vantor::testing::RdramTest> {
protected:
    ColourByteOrder() : MipsReferenceTest(QEMU_MIPS, COLOUR_REFERENCE_ELF, "the colour") {}
};

TEST_F(ColourByteOrder, EveryAlignmentMatchesTheConsolesCopy) {
    constexpr std::uint32_t out = 0x80600000u;
    write_u8(game_mission_index, 11);
    write_u32(MissionDescriptor::at(11) + MissionDescriptor::colour, COLOUR_WORD);
    for (std::uint32_t offset = 0; offset < 4; ++offset) {
        SCOPED_TRACE(offset);
        write_u32(out, CANARY_WORD);
        write_u32(out + 4, CANARY_WORD);
        set_args({out + offset});
        call(func_8006004C);
        EXPECT_EQ(read_u32(out), ref("first" + std::to_string(offset)));
        EXPECT_EQ(read_u32(out + 4), ref("second" + std::to_string(offset)));
    }
}

}  // namespace
