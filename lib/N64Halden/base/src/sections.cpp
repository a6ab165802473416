/*
 * Maps the addresses of translated code to host functions while sections are loaded and unloaded.
 * set_code_sections takes the records, reset_section_tables then sorts them by ROM address and
 * fills the maps, and load_sections binds the functions of a ROM range at their RAM addresses.
 * Bindings go both to a locked map and to a page table that get_function reads without a lock. A
 * position is a place in the sorted records, while an index is the number a record carries. The
 * patch section functions give fixed, empty answers.
 */
#include "halden/sections.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

#include "hostos/process.h"

namespace vantor {

namespace {

// One load still in effect: the RAM address it was placed at and the section's position. The
// position is valid until the records are sorted again, so a reset drops these pairs.
struct LoadedSection {
    std::uint32_t load;
    std::size_t position;
};

// The lookup that calls through registers take, beside the authoritative map:
// a two-level table over every 4-byte aligned 32-bit address. A lookup is two
// loads and never waits, however often another thread swaps overlays; a
// miss, an unaligned address or a null binding falls back to the map.
constexpr unsigned slot_bits = 14;
// With 14 slot bits this is 1 << 16 = 65536 pages of 16384 slots each, together the 2^30 aligned
// addresses.
constexpr std::size_t page_count = std::size_t{1} << (30 - slot_bits);

struct LookupPage {
    std::atomic<GeneratedFunction*> slots[std::size_t{1} << slot_bits] = {};
};

std::atomic<LookupPage*> lookup_pages[page_count] = {};

// For 0x80001004 the page is 0x80001004 >> 16 = 0x8000 and the slot is 0x20000401 & 0x3FFF =
// 0x401.
std::size_t page_of(std::uint32_t address) { return address >> (slot_bits + 2); }
std::size_t slot_of(std::uint32_t address) { return (address >> 2) & ((std::size_t{1} << slot_bits) - 1); }

// Everything below is changed under this mutex only. Pages, once made, stay
// for the life of the process: a lookup may still be reading one.
std::mutex tables_mutex;

struct Tables {
    CodeSectionRecord* sections = nullptr;
    std::size_t section_count = 0;
    // Sizes load_addresses, which is addressed by a record's index; section_count is the number of
    // records and bounds positions.
    std::size_t total_count = 0;
    OverlayIndexList overlays{};
    std::vector<std::uint32_t> load_addresses;
    // The same by position in the sorted table, which is how mod code names
    // game sections. Its storage never moves once sized, as generated code
    // keeps a pointer to it.
    std::vector<std::uint32_t> position_load_addresses;
    std::unordered_map<std::uint32_t, std::uint16_t> vram_map;
    std::unordered_map<std::uint32_t, std::uint16_t> rom_map;
    std::vector<LoadedSection> loaded;
    std::unordered_map<std::uint32_t, GeneratedFunction*> functions;
};

// Never destroyed: a fixture or a game thread that ends during the static
// destructors (a benchmark's session kept for the whole process) still finds
// the tables it clears or reads.
Tables& tables() {
    static Tables* t = new Tables;
    return *t;
}

// Mirrors one binding into the lookup pages; the caller holds tables_mutex. Unaligned addresses
// have no slot and live in the map alone.
void publish(std::uint32_t address, GeneratedFunction* function) {
    if ((address & 3) != 0) {
        return;
    }
    std::atomic<LookupPage*>& entry = lookup_pages[page_of(address)];
    // Relaxed is enough, because pages are stored only here, under the mutex the caller holds.
    LookupPage* page = entry.load(std::memory_order_relaxed);
    if (page == nullptr) {
        if (function == nullptr) {
            return;
        }
        page = new LookupPage;
        // Pairs with the acquire in get_function: a reader that sees the page pointer also sees
        // its slots initialised to null.
        entry.store(page, std::memory_order_release);
    }
    page->slots[slot_of(address)].store(function, std::memory_order_release);
}

// A null function is still a binding: its slot reads as empty, so get_function takes the slow
// path, finds the entry in the map and returns null instead of ending the process.
void set_function(Tables& t, std::uint32_t address, GeneratedFunction* function) {
    t.functions[address] = function;
    publish(address, function);
}

void erase_function(Tables& t, std::uint32_t address) {
    t.functions.erase(address);
    publish(address, nullptr);
}

// Returned by reference from get_patch_section_vram_map, so it must outlive the call.
const std::unordered_map<std::uint32_t, std::uint16_t> empty_vram_map;

[[noreturn]] void function_missing(std::uint32_t address) {
    std::fprintf(stderr, "Failed to find function at 0x%08X\n", address);
    std::uintptr_t frames[12];
    std::size_t n = hostos::capture_stack(frames, 12, 0);
    const std::uintptr_t base = hostos::executable_base();
    std::fputs("  host stack:", stderr);
    for (std::size_t i = 0; i < n; ++i) {
        // Prints only frames within 256 MiB above the executable's base, as offsets from it, so
        // that they do not depend on where the host loaded it.
        if (frames[i] >= base && frames[i] < base + 0x10000000u) {
            std::fprintf(stderr, " exe+0x%llX", static_cast<unsigned long long>(frames[i] - base));
        }
    }
    std::fputc('\n', stderr);
    hostos::quick_exit(1);
}

// Answers from the authoritative map what the pages could not. The lock is dropped before
// function_missing, which ends the process, so callers never get a result for an unbound address.
[[gnu::noinline]] GeneratedFunction* get_function_slow(std::uint32_t address) {
    {
        std::lock_guard lock(tables_mutex);
        Tables& t = tables();
        auto it = t.functions.find(address);
        if (it != t.functions.end()) {
            return it->second;
        }
    }
    function_missing(address);
}

// Matches only the exact start of a function; an offset inside one gives null. The scan is linear
// and so needs no order among the functions.
const SectionFunctionRecord* find_entry(const CodeSectionRecord& section, std::uint32_t offset) {
    if (offset >= section.size) {
        return nullptr;
    }
    for (std::size_t i = 0; i < section.function_count; ++i) {
        if (section.functions[i].offset == offset) {
            return &section.functions[i];
        }
    }
    return nullptr;
}

}  // namespace

void set_code_sections(SectionList sections, OverlayIndexList overlays) {
    std::lock_guard lock(tables_mutex);
    Tables& t = tables();
    // Kept by pointer and later sorted in place, so the caller's array must stay alive and
    // writable. The maps do not follow the new records until reset_section_tables runs.
    t.sections = sections.records;
    t.section_count = sections.count;
    t.total_count = sections.total_count;
    t.overlays = overlays;
}

void reset_section_tables() {
    std::lock_guard lock(tables_mutex);
    Tables& t = tables();
    // The map is the list of what was published, so the slots have to be cleared from it before it
    // is emptied.
    for (const auto& [address, function] : t.functions) {
        publish(address, nullptr);
    }
    t.functions.clear();
    // Pairs left from an earlier game start name loads that no longer exist.
    t.loaded.clear();
    t.vram_map.clear();
    t.rom_map.clear();
    t.load_addresses.assign(t.total_count, 0);
    // Skipped when the storage is large enough; the loop below writes every position in use, so
    // old values need no clearing here.
    if (t.position_load_addresses.size() < t.section_count) {
        t.position_load_addresses.assign(t.section_count, 0);
    }
    // load_sections does binary searches on this order, and the positions stored below are places
    // in it.
    std::sort(t.sections, t.sections + t.section_count,
              [](const CodeSectionRecord& a, const CodeSectionRecord& b) { return a.rom < b.rom; });
    for (std::size_t pos = 0; pos < t.section_count; ++pos) {
        const CodeSectionRecord& s = t.sections[pos];
        if (s.index < t.load_addresses.size()) {
            t.load_addresses[s.index] = s.vram;
        }
        // Positions are held in 16 bits. Where two sections share a vram, as overlays can, the
        // later position replaces the earlier one.
        t.vram_map[s.vram] = static_cast<std::uint16_t>(pos);
        t.rom_map[s.rom] = static_cast<std::uint16_t>(pos);
        // Until it is loaded elsewhere, a section reports its linked address as its load address.
        t.position_load_addresses[pos] = s.vram;
    }
}

// Binds the sections that lie wholly in the ROM range, keeping their spacing. For rom 0x1000, size
// 0x3000 and ram 0x80100000, a section at ROM 0x2000 of size 0x1000 is placed at 0x80101000, while
// one at 0x3800 of that size ends at 0x4800, past 0x4000, and is left out.
void load_sections(std::uint32_t rom, std::uint32_t ram, std::uint32_t size) {
    std::lock_guard lock(tables_mutex);
    Tables& t = tables();
    CodeSectionRecord* begin = t.sections;
    CodeSectionRecord* end_all = t.sections + t.section_count;
    // Taken in 64 bits so that the end cannot wrap: 0xFFFFF000 + 0x2000 gives 0x100001000.
    const std::uint64_t range_end = static_cast<std::uint64_t>(rom) + size;
    CodeSectionRecord* first = std::lower_bound(begin, end_all, rom,
        [](const CodeSectionRecord& s, std::uint32_t r) { return s.rom < r; });
    // This search needs the section ends to ascend as well as their starts, which holds for
    // sections that do not overlap in ROM.
    CodeSectionRecord* last = std::partition_point(begin, end_all,
        [&](const CodeSectionRecord& s) { return static_cast<std::uint64_t>(s.rom) + s.size <= range_end; });
    // When the range falls inside a single section, first lies beyond last; the less-than test
    // then ends the loop at once, where an inequality test would run on.
    for (CodeSectionRecord* s = first; s < last; ++s) {
        std::uint32_t load = ram + (s->rom - rom);
        for (std::size_t i = 0; i < s->function_count; ++i) {
            set_function(t, load + s->functions[i].offset, s->functions[i].function);
        }
        t.loaded.push_back({load, static_cast<std::size_t>(s - begin)});
        t.position_load_addresses[static_cast<std::size_t>(s - begin)] = load;
        if (s->index < t.load_addresses.size()) {
            t.load_addresses[s->index] = load;
        }
    }
}

// Takes back every load that the RAM range covers completely and leaves those outside it. A load
// covered only in part ends the process, since its functions cannot be half bound.
void unload_sections(std::uint32_t ram, std::uint32_t size) {
    std::lock_guard lock(tables_mutex);
    Tables& t = tables();
    const std::uint64_t range_begin = ram;
    const std::uint64_t range_end = range_begin + size;
    // No increment here: erasing an entry moves the next one to index i, which must be looked at
    // too.
    for (std::size_t i = 0; i < t.loaded.size();) {
        const LoadedSection pair = t.loaded[i];
        const CodeSectionRecord& s = t.sections[pair.position];
        const std::uint64_t load_begin = pair.load;
        const std::uint64_t load_end = load_begin + s.size;
        // Both ranges exclude their end, so a section loaded up to 0x80101000 is untouched by an
        // unload that begins there.
        if (load_end <= range_begin || range_end <= load_begin) {
            ++i;
            continue;
        }
        if (load_begin < range_begin || range_end < load_end) {
            std::fprintf(stderr,
                         "Cannot partially unload section\n  rom: 0x%08X size: 0x%08X loaded_addr: 0x%08X\n"
                         "  unloaded_ram: 0x%08X unloaded_size : 0x%08X\n",
                         s.rom, s.size, pair.load, ram, size);
            hostos::quick_exit(1);
        }
        for (std::size_t f = 0; f < s.function_count; ++f) {
            erase_function(t, pair.load + s.functions[f].offset);
        }
        if (s.index < t.load_addresses.size()) {
            t.load_addresses[s.index] = s.vram;
        }
        t.position_load_addresses[pair.position] = s.vram;
        t.loaded.erase(t.loaded.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Finds the host function for a call through a register, normally without a lock. The alignment
// test is needed because slot_of drops the low two bits: 0x80001002 would otherwise get the
// function at 0x80001000.
GeneratedFunction* get_function(std::uint32_t address) {
    if (LookupPage* page = lookup_pages[page_of(address)].load(std::memory_order_acquire)) [[likely]] {
        if (GeneratedFunction* function = page->slots[slot_of(address)].load(std::memory_order_acquire)) [[likely]] {
            if ((address & 3) == 0) [[likely]] {
                return function;
            }
        }
    }
    return get_function_slow(address);
}

// Binds a single address outside any section load, replacing what was bound there. No load pair
// records it, so a reset clears it but unload_sections does not look for it.
void bind_function_address(std::uint32_t address, GeneratedFunction* function) {
    std::lock_guard lock(tables_mutex);
    set_function(tables(), address, function);
}

bool function_bound(std::uint32_t address) {
    std::lock_guard lock(tables_mutex);
    return tables().functions.count(address) != 0;
}

bool find_section_function(std::size_t position, std::uint32_t offset, SectionFunctionRecord* out) {
    Tables& t = tables();
    if (position >= t.section_count) {
        return false;
    }
    const SectionFunctionRecord* entry = find_entry(t.sections[position], offset);
    if (entry == nullptr) {
        return false;
    }
    *out = *entry;
    return true;
}

GeneratedFunction* get_section_function(std::uint16_t position, std::uint32_t offset) {
    Tables& t = tables();
    if (position >= t.section_count) {
        return nullptr;
    }
    const SectionFunctionRecord* entry = find_entry(t.sections[position], offset);
    return entry ? entry->function : nullptr;
}

// Takes an address in the section's linked range, not where it is loaded now. An address below the
// section's start wraps to a large offset, such as 0xFFFFFFFC for four bytes below, which the size
// check in find_entry rejects.
GeneratedFunction* get_function_in_section(std::uint32_t section_vram, std::uint32_t address) {
    Tables& t = tables();
    auto it = t.vram_map.find(section_vram);
    if (it == t.vram_map.end()) {
        return nullptr;
    }
    return get_section_function(it->second, address - t.sections[it->second].vram);
}

const std::unordered_map<std::uint32_t, std::uint16_t>& get_section_vram_map() {
    return tables().vram_map;
}

const std::unordered_map<std::uint32_t, std::uint16_t>& get_section_rom_map() {
    return tables().rom_map;
}

GeneratedFunction* get_function_in_rom_section(std::uint32_t section_rom, std::uint32_t address) {
    Tables& t = tables();
    auto it = t.rom_map.find(section_rom);
    if (it == t.rom_map.end()) {
        return nullptr;
    }
    return get_section_function(it->second, address - t.sections[it->second].vram);
}

std::span<const std::uint32_t> section_load_addresses_by_position() {
    Tables& t = tables();
    // Limited to section_count, as the vector may still be longer from an earlier, larger table.
    return {t.position_load_addresses.data(), t.section_count};
}

// The position is not checked, so it must be below the section count.
std::uint32_t get_section_vram(std::size_t position) {
    return tables().sections[position].vram;
}

std::span<const RelocRecord> get_section_relocs(std::size_t position) {
    Tables& t = tables();
    if (position >= t.section_count || t.sections[position].relocs == nullptr) {
        return {};
    }
    return {t.sections[position].relocs, t.sections[position].reloc_count};
}

std::uint32_t get_section_load_address(std::size_t index) {
    std::lock_guard lock(tables_mutex);
    Tables& t = tables();
    // An index beyond the table gives 0, as does one that no record carries.
    return index < t.load_addresses.size() ? t.load_addresses[index] : 0;
}

std::size_t loaded_section_count() {
    std::lock_guard lock(tables_mutex);
    return tables().loaded.size();
}

std::unordered_map<GeneratedFunction*, std::pair<std::size_t, std::size_t>> map_function_pointers() {
    return {};
}

const std::unordered_map<std::uint32_t, std::uint16_t>& get_patch_section_vram_map() {
    return empty_vram_map;
}

std::uint32_t get_patch_section_vram(std::size_t) {
    return 0xFFFFFFFFu;
}

std::uint32_t get_patch_section_rom(std::size_t) {
    return 0xFFFFFFFFu;
}

GeneratedFunction* get_patch_section_function(std::size_t, std::size_t) {
    return nullptr;
}

bool find_patch_section_function(std::size_t, std::uint32_t, SectionFunctionRecord*) {
    return false;
}

std::span<const RelocRecord> get_patch_section_relocs(std::size_t) {
    return {};
}

std::span<const std::uint8_t> patch_bytes_span() {
    return {};
}

void copy_patch_bytes(std::uint8_t*, std::uint32_t) {}

}  // namespace vantor
