#pragma once
// Every routine of the main segment found by its emulated address, as the
// game's calls through addresses find them once the runtime has loaded it;
// what the running test bound there itself stays (code_binder.h).
#include "aesk_testing/translated/code_binder.h"
