#pragma once
// A background reader of pack images: takes the newest request of the
// cache's stream queue, reads the file through the pack's file system,
// decodes and uploads it on its own copy queue, and hands the finished
// texture to the cache thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "strov/render_interface.h"

namespace Tarq {

struct RenderWorker;
class TextureCache;

class StreamWorker {
public:
    // Starts the thread; it counts as busy until it first waits.
    explicit StreamWorker(TextureCache *cache);
    // Stops and joins. A request being read completes first.
    ~StreamWorker();
    StreamWorker(const StreamWorker &) = delete;
    StreamWorker &operator=(const StreamWorker &) = delete;

private:
    void threadLoop();

    // Absent when the cache has no device: files are then read only.
    std::unique_ptr<RenderWorker> worker;
    TextureCache *cache = nullptr;
    std::thread thread;
    std::atomic<bool> running = false;
    // Kept until the next decode: the copy that reads it has run by then.
    std::unique_ptr<strov::RenderBuffer> uploadBuffer;
};

} // namespace Tarq
