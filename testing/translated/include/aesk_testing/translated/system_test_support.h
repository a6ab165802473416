#pragma once
// Game-thread scenarios for the system group, on the engine's shared runner.
#include "aesk_testing/translated/game_thread_runner.h"

namespace system_test {

using namespace translated::records;
class SystemTest : public translated::testing::GameThreadRunner {};

inline constexpr std::uint32_t arena_start = SystemTest::arena_start;
inline constexpr std::uint32_t arena_end = SystemTest::arena_end;
inline constexpr std::uint32_t boot_config = BootConfig::address;
inline constexpr std::uint32_t entry_base = SystemTest::entry_base;

}  // namespace system_test
