/*
 * Runs recorded GPU work synchronously, with one queue, one command list and one fence per worker.
 * Creating a RenderWorkerExecution opens the list, and destroying it closes, submits and waits.
 * The list is therefore free to be recorded again once that scope has ended, and two executions
 * must not overlap on one worker.
 */
#include "tarq/render_worker.h"

namespace Tarq {

RenderWorker::RenderWorker(strov::RenderDevice *device, const std::string &name, strov::RenderCommandListType commandListType)
    : device(device), name(name) {
    commandQueue = device->createCommandQueue(commandListType);
    commandList = commandQueue->createCommandList();
    commandFence = device->createCommandFence();
}

RenderWorker::~RenderWorker() = default;

void RenderWorker::execute() {
    const strov::RenderCommandList *lists[] = {commandList.get()};
    commandQueue->executeCommandLists(lists, 1, nullptr, 0, nullptr, 0, commandFence.get());
}

void RenderWorker::wait() { commandQueue->waitForCommandFence(commandFence.get()); }

RenderWorkerExecution::RenderWorkerExecution(RenderWorker *worker) : worker(worker) { worker->commandList->begin(); }

RenderWorkerExecution::~RenderWorkerExecution() {
    worker->commandList->end();
    worker->execute();
    worker->wait();
}

} // namespace Tarq
