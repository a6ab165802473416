// The stream workers without a device: the files they read, in which order,
// what they count, and how dropping the queue waits for them. Without a
// device a worker reads and counts but decodes nothing.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "aesk_testing/wait.h"
#include "tarq/texture_cache.h"

using namespace Tarq;

namespace {

// A pack whose every file is missing; it records the paths asked for, and
// holds the reader of `heldPath` until released.
class RecordingFileSystem : public FileSystem {
public:
    explicit RecordingFileSystem(std::string heldPath) : heldPath(std::move(heldPath)) {}

    FileSystemIterator begin() override { return nullptr; }
    FileSystemIterator end() override { return nullptr; }
    bool load(const std::string &, uint8_t *, uint64_t) override { return false; }
    bool exists(const std::string &) override { return false; }
    std::string makeCanonical(const std::string &) override { return {}; }

    uint64_t getSize(const std::string &path) override {
        std::unique_lock lock(mutex);
        asked.push_back(path);
        changed.notify_all();
        if (path == heldPath) {
            changed.wait(lock, [this] { return released; });
            heldDone = true;
        }
        return 0;
    }

    void waitUntilHeld() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return !asked.empty() && asked.back() == heldPath; });
    }

    void release() {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }

    std::vector<std::string> paths() {
        std::lock_guard lock(mutex);
        return asked;
    }

    bool heldReadDone() {
        std::lock_guard lock(mutex);
        return heldDone;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> asked;
    std::string heldPath;
    bool released = false, heldDone = false;
};

struct StreamWorkers : ::testing::Test {
    // One worker: the order it reads in is the queue's.
    std::unique_ptr<TextureCache> cache = std::make_unique<TextureCache>(nullptr, nullptr, 1, nullptr);

    RecordingFileSystem *installRecording(const std::string &heldPath) {
        auto fileSystem = std::make_shared<RecordingFileSystem>(heldPath);
        std::lock_guard lock(cache->textureMapMutex);
        cache->textureMap.replacementMap.fileSystems.push_back(fileSystem);
        return fileSystem.get();
    }

    uint64_t reads() {
        uint64_t count = 0, microseconds = 0;
        cache->getStreamStatistics(count, microseconds);
        return count;
    }
};

} // namespace

TEST_F(StreamWorkers, ServeTheNewestRequestFirst) {
    RecordingFileSystem *pack = installRecording("held.png");
    cache->queueStreamRequests({{0, "held.png", false}});
    pack->waitUntilHeld();
    // Queued one by one while the only worker is busy.
    for (const char *path : {"a.png", "b.png", "c.png"}) {
        cache->queueStreamRequests({{0, path, false}});
    }
    pack->release();
    cache->waitForStreaming(false);
    EXPECT_EQ(pack->paths(), (std::vector<std::string>{"held.png", "c.png", "b.png", "a.png"}));
    EXPECT_EQ(reads(), 4u);
    EXPECT_EQ(cache->pendingStreamRequests(), 0u);
}

TEST_F(StreamWorkers, MissingFileIsCountedAndYieldsNothing) {
    const std::filesystem::path root = std::filesystem::path(::testing::TempDir()) / "tarq_stream_missing";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    {
        std::lock_guard lock(cache->textureMapMutex);
        cache->textureMap.replacementMap.fileSystems.push_back(std::make_shared<FileSystemDirectory>(root));
    }
    cache->queueStreamRequests({{0, "missing.png", false}, {7, "no-such-pack.png", false}});
    cache->waitForStreaming(false);
    // A request of a pack that is not loaded counts like a missing file.
    EXPECT_EQ(reads(), 2u);
    cache->waitForGPUUploads();
    std::lock_guard lock(cache->textureMapMutex);
    EXPECT_TRUE(cache->textureMap.replacementMap.loaded.empty());
}

TEST_F(StreamWorkers, DroppingTheQueueWaitsForTheBusyWorker) {
    RecordingFileSystem *pack = installRecording("held.png");
    cache->queueStreamRequests({{0, "held.png", false}});
    pack->waitUntilHeld();
    cache->queueStreamRequests({{0, "a.png", false}, {0, "b.png", false}});
    bool heldDoneAtReturn = false;
    std::thread dropper([&] {
        cache->waitForStreaming(true);
        heldDoneAtReturn = pack->heldReadDone();
    });
    // The queue is dropped at once; the busy worker is waited for.
    ASSERT_TRUE(aesk_testing::wait_until([&] { return cache->pendingStreamRequests() == 0; }));
    pack->release();
    dropper.join();
    EXPECT_TRUE(heldDoneAtReturn);
    EXPECT_EQ(pack->paths(), std::vector<std::string>{"held.png"});
    EXPECT_EQ(reads(), 1u);
}
