/*
 * Matches draw calls against stored presets and resolves each match to an index into a shared list
 * of materials. A call is first reduced to a key of texture hashes, combiner words and mode words.
 * The matcher looks that key up by its hash and, on a miss, tests it against the enabled presets
 * and remembers the result. The JSON functions load and save the key together with a mask saying
 * which parts of it count. A key can also be put into the library's own preset, where it starts
 * out with every part compared.
 */
#include "tarq/preset_draw_call.h"

#include <algorithm>
#include <bit>

#include <imgui.h>
#include <xxhash.h>

#include "json_fields.h"

namespace Tarq {

static_assert(std::endian::native == std::endian::little, "the key is hashed as its little-endian image");

namespace {

constexpr uint32_t kExactMask = 0xFFFFFFFFu;

bool hasAttribute(uint64_t attributes, DrawAttribute attribute) { return (attributes >> attribute) & 1u; }

// Every non-zero slot of tested occurs in other. The search in other stops
// at its first zero slot, so hashes behind a gap are not found.
bool slotsContained(const uint64_t (&tested)[8], const uint64_t (&other)[8]) {
    for (uint64_t hash : tested) {
        if (hash == 0) {
            continue;
        }
        bool found = false;
        for (uint64_t candidate : other) {
            if (candidate == 0) {
                break;
            }
            if (candidate == hash) {
                found = true;
                break;
            }
        }
        if (!found) {
            return false;
        }
    }
    return true;
}

// Zero slots are written as well, so the array has eight elements and each hash returns to its own
// slot on reading.
json keyToJson(const DrawCallKey &key) {
    json out = json::object();
    out["tmemHashes"] = json::array();
    for (uint64_t hash : key.tmemHashes) {
        out["tmemHashes"].push_back(hash);
    }
    out["combineL"] = key.combineL;
    out["combineH"] = key.combineH;
    out["otherModeL"] = key.otherModeL;
    out["otherModeH"] = key.otherModeH;
    out["geometryMode"] = key.geometryMode;
    return out;
}

json maskToJson(const DrawCallMask &mask) {
    json out = json::object();
    out["otherModeL"] = mask.otherModeL;
    out["otherModeH"] = mask.otherModeH;
    out["geometryMode"] = mask.geometryMode;
    out["attribute"] = mask.enabledAttributes;
    return out;
}

}  // namespace

// Found by the JSON library when it reads a key or mask object with value().
void from_json(const json &source, DrawCallKey &key) {
    key = DrawCallKey{};
    if (source.contains("textureHashes")) {
        // The values under textureHashes are not read. Each slot gets all ones instead, so a
        // preset that compares textures matches only keys holding that same value.
        std::fill(std::begin(key.tmemHashes), std::end(key.tmemHashes), ~uint64_t{0});
    } else {
        std::vector<uint64_t> hashes = source.value("tmemHashes", std::vector<uint64_t>{});
        std::copy_n(hashes.begin(), std::min<size_t>(hashes.size(), 8), key.tmemHashes);
    }
    if (source.contains("combine")) {
        uint64_t combine = source.at("combine").get<uint64_t>();
        // The single 64-bit form splits into two words: 0x0000000500000003 gives combineL 3 and
        // combineH 5.
        key.combineL = static_cast<uint32_t>(combine);
        key.combineH = static_cast<uint32_t>(combine >> 32);
    } else {
        key.combineL = source.value("combineL", uint32_t{0});
        key.combineH = source.value("combineH", uint32_t{0});
    }
    key.otherModeL = source.value("otherModeL", uint32_t{0});
    key.otherModeH = source.value("otherModeH", uint32_t{0});
    key.geometryMode = source.value("geometryMode", uint32_t{0});
}

void from_json(const json &source, DrawCallMask &mask) {
    mask.otherModeL = source.value("otherModeL", uint32_t{0});
    mask.otherModeH = source.value("otherModeH", uint32_t{0});
    mask.geometryMode = source.value("geometryMode", uint32_t{0});
    mask.enabledAttributes = source.value("attribute", uint64_t{0});
}

uint64_t drawCallKeyHash(const DrawCallKey &key) { return XXH3_64bits(&key, sizeof(key)); }

DrawCallKey drawCallFilterFromCall(const DrawCallRecord &call, std::span<const DrawCallTextureRecord> workloadTextures) {
    DrawCallKey key;
    const uint32_t count = std::min<uint32_t>(call.textureCount, 8);
    for (uint32_t i = 0; i < count; i++) {
        // A call whose records run past the workload's list keeps the rest 0.
        size_t index = size_t{call.textureIndex} + i;
        if (index >= workloadTextures.size()) {
            break;
        }
        const DrawCallTextureRecord &texture = workloadTextures[index];
        // A texture without a hash, or one sampling a tile copy, contributes nothing, and its slot
        // stays 0 instead of being filled by the next texture.
        if (texture.hash != 0 && !texture.samplesTileCopy) {
            key.tmemHashes[i] = texture.hash;
        }
    }
    key.combineL = call.combineL;
    key.combineH = call.combineH;
    key.otherModeL = call.otherModeL;
    key.otherModeH = call.otherModeH;
    key.geometryMode = call.geometryMode;
    return key;
}

// Parts whose attribute bit is off are not compared, so a mask with no bits enabled matches every
// key.
bool PresetDrawCall::matches(const DrawCallKey &other) const {
    const uint64_t attributes = mask.enabledAttributes;
    // Containment is tested both ways, which ignores order and repeats: {A, B} agrees with {B, A,
    // A}. Two keys without textures agree as well.
    if (hasAttribute(attributes, DrawAttributeTexture) &&
        !(slotsContained(key.tmemHashes, other.tmemHashes) && slotsContained(other.tmemHashes, key.tmemHashes))) {
        return false;
    }
    // Either combiner word agreeing is enough.
    if (hasAttribute(attributes, DrawAttributeCombine) && key.combineL != other.combineL &&
        key.combineH != other.combineH) {
        return false;
    }
    // XOR leaves the bits that differ and the mask keeps those that count: 0x12 against 0x1F under
    // mask 0xF0 gives 0x0D & 0xF0 = 0, which agrees.
    if (hasAttribute(attributes, DrawAttributeOtherMode) &&
        (((other.otherModeL ^ key.otherModeL) & mask.otherModeL) != 0 ||
         ((other.otherModeH ^ key.otherModeH) & mask.otherModeH) != 0)) {
        return false;
    }
    if (hasAttribute(attributes, DrawAttributeGeometryMode) &&
        ((other.geometryMode ^ key.geometryMode) & mask.geometryMode) != 0) {
        return false;
    }
    return true;
}

bool PresetDrawCall::read(const json &source) {
    if (!PresetBase::read(source)) {
        return false;
    }
    // Two layouts are accepted. One with a filter object has its mode words compared in full,
    // whatever masks it may hold; the other stores key and mask side by side, as write() does.
    if (source.is_object() && source.contains("filter")) {
        key = source.value("filter", DrawCallKey{});
        mask.otherModeL = mask.otherModeH = mask.geometryMode = kExactMask;
        // Signed and sign-extended: -1 enables all 64 attribute bits.
        int32_t attributes = source.at("filter").value("enabledAttributes", int32_t{0});
        mask.enabledAttributes = static_cast<uint64_t>(static_cast<int64_t>(attributes));
    } else {
        key = source.value("key", DrawCallKey{});
        mask = source.value("mask", DrawCallMask{});
    }
    materialPresetName = source.value("materialPresetName", std::string());
    return true;
}

bool PresetDrawCall::write(json &target) const {
    if (!PresetBase::write(target)) {
        return false;
    }
    target["key"] = keyToJson(key);
    target["mask"] = maskToJson(mask);
    target["materialPresetName"] = materialPresetName;
    return true;
}

// The returned span views storage in materialsByKeyHash, so use it before a later call can clear
// that cache. A resolved key keeps its list until the cache is emptied; preset changes made in
// between do not show in it.
std::span<const uint32_t> DrawCallPresetMatcher::findPreset(
    const DrawCallKey &key, const std::map<std::string, PresetMaterial> &materialPresets) {
    // Nothing can match: do not remember the key at all, so a long run with
    // ever-changing textures keeps no per-key state.
    if (drawCallPresets.empty()) {
        return {};
    }
    const uint64_t hash = drawCallKeyHash(key);
    if (auto resolved = materialsByKeyHash.find(hash); resolved != materialsByKeyHash.end()) {
        return resolved->second;
    }
    if (materialsByKeyHash.size() >= maxResolvedKeyHashes) {
        // Start over; materials keep their indices and their copies.
        materialsByKeyHash.clear();
    }
    // The entry is created before the search, so a key that no preset matches is remembered with
    // an empty list and not searched for again.
    std::vector<uint32_t> &indices = materialsByKeyHash[hash];
    for (const auto &[name, preset] : drawCallPresets) {
        if (!preset.enabled || !preset.matches(key)) {
            continue;
        }
        // A material preset applies whatever its own enabled flag says.
        auto material = materialPresets.find(preset.materialPresetName);
        if (material == materialPresets.end()) {
            continue;
        }
        // The index offered is the position push_back fills next: with three materials held, a new
        // name gets 3 and its copy lands in materials[3]. A known name keeps its index, so two
        // matching presets naming one material list it twice.
        auto [entry, added] =
            materialIndexByName.try_emplace(preset.materialPresetName, static_cast<uint32_t>(materials.size()));
        if (added) {
            materials.push_back(material->second);
        }
        indices.push_back(entry->second);
    }
    return indices;
}

// Only the key and mask are replaced; the preset's materialPresetName and enabled flag stay as
// they were.
void DrawCallPresetLibrary::selectDrawCall(const DrawCallKey &key) {
    preset.key = key;
    preset.mask.otherModeL = preset.mask.otherModeH = preset.mask.geometryMode = kExactMask;
    preset.mask.enabledAttributes = ~uint64_t{0};
    drawCallSelected = true;
    // Both requests do nothing while no window of that title exists; without
    // a UI context there is no window at all.
    if (ImGui::GetCurrentContext() != nullptr) {
        ImGui::SetWindowCollapsed(windowTitle, false);
        ImGui::SetWindowFocus(windowTitle);
    }
}

}  // namespace Tarq
