#include "shell/program_folder.h"

#include <SDL.h>

#include <cstdio>

#include "halden/games.h"
#include "hostos/file_dialog.h"
#include "ui/prompt.h"
#include "vantor/mod_access.h"
#include "vantor/rom.h"

namespace tollan64 {

namespace fs = std::filesystem;

fs::path get_program_directory() {
    static const fs::path program_directory = [] {
        fs::path path;
        if (char* base = SDL_GetBasePath()) {
            path = fs::path(base);
            SDL_free(base);
        }
        return path;
    }();
    return program_directory;
}

fs::path get_asset_path(const std::string& name) {
    return get_program_directory() / "assets" / fs::path(name);
}

namespace {

// The chosen paths, or none when the dialog did not end with a choice. A
// desktop without the dialog program is told about, on standard error and
// in a notice, with what to do instead (`by_hand`): a button that does
// nothing and says nothing looks broken.
std::vector<fs::path> choose(hostos::FileDialogKind kind, const std::string& by_hand) {
    hostos::FileDialogResult result = hostos::file_dialog().run(kind, {});
    if (result.outcome == hostos::FileDialogOutcome::Unavailable) {
        std::fprintf(stderr, "[aesk] %s %s\n", no_file_dialog_text, by_hand.c_str());
        vantorui::open_notice_prompt(no_file_dialog_header, std::string(no_file_dialog_text) + "\n" + by_hand, "OK",
                                     nullptr, vantorui::ButtonStyle::Primary);
    }
    if (result.outcome != hostos::FileDialogOutcome::Accepted) {
        return {};
    }
    return std::move(result.paths);
}

std::string first_game_id() {
    const std::vector<std::string> ids = vantor::registered_game_ids();
    return ids.empty() ? std::string() : ids.front();
}

}  // namespace

std::string rom_by_hand_text() {
    const std::string game = first_game_id();
    const std::string where = game.empty() ? std::string("the user folder") : vantor::stored_rom_path(game).string();
    return "Put the game image by hand at " + where + " (a .z64 file in cartridge byte order).";
}

std::string mods_by_hand_text() {
    return "Copy the mods by hand into " + vantor::mods_folder_path().string() + ".";
}

void open_file_dialog(FileDialogCallback callback) {
    std::vector<fs::path> paths = choose(hostos::FileDialogKind::OpenFile, rom_by_hand_text());
    const bool success = !paths.empty();
    callback(success, success ? paths.front() : fs::path());
}

void open_file_dialog_multiple(MultipleFileDialogCallback callback) {
    std::vector<fs::path> paths = choose(hostos::FileDialogKind::OpenFiles, mods_by_hand_text());
    callback(!paths.empty(), paths);
}

}  // namespace tollan64
