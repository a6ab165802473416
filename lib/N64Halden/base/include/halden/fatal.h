#pragma once
// The one way out of the runtime after an unrecoverable error.

namespace vantor {

// Reports where an unrecoverable error happened and ends the process at once
// with `status`; no static destructors run.
[[noreturn]] void fatal_exit(const char* file, int line, const char* function, int status);

// Ends the process at once with `status` after the caller has printed what
// went wrong. No static destructors run: on a game thread, exit() would
// destroy objects other threads still use, and a std::thread still joined
// elsewhere would abort the process instead of ending it with its status.
[[noreturn]] void fatal_end(int status);

}  // namespace vantor
