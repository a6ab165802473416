#include "vantor/safe_file.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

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

namespace {

std::string utc_stamp() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof(text), "%Y%m%d-%H%M%S", &parts);
    return text;
}

// The age of a kept version: its stamp, then its "-N" within that second
// (none counts as 1).
using Age = std::pair<std::string, unsigned long>;

Age age_of(const std::string& rest) {
    const std::size_t dash = rest.find('-', 9);  // past "YYYYMMDD-"
    if (dash == std::string::npos) {
        return {rest, 1};
    }
    return {rest.substr(0, dash), std::strtoul(rest.c_str() + dash + 1, nullptr, 10)};
}

std::vector<std::pair<Age, fs::path>> kept_versions(const fs::path& folder, const std::string& prefix) {
    std::vector<std::pair<Age, fs::path>> kept;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.compare(0, prefix.size(), prefix) == 0) {
            kept.push_back({age_of(name.substr(prefix.size())), entry.path()});
        }
    }
    std::sort(kept.begin(), kept.end());
    return kept;
}

}  // namespace

fs::path move_aside(const fs::path& path, std::string_view why, std::size_t keep) {
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(path, ec))) {
        return {};
    }
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    const std::string prefix = path.filename().string() + "." + std::string(why) + "-";
    const std::vector<std::pair<Age, fs::path>> older = kept_versions(folder, prefix);
    // Later than every version of the same second, so that a name freed by
    // an earlier removal is never taken again out of order.
    const std::string stamp = utc_stamp();
    unsigned long number = 1;
    for (const auto& [age, kept] : older) {
        if (age.first == stamp) {
            number = std::max(number, age.second + 1);
        }
    }
    std::string name = prefix + stamp;
    if (number > 1) {
        name += "-" + std::to_string(number);
    }
    fs::path target = folder / name;
    for (unsigned long n = number + 1; fs::exists(fs::symlink_status(target, ec)); n++) {
        target = folder / (prefix + stamp + "-" + std::to_string(n));
    }
    fs::rename(path, target, ec);
    if (ec) {
        return {};
    }
    hostos::sync_directory(folder);
    // The version just moved is always kept, even when the clock has gone
    // back; of the others, the newest.
    const std::size_t others = std::max<std::size_t>(keep, 1) - 1;
    for (std::size_t i = 0; i + others < older.size(); i++) {
        fs::remove(older[i].second, ec);
    }
    return path.parent_path().empty() ? target.filename() : target;
}

}  // namespace vantor
