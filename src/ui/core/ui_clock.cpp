#include "ui_clock.h"

#include <atomic>

#include "veskor/timers.h"

namespace vantorui {

namespace {
std::atomic<UiElapsedSource> elapsed_source{nullptr};
}  // namespace

std::int64_t ui_elapsed_ns() {
    const UiElapsedSource source = elapsed_source.load(std::memory_order_acquire);
    return source != nullptr ? source() : veskor::elapsed_since_time_base();
}

void set_ui_elapsed_source(UiElapsedSource source) { elapsed_source.store(source, std::memory_order_release); }

}  // namespace vantorui
