// The drawing helpers: elements entered at the head of the view's 3D chain
// behind the real box visibility test, the quad primitives' alpha, and the
// status caption cross-faded on the real menu text routines only when the
// entry changes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "carousel/tests/carousel_draw_fixture.h"

namespace {

using namespace carousel_test;
using Draw = CarouselDrawTest;
using E = CarouselElement;

// Entering 0, 3, 1 must read back as 1, 3, 0, since each entry goes in at the head. The helper
// that walks the chain also checks every previous link, with the head's previous null.
TEST_F(Draw, EnteredElementsFormADoublyLinkedChainFromTheHead) {
    // The walk ends at a null link, so the chain starts empty to hold just the nodes entered here.
    write_u32(S::view + view_record::root, 0);
    for (std::uint32_t i : {0u, 3u, 1u}) enter(i);
    EXPECT_EQ(chain(), (std::vector<std::uint32_t>{node(1), node(3), node(0)}));
    for (std::uint32_t i : {0u, 1u, 3u}) EXPECT_EQ(read_u8(element(i) + E::entered), 1u) << i;
}

// Element 0 is entered first so that the chain has a head which the rejected element 2 must leave
// in place.
TEST_F(Draw, AnElementOutsideTheViewIsNotEnteredAndItsMarkCleared) {
    write_u32(S::view + view_record::root, 0);
    enter(0);
    place(2, 10.0f, true);
    // The mark starts at 1, so reading 0 afterwards shows that the routine cleared it.
    write_u8(element(2) + E::entered, 1);
    enter(2);
    EXPECT_EQ(read_u8(element(2) + E::entered), 0u);
    EXPECT_EQ(chain(), (std::vector<std::uint32_t>{node(0)}));
}

// The placement is the one that was rejected in the test above; here just the flag differs.
TEST_F(Draw, AnElementFlaggedAlwaysVisibleSkipsTheTest) {
    write_u32(S::view + view_record::root, 0);
    place(2, 10.0f, true);
    write_u32(element(2) + E::flags, E::always_visible);
    enter(2);
    EXPECT_EQ(read_u8(element(2) + E::entered), 1u);
    EXPECT_EQ(chain(), (std::vector<std::uint32_t>{node(2)}));
}

// The valid indices are 0 to 5. The argument is 0xABCD0006, and the message gives 6, so the index
// is taken from the low halfword alone.
TEST_F(Draw, AnIndexAtOrAboveTheRecordsInUseStops) {
    // In this style the child process runs the test again from its start, fixture set-up included.
    // The expected text is matched against stderr, hence the redirection of stdout.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            enter(in_use);
        },
        ::testing::ExitedWithCode(1),
        "ovl1_func_8009A300: carousel element index at or above the records in use 0x00000006");
}

// The argument 0x1C3 is wider than a byte, so each primitive's alpha must become its low byte,
// 0xC3.
TEST_F(Draw, QuadAlphaGoesToEveryPrimitiveAndNothingElse) {
    const std::uint32_t q = element(1) + E::quad;
    for (std::uint32_t b = 0; b < PictureQuad::size; ++b) write_u8(q + b, 0x5A);
    write_u32(q + PictureQuad::group + PrimitiveGroup::first, q + PictureQuad::primitives);
    write_u32(q + PictureQuad::group + PrimitiveGroup::count, PictureQuad::primitive_count);
    call_at(0x8009FB48, {q + PictureQuad::group, 0x1C3});
    for (std::uint32_t b = 0; b < PictureQuad::size; ++b) {
        // Ahead of the primitives p is held at 0, which avoids an unsigned wrap. The bound is
        // tested again for alpha so that this 0 can't pass for a primitive's offset.
        const std::uint32_t p = b >= PictureQuad::primitives ? b - PictureQuad::primitives : 0;
        const bool alpha = b >= PictureQuad::primitives && p % PictureQuad::primitive_size == PictureQuad::primitive_alpha;
        // The group's bytes from its first word on were written after the fill, so they are
        // compared with their present value instead of 0x5A.
        const std::uint32_t expected = alpha ? 0xC3u : b >= PictureQuad::group + PrimitiveGroup::first &&
                                                               b < PictureQuad::group + PrimitiveGroup::size
                                                           ? read_u8(q + b)
                                                           : 0x5Au;
        ASSERT_EQ(read_u8(q + b), expected) << "byte " << b;
    }
}

// ---- the status caption ------------------------------------------------------------------

class StatusCaption : public Draw {
protected:
    // Entry 2 is the one already shown, so a call with 2 changes nothing and one with another
    // number makes a caption.
    void SetUp() override {
        Draw::SetUp();
        write_u32(S::status_fade, caption_fader_at);
        write_u8(S::status_entry, 2);
        write_float(S::fade_value, 200.0f);
    }
    // Variant 8's entry 0 has status 1, every other variant's status 5: the
    // caption shows which variant and entry the routine was given.
    void status(std::uint32_t id, float step) { call_at(0x8009FC60, {0x100u | 8, 0x300u | id, bits(step)}); }
};

TEST_F(StatusCaption, CrossFadesOnlyWhenTheEntryChanges) {
    status(2, 1.0f);
    EXPECT_EQ(read_u8(S::caption_next), 0u) << "no caption made";
    EXPECT_EQ(caption_newest(), 0u);
    EXPECT_EQ(caption_direction(), 0);

    // Going from entry 2 to 0 takes caption place 0, moves the next place to 1 and makes the
    // pair's second element the newest.
    status(0, 1.0f);
    EXPECT_EQ(read_u8(S::caption_next), 1u);
    EXPECT_EQ(read_u8(S::status_entry), 0u);
    EXPECT_EQ(caption_newest(), 1u);
    EXPECT_EQ(caption_string_at(), CaptionRing::at(0));
    EXPECT_EQ(caption_shown(caption_element + 1), status_caption(1, false)) << "variant 8's low byte, entry 0's";

    status(0, 1.0f);
    EXPECT_EQ(read_u8(S::caption_next), 1u) << "the same entry again: no new caption";
    EXPECT_EQ(caption_newest(), 1u);
}

TEST_F(StatusCaption, TheSetUpsPairInPageTwoShowsTheEntrysTextInTheCaptionColour) {
    // Page 2 lays out with the caption font's record.
    write_u32(MenuElementTable::at(R::status_page), captions_at);
    // Three different bytes, so that swapped colour channels would show.
    write_u8(T::caption_colour, 0x12);
    write_u8(T::caption_colour + 1, 0x34);
    write_u8(T::caption_colour + 2, 0x56);
    // With the fader pointer cleared, a heap address read afterwards must come from this call.
    write_u32(S::status_fade, 0);
    // Entry 9 has no option code: its caption is the unknown status's.
    call_at(0x8009FBD0, {0x100u | 7, 0x300u | 9});
    EXPECT_EQ(read_u8(S::status_entry), 9u);
    const std::uint32_t fader = read_u32(S::status_fade);
    // The pointer is checked fatally because the reads below go through it.
    ASSERT_GE(fader, carousel_test::heap_start);
    ASSERT_LT(fader, carousel_test::heap_end);
    EXPECT_EQ(read_u8(fader + MenuTextFader::font), R::status_page);
    EXPECT_EQ(read_u8(fader + MenuTextFader::element), R::status_element);
    EXPECT_EQ(read_u8(fader + MenuTextFader::speed), R::status_speed);
    EXPECT_EQ(static_cast<std::int16_t>(read_u16(fader + MenuTextFader::x)), R::status_x);
    EXPECT_EQ(static_cast<std::int16_t>(read_u16(fader + MenuTextFader::y)), R::status_y);
    EXPECT_EQ(read_u32(fader + MenuTextFader::string), CaptionRing::at(0));
    EXPECT_EQ(caption_shown(R::status_element),
              caption_string(R::status_title_text) + caption_string(R::unknown_status_text));
    // Both elements of the pair need the colour, as a cross-fade shows the two together.
    for (std::uint32_t k : {R::status_element, R::status_element + 1}) {
        const std::uint32_t e = captions_at + 0x2000 + MenuTextElement::size * k;
        EXPECT_EQ(read_u8(e + MenuTextElement::red), 0x12u) << k;
        EXPECT_EQ(read_u8(e + MenuTextElement::green), 0x34u) << k;
        EXPECT_EQ(read_u8(e + MenuTextElement::blue), 0x56u) << k;
    }
}

TEST_F(StatusCaption, EveryFrameStepsTheFadeByTheFrameStepAtTheFadeValue) {
    status(5, 2.0f);
    // Rate 2 x speed 5 x step 2 toward the new element.
    EXPECT_EQ(read_float(caption_fader_at + MenuTextFader::level), 20.0f);
    // The entry is now unchanged, yet the fade still advances: 2 x 5 x 0.5 adds 5 to 20.
    status(5, 0.5f);
    EXPECT_EQ(read_float(caption_fader_at + MenuTextFader::level), 25.0f);
    const std::uint32_t element4 = captions_at + 0x2000 + MenuTextElement::size * caption_element;
    // The fade value 200 is the pair's brightness: element 5 at 200 x 25.
    EXPECT_EQ(read_u8(element4 + MenuTextElement::size + MenuTextElement::alpha), 5000u & 0xFF);
    // The old element takes the rest of 255: 230 x 200 = 46000, whose low byte is 176. The new
    // one's 5000 leaves 136.
    EXPECT_EQ(read_u8(element4 + MenuTextElement::alpha), static_cast<std::uint32_t>((255.0f - 25.0f) * 200.0f) & 0xFF);
}

}  // namespace
