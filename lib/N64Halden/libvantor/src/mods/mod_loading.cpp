// Loading the enabled mods of a game: selection, version and dependency
// checks, placement of code mods in RDRAM, their code handles and native
// libraries, then linking (mod_linking.cpp), the hooked game functions
// (mod_regeneration.cpp) and the ordering of callbacks.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "vantor/exports.h"
#include "vantor/mod_events.h"
#include "vantor/mod_hooks.h"
#include "vantor/mods/code_handle.h"
#include "vantor/mods/mod_context.h"
#include "halden/rdram.h"
#include "vantor/rom.h"
#include "halden/sections.h"
#include "N64Vantor/mod_symbols.h"
#include "hostos/library.h"

namespace vantor::mods {

namespace {

constexpr std::uint64_t rdram_start = rdram_window_start;
constexpr std::uint64_t rdram_end = rdram_start + rdram_usable_size;
// Unused bytes left after each placed section, added once its end is rounded up to 16. The size
// check and the copy loop in load_mod_code both use it and must agree.
constexpr std::uint32_t section_gap = 1024;
constexpr const char* offline_suffix = ".offline.vtm";

// Subtracts instead of adding, so a huge size cannot wrap past the test. The order matters:
// rdram_end - address is meaningful only once address <= rdram_end holds. An empty range exactly
// at the end passes.
bool in_rdram(std::uint64_t address, std::uint64_t size) {
    return address >= rdram_start && address <= rdram_end && size <= rdram_end - address;
}

// Byte j of a big-endian stream at emulated address A goes to A XOR 3.
void write_stream(std::uint8_t* rdram, std::uint32_t address, const std::uint8_t* bytes, std::uint32_t size) {
    for (std::uint32_t j = 0; j < size; ++j) {
        // With XOR 3 the bytes of each 32-bit word are stored in reverse: offset 0 lands at 3, 1
        // at 2, 5 at 6. A null source writes zeros, which is how bss is cleared.
        rdram[(address - rdram_start + j) ^ 3] = bytes != nullptr ? bytes[j] : 0;
    }
}

std::string load_error_text(CodeModLoadError error, const std::string& error_param) {
    std::string text = code_mod_load_error_to_string(error);
    if (!error_param.empty()) {
        text += ":" + error_param;
    }
    return text;
}

// Compares as numbers, major first, so 1.10.0 is not lower than 1.9.5. Equal versions give false,
// which lets a dependency at exactly the required version pass.
bool version_lower(const Version& a, const Version& b) {
    if (a.major != b.major) return a.major < b.major;
    if (a.minor != b.minor) return a.minor < b.minor;
    return a.patch < b.patch;
}

std::string numbers(const Version& v) {
    return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
}

bool ends_with(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A library name from "mod.json" names a file beside the mod, nothing else.
bool plain_file_name(const std::string& name) {
    // Rejecting both kinds of separator, the dot names and an embedded NUL keeps the path joined
    // in load_native_libraries inside the mod's own folder.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

}  // namespace

// Code exports are searched before native library exports, so a name present in both resolves to
// the mod's translated function. A code export needs code_handle, which init_mod_code creates.
// When the name is unknown, out is left untouched.
bool ModHandle::get_export_function(const std::string& name, GenericFunction& out) const {
    if (auto found = exported_funcs.find(name); found != exported_funcs.end()) {
        out = code_handle->get_function_handle(found->second);
        return true;
    }
    if (auto found = native_library_exports.find(name); found != native_library_exports.end()) {
        out = found->second;
        return true;
    }
    return false;
}

bool ModHandle::get_global_event_index(const std::string& name, std::size_t& out) const {
    auto found = events_by_name.find(name);
    if (found == events_by_name.end()) {
        return false;
    }
    // events_by_name counts from zero within the mod; adding the handle's base gives the index
    // across the runtime and all mods. With base 13, local event 2 becomes 15.
    out = code_handle->get_base_event_index() + found->second;
    return true;
}

// Runs in phases: select and check versions, check dependencies, place code, create handles, link,
// regenerate hooked functions, sort callbacks. A phase that collects failures unloads everything
// and returns the list, so later phases can rely on all earlier ones having succeeded. An empty
// list means no failure was found.
std::vector<ModLoadFailure> ModContext::load_mods(const GameRegistration& game, std::uint8_t* rdram,
                                                  std::uint32_t ram_start, std::uint32_t& ram_used) {
    ram_used = 0;
    // Mod events are numbered after the runtime's own, so the count starts there and load_mod_code
    // raises it for each mod it places.
    num_events_ = runtime_event_count();
    loaded_code_mods_.clear();

    // Declared at function scope because rom may become a view into it, and rom is still read when
    // hooked functions are regenerated near the end.
    std::vector<std::uint8_t> transformed;
    std::span<const std::uint8_t> rom = rom_image_span();
    if (game.mod_image_source_enabled != 0) {
        using Transform = std::vector<std::uint8_t> (*)(std::span<const std::uint8_t>);
        // With the source enabled but its pointer null, transformed stays empty and so does rom.
        // load_mod_code is then told that hooks are unavailable and refuses mods that contain any.
        if (game.mod_image_source != nullptr) {
            transformed = reinterpret_cast<Transform>(game.mod_image_source)(rom);
        }
        rom = transformed;
    }
    const auto base_patched = map_function_pointers();

    auto game_found = game_index_by_id_.find(game.mod_game_id);
    if (game_found == game_index_by_id_.end()) {
        return {{game.mod_game_id, ModLoadError::InvalidGame, {}}};
    }
    // Replaced functions still in place mean that a load is active. This returns an empty list,
    // just as success does, but with ram_used at 0 and nothing changed in the loaded mods.
    if (!patched_funcs_.empty()) {
        std::printf("Mods already loaded!\n");
        return {};
    }
    // What an earlier load that replaced nothing left linked would otherwise
    // run twice: its callbacks, hooks and thunks.
    unload_all_mods();

    const std::size_t game_index = game_found->second;
    const auto& section_map = get_section_rom_map();
    std::uint32_t cursor = ram_start;

    std::vector<ModLoadFailure> failures;
    std::vector<std::size_t> selected;
    for (std::size_t i = 0; i < opened_mods_.size(); ++i) {
        ModHandle& mod = opened_mods_[i];
        const std::string& id = mod.manifest.mod_id;
        if (std::find(mod.supported_games.begin(), mod.supported_games.end(), game_index) ==
            mod.supported_games.end()) {
            continue;
        }
        // Being in either set is enough to be selected; a mod in neither is skipped without a
        // failure.
        if (enabled_mods_.count(id) == 0 && auto_enabled_mods_.count(id) == 0) {
            continue;
        }
        selected.push_back(i);
        {
            std::lock_guard lock(manager_mutex_);
            // Maps the id to its index in opened_mods_ for the dependency pass. emplace keeps the
            // first entry if an id is already present.
            loaded_mods_by_id_.emplace(id, i);
        }
        std::printf("Loading mod %s\n", id.c_str());
        std::string error_param;
        ModLoadError error = check_min_version(mod, error_param);
        if (error != ModLoadError::Good) {
            failures.push_back({id, error, error_param});
        }
    }
    if (!failures.empty()) {
        unload_all_mods();
        return failures;
    }

    // A separate pass, because a mod may depend on one that comes later in opened_mods_;
    // loaded_mods_by_id_ has to be complete before the first lookup.
    for (std::size_t i : selected) {
        for (auto& [error, text] : check_dependencies(opened_mods_[i])) {
            failures.push_back({opened_mods_[i].manifest.mod_id, error, text});
        }
    }
    if (!failures.empty()) {
        unload_all_mods();
        return failures;
    }

    // Indexed by position in opened_mods_, not by position in loaded_code_mods_, so the later
    // steps can look it up with the same i they use for the mod.
    std::vector<std::uint32_t> base_event_indices(opened_mods_.size(), 0);
    for (std::size_t i : loaded_code_mods_) {
        ModHandle& mod = opened_mods_[i];
        // Read before load_mod_code adds this mod's events. If the runtime has 10 events and the
        // first mod adds 3, that mod gets base 10 and the next one 13.
        const auto first_event = static_cast<std::uint32_t>(num_events_);
        std::uint32_t size = 0;
        CodeModLoadError error = load_mod_code(rdram, section_map, mod, cursor, !rom.empty(), size);
        if (error != CodeModLoadError::Good) {
            failures.push_back({mod.manifest.mod_id, ModLoadError::FailedToLoadCode, code_mod_load_error_to_string(error)});
            // A failed mod leaves cursor and num_events_ as they were, and the loop goes on so
            // that the remaining mods are checked too. The load is still abandoned after the loop.
            continue;
        }
        ram_used += size;
        cursor += size;
        base_event_indices[i] = first_event;
    }
    if (!failures.empty()) {
        unload_all_mods();
        return failures;
    }

    // Placement has now counted all events and given each distinct hook its slot, so the tables
    // can be sized once. The handles created next mark entries in processed_hook_slots_, which
    // must already have its full length.
    add_event_slots(num_events_);
    add_hook_slots(hook_slots_.size());
    processed_hook_slots_.assign(hook_slots_.size(), false);

    // Each step runs over every code mod before the next starts, so one load
    // lists every mod that fails the same step.
    auto each_code_mod = [&](auto&& step) {
        for (std::size_t i : loaded_code_mods_) {
            std::string error_param;
            CodeModLoadError error = step(i, error_param);
            if (error != CodeModLoadError::Good) {
                failures.push_back({opened_mods_[i].manifest.mod_id, ModLoadError::FailedToLoadCode,
                                    load_error_text(error, error_param)});
            }
        }
        return failures.empty();
    };
    if (!each_code_mod([&](std::size_t i, std::string& error_param) {
            return init_mod_code(opened_mods_[i], base_event_indices[i], error_param);
        })) {
        unload_all_mods();
        return failures;
    }
    // Linking waits until all mods have handles: looking up an export or event of another mod goes
    // through that mod's code_handle.
    if (!each_code_mod([&](std::size_t i, std::string& error_param) {
            return resolve_mod_dependencies(opened_mods_[i], i, base_patched, error_param);
        })) {
        unload_all_mods();
        return failures;
    }

    std::vector<HookTarget> targets;
    for (const auto& [definition, slot] : hook_slots_) {
        // A slot already marked belongs to a function that some mod replaces, and init_mod_code
        // has passed it to that mod's handle. The rest target the game's own functions and need
        // regeneration.
        if (!processed_hook_slots_[slot]) {
            targets.push_back({definition.section_rom, definition.function_vram, definition.at_return, slot});
        }
        // Set for processed slots as well, since the kind is needed no matter which code ends up
        // calling the hook.
        set_hook_slot_kind(slot, definition.at_return ? HookKind::Return : HookKind::Entry);
    }
    if (!targets.empty()) {
        // at_return is not part of the order, so an entry hook and a return hook on the same
        // function compare equal and end up next to each other. Functions of one section are
        // grouped in address order.
        std::sort(targets.begin(), targets.end(), [](const HookTarget& a, const HookTarget& b) {
            return a.section_rom != b.section_rom ? a.section_rom < b.section_rom : a.function_vram < b.function_vram;
        });
        failures = regenerate_with_hooks(targets, rom);
        if (!failures.empty()) {
            unload_all_mods();
            return failures;
        }
    }
    sort_event_callbacks(*this);
    sort_hooks(*this);
    // Reached only when all phases succeeded, so a failed load does not change the active game
    // here.
    active_game_ = game_index;
    return failures;
}

std::vector<std::pair<ModLoadError, std::string>> ModContext::check_dependencies(ModHandle& mod) {
    std::vector<std::pair<ModLoadError, std::string>> out;
    if (!mod.manifest.dependencies.empty()) {
        // Set for any listed dependency, even if all of them are optional.
        mod.runtime_toggleable = false;
    }
    for (const ModDependency& dependency : mod.manifest.dependencies) {
        // An absent or older optional dependency is no error, and this entry does not take the
        // other mod's runtime toggle away.
        if (dependency.optional) {
            continue;
        }
        auto loaded = loaded_mods_by_id_.find(dependency.mod_id);
        if (loaded == loaded_mods_by_id_.end()) {
            out.emplace_back(ModLoadError::MissingDependency, dependency.mod_id);
            continue;
        }
        ModHandle& other = opened_mods_[loaded->second];
        if (version_lower(other.manifest.version, dependency.version)) {
            out.emplace_back(ModLoadError::WrongDependencyVersion,
                             "requires mod \"" + dependency.mod_id + "\" " + numbers(dependency.version) + ", got " +
                                 numbers(other.manifest.version));
        }
        // A mod that others require must not be switched off while they run, so it loses its
        // runtime toggle as well.
        other.runtime_toggleable = false;
    }
    return out;
}

// Parses the symbols, checks their ranges, then copies sections and applies relocations. All error
// returns come before the first write to RDRAM and before num_events_ and hook_slots_ grow, so a
// rejected mod leaves those alone. out_size is set only on success.
CodeModLoadError ModContext::load_mod_code(std::uint8_t* rdram,
                                           const std::unordered_map<std::uint32_t, std::uint16_t>& section_map,
                                           ModHandle& mod, std::uint32_t load_address, bool hooks_available,
                                           std::uint32_t& out_size) {
    bool syms_exist = false;
    bool binary_exists = false;
    std::vector<char> syms = mod.manifest.file_handle->read_file("mod_syms.bin", syms_exist);
    std::vector<char> binary_chars = mod.manifest.file_handle->read_file("mod_binary.bin", binary_exists);
    // One file without the other is an error with its own code. If both are absent these two tests
    // pass, and the parser decides what an empty symbol span means.
    if (syms_exist && !binary_exists) return CodeModLoadError::HasSymsButNoBinary;
    if (binary_exists && !syms_exist) return CodeModLoadError::HasBinaryButNoSyms;
    std::vector<std::uint8_t> binary(binary_chars.begin(), binary_chars.end());
    binary_chars = {};

    N64Vantor::Context& context = mod.translation_context;
    // Starts from an empty context so that nothing parsed in an earlier load of this mod survives.
    context = N64Vantor::Context{};
    const std::span<const std::uint8_t> syms_bytes(reinterpret_cast<const std::uint8_t*>(syms.data()), syms.size());
    if (N64Vantor::parse_mod_symbols(syms_bytes, binary, section_map, context) != N64Vantor::ModSymbolsError::Good) {
        return CodeModLoadError::FailedToParseSyms;
    }
    // Hooking an unreplaced game function means regenerating it from the ROM image. Without an
    // image the mod is refused here, before it takes any memory.
    if (!hooks_available && !context.hooks.empty()) {
        return CodeModLoadError::HooksUnavailable;
    }

    // The symbol file is outside input: every range it names is checked
    // before anything is written, so a crafted mod writes nowhere else and
    // its functions lie inside their own sections.
    for (const N64Vantor::Section& section : context.sections) {
        // The sum is done in 64 bits: 0xFFFFFFF0 + 0x20 stays above the file size instead of
        // wrapping to 0x10.
        if (std::uint64_t{section.rom_addr} + section.size > binary.size()) return CodeModLoadError::FailedToParseSyms;
        for (const N64Vantor::Reloc& reloc : section.relocs) {
            // Must stay the same filter as in the patching loop below. A relocation skipped here
            // but applied there would be written without a range check.
            if (reloc.type != 2 || reloc.reference_symbol) continue;
            // The patch reads and writes a whole host word, which matches the emulated word only
            // at a multiple of 4. The last test demands that all four bytes lie inside the
            // section's file data, not its bss.
            if (reloc.target_section >= context.sections.size() || (reloc.address & 3) != 0 ||
                reloc.address < section.ram_addr || std::uint64_t{reloc.address} + 4 > std::uint64_t{section.ram_addr} + section.size) {
                return CodeModLoadError::FailedToParseSyms;
            }
        }
        if (section.fixed_address && !in_rdram(section.ram_addr, std::uint64_t{section.size} + section.bss_size)) {
            return CodeModLoadError::FailedToParseSyms;
        }
    }
    for (const N64Vantor::Function& function : context.functions) {
        if (function.section_index >= context.sections.size()) return CodeModLoadError::FailedToParseSyms;
        const N64Vantor::Section& section = context.sections[function.section_index];
        // Each instruction word is 4 bytes, and a function may end exactly at the section's end.
        // In a section at 0x80001000 of size 0x40, one starting at 0x80001030 may have 4 words but
        // not 5.
        if (function.vram < section.ram_addr ||
            std::uint64_t{function.vram} + 4 * std::uint64_t{function.words.size()} >
                std::uint64_t{section.ram_addr} + section.size) {
            return CodeModLoadError::FailedToParseSyms;
        }
    }
    {
        // Rehearses the placement loop in 64 bits, so the 32-bit cursor there cannot wrap. From
        // 0x80400000, size 0x104 plus bss 0x20 reaches 0x80400124, rounds up to 0x80400130, and
        // the gap makes it 0x80400530. Any change to the layout must be made in both loops.
        std::uint64_t end = load_address;
        for (const N64Vantor::Section& section : context.sections) {
            if (section.fixed_address) continue;
            end = ((end + section.size + section.bss_size + 15) & ~std::uint64_t{15}) + section_gap;
        }
        if (!in_rdram(load_address, end - load_address)) return CodeModLoadError::FailedToParseSyms;
    }

    mod.exported_funcs.clear();
    for (std::size_t f : context.exported_functions) {
        mod.exported_funcs.emplace(context.functions[f].name, f);
    }
    mod.events_by_name.clear();
    for (std::size_t i = 0; i < context.event_symbols.size(); ++i) {
        mod.events_by_name.emplace(context.event_symbols[i].name, i);
    }
    for (const std::string& id : context.dependencies) {
        // The ids "*" and "." need no manifest entry. Any other id used by the symbols must be
        // declared there, because check_dependencies looks only at the manifest.
        if (id != "*" && id != "." && mod.manifest.dependencies_by_id.count(id) == 0) {
            return CodeModLoadError::MissingDependencyInManifest;
        }
    }

    mod.section_load_addresses.assign(context.sections.size(), 0);
    std::uint32_t cursor = load_address;
    for (std::size_t i = 0; i < context.sections.size(); ++i) {
        const N64Vantor::Section& section = context.sections[i];
        if (section.fixed_address) {
            // A fixed section keeps the address it was linked for and takes no space from the
            // cursor, so relocations against it add zero.
            mod.section_load_addresses[i] = section.ram_addr;
            continue;
        }
        write_stream(rdram, cursor, binary.data() + section.rom_addr, section.size);
        mod.section_load_addresses[i] = cursor;
        cursor += section.size;
        write_stream(rdram, cursor, nullptr, section.bss_size);
        cursor += section.bss_size;
        cursor = ((cursor + 15) & ~std::uint32_t{15}) + section_gap;
    }
    // A second pass, because a relocation can point to a section placed after its own, whose
    // address is known only once the first loop is done.
    for (std::size_t i = 0; i < context.sections.size(); ++i) {
        const N64Vantor::Section& section = context.sections[i];
        for (const N64Vantor::Reloc& reloc : section.relocs) {
            if (reloc.type != 2 || reloc.reference_symbol) continue;
            const N64Vantor::Section& target = context.sections[reloc.target_section];
            const std::uint32_t at = reloc.address - section.ram_addr + mod.section_load_addresses[i];
            std::uint32_t word;
            std::memcpy(&word, rdram + (at - rdram_start), 4);
            // The word already holds a link-time address, so only the target's displacement is
            // added. Unsigned wrapping handles moves downwards: a target linked at 0x81000000 and
            // loaded at 0x80400000 turns 0x81000010 into 0x80400010.
            word += mod.section_load_addresses[reloc.target_section] - target.ram_addr;
            std::memcpy(rdram + (at - rdram_start), &word, 4);
        }
    }
    // Includes the rounding and the gap after the last section, so the caller can place the next
    // mod directly behind.
    out_size = cursor - load_address;
    num_events_ += context.event_symbols.size();
    for (const N64Vantor::FunctionHook& hook : context.hooks) {
        const HookDefinition definition{hook.target_section_vrom, hook.target_vram, (hook.flags & 1) != 0};
        // New definitions get consecutive slots from 0. A definition already present keeps its
        // slot, so several mods hooking the same point share one, while entry and return hooks on
        // one function are separate.
        hook_slots_.emplace(definition, hook_slots_.size());
    }
    context.rom = std::move(binary);
    return CodeModLoadError::Good;
}

// Creates the mod's code handle, loads its native libraries and then binds its functions to their
// loaded addresses. Hooks on functions this mod replaces are collected first, because the live
// handle takes them at construction.
CodeModLoadError ModContext::init_mod_code(ModHandle& mod, std::uint32_t base_event_index, std::string& error_param) {
    const N64Vantor::Context& context = mod.translation_context;
    std::unordered_map<std::uint64_t, std::uint64_t> entry_hooks;
    std::unordered_map<std::uint64_t, std::uint64_t> return_hooks;
    for (const N64Vantor::FunctionReplacement& replacement : context.replacements) {
        for (bool at_return : {false, true}) {
            auto found = hook_slots_.find({replacement.target_section_vrom, replacement.target_vram, at_return});
            if (found != hook_slots_.end()) {
                (at_return ? return_hooks : entry_hooks)[replacement.func_index] = found->second;
                processed_hook_slots_[found->second] = true;
            }
        }
    }
    const ModCodeHandleInputs inputs = runtime_code_handle_inputs(base_event_index);
    const std::string root = mod.manifest.mod_root_path.string();
    if (ends_with(root, offline_suffix)) {
        // An offline mod's code is already built into a library, so hook calls cannot be inserted
        // into its functions.
        if (!entry_hooks.empty() || !return_hooks.empty()) {
            return CodeModLoadError::OfflineModHooked;
        }
        std::filesystem::path library_path = mod.manifest.mod_root_path;
        // Replaces only the last extension: "foo.offline.vtm" keeps "foo.offline" and gets the
        // platform's library ending.
        library_path.replace_extension(hostos::library_extension);
        mod.code_handle = std::make_unique<DynamicLibraryCodeHandle>(library_path, context, inputs);
        if (!mod.code_handle->good()) {
            mod.code_handle.reset();
            error_param = library_path.string();
            return CodeModLoadError::FailedToLoadOfflineLibrary;
        }
        std::string text;
        // A prebuilt library may have been made for a different interface, so its version is
        // checked. The live handle below is generated by this runtime and has no such step.
        CodeModLoadError error = check_mod_dll_api_version(mod.code_handle->get_api_version(), text);
        if (error != CodeModLoadError::Good) {
            error_param = library_path.string() + (text.empty() ? "" : ":" + text);
            return error;
        }
    } else {
        mod.code_handle = std::make_unique<LiveZoveroilerCodeHandle>(context, inputs, entry_hooks, return_hooks,
                                                                     std::vector<std::uint64_t>{}, false,
                                                                     mod.manifest.mod_id);
        if (!mod.code_handle->good()) {
            mod.code_handle.reset();
            error_param.clear();
            return CodeModLoadError::FailedToTranslate;
        }
    }
    for (const NativeLibraryManifest& library : mod.manifest.native_libraries) {
        std::string text;
        CodeModLoadError error = load_native_libraries(mod, library, text);
        if (error != CodeModLoadError::Good) {
            error_param = std::move(text);
            return error;
        }
    }
    for (std::size_t i = 0; i < context.functions.size(); ++i) {
        const N64Vantor::Function& function = context.functions[i];
        if (function.section_index >= context.sections.size()) {
            return CodeModLoadError::FailedToParseSyms;
        }
        const N64Vantor::Section& section = context.sections[function.section_index];
        // Moves the link-time address to where the section was loaded: a function at 0x81000040 in
        // a section linked at 0x81000000 and loaded at 0x80400000 is bound at 0x80400040. This
        // needs the addresses from load_mod_code and a working code handle.
        bind_function_address(function.vram - section.ram_addr + mod.section_load_addresses[function.section_index],
                              native_function(mod.code_handle->get_function_handle(i)));
    }
    return CodeModLoadError::Good;
}

CodeModLoadError ModContext::load_native_libraries(ModHandle& mod, const NativeLibraryManifest& library,
                                                   std::string& error_param) {
    const std::string file_name = library.name + hostos::library_extension;
    // Tested before a path is formed, so a rejected name never reaches the library loader.
    if (!plain_file_name(library.name)) {
        error_param = file_name;
        return CodeModLoadError::FailedToLoadNativeLibrary;
    }
    const std::filesystem::path path = mod.manifest.mod_root_path.parent_path() / file_name;
    // Stored in the mod before it is tested; the mod owns the library, and the function pointers
    // exported below are valid only while it stays loaded.
    mod.loaded_native_libraries.push_back(load_dynamic_library(path));
    const DynamicLibrary& loaded = *mod.loaded_native_libraries.back();
    if (!loaded.loaded()) {
        error_param = file_name;
        return CodeModLoadError::FailedToLoadNativeLibrary;
    }
    std::string text;
    CodeModLoadError error = check_mod_dll_api_version(loaded.api_version, text);
    if (error != CodeModLoadError::Good) {
        error_param = file_name + (text.empty() ? "" : ":" + text);
        return error;
    }
    // Exports from an earlier load are dropped at the first library, and later ones add to the
    // same map. The test compares addresses, so library must refer to the element in the manifest
    // itself, not to a copy.
    if (&library == &mod.manifest.native_libraries.front()) {
        mod.native_library_exports.clear();
    }
    for (const std::string& name : library.exports) {
        // Names must be unique across all native libraries of the mod, since get_export_function
        // looks them up without a library name.
        if (mod.native_library_exports.count(name) != 0) {
            error_param = name;
            return CodeModLoadError::DuplicateExport;
        }
        auto* function = reinterpret_cast<GeneratedFunction*>(loaded.symbol(name.c_str()));
        if (function == nullptr) {
            error_param = library.name + ":" + name;
            return CodeModLoadError::FailedToFindNativeExport;
        }
        mod.native_library_exports.emplace(name, function);
    }
    return CodeModLoadError::Good;
}

}  // namespace vantor::mods
