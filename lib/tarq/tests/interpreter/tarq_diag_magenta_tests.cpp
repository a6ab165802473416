// The "AESK_DIAG_MAGENTA" diagnostic: read once per process, so this test
// program switches it on before anything runs.
#include "hostos/environment.h"
#include "aesk_testing/tarq/tarq_rdp_fixture.h"

namespace {

// The variable is set by a static initialiser, which runs before main() starts the tests and so
// before the first walk can read it. The test then draws one fill per case and counts the calls: a
// case that qualifies gets a magenta band recorded ahead of the game's own fill.
const bool magentaOn = hostos::set_environment("AESK_DIAG_MAGENTA", "1");

using tarq_test::FillMode;
using tarq_test::OneCycle;
using MagentaDiagnostic = tarq_test::RDPFixture;

TEST_F(MagentaDiagnostic, FillsNearTheScissorBottomOfA400PixelImageGetAMagentaBand) {
    ASSERT_TRUE(magentaOn);
    struct Case {
        const char *name;
        std::uint32_t width, cycle, lry, depth;
        bool band;
    };
    // The scissor bottom is 240 << 2 = 960. A fill ending at 952 gets the band and one ending at
    // 948 doesn't. In the last case the depth address equals the colour address.
    const Case cases[] = {
        {"fill mode, 400 wide, reaching the bottom", 400, FillMode, 239 << 2, 0x200000, true},
        {"ending two pixels above the bottom", 400, FillMode, (240 << 2) - 8, 0x200000, true},
        {"further up", 400, FillMode, (240 << 2) - 12, 0x200000, false},
        {"320 wide", 320, FillMode, 239 << 2, 0x200000, false},
        {"one-cycle mode", 400, OneCycle, 239 << 2, 0x200000, false},
        {"clearing the depth image", 400, FillMode, 239 << 2, 0x100000, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without the reset, calls from the previous case would be counted again.
        workload().reset();
        auto dl = list();
        dl.setColorImage(0, 2, c.width, 0x100000).setDepthImage(c.depth);
        dl.setScissor(0, 0, 16 << 2, c.width << 2, 240 << 2).setOtherMode(c.cycle, 0).setFillColor(0x00010001);
        dl.fillRectangle(0, 200 << 2, 100 << 2, c.lry);
        end(dl);
        walkList();
        const std::vector<Tarq::DrawCall> drawn = calls();
        ASSERT_EQ(drawn.size(), c.band ? 2u : 1u);
        if (c.band) {
            // 0xF83F is a 5-5-5-1 pixel with red and blue at 31, green at 0 and alpha set,
            // repeated for two pixels.
            EXPECT_EQ(drawn[0].fillColor, 0xF83FF83Fu);
            EXPECT_EQ(drawn[0].rect.uly, 16 << 2) << "from the scissor's top";
            EXPECT_EQ(drawn[1].rect.uly, 200 << 2);
        }
        EXPECT_EQ(drawn.back().fillColor, 0x00010001u) << "the game's fill colour stays";
        EXPECT_EQ(state.rdp->fillColor(), 0x00010001u);
    }
}

}  // namespace
