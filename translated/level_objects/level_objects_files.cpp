// A file read whole into a new block of the game heap, from the mission's
// current volume through the main job: both words are read at every call,
// so a caller that switches volumes loads from the new one.
#include "common/routine_support.h"
#include "heap/heap.h"
#include "level_objects/level_objects.h"
#include "records/game_progress.h"
#include "system/system_files.h"

using namespace translated::records;
using translated::support::call;
using mips::addr;
using mips::gpr;

namespace {

void read_whole(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr options) {
    const gpr name = translated::support::checked(routine, ctx->r[mips::a0], 1);
    const translated::support::Frame frame(rdram, ctx, 32, 28);
    const gpr volume = mips::lw(rdram, addr(game_mission_file));
    const gpr size = call(rdram, ctx, func_8000548C, {volume, name});
    const gpr buffer = call(rdram, ctx, func_800020C0, {size, options});
    ctx->r[mips::v0] = 0;
    // Nothing to read into: an unknown or empty file, or a heap that cannot
    // hold it. Nothing is opened then, so nothing is ever read to address 0.
    if (buffer == 0) {
        if (mips::lo32(size) != 0) translated::support::allocated(routine, 0, mips::lo32(size));
        return;
    }
    translated::support::checked(routine, buffer, mips::lo32(size));
    const gpr job = mips::lw(rdram, addr(main_job_id));
    const gpr handle = call(rdram, ctx, func_800051DC, {job, 0, volume, name}, {0});
    call(rdram, ctx, func_800055A0, {job, 0, handle, 0}, {size, buffer});
    call(rdram, ctx, func_800053A0, {job, handle});
    ctx->r[mips::v0] = buffer;
}

}  // namespace

[[gnu::noinline]] void func_800592AC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800592AC");
    read_whole(rdram, ctx, "func_800592AC", 0);
}

[[gnu::noinline]] void func_80059200(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80059200");
    read_whole(rdram, ctx, "func_80059200", ctx->r[mips::a1]);
}
