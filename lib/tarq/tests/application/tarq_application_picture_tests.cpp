// The game's picture end to end: display lists in the game's own microcode,
// handed to the Application as the render context hands them, rendered on
// "Tarq Workload", shown by "Tarq Present" in a real SDL window (Xvfb) on
// lavapipe with the validation layer, and read back from the X server to be
// compared with ImageMagick's picture.
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "aesk_testing/tarq/game_picture_support.h"
#include "tarq/rsp.h"
#include "aesk_testing/tarq/tarq_application_fixture.h"
#include "aesk_testing/tarq/window_picture.h"

namespace tarq_test {
namespace {

using Application = Tarq::ApplicationImpl;

using namespace game_picture;

constexpr std::uint32_t ImageA = 0x100000, ImageB = 0x140000;

// Draw hook, once per frame drawn: the time the frame before was handed to
// the swap chain, paced (the present thread's own record, read on that
// thread); while `holdPresents` it keeps the present thread inside the frame
// until released.
std::mutex presentTimesMutex;
std::condition_variable presentsChanged;
std::vector<std::uint64_t> presentTimes;
bool holdPresents = false;
bool presentHeld = false;
// Taken once the application is set up: while it ends, the application's
// own pointer is gone before its present thread has drawn its last frame,
// and the queue itself outlives that thread.
std::atomic<const Tarq::PresentQueue *> hookPresentQueue = nullptr;
void notePresent(strov::RenderCommandList *, strov::RenderFramebuffer *) {
    const Tarq::PresentQueue *queue = hookPresentQueue.load();
    const std::uint64_t previous = queue != nullptr ? queue->lastPresentTimestamp() : 0;
    std::unique_lock lock(presentTimesMutex);
    presentTimes.push_back(previous);
    if (holdPresents) {
        presentHeld = true;
        presentsChanged.notify_all();
        presentsChanged.wait(lock, [] { return !holdPresents; });
    }
}

class ApplicationPictureTest : public ApplicationTest {
protected:
    void SetUp() override {
        ApplicationTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        AESK_NEEDS_PROGRAM("convert", "imagemagick");
        AESK_NEEDS_PROGRAM("compare", "imagemagick");
        {
            std::lock_guard lock(presentTimesMutex);
            presentTimes.clear();
            holdPresents = false;
            presentHeld = false;
        }
        hookPresentQueue = nullptr;
        Tarq::setRenderHooks(initHook, notePresent, deinitHook);
        SDL_SetWindowSize(window, 1280, 720);
        pumpEvents();
        x11::prepareWindow(xDisplay, xWindow);
        rdram.assign(4 << 20, 0);
        writeMicrocode(rdram.data());
        registerMicrocode();
        ASSERT_EQ(setUpApplication([this](Application &application) {
                      application.userConfig.refreshRate = Tarq::UserConfiguration::RefreshRate::Manual;
                      application.userConfig.refreshRateTarget = 60;
                      // Texel-exact output, the whole picture in the window.
                      application.userConfig.filtering = Tarq::UserConfiguration::Filtering::Nearest;
                      application.enhancementConfig.removeBlackBorders = false;
                      configurePictures(application);
                  }),
                  Application::SetupResult::Success);
        hookPresentQueue = app->presentQueue.get();
        writeVIRegisters(viRegs.data(), ImageA);
    }

    // What a test of its own changes of the Application every picture test
    // sets up.
    virtual void configurePictures(Application &) {}

    // One graphics task: the four quadrants into `image`. Without
    // `loadMicrocode` only the Application's own entry points are called, as
    // they may be while it ends.
    void drawQuadrants(std::uint32_t image, bool loadMicrocode = true) {
        writeQuadrantList(rdram.data(), image);
        if (loadMicrocode) {
            app->state->rsp->reset();
            app->interpreter->loadUCodeGBI(TextAddress, DataAddress, true);
        }
        app->processDisplayLists(rdram.data(), ListAddress, 0, true);
    }

    // One VI update showing `image`.
    void showVI(std::uint32_t image) {
        viRegs[1] = image + 2 * Width;
        app->updateScreen();
    }

    void waitForShown() {
        app->workloadQueue->waitForWorkloadId(app->state->lastWorkloadId);
        app->presentQueue->waitForPresentId(app->state->lastPresentId);
        app->presentQueue->waitForIdle();
    }

    // Pixels of the window (its top-left `width` x `height`) that differ
    // from ImageMagick's drawing of the quadrants into the rectangle at
    // (left, top) of that size on black (fuzz 1 %), outside 2-pixel bands
    // along the drawing's colour edges.
    long differingPixels(std::uint32_t width, std::uint32_t height, std::uint32_t left, std::uint32_t top,
                         std::uint32_t pictureWidth, std::uint32_t pictureHeight) {
        std::vector<window_picture::Rectangle> quadrants;
        for (std::uint32_t q = 0; q < 4; q++) {
            const std::uint32_t x0 = left + (q & 1) * pictureWidth / 2, y0 = top + (q >> 1) * pictureHeight / 2;
            quadrants.push_back({x0, y0, x0 + pictureWidth / 2 - 1, y0 + pictureHeight / 2 - 1, Quadrants[q].color});
        }
        x11::sync(xDisplay);
        return window_picture::differingPixels(window_picture::readWindow(xDisplay, xWindow, width, height), width,
                                               height, quadrants);
    }

    void resizeWindow(int width, int height) {
        SDL_SetWindowSize(window, width, height);
        pumpEvents();
        x11::sync(xDisplay);
        ASSERT_TRUE(wait_until([&] {
            viRegs[4] = (viRegs[4] + 2) & 0x3FF;
            showVI(ImageA);
            waitForShown();
            return app->swapChain->getWidth() == std::uint32_t(width) &&
                   app->swapChain->getHeight() == std::uint32_t(height);
        })) << app->swapChain->getWidth() << "x" << app->swapChain->getHeight();
    }
};

TEST_F(ApplicationPictureTest, FourQuadrantsInTheGamesMicrocodeReachTheWindowAsImageMagickDrawsThem) {
    drawQuadrants(ImageA);
    showVI(ImageA);
    waitForShown();
    ASSERT_GT(app->presentQueue->swapChainPresentCount(), 0u);
    // 4:3 in 1280 x 720: 960 x 720, centred.
    EXPECT_EQ(differingPixels(1280, 720, 160, 0, 960, 720), 0);

    resizeWindow(800, 800);
    drawQuadrants(ImageA);
    showVI(ImageA);
    waitForShown();
    // The X server's screen may be shorter than the window: only what it
    // shows can be read.
    EXPECT_EQ(differingPixels(800, 720, 0, 100, 800, 600), 0);
}

// The scale the configuration asks of a window of 1280 x 720 holds from the
// first task on: the swap chain has its size once the window is made, not
// only after the first present, so neither the renderer nor the port (which
// reads the size to widen the picture) sees a window of no height. One
// Application a row, as only its first frame tells.
struct FirstFrameScale {
    const char *name;
    Tarq::UserConfiguration::Resolution resolution;
    Tarq::UserConfiguration::AspectRatio aspect;
    float scaleX, scaleY;
};
void PrintTo(const FirstFrameScale& c, std::ostream* os) { *os << c.name; }

class ApplicationFirstFrameTest : public ApplicationPictureTest,
                                  public testing::WithParamInterface<FirstFrameScale> {
protected:
    void configurePictures(Application &application) override {
        application.userConfig.resolution = GetParam().resolution;
        application.userConfig.aspectRatio = GetParam().aspect;
    }
};

TEST_P(ApplicationFirstFrameTest, IsDrawnAtTheScaleTheWindowGives) {
    const FirstFrameScale &row = GetParam();
    const Tarq::Application::SwapChainSize size = app->swapChainSize();
    EXPECT_EQ(size.width, 1280u);
    EXPECT_EQ(size.height, 720u);

    drawQuadrants(ImageA);
    showVI(ImageA);
    waitForShown();
    Tarq::SharedQueueResources &shared = *app->sharedQueueResources;
    std::lock_guard lock(shared.renderTargetsMutex);
    const Tarq::RenderTarget *target =
        shared.renderTargetManager.get({ImageA, Width, 2, Tarq::RenderTarget::ColorUsage}, true);
    // The width is rounded up to an even number of pixels.
    EXPECT_NEAR(target->resolutionScale.x, row.scaleX, 2.0f / Width);
    EXPECT_FLOAT_EQ(target->resolutionScale.y, row.scaleY);
    EXPECT_EQ(target->height, std::uint32_t(std::lround(Height * row.scaleY)));
    EXPECT_NEAR(double(target->width), Width * row.scaleX, 2.0);
}

using Config = Tarq::UserConfiguration;
INSTANTIATE_TEST_SUITE_P(
    Scales, ApplicationFirstFrameTest,
    testing::Values(
        FirstFrameScale{"IntegerScale", Config::Resolution::WindowIntegerScale, Config::AspectRatio::Original, 3.0f,
                        3.0f},
        // 4:3 widened to the window's 16:9.
        FirstFrameScale{"IntegerScaleWidened", Config::Resolution::WindowIntegerScale, Config::AspectRatio::Expand,
                        4.0f, 3.0f},
        FirstFrameScale{"ConsoleLinesWidened", Config::Resolution::Original, Config::AspectRatio::Expand, 4.0f / 3.0f,
                        1.0f}),
    [](const testing::TestParamInfo<FirstFrameScale> &info) { return std::string(info.param.name); });

// A game that sets its VI up once and draws a single picture into the image
// it shows: the VI update after the task changes nothing in the registers,
// and without the write-back RDRAM does not change either, yet the picture
// is new and must reach the window.
TEST_F(ApplicationPictureTest, OneTaskIntoTheShownImageUnderAStillVIReachesTheWindow) {
    struct Row {
        const char *name;
        bool renderToRAM;
        std::uint32_t image;
    };
    // Each row has an image of its own, that no task drew into before.
    const Row rows[] = {{"without the write-back into RDRAM", false, ImageA},
                        {"with the write-back into RDRAM", true, ImageB}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The full sync reads the switch on this thread.
        app->emulatorConfig.renderToRAM = row.renderToRAM;
        // The first VI of the image: it shows black.
        showVI(row.image);
        waitForShown();
        x11::sync(xDisplay);
        for (std::uint32_t q = 0; q < 4; q++) {
            EXPECT_EQ(windowPixel(160 + 240 + (q & 1) * 480, 180 + (q >> 1) * 360), 0ul) << "quadrant " << q;
        }

        drawQuadrants(row.image);
        showVI(row.image);
        waitForShown();
        EXPECT_EQ(differingPixels(1280, 720, 160, 0, 960, 720), 0);
    }
}

// Each of the VI pass's filters puts the picture into the window as
// ImageMagick resizes the same picture: the quadrants at the size the
// framebuffer holds them, resized with the filter's own kernel to the 960 x
// 720 the window shows, centred in black. A framebuffer three times the
// console's is shown at 1:1, where no filter may mix rows or columns, the
// picture's first and last and those either side of the middle among them
// (nearest at 1:1 is the first test's).
TEST_F(ApplicationPictureTest, EachVIFilterShowsThePictureAsImageMagickResizesIt) {
    struct Row {
        const char *name;
        Config::Filtering filtering;
        Config::Resolution resolution;
        // The framebuffer's picture and ImageMagick's filter that makes the
        // window's 960 x 720 of it.
        std::uint32_t framebufferWidth, framebufferHeight;
        const char *imageMagickFilter;
    };
    const Row rows[] = {
        {"linear, three times at 1:1", Config::Filtering::Linear, Config::Resolution::WindowIntegerScale, 960, 720,
         "Point"},
        {"pixel scaling, three times at 1:1", Config::Filtering::AntiAliasedPixelScaling,
         Config::Resolution::WindowIntegerScale, 960, 720, "Point"},
        {"nearest, the console's lines three times", Config::Filtering::Nearest, Config::Resolution::Original, 320,
         240, "Point"},
        {"linear, the console's lines three times", Config::Filtering::Linear, Config::Resolution::Original, 320, 240,
         "Triangle"},
        // Whole screen pixels a texel: nothing lies across a texel's edge.
        {"pixel scaling, the console's lines three times", Config::Filtering::AntiAliasedPixelScaling,
         Config::Resolution::Original, 320, 240, "Point"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // As the configuration editor changes it: the next workload makes
        // the targets anew.
        app->userConfig.filtering = row.filtering;
        app->userConfig.resolution = row.resolution;
        app->updateUserConfig(true);
        drawQuadrants(ImageA);
        viRegs[4] = (viRegs[4] + 2) & 0x3FF;
        showVI(ImageA);
        waitForShown();

        aesk_testing::TempFolder folder("vi_filter");
        const std::string expected = (folder / "expected.ppm").string();
        std::string draw = "convert -size " + std::to_string(row.framebufferWidth) + "x" +
                           std::to_string(row.framebufferHeight) + " xc:black";
        for (std::uint32_t q = 0; q < 4; q++) {
            const std::uint32_t w = row.framebufferWidth / 2, h = row.framebufferHeight / 2;
            const std::uint32_t x0 = (q & 1) * w, y0 = (q >> 1) * h;
            draw += " -fill '" + std::string(Quadrants[q].color) + "' -draw 'rectangle " + std::to_string(x0) + "," +
                    std::to_string(y0) + " " + std::to_string(x0 + w - 1) + "," + std::to_string(y0 + h - 1) + "'";
        }
        draw += std::string(" -filter ") + row.imageMagickFilter +
                " -resize '960x720!' -background black -gravity center -extent 1280x720 -depth 8 " + expected;
        aesk_testing::shell_output(draw);
        x11::sync(xDisplay);
        EXPECT_EQ(window_picture::differingFromImage(window_picture::readWindow(xDisplay, xWindow, 1280, 720), 1280,
                                                     720, expected, "1%", folder),
                  0);
    }
}

// The game draws A and B in turn and shows each for three VIs: 20 Hz by the
// VI history. With a target of 60 each of its frames becomes three
// presents, paced a display frame apart.
TEST_F(ApplicationPictureTest, TwentyHertzOnSixtyPresentsEachGameFrameThreeTimesPaced) {
    constexpr int GameFrames = 12;
    // A clock that never moves: no displayed frame misses its schedule, so
    // a loaded machine drops none. Set before the first workload is queued;
    // the ring's lock hands it to the workload thread.
    app->workloadQueue->clockMicroseconds = [] { return std::int64_t(0); };
    std::vector<std::size_t> presentsBefore;
    for (int frame = 0; frame < GameFrames; frame++) {
        const std::uint32_t image = frame % 2 == 0 ? ImageA : ImageB;
        {
            std::lock_guard lock(presentTimesMutex);
            presentsBefore.push_back(presentTimes.size());
        }
        drawQuadrants(image);
        for (int vi = 0; vi < 3; vi++) {
            showVI(image);
        }
        waitForShown();
    }
    {
        std::lock_guard lock(presentTimesMutex);
        presentsBefore.push_back(presentTimes.size());
    }
    app->workloadQueue->waitForIdle();
    app->presentQueue->waitForIdle();

    // The rate needs a few frames of history; the last frames are at it.
    const std::vector<std::uint64_t> times = [] {
        std::lock_guard lock(presentTimesMutex);
        return presentTimes;
    }();
    for (int frame = GameFrames - 4; frame < GameFrames; frame++) {
        SCOPED_TRACE(frame);
        const std::size_t first = presentsBefore[frame], last = presentsBefore[frame + 1];
        EXPECT_EQ(last - first, 3u);
        // Entry i is when frame i - 1 went to the swap chain.
        for (std::size_t i = first + 1; i <= last && i + 1 < times.size(); i++) {
            EXPECT_GE(times[i + 1] - times[i], 1000000000ull / 60) << "present " << i;
        }
    }
    EXPECT_EQ(differingPixels(1280, 720, 160, 0, 960, 720), 0);
}

// A VI update presents only a picture that is not the one on screen, or one
// the window or the UI over the frames asks for again: an idle program would
// otherwise present its two alternating blank images at the VI rate. The
// same holds with a draw hook set, which draws over every presented frame.
class ApplicationRepaintTest : public ApplicationPictureTest, public testing::WithParamInterface<bool> {
protected:
    void configurePictures(Application &) override {
        Tarq::setRenderHooks(initHook, GetParam() ? notePresent : nullptr, deinitHook);
    }

    // Every pixel of `image` (and the rows the VI reads past it) as `pixel`.
    void fill(std::uint32_t image, std::uint16_t pixel) {
        const std::uint32_t word = (std::uint32_t(pixel) << 16) | pixel;
        for (std::uint32_t a = image; a < image + Width * (Height + 8) * 2; a += 4) {
            writeWord(rdram.data(), a, word);
        }
    }

    std::uint64_t presentsQueued() const { return app->state->lastPresentId; }

    std::size_t framesDrawnOver() {
        std::lock_guard lock(presentTimesMutex);
        return presentTimes.size();
    }
};

TEST_P(ApplicationRepaintTest, OnlyAChangedPictureOrARequestedOneIsPresented) {
    constexpr std::uint16_t Red = 0xF801, White = 0xFFFF;
    struct Row {
        const char *name;
        std::function<void()> update;
        std::uint64_t presents;
        // The window's pixel at its centre afterwards.
        unsigned long centre;
    };
    const Row rows[] = {
        {"the other image with the same bytes", [this] { showVI(ImageB); }, 0, 0},
        {"to and fro between images with the same bytes",
         [this] {
             for (int i = 0; i < 6; i++) {
                 showVI(i % 2 == 0 ? ImageB : ImageA);
             }
         },
         0, 0},
        {"the other image with other bytes",
         [this] {
             fill(ImageB, Red);
             showVI(ImageB);
         },
         1, 0xFF0000},
        {"new bytes in the same image",
         [this] {
             fill(ImageA, White);
             showVI(ImageA);
         },
         1, 0xFFFFFF},
        {"the current line moves",
         [this] {
             viRegs[4] = (viRegs[4] + 2) & 0x3FF;
             showVI(ImageA);
         },
         1, 0},
        // A VI that shows nothing (pixel type 0), as before a game sets a
        // mode: once it is on screen, where it points changes nothing.
        {"blank VIs at either image",
         [this] {
             fill(ImageB, Red);
             viRegs[0] &= ~3u;
             for (int i = 0; i < 6; i++) {
                 showVI(i % 2 == 0 ? ImageB : ImageA);
             }
         },
         1, 0},
        // The server paints the window's background where its contents are
        // gone, as when it is uncovered, and says so.
        {"the window is exposed",
         [this] {
             hostos::expose_x11_window(xDisplay, xWindow);
             pumpEvents();
             showVI(ImageA);
         },
         1, 0},
        {"the window is shown again",
         [this] {
             SDL_HideWindow(window);
             pumpEvents();
             SDL_ShowWindow(window);
             pumpEvents();
             showVI(ImageA);
         },
         1, 0},
        {"the UI asks for a repaint",
         [this] {
             Tarq::requestRepaint();
             showVI(ImageA);
             showVI(ImageA);
         },
         1, 0},
        {"the UI asks for a repaint of a blank VI",
         [this] {
             viRegs[0] &= ~3u;
             showVI(ImageA);
             waitForShown();
             Tarq::requestRepaint();
             showVI(ImageB);
             showVI(ImageA);
         },
         2, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // What the window had to say of earlier changes is heard firs
        x11::sync(xDisplay);
        pumpEvents();
        // The black image A on screen.
        fill(ImageA, 0);
        fill(ImageB, 0);
        writeVIRegisters(viRegs.data(), ImageA);
        showVI(ImageA);
        waitForShown();
        const std::uint64_t queued = presentsQueued();
        const std::uint64_t presented = app->presentQueue->swapChainPresentCount();
        const std::size_t drawnOver = framesDrawnOver();

        row.update();
        waitForShown();
        EXPECT_EQ(presentsQueued(), queued + row.presents);
        EXPECT_EQ(app->presentQueue->swapChainPresentCount(), presented + row.presents);
        EXPECT_EQ(framesDrawnOver(), drawnOver + (GetParam() ? row.presents : 0));
        x11::sync(xDisplay);
        EXPECT_EQ(windowPixel(640, 360), row.centre);
    }
}

// A new size reaches the swap chain, and the picture fills the window again,
// with the VI and the picture unchanged.
TEST_P(ApplicationRepaintTest, AResizedWindowIsPresentedAtItsNewSize) {
    drawQuadrants(ImageA);
    showVI(ImageA);
    waitForShown();
    SDL_SetWindowSize(window, 800, 800);
    ASSERT_TRUE(wait_until([&] {
        pumpEvents();
        showVI(ImageA);
        waitForShown();
        return app->swapChain->getWidth() == 800u && app->swapChain->getHeight() == 800u;
    })) << app->swapChain->getWidth() << "x" << app->swapChain->getHeight();
    EXPECT_EQ(differingPixels(800, 720, 0, 100, 800, 600), 0);
}

INSTANTIATE_TEST_SUITE_P(DrawHook, ApplicationRepaintTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "DrawnOver" : "Alone");
                         });

// The Gfx Thread keeps drawing and showing frames while the present thread
// is held inside a frame: the workload thread waits for that present, so the
// workload ring fills, and presents queue behind the held one. Ending then
// returns, the Gfx Thread's calls return, and no renderer thread is left.
TEST_F(ApplicationPictureTest, EndingWithFramesFlowingAndBothRingsFullReturns) {
    drawQuadrants(ImageA);
    showVI(ImageA);
    waitForShown();
    {
        std::lock_guard lock(presentTimesMutex);
        holdPresents = true;
    }
    std::atomic<bool> producing = true;
    std::atomic<std::uint64_t> framesMade = 0;
    std::thread gfx([&] {
        for (std::uint32_t frame = 1; producing; frame++) {
            const std::uint32_t image = frame % 2 == 0 ? ImageA : ImageB;
            drawQuadrants(image, false);
            showVI(image);
            framesMade++;
        }
    });
    {
        std::unique_lock lock(presentTimesMutex);
        presentsChanged.wait(lock, [] { return presentHeld; });
    }
    // Frame 1's present is held; frame 2's workload waits for it, frames 2
    // and 3 go into the ring with their presents, and frame 4 finds the ring
    // full.
    ASSERT_TRUE(wait_until([&] { return framesMade >= 3; }));
    std::thread ender([&] {
        producing = false;
        app->end();
    });
    {
        std::lock_guard lock(presentTimesMutex);
        holdPresents = false;
    }
    presentsChanged.notify_all();
    ender.join();
    gfx.join();
    EXPECT_GT(framesMade.load(), 0u);
    EXPECT_EQ(app->workloadQueue, nullptr);
    EXPECT_EQ(app->presentQueue, nullptr);
    EXPECT_TRUE(tarqThreads().empty());
}

}  // namespace
}  // namespace tarq_test
