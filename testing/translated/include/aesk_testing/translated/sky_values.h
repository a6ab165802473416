#pragma once
// The game image's data the sky reads: the cloud layers' constants, the
// rotations and the view's visibility test it uses (sky_world_values); and
// what its creation reads: the dome's file and model names, the billboards'
// assets, models, distances and scales, and the height parameters' scale
// (sky_creation_values). Plausible values, each with its reason.
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/game_values.h"

namespace translated::testing {

struct SkyCloudValues {
    static constexpr float tile = 100.0f, first_offset = -150.0f, pitch_limit = 0.9f;
    static constexpr float heights[4] = {10.0f, 20.0f, 30.0f, 40.0f};  // C+0x00..C+0x0C
    static constexpr float layer_tilts[4] = {1.0f, 0.5f, 0.25f, 0.125f};
    static constexpr float tilt_base = 1.0f, tilt_span = 0.5f, tilt_rate = 2.0f, pitch_scale = 1.0f;
    // Layer l's height: the constants in the order C+0x0C, C+0x08, C+0x00, C+0x04.
    static constexpr float layer_height(std::uint32_t l) { return heights[l == 0 ? 3 : l == 1 ? 2 : l == 2 ? 0 : 1]; }
};

std::vector<GameDatum> sky_world_values();

// The height parameters' scale, the billboards' distances and a light's
// fallback straight along z.
inline constexpr float sky_height_multiplier = 8.0f, sky_distance0 = 2.0f, sky_distance1 = 4.0f, sky_fallback = 0.25f;
// The dome's files are "sky/d" and a character; its model is `dome_model`;
// every billboard's asset is "ships/abc" with the models "cab" and "abc".
inline constexpr const char* sky_dome_file_base = "sky/d";
std::vector<GameDatum> sky_creation_values(const char* dome_model);

}  // namespace translated::testing
