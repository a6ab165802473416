#pragma once
// The bench of the mission objects' blocks: overlay 0 bound with the game's
// routines and stand-ins for the mission set-up's two resets, the task system running, and the pool's lists read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "aesk_testing/translated/mission_bench.h"
#include "heap/heap.h"
#include "mission_objects/mission_objects.h"
#include "records/addresses.h"
#include "records/game_tasks.h"
#include "records/mission_objects.h"

namespace mission_objects_testing {

using namespace translated::records;
using namespace translated::testing;
using P = ObjectBlockPage;
using B = MissionObjectBlock;

class BlockTest : public MissionTest {
protected:
    void add_stand_ins(StandIns& s) override {
        s.add({"ovl0_func_800D1598", mission_word_reset_entry, translated::section_overlay0, 0, {}, {}, {}, {}});
    }
    void SetUp() override {
        MissionTest::SetUp();
        if (HasFatalFailure()) return;
        write_u32(ObjectBlockPool::open_pages, 0);
        write_u32(ObjectBlockPool::full_pages, 0);
    }
    void TearDown() override {
        give_back_heap();
        MissionTest::TearDown();
    }

    std::uint32_t open_head() const { return read_u32(ObjectBlockPool::open_pages); }
    std::uint32_t full_head() const { return read_u32(ObjectBlockPool::full_pages); }
    // The pages of a list from its head, each checked to link back to the one before.
    std::vector<std::uint32_t> pages(std::uint32_t head) {
        std::vector<std::uint32_t> out;
        std::uint32_t prev = 0;
        for (std::uint32_t p = read_u32(head); p != 0 && out.size() < 16; p = read_u32(p + P::next_page)) {
            EXPECT_EQ(read_u32(p + P::prev_page), prev) << "page 0x" << std::hex << p << " links back wrongly";
            out.push_back(p);
            prev = p;
        }
        return out;
    }
    std::vector<std::uint32_t> unit_flags(std::uint32_t page) const {
        std::vector<std::uint32_t> out;
        for (std::uint32_t k = 0; k < P::unit_count; ++k) out.push_back(read_u8(page + P::unit_free + k));
        return out;
    }

    std::uint32_t allocate(std::uint32_t size) {
        set_args({size});
        call_game(ovl0_func_800DDBD0);
        return v0();
    }
    void release(std::uint32_t block) {
        set_args({block});
        call_game(ovl0_func_800DDE48);
    }

    // Takes every block the heap still has, so that the next request fails.
    void exhaust_heap() {
        for (std::uint32_t size = 0x40000; size >= 8;) {
            const std::uint32_t b = call_v0(func_800020C0, {size, 1});
            if (b != 0) {
                hoard_.push_back(b);
            } else {
                size /= 2;
            }
        }
    }
    void give_back_heap() {
        for (std::uint32_t b : hoard_) call_v0(func_8000227C, {b});
        hoard_.clear();
    }

private:
    std::vector<std::uint32_t> hoard_;
};

}  // namespace mission_objects_testing
