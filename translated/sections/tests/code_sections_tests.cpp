#include <gtest/gtest.h>

#include <set>

#include "sections/code_sections.h"

namespace {

TEST(CodeSections, SectionsAreTheGamesFour) {
    auto sections = translated::game_code_sections();
    ASSERT_EQ(sections.size(), 4u);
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
            EXPECT_EQ(f.offset % 4, 0u) << std::hex << s.vram + f.offset;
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
            EXPECT_TRUE(seen.insert(s.functions[i].function).second)
                << std::hex << "listed twice at 0x" << s.vram + s.functions[i].offset;
        }
    }
}

}  // namespace
