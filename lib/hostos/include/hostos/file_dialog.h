#pragma once
// The program's file dialogs: one interface that the renderer's tools and the
// shell both ask, answered by the desktop's dialogs (zenity, run with an
// argument vector, never through a shell, so no path or filter text can change
// the command) unless a test installs its own.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace hostos {

enum class FileDialogKind {
    OpenFile,   // one existing file
    OpenFiles,  // one or more existing files
    Directory,  // one existing folder
    Save,       // a file to write; the dialog asks before it overwrites
};

struct FileDialogFilter {
    std::string name;                   // shown in the dialog
    std::vector<std::string> patterns;  // glob patterns, e.g. "*.png"
};

// Unavailable: the desktop's dialog program (zenity) could not be started,
// most often because it is not installed.
enum class FileDialogOutcome { Accepted, Cancelled, Failed, Unavailable };

struct FileDialogResult {
    FileDialogOutcome outcome = FileDialogOutcome::Failed;
    // The chosen paths in the dialog's order; empty unless accepted.
    std::vector<std::filesystem::path> paths;
};

// zenity's arguments (after the program name) for a dialog of `kind`.
std::vector<std::string> file_dialog_arguments(FileDialogKind kind, const std::vector<FileDialogFilter>& filters);

// Runs the dialog and waits until the user closes it. A dialog that could
// not run, or ended without the number of paths its kind gives, failed.
FileDialogResult run_file_dialog(FileDialogKind kind, const std::vector<FileDialogFilter>& filters = {});

// Whoever answers a file dialog. run blocks until the dialog closes.
class FileDialog {
public:
    virtual ~FileDialog() = default;
    virtual FileDialogResult run(FileDialogKind kind, const std::vector<FileDialogFilter>& filters) = 0;
};

// The desktop's dialogs: run_file_dialog.
std::unique_ptr<FileDialog> make_desktop_file_dialog();

// The dialog that every file choice of the program goes through: the desktop's
// until another is installed.
FileDialog& file_dialog();

// Installs the dialog that file_dialog() gives (tests install their own);
// nullptr puts the desktop's back.
void set_file_dialog(std::unique_ptr<FileDialog> dialog);

}  // namespace hostos
