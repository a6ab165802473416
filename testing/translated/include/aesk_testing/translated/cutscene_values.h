#pragma once
// The cutscene overlay's data as the game image holds it: the set-up's
// archive and string file names, its memory and scene tables, the player's,
// fade's, time line's and camera's constants.
#include <cstdint>
#include <string>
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

// The overlay's names: a cutscene file's name from its number and mode
// ("cs19c": the mode parts "a", "b", "c"), and the replacement names of the
// variants, each as long as its table entry (variant 3 the opening's hero,
// variant 7 one whose digits the patching keeps).
inline constexpr char cutscene_file_name_format[] = "cs%02d%s";
inline const char* const cutscene_mode_parts[3] = {"a", "b", "c"};
inline constexpr char cutscene_opening_name[] = "opening_hero_07";  // 16 bytes with its zero
inline constexpr char cutscene_digits_kept_name[] = "ranger_unit12";  // 14 bytes with its zero
inline constexpr float cutscene_animation_speed = 1.25f;
std::string cutscene_variant_name(std::uint32_t variant);
// Entry i of the sequence table: sequence 300 + i, entries 2k and 2k + 1
// sharing bank 10 + k.
inline std::uint32_t cutscene_default_sequence(std::uint32_t i) { return 300 + i; }
inline std::uint32_t cutscene_default_bank(std::uint32_t i) { return 10 + i / 2; }

// The overlay's data block: the file name format and its mode parts (their
// texts from `parts` on, 8 bytes apart), the variants' names, the actors'
// animation speed at load and the sequence table.
std::vector<GameDatum> cutscene_overlay_values(std::uint32_t parts);

// The pictures' data: picture files under `cutscene_picture_folder`, the
// tiles' name templates (byte 1 takes the serial letter), their numbers in
// decimal, the sprites' scale, the plate's templates (a 16-bit texture of
// 64 x 16, its image's name at `plate_name`, a place of the caller's) and
// the set-up's picture names.
inline constexpr char cutscene_picture_folder[] = "cpic/";
inline constexpr char cutscene_tile_names[2][3] = {"c?", "k?"};
inline constexpr char cutscene_plate_names[2][7] = {"w?late", "v?late"};
inline constexpr char cutscene_opening_picture_names[3][4] = {"oa", "ob", "oc"};
inline constexpr char cutscene_ending_picture_name[] = "end";
inline constexpr float cutscene_picture_scale = 1.0f;
std::vector<GameDatum> cutscene_picture_values(std::uint32_t plate_name);
// A picture file of format 2 (16-bit texels): the 12-byte header and a
// pattern of `seed`, rows from the top.
std::vector<std::uint8_t> cutscene_picture_file(std::uint16_t width, std::uint16_t height, std::uint32_t seed);

// The opening driver's constants: pictures at the display's size (k the
// 320 of its width), A and B at the top, C at the corner; the grey level
// falls from 255 to 0 over its window; the speed is 1, 0.5 through frames
// 80..109 and from 770, rising from 0.5 to 1 through 110..120; the camera's
// two values 1.
struct CutsceneOpeningValues {
    float k = 320.0f;
    float a_x_scale = 1.0f, a_y_scale = 0.5f, a_x = 0.0f, a_y = 0.0f, a_y_offset = 8.0f;
    float b_x_scale = 1.0f, b_y_scale = 0.25f, b_x = 0.0f, b_y = 0.0f;
    float c_x_scale = 0.5f, c_y_scale = 0.25f;
    float grey_start = 745.0f, grey_span = 30.0f, grey_base = 1.0f, grey_scale = 255.0f;
    float camera_value = 1.0f;
    float speed_slow = 0.5f, speed_first = 1.0f, ramp_start = 110.0f, ramp_span = 20.0f, ramp_base = 0.5f,
          speed_middle = 1.0f;
};
std::vector<GameDatum> cutscene_opening_values(const CutsceneOpeningValues& v = {});

// The model names the cutscenes give the main segment: each kind's and
// substitution's text (by its address), each in its room with zeros after
// it, and the burst's direction at a substituted object.
const char* cutscene_name_text(std::uint32_t address);
inline constexpr float cutscene_name_effect_direction[3] = {0.0f, 2.0f, 0.0f};
std::vector<GameDatum> cutscene_name_values();

}  // namespace translated::testing
