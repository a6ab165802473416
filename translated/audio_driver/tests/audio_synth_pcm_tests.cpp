// A sampled sine played by one voice, set up, keyed on and given its gains
// through the controls, through the whole frame cycle and the translated
// microcode; sox makes the sample and measures the PCM.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "aesk_testing/shell_output.h"
#include "aesk_testing/temp_folder.h"
#include "audio_driver/tests/audio_pcm_harness.h"
#include "aesk_testing/translated/system_cart_support.h"

using namespace translated::records;

namespace {

constexpr std::uint32_t rdram_sample = 0x80600000u, descriptor = 0x805F0000u, params = 0x805F0100u;
constexpr std::uint32_t rom_offset = 0x110000u, cart_sample = 0xB0000000u + rom_offset;
constexpr std::uint32_t sine_samples = 32000;

// What sox says of a raw stereo file's left channel.
struct Stat {
    double frequency = 0, rms = 0;
};
// `trim` limits it to sample frames [from, from + count) of the file.
Stat measure(const std::filesystem::path& raw, std::size_t from = 0, std::size_t count = 0) {
    const std::string trim =
        count == 0 ? "" : " trim " + std::to_string(from) + "s " + std::to_string(count) + "s";
    const std::string text = aesk_testing::checked_shell_output(
        "sox -t raw -r 32000 -e signed -b 16 -c 2 '" + raw.string() + "' -n remix 1" + trim + " stat 2>&1");
    Stat s;
    const auto value = [&](const char* label) {
        const std::size_t at = text.find(label);
        EXPECT_NE(at, std::string::npos) << text;
        return at == std::string::npos ? 0.0 : std::strtod(text.c_str() + text.find(':', at) + 1, nullptr);
    };
    s.frequency = value("Rough   frequency");
    s.rms = value("RMS     amplitude");
    return s;
}

class SynthPcm : public system_test::CartTest {
protected:
    void build(romfixture::ImageBuilder& image) override {
        const std::filesystem::path raw = folder_ / "sine.raw";
        aesk_testing::checked_shell_output("sox -n -r 32000 -b 16 -e signed -c 1 -t raw '" + raw.string() +
                                           "' synth 1 sine 1000");
        const std::vector<std::uint8_t> little = [&] {
            const std::string bytes = aesk_testing::checked_shell_output("cat '" + raw.string() + "'", 2 * sine_samples);
            return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
        }();
        sine_.clear();
        std::vector<std::uint8_t> big;
        for (std::size_t k = 0; k + 1 < little.size(); k += 2) {
            sine_.push_back(static_cast<std::int16_t>(little[k] | little[k + 1] << 8));
            big.push_back(little[k + 1]);
            big.push_back(little[k]);
        }
        image.place(rom_offset, big);
    }

public:
    struct Voice {
        std::uint32_t base = rdram_sample, length = sine_samples, loop_start = 0, loop_length = 0;
        std::uint32_t pitch = 0x1000;
        std::uint32_t x = 0x7F0000, y = 0x400000, z = 0, w = 0;
        std::uint16_t sustain = 0;  // 0: the reset envelope's
        std::uint16_t attack_ms = 0;
        std::uint32_t start = 0;
        std::uint8_t format = 0;
        // What a bank or mod may leave in the voice after its set-up.
        std::function<void(std::uint32_t voice)> after_set_up;
    };

protected:

    // Runs body on one game thread, with the DMA service up and the sine in
    // RDRAM; play() and pitch_for() are called inside it.
    void session(const std::function<void()>& body) {
        run([&] {
            set_up_slots();
            call_v0(func_80005F80, {});
            for (std::uint32_t k = 0; k < sine_samples; ++k)
                write_u16(rdram_sample + 2 * k, static_cast<std::uint16_t>(sine_[k]));
            body();
        });
    }

    // The PCM of `blocks` blocks of one voice, and its measurement from the
    // third block on.
    std::vector<std::int16_t> play(const Voice& v, std::uint32_t blocks, Stat* stat = nullptr) {
        audio_pcm_test::PcmHarness harness(rdram, &ctx, 1);
        write_u32(descriptor + SampleDescriptor::base, v.base);
        write_u32(descriptor + SampleDescriptor::start, v.start);
        write_u32(descriptor + SampleDescriptor::length, v.length);
        write_u32(descriptor + SampleDescriptor::loop_start, v.loop_start);
        write_u32(descriptor + SampleDescriptor::loop_length, v.loop_length);
        write_u8(descriptor + SampleDescriptor::format, v.format);
        call_v0(func_800811F4, {0, descriptor, 1});
        if (v.sustain != 0) {
            write_u16(params + EnvelopeParams::attack_ms, v.attack_ms);
            write_u16(params + EnvelopeParams::sustain, v.sustain);
            write_u16(params + EnvelopeParams::release_ms, 20);
            call_v0(func_800815E0, {0, params});
        }
        call_v0(func_800816C4, {0, v.pitch});
        set_stack_arg(0, v.w);
        call_v0(func_80081724, {0, v.x, v.y, v.z});
        call_v0(func_80081640, {0});
        if (v.after_set_up) v.after_set_up(read_u32(AudioDriver::voices));
        harness.render(blocks);
        if (stat != nullptr) {
            harness.write(folder_ / "out.raw", 2 * audio_pcm_test::buffer_frames);
            *stat = measure(folder_ / "out.raw");
        }
        harness.write(folder_ / "all.raw");
        return harness.pcm();
    }

    std::uint32_t pitch_for(std::uint32_t note, std::uint32_t root) {
        audio_synth_test::plant(rdram);
        write_u32(AudioDriver::voice_output_rate, 32000);
        return call_v0(func_80081DA4, {note, root});
    }

    std::vector<std::int16_t> sine_;
    aesk_testing::TempFolder folder_{"synth_pcm"};
};

double input_rms(const std::vector<std::int16_t>& sine) {
    double sum = 0;
    for (const std::int16_t s : sine) sum += static_cast<double>(s) * s;
    return std::sqrt(sum / sine.size()) / 32768.0;
}

TEST_F(SynthPcm, PitchAndLevelFollowTheControls) {
    session([&] {
    const std::uint32_t note_pitch = pitch_for(72, 60u << 24 | 32000);
    EXPECT_EQ(note_pitch, 0x2000u);
    struct Run {
        std::uint32_t pitch;
        double frequency;
    };
    Stat full{};
    for (const Run r : {Run{0x1000, 1000}, Run{0x2000, 2000}, Run{note_pitch, 2000}}) {
        Voice v;
        v.pitch = r.pitch;
        Stat s;
        play(v, 60, &s);
        EXPECT_NEAR(s.frequency, r.frequency, r.frequency * 0.01) << std::hex << r.pitch;
        if (r.pitch == 0x1000) full = s;
    }
    // The left gain at full level, centred: the sine's RMS times it.
    const float centre = audio_synth_test::pan_points[1];
    const float t = static_cast<float>(0x3F0000) * audio_synth_test::pan_step;
    const float front = audio_synth_test::pan_points[1] * (1.0f - t) + t * audio_synth_test::pan_points[2];
    const double left = static_cast<std::int32_t>(centre * front * 32767.0f) / 32768.0;
    EXPECT_NEAR(full.rms, input_rms(sine_) * left, input_rms(sine_) * left * 0.02);

    // Half the level on the curve; the sustain at a half.
    Voice quieter;
    quieter.x = 0x5A0000;  // 90/127 squared
    Stat q;
    play(quieter, 60, &q);
    const double level = (90.0 / 127.0) * (90.0 / 127.0);
    EXPECT_NEAR(q.rms / full.rms, level, level * 0.02);
    Voice sustained;
    sustained.sustain = 16384;
    Stat h;
    play(sustained, 60, &h);
    EXPECT_NEAR(h.rms / full.rms, 16384.0 / 32767.0, 0.5 * 0.02);

    // A 200 ms attack: 6 ms a block, each block's gain ramped from the level
    // after the block before to its own. Blocks 5 to 25 against full level.
    Voice rising;
    rising.sustain = 32767;
    rising.attack_ms = 200;
    play(rising, 40);
    const Stat ramp = measure(folder_ / "all.raw", 5 * 192, 20 * 192);
    double sum = 0;
    for (std::uint32_t b = 5; b < 25; ++b) {
        const double before = 6.0 * (b - 1) / 200, after = 6.0 * b / 200;
        for (std::uint32_t i = 0; i < 192; ++i) {
            const double level = before + (after - before) * (i + 1) / 192;
            sum += level * level;
        }
    }
    const double expected = std::sqrt(sum / (20 * 192));
    EXPECT_NEAR(ramp.rms / full.rms, expected, expected * 0.02);
    });
}

TEST_F(SynthPcm, TheCachedRunGivesTheSamePcmAsTheRdramRun) {
    Voice in_rdram;
    in_rdram.pitch = 0x1800;
    Voice cached = in_rdram;
    cached.base = cart_sample;
    std::vector<std::int16_t> a, b;
    session([&] {
        a = play(in_rdram, 40);
        EXPECT_EQ(read_u32(AudioDriver::block_newest), 0u);
        b = play(cached, 40);
        EXPECT_NE(read_u32(AudioDriver::block_newest), 0u) << "the data came through the block cache";
    });
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(a, b);
    std::size_t sounding = 0;
    for (const std::int16_t s : a) sounding += s != 0;
    EXPECT_GT(sounding, a.size() / 2);
}

TEST_F(SynthPcm, AShortLoopStaysOneSineForTwoSeconds) {
    // Ten periods of 32 samples, after the sample's first ten.
    Voice v;
    v.length = 640;
    v.loop_start = 320;
    v.loop_length = 320;
    Stat s;
    std::vector<std::int16_t> pcm;
    session([&] { pcm = play(v, 334, &s); });
    ASSERT_GE(pcm.size(), 2u * 64000);
    EXPECT_NEAR(s.frequency, 1000.0, 10.0);
    // Once in the loop, every pass is the first one again, through each wrap.
    std::size_t off = 0;
    for (std::size_t k = 2 * 320; k + 2 * 320 < pcm.size(); ++k) off += std::abs(pcm[k] - pcm[k + 2 * 320]) > 1;
    EXPECT_EQ(off, 0u);
    // And the level stays: the last quarter second as loud as the first.
    const auto rms = [&](std::size_t from, std::size_t frames) {
        double sum = 0;
        for (std::size_t k = from; k < from + frames; ++k) sum += static_cast<double>(pcm[2 * k]) * pcm[2 * k];
        return std::sqrt(sum / frames);
    };
    EXPECT_NEAR(rms(pcm.size() / 2 - 8000, 8000), rms(320, 8000), rms(320, 8000) * 0.02);
}

TEST_F(SynthPcm, AOneShotFallsSilentInTheBlockAfterItsEnd) {
    Voice v;
    v.length = 1000;  // the end falls in block 5
    std::vector<std::int16_t> pcm;
    session([&] { pcm = play(v, 12); });
    const auto block_sounds = [&](std::size_t b) {
        for (std::size_t k = 2 * 192 * b; k < 2 * 192 * (b + 1); ++k)
            if (pcm[k] != 0) return true;
        return false;
    };
    for (std::size_t b = 0; b < 5; ++b) EXPECT_TRUE(block_sounds(b)) << b;
    for (std::size_t b = 6; b < 12; ++b) EXPECT_FALSE(block_sounds(b)) << b;
}

// The audio thread fell 15 buffers behind: more blocks are due than one
// task carries at the device rates above the console's, and each one of
// them is still rendered, over as many frames as it takes.
TEST_F(SynthPcm, AFrameFarBehindRendersEveryDueBlockAtEachDeviceRate) {
    struct Rate {
        std::uint32_t rate, records_per_frame;
    };
    constexpr std::uint32_t mark = 0x7FFF8001u, due = 15;
    session([&] {
        for (const Rate r : {Rate{32000, 7}, Rate{44100, 10}, Rate{48000, 11}}) {
            SCOPED_TRACE(r.rate);
            write_u8(AudioDriver::large_ring, 1);  // the larger records-per-frame sizing
            audio_pcm_test::PcmHarness harness(rdram, &ctx, 1, r.rate);
            EXPECT_EQ(read_u16(AudioDriver::records_per_frame), r.records_per_frame);
            write_u32(descriptor + SampleDescriptor::base, rdram_sample);
            write_u32(descriptor + SampleDescriptor::start, 0);
            write_u32(descriptor + SampleDescriptor::length, sine_samples);
            write_u32(descriptor + SampleDescriptor::loop_start, 0);
            write_u32(descriptor + SampleDescriptor::loop_length, 0);
            write_u8(descriptor + SampleDescriptor::format, 0);
            call_v0(func_800811F4, {0, descriptor, 1});
            call_v0(func_800816C4, {0, 0x1000});
            set_stack_arg(0, 0);
            call_v0(func_80081724, {0, 0x7F0000, 0x400000, 0});
            call_v0(func_80081640, {0});
            // A mark that no rendered block holds throughout, in every buffer.
            for (std::uint32_t b = 0; b < audio_pcm_test::ring_buffers; ++b)
                for (std::uint32_t k = 0; k < 768; k += 4) write_u32(read_u32(AudioDriver::ring + 4 * b) + k, mark);
            const std::size_t from = harness.pcm().size();
            // From the ring's start, so that the range does not wrap (a
            // wrapped range that meets the limit skips its rest by design).
            ASSERT_EQ(read_u16(AudioDriver::next_buffer), 0u);
            const std::uint32_t c = due;
            write_u8(AudioDriver::queued_index, c + 1);
            for (int frame = 0; frame < 8 && read_u16(AudioDriver::next_buffer) != c; ++frame) call_v0(func_80080604, {});
            EXPECT_EQ(read_u16(AudioDriver::next_buffer), c) << "the due blocks were never all rendered";
            call_v0(func_80080604, {});  // hands on the last frame's records
            EXPECT_LE(harness.largest_task(), AudioVoiceRecord::max_records);
            const std::vector<std::int16_t>& pcm = harness.pcm();
            const std::size_t blocks = (pcm.size() - from) / (2 * audio_pcm_test::buffer_frames);
            EXPECT_EQ(blocks, due);
            std::size_t unrendered = 0;
            for (std::size_t b = 0; b < blocks; ++b) {
                bool marked = true;
                for (std::size_t k = 0; k < 2 * audio_pcm_test::buffer_frames && marked; k += 2) {
                    const std::size_t at = from + 2 * audio_pcm_test::buffer_frames * b + k;
                    marked = static_cast<std::uint16_t>(pcm[at]) == (mark >> 16) &&
                             static_cast<std::uint16_t>(pcm[at + 1]) == (mark & 0xFFFF);
                }
                unrendered += marked;
            }
            EXPECT_EQ(unrendered, 0u) << "of " << blocks << " blocks handed on";
        }
    });
}

struct BadVoice {
    const char* what;
    SynthPcm::Voice voice;
    std::uint32_t state;  // the voice's state after its blocks
    const char* printed;  // a line that must appear, or nullptr
};

// Descriptors, pitches, levels and times as banks, macros and mods can give
// them: each runs through the frames and the microcode to the clamps and
// results the rules give, and the sanitizer builds see no fault.
TEST_F(SynthPcm, BadVoicesRunCleanToTheirClamps) {
    const auto voice = [](auto&& change) {
        Voice v;
        change(v);
        return v;
    };
    const BadVoice rows[] = {
        {"a length of 0", voice([](Voice& v) { v.length = 0; }), 0, nullptr},
        {"a loop past the sample's end", voice([](Voice& v) { v.length = 1000, v.loop_start = 900, v.loop_length = 5000; }), 2, nullptr},
        {"a loop starting past the end", voice([](Voice& v) { v.length = 1000, v.loop_start = 0xFFFFFF00u, v.loop_length = 10; }), 2, nullptr},
        {"a start past the end", voice([](Voice& v) { v.start = 0xFFFFFFF0u, v.length = 1000; }), 0, nullptr},
        {"a huge pitch is held", voice([](Voice& v) { v.pitch = 0xFFFF; }), 2, nullptr},
        {"a pitch of 0", voice([](Voice& v) { v.pitch = 0; }), 2, nullptr},
        {"huge levels and pans", voice([](Voice& v) { v.x = v.y = v.z = v.w = 0xFFFFFFFFu; }), 2, nullptr},
        {"a NaN sustain", voice([this](Voice& v) {
             v.after_set_up = [this](std::uint32_t at) {
                 write_float(at + SynthVoice::sustain, std::numeric_limits<float>::quiet_NaN());
             };
         }), 2, nullptr},
        {"the longest times", voice([this](Voice& v) {
             v.sustain = 0xFFFF;
             v.after_set_up = [this](std::uint32_t at) {
                 write_u16(at + SynthVoice::phase_ms, 0xFFFF);
                 write_u16(at + SynthVoice::release_ms, 0xFFFF);
             };
         }), 2, nullptr},
        {"a format with no data path", voice([](Voice& v) { v.format = 7; }), 2, nullptr},
        {"frames of noise", voice([](Voice& v) { v.format = 3; }), 2, nullptr},
        {"data neither in RDRAM nor on the cartridge", voice([](Voice& v) { v.base = 0x05000000u; }), 2,
         "[aesk] func_8007F380: a sample fetch lies outside the cartridge and is refused: source 0x05000000"},
        {"data past the cartridge image", voice([](Voice& v) { v.base = 0xBFFF0000u; }), 2, nullptr},
        {"a cached run far longer than two blocks", voice([](Voice& v) { v.base = cart_sample, v.length = 1000, v.start = 16577; }), 0,
         "[aesk] func_8007F380: a sample run needs more than two cache blocks and is cut to two"},
    };
    session([&] {
        for (const BadVoice& row : rows) {
            SCOPED_TRACE(row.what);
            Voice v = row.voice;
            // The voice layer hands every address through the conversion first.
            v.base = call_v0(func_80081950, {v.base});
            testing::internal::CaptureStdout();
            const std::vector<std::int16_t> pcm = play(v, 8);
            const std::string printed = testing::internal::GetCapturedStdout();
            const std::uint32_t at = read_u32(AudioDriver::voices);
            EXPECT_EQ(read_u8(at + SynthVoice::state), row.state);
            EXPECT_LE(read_u16(at + SynthVoice::pitch), 0x2000u);
            EXPECT_EQ(pcm.size(), 8u * 384);
            if (row.printed != nullptr) {
                EXPECT_NE(printed.find(row.printed), std::string::npos) << printed;
            }
        }
    });
}

}  // namespace
