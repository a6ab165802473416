#pragma once
// Where the program and its assets are, and the system's file-open dialogs.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tollan64 {

// The folder that holds the program, with a trailing separator; empty when
// the host cannot tell. Fixed after the first call.
std::filesystem::path get_program_directory();

// The program folder, then "assets", then `name` (which may hold sub-folders).
std::filesystem::path get_asset_path(const std::string& name);

using FileDialogCallback = std::function<void(bool success, const std::filesystem::path& path)>;
using MultipleFileDialogCallback =
    std::function<void(bool success, const std::vector<std::filesystem::path>& paths)>;

// Choosing existing files: run the host layer's dialog (hostos::file_dialog(),
// which tests replace) on the calling thread until the player closes it, and
// call the callback once; a cancel and a failure both give false. An empty
// callback raises std::bad_function_call.
// Without the dialog program (zenity) the player is told so, in one line on
// standard error and in a notice prompt (header `no_file_dialog_header`),
// with how to put the file in place by hand.
inline constexpr const char* no_file_dialog_header = "No file dialog";
inline constexpr const char* no_file_dialog_text = "Choosing a file needs zenity (Debian package zenity), which is not installed.";
std::string rom_by_hand_text();
std::string mods_by_hand_text();
void open_file_dialog(FileDialogCallback callback);
void open_file_dialog_multiple(MultipleFileDialogCallback callback);

}  // namespace tollan64
