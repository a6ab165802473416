#include "shell/program_folder.h"

#include <SDL.h>

#include "hostos/file_dialog.h"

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

// The chosen paths, or none when the dialog did not end with a choice.
std::vector<fs::path> choose(hostos::FileDialogKind kind) {
    hostos::FileDialogResult result = hostos::file_dialog().run(kind, {});
    if (result.outcome != hostos::FileDialogOutcome::Accepted) {
        return {};
    }
    return std::move(result.paths);
}

}  // namespace

void open_file_dialog(FileDialogCallback callback) {
    std::vector<fs::path> paths = choose(hostos::FileDialogKind::OpenFile);
    const bool success = !paths.empty();
    callback(success, success ? paths.front() : fs::path());
}

void open_file_dialog_multiple(MultipleFileDialogCallback callback) {
    std::vector<fs::path> paths = choose(hostos::FileDialogKind::OpenFiles);
    callback(!paths.empty(), paths);
}

}  // namespace tollan64
