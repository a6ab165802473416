/*
 * Checks the section table in two ways: as the game registers it, and as built with fixture
 * routines added. The tests on the game's own table walk its records for order, bounds, duplicates
 * and gaps. The fixture tests build separate SectionTable objects, so the shared table is left as
 * it was.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "sections/code_sections.h"

namespace {

TEST(CodeSections, SectionsAreTheGamesFour) {
    auto sections = translated::game_code_sections();
    ASSERT_EQ(sections.size(), 4u);
    // Comparing with the first overlay is enough, since the three overlays have the same load
    // address.
    EXPECT_EQ(sections[0].vram + sections[0].size, sections[1].vram)
        << "the main segment ends where the overlays' shared area begins";
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(sections[i].index, i);
        EXPECT_EQ(sections[i].relocs, nullptr);
        EXPECT_EQ(sections[i].reloc_count, 0u);
    }
}

TEST(CodeSections, FunctionsAreSortedInsideTheirSectionAndDoNotOverlap) {
    for (const auto& s : translated::game_code_sections()) {
        std::uint64_t end_of_previous = 0;
        for (std::size_t i = 0; i < s.function_count; ++i) {
            const auto& f = s.functions[i];
            EXPECT_NE(f.function, nullptr);
            // MIPS instructions are four bytes wide, so a routine can start only on a multiple of
            // four.
            EXPECT_EQ(f.offset % 4, 0u) << std::hex << s.vram + f.offset;
            // A size of 0 leaves the end at the routine's own offset, so native replacements pass
            // here.
            EXPECT_GE(f.offset, end_of_previous) << std::hex << "overlap at " << s.vram + f.offset;
            EXPECT_LE(static_cast<std::uint64_t>(f.offset) + f.size, s.size) << std::hex << s.vram + f.offset;
            end_of_previous = static_cast<std::uint64_t>(f.offset) + f.size;
        }
    }
}

TEST(CodeSections, EveryNativeFunctionIsListedOnce) {
    std::set<GeneratedFunction*> seen;
    for (const auto& s : translated::game_code_sections()) {
        for (std::size_t i = 0; i < s.function_count; ++i) {
            // insert reports false when the pointer is already in the set, whichever section it
            // came from.
            EXPECT_TRUE(seen.insert(s.functions[i].function).second)
                << std::hex << "listed twice at 0x" << s.vram + s.functions[i].offset;
        }
    }
}

// These bodies are not run; the tests need only three distinct pointers to put in the entries.
void fixture_a(std::uint8_t*, RegisterContext*) {}
void fixture_b(std::uint8_t*, RegisterContext*) {}
void fixture_c(std::uint8_t*, RegisterContext*) {}

// A fixture overlay's routines, listed out of order and with sizes that the
// table must not use, among the overlay's own: each spans to the next
// routine of the overlay, the last to its end.
TEST(CodeSections, OverlayRoutinesSpanToTheNextRoutineOfTheirOverlay) {
    using namespace translated;
    // Neither 4, 0x99999 nor 0 may show up as a span by way of these entries.
    const FunctionEntry extra[] = {
        {fixture_c, section_overlay2, 0x800A0000u, 4},
        {fixture_a, section_overlay2, 0x80096C00u, 0x99999},
        {fixture_b, section_overlay2, 0x8009F858u, 0},
    };
    SectionTable table(extra);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> spans;
    for (const auto& f : table.functions(section_overlay2)) spans.emplace_back(f.offset, f.size);
    const std::uint32_t size = section_infos[section_overlay2].size;
    std::vector<std::uint32_t> starts;
    for (const FunctionEntry& f : extra) starts.push_back(f.vram - records::overlay_area);
    // A table without extras supplies the overlay's own routines, so the expectation keeps up as
    // more of them are written.
    const SectionTable own;
    for (const auto& f : own.functions(section_overlay2)) starts.push_back(f.offset);
    std::sort(starts.begin(), starts.end());
    std::vector<std::pair<std::uint32_t, std::uint32_t>> expected;
    for (std::size_t i = 0; i < starts.size(); ++i)
        expected.emplace_back(starts[i], (i + 1 < starts.size() ? starts[i + 1] : size) - starts[i]);
    EXPECT_EQ(spans, expected);
    for (const std::uint32_t a : {0x80096C00u, 0x8009F858u, 0x800A0000u}) {
        EXPECT_NE(std::find_if(spans.begin(), spans.end(), [&](const auto& p) { return p.first == a - records::overlay_area; }),
                  spans.end());
    }
    EXPECT_EQ(first_bad_span(table.functions(section_overlay2)), -1);
    EXPECT_TRUE(table.functions(section_overlay1).empty() || first_bad_span(table.functions(section_overlay1)) == -1);
}

// The sort may put either of the pair first, but the first one spans 0 bytes both ways, so the
// answer is index 0.
TEST(CodeSections, TwoRoutinesAtOneAddressFailTheSpanCheck) {
    using namespace translated;
    const FunctionEntry extra[] = {
        // Below every front-end routine written so far, so that the pair is first.
        {fixture_a, section_overlay1, 0x8009A000u, 0},
        {fixture_b, section_overlay1, 0x8009A000u, 0},
        {fixture_c, section_overlay1, 0x8009B000u, 0},
    };
    SectionTable table(extra);
    EXPECT_EQ(first_bad_span(table.functions(section_overlay1)), 0);
    // The first span ends at 0x20, past the second start at 0x10. Cut to 0x10 it ends exactly
    // there, which is allowed.
    std::vector<vantor::SectionFunctionRecord> written = {{fixture_a, 0, 0x20}, {fixture_b, 0x10, 0x20}};
    EXPECT_EQ(first_bad_span(written), 0) << "a span that runs into the next routine";
    written[0].size = 0x10;
    EXPECT_EQ(first_bad_span(written), -1);
}

TEST(CodeSections, EveryOverlaysSpansLeaveNoGapsOrOverlaps) {
    for (const auto& s : translated::game_code_sections()) {
        // The main segment holds native replacements of size 0, which first_bad_span would report
        // as empty spans.
        if (s.index == translated::section_main) continue;
        EXPECT_EQ(translated::first_bad_span({s.functions, s.function_count}), -1) << "section " << s.index;
    }
}

}  // namespace
