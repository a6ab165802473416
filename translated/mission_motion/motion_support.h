#pragma once
// What the motion routines share: floats of records, of the overlay's data
// and of argument registers, the first event position of a node, and the
// ground's height under a point.
#include <cstdint>

#include "common/routine_support.h"
#include "halden/translated.h"
#include "records/camera.h"
#include "records/mission_motion.h"

namespace translated::mission_motion {

inline float lf(std::uint8_t* rdram, mips::gpr at) { return support::load_float(rdram, at); }
inline void sf(std::uint8_t* rdram, mips::gpr at, float v) { support::store_float(rdram, at, v); }
inline float image(std::uint8_t* rdram, std::uint32_t at) { return support::image_float(rdram, at); }
inline float bits(mips::gpr v) { return support::gpr_float(v); }
inline mips::gpr fb(float v) { return support::float_gpr(v); }

// The position of a node's first event, or the constant at `none` when it
// has no events (the list is not read then).
inline float first_event(std::uint8_t* rdram, const char* routine, mips::gpr path, std::uint32_t none) {
    using records::PathEventEntry;
    using records::PathRecord;
    if (mips::lw(rdram, path + PathRecord::event_count) == 0) return image(rdram, none);
    return lf(rdram, support::checked(routine, mips::lw(rdram, path + PathRecord::events), PathEventEntry::size) +
                         PathEventEntry::position);
}

// The ground's height under (x, z) by `fn` (the flat or the smoothed
// height), with the terrain query every caller passes; `sample` receives
// the normal, or 0.
inline float ground_height(std::uint8_t* rdram, RegisterContext* ctx, GeneratedFunction* fn, float x, float z,
                           mips::gpr sample) {
    mips::set_fpr_s(ctx, 12, x);
    mips::set_fpr_s(ctx, 14, z);
    ctx->r[mips::a2] = mips::addr(records::CameraGlobals::terrain_query);
    ctx->r[mips::a3] = sample;
    fn(rdram, ctx);
    return mips::fpr_s(ctx, 0);
}

}  // namespace translated::mission_motion
