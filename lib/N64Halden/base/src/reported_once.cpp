/*
 * Remembers reported keys, so that a caller can report each one once, or once per occasion. Every
 * set enters itself in a process-wide list for its lifetime, which lets forget_reported empty them
 * all. Where both locks are needed, the registry's is taken before the set's.
 */
#include "halden/reported_once.h"

#include <vector>

namespace vantor {

namespace {

struct Registry {
    std::mutex mutex;
    std::vector<ReportedOnce*> sets;
};

// Never destroyed: a set that ends with the process leaves it after the
// static destructors of the others have run.
Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

}  // namespace

ReportedOnce::ReportedOnce() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.sets.push_back(this);
}

ReportedOnce::~ReportedOnce() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    std::erase(r.sets, this);
}

bool ReportedOnce::first(std::string_view key, std::size_t limit) {
    std::lock_guard lock(mutex_);
    // A full set also answers false for new keys: with a limit of 2, a third key is turned down
    // until the set is cleared.
    if (keys_.size() >= limit || keys_.find(key) != keys_.end()) return false;
    keys_.emplace(key, 0);
    return true;
}

bool ReportedOnce::first_on(std::string_view key, std::uint64_t occasion) {
    std::lock_guard lock(mutex_);
    auto it = keys_.find(key);
    if (it == keys_.end()) {
        keys_.emplace(key, occasion);
        return true;
    }
    // Just the last occasion is kept per key, so occasions 1, 2, 1 in turn all answer true, while
    // 1, 1 answers true and then false.
    if (it->second == occasion) return false;
    it->second = occasion;
    return true;
}

std::size_t ReportedOnce::size() const {
    std::lock_guard lock(mutex_);
    return keys_.size();
}

void ReportedOnce::clear() {
    std::lock_guard lock(mutex_);
    keys_.clear();
}

void forget_reported() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    for (ReportedOnce* set : r.sets) {
        std::lock_guard set_lock(set->mutex_);
        set->keys_.clear();
    }
}

}  // namespace vantor
