#pragma once
// A helper program spoken to through a pair of pipes: it reads messages at
// descriptor 3 and writes its own at descriptor 4, each ended by a NUL byte
// (the form of Chromium's --remote-debugging-pipe). Started with an
// argument vector, never through a shell; its standard output and error
// are discarded.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hostos {

class PipedProgram {
public:
    // Null when the program cannot be started.
    static std::unique_ptr<PipedProgram> start(const std::vector<std::string>& argv);
    // Closes the pipes, ends the program if it still runs and waits for it.
    ~PipedProgram();
    PipedProgram(const PipedProgram&) = delete;
    PipedProgram& operator=(const PipedProgram&) = delete;

    bool send(std::string_view message);
    // Waits for the next whole message; nullopt once the program closed its end.
    std::optional<std::string> receive();

private:
    PipedProgram() = default;
    int pid_ = -1;
    int to_program_ = -1;
    int from_program_ = -1;
    std::string pending_;
};

}  // namespace hostos
