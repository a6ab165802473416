#pragma once
// What the services tests look at from outside: the names of this process's
// threads as the kernel reports them.
#include <dirent.h>
#include <sched.h>
#include <sys/types.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace Tarq::testing {

struct TaskName {
    pid_t id = 0;
    std::string name;
};

inline std::vector<TaskName> processThreads() {
    std::vector<TaskName> tasks;
    DIR *directory = opendir("/proc/self/task");
    if (directory == nullptr) {
        return tasks;
    }
    while (dirent *entry = readdir(directory)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string name;
        if (std::getline(comm, name)) {
            tasks.push_back({pid_t(std::atoi(entry->d_name)), name});
        }
    }
    closedir(directory);
    return tasks;
}

inline std::vector<pid_t> threadsNamed(const std::string &name) {
    std::vector<pid_t> ids;
    for (const TaskName &task : processThreads()) {
        if (task.name == name) {
            ids.push_back(task.id);
        }
    }
    return ids;
}

// Threads name themselves once they run and leave the task list only after
// they have exited, so their count is polled until it settles on `count`.
// The bound only keeps a broken build from hanging; it is far above any
// real delay.
inline size_t awaitThreadCount(const std::string &name, size_t count) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    size_t seen = threadsNamed(name).size();
    while (seen != count && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        seen = threadsNamed(name).size();
    }
    return seen;
}

} // namespace Tarq::testing
