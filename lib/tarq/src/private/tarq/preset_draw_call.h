#pragma once
// Draw-call presets select draw calls by what they draw with and name the
// material preset to apply to them; the matcher answers, per draw call, which
// material presets apply, and caches the answer per key hash.
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "tarq/draw_call_record.h"
#include "tarq/preset_material.h"
#include "tarq/presets.h"

namespace Tarq {

// The identity of a draw call for matching, compared and hashed as its
// 88-byte little-endian image.
struct DrawCallKey {
    uint64_t tmemHashes[8] = {};  // per texture position; 0 = no hash there
    uint32_t combineL = 0;
    uint32_t combineH = 0;
    uint32_t otherModeL = 0;
    uint32_t otherModeH = 0;
    uint32_t geometryMode = 0;
    uint32_t zero = 0;  // part of the hashed image, always 0

    bool operator==(const DrawCallKey &) const = default;
};
static_assert(sizeof(DrawCallKey) == 88, "the hashed image is 88 bytes");

// The display-list state's draw attributes: which kind of draw state a
// setter changed. Also the bits of DrawCallMask::enabledAttributes.
enum DrawAttribute : uint32_t {
    DrawAttributeScissor = 5,
    DrawAttributeCombine = 7,
    DrawAttributeTexture = 8,
    DrawAttributeOtherMode = 9,
    DrawAttributeGeometryMode = 11,
    DrawAttributePrimColor = 12,
    DrawAttributeEnvColor = 13,
    DrawAttributeFogColor = 14,
    DrawAttributeFillColor = 15,
    DrawAttributeBlendColor = 16,
    DrawAttributeLights = 18,
    DrawAttributeFramebufferPair = 21,
    DrawAttributePrimDepth = 22,
    DrawAttributeConvert = 23,
    DrawAttributeKey = 24,
    DrawAttributeObjRenderMode = 25,
    DrawAttributeVertexTest = 26,
    DrawAttributeExtendedFlags = 27,
};

struct DrawCallMask {
    uint32_t otherModeL = 0;  // bits that must agree
    uint32_t otherModeH = 0;
    uint32_t geometryMode = 0;
    uint64_t enabledAttributes = 0;  // which comparisons take part
};

// XXH3-64, seed 0, of the key's image.
uint64_t drawCallKeyHash(const DrawCallKey &key);

// The key of a finished draw call; workloadTextures are the workload's
// texture records that the call's textureIndex points into.
DrawCallKey drawCallFilterFromCall(const DrawCallRecord &call, std::span<const DrawCallTextureRecord> workloadTextures);

class PresetDrawCall : public PresetBase {
public:
    DrawCallKey key;
    DrawCallMask mask;
    std::string materialPresetName;

    bool matches(const DrawCallKey &other) const;

    // Accepts the filter form ("filter", exact masks) and the key form that
    // write produces ("key" and "mask").
    bool read(const nlohmann::json &json) override;
    bool write(nlohmann::json &json) const override;
};

class DrawCallPresetMatcher {
public:
    // Distinct key hashes remembered before the cache starts over; textures
    // that keep changing must not grow it without end.
    static constexpr size_t maxResolvedKeyHashes = 1u << 16;

    std::map<std::string, PresetDrawCall> drawCallPresets;
    // Copies of the material presets some key has matched, in order of first
    // use; an index into it is a material index.
    std::vector<PresetMaterial> materials;
    std::unordered_map<std::string, uint32_t> materialIndexByName;
    // Per resolved key hash, the material indices that apply, one per
    // matching draw-call preset in name order. A hash present here has been
    // matched, even when its list is empty.
    std::unordered_map<uint64_t, std::vector<uint32_t>> materialsByKeyHash;

    // Material indices into materials for this key. The span stays valid
    // until the next call.
    std::span<const uint32_t> findPreset(const DrawCallKey &key,
                                         const std::map<std::string, PresetMaterial> &materialPresets);
};

// Editor state into which the inspector loads a draw call as a new preset.
class DrawCallPresetLibrary {
public:
    static constexpr const char *windowTitle = "Draw call library";
    static constexpr const char *newPresetNameText = "New preset name";
    static constexpr const char *deletePresetText = "Delete preset";

    char nameBuffer[257] = {};
    PresetDrawCall preset;
    bool drawCallSelected = false;

    // Takes the key with exact masks and every attribute enabled, then
    // expands and focuses the library's window when it exists.
    void selectDrawCall(const DrawCallKey &key);
};

}  // namespace Tarq
