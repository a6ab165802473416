#pragma once
// What an element hands over for each mod callback when it handles an
// event: the mods' functions take the records out and run the mod code on
// a thread where mod code may run. Producers never block or run mod code.
#include <concurrentqueue/concurrentqueue.h>

#include "element.h"

namespace vantorui {

struct QueuedCallback {
    ResourceId resource;
    Event event;
    UICallback callback;
};

// Records waiting at most; later ones are dropped, with one log line for
// each run of drops.
inline constexpr std::size_t max_pending_mod_callbacks = 4096;

extern moodycamel::ConcurrentQueue<QueuedCallback> ui_callback_queue;

// Copies the three into one record; a record the queue cannot take is
// dropped.
void enqueue_mod_ui_callback(ResourceId resource, const Event& event, const UICallback& callback);

}  // namespace vantorui
