#pragma once
// The mod manager: the kinds of content and container it knows, the mods the
// last scan of the mods folder opened, which of them are enabled and in what
// order, their option values, and the thread that keeps "mods.json" and the
// per-mod option files on disk.
//
// Outside calls arrive through the runtime's wrappers (vantor/mod_access.h),
// which serialise them; the manager's own two mutexes only keep those calls
// apart from its save thread.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include <concurrentqueue/blockingconcurrentqueue.h>

#include "N64Vantor/context.h"
#include "vantor/mods/generic_function.h"
#include "vantor/game_registry.h"
#include "vantor/mods/config_files.h"
#include "vantor/mods/errors.h"
#include "vantor/mods/manifest.h"
#include "vantor/version.h"

namespace vantor::mods {

// A mod that could not be opened by a scan.
struct ModOpenErrorDetails {
    std::filesystem::path mod_path;
    ModOpenError error = ModOpenError::Good;
    std::string error_param;
};

// A mod that could not be loaded at game start; in the order found.
struct ModLoadFailure {
    std::string mod_id;  // for an unknown game, the registration's mod game id
    ModLoadError error = ModLoadError::Good;
    std::string error_param;
};

// One hooked place: a game or mod function's entry or its returns. Slots are
// numbered in order of first appearance.
struct HookDefinition {
    std::uint32_t section_rom = 0;
    std::uint32_t function_vram = 0;
    bool at_return = false;
    bool operator==(const HookDefinition&) const = default;
};

struct HookDefinitionHash {
    // Addresses are word-aligned, so the flag takes the free low bit.
    std::size_t operator()(const HookDefinition& d) const {
        return std::hash<std::uint64_t>{}((std::uint64_t{d.section_rom} << 32) | d.function_vram |
                                          (d.at_return ? 1u : 0u));
    }
};

// A hook slot that no mod's own code runs: the game function must be
// translated again with the hook built in.
struct HookTarget {
    std::uint32_t section_rom = 0;
    std::uint32_t function_vram = 0;
    bool at_return = false;
    std::uint64_t slot = 0;
};

// A game function a mod replaced: the bytes the redirect covered.
struct PatchedFunction {
    std::array<std::uint8_t, 16> saved{};
    std::string mod_id;
};

// A game function redirected to its copy translated again with hooks: the
// bytes the redirect covered.
struct RegeneratedRedirect {
    GeneratedFunction* function = nullptr;
    std::array<std::uint8_t, 16> saved{};
};

class ModContext;
class ModHandle;
class ModCodeHandle;
class DynamicLibrary;

// A kind of mod content, marked by a file inside the mod.
struct ModContentType {
    std::string content_filename;
    bool allow_runtime_toggle = false;
    std::function<void(ModContext&, const ModHandle&)> on_enabled;
    std::function<void(ModContext&, const ModHandle&)> on_disabled;
    std::function<void(ModContext&)> on_reordered;
};

// What a mod file of one extension may hold.
struct ModContainerType {
    std::vector<std::size_t> supported_content_types;  // empty: every registered type
    bool requires_manifest = false;
};

// What the mod menu shows of one mod; copies, valid after a rescan.
struct ModDetails {
    std::string mod_id;
    std::string display_name;
    std::string description;
    std::string short_description;
    Version version;
    std::vector<std::string> authors;
    std::vector<ModDependency> dependencies;
    bool runtime_toggleable = false;
    bool enabled_by_default = false;
};

// Handed to mods as a 32-bit number: the values never move.
enum class DependencyStatus : std::int32_t {
    Met = 0,
    NotDeclared = 1,
    NotLoaded = 2,
    VersionTooOld = 3,
};

// Messages to the save thread.
struct ModConfigQueueSaveMod {
    std::string mod_id;  // write this mod's option file
};
struct ModConfigQueueSave {};  // write "mods.json"
struct ModConfigQueueEnd {};   // write what is due, then stop
// Write what is due now, then fulfil the promise.
struct ModConfigQueueFlush {
    std::shared_ptr<std::promise<void>> done;
};
using ModConfigQueueMessage =
    std::variant<ModConfigQueueSaveMod, ModConfigQueueSave, ModConfigQueueEnd, ModConfigQueueFlush>;

// One opened mod.
class ModHandle {
public:
    ModHandle(ModContext& context, ModManifest&& manifest, ModConfigStorage&& config_storage,
              std::vector<std::size_t>&& supported_games, std::vector<std::size_t>&& content_types,
              std::vector<char>&& thumbnail);
    ModHandle(ModHandle&&) noexcept;
    ModHandle& operator=(ModHandle&&) noexcept;
    ~ModHandle();
    ModHandle(const ModHandle&) = delete;
    ModHandle& operator=(const ModHandle&) = delete;

    ModDetails get_details() const;

    // What linking asks of a loaded code mod (its code handle present): an
    // exported function, before a native library export of the same name;
    // an event of the mod by its global index.
    bool get_export_function(const std::string& name, GenericFunction& out) const;
    bool get_global_event_index(const std::string& name, std::size_t& out) const;

    ModManifest manifest;
    ModConfigStorage config_storage;  // guarded by the context's config mutex
    N64Vantor::Context translation_context;  // the mod's symbols once its code is loaded
    std::vector<std::uint32_t> section_load_addresses;
    std::unordered_map<std::string, std::size_t> exported_funcs;  // name -> function index
    std::unordered_map<std::string, std::size_t> events_by_name;  // name -> local event index
    std::unique_ptr<ModCodeHandle> code_handle;
    // Every library load attempt, loaded or not, until the mod is closed.
    std::vector<std::unique_ptr<DynamicLibrary>> loaded_native_libraries;
    std::unordered_map<std::string, GeneratedFunction*> native_library_exports;
    std::vector<std::size_t> content_types;
    std::vector<char> thumbnail;  // "thumb.dds" or "thumb.png", undecoded
    std::vector<std::size_t> supported_games;  // game indices
    // Every content type the mod carries may be switched while a game runs.
    bool runtime_toggleable = true;
};

// How a context is built; tests and benchmarks change what the program
// leaves at its defaults.
struct ModContextSettings {
    // The save thread writes once this long has passed without a request.
    std::chrono::milliseconds quiet_period{1000};
    std::function<Version()> program_version;  // empty: the runtime's version
    std::function<bool(const std::filesystem::path&, const std::unordered_set<std::string>&,
                       const std::vector<std::string>&)>
        write_mods_config = mods::write_mods_config;
    std::function<bool(const std::filesystem::path&, const std::string&, const Version&, const Version&,
                       const ModConfigStorage&, const ConfigSchema&)>
        write_mod_config = write_mod_config_storage;
};

class ModContext {
public:
    // Registers the code content ("mod_syms.bin", id 0) and the ".vtm"
    // container and starts the save thread.
    ModContext();
    explicit ModContext(ModContextSettings settings);
    // Writes what is due and stops the save thread.
    ~ModContext();
    ModContext(const ModContext&) = delete;
    ModContext& operator=(const ModContext&) = delete;

    // Appends a content type; its id is its position.
    std::size_t register_content_type(const ModContentType& type);
    // False, storing nothing, for an unknown content type id, an extension
    // holding a "." or one registered already.
    bool register_container_type(const std::string& extension, const std::vector<std::size_t>& content_types,
                                 bool requires_manifest);
    const std::vector<ModContentType>& content_types() const { return content_types_; }
    // Keyed by the extension with its leading ".".
    const std::map<std::string, ModContainerType>& container_types() const { return container_types_; }
    // Gives a mod game id the next game index unless it has one.
    void register_game(const std::string& mod_game_id);
    // In game index order.
    const std::vector<std::string>& registered_games() const { return game_ids_; }

    void set_mods_config_path(const std::filesystem::path& path);
    void set_mod_config_directory(const std::filesystem::path& path);
    const std::filesystem::path& mods_config_path() const { return mods_config_path_; }
    const std::filesystem::path& mod_config_directory() const { return mod_config_directory_; }

    // Forgets the opened mods and opens every mod in the folder, in byte
    // order of the entries' names so that the same folder opens the same
    // way everywhere. A folder that cannot be read is reported in one line;
    // what was opened until then stays.
    std::vector<ModOpenErrorDetails> scan_mod_folder(const std::filesystem::path& mods_folder);
    // Opens one mod archive (any regular file) or folder.
    ModOpenError open_mod_from_path(const std::filesystem::path& path, std::string& error_param,
                                    const std::vector<std::size_t>& supported_content_types, bool requires_manifest);
    // The opening common to every container: `manifest` holds its root path
    // and file handle and is otherwise fresh.
    ModOpenError open_mod_from_manifest(ModManifest& manifest, std::string& error_param,
                                        const std::vector<std::size_t>& supported_content_types,
                                        bool requires_manifest);
    void add_opened_mod(ModManifest&& manifest, ModConfigStorage&& config_storage,
                        std::vector<std::size_t>&& game_indices, std::vector<std::size_t>&& content_types,
                        std::vector<char>&& thumbnail);
    // Writes the saves still waiting, then forgets every opened mod.
    void close_mods();
    // Applies "mods.json" (or its backup) to the opened mods: order, then the
    // enabled ones; new mods go first and follow their default.
    void load_mods_config();
    // Loads the enabled and auto-enabled mods of the game: versions and
    // dependencies, then the code mods placed in RDRAM from `ram_start`
    // (`ram_used` bytes, 0 when none), translated or taken from their
    // libraries, linked and ordered. Empty: success. Any failure leaves no mod
    // linked. A load after one that replaced game functions does nothing.
    std::vector<ModLoadFailure> load_mods(const GameRegistration& game, std::uint8_t* rdram,
                                          std::uint32_t ram_start, std::uint32_t& ram_used);
    // Undoes what linking did: replaced functions get their bytes back,
    // thunks are freed, hook and event tables emptied.
    void unload_all_mods();
    // Steps of load_mods, public for the tests that drive one step.
    std::vector<std::pair<ModLoadError, std::string>> check_dependencies(ModHandle& mod);
    CodeModLoadError load_mod_code(std::uint8_t* rdram, const std::unordered_map<std::uint32_t, std::uint16_t>& section_map,
                                   ModHandle& mod, std::uint32_t load_address, bool hooks_available,
                                   std::uint32_t& out_size);
    CodeModLoadError init_mod_code(ModHandle& mod, std::uint32_t base_event_index, std::string& error_param);
    CodeModLoadError resolve_mod_dependencies(ModHandle& mod, std::size_t mod_index,
                                              const std::unordered_map<GeneratedFunction*,
                                                                       std::pair<std::size_t, std::size_t>>& base_patched,
                                              std::string& error_param);
    CodeModLoadError load_native_libraries(ModHandle& mod, const NativeLibraryManifest& library,
                                           std::string& error_param);
    // Game functions whose hooks no mod runs: each is translated again from
    // the image with the hooks built in and its native entry redirected there.
    // Empty: success. A failure redirects nothing.
    std::vector<ModLoadFailure> regenerate_with_hooks(const std::vector<HookTarget>& targets,
                                                      std::span<const std::uint8_t> rom);
    const std::unordered_map<GeneratedFunction*, PatchedFunction>& patched_functions() const { return patched_funcs_; }
    std::size_t event_count() const { return num_events_; }

    void enable_mod(const std::string& mod_id, bool enabled, bool save);
    // Moves the mod to `index` among the game's mods (every mod for an empty
    // game id); past the end it goes last.
    void set_mod_index(const std::string& game_id, const std::string& mod_id, std::size_t index);

    // Queries by index take an index from this scan; one out of range gives
    // an empty answer.
    std::string get_mod_display_name(std::size_t mod_index) const;
    std::filesystem::path get_mod_path(std::size_t mod_index) const;
    // {dependency id, function name} of one import of a loaded code mod.
    std::pair<std::string, std::string> get_mod_import_info(std::size_t mod_index, std::size_t import_index) const;
    DependencyStatus is_dependency_met(std::size_t mod_index, const std::string& dependency_id) const;
    bool is_mod_enabled(const std::string& mod_id) const;
    bool is_mod_auto_enabled(const std::string& mod_id) const;
    std::string get_mod_id_from_filename(const std::filesystem::path& path) const;
    std::filesystem::path get_mod_path_by_id(const std::string& mod_id) const;
    // -1 for an id no opened mod has.
    std::size_t get_mod_order_index(const std::string& mod_id) const;
    std::size_t get_order_position(std::size_t mod_index) const;
    std::optional<ModDetails> get_details_for_mod(const std::string& mod_id) const;
    // In mod order; every mod for an empty game id, none for an unknown one.
    std::vector<ModDetails> get_mod_details(const std::string& game_id) const;
    Version get_mod_version(std::size_t mod_index) const;
    std::string get_mod_id(std::size_t mod_index) const;
    // Valid until the next scan; empty for an id no opened mod has.
    const ConfigSchema& get_mod_config_schema(const std::string& mod_id) const;
    const std::vector<char>& get_mod_thumbnail(const std::string& mod_id) const;

    std::size_t opened_mod_count() const { return opened_mods_.size(); }
    const ModHandle& opened_mod(std::size_t index) const { return opened_mods_.at(index); }
    // For loading, which fills a mod's symbols and code.
    ModHandle& opened_mod(std::size_t index) { return opened_mods_.at(index); }
    const std::vector<std::size_t>& mod_order() const { return mod_order_; }

    // A value that does not fit its option is not stored; the save of the
    // mod's file is asked for either way.
    void set_mod_config_value(const std::string& mod_id, const std::string& option_id, const ModConfigValue& value);
    // The stored value, else the option's default, else none.
    ModConfigValue get_mod_config_value(std::size_t mod_index, const std::string& option_id) const;
    ModConfigValue get_mod_config_value_by_id(const std::string& mod_id, const std::string& option_id) const;

    // The mods loaded for the running game. Loading them records them here;
    // while a game index is recorded, a game runs: only mods for it that may
    // be switched at run time can be enabled or disabled.
    void record_loaded_mods(std::size_t game_index, const std::vector<std::string>& mod_ids);
    void forget_loaded_mods();
    std::size_t active_game() const { return active_game_; }
    // The per-mod step of loading: the program must be at least the mod's
    // minimum version; then the mod's content types hear that it is enabled.
    ModLoadError check_min_version(ModHandle& mod, std::string& error_param);
    // Indices of the loaded mods that carry code, in the order they were
    // announced by the code content type.
    const std::vector<std::size_t>& loaded_code_mods() const { return loaded_code_mods_; }

    // Asks the save thread for a write of a mod's option file or of
    // "mods.json"; never waits.
    void queue_mod_config_save(const std::string& mod_id);
    void queue_mods_config_save();
    // Starts the save thread when it is not running.
    void start_config_save_thread();
    // Writes what is due and stops the save thread; later requests are not
    // read until it is started again.
    void end_config_save_thread();

private:
    friend void on_code_mod_enabled(ModContext& context, const ModHandle& mod);

    void config_save_thread_body();
    // Returns once the save thread has written everything asked for so far.
    void flush_config_saves();
    void write_due_config(std::vector<std::string>& pending_mods, bool& mods_file_due);
    // Walks the required dependencies of `root` depth first into `into`.
    void follow_required_dependencies(const std::string& root, std::unordered_set<std::string>& into,
                                      bool announce);
    void rebuild_order_positions();
    Version program_version() const;
    bool game_running() const { return active_game_ != no_game; }

    static constexpr std::size_t no_game = static_cast<std::size_t>(-1);

    ModContextSettings settings_;
    std::vector<ModContentType> content_types_;
    std::map<std::string, ModContainerType> container_types_;
    std::unordered_map<std::string, std::size_t> game_index_by_id_;
    std::vector<std::string> game_ids_;
    std::vector<ModHandle> opened_mods_;
    std::unordered_map<std::string, std::size_t> mod_index_by_id_;
    std::unordered_map<std::filesystem::path::string_type, std::size_t> mod_index_by_filename_;
    std::vector<std::size_t> mod_order_;
    std::vector<std::size_t> mod_order_positions_;
    mutable std::mutex manager_mutex_;
    std::unordered_set<std::string> mod_ids_;  // claimed during the current scan
    std::unordered_set<std::string> enabled_mods_;
    std::unordered_set<std::string> auto_enabled_mods_;
    std::unordered_map<std::string, std::size_t> loaded_mods_by_id_;
    std::filesystem::path mods_config_path_;
    std::filesystem::path mod_config_directory_;
    mutable std::mutex config_mutex_;
    std::vector<std::size_t> loaded_code_mods_;
    const ConfigSchema empty_config_schema_;
    const std::vector<char> empty_bytes_;
    std::size_t code_content_type_id_ = 0;
    std::size_t active_game_ = no_game;
    std::unordered_map<GeneratedFunction*, PatchedFunction> patched_funcs_;
    // The hooked game functions' new code and the redirects into it, undone
    // together: a redirect must not outlive its code.
    std::unique_ptr<ModCodeHandle> regenerated_code_;
    std::vector<RegeneratedRedirect> regenerated_redirects_;
    std::unordered_map<HookDefinition, std::size_t, HookDefinitionHash> hook_slots_;
    std::vector<bool> processed_hook_slots_;
    // {code, entry} of each bound thunk made while linking.
    std::vector<std::pair<void*, GeneratedFunction*>> bound_thunks_;
    std::size_t num_events_ = 0;

    moodycamel::BlockingConcurrentQueue<ModConfigQueueMessage> config_save_queue_;
    std::thread config_save_thread_;  // started last, after every member above
};

// The code content type's announcement that a mod is enabled: a loaded code
// mod joins the list of code to load.
void on_code_mod_enabled(ModContext& context, const ModHandle& mod);

}  // namespace vantor::mods
