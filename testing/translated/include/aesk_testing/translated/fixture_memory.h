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

// The frame cycle's picture areas, for tests that draw through the real
// renderer: two framebuffers large enough for 32-bit pixels, the depth
// buffer, the two matrix areas and the view record, past the game-thread
// fixture's thread records (0x80200000 on) and below its queues and the
// pictures fixture's memory (0x80300000 on), so that none of them lies in
// the test framebuffers, the block pool or the heap arena.
inline constexpr std::uint32_t picture_framebuffer_size = 320u * 240u * 4u;
inline constexpr std::uint32_t picture_framebuffers[2] = {0x80210000u, 0x8025B000u};
inline constexpr std::uint32_t picture_depth_buffer = 0x802A6000u;
inline constexpr std::uint32_t picture_depth_size = 320u * 240u * 2u;
inline constexpr std::uint32_t picture_matrix_areas[2] = {0x802CC000u, 0x802CD000u};
inline constexpr std::uint32_t picture_matrix_area_size = 0x1000u;
inline constexpr std::uint32_t picture_view = 0x802CE000u;
inline constexpr std::uint32_t picture_areas_end = 0x802CF000u;

static_assert(picture_framebuffers[0] + picture_framebuffer_size <= picture_framebuffers[1]);
static_assert(picture_framebuffers[1] + picture_framebuffer_size <= picture_depth_buffer);
static_assert(picture_depth_buffer + picture_depth_size <= picture_matrix_areas[0]);
static_assert(picture_matrix_areas[0] + picture_matrix_area_size <= picture_matrix_areas[1]);
static_assert(picture_matrix_areas[1] + picture_matrix_area_size <= picture_view);
static_assert(picture_view < picture_areas_end && picture_areas_end <= 0x80300000u);
static_assert(picture_areas_end <= framebuffers[0]);

static_assert(framebuffers[0] + framebuffer_size <= framebuffers[1]);
static_assert(framebuffers[1] + framebuffer_size <= block_pool_first);
static_assert(block_pool_end <= arena_start);

}  // namespace translated::testing::fixture_memory
