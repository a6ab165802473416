#include "hostos/thread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace hostos {

void set_current_thread_name(std::string_view name) {
    std::string cut(name.substr(0, max_thread_name_length));
    pthread_setname_np(pthread_self(), cut.c_str());
}

std::string current_thread_name() {
    char buffer[max_thread_name_length + 1] = {};
    if (pthread_getname_np(pthread_self(), buffer, sizeof(buffer)) != 0) {
        return {};
    }
    return buffer;
}

std::uint32_t current_thread_id() {
    return static_cast<std::uint32_t>(syscall(SYS_gettid));
}

bool set_current_thread_idle_class() {
    sched_param param{};
    return pthread_setschedparam(pthread_self(), SCHED_IDLE, &param) == 0;
}

bool set_current_thread_nice(int nice) {
    int policy = 0;
    sched_param param{};
    if (pthread_getschedparam(pthread_self(), &policy, &param) != 0) {
        return false;
    }
    if (policy != SCHED_OTHER) {
        param = {};
        if (pthread_setschedparam(pthread_self(), SCHED_OTHER, &param) != 0) {
            return false;
        }
    }
    // On Linux the nice value of a thread id is that thread's alone.
    return setpriority(PRIO_PROCESS, static_cast<id_t>(current_thread_id()), nice) == 0;
}

}  // namespace hostos
