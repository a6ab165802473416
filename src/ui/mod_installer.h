#pragma once
// Installing the mods a user hands over (dropped on the window or chosen in
// the mod menu's dialog): the settings menu's mods tab comes up, the files
// are inspected and staged behind a waiting prompt, every problem of the
// request is shown in one notice (and nothing of it is installed), the user
// is asked before existing files are replaced, and the staged files are
// committed by renaming them, after which the mod menu rescans.
//
// The work runs on one installer thread, one request after the other in the
// order they were handed over; the callers only hand over and return.
// Prompts are asked for from that thread. The answers to the overwrite
// question run where the prompt runs its buttons: they only rename or
// remove files.
#include <filesystem>
#include <string>
#include <vector>

#include "ui/mod_install.h"
#include "vantor/version.h"

namespace vantorui {

// One line of the overwrite question.
struct ModOverwriteInfo {
    // "?" when no scanned mod came from the file to be replaced.
    std::string installed_name;
    std::string new_name;
    // Empty when no scanned mod came from the file.
    std::string installed_mod_id;
    std::string new_mod_id;
    vantor::Version installed_version{0, 0, 0, ""};
    vantor::Version new_version{0, 0, 0, ""};
};

// Nothing after a game has started or for an empty list; otherwise the
// request goes to the installer thread and this returns at once.
void drop_files(const std::vector<std::filesystem::path>& paths);

// One line for each pending install that replaces a file, in order, named
// after what the mod system's last scan opened from that file.
std::vector<ModOverwriteInfo> collect_mod_overwrites(const ModInstallation& installation);
// "My Mod (1.0.0 -> 1.1.0)", or "Old (1.0.0) -> New (2.0.0)" when the names
// differ.
std::string mod_overwrite_line(const ModOverwriteInfo& info);

// Commits every pending install (its target, then its extra targets); a
// failed commit does not stop the others. `messages` is emptied first, then
// gets one message per failed commit.
void confirm_mod_installation(const ModInstallation& installation, std::vector<std::string>& messages);
// Removes every staged file of the installation; `messages` is emptied and
// gets nothing.
void cancel_mod_installation(const ModInstallation& installation, std::vector<std::string>& messages);
// Puts `target` + ".new" in place of `target`, the previous file passing
// through `target` + ".old". On failure the target keeps its previous
// content (or stays absent), the staged file is removed and
// "Unable to rename <file name>." is appended.
void commit_mod_file(std::vector<std::string>& messages, const std::filesystem::path& target);

// True when no request waits for or runs on the installer thread (a
// question on screen waits for the player, not for the installer).
bool mod_installer_idle();
// Requests are taken from when the UI has its menus and prompt until the UI
// goes: stopping lets the running request finish, drops the waiting ones
// and ends the installer thread. A drop while stopped is only logged.
void start_mod_installer();
void stop_mod_installer();

}  // namespace vantorui
