#pragma once
// A plain 8-bit picture file as the picture routines open one: its 12-byte
// header, then w x h pixels, each its own small pattern.
#include <cstdint>

#include "picture_decoder/tests/picture_decoder_fixture.h"

namespace main_menu_test {

inline picture_test::Bytes plain_picture_file(std::uint16_t w, std::uint16_t h) {
    picture_test::Bytes file = {0, 5, 0, 0, static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(w),
                                static_cast<std::uint8_t>(h >> 8), static_cast<std::uint8_t>(h), 0, 0, 0, 0};
    for (std::uint32_t i = 0; i < std::uint32_t{w} * h; ++i) file.push_back(static_cast<std::uint8_t>(i * 7 + i / w));
    return file;
}

}  // namespace main_menu_test
