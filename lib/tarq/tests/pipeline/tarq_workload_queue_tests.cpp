// The workload thread without a device: its ring, the targets it derives
// from the configuration, and the displayed frames it plans for each
// workload (which interpolation target each goes to, and when it stops).
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "tarq/frame_pipeline.h"
#include "tarq/shared_queue_resources.h"
#include "tarq/workload_queue.h"

using namespace Tarq;
using Config = UserConfiguration;

namespace {

// 4:3 rounded to float. It serves as an expected aspect ratio and as the factor that puts the
// aspect scale into an x resolution scale.
constexpr float FourThirds = 1.3333334f;

// One row of the targets table. The defaults describe a 320x240 VI in a 1920x1080 window on a 60
// Hz display, so a row names just what it changes, in declaration order, as designated
// initialisers require. `source`, `target` and `scaleY` have no default: a row that leaves them
// out gets zeros, and the expected aspect scale becomes 0 / 0, a NaN that matches nothing.
struct TargetCase {
    const char *label;
    Config::AspectRatio aspect = Config::AspectRatio::Original;
    Config::Resolution resolution = Config::Resolution::WindowIntegerScale;
    Config::RefreshRate refresh = Config::RefreshRate::Original;
    // Counts for the Manual refresh rate; the Display row keeps 60 here and still expects the
    // display's 75.
    int32_t refreshTarget = 60;
    uint32_t swapWidth = 1920, swapHeight = 1080, displayRate = 60;
    uint32_t viWidth = 320, viHeight = 240;
    // At 0 the source aspect comes from the VI size, as in 320 / 40 = 8. A value such as 1.85
    // replaces it.
    float visibleAspect = 0.0f;
    bool letterboxed = false;
    // Expected.
    float source, target, scaleY;
    // 0 stands for no target rate, which is what the rows with the Original refresh rate expect.
    uint32_t targetRate = 0;
};

} // namespace

TEST(TarqWorkloadTargets, FollowTheConfigurationTheWindowAndTheVI) {
    const TargetCase cases[] = {
        {.label = "no VI height: 4:3 and 240 lines", .swapHeight = 720, .viWidth = 0, .viHeight = 0,
         .source = FourThirds, .target = FourThirds, .scaleY = 3.0f},
        {.label = "40 lines scale as 60", .swapHeight = 720, .viWidth = 320, .viHeight = 40, .source = 8.0f,
         .target = 8.0f, .scaleY = 12.0f},
        {.label = "1080 over 240 lines rounds up", .source = FourThirds, .target = FourThirds, .scaleY = 5.0f},
        {.label = "no window: scale 1", .swapWidth = 0, .swapHeight = 0, .source = FourThirds,
         .target = FourThirds, .scaleY = 1.0f},
        {.label = "expand into 16:9", .aspect = Config::AspectRatio::Expand, .source = FourThirds,
         .target = 1.7777778f, .scaleY = 5.0f},
        {.label = "expand never narrows", .aspect = Config::AspectRatio::Expand, .swapWidth = 1000,
         .swapHeight = 1000, .source = FourThirds, .target = FourThirds, .scaleY = 5.0f},
        {.label = "expand without a window", .aspect = Config::AspectRatio::Expand, .swapWidth = 0,
         .swapHeight = 0, .source = FourThirds, .target = FourThirds, .scaleY = 1.0f},
        {.label = "a wide visible area is not widened", .aspect = Config::AspectRatio::Expand,
         .visibleAspect = 1.85f, .source = 1.85f, .target = 1.85f, .scaleY = 5.0f},
        {.label = "a letterboxed view is not widened", .aspect = Config::AspectRatio::Expand, .letterboxed = true,
         .source = FourThirds, .target = FourThirds, .scaleY = 5.0f},
        {.label = "original resolution", .resolution = Config::Resolution::Original, .source = FourThirds,
         .target = FourThirds, .scaleY = 1.0f},
        {.label = "manual 144 Hz on a 60 Hz display", .refresh = Config::RefreshRate::Manual, .refreshTarget = 144,
         .source = FourThirds, .target = FourThirds, .scaleY = 5.0f, .targetRate = 60},
        {.label = "manual 144 Hz on a display of unknown rate", .refresh = Config::RefreshRate::Manual,
         .refreshTarget = 144, .displayRate = 0, .source = FourThirds, .target = FourThirds, .scaleY = 5.0f,
         .targetRate = 144},
        {.label = "the display's rate", .refresh = Config::RefreshRate::Display, .displayRate = 75,
         .source = FourThirds, .target = FourThirds, .scaleY = 5.0f, .targetRate = 75},
    };
    for (const TargetCase &entry : cases) {
        SCOPED_TRACE(entry.label);
        WorkloadTargetSources sources;
        sources.userConfig.aspectRatio = entry.aspect;
        sources.userConfig.resolution = entry.resolution;
        sources.userConfig.refreshRate = entry.refresh;
        sources.userConfig.refreshRateTarget = entry.refreshTarget;
        sources.swapChainWidth = entry.swapWidth;
        sources.swapChainHeight = entry.swapHeight;
        sources.displayRefreshRate = entry.displayRate;
        sources.letterboxed = entry.letterboxed;
        const WorkloadTargets targets =
            computeWorkloadTargets(sources, entry.viWidth, entry.viHeight, entry.visibleAspect);
        EXPECT_FLOAT_EQ(targets.sourceAspectRatio, entry.source);
        EXPECT_FLOAT_EQ(targets.targetAspectRatio, entry.target);
        // 1 unless the view is widened; for 4:3 expanded into 16:9 it is 1.7777778 / 1.3333334,
        // about 1.333.
        EXPECT_FLOAT_EQ(targets.aspectScale, entry.target / entry.source);
        EXPECT_FLOAT_EQ(targets.resolutionScale.y, entry.scaleY);
        // Widening changes x alone: at a y scale of 5, the 16:9 row expects an x scale of about
        // 6.67.
        EXPECT_FLOAT_EQ(targets.resolutionScale.x, entry.scaleY * entry.target / entry.source);
        EXPECT_EQ(targets.targetRate, entry.targetRate);
    }
}

// The table derives its expected aspect scale from its own entries; here it is a literal, so a
// mistake shared by both sides of that division would show. 1920 / 1080 is 1.7777778, and over 4:3
// that gives 1.3333334.
TEST(TarqWorkloadTargets, ExpandingAFourThirdsGameIntoSixteenNinthsScalesByFourThirds) {
    WorkloadTargetSources sources;
    sources.userConfig.aspectRatio = Config::AspectRatio::Expand;
    sources.swapChainWidth = 1920;
    sources.swapChainHeight = 1080;
    const WorkloadTargets targets = computeWorkloadTargets(sources, 320, 240, 0.0f);
    EXPECT_FLOAT_EQ(targets.targetAspectRatio, 1.7777778f);
    EXPECT_FLOAT_EQ(targets.aspectScale, 1.3333334f);
}

// A framebuffer is tall from 1.5 times the VI lines on, with 240 lines standing in for a VI height
// of 0: 360 rows qualify and 359 do not. A tall one with a y scale of at least 2 has both axes
// halved, which keeps their ratio. The downsample multiplier is halved as an integer but not below
// 1: 4 gives 2, 3 gives 1, and 1 stays 1.
TEST(TarqWorkloadTargets, TallFramebuffersRenderAtHalfTheScale) {
    struct Case {
        uint32_t viHeight, height;
        float scale;
        uint32_t downsample;
        float expectedX, expectedY;
        uint32_t expectedDownsample;
    };
    // The x scale carries the 4:3 aspect scale.
    const Case cases[] = {
        {240, 480, 3.0f, 4, 2.0f, 1.5f, 2},
        {240, 480, 1.5f, 4, 2.0f, 1.5f, 4},  // below 2: kept
        {240, 359, 3.0f, 4, 4.0f, 3.0f, 4},  // below 1.5 x 240 rows
        {240, 360, 2.0f, 1, 1.3333334f, 1.0f, 1},
        {0, 360, 4.0f, 3, 2.6666667f, 2.0f, 1},  // no VI height: 360 rows
        {0, 359, 4.0f, 3, 5.3333335f, 4.0f, 3},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(testing::Message() << entry.viHeight << " lines, " << entry.height << " rows");
        WorkloadTargets targets;
        targets.resolutionScale = {entry.scale * FourThirds, entry.scale};
        targets.downsampleMultiplier = entry.downsample;
        const PairScale scale = pairRenderScale(targets, entry.viHeight, entry.height);
        EXPECT_FLOAT_EQ(scale.resolutionScale.x, entry.expectedX);
        EXPECT_FLOAT_EQ(scale.resolutionScale.y, entry.expectedY);
        EXPECT_EQ(scale.downsampleMultiplier, entry.expectedDownsample);
    }
}

// At 24 Hz on 60 Hz a game frame lasts 60 / 24 = 2.5 target frames, so the counts alternate
// between 2 and 3. The half left over has to carry from one plan to the next.
TEST(TarqFrameSchedule, LaysTheGameFramesOnTheTargetRate) {
    struct Case {
        const char *label;
        uint32_t gameRate, targetRate;
        std::vector<uint32_t> frames;  // per workload
    };
    const Case cases[] = {
        {"20 Hz on 60 Hz", 20, 60, {3, 3, 3, 3}},
        {"30 Hz on 60 Hz", 30, 60, {2, 2, 2}},
        {"24 Hz on 60 Hz", 24, 60, {2, 3, 2, 3, 2}},
        {"game at the target rate", 60, 60, {1, 1}},
        {"game above the target rate", 75, 60, {1, 1}},
        {"no target rate", 20, 0, {1, 1}},
        {"no game rate", 0, 60, {1, 1}},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.label);
        // One schedule serves all workloads of a case, because it keeps its position between
        // calls. Each interpolating plan must be followed by as many nextWeights() calls as it has
        // frames, or the next plan starts from the wrong place.
        FrameSchedule schedule;
        for (uint32_t expected : entry.frames) {
            const FrameSchedule::Plan plan = schedule.plan(entry.gameRate, entry.targetRate, false, false);
            ASSERT_EQ(plan.frames, expected);
            // Without interpolation the single frame lasts a whole game frame, 1/75 s for the 75
            // Hz game, or 1/30 s when the game rate is unknown. No weights are drawn for it, and
            // leaving here also keeps a game rate of 0 away from the modulo below.
            if (!plan.interpolating) {
                EXPECT_FLOAT_EQ(plan.frameDuration, entry.gameRate != 0 ? 1.0f / entry.gameRate : 0.033333335f);
                continue;
            }
            EXPECT_FLOAT_EQ(plan.frameDuration, 1.0f / entry.targetRate);
            float previousCurrent = -1.0f;
            for (uint32_t i = 0; i < plan.frames; i++) {
                const FrameSchedule::Weights weights = schedule.nextWeights(entry.gameRate, entry.targetRate);
                // Each frame starts where the one before ended.
                if (i > 0) {
                    EXPECT_FLOAT_EQ(weights.previous, previousCurrent);
                }
                EXPECT_GT(weights.current, weights.previous);
                previousCurrent = weights.current;
            }
            // Where the rates divide, the workload's last frame shows it
            // whole; else the target frames fall between game frames.
            if (entry.targetRate % entry.gameRate == 0) {
                EXPECT_FLOAT_EQ(previousCurrent, 1.0f);
            } else {
                EXPECT_LE(previousCurrent, 1.0f);
            }
        }
    }
}

// Each displayed frame advances by 20 / 60 of a game frame. Running three workloads through one
// schedule shows that it comes back to the same thirds, with no remainder building up. The
// expected pairs are current first, then previous.
TEST(TarqFrameSchedule, TwentyHertzOnSixtyWeighsThirds) {
    FrameSchedule schedule;
    for (int workload = 0; workload < 3; workload++) {
        ASSERT_EQ(schedule.plan(20, 60, false, false).frames, 3u);
        const float expected[][2] = {{1.0f / 3, 0.0f}, {2.0f / 3, 1.0f / 3}, {1.0f, 2.0f / 3}};
        for (const auto &[current, previous] : expected) {
            const FrameSchedule::Weights weights = schedule.nextWeights(20, 60);
            EXPECT_FLOAT_EQ(weights.current, current);
            EXPECT_FLOAT_EQ(weights.previous, previous);
        }
    }
}

// The third argument of plan() marks a repeat, the fourth that there is no candidate on screen.
// Neither of those two plans leaves a remainder behind, so the later calls on the same schedule
// start on a whole game frame.
TEST(TarqFrameSchedule, ARepeatNoCandidateOrALaggingPresentChangeThePlan) {
    FrameSchedule schedule;
    EXPECT_EQ(schedule.plan(20, 60, true, false).frames, 1u) << "a repeat is shown once";
    EXPECT_FALSE(schedule.plan(20, 60, false, true).interpolating) << "nothing on screen to interpolate";
    // A one-shot flag: the next plan goes from 3 frames to 2 and clears it, so the plan after that
    // has 3 again.
    schedule.presentBehind = true;
    const FrameSchedule::Plan plan = schedule.plan(20, 60, false, false);
    EXPECT_EQ(plan.frames, 2u) << "one frame is given up";
    EXPECT_FALSE(schedule.presentBehind);
    // The frame given up is skipped, not shown later: the remaining two end
    // on the workload itself.
    EXPECT_FLOAT_EQ(schedule.nextWeights(20, 60).current, 2.0f / 3);
    EXPECT_FLOAT_EQ(schedule.nextWeights(20, 60).current, 1.0f);
    EXPECT_EQ(schedule.plan(20, 60, false, false).frames, 3u);
}

// A frame is late once the elapsed time passes index x slot; reaching it exactly is still on time,
// as with 32000 = 2 x 16000. In the fourth row 30000 is before that limit, so the cost decides:
// even half of 40000 added to it gives 50000, over the budget of 48000. A negative slot makes an
// elapsed time of 0 late already.
TEST(TarqFrameSchedule, AFrameThatCannotBeginOnTimeIsDropped) {
    struct Case {
        uint32_t index;
        int64_t elapsed, slot, budget, cost;
        uint32_t count;
        bool missed;
    };
    const Case cases[] = {
        {1, 10000, 16000, 48000, 5000, 1, false},
        {1, 16001, 16000, 48000, 5000, 1, true},   // later than its slot
        {2, 32000, 16000, 48000, 5000, 2, false},
        {2, 30000, 16000, 48000, 40000, 2, true},  // would not end in the budget
        {1, 0, -100, -300, 0, 1, true},            // the game frame is already over
    };
    for (const Case &entry : cases) {
        EXPECT_EQ(frameMissesSchedule(entry.index, entry.elapsed, entry.slot, entry.budget, entry.cost, entry.count),
                  entry.missed)
            << entry.index << " at " << entry.elapsed;
    }
}

namespace {

// A queue without a device on shared resources that show a "Manual" refresh
// target, with a clock that never moves (no frame misses its schedule).
class TarqWorkloadFrames : public ::testing::Test {
protected:
    static constexpr uint32_t Address = 0x100000;

    // Sets up the shared state and the hooks without taking a lock, so all of it has to come
    // before setup(), after which the workload thread uses them. A `targetRate` of 0 selects the
    // Original refresh rate.
    void start(uint32_t samples, uint32_t targetRate) {
        shared.userConfig.refreshRate = targetRate != 0 ? Config::RefreshRate::Manual : Config::RefreshRate::Original;
        shared.userConfig.refreshRateTarget = int32_t(targetRate);
        // Manual targets are capped at the display's rate, so a test asking for more than 60 would
        // still get 60.
        shared.displayRefreshRate = 60;
        shared.userConfigChanged = true;
        shared.resetRenderTargets = false;
        shared.renderTargetManager.multisampling.sampleCount = samples;
        // The framebuffer on screen, which the workloads draw.
        shared.framebufferManager.get(Address, 2, 320, 240).displayed = 1;
        queue.clockMicroseconds = [] { return int64_t(0); };
        // Runs on the workload thread, inside the workload being rendered. The frame is stored
        // first and `onFrame` is called after the lock is released, so a callback may itself use
        // framesSeen(), which takes the same mutex.
        queue.frameObserver = [this](const DisplayedFrame &frame) {
            {
                std::lock_guard lock(mutex);
                frames.push_back(frame);
            }
            if (onFrame) {
                onFrame(frame);
            }
        };
        queue.setup({.sharedResources = &shared});
    }

    // Fills the producer's slot and hands it over. The reference must not be written after the
    // advance, since the slot then belongs to the workload thread. The reset comes first because
    // ring slots are reused and would otherwise keep the previous workload's pairs.
    void queueWorkload(uint64_t id, uint32_t gameRate, uint64_t presentId) {
        Workload &workload = queue.currentWorkload();
        workload.reset();
        workload.workloadId = id;
        workload.presentId = presentId;
        workload.gameRate = gameRate;
        workload.viWidth = 320;
        workload.viHeight = 240;
        workload.addFramebufferPair(Address, 0, 2, 320, 0);
        // The area is in quarter pixels, hence the factor 4 for a rectangle that covers the whole
        // 320x240 image.
        workload.currentFramebufferPair().colorArea = FixedRect(0, 0, 320 * 4, 240 * 4);
        queue.advanceToNextWorkload();
    }

    // Returns a copy made under the lock, so a test can walk it while the workload thread may
    // still append.
    std::vector<DisplayedFrame> framesSeen() {
        std::lock_guard lock(mutex);
        return frames;
    }

    // Entry `number` - 1 of the interpolation targets, none for 0.
    RenderTarget *interpolationTarget(uint32_t number) {
        std::lock_guard lock(shared.renderTargetsMutex);
        // at() throws for a number beyond the list, which turns a wrong target number into a test
        // failure instead of a read past the end.
        return number == 0 ? nullptr : shared.interpolationTargets.at(number - 1).get();
    }

    SharedQueueResources shared;
    std::mutex mutex;
    std::vector<DisplayedFrame> frames;
    // Must be set before start(): the observer reads it on the workload thread without the lock.
    std::function<void(const DisplayedFrame &)> onFrame;
    // Last: its thread goes before what the observer uses.
    WorkloadQueue queue;
};

} // namespace

namespace {

struct FramesCase {
    uint32_t samples;
    // Whether a newer workload is queued while frame 0 is rendered.
    bool newerDuringFirst;
    // The expected target of each displayed frame of workload 1, in order; the length is also the
    // expected number of frames. 0 means the frame goes to no interpolation target.
    std::vector<uint32_t> targetNumbers;
};
// GoogleTest finds this by argument-dependent lookup and prints the parameter with it instead of
// its raw bytes, so it has to stay in the namespace of FramesCase.
void PrintTo(const FramesCase& c, std::ostream* os) { *os << c.samples << (c.newerDuringFirst ? " newer during the first" : ""); }

class TarqWorkloadFramesTable : public TarqWorkloadFrames, public ::testing::WithParamInterface<FramesCase> {};

} // namespace

// With one sample, frame 0 needs no interpolation target and frames 1 and 2 use targets 1 and 2.
// With four samples all three frames need one, so the numbers start at 1.
TEST_P(TarqWorkloadFramesTable, TwentyHertzOnSixty) {
    const FramesCase &entry = GetParam();
    if (entry.newerDuringFirst) {
        // A new present with a workload at the target rate: shown once, on
        // the other record, so workload 1's record stays as it ended.
        onFrame = [this](const DisplayedFrame &frame) {
            // Workload 1 sits in slot 0 and workload 2 lands in slot 1, whose frames fail this
            // test, so the newer workload is queued just once.
            if (frame.slot == 0 && frame.index == 0) {
                queueWorkload(2, 60, 1);
            }
        };
    }
    start(entry.samples, 60);
    queueWorkload(1, 20, 0);
    queue.waitForWorkloadId(entry.newerDuringFirst ? 2 : 1);
    // An id counts as processed from the workload's first frame on. Waiting for the id alone could
    // leave frames 1 and 2 still to come, so the checks need the idle wait too.
    queue.waitForIdle();
    std::vector<DisplayedFrame> seen = framesSeen();
    // Drops the frame of workload 2, which is in slot 1, and leaves those of workload 1.
    std::erase_if(seen, [](const DisplayedFrame &frame) { return frame.slot != 0; });
    ASSERT_EQ(seen.size(), entry.targetNumbers.size());
    const float weights[] = {1.0f / 3, 2.0f / 3, 1.0f};
    for (size_t i = 0; i < seen.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(seen[i].interpolating);
        EXPECT_EQ(seen[i].index, i);
        EXPECT_EQ(seen[i].targetNumber, entry.targetNumbers[i]);
        EXPECT_EQ(seen[i].interpolationTarget, interpolationTarget(entry.targetNumbers[i]));
        EXPECT_FLOAT_EQ(seen[i].curFrameWeight, weights[i]);
        EXPECT_FLOAT_EQ(seen[i].frameDuration, 1.0f / 60);
    }
    {
        std::lock_guard lock(shared.progressMutex);
        const InterpolationProgress &record = shared.progress[0];
        // The total is the planned count and stays 3 when the workload is stopped early.
        EXPECT_EQ(record.total, 3u);
        // Counts the frames that went to interpolation targets. With one sample frame 0 is not
        // among them: targets 0, 1, 2 give 2 produced, and a run stopped after targets 0, 1 gives
        // 1.
        EXPECT_EQ(record.produced, entry.samples >= 2 ? seen.size() : seen.size() - 1);
        // Workload 1 alone leaves its record open. Workload 2 brings a new present, which closes
        // record 0 and makes record 1 the active one.
        EXPECT_EQ(record.finished, entry.newerDuringFirst);
        EXPECT_EQ(shared.activeProgress, entry.newerDuringFirst ? 1u : 0u);
    }
    // Taken after the loop because interpolationTarget() locks the same mutex; held earlier, it
    // would be locked twice by this thread.
    std::lock_guard targets(shared.renderTargetsMutex);
    // The list is sized for the plan, not for what was shown: the four-sample run stopped after
    // one frame still has 3 targets.
    EXPECT_EQ(shared.interpolationTargets.size(), entry.samples >= 2 ? 3u : 2u);
}

INSTANTIATE_TEST_SUITE_P(Samples, TarqWorkloadFramesTable,
                         ::testing::Values(FramesCase{1, false, {0, 1, 2}}, FramesCase{4, false, {1, 2, 3}},
                                           // Stopped after frame 0: frames 1 and 2 skipped.
                                           FramesCase{4, true, {1}},
                                           // The check first runs after frame 1.
                                           FramesCase{1, true, {0, 1}}));

// A 30 Hz game on a 60 Hz display would fit two frames per workload, but the Original refresh rate
// gives no target rate. So each workload yields one frame lasting 1/30 s, and no interpolation
// target is created.
TEST_F(TarqWorkloadFrames, ThirtyHertzWithTheOriginalRefreshRateIsShownOnceUnmatched) {
    start(1, 0);
    queueWorkload(1, 30, 0);
    queueWorkload(2, 30, 0);
    queue.waitForWorkloadId(2);
    queue.waitForIdle();
    const std::vector<DisplayedFrame> seen = framesSeen();
    ASSERT_EQ(seen.size(), 2u);
    for (const DisplayedFrame &frame : seen) {
        EXPECT_FALSE(frame.interpolating);
        EXPECT_FALSE(frame.matched);
        EXPECT_EQ(frame.interpolationTarget, nullptr);
        EXPECT_EQ(frame.curFrameWeight, 1.0f);
        EXPECT_EQ(frame.prevFrameWeight, 0.0f);
        EXPECT_FLOAT_EQ(frame.frameDuration, 1.0f / 30);
    }
    std::lock_guard lock(shared.renderTargetsMutex);
    EXPECT_TRUE(shared.interpolationTargets.empty());
}

// From the cursors (0, 0, 3) the producer may queue one workload behind the
// one being rendered and fill the next, never the slot released last (the previous
// workload, which frame matching reads). A producer that overwrote it would
// race with the workload thread, which ThreadSanitizer reports.
TEST(TarqWorkloadRing, TheProducerNeverWritesTheSlotReleasedLast) {
    // Enough to go round the four slots fifty times.
    constexpr uint64_t Count = 200;
    for (const bool producerFaster : {true, false}) {
        SCOPED_TRACE(producerFaster ? "producer faster" : "producer slower");
        SharedQueueResources shared;
        std::mutex mutex;
        std::condition_variable changed;
        uint64_t advanced = 0;
        int64_t maxAhead = 0;
        std::vector<uint64_t> previousSeen;
        // Declared after everything its observer captures by reference, so the queue and its
        // thread are gone before those are destroyed.
        WorkloadQueue queue;
        queue.frameObserver = [&](const DisplayedFrame &frame) {
            // The entry pushed below is 0 when the slot before this one holds id - 1. For workload
            // 5 in slot 0, slot 3 should hold 4, and 4 + 1 - 5 = 0; had the producer already put
            // workload 8 there, the entry would be 4. Adding 3 modulo 4 steps back one slot
            // without going below 0.
            const uint64_t id = queue.workloads[frame.slot].workloadId;
            // The slot released last still holds the workload before.
            previousSeen.push_back(queue.workloads[(frame.slot + 3) % 4].workloadId + 1 - id);
            std::unique_lock lock(mutex);
            // Signed, because `advanced` is set after the hand-over: the thread may render
            // workload 7 while it still reads 6, and the difference of -1 would wrap around as
            // unsigned.
            maxAhead = std::max(maxAhead, int64_t(advanced) - int64_t(id));
            // Holding the rendering until the next workload is queued makes the producer reach its
            // limit each time. The cap at Count keeps the last workload from waiting for a
            // successor that never comes.
            if (producerFaster) {
                // Rendering waits until the producer has filled what it may.
                changed.wait(lock, [&] { return advanced >= std::min(id + 1, Count); });
                maxAhead = std::max(maxAhead, int64_t(advanced) - int64_t(id));
            }
        };
        queue.setup({.sharedResources = &shared});
        for (uint64_t id = 1; id <= Count; id++) {
            queue.currentWorkload().workloadId = id;
            queue.advanceToNextWorkload();
            {
                // The waiting observer tests `advanced` under this mutex; changing it without the
                // lock could let the notification slip in between its test and its sleep.
                std::lock_guard lock(mutex);
                advanced = id;
            }
            changed.notify_all();
            if (!producerFaster) {
                queue.waitForWorkloadId(id);
            }
        }
        queue.waitForWorkloadId(Count);
        queue.waitForIdle();
        std::lock_guard lock(mutex);
        // A slower producer may hand the next one over as soon as the first
        // frame is out.
        if (producerFaster) {
            // One slot is rendered, one queued, one being filled and one is the previous workload.
            // A value of 2 would mean the producer had moved on into that last one.
            EXPECT_EQ(maxAhead, 1) << "workloads queued behind the one rendered";
        } else {
            EXPECT_LE(maxAhead, 1);
        }
        // One entry per workload also shows that each was displayed exactly once.
        ASSERT_EQ(previousSeen.size(), Count);
        // (The first workload's previous slot is still empty, id 0.)
        for (uint64_t i = 0; i < Count; i++) {
            ASSERT_EQ(previousSeen[i], 0u) << "workload " << i + 1;
        }
    }
}

// At shutdown the Gfx Thread may be waiting on a full ring and the present
// thread on a workload id while the workload thread is held inside a
// workload: a stop request releases both without the workload finishing.
TEST(TarqWorkloadRing, AStopRequestReleasesAProducerOnAFullRingAndIdWaiters) {
    SharedQueueResources shared;
    std::mutex mutex;
    std::condition_variable changed;
    bool release = false;
    bool holding = false;
    WorkloadQueue queue;
    // Parks the workload thread inside workload 1 until `release` is set, which keeps that
    // workload's slot occupied.
    queue.frameObserver = [&](const DisplayedFrame &) {
        std::unique_lock lock(mutex);
        holding = true;
        changed.notify_all();
        changed.wait(lock, [&] { return release; });
    };
    queue.setup({.sharedResources = &shared});
    std::thread producer([&] {
        for (uint64_t id = 1; id <= 3; id++) {
            queue.currentWorkload().workloadId = id;
            // The third waits: workload 1 is held.
            queue.advanceToNextWorkload();
        }
    });
    // Waits for an id that is never processed, so nothing but the stop request can end this wait.
    std::thread waiter([&] { queue.waitForWorkloadId(3); });
    {
        std::unique_lock lock(mutex);
        // The stop must come after the thread has entered workload 1; an earlier one could end the
        // thread before it rendered anything, and the processed id would not be 1.
        changed.wait(lock, [&] { return holding; });
    }
    queue.requestStop();
    // Both joins come before `release` is set, so they can succeed through the stop request alone;
    // if it failed to wake either thread, the test would hang here.
    producer.join();
    waiter.join();
    // Already 1 although the observer still holds the workload, since the id counts from the first
    // frame on.
    EXPECT_EQ(queue.processedWorkloadId(), 1u);
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    // Comes after the release because the thread cannot end while it is parked in the observer.
    queue.stop();
    EXPECT_EQ(queue.processedWorkloadId(), 1u) << "nothing queued was rendered after the stop";
}
