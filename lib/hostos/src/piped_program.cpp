#include "hostos/piped_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace hostos {

std::unique_ptr<PipedProgram> PipedProgram::start(const std::vector<std::string>& argv) {
    if (argv.empty()) return nullptr;
    int in_fds[2];   // we write, the program reads at 3
    int out_fds[2];  // the program writes at 4, we read
    if (pipe2(in_fds, O_CLOEXEC) != 0) return nullptr;
    if (pipe2(out_fds, O_CLOEXEC) != 0) {
        close(in_fds[0]);
        close(in_fds[1]);
        return nullptr;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in_fds[0], 3);
    posix_spawn_file_actions_adddup2(&actions, out_fds[1], 4);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // The program starts with the default for a broken pipe, whatever this
    // process chose for itself.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(in_fds[0]);
    close(out_fds[1]);
    if (error != 0) {
        close(in_fds[1]);
        close(out_fds[0]);
        return nullptr;
    }
    std::unique_ptr<PipedProgram> program(new PipedProgram());
    program->pid_ = pid;
    program->to_program_ = in_fds[1];
    program->from_program_ = out_fds[0];
    return program;
}

PipedProgram::~PipedProgram() {
    if (to_program_ >= 0) close(to_program_);
    if (from_program_ >= 0) close(from_program_);
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

bool PipedProgram::send(std::string_view message) {
    std::string data(message);
    data.push_back('\0');
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = write(to_program_, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<std::string> PipedProgram::receive() {
    for (;;) {
        const std::size_t end = pending_.find('\0');
        if (end != std::string::npos) {
            std::string message = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return message;
        }
        char buffer[65536];
        const ssize_t n = read(from_program_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        pending_.append(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace hostos
