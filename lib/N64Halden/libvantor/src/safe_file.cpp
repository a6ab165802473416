#include "vantor/safe_file.h"

#include <system_error>

#include "hostos/file.h"

namespace vantor {

namespace fs = std::filesystem;

namespace {

fs::path with_suffix(const fs::path& path, const char* suffix) {
    fs::path result = path;
    result += suffix;
    return result;
}

bool is_regular(const fs::path& path, bool& exists) {
    std::error_code ec;
    fs::file_status status = fs::symlink_status(path, ec);
    exists = fs::exists(status);
    return fs::is_regular_file(status);
}

// Makes the backup name a second link to the current file, so the old version
// survives the rename unchanged and without a copy. Where the file system has
// no hard links, a synced copy stands in.
bool keep_as_backup(const fs::path& path, const fs::path& backup) {
    bool backup_exists = false;
    if (!is_regular(backup, backup_exists) && backup_exists) {
        return false;  // something other than a file is in the way
    }
    std::error_code ec;
    if (backup_exists && !fs::remove(backup, ec)) {
        return false;
    }
    fs::create_hard_link(path, backup, ec);
    if (!ec) {
        return true;
    }
    if (!fs::copy_file(path, backup, fs::copy_options::overwrite_existing, ec) || ec) {
        return false;
    }
    return hostos::sync_file(backup);
}

}  // namespace

fs::path temp_path_for(const fs::path& path) {
    return with_suffix(path, ".temp");
}

fs::path backup_path_for(const fs::path& path) {
    return with_suffix(path, ".bak");
}

std::ofstream open_temp_for_write(const fs::path& path, std::ios::openmode mode) {
    return std::ofstream(temp_path_for(path), mode | std::ios::out | std::ios::trunc);
}

bool commit_temp_file(const fs::path& path) {
    const fs::path temp = temp_path_for(path);
    bool temp_exists = false;
    if (!is_regular(temp, temp_exists) || !hostos::sync_file(temp)) {
        return false;
    }
    bool target_exists = false;
    bool target_regular = is_regular(path, target_exists);
    if (target_exists) {
        if (!target_regular || !keep_as_backup(path, backup_path_for(path))) {
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) {
        return false;
    }
    // The rename is only durable once the directory entry is.
    fs::path parent = path.parent_path();
    return hostos::sync_directory(parent.empty() ? fs::path(".") : parent);
}

std::ifstream open_for_read_or_backup(const fs::path& path, std::ios::openmode mode) {
    std::ifstream stream(path, mode | std::ios::in);
    if (!stream.is_open()) {
        stream.clear();
        stream.open(backup_path_for(path), mode | std::ios::in);
    }
    return stream;
}

std::ifstream open_backup_for_read(const fs::path& path, std::ios::openmode mode) {
    return std::ifstream(backup_path_for(path), mode | std::ios::in);
}

}  // namespace vantor
