#pragma once
// The frame pipeline: workloads handed from display-list interpretation to
// the "Tarq Workload" thread (workload_queue.h), and present requests handed
// to the "Tarq Present" thread (present_queue.h).
#include "tarq/present_queue.h"
#include "tarq/workload_queue.h"
