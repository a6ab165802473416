/*
 * Chooses the developer folder from environment values, creates or checks it as writable by its
 * owner only, and handles marker files and reads. The choice is made once per process and touches
 * no disk; make_private_folder does the creating. Markers carry their message by existing, and
 * taking one deletes it.
 */
#include "hostos/developer_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "absolute_text.h"
#include "hostos/environment.h"
#include "hostos/file.h"
#include "hostos/paths.h"

namespace hostos {

namespace fs = std::filesystem;

namespace {

int open_no_follow(const fs::path& path, int flags) {
    int fd;
    do {
        fd = open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

std::optional<std::string> home_text() {
    const fs::path home = home_folder();
    if (home.empty()) return std::nullopt;
    return home.string();
}

}  // namespace

fs::path developer_folder_from(const std::optional<std::string>& dev_dir, const std::optional<std::string>& state_home,
                               const std::optional<std::string>& home) {
    // Used as it stands, while the other two get subfolders. With dev_dir "rel" and state_home
    // "/s" the result is "/s/aesk".
    if (detail::absolute_text(dev_dir)) return fs::path(*dev_dir);
    if (detail::absolute_text(state_home)) return fs::path(*state_home) / "aesk";
    if (detail::absolute_text(home)) return fs::path(*home) / ".local" / "state" / "aesk";
    return {};
}

const fs::path& developer_folder() {
    // Never destroyed: the diagnostics threads are detached and read it
    // until the process is gone, also while exit runs static destructors.
    static const fs::path* const folder = new fs::path(developer_folder_from(
        environment_value("AESK_DEV_DIR"), environment_value("XDG_STATE_HOME"), home_text()));
    return *folder;
}

bool is_private_folder(const fs::path& folder) {
    if (folder.empty()) return false;
    struct stat info {};
    // lstat does not follow a symbolic link at the path, so a link to a folder is refused. Mode
    // 0755 passes, 0775 does not.
    if (lstat(folder.c_str(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool make_private_folder(const fs::path& folder) {
    if (folder.empty()) return false;
    std::error_code ec;
    if (folder.has_parent_path()) fs::create_directories(folder.parent_path(), ec);
    // An existing entry is accepted only if the check below passes; a parent that could not be
    // created makes mkdir fail here.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    return is_private_folder(folder);
}

bool take_marker(const fs::path& marker) {
    struct stat info {};
    if (lstat(marker.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    // When two callers race for one marker, only the one whose unlink succeeds gets true.
    return unlink(marker.c_str()) == 0;
}

bool put_marker(const fs::path& marker) {
    std::FILE* file = create_private_file(marker);
    if (file == nullptr) return false;
    return std::fclose(file) == 0;
}

std::FILE* open_file_for_reading(const fs::path& path) {
    const int fd = open_no_follow(path, O_RDONLY);
    if (fd < 0) return nullptr;
    struct stat info {};
    // Asking the open descriptor, not the path, ties the answer to the very file that will be
    // read.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "rb");
    if (file == nullptr) close(fd);
    return file;
}

}  // namespace hostos
