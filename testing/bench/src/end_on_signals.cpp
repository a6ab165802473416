// Part of every benchmark program: SIGTERM and SIGINT end it. SDL, once
// initialised, turns both into a quit event that no benchmark reads, unless
// the program already handles them; so before main they get a handler that
// ends the process the way the signal's default would.
#include <csignal>

namespace {

void end_as_by_default(int signal_number) {
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

const bool installed = [] {
    std::signal(SIGTERM, end_as_by_default);
    std::signal(SIGINT, end_as_by_default);
    return true;
}();

}  // namespace
