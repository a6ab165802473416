#pragma once
// The private folder of developer files (dumps, snapshots, recordings, marker
// files) and the ways they are opened there. Dumps hold game memory in the
// clear and markers are requests the program acts on, so the folder is the
// owner's alone and no file in it is reached through a symbolic link.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace hostos {

// AESK_DEV_DIR, else $XDG_STATE_HOME/aesk, else $HOME/.local/state/aesk;
// empty when none of them gives an absolute folder. From the variables as
// given, for callers that read them once.
std::filesystem::path developer_folder_from(const std::optional<std::string>& dev_dir,
                                            const std::optional<std::string>& state_home,
                                            const std::optional<std::string>& home);

// The same from the process's environment, read at the first call.
const std::filesystem::path& developer_folder();

// Makes the folder (and missing parents) with mode 0700 when missing. True
// when it is then a real folder of this user that nobody else may write to;
// a symbolic link, a file, another user's folder or one that others may
// write to is refused.
bool make_private_folder(const std::filesystem::path& folder);

// Takes a marker file: true when a regular file (not a link) was there and
// is now removed. Anything else is left alone and is no request.
bool take_marker(const std::filesystem::path& marker);

// Leaves an empty marker file (mode 0600, never through a link).
bool put_marker(const std::filesystem::path& marker);

// Opens a regular file for reading, never through a symbolic link. Null on
// any failure.
std::FILE* open_file_for_reading(const std::filesystem::path& path);

}  // namespace hostos
