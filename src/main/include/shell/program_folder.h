#pragma once
// Where the program and its assets are, and the system's file-open dialogs.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tollan64 {

// The folder that holds the program, with a trailing separator; empty when
// the host cannot tell. Fixed after the first call.
std::filesystem::path get_program_directory();

// The program folder, then "assets", then `name` (which may hold sub-folders).
std::filesystem::path get_asset_path(const std::string& name);

// The host's dialogs for choosing existing files. Each call blocks until the
// player closes the dialog; false means cancelled or failed.
class FileDialog {
public:
    virtual ~FileDialog() = default;
    virtual bool choose_file(std::filesystem::path& out) = 0;
    virtual bool choose_files(std::vector<std::filesystem::path>& out) = 0;
};

// The desktop's dialogs, through zenity.
std::unique_ptr<FileDialog> make_desktop_file_dialog();

// Replaces the dialog that open_file_dialog uses (tests install their own).
void set_file_dialog(std::unique_ptr<FileDialog> dialog);

using FileDialogCallback = std::function<void(bool success, const std::filesystem::path& path)>;
using MultipleFileDialogCallback =
    std::function<void(bool success, const std::vector<std::filesystem::path>& paths)>;

// Run the dialog on the calling thread and call the callback once; an empty
// callback raises std::bad_function_call.
void open_file_dialog(FileDialogCallback callback);
void open_file_dialog_multiple(MultipleFileDialogCallback callback);

}  // namespace tollan64
