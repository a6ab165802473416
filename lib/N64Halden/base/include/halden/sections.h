#pragma once
// The translated code by section, where each section is loaded, and the map
// from emulated code addresses to native functions that calls through
// registers use.
#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <utility>

#include "halden/context.h"

namespace vantor {

struct SectionFunctionRecord {
    GeneratedFunction* function;
    std::uint32_t offset;  // from the section's start
    std::uint32_t size;    // MIPS size in bytes; 0 binds a native console-OS replacement
};

// No section of this program carries relocations; the record exists for the
// mod system, which reads the lists.
struct RelocRecord {
    std::uint32_t offset;
    std::uint32_t type;
    std::uint32_t target_section;
    std::uint32_t target_vram;
};

struct CodeSectionRecord {
    std::uint32_t rom;
    std::uint32_t vram;
    std::uint32_t size;
    const SectionFunctionRecord* functions;
    std::size_t function_count;
    const RelocRecord* relocs;
    std::size_t reloc_count;
    std::size_t index;  // slot in the per-section load-address array
};

struct SectionList {
    CodeSectionRecord* records;
    std::size_t count;
    std::size_t total_count;  // sizes the load-address array
};

struct OverlayIndexList {
    const std::uint32_t* entries;
    std::size_t count;
};

// Hands over the application's section table; sorted in place at every reset.
void set_code_sections(SectionList sections, OverlayIndexList overlays);

// Rebuilds the tables for a game start.
void reset_section_tables();

// Places every section whose code lies inside [rom, rom + size) at ram + (section rom - rom).
void load_sections(std::uint32_t rom, std::uint32_t ram, std::uint32_t size);

// Removes every loaded section inside [ram, ram + size); a section cut by the
// range ends the process.
void unload_sections(std::uint32_t ram, std::uint32_t size);

// The native function at an emulated address; a miss ends the process.
GeneratedFunction* get_function(std::uint32_t address);

// Sets the function at an address, replacing any entry (mod code).
void bind_function_address(std::uint32_t address, GeneratedFunction* function);

// Whether an address has a function, without ending the process when not.
bool function_bound(std::uint32_t address);

bool find_section_function(std::size_t position, std::uint32_t offset, SectionFunctionRecord* out);
GeneratedFunction* get_section_function(std::uint16_t position, std::uint32_t offset);
GeneratedFunction* get_function_in_section(std::uint32_t section_vram, std::uint32_t address);

// Link address -> position in the sorted table.
const std::unordered_map<std::uint32_t, std::uint16_t>& get_section_vram_map();
// Section ROM address -> position in the sorted table; how mods name game
// sections.
const std::unordered_map<std::uint32_t, std::uint16_t>& get_section_rom_map();
GeneratedFunction* get_function_in_rom_section(std::uint32_t section_rom, std::uint32_t address);
// Current load address of each position; the storage stays where it is for
// the life of the process, so generated code may keep the pointer.
std::span<const std::uint32_t> section_load_addresses_by_position();
std::uint32_t get_section_vram(std::size_t position);
std::span<const RelocRecord> get_section_relocs(std::size_t position);

// Current load address of a section index (its link address when not loaded).
std::uint32_t get_section_load_address(std::size_t index);

// Number of (load address, position) pairs of loaded sections.
std::size_t loaded_section_count();

// Native function -> (patch-section index, entry index) for functions that a
// patch section replaces.
std::unordered_map<GeneratedFunction*, std::pair<std::size_t, std::size_t>> map_function_pointers();

// The patch-section registry. Nothing in this program registers patch
// sections, so every lookup answers with its empty value.
const std::unordered_map<std::uint32_t, std::uint16_t>& get_patch_section_vram_map();
std::uint32_t get_patch_section_vram(std::size_t index);
std::uint32_t get_patch_section_rom(std::size_t index);
GeneratedFunction* get_patch_section_function(std::size_t index, std::size_t entry);
bool find_patch_section_function(std::size_t index, std::uint32_t offset, SectionFunctionRecord* out);
std::span<const RelocRecord> get_patch_section_relocs(std::size_t index);
std::span<const std::uint8_t> patch_bytes_span();
void copy_patch_bytes(std::uint8_t* rdram, std::uint32_t address);

}  // namespace vantor
