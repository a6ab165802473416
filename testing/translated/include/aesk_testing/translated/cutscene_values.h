#pragma once
// The cutscene overlay's data as the game image holds it: the set-up's
// archive and string file names, its memory and scene tables, the player's,
// fade's, time line's and camera's constants.
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/game_values.h"
#include "records/cutscene.h"

namespace translated::testing {

// A time unit is one frame; with a length and a rate of 1 the frame number
// is the progress: the speed makes one frame number a time unit.
inline constexpr float cutscene_time_unit = 1.0f / 60, cutscene_speed = 60.0f;
// The set-up's names (the archive `archive` and the string file in it
// `string_file`), its memory and scene tables and the player's and fade's
// constants.
std::vector<GameDatum> cutscene_player_values(const char* archive, const char* string_file);

// The uniform Catmull-Rom basis's coefficients c0..c5, which the tracks
// read from the data block.
inline constexpr float cutscene_uniform_coefficients[records::CutsceneTrackData::coefficient_count] = {
    -0.5f, 0.5f, -2.5f, 1.5f, -1.5f, 1.0f};
// The time line's, tracks' and camera's constants: sampling by frame, a
// bound past every progress, the camera unscaled.
inline constexpr float cutscene_track_bound = 1.0e6f, cutscene_least_spacing = 1.0e-4f, cutscene_view_divisor = 1.0f,
                       cutscene_turn_divisor = 1.0f, cutscene_position_scale = 1.0f, cutscene_fourth_near = 1.5f,
                       cutscene_fourth_far = 250.0f;

std::vector<GameDatum> cutscene_time_line_values();

}  // namespace translated::testing
