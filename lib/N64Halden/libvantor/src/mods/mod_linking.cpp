// Linking a loaded code mod: its calls into the game, imports, callbacks,
// hooks, section addresses and replacements of game functions; and undoing
// all of it.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "entry_redirect.h"
#include "function_text.h"
#include "hostos/library.h"
#include "vantor/exports.h"
#include "vantor/mod_access.h"
#include "vantor/mod_events.h"
#include "vantor/mod_hooks.h"
#include "N64Vantor/live_generator.h"
#include "vantor/mods/code_handle.h"
#include "vantor/mods/mod_context.h"
#include "halden/sections.h"
#include "veskor/errors.h"

namespace vantor::mods {

namespace {

// The context whose mods were linked last: the thunks of unmet imports read
// their names from it (the runtime's own context in the program).
std::atomic<ModContext*> linked_context{nullptr};

// Reached only through the thunk bound to an import of an optional
// dependency that is not loaded.
void unmet_dependency_handler(std::uint8_t*, RegisterContext*, std::uint64_t value) {
    const std::size_t mod_index = static_cast<std::uint32_t>(value);
    const std::size_t import_index = value >> 32;
    std::string name;
    std::pair<std::string, std::string> import;
    with_mod_context("unmet_dependency_handler", [&](ModContext&) {
        const ModContext* context = linked_context.load();
        name = context->get_mod_display_name(mod_index);
        import = context->get_mod_import_info(mod_index, import_index);
    });
    const auto& [dependency, function] = import;
    const std::string message = "Fatal error in mod \"" + name + "\": Called function \"" + function +
                                "\" in unmet optional dependency \"" + dependency + "\".\n";
    veskor::show_error_message(message.c_str());
    veskor::error_exit("lib/N64Halden/libvantor/src/mods/mod_linking.cpp", __LINE__, "unmet_dependency_handler", 1);
}

}  // namespace

// The page stays executable while it is written: another thread may run code
// on it.
bool write_native_code(void* target, const std::uint8_t* bytes, std::size_t size) {
    if (!hostos::set_code_access(target, size, hostos::CodeAccess::ReadWriteExecute)) {
        return false;
    }
    std::memcpy(target, bytes, size);
    hostos::set_code_access(target, size, hostos::CodeAccess::ReadExecute);
    __builtin___clear_cache(static_cast<char*>(target), static_cast<char*>(target) + size);
    return true;
}

// An absolute jump over the first 12 bytes: mov rax, imm64; jmp rax. A
// function shorter than that, or one whose code is shared with another
// symbol (folded identical code), would lose more than itself.
bool redirect_allowed(GeneratedFunction* target) {
    std::size_t size = 0;
    std::size_t names = 0;
    if (!hostos::function_symbol_extent(reinterpret_cast<const void*>(target), size, names)) {
        return true;  // no symbol table to tell: the build keeps functions apart and aligned
    }
    return size >= redirect_size && names == 1;
}

bool write_entry_redirect(GeneratedFunction* target, const void* new_code) {
    std::uint8_t patch[redirect_size] = {0x48, 0xB8};
    const auto address = reinterpret_cast<std::uint64_t>(new_code);
    std::memcpy(patch + 2, &address, 8);
    patch[10] = 0xFF;
    patch[11] = 0xE0;
    return write_native_code(reinterpret_cast<void*>(target), patch, sizeof patch);
}

CodeModLoadError ModContext::resolve_mod_dependencies(
    ModHandle& mod, std::size_t mod_index,
    const std::unordered_map<GeneratedFunction*, std::pair<std::size_t, std::size_t>>& base_patched,
    std::string& error_param) {
    linked_context.store(this);
    const N64Vantor::Context& context = mod.translation_context;
    ModCodeHandle& code = *mod.code_handle;
    CodeModLoadError error = code.populate_reference_symbols(context, error_param);
    if (error != CodeModLoadError::Good) {
        return error;
    }
    auto loaded_mod = [&](const std::string& id) -> const ModHandle* {
        auto found = loaded_mods_by_id_.find(id);
        return found != loaded_mods_by_id_.end() ? &opened_mods_[found->second] : nullptr;
    };
    // A thunk lives until the mods unload; null when no code could be made.
    auto bind = [&](N64Vantor::BoundHandler* handler, std::uint64_t value) -> GeneratedFunction* {
        N64Vantor::BoundThunk thunk = N64Vantor::make_bound_thunk(handler, value);
        if (thunk.entry == nullptr) {
            error_param = "Failed to make an import thunk";
            return nullptr;
        }
        bound_thunks_.emplace_back(thunk.code, thunk.entry);
        return thunk.entry;
    };

    for (std::size_t i = 0; i < context.import_symbols.size(); ++i) {
        const N64Vantor::ImportSymbol& import = context.import_symbols[i];
        const std::string& d = context.dependencies[import.dependency_index];
        GenericFunction f = static_cast<GeneratedFunction*>(nullptr);
        if (d == "*") {
            if (GeneratedFunction* plain = find_runtime_export(import.name)) {
                f = plain;
            } else if (ModExportFunction* with_mod = find_runtime_export_with_mod(import.name)) {
                GeneratedFunction* entry = bind(with_mod, mod_index);
                if (entry == nullptr) {
                    return CodeModLoadError::InternalError;
                }
                f = entry;
            } else {
                error_param = d + ":" + import.name;
                return CodeModLoadError::InvalidImport;
            }
        } else if (d == "." || loaded_mod(d) != nullptr) {
            const ModHandle& source = d == "." ? mod : *loaded_mod(d);
            if (!source.get_export_function(import.name, f)) {
                error_param = d + ":" + import.name;
                return CodeModLoadError::InvalidImport;
            }
        } else if (mod.manifest.dependencies_by_id.count(d) != 0) {
            GeneratedFunction* entry =
                bind(&unmet_dependency_handler, (std::uint64_t{i} << 32) + static_cast<std::uint32_t>(mod_index));
            if (entry == nullptr) {
                return CodeModLoadError::InternalError;
            }
            f = entry;
        } else {
            error_param = "Failed to find import dependency while loading code: " + d;
            return CodeModLoadError::InternalError;
        }
        code.set_imported_function(i, f);
    }

    for (const N64Vantor::Callback& callback : context.callbacks) {
        const N64Vantor::DependencyEvent& event = context.dependency_events[callback.dependency_event_index];
        const std::string& d = context.dependencies[event.dependency_index];
        const GenericFunction fn = code.get_function_handle(callback.function_index);
        std::size_t e = 0;
        if (d == "*") {
            const std::int64_t found = find_runtime_event(event.event_name);
            if (found < 0) {
                error_param = d + ":" + event.event_name;
                return CodeModLoadError::InvalidCallbackEvent;
            }
            e = static_cast<std::size_t>(found);
        } else if (d == "." || loaded_mod(d) != nullptr) {
            const ModHandle& source = d == "." ? mod : *loaded_mod(d);
            if (!source.get_global_event_index(event.event_name, e)) {
                error_param = d + ":" + event.event_name;
                return CodeModLoadError::InvalidCallbackEvent;
            }
        } else if (auto declared = mod.manifest.dependencies_by_id.find(d);
                   declared != mod.manifest.dependencies_by_id.end() &&
                   mod.manifest.dependencies[declared->second].optional) {
            continue;
        } else {
            error_param = "Failed to find callback dependency while loading code: " + d;
            return CodeModLoadError::InternalError;
        }
        add_event_callback(e, mod_index, fn);
    }

    for (const N64Vantor::FunctionHook& hook : context.hooks) {
        auto slot = hook_slots_.find({hook.target_section_vrom, hook.target_vram, (hook.flags & 1) != 0});
        if (slot == hook_slots_.end()) {
            error_param = "Failed to register hook";
            return CodeModLoadError::InternalError;
        }
        add_hook(slot->second, mod_index, code.get_function_handle(hook.func_index));
    }

    for (std::size_t j = 0; j < mod.section_load_addresses.size(); ++j) {
        code.set_local_section_address(j, mod.section_load_addresses[j]);
    }

    for (const N64Vantor::FunctionReplacement& replacement : context.replacements) {
        GeneratedFunction* original = get_function_in_rom_section(replacement.target_section_vrom, replacement.target_vram);
        if (original == nullptr) {
            error_param = game_function_text(replacement.target_section_vrom, replacement.target_vram);
            return CodeModLoadError::InvalidFunctionReplacement;
        }
        if ((replacement.flags & 1) == 0 && base_patched.count(original) != 0) {
            error_param = game_function_text(replacement.target_section_vrom, replacement.target_vram);
            return CodeModLoadError::BaseVantorConflict;
        }
        if (auto other = patched_funcs_.find(original); other != patched_funcs_.end()) {
            error_param = other->second.mod_id;
            return CodeModLoadError::ModConflict;
        }
        if (!redirect_allowed(original)) {
            error_param = game_function_text(replacement.target_section_vrom, replacement.target_vram);
            return CodeModLoadError::InvalidFunctionReplacement;
        }
        PatchedFunction patched;
        std::memcpy(patched.saved.data(), reinterpret_cast<const void*>(original), patched.saved.size());
        patched.mod_id = mod.manifest.mod_id;
        patched_funcs_.emplace(original, std::move(patched));
        GeneratedFunction* target = native_function(code.get_function_handle(replacement.func_index));
        if (!write_entry_redirect(original, reinterpret_cast<const void*>(target))) {
            error_param = game_function_text(replacement.target_section_vrom, replacement.target_vram);
            return CodeModLoadError::InternalError;
        }
    }
    return CodeModLoadError::Good;
}

void ModContext::unload_all_mods() {
    for (const auto& [function, patched] : patched_funcs_) {
        write_native_code(reinterpret_cast<void*>(function), patched.saved.data(), patched.saved.size());
    }
    patched_funcs_.clear();
    for (const RegeneratedRedirect& redirect : regenerated_redirects_) {
        write_native_code(reinterpret_cast<void*>(redirect.function), redirect.saved.data(), redirect.saved.size());
    }
    regenerated_redirects_.clear();
    regenerated_code_.reset();
    {
        std::lock_guard lock(manager_mutex_);
        loaded_mods_by_id_.clear();
    }
    hook_slots_.clear();
    processed_hook_slots_.clear();
    for (auto [code, entry] : bound_thunks_) {
        N64Vantor::BoundThunk thunk{code, entry};
        N64Vantor::free_bound_thunk(thunk);
    }
    bound_thunks_.clear();
    reset_events();
    reset_hooks();
    num_events_ = runtime_event_count();
    active_game_ = no_game;
}

}  // namespace vantor::mods
