// The mission menu's float-to-byte steps against their C transcriptions
// built for the console's processor and run under qemu: a level slider's
// move and the backdrop's alpha must give the same bytes.
#include "aesk_testing/program_folder.h"

#include <bit>
#include <string>

#include "aesk_testing/mips_reference.h"
#include "mission_hud/tests/mips/menu_reference_cases.h"
#include "mission_hud/tests/mission_menu_drawing_fixture.h"

namespace {

using namespace mission_menu_test;

// Feeds tabulated inputs through the menu's own frame and draw calls and compares one resulting
// byte per case with a reference program run under the emulator. The constructor names that
// program, and ref() finds its answer by a key of kind and case index, so the case tables must
// keep the order the reference used.
class MenuReference : public aesk_testing::MipsReferenceTest<DrawTest> {
protected:
    MenuReference() : MipsReferenceTest(QEMU_MIPS, MENU_REFERENCE_ELF, "the mission menu's") {}
};

TEST_F(MenuReference, ASlidersStoredLevelIsTheTranscriptionsByte) {
    write_page(0, {{E::selectable | E::slider, 24, 0}});
    open_menu();
    for (int i = 0; i < SLIDER_CASE_COUNT; ++i) {
        SCOPED_TRACE(i);
        const unsigned int* k = slider_cases[i];
        write_u8(levels, static_cast<std::uint8_t>(k[0]));
        // Both directions share one step word, so the button alone decides which way the level
        // moves.
        write_u32(K::slider_down, k[2]);
        write_u32(K::slider_up, k[2]);
        write_u32(K::slider_most, k[3]);
        write_float(block + B::menu_repeat, 0.0f);
        press(k[4] == 0 ? button_left : button_right);
        frame(std::bit_cast<float>(k[1]));
        // Released before the next case, so that its button counts as a new press.
        press(0);
        EXPECT_EQ(read_u8(levels), ref("slider" + std::to_string(i)));
    }
}

TEST_F(MenuReference, TheBackdropsAlphaIsTheTranscriptionsByte) {
    write_page(3, {{0, label_music, 0}});
    write_u8(block + B::menu_page, 3);
    write_u8(block + B::menu_state, B::menu_opening);
    for (int i = 0; i < ALPHA_CASE_COUNT; ++i) {
        SCOPED_TRACE(i);
        const unsigned int* k = alpha_cases[i];
        // Page and state are set once above; a case changes only the fade and the two constants.
        write_u32(block + B::menu_fade, k[0]);
        write_u32(K::alpha_most, k[1]);
        write_u32(K::alpha_scale, k[2]);
        draw_menu();
        EXPECT_EQ(read_u8(block + B::menu_quad_colour + 3), ref("alpha" + std::to_string(i)));
    }
}

}  // namespace
