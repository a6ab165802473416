// The byte-order reference walked: the list of reference_list.c as the
// big-endian build lays it out, loaded as a cartridge transfer brings it,
// records the same workload as the assembler's copy of it.
#include <gtest/gtest.h>

#include <vector>

#include "aesk_testing/tarq/blank_microcode_support.h"
#include "dlasm/dlasm.h"
#include "reference_fixture.h"
#include "tarq/frame_pipeline.h"
#include "tarq/interpreter.h"
#include "tarq/state.h"

namespace {

// walk() gives an RDRAM image a fresh state, interpreter and workload queue, runs the display list
// at Base under the blank microcode, and copies what the RDP state and the last workload recorded
// into a Walked. The test runs it on two images: one loaded from the reference bytes, one written
// by the assembler's fixture. It checks the first result against fixed values and then the two
// against each other, so an error common to both images still shows.
constexpr std::uint32_t Base = 0x1000;

struct Walked {
    Tarq::ColorImage color;
    std::uint32_t depth = 0;
    Tarq::FixedRect scissor;
    std::uint32_t fill = 0;
    std::uint32_t pairs = 0;
    std::uint32_t calls = 0;
    Tarq::FixedRect rect;
    Tarq::FixedRect colorArea;
    std::uint32_t interrupts = 0;
};

Walked walk(dlasm::Rdram& rdram) {
    std::uint32_t mi = 0;
    Tarq::WorkloadQueue queue;
    Tarq::State state(rdram.data(), std::uint32_t(rdram.size()), &mi, nullptr);
    Tarq::Interpreter interpreter;
    interpreter.setup(&state);
    Tarq::State::Core core;
    core.interpreter = &interpreter;
    core.workloadQueue = &queue;
    state.setup(core);
    tarq_test::registerBlankMicrocode();
    interpreter.loadUCodeGBI(0x100, 0x200, true);
    interpreter.processDisplayLists(Base, rdram.at(Base));

    Walked w;
    w.color = state.rdp->colorImage;
    w.depth = state.rdp->depthImageAddress;
    w.scissor = state.rdp->scissor();
    w.fill = state.rdp->fillColor();
    w.interrupts = mi;
    const Tarq::Workload& done = queue.workloads[state.lastWorkloadIndex];
    w.pairs = done.framebufferPairCount;
    // The rectangle and colour area are copied when the list gave exactly one pair with one
    // projection. With any other shape `calls` stays 0, and the test's check for one draw fails
    // without a record being indexed that may not exist.
    if (w.pairs == 1 && done.framebufferPairs[0].projectionCount == 1) {
        const Tarq::Projection& projection = done.framebufferPairs[0].projections[0];
        w.calls = projection.drawCallCount;
        w.rect = projection.drawCalls[0].rect;
        w.colorArea = done.framebufferPairs[0].colorArea;
    }
    return w;
}

TEST(DisplayListAssemblerWalk, TheBigEndianBuildWalksToTheSameRecords) {
    const std::vector<std::uint8_t> reference = dlasm_test::readReference();
    // 64 + 32 = 96 bytes. The check is fatal, so a reference of another length is neither loaded
    // nor walked.
    ASSERT_EQ(reference.size(), 8u * 8u + 2u * 16u);

    dlasm::Rdram loaded(0x4000);
    loaded.load(Base, reference.data(), reference.size());
    dlasm::Rdram written(0x4000);
    dlasm_test::writeFixture(written, Base);

    const Walked a = walk(loaded);
    const Walked b = walk(written);
    EXPECT_EQ(a.color.address, 0x100000u);
    EXPECT_EQ(a.color.width, 320);
    EXPECT_EQ(a.color.siz, 2);
    EXPECT_EQ(a.depth, 0x200000u);
    // Scissor corners are 10.2 fixed point: 320 x 4 = 1280 and 240 x 4 = 960.
    EXPECT_EQ(a.scissor, Tarq::FixedRect(0, 0, 1280, 960));
    EXPECT_EQ(a.fill, 0xFFFEFFFEu);
    EXPECT_EQ(a.pairs, 1u);
    EXPECT_EQ(a.calls, 1u);
    EXPECT_EQ(a.colorArea, a.rect);
    EXPECT_FALSE(a.rect.isEmpty());
    EXPECT_EQ(a.interrupts, Tarq::State::MI_INTR_DP);

    EXPECT_EQ(a.color.address, b.color.address);
    EXPECT_EQ(a.color.width, b.color.width);
    EXPECT_EQ(a.depth, b.depth);
    EXPECT_EQ(a.scissor, b.scissor);
    EXPECT_EQ(a.fill, b.fill);
    EXPECT_EQ(a.pairs, b.pairs);
    EXPECT_EQ(a.calls, b.calls);
    EXPECT_EQ(a.rect, b.rect);
    EXPECT_EQ(a.interrupts, b.interrupts);
}

}  // namespace
