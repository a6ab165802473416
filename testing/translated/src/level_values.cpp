/*
 * Builds two lists of constants, one for starting a level and its terrain, one for the level file
 * and its grid. Both functions only collect addresses, values and reasons; writing them to memory
 * is left to the caller. Text goes in through add_text and floats through a local put, which
 * appends to the vector being returned.
 */
#include "aesk_testing/translated/level_values.h"

#include "records/level.h"
#include "records/level_objects.h"
#include "records/terrain.h"

namespace translated::testing {

std::vector<GameDatum> level_sequence_values() {
    using records::LevelSequenceData;
    using records::TerrainData;
    std::vector<GameDatum> data;
    // The digit 3 gives lv/3, and that name put through the next format gives lv/3.env.
    add_text(data, LevelSequenceData::name_format, "lv/%c", "the level's base name from the mission's digit");
    add_text(data, LevelSequenceData::texture_name_format, "%s.env", "the environment texture's file");
    add_text(data, TerrainData::map_name_format, "%s.trn", "the terrain map's file");
    add_text(data, TerrainData::texture_name_format, "%s.trf", "the terrain's texture references");
    add_text(data, TerrainData::surface_name, "surface", "the surface entry's name");
    const auto put = [&data](std::uint32_t a, float v, const char* why) { data.push_back(float_datum(a, v, why)); };
    put(LevelSequenceData::near_fraction, level_near_fraction, "the near fraction");
    put(LevelSequenceData::mission2_near_fraction, level_mission2_near, "mission 2's");
    put(LevelSequenceData::level_setting, level_setting_value, "the level setting");
    put(LevelSequenceData::altitude_upper, level_altitude_upper, "the upper altitude");
    put(LevelSequenceData::distance_upper, level_distance_upper, "the upper distance");
    put(LevelSequenceData::distance_lower, level_distance_lower, "the lower distance");
    put(LevelSequenceData::mission12_altitude_upper, level_mission12_upper, "mission 12's upper altitude");
    put(LevelSequenceData::altitude_lower, level_altitude_lower, "the lower altitude");
    put(LevelSequenceData::mission12_altitude_lower, level_mission12_lower, "mission 12's lower altitude");
    put(LevelSequenceData::range_setting, level_range_setting, "the range setting");
    put(TerrainData::vertical_scale, 1.0f, "the file's scale");
    put(TerrainData::light_divisor, 1.0f, "colours as they are");
    // A colour byte of 255 becomes 1.0 and one of 51 becomes 0.2.
    put(TerrainData::colour_divisor, 255.0f, "bytes to fractions");
    put(TerrainData::default_light, 0.5f, "the default light");
    put(TerrainData::surface_band_scale, 1.0f, "the band in height units");
    return data;
}

std::vector<GameDatum> level_file_values() {
    using namespace translated::records;
    // The cell is 128 units, a power of two, so 1.0f / cell is exactly 0.0078125 and scaling by it
    // adds no rounding of its own. A position of 320 units is 2.5 cells.
    constexpr float cell = level_cell;
    std::vector<GameDatum> d;
    add_text(d, LevelData::file_name_format, "%s.lvl", "the level file's name");
    add_text(d, LevelData::model_file_format, "%s", "the level's own asset");
    const auto put = [&d](std::uint32_t a, float v, const char* why) { d.push_back(float_datum(a, v, why)); };
    put(LevelData::file_cells_per_unit_x, 1.0f / cell, "filing: one cell per 128 units along x");
    put(LevelData::file_cells_per_unit_z, 1.0f / cell, "and along z");
    // Each side of the box has its own pair of step words, one of them for negative values. The
    // eight must agree, or the box would snap to a different grid on one side.
    for (std::uint32_t a : {LevelData::min_x_step_negative, LevelData::min_x_step, LevelData::min_z_step_negative,
                            LevelData::min_z_step, LevelData::max_x_step_negative, LevelData::max_x_step,
                            LevelData::max_z_step_negative, LevelData::max_z_step}) {
        put(a, cell, "the box snaps to 128");
    }
    put(LevelData::grid_cells_per_unit, 1.0f / cell, "a grid cell is 128 units");
    put(LevelData::mission10_radius_scale, level_mission10_scale, "mission 10 triples one model's radius");
    put(LevelData::sweep_cells_per_unit, 1.0f / cell, "the sweep counts in 128-unit cells");
    put(LevelData::sweep_radius, level_sweep_radius, "the sweep reaches two cells");
    put(LevelData::range_scale, 1.0f / cell, "range in cells");
    // The limit is stored squared, to be held against a squared distance in cells: 256 units are 2
    // cells, which square to 4, the limit itself.
    put(LevelData::range_squared, level_range_cells * level_range_cells, "in range within two cells");
    put(LevelData::mission10_height, level_mission10_height, "mission 10's height limit");
    put(LevelObjectData::spawn_step, 1.0f, "the spawner's first step");
    // These cells are half as wide as the grid's, so one 128-unit grid cell spans two of them
    // along an axis.
    put(LevelData::high_mark_cells_per_unit, level_mark_cells_per_unit, "terrain cells of 64 units");
    put(LevelData::low_mark_cells_per_unit, level_mark_cells_per_unit, "terrain cells of 64 units");
    return d;
}

}  // namespace translated::testing
