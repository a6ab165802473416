// A thousand clips of random bytes under random headers: the player keeps to
// its ring and its record whatever a clip holds (the sanitizer builds watch
// the host side). A program of its own: its cartridge is not the others'.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "aesk_testing/translated/speech_player_fixture.h"

namespace {

using namespace speech_test;

// At random rates, consumed at random paces and stopped at random times.
class RandomClips : public SpeechPlayerTest {
protected:
    static constexpr std::uint32_t count = 1000;

    std::vector<Clip> clips() override {
        std::mt19937 random(1234);
        std::vector<Clip> out;
        for (std::uint32_t i = 0; i < count; ++i) {
            std::vector<std::uint8_t> bytes(12 + random() % 700);
            for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
            // Mostly short clips, some whose headers claim anything at all.
            if (random() % 4 != 0) {
                bytes[4] = 0, bytes[5] = static_cast<std::uint8_t>(random() % 64);
                bytes[9] = 0, bytes[10] = static_cast<std::uint8_t>(random() % 2);
            }
            out.push_back({bytes, random() % 2 == 0});
        }
        return out;
    }
    void build(romfixture::ImageBuilder& image) override {
        set_ = clip_set(clips());
        image.place(rdram_set_rom, set_);
    }
};

TEST_F(RandomClips, PlayAndStopCleanly) {
    int unfreed = 0;
    std::uint32_t started = 0;
    run([&] {
        start_player();
        ASSERT_EQ(load_rdram_directory(), 1u);
        std::mt19937 random(99);
        const std::uint32_t rates[] = {0, 0, 8000, 11025, 16000, 16203};
        for (std::uint32_t clip = 0; clip < count; ++clip) {
            const std::uint32_t id = start_clip(clip, rates[random() % std::size(rates)]);
            if (id == 0xFFFFFFFFu) continue;
            ++started;
            const std::uint32_t pace = random() % 400;
            serve_until([] { return false; }, static_cast<int>(random() % 40), pace);
            call_v0(func_8008F30C, {id});
            if (serve_until([&] { return byte(SpeechStream::slot_state) == SpeechStream::slot_free; }, 6, pace) < 0) ++unfreed;
        }
    });
    EXPECT_EQ(started, count);
    EXPECT_EQ(unfreed, 0);
}

}  // namespace
