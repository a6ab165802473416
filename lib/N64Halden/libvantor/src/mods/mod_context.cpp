/*
 * Keeps the mods found on disk and the state around them: which are enabled, in which order they
 * stand, their stored option values and which are loaded into the running game. A scan opens the
 * entries of a folder and appends them to opened_mods_; the order and lookup tables refer to mods
 * by their index there, and close_mods clears the scan's tables together. Games and content types
 * must be registered before scan_mod_folder, and load_mods_config must follow it. The opened list,
 * the order and the enabled sets change under manager_mutex_, option values under config_mutex_,
 * and a background thread writes changed settings to disk.
 */
#include "vantor/mods/mod_context.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "vantor/mods/code_handle.h"
#include "vantor/runtime.h"

namespace vantor::mods {

namespace fs = std::filesystem;

namespace {

bool contains(const std::vector<std::size_t>& list, std::size_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// An enum value is an index into the options, so with three options 0 to 2 fit and 3 does not. The
// other kinds need exactly a double or a std::string; nothing is converted.
bool value_fits(const ConfigOption& option, const ModConfigValue& value) {
    if (const auto* e = std::get_if<ConfigOptionEnum>(&option.data)) {
        const auto* index = std::get_if<std::uint32_t>(&value);
        return index != nullptr && *index < e->options.size();
    }
    if (std::holds_alternative<ConfigOptionNumber>(option.data)) {
        return std::holds_alternative<double>(value);
    }
    return std::holds_alternative<std::string>(value);
}

// Returns the same alternative that value_fits accepts for the option, so a caller can treat
// stored values and defaults alike.
ModConfigValue default_value(const ConfigOption& option) {
    if (const auto* e = std::get_if<ConfigOptionEnum>(&option.data)) {
        return e->default_value;
    }
    if (const auto* n = std::get_if<ConfigOptionNumber>(&option.data)) {
        return n->default_value;
    }
    return std::get<ConfigOptionString>(option.data).default_value;
}

}  // namespace

ModHandle::ModHandle(ModContext& context, ModManifest&& manifest_in, ModConfigStorage&& config_storage_in,
                     std::vector<std::size_t>&& supported_games_in, std::vector<std::size_t>&& content_types_in,
                     std::vector<char>&& thumbnail_in)
    : manifest(std::move(manifest_in)),
      config_storage(std::move(config_storage_in)),
      content_types(std::move(content_types_in)),
      thumbnail(std::move(thumbnail_in)),
      supported_games(std::move(supported_games_in)) {
    // One content type that forbids toggling at run time binds the whole mod. The loop reads the
    // member content_types because the parameter has already been moved from, and at throws on an
    // id that was never registered.
    for (std::size_t type : content_types) {
        if (!context.content_types().at(type).allow_runtime_toggle) {
            runtime_toggleable = false;
        }
    }
}

ModHandle::ModHandle(ModHandle&&) noexcept = default;
ModHandle& ModHandle::operator=(ModHandle&&) noexcept = default;
ModHandle::~ModHandle() = default;

ModDetails ModHandle::get_details() const {
    return ModDetails{
        .mod_id = manifest.mod_id,
        .display_name = manifest.display_name,
        .description = manifest.description,
        .short_description = manifest.short_description,
        .version = manifest.version,
        .authors = manifest.authors,
        .dependencies = manifest.dependencies,
        .runtime_toggleable = runtime_toggleable,
        .enabled_by_default = manifest.enabled_by_default,
    };
}

ModContext::ModContext() : ModContext(ModContextSettings{}) {}

ModContext::ModContext(ModContextSettings settings) : settings_(std::move(settings)) {
    // A mod that holds mod_syms.bin carries code. It cannot be toggled while the game runs, and
    // on_code_mod_enabled adds it to loaded_code_mods_.
    code_content_type_id_ = register_content_type({
        .content_filename = "mod_syms.bin",
        .allow_runtime_toggle = false,
        .on_enabled = on_code_mod_enabled,
        .on_disabled = {},
        .on_reordered = {},
    });
    // An empty list stands for all content types. It is resolved when a mod is opened, so types
    // registered after this call are covered too.
    register_container_type("vtm", {}, true);
    // Started last, because the thread uses this object's settings and queue at once.
    start_config_save_thread();
}

ModContext::~ModContext() {
    // The replaced game functions jump into code that dies with the mods.
    unload_all_mods();
    // The thread still writes what it has gathered, reading this object's tables, so it must be
    // joined before the members are destroyed. Destroying a joinable std::thread would also end
    // the program.
    end_config_save_thread();
}

// An id is a position in content_types_. Mods and container types keep such ids, so entries must
// not be removed or reordered.
std::size_t ModContext::register_content_type(const ModContentType& type) {
    content_types_.push_back(type);
    return content_types_.size() - 1;
}

// The extension is passed without its dot and stored with one, to match what path::extension()
// returns: "vtm" becomes ".vtm". A dot inside is refused, because extension() yields just the last
// part of a name and "tar.gz" could never match. An unregistered content type or an extension that
// is already taken also gives false.
bool ModContext::register_container_type(const std::string& extension, const std::vector<std::size_t>& content_types,
                                         bool requires_manifest) {
    for (std::size_t id : content_types) {
        if (id >= content_types_.size()) {
            return false;
        }
    }
    if (extension.find('.') != std::string::npos) {
        return false;
    }
    return container_types_.emplace("." + extension, ModContainerType{content_types, requires_manifest}).second;
}

// Registering a game again changes nothing, so its index stays the one it got first.
void ModContext::register_game(const std::string& mod_game_id) {
    if (game_index_by_id_.emplace(mod_game_id, game_ids_.size()).second) {
        game_ids_.push_back(mod_game_id);
    }
}

void ModContext::set_mods_config_path(const fs::path& path) {
    mods_config_path_ = path;
}

void ModContext::set_mod_config_directory(const fs::path& path) {
    mod_config_directory_ = path;
}

// A file-system error here must not leave the scan: it runs on the main or
// the UI thread, where nothing would catch it.
std::vector<ModOpenErrorDetails> ModContext::scan_mod_folder(const fs::path& mods_folder) {
    // This also frees the ids of the previous scan; otherwise each mod found again would count as
    // a duplicate.
    close_mods();
    std::vector<ModOpenErrorDetails> failures;

    std::vector<fs::path> entries;
    std::error_code ec;
    fs::directory_iterator it(mods_folder, fs::directory_options::skip_permission_denied, ec);
    if (ec) {
        std::printf("Failed to read the mods folder %s: %s\n", mods_folder.c_str(), ec.message().c_str());
    } else {
        while (it != fs::directory_iterator()) {
            entries.push_back(it->path());
            it.increment(ec);
            // Entries listed before the failure are kept and still opened below.
            if (ec) {
                std::printf("Failed to read the mods folder %s: %s\n", mods_folder.c_str(), ec.message().c_str());
                break;
            }
        }
    }
    // The file system's own order differs between machines (hash order on
    // some), and it decides which of two mods with one id opens.
    std::sort(entries.begin(), entries.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename().native() < b.filename().native(); });

    for (const fs::path& entry : entries) {
        const std::string stem = entry.stem().string();
        const std::string extension = entry.extension().string();
        const fs::file_status status = fs::status(entry, ec);
        // A name that leads nowhere, such as a dangling link, is no error here: it falls through
        // to the skip message below.
        if (ec && status.type() != fs::file_type::not_found) {
            std::printf("Failed to examine %s in the mods folder %s: %s\n", entry.filename().c_str(),
                        mods_folder.c_str(), ec.message().c_str());
            continue;
        }
        // For a folder these defaults stand: the empty list allows all content types, and
        // "mod.json" is required.
        std::vector<std::size_t> supported;
        bool requires_manifest = true;
        bool candidate = false;
        if (fs::is_regular_file(status)) {
            auto container = container_types_.find(extension);
            if (container != container_types_.end()) {
                supported = container->second.supported_content_types;
                requires_manifest = container->second.requires_manifest;
                candidate = true;
            }
        } else if (fs::is_directory(status)) {
            candidate = true;
        }
        if (!candidate) {
            std::printf("Skipping non-mod %s%s\n", stem.c_str(), extension.c_str());
            continue;
        }
        std::printf("Opening mod %s\n", stem.c_str());
        std::string error_param;
        const ModOpenError error = open_mod_from_path(entry, error_param, supported, requires_manifest);
        if (error != ModOpenError::Good) {
            failures.push_back({entry, error, std::move(error_param)});
        }
    }
    return failures;
}

ModOpenError ModContext::open_mod_from_path(const fs::path& path, std::string& error_param,
                                            const std::vector<std::size_t>& supported_content_types,
                                            bool requires_manifest) {
    ModManifest manifest;
    error_param.clear();
    manifest.mod_root_path = path;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec) {
        return ModOpenError::DoesNotExist;
    }
    ModOpenError error = ModOpenError::Good;
    if (fs::is_regular_file(status)) {
        manifest.file_handle = std::make_unique<ZipModFileHandle>(path, error);
    } else if (fs::is_directory(status)) {
        manifest.file_handle = std::make_unique<LooseModFileHandle>(path, error);
    } else {
        return ModOpenError::NotAFileOrFolder;
    }
    // A zip handle that failed to open finds no members, so going on would report a missing
    // manifest and hide the real cause.
    if (error != ModOpenError::Good) {
        return error;
    }
    return open_mod_from_manifest(manifest, error_param, supported_content_types, requires_manifest);
}

// Builds the mod step by step: manifest, id, games, content types, stored options, thumbnail. It
// reaches opened_mods_ only at the end, so a rejected mod leaves no entry there. An id that was
// claimed before a later step failed stays taken until close_mods.
ModOpenError ModContext::open_mod_from_manifest(ModManifest& manifest, std::string& error_param,
                                                const std::vector<std::size_t>& supported_content_types,
                                                bool requires_manifest) {
    bool exists = false;
    const std::vector<char> manifest_bytes = manifest.file_handle->read_file("mod.json", exists);
    if (exists) {
        const ModOpenError error = parse_mod_manifest(manifest, manifest_bytes, error_param);
        if (error != ModOpenError::Good) {
            return error;
        }
    } else if (requires_manifest) {
        return ModOpenError::NoManifest;
    } else {
        // A pack without "mod.json" fits every game and is named after its file.
        manifest.mod_game_ids = game_ids_;
        manifest.mod_id = manifest.mod_root_path.stem().string();
        manifest.display_name = manifest.mod_id;
        manifest.authors = {"Unknown"};
        manifest.minimum_vantor_version = Version{};
        manifest.version = Version{};
        manifest.enabled_by_default = true;
    }

    // Claimed before the game check: a mod for another game still keeps a
    // later mod from taking its id.
    if (!mod_ids_.insert(manifest.mod_id).second) {
        error_param = manifest.mod_id;
        return ModOpenError::DuplicateMod;
    }
    std::vector<std::size_t> game_indices;
    // Every game the mod names must be registered; the first unknown one rejects the mod and is
    // returned in error_param.
    for (const std::string& game : manifest.mod_game_ids) {
        auto found = game_index_by_id_.find(game);
        if (found == game_index_by_id_.end()) {
            error_param = game;
            return ModOpenError::WrongGame;
        }
        game_indices.push_back(found->second);
    }

    std::vector<std::size_t> found_types;
    auto try_type = [&](std::size_t type) {
        // A content type is recognised by the presence of its file. A mod that has none of them
        // still opens, with an empty type list.
        if (manifest.file_handle->file_exists(content_types_.at(type).content_filename)) {
            found_types.push_back(type);
        }
    };
    if (supported_content_types.empty()) {
        for (std::size_t type = 0; type < content_types_.size(); ++type) try_type(type);
    } else {
        for (std::size_t type : supported_content_types) try_type(type);
    }

    ModConfigStorage storage;
    // The schema must already be parsed, as it is passed along to the reader. Without a config
    // directory or a usable file path the storage stays empty, and get_mod_config_value falls back
    // to the schema's defaults.
    if (!mod_config_directory_.empty()) {
        const fs::path config_file = mod_config_file_path(mod_config_directory_, manifest.mod_id);
        if (!config_file.empty()) {
            read_mod_config_storage(config_file, manifest.mod_id, storage, manifest.config_schema);
        }
    }

    // The DDS image is preferred and the PNG is tried second. With neither, the thumbnail is the
    // empty vector that read_file returns.
    std::vector<char> thumbnail = manifest.file_handle->read_file("thumb.dds", exists);
    if (!exists) {
        thumbnail = manifest.file_handle->read_file("thumb.png", exists);
    }

    add_opened_mod(std::move(manifest), std::move(storage), std::move(game_indices), std::move(found_types),
                   std::move(thumbnail));
    return ModOpenError::Good;
}

void ModContext::add_opened_mod(ModManifest&& manifest, ModConfigStorage&& config_storage,
                                std::vector<std::size_t>&& game_indices, std::vector<std::size_t>&& content_types,
                                std::vector<char>&& thumbnail) {
    std::lock_guard lock(manager_mutex_);
    // Taken before the mod is appended, so it equals the place the mod will get: the third mod
    // opened has index 2. The id and the path must go into the tables before the manifest is moved
    // into the list. A new mod goes to the end of mod_order_; mod_order_positions_ is left for
    // rebuild_order_positions.
    const std::size_t index = opened_mods_.size();
    mod_index_by_id_.emplace(manifest.mod_id, index);
    mod_index_by_filename_.emplace(manifest.mod_root_path.native(), index);
    opened_mods_.emplace_back(*this, std::move(manifest), std::move(config_storage), std::move(game_indices),
                              std::move(content_types), std::move(thumbnail));
    mod_order_.push_back(index);
}

void ModContext::close_mods() {
    // What the save thread still holds is written first: the files are read
    // again by the next scan, and a stale one would be written back later.
    flush_config_saves();
    // Locked only after the flush: the save thread needs this mutex to copy the mods, so waiting
    // for it with the mutex held would deadlock.
    std::lock_guard lock(manager_mutex_);
    mod_index_by_id_.clear();
    mod_index_by_filename_.clear();
    opened_mods_.clear();
    mod_order_.clear();
    mod_order_positions_.clear();
    mod_ids_.clear();
    enabled_mods_.clear();
    auto_enabled_mods_.clear();
}

// Applies the saved order and enabled set to the mods of the last scan. Ids in the file that
// belong to no opened mod are passed over.
void ModContext::load_mods_config() {
    std::unordered_set<std::string> enabled;
    std::vector<std::string> listed_order;
    read_mods_config(mods_config_path_, enabled, listed_order);

    const std::size_t n = opened_mods_.size();
    // Sort keys put mods that the file does not list first, in the order they were opened,
    // followed by the listed ones in file order. With a, b, c opened as 0, 1, 2 and the file
    // listing c, a, the keys are 4, 1, 3 and the order becomes b, c, a. All keys differ, so the
    // unstable std::sort gives one definite result.
    std::vector<std::size_t> keys(n);
    std::vector<bool> listed(n, false);
    for (std::size_t i = 0; i < n; ++i) keys[i] = i;
    for (std::size_t p = 0; p < listed_order.size(); ++p) {
        auto found = mod_index_by_id_.find(listed_order[p]);
        if (found != mod_index_by_id_.end()) {
            keys[found->second] = n + p;
            listed[found->second] = true;
        }
    }
    {
        std::lock_guard lock(manager_mutex_);
        mod_order_.resize(n);
        for (std::size_t i = 0; i < n; ++i) mod_order_[i] = i;
        std::sort(mod_order_.begin(), mod_order_.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
        rebuild_order_positions();
    }
    for (std::size_t i = 0; i < n; ++i) {
        const ModManifest& manifest = opened_mods_[i].manifest;
        // A listed mod keeps its saved state, even when that is off. A mod the file does not list
        // follows the default in its manifest.
        if (enabled.count(manifest.mod_id) || (!listed[i] && manifest.enabled_by_default)) {
            // Nothing needs saving, since this state has just been read. The lock above must be
            // released by now, because enable_mod takes manager_mutex_ itself.
            enable_mod(manifest.mod_id, true, false);
        }
    }
}

// Inverts mod_order_: an order of 2, 0, 1 gives the positions 1, 2, 0. It must run after each
// change to the order, or get_order_position returns stale places.
void ModContext::rebuild_order_positions() {
    mod_order_positions_.assign(opened_mods_.size(), static_cast<std::size_t>(-1));
    for (std::size_t p = 0; p < mod_order_.size(); ++p) {
        mod_order_positions_[mod_order_[p]] = p;
    }
}

// Walks the required dependencies with a stack of its own and collects their ids in into. The
// insert doubles as the visited mark, so cycles end and a dependency shared by two mods is handled
// once. The root is not added unless something in the chain requires it. An id that belongs to no
// opened mod is recorded too, but leads no further. With announce set, each opened mod that is
// newly added gets its on_enabled callbacks.
void ModContext::follow_required_dependencies(const std::string& root, std::unordered_set<std::string>& into,
                                              bool announce) {
    std::vector<std::string> stack{root};
    while (!stack.empty()) {
        const std::string id = std::move(stack.back());
        stack.pop_back();
        auto found = mod_index_by_id_.find(id);
        if (found == mod_index_by_id_.end()) {
            continue;
        }
        for (const ModDependency& dependency : opened_mods_[found->second].manifest.dependencies) {
            if (dependency.optional || !into.insert(dependency.mod_id).second) {
                continue;
            }
            stack.push_back(dependency.mod_id);
            auto dependency_mod = mod_index_by_id_.find(dependency.mod_id);
            if (announce && dependency_mod != mod_index_by_id_.end()) {
                const ModHandle& mod = opened_mods_[dependency_mod->second];
                for (std::size_t type : mod.content_types) {
                    if (content_types_[type].on_enabled) content_types_[type].on_enabled(*this, mod);
                }
            }
        }
    }
}

// Sets the choice for one mod and updates auto_enabled_mods_, which holds what the enabled mods
// require. Callbacks run here only while a game is running; for a mod enabled earlier,
// check_min_version makes the calls at load time. They run with manager_mutex_ held, so a callback
// must not wait for another thread that needs it.
void ModContext::enable_mod(const std::string& mod_id, bool enabled, bool save) {
    {
        std::lock_guard lock(manager_mutex_);
        auto found = mod_index_by_id_.find(mod_id);
        if (found == mod_index_by_id_.end()) {
            return;
        }
        const ModHandle& mod = opened_mods_[found->second];
        // While a game runs, a change is accepted only for a mod that can be toggled live and
        // supports that game. Otherwise nothing changes and no save is queued.
        if (game_running() && (!mod.runtime_toggleable || !contains(mod.supported_games, active_game_))) {
            return;
        }
        if (enabled) {
            // insert, like erase below, tells whether the state really changed, so asking for the
            // same state twice makes no further callbacks.
            if (enabled_mods_.insert(mod_id).second) {
                if (game_running()) {
                    for (std::size_t type : mod.content_types) {
                        if (content_types_[type].on_enabled) content_types_[type].on_enabled(*this, mod);
                    }
                }
                follow_required_dependencies(mod_id, auto_enabled_mods_, game_running());
            }
        } else if (enabled_mods_.erase(mod_id) != 0) {
            if (game_running()) {
                for (std::size_t type : mod.content_types) {
                    if (content_types_[type].on_disabled) content_types_[type].on_disabled(*this, mod);
                }
            }
            // The set is worked out afresh from the mods that remain enabled, as a dependency can
            // have several users. If A and B both require C, disabling A keeps C through B, and
            // disabling B as well drops it.
            std::unordered_set<std::string> still_required;
            for (const std::string& id : enabled_mods_) {
                follow_required_dependencies(id, still_required, false);
            }
            if (game_running()) {
                for (const std::string& id : auto_enabled_mods_) {
                    auto dependency_mod = mod_index_by_id_.find(id);
                    if (still_required.count(id) || dependency_mod == mod_index_by_id_.end()) {
                        continue;
                    }
                    const ModHandle& dropped = opened_mods_[dependency_mod->second];
                    for (std::size_t type : dropped.content_types) {
                        if (content_types_[type].on_disabled) content_types_[type].on_disabled(*this, dropped);
                    }
                }
            }
            auto_enabled_mods_ = std::move(still_required);
        }
    }
    if (save) {
        queue_mods_config_save();
    }
}

// Moves a mod to a place counted among the mods of game_id, or among all mods when game_id is
// empty. Mods of other games keep their order relative to each other.
void ModContext::set_mod_index(const std::string& game_id, const std::string& mod_id, std::size_t index) {
    {
        std::lock_guard lock(manager_mutex_);
        auto found = mod_index_by_id_.find(mod_id);
        if (found == mod_index_by_id_.end()) {
            return;
        }
        const std::size_t moved = found->second;
        // An unknown game has no mods to count: the mod goes last.
        std::optional<std::size_t> game;
        if (auto g = game_index_by_id_.find(game_id); g != game_index_by_id_.end()) {
            game = g->second;
        }
        auto belongs = [&](std::size_t mod) {
            return game_id.empty() || (game && contains(opened_mods_[mod].supported_games, *game));
        };
        // The mod is taken out first, so index refers to the list without it.
        mod_order_.erase(std::remove(mod_order_.begin(), mod_order_.end(), moved), mod_order_.end());
        // With the order A, X, B, where X belongs to another game, index 1 counts A, passes over X
        // and stops at B, so the mod lands between X and B. If index is not below the number of
        // matching mods, the loop never stops early and the mod goes to the end.
        std::size_t insert_at = mod_order_.size();
        std::size_t counted = 0;
        for (std::size_t p = 0; p < mod_order_.size(); ++p) {
            if (!belongs(mod_order_[p])) continue;
            if (counted == index) {
                insert_at = p;
                break;
            }
            ++counted;
        }
        mod_order_.insert(mod_order_.begin() + static_cast<std::ptrdiff_t>(insert_at), moved);
        rebuild_order_positions();
        for (std::size_t type : opened_mods_[moved].content_types) {
            if (content_types_[type].on_reordered) content_types_[type].on_reordered(*this);
        }
    }
    queue_mods_config_save();
}

// An index past the end gives an empty string. The path, version and id lookups by index answer
// with an empty or default value in the same way.
std::string ModContext::get_mod_display_name(std::size_t mod_index) const {
    return mod_index < opened_mods_.size() ? opened_mods_[mod_index].manifest.display_name : std::string();
}

fs::path ModContext::get_mod_path(std::size_t mod_index) const {
    return mod_index < opened_mods_.size() ? opened_mods_[mod_index].manifest.mod_root_path : fs::path();
}

std::pair<std::string, std::string> ModContext::get_mod_import_info(std::size_t mod_index,
                                                                    std::size_t import_index) const {
    if (mod_index >= opened_mods_.size()) {
        return {};
    }
    const N64Vantor::Context& symbols = opened_mods_[mod_index].translation_context;
    if (import_index >= symbols.import_symbols.size()) {
        return {};
    }
    const N64Vantor::ImportSymbol& import = symbols.import_symbols[import_index];
    std::string dependency;
    // An import whose dependency_index is out of range still yields its name, paired with an empty
    // dependency.
    if (import.dependency_index < symbols.dependencies.size()) {
        dependency = symbols.dependencies[import.dependency_index];
    }
    return {dependency, import.name};
}

// Tests in turn whether the dependency is declared, loaded and new enough; a version equal to the
// declared one suffices. Loaded means recorded by record_loaded_mods, so a dependency that is
// merely opened or enabled gives NotLoaded.
DependencyStatus ModContext::is_dependency_met(std::size_t mod_index, const std::string& dependency_id) const {
    if (mod_index >= opened_mods_.size()) {
        return DependencyStatus::NotDeclared;
    }
    const ModManifest& manifest = opened_mods_[mod_index].manifest;
    auto declared = manifest.dependencies_by_id.find(dependency_id);
    if (declared == manifest.dependencies_by_id.end()) {
        return DependencyStatus::NotDeclared;
    }
    auto loaded = loaded_mods_by_id_.find(dependency_id);
    if (loaded == loaded_mods_by_id_.end()) {
        return DependencyStatus::NotLoaded;
    }
    if (opened_mods_[loaded->second].manifest.version < manifest.dependencies[declared->second].version) {
        return DependencyStatus::VersionTooOld;
    }
    return DependencyStatus::Met;
}

// Covers mods enabled in their own right. One that is on just because another mod requires it is
// reported by is_mod_auto_enabled.
bool ModContext::is_mod_enabled(const std::string& mod_id) const {
    return enabled_mods_.count(mod_id) != 0;
}

bool ModContext::is_mod_auto_enabled(const std::string& mod_id) const {
    return auto_enabled_mods_.count(mod_id) != 0;
}

std::string ModContext::get_mod_id_from_filename(const fs::path& path) const {
    // The lookup compares the native path text as it was opened, so another spelling of the same
    // path is not found.
    auto found = mod_index_by_filename_.find(path.native());
    return found != mod_index_by_filename_.end() ? opened_mods_[found->second].manifest.mod_id : std::string();
}

fs::path ModContext::get_mod_path_by_id(const std::string& mod_id) const {
    auto found = mod_index_by_id_.find(mod_id);
    return found != mod_index_by_id_.end() ? opened_mods_[found->second].manifest.mod_root_path : fs::path();
}

std::size_t ModContext::get_mod_order_index(const std::string& mod_id) const {
    auto found = mod_index_by_id_.find(mod_id);
    return found != mod_index_by_id_.end() ? get_order_position(found->second) : static_cast<std::size_t>(-1);
}

// The largest std::size_t stands for "no position". It is returned for an unknown index, and after
// a scan for all mods until load_mods_config or set_mod_index has built the table.
std::size_t ModContext::get_order_position(std::size_t mod_index) const {
    return mod_index < mod_order_positions_.size() ? mod_order_positions_[mod_index] : static_cast<std::size_t>(-1);
}

std::optional<ModDetails> ModContext::get_details_for_mod(const std::string& mod_id) const {
    auto found = mod_index_by_id_.find(mod_id);
    if (found == mod_index_by_id_.end()) {
        return std::nullopt;
    }
    return opened_mods_[found->second].get_details();
}

// Lists the mods in their current order, not in the order they were opened. An empty game_id
// selects all of them, and an unregistered one selects none.
std::vector<ModDetails> ModContext::get_mod_details(const std::string& game_id) const {
    std::vector<ModDetails> details;
    std::optional<std::size_t> game;
    if (!game_id.empty()) {
        auto found = game_index_by_id_.find(game_id);
        if (found == game_index_by_id_.end()) {
            return details;
        }
        game = found->second;
    }
    for (std::size_t index : mod_order_) {
        const ModHandle& mod = opened_mods_[index];
        if (!game || contains(mod.supported_games, *game)) {
            details.push_back(mod.get_details());
        }
    }
    return details;
}

Version ModContext::get_mod_version(std::size_t mod_index) const {
    return mod_index < opened_mods_.size() ? opened_mods_[mod_index].manifest.version : Version{};
}

std::string ModContext::get_mod_id(std::size_t mod_index) const {
    return mod_index < opened_mods_.size() ? opened_mods_[mod_index].manifest.mod_id : std::string();
}

// Returns a reference into the mod list, so it must not be kept across close_mods or a new scan.
// For an unknown id it refers to a member that stays empty, never to a temporary.
// get_mod_thumbnail works the same way.
const ConfigSchema& ModContext::get_mod_config_schema(const std::string& mod_id) const {
    auto found = mod_index_by_id_.find(mod_id);
    return found != mod_index_by_id_.end() ? opened_mods_[found->second].manifest.config_schema
                                           : empty_config_schema_;
}

const std::vector<char>& ModContext::get_mod_thumbnail(const std::string& mod_id) const {
    auto found = mod_index_by_id_.find(mod_id);
    return found != mod_index_by_id_.end() ? opened_mods_[found->second].thumbnail : empty_bytes_;
}

void ModContext::set_mod_config_value(const std::string& mod_id, const std::string& option_id,
                                      const ModConfigValue& value) {
    auto found = mod_index_by_id_.find(mod_id);
    if (found == mod_index_by_id_.end()) {
        return;
    }
    ModHandle& mod = opened_mods_[found->second];
    std::lock_guard lock(config_mutex_);
    const ConfigSchema& schema = mod.manifest.config_schema;
    // The value is stored only if the schema has the option and the value is of its kind. Anything
    // else leaves the storage as it was.
    if (auto option = schema.options_by_id.find(option_id);
        option != schema.options_by_id.end() && value_fits(schema.options[option->second], value)) {
        mod.config_storage[option_id] = value;
    }
    queue_mod_config_save(mod_id);
}

// A stored value comes first, then the default from the schema. An unknown mod or option gives a
// default-constructed value.
ModConfigValue ModContext::get_mod_config_value(std::size_t mod_index, const std::string& option_id) const {
    if (mod_index >= opened_mods_.size()) {
        return {};
    }
    const ModHandle& mod = opened_mods_[mod_index];
    std::lock_guard lock(config_mutex_);
    if (auto stored = mod.config_storage.find(option_id); stored != mod.config_storage.end()) {
        return stored->second;
    }
    const ConfigSchema& schema = mod.manifest.config_schema;
    if (auto option = schema.options_by_id.find(option_id); option != schema.options_by_id.end()) {
        return default_value(schema.options[option->second]);
    }
    return {};
}

ModConfigValue ModContext::get_mod_config_value_by_id(const std::string& mod_id, const std::string& option_id) const {
    auto found = mod_index_by_id_.find(mod_id);
    if (found == mod_index_by_id_.end()) {
        return {};
    }
    return get_mod_config_value(found->second, option_id);
}

// Must run before check_min_version is called for these mods: on_code_mod_enabled looks them up in
// loaded_mods_by_id_ and appends to loaded_code_mods_, and both are reset here. Ids that belong to
// no opened mod are left out.
void ModContext::record_loaded_mods(std::size_t game_index, const std::vector<std::string>& mod_ids) {
    std::lock_guard lock(manager_mutex_);
    active_game_ = game_index;
    loaded_mods_by_id_.clear();
    loaded_code_mods_.clear();
    for (const std::string& id : mod_ids) {
        if (auto found = mod_index_by_id_.find(id); found != mod_index_by_id_.end()) {
            loaded_mods_by_id_.emplace(id, found->second);
        }
    }
}

// From here on is_dependency_met answers NotLoaded for each declared dependency, until the next
// record_loaded_mods.
void ModContext::forget_loaded_mods() {
    std::lock_guard lock(manager_mutex_);
    active_game_ = no_game;
    loaded_mods_by_id_.clear();
    loaded_code_mods_.clear();
}

// A callback in the settings takes precedence over the runtime's own version.
Version ModContext::program_version() const {
    return settings_.program_version ? settings_.program_version() : runtime_project_version();
}

// Beyond comparing versions, this announces the mod to its content types, which is how code mods
// get into loaded_code_mods_. A program version equal to the minimum passes. Section addresses
// from an earlier load are cleared first, even if the check then fails.
ModLoadError ModContext::check_min_version(ModHandle& mod, std::string& error_param) {
    mod.section_load_addresses.clear();
    if (program_version() < mod.manifest.minimum_vantor_version) {
        error_param = mod.manifest.minimum_vantor_version.to_string();
        return ModLoadError::MinimumVantorVersionNotMet;
    }
    for (std::size_t type : mod.content_types) {
        if (content_types_[type].on_enabled) content_types_[type].on_enabled(*this, mod);
    }
    return ModLoadError::Good;
}

// The order of these calls becomes the order of loaded_code_mods_. A mod that record_loaded_mods
// did not record is ignored.
void on_code_mod_enabled(ModContext& context, const ModHandle& mod) {
    if (auto found = context.loaded_mods_by_id_.find(mod.manifest.mod_id); found != context.loaded_mods_by_id_.end()) {
        context.loaded_code_mods_.push_back(found->second);
    }
}

// Only the id is queued. The values are copied when the write comes due, so the file gets the
// latest ones, not those from the time of the request.
void ModContext::queue_mod_config_save(const std::string& mod_id) {
    config_save_queue_.enqueue(ModConfigQueueSaveMod{mod_id});
}

void ModContext::queue_mods_config_save() {
    config_save_queue_.enqueue(ModConfigQueueSave{});
}

void ModContext::start_config_save_thread() {
    if (!config_save_thread_.joinable()) {
        config_save_thread_ = std::thread(&ModContext::config_save_thread_body, this);
    }
}

// The end message makes the thread write what it has gathered and leave its loop, after which join
// returns. A second call finds nothing joinable and does nothing.
void ModContext::end_config_save_thread() {
    if (config_save_thread_.joinable()) {
        config_save_queue_.enqueue(ModConfigQueueEnd{});
        config_save_thread_.join();
    }
}

// Blocks until the save thread has handled the flush and written what it had gathered. The caller
// must hold neither manager_mutex_ nor config_mutex_, as the thread may take both while copying.
void ModContext::flush_config_saves() {
    // Without a running thread nobody would fulfil the promise, and the wait below would never
    // end.
    if (!config_save_thread_.joinable()) {
        return;
    }
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> written = done->get_future();
    config_save_queue_.enqueue(ModConfigQueueFlush{std::move(done)});
    written.wait();
}

// Requests are gathered until a quiet period passes without one, so a burst
// costs one write per file. An end or a flush cuts the gathering short and
// writes at once: what was asked for is never dropped.
void ModContext::config_save_thread_body() {
    bool running = true;
    std::vector<std::string> pending_mods;  // in the order first asked for
    std::unordered_set<std::string> pending_set;
    bool mods_file_due = false;
    std::vector<std::shared_ptr<std::promise<void>>> flush_waiters;
    auto apply = [&](ModConfigQueueMessage& message) {
        if (auto* save_mod = std::get_if<ModConfigQueueSaveMod>(&message)) {
            // The set filters out repeats and the vector keeps the order: requests for a, b, a
            // leave a, b pending. insert copies the id, so it can still be moved into the vector
            // afterwards.
            if (pending_set.insert(save_mod->mod_id).second) pending_mods.push_back(std::move(save_mod->mod_id));
        } else if (std::holds_alternative<ModConfigQueueSave>(message)) {
            mods_file_due = true;
        } else if (std::holds_alternative<ModConfigQueueEnd>(message)) {
            running = false;
        } else {
            flush_waiters.push_back(std::move(std::get<ModConfigQueueFlush>(message).done));
        }
    };
    while (running) {
        ModConfigQueueMessage message;
        config_save_queue_.wait_dequeue(message);
        apply(message);
        while (running && flush_waiters.empty()) {
            // The wait starts anew after each message. With a quiet period of 500 ms, requests at
            // 0, 300 and 600 ms lead to one write at about 1100 ms.
            if (!config_save_queue_.wait_dequeue_timed(message, settings_.quiet_period)) {
                break;
            }
            apply(message);
        }
        write_due_config(pending_mods, mods_file_due);
        // write_due_config empties pending_mods, and the set must be emptied with it. Otherwise a
        // later request for the same mod would be taken for a repeat and never be written.
        pending_set.clear();
        // Waiters are released only after the write, since flush_config_saves relies on it being
        // done. The list must then be emptied, or the gathering loop above would not run again.
        for (auto& waiter : flush_waiters) waiter->set_value();
        flush_waiters.clear();
    }
}

// Copies are taken under the mutexes and written outside them, so the menu
// never waits for the disk.
void ModContext::write_due_config(std::vector<std::string>& pending_mods, bool& mods_file_due) {
    struct ModCopy {
        std::string id;
        Version version;
        ModConfigStorage storage;
        ConfigSchema schema;
    };
    if (!pending_mods.empty()) {
        std::vector<ModCopy> copies;
        {
            std::lock_guard manager(manager_mutex_);
            for (const std::string& id : pending_mods) {
                auto found = mod_index_by_id_.find(id);
                if (found == mod_index_by_id_.end()) {
                    continue;  // closed since it was asked for
                }
                const ModHandle& mod = opened_mods_[found->second];
                // The order is manager_mutex_ first, then config_mutex_. Code that needs both must
                // keep to it, or two threads could each wait for the other.
                std::lock_guard config(config_mutex_);
                copies.push_back({id, mod.manifest.version, mod.config_storage, mod.manifest.config_schema});
            }
        }
        pending_mods.clear();
        // Without a config directory there is nowhere to write, so the requests end here.
        if (!mod_config_directory_.empty()) {
            const Version program = program_version();
            for (const ModCopy& copy : copies) {
                const fs::path path = mod_config_file_path(mod_config_directory_, copy.id);
                if (!path.empty()) {
                    settings_.write_mod_config(path, copy.id, copy.version, program, copy.storage, copy.schema);
                }
            }
        }
    }
    if (mods_file_due) {
        mods_file_due = false;
        std::unordered_set<std::string> enabled;
        std::vector<std::string> order;
        {
            std::lock_guard manager(manager_mutex_);
            enabled = enabled_mods_;
            order.reserve(mod_order_.size());
            // Ids are saved in place of indices, because an index holds only for the current scan.
            // load_mods_config turns them back into indices.
            for (std::size_t index : mod_order_) order.push_back(opened_mods_[index].manifest.mod_id);
        }
        if (!mods_config_path_.empty()) {
            settings_.write_mods_config(mods_config_path_, enabled, order);
        }
    }
}

}  // namespace vantor::mods
