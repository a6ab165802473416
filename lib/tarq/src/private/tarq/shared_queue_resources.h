#pragma once
// What the application, the game port, the workload thread and the present
// thread share: configuration copies and their hand-over flags, swap-chain
// facts, the framebuffer and render-target tables of the two threads, the
// interpolation candidates and the progress records of interpolated frames.
//
// Lock order: configurationMutex, then progressMutex, then
// renderTargetsMutex (only the workload thread's target update takes all
// three); framebufferStorageMutex is taken with none of them held, and
// progressMutex is otherwise taken alone.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "tarq/framebuffer_manager.h"
#include "tarq/render_target.h"
#include "tarq/user_configuration.h"
#include "tarq/user_configuration.h"
#include "tarq/vector_types.h"

namespace Tarq {

// How far the frames the workload thread plans for one present have got.
struct InterpolationProgress {
    // Frames the present thread is done with.
    uint32_t consumed = 0;
    // Frames the workload thread finished.
    uint32_t produced = 0;
    // Displayed frames planned for the present.
    uint32_t total = 0;
    // No more frames will be produced for this record.
    bool finished = false;
};

// FNV-1a over the four address bytes, low byte first.
struct AddressHash {
    size_t operator()(uint32_t address) const {
        uint32_t hash = 2166136261u;
        for (int i = 0; i < 4; i++) {
            hash = (hash ^ ((address >> (8 * i)) & 0xFF)) * 16777619u;
        }
        return hash;
    }
};

struct SharedQueueResources {
    // Under configurationMutex.
    uint32_t swapChainWidth = 0;
    uint32_t swapChainHeight = 0;
    uint32_t displayRefreshRate = 0;
    // The workload thread's last resolution scale and refresh-rate target.
    float2 resolutionScale = {1.0f, 1.0f};
    uint32_t targetRate = 0;
    UserConfiguration userConfig;
    EnhancementConfiguration enhancementConfig;
    EmulatorConfiguration emulatorConfig;
    // Set by whoever stores a new swap-chain size; the workload thread takes
    // it at its next workload.
    bool swapChainChanged = false;
    // Set with a new userConfig (and resetRenderTargets when the targets
    // must be rebuilt); the workload thread uses it from its next workload
    // and, at that workload's end, moves it to userConfigApplied for the
    // Gfx Thread to finish the change on its side.
    bool userConfigChanged = true;
    bool resetRenderTargets = true;
    bool userConfigApplied = false;
    std::mutex configurationMutex;

    // Written by the game port for every graphics task without a lock.
    std::atomic<bool> letterboxed = false;

    // Declared in the order they are made; members go in reverse, so the
    // targets go before the framebuffer records.
    FramebufferManager framebufferManager;
    RenderTargetManager renderTargetManager;

    // Under renderTargetsMutex while the workload thread rebuilds or scans
    // them.
    uint32_t lastGameRate = 0;
    // Colour addresses of the current workload's interpolable pairs, from
    // the last pair backwards.
    std::vector<uint32_t> candidateAddresses;
    std::unordered_set<uint32_t, AddressHash> seenAddresses;
    // Colour targets of interpolated frames; the list only grows and its
    // entries serve any address.
    std::vector<std::unique_ptr<RenderTarget>> interpolationTargets;
    std::mutex renderTargetsMutex;

    // Under progressMutex; the active index is written only by the workload
    // thread.
    std::array<InterpolationProgress, 2> progress = {};
    uint32_t activeProgress = 0;
    std::mutex progressMutex;
    std::condition_variable progressChanged;

    // Held by workload processing for a whole displayed frame, and by the
    // present thread while it reads a framebuffer that is not interpolated.
    std::mutex framebufferStorageMutex;
};

}  // namespace Tarq
