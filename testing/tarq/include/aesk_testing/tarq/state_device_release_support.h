#pragma once
// Releases what a State and its workloads made on a device, for a test or a
// benchmark that destroys the device itself afterwards.
#include "tarq/frame_pipeline.h"
#include "tarq/state.h"

namespace tarq_test {

inline void releaseDeviceObjects(Tarq::State &state, Tarq::WorkloadQueue &queue) {
    state.framebufferRenderer.reset();
    state.renderFramebufferManager.reset();
    state.drawBufferViews.reset();
    state.dummyTarget.reset();
    state.renderTargetManager.destroyAll();
    state.framebufferManager.framebuffers.clear();
    state.framebufferManager.pool.entries.clear();
    state.framebufferManager.destroyTileCopies();
    for (Tarq::Workload &w : queue.workloads) {
        // Views first: they name the buffer they view.
        for (Tarq::BufferSlot &slot : w.drawBuffers) {
            slot.views.clear();
            slot = {};
        }
        w.outputBuffers = {};
    }
}

}  // namespace tarq_test
