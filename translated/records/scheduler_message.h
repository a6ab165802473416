#pragma once
// What the scheduler's queue carries: the address of one of these.
#include <cstdint>

namespace translated::records {

struct SchedulerMessage {
    static constexpr std::uint32_t kind = 0x00;  // byte
    static constexpr std::uint32_t task = 0x04;  // u32 address of an OSTask
    static constexpr std::uint32_t size = 8;
    static constexpr std::uint32_t kind_gfx = 1;
    static constexpr std::uint32_t kind_audio = 2;
    static constexpr std::uint32_t kind_sp_done = 0x81;
};

}  // namespace translated::records
