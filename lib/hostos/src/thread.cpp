#include "hostos/thread.h"

#include <pthread.h>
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

}  // namespace hostos
