// The frame's sounds on started audio: the step, confirm and refusal
// sounds as the voices they start, and the scene's listener at the head of
// the listener list with the camera's axes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "aesk_testing/translated/sound_fixture.h"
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

}  // namespace
