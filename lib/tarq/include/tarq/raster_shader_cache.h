#pragma once
// The cache of raster shaders with its background compile workers and the
// uber-shader set.
//
// Least forms: the cache's workers and uber-shader build threads have nothing
// to compile yet. They keep the threads, the set-up calls and the waits that
// the application orders its work by.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "strov/render_interface.h"

namespace Tarq {

class ParkedThread;
class ShaderLibrary;

// The uber-shader pipelines, built on short-lived threads of their own so
// that set-up does not wait for them.
class RasterShaderUber {
public:
    RasterShaderUber(strov::RenderDevice *device, strov::RenderShaderFormat shaderFormat, const ShaderLibrary *shaderLibrary,
                     const strov::RenderMultisampling &multisampling, uint32_t threadCount);
    // Joins the build threads if nobody has yet.
    ~RasterShaderUber();
    RasterShaderUber(const RasterShaderUber &) = delete;
    RasterShaderUber &operator=(const RasterShaderUber &) = delete;

    // Returns once every build thread has finished; later calls return at once.
    void waitForPipelineCreation();

    strov::RenderMultisampling multisampling;

private:
    std::mutex mutex;
    std::vector<std::thread> buildThreads;
};

class RasterShaderCache {
public:
    // Set by setup; replaced by the next setup after a multisampling change.
    std::unique_ptr<RasterShaderUber> shaderUber;

    // Starts `threadCount` "Tarq Shader" workers at idle priority;
    // `uberThreadCount` threads build the uber-shaders at each setup.
    RasterShaderCache(uint32_t threadCount, uint32_t uberThreadCount);
    // Stops and joins the workers and the uber-shader build threads.
    ~RasterShaderCache();
    RasterShaderCache(const RasterShaderCache &) = delete;
    RasterShaderCache &operator=(const RasterShaderCache &) = delete;

    // Builds the uber-shader set for the multisampling pattern.
    void setup(strov::RenderDevice *device, strov::RenderShaderFormat shaderFormat, const ShaderLibrary *shaderLibrary,
               const strov::RenderMultisampling &multisampling);
    // Returns once no specialised shader is queued or compiling.
    void waitForAll();
    // Drops every specialised shader.
    void destroyAll();

    uint32_t workerCount() const { return uint32_t(workers.size()); }
    uint32_t uberThreadCount() const { return uberThreads; }

private:
    uint32_t uberThreads = 1;
    std::mutex mutex;
    std::condition_variable idleChanged;
    uint32_t pendingRequests = 0;
    std::vector<std::unique_ptr<ParkedThread>> workers;
};

} // namespace Tarq
