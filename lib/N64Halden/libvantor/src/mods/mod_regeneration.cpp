// Hooked game functions: translated again from the game image with the hook
// calls built in, and every original native entry redirected to its new code,
// so that direct callers, the lookup and function pointers all run the hooks.
#include "vantor/mods/regeneration.h"

#include <cstring>
#include <string>

#include "entry_redirect.h"
#include "function_text.h"
#include "vantor/mods/code_handle.h"
#include "halden/sections.h"

namespace vantor::mods {

namespace {

ModLoadFailure hook_failure(CodeModLoadError error, std::uint32_t section_rom, std::uint32_t vram) {
    return {{}, ModLoadError::FailedToLoadCode,
            code_mod_load_error_to_string(error) + ":" + game_function_text(section_rom, vram)};
}

// The name comes from the function's index in the inputs and not from its address, so two
// functions of one context cannot share a name even when their sections overlap in memory. Index 3
// gives patch_function_3.
std::string function_name(std::size_t index) {
    return "patch_function_" + std::to_string(index);
}

}  // namespace

// Flattens the hook targets into arrays: section records, functions with their native entries, the
// relocations inside those functions, and hook slots keyed by function index. The walk needs the
// targets grouped by section and rising in address within one, because the relocation cursor moves
// only forward and a target is compared only with the one before it. An empty result means
// success; the first target that fails ends the walk and leaves `out` partly filled.
std::vector<ModLoadFailure> gather_hooked_game_functions(
    const std::vector<HookTarget>& targets, const std::unordered_map<std::uint32_t, std::uint16_t>& section_map,
    const std::unordered_map<GeneratedFunction*, std::pair<std::size_t, std::size_t>>&,
    std::span<const std::uint8_t> rom, RegenerationInputs& out) {
    // No patch sections are registered here, so every hooked function comes
    // from the game's own code sections.
    out = RegenerationInputs{};
    // Points into out.sections, where a push may move the elements; it is set again right after
    // each push, before anything reads it.
    const RegenerationSection* current = nullptr;
    std::span<const RelocRecord> relocs;
    std::size_t reloc_cursor = 0;
    bool have_function = false;
    std::uint32_t last_vram = 0;
    for (const HookTarget& target : targets) {
        if (current == nullptr || current->rom != target.section_rom) {
            auto found = section_map.find(target.section_rom);
            if (found == section_map.end()) {
                return {hook_failure(CodeModLoadError::InvalidHook, target.section_rom, target.function_vram)};
            }
            relocs = get_section_relocs(found->second);
            // The counts so far become the section's first function and first relocation. No end
            // is stored: the next section's start marks it.
            out.sections.push_back({target.section_rom, get_section_vram(found->second), found->second,
                                    out.functions.size(), out.relocations.size(), !relocs.empty()});
            current = &out.sections.back();
            // Sections can share addresses, so without this reset a function at the same vram as
            // the last one of the previous section would be taken for that function.
            have_function = false;
            reloc_cursor = 0;
        }
        // An entry hook and a return hook on one function arrive as two neighbouring targets; the
        // second skips this block and shares the function's index.
        if (!have_function || target.function_vram != last_vram) {
            const std::uint32_t offset = target.function_vram - current->vram;
            SectionFunctionRecord record{};
            if (!find_section_function(current->position, offset, &record)) {
                return {hook_failure(CodeModLoadError::InvalidHook, target.section_rom, target.function_vram)};
            }
            // A console-OS routine bound there has no MIPS code to translate;
            // code the image does not hold cannot be translated either; and a
            // native entry that cannot take the jump whole cannot be redirected.
            const std::uint64_t rom_start = std::uint64_t{target.section_rom} + offset;
            // The end is computed in 64 bits, so a high ROM address plus the size cannot wrap
            // round and pass the bound.
            if (record.size == 0 || record.size % 4 != 0 || rom_start + record.size > rom.size() ||
                !redirect_allowed(record.function)) {
                return {hook_failure(CodeModLoadError::CannotBeHooked, target.section_rom, target.function_vram)};
            }
            // Both arrays grow in step, so one index names the same function in each;
            // regenerate_functions pairs new code with native entries by it.
            out.functions.push_back({offset, record.size});
            out.native_entries.push_back(record.function);
            // Needs relocations sorted by offset. For a function at offset 0x100 of size 0x20,
            // this passes those below 0x100, the next loop takes 0x100 to 0x11F, and one at 0x120
            // waits for a later function.
            while (reloc_cursor < relocs.size() && relocs[reloc_cursor].offset < offset) {
                ++reloc_cursor;
            }
            while (reloc_cursor < relocs.size() && relocs[reloc_cursor].offset < std::uint64_t{offset} + record.size) {
                const RelocRecord& reloc = relocs[reloc_cursor++];
                out.relocations.push_back({reloc.offset, reloc.target_section, reloc.target_vram, reloc.type});
            }
            have_function = true;
            last_vram = target.function_vram;
        }
        // The last function pushed is the target's own, whether it was added just now or by the
        // target before. A second target of the same kind for it replaces the slot.
        const std::uint64_t index = out.functions.size() - 1;
        (target.at_return ? out.return_hooks : out.entry_hooks)[index] = target.slot;
    }
    return {};
}

// Expands the flat inputs into the translator's form. Each section owns the functions from its
// first index up to the next section's: with starts 0 and 2 and five functions, the sections hold
// 0 to 1 and 2 to 4. `rom` must be the image the inputs were gathered from, since the ranges were
// checked there.
void build_regeneration_context(N64Vantor::Context& out, const RegenerationInputs& inputs,
                                std::span<const std::uint8_t> rom) {
    out = N64Vantor::Context{};
    out.rom.assign(rom.begin(), rom.end());
    out.lookup_all_jal_targets = true;
    for (std::size_t g = 0; g < inputs.sections.size(); ++g) {
        const RegenerationSection& record = inputs.sections[g];
        const bool last = g + 1 == inputs.sections.size();
        const std::size_t functions_end = last ? inputs.functions.size() : inputs.sections[g + 1].first_function;
        const std::size_t relocs_end = last ? inputs.relocations.size() : inputs.sections[g + 1].first_relocation;
        N64Vantor::Section section;
        section.rom_addr = record.rom;
        section.ram_addr = record.vram;
        section.relocatable = record.relocatable;
        for (std::size_t r = record.first_relocation; r < relocs_end; ++r) {
            const RegenerationReloc& reloc = inputs.relocations[r];
            N64Vantor::Reloc copy;
            copy.address = record.vram + reloc.offset;
            copy.target_section_offset = reloc.target_offset;
            // For an event target the offset doubles as the symbol index; other targets get 0.
            copy.symbol_index = reloc.target_section == N64Vantor::SectionEvent ? reloc.target_offset : 0;
            copy.target_section = static_cast<std::uint16_t>(reloc.target_section);
            copy.type = static_cast<std::uint8_t>(reloc.type);
            copy.reference_symbol = true;
            section.relocs.push_back(copy);
        }
        out.sections.push_back(std::move(section));
        // `i` counts across all sections, so the context keeps the order of inputs.functions.
        for (std::size_t i = record.first_function; i < functions_end; ++i) {
            const RegenerationFunction& entry = inputs.functions[i];
            N64Vantor::Function function;
            function.vram = record.vram + entry.offset;
            function.rom = record.rom + entry.offset;
            // Words stay in the image's (big-endian) byte order, as the
            // translator reads them.
            function.words.resize(entry.size / 4);
            std::memcpy(function.words.data(), rom.data() + function.rom, entry.size);
            function.name = function_name(i);
            function.section_index = static_cast<std::uint16_t>(g);
            // Taken before the push, so the size is the index the function is about to get. Each
            // address has a list because sections may overlap.
            out.functions_by_vram[function.vram].push_back(out.functions.size());
            out.functions.push_back(std::move(function));
        }
    }
}

// All or nothing: on failure it returns null, leaves `redirects` empty and has put back the
// entries it had changed. The redirects jump into the returned handle's code, so the handle must
// outlive them.
std::unique_ptr<ModCodeHandle> regenerate_functions(const RegenerationInputs& inputs, std::span<const std::uint8_t> rom,
                                                    std::vector<RegeneratedRedirect>& redirects) {
    redirects.clear();
    std::unique_ptr<ModCodeHandle> handle;
    {
        // The context holds a copy of the whole ROM; the block drops it before the native entries
        // are changed.
        N64Vantor::Context context;
        build_regeneration_context(context, inputs, rom);
        std::vector<std::uint64_t> positions;
        for (const RegenerationSection& section : inputs.sections) {
            positions.push_back(section.position);
        }
        handle = std::make_unique<LiveZoveroilerCodeHandle>(context, runtime_code_handle_inputs(0), inputs.entry_hooks,
                                                            inputs.return_hooks, std::move(positions), true);
        if (!handle->good()) {
            return nullptr;
        }
        std::string error_param;
        if (handle->populate_reference_symbols(context, error_param) != CodeModLoadError::Good) {
            return nullptr;
        }
    }
    for (std::size_t i = 0; i < inputs.native_entries.size(); ++i) {
        GeneratedFunction* original = inputs.native_entries[i];
        RegeneratedRedirect redirect{original, {}};
        // Saved before the jump is written over these bytes; afterwards the original start of the
        // function would be lost.
        std::memcpy(redirect.saved.data(), reinterpret_cast<const void*>(original), redirect.saved.size());
        if (!write_entry_redirect(original, reinterpret_cast<const void*>(native_function(handle->get_function_handle(i))))) {
            for (const RegeneratedRedirect& done : redirects) {
                write_native_code(reinterpret_cast<void*>(done.function), done.saved.data(), done.saved.size());
            }
            redirects.clear();
            return nullptr;
        }
        redirects.push_back(redirect);
    }
    return handle;
}

// A bad target is found before anything changes, so the earlier hooks keep running. If the
// translation fails later, the old redirects are already gone and the game runs its original
// entries without hooks.
std::vector<ModLoadFailure> ModContext::regenerate_with_hooks(const std::vector<HookTarget>& targets,
                                                              std::span<const std::uint8_t> rom) {
    RegenerationInputs inputs;
    std::vector<ModLoadFailure> failures =
        gather_hooked_game_functions(targets, get_section_rom_map(), map_function_pointers(), rom, inputs);
    if (!failures.empty()) {
        return failures;
    }
    // The previous code may be dropped only once nothing jumps into it.
    for (const RegeneratedRedirect& redirect : regenerated_redirects_) {
        // This must also come before regenerate_functions, which saves each entry's present bytes:
        // a jump left here would be saved as if it were the original code.
        write_native_code(reinterpret_cast<void*>(redirect.function), redirect.saved.data(), redirect.saved.size());
    }
    regenerated_redirects_.clear();
    regenerated_code_ = regenerate_functions(inputs, rom, regenerated_redirects_);
    if (regenerated_code_ == nullptr) {
        return {{{}, ModLoadError::FailedToLoadCode, code_mod_load_error_to_string(CodeModLoadError::InternalError)}};
    }
    return {};
}

}  // namespace vantor::mods
