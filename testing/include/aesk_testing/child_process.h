#pragma once
// Runs part of a test in a forked child, for what must not happen to the
// test program itself: a crash, a signal handler left installed, a process
// that never returns from where it went. The host layer does the forking.
#include "hostos/process.h"

namespace aesk_testing {

using ChildResult = hostos::ChildResult;
using hostos::run_in_child;

}  // namespace aesk_testing
