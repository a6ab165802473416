// The packer on gcc-built mods: what the symbol-file reader makes of its
// output equals readelf's view of the same ELF, the image equals objcopy's,
// and writing the parsed tables again gives the packer's bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "N64Vantor/mod_symbols.h"
#include "aesk_testing/program_folder.h"
#include "aesk_testing/temp_folder.h"
#include "modpacker/modpacker.h"
#include "vantor/mods/file_handle.h"
#include "vantor/mods/manifest.h"

namespace {

using nlohmann::json;

std::vector<std::uint8_t> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

json side_file() {
    std::ifstream in(SAMPLE_SIDE);
    return json::parse(in);
}

std::vector<std::uint8_t> member(vantor::mods::ModFileHandle& handle, const std::string& name) {
    bool exists = false;
    std::vector<char> bytes = handle.read_file(name, exists);
    EXPECT_TRUE(exists) << name;
    return {bytes.begin(), bytes.end()};
}

// What readelf -SsrW says about the ELF.
struct Readelf {
    struct Section {
        std::uint32_t addr = 0, size = 0;
    };
    struct Rel {
        std::uint32_t offset = 0;
        std::uint8_t type = 0;
        std::string symbol;
        std::uint32_t symbol_value = 0;
        bool operator<(const Rel& o) const { return offset < o.offset; }
    };
    std::map<std::string, Section> sections;
    std::map<std::uint32_t, std::uint32_t> functions;  // address to size
    std::map<std::string, std::uint32_t> function_by_name;
    std::vector<Rel> rels;

    explicit Readelf(const std::string& path) {
        static const std::map<std::string, std::uint8_t> types = {
            {"R_MIPS_32", 2}, {"R_MIPS_26", 4}, {"R_MIPS_HI16", 5}, {"R_MIPS_LO16", 6}};
        std::ifstream in(path);
        bool in_rel = false;
        for (std::string line; std::getline(in, line);) {
            std::istringstream f(line);
            if (line.rfind("Relocation section", 0) == 0) {
                in_rel = true;
                continue;
            }
            if (line.find("Symbol table") != std::string::npos) in_rel = false;
            if (line.find("] .") != std::string::npos && line.find("  [") == 0) {
                // "  [ 1] .text PROGBITS 81000000 010000 000190 ..."
                std::string name = line.substr(line.find(']') + 2);
                std::istringstream g(name);
                std::string type, addr, off, size;
                g >> name >> type >> addr >> off >> size;
                sections[name] = {std::uint32_t(std::stoul(addr, nullptr, 16)), std::uint32_t(std::stoul(size, nullptr, 16))};
                continue;
            }
            if (in_rel) {
                std::string offset, info, type, value, name;
                if (!(f >> offset >> info >> type) || !types.count(type)) continue;
                f >> value >> name;
                rels.push_back({std::uint32_t(std::stoul(offset, nullptr, 16)), types.at(type), name,
                                std::uint32_t(std::stoul(value, nullptr, 16))});
                continue;
            }
            std::string num, value, size, type, bind, vis, ndx, name;
            if (f >> num >> value >> size >> type >> bind >> vis >> ndx >> name && type == "FUNC") {
                functions[std::uint32_t(std::stoul(value, nullptr, 16))] = std::uint32_t(std::stoul(size));
                function_by_name[name] = std::uint32_t(std::stoul(value, nullptr, 16));
            }
        }
        std::stable_sort(rels.begin(), rels.end());
    }
};

struct Sample : ::testing::Test {
    void SetUp() override {
        vantor::mods::ModOpenError error{};
        vantor::mods::ZipModFileHandle zip(std::filesystem::path(SAMPLE + ".vtm"), error);
        ASSERT_EQ(error, vantor::mods::ModOpenError::Good);
        symbols = member(zip, "mod_syms.bin");
        binary = member(zip, "mod_binary.bin");
        manifest = member(zip, "mod.json");
        ::testing::internal::CaptureStdout();
        result = N64Vantor::parse_mod_symbols(symbols, binary, modpacker::game_section_map(side_file()), context);
        lines = ::testing::internal::GetCapturedStdout();
    }
    std::vector<std::uint8_t> symbols, binary, manifest;
    N64Vantor::Context context;
    N64Vantor::ModSymbolsError result{};
    std::string lines;
};

std::size_t function_at(const N64Vantor::Context& c, std::uint32_t vram) {
    return c.functions_by_vram.at(vram).front();
}

TEST_F(Sample, ParsedTablesEqualReadelf) {
    ASSERT_EQ(result, N64Vantor::ModSymbolsError::Good) << lines;
    const Readelf elf(SAMPLE + ".readelf");

    // .text, .rodata and .data are one section, .bss its zero tail.
    ASSERT_EQ(context.sections.size(), 1u);
    const N64Vantor::Section& section = context.sections[0];
    const auto& text = elf.sections.at(".text");
    const auto& data = elf.sections.at(".data");
    const auto& bss = elf.sections.at(".bss");
    EXPECT_EQ(section.ram_addr, text.addr);
    EXPECT_EQ(section.size, data.addr + data.size - text.addr);
    EXPECT_EQ(section.ram_addr + section.size + section.bss_size, bss.addr + bss.size);
    EXPECT_GT(section.bss_size, 0u);
    const std::vector<std::uint8_t> raw = file_bytes(SAMPLE + ".raw");
    ASSERT_EQ(raw.size(), section.size);
    EXPECT_TRUE(std::equal(raw.begin(), raw.end(), binary.begin() + section.rom_addr));

    std::map<std::uint32_t, std::uint32_t> functions;
    for (const N64Vantor::Function& f : context.functions) functions[f.vram] = std::uint32_t(f.words.size() * 4);
    EXPECT_EQ(functions, elf.functions);
    EXPECT_EQ(functions.size(), 5u);

    // Every relocation of .rel.text, .rel.rodata and .rel.data, in address
    // order, with the target its symbol says.
    const json side = side_file();
    std::map<std::string, std::pair<std::uint16_t, std::uint32_t>> game;  // name to section, its vram
    std::uint16_t position = 0;
    for (const json& s : side["game_sections"]) {
        for (const auto& [name, value] : s["symbols"].items())
            game[name] = {position, std::uint32_t(std::stoul(s["vram"].get<std::string>(), nullptr, 16))};
        ++position;
    }
    const std::map<std::string, std::uint32_t> imports = {{"draw_hud", 0}, {"other_value", 1}};
    const auto& relocs = section.relocs;
    ASSERT_EQ(relocs.size(), elf.rels.size());
    std::set<std::uint8_t> types;
    for (std::size_t i = 0; i < relocs.size(); ++i) {
        const N64Vantor::Reloc& r = relocs[i];
        const Readelf::Rel& e = elf.rels[i];
        SCOPED_TRACE(::testing::Message() << std::hex << e.offset << " " << e.symbol);
        EXPECT_EQ(r.address, e.offset);
        EXPECT_EQ(r.type, e.type);
        types.insert(r.type);
        if (imports.count(e.symbol)) {
            EXPECT_EQ(r.target_section, N64Vantor::SectionImport);
            EXPECT_EQ(r.symbol_index, imports.at(e.symbol));
        } else if (e.symbol == "sample_ready") {
            EXPECT_EQ(r.target_section, N64Vantor::SectionEvent);
            EXPECT_EQ(r.symbol_index, 0u);
        } else if (game.count(e.symbol)) {
            EXPECT_TRUE(r.reference_symbol);
            EXPECT_EQ(r.target_section, game.at(e.symbol).first);
            // The offset is the symbol's plus an element within game_table.
            const std::uint32_t element = r.target_section_offset + game.at(e.symbol).second - e.symbol_value;
            EXPECT_LT(element, 64u);
        } else {
            EXPECT_FALSE(r.reference_symbol);
            EXPECT_EQ(r.target_section, 0);
            EXPECT_LE(r.target_section_offset, section.size + section.bss_size);
        }
    }
    EXPECT_EQ(types, (std::set<std::uint8_t>{2, 4, 5, 6}));

    EXPECT_EQ(context.dependencies, (std::vector<std::string>{"*", ".", "other_mod"}));
    ASSERT_EQ(context.import_symbols.size(), 2u);
    EXPECT_EQ(context.import_symbols[1].name, "value");
    EXPECT_EQ(context.import_symbols[1].dependency_index, 2u);
    ASSERT_EQ(context.exported_functions.size(), 2u);
    EXPECT_EQ(context.exported_functions[1], function_at(context, elf.function_by_name.at("sample_tick")));
    EXPECT_EQ(context.functions[context.exported_functions[1]].name, "tick");
    ASSERT_EQ(context.dependency_events.size(), 2u);
    EXPECT_EQ(context.dependency_events[0].event_name, "frame");
    EXPECT_EQ(context.dependency_events[0].dependency_index, 2u);
    EXPECT_EQ(context.dependency_events[1].dependency_index, 1u);
    ASSERT_EQ(context.callbacks.size(), 2u);
    EXPECT_EQ(context.callbacks[1].function_index, function_at(context, elf.function_by_name.at("sample_after_update")));
    EXPECT_EQ(context.event_symbols.size(), 1u);
    ASSERT_EQ(context.hooks.size(), 1u);
    EXPECT_EQ(context.hooks[0].func_index, function_at(context, elf.function_by_name.at("sample_after_update")));
    EXPECT_EQ(context.hooks[0].target_section_vrom, 0x25000u);
    EXPECT_EQ(context.hooks[0].target_vram, 0x80100100u);
    EXPECT_EQ(context.hooks[0].flags, 1u);
    ASSERT_EQ(context.replacements.size(), 1u);
    EXPECT_EQ(context.replacements[0].func_index, function_at(context, elf.function_by_name.at("sample_replacement")));
    EXPECT_EQ(context.replacements[0].target_vram, 0x80000500u);
    EXPECT_EQ(context.replacements[0].flags, 1u);

    vantor::mods::ModManifest parsed;
    std::string error_param;
    ASSERT_EQ(vantor::mods::parse_mod_manifest(parsed, std::span<const char>(reinterpret_cast<const char*>(manifest.data()),
                                                                             manifest.size()),
                                               error_param),
              vantor::mods::ModOpenError::Good)
        << error_param;
    EXPECT_EQ(parsed.mod_id, "sample_mod");
}

TEST_F(Sample, PackerParserPackerGivesTheSameBytes) {
    ASSERT_EQ(result, N64Vantor::ModSymbolsError::Good) << lines;
    std::vector<std::uint8_t> again;
    std::string error;
    const std::uint32_t roms[] = {0x1000, 0x25000};
    ASSERT_TRUE(modpacker::write_mod_symbols(context, roms, again, error)) << error;
    EXPECT_EQ(again, symbols);

    // Packing in the process gives what the command line zipped, and the
    // folder form holds the same files.
    modpacker::PackedMod mod;
    ASSERT_TRUE(modpacker::pack_mod(file_bytes(SAMPLE + ".elf"), side_file(), mod, error)) << error;
    EXPECT_EQ(mod.symbols, symbols);
    EXPECT_EQ(mod.binary, binary);
    aesk_testing::TempFolder folder("modpack");
    ASSERT_TRUE(modpacker::write_mod(mod, folder / "sample", error)) << error;
    ASSERT_TRUE(modpacker::write_mod(mod, folder / "sample.vtm", error)) << error;
    EXPECT_EQ(file_bytes((folder / "sample.vtm").string()), file_bytes(SAMPLE + ".vtm"));
    vantor::mods::ModOpenError open_error{};
    vantor::mods::LooseModFileHandle loose(folder / "sample", open_error);
    ASSERT_EQ(open_error, vantor::mods::ModOpenError::Good);
    EXPECT_EQ(member(loose, "mod_syms.bin"), symbols);
    EXPECT_EQ(member(loose, "mod_binary.bin"), binary);
    EXPECT_EQ(member(loose, "mod.json"), manifest);
}

struct RefusalRow {
    const char* what;
    std::string elf;
    std::function<void(json&)> change;
    std::string message;
};

TEST(ModPacker, RefusesWhatNoLoaderCanLink) {
    const RefusalRow rows[] = {
        {"address of an import", ADDRESS_OF_IMPORT, [](json&) {}, "takes the address of import draw_hud"},
        {"address of an event", ADDRESS_OF_IMPORT,
         [](json& s) {
             s["imports"].erase(0);
             s["events"].push_back("draw_hud");
         },
         "takes the address of event draw_hud"},
        {"unknown absolute symbol", SAMPLE + ".elf", [](json& s) { s["game_sections"][0]["symbols"].erase("game_counter"); },
         "refers to the absolute symbol game_counter, which is no import, event or game symbol"},
        {"exported twice", SAMPLE + ".elf", [](json& s) { s["exports"].push_back("sample_init"); },
         "is exported twice (sample_init and sample_init)"},
        {"export of a missing function", SAMPLE + ".elf", [](json& s) { s["exports"].push_back("nothing"); },
         "names the function \"nothing\", which the ELF file does not define"},
        {"hook on a missing game function", SAMPLE + ".elf", [](json& s) { s["hooks"][0]["target"] = "nowhere"; },
         "targets \"nowhere\", which is no game symbol"},
        {"no manifest", SAMPLE + ".elf", [](json& s) { s.erase("manifest"); }, "no \"manifest\""},
        {"not an ELF file", SAMPLE_SIDE, [](json&) {}, "not an ELF file"},
    };
    for (const RefusalRow& row : rows) {
        SCOPED_TRACE(row.what);
        json side = side_file();
        row.change(side);
        modpacker::PackedMod mod;
        std::string error;
        EXPECT_FALSE(modpacker::pack_mod(file_bytes(row.elf), side, mod, error));
        EXPECT_NE(error.find(row.message), std::string::npos) << error;
    }
}

}  // namespace
