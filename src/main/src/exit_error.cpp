/*
 * Prints a printf-style message to stderr, then calls veskor::error_exit; no newline is added, so
 * callers supply it.
 */
#include "shell/exit_error.h"

#include <cstdarg>
#include <cstdio>

#include "veskor/errors.h"

namespace tollan64 {

void exit_error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    veskor::error_exit("src/main/src/exit_error.cpp", __LINE__, "exit_error", 1);
}

}  // namespace tollan64
