#pragma once
// The one way out of the runtime after an unrecoverable error.

namespace vantor {

// Reports where an unrecoverable error happened and ends the process at once
// with `status`; no static destructors run.
[[noreturn]] void fatal_exit(const char* file, int line, const char* function, int status);

}  // namespace vantor
