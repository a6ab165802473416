// "AESK_NO_DEPTH_UPLOAD" and "AESK_FB_UPLOAD_LOG" are read once per
// process, so this program switches both on before anything runs.
#include "hostos/environment.h"
#include "aesk_testing/tarq/tarq_framebuffer_transfer_support.h"

#include "tarq/framebuffer_manager.h"

using namespace Tarq;

namespace tarq_test {
namespace {

const bool switchesOn = [] {
    return hostos::set_environment("AESK_NO_DEPTH_UPLOAD", "1") && hostos::set_environment("AESK_FB_UPLOAD_LOG", "1");
}();

using NoDepthUpload = TransferDeviceTest;

// A depth image gives neither an operation nor a discard, however much it
// changed, and its log line ends in " skipped"; a colour image beside it is
// uploaded and dropped by the usual rule.
TEST_F(NoDepthUpload, DepthImagesAreSkippedAndLoggedAsSkipped) {
    ASSERT_TRUE(switchesOn);
    constexpr std::uint32_t RAMSize = 1u << 16, W = 32, H = 8;
    std::vector<std::uint8_t> rdram(RAMSize, 0x35);
    FramebufferManager manager;
    Framebuffer &color = manager.get(0x1000, 2, W, H);
    color.fmt = 0;
    color.trackedBytes = W * H * 2;
    Framebuffer &depth = manager.get(0x2000, 2, W, H);
    depth.fmt = 5;
    depth.trackedBytes = W * H * 2;
    std::vector<FramebufferOperation> operations;
    std::vector<std::uint32_t> discarded;
    const std::string log = stderrOf([&] {
        manager.uploadRAM(worker.get(), {&color, &depth}, manager.pool, rdram.data(), RAMSize, true, operations,
                          discarded, library.get());
    });
    EXPECT_EQ(log, "[fbup] fb 0x00001000 32x8 fmt 0 changed 256 px (total 512 bytes) discard\n"
                   "[fbup] fb 0x00002000 32x8 fmt 5 changed 256 px (total 512 bytes) discard skipped\n");
    EXPECT_TRUE(operations.empty());
    EXPECT_EQ(discarded, std::vector<std::uint32_t>{0x1000});
    finish();
}

}  // namespace
}  // namespace tarq_test
