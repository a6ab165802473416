#pragma once
// The speech tests' fixtures: lines that espeak-ng speaks and sox encodes as
// GSM 06.10 (33-octet frames), libgsm's parameters and samples for them, and
// a packer that writes clips in the game's own format: the 12-byte header,
// then runs of speech frames and silent frames, fields LSB first from bit 96.
extern "C" {
#include <gsm.h>
}

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "aesk_testing/temp_folder.h"
#include "hostos/spawn.h"

namespace speech_test {

using GsmParameters = std::array<gsm_signal, 76>;
using Samples = std::vector<std::int16_t>;

// The 33-octet frames of a GSM file.
inline std::vector<gsm_frame> gsm_file_frames(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<gsm_frame> frames(bytes.size() / sizeof(gsm_frame));
    for (std::size_t f = 0; f < frames.size(); ++f) {
        for (std::size_t i = 0; i < sizeof(gsm_frame); ++i) frames[f][i] = static_cast<gsm_byte>(bytes[33 * f + i]);
    }
    return frames;
}

// Speech spoken by espeak-ng, resampled by sox to `rate` Hz mono (at
// `volume`, clipping allowed) and written by sox as 33-octet GSM frames.
inline std::vector<gsm_frame> spoken_frames(const std::string& text, const char* volume = "1", int rate = 8000) {
    aesk_testing::TempFolder folder("speech");
    const std::string wav = (folder / "line.wav").string();
    const std::string clip = (folder / "clip.gsm").string();
    EXPECT_EQ(hostos::run_program({"espeak-ng", "-w", wav, text}).exit_status, 0) << "espeak-ng is needed";
    EXPECT_EQ(hostos::run_program({"sox", "-D", "-V0", wav, "-r", std::to_string(rate), "-c", "1", "-t", "gsm", clip,
                                   "vol", volume})
                  .exit_status,
              0)
        << "sox is needed";
    return gsm_file_frames(clip);
}

// A sine tone made by sox at `rate` Hz, half scale, as 33-octet GSM frames.
inline std::vector<gsm_frame> tone_frames(double hz, double seconds, int rate = 8000) {
    aesk_testing::TempFolder folder("speech");
    const std::string clip = (folder / "tone.gsm").string();
    EXPECT_EQ(hostos::run_program({"sox", "-D", "-V0", "-n", "-r", std::to_string(rate), "-c", "1", "-t", "gsm", clip,
                                   "synth", std::to_string(seconds), "sine", std::to_string(hz), "vol", "0.5"})
                  .exit_status,
              0)
        << "sox is needed";
    return gsm_file_frames(clip);
}

inline std::vector<GsmParameters> exploded(const std::vector<gsm_frame>& frames) {
    gsm g = gsm_create();
    std::vector<GsmParameters> params(frames.size());
    for (std::size_t f = 0; f < frames.size(); ++f) {
        gsm_frame copy;
        std::copy(std::begin(frames[f]), std::end(frames[f]), std::begin(copy));
        EXPECT_EQ(gsm_explode(g, copy, params[f].data()), 0);
    }
    gsm_destroy(g);
    return params;
}

// libgsm's samples of consecutive frames, one decoder for them all.
inline std::vector<Samples> reference_samples(const std::vector<gsm_frame>& frames) {
    gsm g = gsm_create();
    std::vector<Samples> out;
    for (const gsm_frame& frame : frames) {
        gsm_frame copy;
        std::copy(std::begin(frame), std::end(frame), std::begin(copy));
        Samples samples(160);
        gsm_decode(g, copy, samples.data());
        out.push_back(samples);
    }
    gsm_destroy(g);
    return out;
}

// The field widths of one frame's 76 parameters, in stream order.
inline constexpr std::array<int, 76> parameter_widths() {
    std::array<int, 76> widths{};
    constexpr int lar[8] = {6, 6, 5, 5, 4, 4, 3, 3};
    for (int i = 0; i < 8; ++i) widths[i] = lar[i];
    for (int k = 0; k < 4; ++k) {
        const int base = 8 + 17 * k;
        widths[base] = 7;
        widths[base + 1] = 2;
        widths[base + 2] = 2;
        widths[base + 3] = 6;
        for (int i = 0; i < 13; ++i) widths[base + 4 + i] = 3;
    }
    return widths;
}

// The game's clip format, written field by field.
class ClipPacker {
public:
    // Starts the bitstream at `first_bit` (96 in every clip the game has;
    // other starts test the reader's alignment).
    explicit ClipPacker(std::uint32_t first_bit = 96) : bit_(first_bit) {}

    void field(std::uint32_t value, int width) {
        for (int i = 0; i < width; ++i, ++bit_) {
            const std::size_t word = bit_ / 32;
            if (words_.size() <= word) words_.resize(word + 1, 0);
            if ((value >> i) & 1) words_[word] |= 1u << (bit_ % 32);
        }
    }

    // A speech run of 1-128 frames; frames are counted for the header.
    void speech(const std::vector<GsmParameters>& frames) {
        field(0, 1);
        field(static_cast<std::uint32_t>(frames.size() - 1), 7);
        for (const GsmParameters& p : frames) {
            for (int i = 0; i < 76; ++i) field(static_cast<std::uint32_t>(p[i]), parameter_widths()[i]);
        }
        frames_ += static_cast<std::uint32_t>(frames.size());
    }
    // A silence run of 1-16 frames.
    void silence(std::uint32_t count) {
        field(1, 1);
        field(count - 1, 4);
        frames_ += count;
    }
    // Any number of speech frames, in runs of up to 128.
    void speech_runs(const std::vector<GsmParameters>& frames) {
        for (std::size_t at = 0; at < frames.size(); at += 128) {
            speech({frames.begin() + static_cast<std::ptrdiff_t>(at),
                    frames.begin() + static_cast<std::ptrdiff_t>(std::min(frames.size(), at + 128))});
        }
    }

    std::uint32_t bit() const { return bit_; }
    std::uint32_t frames() const { return frames_; }

    // The clip's bytes, big-endian words, with its header: frame count,
    // `aux`, the length in words (header included) under `top_byte`.
    std::vector<std::uint8_t> bytes(std::uint16_t aux = 0, std::uint8_t top_byte = 0) const {
        std::vector<std::uint32_t> words = words_;
        if (words.size() < 3) words.resize(3, 0);
        words[0] = 0x47534D31;  // not read
        words[1] = (frames_ << 16) | aux;
        words[2] = (static_cast<std::uint32_t>(top_byte) << 24) | static_cast<std::uint32_t>(words.size());
        std::vector<std::uint8_t> out;
        for (std::uint32_t w : words) {
            for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(w >> s));
        }
        return out;
    }

private:
    std::vector<std::uint32_t> words_;
    std::uint32_t bit_;
    std::uint32_t frames_ = 0;
};

}  // namespace speech_test
