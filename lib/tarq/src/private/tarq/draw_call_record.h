#pragma once
// What the presets read of a finished draw call and its texture records. The
// display-list state owns these records; only the fields the presets use are
// here.
#include <cstdint>

#include "tarq/vector_types.h"


namespace Tarq {

struct DrawCallTextureRecord {
    // TMEM hash of the texture, 0 for none; the tile copy's id instead when
    // the texture samples a framebuffer tile copy.
    uint64_t hash = 0;
    bool samplesTileCopy = false;
};

struct DrawCallRecord {
    uint32_t textureIndex = 0;  // first of the call's texture records in the workload
    uint32_t textureCount = 0;  // at most eight
    uint32_t combineL = 0;
    uint32_t combineH = 0;
    uint32_t otherModeL = 0;
    uint32_t otherModeH = 0;
    uint32_t geometryMode = 0;
    float4 primColor;  // r, g, b, alpha in 0..1
    float4 envColor;
    uint32_t transformIndex = 0;  // into the workload's 4x4 transforms
    bool interpolationEnabled = true;
};

}  // namespace Tarq
