#pragma once
// One body of MIPS code translated as a unit: its sections, functions and
// relocations, the image they came from and, for a mod, its linking tables.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace N64Vantor {

// Target sections that are not sections of the Context.
constexpr std::uint16_t SectionEvent = 0xFFFC;     // an event of this mod; symbol_index is its local index
constexpr std::uint16_t SectionImport = 0xFFFD;    // an import; symbol_index is its import index
constexpr std::uint16_t SectionAbsolute = 0xFFFE;  // a fixed address in no section

struct Reloc {
    std::uint32_t address = 0;
    std::uint32_t target_section_offset = 0;
    std::uint32_t symbol_index = 0;
    std::uint16_t target_section = 0;
    std::uint8_t type = 0;  // MIPS ELF numbering: 2 word, 4 jump target, 5 high half, 6 low half
    // The target lies outside this Context: a game section, an import or an event.
    bool reference_symbol = false;
};

struct Section {
    std::uint32_t rom_addr = 0;
    std::uint32_t ram_addr = 0;
    std::uint32_t size = 0;
    std::uint32_t bss_size = 0;
    std::vector<Reloc> relocs;
    bool relocatable = false;
    bool fixed_address = false;
    bool globally_loaded = false;
};

struct Function {
    std::uint32_t vram = 0;
    std::uint32_t rom = 0;
    std::vector<std::uint32_t> words;  // in the file's (big-endian) byte order
    std::string name;
    std::uint16_t section_index = 0;
};

struct ImportSymbol {
    std::string name;
    std::uint64_t dependency_index = 0;
};

struct DependencyEvent {
    std::uint64_t dependency_index = 0;
    std::string event_name;
};

struct FunctionReplacement {
    std::uint32_t func_index = 0;
    std::uint32_t target_section_vrom = 0;
    std::uint32_t target_vram = 0;
    std::uint32_t flags = 0;  // bit 0: force
};

struct Callback {
    std::uint64_t function_index = 0;
    std::uint64_t dependency_event_index = 0;
};

struct EventSymbol {
    std::string name;
};

struct FunctionHook {
    std::uint32_t func_index = 0;
    std::uint32_t target_section_vrom = 0;
    std::uint32_t target_vram = 0;
    std::uint32_t flags = 0;  // bit 0: at_return
};

class Context {
public:
    Context() = default;
    Context(Context&&) = default;
    Context& operator=(Context&&) = default;
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // False, and nothing changes, when the id is already a dependency.
    bool add_dependency(const std::string& id);
    // The dependency index must be below the number of dependencies.
    void add_import_symbol(const std::string& name, std::size_t dependency_index);
    // One event name of one dependency is held once; false for a dependency
    // index out of range.
    bool add_dependency_event(const std::string& event_name, std::size_t dependency_index,
                              std::size_t& dependency_event_index);
    bool add_callback(std::size_t dependency_event_index, std::size_t function_index);
    void add_event_symbol(const std::string& name);

    std::vector<Section> sections;
    std::vector<Function> functions;
    std::unordered_map<std::uint32_t, std::vector<std::size_t>> functions_by_vram;
    std::vector<std::uint8_t> rom;
    bool lookup_all_jal_targets = false;

    std::vector<std::string> dependencies;
    std::unordered_map<std::string, std::size_t> dependencies_by_name;
    std::vector<ImportSymbol> import_symbols;
    std::vector<DependencyEvent> dependency_events;
    std::vector<std::unordered_map<std::string, std::size_t>> dependency_events_by_name;
    std::vector<std::unordered_map<std::string, std::size_t>> dependency_imports_by_name;
    std::vector<FunctionReplacement> replacements;
    std::vector<std::size_t> exported_functions;
    std::vector<Callback> callbacks;
    std::vector<EventSymbol> event_symbols;
    std::vector<FunctionHook> hooks;
};

}  // namespace N64Vantor
