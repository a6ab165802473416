#include "hostos/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace hostos {

MappedFile::~MappedFile() {
    if (view_ != nullptr) {
        munmap(const_cast<uint8_t*>(view_), size_);
    }
    if (file_ >= 0) {
        close(file_);
    }
}

bool MappedFile::open(const std::filesystem::path& path) {
    if (file_ >= 0 || view_ != nullptr) {
        return false;
    }
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        std::fprintf(stderr, "open for %s failed with error %d.\n", path.c_str(), errno);
        return false;
    }
    struct stat status {};
    if (fstat(fd, &status) != 0) {
        std::fprintf(stderr, "fstat failed with error %d.\n", errno);
        close(fd);
        return false;
    }
    // mmap refuses a zero length itself (EINVAL); a folder or device has no
    // bytes to map either, so anything but a regular file gets that answer.
    uint64_t size = S_ISREG(status.st_mode) ? static_cast<uint64_t>(status.st_size) : 0;
    void* view = size == 0 ? MAP_FAILED : mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (view == MAP_FAILED) {
        std::fprintf(stderr, "mmap failed with error %d.\n", size == 0 ? EINVAL : errno);
        close(fd);
        return false;
    }
    file_ = fd;
    view_ = static_cast<const uint8_t*>(view);
    size_ = size;
    return true;
}

}  // namespace hostos
