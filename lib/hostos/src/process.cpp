#include "hostos/process.h"

#include <execinfo.h>
#include <link.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <vector>

namespace hostos {

namespace {
std::atomic<void (*)()> quick_exit_hook{nullptr};
}  // namespace

void set_quick_exit_hook(void (*hook)()) {
    quick_exit_hook.store(hook);
}

void quick_exit(int status) {
    // Taken out first so a hook that fails fatally itself cannot run again.
    if (void (*hook)() = quick_exit_hook.exchange(nullptr)) {
        hook();
    }
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(status);
}

std::size_t capture_stack(std::uintptr_t* out, std::size_t max, std::size_t skip) {
    std::vector<void*> frames(max + skip + 1);
    int n = backtrace(frames.data(), static_cast<int>(frames.size()));
    // Frame 0 is this function itself.
    std::size_t first = skip + 1;
    std::size_t count = 0;
    for (std::size_t i = first; i < static_cast<std::size_t>(n) && count < max; ++i) {
        out[count++] = reinterpret_cast<std::uintptr_t>(frames[i]);
    }
    return count;
}

namespace {
int first_object(dl_phdr_info* info, size_t, void* data) {
    // The first object listed is the executable itself.
    *static_cast<std::uintptr_t*>(data) = static_cast<std::uintptr_t>(info->dlpi_addr);
    return 1;
}
}  // namespace

std::uintptr_t executable_base() {
    std::uintptr_t base = 0;
    dl_iterate_phdr(first_object, &base);
    return base;
}

}  // namespace hostos
