#pragma once
// Where the shared game-thread fixtures put their areas in RDRAM, in one
// place so that fixtures can be stacked: a cartridge fixture's heap arena and
// the frame cycle's framebuffers and display-list block pool never overlap,
// so one test can load files and run frames on a display thread at once.
#include <cstdint>

namespace translated::testing::fixture_memory {

// The two framebuffers the frame cycle's records name (320 × 240, 16 bits).
inline constexpr std::uint32_t framebuffer_size = 320u * 240u * 2u;
inline constexpr std::uint32_t framebuffers[2] = {0x80380000u, 0x803A6000u};

// The display-list block pool: from just past the second framebuffer up to
// the heap arena.
inline constexpr std::uint32_t block_pool_first = 0x803CC000u;
inline constexpr std::uint32_t block_pool_end = 0x80400000u;

// The game heap arena the game-thread runner hands to the heap's set-up.
inline constexpr std::uint32_t arena_start = 0x80400000u;
inline constexpr std::uint32_t arena_end = 0x804F0000u;

static_assert(framebuffers[0] + framebuffer_size <= framebuffers[1]);
static_assert(framebuffers[1] + framebuffer_size <= block_pool_first);
static_assert(block_pool_end <= arena_start);

}  // namespace translated::testing::fixture_memory
