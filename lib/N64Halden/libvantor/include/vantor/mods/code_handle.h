#pragma once
// The native code of one code mod: a library translated ahead of time that
// ships beside the mod, or the mod's MIPS functions translated when the game
// starts. Loading binds imports, game functions, section addresses and event
// numbers through the handle and fetches the mod's functions from it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "N64Vantor/context.h"
#include "N64Vantor/live_generator.h"
#include "halden/context.h"
#include "vantor/mods/errors.h"
#include "vantor/mods/generic_function.h"

namespace vantor::mods {

// One loaded shared library; released with the record.
class DynamicLibrary {
public:
    DynamicLibrary() = default;
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    bool loaded() const { return module != nullptr; }
    void* symbol(const char* name) const;

    void* module = nullptr;
    // "vantor_api_version" of the library; all ones when it exports none.
    std::uint32_t api_version = 0xFFFFFFFFu;
    std::string load_error;  // the loader's reason when module is null
};

// Loads the library at the path made absolute; a failure is printed on one
// line with the loader's reason.
std::unique_ptr<DynamicLibrary> load_dynamic_library(const std::filesystem::path& path);

// 1 is the only version; anything else names itself in error_param.
CodeModLoadError check_mod_dll_api_version(std::uint32_t version, std::string& error_param);

struct ModCodeHandleInputs {
    std::uint32_t base_event_index = 0;
    void (*event_trigger)(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t event) = nullptr;
    GeneratedFunction* (*get_function)(std::uint32_t vram) = nullptr;
    void (*cop0_status_write)(RegisterContext* ctx, std::int64_t value) = nullptr;
    std::int64_t (*cop0_status_read)(RegisterContext* ctx) = nullptr;
    void (*switch_error)(const char* function_name, std::uint32_t vram, std::uint32_t jtbl) = nullptr;
    void (*do_break)(std::uint32_t vram) = nullptr;
    const std::uint32_t* reference_section_addresses = nullptr;
    std::size_t reference_section_count = 0;  // entries of the table above
};

// The runtime's routines and the game's section addresses, with the mod's
// first event index.
ModCodeHandleInputs runtime_code_handle_inputs(std::uint32_t base_event_index);

class ModCodeHandle {
public:
    virtual ~ModCodeHandle() = default;
    virtual bool good() = 0;
    virtual std::uint32_t get_api_version() = 0;
    virtual void set_imported_function(std::size_t import_index, GenericFunction function) = 0;
    virtual CodeModLoadError populate_reference_symbols(const N64Vantor::Context& context,
                                                        std::string& error_param) = 0;
    virtual std::uint32_t get_base_event_index() = 0;
    virtual void set_local_section_address(std::size_t section_index, std::uint32_t address) = 0;
    virtual GenericFunction get_function_handle(std::size_t function_index) = 0;
};

// An offline mod's library; see load_dynamic_library for how it is found.
class DynamicLibraryCodeHandle final : public ModCodeHandle {
public:
    DynamicLibraryCodeHandle(const std::filesystem::path& library_path, const N64Vantor::Context& context,
                             const ModCodeHandleInputs& inputs);
    ~DynamicLibraryCodeHandle() override = default;

    bool good() override;
    std::uint32_t get_api_version() override;
    void set_imported_function(std::size_t import_index, GenericFunction function) override;
    CodeModLoadError populate_reference_symbols(const N64Vantor::Context& context, std::string& error_param) override;
    std::uint32_t get_base_event_index() override;
    void set_local_section_address(std::size_t section_index, std::uint32_t address) override;
    GenericFunction get_function_handle(std::size_t function_index) override;

private:
    bool is_good = true;
    std::unique_ptr<DynamicLibrary> dynamic_lib;
    std::vector<GeneratedFunction*> functions;
    GeneratedFunction** imported_funcs = nullptr;
    GeneratedFunction** reference_symbol_funcs = nullptr;
    std::uint32_t* base_event_index = nullptr;
    void** vantor_trigger_event = nullptr;
    void** get_function = nullptr;
    void** cop0_status_write = nullptr;
    void** cop0_status_read = nullptr;
    void** switch_error = nullptr;
    void** do_break = nullptr;
    const std::uint32_t** reference_section_addresses = nullptr;
    std::uint32_t* section_addresses = nullptr;
};

// The mod's MIPS code translated by the live generator. Hook maps take a
// function index to the slot run at its entry or before its returns.
class LiveZoveroilerCodeHandle final : public ModCodeHandle {
public:
    LiveZoveroilerCodeHandle(const N64Vantor::Context& context, const ModCodeHandleInputs& inputs,
                             const std::unordered_map<std::uint64_t, std::uint64_t>& entry_hooks,
                             const std::unordered_map<std::uint64_t, std::uint64_t>& return_hooks,
                             std::vector<std::uint64_t> section_index_map, bool regenerated,
                             const std::string& mod_id = {});
    ~LiveZoveroilerCodeHandle() override = default;

    bool good() override;
    std::uint32_t get_api_version() override;
    void set_imported_function(std::size_t import_index, GenericFunction function) override;
    CodeModLoadError populate_reference_symbols(const N64Vantor::Context& context, std::string& error_param) override;
    std::uint32_t get_base_event_index() override;
    void set_local_section_address(std::size_t section_index, std::uint32_t address) override;
    GenericFunction get_function_handle(std::size_t function_index) override;

private:
    std::uint32_t base_event_index = 0;
    N64Vantor::LiveGeneratorOutput generator_output;
    bool is_good = false;
    std::unique_ptr<std::uint32_t[]> section_addresses;
};

// "section: 12 func offset: 0x1a0": a call into a game section where no
// function starts.
std::string reference_symbol_text(std::uint32_t section, std::uint32_t offset);

}  // namespace vantor::mods
