/*
 * Drives the tables that lead from console addresses to native functions. A table of section
 * records is registered, load_sections places those inside a ROM range at a RAM address, and
 * get_function then answers for their functions until an unload or a reset takes them away. The
 * registered table and the loaded state are process-wide, so TestTable installs them when built
 * and withdraws them when destroyed. Calls that end the process run in a death-test child, which
 * leaves the parent's tables as they were.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "halden/sections.h"
#include "aesk_testing/vantor/rdram_fixture.h"

namespace {

using vantor::CodeSectionRecord;
using vantor::SectionFunctionRecord;

// Distinct native functions to tell entries apart.
template <int N>
void fn(std::uint8_t*, RegisterContext*) {}

// A table shaped like the game's: a main segment followed by three overlays
// sharing one load address. Given out of ROM order on purpose.
const SectionFunctionRecord main_functions[] = {{fn<0>, 0x0, 0xC}, {fn<1>, 0x10, 0x40}, {fn<2>, 0x95000, 0x30}};
// A row gives the native function, its offset from the section start and its size. With this
// overlay at 0x800960E0, fn<10> answers at 0x800960E0 + 0x4D40 = 0x8009AE20.
const SectionFunctionRecord ovl0_functions[] = {{fn<10>, 0x4D40, 0x20}, {fn<11>, 0x5000, 0x100}};
const SectionFunctionRecord ovl1_functions[] = {{fn<20>, 0x4220, 0x20}};
const SectionFunctionRecord ovl2_functions[] = {{fn<30>, 0xC70, 0x20}};

struct TestTable {
    // Not const, because the records are sorted in place. In ROM each section starts where the one
    // before ends, as in 0x1000 + 0x95CE0 = 0x96CE0. The last number of a row is its position in
    // that order, and the lookups by section number count the same way.
    CodeSectionRecord records[4] = {
        {0xFDEC0, 0x800960E0, 0x287A0, ovl1_functions, 1, nullptr, 0, 2},
        {0x1000, 0x80000400, 0x95CE0, main_functions, 3, nullptr, 0, 0},
        {0x126660, 0x800960E0, 0xB840, ovl2_functions, 1, nullptr, 0, 3},
        {0x96CE0, 0x800960E0, 0x671E0, ovl0_functions, 2, nullptr, 0, 1},
    };
    std::uint32_t overlays[1] = {0xFFFFFFFF};

    TestTable() {
        vantor::set_code_sections({records, 4, 4}, {overlays, 1});
        vantor::reset_section_tables();
    }
    // The lookup must not keep records that go with this table.
    ~TestTable() {
        vantor::set_code_sections({nullptr, 0, 0}, {nullptr, 0});
        vantor::reset_section_tables();
    }
    // The registered pointers lead into this very object, and a copy's destructor would withdraw
    // the registration while the first table is still in use.
    TestTable(const TestTable&) = delete;
    TestTable& operator=(const TestTable&) = delete;
};

TEST(Sections, GameStartLoadsTheMainSegmentAndTheFirstOverlay) {
    TestTable table;
    // The range ends at ROM 0x101000. The main segment and overlay 0 end at 0x96CE0 and 0xFDEC0
    // and fit whole; overlay 1 runs from 0xFDEC0 to 0x126660, so it is cut by the end and is not
    // loaded.
    vantor::load_sections(0x1000, 0x80000400, 0x100000);
    EXPECT_EQ(vantor::get_function(0x80000400), fn<0>);
    EXPECT_EQ(vantor::get_function(0x80000410), fn<1>);
    EXPECT_EQ(vantor::get_function(0x80095400), fn<2>);
    EXPECT_EQ(vantor::get_function(0x8009AE20), fn<10>);
    EXPECT_EQ(vantor::loaded_section_count(), 2u);
    EXPECT_EQ(vantor::get_section_load_address(0), 0x80000400u);
    EXPECT_EQ(vantor::get_section_load_address(1), 0x800960E0u);
    EXPECT_EQ(vantor::get_section_load_address(2), 0x800960E0u) << "unloaded sections keep their link address";
    // The table is in ROM order now.
    EXPECT_EQ(table.records[0].rom, 0x1000u);
    EXPECT_EQ(table.records[3].rom, 0x126660u);
}

TEST(Sections, OverlaySwitchReplacesTheSharedRange) {
    TestTable table;
    vantor::load_sections(0x1000, 0x80000400, 0x100000);
    vantor::unload_sections(0x800960E0, 0x671E0);
    EXPECT_EQ(vantor::loaded_section_count(), 1u);
    EXPECT_EQ(vantor::get_section_load_address(1), 0x800960E0u);
    vantor::load_sections(0xFDEC0, 0x800960E0, 0x287A0);
    EXPECT_EQ(vantor::get_function(0x8009A300), fn<20>);
    EXPECT_EQ(vantor::get_function(0x80000400), fn<0>) << "the main segment stays";
    // This was the address of fn<10> in overlay 0. It now falls inside overlay 1, where no
    // function starts, so an entry left over from the unload would show up here.
    EXPECT_EXIT(vantor::get_function(0x8009AE20), testing::ExitedWithCode(1), "Failed to find function at 0x8009AE20");
}

TEST(Sections, UnloadRangeTouchingASectionAtEitherEndLeavesIt) {
    TestTable table;
    vantor::load_sections(0x96CE0, 0x800960E0, 0x671E0);
    // Ranges are half-open. This one ends at 0x800960E0, where the section starts, and the next
    // begins at 0x800FD2C0, just past its last byte. Taking either shared edge for an overlap
    // would count as cutting the section, which is fatal.
    vantor::unload_sections(0x800960E0 - 0x100, 0x100);
    vantor::unload_sections(0x800960E0 + 0x671E0, 0x100);
    EXPECT_EQ(vantor::loaded_section_count(), 1u);
    EXPECT_EQ(vantor::get_function(0x8009AE20), fn<10>);
}

TEST(SectionsDeathTest, CuttingALoadedSectionIsFatal) {
    TestTable table;
    vantor::load_sections(0x96CE0, 0x800960E0, 0x671E0);
    // The range covers the first 0x1000 of 0x671E0 bytes. A section is unloaded whole or not at
    // all, so a partial overlap ends the process.
    EXPECT_EXIT(vantor::unload_sections(0x800960E0, 0x1000), testing::ExitedWithCode(1),
                "^Cannot partially unload section\n  rom: 0x00096CE0 size: 0x000671E0 loaded_addr: 0x800960E0\n"
                "  unloaded_ram: 0x800960E0 unloaded_size : 0x00001000\n$");
}

// The address asked for is offset 4, within the 0xC bytes of fn<0>, and still misses: a lookup
// needs a function's exact start address.
TEST(SectionsDeathTest, MissPrintsTheAddressAndTheHostStack) {
    TestTable table;
    vantor::load_sections(0x1000, 0x80000400, 0x100000);
    // Between two functions of the main segment.
    EXPECT_EXIT(vantor::get_function(0x80000404), testing::ExitedWithCode(1),
                "^Failed to find function at 0x80000404\n  host stack:( exe\\+0x[0-9A-F]+)+\n$");
}

TEST(Sections, LoadingTwiceKeepsOneEntryPerAddress) {
    TestTable table;
    vantor::load_sections(0x96CE0, 0x800960E0, 0x671E0);
    vantor::load_sections(0x96CE0, 0x800960E0, 0x671E0);
    // The loaded list takes the section a second time, while the second load writes the same
    // function addresses over the first.
    EXPECT_EQ(vantor::loaded_section_count(), 2u);
    EXPECT_EQ(vantor::get_function(0x8009AE20), fn<10>);
    vantor::unload_sections(0x800960E0, 0x671E0);
    EXPECT_EQ(vantor::loaded_section_count(), 0u) << "both pairs lie inside the range";
}

TEST(Sections, ResetForgetsEarlierGameStarts) {
    TestTable table;
    vantor::load_sections(0x1000, 0x80000400, 0x100000);
    // Without this the second load would add to the first and the count would reach 4.
    vantor::reset_section_tables();
    EXPECT_EQ(vantor::loaded_section_count(), 0u);
    vantor::load_sections(0x1000, 0x80000400, 0x100000);
    EXPECT_EQ(vantor::loaded_section_count(), 2u);
}

TEST(Sections, LookupsByPositionAndOffset) {
    TestTable table;
    // Overlays 0..2 share 0x800960E0; the map answers with the last in ROM order.
    EXPECT_EQ(vantor::get_section_vram_map().at(0x800960E0), 3);
    // No section has been loaded, so these answers come from the registered table. The first
    // argument picks the section by its link address, which means overlay 2 here; 0x4D40 is a
    // function of overlay 0 and gives null.
    EXPECT_EQ(vantor::get_function_in_section(0x800960E0, 0x800960E0 + 0xC70), fn<30>);
    EXPECT_EQ(vantor::get_function_in_section(0x800960E0, 0x800960E0 + 0x4D40), nullptr);
    EXPECT_EQ(vantor::get_function_in_section(0x80100000, 0x80100000), nullptr);

    SectionFunctionRecord out{};
    EXPECT_TRUE(vantor::find_section_function(0, 0x10, &out));
    EXPECT_EQ(out.function, fn<1>);
    EXPECT_EQ(out.size, 0x40u);
    // Offset 0x14 lies inside fn<1>, which starts at 0x10, but only a start offset matches.
    // Section 4 is one past the last of the four.
    EXPECT_FALSE(vantor::find_section_function(0, 0x14, &out));
    EXPECT_FALSE(vantor::find_section_function(4, 0, &out));
    EXPECT_FALSE(vantor::find_section_function(3, 0xB840, &out)) << "offsets at or past the size miss";
    EXPECT_EQ(vantor::get_section_function(1, 0x5000), fn<11>);
    EXPECT_EQ(vantor::get_section_function(9, 0), nullptr);
    EXPECT_EQ(vantor::get_section_vram(0), 0x80000400u);
    EXPECT_TRUE(vantor::get_section_relocs(0).empty());
    EXPECT_TRUE(vantor::get_section_relocs(17).empty());
}

TEST(Sections, BoundAddressesReplaceEntries) {
    TestTable table;
    vantor::load_sections(0x1000, 0x80000400, 0x100000);
    vantor::bind_function_address(0x80000400, fn<99>);
    EXPECT_EQ(vantor::get_function(0x80000400), fn<99>);
    // No section covers this address, so a binding does not depend on a loaded section.
    vantor::bind_function_address(0x81000000, fn<98>);
    EXPECT_EQ(vantor::get_function(0x81000000), fn<98>);
}

TEST(Sections, PatchRegistryIsEmpty) {
    // No table is registered in this test. Missing addresses come back as 0xFFFFFFFF, functions as
    // null and views as empty.
    SectionFunctionRecord out{};
    EXPECT_TRUE(vantor::get_patch_section_vram_map().empty());
    EXPECT_EQ(vantor::get_patch_section_vram(0), 0xFFFFFFFFu);
    EXPECT_EQ(vantor::get_patch_section_rom(3), 0xFFFFFFFFu);
    EXPECT_EQ(vantor::get_patch_section_function(0, 0), nullptr);
    EXPECT_FALSE(vantor::find_patch_section_function(0, 0, &out));
    EXPECT_TRUE(vantor::get_patch_section_relocs(0).empty());
    EXPECT_TRUE(vantor::patch_bytes_span().empty());
    EXPECT_TRUE(vantor::map_function_pointers().empty());
}

TEST(Sections, BindingsAtAnyAddressAreFoundAsBound) {
    TestTable table;
    // The addresses include one that is not word-aligned and two near the ends of the address
    // space. The null bound at 0x80002000 must come back as null, unlike an address without an
    // entry, which ends the process.
    const struct {
        std::uint32_t address;
        GeneratedFunction* function;
    } cases[] = {{0x80001002u, fn<50>}, {0x00000010u, fn<51>}, {0xFFFFFFFCu, fn<52>}, {0x80002000u, nullptr}};
    for (const auto& c : cases) vantor::bind_function_address(c.address, c.function);
    for (const auto& c : cases) EXPECT_EQ(vantor::get_function(c.address), c.function) << std::hex << c.address;
}

TEST(SectionsDeathTest, ResetForgetsTheFunctionsOfEarlierStarts) {
    TestTable table;
    vantor::load_sections(0x1000, 0x80000400, 0x100000);
    vantor::bind_function_address(0x81000000, fn<98>);
    vantor::reset_section_tables();
    EXPECT_EXIT(vantor::get_function(0x80000400), testing::ExitedWithCode(1), "Failed to find function at 0x80000400");
    EXPECT_EXIT(vantor::get_function(0x81000000), testing::ExitedWithCode(1), "Failed to find function at 0x81000000");
}

// Game threads call through the lookup while the overlay loader swaps the
// shared overlay area and mod code binds new addresses.
TEST(Sections, LookupsStayRightWhileOverlaysSwap) {
    TestTable table;
    vantor::load_sections(0x1000, 0x80000400, 0x100000);
    vantor::bind_function_address(0x80F00000, fn<97>);
    const struct {
        std::uint32_t rom, size;
    } overlays[] = {{0x96CE0, 0x671E0}, {0xFDEC0, 0x287A0}, {0x126660, 0xB840}};
    std::atomic<bool> swapping{true};
    // Callers count mismatches here and the test checks the sum after they have joined.
    std::atomic<int> wrong{0};
    std::vector<std::thread> callers;
    for (int c = 0; c < 3; ++c) {
        callers.emplace_back([&] {
            // The condition is tested after the body, so a caller makes at least one pass even if
            // the loader finishes first.
            do {
                // None of these four addresses lies in the swapped area, so they must answer at
                // every moment. A lookup that missed for an instant would end the whole process,
                // not just raise the count.
                if (vantor::get_function(0x80000400) != fn<0> || vantor::get_function(0x80000410) != fn<1> ||
                    vantor::get_function(0x80095400) != fn<2> || vantor::get_function(0x80F00000) != fn<97>) {
                    wrong.fetch_add(1);
                }
            } while (swapping.load());
        });
    }
    std::thread loader([&] {
        for (std::uint32_t i = 0; i < 3000; ++i) {
            // The size is that of the largest overlay, so the range holds whichever of the three
            // is loaded whole and never cuts one.
            vantor::unload_sections(0x800960E0, 0x671E0);
            vantor::load_sections(overlays[i % 3].rom, 0x800960E0, overlays[i % 3].size);
            // A new address on each pass makes the entries grow while the callers read them.
            vantor::bind_function_address(0x81000000u + 4 * i, fn<96>);
        }
        swapping = false;
    });
    loader.join();
    for (std::thread& t : callers) t.join();
    EXPECT_EQ(wrong.load(), 0);
    // The last pass has i = 2999, and 2999 % 3 = 2 picks the third overlay.
    EXPECT_EQ(vantor::get_function(0x800960E0 + 0xC70), fn<30>) << "the last swap placed overlay 2";
    EXPECT_EQ(vantor::get_function(0x81000000u + 4 * 2999), fn<96>);
    EXPECT_EQ(vantor::loaded_section_count(), 2u);
}

}  // namespace
