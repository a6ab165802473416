#pragma once
// What the cutscene routines share: reads of a cutscene's counts and
// records, each area checked to lie in RDRAM before it is walked.
#include <cstdint>
#include <cstdio>

#include "common/routine_support.h"
#include "halden/reported_once.h"
#include "cutscene/cutscene.h"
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

// One line, the first time a routine meets the case named by what: the
// game would go on with a record it never checks, the port skips it.
inline void report_once(const char* routine, const char* what) {
    static vantor::ReportedOnce reported;
    if (reported.first(what)) {
        std::printf("[aesk] %s: %s\n", routine, what);
        std::fflush(stdout);
    }
}

// The track whose key index is the word at record + word, evaluated at the
// progress (float bits) into the float at out, with the divisor the data
// block holds at its address and the smoothing flag.
inline void track(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr data, mips::gpr record, std::uint32_t word,
                  mips::gpr out, mips::gpr progress, std::uint32_t divisor, std::uint32_t smoothing) {
    const std::uint32_t key = mips::load_u32(rdram, record + word);
    support::call(rdram, ctx, ovl2_func_800978D4,
                  {data + records::CutsceneData::keys + records::CutsceneKey::size * static_cast<mips::gpr>(key), out, progress,
                   mips::lw(rdram, mips::addr(divisor))},
                  {smoothing});
}

}  // namespace translated::cutscene
