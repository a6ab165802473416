#include "hostos/file.h"

#include <fcntl.h>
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

bool sync_file(const std::filesystem::path& path) {
    return sync_path(path, O_RDONLY, false);
}

bool sync_directory(const std::filesystem::path& path) {
    return sync_path(path.empty() ? std::filesystem::path(".") : path, O_RDONLY | O_DIRECTORY, true);
}

}  // namespace hostos
