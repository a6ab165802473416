#include "tarq/raster_shader_cache.h"
#include "tarq/thread_control.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <exception>


namespace Tarq {

RasterShaderCache::RasterShaderCache(uint32_t workerCount, uint32_t pipelineThreadCount)
    : workerCount_(std::max(workerCount, 1u)), pipelineThreadCount_(std::max(pipelineThreadCount, 1u)) {
    // Every worker counts as busy until it first waits, so a `waitForAll`
    // right away also waits for the workers to come up.
    busyWorkers = int32_t(workerCount_);
    for (uint32_t i = 0; i < workerCount_; i++) {
        workers.push_back(std::make_unique<ShaderWorker>());
        ShaderWorker &worker = *workers.back();
        worker.thread = std::thread([this, &worker] { workerLoop(worker); });
    }
}

RasterShaderCache::~RasterShaderCache() {
    for (const std::unique_ptr<ShaderWorker> &worker : workers) {
        {
            // Under the lock, so a worker about to wait cannot miss it.
            std::lock_guard lock(queueMutex);
            worker->running = false;
        }
        queueCondition.notify_all();
        // A quit may have joined it already.
        if (worker->thread.joinable()) {
            worker->thread.join();
        }
    }
    workers.clear();
    shaders.clear();
    requested.clear();
    queue.clear();
    for (size_t i = templates.size(); i-- > 0;) {
        templates[i] = SpirvSpecializer();
    }
    uberShaders.reset();
}

void RasterShaderCache::setup(strov::RenderDevice *device, strov::RenderShaderFormat shaderFormat,
                              const ShaderLibrary *shaderLibrary, const strov::RenderMultisampling &multisampling,
                              bool (*stopped)()) {
    this->device = device;
    this->shaderFormat = shaderFormat;
    static_cast<strov::RenderMultisampling &>(multisampling_) = multisampling;
    // The old set's creation threads finish before it goes.
    uberShaders.reset();
    uberShaders = std::make_unique<RasterShaderUber>(device, shaderFormat, multisampling, shaderLibrary, pipelineThreadCount_,
                                                     stopped);
    templatesReady = false;
    if (shaderFormat == strov::RenderShaderFormat::SPIRV) {
        templatesReady = RasterShader::prepareSpecializationTemplates(templates);
    }
}

void RasterShaderCache::submit(const ShaderDescription &description) {
    const uint64_t hash = description.hash();
    {
        std::lock_guard lock(requestedMutex);
        bool &flag = requested[hash];
        if (flag) {
            return;
        }
        flag = true;
    }
    {
        std::lock_guard lock(queueMutex);
        queue.push_back(description);
    }
    queueCondition.notify_all();
}

RasterShader *RasterShaderCache::getGPUShader(const ShaderDescription &description) {
    const uint64_t hash = description.hash();
    std::lock_guard lock(shadersMutex);
    const auto found = shaders.find(hash);
    return found == shaders.end() ? nullptr : found->second.get();
}

void RasterShaderCache::waitForAll() {
    std::unique_lock lock(queueMutex);
    queue.clear();
    // Workers run at idle priority: spinning here could keep the one we wait
    // for off the processor.
    idleCondition.wait(lock, [this] { return busyWorkers <= 0; });
}

bool RasterShaderCache::stopAtQuit() {
    if (uberShaders != nullptr) {
        uberShaders->stopCreation();
    }
    bool building = false;
    std::vector<ShaderWorker *> waiting;
    {
        std::lock_guard lock(queueMutex);
        queue.clear();
        for (const std::unique_ptr<ShaderWorker> &worker : workers) {
            worker->running = false;
            if (worker->building) {
                building = true;
            } else {
                waiting.push_back(worker.get());
            }
        }
    }
    queueCondition.notify_all();
    // The workers run at idle priority: one still alive when the process
    // ends could be the last of its threads, and then the system frees the
    // whole process at that priority, which on a busy machine takes many
    // seconds. Those that only wait leave at once.
    for (ShaderWorker *worker : waiting) {
        worker->thread.join();
    }
    const bool left = building || (uberShaders != nullptr && uberShaders->creationRunning());
    if (left) {
        // Nothing will use what they make, and the process may end while
        // they compile: no thread is left unjoined then. `joinThreads`
        // waits for them instead.
        for (const std::unique_ptr<ShaderWorker> &worker : workers) {
            if (worker->thread.joinable()) {
                worker->thread.detach();
            }
        }
        if (uberShaders != nullptr) {
            uberShaders->leaveCreationThreads();
        }
    }
    return left;
}

void RasterShaderCache::joinThreads() {
    for (const std::unique_ptr<ShaderWorker> &worker : workers) {
        if (worker->thread.joinable()) {
            worker->thread.join();
        }
    }
    {
        // Workers let go at quit count as busy until they end.
        std::unique_lock lock(queueMutex);
        idleCondition.wait(lock, [this] { return busyWorkers <= 0; });
    }
    if (uberShaders != nullptr) {
        uberShaders->waitForPipelineCreation();
    }
}

void RasterShaderCache::destroyAll() {
    {
        std::lock_guard lock(shadersMutex);
        shaders.clear();
    }
    std::lock_guard lock(requestedMutex);
    requested.clear();
}

uint32_t RasterShaderCache::shaderCount() {
    std::lock_guard lock(shadersMutex);
    return uint32_t(shaders.size());
}

uint32_t RasterShaderCache::queuedCount() {
    std::lock_guard lock(queueMutex);
    return uint32_t(queue.size());
}

void RasterShaderCache::workerLoop(ShaderWorker &worker) {
    Thread::setCurrentThreadName("Tarq Shader");
    Thread::setCurrentThreadPriority(Thread::Priority::Idle);
    while (worker.running) {
        std::unique_lock lock(queueMutex);
        busyWorkers--;
        if (busyWorkers <= 0) {
            idleCondition.notify_all();
        }
        queueCondition.wait(lock, [&] { return !worker.running || !queue.empty(); });
        busyWorkers++;
        // A stopped worker takes no further key, even one queued late.
        if (queue.empty() || !worker.running) {
            continue;
        }
        const ShaderDescription description = queue.front();
        queue.pop_front();
        worker.building = true;
        lock.unlock();
        build(description);
        lock.lock();
        worker.building = false;
    }
    // A stopped worker no longer counts as busy.
    std::lock_guard lock(queueMutex);
    busyWorkers--;
    idleCondition.notify_all();
}

void RasterShaderCache::build(const ShaderDescription &description) {
    const uint64_t hash = description.hash();
    std::unique_ptr<RasterShader> shader;
    try {
        if (!templatesReady && shaderFormat == strov::RenderShaderFormat::SPIRV) {
            throw std::runtime_error("the templates did not parse");
        }
        const strov::RenderPipelineLayout *layout = uberShaders != nullptr ? uberShaders->pipelineLayout.get() : nullptr;
        shader = std::make_unique<RasterShader>(device, description, layout, shaderFormat, multisampling_, compiler,
                                                templates);
    } catch (const std::exception &e) {
        // The key stays submitted and keeps drawing with the uber pipeline.
        std::fprintf(stderr, "The raster shader %016" PRIx64 " was not built: %s\n", hash, e.what());
        return;
    } catch (...) {
        std::fprintf(stderr, "The raster shader %016" PRIx64 " was not built.\n", hash);
        return;
    }
    std::lock_guard lock(shadersMutex);
    shaders[hash] = std::move(shader);
}

} // namespace Tarq
