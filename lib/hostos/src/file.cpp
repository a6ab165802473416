#include "hostos/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

namespace hostos {

namespace {

bool sync_path(const std::filesystem::path& path, int flags, bool tolerate_unsupported) {
    int fd;
    do {
        fd = open(path.c_str(), flags | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return false;
    }
    bool ok = fsync(fd) == 0 || (tolerate_unsupported && (errno == EINVAL || errno == ENOTSUP));
    close(fd);
    return ok;
}

int open_retrying(const std::filesystem::path& path, int flags, mode_t mode) {
    int fd;
    do {
        fd = open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

std::FILE* write_stream(int fd) {
    std::FILE* file = fdopen(fd, "w");
    if (file == nullptr) {
        close(fd);
    }
    return file;
}

}  // namespace

std::FILE* create_private_file(const std::filesystem::path& path) {
    const int fd = open_retrying(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return nullptr;
    }
    // A file left by an earlier run keeps no wider mode than a new one.
    if (fchmod(fd, 0600) != 0) {
        close(fd);
        return nullptr;
    }
    return write_stream(fd);
}

std::FILE* create_new_file(const std::filesystem::path& path) {
    // O_EXCL refuses any existing name without following it.
    const int fd = open_retrying(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    return fd < 0 ? nullptr : write_stream(fd);
}

bool free_space(const std::filesystem::path& path, std::uint64_t& bytes) {
    struct statvfs info;
    if (statvfs(path.c_str(), &info) != 0) {
        return false;
    }
    bytes = static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
    return true;
}

bool sync_file(const std::filesystem::path& path) {
    return sync_path(path, O_RDONLY, false);
}

bool sync_directory(const std::filesystem::path& path) {
    return sync_path(path.empty() ? std::filesystem::path(".") : path, O_RDONLY | O_DIRECTORY, true);
}

}  // namespace hostos
