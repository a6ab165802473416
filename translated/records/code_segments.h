#pragma once
// Where the game's code lies in the image and in RDRAM: the main segment and
// the three overlays that take turns in one shared area.
#include <cstdint>

#include "records/addresses.h"

namespace translated::records {

// The main segment, loaded once by the boot code.
struct MainSegment {
    static constexpr std::uint32_t rom = 0x1000;
    static constexpr std::uint32_t vram = 0x80000400;
    static constexpr std::uint32_t size = 0x95CE0;
};

// One row of load_overlay's table. The overlay's image goes to overlay_area,
// and its zero-initialised data, elsewhere in RDRAM, is cleared.
struct OverlayImage {
    std::uint32_t rom;
    std::uint32_t size;
    std::uint32_t zero_start;
    std::uint32_t zero_size;
};

// The cartridge's address as the overlay table's words hold it: the image
// offset in the cartridge domain.
inline constexpr std::uint32_t cartridge_domain = 0xB0000000;

// By overlay index: 0 missions (the largest), 1 front end, 2 cutscenes.
inline constexpr std::uint32_t overlay_count = 3;
inline constexpr OverlayImage overlay_images[overlay_count] = {
    {0x96CE0, 0x671E0, 0x800FD2C0, 0x1B30},
    {0xFDEC0, 0x287A0, 0x800BE880, 0x2F20},
    {0x126660, 0xB840, 0x800A1920, 0x15B0},
};
static_assert(MainSegment::vram + MainSegment::size == overlay_area, "the overlays' area follows the main segment");

}  // namespace translated::records
