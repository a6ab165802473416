// The full sync of a frame of N draw calls: the draw-call pass alone (keys,
// blender, tiles, parameters), the same with a draw-call preset that
// matches every call (materials and attached lights), and the same with the
// draw data going to the first Vulkan device (uploads). The differences
// between the three are the cost of materials and of uploads. Last, one
// 320x240 pair of fill rectangles rendered into RDRAM on the device.
#include <benchmark/benchmark.h>

#include <memory>

#include "aesk_testing/tarq/blank_microcode_support.h"
#include "aesk_testing/tarq/state_device_release_support.h"
#include "aesk_testing/allocation_count.h"
#include "dlasm/dlasm.h"
#include "tarq/buffer_uploader.h"
#include "tarq/frame_pipeline.h"
#include "tarq/interpreter.h"
#include "tarq/render_worker.h"
#include "tarq/shader_library.h"
#include "tarq/state.h"

using namespace Tarq;

namespace {

enum class Variant { DrawCalls, Materials, Uploads };

struct Frame {
    // The device first, so that it goes last.
    std::unique_ptr<strov::RenderInterface> renderInterface;
    std::unique_ptr<strov::RenderDevice> device;
    std::unique_ptr<RenderWorker> worker;
    std::unique_ptr<BufferUploader> uploaders[2];
    std::vector<uint8_t> rdram = std::vector<uint8_t>(1 << 20);
    uint32_t mi = 0;
    UserConfiguration userConfig;
    EnhancementConfiguration enhancement;
    WorkloadQueue queue;
    State state{rdram.data(), uint32_t(rdram.size()), &mi, nullptr};

    // False when the variant needs a device and there is none.
    bool setUp(Variant variant) {
        State::Core core;
        core.workloadQueue = &queue;
        core.userConfig = &userConfig;
        core.enhancementConfig = &enhancement;
        if (variant == Variant::Uploads) {
            renderInterface = strov::createInterface(strov::Api::Vulkan);
            device = renderInterface != nullptr ? renderInterface->createDevice("") : nullptr;
            if (device == nullptr) {
                return false;
            }
            worker = std::make_unique<RenderWorker>(device.get(), "Bench Full Sync", strov::RenderCommandListType::DIRECT);
            uploaders[0] = std::make_unique<BufferUploader>(device.get());
            uploaders[1] = std::make_unique<BufferUploader>(device.get());
            core.device = device.get();
            core.framebufferGraphicsWorker = worker.get();
            core.bufferUploaders = {uploaders[0].get(), uploaders[1].get(), nullptr};
        }
        state.setup(core);
        if (variant == Variant::Materials) {
            PresetLights lights;
            lights.lights["a"] = {LightDescription{}, true};
            state.lightsPresets["lamp"] = lights;
            PresetMaterial material;
            material.lightPresetName = "lamp";
            material.description.enabledAttributes = 1u << 8;
            state.materialPresets["shiny"] = material;
            PresetDrawCall every;
            every.materialPresetName = "shiny";
            state.drawCallPresetMatcher.drawCallPresets["every"] = every;
        }
        return true;
    }

    // N rectangle calls of two triangles and one tile each, a few state
    // changes apart as a game's HUD and sprites are.
    void record(uint32_t calls) {
        Workload &w = state.currentWorkload();
        w.addFramebufferPair(0x100000, 0, 2, 320, 0x200000);
        FramebufferPair &pair = w.currentFramebufferPair();
        pair.addProjection(0, Projection::Rectangle);
        DrawData &data = w.drawData;
        for (uint32_t i = 0; i < calls; i++) {
            DrawCall call;
            call.triangleCount = 2;
            call.otherModeH = (i % 3 == 0) ? 0x100000u : 0;
            call.otherModeL = 0x00550000u ^ (i & 0x30);
            call.combine = {0x00FC1234u ^ (i & 7), 0xFFFE5678u};
            call.callIndex = w.drawCallCount++;
            call.tileIndex = uint32_t(data.rdpTiles.size());
            call.tileCount = 1;
            data.rdpTiles.push_back({});
            CallTile tile;
            tile.textureHash = 0x1234 + (i & 15);
            data.callTiles.push_back(tile);
            data.triPos.insert(data.triPos.end(), 24, float(i));
            pair.addDrawCall(call);
        }
    }
};

void fullSyncOfCalls(benchmark::State &bench, Variant variant) {
    const uint32_t calls = uint32_t(bench.range(0));
    Frame frame;
    if (!frame.setUp(variant)) {
        bench.SkipWithError("no Vulkan device");
        return;
    }
    // One warm frame per ring slot first.
    for (uint32_t i = 0; i < WorkloadQueue::SlotCount; i++) {
        frame.record(calls);
        frame.state.fullSync();
    }
    const uint64_t before = aesk::testing::allocation_calls();
    for (auto _ : bench) {
        bench.PauseTiming();
        frame.record(calls);
        bench.ResumeTiming();
        frame.state.fullSync();
    }
    bench.counters["ns/call"] = benchmark::Counter(double(bench.iterations()) * calls,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (aesk::testing::allocation_calls_counted()) {
        // Recording the frame allocates nothing once warm either.
        bench.counters["allocs/iter"] =
            benchmark::Counter(double(aesk::testing::allocation_calls() - before) / double(bench.iterations()));
    }
}

} // namespace

static void BM_FullSyncDrawCallPass(benchmark::State &bench) { fullSyncOfCalls(bench, Variant::DrawCalls); }
BENCHMARK(BM_FullSyncDrawCallPass)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

static void BM_FullSyncWithMaterials(benchmark::State &bench) { fullSyncOfCalls(bench, Variant::Materials); }
BENCHMARK(BM_FullSyncWithMaterials)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

static void BM_FullSyncWithUploads(benchmark::State &bench) { fullSyncOfCalls(bench, Variant::Uploads); }
BENCHMARK(BM_FullSyncWithUploads)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// A frame of four fill rectangles into one 320x240 16-bit image, walked and
// fully synced with "Render to RAM" on: the render, the read-back and the
// write into RDRAM.
static void BM_RenderToRAMOnePair(benchmark::State &bench) {
    auto renderInterface = strov::createInterface(strov::Api::Vulkan);
    auto device = renderInterface != nullptr ? renderInterface->createDevice("") : nullptr;
    if (device == nullptr) {
        bench.SkipWithError("no Vulkan device");
        return;
    }
    {
        ShaderLibrary shaders(false, false);
        shaders.setupCommonShaders(renderInterface.get(), device.get());
        shaders.setupMultisamplingShaders(renderInterface.get(), device.get(), strov::RenderMultisampling());
        RenderWorker worker(device.get(), "Framebuffer Graphics", strov::RenderCommandListType::DIRECT);
        BufferUploader drawData(device.get()), transforms(device.get()), tiles(device.get());
        dlasm::Rdram rdram(1 << 20);
        uint32_t mi = 0;
        UserConfiguration userConfig;
        EmulatorConfiguration emulator;
        WorkloadQueue queue;
        State state(rdram.data(), uint32_t(rdram.size()), &mi, nullptr);
        Interpreter interpreter;
        interpreter.setup(&state);
        State::Core core;
        core.interpreter = &interpreter;
        core.device = device.get();
        core.framebufferGraphicsWorker = &worker;
        core.shaderLibrary = &shaders;
        core.bufferUploaders = {&drawData, &transforms, &tiles};
        core.workloadQueue = &queue;
        core.userConfig = &userConfig;
        core.emulatorConfig = &emulator;
        state.setup(core);
        state.rdp->setGBIForRDP();
        tarq_test::registerBlankMicrocode();
        interpreter.loadUCodeGBI(0x100, 0x200, true);
        constexpr uint32_t List = 0x1000;
        dlasm::Assembler dl(rdram, List);
        dl.setColorImage(0, 2, 320, 0x40000).setScissor(0, 0, 0, 320 << 2, 240 << 2).setOtherMode(0x3000C0, 0);
        for (uint32_t i = 0; i < 4; i++) {
            dl.setFillColor(0xF801F801u >> i).fillRectangle(i * 40 << 2, i * 30 << 2, (319 - i * 20) << 2, 239 << 2);
        }
        dl.fullSync().command(0xB8000000u, 0);
        for (auto _ : bench) {
            interpreter.processDisplayLists(List, rdram.at(List));
        }
        tarq_test::releaseDeviceObjects(state, queue);
    }
}
BENCHMARK(BM_RenderToRAMOnePair)->Unit(benchmark::kMillisecond);
