// The profile carousel over planted fonts and saved profiles: the slots
// filled from the save, the counts line, the pictures' places against the
// formulas in double precision, and a turn's end and midpoint switch with
// the current profile's texts standing in.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "aesk_testing/mips_reference.h"
#include "aesk_testing/program_folder.h"
#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/sdk_format_image.h"
#include "main_menu/main_menu.h"
#include "main_menu/main_menu_screen.h"
#include "main_menu/tests/main_menu_fixture.h"
#include "main_menu/tests/mips/alpha_reference_cases.h"
#include "main_menu/tests/mips/profile_reference_cases.h"
#include "menu_text/tests/menu_text_fixture.h"
#include "records/frontend.h"
#include "records/main_menu.h"
#include "records/math_constants.h"
#include "records/menu_support.h"
#include "records/menu_text.h"
#include "records/pictures.h"
#include "records/save_data.h"

namespace {

using namespace translated::records;
using C = ProfileCarousel;
using F = FrontendSlot;
using R = SaveSlotRecord;
using S = PictureSprite;
using translated::testing::CallRecorder;

// The constants of the data block, each distinct.
struct Planted {
    std::uint32_t address;
    float value;
};
// With these values slot 0 at phase 0 and speed 0 has the angle pi / 2 and a depth of 1.0, and the
// other two slots, a third of a circle away each, have 0.4375. phase_shift enters twice, in the
// angle and as a factor of the sprites' offsets.
constexpr Planted placement[] = {
    {C::turn_lead, 0.125f},   {C::phase_shift, 0.25f}, {C::slot_angle, 2.0943952f}, {C::depth_base, 1.0f},
    {C::turn_scale, 3.14159265f}, {C::x_radius, 90.0f}, {C::x_centre, 12.0f},         {C::y_radius, 30.0f},
    {C::y_centre, -40.0f},    {C::depth_turn, 3.14159265f}, {C::depth_radius, 0.375f}, {C::x_depth, 0.75f},
    {C::x_depth_divisor, 1.5f}, {C::x_shift, -24.0f},   {C::y_shift, 18.0f},         {C::size_scale, 0.8f},
    {C::size_divisor, 1.25f},
};
constexpr float turn_end = 1.0f, turn_divisor = 2.0f, midpoint = 0.5f;

// Holds three slots with a picture widget each and a fourth widget as the palette, all in planted
// memory, so that the tests can read back what the carousel wrote.
class Carousel : public main_menu_test::WithProfileTexts<menu_text_test::MenuTextTest> {
protected:
    // Blocks of 0x100 bytes: 0 to 2 for the slots, 3 for the palette, each with its sprite at +
    // 0x80. CarouselPage puts its strings at + 0x800 and + 0x900, still below grades_at.
    static constexpr std::uint32_t widgets_at = 0x80580000u;
    static constexpr std::uint32_t grades_at = 0x80581000u;

    void SetUp() override {
        // The base fixture goes first, as the plants below write into the memory it prepares.
        WithProfileTexts::SetUp();
        using translated::testing::float_datum;
        using translated::testing::plant_name;
        sdk_test::plant_format_image(rdram);
        for (const Planted& p : placement) write_float(p.address, p.value);
        translated::testing::plant(
            rdram, {float_datum(C::fill_opacity, 0.875f, "a scale no other field holds"),
                    float_datum(C::phase_divisor, 3.0f, "three places a turn"),
                    float_datum(C::turn_end, turn_end, "a turn's length"),
                    float_datum(C::turn_divisor, turn_divisor, "distinct"),
                    float_datum(C::ease_half, 0.5f, "the turn's middle"), float_datum(C::ease_top, 1.0f, "the end"),
                    float_datum(C::ease_start, 1.0f, "the start"), float_datum(C::text_alpha, 255.0f, "opaque"),
                    float_datum(C::text_threshold, 2147483648.0f, "2^31 of the conversion"),
                    float_datum(C::midpoint, midpoint, "the switch"),
                    float_datum(C::counts_scale, 0.625f, "distinct"),
                    float_datum(MainMenuImageData::slot_text_alpha, 200.0f, "distinct"),
                    float_datum(MainMenuImageData::slot_text_threshold, 2147483648.0f, "2^31 of the conversion")});
        plant_name(rdram, C::placeholder_name, "---");
        plant_name(rdram, C::picture_format, "face%d");
        plant_name(rdram, C::counts_format, "%d %d %d");
        plant_name(rdram, C::counts_caption, "RANKS");
        plant_name(rdram, ProfileSlotData::empty_name, "empty");
        write_u32(FrontendScene::list, list_at);
        // Picture widgets holding no tiles, each with its sprite; the palette one too.
        for (std::uint32_t i = 0; i <= F::count; ++i) {
            const std::uint32_t d = widgets_at + 0x100 * i;
            // The descriptor is cleared before its sprite address goes in; the other way round the
            // address would be lost.
            for (std::uint32_t b = 0; b < PictureDescriptor::size; b += 4) write_u32(d + b, 0);
            write_u32(d + PictureDescriptor::sprite, d + 0x80);
            if (i < F::count) write_u32(F::at(i) + F::widget, d);
        }
        write_u32(C::palette, widgets_at + 0x100 * F::count);
    }
    // Has to match the address SetUp stores in the descriptor, or the tests would read a sprite
    // the game does not write.
    std::uint32_t sprite(std::uint32_t i) const { return widgets_at + 0x100 * i + 0x80; }
    // Fills record i from zero. The name is copied as given, with no terminator added: four
    // letters fill the name field without a zero, which is how a bad name is made. title and
    // picture go into play_byte and mission, the fields the carousel takes them from.
    void profile(std::uint32_t i, const std::vector<std::uint8_t>& name, std::uint32_t title, std::uint32_t picture) {
        const std::uint32_t r = R::at(i);
        for (std::uint32_t b = 0; b < R::size; ++b) write_u8(r + b, 0);
        for (std::size_t b = 0; b < name.size(); ++b) write_u8(r + R::name + static_cast<std::uint32_t>(b), name[b]);
        write_u8(r + R::play_byte, title);
        write_u8(r + R::mission, picture);
    }
    // Bit i of mask marks record i as used, so 0b111 uses all three; current is the slot last
    // played.
    void saved(std::uint32_t mask, std::uint32_t current) {
        write_u8(SaveRecord::address + SaveRecord::slot_used_bits, mask);
        write_u8(SaveRecord::address + SaveRecord::last_slot, current);
    }
    // The counts line is the second of the three texts laid out with it, hence the last but one.
    // Counting from the end keeps earlier text calls in the same recording out of the way. The
    // recorder holds the string's address, so the text is read as memory stands now, and an empty
    // string means that too few texts were drawn.
    std::string counts_text(const CallRecorder& recorder) const {
        const auto lines = recorder.named({"func_80079A70"});
        return lines.size() >= 2 ? read_cstring(lines[lines.size() - 2].a[1]) : "";
    }
};

// With no used bit set, the slots must still get a complete state: placeholder name, null profile,
// title 0 and a requested picture, so that nothing of an earlier profile stays on screen.
TEST_F(Carousel, WithNoProfileEverySlotShowsTheEmptyPictureAndThePlaceholder) {
    saved(0, 0);
    CallRecorder recorder(rdram, ctx);
    recorder.trace(true);
    run(ovl1_func_800AF1C8, {});
    recorder.trace(false);
    for (std::uint32_t i = 0; i < F::count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read_cstring(F::at(i) + F::name), "---");
        EXPECT_EQ(read_u32(F::at(i) + F::profile), 0u);
        EXPECT_EQ(read_u8(F::at(i) + F::title), 0u);
        EXPECT_EQ(read_cstring(F::at(i) + F::picture), "empty");
        EXPECT_EQ(read_u8(F::at(i) + F::state), F::requested);
        EXPECT_EQ(read_float(F::at(i) + F::time), 0.0f);
        EXPECT_EQ(read_float(F::at(i) + F::opacity), 0.875f);
    }
    EXPECT_EQ(counts_text(recorder), "0 0 0");
    const auto palettes = recorder.named({"ovl1_func_800A54E0"});
    ASSERT_EQ(palettes.size(), 3u);
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(palettes[i].a[0], widgets_at + 0x100 * i);
        // The palette widget is the fourth block, after those of the three slots.
        EXPECT_EQ(palettes[i].a[1], widgets_at + 0x300);
        EXPECT_EQ(palettes[i].a[2], 20 * i) << "colour 20 x i";
    }
    EXPECT_EQ(read_u8(C::rotation), 0u);
}

// Three records cover a name that is too short, a good name with a picture number that is too
// high, and a name with no terminator. A bad name costs only the name: title and picture are still
// taken from the record.
TEST_F(Carousel, ProfilesGiveTheirPictureNameAndTitleAndABadNameThePlaceholder) {
    profile(0, {'A', 'B', 0, 0}, 2, 3);
    profile(1, {'X', 'Y', 'Z', 0}, 5, 20);
    profile(2, {'L', 'O', 'N', 'G'}, 7, 16);  // no zero in its four bytes
    // A sentinel: if the unterminated name were copied on past its field, this byte would change.
    write_u8(F::at(2) + F::empty_picture, 1);
    saved(0b111, 1);
    run(ovl1_func_800AF1C8, {});
    EXPECT_EQ(read_cstring(F::at(0) + F::name), "---") << "two characters";
    EXPECT_EQ(read_cstring(F::at(0) + F::picture), "face3") << "its own picture still";
    EXPECT_EQ(read_u8(F::at(0) + F::title), 2u);
    EXPECT_EQ(read_cstring(F::at(1) + F::name), "XYZ");
    // Two limits apply one after the other: 20 is lowered to 16 in the record, and 16 is shown as
    // face15. That the second is a limit and not an offset of one shows in record 0, where 3 gives
    // face3.
    EXPECT_EQ(read_u8(R::at(1) + R::mission), 16u) << "lowered in the record itself";
    EXPECT_EQ(read_cstring(F::at(1) + F::picture), "face15");
    EXPECT_EQ(read_u8(F::at(1) + F::title), 5u);
    EXPECT_EQ(read_u32(F::at(1) + F::profile), R::at(1));
    EXPECT_EQ(read_cstring(F::at(2) + F::name), "---") << "a name without its zero";
    EXPECT_EQ(read_u8(F::at(2) + F::title), 7u);
    EXPECT_EQ(read_u8(F::at(2) + F::empty_picture), 1u) << "nothing of the record ran past the name field";
    EXPECT_EQ(read_cstring(F::at(2) + F::picture), "face15");
    EXPECT_EQ(read_u8(C::current_slot), 1u);
    // The front slot is (3 - rotation) % 3, so slot 1 in front needs rotation 2.
    EXPECT_EQ(read_u8(C::rotation), 2u) << "profile 1 in front";
}

// The line reads threes, twos, ones. The 19 grades hold 5, 4 and 7 of them, and the 3 zeros are
// left out. The counts differ so that a swapped order would show.
TEST_F(Carousel, TheCountsLineCountsEachGradeAndLaysOutThreeTexts) {
    const std::uint8_t grades[19] = {3, 3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0};
    for (std::uint32_t b = 0; b < 19; ++b) write_u8(grades_at + b, grades[b]);
    CallRecorder recorder(rdram, ctx);
    recorder.trace(true);
    run(ovl1_func_800AFDAC, {grades_at});
    recorder.trace(false);
    const auto lines = recorder.named({"func_80079A70"});
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(read_cstring(lines[0].a[1]), "RANKS");
    EXPECT_EQ(read_cstring(lines[1].a[1]), "5 4 7");
    // For each text, the values expected in the third argument, the fourth and the first one on
    // the stack. The last two are negative and are compared as signed.
    const std::int32_t places[3][3] = {{1, -116, -127}, {2, -124, -127}, {3, -123, -125}};
    for (std::uint32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(lines[k].a[0], 8u);
        EXPECT_EQ(lines[k].a[2], static_cast<std::uint32_t>(places[k][0]));
        EXPECT_EQ(static_cast<std::int32_t>(lines[k].a[3]), places[k][1]);
        EXPECT_EQ(static_cast<std::int32_t>(lines[k].stack[0]), places[k][2]);
    }
    const auto scales = recorder.named({"func_80077CA4"});
    ASSERT_EQ(scales.size(), 3u);
    EXPECT_EQ(std::bit_cast<float>(scales[0].a[2]), 1.0f);
    EXPECT_EQ(std::bit_cast<float>(scales[1].a[2]), 0.625f);
    EXPECT_EQ(std::bit_cast<float>(scales[2].a[2]), 0.625f);
    const auto priorities = recorder.named({"func_80059118"});
    ASSERT_EQ(priorities.size(), 3u);
    EXPECT_EQ(priorities[0].a[2], 15u);
    EXPECT_EQ(priorities[1].a[2], 10u);
    EXPECT_EQ(priorities[2].a[2], 12u);
    const auto alphas = recorder.named({"func_800779E4"});
    ASSERT_EQ(alphas.size(), 3u);
    for (const auto& a : alphas) EXPECT_EQ(a.a[2], 0u) << "hidden until the screen fades them in";
    // A byte that is no grade counts nowhere.
    write_u8(grades_at, 7);
    // The recorder keeps adding calls, so the first run's are dropped before the second.
    recorder.calls.clear();
    recorder.trace(true);
    run(ovl1_func_800AFDAC, {grades_at});
    recorder.trace(false);
    EXPECT_EQ(counts_text(recorder), "4 4 7");
}

// Recomputes each place in double precision from the planted constants, apart from the game's own
// float steps. Halfword places may differ by 1, because a value near a whole number can truncate
// either way: slot 0 at phase 0 has a y of 40, which float rounding may leave just below.
TEST_F(Carousel, ThePicturesStandWhereTheFormulasPutThem) {
    const auto k = [&](std::uint32_t a) { return static_cast<double>(read_float(a)); };
    for (float speed : {0.0f, 1.0f}) {
        write_float(C::speed, speed);
        for (float phase : {0.0f, 0.2f, 1.0f / 3.0f, 0.5f, 2.0f / 3.0f, 0.95f}) {
            SCOPED_TRACE(std::to_string(speed) + " " + std::to_string(phase));
            // The phase is a float argument and travels in f12, so it is set directly and not
            // through run's list of integer arguments.
            mips::set_fpr_s(&ctx, 12, phase);
            call_game(ovl1_func_800AFB64);
            double p = phase;
            // Only a forward turn shifts the phase by the lead; with 0.125 planted, phase 0.5 is
            // then placed as 0.375.
            if (speed > 0) p -= k(C::turn_lead);
            const double base = k(C::turn_scale) * 2 * (p + k(C::phase_shift));
            for (std::uint32_t i = 0; i < F::count; ++i) {
                const double a = i * k(C::slot_angle);
                const double x = std::sin(base + a) * k(C::x_radius) - k(C::x_centre);
                const double y = std::cos(a + base) * k(C::y_radius) - k(C::y_centre);
                const double z = std::cos(a + k(C::depth_turn) * 2 * p) * k(C::depth_radius) + k(C::depth_base) - k(C::depth_radius);
                const auto sx = static_cast<std::int16_t>(read_u16(F::at(i) + F::x));
                const auto sy = static_cast<std::int16_t>(read_u16(F::at(i) + F::y));
                EXPECT_NEAR(sx, std::trunc(x), 1.0) << i;
                EXPECT_NEAR(sy, std::trunc(y), 1.0) << i;
                EXPECT_NEAR(read_float(F::at(i) + F::depth), z, 1e-5) << i;
                // The sprite's place starts from the stored, already truncated halfword. Using sx
                // and not x keeps the tolerance of 1 out of this check, which holds to 0.001. For
                // a depth of 1.0 the offset is -24 x 0.5 x 0.25 = -3 in x and 0 in y.
                const double dx = sx + k(C::x_shift) * (k(C::depth_base) - k(C::x_depth) * z / k(C::x_depth_divisor)) * k(C::phase_shift);
                const double dy = sy + k(C::y_shift) * (k(C::depth_base) - z) * k(C::phase_shift);
                EXPECT_NEAR(read_float(sprite(i) + S::x), dx, 1e-3) << i;
                EXPECT_NEAR(read_float(sprite(i) + S::y), dy, 1e-3) << i;
                // The width factor is 0.8 / 1.25 = 0.64 of the depth, while the height takes the
                // depth as it is.
                EXPECT_NEAR(read_float(sprite(i) + S::x_scale), k(C::size_scale) * z / k(C::size_divisor), 1e-5) << i;
                EXPECT_NEAR(read_float(sprite(i) + S::y_scale), z, 1e-5) << i;
            }
        }
    }
}

// A turn so fast that its first step completes it has to come to rest with speed and progress at
// 0, without the switch of texts at the midpoint.
TEST_F(Carousel, ATurnThatEndsInItsFirstStepStopsWithoutASwitch) {
    write_float(C::speed, 4.0f);
    write_float(C::progress, 0.0f);
    write_u8(C::switched, 0);
    CallRecorder recorder(rdram, ctx);
    recorder.trace(true);
    run(ovl1_func_800AF81C, {MenuPanel::address, std::bit_cast<std::uint32_t>(0.5f)});
    recorder.trace(false);
    EXPECT_EQ(read_float(C::speed), 0.0f);
    EXPECT_EQ(read_float(C::progress), 0.0f);
    EXPECT_TRUE(recorder.named({"ovl1_func_800AFA1C"}).empty());
    EXPECT_EQ(read_u8(C::switched), 0u);
    // At rest the texts are fully shown.
    run(ovl1_func_800AF81C, {MenuPanel::address, std::bit_cast<std::uint32_t>(0.5f)});
    EXPECT_EQ(read_float(C::eased), turn_end);
}

// Runs a whole turn frame by frame, forwards from 0.05 and backwards from 0.95, and wants the
// texts changed once, only after the midpoint of 0.5 has been crossed.
TEST_F(Carousel, ATurnSwitchesTheTextsOnceAtTheMidpointInEitherDirection) {
    for (float speed : {0.5f, -0.5f}) {
        SCOPED_TRACE(speed);
        // One recorder serves all frames of a turn, so the switches counted at the end are those
        // of the whole turn.
        CallRecorder recorder(rdram, ctx);
        write_float(C::speed, speed);
        write_float(C::progress, speed > 0 ? 0.05f : 0.95f);
        write_u8(C::switched, 0);
        write_u8(C::current_slot, 0);
        std::vector<float> progress;
        // The limit of 40 frames ends the test with a failure below if the speed never returns to
        // 0.
        for (int frame = 0; frame < 40 && read_float(C::speed) != 0.0f; ++frame) {
            recorder.trace(true);
            run(ovl1_func_800AF81C, {MenuPanel::address, std::bit_cast<std::uint32_t>(0.25f)});
            recorder.trace(false);
            progress.push_back(read_float(C::progress));
            // A finished turn leaves progress at 0, which a backward turn would otherwise read as
            // having passed the midpoint.
            const bool past = speed > 0 ? progress.back() > midpoint : (progress.back() < midpoint && progress.back() != 0.0f);
            if (!past && read_float(C::speed) != 0.0f) { EXPECT_EQ(read_u8(C::switched), 0u) << progress.back(); }
        }
        EXPECT_EQ(read_float(C::speed), 0.0f) << "the turn ended";
        const auto switches = recorder.named({"ovl1_func_800AFA1C"});
        ASSERT_EQ(switches.size(), 1u) << "one switch a turn";
        EXPECT_EQ(switches[0].a[0], MenuPanel::address);
        EXPECT_EQ(read_u8(C::switched), 1u);
        EXPECT_EQ(read_u8(C::current_slot), profile_slot) << "the slot in front";
        EXPECT_EQ(read_u32(MenuPanel::address + MenuPanel::text(0)), F::at(profile_slot) + F::name);
    }
}

// The first four panel items are the front slot's name, its title, and the names of the two slots
// after it, wrapping round: with slot 2 in front they are slots 0 and 1.
TEST_F(Carousel, TheFrontSlotsTextsGoIntoTheFirstFourItems) {
    const std::uint32_t panel = MenuPanel::address;
    profile(2, {'Q', 'R', 'S', 0}, 3, 1);
    // Each grade takes two bits, so one byte of ones gives four threes, and the line reads 4 0 0.
    write_u8(R::at(2) + R::ranks, 0xFF);  // grades 0..3 all 3
    write_u32(F::at(2) + F::profile, R::at(2));
    write_u8(F::at(2) + F::title, 3);
    // Rotation and front slot run in opposite directions: 0, 1, 2 put slots 0, 2, 1 in front.
    for (const auto& [rotation, front] : {std::pair{0u, 0u}, std::pair{1u, 2u}, std::pair{2u, 1u}}) {
        SCOPED_TRACE(rotation);
        write_u8(C::rotation, rotation);
        CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        EXPECT_EQ(run(ovl1_func_800AFA1C, {panel}), front);
        recorder.trace(false);
        EXPECT_EQ(read_u32(panel + MenuPanel::text(0)), F::at(front) + F::name);
        // Titles are messages numbered from 166 on, so title 3 of slot 2 is message 169.
        EXPECT_EQ(read_u32(panel + MenuPanel::text(1)), run(func_8004D09C, {166u + read_u8(F::at(front) + F::title)}));
        EXPECT_EQ(read_u32(panel + MenuPanel::text(2)), F::at((front + 1) % 3) + F::name);
        EXPECT_EQ(read_u32(panel + MenuPanel::text(3)), F::at((front + 2) % 3) + F::name);
        EXPECT_EQ(counts_text(recorder), front == 2 ? "4 0 0" : "0 0 0") << "the front profile's grades, or none";
    }
    // A rotation outside 0 to 2 names no slot. The routine must end the program with code 1 and
    // give its own name.
    write_u8(C::rotation, 5);
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            run(ovl1_func_800AFA1C, {panel});
        },
        ::testing::ExitedWithCode(1), "ovl1_func_800AFA1C");
}

// The turn's step and the pictures' places against their C transcriptions
// built for the console's processor and run under qemu, the game's sine,
// cosine and ease among them; the texts' alpha past 2^31 included.
class CarouselReference : public aesk_testing::MipsReferenceTest<Carousel> {
protected:
    CarouselReference() : MipsReferenceTest(QEMU_MIPS, ALPHA_REFERENCE_ELF, "the main menu's alphas") {}
    void SetUp() override {
        MipsReferenceTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it is
        // tested here before more is planted.
        if (IsSkipped() || HasFatalFailure()) return;
        main_menu_test::plant_ease_curve(rdram);
    }
    static float bits(std::uint32_t u) { return std::bit_cast<float>(u); }
    // Forms the name of a stored reference result: turn_alpha and 3 give turn_alpha3.
    std::string r(const char* name, int i) { return std::string(name) + std::to_string(i); }
};

// Compares raw bits, not nearby values, so even a different order of float operations would show.
TEST_F(CarouselReference, ATurnsProgressEaseAndTextAlphaAreTheCompilersBits) {
    // The reference was built with these constants. If a planted one differed, the comparisons
    // below would say nothing about the code.
    EXPECT_EQ(read_u32(C::turn_end), static_cast<std::uint32_t>(TURN_END));
    EXPECT_EQ(read_u32(C::turn_divisor), static_cast<std::uint32_t>(TURN_DIVISOR));
    EXPECT_EQ(read_u32(C::ease_half), static_cast<std::uint32_t>(TURN_EASE_HALF));
    EXPECT_EQ(read_u32(C::ease_top), static_cast<std::uint32_t>(TURN_EASE_TOP));
    EXPECT_EQ(read_u32(C::ease_start), static_cast<std::uint32_t>(TURN_EASE_START));
    for (int c = 0; c < TURN_CASE_COUNT; ++c) {
        SCOPED_TRACE(c);
        // A case holds progress, speed, step and the alpha scale, in that order, each as float
        // bits.
        write_u32(C::progress, turn_cases[c][0]);
        write_u32(C::speed, turn_cases[c][1]);
        write_u32(C::text_alpha, turn_cases[c][3]);
        // A switch would also lay out the counts line, whose own calls of func_800779E4 would join
        // the four counted below.
        write_u8(C::switched, 1);  // the texts stay
        CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        run(ovl1_func_800AF81C, {MenuPanel::address, turn_cases[c][2]});
        recorder.trace(false);
        EXPECT_EQ(read_u32(C::progress), ref(r("turn_progress", c)));
        EXPECT_EQ(read_u32(C::eased), ref(r("turn_eased", c)));
        const auto alphas = recorder.named({"func_800779E4"});
        ASSERT_EQ(alphas.size(), 4u);
        for (std::uint32_t e = 0; e < 4; ++e) {
            EXPECT_EQ(alphas[e].a[0], MenuPanel::group);
            EXPECT_EQ(alphas[e].a[1], e);
            EXPECT_EQ(alphas[e].a[2], ref(r("turn_alpha", c))) << "element " << e;
        }
    }
}

TEST_F(CarouselReference, ThePicturesPlacesAreTheCompilersBits) {
    const std::pair<std::uint32_t, std::uint32_t> constants[] = {
        {C::turn_lead, PLACE_TURN_LEAD},     {C::phase_shift, PLACE_PHASE_SHIFT},   {C::slot_angle, PLACE_SLOT_ANGLE},
        {C::depth_base, PLACE_DEPTH_BASE},   {C::turn_scale, PLACE_TURN_SCALE},     {C::x_radius, PLACE_X_RADIUS},
        {C::x_centre, PLACE_X_CENTRE},       {C::y_radius, PLACE_Y_RADIUS},         {C::y_centre, PLACE_Y_CENTRE},
        {C::depth_turn, PLACE_DEPTH_TURN},   {C::depth_radius, PLACE_DEPTH_RADIUS}, {C::x_depth, PLACE_X_DEPTH},
        {C::x_depth_divisor, PLACE_X_DEPTH_DIVISOR}, {C::x_shift, PLACE_X_SHIFT},   {C::y_shift, PLACE_Y_SHIFT},
        {C::size_scale, PLACE_SIZE_SCALE},   {C::size_divisor, PLACE_SIZE_DIVISOR},
    };
    // ASSERT and not EXPECT: with one unequal constant, every place after it would fail for no
    // useful reason.
    for (const auto& [address, value] : constants) ASSERT_EQ(read_u32(address), value) << std::hex << address;
    // Sine and cosine each keep their own copy of the series constants, so both copies are held to
    // the reference's.
    for (const auto* k : {&cosine_constants, &sine_constants}) {
        ASSERT_EQ(read_double(k->p1), SERIES_P1);
        ASSERT_EQ(read_double(k->p2), SERIES_P2);
        ASSERT_EQ(read_double(k->p3), SERIES_P3);
        ASSERT_EQ(read_double(k->p4), SERIES_P4);
    }
    for (int c = 0; c < PLACE_CASE_COUNT; ++c) {
        write_u32(C::speed, place_cases[c][1]);
        mips::set_fpr_s(&ctx, 12, bits(place_cases[c][0]));
        call_game(ovl1_func_800AFB64);
        for (std::uint32_t i = 0; i < F::count; ++i) {
            SCOPED_TRACE(std::to_string(c) + " slot " + std::to_string(i));
            // The results are stored three to a case: case 2, slot 1 is number 7.
            const int n = 3 * c + static_cast<int>(i);
            EXPECT_EQ(read_u16(F::at(i) + F::x), ref(r("place_x", n)));
            EXPECT_EQ(read_u16(F::at(i) + F::y), ref(r("place_y", n)));
            EXPECT_EQ(read_u32(F::at(i) + F::depth), ref(r("place_z", n)));
            EXPECT_EQ(read_u32(sprite(i) + S::x), ref(r("place_dx", n)));
            EXPECT_EQ(read_u32(sprite(i) + S::y), ref(r("place_dy", n)));
            EXPECT_EQ(read_u32(sprite(i) + S::x_scale), ref(r("place_size", n)));
            // The height scale is the depth itself, so it is held to the same reference value.
            EXPECT_EQ(read_u32(sprite(i) + S::y_scale), ref(r("place_z", n)));
        }
    }
}

}  // namespace

// The profile page's carousel under the panel: its turns taken only at rest,
// the buttons a turn locks, and B only once every slot's picture is ready.
namespace {

using translated::main_menu::MenuScreen;
using P = MenuPanel;
using M = MainMenuScreen;
using Sounds = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// Puts the carousel at rest on its page with slot 0 in front, all pictures ready and one text item
// in the panel. A test then changes only the condition it is about.
class CarouselPage : public Carousel {
protected:
    void SetUp() override {
        Carousel::SetUp();
        using translated::testing::float_datum;
        translated::testing::plant(rdram, {float_datum(M::turn_speed, -1.0f, "backwards"),
                                           float_datum(M::phase_divisor, 3.0f, "three places a turn"),
                                           float_datum(M::profile_leave_time, 0.625f, "distinct")});
        main_menu_test::plant_ease_curve(rdram);
        // The panel is cleared before its fields are set, so leftovers of the base fixture cannot
        // act as further items.
        for (std::uint32_t b = 0; b < P::size; ++b) write_u8(P::address + b, 0);
        write_cstring(widgets_at + 0x800, "AB");
        write_u32(P::address + P::text(0), widgets_at + 0x800);
        write_u8(P::address + P::page, 1);
        write_u8(P::address + P::count, 1);
        write_u8(P::address + P::kind(0), 3);
        write_u16(P::address + P::mask, 1);
        write_float(P::address + P::scale(0), 1.0f);
        write_u8(C::rotation, 0);
        write_u8(C::current_slot, 0);
        write_float(C::speed, 0.0f);
        write_float(C::progress, 0.0f);
        for (std::uint32_t i = 0; i < F::count; ++i) write_u8(F::at(i) + F::ready, 1);
        s.panel = mips::addr(P::address);
        s.picture_name = mips::addr(widgets_at + 0x900);
        s.one = 1.0f;
        s.step = 0.25f;
        s.visibility = s.last_visibility = 1.0f;
        // Sub-state 6 is the page waiting for a button. The tests read an unchanged 6 as an
        // ignored press.
        s.sub_state = 6;
    }
    // Runs one frame with the given buttons newly pressed and returns the sounds played, as pairs
    // of the first two arguments. An empty list shows that the press had no audible effect. The
    // screen state s carries over from one call to the next within a test.
    Sounds page(std::uint32_t pressed) {
        write_u32(PadButtonWords::pressed, pressed);
        CallRecorder rec(rdram, ctx);
        rec.trace(true);
        translated::main_menu::run_carousel(rdram, &ctx, s);
        rec.trace(false);
        Sounds out;
        for (const auto& c : rec.named({"func_8008DB88"})) out.emplace_back(c.a[0], c.a[1]);
        return out;
    }
    MenuScreen s;
};

TEST_F(CarouselPage, RightAtRestTurnsBackOnePlace) {
    EXPECT_EQ(page(0x100), (Sounds{{M::move_sound, M::move_volume}}));
    // One place back from 0 wraps to 2, which brings slot 1 to the front.
    EXPECT_EQ(read_u8(C::rotation), 2u);
    EXPECT_EQ(read_float(C::speed), -1.0f);
    EXPECT_EQ(s.sub_state, 6u);
}

// Left, Right, A, Start and Up in turn, all pressed in the middle of a turn.
TEST_F(CarouselPage, DuringATurnNeitherTheDirectionsNorAOrStartAct) {
    write_float(C::speed, 0.5f);
    write_float(C::progress, 0.5f);
    for (std::uint32_t pressed : {0x200u, 0x100u, 0x8000u, 0x1000u, 0x800u}) {
        SCOPED_TRACE(pressed);
        // Each frame moves the turn on, so progress is set back before every press; otherwise the
        // turn could end within the loop, and a later button would find the carousel at rest.
        write_float(C::progress, 0.5f);
        EXPECT_TRUE(page(pressed).empty());
        EXPECT_EQ(read_u8(C::rotation), 0u);
        EXPECT_EQ(s.sub_state, 6u);
    }
}

// A single slot that is not ready is enough to hold B back. Once it is ready, the same press plays
// the back sound, moves to sub-state 10 and starts the leave timer at the planted 0.625, with no
// profile chosen.
TEST_F(CarouselPage, BIsIgnoredUntilEverySlotsPictureIsReady) {
    write_u8(F::at(2) + F::ready, 0);
    EXPECT_TRUE(page(0x4000).empty());
    EXPECT_EQ(s.sub_state, 6u);
    write_u8(F::at(2) + F::ready, 1);
    EXPECT_EQ(page(0x4000), (Sounds{{M::back_sound, M::plain_volume}}));
    EXPECT_EQ(s.sub_state, 10u);
    EXPECT_EQ(s.leave_timer, 0.625f);
    EXPECT_FALSE(s.profile_chosen);
}

}  // namespace
