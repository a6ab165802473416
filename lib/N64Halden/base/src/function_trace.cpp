/*
 * Holds the trace mode, initially 0, and the hook pointer, which is stored with release ordering.
 */
#include "halden/translated.h"

namespace vantor {

std::atomic<std::int32_t> function_trace_mode{0};
std::atomic<FunctionTraceHook*> function_trace_hook{nullptr};

void install_function_trace_hook(FunctionTraceHook* hook) {
    function_trace_hook.store(hook, std::memory_order_release);
}

}  // namespace vantor
