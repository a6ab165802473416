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

class ColourByteOrder : public vantor::testing::RdramTest {
protected:
    void SetUp() override {
#ifndef COLOUR_REFERENCE_ELF
        GTEST_SKIP() << "built without the MIPS cross compiler or qemu";
#else
        RdramTest::SetUp();
        ASSERT_FALSE(results().empty()) << "the colour reference program did not run under qemu";
#endif
    }
    static const std::map<std::string, std::uint32_t>& results() {
#ifdef COLOUR_REFERENCE_ELF
        static const auto r = aesk_testing::mips_program_results(QEMU_MIPS, COLOUR_REFERENCE_ELF);
#else
        static const std::map<std::string, std::uint32_t> r;
#endif
        return r;
    }
    std::uint32_t ref(const std::string& name) const {
        const auto it = results().find(name);
        if (it == results().end()) {
            ADD_FAILURE() << name << " missing from the reference output";
            return 0;
        }
        return it->second;
    }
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
