#include "vantor/mods/mod_context.h"

#include <algorithm>

namespace vantor::mods {

ModContext::ModContext() {
    ModContentType code;
    code.content_filename = "mod_syms.bin";
    register_content_type(code);
    register_container_type("vtm", {}, true);
}

std::size_t ModContext::register_content_type(const ModContentType& type) {
    content_types_.push_back(type);
    return content_types_.size() - 1;
}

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

void ModContext::set_mods_config_path(const std::filesystem::path& path) {
    mods_config_path_ = path;
}

void ModContext::set_mod_config_directory(const std::filesystem::path& path) {
    mod_config_directory_ = path;
}

std::vector<ModOpenErrorDetails> ModContext::scan_mod_folder(const std::filesystem::path&) {
    return {};
}

void ModContext::load_mods_config() {}

void ModContext::register_game(const std::string& mod_game_id) {
    if (std::find(games_.begin(), games_.end(), mod_game_id) == games_.end()) {
        games_.push_back(mod_game_id);
    }
}

std::vector<ModLoadErrorDetails> ModContext::load_mods(const GameRegistration&, std::uint8_t*, std::uint32_t,
                                                       std::uint32_t& ram_used) {
    ram_used = 0;
    return {};
}

void ModContext::close_mods() {}

void ModContext::enable_mod(const std::string&, bool, bool) {}

bool ModContext::is_mod_enabled(const std::string&) const {
    return false;
}

bool ModContext::is_mod_auto_enabled(const std::string&) const {
    return false;
}

std::string ModContext::get_mod_id_from_filename(const std::filesystem::path&) const {
    return {};
}

std::filesystem::path ModContext::get_mod_path_by_id(const std::string&) const {
    return {};
}

std::size_t ModContext::get_mod_order_index(const std::string&) const {
    return static_cast<std::size_t>(-1);
}

void ModContext::set_mod_index(const std::string&, const std::string&, std::size_t) {}

void register_mod_config_exports() {}

void register_hook_return_exports() {}

}  // namespace vantor::mods
