#pragma once
// What the kind-55 routines share: floats of records and of the game image,
// a float passed as its bits, the ground height under a point, a task's end
// of itself and its entry in a parent list.
#include <cstdint>

#include "assets/assets.h"
#include "common/routine_support.h"
#include "ground/ground.h"
#include "level_objects/level_objects.h"
#include "math/math.h"
#include "records/math_records.h"
#include "sound/sound_positional.h"
#include "records/game_tasks.h"
#include "records/kind55.h"
#include "tasks/tasks.h"

namespace translated::kind55 {

inline float lf(std::uint8_t* rdram, mips::gpr a) { return support::load_float(rdram, a); }
inline void sf(std::uint8_t* rdram, mips::gpr a, float v) { support::store_float(rdram, a, v); }
inline float k(std::uint8_t* rdram, std::uint32_t a) { return support::image_float(rdram, a); }
inline mips::gpr fb(float v) { return support::float_gpr(v); }

// The ground height under (x, z), no sample wanted.
inline float ground_height(std::uint8_t* rdram, RegisterContext* ctx, float x, float z) {
    mips::set_fpr_s(ctx, 12, x);
    mips::set_fpr_s(ctx, 14, z);
    ctx->r[mips::a3] = 0;
    func_8005C7E0(rdram, ctx);
    return mips::fpr_s(ctx, 0);
}

inline void end_self(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr record) {
    support::call(rdram, ctx, func_80036144, {mips::lhu(rdram, record + records::GameTaskRecord::own)});
}

// The task in the list whose head handle is the u16 at `list`: its slot there.
inline mips::gpr join(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t list, mips::gpr record) {
    return mips::lo32(support::call(rdram, ctx, func_80035A54, {mips::lhu(rdram, mips::addr(list)), record})) & 0xFFFF;
}

// A one-shot sound at a kind-55 block's position, moving with its velocity
// (+0x24): heard within `range`, the roll-off the image's float at
// `rolloff`, then the effect and its loud and quiet volumes.
inline void one_shot(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr D, float range, std::uint32_t rolloff,
                     std::uint32_t number, std::uint32_t loud, std::uint32_t quiet) {
    support::call(rdram, ctx, func_800864BC, {0, D, D + 0x24, fb(range)}, {fb(k(rdram, rolloff)), 0, number, loud, quiet});
}

// The host's task record while it still runs the object's handler; 0 once
// it has ended, or when its slot has gone to another task since.
inline mips::gpr live_host(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, std::uint32_t handle) {
    const mips::gpr record = support::call(rdram, ctx, func_8003750C, {handle});
    if (record == 0) return 0;
    support::checked(routine, record, records::GameTaskRecord::size);
    if (mips::lo32(mips::lw(rdram, record + records::GameTaskRecord::handler)) != level_objects::KindHandlers::large) return 0;
    return record;
}

// A child's frame (position, forward and up at D, as every kind-55 block
// begins) in the axes of its host's frame H from the host's position, kept
// as the matrix at `local`; `unit` scales both matrices.
inline void frame_in_host(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr D, mips::gpr H, float unit, mips::gpr local,
                          const support::Frame& frame) {
    const mips::gpr M = frame.slot(0x20), inverse = frame.slot(0x50), relative = frame.slot(0x80), offset = frame.slot(0xB0);
    support::call(rdram, ctx, func_800513B0, {M, H, fb(unit)});
    for (int e = 9; e < 12; ++e) sf(rdram, M + records::mtx43::element(e), 0.0f);
    support::call(rdram, ctx, func_8001700C, {inverse, M});
    for (std::uint32_t c = 0; c < 3; ++c) sf(rdram, offset + 4 * c, lf(rdram, D + 4 * c) - lf(rdram, H + 4 * c));
    support::call(rdram, ctx, func_80013E38, {inverse, offset, relative});
    support::call(rdram, ctx, func_80013E38, {inverse, D + 0x0C, relative + 0x0C});
    support::call(rdram, ctx, func_80013E38, {inverse, D + 0x18, relative + 0x18});
    support::call(rdram, ctx, func_800513B0, {local, relative, fb(unit)});
}

// The child carried by its host: the local matrix in the host's frame
// (scaled by `scale`) gives its frame, and it takes the host's velocity.
inline void ride_host(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr D, mips::gpr H, float scale, mips::gpr local,
                      const support::Frame& frame) {
    const mips::gpr M = frame.slot(0x20), W = frame.slot(0x50);
    support::call(rdram, ctx, func_800513B0, {M, H, fb(scale)});
    support::call(rdram, ctx, func_80013C14, {M, local, W});
    support::call(rdram, ctx, func_80051578, {D, W});
    for (std::uint32_t c = 0; c < 3; ++c) mips::sw(rdram, D + 0x24 + 4 * c, mips::lw(rdram, H + 0x24 + 4 * c));
}

}  // namespace translated::kind55
