#pragma once
// Mod archives as a player gets them, for the mod menu's tests and
// benchmarks: packed by Python's zipfile, the thumbnail drawn by
// ImageMagick.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "aesk_testing/shell_output.h"
#include "halden/games.h"
#include "vantor/game_registry.h"
#include "vantor/mod_access.h"

namespace mod_menu_test {

namespace fs = std::filesystem;

inline std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// One mod archive as a player would get it.
struct FixtureMod {
    std::string id;
    std::string name;
    std::string short_description;
    std::string description;
    std::vector<std::string> authors;
    std::vector<std::string> dependencies;  // "id:version"
    std::string config_options;             // the JSON array of "config_schema.options"; empty for none
    bool thumbnail = false;
    // Code content, which cannot be switched while a game runs.
    bool code = false;
    // Raw bytes as "thumb.png" instead of the drawn picture.
    std::string thumbnail_bytes;
};

inline std::string json_string(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

inline std::string json_strings(const std::vector<std::string>& texts) {
    std::string out = "[";
    for (std::size_t i = 0; i < texts.size(); ++i) out += (i ? ", " : "") + json_string(texts[i]);
    return out + "]";
}

inline std::string manifest_of(const FixtureMod& mod) {
    std::string text = "{\"game_id\": \"aesk\", \"id\": " + json_string(mod.id) +
                       ", \"display_name\": " + json_string(mod.name) + ", \"version\": \"1.0.0\", " +
                       "\"short_description\": " + json_string(mod.short_description) +
                       ", \"description\": " + json_string(mod.description) +
                       ", \"authors\": " + json_strings(mod.authors) + ", \"dependencies\": " +
                       json_strings(mod.dependencies) + ", \"minimum_vantor_version\": \"0.0.1\", \"enabled_by_default\": false";
    if (!mod.config_options.empty()) text += ", \"config_schema\": {\"options\": " + mod.config_options + "}";
    return text + "}";
}

// The picture every fixture thumbnail shows: one colour, so its centre on
// screen can be compared exactly.
inline constexpr std::uint8_t thumb_rgb[3] = {200, 30, 40};

// Writes the archives into `mods` with one run of Python, the thumbnail
// drawn once by ImageMagick into `scratch`; false when a tool failed.
[[nodiscard]] inline bool write_mods(const fs::path& scratch, const fs::path& mods, const std::vector<FixtureMod>& list) {
    fs::create_directories(scratch);
    const fs::path thumb = scratch / "thumb.png";
    if (!fs::exists(thumb) &&
        aesk_testing::shell_run("convert -size 64x64 xc:'rgb(200,30,40)' " + quoted(thumb.string())).exit_code != 0) {
        return false;
    }
    // Lines: archive, then member name and source file pairs; "" ends one.
    std::string ops;
    int n = 0;
    for (const FixtureMod& mod : list) {
        const fs::path manifest = scratch / ("manifest" + std::to_string(n++) + ".json");
        std::ofstream(manifest, std::ios::binary) << manifest_of(mod);
        ops += (mods / (mod.id + ".vtm")).string() + "\n" + "mod.json\n" + manifest.string() + "\n";
        if (mod.thumbnail) ops += "thumb.png\n" + thumb.string() + "\n";
        if (!mod.thumbnail_bytes.empty()) {
            const fs::path bytes = scratch / ("bytes" + std::to_string(n) + ".png");
            std::ofstream(bytes, std::ios::binary) << mod.thumbnail_bytes;
            ops += "thumb.png\n" + bytes.string() + "\n";
        }
        if (mod.code) {
            const fs::path syms = scratch / "syms.bin";
            std::ofstream(syms, std::ios::binary) << "not code";
            ops += "mod_syms.bin\n" + syms.string() + "\n";
        }
        ops += "\n";
    }
    const fs::path ops_file = scratch / "archives.txt";
    std::ofstream(ops_file, std::ios::binary) << ops;
    const std::string command =
        "python3 -c 'import sys, zipfile\n"
        "lines = open(sys.argv[1]).read().split(\"\\n\")\n"
        "i = 0\n"
        "while i < len(lines) and lines[i]:\n"
        "    with zipfile.ZipFile(lines[i], \"w\", zipfile.ZIP_DEFLATED) as z:\n"
        "        i += 1\n"
        "        while lines[i]:\n"
        "            z.writestr(lines[i], open(lines[i + 1], \"rb\").read()); i += 2\n"
        "    i += 1\n"
        "' " +
        quoted(ops_file.string());
    return aesk_testing::shell_run(command).exit_code == 0;
}

// The user folder and the fixture game the mods are for, its mods folder
// made: where every test and benchmark of the mod menu starts.
inline void prepare_mods_of_fixture_game(const fs::path& user_folder) {
    vantor::set_user_config_folder(user_folder);
    vantor::GameRegistration game;
    game.game_id = "aesk";
    game.mod_game_id = "aesk";
    vantor::store_game_registration(game);
    vantor::announce_game_to_mods("aesk");
    vantor::prepare_mod_folders();
}

}  // namespace mod_menu_test
