// The analysis on gcc -O2 switch code: the table words it finds are exactly
// the words the linker relocated in .rel.rodata (readelf).
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "N64Vantor/analysis.h"
#include "N64Vantor/live_translator.h"
#include "aesk_testing/program_folder.h"

namespace {

// The flat binary begins at this address, so subtracting it from a symbol's address gives the
// offset into the ROM: 0x81000040 is read from offset 0x40.
constexpr std::uint32_t kBase = 0x81000000;

std::vector<std::string> lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST(AnalysisOnGcc, TablesEqualTheRelocatedRodataWords) {
    std::ifstream bin(SWITCHES + ".bin", std::ios::binary);
    ASSERT_TRUE(bin);
    N64Vantor::Context context;
    context.rom.assign(std::istreambuf_iterator<char>(bin), {});
    N64Vantor::live_translator_init();

    // readelf -sW: "Num: Value Size Type Bind Vis Ndx Name"
    std::set<std::uint32_t> found;
    std::size_t functions = 0;
    for (const std::string& line : lines(SWITCHES + ".syms")) {
        std::istringstream fields(line);
        std::string num, value, size, type;
        fields >> num >> value >> size >> type;
        // Heading lines, blank lines and symbols of other types have another word, or none, in
        // this column.
        if (type != "FUNC") continue;
        ++functions;
        N64Vantor::Function function;
        function.vram = std::stoul(value, nullptr, 16);
        function.rom = function.vram - kBase;
        std::vector<N64Vantor::Instruction> code;
        // readelf prints the size in decimal and the value in hexadecimal, hence the two ways of
        // parsing.
        for (std::uint32_t a = 0; a < std::stoul(size); a += 4) {
            const std::uint8_t* p = context.rom.data() + function.rom + a;
            // The first byte is widened before the shift because a byte of 0x80 or more moved up
            // 24 places would not fit an int; the other three shifts do fit.
            const std::uint32_t word = std::uint32_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3];
            function.words.push_back(word);
            code.emplace_back(word, function.vram + a);
        }
        std::vector<N64Vantor::JumpTable> tables;
        ASSERT_TRUE(N64Vantor::analyze_function(context, function, code, tables)) << line;
        // What is collected is the address of an entry, not its target, since a relocation names
        // the word it patches. Entry 2 of a table at address T adds T + 8.
        for (const N64Vantor::JumpTable& table : tables)
            for (std::size_t i = 0; i < table.entries.size(); ++i) found.insert(table.vram + 4 * std::uint32_t(i));
    }
    EXPECT_EQ(functions, 2u);

    std::set<std::uint32_t> relocated;
    bool in_rodata = false;
    for (const std::string& line : lines(SWITCHES + ".relocs")) {
        // Each section heading decides anew, so R_MIPS_32 lines listed under any other section are
        // passed over.
        if (line.rfind("Relocation section", 0) == 0) in_rodata = line.find("'.rel.rodata'") != std::string::npos;
        else if (in_rodata && line.find("R_MIPS_32") != std::string::npos)
            relocated.insert(std::stoul(line.substr(0, line.find(' ')), nullptr, 16));
    }
    // The fixed count keeps the comparison below from passing on two empty sets, for example when
    // no heading matched.
    EXPECT_EQ(relocated.size(), 21u) << "8 + 7 + 6 cases";
    EXPECT_EQ(found, relocated);
}

}  // namespace
