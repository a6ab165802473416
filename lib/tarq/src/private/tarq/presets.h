#pragma once
// Presets: named bundles of renderer parameters with a JSON exchange form.
// The JSON library's exceptions are not caught here; they reach the caller
// of read and write, with the fields read before the failing key updated.
#include <nlohmann/json_fwd.hpp>

#include "tarq/vector_types.h"


namespace Tarq {

class PresetBase {
public:
    bool enabled = true;

    PresetBase() = default;
    PresetBase(const PresetBase &) = default;
    PresetBase &operator=(const PresetBase &) = default;
    virtual ~PresetBase() = default;

    // Stores "enabled" (false when absent); true on success.
    virtual bool read(const nlohmann::json &json);
    // Sets the member "enabled"; true on success.
    virtual bool write(nlohmann::json &json) const;
};

// Scene-wide lighting, global illumination, tone mapping and luminance
// adaptation. A key absent on read gives 0 for most fields, not the
// constructed value.
class PresetScene : public PresetBase {
public:
    bool estimateAmbientLight = true;
    float ambientLightIntensity = 0.03f;
    float3A ambientBaseColor = {0.03f, 0.03f, 0.03f};
    float3A ambientNoGIColor = {0.03f, 0.03f, 0.03f};
    float3A eyeLightDiffuseColor = {0.008f, 0.008f, 0.008f};
    float3A eyeLightSpecularColor = {0.004f, 0.004f, 0.004f};
    float giDiffuseStrength = 1.5f;
    float giBackgroundStrength = 0.5f;
    float tonemapExposure = 0.35f;
    float tonemapWhite = 1.05f;
    float tonemapBlack = 0.0f;
    float minLuminance = 0.3f;
    float luminanceRange = 0.0f;
    float lumaUpdateTime = 1.1f;

    bool read(const nlohmann::json &json) override;
    bool write(nlohmann::json &json) const override;
};

}  // namespace Tarq
