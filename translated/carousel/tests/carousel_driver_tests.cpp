// The scene's frame as the front end's loop runs it, on a game thread over
// the real frame cycle, controllers and fade: the result on the frame of
// the fade's seventh full step, the cancel and when it is ignored or wins,
// the two drawing passes' chains as the view is drawn, and the caption
// levels.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "aesk_testing/translated/display_thread.h"
#include "carousel/tests/carousel_draw_fixture.h"
#include "display_list/tests/display_list_support.h"
#include "heap/heap.h"
#include "records/frontend.h"
#include "records/frontend_shared.h"
#include "records/pictures.h"
#include "aesk_testing/vantor/rdram_fixture.h"

namespace {

using namespace carousel_test;
using E = CarouselElement;
using DriverBase = translated::testing::DisplayThreadOn<display_list_test::DisplayListTest>;

constexpr std::uint32_t code = 2, slot = code - 1;
constexpr std::uint32_t button_b = 0x4000, confirm = 0x8000;
// The fade rises by 100 a frame from the frame it begins: full (255) on
// its third frame, held a seventh time six frames later.
constexpr std::uint32_t fade_frames = 3 + 6;
constexpr std::uint32_t levels_at = 0x80360000u;  // the fonts of pages 0 and 2: one element each

class Driver : public CarouselDrawTestOn<DriverBase> {
protected:
    void SetUp() override {
        CarouselDrawTestOn::SetUp();
        plant_frame_cycle();
        // Every frame a step of 1.
        write_float(FrameStepLimits::rounding_fraction, 0.25f);
        write_float(FrameStepLimits::lower, 1.0f);
        write_float(FrameStepLimits::upper, 1.0f);
        frame_cap = 40;
        plant_quads();
        plant_fade();
        plant_close_up(code);
        at_rest(slot);
        write_float(PictureImageData::fade_rate, 100.0f / 24.0f);
        write_float(PictureImageData::fade_full, 255.0f);
        // The fixed elements apart: one element entered twice would loop the chain.
        write_u16(S::scrolling_a, 7);
        write_u16(S::scrolling_b, 8);
        write_u16(S::fixed_third, 9);
        write_u16(S::shown_with_side, 40);
        write_u16(S::shown_with_id8, 41);
        for (std::uint32_t i = 0; i < 10; ++i) write_u32(element(i) + E::flags, E::always_visible);
        write_u32(S::status_fade, caption_fader_at);
        write_u8(S::status_entry, slot);
        for (std::uint32_t page : {R::caption_page, R::status_page}) {
            const std::uint32_t record = levels_at + 0x200 * page, e = record + 0x180;
            write_u32(MenuElementTable::at(page), record);
            write_u32(record + MenuFontRecord::in_use, 1);
            write_u32(record + MenuFontRecord::elements, e);
            write_u8(record + MenuFontRecord::has_s, 1);
        }
    }

    // Frames of the scene as the front end's loop runs them, until the
    // result differs from "running" or `most` frames have run; the results.
    std::vector<std::uint32_t> run_frames(std::vector<std::uint32_t> pads, std::uint32_t most = 40, std::uint32_t variant = 0) {
        script_pads(std::move(pads));
        std::vector<std::uint32_t> results;
        on_thread([&] {
            do {
                results.push_back(call_at(0x8009BDF0, {0x100u | variant}));
            } while (results.back() == widget_running && results.size() < most);
        });
        return results;
    }
    // Runs body on a game thread over the display; once a test.
    void on_thread(const std::function<void()>& body) {
        start(make(1, 10, [&] {
            start_display();
            body();
            finish();
        }));
        EXPECT_TRUE(wait_finished());
    }

    // The chain as each view was drawn: the element indices in it from the
    // head (the quads' nodes left out).
    std::vector<std::vector<std::uint32_t>> drawn;
    void watch_draws() {
        active = this;
        vantor::install_function_trace_hook(on_call);
        vantor::function_trace_mode = 1;
    }
    void TearDown() override {
        vantor::function_trace_mode = 0;
        vantor::install_function_trace_hook(nullptr);
        active = nullptr;
        CarouselDrawTestOn::TearDown();
    }
    std::uint32_t level(std::uint32_t page) const { return read_u8(levels_at + 0x200 * page + 0x180 + MenuTextElement::alpha); }

private:
    std::vector<std::uint32_t> elements_in_chain() const {
        std::vector<std::uint32_t> out;
        for (std::uint32_t n = read_u32(S::view + view_record::root), k = 0; n != 0 && k < 64; n = read_u32(n + ModelNode::next), ++k)
            for (std::uint32_t i = 0; i < 10; ++i)
                if (n == read_u32(element(i) + E::model) + ModelInstance::part(0)) out.push_back(i);
        return out;
    }
    static inline Driver* active = nullptr;
    static void on_call(const char* name) {
        if (active != nullptr && std::string(name) == "func_80011394") active->drawn.push_back(active->elements_in_chain());
    }
};

TEST_F(Driver, ACancelEndsTheSceneCancelledOnTheFadesSeventhFullStep) {
    const auto results = run_frames({button_b, 0});
    ASSERT_EQ(results.size(), fade_frames);
    EXPECT_EQ(results.back(), widget_cancelled);
    EXPECT_EQ(read_u32(S::result), widget_cancelled);
}

TEST_F(Driver, AConfirmedEntryEndsWithItsKindAndACancelDuringItsFadeIsIgnored) {
    // The confirm at rest opens the close-up; the next confirm leaves with
    // the kind and begins the fade; B while it runs changes nothing.
    const auto results = run_frames({confirm, 0, confirm, button_b, 0});
    ASSERT_EQ(results.size(), 2 + fade_frames);
    EXPECT_EQ(results.back(), read_u8(T::kind(code)));
}

TEST_F(Driver, ACancelAfterAConfirmBeforeItsFadeWins) {
    const auto results = run_frames({confirm, button_b, 0});
    ASSERT_EQ(results.size(), 1 + fade_frames);
    EXPECT_EQ(results.back(), widget_cancelled);
}

TEST_F(Driver, TheFirstPassDrawsTheFixedAndFirstPassElementsTheSecondTheMovingAndSecondPassOnes) {
    const std::uint32_t v = E::always_visible;
    write_u32(element(3) + E::flags, v | E::first_pass | E::second_pass);
    write_u32(element(4) + E::flags, v | E::first_pass | E::never_drawn);
    write_u32(element(5) + E::flags, v | E::second_pass);
    for (std::uint32_t i : {6u, 7u, 8u}) write_u32(element(i) + E::flags, v | E::never_drawn);
    watch_draws();
    run_frames({0}, 1);
    ASSERT_EQ(drawn.size(), 2u);
    // Ten in use: the third fixed element waits for all 48.
    EXPECT_EQ(drawn[0], (std::vector<std::uint32_t>{3, 8, 7}));
    EXPECT_EQ(drawn[1], (std::vector<std::uint32_t>{5, 9, 2, 1, 0}));
}

TEST_F(Driver, WithAllFortyEightInUseTheThirdFixedElementIsDrawnFirst) {
    write_u16(S::element_count, S::all_elements);
    for (std::uint32_t i = 10; i < S::all_elements; ++i) {
        write_u32(element(i) + E::flags, E::never_drawn | E::second_pass);
        write_u32(element(i) + E::model, read_u32(element(0) + E::model));
    }
    watch_draws();
    run_frames({0}, 1);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0], (std::vector<std::uint32_t>{9, 8, 7}));
}

TEST_F(Driver, TheStepTheClockAndTheCaptionLevelsInTheirLowByte) {
    write_float(K::caption_level, 2.0f);
    write_float(K::status_level, 0.5f);
    write_float(S::fade_value, 100.7f);
    write_float(S::hold_timer, 7.0f);
    write_float(K::clock_rate, 0.75f);
    write_float(S::clock, 3.0f);
    write_float(S::frame_step, 0.0f);
    run_frames({0}, 1);
    EXPECT_EQ(read_float(S::frame_step), 1.0f) << "the front end's step";
    EXPECT_EQ(read_float(S::clock), 3.0f + 0.75f * 1.0f);
    EXPECT_EQ(level(R::caption_page), 201u);
    EXPECT_EQ(level(R::status_page), static_cast<std::uint32_t>(0.5f * 100.7f * 7.0f) & 0xFF);
}

// A sequence that ends this frame (asked to stop, no clip playing): the
// pause before the next entry's speech, longer after a key cut it short,
// only when the selection has moved to another entry. The scene's own
// speech step then adds the frame's step to the timer.
TEST_F(Driver, ASequenceThatEndsSetsThePauseOnlyWhenTheSelectionMoved) {
    write_float(K::speech_pause, 100.0f);
    write_float(K::speech_pause_after_cut, 200.0f);
    struct Case {
        const char* what;
        std::uint32_t speaking_code, cut;
        bool running;
        float timer;
        std::uint32_t cut_after;
    };
    const Case cases[] = {
        {"the selected entry's own sequence", code, 1, false, 7.0f + 1.0f, 1},
        {"another entry's, ended by itself", code + 1, 0, false, 100.0f + 1.0f, 0},
        {"another entry's, cut by a key", code + 1, 1, false, 200.0f + 1.0f, 0},
        {"another entry's, still running", code + 1, 1, true, 7.0f + 1.0f, 1},
    };
    struct Seen {
        std::uint32_t sequence, speech, cut;
        float timer;
    };
    std::vector<Seen> seen;
    on_thread([&] {
        for (const Case& c : cases) {
            set_args({SpeechSequence::size, 0});
            call(func_800020C0);
            const std::uint32_t sequence = v0();
            for (std::uint32_t b = 0; b < SpeechSequence::size; ++b) write_u8(sequence + b, 0);
            write_u8(sequence + SpeechSequence::stop_asked, c.running ? 0 : 1);
            write_u8(sequence + SpeechSequence::busy, c.running ? 1 : 0);
            write_float(sequence + SpeechSequence::pause, 1e6f);
            write_u32(S::speech, sequence);
            write_u8(S::speech_code, c.speaking_code);
            write_u8(S::speech_cut, c.cut);
            write_float(S::speech_timer, 7.0f);
            call_at(0x8009BDF0, {0x100u});
            seen.push_back({sequence, read_u32(S::speech), read_u8(S::speech_cut), read_float(S::speech_timer)});
        }
    });
    ASSERT_EQ(seen.size(), std::size(cases));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        EXPECT_EQ(seen[i].speech, c.running ? seen[i].sequence : 0u);
        EXPECT_EQ(seen[i].timer, c.timer);
        EXPECT_EQ(seen[i].cut, c.cut_after);
    }
}

using DriverDeath = Driver;

// The selected slot indexes the slots' entry ids: a slot of bad scene data
// stops, naming the driver, before anything is read past the table.
TEST_F(DriverDeath, ASelectedSlotOutsideTheTableStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            write_u8(S::selected_slot, 9);
            run_frames({0}, 1);
        },
        ::testing::ExitedWithCode(1), "ovl1_func_8009BDF0: carousel slot outside 0..7 0x00000009");
}

}  // namespace
