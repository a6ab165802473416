// The framebuffer renderer's frame on the first Vulkan device, for 1,000,
// 5,000 and 20,000 rectangle draws sampling 256 cached textures: recording
// time per instance (pairs, call textures, descriptor binding and the replay
// into a command list, which is not submitted) and the texture descriptors
// written per frame once the frame repeats (the goal is none).
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

#include "tarq/buffer_uploader.h"
#include "tarq/draw_data.h"
#include "tarq/framebuffer_manager.h"
#include "tarq/framebuffer_renderer.h"
#include "tarq/raster_shader_cache.h"
#include "tarq/render_worker.h"
#include "tarq/shader_library.h"
#include "tarq/texture_cache.h"

using namespace Tarq;

namespace {

// Prepares a texture cache, a single framebuffer pair full of rectangle calls, uploaded draw data
// and a colour and depth target, then times the renderer recording that same frame again and
// again. Device work is finished during setup, before anything depends on it. Inside the loop the
// command list is only begun, filled and ended, so the result is CPU recording time. Device
// objects are shared between runs, while the cache, workload, targets and renderer belong to one
// run.
constexpr uint32_t Width = 320, Height = 240;
constexpr uint32_t Textures = 256;

struct Device {
    std::unique_ptr<strov::RenderInterface> renderInterface = strov::createInterface(strov::Api::Vulkan);
    std::unique_ptr<strov::RenderDevice> device = renderInterface ? renderInterface->createDevice("") : nullptr;
    std::unique_ptr<ShaderLibrary> library;
    std::unique_ptr<RenderWorker> direct, copy;
    std::unique_ptr<RasterShaderCache> shaderCache;

    // Without a device every other member stays null, so users must test `device` before touching
    // the rest.
    Device() {
        if (device == nullptr) {
            return;
        }
        library = std::make_unique<ShaderLibrary>(false, false);
        library->setupCommonShaders(renderInterface.get(), device.get());
        library->setupMultisamplingShaders(renderInterface.get(), device.get(), strov::RenderMultisampling());
        direct = std::make_unique<RenderWorker>(device.get(), "Bench Renderer", strov::RenderCommandListType::DIRECT);
        copy = std::make_unique<RenderWorker>(device.get(), "Bench Copy", strov::RenderCommandListType::COPY);
        shaderCache = std::make_unique<RasterShaderCache>(1, 4);
        shaderCache->setup(device.get(), strov::RenderShaderFormat::SPIRV, library.get(), strov::RenderMultisampling());
        // Pipeline creation is waited for here so that it neither overlaps the timed frames nor
        // leaves them without the uber shaders.
        shaderCache->getUberShaders()->waitForPipelineCreation();
    }
};

void steadyFrames(benchmark::State &state) {
    // The library calls this function again for each argument and while it settles the iteration
    // count; the static keeps shaders and pipelines from being rebuilt each time.
    static Device holder;
    if (holder.device == nullptr) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    RenderWorker *worker = holder.direct.get();
    TextureCache cache(holder.direct.get(), holder.copy.get(), 0, holder.library.get());
    TileDescriptor tile;
    tile.siz = 2;
    tile.line = 2;
    std::vector<uint8_t> tmem(4096, 0x5A);
    // The same bytes are queued under 256 different hashes, giving 256 separate cache entries.
    // Hashes start at 1, and the call tiles below must use the same range.
    for (uint64_t h = 1; h <= Textures; h++) {
        cache.queueGPUUploadTMEM(h, 0, tmem.data(), 256, 8, 8, 0, tile, false);
    }
    // The uploads are waited for so that the frames below look up textures that are already there.
    cache.waitForGPUUploads();

    const uint32_t calls = uint32_t(state.range(0));
    auto workload = std::make_unique<Workload>();
    workload->framebufferPairs.resize(1);
    FramebufferPair &pair = workload->framebufferPairs[0];
    pair.init();
    pair.colorSize = 2;
    pair.colorWidth = Width;
    pair.fbScissor = FixedRect(0, 0, Width * 4, Height * 4);
    // The projection has to exist before the loop, since addDrawCall is given no projection to
    // attach a call to.
    pair.addProjection(0, Projection::Rectangle);
    DrawData &d = workload->drawData;
    for (uint32_t i = 0; i < calls; i++) {
        DrawCall call;
        // Coordinates are in quarter pixels, hence the factor 4. The largest right edge is 299 +
        // 20 = 319 and the largest bottom edge 199 + 20 = 219, so each rectangle stays within the
        // 320 x 240 scissor.
        call.rect = FixedRect(int32_t(i % 300) * 4, int32_t(i % 200) * 4, int32_t(i % 300 + 20) * 4,
                              int32_t(i % 200 + 20) * 4);
        call.scissor = pair.fbScissor;
        call.triangleCount = 2;
        call.triangleVertexStart = 0;
        // Call i owns tile i, so callTiles, gpuTiles and renderParams must each hold one entry per
        // call, in call order.
        call.tileIndex = i;
        call.tileCount = 1;
        call.callIndex = i;
        pair.addDrawCall(call);
        CallTile callTile;
        callTile.valid = 1;
        // Cycles through the uploaded hashes: call 0 uses 1, call 255 uses 256 and call 256 uses 1
        // again, so neighbouring calls differ in texture.
        callTile.textureHash = 1 + i % Textures;
        d.callTiles.push_back(callTile);
    }
    // Every call starts at vertex 0 and has two triangles, so these six vertices serve them all.
    for (int v = 0; v < 6; v++) {
        d.triPos.insert(d.triPos.end(), {0.0f, 0.0f, 0.5f, 1.0f});
        d.triTc.insert(d.triTc.end(), {0.0f, 0.0f});
        d.triCol.insert(d.triCol.end(), {1.0f, 1.0f, 1.0f, 1.0f});
    }
    d.renderParams.resize(calls);
    d.gpuTiles.resize(calls);
    BufferUploader dataUploader(holder.device.get());
    // The counts are taken once the arrays have their final sizes. The wait then ends the
    // uploader's own work before its copy commands are recorded below.
    DrawDataUpload::computeCounts(*workload);
    DrawDataUpload::updateBuffers(*workload, holder.device.get(), worker, dataUploader);
    dataUploader.wait();

    // These managers are declared ahead of the renderer so that they are destroyed after it; the
    // request also holds plain pointers to the workload and the targets' framebuffer entry.
    RenderTargetManager targets;
    RenderFramebufferManager framebuffers(holder.device.get());
    const RenderTargetKey colorKey = {0x100000, Width, 2, RenderTarget::ColorUsage};
    const RenderTargetKey depthKey = {0x200000, Width, 2, RenderTarget::DepthUsage};
    RenderTarget *color = targets.get(colorKey);
    RenderTarget *depth = targets.get(depthKey);
    {
        RenderWorkerExecution execution(worker);
        // Both targets get their 640 x 480 size before the framebuffer entry is made from them; it
        // must match the scaled size in the request.
        color->resize(worker, Width * 2, Height * 2);
        depth->resize(worker, Width * 2, Height * 2);
        dataUploader.commandListBeforeBarriers(worker);
        dataUploader.commandListCopyBuffers(worker);
        dataUploader.commandListAfterBarriers(worker);
    }
    RenderFramebufferEntry *entry = framebuffers.get({colorKey, depthKey}, color, depth);
    FramebufferManager tileCopies;
    FramebufferRenderer renderer(holder.device.get(), holder.library.get());
    PairRenderRequest request;
    request.worker = worker;
    request.targets = FramebufferTargets::of(*entry);
    request.workload = workload.get();
    request.nativeWidth = Width;
    request.scaledWidth = Width * 2;
    request.scaledHeight = Height * 2;
    request.shaderCache = holder.shaderCache.get();
    request.resolutionScale = {2.0f, 2.0f};

    uint64_t frameNumber = 1;
    // Order matters here: the pair is rendered into the renderer's lists first, then its call
    // textures are resolved and its instances submitted. The uploaders are waited for before the
    // command list is opened, and advanceFrame comes last, once recording is over.
    auto frame = [&] {
        renderer.updateTextureCache(&cache);
        renderer.resetFramebuffers(worker, false, 1.0f, strov::RenderMultisampling());
        renderer.renderFramebufferPair(request);
        renderer.updateCallTextures(d.callTiles.data(), calls, d.gpuTiles.data(), tileCopies, &cache, frameNumber);
        renderer.submitInstances(worker, workload->drawBuffers, workload->outputBuffers);
        renderer.waitForUploaders();
        worker->commandList->begin();
        renderer.uploadBuffers(worker, {}, nullptr, nullptr, *workload);
        renderer.targetBarriers(worker->commandList.get(), 0);
        worker->commandList->end();
        renderer.advanceFrame();
    };
    // The first frames bind every texture; after them the frame repeats.
    frame();
    frame();
    // Taken after the two warm-up frames, so the difference covers the timed frames alone.
    const uint64_t writesBefore = renderer.textureDescriptorWrites;
    for (auto _ : state) {
        frame();
    }
    // Elapsed time divided by calls times iterations: 5000 calls recorded in 1 ms would show as
    // 200 ns.
    state.counters["ns/instance"] = benchmark::Counter(double(calls) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // The lower bound of 1 avoids a division by zero when no iteration ran.
    state.counters["descriptor writes/frame"] =
        double(renderer.textureDescriptorWrites - writesBefore) / double(std::max<int64_t>(state.iterations(), 1));
    state.counters["pages"] = renderer.pageCount();
    {
        // What the last frame left behind is finished before the targets go.
        RenderWorkerExecution execution(worker);
    }
}
BENCHMARK(steadyFrames)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace
