// The text screen's and the timed notice's frames and set-ups over the menu
// text's planted fonts: the music started once, the curtain's scale and
// showing, the sub-states to the fade's end; the notice's lines by memory
// and television standard, its fixed duration and its model drawn only
// while its scale is above its threshold.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/math_game_data.h"
#include "collision/collision.h"
#include "frontend/tests/engine_constants.h"
#include "frontend/tests/text_pages_fixture.h"
#include "pictures/pictures.h"
#include "records/addresses.h"
#include "records/assets.h"
#include "records/audio.h"
#include "records/boot_config.h"
#include "records/collision.h"
#include "records/game_progress.h"
#include "records/math_constants.h"
#include "records/math_records.h"
#include "records/model_mesh.h"
#include "records/pictures.h"

namespace {

using namespace text_pages_test;
using translated::frontend::NoticeFrame;
using translated::frontend::TextScreenFrame;
using translated::testing::CallRecorder;
using translated::testing::RecordedCall;
using S = PictureSprite;
using T = TextScreen;
using N = TimedNotice;

// Recorded arguments are words, so expected floats are compared through their bits.
constexpr std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// The screens' shared set-up: a back list, the game's ease and trigonometry
// constants, video options left alone.
class Screens : public TextPages {
protected:
    static constexpr std::uint32_t back_list = 0x806A0000u, back_entries = 0x806A0100u;
    static constexpr std::uint32_t curtain = 0x806B0000u;
    static constexpr std::uint32_t fade_descriptor = 0x806B0100u, fade_sprite = 0x806B0200u;
    static constexpr std::uint32_t view = FrontendScene::view;

    void SetUp() override {
        TextPages::SetUp();
        translated::testing::plant_trig_game_data(rdram);
        frontend_test::plant_engine_constants(rdram);
        // The base set-up runs first and this one adds to it. The tests and the frames below rely
        // on what is written here, so a derived SetUp must call this one before it plants its own
        // values.
        write_u32(BootConfig::address + BootConfig::flags, BootConfig::flag_single_framebuffer);
        write_u32(back_list + SortedElementList::entries, back_entries);
        // The list starts empty with room for eight entries.
        write_u16(back_list + SortedElementList::count, 0);
        write_u16(back_list + SortedElementList::capacity, 8);
        write_u32(FrontendScene::second_list, back_list);
        // Clears the view's words up to its matrix. The aspect values are written afterwards
        // because this loop would wipe them.
        for (std::uint32_t b = 0; b < view_record::matrix; b += 4) write_u32(view + b, 0);
        write_u32(view + view_record::aspect_numerator, 640);
        write_u32(view + view_record::aspect_denominator, 300);
    }
    // Runs the game's own easing routine, with the argument in f12 and the result from f0, so that
    // an expected scale can be compared exactly.
    float ease(float x) {
        mips::set_fpr_s(&ctx, 12, x);
        call_game(func_8005AD34);
        return f0();
    }
    // Copies the entries as they stand now; the copy does not follow later changes to the list.
    std::vector<Entry> back_entries_now() const {
        std::vector<Entry> out;
        for (std::uint32_t k = 0; k < read_u16(back_list + SortedElementList::count); ++k) {
            const std::uint32_t at = back_entries + SortedElementEntry::size * k;
            out.push_back({read_u32(at + SortedElementEntry::value), read_u8(at + SortedElementEntry::priority),
                           read_u8(at + SortedElementEntry::on)});
        }
        return out;
    }
    // True only for a value that is in the list and switched on. A missing entry and a hidden one
    // both give false.
    bool in_back(std::uint32_t value) const {
        for (const Entry& e : back_entries_now())
            if (e.value == value) return e.visible != 0;
        return false;
    }
};

// ---- the text screen's frames ---------------------------------------------------------

class TextScreenFrames : public Screens {
protected:
    // Chosen so that the curtain passes two separate thresholds on its way down: it is hidden from
    // 0.5 on and keeps its scale from 0.25 on. These values and the steps of the tests are binary
    // fractions, so the sums come out exact.
    static constexpr float music_delay = 1.0f, curtain_rate = 0.5f, curtain_still = 0.25f, curtain_shown = 0.5f,
                           curtain_scale = 2.0f, curtain_offset = -0.5f;
    void SetUp() override {
        Screens::SetUp();
        using translated::testing::float_datum;
        translated::testing::plant(
            rdram, {float_datum(T::music_delay, music_delay, "distinct"), float_datum(T::curtain_rate, curtain_rate, "distinct"),
                    float_datum(T::curtain_still, curtain_still, "below the shown level"),
                    float_datum(T::curtain_shown, curtain_shown, "above the still level"),
                    float_datum(T::curtain_scale, curtain_scale, "distinct"),
                    float_datum(T::curtain_offset, curtain_offset, "distinct"),
                    float_datum(PictureImageData::fade_x_scale, 1.0f, "plain"),
                    float_datum(PictureImageData::fade_y_scale, 1.0f, "plain"),
                    float_datum(PictureImageData::fade_rate, 100.0f, "opaque within a frame"),
                    float_datum(PictureImageData::fade_offset, 0.5f, "plain"),
                    float_datum(PictureImageData::fade_depth, 1.0f, "plain"),
                    float_datum(PictureImageData::fade_full, 255.0f, "opaque")});
        // Both sprites start as zeros, so a scale or position found later was written by the
        // screen.
        for (std::uint32_t b = 0; b < S::size; b += 4) {
            write_u32(curtain + b, 0);
            write_u32(fade_sprite + b, 0);
        }
        write_u32(T::curtain, curtain);
        // Puts the curtain into the back list under its own address, which is the value in_back
        // looks for. The frames then only switch the entry on or off.
        run(func_80058CC0, {back_list, curtain, T::curtain_priority});
        write_u32(fade_descriptor + PictureDescriptor::sprite, fade_sprite);
        write_u32(FadeOverlay::descriptor, fade_descriptor);
        // Zero means that no fade is running; the countdown's end depends on this word.
        write_u32(FadeOverlay::active, 0);
        write_u32(T::music, 0);
        f.record = mips::addr(record);
        // The frame state starts with the curtain and the text both at full level.
        f.curtain = 1.0f;
        f.text_level = 1.0f;
    }
    // One frame at step dt, its calls kept.
    bool frame(float dt) {
        CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        // The fixture keeps the screen's clock: the elapsed time is moved on before the frame
        // runs, so the first frame already sees dt and not 0.
        f.elapsed += dt;
        // True means that the screen is to be left. The calls are kept for named() and replaced at
        // each frame.
        const bool leave = translated::frontend::text_screen_frame(rdram, &ctx, f, dt);
        recorder.trace(false);
        calls = recorder.calls;
        return leave;
    }
    TextScreenFrame f;
};

TEST_F(TextScreenFrames, TheMusicStartsOnceAtTheFirstFrameAfterItsDelay) {
    text("#s0AB##x");
    std::vector<int> started;
    for (int k = 0; k < 8; ++k) {
        // At k = 3 the clock stands at exactly 1.0, equal to the delay, and that must not start
        // the music. The later frames check that it is not started a second time.
        frame(0.25f);
        const std::vector<RecordedCall> c = named("func_800847E8");
        if (!c.empty()) {
            started.push_back(k);
            EXPECT_EQ(c[0].a[0], T::sound_bank);
            EXPECT_EQ(c[0].a[1], T::music_file);
        }
    }
    EXPECT_EQ(started, (std::vector<int>{4})) << "T = 1.25, the first above 1";
    EXPECT_EQ(read_u32(T::music), 0xFFFFFFFFu) << "the handle the start gave, none without audio";
}

TEST_F(TextScreenFrames, TheCurtainIsRescaledOnlyAboveItsStillLevelAndShownAboveTheSecond) {
    text("#s0AB##x");
    // C from 1.0 down by 0.5 x 0.25 a frame.
    float c = 1.0f, last_scale = 0.0f;
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE(k);
        frame(0.25f);
        // The levels run 0.875, 0.75, 0.625, 0.5, 0.375, 0.25, 0.125 and then stay at 0. The
        // curtain is visible for the first three of them and rescaled for the first five; equality
        // with a threshold counts as not above it.
        c = std::max(0.0f, c - 0.25f * curtain_rate);
        EXPECT_EQ(f.curtain, c);
        if (c > curtain_still) {
            last_scale = ease(c) * curtain_scale;
            EXPECT_EQ(read_float(curtain + S::x_scale), last_scale);
            EXPECT_EQ(read_float(curtain + S::y_scale), last_scale);
            // The x offset grows with the scale: -0.5 x the scale.
            EXPECT_EQ(read_float(curtain + S::x), curtain_offset * last_scale);
        } else {
            // From 0.25 downwards the scale stays as it was last written, at the level 0.375. The
            // curtain is already hidden by then.
            EXPECT_EQ(read_float(curtain + S::x_scale), last_scale) << "kept";
        }
        EXPECT_EQ(in_back(curtain), c > curtain_shown);
    }
    EXPECT_EQ(read_u32(view + view_record::selector0_objects), 0u) << "the back chain as set up";
}

TEST_F(TextScreenFrames, TheLastPageLeadsToTheCountdownThenTheFadeThatEndsTheScreen) {
    text("#s0AB#q##x");
    int frames = 0;
    // The frame count bounds the loop, so a text that never reports its end fails the assertion
    // below instead of hanging.
    while (f.sub_state == 0 && frames < 100) {
        frame(0.5f);
        ++frames;
    }
    ASSERT_EQ(f.sub_state, 1u);
    EXPECT_EQ(read_u8(T::text_done), 1u);
    // L counts down at 1 a second with the text at full brightness.
    frame(0.5f);
    EXPECT_EQ(f.text_level, 0.5f);
    EXPECT_EQ(f.sub_state, 1u);
    const std::vector<RecordedCall> steps = named("ovl1_func_800B85F4");
    ASSERT_EQ(steps.size(), 1u);
    // The countdown does not dim the text: the page step is still handed 1.0 although the level
    // has dropped to 0.5.
    EXPECT_EQ(steps[0].a[1], bits(1.0f));
    // A fade already pending holds the countdown's end back.
    write_u32(FadeOverlay::active, fade_descriptor);
    frame(0.5f);
    // The level has run out in this frame, but the next sub-state needs a fade of its own, and
    // only one can be active. The screen waits here and asks for its fade in the first frame that
    // finds the word at 0.
    EXPECT_EQ(f.sub_state, 1u);
    EXPECT_TRUE(named("ovl1_func_800A519C").empty());
    write_u32(FadeOverlay::active, 0);
    frame(0.5f);
    EXPECT_EQ(f.sub_state, 2u);
    const std::vector<RecordedCall> fades = named("ovl1_func_800A519C");
    ASSERT_EQ(fades.size(), 1u);
    EXPECT_EQ(fades[0].a[0], back_list);
    EXPECT_EQ(fades[0].a[1], view);
    EXPECT_EQ(fades[0].a[2], bits(16.0f));
    const std::vector<RecordedCall> music = named("func_8007DF44");
    ASSERT_EQ(music.size(), 1u);
    // The music is faded by the handle that the screen stored, in the same frame that starts the
    // fade.
    EXPECT_EQ(music[0].a[1], T::music_fade);
    EXPECT_EQ(music[0].a[2], read_u32(T::music));
    EXPECT_EQ(music[0].a[3], 1u);
    // Seven opaque steps of the fade, then the screen ends.
    for (int k = 1; k < 7; ++k) EXPECT_FALSE(frame(0.5f)) << k;
    EXPECT_TRUE(frame(0.5f));
}

// ---- the text screen's set-ups ------------------------------------------------------------

TEST_F(Screens, TheTextScreensSoundRecordHoldsItsValues) {
    using E = AudioEffectParams;
    // The routine takes no arguments and writes a fixed record. Each field is read back in its own
    // width, as a neighbour's byte would spoil the value if the widths were mixed up.
    run(ovl1_func_800BB6A0, {});
    const std::uint32_t e = T::sound;
    EXPECT_EQ(read_u16(e + E::delay_ms), 160u);
    EXPECT_EQ(read_u16(e + E::tap_ms), 160u);
    EXPECT_EQ(read_u8(e + E::tap_gains), 120u);
    EXPECT_EQ(read_u8(e + E::tap_count), 1u);
    EXPECT_EQ(read_u8(e + E::level), 50u);
    EXPECT_EQ(read_u8(e + E::filter_on), 1u);
    const std::uint16_t filter[4] = {1310, 3932, 6553, 2048};
    for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(read_u16(e + E::filter + 2 * i), filter[i]) << i;
}

// One routine sets up the view for both screens, given the addresses of their width, height and
// values; only the height differs between the expected pictures, so centre_y does too while
// centre_x stays 320.
TEST_F(Screens, BothScreensViewsAreCentredOnTheirPictures) {
    struct Case {
        std::uint32_t width, height, values;
        std::int32_t centre_x, centre_y;
    };
    for (const Case& c : {Case{T::view_width, T::view_height, T::view_values, 320, 150},
                          Case{N::view_width, N::view_height, N::view_values, 320, 240}}) {
        SCOPED_TRACE(c.height);
        // The three values are 1.5, 2.5 and 3.5. The first must come back as the field of view and
        // the third as the far limit.
        for (std::uint32_t i = 0; i < 3; ++i) write_float(c.values + 4 * i, 1.5f + static_cast<float>(i));
        // A non-zero word is planted so that the check below proves that the set-up clears it.
        write_u32(view + view_record::lights, 0x80001234u);
        translated::frontend::set_up_view(rdram, c.width, c.height, c.values);
        EXPECT_EQ(read_u32(view + view_record::lights), 0u);
        EXPECT_EQ(read_u32(view + view_record::aspect_numerator), 640u);
        EXPECT_EQ(read_u32(view + view_record::aspect_denominator), c.height);
        EXPECT_EQ(static_cast<std::int32_t>(read_u32(view + view_record::centre_x)), c.centre_x);
        EXPECT_EQ(static_cast<std::int32_t>(read_u32(view + view_record::centre_y)), c.centre_y);
        EXPECT_EQ(read_float(view + view_record::field_of_view), 1.5f);
        EXPECT_EQ(read_float(view + view_record::far_limit), 3.5f);
    }
}

// ---- the notice's lines -----------------------------------------------------------------

class NoticeLines : public Screens {
protected:
    static constexpr std::uint32_t texts = 0x806C0000u;
    void SetUp() override {
        Screens::SetUp();
        for (std::uint32_t t = 0; t < 2; ++t) {
            for (std::uint32_t i = 0; i < N::line_count; ++i) {
                const std::uint32_t at = texts + 0x40 * (N::line_count * t + i);
                write_cstring(at, std::string(t == 0 ? "A" : "B") + std::string(i % 3 + 1, 'C'));
                write_u32(N::lines + 56 * t + 4 * i, at);
            }
        }
        // Each line has a size and a base y of its own, so a line that took its neighbour's value
        // would be noticed: the sizes run 0.5, 0.625 and on, the heights 3, 23, 43 and on.
        for (std::uint32_t i = 0; i < N::line_count; ++i) write_float(N::sizes + 4 * i, 0.5f + 0.125f * static_cast<float>(i));
        for (std::uint32_t i = 0; i < 15; ++i) write_u16(N::base_y + 2 * i, static_cast<std::uint16_t>(20 * i + 3));
        // No component is shared between the two colours, so one byte is enough to tell which was
        // used.
        const std::uint8_t colour[3] = {1, 2, 3}, other[3] = {4, 5, 6};
        for (std::uint32_t c = 0; c < 3; ++c) {
            write_u8(N::colour + c, colour[c]);
            write_u8(N::other_colour + c, other[c]);
        }
    }
    // Memory and television standard are read from their two bytes when the lines are laid out, so
    // both are written first. It returns the line calls and keeps all of the calls, from which the
    // tests take the colours and sizes.
    std::vector<RecordedCall> lay_out(bool expanded, bool pal) {
        write_u8(expanded_memory_flag, expanded ? 1 : 0);
        write_u8(tv_index, pal ? 1 : 0);
        CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        run(ovl1_func_800B9C60, {});
        recorder.trace(false);
        calls = recorder.calls;
        return named("func_80079A70");
    }
};

// The television standard picks the table, and the memory picks how many lines are shown and how
// far they are raised.
struct NoticeCase {
    const char* name;
    bool expanded, pal;
    std::uint32_t lines, offset;
};
void PrintTo(const NoticeCase& c, std::ostream* os) { *os << c.name; }

class NoticeTables : public NoticeLines, public ::testing::WithParamInterface<NoticeCase> {};

TEST_P(NoticeTables, TheLinesComeFromTheirTableAtTheirPlacesColoursAndSizes) {
    const NoticeCase& c = GetParam();
    const std::vector<RecordedCall> lines = lay_out(c.expanded, c.pal);
    ASSERT_EQ(lines.size(), c.lines);
    const std::vector<RecordedCall> colours = named("func_80079BC8"), sizes = named("func_80077CA4");
    ASSERT_EQ(colours.size(), c.lines);
    ASSERT_EQ(sizes.size(), c.lines);
    for (std::uint32_t i = 0; i < c.lines; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].a[0], N::group);
        EXPECT_EQ(lines[i].a[1], read_u32(N::lines + (c.pal ? 56 : 0) + 4 * i));
        EXPECT_EQ(lines[i].a[2], i);
        const std::int32_t x = i == 8 ? -418 : i == 12 ? -339 : -320;
        EXPECT_EQ(static_cast<std::int32_t>(lines[i].a[3]), x);
        EXPECT_EQ(static_cast<std::int32_t>(lines[i].stack[0]), static_cast<std::int32_t>(20 * i + 3) - static_cast<std::int32_t>(c.offset));
        EXPECT_EQ(colours[i].a[2], i == 8 || i == 12 ? N::other_colour : N::colour);
        EXPECT_EQ(sizes[i].a[2], bits(0.5f + 0.125f * static_cast<float>(i)));
    }
    EXPECT_EQ(read_u8(element_at(group, 8) + MenuTextElement::red), 4u);
    EXPECT_EQ(read_u8(element_at(group, 7) + MenuTextElement::red), 1u);
}

// The counts and offsets are the same for both television standards, which shows that the choice
// of table does not touch the places.
INSTANTIATE_TEST_SUITE_P(Cases, NoticeTables,
                         ::testing::Values(NoticeCase{"StandardMemory", false, false, 13, 92},
                                           NoticeCase{"ExpandedMemory", true, false, 14, 152},
                                           NoticeCase{"PalStandardMemory", false, true, 13, 92},
                                           NoticeCase{"PalExpandedMemory", true, true, 14, 152}),
                         [](const ::testing::TestParamInfo<NoticeCase>& i) { return std::string(i.param.name); });

// The line keeps its element and its call, so the lines after it are not shifted; its text is
// empty and it has no glyphs.
TEST_F(NoticeLines, ALineTableEntryOfZeroIsAnEmptyLine) {
    write_u32(N::lines + 4 * 3, 0);
    const std::vector<RecordedCall> lines = lay_out(false, false);
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[3].text_a1, "");
    EXPECT_EQ(read_u16(element_at(group, 3) + MenuTextElement::glyph_count), 0u);
}

// ---- the notice's frames ----------------------------------------------------------------

class NoticeFrames : public Screens {
protected:
    static constexpr std::uint32_t instance = 0x806D0000u;
    static constexpr float display_time = 1.0f, model_scale = 2.0f, model_shown = 1.0f;
    void SetUp() override {
        Screens::SetUp();
        using translated::testing::float_datum;
        // Swing, growth and turn are neutral here: the swing's factor is 0 on a base of 1, the
        // growth begins at 50, long after these tests end, and the turn's factor is 0. The model's
        // full scale is then 2, and a test switches on just the effect that it measures.
        translated::testing::plant(
            rdram, {float_datum(N::level_top, 1.0f, "full"), float_datum(N::alpha_in, 255.0f, "opaque at 1"),
                    float_datum(N::level_held, 1.0f, "the top: the hold begins there"),
                    float_datum(N::alpha_out, 200.0f, "distinct"), float_datum(N::swing_rate, 1.0f, "radians as they are"),
                    float_datum(N::swing_scale, 0.0f, "no swing unless a test asks"),
                    float_datum(N::swing_base, 1.0f, "a whole model"), float_datum(N::grow_from, 50.0f, "after the screen"),
                    float_datum(N::grow_to, 60.0f, "after the screen"), float_datum(N::grow_scale, 0.5f, "distinct"),
                    float_datum(N::grow_base, 0.25f, "distinct"), float_datum(N::model_scale, model_scale, "distinct"),
                    float_datum(N::model_shown, model_shown, "half the full scale"),
                    float_datum(N::turn_rate, 1.0f, "plain"), float_datum(N::turn_scale, 0.0f, "no turn"),
                    float_datum(N::turn_base, 0.0f, "no turn"), float_datum(MenuHintLine::alpha, 255.0f, "opaque at 1"),
                    float_datum(MenuHintLine::threshold, 2147483648.0f, "2^31"),
                    float_datum(MenuHintLine::scale, 1.0f, "plain")});
        write_u8(ProgressRecord::address + ProgressRecord::input_off, 0);
        // Clears the instance up to the end of its first part.
        for (std::uint32_t b = 0; b < ModelInstance::part(1); b += 4) write_u32(instance + b, 0);
        write_float(FrontendScene::screen_time, 0.0f);
        // The lines are laid out beforehand so that the frames have elements whose alpha can be
        // read back.
        for (std::uint32_t i = 0; i < N::line_count; ++i) lay_out(group, i, {0, 1}, false);
        f.instance = mips::addr(instance);
        f.display_time = display_time;
        f.amplitude = 1.0f;
    }
    bool frame(float dt) {
        // The screen's clock is a global that the fixture moves on before each frame, as the
        // swing's angle comes from it.
        write_float(FrontendScene::screen_time, read_float(FrontendScene::screen_time) + dt);
        // Cleared before each frame, so that model_drawn answers for this frame alone and not for
        // a model linked earlier.
        write_u32(view + view_record::root, 0);
        return translated::frontend::notice_frame(rdram, &ctx, f, dt);
    }
    bool model_drawn() const { return read_u32(view + view_record::root) == instance + ModelInstance::parts; }
    // The length of the model matrix's first row: its scale.
    float drawn_scale() const {
        // Turning a matrix leaves the length of its rows alone, so this length gives the scale
        // whatever way the model faces.
        const std::uint32_t m = instance + ModelInstance::matrix;
        const float x = read_float(m), y = read_float(m + 4), z = read_float(m + 8);
        return std::sqrt(x * x + y * y + z * z);
    }
    NoticeFrame f;
};

struct DurationCase {
    const char* name;
    bool expanded;
    std::vector<bool> drawn;  // the model, frame by frame
};
void PrintTo(const DurationCase& c, std::ostream* os) { *os << c.name; }

class NoticeDuration : public NoticeFrames, public ::testing::WithParamInterface<DurationCase> {};

// At 0.25 a frame: two frames of fade-in, five of hold (the fifth exceeds
// D), two of fade-out; the model from the frame the hold begins, while its
// scale, 2 x the level in the fade-out, is above 1.
TEST_P(NoticeDuration, FadeInHoldAndFadeOutWhateverThePads) {
    const DurationCase& c = GetParam();
    write_u8(expanded_memory_flag, c.expanded ? 1 : 0);
    std::vector<bool> drawn;
    std::vector<std::uint32_t> alphas;
    for (int k = 0; k < 20; ++k) {
        const bool leave = frame(0.25f);
        drawn.push_back(model_drawn());
        alphas.push_back(element_alpha(5));
        // The frame that reports the end is recorded too. If none did, the loop would stop at 20
        // and the longer lists would fail the comparison.
        if (leave) break;
    }
    EXPECT_EQ(drawn, c.drawn);
    // A level of 0.5 gives 127 on the way in, through the factor 255, and 100 on the way out,
    // through 200. In that same fade-out frame the model's scale is 2 x 0.5 = 1, which is not
    // above the threshold, so it disappears while the text can still be seen.
    EXPECT_EQ(alphas, (std::vector<std::uint32_t>{127, 255, 255, 255, 255, 255, 255, 100, 0}));
    // Five steps of 0.25 come to 1.25, past the display time, yet the value left behind is the
    // display time itself.
    EXPECT_EQ(f.hold, display_time);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoticeDuration,
    ::testing::Values(DurationCase{"WithoutTheModel", false, {false, false, false, false, false, false, false, false, false}},
                      DurationCase{"WithTheModel", true, {false, true, true, true, true, true, true, false, false}}),
    [](const ::testing::TestParamInfo<DurationCase>& i) { return std::string(i.param.name); });

TEST_F(NoticeFrames, TheModelSwingsByTheSineOfTheAngleAndTheSwingDiesAwayPastItsBase) {
    write_u8(expanded_memory_flag, 1);
    write_float(N::swing_scale, 0.5f);
    // Starts in the hold, with its timer so far below the display time that the six frames cannot
    // end it. The fade-in and fade-out therefore have no part in the scale.
    f.sub_state = 1;
    f.hold = -100.0f;
    for (int k = 1; k <= 6; ++k) {
        SCOPED_TRACE(k);
        // Taken before the frame, because the frame draws with the old amplitude and lowers it
        // afterwards.
        const float amplitude = f.amplitude;
        frame(0.25f);
        const float angle = 0.25f * static_cast<float>(k);
        EXPECT_TRUE(model_drawn());
        // The tolerance allows for the game's own sine and for a scale worked back from the
        // matrix. At the fourth frame the angle is 1 and the scale about 2.84.
        EXPECT_NEAR(drawn_scale(), model_scale * (0.5f * amplitude * std::sin(angle) + 1.0f), 1e-3f);
        // The angles run from 0.25 to 1.5. The first four leave the amplitude at 1, since an angle
        // of exactly 1 is not past the limit; the fifth lowers it to 0.5 and the sixth to 0, where
        // it is held.
        EXPECT_EQ(f.amplitude, angle > 1.0f ? std::max(0.0f, amplitude - 0.5f) : amplitude);
    }
}

}  // namespace
