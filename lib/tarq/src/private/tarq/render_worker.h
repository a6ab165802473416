#pragma once
// A named GPU submission context: one command queue, one command list and one
// fence on a device. Each renderer thread that records GPU work owns or is
// given one, so no command list is ever shared between threads.
#include <memory>
#include <string>

#include "strov/render_interface.h"

namespace Tarq {

struct RenderWorker {
    strov::RenderDevice *device = nullptr;
    std::string name;
    // Declared in creation order, so they are released fence first, then the
    // list, then the queue it came from.
    std::unique_ptr<strov::RenderCommandQueue> commandQueue;
    std::unique_ptr<strov::RenderCommandList> commandList;
    std::unique_ptr<strov::RenderCommandFence> commandFence;

    // `commandListType` DIRECT for graphics work, COPY for copies only.
    RenderWorker(strov::RenderDevice *device, const std::string &name, strov::RenderCommandListType commandListType);
    ~RenderWorker();
    RenderWorker(const RenderWorker &) = delete;
    RenderWorker &operator=(const RenderWorker &) = delete;

    // Submits the command list, signalling the fence.
    void execute();
    // Blocks until the last submission has finished on the GPU.
    void wait();
};

// Records into a worker for the length of a scope: begins the list on
// construction; on destruction ends it, submits it and waits, so the work
// recorded inside is complete on the GPU once the scope closes.
struct RenderWorkerExecution {
    RenderWorker *worker = nullptr;

    explicit RenderWorkerExecution(RenderWorker *worker);
    // noexcept like every destructor: a failure here ends the process rather
    // than leave a list half submitted.
    ~RenderWorkerExecution();
    RenderWorkerExecution(const RenderWorkerExecution &) = delete;
    RenderWorkerExecution &operator=(const RenderWorkerExecution &) = delete;
};

} // namespace Tarq
