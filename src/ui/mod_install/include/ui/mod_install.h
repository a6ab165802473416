#pragma once
// The first half of installing mods: deciding what each file the user handed
// over installs and staging every accepted mod file in the mods folder under
// its final name plus ".new". Nothing existing is replaced here; committing
// or cancelling the staged files is the caller's. No UI types and no locks:
// it runs on whatever thread calls it, and only touches the mods folder.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "vantor/mods/file_handle.h"
#include "vantor/version.h"

namespace vantorui {

// One mod file staged as `target_path` + ".new".
struct PendingModInstall {
    std::string mod_id;
    std::string display_name;
    vantor::Version version{-1, -1, -1, ""};
    std::filesystem::path target_path;
    // The native libraries that came with the mod, staged the same way.
    std::vector<std::filesystem::path> extra_targets;
    // The target or one of the extra targets exists already.
    bool overwrites_existing = false;
};

// One run over a request: the player's messages in the order they arose and
// the staged files in the order they were accepted.
struct ModInstallation {
    std::vector<std::string> errors;
    std::vector<PendingModInstall> pending;
};

// Where one run stages and how much it may still write there: the run is
// capped at the free space of the mods folder's file system as it was when
// the run began.
struct StagingArea {
    explicit StagingArea(const std::filesystem::path& mods_folder);

    std::filesystem::path mods_folder;
    std::filesystem::path canonical_mods_folder;
    std::uint64_t bytes_left = 0;
    // Targets staged so far in this run, so one never replaces another's
    // staged file.
    std::set<std::filesystem::path> staged_targets;
};

// Empties `installation`, then inspects and stages the paths in order into
// the mods folder of the user data folder.
void install_mods_from_paths(const std::vector<std::filesystem::path>& paths, ModInstallation& installation);
// The same into a given mods folder.
void install_mods_from_paths(const std::vector<std::filesystem::path>& paths, ModInstallation& installation,
                             const std::filesystem::path& mods_folder);

// A ".vtm" or ".tqz" file, already open as `archive`: staged by copy.
void install_mod_file(const std::filesystem::path& path, vantor::mods::ZipModFileHandle& archive,
                      ModInstallation& installation, StagingArea& area);
// Any other archive: its ".vtm", ".tqz" and native-library entries are
// extracted into the mods folder, keeping their folders (which must exist).
void install_mods_from_zip(const std::filesystem::path& path, vantor::mods::ZipModFileHandle& archive,
                           ModInstallation& installation, StagingArea& area);

// A target's staged file: the target's path text plus ".new".
std::filesystem::path staged_path(const std::filesystem::path& target);
// Anything at the path, a dangling link included.
bool something_at(const std::filesystem::path& path);
// Removes a file or an empty folder; a failure changes nothing and is not
// reported.
void remove_quietly(const std::filesystem::path& path);

// Paths are bytes; messages are shown as UTF-8, so each invalid byte of
// `bytes` comes out as U+FFFD.
std::string display_text(const std::string& bytes);

// True when the path's extension is the host's native-library extension,
// letter case significant.
bool has_dll_extension(const std::filesystem::path& path);

// Writes `size` bytes at `offset` of the open output file `stream` (a
// std::FILE*); returns the count written, or 0 when the stream failed, which
// ends the extraction.
std::size_t write_zip_entry_to_stream(void* stream, std::uint64_t offset, const void* data, std::size_t size);

}  // namespace vantorui
