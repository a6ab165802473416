#pragma once
// What the system group's routines share beyond every group's support: the
// job look-up and the wait for a job's reply.
#include <cstdint>

#include "records/addresses.h"
#include "records/game_job.h"
#include "common/routine_support.h"
#include "halden/context.h"
#include "halden/translated.h"

namespace translated::system {

using namespace records;

using support::call;
using support::checked;
using support::Frame;
using support::load;
using support::stop;
using support::store;

// The job record with this id.
mips::gpr find_job(std::uint8_t* rdram, const char* routine, mips::gpr id);

// Receives on the job's own queue until a message whose halfword at field is
// value arrives, and returns it; other messages go back to the queue's tail.
mips::gpr await_message(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, mips::gpr job,
                        std::uint32_t field, std::uint32_t value);

}  // namespace translated::system
