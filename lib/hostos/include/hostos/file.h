#pragma once
// Durability of files on the host: pushing written data and directory entries
// to the storage device, so a crash or power loss cannot undo them.
#include <filesystem>

namespace hostos {

// Writes the file's data and metadata through to storage. False when the file
// cannot be opened or the host refuses.
bool sync_file(const std::filesystem::path& path);

// Writes a directory's entries (creations, renames, removals inside it)
// through to storage. File systems that cannot sync a directory count as done.
bool sync_directory(const std::filesystem::path& path);

}  // namespace hostos
