/*
 * Checks the address scanner, the duplicate finder and the overlay declaration separately, on
 * literals alone, so no source tree is read. Scanner cases are rows of a table: each source text
 * goes through find_definitions, and the result is flattened to one string for comparison with the
 * row's expected text. The duplicate tests build their sites by hand, so a scanner fault cannot
 * change their outcome. Overlay numbers are likewise set directly in those sites, while the
 * parsing of the declaring line has its own test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "addresscheck/address_definitions.h"

namespace {

using addresscheck::Definition;
using addresscheck::find_definitions;

std::string names(const std::vector<Definition>& found) {
    std::string out;
    for (const Definition& d : found) {
        // Eight hexadecimal digits and the terminator take 9 of the 16 bytes.
        char value[16];
        std::snprintf(value, sizeof(value), "%08X", d.value);
        // The separator goes before every entry but the first, so expected strings have single
        // spaces and none at either end.
        out += (out.empty() ? "" : " ") + d.name + "=" + value + "@" + std::to_string(d.line);
    }
    return out;
}

struct Case {
    const char* what;
    const char* source;
    const char* found;  // name=VALUE@line, in line order
};

const Case cases[] = {
    // Definitions.
    {"a namespace-scope constant", "inline constexpr std::uint32_t heap_start = 0x80145D90;",
     "heap_start=80145D90@1"},
    {"a class-scope constant", "struct T {\n  static constexpr std::uint32_t address = 0x80107FC8u;\n};",
     "address=80107FC8@2"},
    {"const rather than constexpr, in parentheses, with a separator",
     "namespace a::b {\nconst unsigned long top = (0x8040'0000UL);\n}", "top=80400000@2"},
    {"a braced constant", "constexpr std::uint32_t queue{0x801556D0};", "queue=801556D0@1"},
    {"several declarators in one statement",
     "struct T {\n  static constexpr std::uint32_t a = 0x80099BD0, b = 3, c = (0x80099BDC),\n    d = 0x80099BE0 + 4;\n};",
     "a=80099BD0@2 c=80099BDC@2"},
    {"an object-like macro", "#define GAME_QUEUE 0x801463F0\n#define WRAPPED (0x80000400)", "GAME_QUEUE=801463F0@1 WRAPPED=80000400@2"},
    {"an enumerator", "enum class A : std::uint32_t {\n  first = 0x80000300,\n  other = 4,\n  last = 0x80000318\n};",
     "first=80000300@2 last=80000318@4"},
    {"a decimal literal in the window", "constexpr std::uint32_t base = 2147484672;", "base=80000400@1"},
    {"inside a namespace inside extern \"C\"", "extern \"C\" {\nnamespace x { const int k = 0x80001000; }\n}",
     "k=80001000@2"},
    {"after a function body and a braced table",
     "void f() { int a = 0x80000001; }\nconst int t[] = {0x80000002};\nconstexpr int k = 0x80000003;",
     "k=80000003@3"},
    // Data and everything else.
    {"a table of game values", "inline constexpr std::uint32_t fbs[2] = {0x80700000, 0x80725800};", ""},
    {"an initialiser list of records", "const Entry e[] = {\n  {f, 0x80023EF0},\n  {g, 0x80024010},\n};", ""},
    {"a fixture value in a test body",
     "TEST_F(Q, Logs) {\n  constexpr std::uint32_t queue = 0x801556D0;\n  struct L { static constexpr int a = 0x80000400; };\n}",
     ""},
    {"a local in a member function", "struct S {\n  int f() const { const int k = 0x80000400; return k; }\n};", ""},
    {"a derived value", "constexpr std::uint32_t end = 0x80000400 + size;\nconstexpr auto q = u32(0x80000400);", ""},
    {"a value outside the window", "constexpr std::uint32_t a = 0x81000000;\nconstexpr std::uint32_t b = 0x7FFFFFFF;", ""},
    {"a variable that is not constant", "std::uint32_t current = 0x80000400;\nstruct S { std::uint32_t a = 0x80000400; };",
     ""},
    {"a default argument and a comparison",
     "void f(std::uint32_t a = 0x80000400);\nstatic_assert(x == 0x80000400);\nconstexpr bool b = x <= 0x80000400;", ""},
    {"a function-like macro", "#define AT(x) 0x80000400", ""},
    {"comments, strings and characters",
     "// constexpr int a = 0x80000400;\n/* constexpr int b = 0x80000400; */\n"
     "const char* t = \"constexpr int c = 0x80000400;\";\nconst char* r = R\"x(const int d = 0x80000400;)x\";",
     ""},
    {"a floating literal", "constexpr double d = 0x80000400p0;", ""},
    {"a line after a raw string of several lines",
     "const char* r = R\"(\n\n)\";\nconstexpr std::uint32_t k = 0x80000400;", "k=80000400@4"},
};

TEST(AddressDefinitions, TellsDefinitionsFromData) {
    for (const Case& c : cases) {
        // A mismatch does not stop the loop, so one run reports every failing row, each identified
        // by its description.
        EXPECT_EQ(names(find_definitions(c.source)), c.found) << c.what;
    }
}

TEST(AddressDuplicates, AreValuesDefinedInMoreThanOneFile) {
    // Each inner brace is value, name, line. 0x80000400 stands in a.h and b.cpp and must be
    // reported; 0x80107FC8 stands twice in a.h alone and 0x80000300 only once, so neither may be.
    const std::vector<addresscheck::Site> sites = {
        {"a.h", {0x80000400, "entry", 1}},    {"a.h", {0x80107FC8, "table", 2}},
        {"a.h", {0x80107FC8, "first", 3}},    {"b.cpp", {0x80000400, "start", 9}},
        {"c.cpp", {0x80000300, "tv", 4}},
    };
    const std::vector<addresscheck::Duplicate> found = addresscheck::find_duplicates(sites);
    // This has to be an ASSERT: with an empty result, the indexing of found[0] below would be out
    // of range.
    ASSERT_EQ(found.size(), 1u) << "two names in one file for one address are one definition";
    EXPECT_EQ(found[0].value, 0x80000400u);
    ASSERT_EQ(found[0].sites.size(), 2u);
    EXPECT_EQ(found[0].sites[0].file, "a.h");
    EXPECT_EQ(found[0].sites[1].file, "b.cpp");
}

TEST(AddressDuplicates, InTheOverlayAreaAreOnlyThoseOfOneOverlay) {
    using addresscheck::no_overlay;
    // The last number of each site is the overlay its file declares.
    const std::vector<addresscheck::Site> sites = {
        // Two overlays' data at one address: each its own.
        {"ovl0.h", {0x80096790, "dead_band", 1}, 0},   {"ovl1.h", {0x80096790, "roll_gain", 1}, 1},
        // One overlay's address in two files.
        {"ovl0.h", {0x800A0000, "a", 2}, 0},           {"other0.h", {0x800A0000, "b", 5}, 0},
        // A file that declares no overlay clashes with every one.
        {"ovl1.h", {0x800B0000, "c", 3}, 1},           {"plain.h", {0x800B0000, "d", 7}, no_overlay},
        // Outside the area a declared overlay changes nothing.
        {"ovl0.h", {0x80000400, "entry", 4}, 0},       {"ovl1.h", {0x80000400, "start", 4}, 1},
    };
    std::vector<std::uint32_t> values;
    for (const auto& d : addresscheck::find_duplicates(sites)) values.push_back(d.value);
    // The comparison depends on order: results are expected by ascending address, although
    // 0x80000400 comes last in the input. 0x80096790 must be missing, since its two sites belong
    // to overlays 0 and 1.
    EXPECT_EQ(values, (std::vector<std::uint32_t>{0x80000400u, 0x800A0000u, 0x800B0000u}));
}

TEST(AddressDuplicates, AFileDeclaresItsOverlayOnALineOfItsOwn) {
    EXPECT_EQ(addresscheck::declared_overlay("// Carousel records.\n// address-check: overlay 1\n#pragma once\n"), 1);
    // The declaration also counts on a last line without a newline.
    EXPECT_EQ(addresscheck::declared_overlay("// address-check: overlay 0"), 0);
    // The same words quoted inside a longer comment line declare nothing.
    EXPECT_EQ(addresscheck::declared_overlay("// see \"// address-check: overlay 2\" in the notes\n"), addresscheck::no_overlay);
    // An overlay number that is not accepted gives the same result as no declaration at all.
    EXPECT_EQ(addresscheck::declared_overlay("// address-check: overlay 3\n"), addresscheck::no_overlay);
    EXPECT_EQ(addresscheck::declared_overlay("#pragma once\n"), addresscheck::no_overlay);
}

}  // namespace
