#pragma once
// The front-end overlay's data as the image holds it: the names of its
// archive and string table, its display table and the fade picture's
// texture template; placed as byte runs at their addresses.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "aesk_testing/translated/game_values.h"

namespace translated::testing {

// The image's names, as short as their slots in the overlay's data.
inline constexpr const char* frontend_archive = "front";
inline constexpr const char* frontend_string_table = "fe/text.str";

// A marker per state in a display entry's field that only the audio set-up
// reads (and the audio never starts in the tests): the record shows whose
// entry filled it.
constexpr std::uint32_t frontend_display_marker(std::uint32_t state) { return 0x0100u + state; }

// The overlay's data the front end reads, as the image holds it: the two
// names and the display table, every state's entry a 320x240 screen with
// room for the display lists, matrices and the rest, and its marker.
std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> frontend_overlay_data();

// Byte runs as values, one a byte, for the same reason.
std::vector<GameDatum> byte_values(const std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>>& runs,
                                   const char* why);

}  // namespace translated::testing
