#include "N64Vantor/mod_symbols.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace N64Vantor {

namespace {

constexpr std::size_t kHeaderSize = 52;

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint32_t u32(std::size_t at) const {
        const std::uint8_t* p = bytes_.data() + at;
        return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    }
    std::size_t size() const { return bytes_.size(); }
    std::size_t left(std::size_t offset) const { return offset <= size() ? size() - offset : 0; }
    // Whether count records of record_size bytes fit at offset; 64-bit
    // arithmetic, so a huge count cannot wrap.
    bool fits(std::size_t offset, std::uint64_t count, std::uint64_t record_size) const {
        return count * record_size <= left(offset);
    }
    std::string text(std::size_t at, std::size_t size) const {
        return std::string(reinterpret_cast<const char*>(bytes_.data() + at), size);
    }

private:
    std::span<const std::uint8_t> bytes_;
};

// Reads the tables front to back. Function words are only counted here
// (word_counts, by function index): mod_binary.bin bounds them before any
// storage is made for them.
bool parse_tables(std::span<const std::uint8_t> symbols,
                  const std::unordered_map<std::uint32_t, std::uint16_t>& section_map, Context& context,
                  std::vector<std::uint32_t>& word_counts) {
    Reader r(symbols);
    if (r.size() < kHeaderSize) return false;
    const std::uint32_t num_sections = r.u32(12);
    const std::uint32_t num_dependencies = r.u32(16);
    const std::uint32_t num_imports = r.u32(20);
    const std::uint32_t num_dependency_events = r.u32(24);
    const std::uint32_t num_replacements = r.u32(28);
    const std::uint32_t num_exports = r.u32(32);
    const std::uint32_t num_callbacks = r.u32(36);
    const std::uint32_t num_events = r.u32(40);
    const std::uint32_t num_hooks = r.u32(44);
    const std::size_t string_data_size = r.u32(48);
    if (string_data_size % 4 != 0) {
        std::printf("String data size of %zu is not a multiple of 4\n", string_data_size);
        return false;
    }
    if (!r.fits(kHeaderSize, string_data_size, 1)) return false;
    const std::size_t strings = kHeaderSize;
    std::size_t offset = kHeaderSize + string_data_size;

    auto name_ok = [&](const char* what, std::size_t index, std::uint32_t start, std::uint32_t size) {
        if (std::uint64_t{start} + size <= string_data_size) return true;
        std::printf("%s %zu has a name start of %u and size of %u, which extend beyond the string data's "
                    "total size of %zu\n",
                    what, index, start, size, string_data_size);
        return false;
    };
    auto name = [&](std::uint32_t start, std::uint32_t size) { return r.text(strings + start, size); };
    // Every table is checked against the bytes left before anything is sized
    // from its count: a small file must never ask for a huge allocation.
    auto read = [&](const char* message, std::uint32_t count, std::size_t record_size) {
        if (r.fits(offset, count, record_size)) return true;
        std::printf(message, static_cast<std::size_t>(count));
        return false;
    };

    if (!r.fits(offset, num_sections, 28)) return false;
    context.sections.resize(num_sections);
    for (std::size_t i = 0; i < num_sections; ++i) {
        if (!r.fits(offset, 1, 28)) return false;
        const std::uint32_t flags = r.u32(offset);
        Section& section = context.sections[i];
        section.rom_addr = r.u32(offset + 4);
        section.ram_addr = r.u32(offset + 8);
        section.size = r.u32(offset + 12);
        section.bss_size = r.u32(offset + 16);
        const std::uint32_t num_funcs = r.u32(offset + 20);
        const std::uint32_t num_relocs = r.u32(offset + 24);
        section.relocatable = true;
        section.fixed_address = flags & 1;
        section.globally_loaded = flags & 2;
        offset += 28;
        if (section.fixed_address && !section.globally_loaded) {
            std::printf("Fixed address sections that aren't globally loaded aren't currently supported\n");
            return false;
        }
        if (section.globally_loaded && !section.fixed_address) {
            std::printf("A globally loaded section must have a fixed address\n");
            return false;
        }
        if (!r.fits(offset, num_funcs, 8)) {
            std::printf("Failed to read funcs (count: %d)\n", static_cast<int>(num_funcs));
            return false;
        }
        if (!r.fits(offset + std::size_t{num_funcs} * 8, num_relocs, 16)) {
            std::printf("Failed to read relocs (count: %d)\n", static_cast<int>(num_relocs));
            return false;
        }
        context.functions.reserve(context.functions.size() + num_funcs);
        for (std::size_t k = 0; k < num_funcs; ++k, offset += 8) {
            const std::uint32_t section_offset = r.u32(offset);
            const std::uint32_t size = r.u32(offset + 4);
            if ((section.rom_addr + section_offset) % 4 != 0) {
                std::printf("Function %zu in section %zu file offset is not a multiple of 4\n", k, i);
                return false;
            }
            if (size % 4 != 0) {
                std::printf("Function %zu in section %zu size is not a multiple of 4\n", k, i);
                return false;
            }
            Function function;
            function.vram = section.ram_addr + section_offset;
            function.rom = section.rom_addr + section_offset;
            word_counts.push_back(size / 4);
            function.section_index = static_cast<std::uint16_t>(i);
            context.functions_by_vram[function.vram].push_back(context.functions.size());
            context.functions.push_back(std::move(function));
        }
        section.relocs.reserve(num_relocs);
        for (std::size_t j = 0; j < num_relocs; ++j, offset += 16) {
            const std::uint32_t section_offset = r.u32(offset);
            Reloc reloc;
            reloc.address = section_offset + section.ram_addr;
            reloc.type = static_cast<std::uint8_t>(r.u32(offset + 4));
            const std::uint32_t target_offset = r.u32(offset + 8);
            const std::uint32_t target_vrom = r.u32(offset + 12);
            // A relocation patches a whole word of its own section; one outside
            // it would make the loader write past the section it places.
            if (std::uint64_t{section_offset} + 4 > section.size) {
                std::printf("Reloc %zu in section %zu is at offset 0x%08X, outside the section's %u bytes\n", j, i,
                            section_offset, section.size);
                return false;
            }
            if (target_vrom == 0xFFFFFFFE || target_vrom == 0xFFFFFFFD) {
                reloc.target_section = target_vrom == 0xFFFFFFFE ? SectionImport : SectionEvent;
                reloc.symbol_index = target_offset;
                reloc.reference_symbol = true;
            } else if (target_vrom & 0x80000000u) {
                const std::uint32_t local = target_vrom & 0xFFFF;
                if (local >= num_sections) {
                    std::printf("Reloc %zu in section %zu references local section %u, but only %zu exist\n", j, i,
                                local, static_cast<std::size_t>(num_sections));
                    return false;
                }
                reloc.target_section = static_cast<std::uint16_t>(local);
                reloc.target_section_offset = target_offset;
            } else {
                auto found = section_map.find(target_vrom);
                if (found == section_map.end()) {
                    std::printf("Reloc %zu in section %zu has a target section vrom (%08X) that doesn't match any "
                                "original section\n",
                                j, i, target_vrom);
                    return false;
                }
                reloc.target_section = found->second;
                reloc.target_section_offset = target_offset;
                reloc.reference_symbol = true;
            }
            section.relocs.push_back(reloc);
        }
    }

    if (!read("Failed to read dependencies (count: %zu)\n", num_dependencies, 12)) return false;
    for (std::size_t d = 0; d < num_dependencies; ++d, offset += 12) {
        const std::uint32_t start = r.u32(offset + 4), size = r.u32(offset + 8);
        if (!name_ok("Dependency", d, start, size)) return false;
        context.add_dependency(name(start, size));
    }

    if (!read("Failed to read imports (count: %zu)\n", num_imports, 12)) return false;
    for (std::size_t m = 0; m < num_imports; ++m, offset += 12) {
        const std::uint32_t start = r.u32(offset), size = r.u32(offset + 4), dependency = r.u32(offset + 8);
        if (!name_ok("Import", m, start, size)) return false;
        if (dependency >= num_dependencies) {
            std::printf("Import %zu belongs to dependency %u, but only %zu dependencies were specified\n", m,
                        dependency, static_cast<std::size_t>(num_dependencies));
            return false;
        }
        // A repeated dependency name holds fewer entries than the header counts.
        if (dependency >= context.dependencies.size()) {
            std::printf("Import %zu belongs to dependency %u, but only %zu distinct dependencies exist\n", m,
                        dependency, context.dependencies.size());
            return false;
        }
        context.add_import_symbol(name(start, size), dependency);
    }

    if (!read("Failed to read dependency events (count: %zu)\n", num_dependency_events, 12)) return false;
    for (std::size_t v = 0; v < num_dependency_events; ++v, offset += 12) {
        const std::uint32_t start = r.u32(offset), size = r.u32(offset + 4), dependency = r.u32(offset + 8);
        if (!name_ok("Dependency event", v, start, size)) return false;
        std::size_t index;
        context.add_dependency_event(name(start, size), dependency, index);
    }

    if (!read("Failed to read replacements (count: %zu)\n", num_replacements, 16)) return false;
    context.replacements.reserve(num_replacements);
    for (std::size_t p = 0; p < num_replacements; ++p, offset += 16) {
        FunctionReplacement replacement{r.u32(offset), r.u32(offset + 4), r.u32(offset + 8), r.u32(offset + 12)};
        if (replacement.func_index >= context.functions.size()) {
            std::printf("Replacement %zu uses function %u, but only %zu functions were specified\n", p,
                        replacement.func_index, context.functions.size());
            return false;
        }
        context.replacements.push_back(replacement);
    }

    if (!read("Failed to read exports (count: %zu)\n", num_exports, 12)) return false;
    context.exported_functions.resize(num_exports);
    for (std::size_t e = 0; e < num_exports; ++e, offset += 12) {
        const std::uint32_t func_index = r.u32(offset), start = r.u32(offset + 4), size = r.u32(offset + 8);
        if (func_index >= context.functions.size()) {
            std::printf("Export %zu has a function index of %u, but the symbol file only has %zu functions\n", e,
                        func_index, context.functions.size());
            return false;
        }
        if (!name_ok("Export", e, start, size)) return false;
        Function& function = context.functions[func_index];
        std::string export_name = name(start, size);
        if (!function.name.empty()) {
            std::printf("Function %u is exported twice (%s and %s)\n", func_index, function.name.c_str(),
                        export_name.c_str());
            return false;
        }
        context.exported_functions[e] = func_index;
        function.name = std::move(export_name);
    }

    if (!read("Failed to read callbacks (count: %zu)\n", num_callbacks, 8)) return false;
    for (std::size_t c = 0; c < num_callbacks; ++c, offset += 8) {
        const std::uint32_t event = r.u32(offset), func_index = r.u32(offset + 4);
        if (event >= num_dependency_events) {
            std::printf("Callback %zu is connected to dependency event %u, but only %zu dependency events were "
                        "specified\n",
                        c, event, static_cast<std::size_t>(num_dependency_events));
            return false;
        }
        if (func_index >= context.functions.size()) {
            std::printf("Callback %zu uses function %u, but only %zu functions were specified\n", c, func_index,
                        context.functions.size());
            return false;
        }
        // Dropped or merged dependency events leave fewer than the header counts.
        if (event >= context.dependency_events.size()) {
            std::printf("Callback %zu is connected to dependency event %u, but only %zu distinct dependency events "
                        "exist\n",
                        c, event, context.dependency_events.size());
            return false;
        }
        context.add_callback(event, func_index);
    }

    if (!read("Failed to read events (count: %zu)\n", num_events, 8)) return false;
    for (std::size_t n = 0; n < num_events; ++n, offset += 8) {
        const std::uint32_t start = r.u32(offset), size = r.u32(offset + 4);
        if (!name_ok("Event", n, start, size)) return false;
        context.add_event_symbol(name(start, size));
    }

    if (!read("Failed to read hooks (count: %zu)\n", num_hooks, 16)) return false;
    context.hooks.reserve(num_hooks);
    for (std::size_t h = 0; h < num_hooks; ++h, offset += 16) {
        FunctionHook hook{r.u32(offset), r.u32(offset + 4), r.u32(offset + 8), r.u32(offset + 12)};
        if (hook.func_index >= context.functions.size()) {
            std::printf("Hook %zu uses function %u, but only %zu functions were specified\n", h, hook.func_index,
                        context.functions.size());
            return false;
        }
        context.hooks.push_back(hook);
    }
    return offset == r.size();
}

}  // namespace

ModSymbolsError parse_mod_symbols(std::span<const std::uint8_t> symbols, std::span<const std::uint8_t> binary,
                                  const std::unordered_map<std::uint32_t, std::uint16_t>& section_map,
                                  Context& context) {
    context = Context{};
    if (symbols.data() == nullptr || symbols.size() < 12 || std::memcmp(symbols.data(), "N64VSYMS", 8) != 0)
        return ModSymbolsError::NotASymbolFile;
    const std::uint8_t* v = symbols.data() + 8;
    if ((v[0] | v[1] << 8 | v[2] << 16 | static_cast<std::uint32_t>(v[3]) << 24) != 1)
        return ModSymbolsError::UnknownSymbolFileVersion;
    std::vector<std::uint32_t> word_counts;
    if (!parse_tables(symbols, section_map, context, word_counts)) {
        context = Context{};
        return ModSymbolsError::CorruptSymbolFile;
    }
    for (std::size_t f = 0; f < context.functions.size(); ++f) {
        Function& function = context.functions[f];
        const std::uint64_t end = std::uint64_t{function.rom} + 4 * std::uint64_t{word_counts[f]};
        if (end > binary.size()) {
            context = Context{};
            return ModSymbolsError::FunctionOutOfBounds;
        }
        function.words.resize(word_counts[f]);
        if (!function.words.empty())
            std::memcpy(function.words.data(), binary.data() + function.rom, 4 * function.words.size());
    }
    // The loader copies each section's bytes out of mod_binary.bin.
    for (std::size_t i = 0; i < context.sections.size(); ++i) {
        const Section& section = context.sections[i];
        if (std::uint64_t{section.rom_addr} + section.size > binary.size()) {
            std::printf("Section %zu covers bytes 0x%08X to 0x%08X, past the end of the %zu-byte binary\n", i,
                        section.rom_addr, section.rom_addr + section.size, binary.size());
            context = Context{};
            return ModSymbolsError::CorruptSymbolFile;
        }
    }
    return ModSymbolsError::Good;
}

}  // namespace N64Vantor
