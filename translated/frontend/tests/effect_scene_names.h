#pragma once
// The effect scene's names as the gallery's creation reads them, over the
// asset writer's "abc" file and the texture files' frame set "tx/ring":
// the scene's set-up runs over what the screen's set-up leaves.
#include <cstdint>

#include "effect_tasks/tests/effect_scene_names.h"
#include "halden/translated.h"
#include "records/effect_tasks.h"
#include "records/effects.h"

namespace gallery_test {

inline void plant_effect_scene_names(std::uint8_t* rdram, std::uint32_t texture_indexes) {
    using namespace translated::records;
    using S = EffectSceneData;
    effect_tasks_test::plant_effect_scene_names(rdram);
    mips::sw(rdram, mips::addr(ParticleGlobals::effect_texture_indexes), mips::sx32(texture_indexes));
    mips::sw(rdram, mips::addr(S::feature_patches), 0);
}

}  // namespace gallery_test
