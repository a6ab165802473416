#include "mod_callback_queue.h"

#include <atomic>
#include <cstdio>

namespace vantorui {

moodycamel::ConcurrentQueue<QueuedCallback> ui_callback_queue(1024);

namespace {
// Set by the first record of a run of dropped ones, so a flood logs once.
std::atomic<bool> dropping{false};
}  // namespace

void enqueue_mod_ui_callback(ResourceId resource, const Event& event, const UICallback& callback) {
    if (ui_callback_queue.size_approx() >= max_pending_mod_callbacks) {
        if (!dropping.exchange(true)) {
            std::printf("[aesk] Mods' UI callbacks are not being run fast enough; events are dropped.\n");
            std::fflush(stdout);
        }
        return;
    }
    if (ui_callback_queue.enqueue(QueuedCallback{resource, event, callback})) dropping.store(false);
}

}  // namespace vantorui
