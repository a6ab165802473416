// The extras screen's frames over the menu text's planted fonts, with a
// backdrop and a curtain picture: the opening and closing curtain, the
// backdrop's colour rising to its level, the automatic first piece by
// mode once the opening piece has ended and the timer has run out, the
// pulse of the entry playing, and the calls of one frame in their order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/math_game_data.h"
#include "frontend/frontend_extras.h"
#include "frontend/tests/extras_fixture.h"
#include "records/audio.h"
#include "records/collision.h"
#include "records/game_progress.h"
#include "records/extras.h"
#include "records/main_menu.h"
#include "records/math_constants.h"
#include "records/math_records.h"
#include "records/menu_text.h"
#include "records/pictures.h"

namespace {

using namespace translated::records;
using translated::frontend::MusicSwitch;
using translated::testing::RecordedCall;
using P = MenuPanel;
using S = PictureSprite;
using X = ExtrasScreen;

constexpr std::uint32_t backdrop = 0x80672000u, backdrop_sprite = 0x80672100u, curtain = 0x80672200u;
constexpr std::uint32_t gallery = 0x80672300u, scratch = 0x80672400u, texts_at = 0x80673000u;
constexpr std::uint32_t view = FrontendScene::view;
constexpr float open_rate = 0.5f, close_rate = 2.0f, close_end = 1.5f, backdrop_rate = 4.0f, backdrop_top = 1.0f;

class ExtrasFrames : public extras_test::ExtrasTest {
protected:
    void SetUp() override {
        ExtrasTest::SetUp();
        translated::testing::plant_trig_game_data(rdram);
        write_float(translation43_one, 1.0f);
        using translated::testing::float_datum;
        translated::testing::plant(
            rdram, {float_datum(X::open_rate, open_rate, "distinct"), float_datum(X::close_rate, close_rate, "distinct"),
                    float_datum(X::close_end, close_end, "distinct"), float_datum(X::backdrop_rate, backdrop_rate, "distinct"),
                    float_datum(X::backdrop_top, backdrop_top, "full"), float_datum(X::backdrop_done, backdrop_top, "full"),
                    float_datum(X::backdrop_red, 200.0f, "distinct"), float_datum(X::backdrop_green, 100.0f, "distinct"),
                    float_datum(X::backdrop_blue, 50.0f, "distinct"), float_datum(X::panel_top, 1.0f, "full"),
                    float_datum(X::curtain_still, 0.25f, "distinct"), float_datum(X::curtain_scale, 2.0f, "distinct"),
                    float_datum(X::curtain_offset, -0.5f, "distinct"), float_datum(X::gallery_level, 1.0f, "full"),
                    float_datum(X::pulse_rate, 0.0f, "a steady sine: sin(0)"), float_datum(X::pulse_swing, 10.0f, "distinct"),
                    float_datum(X::pulse_blue_swing, 4.0f, "distinct"),
                    float_datum(PathData::ease_clamp, 1.0f, "the ease runs over 0..1"),
                    float_datum(PathData::ease_knee, 0.5f, "the ease turns at its middle"),
                    float_datum(PathData::ease_end, 1.0f, "the ease ends at 1"),
                    float_datum(GalleryData::grown, 1.0f, "full")});
        for (std::uint32_t b = 0; b < S::size; b += 4) {
            write_u32(backdrop_sprite + b, 0);
            write_u32(curtain + b, 0);
        }
        write_u32(backdrop + PictureDescriptor::sprite, backdrop_sprite);
        write_u32(X::backdrop, backdrop);
        write_u32(X::curtain, curtain);
        run(func_80058CC0, {list_at, curtain, X::curtain_priority});
        for (std::uint32_t b = 0; b < GalleryRecord::size; b += 4) write_u32(gallery + b, 0);
        write_u8(gallery + GalleryRecord::state, GalleryRecord::growing);
        write_u8(gallery + GalleryRecord::lights, GalleryRecord::no_lights);
        // Page 12 with the cursor on the play item, the value item between.
        for (std::uint32_t i = 0; i < 4; ++i) {
            write_cstring(texts_at + 0x40 * i, "ITEM");
            write_u32(P::address + P::text(i), texts_at + 0x40 * i);
            write_u8(P::address + P::kind(i), i == 1 ? 0 : 28 + (i == 0 ? 0 : i - 1));
        }
        write_u8(P::address + P::page, X::music_page);
        write_u8(P::address + P::count, 4);
        write_u8(P::address + P::cursor, 3);
        write_u16(P::address + P::mask, 0xF);
        for (std::uint32_t c = 0; c < 3; ++c) write_u8(X::pulse_rgb + c, static_cast<std::uint8_t>(100 + 50 * c));
        write_u8(X::selection, 0);
        write_u8(X::chosen, 0);
        write_u32(X::music, 0x1234);
        for (std::uint32_t b = 0; b < view_record::matrix; b += 4) write_u32(view + b, 0);
        f.gallery = mips::addr(gallery);
        f.scratch = mips::addr(scratch);
        f.curtain = 1.0f;
        f.auto_timer = 1.0f;
        f.auto_done = true;  // no piece asked for, unless a test wants one
    }
    bool frame(float dt) {
        bool leave = false;
        recorded([&] { leave = translated::frontend::extras_frame(rdram, &ctx, f, dt); });
        return leave;
    }
    // The colourings of the value item from the scratch colour: the pulse's.
    std::vector<RecordedCall> pulses() const {
        std::vector<RecordedCall> out;
        for (const RecordedCall& c : named("func_80079BC8"))
            if (c.a[2] == scratch) out.push_back(c);
        return out;
    }
    bool curtain_on() const {
        const std::uint32_t entries = read_u32(list_at + SortedElementList::entries);
        for (std::uint32_t k = 0; k < read_u16(list_at + SortedElementList::count); ++k)
            if (read_u32(entries + SortedElementEntry::size * k + SortedElementEntry::value) == curtain)
                return read_u8(entries + SortedElementEntry::size * k + SortedElementEntry::on) != 0;
        return false;
    }
};

TEST_F(ExtrasFrames, TheCurtainOpensThenTheInputRunsAndTheClosingEndsTheScreen) {
    f.reduced = true;
    EXPECT_FALSE(frame(0.5f));
    EXPECT_EQ(f.curtain, 0.75f);
    EXPECT_EQ(f.sub_state, 0u);
    EXPECT_TRUE(curtain_on());
    EXPECT_EQ(read_float(curtain + S::x_scale), 2.0f * 1.0f - 2.0f * 2.0f * 0.25f * 0.25f) << "2 ease(0.75)";
    frame(1.0f);
    EXPECT_EQ(f.curtain, 0.25f);
    EXPECT_FALSE(curtain_on()) << "at its still level: hidden";
    frame(1.0f);
    EXPECT_EQ(f.curtain, 0.0f);
    EXPECT_EQ(f.sub_state, 1u);
    f.sub_state = 3;
    EXPECT_FALSE(frame(0.5f));
    EXPECT_EQ(f.curtain, 1.0f);
    EXPECT_TRUE(frame(0.5f));
    EXPECT_EQ(f.curtain, close_end);
}

TEST_F(ExtrasFrames, TheBackdropColourRisesToItsLevelAndStops) {
    f.reduced = true;
    frame(0.125f);
    EXPECT_EQ(read_u8(backdrop_sprite + S::red), 100u);
    EXPECT_EQ(read_u8(backdrop_sprite + S::green), 50u);
    EXPECT_EQ(read_u8(backdrop_sprite + S::blue), 25u);
    EXPECT_EQ(read_u8(backdrop_sprite + S::alpha), 255u);
    EXPECT_EQ(read_u32(backdrop_sprite + S::draw_flags) & 2, 2u);
    frame(0.5f);
    EXPECT_TRUE(f.backdrop_done);
    EXPECT_EQ(read_u8(backdrop_sprite + S::red), 200u);
    write_u8(backdrop_sprite + S::red, 7);
    frame(0.5f);
    EXPECT_EQ(read_u8(backdrop_sprite + S::red), 7u) << "left alone once done";
    EXPECT_TRUE(named("ovl1_func_800A4E38").empty());
}

struct AutoCase {
    const char* name;
    bool reduced;
    std::uint32_t piece;
};
void PrintTo(const AutoCase& c, std::ostream* os) { *os << c.name; }

class ExtrasAutoPlay : public ExtrasFrames, public ::testing::WithParamInterface<AutoCase> {};

// Without audio the opening piece reads as ended at once: the timer runs
// from the first frame and the piece is asked for once it is below 0.
TEST_P(ExtrasAutoPlay, TheFirstPieceByModeOnceTheTimerRanOut) {
    const AutoCase& c = GetParam();
    f.reduced = c.reduced;
    f.auto_done = false;
    frame(0.5f);
    EXPECT_EQ(f.music.request, X::no_request);
    frame(0.5f);
    EXPECT_EQ(f.music.request, X::no_request) << "at 0 the timer has not run out";
    frame(0.25f);
    EXPECT_EQ(f.music.request, c.piece);
    EXPECT_TRUE(f.auto_done);
    frame(0.25f);
    EXPECT_EQ(f.music.state, MusicSwitch::fading) << "the switch takes the request";
    EXPECT_EQ(f.auto_timer, -0.25f) << "the timer stops once done";
}

INSTANTIATE_TEST_SUITE_P(Cases, ExtrasAutoPlay,
                         ::testing::Values(AutoCase{"Reduced", true, X::reduced_first_piece}, AutoCase{"Full", false, 0}),
                         [](const ::testing::TestParamInfo<AutoCase>& i) { return std::string(i.param.name); });

TEST_F(ExtrasFrames, TheEntryPlayingPulsesOffTheValueItem) {
    f.reduced = true;
    frame(0.125f);
    auto pulse = pulses();
    ASSERT_EQ(pulse.size(), 1u);
    EXPECT_EQ(pulse[0].a[0], P::group);
    EXPECT_EQ(pulse[0].a[1], X::value_item);
    // sin(0) = 0: c - 2w, c - 2w, c - w - b.
    EXPECT_EQ(read_u8(scratch), 80u);
    EXPECT_EQ(read_u8(scratch + 1), 130u);
    EXPECT_EQ(read_u8(scratch + 2), 186u);
    write_u8(P::address + P::cursor, X::value_item);
    frame(0.125f);
    EXPECT_TRUE(pulses().empty()) << "on the value item";
    write_u8(P::address + P::cursor, 3);
    write_u8(X::selection, 2);
    frame(0.125f);
    EXPECT_TRUE(pulses().empty()) << "another entry selected";
}

TEST_F(ExtrasFrames, APulseBelowZeroGivesZero) {
    f.reduced = true;
    write_float(X::pulse_swing, 200.0f);
    frame(0.125f);
    EXPECT_EQ(read_u8(scratch), 0u);
    EXPECT_EQ(read_u8(scratch + 2), 0u);
}

// One frame's calls in their order: the backdrop, the switch, the panel,
// the pulse, the curtain, the auto-play's check and the gallery, whose
// effect part then heads the view's chain.
TEST_F(ExtrasFrames, OneFramesCallsComeInTheirOrder) {
    f.music.request = 2;
    f.auto_done = false;
    frame(0.125f);
    const std::set<std::string> top = {"ovl1_func_800A4E38", "func_8007DF44", "ovl1_func_800B2078", "func_80079BC8",
                                       "func_800590CC", "func_8007DED4", "ovl1_func_800BAF08"};
    std::vector<std::string> order;
    for (const RecordedCall& c : calls)
        if (top.count(c.name) != 0 && (order.empty() || order.back() != c.name)) order.push_back(c.name);
    EXPECT_EQ(order, (std::vector<std::string>{"ovl1_func_800A4E38", "func_8007DF44", "ovl1_func_800B2078", "func_80079BC8",
                                               "func_800590CC", "func_8007DED4", "ovl1_func_800BAF08"}));
    const auto panel = named("ovl1_func_800B2078");
    ASSERT_EQ(panel.size(), 1u);
    EXPECT_EQ(panel[0].a[0], P::address);
    EXPECT_EQ(panel[0].stack[0], 1u);
    const auto gallery_call = named("ovl1_func_800BAF08");
    ASSERT_EQ(gallery_call.size(), 1u);
    EXPECT_EQ(gallery_call[0].a[0], view);
    EXPECT_EQ(gallery_call[0].a[1], gallery);
    EXPECT_EQ(read_u32(view + view_record::root), GalleryDraw::part) << "the effect part heads the chain";
}

// The sound set-up: the bank and music file, the two bus levels, then the
// settings record with the screen's own values handed over.
TEST_F(ExtrasFrames, TheSoundSetUpFillsItsRecordAndHandsItOver) {
    using E = AudioEffectParams;
    write_u32(main_job_id, 0x55);
    recorded([&] { run(ovl1_func_800BB5FC, {}); });
    std::vector<RecordedCall> got;
    for (const RecordedCall& c : calls)
        if (c.name == "func_8005B368" || c.name == "func_8005AFCC" || c.name == "func_8008D91C" || c.name == "func_8008DF84")
            got.push_back(c);
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0].name, "func_8005B368");
    EXPECT_EQ(got[0].a[0], X::sound_bank);
    EXPECT_EQ(got[1].name, "func_8005AFCC");
    EXPECT_EQ(got[1].a[0], 0x55u);
    EXPECT_EQ(got[1].a[1], X::music_file);
    EXPECT_EQ((std::vector<std::uint32_t>{got[2].a[0], got[2].a[1], got[2].a[2]}), (std::vector<std::uint32_t>{127, 50, 254}));
    EXPECT_EQ((std::vector<std::uint32_t>{got[3].a[0], got[3].a[1], got[3].a[2]}), (std::vector<std::uint32_t>{120, 50, 253}));
    EXPECT_EQ(got[4].name, "func_8008DF84");
    EXPECT_EQ(got[4].a[0], X::sound);
    const std::uint32_t e = X::sound;
    EXPECT_EQ(read_u16(e + E::delay_ms), 160u);
    EXPECT_EQ(read_u16(e + E::tap_ms), 155u);
    EXPECT_EQ(read_u8(e + E::tap_gains), 120u);
    EXPECT_EQ(read_u8(e + E::tap_count), 1u);
    EXPECT_EQ(read_u8(e + E::level), 65u);
    EXPECT_EQ(read_u8(e + E::filter_on), 1u);
    const std::uint16_t filter[4] = {1310, 3932, 6553, 2048};
    for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(read_u16(e + E::filter + 2 * i), filter[i]) << i;
}

}  // namespace
