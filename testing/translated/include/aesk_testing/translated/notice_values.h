#pragma once
// The timed notice's data as the front-end overlay holds it: both line
// tables with their texts, the lines' sizes, places and colours, the model's
// names and the swing and fade constants.
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/game_values.h"

namespace translated::testing {

// The notice's display times, standard and with the expanded memory.
inline constexpr float notice_display_time = 0.25f, notice_expanded_display_time = 0.375f;

// Line i of one of the notice's tables: its own text of the fonts' letters.
std::string notice_line(bool pal, std::uint32_t i);

// The model the notice shows: the asset file's name and the model's name in
// it.
inline constexpr const char* notice_model_asset = "ships/abc";
inline constexpr const char* notice_model_name = "abc";

// The notice's data, its line texts from `texts` on, each at the next word
// boundary past the last one's terminator; `texts` is left past the last.
// The lines take half a second to fade in, as long to fade out; the model,
// without a swing, shows at twice its size against a threshold of 1, so in
// the fade-out only while the level is above a half.
std::vector<GameDatum> notice_values(std::uint32_t& texts);

}  // namespace translated::testing
