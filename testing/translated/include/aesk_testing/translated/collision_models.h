#pragma once
// Models with collision parts, planted for the landed segment tests: the
// game image's floats those tests read (plausible values, each with its
// reason) and a model's list of box and cylinder parts.
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/game_data.h"

namespace translated::testing {

// The values planted for the image's floats, for tests to compute with.
struct CollisionModelData {
    static constexpr float one = 1.0f;
    static constexpr float parallel_exit = 1.0e30f, parallel_entry = -1.0e30f;
    static constexpr float far_face_length = -1.0f, downward_cap_y = -1.0f;
    static constexpr float level_entry = -1.0e30f, level_exit = 1.0e30f;
    static constexpr float inside_cylinder_size = 3.0f, cylinder_size = 2.0f, sphere_size = 4.18879f;
    static constexpr float no_entry = -7.0f;
};

std::vector<GameDatum> collision_game_data();
void plant_collision_game_data(std::uint8_t* rdram);

// One part in its node's frame: a box by two opposite corners a and b; a
// cylinder by its base centre a and b = (height, squared radius, 0).
struct CollisionModelPart {
    std::uint8_t shape, node;
    float a[3], b[3];
};

// The parts at `parts`, closed by the end marker, and the model's word
// naming them: CollisionPart::size bytes a part, and as many for the end.
void plant_collision_parts(std::uint8_t* rdram, std::uint32_t model, std::uint32_t parts,
                           const std::vector<CollisionModelPart>& list);

}  // namespace translated::testing
