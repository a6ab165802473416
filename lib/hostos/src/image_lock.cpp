#include "hostos/image_lock.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace hostos {

bool lock_executable_image(ExecutableLock& out) {
    out = {};
    const int file = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        std::fputs("Failed to load executable into memory!", stderr);
        return false;
    }
    struct stat info {};
    if (fstat(file, &info) != 0 || info.st_size <= 0) {
        std::fputs("Failed to get size of executable!", stderr);
        close(file);
        return false;
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    void* view = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file, 0);
    if (view == MAP_FAILED) {
        std::fputs("Failed to map view of of executable!", stderr);
        close(file);
        return false;
    }
    // The lock counts against the locked-memory limit; make room for the file
    // on top of what the process may lock already (up to the hard limit).
    bool locked = false;
    struct rlimit limit {};
    if (getrlimit(RLIMIT_MEMLOCK, &limit) != 0) {
        std::fputs("Failed to get working set size!", stderr);
    } else {
        if (limit.rlim_cur != RLIM_INFINITY) {
            const rlim_t wanted = limit.rlim_cur + size;
            limit.rlim_cur = limit.rlim_max == RLIM_INFINITY || wanted < limit.rlim_max ? wanted : limit.rlim_max;
        }
        if (setrlimit(RLIMIT_MEMLOCK, &limit) != 0) {
            std::fputs("Failed to set working set size!", stderr);
        } else if (mlock(view, size) != 0) {
            std::fprintf(stderr, "Failed to lock view of executable! (Error: %08x)\n", static_cast<unsigned>(errno));
        } else {
            locked = true;
        }
    }
    if (!locked) {
        munmap(view, size);
        close(file);
        return false;
    }
    out = {file, size, view};
    return true;
}

void unlock_executable_image(ExecutableLock& lock) {
    if (lock.view == nullptr) {
        return;
    }
    munlock(lock.view, lock.size);
    close(lock.file);
    lock = {};
}

}  // namespace hostos
