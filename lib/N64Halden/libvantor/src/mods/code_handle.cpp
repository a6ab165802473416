#include "vantor/mods/code_handle.h"

#include <cstdio>
#include <ostream>
#include <streambuf>
#include <string>

#include "N64Vantor/translator.h"
#include "hostos/library.h"
#include "vantor/mod_events.h"
#include "vantor/mod_hooks.h"
#include "halden/sections.h"
#include "veskor/scheduling.h"

namespace vantor::mods {

namespace {

// The translator's text rendering goes nowhere.
class NullBuffer final : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

template <typename T>
T* library_variable(const DynamicLibrary& library, const char* name) {
    return static_cast<T*>(library.symbol(name));
}

}  // namespace

DynamicLibrary::~DynamicLibrary() {
    hostos::close_library(module);
}

void* DynamicLibrary::symbol(const char* name) const {
    return hostos::library_symbol(module, name);
}

std::unique_ptr<DynamicLibrary> load_dynamic_library(const std::filesystem::path& path) {
    auto library = std::make_unique<DynamicLibrary>();
    const std::filesystem::path absolute = std::filesystem::absolute(path);
    library->module = hostos::open_library(absolute.string(), library->load_error);
    if (library->module == nullptr) {
        std::printf("Failed to load library %s: %s\n", absolute.string().c_str(), library->load_error.c_str());
        return library;
    }
    if (const auto* version = library_variable<const std::uint32_t>(*library, "vantor_api_version")) {
        library->api_version = *version;
    }
    return library;
}

CodeModLoadError check_mod_dll_api_version(std::uint32_t version, std::string& error_param) {
    if (version == 1) {
        return CodeModLoadError::Good;
    }
    if (version == 0xFFFFFFFFu) {
        return CodeModLoadError::NoSpecifiedApiVersion;
    }
    error_param = std::to_string(version);
    return CodeModLoadError::UnsupportedApiVersion;
}

ModCodeHandleInputs runtime_code_handle_inputs(std::uint32_t base_event_index) {
    const std::span<const std::uint32_t> sections = section_load_addresses_by_position();
    return ModCodeHandleInputs{
        .base_event_index = base_event_index,
        .event_trigger = &vantor_trigger_event,
        .get_function = &vantor::get_function,
        .cop0_status_write = &vantor::cop0_status_write,
        .cop0_status_read = &vantor::cop0_status_read,
        .switch_error = &vantor::switch_error,
        .do_break = &vantor::do_break,
        .reference_section_addresses = sections.data(),
        .reference_section_count = sections.size(),
    };
}

std::string reference_symbol_text(std::uint32_t section, std::uint32_t offset) {
    char text[64];
    std::snprintf(text, sizeof text, "section: %x func offset: 0x%x", section, offset);
    return text;
}

DynamicLibraryCodeHandle::DynamicLibraryCodeHandle(const std::filesystem::path& library_path,
                                                   const N64Vantor::Context& context,
                                                   const ModCodeHandleInputs& inputs) {
    dynamic_lib = load_dynamic_library(library_path);
    if (!dynamic_lib->loaded()) {
        is_good = false;
        return;
    }
    functions.resize(context.functions.size(), nullptr);
    for (std::size_t i = 0; i < context.functions.size(); ++i) {
        const std::string& name = context.functions[i].name;
        const std::string symbol = name.empty() ? "mod_func_" + std::to_string(i) : name;
        functions[i] = reinterpret_cast<GeneratedFunction*>(dynamic_lib->symbol(symbol.c_str()));
        if (functions[i] == nullptr) {
            is_good = false;
            return;
        }
    }
    auto find = [&](auto*& member, const char* name) {
        member = static_cast<std::remove_reference_t<decltype(member)>>(dynamic_lib->symbol(name));
        if (member == nullptr) is_good = false;
    };
    find(imported_funcs, "imported_funcs");
    find(reference_symbol_funcs, "reference_symbol_funcs");
    find(base_event_index, "base_event_index");
    find(vantor_trigger_event, "vantor_trigger_event");
    find(get_function, "get_function");
    find(cop0_status_write, "cop0_status_write");
    find(cop0_status_read, "cop0_status_read");
    find(switch_error, "switch_error");
    find(do_break, "do_break");
    find(reference_section_addresses, "reference_section_addresses");
    find(section_addresses, "section_addresses");
    if (!is_good) {
        return;
    }
    *base_event_index = inputs.base_event_index;
    *vantor_trigger_event = reinterpret_cast<void*>(inputs.event_trigger);
    *get_function = reinterpret_cast<void*>(inputs.get_function);
    *cop0_status_write = reinterpret_cast<void*>(inputs.cop0_status_write);
    *cop0_status_read = reinterpret_cast<void*>(inputs.cop0_status_read);
    *switch_error = reinterpret_cast<void*>(inputs.switch_error);
    *do_break = reinterpret_cast<void*>(inputs.do_break);
    *reference_section_addresses = inputs.reference_section_addresses;
}

bool DynamicLibraryCodeHandle::good() {
    return dynamic_lib->loaded() && is_good;
}

std::uint32_t DynamicLibraryCodeHandle::get_api_version() {
    return dynamic_lib->api_version;
}

void DynamicLibraryCodeHandle::set_imported_function(std::size_t import_index, GenericFunction function) {
    imported_funcs[import_index] = native_function(function);
}

CodeModLoadError DynamicLibraryCodeHandle::populate_reference_symbols(const N64Vantor::Context& context,
                                                                      std::string& error_param) {
    std::size_t k = 0;
    for (const N64Vantor::Section& section : context.sections) {
        for (const N64Vantor::Reloc& reloc : section.relocs) {
            if (reloc.type != 4 || !reloc.reference_symbol || reloc.target_section == N64Vantor::SectionImport ||
                reloc.target_section == N64Vantor::SectionEvent) {
                continue;
            }
            GeneratedFunction* target = get_section_function(reloc.target_section, reloc.target_section_offset);
            if (target == nullptr) {
                error_param = reference_symbol_text(reloc.target_section, reloc.target_section_offset);
                return CodeModLoadError::InvalidReferenceSymbol;
            }
            reference_symbol_funcs[k++] = target;
        }
    }
    return CodeModLoadError::Good;
}

std::uint32_t DynamicLibraryCodeHandle::get_base_event_index() {
    return *base_event_index;
}

void DynamicLibraryCodeHandle::set_local_section_address(std::size_t section_index, std::uint32_t address) {
    section_addresses[section_index] = address;
}

GenericFunction DynamicLibraryCodeHandle::get_function_handle(std::size_t function_index) {
    return functions[function_index];
}

LiveZoveroilerCodeHandle::LiveZoveroilerCodeHandle(const N64Vantor::Context& context,
                                                   const ModCodeHandleInputs& inputs,
                                                   const std::unordered_map<std::uint64_t, std::uint64_t>& entry_hooks,
                                                   const std::unordered_map<std::uint64_t, std::uint64_t>& return_hooks,
                                                   std::vector<std::uint64_t> section_index_map, bool regenerated,
                                                   const std::string& mod_id) {
    if (!regenerated) {
        section_addresses = std::make_unique<std::uint32_t[]>(context.sections.size());
    }
    base_event_index = inputs.base_event_index;
    N64Vantor::LiveGeneratorInputs generator_inputs;
    generator_inputs.base_event_index = base_event_index;
    generator_inputs.cop0_status_write = inputs.cop0_status_write;
    generator_inputs.cop0_status_read = inputs.cop0_status_read;
    generator_inputs.switch_error = inputs.switch_error;
    generator_inputs.do_break = inputs.do_break;
    generator_inputs.get_function = inputs.get_function;
    generator_inputs.syscall_helper = nullptr;
    generator_inputs.pause_helper = &veskor::park_forever;
    generator_inputs.event_trigger = inputs.event_trigger;
    generator_inputs.reference_section_addresses = inputs.reference_section_addresses;
    generator_inputs.reference_section_count = inputs.reference_section_count;
    generator_inputs.section_addresses = regenerated ? inputs.reference_section_addresses : section_addresses.get();
    generator_inputs.hook_runner = &run_hook;
    generator_inputs.hook_slot_flag = &hook_slot_flag;
    generator_inputs.entry_hook_slots = entry_hooks;
    generator_inputs.return_hook_slots = return_hooks;
    generator_inputs.section_index_map = std::move(section_index_map);
    generator_inputs.mod_id = mod_id;

    // A program without the code emitter cannot translate; its mods' code
    // fails to load like code that does not translate.
    bool translated = N64Vantor::live_code_available();
    if (!translated) {
        std::fprintf(stderr,
                     "[WARN] %s: this program links no code emitter (n64vantor_emitter); its code is not translated\n",
                     mod_id.c_str());
    } else {
        N64Vantor::LiveGenerator generator(context.functions.size(), generator_inputs);
        NullBuffer discard;
        std::ostream text(&discard);
        for (std::size_t i = 0; i < context.functions.size(); ++i) {
            if (!N64Vantor::translate_function(generator, context, i, text, {}, true)) {
                translated = false;
                break;
            }
        }
        generator_output = generator.finish();
    }
    is_good = translated && generator_output.ok;
}

bool LiveZoveroilerCodeHandle::good() {
    return is_good;
}

std::uint32_t LiveZoveroilerCodeHandle::get_api_version() {
    return 1;
}

void LiveZoveroilerCodeHandle::set_imported_function(std::size_t import_index, GenericFunction function) {
    generator_output.populate_import_symbol_jumps(import_index, native_function(function));
}

CodeModLoadError LiveZoveroilerCodeHandle::populate_reference_symbols(const N64Vantor::Context&,
                                                                      std::string& error_param) {
    for (std::size_t j = 0; j < generator_output.num_reference_symbol_jumps(); ++j) {
        const auto [section, offset] = generator_output.get_reference_symbol(j);
        GeneratedFunction* target = get_section_function(section, offset);
        if (target == nullptr) {
            error_param = reference_symbol_text(section, offset);
            return CodeModLoadError::InvalidReferenceSymbol;
        }
        generator_output.set_reference_symbol_jump(j, target);
    }
    return CodeModLoadError::Good;
}

std::uint32_t LiveZoveroilerCodeHandle::get_base_event_index() {
    return base_event_index;
}

void LiveZoveroilerCodeHandle::set_local_section_address(std::size_t section_index, std::uint32_t address) {
    section_addresses[section_index] = address;
}

GenericFunction LiveZoveroilerCodeHandle::get_function_handle(std::size_t function_index) {
    return generator_output.entry_points[function_index];
}

}  // namespace vantor::mods
