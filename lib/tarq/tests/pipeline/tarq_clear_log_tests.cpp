// The clear log switch is read once per process: on here before the first
// pair, it stays on after the variable is gone.
#include <gtest/gtest.h>

#include <string>

#include "hostos/environment.h"
#include "tarq/framebuffer_renderer.h"

using namespace Tarq;

namespace {

// Renders one depth clear without a device and compares the line it logs on stderr. The variable
// is set in a static initialiser, so it is there before a test can make the renderer read the
// switch.
const bool clearLogOn = hostos::set_environment("AESK_CLEAR_LOG", "1");

std::string clearLines(float scaleX) {
    Workload workload;
    workload.framebufferPairs.resize(1);
    FramebufferPair &pair = workload.framebufferPairs[0];
    pair.init();
    pair.colorAddress = 0x123400;
    pair.fbScissor = FixedRect(0, 0, 1280, 960);
    pair.addProjection(0, Projection::Rectangle);
    DrawCall call;
    call.rect = FixedRect(0, 0, 1280, 960);
    call.scissor = call.rect;
    call.otherModeH = 3u << 20;
    pair.addDrawCall(call);
    PairRenderRequest request;
    request.workload = &workload;
    request.nativeWidth = 320;
    request.scaledWidth = uint32_t(320 * scaleX);
    request.scaledHeight = 480;
    request.resolutionScale = {scaleX, 2.0f};
    // The target widens with the ratio of the two scales: 4 / 2 doubles the aspect ratio, 1.5 / 2
    // narrows it.
    request.targetAspectRatio = request.sourceAspectRatio * scaleX / 2.0f;
    FramebufferRenderer renderer(nullptr, nullptr);
    testing::internal::CaptureStderr();
    renderer.renderFramebufferPair(request);
    return testing::internal::GetCapturedStderr();
}

} // namespace

TEST(TarqClearLog, WidenedClearsAreLoggedOnceSwitchedOn) {
    ASSERT_TRUE(clearLogOn);
    // The logged target is in scaled pixels: 320 * 4 = 1280 wide and 480 high.
    EXPECT_EQ(clearLines(4.0f), "[clear] depth fb 0x00123400 rect 0,0-1280,960 scissor 0,0-1280,960 -> 0,0-1280,480 "
                                "(wide 1280.0, invRatio 1.0000, res 4.000,2.000)\n");
    // Not widened enough to log.
    EXPECT_EQ(clearLines(1.5f), "");
    hostos::set_environment("AESK_CLEAR_LOG", std::nullopt);
    // The variable is unset by now, so a line here shows that the first reading was kept.
    EXPECT_NE(clearLines(4.0f), "");
}
