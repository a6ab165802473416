#include "tarq/raster_shader_cache.h"

#include <algorithm>

#include "../parked_thread.h"

namespace Tarq {

RasterShaderUber::RasterShaderUber(strov::RenderDevice *, strov::RenderShaderFormat, const ShaderLibrary *,
                                   const strov::RenderMultisampling &multisampling, uint32_t threadCount)
    : multisampling(multisampling) {
    // Each thread would build its share of the pipelines; there are none yet.
    for (uint32_t i = 0; i < std::max(threadCount, 1u); i++) {
        buildThreads.emplace_back([] {});
    }
}

RasterShaderUber::~RasterShaderUber() { waitForPipelineCreation(); }

void RasterShaderUber::waitForPipelineCreation() {
    std::lock_guard lock(mutex);
    for (std::thread &thread : buildThreads) {
        thread.join();
    }
    buildThreads.clear();
}

RasterShaderCache::RasterShaderCache(uint32_t threadCount, uint32_t uberThreadCount)
    : uberThreads(std::max(uberThreadCount, 1u)) {
    for (uint32_t i = 0; i < std::max(threadCount, 1u); i++) {
        workers.push_back(std::make_unique<ParkedThread>("Tarq Shader", Thread::Priority::Idle));
    }
}

RasterShaderCache::~RasterShaderCache() {
    workers.clear();
    shaderUber.reset();
}

void RasterShaderCache::setup(strov::RenderDevice *device, strov::RenderShaderFormat shaderFormat,
                              const ShaderLibrary *shaderLibrary, const strov::RenderMultisampling &multisampling) {
    // The previous set's builders finish before the new set replaces it.
    shaderUber.reset();
    shaderUber = std::make_unique<RasterShaderUber>(device, shaderFormat, shaderLibrary, multisampling, uberThreads);
}

void RasterShaderCache::waitForAll() {
    std::unique_lock lock(mutex);
    idleChanged.wait(lock, [this] { return pendingRequests == 0; });
}

void RasterShaderCache::destroyAll() {}

} // namespace Tarq
