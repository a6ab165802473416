#pragma once
// A mod's "mod.json": who it is, what it is for, what it needs and which
// options it offers, and the parser with its fixed order of checks. A failure
// is a code plus `error_param`, the key or text that caused it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vantor/mods/errors.h"
#include "vantor/mods/file_handle.h"
#include "vantor/version.h"

namespace vantor::mods {

enum class ConfigOptionType : std::int32_t {
    Enum = 1,
    Number = 2,
    String = 3,
};

struct ConfigOptionEnum {
    std::vector<std::string> options;
    std::uint32_t default_value = 0;  // index into options
};

struct ConfigOptionNumber {
    double min = 0;
    double max = 0;
    double step = 0;
    std::int32_t precision = 0;
    bool percent = false;
    double default_value = 0;
};

struct ConfigOptionString {
    std::string default_value;
};

struct ConfigOption {
    std::string id;
    std::string name;
    std::string description;
    ConfigOptionType type = ConfigOptionType::Enum;
    std::variant<ConfigOptionEnum, ConfigOptionNumber, ConfigOptionString> data;
};

struct ConfigSchema {
    std::vector<ConfigOption> options;
    std::unordered_map<std::string, std::size_t> options_by_id;  // first option of each id
};

// One option's value: none, an Enum choice index, a Number, a String.
using ModConfigValue = std::variant<std::monostate, std::uint32_t, double, std::string>;

struct ModDependency {
    std::string mod_id;
    Version version;  // the lowest accepted; 0.0.0 when none is named
    bool optional = false;
};

struct NativeLibraryManifest {
    std::string name;
    std::vector<std::string> exports;
};

struct ModManifest {
    ModManifest();

    std::filesystem::path mod_root_path;
    std::vector<std::string> mod_game_ids;
    std::string mod_id;
    std::string display_name;
    std::string description;
    std::string short_description;
    std::vector<std::string> authors;
    std::vector<ModDependency> dependencies;  // required first, then optional
    std::unordered_map<std::string, std::size_t> dependencies_by_id;  // first entry of each id
    ConfigSchema config_schema;
    Version minimum_vantor_version;
    Version version;
    bool enabled_by_default = false;
    std::vector<NativeLibraryManifest> native_libraries;
    std::unique_ptr<ModFileHandle> file_handle;
};

ModOpenError parse_mod_manifest(ModManifest& manifest, std::span<const char> bytes, std::string& error_param);
// "id" or "id:major.minor.patch[suffix]"; "*" and "." are ids too. The output
// is written only when the whole string is valid.
bool parse_dependency(const std::string& text, ModDependency& out);
// One element of "config_schema"."options"; appended to the manifest's schema
// on success.
ModOpenError parse_config_schema_option(const nlohmann::json& element, ModManifest& manifest, std::string& error_param);

}  // namespace vantor::mods
