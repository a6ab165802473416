// What stops the game rather than giving a status: a scaled picture with a
// zero reference size breaks at the division as the game does, and a state
// or buffer outside RDRAM stops naming the routine. And the routines sit
// in the front-end overlay's section at their addresses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aesk_testing/translated/code_binder.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "picture_decoder/tests/picture_decoder_fixture.h"

namespace picture_test {
namespace {

// Runs the decoder in a child process on input it must stop at, and matches the exit code and the
// message. Each case either opens a small colour picture and spoils one value, or passes a bad
// address directly. The last test needs no picture: it compares the decoder's list of routines
// with the game's section table.
const Bytes& small() {
    static const Bytes f = cjpeg(pattern(16, 16, 3, 41), "-sample 2x2 -quality 80");
    return f;
}

class BadInput : public PictureTest {
protected:
    std::vector<system_test::FixtureFile> pictures() override { return {{"pics/small.jpg", small()}}; }
    void expect_stop(const std::function<void()>& body, const std::string& message) {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // The message is a regular expression matched against stderr, so the child sends its
        // stdout there first and callers escape the brackets in their text.
        EXPECT_EXIT(
            {
                vantor::testing::send_stdout_to_stderr();
                run_with_files(body);
            },
            ::testing::ExitedWithCode(1), message);
    }
};

TEST_F(BadInput, AZeroReferenceSizeBreaksAtTheScanReader) {
    // One side is zero at a time, so each division has to stop by itself, and it does so while the
    // picture is being opened.
    for (const auto& [w, h] : {std::pair<std::uint16_t, std::uint16_t>{0, 16}, {16, 0}}) {
        // The bindings are copied into variables of the same name because a lambda's default
        // capture does not portably take structured bindings.
        expect_stop(
            [&, w = w, h = h] {
                Params p;
                p.flags = 0x1D0;
                p.format = JpegDecoderParams::format_rgb16;
                p.reference_width = w;
                p.reference_height = h;
                open("pics/small.jpg", p);
            },
            "Encountered break at original vram 0x800A66A8");
    }
}

TEST_F(BadInput, AZeroReferenceSizeAtATileBreaksAtTheTileBuilder) {
    expect_stop(
        [&] {
            Params p;
            p.flags = 0x1D0;
            p.format = JpegDecoderParams::format_rgb16;
            p.reference_width = 16;
            p.reference_height = 16;
            const Opened o = open("pics/small.jpg", p);
            ASSERT_EQ(o.status, 0u);
            // Opening divides by the reference size too, so the zero is written only after a good
            // open; otherwise the stop would name the other address.
            write_u16(o.state + JpegDecoderParams::reference_width, 0);
            tile(o.state);
        },
        "Encountered break at original vram 0x800A7C0C");
}

TEST_F(BadInput, AStateOrBufferOutsideRdramStopsNamingTheRoutine) {
    expect_stop([&] { call_v0(ovl1_func_800A7C0C, {0x80900000u, pixels_at}); },
                "\\[aesk\\] ovl1_func_800A7C0C: record outside RDRAM at 0x80900000");
    // This buffer starts 128 bytes before the end of 8 MB of RDRAM, so it is the tile's length
    // that carries it outside.
    expect_stop(
        [&] {
            const Opened o = open("pics/small.jpg", Params{});
            ASSERT_EQ(o.status, 0u);
            call_v0(ovl1_func_800A7C0C, {o.state, 0x807FFF80u});
        },
        "\\[aesk\\] ovl1_func_800A7C0C: record outside RDRAM at 0x807FFF80");
    expect_stop(
        [&] {
            write_cstring(name_at, "pics/small.jpg");
            call_v0(ovl1_func_800A5920, {name_at, params_at, 0x80A00000u, 0});
        },
        "\\[aesk\\] ovl1_func_800A5920: record outside RDRAM at 0x80A00000");
}

TEST(PictureDecoderSection, HoldsEveryRoutineInTheFrontEndOverlayAtItsAddress) {
    const translated::SectionTable& table = translated::testing::game_section_table();
    const auto functions = table.functions(translated::section_overlay1);
    std::uint32_t found = 0;
    for (const auto& entry : translated::picture_decoder_functions()) {
        ASSERT_EQ(entry.section, translated::section_overlay1);
        for (const auto& f : functions) {
            if (f.function == entry.function) {
                EXPECT_EQ(f.offset, entry.vram - translated::records::overlay_area);
                EXPECT_GT(f.size, 0u);
                ++found;
            }
        }
    }
    // A routine absent from the table skips the checks in the loop without failing them; only this
    // count shows it.
    EXPECT_EQ(found, 21u);
}

}  // namespace
}  // namespace picture_test
