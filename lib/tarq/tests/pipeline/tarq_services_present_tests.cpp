// The present thread on the real device (lavapipe) into a real X11 window
// (Xvfb), with the validation layer on: what it presents is read back from
// the X server.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "aesk_testing/host_guards.h"
#include "aesk_testing/shell_output.h"
#include "aesk_testing/temp_folder.h"
#include "hostos/environment.h"
#include "hostos/x11_window.h"
#include "strov_validation.h"
#include "tarq/frame_pipeline.h"
#include "tarq/present_queue.h"
#include "tarq/render_hooks.h"
#include "tarq/render_worker.h"
#include "tarq/shader_library.h"
#include "tarq/shared_queue_resources.h"
#include "tarq/state.h"
#include "strov_x11_window.h"
#include "aesk_testing/tarq/window_picture.h"

using namespace Tarq;

namespace {

constexpr uint32_t WindowWidth = 96;
constexpr uint32_t WindowHeight = 64;
// Full red in an 8-bit format without a transfer curve reads back from the window as 0xFF0000.
constexpr strov::RenderColor HookColor = {1.0f, 0.0f, 0.0f, 1.0f};

// What the draw hook was last given.
uint32_t hookCalls = 0;
uint32_t hookFramebufferWidth = 0;
uint32_t hookFramebufferHeight = 0;

// This runs on the present thread, while the tests read the counters on their own. No lock is
// needed because the tests read them only after present has waited for that thread to be idle.
void clearToHookColor(strov::RenderCommandList *commandList, strov::RenderFramebuffer *framebuffer) {
    hookCalls++;
    hookFramebufferWidth = framebuffer->getWidth();
    hookFramebufferHeight = framebuffer->getHeight();
    // The present thread has the framebuffer bound already.
    commandList->clearColor(0, HookColor);
}

// A draw hook that holds the present thread inside a frame while `holding`.
std::mutex holdMutex;
// The test sets holding and waits for held; the hook does the reverse. Both flags are touched only
// under holdMutex, so neither side can miss the other's change.
std::condition_variable holdChanged;
bool holding = false;
bool held = false;

// It first reports that the present thread is inside a frame, then waits until the test clears
// holding. The wait gives up the mutex, so the test can take it. With holding false, later frames
// pass straight through.
void holdInsideTheFrame(strov::RenderCommandList *, strov::RenderFramebuffer *) {
    std::unique_lock lock(holdMutex);
    if (holding) {
        held = true;
        holdChanged.notify_all();
        holdChanged.wait(lock, [] { return !holding; });
    }
}

// NTSC 320×240, 16-bit, the picture at `address`.
VI ntscAt(uint32_t address) {
    // The origin lies 640 bytes behind the picture's start, which is one row of 320 pixels at 2
    // bytes each. Whoever looks up the framebuffer has to allow for that row.
    VI vi;
    vi.status = 0x3002;
    vi.origin = address + 640;
    vi.width = 320;
    vi.hStart = 0x006C02EC;
    vi.vStart = 0x002501FF;
    vi.xScale = 0x200;
    vi.yScale = 0x400;
    return vi;
}

// ImageMagick writes bare RGB bytes to its standard output, without a header. The caller gives the
// number it expects, 320 × 240 × 3 = 230400 for the picture below, and checks for an empty result.
std::vector<uint8_t> convertToRGB(const std::string &arguments, size_t bytes) {
    const std::string command = "convert " + arguments + " -depth 8 rgb:-";
    return aesk_testing::checked_shell_bytes(command, bytes);
}

} // namespace

// The fixture plays the part of the renderer's other threads: it fills presents, framebuffer
// records and progress by hand, lets the real present thread work on them, and reads the window
// back. The test and that thread meet in shared, whose parts have mutexes of their own.
class TarqServicesPresent : public ::testing::Test {
protected:
    void SetUp() override { setUpWindow(WindowWidth, WindowHeight); }

    // The size is a parameter so that a derived fixture can open a larger window with the same
    // set-up.
    void setUpWindow(uint32_t width, uint32_t height) {
        AESK_NEEDS_DISPLAY();
        AESK_NEEDS_VULKAN_DEVICE();
        // The hooks are global, so one left by an earlier test would draw into this test's frames.
        // TearDown clears them again before anything is destroyed.
        setRenderHooks(nullptr, nullptr, nullptr);
        hookCalls = 0;
        x11 = std::make_unique<strov::fixtures::X11Window>(width, height);
        ASSERT_NE(x11->display, nullptr) << "no X server at " << hostos::environment_value("DISPLAY").value_or("");
        // White before the first present, so that the black clear shows.
        hostos::paint_x11_window_white(x11->display, x11->window);

        // Validation starts before the interface is made, and TearDown asks for errors after the
        // interface is gone, so creation and destruction are covered along with the drawing.
        strov::test::startValidation();
        renderInterface = strov::createInterface(strov::Api::Vulkan);
        ASSERT_NE(renderInterface, nullptr);
        device = renderInterface->createDevice("");
        ASSERT_NE(device, nullptr);
        worker = std::make_unique<RenderWorker>(device.get(), "Present Graphics", strov::RenderCommandListType::DIRECT);
        strov::RenderSwapChainDesc desc;
        desc.window = {x11->display, x11->window};
        desc.format = strov::RenderFormat::B8G8R8A8_UNORM;
        desc.textureCount = 2;
        // The swap chain comes from the worker's own queue and refers to the X11 window. TearDown
        // therefore frees it before both.
        swapChain = worker->commandQueue->createSwapChain(desc);
        ASSERT_NE(swapChain, nullptr);
        shaderLibrary = std::make_unique<ShaderLibrary>(false, false);
        shaderLibrary->setupCommonShaders(renderInterface.get(), device.get());
        shaderLibrary->setupMultisamplingShaders(renderInterface.get(), device.get(), strov::RenderMultisampling{});
        // Texel-exact output, the whole picture in the window.
        shared.userConfig.filtering = UserConfiguration::Filtering::Nearest;
        shared.enhancementConfig.removeBlackBorders = false;
        workloadQueue = std::make_unique<WorkloadQueue>();
        workloadQueue->setup({.sharedResources = &shared});
        presentQueue = std::make_unique<PresentQueue>();
        // The core holds plain pointers to objects the fixture owns. They must all exist before
        // setup and outlive the queue, so this block comes last in the set-up and the queue goes
        // early in TearDown.
        PresentQueue::Core core;
        core.device = device.get();
        core.swapChain = swapChain.get();
        core.workerGraphics = worker.get();
        core.workloadQueue = workloadQueue.get();
        core.sharedResources = &shared;
        core.shaderLibrary = shaderLibrary.get();
        core.graphicsAPI = UserConfiguration::GraphicsAPI::Vulkan;
        presentQueue->setup(core);
    }

    void TearDown() override {
        setRenderHooks(nullptr, nullptr, nullptr);
        // Set-up stopped before it had a display, by a skip or a failure, so nothing that follows
        // was created.
        if (x11 == nullptr || x11->display == nullptr) {
            return;
        }
        // Users go before what they use: the state knows both queues, and the present queue points
        // at the workload queue, the swap chain and the worker. The device and the window outlast
        // them all.
        state.reset();
        presentQueue.reset();
        workloadQueue.reset();
        {
            // The targets go while their device is still there.
            std::lock_guard lock(shared.renderTargetsMutex);
            // The shared resources are a plain member and live on after TearDown, so their
            // textures would otherwise outlive the device.
            shared.interpolationTargets.clear();
        }
        shared.renderTargetManager.destroyAll();
        shaderLibrary.reset();
        swapChain.reset();
        worker.reset();
        device.reset();
        renderInterface.reset();
        x11.reset();
        strov::test::expectNoValidationErrors();
    }

    // Queues a present of `vi` after workload `workloadId`.
    uint64_t queue(const VI &vi = {}, uint64_t workloadId = 0) {
        Present &present = presentQueue->currentPresent();
        present.vi = vi;
        present.presentId = ++nextId;
        present.workloadId = workloadId;
        presentQueue->advanceToNextPresent();
        return nextId;
    }

    // Waits for the id and then for the thread to be idle, so the counters, the window and the
    // shared state can be read afterwards. The id must be published even for a present that was
    // skipped.
    void present(const VI &vi = {}) {
        const uint64_t id = queue(vi);
        presentQueue->waitForPresentId(id);
        presentQueue->waitForIdle();
        EXPECT_EQ(presentQueue->presentedId(), id);
    }

    // Lets the workload thread report workload `id` done.
    void finishWorkload(uint64_t id) {
        workloadQueue->currentWorkload().workloadId = id;
        workloadQueue->advanceToNextWorkload();
        workloadQueue->waitForWorkloadId(id);
    }

    unsigned long windowPixel(int x, int y) {
        // A failed read and a black pixel could both come back as 0, so success is reported
        // separately.
        bool ok = false;
        const unsigned long pixel = x11->pixel(x, y, ok);
        EXPECT_TRUE(ok) << "XGetImage failed";
        return pixel;
    }

    // Pixels differing from ImageMagick's picture `expected` (fuzz 1 %).
    long differingPixels(const std::string &expected, uint32_t width, uint32_t height) {
        const std::vector<uint8_t> shot = window_picture::readWindow(x11->display, x11->window, width, height);
        if (shot.empty()) {
            ADD_FAILURE() << "XGetImage failed";
            return -1;
        }
        aesk_testing::TempFolder folder("present");
        const std::string reference = (folder / "expected.png").string();
        aesk_testing::shell_output("convert " + expected + " " + reference);
        return window_picture::differingFromImage(shot, width, height, reference, "1%", folder);
    }

    std::unique_ptr<strov::fixtures::X11Window> x11;
    std::unique_ptr<strov::RenderInterface> renderInterface;
    std::unique_ptr<strov::RenderDevice> device;
    std::unique_ptr<RenderWorker> worker;
    std::unique_ptr<strov::RenderSwapChain> swapChain;
    std::unique_ptr<ShaderLibrary> shaderLibrary;
    SharedQueueResources shared;
    std::unique_ptr<WorkloadQueue> workloadQueue;
    std::unique_ptr<PresentQueue> presentQueue;
    std::unique_ptr<State> state;
    // The last id given out. Tests that let State make the present do not use it.
    uint64_t nextId = 0;
};

TEST_F(TarqServicesPresent, AnInvisiblePictureIsPresentedBlack) {
    // The window must be white first, or the black found below would say nothing about the
    // present.
    ASSERT_EQ(windowPixel(0, 0), 0xFFFFFFu);
    VI blank = ntscAt(0x100000);
    // With start and end both 0, the picture has no width and there is nothing to show.
    blank.hStart = 0;
    present(blank);
    EXPECT_EQ(presentQueue->swapChainPresentCount(), 1u);
    EXPECT_EQ(windowPixel(0, 0), 0x000000u);
    EXPECT_EQ(windowPixel(WindowWidth - 1, WindowHeight - 1), 0x000000u);
    // Every texture of the chain is cleared the same way.
    present();
    present();
    EXPECT_EQ(presentQueue->swapChainPresentCount(), 3u);
    EXPECT_EQ(windowPixel(WindowWidth / 2, WindowHeight / 2), 0x000000u);
}

TEST_F(TarqServicesPresent, TheDrawHookDrawsIntoTheFrameBeforeItIsPresented) {
    present();
    EXPECT_EQ(hookCalls, 0u);
    setRenderHooks(nullptr, clearToHookColor, nullptr);
    present();
    EXPECT_EQ(hookCalls, 1u);
    EXPECT_EQ(hookFramebufferWidth, WindowWidth);
    EXPECT_EQ(hookFramebufferHeight, WindowHeight);
    EXPECT_EQ(windowPixel(0, 0), 0xFF0000u);
    EXPECT_EQ(windowPixel(WindowWidth - 1, WindowHeight - 1), 0xFF0000u);
    setRenderHooks(nullptr, nullptr, nullptr);
    // With the hook gone the window must turn black again, which shows that each frame is cleared
    // anew and keeps nothing from the last.
    present();
    EXPECT_EQ(hookCalls, 1u);
    EXPECT_EQ(windowPixel(0, 0), 0x000000u);
}

TEST_F(TarqServicesPresent, ANewWindowSizeIsPresentedAtThatSizeAndAnnouncedOnce) {
    present();
    {
        std::lock_guard lock(shared.configurationMutex);
        EXPECT_EQ(shared.swapChainWidth, WindowWidth);
        EXPECT_EQ(shared.swapChainHeight, WindowHeight);
        // The first present announces the starting size. The flag is put back so that the check
        // below sees only the resize.
        shared.swapChainChanged = false;
    }
    setRenderHooks(nullptr, clearToHookColor, nullptr);
    x11->resize(WindowWidth + 40, WindowHeight + 20);
    present();
    EXPECT_EQ(hookFramebufferWidth, WindowWidth + 40);
    EXPECT_EQ(hookFramebufferHeight, WindowHeight + 20);
    // This is pixel (135, 83), the last one of the new 136 × 84 window and outside the old 96 × 64
    // area.
    EXPECT_EQ(windowPixel(WindowWidth + 39, WindowHeight + 19), 0xFF0000u);
    // The present that met the new size counts once: it was neither skipped nor repeated.
    EXPECT_EQ(presentQueue->swapChainPresentCount(), 2u);
    {
        std::lock_guard lock(shared.configurationMutex);
        EXPECT_TRUE(shared.swapChainChanged);
        EXPECT_EQ(shared.swapChainWidth, WindowWidth + 40);
        EXPECT_EQ(shared.swapChainHeight, WindowHeight + 20);
        // Taken by the workload thread at its next workload.
        shared.swapChainChanged = false;
    }
    present();
    std::lock_guard lock(shared.configurationMutex);
    EXPECT_FALSE(shared.swapChainChanged) << "the size did not change again";
}

TEST_F(TarqServicesPresent, AWindowWithoutSizeSkipsEveryPresentAndStillPublishesItsId) {
    present();
    // Only the window goes; the fixture keeps the display, which the rest of the test and TearDown
    // rely on. The helper checks the published id after each of the two presents that follow,
    // since a waiter would otherwise hang.
    x11->destroyWindow();
    present();
    present();
    EXPECT_EQ(presentQueue->swapChainPresentCount(), 1u);
    EXPECT_EQ(presentQueue->skippedPresentCount(), 2u);
}

// The first present is held inside its frame while two more queue behind
// it; the second is overtaken by the third before it is drawn.
TEST_F(TarqServicesPresent, OfTwoQueuedPresentsTheFirstIsSkippedAndItsIdPublished) {
    {
        std::lock_guard lock(holdMutex);
        // Set before the hook is installed and the first present is queued, so the present thread
        // cannot slip through the hook unheld.
        holding = true;
        held = false;
    }
    setRenderHooks(nullptr, holdInsideTheFrame, nullptr);
    queue();
    {
        std::unique_lock lock(holdMutex);
        // Waits until the thread really is inside the first frame. If the next two were queued
        // earlier, the first could be overtaken as well and the counts below would differ.
        holdChanged.wait(lock, [] { return held; });
    }
    queue();
    const uint64_t last = queue();
    {
        std::lock_guard lock(holdMutex);
        holding = false;
    }
    holdChanged.notify_all();
    presentQueue->waitForPresentId(last);
    presentQueue->waitForIdle();
    EXPECT_EQ(presentQueue->presentedId(), last);
    // Of three presents, the first and the third are drawn and the second is passed over, which
    // gives 2 presents and 1 overtaken.
    EXPECT_EQ(presentQueue->overtakenPresentCount(), 1u);
    EXPECT_EQ(presentQueue->swapChainPresentCount(), 2u);
}

// A framebuffer the workload thread interpolated into three frames, of which
// it finished only the first before it stopped: the framebuffer's own
// target, then interpolation target 0, and every frame counts as consumed.
TEST_F(TarqServicesPresent, AWorkloadStoppingAfterItsFirstFrameGivesTwoFrames) {
    const VI vi = ntscAt(0x100000);
    // The present thread needs both parts: the record leads from the VI's address to a
    // framebuffer, and the target under the same address and width holds its pixels.
    shared.framebufferManager.get(0x100000, 2, 320, 240);
    RenderTarget *own = shared.renderTargetManager.get({0x100000, 320, 2, RenderTarget::ColorUsage});
    own->resize(worker.get(), 320, 240);
    {
        std::lock_guard lock(shared.renderTargetsMutex);
        shared.candidateAddresses = {0x100000};
        auto interpolated = std::make_unique<RenderTarget>(0x100000, RenderTarget::ColorUsage,
                                                           strov::RenderMultisampling(), false);
        interpolated->resize(worker.get(), 320, 240);
        shared.interpolationTargets.push_back(std::move(interpolated));
    }
    {
        std::lock_guard lock(shared.progressMutex);
        // One of three frames was produced and the workload is finished, so the present thread
        // must not wait for the other two. It shows the framebuffer's own target and the one
        // produced frame, 2 presents, and still sets consumed to 3.
        shared.progress[shared.activeProgress] = {.consumed = 0, .produced = 1, .total = 3, .finished = true};
    }
    present(vi);
    EXPECT_EQ(presentQueue->swapChainPresentCount(), 2u);
    std::lock_guard lock(shared.progressMutex);
    EXPECT_EQ(shared.progress[shared.activeProgress].consumed, 3u);
}

// The window is twice 320 × 240 in each direction, so with nearest filtering each picture pixel
// becomes an even 2 × 2 block that can be compared exactly.
class TarqServicesPresentPicture : public TarqServicesPresent {
protected:
    void SetUp() override { setUpWindow(640, 480); }
};

// The CPU drew the picture: no framebuffer record describes it, so the
// screen update copies its RDRAM bytes into the present and the present
// thread uploads them.
TEST_F(TarqServicesPresentPicture, AnImageInRDRAMAloneIsShownAsItIs) {
    AESK_NEEDS_PROGRAM("convert", "imagemagick");
    AESK_NEEDS_PROGRAM("compare", "imagemagick");
    // Every colour is exact in five bits, so the RDRAM words hold it whole.
    const std::string picture = "-size 320x240 xc:'#52A5FF' +antialias"
                                " -fill '#FF0000' -draw 'rectangle 10,20 99,119'"
                                " -fill '#00FF84' -draw 'rectangle 150,30 309,200'"
                                " -fill '#292900' -draw 'rectangle 0,230 319,239'"
                                " -fill white -draw 'rectangle 200,0 200,239'";
    const std::vector<uint8_t> rgb = convertToRGB(picture, 320 * 240 * 3);
    ASSERT_FALSE(rgb.empty());
    std::vector<uint8_t> rdram(0x200000);
    for (size_t i = 0; i < 320 * 240; i++) {
        // The colour #52A5FF gives 10, 20 and 31 in five bits and packs to 0x553F with the alpha
        // bit set. Widened again, 10 becomes 0x52 and 20 becomes 0xA5, so nothing is lost.
        const uint16_t word = uint16_t(((rgb[i * 3] >> 3) << 11) | ((rgb[i * 3 + 1] >> 3) << 6) |
                                       ((rgb[i * 3 + 2] >> 3) << 1) | 1);
        // RDRAM holds host-order words: the console's half at a lies at a ^ 2.
        const uint32_t address = uint32_t(0x100000 + i * 2);
        // The two halves of each 32-bit word change places: the first pixel is written at 0x100002
        // and the second at 0x100000.
        std::memcpy(&rdram[address ^ 2], &word, 2);
    }
    uint32_t miIntrReg = 0;
    state = std::make_unique<State>(rdram.data(), uint32_t(rdram.size()), &miIntrReg, nullptr);
    State::Core core;
    // No framebuffer worker or shader library is set here, since this path leaves the upload to
    // the present thread.
    core.workloadQueue = workloadQueue.get();
    core.presentQueue = presentQueue.get();
    core.sharedResources = &shared;
    state->setup(core);
    state->updateScreen(ntscAt(0x100000), false);
    ASSERT_EQ(state->lastPresentId, 1u);
    presentQueue->waitForPresentId(1);
    presentQueue->waitForIdle();
    EXPECT_EQ(presentQueue->swapChainPresentCount(), 1u);
    // The reference is the same picture enlarged with a point filter, as the window should show
    // it. The parentheses are escaped for the shell.
    EXPECT_EQ(differingPixels("\\( " + picture + " \\) -filter point -resize 200%", 640, 480), 0);
}

// The game draws into A while the VI still shows B, which it showed before
// A: with "Skip Buffering" the newest drawn framebuffer the VI showed lately
// is shown at once; the console's own way shows what the VI points at.
TEST_F(TarqServicesPresent, SkipBufferingShowsTheNewestFramebufferTheVIShowedLately) {
    // Each picture takes 320 × 240 × 2 = 0x25800 bytes, so A ends at 0x125800, well below B, and
    // the two do not overlap.
    constexpr uint32_t A = 0x100000, B = 0x140000;
    const strov::RenderColor red = {1.0f, 0.0f, 0.0f, 1.0f}, green = {0.0f, 1.0f, 0.0f, 1.0f};
    for (const auto &[address, colour] : {std::pair{A, red}, std::pair{B, green}}) {
        shared.framebufferManager.get(address, 2, 320, 240);
        RenderTarget *target = shared.renderTargetManager.get({address, 320, 2, RenderTarget::ColorUsage});
        target->resize(worker.get(), 320, 240);
        RenderWorkerExecution execution(worker.get());
        // This binds the target's framebuffer, which the clear to the test colour on the next line
        // needs. A becomes red and B green, so one window pixel tells which of them is shown.
        target->clearColorTarget(worker.get());
        worker->commandList->clearColor(0, colour);
    }
    {
        std::lock_guard lock(shared.progressMutex);
        // A single frame, already produced, leaves the present thread nothing to wait for.
        shared.progress[shared.activeProgress] = {.consumed = 0, .produced = 1, .total = 1, .finished = true};
    }
    struct Row {
        const char *name;
        EnhancementConfiguration::PresentationMode mode;
        unsigned long shown;
    };
    const Row rows[] = {
        {"Skip Buffering", EnhancementConfiguration::PresentationMode::SkipBuffering, 0xFF0000},
        {"Console", EnhancementConfiguration::PresentationMode::Console, 0x00FF00},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        {
            std::lock_guard lock(shared.configurationMutex);
            shared.enhancementConfig.presentationMode = row.mode;
        }
        {
            std::lock_guard lock(shared.renderTargetsMutex);
            // Without candidates, the next two presents show what the VI points at in either mode.
            // This also removes the candidate left by the row before.
            shared.candidateAddresses = {};
        }
        // The VI showed A, then B.
        present(ntscAt(A));
        present(ntscAt(B));
        EXPECT_EQ(windowPixel(WindowWidth / 2, WindowHeight / 2), 0x00FF00u);
        {
            std::lock_guard lock(shared.renderTargetsMutex);
            // Now A counts as drawn while the VI stays on B. A was shown just before, so it
            // qualifies for the early show, and only the mode decides between red and green.
            shared.candidateAddresses = {A};
        }
        present(ntscAt(B));
        EXPECT_EQ(windowPixel(WindowWidth / 2, WindowHeight / 2), row.shown);
    }
}

// The renderer drew the shown framebuffer green; then the CPU wrote red over
// it in RDRAM. The screen update uploads the change and the present thread
// draws it into the framebuffer's target before showing it.
TEST_F(TarqServicesPresent, CPUWritesIntoTheShownFramebufferReachTheScreen) {
    constexpr uint32_t Address = 0x100000;
    const strov::RenderColor green = {0.0f, 1.0f, 0.0f, 1.0f};
    Framebuffer &drawn = shared.framebufferManager.get(Address, 2, 320, 240);
    // Tells the present side that the renderer last drew this framebuffer as colour, so the colour
    // target is the one with its contents.
    drawn.lastDrawnUsage = RenderTarget::ColorUsage;
    RenderTarget *target = shared.renderTargetManager.get({Address, 320, 2, RenderTarget::ColorUsage});
    target->resize(worker.get(), 320, 240);
    {
        // The block ends the execution, so the green is in the target before the present thread
        // can use it.
        RenderWorkerExecution execution(worker.get());
        target->clearColorTarget(worker.get());
        worker->commandList->clearColor(0, green);
    }
    {
        std::lock_guard lock(shared.progressMutex);
        shared.progress[shared.activeProgress] = {.consumed = 0, .produced = 1, .total = 1, .finished = true};
    }

    std::vector<uint8_t> rdram(0x200000);
    for (uint32_t i = 0; i < 320 * 240; i++) {
        // Red at its full five bits with the alpha bit set: 31 << 11 is 0xF800, plus 1.
        const uint16_t red = 0xF801;
        std::memcpy(&rdram[(Address + i * 2) ^ 2], &red, 2);
    }
    // The screen update runs on the test's thread and uploads through this worker, while the
    // present thread has a worker of its own. The two thus never record into the same command
    // list.
    RenderWorker framebufferWorker(device.get(), "Framebuffer Graphics", strov::RenderCommandListType::DIRECT);
    uint32_t miIntrReg = 0;
    state = std::make_unique<State>(rdram.data(), uint32_t(rdram.size()), &miIntrReg, nullptr);
    State::Core core;
    core.workloadQueue = workloadQueue.get();
    core.presentQueue = presentQueue.get();
    core.sharedResources = &shared;
    core.framebufferGraphicsWorker = &framebufferWorker;
    core.shaderLibrary = shaderLibrary.get();
    state->setup(core);
    // The state keeps framebuffer records apart from the shared ones. The address must be known
    // here too, or the screen update would treat the picture as one drawn by the CPU alone.
    Framebuffer &known = state->framebufferManager.get(Address, 2, 320, 240);
    // The tracked range covers all 153600 bytes of the picture, so the red written above falls
    // within it.
    known.trackedBytes = 320 * 240 * 2;

    state->updateScreen(ntscAt(Address), false);
    ASSERT_EQ(state->lastPresentId, 1u);
    {
        // The reference is taken before the wait, but the slot's contents are read only once the
        // thread is idle and no longer changes them.
        const Present &present = presentQueue->presents[presentQueue->lastPresentIndex()];
        presentQueue->waitForPresentId(1);
        presentQueue->waitForIdle();
        // Emptied once the changes were drawn.
        EXPECT_TRUE(present.writeChanges.empty());
    }
    EXPECT_NE(known.ramHash, 0u) << "the upload keeps the hash of what it sent";
    EXPECT_EQ(windowPixel(WindowWidth / 2, WindowHeight / 2), 0xFF0000u);
    // Every entry of the WriteChanges pool went back.
    for (const auto &[id, entry] : presentQueue->writeChangesPool.entries) {
        EXPECT_FALSE(entry.inUse) << id;
    }
    // The state refers to the worker and the RDRAM buffer, both local to this test, so it has to
    // go before they do and cannot wait for TearDown.
    state.reset();
}
