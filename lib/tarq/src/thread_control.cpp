/*
 * Names the calling thread, sets its priority and puts it to sleep through the host's thread
 * functions and the standard library. The functions keep no state and take no thread handle, so a
 * thread has to call them for itself.
 */
#include "tarq/thread_control.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include <hostos/thread.h>

#include "tarq/string_conversion.h"

namespace Tarq {

namespace Thread {

void setCurrentThreadName(std::string_view name) {
    utf8ToWide(name);
    // The host keeps a few bytes only; a cut inside a character would leave
    // an invalid name behind.
    std::size_t cut = std::min(name.size(), hostos::max_thread_name_length);
    // If the limit falls inside a three-byte character, cut steps back to its first byte and drops
    // it whole. A name that fits is left alone, and name[cut] is then not read.
    while (cut > 0 && cut < name.size() && isUtf8Continuation(static_cast<unsigned char>(name[cut]))) {
        cut--;
    }
    hostos::set_current_thread_name(name.substr(0, cut));
}

bool setCurrentThreadPriority(Priority priority) {
    switch (priority) {
    case Priority::Idle:
        return hostos::set_current_thread_idle_class();
    case Priority::Lowest:
        // Nice values run backwards: positive ones lower the priority, negative ones raise it.
        return hostos::set_current_thread_nice(10);
    case Priority::Low:
        return hostos::set_current_thread_nice(5);
    case Priority::High:
        return hostos::set_current_thread_nice(-5);
    case Priority::Highest:
        return hostos::set_current_thread_nice(-10);
    case Priority::Normal:
    default:
        return hostos::set_current_thread_nice(0);
    }
}

void sleepMilliseconds(std::uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace Thread

}  // namespace Tarq
