// The buffer uploader over a growing sequence of workloads on the first
// Vulkan device: copy-thread throughput, how often slots are remade, and the
// bytes that cross per frame (only the appended range of each array).
#include <benchmark/benchmark.h>

#include <numeric>
#include <vector>

#include "tarq/buffer_uploader.h"
#include "tarq/render_worker.h"

using namespace Tarq;

namespace {

struct Device {
    std::unique_ptr<strov::RenderInterface> renderInterface = strov::createInterface(strov::Api::Vulkan);
    std::unique_ptr<strov::RenderDevice> device = renderInterface ? renderInterface->createDevice("") : nullptr;
};

}  // namespace

// Each frame appends `range(0)` elements of 16 bytes to each of eight arrays
// and uploads from the committed count; every 64 frames the workload starts
// over, as a new frame of the game does.
static void GrowingWorkloads(benchmark::State &state) {
    Device holder;
    if (holder.device == nullptr) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    RenderWorker worker(holder.device.get(), "Bench Uploads", strov::RenderCommandListType::DIRECT);
    BufferUploader uploader(holder.device.get());
    constexpr size_t Arrays = 8;
    constexpr uint64_t Stride = 16;
    const size_t appended = size_t(state.range(0));
    std::vector<std::vector<uint8_t>> arrays(Arrays);
    std::vector<BufferSlot> slots(Arrays);
    std::vector<uint64_t> committed(Arrays, 0);
    std::vector<BufferUploadEntry> entries(Arrays);
    uint64_t bytes = 0, remakes = 0, frames = 0;
    for (auto _ : state) {
        if (frames % 64 == 0) {
            for (size_t i = 0; i < Arrays; i++) {
                arrays[i].clear();
                committed[i] = 0;
            }
        }
        for (size_t i = 0; i < Arrays; i++) {
            arrays[i].resize(arrays[i].size() + appended * Stride, uint8_t(frames + i));
            entries[i] = {arrays[i].data(), committed[i], arrays[i].size() / Stride, Stride,
                          strov::RenderBufferFlag::STORAGE, {}, &slots[i]};
        }
        std::vector<const strov::RenderBuffer *> before;
        for (const BufferSlot &slot : slots) {
            before.push_back(slot.deviceBuffer.get());
        }
        uploader.submit(&worker, entries);
        uploader.wait();
        {
            RenderWorkerExecution execution(&worker);
            uploader.commandListBeforeBarriers(&worker);
            uploader.commandListCopyBuffers(&worker);
            uploader.commandListAfterBarriers(&worker);
        }
        for (size_t i = 0; i < Arrays; i++) {
            const bool remade = slots[i].deviceBuffer.get() != before[i];
            remakes += remade ? 1 : 0;
            bytes += (remade ? arrays[i].size() : arrays[i].size() - committed[i] * Stride);
            committed[i] = arrays[i].size() / Stride;
        }
        frames++;
    }
    state.SetBytesProcessed(int64_t(bytes));
    state.counters["remakes/frame"] = benchmark::Counter(double(remakes) / double(frames ? frames : 1));
    state.counters["bytes/frame"] = benchmark::Counter(double(bytes) / double(frames ? frames : 1));
}
BENCHMARK(GrowingWorkloads)->Arg(256)->Arg(4096)->Arg(32768)->Unit(benchmark::kMicrosecond);
