// The cache thread: each batch registers the images the stream workers
// finished, copies the queued TMEM uploads to the device, decodes them,
// acts on the replacement checks, and publishes it all to the table at once.
#include "tarq/texture_cache.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "tarq/render_worker.h"
#include "tarq/shader_descriptor_sets.h"
#include "tarq/shader_library.h"
#include "tarq/thread_control.h"

namespace Tarq {

namespace {

// The decoder's push constants.
struct TextureDecodeCB {
    uint32_t resolution[2];
    uint32_t fmt, siz, address, stride, tlut, palette;
};
// The shader reads this block by offset: two words of resolution and six single words make 8 * 4 =
// 32 bytes with no padding, so fields have to be added or reordered on both sides together.
static_assert(sizeof(TextureDecodeCB) == 32);

// Names of the GPU objects; the counters run over the whole process.
std::atomic<uint64_t> tmemTextureCounter = 0;
std::atomic<uint64_t> rgba32TextureCounter = 0;

} // namespace

// Looks up replacements for textures that are not in the table yet. generation comes in as the
// value read when the batch was taken and goes out as the one that checks now belongs to;
// processBatch passes it on to actOnChecks and compares it once more before publishing.
void TextureCache::findBatchReplacements(std::vector<std::pair<uint64_t, std::unique_ptr<Texture>>> &created,
                                         std::vector<ReplacementResolvedPath> &checks, uint64_t &generation) {
    // Held across the comparison and the lookups, so that all checks of one batch are made against
    // the same state of the map.
    std::lock_guard lock(textureMapMutex);
    // For example, a batch taken at generation 3 that finds 4 here loses its old checks, yet its
    // new uploads are still looked up, under generation 4.
    if (textureMap.replacementMap.generation != generation) {
        // The packs the taken checks name are gone; the new ones are looked
        // up from here on.
        checks.clear();
        generation = textureMap.replacementMap.generation;
    }
    for (auto &[hash, texture] : created) {
        // Older hash versions are computed for decoded uploads only.
        findReplacements(hash, texture->width, texture->height, texture->tlut, texture->tile, texture->bytesTMEM,
                         texture->decodeTMEM, checks);
    }
}

// Runs one batch from start to end, called without any lock held. The TMEM bytes are moved out of
// batch, whose length stays as it was because the caller still needs it to trim the queue.
// generation is a local copy that findBatchReplacements may bring up to date.
void TextureCache::processBatch(std::vector<TextureUpload> &batch, std::vector<ReplacementResolvedPath> &checks,
                                std::vector<StreamResult> &results, uint64_t generation) {
    // Three sets of layout changes: copyBarriers go ahead of the copies on the copy list, before
    // goes ahead of the decodes on the direct list, and after follows them.
    std::vector<strov::RenderTextureBarrier> copyBarriers, before, after;
    // Textures given up by actOnChecks stay alive here until the GPU has finished with the lists
    // recorded below.
    std::vector<std::unique_ptr<Texture>> discarded;
    if (!results.empty()) {
        std::lock_guard lock(textureMapMutex);
        ReplacementMap &map = textureMap.replacementMap;
        std::vector<ReplacementResolvedPath> answered;
        for (StreamResult &result : results) {
            // A pack index has a meaning within its own generation only, so the generation is
            // compared before the index is used.
            if (map.generation != generation || result.packIndex >= map.fileSystems.size()) {
                // Its pack is gone, and the checks waiting for it with it.
                if (result.texture != nullptr) {
                    textureMap.deferredDeletions.push_back(std::move(result.texture));
                }
                continue;
            }
            // The entry goes whether the load succeeded or failed; otherwise a thread waiting for
            // this path would not be released after a failure.
            if (map.pendingLoads.erase(ReplacementMap::key(result.packIndex, result.relativePath)) != 0) {
                pendingLoadFinished.notify_all();
            }
            if (result.texture == nullptr) {
                // Unreadable or not an image: what waited keeps what it shows.
                map.forgetFailedPath(result.packIndex, result.relativePath);
                continue;
            }
            if (map.findLoadedTexture(result.packIndex, result.relativePath) != nullptr) {
                // Loaded meanwhile on this thread: checks still waiting, if
                // any, get that image.
                textureMap.deferredDeletions.push_back(std::move(result.texture));
            } else {
                Texture *texture = result.texture.get();
                if (result.preload) {
                    // Never evicted, so charged to the pool from the start.
                    map.usedBytes += texture->memorySize;
                    map.cachedBytes += texture->memorySize;
                }
                // A streamed image needs no decode, just this transition. It also makes after
                // non-empty, so a batch with nothing but a finished preload gets past the early
                // return below and reaches the device.
                after.push_back({texture->texture.get(), strov::RenderTextureLayout::SHADER_READ});
                map.addLoadedTexture(std::move(result.texture), result.packIndex, result.relativePath,
                                     !result.preload, textureMap.deferredDeletions);
            }
            // Reached both for a newly added image and for one that was already loaded, so checks
            // parked on this path are collected in either case.
            map.takeWaitingChecks(result.packIndex, result.relativePath, answered);
        }
        // Before the batch's own checks: these waited since an earlier batch,
        // so a newer check of the same texture is acted on after them.
        checks.insert(checks.begin(), std::make_move_iterator(answered.begin()),
                      std::make_move_iterator(answered.end()));
    }
    // Reached with nothing left when, for instance, all results were stale or failed. Publishing
    // and eviction are skipped as well.
    if (batch.empty() && checks.empty() && after.empty()) {
        return;
    }
    std::vector<std::pair<uint64_t, std::unique_ptr<Texture>>> created;
    created.reserve(batch.size());
    for (TextureUpload &upload : batch) {
        auto texture = std::make_unique<Texture>();
        texture->creationFrame = upload.creationFrame;
        // The format of an upload that stays raw; it becomes R8G8B8A8_UNORM below if the upload is
        // to be decoded.
        texture->format = strov::RenderFormat::R8_UINT;
        texture->width = upload.width;
        texture->height = upload.height;
        texture->tlut = upload.tlut;
        texture->tile = upload.tile;
        texture->decodeTMEM = upload.decodeTMEM;
        texture->bytesTMEM = std::move(upload.bytesTMEM);
        created.emplace_back(upload.hash, std::move(texture));
    }
    std::vector<ReplacementApply> applies;
    // Without the workers and the shaders the textures are still registered and checked, just
    // without any GPU objects of their own.
    const bool onDevice = directWorker != nullptr && copyWorker != nullptr && shaderLibrary != nullptr;
    if (onDevice) {
        const size_t count = created.size();
        {
            std::lock_guard lock(uploadPoolMutex);
            // Upload i of the batch has buffer i and descriptor set i to itself, since all copies
            // and decodes run after recording: a shared buffer would hold the last upload's bytes
            // for all of them. The next batch can reuse them because this one waits for the GPU.
            while (uploadBuffers.size() < count) {
                // The buffers have one fixed size, so an upload's bytesTMEM must not exceed 4096
                // bytes.
                uploadBuffers.push_back(uploadPool->createBuffer(strov::RenderBufferDesc::UploadBuffer(4096)));
            }
            while (descriptorSets.size() < count) {
                descriptorSets.push_back(std::make_unique<TextureCacheDescriptorSet>(directWorker->device));
            }
        }
        strov::RenderCommandList *copyList = copyWorker->commandList.get();
        copyList->begin();
        for (size_t i = 0; i < count; i++) {
            Texture &texture = *created[i].second;
            const uint32_t bytes = uint32_t(texture.bytesTMEM.size());
            // TMEM is bound as a one-dimensional texture with one byte per texel. An empty upload
            // still gets a width of 1, because a texture of width 0 cannot be created.
            strov::RenderTextureDesc desc =
                strov::RenderTextureDesc::Texture2D(std::max<uint32_t>(bytes, 1), 1, 1, strov::RenderFormat::R8_UINT);
            desc.dimension = strov::RenderTextureDimension::TEXTURE_1D;
            texture.tmem = copyWorker->device->createTexture(desc);
            texture.tmem->setName("Texture Cache TMEM #" + std::to_string(tmemTextureCounter++));
            if (bytes != 0) {
                void *mapped = uploadBuffers[i]->map();
                std::memcpy(mapped, texture.bytesTMEM.data(), bytes);
                uploadBuffers[i]->unmap();
            }
            copyBarriers.push_back({texture.tmem.get(), strov::RenderTextureLayout::COPY_DEST});
        }
        if (!copyBarriers.empty()) {
            copyList->barriers(strov::RenderBarrierStage::COPY, nullptr, 0, copyBarriers.data(),
                               uint32_t(copyBarriers.size()));
        }
        for (size_t i = 0; i < count; i++) {
            Texture &texture = *created[i].second;
            const uint32_t bytes = uint32_t(texture.bytesTMEM.size());
            if (bytes != 0) {
                copyList->copyTextureRegion(
                    strov::RenderTextureCopyLocation::Subresource(texture.tmem.get()),
                    strov::RenderTextureCopyLocation::PlacedFootprint(uploadBuffers[i].get(),
                                                                      strov::RenderFormat::R8_UINT, bytes, 1, 1, bytes));
            }
            // Done for empty uploads too: the descriptor set below declares this layout whether or
            // not anything was copied.
            before.push_back({texture.tmem.get(), strov::RenderTextureLayout::SHADER_READ});
            if (texture.decodeTMEM) {
                texture.format = strov::RenderFormat::R8G8B8A8_UNORM;
                texture.texture = directWorker->device->createTexture(strov::RenderTextureDesc::Texture2D(
                    texture.width, texture.height, 1, strov::RenderFormat::R8G8B8A8_UNORM,
                    strov::RenderTextureFlag::STORAGE | strov::RenderTextureFlag::UNORDERED_ACCESS));
                texture.texture->setName("Texture Cache RGBA32 #" + std::to_string(rgba32TextureCounter++));
                decodedTextures++;
                TextureCacheDescriptorSet &set = *descriptorSets[i];
                set.descriptorSet->setTexture(set.TMEM, texture.tmem.get(), strov::RenderTextureLayout::SHADER_READ);
                // The decoder writes this image, which takes the GENERAL layout; the barrier
                // pushed next puts it there before the dispatch, and one in after makes it
                // readable.
                set.descriptorSet->setTexture(set.RGBA32, texture.texture.get(), strov::RenderTextureLayout::GENERAL);
                before.push_back({texture.texture.get(), strov::RenderTextureLayout::GENERAL});
            }
        }
        // Both calls sit before the copy list is closed and before after is submitted, because
        // actOnChecks can add image uploads and their barriers to this batch.
        findBatchReplacements(created, checks, generation);
        actOnChecks(checks, generation, applies, after, discarded);
        copyList->end();
        const strov::RenderCommandList *copyLists[] = {copyList};
        strov::RenderCommandSemaphore *semaphores[] = {commandSemaphore.get()};
        // Signals commandSemaphore, which the direct queue waits on, so no decode reads TMEM
        // before its copy is done. No fence is needed here: the direct list's fence cannot be
        // reached before this list has finished.
        copyWorker->commandQueue->executeCommandLists(copyLists, 1, nullptr, 0, semaphores, 1, nullptr);

        strov::RenderCommandList *directList = directWorker->commandList.get();
        directList->begin();
        const uint32_t stages = strov::RenderBarrierStage::GRAPHICS | strov::RenderBarrierStage::COMPUTE;
        if (!before.empty()) {
            directList->barriers(stages, nullptr, 0, before.data(), uint32_t(before.size()));
        }
        for (size_t i = 0; i < count; i++) {
            Texture &texture = *created[i].second;
            if (!texture.decodeTMEM) {
                continue;
            }
            const FixedPipeline &decode = shaderLibrary->textureDecode;
            directList->setPipeline(decode.pipeline.get());
            directList->setComputePipelineLayout(decode.pipelineLayout.get());
            const TextureDecodeCB constants = {{texture.width, texture.height}, texture.tile.fmt,
                                               texture.tile.siz, uint32_t(texture.tile.tmem) * 8,
                                               uint32_t(texture.tile.line) * 8, texture.tlut, texture.tile.palette};
            directList->setComputePushConstants(0, &constants);
            directList->setComputeDescriptorSet(descriptorSets[i]->descriptorSet.get(), 0);
            // One group covers 8 by 8 texels, rounded up so that the edges are decoded: a width of
            // 32 gives 39 >> 3 = 4 groups, a width of 33 gives 40 >> 3 = 5.
            directList->dispatch((texture.width + 7) >> 3, (texture.height + 7) >> 3, 1);
            after.push_back({texture.texture.get(), strov::RenderTextureLayout::SHADER_READ});
        }
        if (!after.empty()) {
            directList->barriers(stages, nullptr, 0, after.data(), uint32_t(after.size()));
        }
        directList->end();
        const strov::RenderCommandList *directLists[] = {directList};
        directWorker->commandQueue->executeCommandLists(directLists, 1, semaphores, 1, nullptr, 0,
                                                        directWorker->commandFence.get());
        // The staging buffers, the discarded textures and the command lists are in use until this
        // returns, so the releases below must stay after it.
        directWorker->wait();
        replacementUploadBuffers.clear();
        discarded.clear();
    } else {
        findBatchReplacements(created, checks, generation);
        actOnChecks(checks, generation, applies, after, discarded);
    }
    // Published only now: a draw call never samples a texture still uploading.
    std::lock_guard lock(textureMapMutex);
    for (auto &[hash, texture] : created) {
        // Read before the call: arguments are evaluated in no fixed order, so the move could
        // otherwise empty texture first.
        const uint64_t frame = texture->creationFrame;
        textureMap.add(hash, frame, std::move(texture));
    }
    // The adds come first because an apply may name a hash that entered the table in this same
    // batch.
    if (textureMap.replacementMap.generation == generation) {
        // Otherwise the packs were unloaded meanwhile and took these images.
        for (const ReplacementApply &apply : applies) {
            textureMap.replace(apply.hash, apply.texture, apply.halfShift, apply.counted);
        }
    }
    // After the applies, so that eviction judges the images with this batch's replacements already
    // in place.
    textureMap.replacementMap.evictIdle(textureMap.deferredDeletions);
}

// Takes all waiting work under uploadQueueMutex, processes it unlocked so that other threads can
// go on queueing, then trims the queue and wakes the waiters.
void TextureCache::textureThreadLoop() {
    Thread::setCurrentThreadName("Tarq Texture");
    std::vector<TextureUpload> batch;
    std::vector<ReplacementResolvedPath> checks;
    std::vector<StreamResult> results;
    while (true) {
        batch.clear();
        checks.clear();
        results.clear();
        if (!threadRunning) {
            // Uploads still queued are dropped.
            break;
        }
        uint64_t generation = 0;
        {
            std::unique_lock lock(uploadQueueMutex);
            // A stop that arrives during this wait still sends whatever is taken here through
            // processBatch; the test at the top of the loop then ends the thread.
            uploadQueueChanged.wait(lock, [this] {
                return !threadRunning || !uploadQueue.empty() || !replacementChecks.empty() || !streamResults.empty();
            });
            // Read as the work is taken: an unload after this point makes
            // the batch drop the checks and results it took.
            generation = textureMap.replacementMap.generation.load();
            // The queue keeps its entries until they are published, so a
            // waiter sees it empty only once they are in the table.
            batch = uploadQueue;
            checks.insert(checks.end(), std::make_move_iterator(replacementChecks.begin()),
                          std::make_move_iterator(replacementChecks.end()));
            replacementChecks.clear();
            results = std::move(streamResults);
            // A moved-from vector is valid but its contents are unspecified, so it is emptied
            // explicitly.
            streamResults.clear();
        }
        processBatch(batch, checks, results, generation);
        if (!batch.empty()) {
            std::lock_guard lock(uploadQueueMutex);
            // Uploads queued meanwhile stand behind the ones taken, so the batch is the front of
            // the queue: with 3 taken and 2 added since, the first 3 go and 2 remain. This holds
            // as long as entries are appended at the end.
            uploadQueue.erase(uploadQueue.begin(), uploadQueue.begin() + ptrdiff_t(batch.size()));
        }
        uploadQueueFinished.notify_all();
    }
    // Wake waiters on a queue that will not drain any more.
    uploadQueueFinished.notify_all();
}

} // namespace Tarq
