// The symbol file's layout, written from a Context: the inverse of
// N64Vantor::parse_mod_symbols, so that a parsed file written again gives
// the same bytes.
#include <fmt/format.h>

#include "modpacker/modpacker.h"

namespace modpacker {
namespace {

struct Writer {
    std::vector<std::uint8_t> bytes;
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
};

struct Strings {
    std::string data;
    // {start, size} of a name appended to the string data.
    std::pair<std::uint32_t, std::uint32_t> add(const std::string& name) {
        std::uint32_t start = static_cast<std::uint32_t>(data.size());
        data += name;
        return {start, static_cast<std::uint32_t>(name.size())};
    }
};

}  // namespace

bool write_mod_symbols(const N64Vantor::Context& context, std::span<const std::uint32_t> game_section_roms,
                       std::vector<std::uint8_t>& out, std::string& error) {
    using N64Vantor::SectionEvent;
    using N64Vantor::SectionImport;

    // Names in record order, so that reading and writing again is stable.
    Strings strings;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> dependency_names, import_names, event_names,
        dependency_event_names, export_names;
    for (const std::string& d : context.dependencies) dependency_names.push_back(strings.add(d));
    for (const auto& i : context.import_symbols) import_names.push_back(strings.add(i.name));
    for (const auto& e : context.dependency_events) dependency_event_names.push_back(strings.add(e.event_name));
    for (std::size_t f : context.exported_functions) {
        if (f >= context.functions.size()) {
            error = fmt::format("export of function {}, but there are {} functions", f, context.functions.size());
            return false;
        }
        export_names.push_back(strings.add(context.functions[f].name));
    }
    for (const auto& e : context.event_symbols) event_names.push_back(strings.add(e.name));
    while (strings.data.size() % 4 != 0) strings.data.push_back('\0');

    Writer w;
    for (char c : std::string("N64VSYMS")) w.bytes.push_back(static_cast<std::uint8_t>(c));
    w.u32(1);
    for (std::size_t n : {context.sections.size(), context.dependencies.size(), context.import_symbols.size(),
                          context.dependency_events.size(), context.replacements.size(),
                          context.exported_functions.size(), context.callbacks.size(),
                          context.event_symbols.size(), context.hooks.size(), strings.data.size()})
        w.u32(static_cast<std::uint32_t>(n));
    w.bytes.insert(w.bytes.end(), strings.data.begin(), strings.data.end());

    for (std::size_t s = 0; s < context.sections.size(); ++s) {
        const N64Vantor::Section& section = context.sections[s];
        std::vector<const N64Vantor::Function*> functions;
        for (const N64Vantor::Function& f : context.functions)
            if (f.section_index == s) functions.push_back(&f);
        w.u32((section.fixed_address ? 1u : 0u) | (section.globally_loaded ? 2u : 0u));
        w.u32(section.rom_addr);
        w.u32(section.ram_addr);
        w.u32(section.size);
        w.u32(section.bss_size);
        w.u32(static_cast<std::uint32_t>(functions.size()));
        w.u32(static_cast<std::uint32_t>(section.relocs.size()));
        for (const N64Vantor::Function* f : functions) {
            w.u32(f->vram - section.ram_addr);
            w.u32(static_cast<std::uint32_t>(f->words.size() * 4));
        }
        for (const N64Vantor::Reloc& r : section.relocs) {
            w.u32(r.address - section.ram_addr);
            w.u32(r.type);
            if (r.target_section == SectionImport) {
                w.u32(r.symbol_index);
                w.u32(0xFFFFFFFE);
            } else if (r.target_section == SectionEvent) {
                w.u32(r.symbol_index);
                w.u32(0xFFFFFFFD);
            } else if (r.reference_symbol) {
                if (r.target_section >= game_section_roms.size()) {
                    error = fmt::format("relocation at 0x{:08X} targets game section {}, but {} are known", r.address,
                                        r.target_section, game_section_roms.size());
                    return false;
                }
                w.u32(r.target_section_offset);
                w.u32(game_section_roms[r.target_section]);
            } else if (r.target_section < context.sections.size()) {
                w.u32(r.target_section_offset);
                w.u32(0x80000000u | r.target_section);
            } else {
                error = fmt::format("relocation at 0x{:08X} targets section 0x{:04X}, which a mod cannot name",
                                    r.address, r.target_section);
                return false;
            }
        }
    }
    for (const auto& [start, size] : dependency_names) {
        w.u32(0);
        w.u32(start);
        w.u32(size);
    }
    for (std::size_t i = 0; i < import_names.size(); ++i) {
        w.u32(import_names[i].first);
        w.u32(import_names[i].second);
        w.u32(static_cast<std::uint32_t>(context.import_symbols[i].dependency_index));
    }
    for (std::size_t i = 0; i < dependency_event_names.size(); ++i) {
        w.u32(dependency_event_names[i].first);
        w.u32(dependency_event_names[i].second);
        w.u32(static_cast<std::uint32_t>(context.dependency_events[i].dependency_index));
    }
    for (const N64Vantor::FunctionReplacement& r : context.replacements) {
        w.u32(r.func_index);
        w.u32(r.target_section_vrom);
        w.u32(r.target_vram);
        w.u32(r.flags);
    }
    for (std::size_t i = 0; i < export_names.size(); ++i) {
        w.u32(static_cast<std::uint32_t>(context.exported_functions[i]));
        w.u32(export_names[i].first);
        w.u32(export_names[i].second);
    }
    for (const N64Vantor::Callback& c : context.callbacks) {
        w.u32(static_cast<std::uint32_t>(c.dependency_event_index));
        w.u32(static_cast<std::uint32_t>(c.function_index));
    }
    for (const auto& [start, size] : event_names) {
        w.u32(start);
        w.u32(size);
    }
    for (const N64Vantor::FunctionHook& h : context.hooks) {
        w.u32(h.func_index);
        w.u32(h.target_section_vrom);
        w.u32(h.target_vram);
        w.u32(h.flags);
    }
    out = std::move(w.bytes);
    return true;
}

}  // namespace modpacker
