#pragma once
// The group's scenarios run on a game thread after the heap is set up; the
// stack the routines' frames use and the heap arena are the ranges a write
// set allows besides what a case names.
#include <cstdint>

#include "aesk_testing/translated/game_thread_runner.h"
#include "aesk_testing/translated/write_set.h"

namespace menu_support_test {

class MenuSupportTest : public translated::testing::GameThreadRunner {
protected:
    static constexpr translated::testing::AddressRange stack{default_stack_top - 0x1000, 0x1000};
    static constexpr translated::testing::AddressRange heap{arena_start, arena_end - arena_start};
};

}  // namespace menu_support_test
