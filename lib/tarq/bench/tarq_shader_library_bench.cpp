// The shader library on the first Vulkan device: wall time of both set-up
// steps, and GPU time (timestamps) of the framebuffer upload programs and the
// TMEM decoder at the console's two common resolutions.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "strov/render_interface.h"
#include "tarq/shader_descriptor_sets.h"
#include "tarq/shader_library.h"

namespace {

using namespace strov;

// Times the shader library's set-up on the processor and its compute programs on the GPU. The
// set-up benchmarks call the library directly in the timed loop. The GPU benchmarks first create
// images, buffers and descriptor sets, then hand a recording function to a timer class that
// submits it once per iteration and reports the difference of two timestamps. The benchmarks share
// one device but make their own libraries, and are skipped when there is no device.
struct Device {
    std::unique_ptr<RenderInterface> renderInterface = createInterface(Api::Vulkan);
    std::unique_ptr<RenderDevice> device = renderInterface ? renderInterface->createDevice("") : nullptr;
};

Device &sharedDevice() {
    // Built on the first call and kept until the program ends, so device creation stays outside
    // the timed loops.
    static Device device;
    return device;
}

void setup_common_shaders(benchmark::State &state) {
    Device &d = sharedDevice();
    if (!d.device) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    for (auto _ : state) {
        // A fresh library for each iteration makes the set-up start from nothing; its construction
        // and destruction are timed too.
        Tarq::ShaderLibrary library(false, false);
        library.setupCommonShaders(d.renderInterface.get(), d.device.get());
        benchmark::DoNotOptimize(library.textureDecode.pipeline.get());
    }
}

void setup_multisampling_shaders(benchmark::State &state) {
    Device &d = sharedDevice();
    if (!d.device) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    Tarq::ShaderLibrary library(false, false);
    // The common step is done once, untimed; the loop then repeats only the multisampling step on
    // this same library.
    library.setupCommonShaders(d.renderInterface.get(), d.device.get());
    for (auto _ : state) {
        library.setupMultisamplingShaders(d.renderInterface.get(), d.device.get(), RenderMultisampling());
        benchmark::DoNotOptimize(library.rspVertexTestZ.pipeline.get());
    }
}

// One program's dispatch over a width × height image between two
// timestamps; each iteration's time is the GPU's.
class GpuTimer {
public:
    // The pool has two queries, one for the time before the recorded work and one for the time
    // after it.
    explicit GpuTimer(RenderDevice *device)
        : queue(device->createCommandQueue(RenderCommandListType::DIRECT)), list(queue->createCommandList()),
          fence(device->createCommandFence()), queries(device->createQueryPool(2)) {}

    // The callback is run anew in every iteration, on a list that is already open. It should only
    // add commands, since begin, end and submission happen here.
    template <typename Record> void run(benchmark::State &state, Record record) {
        for (auto _ : state) {
            list->begin();
            // Vulkan requires a query to be reset before it is written again, and both are reused
            // in each iteration.
            list->resetQueryPool(queries.get(), 0, 2);
            list->writeTimestamp(queries.get(), 0);
            record(list.get());
            list->writeTimestamp(queries.get(), 1);
            list->end();
            const RenderCommandList *lists[] = {list.get()};
            queue->executeCommandLists(lists, 1, nullptr, 0, nullptr, 0, fence.get());
            // The wait comes before the results are read and before the next iteration begins the
            // same list again, so the GPU has finished with both.
            queue->waitForCommandFence(fence.get());
            queries->queryResults();
            const uint64_t *ns = queries->getResults();
            // The results are in nanoseconds and SetIterationTime takes seconds: a difference of
            // 250,000 becomes 0.00025. Recording, submission and the fence wait are left out of
            // the figure.
            state.SetIterationTime(double(ns[1] - ns[0]) * 1e-9);
        }
    }

private:
    // The command list is created from the queue, and members are initialised in declaration
    // order, so the queue must stay first.
    std::unique_ptr<RenderCommandQueue> queue;
    std::unique_ptr<RenderCommandList> list;
    std::unique_ptr<RenderCommandFence> fence;
    std::unique_ptr<RenderQueryPool> queries;
};

std::unique_ptr<RenderTexture> storageImage(RenderDevice *device, uint32_t width, uint32_t height, RenderFormat format) {
    return device->createTexture(RenderTextureDesc::Texture2D(width, height, 1, format, RenderTextureFlag::STORAGE));
}

// Both variants get the same inputs, outputs and push constants; readAll only chooses which
// pipeline is dispatched.
void framebuffer_upload(benchmark::State &state, bool readAll) {
    Device &d = sharedDevice();
    if (!d.device) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    // The argument is the width of a 4:3 picture: 320 gives 240 rows and 640 gives 480.
    const uint32_t width = uint32_t(state.range(0)), height = width * 3 / 4;
    RenderDevice *device = d.device.get();
    Tarq::ShaderLibrary library(false, false);
    library.setupCommonShaders(d.renderInterface.get(), device);
    // Two uploads that differ in every other word, so read-changes writes
    // half of the pixels.
    std::vector<uint16_t> next(width * height), previous(width * height);
    for (size_t i = 0; i < next.size(); i++) {
        next[i] = uint16_t(i * 40503u);
        // Even words are equal and odd ones differ in every bit: word 2 is 15470 in both, while
        // word 1 is 40503 in one and 25032 in the other.
        previous[i] = (i % 2 == 0) ? next[i] : uint16_t(~next[i]);
    }
    const auto words = [&](const std::vector<uint16_t> &data) {
        // Each word takes 2 bytes, so a 640 x 480 picture needs 614,400. The buffer is FORMATTED
        // because it is bound through an R16_UINT view.
        auto buffer = device->createBuffer(RenderBufferDesc::UploadBuffer(data.size() * 2, RenderBufferFlag::FORMATTED));
        memcpy(buffer->map(), data.data(), data.size() * 2);
        buffer->unmap();
        return buffer;
    };
    auto newBuffer = words(next), curBuffer = words(previous);
    auto newView = newBuffer->createBufferFormattedView(RenderFormat::R16_UINT);
    auto curView = curBuffer->createBufferFormattedView(RenderFormat::R16_UINT);
    // Holds a single 4-byte element, matching the structured view below; the benchmark does not
    // read it back.
    auto count = device->createBuffer(RenderBufferDesc::DefaultBuffer(4, RenderBufferFlag::STORAGE | RenderBufferFlag::UNORDERED_ACCESS));
    auto color = storageImage(device, width, height, RenderFormat::R8G8B8A8_UNORM);
    auto depth = storageImage(device, width, height, RenderFormat::R32_FLOAT);
    auto changed = storageImage(device, width, height, RenderFormat::R8_UINT);
    Tarq::FbChangesCountDescriptorSet inputs(device);
    inputs.descriptorSet->setBuffer(inputs.gNewInput, newBuffer.get(), 0, nullptr, newView.get());
    inputs.descriptorSet->setBuffer(inputs.gCurInput, curBuffer.get(), 0, nullptr, curView.get());
    const RenderBufferStructuredView structured = {4, 0};
    inputs.descriptorSet->setBuffer(inputs.gOutputCount, count.get(), 0, &structured);
    Tarq::FbReadChangesDescriptorSet outputs(device);
    outputs.descriptorSet->setTexture(outputs.gOutputChangeColor, color.get(), RenderTextureLayout::GENERAL);
    outputs.descriptorSet->setTexture(outputs.gOutputChangeDepth, depth.get(), RenderTextureLayout::GENERAL);
    outputs.descriptorSet->setTexture(outputs.gOutputChangeBoolean, changed.get(), RenderTextureLayout::GENERAL);
    const uint32_t constants[9] = {0, 0, width, height, 0, 2, 0, 0, 0};
    const Tarq::FixedPipeline &program = readAll ? library.fbReadAll : library.fbReadChanges;

    GpuTimer timer(device);
    timer.run(state, [&](RenderCommandList *list) {
        RenderTextureBarrier toWrite[] = {{color.get(), RenderTextureLayout::GENERAL},
                                          {depth.get(), RenderTextureLayout::GENERAL},
                                          {changed.get(), RenderTextureLayout::GENERAL}};
        // The images must be in the GENERAL layout named in the descriptor set before the dispatch
        // writes them. The barriers are recorded between the timestamps, so they count towards the
        // measured time.
        list->barriers(RenderBarrierStage::COMPUTE, nullptr, 0, toWrite, 3);
        list->setPipeline(program.pipeline.get());
        list->setComputePipelineLayout(program.pipelineLayout.get());
        list->setComputeDescriptorSet(inputs.descriptorSet.get(), 0);
        list->setComputeDescriptorSet(outputs.descriptorSet.get(), 1);
        list->setComputePushConstants(0, constants);
        // One group is dispatched per 8 x 8 pixels, rounded up so that a partial block at the edge
        // would still get one: 320 x 240 gives 40 x 30 groups.
        list->dispatch((width + 7) / 8, (height + 7) / 8, 1);
    });
    state.counters["pixels"] = double(width) * height;
}

void texture_decode(benchmark::State &state) {
    Device &d = sharedDevice();
    if (!d.device) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    const uint32_t width = uint32_t(state.range(0)), height = width * 3 / 4;
    RenderDevice *device = d.device.get();
    Tarq::ShaderLibrary library(false, false);
    library.setupCommonShaders(d.renderInterface.get(), device);
    // TMEM is bound as a one-dimensional texture with one texel per byte, 4,096 in all. The
    // description starts as a 4096 x 1 2D texture, and the dimension is then changed.
    RenderTextureDesc tmemDesc = RenderTextureDesc::Texture2D(4096, 1, 1, RenderFormat::R8_UINT);
    tmemDesc.dimension = RenderTextureDimension::TEXTURE_1D;
    auto tmem = device->createTexture(tmemDesc);
    auto output = storageImage(device, width, height, RenderFormat::R8G8B8A8_UNORM);
    Tarq::TextureCacheDescriptorSet set(device);
    set.descriptorSet->setTexture(set.TMEM, tmem.get(), RenderTextureLayout::SHADER_READ);
    set.descriptorSet->setTexture(set.RGBA32, output.get(), RenderTextureLayout::GENERAL);
    // A 16-bit RGBA tile; TMEM addresses wrap as the decoder masks them.
    const uint32_t constants[8] = {width, height, 0, 2, 0, width * 2, 0, 0};

    GpuTimer timer(device);
    timer.run(state, [&](RenderCommandList *list) {
        // The layouts here have to match those given to the descriptor set: SHADER_READ for the
        // source, GENERAL for the image that is written.
        RenderTextureBarrier barriers[] = {{tmem.get(), RenderTextureLayout::SHADER_READ},
                                           {output.get(), RenderTextureLayout::GENERAL}};
        list->barriers(RenderBarrierStage::COMPUTE, nullptr, 0, barriers, 2);
        list->setPipeline(library.textureDecode.pipeline.get());
        list->setComputePipelineLayout(library.textureDecode.pipelineLayout.get());
        list->setComputeDescriptorSet(set.descriptorSet.get(), 0);
        list->setComputePushConstants(0, constants);
        list->dispatch((width + 7) / 8, (height + 7) / 8, 1);
    });
    state.counters["texels"] = double(width) * height;
}

} // namespace

BENCHMARK(setup_common_shaders)->Unit(benchmark::kMillisecond);
BENCHMARK(setup_multisampling_shaders)->Unit(benchmark::kMillisecond);
// The captured flag becomes readAll and each Arg a width. UseManualTime makes the library take the
// time passed to SetIterationTime in place of its own clock.
BENCHMARK_CAPTURE(framebuffer_upload, read_all, true)->Arg(320)->Arg(640)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(framebuffer_upload, read_changes, false)->Arg(320)->Arg(640)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(texture_decode)->Arg(320)->Arg(640)->UseManualTime()->Unit(benchmark::kMicrosecond);
