#pragma once
// The port's log hooks placed in the job and DMA routines: at most one line
// every 500 ms each, on standard error; they change no register and no RDRAM.
#include <cstdint>

#include "vantor/context.h"

namespace tollan64 {

// a0 the job's queue, s0 the job record.
void log_job_poll(std::uint8_t* rdram, RegisterContext* ctx);
// a0 batch, a1 triple count, a2 queue to notify.
void log_dma_enqueue(std::uint8_t* rdram, RegisterContext* ctx);

}  // namespace tollan64
