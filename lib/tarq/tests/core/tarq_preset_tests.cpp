/*
 * Pins how scene, material and light presets, plus two RDP descriptors, convert to and from
 * nlohmann JSON, down to the exact error texts. The scene and material tests start from a
 * constructed object, read or write it, and then look at which fields changed, because a failed
 * read leaves its earlier results in place. Defaults for missing keys are checked apart from
 * constructed values, since the two differ for some fields. Two further tests cover what presets
 * do afterwards: overriding a draw call's material by bit mask and adjusting a light attached to a
 * transform.
 */
#include "tarq/matrix.h"
#include "tarq/preset_material.h"
#include "tarq/presets.h"
#include "tarq/rdp_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <set>

#include "aesk_testing/tarq/preset_test_support.h"

using namespace Tarq;
using tarq_test::expectJsonError;
using tarq_test::expectRoundTrip;
using json = nlohmann::json;

namespace {

// Compares exactly, without a tolerance, and leaves w unchecked; a test that cares about the
// fourth component has to check it separately.
void expectFloat3(const float3A &v, float x, float y, float z) {
    EXPECT_EQ(v.x, x);
    EXPECT_EQ(v.y, y);
    EXPECT_EQ(v.z, z);
}

// The fourth component is padding for the float3A overload, which does not look at it.
void expectFloat3(const float3 &v, float x, float y, float z) { expectFloat3(float3A{v.x, v.y, v.z, 0}, x, y, z); }

}  // namespace

// A constructed scene has enabled true, ambientBaseColor 0.03 and tonemapWhite 1.05, yet reading
// an empty object turns these into false, 0 and 0. A missing key therefore overwrites the field
// instead of leaving it alone.
TEST(TarqPresetScene, EmptyObjectGivesTheMissingDefaultsNotTheConstructedOnes) {
    PresetScene scene;
    ASSERT_TRUE(scene.read(json::object()));
    EXPECT_FALSE(scene.enabled);
    EXPECT_TRUE(scene.estimateAmbientLight);
    EXPECT_EQ(scene.ambientLightIntensity, 0.03f);
    expectFloat3(scene.ambientBaseColor, 0, 0, 0);
    expectFloat3(scene.eyeLightSpecularColor, 0, 0, 0);
    EXPECT_EQ(scene.giDiffuseStrength, 0.0f);
    EXPECT_EQ(scene.tonemapWhite, 0.0f);
    EXPECT_EQ(scene.lumaUpdateTime, 0.0f);
}

// Each case starts from a new scene, so what is left after the exception shows how far the read
// got. Errors come from three kinds of access: value() on something that is not an object, at() on
// a vector, and the final type conversion.
TEST(TarqPresetScene, ConversionErrorsAreTheLibrarysAndStopPartWay) {
    struct Case {
        const char *text;
        const char *what;
    } cases[] = {
        {"[]", "[json.exception.type_error.306] cannot use value() with array"},
        {"null", "[json.exception.type_error.306] cannot use value() with null"},
        {R"({"ambientLightIntensity": 5, "ambientBaseColor": [1, 2], "tonemapWhite": 9})",
         "[json.exception.out_of_range.401] array index 2 is out of range"},
        {R"({"ambientLightIntensity": 5, "ambientBaseColor": 3})",
         "[json.exception.type_error.304] cannot use at() with number"},
        {R"({"ambientLightIntensity": 5, "ambientBaseColor": [1, "x", 3]})",
         "[json.exception.type_error.302] type must be number, but is string"},
        {R"({"estimateAmbientLight": 1})", "[json.exception.type_error.302] type must be boolean, but is number"},
        {R"({"enabled": "yes"})", "[json.exception.type_error.302] type must be boolean, but is string"},
        {R"({"ambientLightIntensity": 5, "ambientBaseColor": null})",
         "[json.exception.type_error.304] cannot use at() with null"},
    };
    for (const Case &c : cases) {
        PresetScene scene;
        expectJsonError([&] { scene.read(json::parse(c.text)); }, c.what);
        // The text is parsed again because the document inside the lambda is a temporary, and the
        // checks below depend on which keys the case has.
        json source = json::parse(c.text);
        if (source.is_object() && source.contains("ambientLightIntensity")) {
            // Fields before the failing key are new; it and those after keep their values.
            EXPECT_EQ(scene.ambientLightIntensity, 5.0f);
            // For [1, "x", 3] the first component converts before the second one throws, yet the
            // colour still holds 0.03 throughout. A vector is stored whole or not at all.
            expectFloat3(scene.ambientBaseColor, 0.03f, 0.03f, 0.03f);
            EXPECT_EQ(scene.tonemapWhite, 1.05f);
        }
        // With an array or null the very first lookup throws, so enabled keeps its constructed
        // true instead of the false that a missing key would give.
        if (!source.is_object()) {
            EXPECT_TRUE(scene.enabled);
        }
    }
}

// Shows what is let through: a surplus fourth array element is ignored and w stays 0, a boolean
// becomes 1.0 in a float field, an integer is converted, and a negative luminance is not clamped.
// The reverse, a number in a boolean field, is an error.
TEST(TarqPresetScene, AcceptedConversions) {
    PresetScene scene;
    ASSERT_TRUE(scene.read(json::parse(
        R"({"enabled": true, "ambientBaseColor": [1, 2, 3, 4], "tonemapWhite": true, "giDiffuseStrength": 2,
            "minLuminance": -0.5, "estimateAmbientLight": false})")));
    EXPECT_TRUE(scene.enabled);
    expectFloat3(scene.ambientBaseColor, 1, 2, 3);
    EXPECT_EQ(scene.ambientBaseColor.w, 0.0f);
    EXPECT_EQ(scene.tonemapWhite, 1.0f);
    EXPECT_EQ(scene.giDiffuseStrength, 2.0f);
    EXPECT_EQ(scene.minLuminance, -0.5f);
    EXPECT_FALSE(scene.estimateAmbientLight);
}

TEST(TarqPresetScene, WriteGivesWidenedFloatsAndAssignsByKey) {
    PresetScene scene;
    // The target starts with a foreign key and a tonemapWhite of the wrong type. The first must
    // survive and the second must be replaced by a number.
    json out = {{"other", 7}, {"tonemapWhite", "old"}};
    ASSERT_TRUE(scene.write(out));
    EXPECT_EQ(out["other"], 7);
    EXPECT_TRUE(out["enabled"].is_boolean());
    EXPECT_TRUE(out["ambientLightIntensity"].is_number_float());
    // JSON floats are doubles, so 0.03f appears as its exact widened value and not as 0.03.
    // Narrowing it again gives the same float, which is what exact round trips rely on.
    EXPECT_EQ(out["ambientLightIntensity"].get<double>(), 0.029999999329447746);
    EXPECT_TRUE(out["tonemapBlack"].is_number_float());
    EXPECT_EQ(out["tonemapBlack"].get<double>(), 0.0);
    EXPECT_EQ(out["luminanceRange"].get<double>(), 0.0);
    EXPECT_EQ(out["tonemapWhite"].get<double>(), static_cast<double>(1.05f));
    // Colours are written as three elements; the w of a float3A does not reach the JSON.
    EXPECT_EQ(out["eyeLightDiffuseColor"], json::array({double(0.008f), double(0.008f), double(0.008f)}));
    // Fifteen preset keys plus the foreign one. A field added to the scene's JSON changes this
    // number.
    EXPECT_EQ(out.size(), 16u);

    // The library turns a null value into an object on the first string-keyed access, so null is a
    // valid target, while arrays, numbers and strings throw.
    json fromNull;
    ASSERT_TRUE(scene.write(fromNull));
    EXPECT_TRUE(fromNull.is_object());
    for (json target : {json::array(), json(3), json("text")}) {
        expectJsonError([&] { scene.write(target); },
                        std::string("[json.exception.type_error.305] cannot use operator[] with a string argument "
                                    "with ") +
                            target.type_name());
    }
}

TEST(TarqPresetScene, RoundTripsExactly) {
    PresetScene scene;
    scene.enabled = false;
    scene.estimateAmbientLight = false;
    // One third has no finite binary form, and the colour below mixes a tiny negative with a huge
    // value, so any loss of precision on the way through JSON would show.
    scene.ambientLightIntensity = 1.0f / 3.0f;
    scene.ambientNoGIColor = {0.1f, -7.25e-9f, 3e30f, 0.0f};
    scene.lumaUpdateTime = 0.7f;
    expectRoundTrip(scene);
    // A constructed scene is worth its own check: if write left out a key such as tonemapWhite,
    // read would bring back 0 instead of 1.05.
    expectRoundTrip(PresetScene());
}

TEST(TarqPresetMaterial, EmptyDescriptionReadsTheMissingDefaults) {
    PresetMaterial material;
    // Both fields are first moved away from their missing-key defaults, 1 and true, so the checks
    // at the end prove that read assigned them.
    material.lightScale = 9.0f;
    material.interpolationEnabled = false;
    ASSERT_TRUE(material.read(json::parse(R"({"description": {}})")));
    const MaterialDescription &d = material.description;
    expectFloat3(d.specularColor, 1, 1, 1);
    EXPECT_EQ(d.specularExponent, 1.0f);
    EXPECT_EQ(d.solidAlphaMultiplier, 1.0f);
    EXPECT_EQ(d.shadowAlphaMultiplier, 1.0f);
    EXPECT_EQ(d.depthDecalBias, 0.0f);
    expectFloat3(d.selfLight, 0, 0, 0);
    EXPECT_EQ(d.diffuseColorMix.w, 0.0f);
    EXPECT_EQ(d.enabledAttributes, 0u);
    EXPECT_EQ(material.lightPresetName, "");
    EXPECT_EQ(material.lightScale, 1.0f);
    EXPECT_TRUE(material.interpolationEnabled);
}

// A missing description makes read return false instead of throwing. By then enabled has been
// assigned, but lightScale still holds 9 although the document offers 2, so a caller that gets
// false is left with a partly updated material.
TEST(TarqPresetMaterial, WithoutDescriptionIsRefusedAfterEnabled) {
    PresetMaterial material;
    material.lightScale = 9.0f;
    EXPECT_FALSE(material.read(json::parse(R"({"lightScale": 2})")));
    EXPECT_FALSE(material.enabled);
    EXPECT_EQ(material.lightScale, 9.0f);
}

// The mask goes through plain numeric conversion: -1 wraps to all 32 bits set, and 262144.9 loses
// its fraction to become 0x40000, which is bit 18.
TEST(TarqPresetMaterial, EnabledAttributesAndVectorErrors) {
    struct Case {
        const char *description;
        uint32_t attributes;
    } cases[] = {{R"({"enabledAttributes": 4294967295})", 0xFFFFFFFFu},
                 {R"({"enabledAttributes": -1})", 0xFFFFFFFFu},
                 {R"({"enabledAttributes": 262144.9})", 0x40000u}};
    for (const Case &c : cases) {
        PresetMaterial material;
        ASSERT_TRUE(material.read({{"description", json::parse(c.description)}}));
        EXPECT_EQ(material.description.enabledAttributes, c.attributes);
    }
    PresetMaterial material;
    // Unlike the three-component colours, diffuseColorMix needs a fourth element, so index 3 is
    // the one that fails.
    expectJsonError([&] { material.read(json::parse(R"({"description": {"diffuseColorMix": [1, 2, 3]}})")); },
                    "[json.exception.out_of_range.401] array index 3 is out of range");
    // A description that is present but of the wrong type throws, whereas an absent one only makes
    // read return false.
    expectJsonError([&] { material.read(json::parse(R"({"description": [], "lightScale": 2})")); },
                    "[json.exception.type_error.306] cannot use value() with array");
}

TEST(TarqPresetMaterial, RoundTripsExactly) {
    PresetMaterial material;
    material.description.rspLightDiffuseMix = 0.25f;
    material.description.specularColor = {0.1f, 0.2f, 0.3f};
    // Both masks have the top bit set, so they would turn negative if they passed through a signed
    // 32-bit integer. The unsigned checks below guard the same thing in the written JSON.
    material.description.lightGroupMaskBits = 0xF0F0F0F0u;
    material.description.diffuseColorMix = {1, 2, 3, 4.5f};
    material.description.enabledAttributes = 0xFFFFFFFFu;
    material.lightPresetName = "torches";
    material.lightEnvAlphaAttenuation = 0.75f;
    material.interpolationEnabled = false;
    expectRoundTrip(material);

    json out;
    material.write(out);
    EXPECT_TRUE(out["description"]["enabledAttributes"].is_number_unsigned());
    EXPECT_TRUE(out["description"]["lightGroupMaskBits"].is_number_unsigned());
    // Eighteen material fields and the enabledAttributes mask itself.
    EXPECT_EQ(out["description"].size(), 19u);
}

TEST(TarqPresetMaterial, EachBitReplacesOnlyItsOwnField) {
    // Every field of the preset differs from the draw call's; which JSON keys
    // differ after applying one bit tells which fields it replaced.
    PresetMaterial preset;
    ASSERT_TRUE(preset.read(json::parse(R"({"description": {
        "rspLightDiffuseMix": 2, "ignoreNormalFactor": 2, "uvDetailScale": 2, "reflectionFactor": 2,
        "reflectionFresnelFactor": 2, "roughnessFactor": 2, "refractionFactor": 2, "shadowCatcherFactor": 2,
        "specularColor": [2, 2, 2], "specularExponent": 2, "solidAlphaMultiplier": 2, "shadowAlphaMultiplier": 2,
        "depthOrderBias": 2, "depthDecalBias": 2, "shadowRayBias": 2, "selfLight": [2, 2, 2],
        "lightGroupMaskBits": 2, "diffuseColorMix": [2, 2, 2, 2]}})")));
    // Bit order does not follow the order of the JSON keys: rspLightDiffuseMix and depthDecalBias
    // sit at the end, on bits 17 and 18. Bit 12 has no field.
    const std::map<int, std::string> fieldOfBit = {
        {0, "ignoreNormalFactor"},   {1, "uvDetailScale"},         {2, "reflectionFactor"},
        {3, "reflectionFresnelFactor"}, {4, "roughnessFactor"},    {5, "refractionFactor"},
        {6, "shadowCatcherFactor"},  {7, "specularColor"},         {8, "specularExponent"},
        {9, "solidAlphaMultiplier"}, {10, "shadowAlphaMultiplier"}, {11, "depthOrderBias"},
        {13, "shadowRayBias"},       {14, "selfLight"},            {15, "lightGroupMaskBits"},
        {16, "diffuseColorMix"},     {17, "rspLightDiffuseMix"},   {18, "depthDecalBias"},
    };
    for (int bit = 0; bit < 32; bit++) {
        PresetMaterial call;
        // This mask has several bits set, so it can't equal the preset's single bit. Were the
        // preset's mask copied into the call, enabledAttributes would turn up among the changed
        // keys and fail the comparison.
        call.description.enabledAttributes = 0x12345u;
        preset.description.enabledAttributes = 1u << bit;
        json before;
        call.write(before);
        applyMaterialDescription(call.description, preset.description);
        json after;
        call.write(after);
        std::set<std::string> changed;
        for (auto &[key, value] : after["description"].items()) {
            if (before["description"][key] != value) {
                changed.insert(key);
            }
        }
        auto it = fieldOfBit.find(bit);
        std::set<std::string> expected;
        // Bit 12 and bits 19 to 31 have no entry, so the expected set stays empty and applying
        // them must change nothing.
        if (it != fieldOfBit.end()) {
            expected.insert(it->second);
        }
        EXPECT_EQ(changed, expected) << "bit " << bit;
    }
}

TEST(TarqPresetMaterial, AttachedLightIsScaledMovedAndTinted) {
    LightDescription light;
    light.position = {1, 1, 1};
    float4x4 transform = matrixTranslation({10, 0, 0});

    PresetMaterial scaled;
    scaled.lightScale = 2.0f;
    LightDescription a = adjustAttachedLight(light, scaled, {1, 1, 1, 1}, {1, 1, 1, 1}, transform);
    // Scaling comes before the transform: 1 x 2 + 10 = 12. In the other order x would be 22. The
    // radius grows by the same factor, from 500 to 1000.
    expectFloat3(a.position, 12, 2, 2);
    EXPECT_EQ(a.attenuationRadius, 1000.0f);
    expectFloat3(a.diffuseColor, 1, 1, 1);

    PresetMaterial tinted;
    tinted.lightPrimColorTint = 0.5f;
    tinted.lightPrimAlphaAttenuation = 0.5f;
    tinted.lightEnvColorTint = 1.0f;
    tinted.lightEnvAlphaAttenuation = 1.0f;
    LightDescription b = adjustAttachedLight(light, tinted, {1, 0, 0, 0.5f}, {1, 1, 0.5f, 0.25f}, matrixIdentity);
    // Each tint blends from white towards its colour. The first colour at 0.5 gives (1, 0.5, 0.5),
    // the second at 1.0 gives (1, 1, 0.5), and their product is (1, 0.5, 0.25). The specular
    // colour starts at 0.5 and is multiplied by the same product.
    expectFloat3(b.diffuseColor, 1, 0.5f, 0.25f);
    expectFloat3(b.specularColor, 0.5f, 0.25f, 0.125f);
    // Alpha attenuation blends from 1 in the same way: alpha 0.5 at strength 0.5 gives 0.75, and
    // alpha 0.25 at full strength gives 0.25.
    EXPECT_EQ(b.attenuationRadius, 500.0f * 0.75f * 0.25f);
    expectFloat3(b.position, 1, 1, 1);
    EXPECT_EQ(b.groupBits, light.groupBits);
}

TEST(TarqPresetLights, EntriesByNameWithDefaultsSkipsAndReplacement) {
    PresetLights lights;
    // Reading adds to the map without clearing it, so this entry is still there afterwards and
    // makes up the third of the three counted below.
    lights.lights["kept"] = {LightDescription{}, true};
    ASSERT_TRUE(lights.read(json::parse(R"({"enabled": true, "lights": [
        {"name": "", "description": {"pointRadius": 9}, "enabled": true},
        {"name": "b", "description": {"pointRadius": 1}, "enabled": true},
        {"name": "a", "description": {}, "enabled": true},
        {"name": "b", "description": {"pointRadius": 2, "groupBits": 6}, "enabled": false}]})")));
    ASSERT_EQ(lights.lights.size(), 3u);
    EXPECT_EQ(lights.lights.count(""), 0u);
    const LightPresetEntry &a = lights.lights.at("a");
    EXPECT_TRUE(a.enabled);
    expectFloat3(a.description.position, 0, 0, 0);
    expectFloat3(a.description.direction, 0, -10, 0);
    expectFloat3(a.description.diffuseColor, 1, 1, 1);
    expectFloat3(a.description.specularColor, 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(a.description.attenuationRadius, 500.0f);
    EXPECT_EQ(a.description.groupBits, 1u);
    // The later entry named b wins as a whole, taking the place of the earlier one's radius and
    // enabled flag.
    const LightPresetEntry &b = lights.lights.at("b");
    EXPECT_FALSE(b.enabled);
    EXPECT_EQ(b.description.pointRadius, 2.0f);
    EXPECT_EQ(b.description.groupBits, 6u);

    // An object's values count in key order, null counts as no entries.
    PresetLights fromObject;
    // The library keeps object keys sorted, so y is visited before z and the radius of 1 from z is
    // what remains, although z comes first in the text.
    ASSERT_TRUE(fromObject.read(json::parse(R"({"lights": {
        "z": {"name": "x", "description": {"pointRadius": 1}, "enabled": true},
        "y": {"name": "x", "description": {"pointRadius": 2}, "enabled": true}}})")));
    EXPECT_EQ(fromObject.lights.at("x").description.pointRadius, 1.0f);
    EXPECT_TRUE(fromObject.read(json::parse(R"({"lights": null})")));
    // A null list is accepted, but a document without the lights key is refused by a false return.
    EXPECT_FALSE(PresetLights().read(json::object()));
}

TEST(TarqPresetLights, BadEntriesRaiseTheLibrarysErrors) {
    struct Case {
        const char *lights;
        const char *what;
    } cases[] = {
        {R"([{"name": "a", "description": {}, "enabled": 1}])",
         "[json.exception.type_error.302] type must be boolean, but is number"},
        {R"([{"name": 4, "description": {}, "enabled": true}])",
         "[json.exception.type_error.302] type must be string, but is number"},
        {R"(5)", "[json.exception.type_error.305] cannot use operator[] with a string argument with number"},
        {R"([{"description": {}, "enabled": true}])", "[json.exception.out_of_range.403] key 'name' not found"},
        {R"([{"name": "a", "enabled": true}])", "[json.exception.out_of_range.403] key 'description' not found"},
    };
    for (const Case &c : cases) {
        PresetLights lights;
        expectJsonError([&] { lights.read({{"lights", json::parse(c.lights)}}); }, c.what);
    }
    // Entries before the failing element stay stored.
    PresetLights lights;
    expectJsonError(
        [&] {
            lights.read(json::parse(R"({"lights": [{"name": "a", "description": {}, "enabled": true},
                                                   {"name": "b", "description": {}, "enabled": 0}]})"));
        },
        "[json.exception.type_error.302] type must be boolean, but is number");
    // The entry b fails on its enabled value, and the count of one shows that no half-read b is
    // stored.
    EXPECT_EQ(lights.lights.size(), 1u);
}

TEST(TarqPresetLights, WritesEntriesInNameOrderAndAppends) {
    PresetLights lights;
    lights.lights["b"] = {LightDescription{}, true};
    lights.lights["a"] = {LightDescription{}, false};
    lights.lights["a"].description.groupBits = 3;
    // Writing appends to an array that is already there, so writing twice into the same document
    // would list each light twice.
    json out = {{"lights", json::array({"existing"})}};
    ASSERT_TRUE(lights.write(out));
    ASSERT_EQ(out["lights"].size(), 3u);
    EXPECT_EQ(out["lights"][0], "existing");
    EXPECT_EQ(out["lights"][1]["name"], "a");
    EXPECT_EQ(out["lights"][2]["name"], "b");
    EXPECT_TRUE(out["lights"][1]["description"]["groupBits"].is_number_unsigned());
    EXPECT_EQ(out["lights"][1]["description"].size(), 12u);

    // Only the array form can be extended. An object is accepted by read but makes write throw at
    // push_back.
    json object = {{"lights", json::object()}};
    expectJsonError([&] { lights.write(object); },
                    "[json.exception.type_error.308] cannot use push_back() with object");

    expectRoundTrip(lights);
    // A preset with no entries still writes an array, so it reads back.
    expectRoundTrip(PresetLights());
}

TEST(TarqRdpJson, TileAndTextureImageAsUnsignedMembers) {
    RDPTileDescriptor tile;
    tile.fmt = 2;
    tile.siz = 1;
    tile.line = 4;
    tile.tmem = 256;
    tile.lrs = 124;
    // Both fields are filled with all ones, so a signed conversion would show as -1 instead of 255
    // and 65535.
    tile.shiftt = 0xFF;
    tile.lrt = 0xFFFF;
    // The tile starts as null and becomes an object when its first member is written; the
    // neighbouring width must stay untouched.
    json doc = {{"width", 32}, {"tile", nullptr}};
    tileToJson(doc["tile"], tile);
    const json &t = doc["tile"];
    EXPECT_EQ(doc["width"], 32);
    ASSERT_EQ(t.size(), 15u);
    for (auto &[key, value] : t.items()) {
        EXPECT_TRUE(value.is_number_unsigned()) << key;
    }
    EXPECT_EQ(t["fmt"], 2u);
    EXPECT_EQ(t["siz"], 1u);
    EXPECT_EQ(t["line"], 4u);
    EXPECT_EQ(t["tmem"], 256u);
    EXPECT_EQ(t["uls"], 0u);
    EXPECT_EQ(t["lrs"], 124u);
    EXPECT_EQ(t["shiftt"], 255u);
    EXPECT_EQ(t["lrt"], 65535u);

    json texture = {{"keep", true}};
    textureImageToJson(texture, {0x80123456u, 3, 2, 320});
    EXPECT_EQ(texture, json::parse(R"({"keep": true, "address": 2148676694, "fmt": 3, "siz": 2, "width": 320})"));
    // JSON equality compares numbers across signed and unsigned storage, so the comparison above
    // can't tell them apart. The address lies above INT32_MAX, which makes the kind worth
    // checking.
    EXPECT_TRUE(texture["address"].is_number_unsigned());

    json array = json::array();
    expectJsonError([&] { textureImageToJson(array, {}); },
                    "[json.exception.type_error.305] cannot use operator[] with a string argument with array");
}
