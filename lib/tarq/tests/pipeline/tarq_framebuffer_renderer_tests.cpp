// The framebuffer renderer on the real device (lavapipe) with the validation
// layer: clears read back as pixels, call textures, the dummies across a
// multisampling change, the vertex depth test, and the texture pages a pass
// is split into, watched through a device and a command list that record
// what the renderer writes and binds.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "strov_forwarding_device.h"
#include "strov_validation.h"
#include "tarq/buffer_uploader.h"
#include "tarq/draw_data.h"
#include "tarq/framebuffer_manager.h"
#include "tarq/framebuffer_renderer.h"
#include "tarq/pixel_conversions.h"
#include "tarq/raster_shader_cache.h"
#include "tarq/render_worker.h"
#include "tarq/shader_library.h"
#include "tarq/texture_cache.h"
#include "aesk_testing/tarq/tarq_rgba5551_reference.h"

using namespace Tarq;
using tarq_test::colorOfWord;
using tarq_test::Pixel;

namespace {

// A descriptor set that keeps the last texture written into each index.
struct RecordingSet : strov::RenderDescriptorSet {
    // Owned here, so the set made by the real device lives exactly as long as its wrapper.
    std::unique_ptr<strov::RenderDescriptorSet> real;
    // Keyed by descriptor index, so a second write to an index replaces the first and size()
    // counts distinct indices, not writes. The pointers are borrowed and serve as identities to
    // compare. Reading a missing index with [] inserts a null entry.
    std::map<uint32_t, const strov::RenderTexture *> textures;
    uint64_t textureWrites = 0;

    explicit RecordingSet(std::unique_ptr<strov::RenderDescriptorSet> real) : real(std::move(real)) {}
    void setBuffer(uint32_t i, const strov::RenderBuffer *b, uint64_t s, const strov::RenderBufferStructuredView *v,
                   const strov::RenderBufferFormattedView *f) override {
        real->setBuffer(i, b, s, v, f);
    }
    void setTexture(uint32_t i, const strov::RenderTexture *t, strov::RenderTextureLayout l,
                    const strov::RenderTextureView *v) override {
        textures[i] = t;
        textureWrites++;
        real->setTexture(i, t, l, v);
    }
    void setSampler(uint32_t i, const strov::RenderSampler *s) override { real->setSampler(i, s); }
    void setAccelerationStructure(uint32_t i, const strov::RenderAccelerationStructure *a) override {
        real->setAccelerationStructure(i, a);
    }
};

// The wrapped command list belongs to the real device and has to be given the descriptor set that
// device made, not the recording wrapper around it. A set that is no RecordingSet comes back
// unchanged, and so does null, because dynamic_cast of null yields null.
strov::RenderDescriptorSet *unwrap(strov::RenderDescriptorSet *set) {
    auto *recording = dynamic_cast<RecordingSet *>(set);
    return recording != nullptr ? recording->real.get() : set;
}

// The real device with capabilities of the test's choosing; its descriptor
// sets record their texture writes.
struct RecordingDevice : strov::test::ForwardingDevice {
    // A copy taken from the real device at construction, which a test may edit. Edit it before the
    // shader cache and the renderer are built on this device, so that both are set up under the
    // chosen capabilities.
    strov::RenderDeviceCapabilities capabilities;
    // Borrowed pointers in creation order. The caller of createDescriptorSet owns the wrapper, so
    // an entry may be followed only while that owner still holds the set.
    std::vector<RecordingSet *> sets;

    explicit RecordingDevice(strov::RenderDevice *real) : ForwardingDevice(real), capabilities(real->getCapabilities()) {}
    // The caller gets the wrapper in place of the real set. That is why tests can dynamic_cast a
    // set held by the renderer back to RecordingSet, and why RecordingList has to unwrap sets
    // before passing them on.
    std::unique_ptr<strov::RenderDescriptorSet> createDescriptorSet(const strov::RenderDescriptorSetDesc &desc) override {
        auto set = std::make_unique<RecordingSet>(real->createDescriptorSet(desc));
        sets.push_back(set.get());
        return set;
    }
    const strov::RenderDeviceCapabilities &getCapabilities() const override { return capabilities; }
};

// A command list that hands everything to the worker's list and keeps what
// the tests look at: draws, texture-set binds, scissors, texture barriers.
struct RecordingList : strov::RenderCommandList {
    // Borrowed from the worker. begin and end are forwarded to it, so executing the worker
    // afterwards submits what was recorded through this wrapper. Commands recorded directly on the
    // worker's list bypass the counters here.
    strov::RenderCommandList *real;
    // Counts draw commands, indexed or not, and not the instances or vertices inside them.
    uint32_t draws = 0;
    std::vector<const strov::RenderDescriptorSet *> textureSetBinds;
    // Runs parallel to textureSetBinds: entry i is the number of draws already recorded when bind
    // i happened. A value of 0 means the bind came before the first draw.
    std::vector<uint32_t> drawsAtBind;
    std::vector<strov::RenderRect> scissors;
    std::vector<const strov::RenderTexture *> barrierTextures;

    explicit RecordingList(strov::RenderCommandList *real) : real(real) {}

    void begin() override { real->begin(); }
    void end() override { real->end(); }
    void barriers(uint32_t stages, const strov::RenderBufferBarrier *b, uint32_t bc, const strov::RenderTextureBarrier *t,
                  uint32_t tc) override {
        for (uint32_t i = 0; i < tc; i++) {
            barrierTextures.push_back(t[i].texture);
        }
        real->barriers(stages, b, bc, t, tc);
    }
    void dispatch(uint32_t x, uint32_t y, uint32_t z) override { real->dispatch(x, y, z); }
    void traceRays(uint32_t w, uint32_t h, uint32_t d, strov::RenderBufferReference table,
                   const strov::RenderShaderBindingGroupsInfo &info) override {
        real->traceRays(w, h, d, table, info);
    }
    void drawInstanced(uint32_t a, uint32_t b, uint32_t c, uint32_t d) override {
        draws++;
        real->drawInstanced(a, b, c, d);
    }
    void drawIndexedInstanced(uint32_t a, uint32_t b, uint32_t c, int32_t d, uint32_t e) override {
        draws++;
        real->drawIndexedInstanced(a, b, c, d, e);
    }
    void setPipeline(const strov::RenderPipeline *p) override { real->setPipeline(p); }
    void setComputePipelineLayout(const strov::RenderPipelineLayout *l) override { real->setComputePipelineLayout(l); }
    void setComputePushConstants(uint32_t r, const void *d, uint32_t o, uint32_t s) override {
        real->setComputePushConstants(r, d, o, s);
    }
    void setComputeDescriptorSet(strov::RenderDescriptorSet *s, uint32_t i) override {
        real->setComputeDescriptorSet(unwrap(s), i);
    }
    void setGraphicsPipelineLayout(const strov::RenderPipelineLayout *l) override { real->setGraphicsPipelineLayout(l); }
    void setGraphicsPushConstants(uint32_t r, const void *d, uint32_t o, uint32_t s) override {
        real->setGraphicsPushConstants(r, d, o, s);
    }
    void setGraphicsDescriptorSet(strov::RenderDescriptorSet *s, uint32_t i) override {
        // Index 1 is the texture set. The pointer is stored as the renderer passed it, still
        // wrapped, so a test can compare it with the set the renderer holds; just the forwarded
        // call gets the unwrapped one.
        if (i == 1) {
            textureSetBinds.push_back(s);
            drawsAtBind.push_back(draws);
        }
        real->setGraphicsDescriptorSet(unwrap(s), i);
    }
    void setGraphicsRootDescriptor(strov::RenderBufferReference b, uint32_t i) override {
        real->setGraphicsRootDescriptor(b, i);
    }
    void setRaytracingPipelineLayout(const strov::RenderPipelineLayout *l) override {
        real->setRaytracingPipelineLayout(l);
    }
    void setRaytracingPushConstants(uint32_t r, const void *d, uint32_t o, uint32_t s) override {
        real->setRaytracingPushConstants(r, d, o, s);
    }
    void setRaytracingDescriptorSet(strov::RenderDescriptorSet *s, uint32_t i) override {
        real->setRaytracingDescriptorSet(unwrap(s), i);
    }
    void setIndexBuffer(const strov::RenderIndexBufferView *v) override { real->setIndexBuffer(v); }
    void setVertexBuffers(uint32_t s, const strov::RenderVertexBufferView *v, uint32_t c,
                          const strov::RenderInputSlot *i) override {
        real->setVertexBuffers(s, v, c, i);
    }
    void setViewports(const strov::RenderViewport *v, uint32_t c) override { real->setViewports(v, c); }
    void setScissors(const strov::RenderRect *r, uint32_t c) override {
        scissors.insert(scissors.end(), r, r + c);
        real->setScissors(r, c);
    }
    void setFramebuffer(const strov::RenderFramebuffer *f) override { real->setFramebuffer(f); }
    void setDepthBias(float a, float b, float c) override { real->setDepthBias(a, b, c); }
    void clearColor(uint32_t a, strov::RenderColor c, const strov::RenderRect *r, uint32_t n) override {
        real->clearColor(a, c, r, n);
    }
    void clearDepth(bool d, bool s, float v, uint32_t sv, const strov::RenderRect *r, uint32_t n) override {
        real->clearDepth(d, s, v, sv, r, n);
    }
    void copyBufferRegion(strov::RenderBufferReference d, strov::RenderBufferReference s, uint64_t n) override {
        real->copyBufferRegion(d, s, n);
    }
    void copyTextureRegion(const strov::RenderTextureCopyLocation &d, const strov::RenderTextureCopyLocation &s,
                           uint32_t x, uint32_t y, uint32_t z, const strov::RenderBox *b) override {
        real->copyTextureRegion(d, s, x, y, z, b);
    }
    void copyBuffer(const strov::RenderBuffer *d, const strov::RenderBuffer *s) override { real->copyBuffer(d, s); }
    void copyTexture(const strov::RenderTexture *d, const strov::RenderTexture *s) override { real->copyTexture(d, s); }
    void resolveTexture(const strov::RenderTexture *d, const strov::RenderTexture *s) override {
        real->resolveTexture(d, s);
    }
    void resolveTextureRegion(const strov::RenderTexture *d, uint32_t x, uint32_t y, const strov::RenderTexture *s,
                              const strov::RenderRect *r, strov::RenderResolveMode m) override {
        real->resolveTextureRegion(d, x, y, s, r, m);
    }
    void buildBottomLevelAS(const strov::RenderAccelerationStructure *d, strov::RenderBufferReference s,
                            const strov::RenderBottomLevelASBuildInfo &i) override {
        real->buildBottomLevelAS(d, s, i);
    }
    void buildTopLevelAS(const strov::RenderAccelerationStructure *d, strov::RenderBufferReference s,
                         strov::RenderBufferReference b, const strov::RenderTopLevelASBuildInfo &i) override {
        real->buildTopLevelAS(d, s, b, i);
    }
    void discardTexture(const strov::RenderTexture *t) override { real->discardTexture(t); }
    void resetQueryPool(const strov::RenderQueryPool *p, uint32_t f, uint32_t c) override { real->resetQueryPool(p, f, c); }
    void writeTimestamp(const strov::RenderQueryPool *p, uint32_t i) override { real->writeTimestamp(p, i); }
};

constexpr uint32_t Width = 64;
constexpr uint32_t Height = 48;
// Sets bits 20 and 21 of otherModeH. Calls that carry it in these tests are expected to turn into
// clears, while calls with 0 there are drawn as triangles.
constexpr uint32_t FillMode = 3u << 20;
// FixedRect coordinates are in quarter pixels, hence the factor 4: 64 by 48 pixels become 256 by
// 192. Any rectangle handed to addCall uses the same unit.
const FixedRect Whole(0, 0, Width * 4, Height * 4);

// The cast is unchecked, so this works for textures of the Vulkan backend and nothing else. It
// reads the layout tracked on the CPU side; no GPU work is involved.
strov::RenderTextureLayout layoutOf(const strov::RenderTexture *texture) {
    return static_cast<const strov::VulkanTexture *>(texture)->textureLayout;
}

uint32_t sampleCountOf(const strov::RenderTexture *texture) {
    return static_cast<const strov::VulkanTexture *>(texture)->desc.multisampling.sampleCount;
}

// The fixture holds a complete small renderer environment: worker, shaders, targets, a workload of
// two framebuffer pairs and the tile copies. A test creates the renderer itself, and the shader
// cache if it draws or clears, because some tests put a RecordingDevice underneath. Then it fills
// the workload, calls frame() and reads results back.
class TarqFramebufferRenderer : public strov::test::ValidatedDeviceTest {
protected:
    void SetUp() override {
        ValidatedDeviceTest::SetUp();
        // The base SetUp can skip or fail, and neither stops this function by itself. Without the
        // early return the lines below would go on to build objects on a device that may not
        // exist.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        worker = std::make_unique<RenderWorker>(device.get(), "Renderer Tests", strov::RenderCommandListType::DIRECT);
        shaders = std::make_unique<ShaderLibrary>(false, false);
        shaders->setupCommonShaders(renderInterface.get(), device.get());
        shaders->setupMultisamplingShaders(renderInterface.get(), device.get(), strov::RenderMultisampling());
        framebuffers = std::make_unique<RenderFramebufferManager>(device.get());
        dataUploader = std::make_unique<BufferUploader>(device.get());
        // Two pairs are prepared so that one frame can hold a colour pass and a depth-only pass. A
        // test that needs fewer simply leaves a pair without calls or without a request.
        workload.framebufferPairs.resize(2);
        for (FramebufferPair &pair : workload.framebufferPairs) {
            pair.init();
            pair.colorSize = 2;
            pair.colorWidth = Width;
            pair.fbScissor = Whole;
        }
        workload.framebufferPairCount = 2;
    }

    // The order matters. The renderer and the shader cache may be built on the recording device,
    // so both go before it, and everything made on the real device goes before the base class
    // tears down. Implicit member destruction would not do: recording is declared after
    // shaderCache and would die first. GoogleTest also runs this after a skipped SetUp, where
    // resetting null pointers does nothing.
    void TearDown() override {
        renderer.reset();
        shaderCache.reset();
        workload = Workload();
        dataUploader.reset();
        tileCopies.tileCopies.clear();
        ownTextures.clear();
        framebuffers.reset();
        targets.destroyAll();
        shaders.reset();
        worker.reset();
        recording.reset();
        ValidatedDeviceTest::TearDown();
    }

    // The raster pipelines, made on `on` (the device or a wrapper of it).
    void makeShaderCache(strov::RenderDevice *on) {
        shaderCache = std::make_unique<RasterShaderCache>(1, 2);
        shaderCache->setup(on, strov::RenderShaderFormat::SPIRV, shaders.get(), strov::RenderMultisampling());
        // Waiting here keeps the frames that follow from depending on how far pipeline creation
        // has got.
        ASSERT_TRUE(shaderCache->getUberShaders()->waitForPipelineCreation());
    }

    // Without colour, the key stays default and the target null, which gives a depth-only
    // framebuffer. The depth image sits 0x10000 above the given address, so the default call uses
    // 0x100000 and 0x110000. Calls for different targets need bases that keep those addresses
    // apart, as 0x200000 does.
    RenderFramebufferEntry *makeTargets(bool color, uint32_t address = 0x100000) {
        RenderTarget *colorTarget = nullptr;
        RenderTargetKey colorKey;
        if (color) {
            colorKey = {address, Width, 2, RenderTarget::ColorUsage};
            colorTarget = targets.get(colorKey);
            colorTarget->resize(worker.get(), Width, Height);
        }
        const RenderTargetKey depthKey = {address + 0x10000, Width, 2, RenderTarget::DepthUsage};
        RenderTarget *depthTarget = targets.get(depthKey);
        depthTarget->resize(worker.get(), Width, Height);
        return framebuffers->get({colorKey, depthKey}, colorTarget, depthTarget);
    }

    // Native and scaled width are equal, so the pair is rendered at scale 1. The request borrows
    // pointers from the fixture: call makeShaderCache first, or it carries a null shader cache,
    // and keep the entry's targets alive until the frame is done.
    PairRenderRequest request(uint32_t pair, RenderFramebufferEntry *entry) {
        PairRenderRequest r;
        r.worker = worker.get();
        r.targets = FramebufferTargets::of(*entry);
        r.workload = &workload;
        r.pairIndex = pair;
        r.nativeWidth = Width;
        r.scaledWidth = Width;
        r.scaledHeight = Height;
        r.shaderCache = shaderCache.get();
        return r;
    }

    // The texture belongs to ownTextures until TearDown; the caller gets a borrowed pointer.
    strov::RenderTexture *makeTexture() {
        ownTextures.push_back(device->createTexture(
            strov::RenderTextureDesc::Texture2D(4, 4, 1, strov::RenderFormat::R8G8B8A8_UNORM)));
        return ownTextures.back().get();
    }

    // A tile copy the manager holds, with its texture.
    strov::RenderTexture *addTileCopy(uint64_t id) {
        TileCopy &copy = tileCopies.tileCopies[id];
        copy.id = id;
        // The used area, 32 by 16, is smaller than the 32 by 32 texture on purpose. It lets a test
        // tell apart values derived from the copy's size and values derived from the allocated
        // size.
        copy.width = 32;
        copy.height = 16;
        copy.allocatedWidth = 32;
        copy.allocatedHeight = 32;
        copy.texture = device->createTexture(
            strov::RenderTextureDesc::Texture2D(32, 32, 1, strov::RenderFormat::R8G8B8A8_UNORM));
        return copy.texture.get();
    }

    // The call tile that samples tile copy `id`.
    static CallTile tileCopy(uint64_t id) {
        CallTile tile;
        tile.valid = 1;
        tile.tileCopy = 1;
        // For a tile copy the hash field carries the id under which the manager holds the copy. An
        // id missing from the manager is allowed and makes the lookup fail.
        tile.textureHash = id;
        // Half the width of the copy from addTileCopy and its full height, so the expected
        // coordinate scale is 32 / 16 = 2 in x and 16 / 16 = 1 in y.
        tile.tileCopyWidth = 16;
        tile.tileCopyHeight = 16;
        return tile;
    }

    // The draw data of the workload on the device.
    void uploadDrawData() {
        // Call this once the workload's arrays are complete, since the counts are computed from
        // them before the buffers are made. It also creates the output buffers that a test may
        // want to write by hand, and returns after the uploader has been waited for.
        DrawDataUpload::computeCounts(workload);
        DrawDataUpload::updateBuffers(workload, device.get(), worker.get(), *dataUploader);
        DrawDataUpload::updateOutputBuffers(workload, device.get());
        dataUploader->wait();
    }

    // One frame: every pair with its targets, then the replay on `list`.
    void frame(const std::vector<PairRenderRequest> &requests, strov::RenderCommandList *list,
               const strov::RenderMultisampling &multisampling = strov::RenderMultisampling(),
               const std::function<void()> &beforeSubmit = nullptr) {
        // Opens the frame before any pair is added. The sample count passed here has to match the
        // targets and pipelines in use.
        renderer->resetFramebuffers(worker.get(), false, 1.0f, multisampling);
        for (const PairRenderRequest &r : requests) {
            renderer->renderFramebufferPair(r);
        }
        std::vector<CallTile> &callTiles = workload.drawData.callTiles;
        // The GPU tiles run parallel to the call tiles, one for one, so both arrays must have the
        // same length before the renderer writes into them.
        workload.drawData.gpuTiles.resize(callTiles.size());
        // Runs after the pairs are known and before the instances are submitted. The tests inspect
        // the texture indices in gpuTiles after the submit, because paging can change them from
        // table slots to slots inside a page.
        renderer->updateCallTextures(callTiles.data(), uint32_t(callTiles.size()), workload.drawData.gpuTiles.data(),
                                     tileCopies, nullptr, 1);
        if (beforeSubmit) {
            beforeSubmit();
        }
        renderer->submitInstances(worker.get(), workload.drawBuffers, workload.outputBuffers);
        renderer->waitForUploaders();
        list->begin();
        // Takes the worker and not `list`, so whatever it records does not show up in the
        // recording. It relies on the worker's list already being open, which the begin() above
        // did through the wrapper.
        renderer->uploadBuffers(worker.get(), {dataUploader.get()}, nullptr, nullptr, workload);
        for (uint32_t p = 0; p < renderer->passCount(); p++) {
            renderer->targetBarriers(list, p);
        }
        list->end();
        worker->execute();
        // Blocks until the GPU is done, so a test can read targets and buffers back right after
        // frame() returns. The counts are committed after that point.
        worker->wait();
        DrawDataUpload::commitCounts(workload);
    }

    // T must be exactly as large as one texel of `format`, because the buffer is sized and copied
    // as width * height * sizeof(T) with no padding between rows. For Pixel at 64 by 48 that means
    // 3072 elements, indexed as y * width + x.
    template <typename T>
    std::vector<T> readTexels(strov::RenderTexture *texture, strov::RenderFormat format, uint32_t width, uint32_t height) {
        auto readback = device->createBuffer(strov::RenderBufferDesc::ReadbackBuffer(uint64_t(width) * height * sizeof(T)));
        {
            // The braces around this execution matter: it has to end before the buffer is mapped
            // below, otherwise the copy would not have been run yet.
            RenderWorkerExecution execution(worker.get());
            // Copying needs the texture in this layout, and nothing moves it back afterwards. A
            // later use of the same texture needs its own barrier.
            const strov::RenderTextureBarrier toRead = {texture, strov::RenderTextureLayout::COPY_SOURCE};
            worker->commandList->barriers(strov::RenderBarrierStage::COPY, nullptr, 0, &toRead, 1);
            worker->commandList->copyTextureRegion(
                strov::RenderTextureCopyLocation::PlacedFootprint(readback.get(), format, width, height, 1, width),
                strov::RenderTextureCopyLocation::Subresource(texture));
        }
        std::vector<T> out(size_t(width) * height);
        std::memcpy(out.data(), readback->map(), out.size() * sizeof(T));
        readback->unmap();
        return out;
    }

    // Copies `count` elements from the start of the buffer. The buffer must hold at least count *
    // sizeof(T) bytes.
    template <typename T> std::vector<T> readBuffer(const strov::RenderBuffer *buffer, size_t count) {
        const uint64_t size = count * sizeof(T);
        auto readback = device->createBuffer(strov::RenderBufferDesc::ReadbackBuffer(size));
        {
            RenderWorkerExecution execution(worker.get());
            worker->commandList->copyBufferRegion(readback.get(), buffer, size);
        }
        std::vector<T> values(count);
        std::memcpy(values.data(), readback->map(), size);
        readback->unmap();
        return values;
    }

    // Appends a call to the pair and returns a reference to the stored copy, so the caller can set
    // further fields on it. Use the reference before adding another call, since growing the
    // storage may move it. The scissor and the call's rectangle are the same here.
    DrawCall &addCall(uint32_t pair, uint32_t type, FixedRect scissor, uint32_t otherModeH) {
        FramebufferPair &p = workload.framebufferPairs[pair];
        // Consecutive calls of the same type share one projection; a change of type opens a new
        // one. The lookup at the end depends on this, as it takes the last call of the last
        // projection.
        if (!p.lastProjectionMatches(0, type)) {
            p.addProjection(0, type);
        }
        DrawCall call;
        call.scissor = scissor;
        call.rect = scissor;
        call.otherModeH = otherModeH;
        // Counted over the whole workload and not per pair, so indices stay unique when a test
        // adds calls to both pairs.
        call.callIndex = workload.drawCallCount++;
        p.addDrawCall(call);
        Projection &projection = p.projections[p.projectionCount - 1];
        return projection.drawCalls[projection.drawCallCount - 1];
    }

    std::unique_ptr<RenderWorker> worker;
    std::unique_ptr<ShaderLibrary> shaders;
    std::unique_ptr<RasterShaderCache> shaderCache;
    RenderTargetManager targets;
    std::unique_ptr<RenderFramebufferManager> framebuffers;
    std::unique_ptr<BufferUploader> dataUploader;
    FramebufferManager tileCopies;
    std::vector<std::unique_ptr<strov::RenderTexture>> ownTextures;
    // Stays null in tests that run on the plain device. When it is set, the renderer and the
    // shader cache hold pointers to it.
    std::unique_ptr<RecordingDevice> recording;
    std::unique_ptr<FramebufferRenderer> renderer;
    Workload workload;
};

} // namespace

// Fills become clears: one over the whole target, one over a rectangle, and
// in a pair whose image is only a depth buffer, a clear of the depth with
// the fill value.
TEST_F(TarqFramebufferRenderer, FillsClearColourAndDepth) {
    makeShaderCache(device.get());
    renderer = std::make_unique<FramebufferRenderer>(device.get(), shaders.get());
    // The colours are 5-5-5-1 words. 0xF801 is 11111 00000 00000 1, full red with alpha set, and
    // 0x07C1 is 00000 11111 00000 1, full green with alpha set. The same kind of 16-bit fill word
    // is read as a depth in the second pair.
    const uint16_t red = 0xF801, green = 0x07C1, depthFill = 0x8000;
    addCall(0, Projection::Rectangle, Whole, FillMode).fillColor = red;
    // In pixels this covers x from 16 to 32 and y from 8 to 24, after dividing by 4. It comes
    // after the red fill, so the clears have to keep the order of the calls for green to survive.
    addCall(0, Projection::Rectangle, FixedRect(64, 32, 128, 96), FillMode).fillColor = green;
    addCall(1, Projection::Rectangle, Whole, FillMode).fillColor = depthFill;
    RenderFramebufferEntry *colorEntry = makeTargets(true);
    RenderFramebufferEntry *depthOnly = makeTargets(false, 0x200000);
    RecordingList list(worker->commandList.get());
    frame({request(0, colorEntry), request(1, depthOnly)}, &list);

    // Two fills of the first pair and one of the second, with no merging. The assertion also
    // guards the access to element 0 below.
    ASSERT_EQ(renderer->instances().size(), 3u);
    const strov::RenderRect whole = renderer->instances()[0].clearRect;
    // clearRect is in whole pixels: 256 / 4 = 64 on the right and 192 / 4 = 48 at the bottom.
    EXPECT_EQ(whole.right, int32_t(Width));
    EXPECT_EQ(whole.bottom, int32_t(Height));
    // The colour pass bound its raster state, the depth-only pass none.
    EXPECT_EQ(list.textureSetBinds.size(), 1u);

    const std::vector<Pixel> pixels =
        readTexels<Pixel>(colorEntry->colorTarget->texture.get(), strov::RenderFormat::R8G8B8A8_UNORM, Width, Height);
    for (uint32_t y = 0; y < Height; y++) {
        for (uint32_t x = 0; x < Width; x++) {
            // Left and top edges belong to the rectangle, right and bottom do not. A clear that is
            // one pixel off on any side fails here.
            const bool inside = x >= 16 && x < 32 && y >= 8 && y < 24;
            ASSERT_EQ(pixels[y * Width + x], colorOfWord(inside ? green : red)) << x << "," << y;
        }
    }
    const std::vector<float> depths =
        readTexels<float>(depthOnly->depthTarget->texture.get(), strov::RenderFormat::D32_FLOAT, Width, Height);
    for (float d : depths) {
        ASSERT_FLOAT_EQ(d, depthToFloat(depthFill));
    }
}

// Tile copies take free slots and write their GPU tiles, TMEM textures take
// the cache's; a copy the manager does not hold or a texture the cache does
// not know leaves its tile as it was, as does an invalid tile.
TEST_F(TarqFramebufferRenderer, CallTexturesFromTileCopies) {
    // No shader cache is needed, since this test resolves tiles and never renders a pair.
    renderer = std::make_unique<FramebufferRenderer>(device.get(), shaders.get());
    renderer->resetFramebuffers(worker.get(), false, 1.0f, strov::RenderMultisampling());
    FramebufferRenderer::TextureTable &table = renderer->textureTable();
    // The table is filled by hand: nine slots counted as taken, of which slot 5 is free. The first
    // copy can reuse that slot, and the next one has to extend the table.
    table.textureCount = 9;
    table.textures.assign(9, nullptr);
    table.alternatives.assign(9, nullptr);
    table.versions.assign(9, 1);
    table.freeSlots = {5};
    // Id 12 is left out so that its tile finds nothing. Id 14 is held, but its tile is marked
    // invalid below, which separates the two reasons for skipping a tile.
    for (uint64_t id : {11, 13, 14}) {
        addTileCopy(id);
    }
    std::vector<CallTile> tiles = {tileCopy(11), tileCopy(12), tileCopy(13), tileCopy(14)};
    tiles[0].reinterpret = 1;
    tiles[3].valid = 0;
    GPUTile untouched;
    // A recognisable index and all flag bits set. A skipped tile must keep these bytes, and in a
    // written tile the flags show exactly which bits were cleared.
    untouched.textureIndex = 77;
    untouched.flags = 0xFFFFFFFFu;
    std::vector<GPUTile> gpuTiles(4, untouched);
    renderer->updateCallTextures(tiles.data(), 4, gpuTiles.data(), tileCopies, nullptr, 1);

    EXPECT_EQ(gpuTiles[0].textureIndex, 5u);
    // Slot 5 went to copy 11, and the missing copy 12 took none. Copy 13 therefore gets the first
    // slot past the old end, index 9, and the count grows to 10.
    EXPECT_EQ(gpuTiles[2].textureIndex, 9u);
    EXPECT_EQ(renderer->textureTable().textureCount, 10u);
    EXPECT_FLOAT_EQ(gpuTiles[0].tcScale.x, 2.0f);
    EXPECT_FLOAT_EQ(gpuTiles[0].tcScale.y, 1.0f);
    // The height of the allocated texture, 32, and not the 16 rows the copy uses.
    EXPECT_FLOAT_EQ(gpuTiles[0].textureDimensions.y, 32.0f);
    // The low byte E6 is 1110 0110: bits 3 and 4 are cleared as in the other tile copy, and bit 0
    // as well because this tile has reinterpret set. The tile without it ends in E7, with bit 0
    // still set.
    EXPECT_EQ(gpuTiles[0].flags, 0xFFFFFFE6u);
    EXPECT_EQ(gpuTiles[2].flags, 0xFFFFFFE7u);
    EXPECT_EQ(gpuTiles[2].texelMask[0], 0xFFFFFFFFu);
    for (uint32_t i : {1u, 3u}) {
        EXPECT_EQ(std::memcmp(&gpuTiles[i], &untouched, sizeof(GPUTile)), 0) << i;
    }
    // Only the copies that were resolved, 11 and 13, are bound. The invalid tile adds no binding
    // although its copy exists.
    EXPECT_EQ(renderer->tileCopyBindings().size(), 2u);

    // A TMEM texture: the cache's slot and size, no shift or mask, and the
    // overflow flag while it has no replacement.
    TextureCache cache(nullptr, nullptr, 0, nullptr);
    TileDescriptor tmemTile;
    // Two textures of different sizes, so that slot 1 and the size 16 by 32 can come from the
    // second hash alone. The wait below makes both known to the cache before the lookup.
    cache.queueGPUUploadTMEM(0x1234, 1, nullptr, 0, 24, 8, 0, tmemTile, false);
    cache.queueGPUUploadTMEM(0x5678, 1, nullptr, 0, 16, 32, 0, tmemTile, false);
    cache.waitForGPUUploads();
    CallTile fromTMEM;
    fromTMEM.valid = 1;
    fromTMEM.textureHash = 0x5678;
    fromTMEM.tmemOverflow = 1;
    CallTile unknown = fromTMEM;
    unknown.textureHash = 0x9999;
    const CallTile both[] = {fromTMEM, unknown};
    GPUTile resolved[2] = {untouched, untouched};
    renderer->updateCallTextures(both, 2, resolved, tileCopies, &cache, 2);
    EXPECT_EQ(resolved[0].textureIndex, 1u);
    EXPECT_FLOAT_EQ(resolved[0].textureDimensions.x, 16.0f);
    EXPECT_FLOAT_EQ(resolved[0].textureDimensions.y, 32.0f);
    EXPECT_EQ(resolved[0].texelShift[0], 0u);
    EXPECT_EQ(resolved[0].texelMask[1], 0xFFFFFFFFu);
    // The low byte C8 is 1100 1000. Starting from all ones, bits 0, 1, 2, 4 and 5 are cleared,
    // while bit 3 and everything above bit 5 remain set.
    EXPECT_EQ(resolved[0].flags, 0xFFFFFFC8u);
    EXPECT_EQ(std::memcmp(&resolved[1], &untouched, sizeof(GPUTile)), 0);
}

// After a change of sample count the dummies are made again with the new
// count and get their first barrier again.
TEST_F(TarqFramebufferRenderer, DummiesFollowTheMultisampling) {
    // The supported counts form a bit mask in which the value 4 stands for four samples. Both
    // formats are checked because the colour and the depth dummy change together.
    const bool fourSamples = (device->getSampleCountsSupported(strov::RenderFormat::R8G8B8A8_UNORM) & 4) != 0 &&
                             (device->getSampleCountsSupported(strov::RenderFormat::D32_FLOAT) & 4) != 0;
    if (!fourSamples) {
        GTEST_SKIP() << "no 4-sample targets";
    }
    renderer = std::make_unique<FramebufferRenderer>(device.get(), shaders.get());
    strov::RenderMultisampling four;
    four.sampleCount = 4;
    for (const strov::RenderMultisampling &multisampling : {strov::RenderMultisampling(), four}) {
        SCOPED_TRACE(multisampling.sampleCount);
        // The same renderer serves both rounds. The first starts from nothing, while the second
        // must drop the single-sample dummies before a frame with four samples.
        if (multisampling.sampleCount != 1) {
            renderer->resetMultisampling();
        }
        RecordingList list(worker->commandList.get());
        // With no requests there is no pass, so the dummies are what this frame is about.
        frame({}, &list, multisampling);
        ASSERT_NE(renderer->colorDummy(), nullptr);
        EXPECT_EQ(sampleCountOf(renderer->colorDummy()), multisampling.sampleCount);
        EXPECT_EQ(sampleCountOf(renderer->depthDummy()), multisampling.sampleCount);
        // The layouts the device tracks: each dummy had its first barrier.
        EXPECT_EQ(layoutOf(renderer->colorDummy()), strov::RenderTextureLayout::SHADER_READ);
        EXPECT_EQ(layoutOf(renderer->depthDummy()), strov::RenderTextureLayout::DEPTH_READ);
    }
}

// A depth test over single-sample targets runs the single-sample program:
// faces behind the drawn depth collapse to the tested vertex, the others keep
// their indices, and the calls behind it draw from the filtered list.
TEST_F(TarqFramebufferRenderer, SingleSampleVertexTest) {
    makeShaderCache(device.get());
    renderer = std::make_unique<FramebufferRenderer>(device.get(), shaders.get());
    DrawData &d = workload.drawData;
    // Three vertices (positions are written into the screen buffer below).
    for (int v = 0; v < 3; v++) {
        d.srcPos.insert(d.srcPos.end(), {0, 0, 0, 1});
        d.srcTc.insert(d.srcTc.end(), {0, 0});
        d.srcCol.insert(d.srcCol.end(), {255, 255, 255, 255});
        d.srcWorldIndices.push_back(0);
        d.srcViewProjIndices.push_back(0);
        d.srcFogIndices.push_back(0);
        d.srcLightIndices.push_back(0);
        d.srcLightCounts.push_back(0);
        d.srcLookAtIndices.push_back(0);
    }
    // The first three indices belong to the test call, which starts at 0. The draw starts at 3 and
    // has the two triangles 0 1 2 and 2 1 0. The value 9 names no vertex, so reading from the
    // wrong start shows up in the filtered list.
    d.srcFaceIndices = {9, 9, 9, 0, 1, 2, 2, 1, 0};
    d.renderParams.resize(1);
    // Two triangles of three indices, the number the vertex test has to filter.
    workload.testZIndexCount = 6;
    workload.drawData.viewports.push_back({});
    workload.drawData.viewportClipRatios.push_back({0, 0, 0, 0});
    workload.drawData.viewportOrigins.push_back(2048);
    // Scale and translation map -1..1 to 0..64 in x and 0..48 in y, which is the size of the
    // target.
    workload.drawData.viewports[0].scale = {32.0f, 24.0f, 1.0f};
    workload.drawData.viewports[0].translate = {32.0f, 24.0f, 0.0f};
    workload.drawData.viewportClipRatios[0] = {1, 1, -1, -1};
    DrawCall test;
    test.scissor = Whole;
    // This call draws nothing itself. It tests vertex 1 against the depth, and its result decides
    // about the faces of the call added after it.
    test.vertexTestMode = 1;
    test.vertexTestIndex = 1;
    test.faceIndicesStart = 0;
    FramebufferPair &pair = workload.framebufferPairs[0];
    pair.addProjection(0, Projection::Perspective);
    pair.addDrawCall(test);
    DrawCall draw;
    draw.scissor = Whole;
    draw.triangleCount = 2;
    draw.faceIndicesStart = 3;
    pair.addDrawCall(draw);
    uploadDrawData();

    // Against a cleared depth of 1.0, a vertex at 0.5 is in front and passes. At exactly 1.0 it is
    // not in front, so the equal case counts as hidden.
    for (const float z : {0.5f, 1.0f}) {
        SCOPED_TRACE(z);
        RenderFramebufferEntry *entry = makeTargets(true);
        {
            RenderWorkerExecution execution(worker.get());
            // The depth is cleared anew in each round, so the second does not test against
            // anything left by the first.
            entry->depthTarget->clearDepthTarget(worker.get());
        }
        // Vertex 1 at pixel (1, 1), depth z; the cleared depth is 1.0.
        const float screen[12] = {0, 0, 0, 1, 1, 1, z, 1, 0, 0, 0, 1};
        auto upload = device->createBuffer(strov::RenderBufferDesc::UploadBuffer(sizeof(screen)));
        std::memcpy(upload->map(), screen, sizeof(screen));
        upload->unmap();
        {
            RenderWorkerExecution execution(worker.get());
            // Overwrites the transformed positions directly, so the depth compared does not depend
            // on a vertex transform. This needs the output buffers from uploadDrawData and has to
            // come before the frame that runs the test.
            worker->commandList->copyBufferRegion(workload.outputBuffers[OutputBufferIndex::DstPos].buffer.get(),
                                                  upload.get(), sizeof(screen));
        }
        RecordingList list(worker->commandList.get());
        frame({request(0, entry)}, &list);
        const std::vector<uint32_t> filtered =
            readBuffer<uint32_t>(workload.outputBuffers[OutputBufferIndex::TestZIndices].buffer.get(), 6);
        // When the vertex is hidden, all six indices become 1. Both triangles then have three
        // identical corners and cover no pixels.
        const std::vector<uint32_t> expected =
            z < 1.0f ? std::vector<uint32_t>{0, 1, 2, 2, 1, 0} : std::vector<uint32_t>(6, 1);
        EXPECT_EQ(filtered, expected);
        // The filtering happens on the GPU, so the recorded draw is there in both rounds; just the
        // indices it reads differ. The test call adds no draw of its own.
        EXPECT_EQ(list.draws, 1u);
    }
}

// Without descriptor indexing a pass whose draws sample more textures than a
// page holds is split into runs; each run's page holds exactly its draws'
// textures (the rest the dummy) in set 1 and a one-dimensional TMEM image in
// every slot of set 2, their tiles index inside it, and the validation layer
// stays silent. A draw with an empty scissor records nothing.
TEST_F(TarqFramebufferRenderer, PagesSplitAPassIntoRuns) {
    // The capability is switched off before the shader cache and the renderer are created, because
    // both are built on this device and have to agree about paging.
    recording = std::make_unique<RecordingDevice>(device.get());
    recording->capabilities.descriptorIndexing = false;
    makeShaderCache(recording.get());
    renderer = std::make_unique<FramebufferRenderer>(recording.get(), shaders.get());
    const uint32_t page = FramebufferTexturePageSize;
    ASSERT_EQ(renderer->texturePageSize(), page);
    ASSERT_NE(renderer->tmemDummy(), nullptr);

    DrawData &d = workload.drawData;
    // Six vertices make the two triangles that the calls below ask for. Which pixels they cover is
    // not checked; the test looks at binds, tiles and descriptor writes.
    for (int v = 0; v < 6; v++) {
        d.triPos.insert(d.triPos.end(), {float(v % 2), float(v / 2), 0.5f, 1.0f});
        d.triTc.insert(d.triTc.end(), {0.0f, 0.0f});
        d.triCol.insert(d.triCol.end(), {1.0f, 1.0f, 1.0f, 1.0f});
    }
    // One texture more than a page holds, each drawn by its own call, and a
    // last call that draws nothing.
    const uint32_t drawn = page + 1;
    std::vector<strov::RenderTexture *> textures;
    // One more than is drawn: the extra texture belongs to the call with the empty scissor and
    // must not appear in a page.
    for (uint32_t i = 0; i < drawn + 1; i++) {
        textures.push_back(addTileCopy(100 + i));
    }
    {
        RenderWorkerExecution execution(worker.get());
        for (strov::RenderTexture *t : textures) {
            // These textures were created by the fixture and have not been in any pass, so they
            // are brought into the layout for sampling by hand before the frame.
            const strov::RenderTextureBarrier barrier = {t, strov::RenderTextureLayout::SHADER_READ};
            worker->commandList->barriers(strov::RenderBarrierStage::GRAPHICS, nullptr, 0, &barrier, 1);
        }
    }
    for (uint32_t i = 0; i < drawn + 1; i++) {
        // The last rectangle has left and right both at 40, so its width is zero even though its
        // height is not.
        DrawCall &call = addCall(0, Projection::Rectangle, i < drawn ? Whole : FixedRect(40, 40, 40, 80), 0);
        call.triangleCount = 2;
        // Call i points to tile i, which is pushed in the same step, and that tile names copy 100
        // + i. The expected page contents below rely on this one-to-one order.
        call.tileIndex = i;
        call.tileCount = 1;
        d.callTiles.push_back(tileCopy(100 + i));
    }
    // One entry for each call, the empty one included. It has to be in place before the draw data
    // is uploaded.
    d.renderParams.resize(drawn + 1);
    uploadDrawData();
    RenderFramebufferEntry *entry = makeTargets(true);
    RecordingList list(worker->commandList.get());
    frame({request(0, entry)}, &list);

    // page + 1 textures fill the first page and put one into the second. The texture of the empty
    // call would also fit there, so the slot check below is what shows it was left out.
    ASSERT_EQ(renderer->pageCount(), 2u);
    EXPECT_EQ(list.draws, drawn);
    for (const strov::RenderRect &s : list.scissors) {
        EXPECT_LT(s.left, s.right);
    }
    const std::vector<GPUTile> &gpuTiles = d.gpuTiles;
    for (uint32_t i = 0; i < page; i++) {
        EXPECT_EQ(gpuTiles[i].textureIndex, i) << i;
    }
    // The index starts again at 0 in the second page, since it counts inside the page and not
    // through the whole frame.
    EXPECT_EQ(gpuTiles[page].textureIndex, 0u);
    // Bound: page 0 before the first draw, page 1 before the last.
    ASSERT_EQ(list.textureSetBinds.size(), 2u);
    EXPECT_EQ(list.drawsAtBind[0], 0u);
    EXPECT_EQ(list.drawsAtBind[1], page);
    for (uint32_t p = 0; p < 2; p++) {
        SCOPED_TRACE(p);
        FramebufferRendererDescriptorTextureSet *set = renderer->pageSet(p);
        FramebufferRendererDescriptorTextureSet *tmemSet = renderer->pageTmemSet(p);
        ASSERT_NE(set, nullptr);
        ASSERT_NE(tmemSet, nullptr);
        EXPECT_EQ(list.textureSetBinds[p], set->descriptorSet.get());
        // The cast works because the renderer created its sets through the recording device, and
        // the wrapper keeps what was written to each index.
        auto *written = dynamic_cast<RecordingSet *>(set->descriptorSet.get());
        auto *writtenTmem = dynamic_cast<RecordingSet *>(tmemSet->descriptorSet.get());
        ASSERT_NE(written, nullptr);
        ASSERT_NE(writtenTmem, nullptr);
        for (uint32_t slot = 0; slot < page; slot++) {
            const strov::RenderTexture *expected =
                p == 0 ? textures[slot] : (slot == 0 ? textures[page] : renderer->textureDummy());
            EXPECT_EQ(written->textures[set->gTextures + slot], expected) << slot;
            // Tile copies have no TMEM bytes.
            EXPECT_EQ(writtenTmem->textures[tmemSet->gTMEM + slot], renderer->tmemDummy()) << slot;
        }
        // The loop above has touched page different indices, and a missing one would already have
        // failed as null. This size check therefore finds writes outside the page's slots.
        EXPECT_EQ(written->textures.size(), page);
        EXPECT_EQ(writtenTmem->textures.size(), page);
    }
}

// With descriptor indexing the texture set holds what the raster programs'
// arrays reach, one page; a frame with one texture past it binds pages of
// that size, and the tiles of the draws index inside them.
TEST_F(TarqFramebufferRenderer, IndexedTexturesStopAtTheBound) {
    recording = std::make_unique<RecordingDevice>(device.get());
    recording->capabilities.descriptorIndexing = true;
    makeShaderCache(recording.get());
    renderer = std::make_unique<FramebufferRenderer>(recording.get(), shaders.get());
    const uint32_t bound = FramebufferTexturePageSize;
    ASSERT_EQ(renderer->texturePageSize(), bound);
    renderer->resetFramebuffers(worker.get(), false, 1.0f, strov::RenderMultisampling());
    // A single texture stands in for all slots of the cache, since the test needs the number of
    // taken slots and not their contents.
    strov::RenderTexture *cached = makeTexture();
    strov::RenderTexture *copies[2] = {addTileCopy(200), addTileCopy(201)};
    // The two tile copies come on top of these. With bound - 2 the table ends at exactly bound and
    // still fits; with bound it reaches bound + 2 and has to be paged.
    for (const uint32_t cachedCount : {bound - 2, bound}) {
        SCOPED_TRACE(cachedCount);
        FramebufferRenderer::TextureTable &table = renderer->textureTable();
        table.textureCount = cachedCount;
        table.textures.assign(cachedCount, cached);
        table.alternatives.assign(cachedCount, nullptr);
        table.versions.assign(cachedCount, 1);
        // With no free slot the copies must go behind the cached textures, which makes their
        // expected indices cachedCount and cachedCount + 1.
        table.freeSlots.clear();
        // The two rounds use different counts, so this gives the refilled table a different
        // version in the second round.
        table.version = cachedCount;
        // Starts the round without calls or tiles from the one before. The replacement also drops
        // the pairs from SetUp, so one pair is set up again by hand.
        workload = Workload();
        workload.framebufferPairs.resize(1);
        workload.framebufferPairs[0].init();
        workload.framebufferPairs[0].fbScissor = Whole;
        for (uint32_t i = 0; i < 2; i++) {
            DrawCall &call = addCall(0, Projection::Rectangle, Whole, 0);
            call.triangleCount = 2;
            call.tileIndex = i;
            call.tileCount = 1;
            workload.drawData.callTiles.push_back(tileCopy(200 + i));
        }
        PairRenderRequest r = request(0, makeTargets(true));
        renderer->resetFramebuffers(worker.get(), false, 1.0f, strov::RenderMultisampling());
        renderer->renderFramebufferPair(r);
        std::vector<GPUTile> gpuTiles(2);
        renderer->updateCallTextures(workload.drawData.callTiles.data(), 2, gpuTiles.data(), tileCopies, nullptr, 1);
            // Has to follow updateCallTextures, which gives the copies their slots. No command
            // list is replayed in this test: the checks below read the renderer's state and the
            // recorded descriptor writes.
            renderer->submitInstances(worker.get(), workload.drawBuffers, workload.outputBuffers);
        renderer->waitForUploaders();

        // The two copies took the slots after the cache's.
        const uint32_t slots = cachedCount + 2;
        EXPECT_EQ(renderer->pagedTextures(), slots > bound);
        // Covers every set created on this device since the test began, so a write past the bound
        // in either round is caught, whichever set it went to.
        for (RecordingSet *set : recording->sets) {
            for (const auto &[index, texture] : set->textures) {
                ASSERT_LT(index, bound);
            }
        }
        if (slots <= bound) {
            EXPECT_EQ(gpuTiles[0].textureIndex, cachedCount);
            EXPECT_EQ(gpuTiles[1].textureIndex, cachedCount + 1);
        } else {
            // Paging depends on the size of the table, but a page holds what the draws sample. The
            // two draws need two textures, so one page is enough.
            ASSERT_EQ(renderer->pageCount(), 1u);
            auto *page = dynamic_cast<RecordingSet *>(renderer->pageSet(0)->descriptorSet.get());
            ASSERT_NE(page, nullptr);
            for (uint32_t i = 0; i < 2; i++) {
                ASSERT_LT(gpuTiles[i].textureIndex, bound);
                // Follows the path a shader takes: the tile's index, offset by the start of the
                // texture array in the set, must lead to the copy that the tile named.
                EXPECT_EQ(page->textures[renderer->pageSet(0)->gTextures + gpuTiles[i].textureIndex], copies[i]);
            }
            EXPECT_NE(gpuTiles[0].textureIndex, gpuTiles[1].textureIndex);
        }
    }
}
