#pragma once
// What "Tarq Workload" keeps between workloads: the matching records, the
// schedule, the targets, and the GPU objects workload processing records
// with. Shared by the queue's loop and by workload processing.
#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "strov/render_interface.h"
#include "tarq/buffer_processors.h"
#include "tarq/buffer_uploader.h"
#include "tarq/draw_data.h"
#include "tarq/frame_matching.h"
#include "tarq/framebuffer_operations.h"
#include "tarq/framebuffer_renderer.h"
#include "tarq/profiling_timer.h"
#include "tarq/render_target.h"
#include "tarq/workload_queue.h"

namespace Tarq {

// One pair's targets as workload processing prepared them.
struct PreparedPair {
    bool prepared = false;
    // Addresses rather than records: a pair's drop list may remove records
    // between preparation and recording.
    bool hasColor = false, hasDepth = false;
    uint32_t colorAddress = 0, depthAddress = 0;
    RenderTarget *colorTarget = nullptr;
    RenderTarget *depthTarget = nullptr;
    RenderTargetKey colorKey, depthKey;
    RenderFramebufferKey cacheKey;
    ResolutionScale scale;
    uint32_t downsample = 1;
    // The image's width and rows in console pixels, and the target's size.
    uint32_t width = 0, height = 0;
    uint32_t targetWidth = 0, targetHeight = 0;
    int32_t misalignment = 0;
    uint32_t pass = 0;
};

struct WorkloadQueue::Impl {
    std::array<FrameMatching, 2> matchings;
    uint32_t currentMatching = 0;
    uint32_t previousMatching = 1;
    FrameSchedule schedule;
    WorkloadTargetSources sources;
    WorkloadTargets targets;
    // The last interpolation candidate: the last pair of the workload that
    // draws the framebuffer on screen.
    RenderTargetKey candidateKey;
    int32_t candidatePair = -1;

    // GPU objects, made by setup when the queue has a device.
    std::unique_ptr<DrawBufferViews> drawBufferViews;
    std::unique_ptr<RSPWorldPass> worldPass;
    std::unique_ptr<FramebufferRenderer> renderer;
    std::unique_ptr<RenderFramebufferManager> framebufferManager;
    std::unique_ptr<strov::RenderQueryPool> queryPool;
    // The processors' own uploaders, one each.
    std::array<std::unique_ptr<BufferUploader>, 4> processorUploaders;
    BufferProcessors processors;
    // The depth partner of colour images drawn without a depth image.
    std::unique_ptr<RenderTarget> dummyDepth;
    RenderTargetPool pool;

    // Working sets, reused from frame to frame.
    GrownTargets resized;
    std::vector<std::pair<RenderTarget *, RenderTarget *>> partners;
    std::vector<BufferUploader *> waitList;
    std::vector<PreparedPair> prepared;

    // The first and second timers time workload processing on the CPU and
    // the GPU (milliseconds); the third frame matching; the fourth the
    // whole workload.
    std::array<ProfilingTimer, 4> timers = {ProfilingTimer(120), ProfilingTimer(120), ProfilingTimer(120),
                                            ProfilingTimer(120)};

    bool canRender() const { return renderer != nullptr && framebufferManager != nullptr && drawBufferViews != nullptr; }
};

} // namespace Tarq
