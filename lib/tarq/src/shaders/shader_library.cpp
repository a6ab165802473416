#include "tarq/shader_library.h"

#include <algorithm>
#include <span>

#include "../parked_thread.h"

namespace Tarq {

namespace {

using Location = strov::RenderMultisampling::Location;

// The standard sample positions of 2, 4 and 8 samples, in 1/16 pixel from
// the pixel centre: the ones devices use when none are programmed, so a
// pattern built here agrees with what the same count gives elsewhere.
constexpr Location Positions2[] = {{4, 4}, {-4, -4}};
constexpr Location Positions4[] = {{-2, -6}, {6, -2}, {-6, 2}, {2, 6}};
constexpr Location Positions8[] = {{1, -3}, {-1, 3}, {5, 1}, {-3, -5}, {-5, 5}, {-7, -1}, {3, 7}, {7, -7}};

} // namespace

strov::RenderMultisampling generateMultisamplingPattern(uint32_t sampleCount, bool sampleLocationsSupported) {
    strov::RenderMultisampling multisampling;
    std::span<const Location> positions;
    switch (sampleCount) {
    case 2: positions = Positions2; break;
    case 4: positions = Positions4; break;
    case 8: positions = Positions8; break;
    default: return multisampling;
    }
    multisampling.sampleCount = sampleCount;
    if (sampleLocationsSupported) {
        std::copy(positions.begin(), positions.end(), multisampling.sampleLocations);
        multisampling.sampleLocationsEnabled = true;
    }
    return multisampling;
}

ShaderLibrary::ShaderLibrary(bool usesHDR, bool usesHardwareResolve)
    : usesHDR(usesHDR), usesHardwareResolve(usesHardwareResolve) {}

ShaderLibrary::~ShaderLibrary() = default;

void ShaderLibrary::setupCommonShaders(strov::RenderInterface *, strov::RenderDevice *) { commonShadersReady = true; }

void ShaderLibrary::setupMultisamplingShaders(strov::RenderInterface *, strov::RenderDevice *,
                                              const strov::RenderMultisampling &pattern) {
    multisampling = pattern;
}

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
