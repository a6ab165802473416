#include "hostos/memory.h"

#include <sys/mman.h>
#include <unistd.h>

namespace hostos {

void* reserve_address_space(std::size_t size) {
    void* p = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

bool commit_read_write(void* address, std::size_t size) {
    return mprotect(address, size, PROT_READ | PROT_WRITE) == 0;
}

bool protect_read_only(void* address, std::size_t size) {
    return mprotect(address, size, PROT_READ) == 0;
}

bool decommit(void* address, std::size_t size) {
    if (mprotect(address, size, PROT_NONE) != 0) {
        return false;
    }
    // Hand the pages back so a later commit reads zeros, as a fresh commit would.
    return madvise(address, size, MADV_DONTNEED) == 0;
}

bool release_address_space(void* address, std::size_t size) {
    return munmap(address, size) == 0;
}

std::size_t page_size() {
    return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace hostos
