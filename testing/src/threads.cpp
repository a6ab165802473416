#include "aesk_testing/threads.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <unistd.h>

#include "aesk_testing/wait.h"

namespace aesk_testing {

namespace {

const std::filesystem::path tasks = "/proc/self/task";

// The state letter follows the name in parentheses, which may itself hold
// spaces and parentheses: it is read after the last ')'.
char state_of(const std::filesystem::path& task) {
    std::ifstream stat(task / "stat");
    std::string line;
    if (!std::getline(stat, line)) {
        return '?';
    }
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos || close + 2 >= line.size()) {
        return '?';
    }
    return line[close + 2];
}

#if defined(__SANITIZE_THREAD__)
std::vector<pid_t> task_ids() {
    std::vector<pid_t> ids;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(tasks, ignored)) {
        pid_t id = 0;
        std::istringstream(entry.path().filename().string()) >> id;
        if (id != 0) {
            ids.push_back(id);
        }
    }
    return ids;
}

// ThreadSanitizer starts a background thread of its own with the process's
// first thread. It is made to start here, before any test runs, and is left
// out of the lists, so tests count only the threads the code under test made.
const std::vector<pid_t> sanitizer_threads = [] {
    std::thread([] {}).join();
    std::vector<pid_t> ids = task_ids();
    std::erase(ids, getpid());
    return ids;
}();
#else
const std::vector<pid_t> sanitizer_threads;
#endif

}  // namespace

std::vector<ProcessThread> process_threads() {
    std::vector<ProcessThread> threads;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(tasks, ignored)) {
        ProcessThread thread;
        std::istringstream(entry.path().filename().string()) >> thread.id;
        std::ifstream comm(entry.path() / "comm");
        if (thread.id == 0 || !std::getline(comm, thread.name)) {
            continue;  // gone while the folder was read
        }
        if (std::find(sanitizer_threads.begin(), sanitizer_threads.end(), thread.id) != sanitizer_threads.end()) {
            continue;
        }
        thread.state = state_of(entry.path());
        threads.push_back(std::move(thread));
    }
    std::sort(threads.begin(), threads.end(),
              [](const ProcessThread& a, const ProcessThread& b) { return a.id < b.id; });
    return threads;
}

std::vector<pid_t> threads_named(const std::string& name) {
    std::vector<pid_t> ids;
    for (const ProcessThread& thread : process_threads()) {
        if (thread.name == name) {
            ids.push_back(thread.id);
        }
    }
    return ids;
}

std::size_t thread_count_named(pid_t pid, const std::string& name) {
    std::size_t count = 0;
    std::error_code ignored;
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ignored)) {
        std::string thread_name;
        std::ifstream comm(entry.path() / "comm");
        if (std::getline(comm, thread_name) && thread_name == name) {
            ++count;
        }
    }
    return count;
}

bool thread_is_waiting(pid_t id) { return state_of(tasks / std::to_string(id)) == 'S'; }

bool wait_until_waiting(pid_t id) {
    return wait_until([id] { return thread_is_waiting(id); });
}

char process_state(pid_t pid) {
    const std::filesystem::path process = "/proc/" + std::to_string(pid);
    std::error_code ec;
    if (!std::filesystem::exists(process / "stat", ec)) {
        return 0;
    }
    const char state = state_of(process);
    return state == '?' ? 0 : state;
}

std::vector<pid_t> child_processes(pid_t parent) {
    std::vector<pid_t> children;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) {
            continue;
        }
        // After the name: the state letter, then the parent's id.
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        std::istringstream rest(line.substr(close + 1));
        char state = 0;
        pid_t ppid = 0;
        if (rest >> state >> ppid && ppid == parent) {
            pid_t id = 0;
            std::istringstream(entry.path().filename().string()) >> id;
            children.push_back(id);
        }
    }
    std::sort(children.begin(), children.end());
    return children;
}

bool wait_until_process_ended(pid_t pid, int seconds) {
    for (int i = 0; i < seconds * 20; i++) {
        const char state = process_state(pid);
        if (state == 0 || state == 'Z' || state == 'X') {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

double process_cpu_seconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) {
        return -1.0;
    }
    // The name in parentheses may hold spaces: fields count from its end.
    const std::size_t name_end = line.rfind(')');
    if (name_end == std::string::npos) {
        return -1.0;
    }
    std::istringstream fields(line.substr(name_end + 1));
    // After the name: state, then fields 4 to 13, then utime and stime.
    std::string skipped;
    for (int i = 0; i < 11; ++i) {
        fields >> skipped;
    }
    unsigned long long user = 0, system = 0;
    if (!(fields >> user >> system)) {
        return -1.0;
    }
    return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

}  // namespace aesk_testing
