#include "mod_callback_queue.h"

namespace vantorui {

moodycamel::ConcurrentQueue<QueuedCallback> ui_callback_queue(1024);

void enqueue_mod_ui_callback(ResourceId resource, const Event& event, const UICallback& callback) {
    (void)ui_callback_queue.enqueue(QueuedCallback{resource, event, callback});
}

}  // namespace vantorui
