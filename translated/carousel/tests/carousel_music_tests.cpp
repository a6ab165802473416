// The close-up's music on started audio: the confirm asks the music for the
// overlay's transition with the set-up's song and the sequence kept under
// key 4, and the leave ramps the music that started to silence over 350
// ticks on a confirm.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>

#include "carousel/tests/carousel_frame_fixture.h"
#include "music/tests/music_fixture.h"
#include "records/music.h"
#include "records/speech_queue.h"

namespace {

using namespace carousel_test;
using music_test::Fade;

constexpr std::uint32_t sound = 60, bank = 3;

class CarouselMusic : public CarouselFrameTestOn<music_test::MusicTest> {
protected:
    // A long note on track 0.
    std::uint32_t song() {
        music_test::Sequence s;
        s.track(0, {music_test::play(0, s.pattern({{music_test::note(0, 60, 100, 30000), music_test::end_of_stream()}})),
                    music_test::end_at(384 * 64)});
        return place(s);
    }
    // The overlay's request record as its data holds it, less the two
    // words the confirm writes, and the close-up's sequence kept under
    // key 4.
    void plant_request(std::uint32_t sequence) {
        using Q = TransitionRequest;
        for (std::uint32_t k = 0; k < Q::size; k += 4) write_u32(S::music_request + k, 0);
        write_u16(S::music_request + Q::fade_out_ms, 500);
        write_u16(S::music_request + Q::fade_in_ms, 250);
        write_u16(S::music_request + Q::bank, bank);
        write_u8(S::music_request + Q::level, 100);
        write_u32(S::music_request + Q::sequence, 0xDEADBEEFu);
        for (std::uint32_t i = 0; i < DataSlot::count; ++i) write_u32(DataSlot::at(i) + DataSlot::key, 0xFFFFFFFFu);
        write_u32(DataSlot::at(3) + DataSlot::key, R::music_sound_key);
        write_u32(DataSlot::at(3) + DataSlot::block, sequence);
    }
};

TEST_F(CarouselMusic, TheConfirmStartsTheMusicAndTheLeaveRampsItOverThreeHundredFiftyTicks) {
    std::uint32_t handle = 0xFFFFFFFFu, sequence = 0;
    bool playing = false;
    std::map<std::uint32_t, Fade> faded;
    run([&] {
        engine({sound});
        install_music_bank(bank, {{sound, 50, 8, 0, 0}});
        sequence = song();
        plant_request(sequence);
        // The set-up's song, which the transition fades out.
        write_u32(S::music_word, start(instruments({{sound, 50, 8, 0, 0}}), instruments({}), 0, song()));
        plant_fade();
        at_rest(1);
        frame(R::confirm_buttons);
        for (int k = 0; k < 200; ++k) update();
        handle = read_u32(S::music_handle);
        for (std::uint32_t n = 0; n < MusicPlayer::count; ++n)
            playing = playing || (allocated(n) && player_u32(n, MusicPlayer::handle) == handle);
        const std::vector<std::uint8_t> before = buses();
        frame(R::confirm_buttons);
        faded = fades_since(before);
    });
    EXPECT_EQ(read_u32(S::music_request + TransitionRequest::sequence), sequence);
    EXPECT_TRUE(playing) << "the handle of the player that started: " << handle;
    EXPECT_EQ(state(), carousel_state::leaving);
    ASSERT_FALSE(faded.empty());
    for (const auto& [bus, fade] : faded) {
        EXPECT_EQ(fade.level, 0u) << bus;
        EXPECT_EQ(fade.ms, R::confirm_ramp) << bus;
    }
}

TEST_F(CarouselMusic, TheFinalApproachsLeaveRampsOverFourHundredTicks) {
    std::map<std::uint32_t, Fade> faded;
    run([&] {
        engine({sound});
        install_music_bank(bank, {{sound, 50, 8, 0, 0}});
        const std::uint32_t sequence = song();
        plant_request(sequence);
        write_u32(S::music_word, start(instruments({{sound, 50, 8, 0, 0}}), instruments({}), 0, song()));
        plant_fade();
        at_rest(1);
        frame(R::confirm_buttons);
        // On to the final approach, just short of its leave.
        write_u8(S::state, carousel_state::final_approach);
        write_float(K::approach_length, 4.0f);
        write_float(K::approach_end, 1.0f);
        write_float(K::approach_leave, 0.5f);
        write_float(S::close_up_progress, 0.375f);
        const std::vector<std::uint8_t> before = buses();
        frame();
        faded = fades_since(before);
    });
    EXPECT_EQ(state(), carousel_state::leaving);
    EXPECT_EQ(read_u32(S::result), read_u8(T::kind(2)));
    ASSERT_FALSE(faded.empty());
    for (const auto& [bus, fade] : faded) {
        EXPECT_EQ(fade.level, 0u) << bus;
        EXPECT_EQ(fade.ms, R::approach_ramp) << bus;
    }
}

}  // namespace
