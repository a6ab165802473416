#pragma once
// Files that must never be lost half-written (saves, configuration, mod
// settings). A new version goes to the path plus ".temp"; committing it makes
// the previous version the path plus ".bak" and moves the new one into place
// atomically, so the path always names a complete version. Readers fall back
// to the backup when the file itself cannot be opened.
#include <filesystem>
#include <fstream>
#include <ios>
#include <string_view>

namespace vantor {

// The companions of a target file: the suffixes are appended to the whole
// file name (x.bin gets x.bin.temp and x.bin.bak).
std::filesystem::path temp_path_for(const std::filesystem::path& path);
std::filesystem::path backup_path_for(const std::filesystem::path& path);

// Opens path + ".temp" for writing, creating or truncating it; `mode` adds
// flags such as std::ios::binary.
std::ofstream open_temp_for_write(const std::filesystem::path& path, std::ios::openmode mode = std::ios::out);

// After the caller has written and closed path + ".temp": pushes it to
// storage, keeps the current file (when there is one) as path + ".bak",
// renames the new version over the path and syncs the directory entry.
// False on any failure; the target then still holds its previous version.
bool commit_temp_file(const std::filesystem::path& path);

// Opens the path for reading, or path + ".bak" when the path cannot be opened.
// The caller tests the stream: both may fail.
std::ifstream open_for_read_or_backup(const std::filesystem::path& path, std::ios::openmode mode = std::ios::in);

// Opens path + ".bak" for reading.
std::ifstream open_backup_for_read(const std::filesystem::path& path, std::ios::openmode mode = std::ios::in);

// Keeps a file the program will not use, rather than losing it: renames it
// to "<file name>.<why>-<UTC date>-<time>" beside it (with "-2", "-3", ...
// when that name is taken), so that each refused version survives the next
// one, and keeps at most `keep` such versions of it, removing the oldest.
// Returns the new path; empty when the path names no regular file or could
// not be renamed (it is then left where it was).
std::filesystem::path move_aside(const std::filesystem::path& path, std::string_view why, std::size_t keep);

}  // namespace vantor
