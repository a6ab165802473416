#include <gtest/gtest.h>

#include "sections/code_sections.h"
#include "vantor/os_routines.h"
#include "vantor/sections.h"

namespace {

TEST(OsBindings, ReplacementsAreFoundAtTheAddressesTheyReplace) {
    translated::register_game_code_sections();
    vantor::reset_section_tables();
    vantor::load_sections(0x1000, 0x80000400, 0x100000);
    EXPECT_EQ(vantor::get_function(0x8002C500), osVirtualToPhysical_vantor);
    EXPECT_EQ(vantor::get_function(0x80027500), osPfsAllocateFile_vantor);
    EXPECT_EQ(vantor::get_function(0x8002BAE0), osStartThread_vantor);
    for (const vantor::OsRoutineBinding& b : vantor::os_routine_bindings()) {
        EXPECT_EQ(vantor::get_function(b.address), b.function) << std::hex << b.address;
    }
    vantor::SectionFunctionRecord record{};
    ASSERT_TRUE(vantor::find_section_function(0, 0x8002C500 - 0x80000400, &record));
    EXPECT_EQ(record.size, 0u) << "a replacement has no MIPS code of its own";
}

}  // namespace
