#pragma once
// What the demo feed and the input processing share of the engine's pad
// records: where pad i's record lies, and its input cleared (buttons and
// sticks, never the valid byte, which is the engine's).
#include <cstdint>

#include "common/routine_support.h"
#include "records/camera.h"
#include "records/controller.h"
#include "records/game_progress.h"
#include "halden/translated.h"

namespace translated::mission_core {

inline constexpr mips::gpr mode_flags_at = mips::addr(records::GameProgress::address + records::GameProgress::flags);
inline constexpr mips::gpr pad_layout_at = mips::addr(records::GameProgress::address + records::GameProgress::pad_layout);

// Entry `pad` of a per-pad array at base, checked for its whole size.
inline mips::gpr pad_entry(const char* routine, std::uint32_t base, mips::gpr pad, std::uint32_t stride, std::uint32_t size) {
    return support::checked(routine, mips::addu(mips::addr(base), mips::lo32(pad) * stride), size);
}

inline mips::gpr pad_record(const char* routine, mips::gpr pad) {
    using records::PadCopy;
    return pad_entry(routine, records::CameraGlobals::player_buttons_table, pad, PadCopy::size, PadCopy::size);
}

inline void clear_pad_input(std::uint8_t* rdram, mips::gpr record) {
    using records::PadCopy;
    mips::sh(rdram, record + PadCopy::buttons, 0);
    mips::sb(rdram, record + PadCopy::stick_x, 0);
    mips::sb(rdram, record + PadCopy::stick_y, 0);
}

}  // namespace translated::mission_core
