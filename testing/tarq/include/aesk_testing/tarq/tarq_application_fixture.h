// An Application on the host's real Vulkan device (lavapipe) drawing into a
// real SDL window (Xvfb), with the validation layer watching every call, and
// the console memories and registers it is handed.
#pragma once
#include <cstring>

#include <gtest/gtest.h>

#include <SDL.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "aesk_testing/tarq/blank_microcode_support.h"
#include "aesk_testing/host_guards.h"
#include "aesk_testing/temp_folder.h"
#include "aesk_testing/threads.h"
#include "aesk_testing/wait.h"
#include "hostos/x11_window.h"
#include "strov_validation.h"
#include "tarq/application_impl.h"
#include "tarq/developer_overlay.h"
#include "tarq/frame_pipeline.h"
#include "tarq/shared_queue_resources.h"
#include "tarq/interpreter.h"
#include "tarq/render_hooks.h"
#include "tarq/render_worker.h"
#include "tarq/shader_library.h"
#include "tarq/state.h"
#include "tarq/texture_cache.h"

// After the strov and tarq headers: the Xlib macros that SDL's window
// information brings (None, Success, Bool) would reach them.
#include <SDL_syswm.h>

namespace tarq_test {

// The X calls the tests make on SDL's window, through the host layer.
namespace x11 {

inline void sync(void *display) { hostos::sync_x11_display(display); }

// Keeps the window's contents readable even where windows of tests running
// beside this one cover it, and paints it white.
inline void prepareWindow(void *display, unsigned long window) {
    hostos::keep_x11_window_contents(display, window);
    hostos::paint_x11_window_white(display, window);
}

// The window's pixel as 0xRRGGBB; false when it cannot be read.
inline bool pixel(void *display, unsigned long window, int x, int y, unsigned long &value) {
    const std::vector<std::uint32_t> pixels = hostos::read_x11_window(display, window, x, y, 1, 1);
    if (pixels.empty()) {
        return false;
    }
    value = pixels[0];
    return true;
}

}  // namespace x11
}  // namespace tarq_test

#undef None
#undef Success
#undef Bool
#undef Status
#undef Always
#undef True
#undef False

namespace tarq_test {

// The calls the UI layer's three hooks received.
struct HookLog {
    void reset() {
        initCalls = 0;
        initInterface = nullptr;
        initDevice = nullptr;
        drawCalls = 0;
        deinitCalls = 0;
        queuesGoneAtDeinit = false;
        application = nullptr;
        laterColour = false;
    }

    int initCalls = 0;
    strov::RenderInterface *initInterface = nullptr;
    strov::RenderDevice *initDevice = nullptr;
    std::atomic<int> drawCalls = 0;
    int deinitCalls = 0;
    // Whether the render threads' owners were gone when deinit ran.
    bool queuesGoneAtDeinit = false;
    Tarq::ApplicationImpl *application = nullptr;
    // Frames drawn from now on are told apart from the earlier ones: the
    // driver may still be putting an earlier one into the window.
    std::atomic<bool> laterColour = false;
};
inline HookLog hookLog;

// What the draw hook paints over the frame, so a presented frame is told
// apart from a window that was never drawn into.
constexpr strov::RenderColor HookColor = {1.0f, 0.0f, 0.0f, 1.0f};
constexpr unsigned long HookPixel = 0xFF0000;
constexpr strov::RenderColor LaterHookColor = {0.0f, 1.0f, 0.0f, 1.0f};
constexpr unsigned long LaterHookPixel = 0x00FF00;

inline void initHook(strov::RenderInterface *renderInterface, strov::RenderDevice *device) {
    hookLog.initCalls++;
    hookLog.initInterface = renderInterface;
    hookLog.initDevice = device;
}

inline void drawHook(strov::RenderCommandList *commandList, strov::RenderFramebuffer *) {
    hookLog.drawCalls++;
    commandList->clearColor(0, hookLog.laterColour.load() ? LaterHookColor : HookColor);
}

inline void deinitHook() {
    hookLog.deinitCalls++;
    const Tarq::ApplicationImpl *app = hookLog.application;
    hookLog.queuesGoneAtDeinit =
        app != nullptr && app->workloadQueue == nullptr && app->presentQueue == nullptr && app->state == nullptr;
}

inline int interruptChecks = 0;
inline void countInterruptCheck() { interruptChecks++; }

// The renderer's threads alive now, in the order they were made (thread ids
// grow with each new thread), by the names the host keeps (15 characters).
inline std::vector<std::string> tarqThreads() {
    std::vector<std::string> names;
    for (const aesk_testing::ProcessThread &thread : aesk_testing::process_threads()) {
        if (thread.name.rfind("Tarq ", 0) == 0) {
            names.push_back(thread.name);
        }
    }
    return names;
}

using aesk_testing::wait_until;

class ApplicationTest : public testing::Test {
protected:
    static constexpr int WindowWidth = 96;
    static constexpr int WindowHeight = 64;

    void SetUp() override {
        AESK_NEEDS_DISPLAY();
        AESK_NEEDS_VULKAN_DEVICE();
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("tarq application test", 0, 0, WindowWidth, WindowHeight,
                                  SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_EQ(SDL_GetWindowWMInfo(window, &info), SDL_TRUE);
        xDisplay = info.info.x11.display;
        xWindow = info.info.x11.window;
        x11::prepareWindow(xDisplay, xWindow);
        pumpEvents();

        hookLog.reset();
        interruptChecks = 0;
        Tarq::setRenderHooks(initHook, drawHook, deinitHook);
        strov::test::startValidation();
        validating = true;
    }

    void TearDown() override {
        app.reset();
        Tarq::setRenderHooks(nullptr, nullptr, nullptr);
        if (window != nullptr) {
            SDL_DestroyWindow(window);
        }
        SDL_Quit();
        if (validating) {
            strov::test::expectNoValidationErrors();
        }
    }

    Tarq::Application::Core core() {
        Tarq::Application::Core c;
        c.windowHandle = window;
        c.romHeader = romHeader.data();
        c.rdram = rdram.data();
        c.rdramSize = std::uint32_t(rdram.size());
        c.dmem = dmem.data();
        c.imem = imem.data();
        c.miIntrReg = &miIntrReg;
        std::uint32_t **dpc[] = {&c.dpcStartReg, &c.dpcEndReg, &c.dpcCurrentReg, &c.dpcStatusReg,
                                 &c.dpcClockReg, &c.dpcBufBusyReg, &c.dpcPipeBusyReg, &c.dpcTmemReg};
        for (std::size_t i = 0; i < dpcRegs.size(); i++) {
            *dpc[i] = &dpcRegs[i];
        }
        std::uint32_t **vi[] = {&c.viStatusReg, &c.viOriginReg,  &c.viWidthReg,  &c.viIntrReg,   &c.viVCurrentReg,
                                &c.viTimingReg, &c.viVSyncReg,   &c.viHSyncReg,  &c.viLeapReg,   &c.viHStartReg,
                                &c.viVStartReg, &c.viVBurstReg,  &c.viXScaleReg, &c.viYScaleReg};
        for (std::size_t i = 0; i < viRegs.size(); i++) {
            *vi[i] = &viRegs[i];
        }
        c.checkInterrupts = countInterruptCheck;
        return c;
    }

    Tarq::ApplicationConfiguration appConfig(bool useConfigurationFile = false) {
        Tarq::ApplicationConfiguration config;
        config.appDataPath = userFolder;
        config.detectDataPath = false;
        config.useConfigurationFile = useConfigurationFile;
        return config;
    }

    // Makes the Application, lets `configure` change it as the render
    // context would, and sets it up.
    Tarq::Application::SetupResult setUpApplication(
        const std::function<void(Tarq::ApplicationImpl &)> &configure = {}) {
        app = std::make_unique<Tarq::ApplicationImpl>(core(), appConfig());
        hookLog.application = app.get();
        if (configure) {
            configure(*app);
        }
        return app->setup(0);
    }

    // One frame as the render context drives it: a graphics task, then the
    // VI update, and the waits until the workload thread has taken it and
    // the present thread has shown it.
    void frame() {
        // At 0x100 an empty list; at 0x200 one that only ends the frame.
        const std::uint32_t lists[] = {0xB8000000u, 0, 0, 0, 0xE9000000u, 0, 0xB8000000u, 0};
        std::memcpy(rdram.data() + 0x100, lists, 16);
        std::memcpy(rdram.data() + 0x200, lists + 4, 16);
        // As the render context starts each task.
        registerBlankMicrocode();
        app->interpreter->loadUCodeGBI(0x1000, 0x1800, true);
        app->processDisplayLists(rdram.data(), 0x200, 0, true);
        // A new current line is a VI change, and what the draw hook draws
        // asks to be shown again (the VI shows nothing of its own): every
        // frame is presented.
        if (advanceCurrentLine) {
            viRegs[4] = (viRegs[4] + 2) & 0x3FF;
            Tarq::requestRepaint();
        }
        app->updateScreen();
        app->workloadQueue->waitForWorkloadId(app->state->lastWorkloadId);
        app->presentQueue->waitForPresentId(app->state->lastPresentId);
    }

    void pumpEvents() {
        SDL_PumpEvents();
        SDL_Event event;
        while (SDL_PollEvent(&event) == 1) {
        }
    }

    // The window's pixel as 0xRRGGBB, read back from the X server.
    unsigned long windowPixel(int x, int y) {
        unsigned long value = 0;
        EXPECT_TRUE(x11::pixel(xDisplay, xWindow, x, y, value)) << "XGetImage failed";
        return value;
    }

    SDL_Window *window = nullptr;
    void *xDisplay = nullptr;
    unsigned long xWindow = 0;
    // Made by the Application itself, inside a folder of the test's own.
    aesk_testing::TempFolder userFolderParent{"tarq_app"};
    const std::filesystem::path userFolder = userFolderParent / "user";
    std::array<std::uint8_t, 64> romHeader = {};
    std::vector<std::uint8_t> rdram = std::vector<std::uint8_t>(1 << 20);
    std::vector<std::uint8_t> dmem = std::vector<std::uint8_t>(4096);
    std::vector<std::uint8_t> imem = std::vector<std::uint8_t>(4096);
    std::uint32_t miIntrReg = 0;
    std::array<std::uint32_t, 8> dpcRegs = {};
    std::array<std::uint32_t, 14> viRegs = {};
    bool advanceCurrentLine = true;
    std::unique_ptr<Tarq::ApplicationImpl> app;
    bool validating = false;
};

}  // namespace tarq_test
