/*
 * Checks the table of OS routine replacements against the lookup by address and for consistency in
 * itself. The first test registers the sections, resets the tables and loads the main segment, in
 * that order, before it looks anything up. The second reads only the table and needs nothing
 * loaded.
 */
#include <gtest/gtest.h>

#include <set>

#include "sections/code_sections.h"
#include "sections/os_bindings.h"
#include "vantor/os_routines.h"
#include "halden/sections.h"

namespace {

TEST(OsBindings, ReplacementsAreFoundAtTheAddressesTheyReplace) {
    translated::register_game_code_sections();
    vantor::reset_section_tables();
    vantor::load_sections(0x1000, 0x80000400, 0x100000);
    EXPECT_EQ(vantor::get_function(0x8002C500), osVirtualToPhysical_vantor);
    EXPECT_EQ(vantor::get_function(0x80027500), osPfsAllocateFile_vantor);
    EXPECT_EQ(vantor::get_function(0x8002BAE0), osStartThread_vantor);
    for (const translated::FunctionEntry& b : translated::os_bindings_functions()) {
        EXPECT_EQ(vantor::get_function(b.vram), b.function) << std::hex << b.vram;
    }
    vantor::SectionFunctionRecord record{};
    // This lookup takes a section index and an offset from the section's start, not an address:
    // 0x8002C500 - 0x80000400 = 0x2C100.
    ASSERT_TRUE(vantor::find_section_function(0, 0x8002C500 - 0x80000400, &record));
    EXPECT_EQ(record.size, 0u) << "a replacement has no MIPS code of its own";
}

TEST(OsBindings, AddressesAreDistinctAndInsideTheReplacedRange) {
    EXPECT_EQ(translated::os_bindings_functions().size(), 55u) << "the main segment's replacements";
    std::set<std::uint32_t> addresses;
    std::set<GeneratedFunction*> functions;
    for (const translated::FunctionEntry& b : translated::os_bindings_functions()) {
        // insert reports false in second for a value already present, so a repeated address or
        // function fails at its own entry.
        EXPECT_TRUE(addresses.insert(b.vram).second) << std::hex << b.vram;
        EXPECT_TRUE(functions.insert(b.function).second) << std::hex << b.vram;
        EXPECT_GE(b.vram, 0x80023EF0u);
        EXPECT_LE(b.vram, 0x8002CC30u);
        EXPECT_EQ(b.section, translated::section_main) << std::hex << b.vram;
        EXPECT_EQ(b.size, 0u) << std::hex << b.vram;
    }
}

}  // namespace
