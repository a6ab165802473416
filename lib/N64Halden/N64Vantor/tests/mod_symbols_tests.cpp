#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "N64Vantor/mod_symbols.h"

namespace {

using N64Vantor::Context;
using N64Vantor::ModSymbolsError;

// Builds a symbol file record by record, little-endian.
struct File {
    std::vector<std::uint8_t> bytes;
    File& u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    File& words(std::initializer_list<std::uint32_t> vs) {
        for (std::uint32_t v : vs) u32(v);
        return *this;
    }
    // Header with counts {sections, deps, imports, dep events, replacements,
    // exports, callbacks, events, hooks} and the string data.
    static File header(std::initializer_list<std::uint32_t> counts, const std::string& strings = "",
                       std::uint32_t version = 1) {
        File f;
        for (char c : std::string("N64VSYMS")) f.bytes.push_back(static_cast<std::uint8_t>(c));
        f.u32(version);
        for (std::uint32_t c : counts) f.u32(c);
        f.u32(static_cast<std::uint32_t>(strings.size()));
        for (char c : strings) f.bytes.push_back(static_cast<std::uint8_t>(c));
        return f;
    }
};

const std::unordered_map<std::uint32_t, std::uint16_t> kGameSections = {{0x1000, 0}, {0x25000, 3}};
const std::vector<std::uint8_t> kBinary(64, 0xAB);

ModSymbolsError parse(const File& f, Context& c, const std::vector<std::uint8_t>& binary = kBinary) {
    return N64Vantor::parse_mod_symbols(f.bytes, binary, kGameSections, c);
}

// A section at rom 0 of 64 bytes with functions and relocations given.
File with_section(std::initializer_list<std::uint32_t> counts, std::uint32_t flags, std::uint32_t funcs,
                  std::uint32_t relocs, const std::string& strings = "") {
    File f = File::header(counts, strings);
    f.words({flags, 0, 0x81000000, 64, 16, funcs, relocs});
    return f;
}

struct FailureRow {
    const char* what;
    File file;
    ModSymbolsError result;
    std::string line;
    std::vector<std::uint8_t> binary = kBinary;
};

TEST(ModSymbols, FailureTable) {
    File short_file = File::header({});
    short_file.bytes.resize(11);
    File twelve = File::header({});
    twelve.bytes.resize(12);

    std::vector<FailureRow> rows;
    rows.push_back({"11 bytes", short_file, ModSymbolsError::NotASymbolFile, ""});
    rows.push_back({"12 bytes, version 1", twelve, ModSymbolsError::CorruptSymbolFile, ""});
    rows.push_back({"version 2", File::header({0, 0, 0, 0, 0, 0, 0, 0, 0}, "", 2),
                    ModSymbolsError::UnknownSymbolFileVersion, ""});
    File bad_magic = File::header({0, 0, 0, 0, 0, 0, 0, 0, 0});
    bad_magic.bytes[0] = 'X';
    rows.push_back({"magic", bad_magic, ModSymbolsError::NotASymbolFile, ""});
    {
        File f = File::header({0, 0, 0, 0, 0, 0, 0, 0, 0});
        f.bytes[48] = 6;
        f.bytes.resize(60);
        rows.push_back({"string data 6", f, ModSymbolsError::CorruptSymbolFile,
                        "String data size of 6 is not a multiple of 4\n"});
    }
    rows.push_back({"flags 1", with_section({1, 0, 0, 0, 0, 0, 0, 0, 0}, 1, 0, 0), ModSymbolsError::CorruptSymbolFile,
                    "Fixed address sections that aren't globally loaded aren't currently supported\n"});
    rows.push_back({"flags 2", with_section({1, 0, 0, 0, 0, 0, 0, 0, 0}, 2, 0, 0), ModSymbolsError::CorruptSymbolFile,
                    "A globally loaded section must have a fixed address\n"});
    rows.push_back({"flags 3", with_section({1, 0, 0, 0, 0, 0, 0, 0, 0}, 3, 0, 0), ModSymbolsError::Good, ""});
    rows.push_back({"flags 0 and bit 2", with_section({1, 0, 0, 0, 0, 0, 0, 0, 0}, 4, 0, 0), ModSymbolsError::Good, ""});
    {
        File f = with_section({1, 0, 0, 0, 0, 0, 0, 0, 1}, 0, 1, 0);
        f.words({0, 8});
        f.words({0, 0x1000, 0x80001000, 0});
        f.bytes.push_back(0);
        rows.push_back({"one byte after the last hook", f, ModSymbolsError::CorruptSymbolFile, ""});
    }
    {
        File f = with_section({1, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 1, 0);
        f.words({60, 4});
        rows.push_back({"function ends at the binary's end", f, ModSymbolsError::Good, ""});
        File g = with_section({1, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 1, 0);
        g.words({60, 4});
        std::vector<std::uint8_t> shorter(63, 0);
        rows.push_back({"function one byte past", g, ModSymbolsError::FunctionOutOfBounds, "", shorter});
    }
    {
        File f = with_section({2, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 0, 1);
        f.words({0, 2, 0, 0x80000002});
        f.words({0, 0, 0x81000100, 0, 0, 0, 0});
        rows.push_back({"local section 2 of 2", f, ModSymbolsError::CorruptSymbolFile,
                        "Reloc 0 in section 0 references local section 2, but only 2 exist\n"});
        File g = with_section({1, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 0, 1);
        g.words({0, 2, 0, 0x00002000});
        rows.push_back({"unknown game section", g, ModSymbolsError::CorruptSymbolFile,
                        "Reloc 0 in section 0 has a target section vrom (00002000) that doesn't match any original "
                        "section\n"});
        File h = with_section({1, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 0, 1);
        h.words({61, 2, 0, 0x80000000});
        rows.push_back({"reloc outside its section", h, ModSymbolsError::CorruptSymbolFile,
                        "Reloc 0 in section 0 is at offset 0x0000003D, outside the section's 64 bytes\n"});
    }
    {
        File f = with_section({1, 0, 0, 0, 0, 2, 0, 0, 0}, 0, 1, 0, "mainalt ");
        f.words({0, 8});
        f.words({0, 0, 4, 0, 4, 3});
        rows.push_back({"exported twice", f, ModSymbolsError::CorruptSymbolFile,
                        "Function 0 is exported twice (main and alt)\n"});
    }
    for (std::uint32_t event : {1u, 2u}) {
        File f = with_section({1, 1, 0, 2, 0, 0, 1, 0, 0}, 0, 1, 0, "dep.ev1 ev2 ");
        f.words({0, 8});
        f.words({0, 0, 3});           // dependency "dep"
        f.words({4, 3, 0, 8, 3, 0});  // events "ev1", "ev2" of it
        f.words({event - 1 + (event == 2 ? 1u : 0u), 0});
        if (event == 1)
            rows.push_back({"callback on the last event", f, ModSymbolsError::Good, ""});
        else
            rows.push_back({"callback one past", f, ModSymbolsError::CorruptSymbolFile,
                            "Callback 0 is connected to dependency event 2, but only 2 dependency events were "
                            "specified\n"});
    }
    {
        File f = File::header({0xFFFFFFFF, 0, 0, 0, 0, 0, 0, 0, 0});
        rows.push_back({"huge section count", f, ModSymbolsError::CorruptSymbolFile, ""});
        File g = File::header({0, 0, 0, 0, 0xFFFFFFFF, 0, 0, 0, 0});
        rows.push_back({"huge replacement count", g, ModSymbolsError::CorruptSymbolFile,
                        "Failed to read replacements (count: 4294967295)\n"});
        File h = File::header({0, 0, 0, 0, 0, 0xFFFFFFFF, 0, 0, 0});
        rows.push_back({"huge export count", h, ModSymbolsError::CorruptSymbolFile,
                        "Failed to read exports (count: 4294967295)\n"});
        File k = with_section({1, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 1, 0);
        k.words({0, 0xFFFFFFFC});
        rows.push_back({"huge function", k, ModSymbolsError::FunctionOutOfBounds, ""});
    }
    {
        File f = with_section({1, 0, 0, 0, 1, 0, 0, 0, 0}, 0, 1, 0);
        f.words({0, 8});
        f.words({1, 0x1000, 0x80001000, 0});
        rows.push_back({"replacement of a function that is not there", f, ModSymbolsError::CorruptSymbolFile,
                        "Replacement 0 uses function 1, but only 1 functions were specified\n"});
        File g = with_section({1, 0, 0, 0, 0, 0, 0, 0, 1}, 0, 1, 0);
        g.words({0, 8});
        g.words({5, 0x1000, 0x80001000, 1});
        rows.push_back({"hook on a function that is not there", g, ModSymbolsError::CorruptSymbolFile,
                        "Hook 0 uses function 5, but only 1 functions were specified\n"});
    }
    {
        File f = File::header({1, 0, 0, 0, 0, 0, 0, 0, 0});
        f.words({0, 32, 0x81000000, 64, 0, 0, 0});
        rows.push_back({"section past the binary", f, ModSymbolsError::CorruptSymbolFile,
                        "Section 0 covers bytes 0x00000020 to 0x00000060, past the end of the 64-byte binary\n"});
    }
    {
        // Two dependency records with one name hold one dependency.
        File f = File::header({0, 2, 1, 0, 0, 0, 0, 0, 0}, "dep.");
        f.words({0, 0, 3, 0, 0, 3});
        f.words({0, 3, 1});
        rows.push_back({"import of a merged dependency", f, ModSymbolsError::CorruptSymbolFile,
                        "Import 0 belongs to dependency 1, but only 1 distinct dependencies exist\n"});
    }

    for (const FailureRow& row : rows) {
        SCOPED_TRACE(row.what);
        Context c;
        c.add_dependency("left over from an earlier mod");
        ::testing::internal::CaptureStdout();
        ModSymbolsError result = N64Vantor::parse_mod_symbols(row.file.bytes, row.binary, kGameSections, c);
        std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(out, row.line);
        if (result != ModSymbolsError::Good) {
            EXPECT_TRUE(c.dependencies.empty() && c.sections.empty() && c.functions.empty());
        }
    }
}

TEST(ModSymbols, ReadsEveryTable) {
    const std::string strings = "*...draw_hudon_tickmainmy_ev";  // 28 bytes
    File f = File::header({3, 2, 1, 1, 1, 1, 1, 1, 1}, strings);
    // Sections 0 and 1 start at the same vram; section 2 follows.
    f.words({0, 0, 0x81000000, 16, 0, 2, 3});
    f.words({0, 8, 8, 8});  // functions 0 and 1
    f.words({0, 4, 0x40, 0x80000002});   // to section 2, which comes later
    f.words({4, 5, 0, 0xFFFFFFFE});      // import 0
    f.words({8, 0x106, 0x10, 0x1000});   // game section 0x1000, type's high bits dropped
    f.words({0, 16, 0x81000000, 8, 0, 1, 1});
    f.words({0, 8});  // function 2
    f.words({4, 6, 0, 0xFFFFFFFD});  // event 0
    f.words({0, 32, 0x81000100, 8, 32, 0, 0});
    f.words({0, 0, 1, 0, 1, 1});  // dependencies "*" and "."
    f.words({4, 8, 0});           // import "draw_hud" of "*"
    f.words({12, 7, 1});          // event "on_tick" of "."
    f.words({1, 0x25000, 0x80300000, 1});
    f.words({2, 19, 4});  // export function 2 as "main"
    f.words({0, 0});      // callback on event 0 calls function 0
    f.words({23, 5});     // event "my_ev"
    f.words({0, 0x1000, 0x80001000, 1});
    std::vector<std::uint8_t> binary(40);
    for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<std::uint8_t>(i);

    Context c;
    ASSERT_EQ(parse(f, c, binary), ModSymbolsError::Good);
    ASSERT_EQ(c.sections.size(), 3u);
    EXPECT_TRUE(c.sections[0].relocatable);
    EXPECT_EQ(c.sections[2].bss_size, 32u);
    ASSERT_EQ(c.functions.size(), 3u);
    EXPECT_EQ(c.functions_by_vram.at(0x81000000), (std::vector<std::size_t>{0, 2}));
    EXPECT_EQ(c.functions[1].vram, 0x81000008u);
    EXPECT_EQ(c.functions[2].section_index, 1);
    EXPECT_EQ(c.functions[2].name, "main");
    EXPECT_EQ(c.functions[1].words, (std::vector<std::uint32_t>{0x0B0A0908, 0x0F0E0D0C}));
    const auto& r = c.sections[0].relocs;
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].target_section, 2);
    EXPECT_FALSE(r[0].reference_symbol);
    EXPECT_EQ(r[0].target_section_offset, 0x40u);
    EXPECT_EQ(r[1].target_section, N64Vantor::SectionImport);
    EXPECT_EQ(r[1].address, 0x81000004u);
    EXPECT_TRUE(r[1].reference_symbol);
    EXPECT_EQ(r[2].target_section, 0);
    EXPECT_EQ(r[2].type, 6);
    EXPECT_TRUE(r[2].reference_symbol);
    EXPECT_EQ(c.sections[1].relocs[0].target_section, N64Vantor::SectionEvent);
    EXPECT_EQ(c.dependencies, (std::vector<std::string>{"*", "."}));
    EXPECT_EQ(c.import_symbols[0].name, "draw_hud");
    EXPECT_EQ(c.dependency_events[0].event_name, "on_tick");
    EXPECT_EQ(c.dependency_events[0].dependency_index, 1u);
    EXPECT_EQ(c.replacements[0].target_section_vrom, 0x25000u);
    EXPECT_EQ(c.exported_functions, (std::vector<std::size_t>{2}));
    EXPECT_EQ(c.callbacks[0].function_index, 0u);
    EXPECT_EQ(c.event_symbols[0].name, "my_ev");
    EXPECT_EQ(c.hooks[0].flags, 1u);
}

TEST(ModSymbols, AnEmptyFileIsAnEmptyContext) {
    Context c;
    EXPECT_EQ(parse(File::header({0, 0, 0, 0, 0, 0, 0, 0, 0}), c, {}), ModSymbolsError::Good);
    EXPECT_TRUE(c.sections.empty() && c.functions.empty());
}

}  // namespace
