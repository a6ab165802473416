// The table of cached textures: adding an upload under its hash, looking a
// hash up for a draw call, giving an entry its replacement, and evicting
// entries by age.
#include "tarq/texture_cache.h"

#include <algorithm>

namespace Tarq {

TextureMap::~TextureMap() = default;

// Takes ownership of the texture, which must not be null since its size is read. The entry starts
// without a replacement, even when the hash had one before.
void TextureMap::add(uint64_t hash, uint64_t creationFrame, std::unique_ptr<Texture> texture) {
    uint32_t index;
    const auto existing = hashMap.find(hash);
    if (existing != hashMap.end()) {
        // Queued twice: the newer upload takes the index over, so no index
        // is left behind whose eviction would drop the hash of another.
        index = existing->second;
        // Draw calls may still use the old texture, so it is parked rather than destroyed.
        deferredDeletions.push_back(std::move(textures[index]));
        if (counted[index] && replacements[index] != nullptr) {
            replacementMap.releaseTexture(replacements[index]);
        }
    } else if (!freeIndices.empty()) {
        index = freeIndices.back();
        freeIndices.pop_back();
    } else {
        // All per-index vectors grow together, so an index valid in one is valid in each of them.
        index = uint32_t(textures.size());
        textures.emplace_back();
        textureSizes.emplace_back();
        replacements.push_back(nullptr);
        replacementSizes.emplace_back();
        halfShifts.push_back(false);
        counted.push_back(false);
        scales.push_back({1.0f, 1.0f});
        hashes.push_back(0);
        versions.push_back(0);
        creationFrames.push_back(0);
        useEntries.push_back(useList.end());
    }
    hashMap[hash] = index;
    textureSizes[index] = {float(texture->width), float(texture->height), 1.0f};
    textures[index] = std::move(texture);
    replacements[index] = nullptr;
    halfShifts[index] = false;
    counted[index] = false;
    scales[index] = {1.0f, 1.0f};
    hashes[index] = hash;
    creationFrames[index] = creationFrame;
    // Eviction does not reset the version, so a reused index still shows a change to whoever
    // remembers the old number.
    versions[index]++;
    globalVersion++;
    if (useEntries[index] != useList.end()) {
        useList.erase(useEntries[index]);
    }
    // New entries go to the tail with the creation frame as their last use, which keeps the list
    // ordered from longest idle to latest used as long as frames rise.
    useEntries[index] = useList.insert(useList.end(), {index, creationFrame});
}

// Fills `use` for a draw call and marks the entry as used in `frame`. On a miss the index is 0 and
// use.size is left untouched.
bool TextureMap::use(uint64_t hash, uint64_t frame, TextureUse &use) {
    use.scale = {1.0f, 1.0f};
    use.hasMipmaps = false;
    use.halfShift = false;
    use.hasReplacement = false;
    const auto found = hashMap.find(hash);
    if (found == hashMap.end()) {
        use.index = 0;
        return false;
    }
    const uint32_t index = found->second;
    use.index = index;
    if (replacementsEnabled.load(std::memory_order_relaxed) && replacements[index] != nullptr) {
        use.hasReplacement = true;
        use.scale = scales[index];
        use.size = replacementSizes[index];
        use.hasMipmaps = replacements[index]->mipmaps >= 2;
        use.halfShift = halfShifts[index];
    } else {
        use.size = textureSizes[index];
    }
    auto &entry = useEntries[index];
    entry->second = frame;
    // Splicing moves the node without copying it, so the iterator kept in useEntries stays valid.
    useList.splice(useList.end(), useList, entry);
    return true;
}

void TextureMap::replace(uint64_t hash, Texture *replacement, bool halfShift, bool isCounted) {
    const auto found = hashMap.find(hash);
    // The entry may have been evicted before its replacement arrived; nothing is retained then.
    if (found == hashMap.end()) {
        return;
    }
    const uint32_t index = found->second;
    // The same pointer again changes just the half shift: no second retain, no new version.
    if (replacements[index] == replacement) {
        halfShifts[index] = halfShift;
        return;
    }
    if (counted[index] && replacements[index] != nullptr) {
        replacementMap.releaseTexture(replacements[index]);
    }
    replacements[index] = replacement;
    halfShifts[index] = halfShift;
    counted[index] = isCounted;
    const Texture *own = textures[index].get();
    if (replacement != nullptr && own != nullptr) {
        // A 32 x 32 texture replaced by a 128 x 64 image gets the scales 4 and 2.
        scales[index] = {own->width != 0 ? float(replacement->width) / float(own->width) : 1.0f,
                         own->height != 0 ? float(replacement->height) / float(own->height) : 1.0f};
        replacementSizes[index] = {float(replacement->width), float(replacement->height), float(replacement->mipmaps)};
    } else {
        scales[index] = {1.0f, 1.0f};
        replacementSizes[index] = {};
    }
    versions[index]++;
    globalVersion++;
    if (isCounted && replacement != nullptr) {
        replacementMap.retainTexture(replacement);
    }
}

// Walks from the longest idle entry and drops those idle for as long as they had been in use,
// within 8 to 128 frames. Textures move to deferredDeletions and their indices become free for
// add.
bool TextureMap::evict(uint64_t frame, std::vector<uint64_t> &evictedHashes) {
    evictedHashes.clear();
    auto entry = useList.begin();
    while (entry != useList.end()) {
        // Copied, not referenced: index is still needed after the node is erased below.
        const auto [index, lastUse] = *entry;
        const uint64_t age = lastUse - creationFrames[index];
        // Created in frame 100 and last used in 150, an entry goes at frame 200. One used for 3
        // frames waits 8, one used for 1000 waits 128.
        const uint64_t threshold = age <= 8 ? 8 : std::min<uint64_t>(age, 128);
        // A last use after `frame` (a caller going back in time) is not idle.
        if (frame >= lastUse && frame - lastUse >= threshold) {
            deferredDeletions.push_back(std::move(textures[index]));
            scales[index] = {1.0f, 1.0f};
            hashMap.erase(hashes[index]);
            evictedHashes.push_back(hashes[index]);
            hashes[index] = 0;
            creationFrames[index] = 0;
            freeIndices.push_back(index);
            entry = useList.erase(entry);
            useEntries[index] = useList.end();
            // The retain taken in replace is given back before the pointer is cleared, otherwise
            // the replacement would stay counted as in use.
            if (counted[index] && replacements[index] != nullptr) {
                replacementMap.releaseTexture(replacements[index]);
            }
            replacements[index] = nullptr;
            halfShifts[index] = false;
            counted[index] = false;
            continue;
        }
        if (lastUse == frame) {
            // Everything behind it was used in this frame too.
            break;
        }
        ++entry;
    }
    return !evictedHashes.empty();
}

// Null for an index past the end and also for an evicted slot, whose pointer was moved out.
Texture *TextureMap::get(uint32_t index) const { return index < textures.size() ? textures[index].get() : nullptr; }

} // namespace Tarq
