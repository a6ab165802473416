// Framebuffer transfers on the first Vulkan device: the compare upload's
// sync points per frame and their latency (each CPU-changed image waits for
// the device once per upload after its very first), and the time of a
// 640 x 480 colour and depth read-back pair written back to RAM.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "strov/render_interface.h"
#include "tarq/framebuffer_manager.h"
#include "tarq/render_worker.h"
#include "tarq/shader_descriptor_sets.h"
#include "tarq/shader_library.h"

namespace {

using namespace strov;

// Both benchmarks use one lazily made device and worker, and share the same cycle: open the
// command list, record a transfer, then submit and wait through finish(). The upload benchmark
// alters emulated RAM and times the compare upload separately from the submission. The read-back
// benchmark goes the other way, from two textures to host memory and on into RAM. Waiting every
// iteration leaves the transfer objects idle before they are compacted and reused.
struct Device {
    std::unique_ptr<RenderInterface> renderInterface = createInterface(Api::Vulkan);
    std::unique_ptr<RenderDevice> device = renderInterface ? renderInterface->createDevice("") : nullptr;
    std::unique_ptr<Tarq::ShaderLibrary> library;
    std::unique_ptr<Tarq::RenderWorker> worker;

    Device() {
        if (device) {
            library = std::make_unique<Tarq::ShaderLibrary>(false, false);
            library->setupCommonShaders(renderInterface.get(), device.get());
            worker = std::make_unique<Tarq::RenderWorker>(device.get(), "Transfer Bench", RenderCommandListType::DIRECT);
        }
    }
};

// The static is built on the first call and then kept, so shader setup is paid once. The device
// inside may be null, and each caller checks it.
Device &sharedDevice() {
    static Device device;
    return device;
}

// Expects an open command list. On return the device has completed it, so its results can be read
// and its resources reused.
void finish(Tarq::RenderWorker &worker) {
    worker.commandList->end();
    worker.execute();
    worker.wait();
}

// range(0) images of 320 x 240 16-bit pixels change a few pixels per frame.
void compare_upload_sync_points(benchmark::State &state) {
    Device &d = sharedDevice();
    if (!d.device) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    const uint32_t images = uint32_t(state.range(0));
    // 320 x 240 x 2 = 153600 bytes. Images lie back to back, image i starting at i * 153600, so a
    // change to one never touches another.
    constexpr uint32_t W = 320, H = 240, ImageBytes = W * H * 2;
    std::vector<uint8_t> rdram(ImageBytes * images, 0);
    Tarq::FramebufferManager manager;
    std::vector<Tarq::Framebuffer *> framebuffers;
    for (uint32_t i = 0; i < images; i++) {
        // Plain pointers into the manager are kept for the whole run, so it must outlive them and
        // keep its framebuffers in place.
        Tarq::Framebuffer &fb = manager.get(i * ImageBytes, 2, W, H);
        fb.fmt = 0;
        fb.trackedBytes = ImageBytes;
        framebuffers.push_back(&fb);
    }
    std::vector<Tarq::FramebufferOperation> operations;
    std::vector<uint32_t> discarded;
    uint64_t syncs = 0, frames = 0;
    double syncSeconds = 0;
    uint32_t frame = 0;
    // The first upload of an image marks every pixel without waiting; every
    // later one compares against the newest bytes and waits once.
    d.worker->commandList->begin();
    // This first upload stays outside the loop because it takes the path without a wait and would
    // distort the latency average.
    manager.uploadRAM(d.worker.get(), framebuffers, manager.pool, rdram.data(), uint32_t(rdram.size()), false,
                      operations, discarded, d.library.get());
    finish(*d.worker);
    for (auto _ : state) {
        d.worker->commandList->begin();
        for (Tarq::Framebuffer *fb : framebuffers) {
            fb->transfer.compact();
        }
        // The pool's operations from the previous frame are released only now, after finish() has
        // waited for the device.
        manager.pool.releaseAll();
        for (uint32_t i = 0; i < images; i++) {
            // Inverting a byte guarantees a difference from the last upload. The offset moves 64
            // bytes, or 32 pixels, per frame: frame 1 changes byte 64 of each image, and frame
            // 2400 is back at byte 0.
            rdram[i * ImageBytes + (frame * 64) % ImageBytes] ^= 0xFF;
        }
        // The clock covers the uploadRAM call alone, so the latency includes its CPU work as well
        // as the waiting, but not the submission in finish().
        const auto start = std::chrono::steady_clock::now();
        manager.uploadRAM(d.worker.get(), framebuffers, manager.pool, rdram.data(), uint32_t(rdram.size()), false,
                          operations, discarded, d.library.get());
        syncSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // This is the expected number, one wait per changed image, and not a measurement;
        // sync_points_per_frame therefore follows the argument even if uploadRAM changes its
        // behaviour.
        syncs += images;
        finish(*d.worker);
        frames++;
        frame++;
    }
    state.counters["sync_points_per_frame"] = double(syncs) / double(frames);
    state.counters["sync_latency_us"] = syncs != 0 ? syncSeconds * 1e6 / double(syncs) : 0.0;
}
// Wall-clock time is used because a thread blocked on the device consumes hardly any CPU time.
BENCHMARK(compare_upload_sync_points)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// A colour and a depth image of 640 x 480 read back and written to RAM.
void readback_pair_640x480(benchmark::State &state) {
    Device &d = sharedDevice();
    if (!d.device) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    constexpr uint32_t W = 640, H = 480, ImageBytes = W * H * 2;
    auto color = d.device->createTexture(RenderTextureDesc::Texture2D(W, H, 1, RenderFormat::R8G8B8A8_UNORM));
    auto depth = d.device->createTexture(RenderTextureDesc::Texture2D(W, H, 1, RenderFormat::R32_FLOAT));
    // The descriptor sets refer to the textures, so the textures are declared first and destroyed
    // last.
    Tarq::FbWriteInputDescriptorSet colorSet(d.device.get()), depthSet(d.device.get());
    colorSet.descriptorSet->setTexture(colorSet.gInput, color.get(), RenderTextureLayout::SHADER_READ);
    depthSet.descriptorSet->setTexture(depthSet.gInput, depth.get(), RenderTextureLayout::SHADER_READ);
    std::vector<uint8_t> rdram(ImageBytes * 2, 0);
    Tarq::Framebuffer colorImage, depthImage;
    colorImage.address = 0;
    // Depth follows colour directly: each image takes 640 x 480 x 2 = 614400 bytes, and the RAM
    // vector holds exactly two, so the two write-backs do not overlap.
    depthImage.address = ImageBytes;
    for (Tarq::Framebuffer *fb : {&colorImage, &depthImage}) {
        fb->siz = 2;
        fb->width = W;
        fb->height = H;
    }
    for (auto _ : state) {
        d.worker->commandList->begin();
        // Compacting at the start of an iteration is possible because the previous one has already
        // copied its read-back bytes into RAM.
        colorImage.transfer.compact();
        depthImage.transfer.compact();
        colorImage.readbackImage(d.worker.get(), {color.get(), colorSet.descriptorSet.get(), 1}, W, 0, H, 0, 0,
                                 d.library.get());
        depthImage.readbackImage(d.worker.get(), {depth.get(), depthSet.descriptorSet.get(), 1}, W, 0, H, 5, 0,
                                 d.library.get());
        // The read-back is only recorded up to this point. Its bytes exist once the device has
        // finished, so both RAM writes must come after this wait.
        finish(*d.worker);
        colorImage.writeReadbackToRAM(rdram.data(), uint32_t(rdram.size()), W, 0, H);
        depthImage.writeReadbackToRAM(rdram.data(), uint32_t(rdram.size()), W, 0, H);
        benchmark::DoNotOptimize(rdram.data());
    }
    // Counts the 16-bit RAM pixels, 1228800 bytes per iteration for the pair, and not the 32-bit
    // texels of the source textures.
    state.SetBytesProcessed(int64_t(state.iterations()) * ImageBytes * 2);
}
BENCHMARK(readback_pair_640x480)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
