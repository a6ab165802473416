#pragma once
// What the retrace group's files share: the ring's fields by slot.
#include <cstdint>

#include "common/routine_support.h"
#include "retrace/retrace.h"
#include "scheduler/scheduler.h"
#include "halden/translated.h"

namespace translated::retrace {

using namespace records;

// One slot's fields of the framebuffer ring.
inline mips::gpr ring_field(std::uint32_t offset, std::uint32_t slot, std::uint32_t width) {
    return mips::addr(FramebufferRing::address + offset + width * slot);
}
inline std::uint8_t slot_state(std::uint8_t* rdram, std::uint32_t slot) {
    return static_cast<std::uint8_t>(mips::lbu(rdram, ring_field(FramebufferRing::states, slot, 1)));
}
inline void set_slot_state(std::uint8_t* rdram, std::uint32_t slot, std::uint8_t state) {
    mips::sb(rdram, ring_field(FramebufferRing::states, slot, 1), state);
}
inline mips::gpr slot_framebuffer(std::uint8_t* rdram, std::uint32_t slot) {
    return mips::lw(rdram, ring_field(FramebufferRing::framebuffers, slot, 4));
}
inline std::uint8_t ring_byte(std::uint8_t* rdram, std::uint32_t offset) {
    return static_cast<std::uint8_t>(mips::lbu(rdram, mips::addr(FramebufferRing::address + offset)));
}

// The slots in use. The count byte is the game's; a value above the ring's
// three slots is held to three so that no walk leaves the ring record.
inline std::uint32_t slots_in_use(std::uint8_t* rdram) {
    std::uint32_t count = ring_byte(rdram, FramebufferRing::slot_count);
    return count < FramebufferRing::slots ? count : FramebufferRing::slots;
}

// The first slot in use in the state, or -1.
inline int first_slot_in(std::uint8_t* rdram, std::uint8_t state) {
    for (std::uint32_t slot = 0; slot < slots_in_use(rdram); ++slot) {
        if (slot_state(rdram, slot) == state) return static_cast<int>(slot);
    }
    return -1;
}

// A frame on screen that has not yet stayed the frame interval holds back
// the next flip.
inline bool flip_held_back(std::uint8_t* rdram) {
    if (first_slot_in(rdram, slot_on_screen) < 0) return false;
    int since = ring_byte(rdram, FramebufferRing::since_flip);
    int interval = ring_byte(rdram, FramebufferRing::frame_interval);
    return since < interval - 1;
}

// Fields of the game's render state and of the ring, by offset.
inline mips::gpr render_state(std::uint32_t offset) { return mips::addr(RenderState::address + offset); }
inline mips::gpr ring(std::uint32_t offset) { return mips::addr(FramebufferRing::address + offset); }

}  // namespace translated::retrace
