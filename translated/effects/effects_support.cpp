/*
 * Wraps task messages and pool indexing for the effects code: object_of asks a task for its object
 * through send and a word in RDRAM, and particle_at turns a pool index into a checked record
 * address.
 */
#include "effects/effects_internal.h"

#include "tasks/tasks.h"

namespace translated::effects {

using namespace translated::records;

void send(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t task, std::uint32_t message, gpr argument) {
    support::call(rdram, ctx, func_80035CAC, {task, message, argument});
}

gpr object_of(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t task, gpr slot) {
    if (task == no_task) return 0;
    // A task that does not answer leaves the word as it was: 0, no object.
    mips::sw(rdram, slot, 0);
    send(rdram, ctx, task, task_msg_get_object, slot);
    return mips::lw(rdram, slot);
}

gpr particle_at(std::uint8_t* rdram, const char* routine, std::uint32_t i) {
    if (i >= ParticleGlobals::count) support::stop(routine, "no particle of the pool has the index", i);
    // The pool's address is read again at each call, so this function holds no copy of it.
    const gpr pool = mips::lw(rdram, mips::addr(ParticleGlobals::pool));
    return support::checked(routine, pool + ParticleRecord::size * i, ParticleRecord::size);
}

}  // namespace translated::effects
