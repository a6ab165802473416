#pragma once
// The routines the save code calls, as the translated functions' trace
// hook names them: for calls made on other game threads, and for callees
// whose effects are not seen in RDRAM.
#include <functional>
#include <utility>

#include "halden/translated.h"

namespace saves_test {

// While it lives, every translated routine entered on any game thread is
// handed to `on_call` by name, before its body runs.
class RoutineTrace {
public:
    explicit RoutineTrace(std::function<void(const char* name)> on_call) {
        handler() = std::move(on_call);
        vantor::install_function_trace_hook(&entered);
        vantor::function_trace_mode = 1;
    }
    ~RoutineTrace() {
        vantor::function_trace_mode = 0;
        vantor::install_function_trace_hook(nullptr);
        handler() = nullptr;
    }
    RoutineTrace(const RoutineTrace&) = delete;
    RoutineTrace& operator=(const RoutineTrace&) = delete;

private:
    static std::function<void(const char*)>& handler() {
        static std::function<void(const char*)> h;
        return h;
    }
    static void entered(const char* name) {
        if (handler()) handler()(name);
    }
};

}  // namespace saves_test
