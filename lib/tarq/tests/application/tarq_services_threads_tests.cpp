// The renderer services' threads exist under their names while their owners
// live, and are gone once the owners are destroyed.
#include <gtest/gtest.h>

#include <sched.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "aesk_testing/threads.h"
#include "aesk_testing/wait.h"
#include "tarq/frame_pipeline.h"
#include "tarq/shader_library.h"
#include "tarq/texture_cache.h"

using namespace Tarq;
using aesk_testing::threads_named;

namespace {

// Threads name themselves once they run and leave the task list only after
// they have exited, so their count is waited for until it settles on `count`.
size_t awaitThreadCount(const std::string &name, size_t count) {
    aesk_testing::wait_until([&] { return threads_named(name).size() == count; });
    return threads_named(name).size();
}

struct ThreadCase {
    const char *label;
    // Makes the owner; the returned object's destruction must stop its threads.
    std::function<std::shared_ptr<void>()> make;
    std::vector<std::pair<std::string, size_t>> threads;
};

std::vector<ThreadCase> threadCases() {
    return {
        {"BufferUploaders", [] {
             auto uploaders = std::make_shared<std::vector<std::unique_ptr<BufferUploader>>>();
             for (int i = 0; i < 6; i++) {
                 uploaders->push_back(std::make_unique<BufferUploader>(nullptr));
             }
             return std::shared_ptr<void>(uploaders);
         }, {{"Tarq Buffer", 6}}},
        {"RasterShaderCache", [] { return std::shared_ptr<void>(std::make_shared<RasterShaderCache>(3, 2)); },
         {{"Tarq Shader", 3}}},
        {"TextureCache", [] {
             return std::shared_ptr<void>(std::make_shared<TextureCache>(nullptr, nullptr, 4, nullptr));
         }, {{"Tarq Texture", 1}, {"Tarq Stream", 4}}},
        {"WorkloadQueue", [] {
             auto queue = std::make_shared<WorkloadQueue>();
             queue->setup({});
             return std::shared_ptr<void>(queue);
         }, {{"Tarq Workload", 1}, {"Tarq Idle", 1}}},
        {"PresentQueue", [] {
             auto queue = std::make_shared<PresentQueue>();
             queue->setup({});
             return std::shared_ptr<void>(queue);
         }, {{"Tarq Present", 1}}},
    };
}

} // namespace

TEST(TarqServicesThreads, NamedWhileTheOwnerLivesAndJoinedWithIt) {
    for (const ThreadCase &entry : threadCases()) {
        SCOPED_TRACE(entry.label);
        std::shared_ptr<void> owner = entry.make();
        for (const auto &[name, count] : entry.threads) {
            EXPECT_EQ(awaitThreadCount(name, count), count) << name;
        }
        owner.reset();
        for (const auto &[name, count] : entry.threads) {
            EXPECT_EQ(awaitThreadCount(name, 0), 0u) << name;
        }
    }
}

TEST(TarqServicesThreads, QueuesStartNoThreadBeforeSetup) {
    WorkloadQueue workloadQueue;
    PresentQueue presentQueue;
    EXPECT_TRUE(threads_named("Tarq Workload").empty());
    EXPECT_TRUE(threads_named("Tarq Idle").empty());
    EXPECT_TRUE(threads_named("Tarq Present").empty());
}

TEST(TarqServicesThreads, ShaderWorkersRunAtIdlePriority) {
    RasterShaderCache cache(2, 1);
    ASSERT_EQ(awaitThreadCount("Tarq Shader", 2), 2u);
    for (pid_t id : threads_named("Tarq Shader")) {
        // The name is set before the priority: wait for the policy too.
        aesk_testing::wait_until([id] { return sched_getscheduler(id) == SCHED_IDLE; });
        EXPECT_EQ(sched_getscheduler(id), SCHED_IDLE) << "thread " << id;
    }
}
