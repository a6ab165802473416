#pragma once
// Material presets, which replace chosen material parameters of the draw
// calls a draw-call preset selects, and lights presets, sets of extra lights.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "tarq/presets.h"
#include "tarq/vector_types.h"

namespace Tarq {

// Material parameters of a draw call, in the 108-byte record the draw data
// holds per call. Each field takes effect only when its bit is set in
// enabledAttributes (bit 12 stands for nothing; depthDecalBias is bit 18).
struct MaterialDescription {
    float rspLightDiffuseMix = 0.0f;  // bit 17
    uint32_t reserved = 0;            // no bit; nothing reads it
    float ignoreNormalFactor = 0.0f;  // bit 0
    float uvDetailScale = 0.0f;       // bit 1
    float reflectionFactor = 0.0f;    // bit 2
    float reflectionFresnelFactor = 0.0f;  // bit 3
    float roughnessFactor = 0.0f;     // bit 4
    float refractionFactor = 0.0f;    // bit 5
    float shadowCatcherFactor = 0.0f;  // bit 6
    float3 specularColor;             // bit 7
    float specularExponent = 0.0f;    // bit 8
    float solidAlphaMultiplier = 0.0f;  // bit 9
    float shadowAlphaMultiplier = 0.0f;  // bit 10
    float depthOrderBias = 0.0f;      // bit 11
    float depthDecalBias = 0.0f;      // bit 18
    float shadowRayBias = 0.0f;       // bit 13
    float3 selfLight;                 // bit 14
    uint32_t lightGroupMaskBits = 0;  // bit 15
    float4 diffuseColorMix;           // bit 16
    uint32_t enabledAttributes = 0;
};
static_assert(sizeof(MaterialDescription) == 108, "twenty-seven packed 32-bit values");
static_assert(offsetof(MaterialDescription, ignoreNormalFactor) == 8 &&
                  offsetof(MaterialDescription, specularColor) == 36 &&
                  offsetof(MaterialDescription, selfLight) == 72 &&
                  offsetof(MaterialDescription, diffuseColorMix) == 88 &&
                  offsetof(MaterialDescription, enabledAttributes) == 104,
              "the record's fields at their byte offsets");

// Replaces each parameter of target whose bit is set in the preset's
// enabledAttributes; the target's own enabledAttributes stays.
void applyMaterialDescription(MaterialDescription &target, const MaterialDescription &preset);

// The renderer's light record; the workload's light list holds exactly this
// layout.
struct LightDescription {
    float3 position = {0.0f, 0.0f, 0.0f};
    float3 direction = {0.0f, -10.0f, 0.0f};
    float3 diffuseColor = {1.0f, 1.0f, 1.0f};
    float attenuationRadius = 500.0f;
    float pointRadius = 5.0f;
    float spotFalloffCosine = 1.0f;
    float spotMaxCosine = 1.0f;
    float3 specularColor = {0.5f, 0.5f, 0.5f};
    float shadowOffset = 5.0f;
    float attenuationExponent = 1.0f;
    float flickerIntensity = 0.0f;
    uint32_t groupBits = 1;
};
static_assert(sizeof(LightDescription) == 80, "twenty packed 32-bit values");

class PresetMaterial : public PresetBase {
public:
    MaterialDescription description;
    std::string lightPresetName;  // empty: no lights attached
    float lightPrimColorTint = 0.0f;
    float lightPrimAlphaAttenuation = 0.0f;
    float lightEnvColorTint = 0.0f;
    float lightEnvAlphaAttenuation = 0.0f;
    float lightScale = 1.0f;
    bool interpolationEnabled = true;

    // Refuses (false) a value without "description", after the base has
    // stored "enabled".
    bool read(const nlohmann::json &json) override;
    bool write(nlohmann::json &json) const override;
};

// A light of a lights preset as placed around one draw call: tinted by the
// draw call's primitive and environment colours (r, g, b, alpha in 0..1),
// scaled and moved by its transform.
LightDescription adjustAttachedLight(const LightDescription &light, const PresetMaterial &material,
                                     const float4 &primColor, const float4 &envColor, const float4x4 &transform);

struct LightPresetEntry {
    LightDescription description;
    bool enabled = false;
};

class PresetLights : public PresetBase {
public:
    // Entry names are unique and never empty.
    std::map<std::string, LightPresetEntry> lights;

    // Refuses (false) a value without "lights". Reading only adds or
    // replaces entries, never removes one.
    bool read(const nlohmann::json &json) override;
    bool write(nlohmann::json &json) const override;
};

}  // namespace Tarq
