#pragma once
// What a quit leaves to the process's end: objects whose threads are still
// inside the graphics driver's compiler, with the device they compile on.
// Nothing will use their results, and waiting for them would hold the quit
// for seconds, so they are never destroyed.
#include <functional>
#include <memory>

namespace Tarq {

// Keeps `object` until the process ends. `joinAtExit`, when given, joins the
// threads the object left running; it runs only when the process ends
// through exit(), before any static object of the program or the driver is
// destroyed under those threads.
void keepUntilProcessEnd(std::shared_ptr<void> object, std::function<void()> joinAtExit = {});

// A thread left inside the driver that may never come back: nothing can
// join it, so the process ends without exit()'s destructors.
void noteThreadNeverJoined();

// Moves a render object of the quit into the keep.
template <typename T>
void keepUntilProcessEnd(std::unique_ptr<T> &slot) {
    if (slot != nullptr) {
        keepUntilProcessEnd(std::shared_ptr<T>(std::move(slot)));
    }
}

}  // namespace Tarq
