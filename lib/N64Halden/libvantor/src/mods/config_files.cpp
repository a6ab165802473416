#include "vantor/mods/config_files.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>

#include "vantor/safe_file.h"

namespace vantor::mods {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

json parse_stream(std::ifstream& in) {
    if (!in.is_open()) {
        return json(json::value_t::discarded);
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return json::parse(text, nullptr, false);
}

// The file, or its backup when the file cannot be opened or parsed.
json read_with_backup(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    json root = parse_stream(in);
    if (root.is_discarded()) {
        std::ifstream backup = open_backup_for_read(path, std::ios::binary);
        root = parse_stream(backup);
    }
    return root;
}

bool all_strings(const json& value) {
    if (!value.is_array()) return false;
    for (const json& e : value) {
        if (!e.is_string()) return false;
    }
    return true;
}

// Names from outside (a file stem made into an id) need not be UTF-8; they
// are written with replacement characters rather than failing the write.
bool write_json(const fs::path& path, const json& root) {
    std::ofstream out = open_temp_for_write(path, std::ios::binary);
    if (!out.is_open()) {
        return false;
    }
    out << root.dump(4, ' ', false, json::error_handler_t::replace);
    out.close();
    if (!out) {
        return false;
    }
    return commit_temp_file(path);
}

}  // namespace

bool read_mods_config(const fs::path& path, std::unordered_set<std::string>& enabled_mods,
                      std::vector<std::string>& mod_order) {
    const json root = read_with_backup(path);
    if (root.is_discarded()) {
        return false;
    }
    if (root.is_object()) {
        if (auto it = root.find("enabled_mods"); it != root.end() && all_strings(*it)) {
            for (const json& e : *it) enabled_mods.insert(e.get<std::string>());
        }
        if (auto it = root.find("mod_order"); it != root.end() && all_strings(*it)) {
            for (const json& e : *it) mod_order.push_back(e.get<std::string>());
        }
    }
    return true;
}

bool write_mods_config(const fs::path& path, const std::unordered_set<std::string>& enabled_mods,
                       const std::vector<std::string>& mod_order) {
    json root = json::object();
    root["enabled_mods"] = json::array();
    for (const std::string& id : enabled_mods) root["enabled_mods"].push_back(id);
    root["mod_order"] = json::array();
    for (const std::string& id : mod_order) root["mod_order"].push_back(id);
    return write_json(path, root);
}

fs::path mod_config_file_path(const fs::path& directory, const std::string& mod_id) {
    if (mod_id.find_first_of("/\\:") != std::string::npos) {
        return {};
    }
    return directory / fs::path(mod_id + ".json");
}

bool write_mod_config_storage(const fs::path& path, const std::string& mod_id, const Version& mod_version,
                              const Version& program_version, const ModConfigStorage& storage,
                              const ConfigSchema& schema) {
    json root = json::object();
    root["mod_id"] = mod_id;
    root["mod_version"] = mod_version.to_string();
    root["vantor_version"] = program_version.to_string();
    json values = nullptr;
    for (const auto& [id, value] : storage) {
        auto found = schema.options_by_id.find(id);
        if (found == schema.options_by_id.end()) {
            continue;
        }
        const ConfigOption& option = schema.options[found->second];
        json entry;
        if (const auto* e = std::get_if<ConfigOptionEnum>(&option.data)) {
            const auto* index = std::get_if<std::uint32_t>(&value);
            if (index == nullptr || *index >= e->options.size()) continue;
            entry = e->options[*index];
        } else if (std::holds_alternative<ConfigOptionNumber>(option.data)) {
            const auto* number = std::get_if<double>(&value);
            if (number == nullptr) continue;
            entry = *number;
        } else {
            const auto* text = std::get_if<std::string>(&value);
            if (text == nullptr) continue;
            entry = *text;
        }
        values[id] = std::move(entry);
    }
    root["storage"] = std::move(values);
    return write_json(path, root);
}

bool read_mod_config_storage(const fs::path& path, const std::string& mod_id, ModConfigStorage& storage,
                             const ConfigSchema& schema) {
    const json root = read_with_backup(path);
    if (root.is_discarded() || !root.is_object()) {
        return false;
    }
    auto id = root.find("mod_id");
    if (id == root.end() || !id->is_string() || id->get_ref<const std::string&>() != mod_id) {
        return false;
    }
    auto values = root.find("storage");
    if (values == root.end() || !values->is_object()) {
        return false;
    }
    for (const ConfigOption& option : schema.options) {
        auto v = values->find(option.id);
        if (v == values->end()) {
            continue;
        }
        if (const auto* e = std::get_if<ConfigOptionEnum>(&option.data)) {
            if (!v->is_string()) continue;
            const std::string& name = v->get_ref<const std::string&>();
            for (std::size_t i = 0; i < e->options.size(); ++i) {
                if (e->options[i] == name) {
                    storage[option.id] = static_cast<std::uint32_t>(i);
                    break;
                }
            }
        } else if (std::holds_alternative<ConfigOptionNumber>(option.data)) {
            if (v->is_number()) storage[option.id] = v->get<double>();
        } else if (v->is_string()) {
            storage[option.id] = v->get<std::string>();
        }
    }
    return true;
}

}  // namespace vantor::mods
