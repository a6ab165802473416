/*
 * Loads, saves and applies material presets and light presets. Tables of fields, each row naming a
 * JSON key, a member and a default, are walked by a visitor, so reading and writing share one
 * list. A material's enabledAttributes bits choose which of its values replace those of a target
 * description. A light attached to a material goes through a separate adjustment that tints,
 * scales, moves and attenuates a copy of it by the material's light settings. Lights are kept by
 * name, and one with an empty name is not loaded.
 */
#include "tarq/preset_material.h"

#include "json_fields.h"

namespace Tarq {

namespace {

// Key, field, value when the key is absent, bit of enabledAttributes.
template <typename Visit>
void materialFields(Visit &&visit) {
    using M = MaterialDescription;
    // The bit numbers end up in saved presets through enabledAttributes. They do not follow the
    // order of the rows, and renumbering one would make an existing preset switch on a different
    // member.
    visit("rspLightDiffuseMix", &M::rspLightDiffuseMix, 0.0f, 17);
    visit("ignoreNormalFactor", &M::ignoreNormalFactor, 0.0f, 0);
    visit("uvDetailScale", &M::uvDetailScale, 0.0f, 1);
    visit("reflectionFactor", &M::reflectionFactor, 0.0f, 2);
    visit("reflectionFresnelFactor", &M::reflectionFresnelFactor, 0.0f, 3);
    visit("roughnessFactor", &M::roughnessFactor, 0.0f, 4);
    visit("refractionFactor", &M::refractionFactor, 0.0f, 5);
    visit("shadowCatcherFactor", &M::shadowCatcherFactor, 0.0f, 6);
    visit("specularColor", &M::specularColor, float3{1.0f, 1.0f, 1.0f}, 7);
    visit("specularExponent", &M::specularExponent, 1.0f, 8);
    visit("solidAlphaMultiplier", &M::solidAlphaMultiplier, 1.0f, 9);
    visit("shadowAlphaMultiplier", &M::shadowAlphaMultiplier, 1.0f, 10);
    visit("depthOrderBias", &M::depthOrderBias, 0.0f, 11);
    visit("depthDecalBias", &M::depthDecalBias, 0.0f, 18);
    visit("shadowRayBias", &M::shadowRayBias, 0.0f, 13);
    visit("selfLight", &M::selfLight, float3{}, 14);
    visit("lightGroupMaskBits", &M::lightGroupMaskBits, 0u, 15);
    visit("diffuseColorMix", &M::diffuseColorMix, float4{}, 16);
}

template <typename Visit>
void materialPresetFields(Visit &&visit) {
    using P = PresetMaterial;
    // These members have no attribute bit, so applyMaterialDescription does not touch them. They
    // are stored beside description in the preset object, not inside it.
    visit("lightPresetName", &P::lightPresetName, std::string());
    visit("lightPrimColorTint", &P::lightPrimColorTint, 0.0f);
    visit("lightPrimAlphaAttenuation", &P::lightPrimAlphaAttenuation, 0.0f);
    visit("lightEnvColorTint", &P::lightEnvColorTint, 0.0f);
    visit("lightEnvAlphaAttenuation", &P::lightEnvAlphaAttenuation, 0.0f);
    visit("lightScale", &P::lightScale, 1.0f);
    visit("interpolationEnabled", &P::interpolationEnabled, true);
}

template <typename Visit>
void lightFields(Visit &&visit) {
    using L = LightDescription;
    const LightDescription defaults;
    visit("position", &L::position, defaults.position);
    visit("direction", &L::direction, defaults.direction);
    visit("diffuseColor", &L::diffuseColor, defaults.diffuseColor);
    visit("attenuationRadius", &L::attenuationRadius, defaults.attenuationRadius);
    visit("pointRadius", &L::pointRadius, defaults.pointRadius);
    visit("spotFalloffCosine", &L::spotFalloffCosine, defaults.spotFalloffCosine);
    visit("spotMaxCosine", &L::spotMaxCosine, defaults.spotMaxCosine);
    visit("specularColor", &L::specularColor, defaults.specularColor);
    visit("shadowOffset", &L::shadowOffset, defaults.shadowOffset);
    visit("attenuationExponent", &L::attenuationExponent, defaults.attenuationExponent);
    visit("flickerIntensity", &L::flickerIntensity, defaults.flickerIntensity);
    visit("groupBits", &L::groupBits, defaults.groupBits);
}

// A member a lights entry cannot do without. An entry that is not an object
// gets the library's operator[] type error; an absent member is refused with
// the library's key-not-found error rather than read from nowhere.
const json &requiredMember(const json &entry, const char *key) {
    if (!entry.is_object()) {
        return entry[key];
    }
    return entry.at(key);
}

void multiply(float3 &v, const float3 &by) {
    v.x *= by.x;
    v.y *= by.y;
    v.z *= by.z;
}

}  // namespace

// Members whose bit is clear keep the target's value, so presets can be layered with the later one
// winning. An enabledAttributes of 0x11 copies ignoreNormalFactor (bit 0) and roughnessFactor (bit
// 4); the target's own enabledAttributes is unchanged.
void applyMaterialDescription(MaterialDescription &target, const MaterialDescription &preset) {
    materialFields([&](const char *, auto member, const auto &, int bit) {
        if (preset.enabledAttributes & (1u << bit)) {
            target.*member = preset.*member;
        }
    });
}

bool PresetMaterial::read(const json &source) {
    if (!PresetBase::read(source)) {
        return false;
    }
    // The base has already overwritten enabled when this refuses the source; the other members are
    // still as they were.
    if (!source.is_object() || !source.contains("description")) {
        return false;
    }
    const json &desc = source.at("description");
    description = MaterialDescription{};
    materialFields(FieldReader<MaterialDescription>{desc, description});
    // Read as signed so that a stored -1 turns on all 32 bits. write() stores the unsigned form,
    // which converts back to the same bits.
    description.enabledAttributes = static_cast<uint32_t>(desc.value("enabledAttributes", int32_t{0}));
    materialPresetFields(FieldReader<PresetMaterial>{source, *this});
    return true;
}

bool PresetMaterial::write(json &target) const {
    if (!PresetBase::write(target)) {
        return false;
    }
    json desc = json::object();
    materialFields(FieldWriter<MaterialDescription>{desc, description});
    desc["enabledAttributes"] = description.enabledAttributes;
    target["description"] = std::move(desc);
    materialPresetFields(FieldWriter<PresetMaterial>{target, *this});
    return true;
}

LightDescription adjustAttachedLight(const LightDescription &light, const PresetMaterial &material,
                                     const float4 &primColor, const float4 &envColor, const float4x4 &transform) {
    LightDescription r = light;
    auto tint = [&r](float t, const float4 &color) {
        if (t > 0.0f) {
            // Blends from white towards the colour by t: with t 0.5 and a channel of 0.2 the
            // factor is 0.5 + 0.1 = 0.6. Since it multiplies what is there, the tints from two
            // calls compound.
            float3 factor{(1.0f - t) + t * color.x, (1.0f - t) + t * color.y, (1.0f - t) + t * color.z};
            multiply(r.diffuseColor, factor);
            multiply(r.specularColor, factor);
        }
    };
    auto attenuate = [&r](float a, float alpha) {
        if (a > 0.0f) {
            r.attenuationRadius *= (1.0f - a) + a * alpha;
        }
    };

    tint(material.lightPrimColorTint, primColor);
    const float scale = material.lightScale;
    // The offset is scaled first and then moved by elements 12 to 14 of the transform: x 10, scale
    // 2 and m[12] 5 give 25. No other element of the transform is used, and direction is passed on
    // unchanged.
    r.position = {r.position.x * scale + transform.m[12], r.position.y * scale + transform.m[13],
                  r.position.z * scale + transform.m[14]};
    r.attenuationRadius *= scale;
    attenuate(material.lightPrimAlphaAttenuation, primColor.w);
    tint(material.lightEnvColorTint, envColor);
    attenuate(material.lightEnvAlphaAttenuation, envColor.w);
    return r;
}

bool PresetLights::read(const json &source) {
    if (!PresetBase::read(source)) {
        return false;
    }
    if (!source.is_object() || !source.contains("lights")) {
        return false;
    }
    // The library's iteration: an array's elements, an object's values in key
    // order, nothing for null, any other value as the only element.
    for (const json &element : source.at("lights")) {
        std::string name = requiredMember(element, "name").get<std::string>();
        // An entry with an empty name is passed over before its description and enabled members
        // are looked up, so it may lack them.
        if (name.empty()) {
            continue;
        }
        LightPresetEntry entry;
        lightFields(FieldReader<LightDescription>{requiredMember(element, "description"), entry.description});
        entry.enabled = requiredMember(element, "enabled").get<bool>();
        // Entries merge into what lights already holds, and a repeated name replaces the earlier
        // one. An exception part way through leaves the entries stored so far.
        lights[name] = entry;
    }
    return true;
}

bool PresetLights::write(json &target) const {
    if (!PresetBase::write(target)) {
        return false;
    }
    // Even with no entries "lights" becomes an array, so an empty preset reads
    // back instead of being refused for lacking the member.
    json &list = target["lights"];
    if (list.is_null()) {
        list = json::array();
    }
    // An array already present in the target is extended, not replaced.
    for (const auto &[name, entry] : lights) {
        json desc = json::object();
        lightFields(FieldWriter<LightDescription>{desc, entry.description});
        json item = json::object();
        item["name"] = name;
        item["description"] = std::move(desc);
        item["enabled"] = entry.enabled;
        list.push_back(std::move(item));
    }
    return true;
}

}  // namespace Tarq
