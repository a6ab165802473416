// The frame's sounds on started audio: the step, confirm and refusal
// sounds as the voices they start, and the scene's listener at the head of
// the listener list with the camera's axes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/sound_fixture.h"
#include "aesk_testing/translated/heap_probe.h"
#include "common/game_hooks.h"
#include "heap/heap.h"
#include "records/speech_queue.h"
#include "pictures/pictures.h"
#include "records/pictures.h"
#include "carousel/carousel_support.h"
#include "carousel/tests/carousel_frame_fixture.h"
#include "records/game_progress.h"
#include "sound/sound_api.h"
#include "records/sound.h"

namespace {

using namespace carousel_test;

class CarouselAudio : public CarouselFrameTestOn<sound_test::SoundTest> {
protected:
    // The step, confirm and refusal sounds, each its own program, set up on
    // the game thread before `body`.
    void with_sounds(const std::function<void()>& body) {
        run([&] {
            reset_voices();
            for (std::uint32_t k = 0; k < 3; ++k)
                programs[k] = program(90 + k, {sound_test::wait_ms(SoundMacros::wait_forever), sound_test::end_macro()});
            effects(1, {{R::step_sound, 90, 8, 50, 1, 64, 60},
                        {R::confirm_sound, 91, 8, 50, 1, 64, 60},
                        {R::refused_sound, 92, 8, 50, 1, 64, 60}});
            body();
        });
    }
    // The start volumes of the voices playing each sound, in slot order.
    std::vector<std::uint32_t> playing(std::uint32_t k) {
        std::vector<std::uint32_t> out;
        for (std::uint32_t i = 0; i < SoundVoiceRecord::slots; ++i)
            if (read_u32(SoundVoiceRecord::at(i) + SoundVoiceRecord::macro) == programs[k])
                out.push_back(read_u8(SoundVoiceRecord::at(i) + SoundVoiceRecord::start_volume));
        return out;
    }
    std::uint32_t programs[3] = {};
};

TEST_F(CarouselAudio, AStepPlaysTheStepSoundAtItsVolume) {
    with_sounds([&] {
        at_rest(1);
        frame(R::next_buttons);
    });
    EXPECT_EQ(playing(0), (std::vector<std::uint32_t>{R::step_volume}));
    EXPECT_TRUE(playing(1).empty());
    EXPECT_TRUE(playing(2).empty());
}

TEST_F(CarouselAudio, AConfirmPlaysTheConfirmSoundOrTheRefusal) {
    with_sounds([&] {
        at_rest(1);
        write_u32(S::available, 0);
        frame(R::confirm_buttons);
    });
    EXPECT_EQ(playing(2), (std::vector<std::uint32_t>{R::confirm_volume}));
    EXPECT_TRUE(playing(1).empty());
}

TEST_F(CarouselAudio, AnAvailableConfirmPlaysTheConfirmSoundOnce) {
    with_sounds([&] {
        at_rest(1);
        frame(R::confirm_buttons);
    });
    EXPECT_EQ(playing(1), (std::vector<std::uint32_t>{R::confirm_volume}));
    EXPECT_TRUE(playing(2).empty());
}

TEST_F(CarouselAudio, TheListenerHeadsTheListWithTheCamerasAxes) {
    with_sounds([&] {
        write_u8(S::state, 9);
        put_vec(S::eye, {1.0f, 2.0f, 3.0f});
        put_vec(S::target, {4.0f, 0.5f, -2.0f});
        frame();
    });
    EXPECT_EQ(read_u32(PositionalSound::listeners), S::listener);
    EXPECT_EQ(read_u32(S::listener + SoundListener::previous), 0u);
    EXPECT_EQ(vec(S::listener + SoundListener::position), (Vec{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(vec(S::listener + SoundListener::forward), vec(S::listener_axis_ahead));
    // Its down axis is minus the up vector it is given: the matrix's second
    // column.
    const Vec up = vec(S::listener_axis_up), down = vec(S::listener + SoundListener::down);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(down[i], -up[i]) << i;
    EXPECT_EQ(read_float(S::listener + SoundListener::front_distance), 100.0f);
    EXPECT_EQ(read_float(S::listener + SoundListener::speed_of_sound), 1000.0f);
}

// The set-up's sounds on started audio: its ambient voice, sound 20 at 80
// in the middle, and each code's positional sound by its kind, registered
// with the kind's sound at 10.0, the image's roll-off and level 90; kind 7
// has none. (The fixture has no sound set to load: its loader says so and
// goes on.)
TEST_F(CarouselAudio, TheSetUpsSoundsStartTheAmbientVoiceAndEachKindsPositionalSound) {
    // Codes 1..8 of kinds 0..7.
    const std::uint32_t sounds[8] = {13, 16, 14, 17, 18, 45, 6, 0};
    std::uint32_t ambient = 0, handle = 0;
    run([&] {
        reset_voices();
        ambient = program(95, {sound_test::wait_ms(SoundMacros::wait_forever), sound_test::end_macro()});
        effects(1, {{6, 95, 8, 50, 1, 64, 60},  {13, 95, 8, 50, 1, 64, 60}, {14, 95, 8, 50, 1, 64, 60},
                    {16, 95, 8, 50, 1, 64, 60}, {17, 95, 8, 50, 1, 64, 60}, {18, 95, 8, 50, 1, 64, 60},
                    {20, 95, 8, 50, 1, 64, 60}, {45, 95, 8, 50, 1, 64, 60}});
        for (std::uint32_t code = 1; code <= 8; ++code) {
            write_u8(T::kind(code), code - 1);
            write_u32(element(code) + CarouselElement::sound_live, 0xA5A5A5A5u);
        }
        write_float(K::sound_roll_off, 0.25f);
        write_u16(S::element_count, element_count);
        translated::carousel::start_sounds(rdram, &ctx);
        handle = read_u32(S::ambient_voice);
    });
    std::vector<std::uint32_t> ambient_volumes;
    for (std::uint32_t i = 0; i < SoundVoiceRecord::slots; ++i)
        if (read_u32(SoundVoiceRecord::at(i) + SoundVoiceRecord::macro) == ambient)
            ambient_volumes.push_back(read_u8(SoundVoiceRecord::at(i) + SoundVoiceRecord::start_volume));
    EXPECT_EQ(ambient_volumes, (std::vector<std::uint32_t>{80})) << "the ambient voice alone plays";
    EXPECT_NE(handle, 0xFFFFFFFFu) << "a voice handle";
    for (std::uint32_t code = 1; code <= 8; ++code) {
        SCOPED_TRACE(code);
        const std::uint32_t e = element(code), emitter = e + CarouselElement::sound;
        EXPECT_EQ(read_u16(e + CarouselElement::sound_parameter), 256u);
        if (sounds[code - 1] == 0) {
            EXPECT_EQ(read_u32(e + CarouselElement::sound_live), 0u);
            continue;
        }
        EXPECT_NE(read_u32(emitter + SoundEmitter::flags) & SoundEmitter::flag_registered, 0u);
        EXPECT_EQ(read_u32(emitter + SoundEmitter::flags) & SoundEmitter::options, 15u);
        EXPECT_EQ(read_u16(emitter + SoundEmitter::effect_id), sounds[code - 1]);
        EXPECT_EQ(read_float(emitter + SoundEmitter::max_distance), 10.0f);
        EXPECT_EQ(read_float(emitter + SoundEmitter::roll_off), 0.25f);
        EXPECT_EQ(read_u8(e + CarouselElement::sound_byte), 90u);
    }
}

class AmbientVoice : public CarouselAudio, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(AmbientVoice, TheConfirmReleasesItFromTheVolumeUp) {
    const std::uint32_t volume = GetParam();
    with_sounds([&] {
        // The set-up's ambient voice, a sound of its own.
        write_u32(S::ambient_voice, v0_of(func_8008DB88, {R::refused_sound, 50, 64}));
        write_u8(GameProgress::address + GameProgress::volumes, static_cast<std::uint8_t>(volume));
        at_rest(1);
        frame(R::confirm_buttons);
    });
    std::uint32_t flags = 0;
    for (std::uint32_t i = 0; i < SoundVoiceRecord::slots; ++i)
        if (read_u32(SoundVoiceRecord::at(i) + SoundVoiceRecord::macro) == programs[2])
            flags = read_u32(SoundVoiceRecord::at(i) + SoundVoiceRecord::flags);
    EXPECT_EQ((flags & SoundVoiceRecord::flag_release) != 0, volume >= R::ambient_stop_volume);
    // The confirm sound plays either way.
    EXPECT_EQ(playing(1), (std::vector<std::uint32_t>{R::confirm_volume}));
}

INSTANTIATE_TEST_SUITE_P(Carousel, AmbientVoice, ::testing::Values(110u, 111u));

TEST_F(CarouselAudio, TheConfirmStopsEveryOtherCodesPositionalSound) {
    const auto emitter = [&](std::uint32_t c) { return element(c) + CarouselElement::sound; };
    with_sounds([&] {
        // Each code's emitter registered, linked in code order; the
        // element's live word is the emitter's flag word.
        for (std::uint32_t c = 1; c <= 8; ++c) {
            write_u32(emitter(c) + SoundEmitter::next, c < 8 ? emitter(c + 1) : 0);
            write_u32(emitter(c) + SoundEmitter::previous, c > 1 ? emitter(c - 1) : 0);
            write_u32(emitter(c) + SoundEmitter::flags, SoundEmitter::flag_registered | 0x5);
            write_u32(emitter(c) + SoundEmitter::handle, 0xFFFFFFFFu);
        }
        write_u32(PositionalSound::emitters, emitter(1));
        at_rest(1);  // code 2
        frame(R::confirm_buttons);
    });
    std::vector<std::uint32_t> left;
    for (std::uint32_t e = read_u32(PositionalSound::emitters); e != 0 && left.size() < 9; e = read_u32(e + SoundEmitter::next))
        left.push_back(e);
    EXPECT_EQ(left, (std::vector<std::uint32_t>{emitter(2)}));
    for (std::uint32_t c = 1; c <= 8; ++c)
        EXPECT_EQ(read_u32(emitter(c) + SoundEmitter::flags), c == 2 ? SoundEmitter::flag_registered | 0x5 : 0x5u) << c;
}

// The tear-down on started audio: the scene's sounds stopped, then the
// idle test polled until the audio frame has run the voices down (here the
// third poll finds them silent), and only then the frame handed over, the
// fade ended and the speech player released.
class TearDownOnAudio : public CarouselAudio {
protected:
    static inline TearDownOnAudio* active = nullptr;
    static inline int polls = 0;
    static void on_call(const char* name) {
        if (active != nullptr) active->traced.emplace_back(name);
    }
    static void poll(std::uint8_t* r, RegisterContext* c) {
        if (++polls == 3)
            for (std::uint32_t i = 0; i < 32; ++i) active->sounding(i, false);
        translated::support::yield_in_poll(r, c);
    }
    void TearDown() override {
        translated::support::game_hooks().poll_pass = translated::support::yield_in_poll;
        vantor::function_trace_mode = 0;
        vantor::install_function_trace_hook(nullptr);
        active = nullptr;
        CarouselAudio::TearDown();
    }
};

TEST_F(TearDownOnAudio, StopsEverySoundAndWaitsForIdleBeforeTheHandOver) {
    with_sounds([&] {
        at_rest(1);
        frame(R::next_buttons);
        ASSERT_EQ(playing(0).size(), 1u);
        for (std::uint32_t i : {0u, 5u}) sounding(i, true);
        // A fade running, and the frame cycle's ring with nothing queued
        // and a retrace owed.
        plant_fade();
        set_args({read_u32(S::draw_list), S::view, R::fade_speed_bits});
        call(ovl1_func_800A519C);
        ASSERT_NE(read_u32(FadeOverlay::active), 0u);
        write_words(ring_lock_queue, {0, 0, 1, 0, 1, ring_lock_buffer});
        write_words(retrace_notify_queue, {0, 0, 1, 0, 1, retrace_notify_buffer});
        // The speech player holds its bank whole: releasing it frees the block.
        const auto before = translated::testing::heap_use(rdram);
        set_args({0x400, 0});
        call(func_800020C0);
        write_u32(SpeechState::field(SpeechState::bank), v0());
        active = this;
        polls = 0;
        traced.clear();
        translated::support::game_hooks().poll_pass = poll;
        vantor::install_function_trace_hook(on_call);
        vantor::function_trace_mode = 1;
        call_at(0x8009F7D4);
        vantor::function_trace_mode = 0;
        vantor::install_function_trace_hook(nullptr);
        EXPECT_EQ(translated::testing::heap_use(rdram), before) << "the speech bank freed";
    });
    EXPECT_TRUE(playing(0).empty()) << "the step sound stopped";
    EXPECT_EQ(read_u32(FadeOverlay::active), 0u) << "the fade ended";
    std::vector<std::string> order;
    for (const std::string& name : traced)
        if (name == "func_8008DA98" || name == "func_8008DAE0" || name == "func_8000A2A4" || name == "ovl1_func_800A53C8" ||
            name == "func_8005C334" || name == "func_8008FC94")
            order.push_back(name);
    EXPECT_EQ(order, (std::vector<std::string>{"func_8008DA98", "func_8008DAE0", "func_8008DAE0", "func_8008DAE0",
                                               "func_8000A2A4", "ovl1_func_800A53C8", "func_8005C334", "func_8008FC94"}));
}

}  // namespace
