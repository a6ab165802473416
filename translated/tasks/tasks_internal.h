#pragma once
// The task system's storage as its routines see it: the slot table found
// through its global word, with every handle, record and link bounded, so a
// broken table stops with the routine's name instead of faulting the host.
#include <cstdint>

#include "common/routine_support.h"
#include "records/game_tasks.h"
#include "halden/translated.h"

namespace translated::tasks {

using mips::gpr;
using records::GameTaskGlobals;
using records::GameTaskRecord;
using records::GameTaskSlot;
using records::GameTaskSlotTable;
using records::no_task;

class Slots {
public:
    Slots(std::uint8_t* rdram, const char* routine)
        : rdram_(rdram),
          routine_(routine),
          table_(support::checked(routine, mips::lw(rdram, mips::addr(GameTaskGlobals::slot_table)),
                                  GameTaskSlotTable::size)) {}

    const char* routine() const { return routine_; }
    std::uint8_t* rdram() const { return rdram_; }

    // A handle that names a slot; no_task is the caller's to handle.
    std::uint32_t valid(std::uint32_t h) const {
        if (h >= GameTaskSlotTable::slot_count) support::stop(routine_, "no task slot has the handle", h);
        return h;
    }

    gpr record(std::uint32_t h) const {
        const gpr r = mips::lw(rdram_, at(h) + GameTaskSlot::record);
        return r == 0 ? 0 : support::checked(routine_, r, GameTaskRecord::size);
    }
    std::uint32_t next(std::uint32_t h) const { return mips::load_u16(rdram_, at(h) + GameTaskSlot::next); }
    std::uint32_t prev(std::uint32_t h) const { return mips::load_u16(rdram_, at(h) + GameTaskSlot::prev); }
    void set_record(std::uint32_t h, gpr r) { mips::sw(rdram_, at(h) + GameTaskSlot::record, r); }
    void set_next(std::uint32_t h, std::uint32_t n) { mips::sh(rdram_, at(h) + GameTaskSlot::next, n); }
    void set_prev(std::uint32_t h, std::uint32_t p) { mips::sh(rdram_, at(h) + GameTaskSlot::prev, p); }

    // The free chain's head slot, off the chain with its links left for the
    // taker to set; no_task when none is free.
    std::uint32_t take();
    // Out of its list: its neighbours join.
    void unlink(std::uint32_t h);
    // Back to the head of the free chain. The record word goes too, so a
    // stale handle reaches nothing.
    void free(std::uint32_t h);

private:
    gpr at(std::uint32_t h) const { return table_ + GameTaskSlot::size * valid(h); }

    std::uint8_t* rdram_;
    const char* routine_;
    gpr table_;
};

// Counts one step of a walk along list links, refusing a walk longer than
// the table: its links loop.
inline void count_step(const char* routine, std::uint32_t& steps, std::uint32_t h,
                       std::uint32_t limit = GameTaskSlotTable::slot_count) {
    if (++steps > limit) support::stop(routine, "task list loops at slot", h);
}

// A record's fields.
inline std::uint32_t flags_of(std::uint8_t* rdram, gpr r) { return mips::load_u16(rdram, r + GameTaskRecord::flags); }
inline void set_flags(std::uint8_t* rdram, gpr r, std::uint32_t f) { mips::sh(rdram, r + GameTaskRecord::flags, f); }
inline std::uint32_t own_of(std::uint8_t* rdram, gpr r) { return mips::load_u16(rdram, r + GameTaskRecord::own); }
inline std::uint32_t busy_of(std::uint8_t* rdram, gpr r) { return static_cast<std::uint32_t>(mips::lbu(rdram, r + GameTaskRecord::busy)); }
inline void set_busy(std::uint8_t* rdram, gpr r, std::uint32_t b) { mips::sb(rdram, r + GameTaskRecord::busy, b); }
inline std::uint32_t priority_of(std::uint8_t* rdram, gpr r) {
    return static_cast<std::uint32_t>(mips::lbu(rdram, r + GameTaskRecord::priority));
}
inline std::uint32_t link_count_of(std::uint8_t* rdram, gpr r) {
    return static_cast<std::uint32_t>(mips::lbu(rdram, r + GameTaskRecord::link_count));
}
inline std::uint32_t link_of(std::uint8_t* rdram, gpr r, std::uint32_t i) {
    return mips::load_u16(rdram, r + GameTaskRecord::links + 2 * i);
}

// The record's link count, refused beyond the array.
std::uint32_t links_in(std::uint8_t* rdram, const char* routine, gpr r);

// Appends h to r's links; false, leaving r unchanged, when they are full.
bool append_link(std::uint8_t* rdram, const char* routine, gpr r, std::uint32_t h);

// The run list's last entry whose task is not busy, or no_task: the task
// that is ended when room is needed.
std::uint32_t last_idle(const Slots& s);

// The data-block pools' page lists, emptied by the record pool's init.
void forget_data_pages(std::uint8_t* rdram);

// The handle argument in a0's low 16 bits.
inline std::uint32_t handle_arg(RegisterContext* ctx, int reg) { return mips::lo32(ctx->r[reg]) & 0xFFFF; }

}  // namespace translated::tasks
