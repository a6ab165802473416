#pragma once
// The lists of the tile records and of the texture slots: entries 0-2 head
// the three age lists, 3 heads and 4 ends the least-recently-used list, and
// every other entry is in exactly one of them. Indexes read from the lists
// that fall outside the table stop the routine naming it.
#include <cstdint>

#include "common/routine_support.h"
#include "records/terrain.h"

namespace terrain {

class RecordList {
public:
    static RecordList tiles(std::uint8_t* rdram, const char* routine) {
        return {routine, rdram, mips::lw(rdram, mips::addr(translated::records::TerrainTilePool::pool)),
                mips::load_u32(rdram, mips::addr(translated::records::TerrainTilePool::count)),
                translated::records::TerrainTileRecord::size};
    }
    static RecordList slots(std::uint8_t* rdram, const char* routine) {
        return {routine, rdram, mips::lw(rdram, mips::addr(translated::records::TerrainStreaming::slots)),
                mips::load_u32(rdram, mips::addr(translated::records::TerrainStreaming::slot_count)),
                translated::records::TerrainTextureSlot::size};
    }

    std::uint32_t count() const { return count_; }

    mips::gpr at(const char* routine, std::uint32_t index) const {
        if (index >= count_) translated::support::stop(routine, "a list index past its table:", index);
        return mips::addu(base_, size_ * index);
    }

    // Takes entry i out of the list it is in.
    void unlink(std::uint32_t i, const char* routine = "func_8003FF7C") const {
        const mips::gpr r = at(routine, i);
        const std::uint32_t previous = mips::load_u16(rdram_, r + prev_);
        const std::uint32_t next = mips::load_u16(rdram_, r + next_);
        if (next != none) mips::sh(rdram_, at(routine, next) + prev_, previous);
        mips::sh(rdram_, at(routine, previous) + next_, next);
    }

    // Puts entry i at the head of age list k.
    void push_front(std::uint32_t k, std::uint32_t i, const char* routine = "func_8003FF7C") const {
        const mips::gpr head = at(routine, k);
        const mips::gpr r = at(routine, i);
        const std::uint32_t first = mips::load_u16(rdram_, head + next_);
        mips::sh(rdram_, r + next_, first);
        if (first != none) mips::sh(rdram_, at(routine, first) + prev_, i);
        mips::sh(rdram_, r + prev_, k);
        mips::sh(rdram_, head + next_, i);
    }

    // One frame older: list 2 joins the most recent end of the
    // least-recently-used list, 1 becomes 2, 0 becomes 1.
    void age() const {
        constexpr const char* routine = "func_800406D4";
        constexpr std::uint32_t tail = translated::records::TerrainTilePool::lru_tail;
        const std::uint32_t first = mips::load_u16(rdram_, at(routine, 2) + next_);
        if (first != none) {
            const std::uint32_t newest = mips::load_u16(rdram_, at(routine, tail) + prev_);
            mips::sh(rdram_, at(routine, first) + prev_, newest);
            mips::sh(rdram_, at(routine, newest) + next_, first);
            std::uint32_t last = first;
            for (std::uint32_t steps = 0;; ++steps) {
                if (steps > count_) translated::support::stop(routine, "an age list does not end:", last);
                const std::uint32_t next = mips::load_u16(rdram_, at(routine, last) + next_);
                if (next == none) break;
                last = next;
            }
            mips::sh(rdram_, at(routine, last) + next_, tail);
            mips::sh(rdram_, at(routine, tail) + prev_, last);
        }
        for (std::uint32_t k = 2; k >= 1; --k) {
            const std::uint32_t moved = mips::load_u16(rdram_, at(routine, k - 1) + next_);
            mips::sh(rdram_, at(routine, k) + next_, moved);
            if (moved != none) mips::sh(rdram_, at(routine, moved) + prev_, k);
        }
        mips::sh(rdram_, at(routine, 0) + next_, none);
    }

private:
    RecordList(const char* routine, std::uint8_t* rdram, mips::gpr base, std::uint32_t count, std::uint32_t size)
        : rdram_(rdram), base_(base), count_(count), size_(size) {
        translated::support::checked(routine, base_, count_ * size_);
    }
    static constexpr std::uint32_t none = 0xFFFF;
    static constexpr std::uint32_t prev_ = 0x00;  // the same in both records
    static constexpr std::uint32_t next_ = 0x02;
    std::uint8_t* rdram_;
    mips::gpr base_;
    std::uint32_t count_;
    std::uint32_t size_;
};

}  // namespace terrain
