#pragma once
// Every group of translated functions lists its functions here; the
// code-section table is built from these lists.
#include <span>

#include "boot/boot.h"
#include "sections/code_sections.h"
#include "frame/frame_services.h"
#include "heap/heap.h"
#include "inflate/inflate.h"
#include "math/math.h"
#include "memory_plan/memory_plan.h"
#include "sections/os_bindings.h"
#include "retrace/retrace.h"
#include "scheduler/scheduler.h"
#include "sdk/sdk_routines.h"
#include "system/system_functions.h"
#include "video/video.h"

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
