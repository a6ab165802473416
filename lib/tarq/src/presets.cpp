/*
 * Moves scene settings to and from JSON through one table of fields, after the base methods have
 * handled the enabled flag, which lies in the same object as the fields.
 */
#include "tarq/presets.h"

#include "json_fields.h"

namespace Tarq {

namespace {

template <typename Visit>
void sceneFields(Visit &&visit) {
    using S = PresetScene;
    // The last value in a row is what an absent key loads as: without its key,
    // ambientLightIntensity becomes 0.03.
    visit("estimateAmbientLight", &S::estimateAmbientLight, true);
    visit("ambientLightIntensity", &S::ambientLightIntensity, 0.03f);
    visit("ambientBaseColor", &S::ambientBaseColor, float3A{});
    visit("ambientNoGIColor", &S::ambientNoGIColor, float3A{});
    visit("eyeLightDiffuseColor", &S::eyeLightDiffuseColor, float3A{});
    visit("eyeLightSpecularColor", &S::eyeLightSpecularColor, float3A{});
    visit("giDiffuseStrength", &S::giDiffuseStrength, 0.0f);
    visit("giBackgroundStrength", &S::giBackgroundStrength, 0.0f);
    visit("tonemapExposure", &S::tonemapExposure, 0.0f);
    visit("tonemapWhite", &S::tonemapWhite, 0.0f);
    visit("tonemapBlack", &S::tonemapBlack, 0.0f);
    visit("minLuminance", &S::minLuminance, 0.0f);
    visit("luminanceRange", &S::luminanceRange, 0.0f);
    visit("lumaUpdateTime", &S::lumaUpdateTime, 0.0f);
}

}  // namespace

bool PresetBase::read(const json &source) {
    // A preset without the key loads as disabled. A source that is not an object makes value()
    // throw, so that case does not come back as false.
    enabled = source.value("enabled", false);
    return true;
}

bool PresetBase::write(json &target) const {
    target["enabled"] = enabled;
    return true;
}

bool PresetScene::read(const json &source) {
    if (!PresetBase::read(source)) {
        return false;
    }
    sceneFields(FieldReader<PresetScene>{source, *this});
    return true;
}

bool PresetScene::write(json &target) const {
    if (!PresetBase::write(target)) {
        return false;
    }
    sceneFields(FieldWriter<PresetScene>{target, *this});
    return true;
}

}  // namespace Tarq
