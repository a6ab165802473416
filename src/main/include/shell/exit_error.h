#pragma once
// The fatal start-up exit: for the few failures after which the program
// cannot run at all (no video, no window, no audio device).

namespace tollan64 {

// Writes the formatted message to standard error, then ends the process with
// status 1 through the console OS services' error exit.
[[noreturn]] void exit_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace tollan64
