#pragma once
// What the lit object and the section cover share: filling a free light
// slot from a colour template at a random heading, the flash that faces a
// hit, and the hit's puff and sound.
#include <cstdint>

#include "common/routine_support.h"
#include "records/lit_objects.h"

namespace translated::lit_objects {

using mips::gpr;

// The stack a slot start and a hit use in the handler's frame: the
// callees' stack words from sp+16, then two matrices and a vector.
inline constexpr std::int32_t handler_frame = 0xC0, handler_ra = 0xB8;
inline constexpr std::int32_t matrix_slot = 0x38, inverse_slot = 0x68, vector_slot = 0x98;

// The first free slot from slot 0, or none (-1).
int free_slot(std::uint8_t* rdram, gpr state);

// Fills the free slot: two random numbers, the heading's direction scaled
// by K_dir, the template's colours and the path's words. The second random
// number picks the template when sweep is set. Returns the slot's address,
// or 0 when none was free (then nothing is drawn).
gpr start_slot(const char* routine, std::uint8_t* rdram, RegisterContext* ctx, const support::Frame& frame, gpr state,
               std::uint32_t template_index, bool sweep, const records::SlotStartData& path, std::uint32_t mode);

// A hit: puff and sound, and when flash is set the slot facing the hit; in
// every case the hitting task ends. direction_scale is K_n, rolloff the
// sound's float word.
void answer_hit(const char* routine, std::uint8_t* rdram, RegisterContext* ctx, const support::Frame& frame, gpr block,
                gpr hit, bool flash, const records::SlotStartData& path, std::uint32_t direction_scale,
                std::uint32_t rolloff);

// Ends the handler's own task.
void end_self(std::uint8_t* rdram, RegisterContext* ctx, gpr record);

}  // namespace translated::lit_objects
