#pragma once
// What the cutscene routines share: reads of a cutscene's counts and
// records, each area checked to lie in RDRAM before it is walked.
#include <cstdint>

#include "common/routine_support.h"
#include "halden/translated.h"
#include "records/cutscene.h"

namespace translated::cutscene {

// The compiler's conversions to unsigned compare with 2^31.
inline constexpr float unsigned_limit = 2147483648.0f;

inline std::uint32_t event_count(std::uint8_t* rdram, const char* routine, mips::gpr data) {
    return mips::load_u16(rdram, support::checked(routine, data, records::CutsceneData::events) + records::CutsceneData::event_count);
}
inline std::uint32_t actor_count(std::uint8_t* rdram, const char* routine, mips::gpr data) {
    return mips::load_u16(rdram, support::checked(routine, data, records::CutsceneData::events) + records::CutsceneData::actor_count);
}

// The event list of the data, the whole of it inside RDRAM: its first event.
inline mips::gpr checked_events(std::uint8_t* rdram, const char* routine, mips::gpr data) {
    const std::uint32_t count = event_count(rdram, routine, data);
    const mips::gpr first = data + records::CutsceneData::events;
    support::checked(routine, first, records::CutsceneEvent::size * count);
    return first;
}

}  // namespace translated::cutscene
