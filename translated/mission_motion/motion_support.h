#pragma once
// What the motion routines share: floats of records, of the overlay's data
// and of argument registers, and the first event position of a node.
#include <cstdint>

#include "common/routine_support.h"
#include "halden/translated.h"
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

}  // namespace translated::mission_motion
