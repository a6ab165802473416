/*
 * Turns the JSON text of a mod's manifest into a ModManifest and checks it on the way.
 * parse_mod_manifest goes through the top-level keys in a fixed order and stops at the first
 * problem, which it returns as a code, while error_param names the key or holds the offending text
 * where there is one. Dependency strings and config options go to parsers of their own, which
 * append to the same manifest. Both lists keep the order of the JSON and come with a table from id
 * to position, so their elements must not be reordered. After an error the manifest may be partly
 * filled.
 */
#include "vantor/mods/manifest.h"

#include <nlohmann/json.hpp>

#include <array>
#include <string_view>
#include <utility>

namespace vantor::mods {

using json = nlohmann::json;

namespace {

// Parts of -1 mark the versions that ModManifest() leaves for the parser to fill in.
Version unset_version() {
    Version v;
    v.major = -1;
    v.minor = -1;
    v.patch = -1;
    return v;
}

const std::array<std::pair<std::string_view, ConfigOptionType>, 3> option_type_names = {{
    {"Enum", ConfigOptionType::Enum},
    {"Number", ConfigOptionType::Number},
    {"String", ConfigOptionType::String},
}};

// An empty array passes, so a manifest may list no authors or no dependencies.
bool is_string_array(const json& value) {
    if (!value.is_array()) {
        return false;
    }
    for (const json& element : value) {
        if (!element.is_string()) {
            return false;
        }
    }
    return true;
}

// The array must have passed is_string_array first, because get throws on an element that is not a
// string.
std::vector<std::string> strings_of(const json& array) {
    std::vector<std::string> out;
    out.reserve(array.size());
    for (const json& element : array) {
        out.push_back(element.get<std::string>());
    }
    return out;
}

// Plain ranges give the same answer under every locale, unlike std::isalpha.
bool is_ascii_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Apart from the two special ids, an id is shaped like a C identifier: "my_mod2" passes, while
// "2mod", "my-mod" and the empty string do not.
bool valid_dependency_id(std::string_view id) {
    if (id == "*" || id == ".") {
        return true;
    }
    if (id.empty() || !(is_ascii_letter(id[0]) || id[0] == '_')) {
        return false;
    }
    for (char c : id.substr(1)) {
        if (!(is_ascii_letter(c) || (c >= '0' && c <= '9') || c == '_')) {
            return false;
        }
    }
    return true;
}

// A manifest key read by its expected type; `required` tells absence apart.
enum class Field { absent, wrong_type, good };

// A JSON null counts as present, so with the tests used here it gives wrong_type and not absent.
template <typename Test>
Field field(const json& root, const char* key, Test is_type) {
    auto it = root.find(key);
    if (it == root.end()) {
        return Field::absent;
    }
    return is_type(*it) ? Field::good : Field::wrong_type;
}

ModOpenError parse_dependencies(const json& root, const char* key, bool optional, ModManifest& manifest,
                                std::string& error_param) {
    switch (field(root, key, is_string_array)) {
        case Field::absent: return ModOpenError::Good;
        case Field::wrong_type: error_param = key; return ModOpenError::IncorrectManifestFieldType;
        case Field::good: break;
    }
    for (const json& element : root.at(key)) {
        const std::string text = element.get<std::string>();
        ModDependency dependency;
        if (!parse_dependency(text, dependency)) {
            error_param = text;
            return ModOpenError::InvalidDependencyString;
        }
        dependency.optional = optional;
        // The index is the list's size before the push. emplace keeps the first index for an id
        // that occurs twice, while the list receives both entries. Since "dependencies" is parsed
        // before "optional_dependencies", an id named in both is looked up as a required one.
        manifest.dependencies_by_id.emplace(dependency.mod_id, manifest.dependencies.size());
        manifest.dependencies.push_back(std::move(dependency));
    }
    return ModOpenError::Good;
}

// Integers and floats both pass, so "max": 10 and "max": 10.0 end up as the same double.
bool is_number(const json& v) {
    return v.is_number();
}

}  // namespace

ModManifest::ModManifest() : minimum_vantor_version(unset_version()), version(unset_version()) {}

// Splits at the first colon: "core:1.2.0" gives the id "core" and the version text "1.2.0".
// Without a colon find returns npos, substr takes the whole text as the id, and the version stays
// default-constructed.
bool parse_dependency(const std::string& text, ModDependency& out) {
    const std::size_t colon = text.find(':');
    const std::string id = text.substr(0, colon);
    if (!valid_dependency_id(id)) {
        return false;
    }
    Version version;
    if (colon != std::string::npos) {
        if (!Version::from_string(std::string_view(text).substr(colon + 1), version)) {
            return false;
        }
    }
    // out is written only after both parts have passed, so a failed call leaves it as it was.
    out.mod_id = id;
    out.version = version;
    return true;
}

// Reads one element of the "options" array. The option is appended at the very end, after all
// checks, so the schema never holds a half-read one.
ModOpenError parse_config_schema_option(const json& element, ModManifest& manifest, std::string& error_param) {
    static const json no_keys = json::object();
    // An element that is not an object is treated as an object without keys, so the error it leads
    // to is the missing "id".
    const json& option_json = element.is_object() ? element : no_keys;
    ConfigOption option;

    auto required_string = [&](const char* key, std::string& into) {
        switch (field(option_json, key, [](const json& v) { return v.is_string(); })) {
            case Field::absent: error_param = key; return ModOpenError::MissingConfigSchemaField;
            case Field::wrong_type: error_param = key; return ModOpenError::IncorrectConfigSchemaType;
            case Field::good: into = option_json.at(key).get<std::string>(); return ModOpenError::Good;
        }
        return ModOpenError::Good;
    };
    auto wrong = [&](const char* key) {
        error_param = key;
        return ModOpenError::IncorrectConfigSchemaType;
    };

    if (ModOpenError e = required_string("id", option.id); e != ModOpenError::Good) return e;
    if (ModOpenError e = required_string("name", option.name); e != ModOpenError::Good) return e;
    if (auto it = option_json.find("description"); it != option_json.end()) {
        if (!it->is_string()) return wrong("description");
        option.description = it->get<std::string>();
    }
    auto type_it = option_json.find("type");
    if (type_it == option_json.end()) {
        error_param = "type";
        return ModOpenError::MissingConfigSchemaField;
    }
    // A type that is not a string, or that differs from the known names even in case, leaves this
    // false and is reported as a wrong type, not as a missing one.
    bool known_type = false;
    if (type_it->is_string()) {
        const std::string& name = type_it->get_ref<const std::string&>();
        for (const auto& [text, type] : option_type_names) {
            if (name == text) {
                option.type = type;
                known_type = true;
            }
        }
    }
    if (!known_type) return wrong("type");

    switch (option.type) {
        case ConfigOptionType::Enum: {
            ConfigOptionEnum data;
            if (auto it = option_json.find("options"); it != option_json.end()) {
                if (!is_string_array(*it)) return wrong("options");
                data.options = strings_of(*it);
            }
            if (auto it = option_json.find("default"); it != option_json.end()) {
                if (!it->is_string()) return wrong("default");
                const std::string& wanted = it->get_ref<const std::string&>();
                bool found = false;
                // The default is given as text but kept as an index: with options "low", "mid",
                // "high", a default of "high" is stored as 2. If a text is listed twice the first
                // one counts, and without any options every default is refused.
                for (std::size_t i = 0; i < data.options.size() && !found; ++i) {
                    if (data.options[i] == wanted) {
                        data.default_value = static_cast<std::uint32_t>(i);
                        found = true;
                    }
                }
                if (!found) {
                    error_param = "default";
                    return ModOpenError::InvalidConfigSchemaDefault;
                }
            }
            option.data = std::move(data);
            break;
        }
        case ConfigOptionType::Number: {
            ConfigOptionNumber data;
            // The pointers lead into data, so the loop fills the fields in place. A key that is
            // left out keeps the field's initial value.
            const std::pair<const char*, double*> numbers[] = {
                {"min", &data.min}, {"max", &data.max}, {"step", &data.step}};
            for (const auto& [key, into] : numbers) {
                if (auto it = option_json.find(key); it != option_json.end()) {
                    if (!is_number(*it)) return wrong(key);
                    *into = it->get<double>();
                }
            }
            if (auto it = option_json.find("precision"); it != option_json.end()) {
                // Only integer literals pass: 2 is accepted, but 2.0 is a float to nlohmann and is
                // refused. A parsed integer is stored as unsigned when it is not negative and as
                // signed otherwise, hence the two ways of reading it below.
                if (!it->is_number_integer()) return wrong("precision");
                data.precision = it->is_number_unsigned() ? static_cast<std::int32_t>(it->get<std::uint64_t>())
                                                          : static_cast<std::int32_t>(it->get<std::int64_t>());
            }
            if (auto it = option_json.find("percent"); it != option_json.end()) {
                if (!it->is_boolean()) return wrong("percent");
                data.percent = it->get<bool>();
            }
            if (auto it = option_json.find("default"); it != option_json.end()) {
                if (!is_number(*it)) return wrong("default");
                data.default_value = it->get<double>();
            }
            option.data = data;
            break;
        }
        case ConfigOptionType::String: {
            ConfigOptionString data;
            if (auto it = option_json.find("default"); it != option_json.end()) {
                if (!it->is_string()) return wrong("default");
                data.default_value = it->get<std::string>();
            }
            option.data = std::move(data);
            break;
        }
    }
    ConfigSchema& schema = manifest.config_schema;
    // An id used twice keeps its first index for lookups, although both options stay in the list.
    // This line needs option.id, so it must come before the move.
    schema.options_by_id.emplace(option.id, schema.options.size());
    schema.options.push_back(std::move(option));
    return ModOpenError::Good;
}

ModOpenError parse_mod_manifest(ModManifest& manifest, std::span<const char> bytes, std::string& error_param) {
    // With exceptions switched off, broken JSON comes back as a discarded value instead of
    // throwing.
    const json root = json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (root.is_discarded()) {
        return ModOpenError::FailedToParseManifest;
    }
    if (!root.is_object()) {
        return ModOpenError::InvalidManifestSchema;
    }
    auto is_string = [](const json& v) { return v.is_string(); };
    // An absent optional key counts as Good, so after this check a caller must still test for
    // Field::good before it reads the value.
    auto check = [&](const char* key, Field f, bool required) {
        if (f == Field::absent && required) {
            error_param = key;
            return ModOpenError::MissingManifestField;
        }
        if (f == Field::wrong_type) {
            error_param = key;
            return ModOpenError::IncorrectManifestFieldType;
        }
        return ModOpenError::Good;
    };
    auto string_key = [&](const char* key, bool required, std::string& into) {
        const Field f = field(root, key, is_string);
        if (ModOpenError e = check(key, f, required); e != ModOpenError::Good) return e;
        if (f == Field::good) into = root.at(key).get<std::string>();
        return ModOpenError::Good;
    };
    // The text must first be a string and then a valid version. A missing or mistyped field
    // therefore reports its key, while a malformed version reports the text itself.
    auto version_key = [&](const char* key, ModOpenError invalid, Version& into) {
        std::string text;
        if (ModOpenError e = string_key(key, true, text); e != ModOpenError::Good) return e;
        if (!Version::from_string(text, into)) {
            error_param = text;
            return invalid;
        }
        return ModOpenError::Good;
    };

    std::string game_id;
    if (ModOpenError e = string_key("game_id", true, game_id); e != ModOpenError::Good) return e;
    // A manifest names a single game. The field is a list because open_mod_from_manifest fills it
    // with all registered games for a pack that has no manifest.
    manifest.mod_game_ids.push_back(game_id);
    if (ModOpenError e = string_key("id", true, manifest.mod_id); e != ModOpenError::Good) return e;
    if (ModOpenError e = string_key("display_name", true, manifest.display_name); e != ModOpenError::Good) return e;
    if (ModOpenError e = string_key("description", false, manifest.description); e != ModOpenError::Good) return e;
    if (ModOpenError e = string_key("short_description", false, manifest.short_description); e != ModOpenError::Good)
        return e;
    if (ModOpenError e = version_key("version", ModOpenError::InvalidVersionString, manifest.version);
        e != ModOpenError::Good)
        return e;
    {
        const Field f = field(root, "authors", is_string_array);
        if (ModOpenError e = check("authors", f, true); e != ModOpenError::Good) return e;
        manifest.authors = strings_of(root.at("authors"));
    }
    if (ModOpenError e = version_key("minimum_vantor_version", ModOpenError::InvalidMinimumVantorVersionString,
                                     manifest.minimum_vantor_version);
        e != ModOpenError::Good)
        return e;
    {
        const Field f = field(root, "enabled_by_default", [](const json& v) { return v.is_boolean(); });
        if (ModOpenError e = check("enabled_by_default", f, false); e != ModOpenError::Good) return e;
        // A manifest that leaves the key out counts as enabled by default.
        manifest.enabled_by_default = f == Field::good ? root.at("enabled_by_default").get<bool>() : true;
    }
    if (ModOpenError e = parse_dependencies(root, "dependencies", false, manifest, error_param);
        e != ModOpenError::Good)
        return e;
    if (ModOpenError e = parse_dependencies(root, "optional_dependencies", true, manifest, error_param);
        e != ModOpenError::Good)
        return e;
    if (auto it = root.find("native_libraries"); it != root.end()) {
        if (!it->is_object()) {
            error_param = "native_libraries";
            return ModOpenError::IncorrectManifestFieldType;
        }
        // The object keeps its keys sorted, so libraries come in byte order.
        for (const auto& [name, exports] : it->items()) {
            // One bad list rejects the whole manifest, and the error names the outer key, not the
            // library.
            if (!is_string_array(exports)) {
                error_param = "native_libraries";
                return ModOpenError::IncorrectManifestFieldType;
            }
            manifest.native_libraries.push_back({name, strings_of(exports)});
        }
    }
    if (auto it = root.find("config_schema"); it != root.end()) {
        if (!it->is_object()) {
            error_param = "config_schema";
            return ModOpenError::IncorrectManifestFieldType;
        }
        // Once "config_schema" is given, "options" is required inside it, though the array may be
        // empty.
        auto options = it->find("options");
        if (options == it->end()) {
            error_param = "options";
            return ModOpenError::MissingConfigSchemaField;
        }
        if (!options->is_array()) {
            error_param = "options";
            return ModOpenError::IncorrectManifestFieldType;
        }
        for (const json& element : *options) {
            if (ModOpenError e = parse_config_schema_option(element, manifest, error_param); e != ModOpenError::Good)
                return e;
        }
    }
    return ModOpenError::Good;
}

}  // namespace vantor::mods
