// The fader's alphas and the typewriter's revealed count against their C
// transcriptions built for the console's processor and run under qemu, the
// compiler's own unsigned conversion of a float, products from 2^31 up to
// 2^32 among them.
#include "aesk_testing/program_folder.h"

#include <bit>
#include <string>

#include "aesk_testing/mips_reference.h"
#include "heap/heap.h"
#include "menu_text/tests/menu_text_fixture.h"
#include "menu_text/tests/mips/conversion_reference_cases.h"

namespace {

using namespace menu_text_test;

class ConversionReference : public aesk_testing::MipsReferenceTest<MenuTextTest> {
protected:
    ConversionReference() : MipsReferenceTest(QEMU_MIPS, CONVERSION_REFERENCE_ELF, "the text effects'") {}
};

TEST_F(ConversionReference, TheFadersAlphasAreTheCompilersUnsignedBytes) {
    constexpr std::uint32_t string = 0x80670000u, i = 2;
    write_cstring(string, "AB");
    set_stack_arg(0, 0);
    set_stack_arg(1, 0);
    const std::uint32_t fader = run(func_80078334, {0, string, 1, i});
    for (int c = 0; c < FADE_CASE_COUNT; ++c) {
        SCOPED_TRACE(c);
        write_u32(MenuFadeData::full, fade_cases[c][0]);
        write_u32(fader + MenuTextFader::level, fade_cases[c][1]);
        run(func_80078874, {fader, fade_cases[c][2], 0});
        EXPECT_EQ(read_u8(element_at(0, i) + MenuTextElement::alpha), ref("first" + std::to_string(c)));
        EXPECT_EQ(read_u8(element_at(0, i + 1) + MenuTextElement::alpha), ref("second" + std::to_string(c)));
    }
    run(func_8000227C, {fader});
}

TEST_F(ConversionReference, TheRevealedCountIsTheCompilersUnsignedHalf) {
    // A text that claims 65535 glyphs holds no count below the
    // conversion's low 16 bits.
    constexpr std::uint32_t box = 0x80670000u;
    for (std::uint32_t b = 0; b < MenuTypewriterBox::size; b += 4) write_u32(box + b, 0);
    write_u8(box + MenuTypewriterBox::font, 0);
    write_u8(box + MenuTypewriterBox::element, 3);
    write_u32(box + MenuTypewriterBox::cursor, 0x80671000u);
    write_u16(box + MenuTypewriterBox::glyphs, 0xFFFF);
    write_u8(box + MenuTypewriterBox::revealing, 1);
    write_float(box + MenuTypewriterBox::trail_scale, 1.0f);
    const std::uint32_t e = element_at(0, 3);
    write_u32(e + MenuTextElement::handles, 0x80672000u);
    write_u32(e + MenuTextElement::positions, 0x80680000u);
    for (int c = 0; c < REVEAL_CASE_COUNT; ++c) {
        SCOPED_TRACE(c);
        write_u8(box + MenuTypewriterBox::rate, static_cast<std::uint8_t>(reveal_cases[c][0]));
        // From a timer of 0, the step is the timer.
        write_u32(box + MenuTypewriterBox::timer, 0);
        run(func_80078DE0, {box, reveal_cases[c][1]});
        std::uint32_t want = ref("revealed" + std::to_string(c));
        if (want == 0) want = 1;
        EXPECT_EQ(read_u16(box + MenuTypewriterBox::revealed), want);
    }
}

}  // namespace
