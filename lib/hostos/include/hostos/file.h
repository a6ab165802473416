#pragma once
// Durability of files on the host: pushing written data and directory entries
// to the storage device, so a crash or power loss cannot undo them.
#include <cstdio>
#include <filesystem>

namespace hostos {

// Writes the file's data and metadata through to storage. False when the file
// cannot be opened or the host refuses.
bool sync_file(const std::filesystem::path& path);

// Writes a directory's entries (creations, renames, removals inside it)
// through to storage. File systems that cannot sync a directory count as done.
bool sync_directory(const std::filesystem::path& path);

// Creates or replaces a file for writing that only its owner may read or
// write (mode 0600, also for a file that existed). A symbolic link at `path` is refused, so a prepared link
// cannot redirect the write elsewhere. Null on any failure.
std::FILE* create_private_file(const std::filesystem::path& path);

}  // namespace hostos
