#pragma once
// The game image's data that the loading of a mission's or a cutscene's
// level reads: the names of its files from the mission's digit ("lv/%c",
// then "%s.trn", "%s.trf" and "%s.env"), the surface entry's name, the view
// settings it copies and the terrain's scales.
#include <vector>

#include "aesk_testing/translated/game_values.h"

namespace translated::testing {

// The view settings, each its own so that a test sees which was copied.
inline constexpr float level_near_fraction = 0.25f, level_mission2_near = 0.5f, level_setting_value = 3.0f,
                       level_altitude_upper = 400.0f, level_distance_upper = 900.0f, level_distance_lower = 600.0f,
                       level_mission12_upper = 1400.0f, level_altitude_lower = 100.0f, level_mission12_lower = 700.0f,
                       level_range_setting = 1.5f;
// The folder of every level's files.
inline constexpr const char* level_folder = "lv/";

std::vector<GameDatum> level_sequence_values();

// The level file's loading: "%s.lvl" and "%s" (the level's own asset) from
// the base name; the grid's scale, 128 units a cell, snapped to 128; the
// sweep reaching two cells around its centre and the range two cells;
// mission 10's height limit and one model's radius tripled; terrain cells
// of 64 units.
inline constexpr float level_cell = 128.0f, level_sweep_radius = 2.0f, level_range_cells = 2.0f,
                       level_mission10_height = 100.0f, level_mission10_scale = 3.0f,
                       level_mark_cells_per_unit = 1.0f / 64.0f;
std::vector<GameDatum> level_file_values();

}  // namespace translated::testing
