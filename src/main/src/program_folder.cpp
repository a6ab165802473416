#include "shell/program_folder.h"

#include <SDL.h>

#include <mutex>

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

// The desktop's dialogs of the host layer; a cancel and a failure both read
// as false here.
class DesktopFileDialog final : public FileDialog {
public:
    bool choose_file(fs::path& out) override {
        hostos::FileDialogResult result = hostos::run_file_dialog(hostos::FileDialogKind::OpenFile);
        if (result.outcome != hostos::FileDialogOutcome::Accepted) {
            return false;
        }
        out = std::move(result.paths.front());
        return true;
    }

    bool choose_files(std::vector<fs::path>& out) override {
        hostos::FileDialogResult result = hostos::run_file_dialog(hostos::FileDialogKind::OpenFiles);
        if (result.outcome != hostos::FileDialogOutcome::Accepted) {
            return false;
        }
        out = std::move(result.paths);
        return true;
    }
};

std::mutex dialog_mutex;
std::unique_ptr<FileDialog> installed_dialog;

FileDialog& current_dialog() {
    std::lock_guard lock(dialog_mutex);
    if (!installed_dialog) {
        installed_dialog = make_desktop_file_dialog();
    }
    return *installed_dialog;
}

}  // namespace

std::unique_ptr<FileDialog> make_desktop_file_dialog() {
    return std::make_unique<DesktopFileDialog>();
}

void set_file_dialog(std::unique_ptr<FileDialog> dialog) {
    std::lock_guard lock(dialog_mutex);
    installed_dialog = std::move(dialog);
}

void open_file_dialog(FileDialogCallback callback) {
    fs::path path;
    bool success = current_dialog().choose_file(path);
    if (!success) {
        path.clear();
    }
    callback(success, path);
}

void open_file_dialog_multiple(MultipleFileDialogCallback callback) {
    std::vector<fs::path> paths;
    bool success = current_dialog().choose_files(paths);
    if (!success) {
        paths.clear();
    }
    callback(success, paths);
}

}  // namespace tollan64
