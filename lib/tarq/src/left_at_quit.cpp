#include "tarq/left_at_quit.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

#include "tarq/application.h"

namespace Tarq {

namespace {

struct Kept {
    std::mutex mutex;
    std::vector<std::shared_ptr<void>> objects;
    std::vector<std::function<void()>> joins;
};

// Never destroyed: what it holds must outlive every static destructor.
Kept &kept() {
    static Kept *const instance = new Kept;
    return *instance;
}

std::atomic<bool> threadsLeft{false};

void joinLeftThreads() {
    std::vector<std::function<void()>> joins;
    {
        std::lock_guard lock(kept().mutex);
        joins.swap(kept().joins);
    }
    for (const std::function<void()> &join : joins) {
        join();
    }
}

}  // namespace

void keepUntilProcessEnd(std::shared_ptr<void> object, std::function<void()> joinAtExit) {
    std::lock_guard lock(kept().mutex);
    kept().objects.push_back(std::move(object));
    if (joinAtExit) {
        // Registered after the driver was loaded and had registered its own
        // exit handlers, so it runs before them.
        static const bool registered = std::atexit(joinLeftThreads) == 0;
        (void)registered;
        kept().joins.push_back(std::move(joinAtExit));
        threadsLeft.store(true);
    }
}

void noteThreadNeverJoined() { threadsLeft.store(true); }

bool rendererThreadsLeftAtQuit() { return threadsLeft.load(); }

}  // namespace Tarq
