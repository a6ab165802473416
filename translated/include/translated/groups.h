#pragma once
// Every group of translated functions lists its functions here; the
// code-section table is built from these lists.
#include <span>

#include "translated/boot.h"
#include "translated/code_sections.h"
#include "translated/frame_services.h"
#include "translated/heap.h"
#include "translated/inflate.h"
#include "translated/math.h"
#include "translated/memory_plan.h"
#include "translated/os_bindings.h"
#include "translated/retrace.h"
#include "translated/scheduler.h"
#include "translated/sdk_routines.h"
#include "translated/system_functions.h"
#include "translated/video.h"

namespace translated {

// One line per group, in no particular order. The leading null keeps the
// array well-formed before any group exists; the table builder skips it.
inline std::span<const FunctionEntry> (*const function_groups[])() = {
    nullptr,
    heap_functions,
    inflate_functions,
    os_bindings_functions,
    sdk_functions,
    math_functions,
    system_functions,
    frame_functions,
    retrace_functions,
    scheduler_functions,
    memory_plan_functions,
    video_functions,
    boot_functions,
};

}  // namespace translated
