// The raster pipelines: wall time of the uber set's creation on the first
// Vulkan device with one and with eight creation threads; time from a key's
// submission to its specialised shader; and the draw path's cost per
// getGPUShader and submit with 2,000 shaders stored while four workers build.
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <thread>

#include "strov/render_interface.h"
#include "strov_forwarding_device.h"
#include "tarq/raster_shader_cache.h"
#include "tarq/shader_library.h"

namespace {

using namespace strov;

// Times real shader building on a Vulkan device and the cache's own bookkeeping on a device that
// does nothing. The first two benchmarks share one device and library, made on first use, and are
// skipped when there is no device. The last two work on a cache filled in advance, while a feeder
// thread keeps submitting further keys. Cache keys come from one function of an index, so the
// range of the index decides whether a key is new or already stored.
struct Device {
    std::unique_ptr<RenderInterface> renderInterface = createInterface(Api::Vulkan);
    // The initialiser reads renderInterface, so this member must stay declared after it;
    // destruction runs the other way, library first and interface last.
    std::unique_ptr<RenderDevice> device = renderInterface ? renderInterface->createDevice("") : nullptr;
    std::unique_ptr<Tarq::ShaderLibrary> library;

    Device() {
        if (device) {
            library = std::make_unique<Tarq::ShaderLibrary>(false, false);
            library->setupCommonShaders(renderInterface.get(), device.get());
        }
    }
};

Device &sharedDevice() {
    static Device device;
    return device;
}

// The second field is i itself, so different indices give different descriptions. The third and
// last fields repeat: key(264) has 0x130 in the third and 8 in the last.
Tarq::ShaderDescription key(uint32_t i) { return {i * 2654435761u, i, 0x00000030u | (i & 0x0F00u), 0x00100000u, i & 8u}; }

void uber_creation(benchmark::State &state) {
    Device &d = sharedDevice();
    if (!d.device) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    for (auto _ : state) {
        // The set is built and destroyed inside the loop, so its destructor is timed as well.
        Tarq::RasterShaderUber uber(d.device.get(), RenderShaderFormat::SPIRV, RenderMultisampling(), d.library.get(),
                                    uint32_t(state.range(0)));
        benchmark::DoNotOptimize(uber.waitForPipelineCreation());
    }
}
BENCHMARK(uber_creation)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void submit_to_shader(benchmark::State &state) {
    Device &d = sharedDevice();
    if (!d.device) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    Tarq::RasterShaderCache cache(1, 8);
    cache.setup(d.device.get(), RenderShaderFormat::SPIRV, d.library.get(), RenderMultisampling());
    cache.getUberShaders()->waitForPipelineCreation();
    uint32_t i = 0;
    for (auto _ : state) {
        // The index runs on across iterations, so each one submits a key this cache has not been
        // given before.
        const Tarq::ShaderDescription description = key(i++);
        cache.submit(description);
        while (cache.getGPUShader(description) == nullptr) {
            std::this_thread::yield();
        }
    }
    cache.waitForAll();
}
BENCHMARK(submit_to_shader)->Unit(benchmark::kMillisecond)->UseRealTime();

// A device whose programs and pipelines cost nothing, so that the cache's own
// work is what is measured.
struct FreeDevice : test::ForwardingDevice {
    struct Shader : RenderShader {};
    struct Layout : RenderPipelineLayout {};
    struct Pipeline : RenderPipeline {
        void setName(const std::string &) const override {}
        RenderPipelineProgram getProgram(const std::string &) const override { return {}; }
    };
    RenderDeviceCapabilities capabilities;

    FreeDevice() : ForwardingDevice(nullptr) {}
    const RenderDeviceCapabilities &getCapabilities() const override { return capabilities; }
    std::unique_ptr<RenderShader> createShader(const void *, uint64_t, const char *, RenderShaderFormat) override {
        return std::make_unique<Shader>();
    }
    std::unique_ptr<RenderPipelineLayout> createPipelineLayout(const RenderPipelineLayoutDesc &) override {
        return std::make_unique<Layout>();
    }
    std::unique_ptr<RenderPipeline> createGraphicsPipeline(const RenderGraphicsPipelineDesc &) override {
        return std::make_unique<Pipeline>();
    }
};

// 2,000 stored, and the four workers kept busy by a stream of new keys.
struct BusyCache {
    // Declared before the cache, which receives its address in setup, so the device outlives the
    // cache.
    FreeDevice device;
    Tarq::RasterShaderCache cache{4, 1};
    std::atomic<bool> stop{false};
    std::thread feeder;

    BusyCache() {
        cache.setup(&device, RenderShaderFormat::SPIRV, nullptr, RenderMultisampling());
        cache.getUberShaders()->waitForPipelineCreation();
        for (uint32_t i = 0; i < 2000; i++) {
            cache.submit(key(i));
        }
        // Without this wait the first timed lookups could ask for keys that are still queued.
        while (cache.shaderCount() < 2000) {
            std::this_thread::yield();
        }
        feeder = std::thread([this] {
            // Starts just past the stored range, so the feeder's keys are not among the 2,000 that
            // the benchmarks ask for.
            for (uint32_t i = 2000; !stop; i++) {
                cache.submit(key(i));
                if (cache.queuedCount() > 64) {
                    std::this_thread::yield();
                }
            }
        });
    }
    ~BusyCache() {
        // The feeder has to end before waitForAll, or it would go on adding work; destroying its
        // thread while still joinable would terminate the program.
        stop = true;
        feeder.join();
        cache.waitForAll();
    }
};

void get_gpu_shader(benchmark::State &state) {
    BusyCache busy;
    uint32_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(busy.cache.getGPUShader(key(i++ % 2000)));
    }
}
BENCHMARK(get_gpu_shader);

void submit_stored(benchmark::State &state) {
    BusyCache busy;
    uint32_t i = 0;
    for (auto _ : state) {
        // The modulus keeps to keys 0 to 1999, so this times submitting a description that the
        // cache already holds.
        busy.cache.submit(key(i++ % 2000));
    }
}
BENCHMARK(submit_stored);

} // namespace
