#include "shell/program_folder.h"

#include <SDL.h>

#include <mutex>

#include "hostos/spawn.h"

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

// zenity writes the chosen paths, one per line with the separator below;
// exit status 1 is a cancel, anything but 0 a failure.
class ZenityFileDialog final : public FileDialog {
public:
    bool choose_file(fs::path& out) override {
        std::vector<fs::path> paths;
        if (!run({"zenity", "--file-selection"}, paths) || paths.size() != 1) {
            return false;
        }
        out = paths.front();
        return true;
    }

    bool choose_files(std::vector<fs::path>& out) override {
        return run({"zenity", "--file-selection", "--multiple", "--separator=\n"}, out);
    }

private:
    static bool run(const std::vector<std::string>& argv, std::vector<fs::path>& out) {
        hostos::ProgramResult result = hostos::run_program(argv);
        if (result.exit_status != 0) {
            return false;
        }
        std::string_view text = result.standard_output;
        while (!text.empty()) {
            std::size_t end = text.find('\n');
            std::string_view line = text.substr(0, end);
            if (!line.empty()) {
                out.emplace_back(std::string(line));
            }
            if (end == std::string_view::npos) {
                break;
            }
            text.remove_prefix(end + 1);
        }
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
    return std::make_unique<ZenityFileDialog>();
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
