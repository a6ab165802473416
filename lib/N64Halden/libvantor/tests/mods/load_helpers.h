#pragma once
// What the tests that load code mods share: the mods the build packed, a
// manifest of the test game, and failures as comparable text.
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "aesk_testing/program_folder.h"
#include "vantor/mods/errors.h"
#include "vantor/mods/mod_context.h"

namespace mod_fixtures {

// The packed test mods by name, from the build's list "name=path,...".
inline std::map<std::string, std::filesystem::path> built_mods(const std::string& list) {
    std::map<std::string, std::filesystem::path> mods;
    std::stringstream entries(list);
    std::string entry;
    while (std::getline(entries, entry, ',')) {
        const auto eq = entry.find('=');
        mods[entry.substr(0, eq)] = aesk_testing::from_program_folder(entry.substr(eq + 1));
    }
    return mods;
}

inline nlohmann::json manifest(const std::string& id, const nlohmann::json& extra = nlohmann::json::object()) {
    nlohmann::json j = {{"game_id", "aesk"}, {"id", id}, {"display_name", "Mod " + id}, {"version", "1.0.0"},
                        {"authors", {"a"}},  {"minimum_vantor_version", "1.0.0"}};
    j.update(extra);
    return j;
}

// One line "mod id|error code|detail" per failure.
inline std::string failure_text(const std::vector<vantor::mods::ModLoadFailure>& failures) {
    std::string text;
    for (const vantor::mods::ModLoadFailure& f : failures)
        text += f.mod_id + "|" + std::to_string(static_cast<int>(f.error)) + "|" + f.error_param + "\n";
    return text;
}

// The line of a code failure (FailedToLoadCode) with its text and detail.
inline std::string code_failure(const std::string& id, vantor::mods::CodeModLoadError error,
                                const std::string& param = {}) {
    return id + "|5|" + vantor::mods::code_mod_load_error_to_string(error) + (param.empty() ? "" : ":" + param) + "\n";
}

}  // namespace mod_fixtures
