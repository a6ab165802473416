#pragma once
// Every group of translated functions lists its functions here; the
// code-section table is built from these lists.
#include <span>

#include "translated/code_sections.h"
#include "translated/frame_services.h"
#include "translated/heap.h"
#include "translated/inflate.h"
#include "translated/os_bindings.h"
#include "translated/math.h"
#include "translated/sdk_routines.h"
#include "translated/system_functions.h"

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
};

}  // namespace translated
