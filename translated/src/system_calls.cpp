#include "system_calls.h"

#include <cstdio>
#include <cstdlib>

#include "translated/system_jobs.h"

namespace translated::system {

mips::gpr call(std::uint8_t* rdram, RegisterContext* ctx, GeneratedFunction* fn,
               std::initializer_list<mips::gpr> args) {
    int reg = mips::a0;
    for (mips::gpr value : args) ctx->r[reg++] = value;
    fn(rdram, ctx);
    return ctx->r[mips::v0];
}

void stop(const char* routine, const char* what, std::uint32_t value) {
    std::printf("[aesk] %s: %s 0x%08X\n", routine, what, value);
    std::fflush(stdout);
    std::exit(1);
}

mips::gpr checked(const char* routine, mips::gpr address, std::uint32_t size) {
    if (!mips::in_rdram(address, size)) stop(routine, "record outside RDRAM at", mips::lo32(address));
    return address;
}

mips::gpr find_job(std::uint8_t* rdram, const char* routine, mips::gpr id) {
    const std::uint32_t wanted = mips::lo32(id);
    for (mips::gpr job = mips::lw(rdram, mips::addr(job_list_head)); job != 0;
         job = mips::lw(rdram, job + GameJob::next)) {
        checked(routine, job, GameJob::record_size);
        if (mips::load_u32(rdram, job + GameJob::id) == wanted) return job;
    }
    stop(routine, "no job has the id", wanted);
}

}  // namespace translated::system
