/*
 * Finds a job record by following the list in RDRAM from its head, checking each record before
 * reading it.
 */
#include "system/system_calls.h"

#include "system/system_jobs.h"

namespace translated::system {

mips::gpr find_job(std::uint8_t* rdram, const char* routine, mips::gpr id) {
    const std::uint32_t wanted = mips::lo32(id);
    for (mips::gpr job = mips::lw(rdram, mips::addr(job_list_head)); job != 0;
         job = mips::lw(rdram, job + GameJob::next)) {
        checked(routine, job, GameJob::record_size);
        if (mips::load_u32(rdram, job + GameJob::id) == wanted) return job;
    }
    // An empty list ends here too; callers get no null.
    stop(routine, "no job has the id", wanted);
}

}  // namespace translated::system
