#include "hostos/file.h"

#include <fcntl.h>
#include <sys/stat.h>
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

}  // namespace

std::FILE* create_private_file(const std::filesystem::path& path) {
    int fd;
    do {
        fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return nullptr;
    }
    // A file left by an earlier run keeps no wider mode than a new one.
    if (fchmod(fd, 0600) != 0) {
        close(fd);
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "w");
    if (file == nullptr) {
        close(fd);
    }
    return file;
}

bool sync_file(const std::filesystem::path& path) {
    return sync_path(path, O_RDONLY, false);
}

bool sync_directory(const std::filesystem::path& path) {
    return sync_path(path.empty() ? std::filesystem::path(".") : path, O_RDONLY | O_DIRECTORY, true);
}

}  // namespace hostos
