#include "hostos/file_dialog.h"

#include <mutex>
#include <string_view>

#include "hostos/spawn.h"

namespace hostos {

namespace {

// zenity prints the chosen paths with this between them and a newline after
// the last; paths may hold every other character, '|' (its default) too.
constexpr char separator = '\n';

// The exit status with which zenity reports that the user cancelled.
constexpr int cancelled_status = 1;

std::string filter_argument(const FileDialogFilter& filter) {
    // zenity splits its filter text at '|' into the name and the patterns.
    std::string name = filter.name;
    for (char& c : name) {
        if (c == '|') {
            c = '/';
        }
    }
    std::string argument = "--file-filter=" + name + " |";
    for (const std::string& pattern : filter.patterns) {
        argument += " " + pattern;
    }
    return argument;
}

std::vector<std::filesystem::path> split_paths(std::string_view text) {
    std::vector<std::filesystem::path> paths;
    while (!text.empty()) {
        const std::size_t end = text.find(separator);
        const std::string_view line = text.substr(0, end);
        if (!line.empty()) {
            paths.emplace_back(std::string(line));
        }
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return paths;
}

}  // namespace

std::vector<std::string> file_dialog_arguments(FileDialogKind kind, const std::vector<FileDialogFilter>& filters) {
    std::vector<std::string> arguments = {"--file-selection"};
    switch (kind) {
    case FileDialogKind::OpenFile:
        break;
    case FileDialogKind::OpenFiles:
        arguments.insert(arguments.end(), {"--multiple", std::string("--separator=") + separator});
        break;
    case FileDialogKind::Directory:
        arguments.push_back("--directory");
        break;
    case FileDialogKind::Save:
        arguments.insert(arguments.end(), {"--save", "--confirm-overwrite"});
        break;
    }
    for (const FileDialogFilter& filter : filters) {
        arguments.push_back(filter_argument(filter));
    }
    return arguments;
}

FileDialogResult run_file_dialog(FileDialogKind kind, const std::vector<FileDialogFilter>& filters) {
    std::vector<std::string> argv = {"zenity"};
    const std::vector<std::string> arguments = file_dialog_arguments(kind, filters);
    argv.insert(argv.end(), arguments.begin(), arguments.end());

    const ProgramResult run = run_program(argv);
    FileDialogResult result;
    if (!run.started) {
        result.outcome = FileDialogOutcome::Unavailable;
        return result;
    }
    if (run.exit_status == cancelled_status) {
        result.outcome = FileDialogOutcome::Cancelled;
        return result;
    }
    if (run.exit_status != 0) {
        return result;
    }
    std::vector<std::filesystem::path> paths = split_paths(run.standard_output);
    const bool count_fits = kind == FileDialogKind::OpenFiles ? !paths.empty() : paths.size() == 1;
    if (count_fits) {
        result.outcome = FileDialogOutcome::Accepted;
        result.paths = std::move(paths);
    }
    return result;
}

namespace {

class DesktopFileDialog final : public FileDialog {
public:
    FileDialogResult run(FileDialogKind kind, const std::vector<FileDialogFilter>& filters) override {
        return run_file_dialog(kind, filters);
    }
};

std::mutex installed_mutex;
std::unique_ptr<FileDialog> installed;

}  // namespace

std::unique_ptr<FileDialog> make_desktop_file_dialog() {
    return std::make_unique<DesktopFileDialog>();
}

FileDialog& file_dialog() {
    std::lock_guard lock(installed_mutex);
    if (!installed) {
        installed = make_desktop_file_dialog();
    }
    return *installed;
}

void set_file_dialog(std::unique_ptr<FileDialog> dialog) {
    std::lock_guard lock(installed_mutex);
    installed = std::move(dialog);
}

}  // namespace hostos
