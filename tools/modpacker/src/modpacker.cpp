/*
 * Turns a linked mod ELF and its side file into the symbol data, binary and manifest of a mod, and
 * writes them out. Side checks and indexes the JSON for both linker_script and pack_mod, so the
 * dummy addresses given at link time and the indices used at packing time come from the same
 * order. pack_mod groups ELF sections, copies their bytes, finds functions, translates
 * relocations, fills the linking tables and then serialises the context. write_mod takes that
 * result and stores it as a folder or an archive.
 */
#include "modpacker/modpacker.h"

#include <fmt/format.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>

#include "elf.h"

namespace modpacker {
namespace {

using nlohmann::json;

// The relocation types pack_mod translates. Type 0 is skipped and any other type stops the
// packing.
constexpr std::uint8_t kR32 = 2, kR26 = 4, kHi16 = 5, kLo16 = 6;

// A number written as a JSON number or as a "0x..." string.
bool number(const json& j, std::uint32_t& out) {
    // A negative JSON number is not unsigned, and it is not a string either, so it is refused.
    if (j.is_number_unsigned()) {
        if (j.get<std::uint64_t>() > 0xFFFFFFFFu) return false;
        out = j.get<std::uint32_t>();
        return true;
    }
    if (!j.is_string()) return false;
    const std::string s = j.get<std::string>();
    try {
        std::size_t used = 0;
        // Base 0 lets the prefix choose: "0x10" is 16, "16" is 16 and "010" is octal 8. stoul
        // throws on text without a number, which the catch turns into false.
        unsigned long v = std::stoul(s, &used, 0);
        // Requiring all characters to be used refuses trailing text such as "0x10 bytes".
        if (used != s.size() || v > 0xFFFFFFFFul) return false;
        out = static_cast<std::uint32_t>(v);
        return true;
    } catch (...) {
        return false;
    }
}

const json& member(const json& side, const char* key) {
    // Static because a reference to it is returned. A missing key then reads as an empty list, and
    // the callers' loops simply do not run.
    static const json empty = json::array();
    return side.is_object() && side.contains(key) ? side.at(key) : empty;
}

// A missing key and a value that is not a string both give an empty string, so callers test for
// empty only.
std::string text(const json& j, const char* key) {
    return j.is_object() && j.contains(key) && j.at(key).is_string() ? j.at(key).get<std::string>() : std::string();
}

// section is a position in Side's section_roms and section_vrams, and address is the full address,
// not an offset in the section.
struct GameSymbol {
    std::uint16_t section = 0;
    std::uint32_t address = 0;
};

// name goes into the mod's import table, while symbol is what the ELF file calls it. The position
// in Side::imports decides the dummy address and the relocation's symbol index.
struct Import {
    std::string name, dependency, symbol;
};

// The side file, checked and indexed.
struct Side {
    std::vector<std::string> dependencies;
    std::vector<Import> imports;
    std::vector<std::string> events;
    std::vector<std::uint32_t> section_roms, section_vrams;
    std::map<std::string, GameSymbol> game_symbols;

    // The order matters for dependency indices: listed ids come first, then those of imports, then
    // those of callbacks, each added only if new. On failure the members hold whatever was read up
    // to that point.
    bool read(const json& side, std::string& error) {
        if (!side.is_object()) {
            error = "the side file is not a JSON object";
            return false;
        }
        for (const json& d : member(side, "dependencies")) {
            if (!d.is_string()) {
                error = "\"dependencies\" holds something other than a mod id";
                return false;
            }
            dependency(d.get<std::string>());
        }
        for (const json& i : member(side, "imports")) {
            Import import{text(i, "name"), text(i, "dependency"), text(i, "symbol")};
            if (import.name.empty() || import.dependency.empty()) {
                error = fmt::format("import {} needs a \"name\" and a \"dependency\"", i.dump());
                return false;
            }
            if (import.symbol.empty()) import.symbol = import.name;
            dependency(import.dependency);
            imports.push_back(import);
        }
        for (const json& c : member(side, "callbacks")) dependency(text(c, "dependency"));
        for (const json& e : member(side, "events")) {
            if (!e.is_string()) {
                error = "\"events\" holds something other than a name";
                return false;
            }
            events.push_back(e.get<std::string>());
        }
        for (const json& s : member(side, "game_sections")) {
            std::uint32_t rom = 0, vram = 0;
            if (!s.is_object() || !s.contains("rom") || !s.contains("vram") || !number(s.at("rom"), rom) ||
                !number(s.at("vram"), vram) || (rom & 0x80000000u)) {
                error = fmt::format("game section {} needs a \"rom\" below 0x80000000 and a \"vram\"", s.dump());
                return false;
            }
            // The position in the side file is the section index that relocations to game symbols
            // carry, which is why it has to follow the runtime's table.
            const auto index = static_cast<std::uint16_t>(section_roms.size());
            section_roms.push_back(rom);
            section_vrams.push_back(vram);
            if (s.contains("symbols")) {
                for (const auto& [name, value] : s.at("symbols").items()) {
                    std::uint32_t address = 0;
                    if (!number(value, address)) {
                        error = fmt::format("game symbol {} has no address", name);
                        return false;
                    }
                    game_symbols[name] = {index, address};
                }
            }
        }
        // All three kinds share the linker's single name space, so a name used twice would be
        // assigned two addresses in the script. Imports count by symbol, not by name: two
        // dependencies may both offer "init" if their symbols differ.
        std::map<std::string, int> seen;
        for (const Import& i : imports) ++seen[i.symbol];
        for (const std::string& e : events) ++seen[e];
        for (const auto& [name, symbol] : game_symbols) ++seen[name];
        for (const auto& [name, count] : seen)
            if (count > 1) {
                error = fmt::format("the symbol {} is named twice among imports, events and game symbols", name);
                return false;
            }
        return true;
    }

    // Returns the index of id and appends it when new. With "*" and "." listed, a first
    // "other_mod" becomes 2 and a repeat returns 2 again. read has already registered the ids of
    // imports and callbacks, so pack_mod's later calls only look them up.
    std::size_t dependency(const std::string& id) {
        auto it = std::find(dependencies.begin(), dependencies.end(), id);
        if (it != dependencies.end()) return static_cast<std::size_t>(it - dependencies.begin());
        dependencies.push_back(id);
        return dependencies.size() - 1;
    }
};

// Contiguous allocated ELF sections, packed as one mod section.
struct Group {
    std::uint32_t vram = 0, end = 0, bss_end = 0;  // [vram, end) stored, [end, bss_end) zero
    // Indices into Elf::sections, in address order.
    std::vector<std::size_t> elf_sections;
};

// Alignments 0 and 1 both mean none and return v as it is; 0x1234 aligned to 16 gives 0x1240.
std::uint32_t align_up(std::uint32_t v, std::uint32_t a) { return a > 1 ? (v + a - 1) / a * a : v; }

// Sorts the sections that occupy memory by address and joins neighbours separated by nothing but
// alignment padding. If .text ends at 0x81000104 and .rodata is aligned to 16, .rodata continues
// the group at 0x81000110; at 0x81000200 it would open a new one.
std::vector<Group> group_sections(const Elf& elf) {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < elf.sections.size(); ++i) {
        const ElfSection& s = elf.sections[i];
        // Allocated sections of other types, and empty ones, belong to no group; a symbol defined
        // in one of them is not found by group_of_elf_section.
        if ((s.flags & kShfAlloc) && s.size > 0 && (s.type == kShtProgbits || s.type == kShtNobits))
            order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return elf.sections[a].addr < elf.sections[b].addr; });
    std::vector<Group> groups;
    for (std::size_t i : order) {
        const ElfSection& s = elf.sections[i];
        // A section that starts where its alignment puts it behind the previous
        // one continues that mod section; anything else starts a new one.
        if (groups.empty() || s.addr != align_up(groups.back().bss_end, s.addralign)) {
            groups.push_back({s.addr, s.addr, s.addr, {}});
        }
        Group& g = groups.back();
        g.elf_sections.push_back(i);
        g.bss_end = s.addr + s.size;
        // Only stored data moves end. A NOBITS section with PROGBITS after it in the same group
        // therefore falls inside [vram, end) and takes up zero bytes in the binary, while one at
        // the tail stays in the bss part.
        if (s.type == kShtProgbits) g.end = g.bss_end;
    }
    return groups;
}

// No value means that the section is not packed, as for a symbol table. Callers use that to skip a
// function or relocation section, or to refuse a relocation's target.
std::optional<std::size_t> group_of_elf_section(const std::vector<Group>& groups, std::size_t elf_section) {
    for (std::size_t g = 0; g < groups.size(); ++g)
        if (std::find(groups[g].elf_sections.begin(), groups[g].elf_sections.end(), elf_section) !=
            groups[g].elf_sections.end())
            return g;
    return std::nullopt;
}

}  // namespace

std::unordered_map<std::uint32_t, std::uint16_t> game_section_map(const json& side) {
    std::unordered_map<std::uint32_t, std::uint16_t> map;
    Side s;
    std::string ignored;
    // A malformed side file gives an empty map, and the message is dropped. If two sections share
    // a ROM address, emplace keeps the first position.
    if (s.read(side, ignored))
        for (std::size_t i = 0; i < s.section_roms.size(); ++i)
            map.emplace(s.section_roms[i], static_cast<std::uint16_t>(i));
    return map;
}

bool linker_script(const json& side, std::string& script, std::string& error) {
    Side s;
    if (!s.read(side, error)) return false;
    script = "/* Game symbols at their addresses; imports and events at dummy addresses\n"
             "   inside the mods' segment, so that calls reach them. */\n";
    // Assignments outside SECTIONS make absolute symbols, which is how pack_mod later tells game
    // symbols, imports and events from the mod's own. The map is ordered by name, so the script
    // does not depend on the order within the JSON.
    for (const auto& [name, symbol] : s.game_symbols) script += fmt::format("{} = 0x{:08X};\n", name, symbol.address);
    // Import i sits at kImportBase + 8 * i, so the third is at 0x8E000010. The range up to
    // kEventBase has room for 0x100000 of them.
    for (std::size_t i = 0; i < s.imports.size(); ++i)
        script += fmt::format("{} = 0x{:08X};\n", s.imports[i].symbol,
                              kImportBase + kDummyStride * static_cast<std::uint32_t>(i));
    for (std::size_t i = 0; i < s.events.size(); ++i)
        script += fmt::format("{} = 0x{:08X};\n", s.events[i], kEventBase + kDummyStride * static_cast<std::uint32_t>(i));
    // Doubled braces are fmt's escape for single ones in the script.
    script += fmt::format(
        "SECTIONS {{\n"
        "  . = 0x{:08X};\n"
        "  .text : {{ *(.text*) }}\n"
        "  .rodata : {{ *(.rodata*) }}\n"
        "  .data : {{ *(.data*) *(.sdata*) }}\n"
        "  .bss : {{ *(.bss*) *(.sbss*) *(COMMON) }}\n"
        "  /DISCARD/ : {{ *(.reginfo) *(.MIPS.abiflags) *(.pdr) *(.comment) *(.gnu.attributes) *(.mdebug*) "
        "*(.note*) }}\n"
        "}}\n",
        kModBase);
    return true;
}

// out is cleared first and filled step by step, so after a failure it may hold part of a mod and
// is not for use. The steps build on each other: functions need the binary, relocations need the
// sections, and the linking tables need the functions.
bool pack_mod(std::span<const std::uint8_t> bytes, const json& side_json, PackedMod& out, std::string& error) {
    out = PackedMod{};
    Side side;
    if (!side.read(side_json, error)) return false;
    if (!side_json.contains("manifest") || !side_json.at("manifest").is_object()) {
        error = "the side file has no \"manifest\" object for mod.json";
        return false;
    }
    Elf elf;
    if (!read_elf(bytes, elf, error)) return false;

    N64Vantor::Context& c = out.context;
    const std::vector<Group> groups = group_sections(elf);
    if (groups.empty()) {
        error = "the ELF file has no allocated sections";
        return false;
    }
    for (const Group& g : groups) {
        // The dummy range runs from 0x8E000000 up to 0x8F000000, end excluded. A group that ends
        // exactly at 0x8E000000 still passes.
        if (g.bss_end > kImportBase && g.vram < kEventBase + 0x800000) {
            error = fmt::format("the section at 0x{:08X} overlaps the imports' and events' dummy addresses", g.vram);
            return false;
        }
        N64Vantor::Section section;
        // A mod section's ROM address is its offset in the binary, taken before the binary grows
        // by this section.
        section.rom_addr = static_cast<std::uint32_t>(out.binary.size());
        section.ram_addr = g.vram;
        section.size = g.end - g.vram;
        section.bss_size = g.bss_end - g.end;
        section.relocatable = true;
        // Grown with zeros, so alignment gaps and NOBITS sections between stored ones are already
        // right when the PROGBITS bytes are copied in.
        out.binary.resize(out.binary.size() + section.size, 0);
        for (std::size_t i : g.elf_sections) {
            const ElfSection& s = elf.sections[i];
            if (s.type == kShtProgbits)
                std::memcpy(out.binary.data() + section.rom_addr + (s.addr - g.vram), bytes.data() + s.offset, s.size);
        }
        // Padding to 16 puts the next section at an aligned offset and is not counted in
        // section.size: 0x104 bytes leave the binary at 0x110.
        out.binary.resize(align_up(static_cast<std::uint32_t>(out.binary.size()), 16), 0);
        // One section is added per group in the same order, so a group index is also an index into
        // c.sections. The function and relocation steps rely on this.
        c.sections.push_back(section);
    }

    // Functions: one per address, in section and address order.
    std::map<std::string, std::size_t> function_by_name;
    {
        std::vector<std::pair<std::size_t, const ElfSymbol*>> funcs;
        for (const ElfSymbol& sym : elf.symbols) {
            // The last test also drops reserved indices such as kShnAbs, which name no entry of
            // the section table.
            if (sym.type != kSttFunc || sym.size == 0 || sym.shndx == kShnUndef || sym.shndx >= elf.sections.size())
                continue;
            auto g = group_of_elf_section(groups, sym.shndx);
            if (!g) continue;
            // The limit is end, not bss_end, because the function's words are copied from the
            // stored bytes.
            if (sym.value % 4 != 0 || sym.size % 4 != 0 || sym.value + sym.size > groups[*g].end) {
                error = fmt::format("function {} at 0x{:08X} of {} bytes is not whole words inside its section",
                                    sym.name, sym.value, sym.size);
                return false;
            }
            funcs.emplace_back(*g, &sym);
        }
        // The sort is stable, so among symbols at one address the first in the symbol table
        // decides the function's size.
        std::stable_sort(funcs.begin(), funcs.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first < b.first : a.second->value < b.second->value;
        });
        for (const auto& [g, sym] : funcs) {
            // A second symbol at the same address adds no function; its name is mapped to the one
            // just made. Sorting has put such aliases next to each other, so comparing with the
            // last function is enough.
            if (c.functions.empty() || c.functions.back().vram != sym->value) {
                const N64Vantor::Section& section = c.sections[g];
                N64Vantor::Function f;
                f.vram = sym->value;
                f.rom = section.rom_addr + (sym->value - section.ram_addr);
                f.section_index = static_cast<std::uint16_t>(g);
                f.words.resize(sym->size / 4);
                // The bytes are copied unswapped, so words keeps the file's big-endian order.
                std::memcpy(f.words.data(), out.binary.data() + f.rom, sym->size);
                // The size before the push is the index the new function is about to get.
                c.functions_by_vram[f.vram].push_back(c.functions.size());
                c.functions.push_back(std::move(f));
            }
            // If two functions share a name, emplace keeps the one that sorts first.
            function_by_name.emplace(sym->name, c.functions.size() - 1);
        }
    }
    // Finds the function a side-file entry means, whether the entry is a plain name or an object
    // with "function". The result is an index into c.functions.
    auto function = [&](const json& entry, const char* what, std::uint32_t& index) {
        const std::string name = entry.is_string() ? entry.get<std::string>() : text(entry, "function");
        auto it = function_by_name.find(name);
        if (it == function_by_name.end()) {
            error = fmt::format("{} names the function \"{}\", which the ELF file does not define", what, name);
            return false;
        }
        index = static_cast<std::uint32_t>(it->second);
        return true;
    };
    // rom receives the start of the game section that holds the target, not the target's own ROM
    // address; vram is the target itself.
    auto game_target = [&](const json& entry, const char* what, std::uint32_t& rom, std::uint32_t& vram) {
        auto it = side.game_symbols.find(text(entry, "target"));
        if (it == side.game_symbols.end()) {
            error = fmt::format("{} targets \"{}\", which is no game symbol", what, text(entry, "target"));
            return false;
        }
        rom = side.section_roms[it->second.section];
        vram = it->second.address;
        return true;
    };

    // Relocations of every allocated section, sorted by address per mod
    // section. A HI16 pairs with the next LO16 of its symbol and a LO16 with
    // the HI16 before it, as the linker pairs them.
    std::vector<std::size_t> symbol_import(elf.symbols.size(), SIZE_MAX), symbol_event(elf.symbols.size(), SIZE_MAX);
    // Looks up each ELF symbol once, so the relocation loop can go from a symbol number straight
    // to its import or event position. SIZE_MAX stands for neither.
    for (std::size_t s = 0; s < elf.symbols.size(); ++s) {
        // A symbol the mod defines itself is not absolute, so it is not taken for an import or
        // event of the same name.
        if (elf.symbols[s].shndx != kShnAbs) continue;
        for (std::size_t i = 0; i < side.imports.size(); ++i)
            if (side.imports[i].symbol == elf.symbols[s].name) symbol_import[s] = i;
        for (std::size_t i = 0; i < side.events.size(); ++i)
            if (side.events[i] == elf.symbols[s].name) symbol_event[s] = i;
    }
    for (const ElfSection& rel_section : elf.sections) {
        if (rel_section.type != kShtRel || rel_section.info >= elf.sections.size()) continue;
        auto g = group_of_elf_section(groups, rel_section.info);
        // Relocations for sections that are not packed, such as debug data, are dropped.
        if (!g) continue;
        const ElfSection& target = elf.sections[rel_section.info];
        const std::vector<ElfRel> rels = elf.rels(rel_section);
        std::map<std::uint32_t, std::uint32_t> last_hi;  // symbol to its last HI16 half
        for (std::size_t k = 0; k < rels.size(); ++k) {
            const ElfRel& r = rels[k];
            if (r.type == 0) continue;
            // In a linked file this is an address, not an offset in the section, hence the
            // comparison with target.addr below.
            const std::uint32_t at = r.offset;
            if (r.type != kR32 && r.type != kR26 && r.type != kHi16 && r.type != kLo16) {
                error = fmt::format("relocation at 0x{:08X} has type {}; only R_MIPS_32, R_MIPS_26, R_MIPS_HI16 and "
                                    "R_MIPS_LO16 can be loaded",
                                    at, r.type);
                return false;
            }
            if (r.symbol >= elf.symbols.size() || at < target.addr || at + 4 > target.addr + target.size ||
                target.type != kShtProgbits) {
                error = fmt::format("relocation at 0x{:08X} lies outside {} or names no symbol", at, target.name);
                return false;
            }
            const ElfSymbol& sym = elf.symbols[r.symbol];
            const std::uint32_t word = elf.word(target.offset + (at - target.addr));
            std::uint32_t address = 0;  // the full address the field was linked to
            if (r.type == kR32) {
                address = word;
            } else if (r.type == kR26) {
                // A jal holds 26 bits of the word address and takes the top four bits from the
                // instruction after it. 0x0C400040 at 0x81000010 gives 0x80000000 | 0x01000100 =
                // 0x81000100.
                address = ((at + 4) & 0xF0000000u) | ((word & 0x03FFFFFFu) << 2);
            } else if (r.type == kHi16) {
                std::optional<std::uint32_t> lo;
                // Looks ahead without using up the LO16, so several HI16 of one symbol can share
                // it.
                for (std::size_t n = k + 1; n < rels.size() && !lo; ++n)
                    if (rels[n].type == kLo16 && rels[n].symbol == r.symbol)
                        lo = elf.word(target.offset + (rels[n].offset - target.addr)) & 0xFFFF;
                if (!lo) {
                    error = fmt::format("the R_MIPS_HI16 at 0x{:08X} to {} has no R_MIPS_LO16 after it", at, sym.name);
                    return false;
                }
                // The low half is signed, so the high half was rounded up to suit it: halves
                // 0x8101 and 0x8000 make 0x81010000 - 0x8000 = 0x81008000. The shift also pushes
                // the opcode out of the word.
                address = (word << 16) + static_cast<std::uint32_t>(static_cast<std::int16_t>(*lo));
                // Kept for the LO16 entries that follow, as one HI16 may serve several of them.
                last_hi[r.symbol] = word & 0xFFFF;
            } else {
                const auto lo = static_cast<std::uint32_t>(static_cast<std::int16_t>(word & 0xFFFF));
                auto hi = last_hi.find(r.symbol);
                // Without a HI16 the upper half is inferred from the symbol: for one at 0x81008010
                // and a low half of 0x8014, the 16-bit difference is 4 and the address 0x81008014.
                // This holds while the address is within 32 KiB of the symbol.
                if (hi != last_hi.end()) address = (hi->second << 16) + lo;
                else  // no HI16 before it: the address of its symbol nearest the low half
                    address = sym.value + static_cast<std::uint32_t>(static_cast<std::int16_t>(lo - sym.value));
            }

            N64Vantor::Reloc reloc;
            reloc.address = at;
            reloc.type = r.type;
            if (symbol_import[r.symbol] != SIZE_MAX || symbol_event[r.symbol] != SIZE_MAX) {
                const bool import = symbol_import[r.symbol] != SIZE_MAX;
                if (r.type == kHi16 || r.type == kLo16) {
                    error = fmt::format("the {} at 0x{:08X} takes the address of {} {}: imports and events can only "
                                        "be called or stored as words",
                                        r.type == kHi16 ? "R_MIPS_HI16" : "R_MIPS_LO16", at,
                                        import ? "import" : "event", sym.name);
                    return false;
                }
                reloc.target_section = import ? N64Vantor::SectionImport : N64Vantor::SectionEvent;
                // The position in the side file, which matches the import and event tables only
                // because the linking step below adds their entries in that same order.
                reloc.symbol_index = static_cast<std::uint32_t>(import ? symbol_import[r.symbol] : symbol_event[r.symbol]);
                reloc.reference_symbol = true;
            } else if (sym.shndx == kShnAbs) {
                auto game = side.game_symbols.find(sym.name);
                if (game == side.game_symbols.end()) {
                    error = fmt::format("relocation at 0x{:08X} refers to the absolute symbol {}, which is no import, "
                                        "event or game symbol",
                                        at, sym.name);
                    return false;
                }
                reloc.target_section = game->second.section;
                // Taken from the linked address rather than the symbol's, so an offset added in
                // the code is kept. With the section at 0x80100000, an address of 0x80100234 is
                // stored as 0x234.
                reloc.target_section_offset = address - side.section_vrams[game->second.section];
                reloc.reference_symbol = true;
            } else {
                // The bound keeps reserved section numbers away from the lookup; they end in the
                // same refusal as a section that was not packed.
                auto local = sym.shndx < elf.sections.size() ? group_of_elf_section(groups, sym.shndx) : std::nullopt;
                if (!local) {
                    error = fmt::format("relocation at 0x{:08X} refers to {}, which lies in no section of the mod", at,
                                        sym.name.empty() ? std::string("a discarded section") : sym.name);
                    return false;
                }
                reloc.target_section = static_cast<std::uint16_t>(*local);
                // Again based on the linked address: a reference 8 bytes into an array keeps those
                // 8 bytes, and one through a section symbol still finds its exact place.
                reloc.target_section_offset = address - c.sections[*local].ram_addr;
            }
            // Filed under the section being patched, not the one the relocation points to.
            c.sections[*g].relocs.push_back(reloc);
        }
    }
    // One mod section can collect relocations from several REL sections, whose entries need not be
    // in address order.
    for (N64Vantor::Section& s : c.sections)
        std::stable_sort(s.relocs.begin(), s.relocs.end(),
                         [](const N64Vantor::Reloc& a, const N64Vantor::Reloc& b) { return a.address < b.address; });

    // Linking tables.
    for (const std::string& d : side.dependencies) c.add_dependency(d);
    // The ids went in just above in side.dependencies order, so the index found here is valid in
    // the context too.
    for (const Import& i : side.imports) c.add_import_symbol(i.name, side.dependency(i.dependency));
    for (const json& e : member(side_json, "exports")) {
        std::uint32_t f = 0;
        if (!function(e, "an export", f)) return false;
        std::string name = e.is_string() ? e.get<std::string>() : text(e, "name");
        if (name.empty()) name = text(e, "function");
        // Only exports give a function a name here, so a name already set means an earlier export.
        // Two aliases of one address count as the same function and are refused as well.
        if (!c.functions[f].name.empty()) {
            error = fmt::format("function {} is exported twice ({} and {})", f, c.functions[f].name, name);
            return false;
        }
        c.functions[f].name = name;
        c.exported_functions.push_back(f);
    }
    for (const json& cb : member(side_json, "callbacks")) {
        std::uint32_t f = 0;
        if (!function(cb, "a callback", f)) return false;
        std::size_t event = 0;
        // The index of the event comes back through event and ties the callback to it.
        c.add_dependency_event(text(cb, "event"), side.dependency(text(cb, "dependency")), event);
        c.add_callback(event, f);
    }
    for (const std::string& e : side.events) c.add_event_symbol(e);
    for (const json& r : member(side_json, "replacements")) {
        N64Vantor::FunctionReplacement rep;
        // The function is resolved first, so if both names are wrong the message is about the
        // function.
        if (!function(r, "a replacement", rep.func_index) ||
            !game_target(r, "a replacement", rep.target_section_vrom, rep.target_vram))
            return false;
        // value needs an object. An entry given as a plain name can pass the function lookup, but
        // it has no "target" and fails there before reaching this line.
        rep.flags = r.value("force", false) ? 1u : 0u;
        c.replacements.push_back(rep);
    }
    for (const json& h : member(side_json, "hooks")) {
        N64Vantor::FunctionHook hook;
        if (!function(h, "a hook", hook.func_index) || !game_target(h, "a hook", hook.target_section_vrom, hook.target_vram))
            return false;
        // Bit 0 asks for the hook to run at the target's return; without "at_return" the flags
        // stay 0.
        hook.flags = h.value("at_return", false) ? 1u : 0u;
        c.hooks.push_back(hook);
    }

    // Comes after all tables are filled, since it serialises the whole context. section_roms turns
    // the section indices of game relocations back into ROM addresses.
    if (!write_mod_symbols(c, side.section_roms, out.symbols, error)) return false;
    out.manifest = side_json.at("manifest").dump(4) + "\n";
    return true;
}

bool write_mod(const PackedMod& mod, const std::filesystem::path& path, std::string& error) {
    // The spans borrow mod's buffers and copy nothing, so mod has to stay unchanged until the
    // files are written or the archive is closed.
    const std::pair<const char*, std::span<const std::uint8_t>> files[] = {
        {"mod.json", {reinterpret_cast<const std::uint8_t*>(mod.manifest.data()), mod.manifest.size()}},
        {"mod_syms.bin", mod.symbols},
        {"mod_binary.bin", mod.binary},
    };
    std::error_code ec;
    // The comparison is exact, so a path ending in ".VTM" becomes a folder.
    if (path.extension() != ".vtm") {
        // The error code is not examined; if the folder could not be made, opening the first file
        // in it fails and gives the message.
        std::filesystem::create_directories(path, ec);
        for (const auto& [name, bytes] : files) {
            std::ofstream out(path / name, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            if (!out) {
                error = fmt::format("cannot write {}", (path / name).string());
                return false;
            }
        }
        return true;
    }
    int code = 0;
    // ZIP_TRUNCATE discards the entries of an existing archive, so nothing from an earlier pack
    // remains.
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        error = fmt::format("cannot create {} (libzip error {})", path.string(), code);
        return false;
    }
    for (const auto& [name, bytes] : files) {
        // The final 0 leaves the buffer with the caller: libzip does not free it and reads it only
        // when the archive is closed.
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        zip_int64_t index = source ? zip_file_add(archive, name, source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // A source belongs to the archive once it has been added; only after a failed add is
            // it freed here.
            if (source) zip_source_free(source);
            error = fmt::format("cannot add {} to {}: {}", name, path.string(), zip_strerror(archive));
            // The message is built first because zip_strerror needs the archive that zip_discard
            // frees.
            zip_discard(archive);
            return false;
        }
        // A fixed time keeps the archive the same for the same inputs.
        zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), 315532800, 0);
    }
    // The archive is written at this point, so disk errors appear here. A failed close leaves it
    // open, which is why it can still be asked for its error and has to be discarded.
    if (zip_close(archive) != 0) {
        error = fmt::format("cannot write {}: {}", path.string(), zip_strerror(archive));
        zip_discard(archive);
        return false;
    }
    return true;
}

}  // namespace modpacker
