// The extras screen run whole on a game thread over a fixture cartridge
// and the real frame cycle with a display thread: its set-up loads the
// panel's font, the backdrop and the curtain, page 11, the gallery's models
// and the effect scene, and starts the loader job; its loop draws frame
// after frame on a scripted pad; its tear-down ends the loader job.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/heap_probe.h"
#include "frontend/frontend_extras.h"
#include "frontend/tests/extras_whole_data.h"
#include "frontend/tests/whole_screen_fixture.h"
#include "records/addresses.h"
#include "records/extras.h"
#include "records/game_progress.h"
#include "records/main_menu.h"
#include "records/pictures.h"

namespace {

using namespace translated::records;
using translated::testing::RecordedCall;
using X = ExtrasScreen;
using D = MenuPageData;
using frontend_test::ScreenCalls;

constexpr std::uint32_t controller = 0;

class ExtrasWhole : public frontend_test::WholeScreenTest {
protected:
    std::vector<system_test::FixtureFile> pictures() override {
        std::vector<system_test::FixtureFile> files = frontend_test::screen_files({MenuPanel::group});
        for (auto& f : frontend_test::extras_files()) files.push_back(std::move(f));
        return files;
    }

    void plant_screen_data() {
        plant_common_data(X::view_values);
        frontend_test::plant_extras_screen_data(rdram, {music_entries_, unlocked_, no_pairs_, auto_time_, grown_, show_time_, visible_});
    }

    // The screen from its set-up to its return, and what it leaves.
    void run_screen() {
        run_whole([&] { plant_screen_data(); }, [&] { call_v0(ovl1_func_800B9EA0, {controller}); },
                  [&] {
                      result_flags_ = read_u32(GameProgress::address + GameProgress::flags);
                      loader_after_ = read_u32(X::loader_job);
                      back_list_ = read_u32(FrontendScene::second_list);
                      front_list_ = read_u32(FrontendScene::list);
                      backdrop_ = read_u32(X::backdrop);
                      curtain_ = read_u32(X::curtain);
                      backdrop_sprite_ = read_u32(backdrop_ + PictureDescriptor::sprite);
                      music_ = read_u32(X::music);
                      picture_job_ = read_u32(PictureGlobals::job_id);
                      in_use_ = translated::testing::heap_blocks_in_use(rdram);
                  },
                  "func_80003B90", "func_8008DA98");
    }

    std::uint32_t music_entries_ = 5, unlocked_ = 0;
    bool no_pairs_ = false;
    float auto_time_ = 0.05f;
    float grown_ = 0.5f, show_time_ = 0.75f, visible_ = 0.25f;
    std::uint32_t result_flags_ = 0, loader_after_ = 0, back_list_ = 0, front_list_ = 0, backdrop_ = 0;
    std::uint32_t backdrop_sprite_ = 0, curtain_ = 0, music_ = 0, picture_job_ = 0;
    std::vector<translated::testing::HeapBlockInUse> in_use_;

    // The first piece the frames started (after the loader's reply) and
    // its frame, checking the fade-in that follows it; null when none.
    const RecordedCall* piece_started(int* frame = nullptr) const {
        for (std::size_t f = 0; f < screen_.frames.size(); ++f) {
            const RecordedCall* start = ScreenCalls::find(screen_.frames[f], "func_800847E8");
            if (start == nullptr) continue;
            const RecordedCall* in = ScreenCalls::find(screen_.frames[f], "func_8007DF44");
            EXPECT_NE(in, nullptr);
            if (in != nullptr) {
                EXPECT_EQ((std::vector<std::uint32_t>{in->a[0], in->a[1], in->a[3]}),
                          (std::vector<std::uint32_t>{X::fade_level, X::fade_in, 0}));
            }
            if (frame != nullptr) *frame = static_cast<int>(f);
            return start;
        }
        return nullptr;
    }
    // The file of the automatic piece, its bank the pair table's, or -1.
    int automatic_piece() const {
        const RecordedCall* start = piece_started();
        if (start == nullptr) return -1;
        EXPECT_EQ(start->a[0], 7 + start->a[1] - 40) << "the file's bank";
        return static_cast<int>(start->a[1]);
    }
};

// The sounds the screen's frames play: id by frame.
std::vector<std::pair<int, std::uint32_t>> sounds(const ScreenCalls& s) {
    return s.per_frame("func_8008DB88", [](const RecordedCall& c) { return c.a[0]; });
}

// B on page 11 leaves: the take sound, the music faded out over 1000, the
// curtain closed, then the tear-down in its order ending the loader job.
TEST_F(ExtrasWhole, BOnTheExtrasPageLeavesThroughTheCurtainAndTearsDownInOrder) {
    script_pads(pads_with({{20, X::b_button}}));
    run_screen();
    ASSERT_GT(screen_.frames.size(), 20u);
    struct Want {
        const char* name;
        std::vector<std::uint32_t> a;
    };
    const std::vector<Want> set_up = {
        {"func_80003B90", {}},
        {"ovl1_func_800BAD64", {}},
        {"ovl1_func_800BB5FC", {}},
        {"ovl1_func_800A4C2C", {X::backdrop_name, 2, 64, 30}},
        {"func_80058CC0", {back_list_, backdrop_sprite_, X::backdrop_priority}},
        {"func_800590CC", {back_list_, backdrop_sprite_, 1}},
        {"ovl1_func_800A4E04", {backdrop_, static_cast<std::uint32_t>(X::backdrop_x), static_cast<std::uint32_t>(X::backdrop_y)}},
        {"ovl1_func_800A3E80", {X::curtain_name, 64, 64, 1}},
        {"func_80058CC0", {front_list_, curtain_, X::curtain_priority}},
        {"ovl1_func_800B0D04", {X::extras_page, controller, 0}},
        {"ovl1_func_800BC468", {}},
        {"func_8005B468", {X::music_file}},
        {"func_800847E8", {X::sound_bank, X::music_file}},
        {"ovl1_func_800BC550", {X::loader_priority}},
    };
    std::size_t at = 0;
    for (const Want& w : set_up) {
        while (at < screen_.set_up.size() && screen_.set_up[at].name != w.name) ++at;
        ASSERT_LT(at, screen_.set_up.size()) << w.name << " missing or out of order";
        for (std::size_t k = 0; k < w.a.size(); ++k) EXPECT_EQ(screen_.set_up[at].a[k], w.a[k]) << w.name << " a" << k;
        ++at;
    }
    EXPECT_EQ(sounds(screen_), (std::vector<std::pair<int, std::uint32_t>>{{20, X::take_sound}}));
    const RecordedCall* fade = ScreenCalls::find(screen_.frames[20], "func_8007DF44");
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ((std::vector<std::uint32_t>{fade->a[0], fade->a[1], fade->a[2], fade->a[3]}),
              (std::vector<std::uint32_t>{0, X::back_fade, music_, 1}));
    // The gallery turns every frame of the full mode.
    for (std::size_t f = 0; f < screen_.frames.size(); ++f) EXPECT_TRUE(ScreenCalls::has(screen_.frames[f], "ovl1_func_800BAF08")) << f;
    EXPECT_GT(screen_.frames.size(), 21u) << "the curtain takes its frames";
    const std::vector<std::string> down = ScreenCalls::names(screen_.tear_down);
    ASSERT_GE(down.size(), 6u);
    EXPECT_EQ(down.front(), "func_8008DA98");
    EXPECT_EQ(std::vector<std::string>(down.end() - 4, down.end()),
              (std::vector<std::string>{"func_8000A2A4", "ovl1_func_800A5030", "func_8005C334", "ovl1_func_800BC58C"}));
    for (std::size_t i = 1; i + 4 < down.size(); ++i) EXPECT_EQ(down[i], "func_8008DAE0");
    // The loader job the set-up made is the one ended.
    const RecordedCall* ended = nullptr;
    for (const RecordedCall& c : calls_)
        if (c.name == "func_800077EC") ended = &c;
    ASSERT_NE(ended, nullptr);
    EXPECT_EQ(ended->a[0], loader_after_);
    EXPECT_NE(loader_after_, 0xFFFFFFFFu);
    EXPECT_EQ(picture_job_, 0xFFFFFFFFu) << "the picture job stopped";
    EXPECT_EQ(result_flags_ & progress_leave_after_extras, 0u);
}

// Page 12 locked: A on its item plays the refusal and nothing else; the
// page stays until B leaves.
TEST_F(ExtrasWhole, ALockedMusicPageRefusesAndStays) {
    script_pads(pads_with({{20, X::choose_buttons & 0x8000}, {30, X::b_button}}));
    run_screen();
    ASSERT_GT(screen_.frames.size(), 30u);
    EXPECT_EQ(sounds(screen_), (std::vector<std::pair<int, std::uint32_t>>{{20, X::refuse_sound}, {30, X::take_sound}}));
    EXPECT_EQ(screen_.first_frame_with("ovl1_func_800B0D04"), -1) << "no page built";
    const RecordedCall* fade = ScreenCalls::find(screen_.frames[30], "func_8007DF44");
    ASSERT_NE(fade, nullptr) << "the music fades on leaving";
    EXPECT_EQ(fade->a[1], X::back_fade);
}

// The second extra unlocked: the cursor moved onto it and A taken, the
// screen asks the main loop to leave the front end and closes.
TEST_F(ExtrasWhole, TheSecondExtraLeavesTheFrontEnd) {
    unlocked_ = code_extras_second;
    script_pads(pads_with({{20, 0x100}, {30, 0x8000}}));
    run_screen();
    ASSERT_GT(screen_.frames.size(), 30u);
    EXPECT_EQ(sounds(screen_), (std::vector<std::pair<int, std::uint32_t>>{{20, X::move_sound}, {30, X::take_sound}}));
    EXPECT_NE(result_flags_ & progress_leave_after_extras, 0u);
    EXPECT_EQ(ScreenCalls::names(screen_.tear_down).back(), "ovl1_func_800BC58C");
}

// The reduced mode: the reduced backdrop, no gallery; once the opening
// piece has ended and the timer run out the automatic piece is entry 18,
// loaded through the loader job; A leaves with the take sound.
TEST_F(ExtrasWhole, TheReducedModePlaysEntryEighteenAndLeavesOnA) {
    unlocked_ = X::reduced_bit;
    music_entries_ = 20;
    script_pads(pads_with({{60, 0x8000}}));
    run_screen();
    ASSERT_GT(screen_.frames.size(), 60u);
    EXPECT_EQ(ScreenCalls::find(screen_.set_up, "ovl1_func_800A4C2C")->a[0], X::reduced_backdrop_name);
    EXPECT_EQ(screen_.first_frame_with("ovl1_func_800BAF08"), -1) << "no gallery";
    EXPECT_EQ(sounds(screen_), (std::vector<std::pair<int, std::uint32_t>>{{60, X::take_sound}}));
    const int started = automatic_piece();
    EXPECT_EQ(started, 40 + static_cast<int>(X::reduced_first_piece));
}

TEST_F(ExtrasWhole, TheFullModesAutomaticPieceIsEntryZero) {
    script_pads(pads_with({{60, X::b_button}}));
    run_screen();
    ASSERT_GT(screen_.frames.size(), 60u);
    EXPECT_EQ(automatic_piece(), 40);
}

// The pages each frame built: page number by frame.
std::vector<std::pair<int, std::uint32_t>> pages_built(const ScreenCalls& s) {
    return s.per_frame("ovl1_func_800B0D04", [](const RecordedCall& c) { return c.a[0]; });
}
// The entries each frame wrote into the value item: entry by frame.
std::vector<std::pair<int, std::uint32_t>> values_shown(const ScreenCalls& s) {
    return s.per_frame("func_80007D2C", [](const RecordedCall& c) { return (c.a[1] - frontend_test::extras_music_names) / 8; });
}

constexpr std::uint32_t a_button = 0x8000, forward = 0x100, back = 0x200;

// The music player: page 12 opened from page 11; "next" from entry 0, the
// cursor moved back onto the value, A plays the entry (fade out over 2000,
// the loader's load, the new piece at 120 over 10); A again while the
// change runs does nothing but click; B goes back to page 11, B again leaves.
class MusicPage : public ExtrasWhole {
protected:
    void play_entry_one() {
        unlocked_ = code_extras_music;
        auto_time_ = 100.0f;  // no automatic piece meanwhile
        script_pads(pads_with({{20, a_button}, {40, a_button}, {50, back}, {60, a_button}, {62, a_button}, {70, X::b_button},
                               {90, X::b_button}}));
        run_screen();
        ASSERT_GT(screen_.frames.size(), 90u);
        EXPECT_EQ(sounds(screen_), (std::vector<std::pair<int, std::uint32_t>>{{20, X::take_sound},
                                                                               {40, X::step_sound},
                                                                               {50, X::move_sound},
                                                                               {60, X::step_sound},
                                                                               {62, X::step_sound},
                                                                               {70, X::take_sound},
                                                                               {90, X::take_sound}}));
        const auto pages = pages_built(screen_);
        ASSERT_EQ(pages.size(), 2u);
        EXPECT_GT(pages[0].first, 20);
        EXPECT_LT(pages[0].first, 40);
        EXPECT_EQ(pages[0].second, X::music_page);
        EXPECT_GT(pages[1].first, 70);
        EXPECT_EQ(pages[1].second, X::extras_page) << "B goes back to the page's style";
        EXPECT_EQ(values_shown(screen_), (std::vector<std::pair<int, std::uint32_t>>{{40, 1}})) << "next from entry 0";
        // The playing entry pulses on page 12 while it is the one shown and
        // the cursor is off the value: from the page's first frame until
        // "next" shows another.
        std::vector<int> pulsing;
        for (std::size_t f = 0; f < screen_.frames.size(); ++f)
            for (const RecordedCall& c : screen_.frames[f])
                if (c.name == "func_80079BC8" && c.a[0] == MenuPanel::group && c.a[1] == X::value_item) pulsing.push_back(static_cast<int>(f));
        ASSERT_FALSE(pulsing.empty());
        EXPECT_GE(pulsing.front(), pages[0].first);
        EXPECT_EQ(pulsing.back(), 39);
        EXPECT_EQ(pulsing.size(), static_cast<std::size_t>(40 - pulsing.front())) << "every frame between";
        // One fade out, on the press; the piece started after the loader's reply.
        std::vector<int> fades;
        for (std::size_t f = 0; f < screen_.frames.size(); ++f)
            for (const RecordedCall& c : screen_.frames[f])
                if (c.name == "func_8007DF44" && c.a[1] == X::fade_out) {
                    EXPECT_EQ((std::vector<std::uint32_t>{c.a[0], c.a[3]}), (std::vector<std::uint32_t>{0, 1}));
                    fades.push_back(static_cast<int>(f));
                }
        EXPECT_EQ(fades, std::vector<int>{60});
        const RecordedCall* start = piece_started(&started_);
        ASSERT_NE(start, nullptr);
        start_ = *start;
        // The second press is taken before the frame's music step: the
        // load still ran.
        EXPECT_GE(started_, 62) << "the second press came while the change ran";
    }
    int started_ = -1;
    RecordedCall start_{};
};

TEST_F(MusicPage, PlaysTheChosenEntryThroughTheLoaderAndIgnoresAPressMeanwhile) {
    play_entry_one();
    EXPECT_EQ(start_.a[1], 41u) << "entry 1's file";
    EXPECT_EQ(start_.a[0], 8u) << "its bank";
    // The one request sent to the loader, with the bank, the file and the
    // reply's job; no longer in use once the screen has returned.
    std::vector<std::uint32_t> requests;
    for (const auto& frame : screen_.frames)
        for (const RecordedCall& c : frame)
            if (c.name == "func_800076A8") requests.push_back(c.a[2]);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(in_use_.empty()) << "the gallery's blocks at least";
    for (const auto& b : in_use_) EXPECT_NE(b.body, requests[0]) << "the request is left on the heap";
}

TEST_F(MusicPage, AFileWithoutAPairLoadsWithNoBank) {
    no_pairs_ = true;
    play_entry_one();
    EXPECT_EQ(start_.a[1], 41u);
    EXPECT_EQ(start_.a[0], X::no_bank);
}

// "previous" from entry 0 shows the last entry before the first empty
// name; "next" from there shows entry 0 again.
TEST_F(ExtrasWhole, ThePlayersStepsWrapAtTheListsEnds) {
    unlocked_ = code_extras_music;
    auto_time_ = 100.0f;
    script_pads(pads_with({{20, a_button}, {40, back}, {44, back}, {50, a_button}, {54, forward}, {58, forward}, {62, a_button},
                           {70, X::b_button}, {90, X::b_button}}));
    run_screen();
    ASSERT_GT(screen_.frames.size(), 90u);
    EXPECT_EQ(values_shown(screen_), (std::vector<std::pair<int, std::uint32_t>>{{50, music_entries_ - 1}, {62, 0}}));
}

// A page-11 frame's own calls: with the backdrop still brightening, or
// once it is done on the frame that leaves (the take sound, the music's
// fade).
std::vector<std::string> page_frame(bool leaving) {
    std::vector<std::string> calls = {"ovl1_func_800BD404", "func_80003724", "func_8006E830", "ovl1_func_800A4E38", "func_8006EAA0"};
    if (leaving) {
        calls.erase(calls.begin() + 3);
        calls.insert(calls.end(), {"func_8008DB88", "func_8007DF44"});
    }
    calls.insert(calls.end(), {"ovl1_func_800B2078", "func_800590CC", "func_8007DED4", "ovl1_func_800BAF08", "func_8001277C",
                               "func_800097C4", "func_80058EA8", "func_80011394", "func_800127AC", "func_80058EA8",
                               "func_80011394", "func_80009E3C", "func_8000A3A8"});
    return calls;
}

// One frame of page 11 while the backdrop still brightens and the
// automatic piece still waits, and the frame taking B: the screen's own
// calls in their order.
TEST_F(ExtrasWhole, AFramesCallsComeInTheirOrder) {
    auto_time_ = 100.0f;
    script_pads(pads_with({{20, X::b_button}}));
    run_screen();
    ASSERT_GT(screen_.frames.size(), 20u);
    EXPECT_EQ(ScreenCalls::names(screen_.frames[10]), page_frame(false));
    // By frame 20 the backdrop is done: no more colouring.
    EXPECT_EQ(ScreenCalls::names(screen_.frames[20]), page_frame(true));
    // The gallery at the level less the curtain, the back list drawn first.
    const RecordedCall* gallery = ScreenCalls::find(screen_.frames[10], "ovl1_func_800BAF08");
    EXPECT_EQ(gallery->a[0], FrontendScene::view);
    EXPECT_EQ(std::bit_cast<float>(gallery->a[2]), 1.0f) << "the curtain open";
    std::vector<std::uint32_t> lists;
    for (const RecordedCall& c : screen_.frames[10])
        if (c.name == "func_80058EA8") lists.push_back(c.a[0]);
    EXPECT_EQ(lists, (std::vector<std::uint32_t>{back_list_, front_list_}));
}

// The second extra still locked: A on it refuses and nothing else.
TEST_F(ExtrasWhole, ALockedSecondExtraRefuses) {
    unlocked_ = code_extras_music;
    script_pads(pads_with({{20, forward}, {30, a_button}, {40, X::b_button}}));
    run_screen();
    ASSERT_GT(screen_.frames.size(), 40u);
    EXPECT_EQ(sounds(screen_), (std::vector<std::pair<int, std::uint32_t>>{{20, X::move_sound}, {30, X::refuse_sound}, {40, X::take_sound}}));
    EXPECT_EQ(result_flags_ & progress_leave_after_extras, 0u);
    EXPECT_TRUE(pages_built(screen_).empty());
}

// The back item (reached by stepping back from the first item, round the
// page's end) taken with A leaves as B does: the take sound and the
// music's fade on that frame with nothing else, the curtain, the tear-down;
// no page built, no progress bit.
TEST_F(ExtrasWhole, AOnTheBackItemLeavesAsBDoes) {
    auto_time_ = 100.0f;
    script_pads(pads_with({{20, back}, {30, a_button}}));
    run_screen();
    ASSERT_GT(screen_.frames.size(), 31u) << "the curtain takes its frames";
    EXPECT_EQ(sounds(screen_), (std::vector<std::pair<int, std::uint32_t>>{{20, X::move_sound}, {30, X::take_sound}}));
    EXPECT_EQ(ScreenCalls::names(screen_.frames[30]), page_frame(true));
    const RecordedCall* fade = ScreenCalls::find(screen_.frames[30], "func_8007DF44");
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ((std::vector<std::uint32_t>{fade->a[0], fade->a[1], fade->a[2], fade->a[3]}),
              (std::vector<std::uint32_t>{0, X::back_fade, music_, 1}));
    EXPECT_TRUE(pages_built(screen_).empty());
    EXPECT_EQ(result_flags_ & progress_leave_after_extras, 0u);
    EXPECT_EQ(ScreenCalls::names(screen_.tear_down).back(), "ovl1_func_800BC58C");
}

// The gallery over many replacements, quick enough for dozens in a run:
// the first model comes without one given back; each later one gives the
// last back first; each index is one or two on from the last (both steps
// taken), within the table, never the same twice running. The set-up seeds
// the generator with the a0 it was entered with, the controller: 0 here,
// which the generator never leaves, every draw 0 and every step 1. The
// seed a game would have had is put in its place once the set-up's
// seeding is done.
TEST_F(ExtrasWhole, TheGalleryOverManyReplacementsStepsOneOrTwoAndNeverRepeatsAModel) {
    grown_ = 0.02f, show_time_ = 0.02f, visible_ = 0.01f;
    auto_time_ = 100.0f;
    std::uint32_t record = 0;
    std::vector<std::uint32_t> indices;
    std::string order;  // L a model asked for, R one given back
    meanwhile_ = [&, seeded = false](std::string_view name) mutable {
        if (name == "ovl1_func_800BAD64" && !seeded) write_u32(random_seed, 0x1234567u), seeded = true;
        if (name == "ovl1_func_800BAF08") record = mips::lo32(ctx.r[mips::a1]);
        if (record == 0) return;
        // The index is stored before the next model is asked for.
        if (name == "func_8004E714") indices.push_back(read_u8(record + GalleryRecord::index)), order += 'L';
        if (name == "func_8004F000") order += 'R';
    };
    script_pads(pads_with({{390, X::b_button}}));
    run_screen();
    ASSERT_GT(screen_.frames.size(), 390u);
    ASSERT_GE(indices.size(), 30u) << "many replacements";
    std::string expected = "L";
    for (std::size_t i = 1; i < indices.size(); ++i) expected += "RL";
    EXPECT_EQ(order, expected) << "the first model without one given back, each later one after the last is";
    std::size_t ones = 0, twos = 0;
    for (std::size_t i = 0; i < indices.size(); ++i) {
        EXPECT_LT(indices[i], GalleryModel::count) << i;
        if (i == 0) continue;
        EXPECT_NE(indices[i], indices[i - 1]) << i;
        const std::uint32_t step = (indices[i] + GalleryModel::count - indices[i - 1]) % GalleryModel::count;
        EXPECT_TRUE(step == 1 || step == 2) << i << ": " << step;
        ones += step == 1, twos += step == 2;
    }
    EXPECT_GT(ones, 0u);
    EXPECT_GT(twos, 0u);
}

// Z while a model is shown ends its showing: the shrink starts on the next
// frame; Z while it grows or shrinks changes nothing. A model left alone is
// shown for good here, so every shrink after the first follows a Z.
TEST_F(ExtrasWhole, ZEndsAShownModelAndIsIgnoredWhileItGrowsOrShrinks) {
    grown_ = 0.1f, show_time_ = 1000.0f;
    auto_time_ = 100.0f;
    std::uint32_t record = 0;
    std::vector<std::uint32_t> states;  // as each frame's gallery call begins
    meanwhile_ = [&](std::string_view name) {
        if (name != "ovl1_func_800BAF08") return;
        record = mips::lo32(ctx.r[mips::a1]);
        states.push_back(read_u8(record + GalleryRecord::state));
    };
    constexpr std::uint32_t z = GalleryData::skip_button;
    std::vector<std::uint32_t> pads = pads_with({{390, X::b_button}});
    for (std::size_t f = 40; f < 380; f += 3) pads[f] = z;
    script_pads(pads);
    run_screen();
    ASSERT_GT(states.size(), 380u);
    std::size_t ended = 0, ignored_growing = 0, ignored_shrinking = 0;
    for (std::size_t f = 1; f + 1 < states.size(); ++f) {
        const bool pressed = pads[f] == z;
        if (states[f] == GalleryRecord::shown) {
            EXPECT_EQ(states[f + 1], pressed ? GalleryRecord::shrinking : GalleryRecord::shown) << f;
            ended += pressed;
        } else if (pressed) {
            EXPECT_NE(states[f + 1], states[f] == GalleryRecord::growing ? GalleryRecord::shrinking : GalleryRecord::shown) << f;
            (states[f] == GalleryRecord::growing ? ignored_growing : ignored_shrinking) += 1;
        }
    }
    EXPECT_GE(ended, 3u);
    EXPECT_GT(ignored_growing, 0u);
    EXPECT_GT(ignored_shrinking, 0u);
}

}  // namespace
