/*
 * Hands the runtime two callbacks of the port, one for function tracing and one for input ticks.
 */
#include "port/runtime_hooks.h"

#include "port/input_hook.h"
#include "port/trace.h"
#include "vantor/os_routines.h"
#include "halden/translated.h"

namespace tollan64 {

void install_runtime_hooks() {
    vantor::install_function_trace_hook(trace_function_call);
    vantor::install_input_tick_hook(input_tick_hook);
}

}  // namespace tollan64
