#pragma once
// What the listener and emitter routines share: the floats of records and
// of the image, and a bound on walks of the game's linked lists.
#include <cstdint>
#include <cstdio>

#include "common/routine_support.h"
#include "halden/reported_once.h"
#include "halden/translated.h"
#include "records/addresses.h"

namespace translated::sound {

inline bool audio_running(std::uint8_t* rdram) {
    return mips::lbu(rdram, mips::addr(records::AudioDriver::initialised)) != 0;
}

inline float f_at(std::uint8_t* rdram, mips::gpr at) { return support::load_float(rdram, at); }
inline void put_f(std::uint8_t* rdram, mips::gpr at, float v) { support::store_float(rdram, at, v); }
inline float image_f(std::uint8_t* rdram, std::uint32_t at) { return support::image_float(rdram, at); }

// The game walks its listener and emitter lists until a link of 0. No game
// keeps anywhere near this many; a list that runs on beyond it has a cycle
// in its links, and the walk ends there (said once for each routine) rather
// than forever.
inline constexpr std::uint32_t list_walk_limit = 4096;
inline bool walk_goes_on(const char* routine, std::uint32_t walked) {
    if (walked < list_walk_limit) return true;
    static vantor::ReportedOnce said;
    if (said.first(routine)) {
        std::fprintf(stderr, "[aesk] %s: list of more than %u records, its links form a cycle; walk ended\n", routine,
                     list_walk_limit);
    }
    return false;
}

// A vector of three floats the caller names.
inline mips::gpr vector_at(const char* routine, mips::gpr at) { return support::checked(routine, at, 12); }

}  // namespace translated::sound
