// The renderer services' threads exist under their names while their owners
// live, and are gone once the owners are destroyed.
#include <gtest/gtest.h>

#include <sched.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tarq/frame_pipeline.h"
#include "tarq/shader_library.h"
#include "tarq/texture_cache.h"
#include "tarq_services_support.h"

using namespace Tarq;
using Tarq::testing::awaitThreadCount;
using Tarq::testing::threadsNamed;

namespace {

// One owner of service threads with the thread names it must bring up. The first test builds the
// owner through make, expects the listed counts while it lives, then drops it and expects the same
// names to fall to zero.
struct ThreadCase {
    const char *label;
    // Makes the owner; the returned object's destruction must stop its threads.
    std::function<std::shared_ptr<void>()> make;
    // Linux keeps at most 15 characters of a thread name, so a longer name must be listed in its
    // cut form, as "Tarq Stream Wor" is.
    std::vector<std::pair<std::string, size_t>> threads;
};

std::vector<ThreadCase> threadCases() {
    return {
        {"BufferUploaders", [] {
             auto uploaders = std::make_shared<std::vector<std::unique_ptr<BufferUploader>>>();
             for (int i = 0; i < 6; i++) {
                 uploaders->push_back(std::make_unique<BufferUploader>(nullptr));
             }
             // A shared_ptr<void> made from the typed pointer keeps its deleter, so dropping the
             // last reference still runs the real destructors of the vector and its six uploaders.
             return std::shared_ptr<void>(uploaders);
         }, {{"Tarq Buffer", 6}}},
        {"RasterShaderCache", [] { return std::shared_ptr<void>(std::make_shared<RasterShaderCache>(3, 2)); },
         {{"Tarq Shader", 3}}},
        {"TextureCache", [] {
             return std::shared_ptr<void>(std::make_shared<TextureCache>(nullptr, nullptr, 4, nullptr));
         }, {{"Tarq Texture", 1}, {"Tarq Stream Wor", 4}}},
        {"WorkloadQueue", [] {
             auto queue = std::make_shared<WorkloadQueue>();
             // The queue has no thread before setup, so without this call the expected count of
             // one would not be reached.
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
        // This is the last reference, so the destructor runs here, ahead of the zero counts. Left
        // to the end of the scope, it would run after them.
        owner.reset();
        for (const auto &[name, count] : entry.threads) {
            EXPECT_EQ(awaitThreadCount(name, 0), 0u) << name;
        }
    }
}

TEST(TarqServicesThreads, QueuesStartNoThreadBeforeSetup) {
    // Both queues stay alive through the checks, so an empty result means that construction
    // started nothing, not that a destructor had already joined the threads.
    WorkloadQueue workloadQueue;
    PresentQueue presentQueue;
    EXPECT_TRUE(threadsNamed("Tarq Workload").empty());
    EXPECT_TRUE(threadsNamed("Tarq Idle").empty());
    EXPECT_TRUE(threadsNamed("Tarq Present").empty());
}

TEST(TarqServicesThreads, ShaderWorkersRunAtIdlePriority) {
    RasterShaderCache cache(2, 1);
    ASSERT_EQ(awaitThreadCount("Tarq Shader", 2), 2u);
    for (pid_t id : threadsNamed("Tarq Shader")) {
        // The name is set before the priority: wait for the policy too.
        int policy = sched_getscheduler(id);
        // At most 10000 waits of 2 ms, about 20 seconds, so a thread that stays at another policy
        // fails the expectation below instead of hanging the test.
        for (int attempt = 0; attempt < 10000 && policy != SCHED_IDLE; attempt++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            policy = sched_getscheduler(id);
        }
        EXPECT_EQ(policy, SCHED_IDLE) << "thread " << id;
    }
}

TEST(TarqServicesThreads, UberShaderSetBuildsOnItsOwnThreadsAndIsJoinedOnce) {
    RasterShaderCache cache(1, 3);
    // The set does not exist before setup, which makes the later non-null check prove that setup
    // created it.
    EXPECT_EQ(cache.shaderUber, nullptr);
    strov::RenderMultisampling multisampling = generateMultisamplingPattern(4, false);
    cache.setup(nullptr, strov::RenderShaderFormat::SPIRV, nullptr, multisampling);
    ASSERT_NE(cache.shaderUber, nullptr);
    EXPECT_EQ(cache.shaderUber->multisampling.sampleCount, 4u);
    cache.shaderUber->waitForPipelineCreation();
    // A second wait, as after a multisampling change, must not join again.
    cache.shaderUber->waitForPipelineCreation();
    cache.waitForAll();
    cache.destroyAll();
    // A new pattern replaces the set without waiting for anybody first.
    cache.setup(nullptr, strov::RenderShaderFormat::SPIRV, nullptr, generateMultisamplingPattern(1, false));
    EXPECT_EQ(cache.shaderUber->multisampling.sampleCount, 1u);
}
