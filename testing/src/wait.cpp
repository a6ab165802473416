#include "aesk_testing/wait.h"

#include <algorithm>
#include <thread>

namespace aesk_testing {

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point give_up = Clock::now() + limit;
    // Conditions that hold at once cost nothing; slow ones are not asked
    // thousands of times a second.
    std::chrono::microseconds pause{50};
    while (!done()) {
        if (Clock::now() >= give_up) {
            return done();
        }
        std::this_thread::sleep_for(pause);
        pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace aesk_testing
