#pragma once
// Durability of files on the host: pushing written data and directory entries
// to the storage device, so a crash or power loss cannot undo them.
#include <cstdint>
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

// Creates a file for writing that must not exist yet, with the usual mode
// (the process's mask applied). Anything already at `path`, a symbolic link
// included, makes it fail, so the write can only land in a new file there.
// Null on any failure.
std::FILE* create_new_file(const std::filesystem::path& path);

// The bytes an unprivileged writer may still put on the file system that
// holds `path`. False when the host cannot tell.
bool free_space(const std::filesystem::path& path, std::uint64_t& bytes);

}  // namespace hostos
