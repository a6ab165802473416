// The texture cache's table and pool with textures that have no GPU objects:
// a fake clock of frames drives lookups and eviction; replacements are
// registered by hand, as a loaded pack would.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "tarq/texture_cache.h"

using namespace Tarq;

namespace {

// Sizes and byte counts are plain numbers here, so a test chooses them freely. A memorySize left
// at 0 adds nothing to the pool's byte totals, so tests that check those totals pass one.
std::unique_ptr<Texture> fakeTexture(std::uint32_t width, std::uint32_t height, std::uint32_t mipmaps = 0,
                                     std::uint64_t memorySize = 0) {
    auto t = std::make_unique<Texture>();
    t->width = width;
    t->height = height;
    t->mipmaps = mipmaps;
    t->memorySize = memorySize;
    return t;
}

// Uses `hash` at every frame in [from, to].
void useEachFrame(TextureMap &map, std::uint64_t hash, std::uint64_t from, std::uint64_t to) {
    // A failed ASSERT returns from this helper alone, not from the test that called it, so the
    // caller carries on. Both ends are included: from 0 to 20 makes 21 lookups.
    TextureUse use;
    for (std::uint64_t f = from; f <= to; f++) {
        ASSERT_TRUE(map.use(hash, f, use));
    }
}

TEST(TextureMap, EvictionWaitsLongerForTexturesUsedLonger) {
    struct Case {
        const char *name;
        std::uint64_t created, firstUse, lastUse;
        std::uint64_t kept, evicted;  // the last frame it stays, the frame it goes
    };
    // The rows pin down how many idle frames a texture is allowed: as many as its span of use, but
    // at least 8 and at most 128. Used at 101 only, it goes at 101 + 8 = 109; used from 0 to 20,
    // at 20 + 20 = 40; used from 0 to 500, at 500 + 128 = 628. A texture never used counts from
    // its creation, 40 + 8 = 48.
    const Case cases[] = {
        {"used once a frame after its creation", 100, 101, 101, 108, 109},
        {"never used", 40, 0, 0, 47, 48},
        {"used for 20 frames", 0, 0, 20, 39, 40},
        {"used every frame 0 to 500", 0, 0, 500, 627, 628},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TextureMap map;
        map.add(7, c.created, fakeTexture(8, 8));
        // A lastUse of 0 marks the row that is never looked up. Without this check the loop would
        // still run once, for frame 0.
        if (c.lastUse != 0) {
            useEachFrame(map, 7, c.firstUse, c.lastUse);
        }
        std::vector<std::uint64_t> evicted;
        // Both sides of the boundary are tried on the same map, so the refused call one frame
        // early must leave the entry as it was.
        EXPECT_FALSE(map.evict(c.kept, evicted));
        EXPECT_TRUE(evicted.empty());
        EXPECT_TRUE(map.evict(c.evicted, evicted));
        EXPECT_EQ(evicted, std::vector<std::uint64_t>{7});
        TextureUse use;
        EXPECT_FALSE(map.use(7, c.evicted, use));
        EXPECT_EQ(use.index, 0u);
        // Eviction takes the texture out of the table but doesn't destroy it; ownership moves to
        // the deferred list.
        EXPECT_EQ(map.deferredDeletions.size(), 1u);
    }
}

TEST(TextureMap, TheWalkStopsAtTheFirstTextureUsedThisFrame) {
    TextureMap map;
    map.add(1, 0, fakeTexture(8, 8));
    map.add(2, 0, fakeTexture(8, 8));
    TextureUse use;
    ASSERT_TRUE(map.use(2, 50, use));
    // Added late with an old creation frame: behind the texture used at 50,
    // idle long enough, yet not reached.
    map.add(3, 0, fakeTexture(8, 8));
    std::vector<std::uint64_t> evicted;
    // The walk meets the entries in the order 1, 2, 3. Texture 1 has been idle for 50 frames and
    // goes; texture 2 was used at 50, the current frame, and ends the walk.
    EXPECT_TRUE(map.evict(50, evicted));
    EXPECT_EQ(evicted, std::vector<std::uint64_t>{1});
    EXPECT_TRUE(map.use(3, 51, use));
}

TEST(TextureMap, AFreedIndexIsReusedFirstAndItsVersionKeepsCounting) {
    TextureMap map;
    // The three hashes take indices 0, 1 and 2 in order, so the one left unused below, 11, frees
    // index 1 in the middle.
    for (std::uint64_t hash : {10, 11, 12}) {
        map.add(hash, 0, fakeTexture(8, 8));
    }
    TextureUse use;
    map.use(10, 20, use);
    map.use(12, 20, use);
    std::vector<std::uint64_t> evicted;
    ASSERT_TRUE(map.evict(20, evicted));
    ASSERT_EQ(evicted, std::vector<std::uint64_t>{11});
    // A hash of 0 marks the freed slot; the slot itself stays in the array, so the indices of 10
    // and 12 don't move.
    EXPECT_EQ(map.hashes[1], 0u);
    const std::uint32_t global = map.globalVersion;
    map.add(13, 21, fakeTexture(16, 4));
    ASSERT_TRUE(map.use(13, 21, use));
    EXPECT_EQ(use.index, 1u);
    // Each add to the slot counts once, for 11 and then for 13. Starting again at 1 would make the
    // new texture look like the old one to code that compares versions.
    EXPECT_EQ(map.versions[1], 2u);
    EXPECT_EQ(map.globalVersion, global + 1);
    EXPECT_EQ(use.size.x, 16.0f);
    EXPECT_EQ(use.size.y, 4.0f);
    EXPECT_EQ(map.size(), 3u);
}

TEST(TextureMap, AHashAddedAgainTakesItsIndexOver) {
    TextureMap map;
    map.add(1, 0, fakeTexture(8, 8));
    map.add(2, 0, fakeTexture(8, 8));
    // The old 8 by 8 texture goes to the deferred list and the new one takes index 0, so the table
    // still has two entries.
    map.add(1, 5, fakeTexture(16, 16));
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(map.deferredDeletions.size(), 1u);
    TextureUse use;
    ASSERT_TRUE(map.use(1, 6, use));
    EXPECT_EQ(use.index, 0u);
    EXPECT_EQ(use.size.x, 16.0f);
    EXPECT_EQ(map.versions[0], 2u);
    std::vector<std::uint64_t> evicted;
    // At frame 13 hash 1 has been idle for 13 - 6 = 7 frames, one short of the minimum of 8, while
    // hash 2 has been idle since 0. By frame 30 hash 1 has passed its limit too. Each call
    // replaces the contents of the vector, so the second result doesn't include 2.
    ASSERT_TRUE(map.evict(13, evicted));
    EXPECT_EQ(evicted, std::vector<std::uint64_t>{2}) << "index 0 was used at 6";
    ASSERT_TRUE(map.evict(30, evicted));
    EXPECT_EQ(evicted, std::vector<std::uint64_t>{1});
    EXPECT_TRUE(map.hashMap.empty());
}

TEST(TextureMap, ReplacementsShowOnlyWhileEnabledAndWithoutAReload) {
    TextureMap map;
    map.add(5, 0, fakeTexture(32, 32));
    auto image = fakeTexture(128, 64, 3, 4096);
    // The raw pointer is taken before the move, because the pool owns the texture afterwards and
    // replace() is given just the address.
    Texture *replacement = image.get();
    map.replacementMap.addLoadedTexture(std::move(image), 0, "a.png", true, map.deferredDeletions);
    map.replace(5, replacement, true, true);
    // Read after replace(), so that the comparisons below measure the switch and the repeated
    // call, not the first assignment.
    const std::uint32_t version = map.versions[0];
    struct Step {
        bool enabled, hasReplacement;
        float scaleX, scaleY, width, height, third;
    };
    // The scale is the replacement's size over the original's: 128 / 32 = 4 and 64 / 32 = 2. The
    // third size is the mipmap count, 3 for the replacement; the original was made with 0 and
    // reports 1.
    const Step steps[] = {
        {true, true, 4.0f, 2.0f, 128.0f, 64.0f, 3.0f},
        {false, false, 1.0f, 1.0f, 32.0f, 32.0f, 1.0f},
        {true, true, 4.0f, 2.0f, 128.0f, 64.0f, 3.0f},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.enabled);
        map.replacementsEnabled = s.enabled;
        TextureUse use;
        ASSERT_TRUE(map.use(5, 1, use));
        EXPECT_EQ(use.hasReplacement, s.hasReplacement);
        EXPECT_EQ(use.hasMipmaps, s.hasReplacement);
        EXPECT_EQ(use.halfShift, s.hasReplacement);
        EXPECT_EQ(use.scale.x, s.scaleX);
        EXPECT_EQ(use.scale.y, s.scaleY);
        EXPECT_EQ(use.size.x, s.width);
        EXPECT_EQ(use.size.y, s.height);
        EXPECT_EQ(use.size.z, s.third);
    }
    EXPECT_EQ(map.versions[0], version) << "the switch is no change of the table";
    // The same replacement again only sets its shift.
    map.replace(5, replacement, false, true);
    EXPECT_EQ(map.versions[0], version);
    EXPECT_FALSE(map.halfShifts[0]);
}

TEST(TextureMap, ASharedReplacementStaysOffTheIdleListUntilBothLetGo) {
    TextureMap map;
    map.add(1, 0, fakeTexture(8, 8));
    map.add(2, 0, fakeTexture(8, 8));
    ReplacementMap &pool = map.replacementMap;
    auto image = fakeTexture(32, 32, 1, 1000);
    Texture *replacement = image.get();
    pool.addLoadedTexture(std::move(image), 0, "shared.png", true, map.deferredDeletions);
    // Nothing uses the replacement yet, so it starts out idle: its 1000 bytes count as cached but
    // not as used.
    ASSERT_EQ(pool.idleList.size(), 1u);
    EXPECT_EQ(pool.cachedBytes, 1000u);
    EXPECT_EQ(pool.usedBytes, 0u);
    map.replace(1, replacement, false, true);
    map.replace(2, replacement, false, true);
    EXPECT_TRUE(pool.idleList.empty());
    // Two entries share the replacement, yet its bytes count once.
    EXPECT_EQ(pool.usedBytes, 1000u);
    TextureUse use;
    map.use(2, 10, use);
    std::vector<std::uint64_t> evicted;
    ASSERT_TRUE(map.evict(10, evicted));
    EXPECT_EQ(evicted, std::vector<std::uint64_t>{1});
    EXPECT_TRUE(pool.idleList.empty()) << "index 2 still uses it";
    EXPECT_EQ(pool.usedBytes, 1000u);
    // Hash 2 was last used at 10 and goes here. It was the last user, so the replacement returns
    // to the idle list and leaves usedBytes, but stays loaded.
    ASSERT_TRUE(map.evict(100, evicted));
    ASSERT_EQ(pool.idleList.size(), 1u);
    EXPECT_EQ(pool.idleList.front(), replacement);
    EXPECT_EQ(pool.usedBytes, 0u);
    // Over the limit, the idle replacement goes; within it, it stays.
    pool.limitBytes = 1000;
    pool.evictIdle(map.deferredDeletions);
    EXPECT_EQ(pool.findLoadedTexture(0, "shared.png"), replacement);
    pool.limitBytes = 999;
    pool.evictIdle(map.deferredDeletions);
    EXPECT_EQ(pool.findLoadedTexture(0, "shared.png"), nullptr);
    EXPECT_EQ(pool.cachedBytes, 0u);
}

TEST(TextureMap, ARegisteredPathKeepsItsFirstTexture) {
    TextureMap map;
    ReplacementMap &pool = map.replacementMap;
    auto first = fakeTexture(8, 8, 1, 10);
    Texture *kept = first.get();
    pool.addLoadedTexture(std::move(first), 2, "x.dds", false, map.deferredDeletions);
    pool.addLoadedTexture(fakeTexture(8, 8, 1, 10), 2, "x.dds", true, map.deferredDeletions);
    EXPECT_EQ(pool.findLoadedTexture(2, "x.dds"), kept);
    // The pack's number is part of the key, so the same path in pack 1 is not found.
    EXPECT_EQ(pool.findLoadedTexture(1, "x.dds"), nullptr);
    EXPECT_EQ(map.deferredDeletions.size(), 1u);
    // The second call asked for a pool-managed texture, but the dropped one doesn't change how the
    // kept one is registered.
    EXPECT_EQ(pool.cachedBytes, 0u) << "a preload is not pool-managed";
    pool.clear(map.deferredDeletions);
    EXPECT_EQ(map.deferredDeletions.size(), 2u);
    EXPECT_TRUE(pool.loaded.empty());
}

// Preloads are held for the whole time their pack is loaded, so the pool
// never counts or evicts them; and when a check loaded a path itself before
// its preload finished, the preload's later result is the one dropped.
TEST(TextureMap, APreloadStaysOffTheIdleListAndALatePreloadOfALoadedPathIsDropped) {
    TextureMap map;
    ReplacementMap &pool = map.replacementMap;
    // With a limit of 0 evictIdle() would drop any idle texture, so the preload's survival below
    // shows that it isn't on the list.
    pool.limitBytes = 0;
    auto preload = fakeTexture(16, 16, 1, 500);
    Texture *preloaded = preload.get();
    pool.addLoadedTexture(std::move(preload), 0, "pre.png", false, map.deferredDeletions);
    EXPECT_TRUE(pool.idleList.empty());
    EXPECT_EQ(pool.cachedBytes, 0u);
    pool.evictIdle(map.deferredDeletions);
    EXPECT_EQ(pool.findLoadedTexture(0, "pre.png"), preloaded);

    auto loadedByCheck = fakeTexture(16, 16, 1, 300);
    Texture *kept = loadedByCheck.get();
    pool.addLoadedTexture(std::move(loadedByCheck), 0, "late.png", true, map.deferredDeletions);
    const std::size_t deferredBefore = map.deferredDeletions.size();
    pool.addLoadedTexture(fakeTexture(16, 16, 1, 300), 0, "late.png", false, map.deferredDeletions);
    EXPECT_EQ(pool.findLoadedTexture(0, "late.png"), kept);
    EXPECT_EQ(map.deferredDeletions.size(), deferredBefore + 1) << "the late preload result is released";
    EXPECT_EQ(pool.idleList.size(), 1u) << "only the texture the check loaded is the pool's";
    EXPECT_EQ(pool.cachedBytes, 300u);
}

// The cache without a device: the thread publishes textures with no GPU
// objects, so the table's rules can be watched through the cache's locks.
TEST(TextureCacheTable, UploadsArePublishedWholeAndDeletionsWaitForTheLock) {
    TextureCache cache(nullptr, nullptr, 0, nullptr);
    std::vector<std::uint8_t> tmem(4096, 0x5A);
    TileDescriptor tile;
    {
        // While the table is held nothing can enter it.
        std::lock_guard lock(cache.textureMapMutex);
        // Queueing has to work while this thread holds the table's mutex; the upload thread can't
        // publish until the block ends. For the same reason the wait comes after the block.
        cache.queueGPUUploadTMEM(0x77, 3, tmem.data(), 4096, 16, 16, 0, tile, true);
        TextureUse use;
        // A nonzero start value proves that a failed lookup writes 0 itself.
        use.index = 9;
        EXPECT_FALSE(cache.textureMap.use(0x77, 3, use));
        EXPECT_EQ(use.index, 0u);
    }
    cache.waitForGPUUploads();
    std::uint32_t index = 99;
    ASSERT_TRUE(cache.useTexture(0x77, 4, index));
    Texture *texture = cache.getTexture(index);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->bytesTMEM, tmem);
    // The creation frame is the 3 given when queueing, not the 4 of the first lookup.
    EXPECT_EQ(texture->creationFrame, 3u);

    std::vector<std::uint64_t> evicted;
    ASSERT_TRUE(cache.evict(100, evicted));
    EXPECT_EQ(cache.getTexture(index), nullptr);
    // Evicted with the counter at 0: still alive until it next goes 1 -> 0.
    EXPECT_EQ(texture->bytesTMEM[17], 0x5A);
    // The counter goes 0, 1, 2, 1 and then 0. Just the last step releases the texture, so the raw
    // pointer must not be read after it.
    cache.incrementLock();
    cache.incrementLock();
    cache.decrementLock();
    EXPECT_EQ(texture->width, 16u) << "the counter has not returned to 0";
    {
        std::lock_guard lock(cache.textureMapMutex);
        EXPECT_EQ(cache.textureMap.deferredDeletions.size(), 1u);
    }
    cache.decrementLock();
    std::lock_guard lock(cache.textureMapMutex);
    EXPECT_TRUE(cache.textureMap.deferredDeletions.empty());
}

TEST(TextureCacheTable, WithLimitZeroEveryIdlePoolReplacementGoesAtTheNextBatch) {
    TextureCache cache(nullptr, nullptr, 0, nullptr);
    {
        std::lock_guard lock(cache.textureMapMutex);
        ReplacementMap &pool = cache.textureMap.replacementMap;
        pool.addLoadedTexture(fakeTexture(8, 8, 1, 64), 0, "idle.png", true, cache.textureMap.deferredDeletions);
        pool.addLoadedTexture(fakeTexture(8, 8, 1, 64), 0, "preload.png", false, cache.textureMap.deferredDeletions);
    }
    std::uint64_t used, cached, limit;
    cache.getReplacementStatistics(used, cached, limit);
    // Registering doesn't apply the limit: 64 idle bytes stay cached although the limit is 0. The
    // preload's 64 bytes aren't counted.
    EXPECT_EQ(cached, 64u);
    EXPECT_EQ(limit, 0u);
    TileDescriptor tile;
    // The upload's content doesn't matter; it gives the thread a batch to process, and that batch
    // drops the idle replacement.
    cache.queueGPUUploadTMEM(1, 0, nullptr, 0, 4, 4, 0, tile, false);
    cache.waitForGPUUploads();
    cache.getReplacementStatistics(used, cached, limit);
    EXPECT_EQ(cached, 0u);
    std::lock_guard lock(cache.textureMapMutex);
    EXPECT_EQ(cache.textureMap.replacementMap.findLoadedTexture(0, "idle.png"), nullptr);
    EXPECT_NE(cache.textureMap.replacementMap.findLoadedTexture(0, "preload.png"), nullptr);
    EXPECT_FALSE(cache.textureMap.replacementMap.hasReplacement(1)) << "no pack is loaded";
}

TEST(TextureCacheTable, DecodedSizesOfZeroAreRefusedAndLargeOnesClamped) {
    TextureCache cache(nullptr, nullptr, 0, nullptr);
    const std::uint32_t largest = cache.maxTextureSize();
    std::vector<std::uint8_t> tmem(4096, 1);
    struct Case {
        std::uint64_t hash;
        std::uint32_t width, height;
        bool decode, published;
        std::uint32_t publishedWidth, publishedHeight;
    };
    // Each dimension is clamped by itself, so 65535 by 8 keeps its height of 8. A zero in either
    // dimension refuses a decoded upload.
    const Case cases[] = {
        {1, 0, 16, true, false, 0, 0},
        {2, 16, 0, true, false, 0, 0},
        {3, 65535, 65535, true, true, largest, largest},
        {4, 65535, 8, true, true, largest, 8},
        // A raw upload is sampled as TMEM: its size makes no texture.
        {5, 0, 0, false, true, 0, 0},
    };
    TileDescriptor tile;
    for (const Case &c : cases) {
        cache.queueGPUUploadTMEM(c.hash, 0, tmem.data(), 4096, c.width, c.height, 0, tile, c.decode);
    }
    cache.waitForGPUUploads();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hash);
        std::uint32_t index = 0;
        // For the refused rows the lookup must fail, which shows that no empty entry was published
        // for them.
        ASSERT_EQ(cache.useTexture(c.hash, 0, index), c.published);
        if (c.published) {
            EXPECT_EQ(cache.getTexture(index)->width, c.publishedWidth);
            EXPECT_EQ(cache.getTexture(index)->height, c.publishedHeight);
        }
    }
}

} // namespace
