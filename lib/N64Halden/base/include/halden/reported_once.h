#pragma once
// What translated code says once per run of the game: a broken record met on
// every frame would otherwise fill the log with the same "[aesk] " line. A
// run is the process in the program; tests play many runs in one process and
// forget what was said before each.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace vantor {

// One set of things said, kept by the code that says them (a function-local
// static, say).
class ReportedOnce {
public:
    ReportedOnce();
    ~ReportedOnce();
    ReportedOnce(const ReportedOnce&) = delete;
    ReportedOnce& operator=(const ReportedOnce&) = delete;

    // True the first time `key` is asked for in this run, while fewer than
    // `limit` keys are held; false after that.
    bool first(std::string_view key, std::size_t limit = std::numeric_limits<std::size_t>::max());
    // True the first time `key` is asked for on this occasion (a frame, say);
    // only the latest occasion of each key is kept.
    bool first_on(std::string_view key, std::uint64_t occasion);
    std::size_t size() const;
    // Forgets this set's keys alone.
    void clear();

private:
    friend void forget_reported();
    mutable std::mutex mutex_;
    std::map<std::string, std::uint64_t, std::less<>> keys_;
};

// Forgets what every set holds, as at the start of a run.
void forget_reported();

}  // namespace vantor
