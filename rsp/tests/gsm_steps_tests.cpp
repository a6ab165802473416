// The decoder steps inside a frame loop of the game's form, against libgsm's
// decoder on speech that espeak-ng speaks, sox resamples and libgsm encodes.
#include <gtest/gtest.h>

extern "C" {
#include <gsm.h>
}

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "aesk_testing/temp_folder.h"
#include "hostos/spawn.h"
#include "rsp/gsm_steps.h"
#include "records/speech.h"
#include "aesk_testing/vantor/rdram_fixture.h"

namespace {

using translated::records::GsmDecoderState;

constexpr std::uint32_t state_address = 0x80200000;
constexpr std::uint32_t codes_address = 0x80201000;
constexpr std::uint32_t erp_address = 0x80201100;
constexpr std::uint32_t output_address = 0x80201200;

// Speech at 8 kHz, signed 16-bit, as the game's lines were made; `volume`
// scales it in sox (clipping allowed).
std::vector<std::int16_t> spoken(const std::string& text, const char* volume) {
    aesk_testing::TempFolder folder("gsm");
    const std::string wav = (folder / "speech.wav").string();
    const std::string raw = (folder / "speech.raw").string();
    EXPECT_EQ(hostos::run_program({"espeak-ng", "-w", wav, text}).exit_status, 0) << "espeak-ng is needed";
    EXPECT_EQ(hostos::run_program({"sox", "-D", "-V0", wav, "-r", "8000", "-c", "1", "-b", "16", "-e", "signed-integer",
                                   "-t", "raw", raw, "vol", volume})
                  .exit_status,
              0);
    std::ifstream in(raw, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    samples.resize(samples.size() / 160 * 160);
    return samples;
}

std::vector<gsm_frame> encoded(const std::vector<std::int16_t>& samples) {
    gsm encoder = gsm_create();
    std::vector<gsm_frame> frames(samples.size() / 160);
    std::vector<gsm_signal> block(160);
    for (std::size_t f = 0; f < frames.size(); ++f) {
        std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(160 * f), 160, block.begin());
        gsm_encode(encoder, block.data(), frames[f]);
    }
    gsm_destroy(encoder);
    return frames;
}

class GsmSteps : public vantor::testing::RdramTest {
protected:
    void call_with(GeneratedFunction* step, std::initializer_list<std::uint32_t> args) {
        set_args(args);
        const RegisterContext before = ctx;
        call(step);
        EXPECT_EQ(std::memcmp(&before, &ctx, sizeof(ctx)), 0) << "a step changed a register";
    }

    // The standard's decoding of the coded LARs, the translated code's part.
    void decode_lars(const gsm_signal* larc) {
        static constexpr int mic[8] = {-32, -32, -16, -16, -8, -8, -4, -4};
        static constexpr int inva[8] = {13107, 13107, 13107, 13107, 19223, 17476, 31454, 29708};
        static constexpr int b[8] = {0, 0, 2048, -2560, 94, -1792, -341, -1144};
        const std::uint32_t j = read_u16(state_address + GsmDecoderState::current_set) & 1;
        for (int i = 0; i < 8; ++i) {
            int temp = (larc[i] + mic[i]) << 10;
            temp -= b[i] * 2;
            temp = (inva[i] * temp + 16384) >> 15;
            write_u16(state_address + GsmDecoderState::lar_sets + GsmDecoderState::lar_set_size * j + 2 * i,
                      static_cast<std::uint16_t>(temp * 2));
        }
    }

    // One frame in the order of the game's decoder; returns its 160 samples.
    std::vector<std::int16_t> decode_frame(const gsm_signal* params) {
        for (int sub = 0; sub < 4; ++sub) {
            const gsm_signal* p = params + 8 + 17 * sub;  // Nc, bc, Mc, xmaxc, xMc[13]
            for (int i = 0; i < 13; ++i) write_u16(codes_address + 2 * i, static_cast<std::uint16_t>(p[4 + i]));
            call_with(gsm_rpe_decode, {static_cast<std::uint32_t>(p[3]), static_cast<std::uint32_t>(p[2]),
                                       codes_address, erp_address});
            call_with(gsm_long_term_synthesis, {state_address, static_cast<std::uint32_t>(p[0]),
                                                static_cast<std::uint32_t>(p[1]), erp_address});
        }
        decode_lars(params);
        call_with(gsm_short_term_synthesis, {state_address, state_address + GsmDecoderState::residual, output_address});
        write_u16(state_address + GsmDecoderState::current_set,
                  static_cast<std::uint16_t>(read_u16(state_address + GsmDecoderState::current_set) ^ 1));
        std::vector<std::int16_t> out(160);
        for (int k = 0; k < 160; ++k) out[k] = static_cast<std::int16_t>(read_u16(output_address + 2 * k));
        return out;
    }

    // Every frame of the speech through libgsm and through the steps; the
    // index of each frame where they differ.
    std::vector<std::size_t> differing_frames(const std::vector<std::int16_t>& speech,
                                              std::vector<std::vector<std::int16_t>>* reference_out = nullptr) {
        std::vector<gsm_frame> frames = encoded(speech);
        gsm reference = gsm_create();
        gsm exploder = gsm_create();
        std::vector<std::size_t> differing;
        for (std::size_t f = 0; f < frames.size(); ++f) {
            gsm_signal params[76];
            EXPECT_EQ(gsm_explode(exploder, frames[f], params), 0);
            std::vector<gsm_signal> expected(160);
            gsm_decode(reference, frames[f], expected.data());
            const std::vector<std::int16_t> ours = decode_frame(params);
            if (!std::equal(ours.begin(), ours.end(), expected.begin())) differing.push_back(f);
            if (reference_out) reference_out->emplace_back(expected.begin(), expected.end());
        }
        gsm_destroy(exploder);
        gsm_destroy(reference);
        EXPECT_GT(frames.size(), 50u);
        return differing;
    }
};

TEST_F(GsmSteps, DecodeSpeechExactlyAsTheStandardDoes) {
    const std::vector<std::int16_t> speech =
        spoken("The north wind and the sun were disputing which was the stronger, when a traveller came along.", "1");
    const std::vector<std::size_t> differing = differing_frames(speech);
    EXPECT_TRUE(differing.empty()) << differing.size() << " frames differ, the first " << differing.front();
}

// Clipped speech drives the decoder past the 16-bit range, where the game's
// decoder wraps and keeps 32 bits instead of saturating: the output departs
// from the standard there and only there, in a frame where the standard's
// output reached full scale.
TEST_F(GsmSteps, DepartFromTheStandardOnlyWhereItSaturates) {
    const std::vector<std::int16_t> speech = spoken("Shout it out loud, at the top of your voice!", "12");
    std::vector<std::vector<std::int16_t>> reference;
    const std::vector<std::size_t> differing = differing_frames(speech, &reference);
    ASSERT_FALSE(differing.empty()) << "the loud speech never left the 16-bit range";
    const std::size_t first = differing.front();
    bool full_scale = false;
    for (std::size_t f = first > 0 ? first - 1 : 0; f <= first; ++f) {
        for (std::int16_t s : reference[f]) full_scale = full_scale || s == 32760 || s == -32768;
    }
    EXPECT_TRUE(full_scale) << "frame " << first << " differs before the standard saturated";
}

TEST_F(GsmSteps, DecodePulsesAsTabulated) {
    struct Row {
        std::uint32_t xmaxc;
        std::uint16_t code;
        std::int16_t pulse;
    };
    // xmaxc 0: exp -4, FAC 32767, 512 added, shifted by 10. xmaxc 63: exp 6,
    // FAC 32767, nothing added, no shift: (7 × 8192 − 28672) × 32767 / 32768.
    for (const Row& row : {Row{0, 0, -28}, Row{0, 7, 28}, Row{63, 7, 28671}, Row{63, 0, -28671}, Row{63, 4, 4096}}) {
        for (int i = 0; i < 13; ++i) write_u16(codes_address + 2 * i, row.code);
        for (int i = 0; i < 40; ++i) write_u16(erp_address + 2 * i, 0x5555);
        call_with(gsm_rpe_decode, {row.xmaxc, 2, codes_address, erp_address});
        for (int k = 0; k < 40; ++k) {
            const auto value = static_cast<std::int16_t>(read_u16(erp_address + 2 * k));
            EXPECT_EQ(value, k % 3 == 2 && k < 39 ? row.pulse : 0) << row.xmaxc << "/" << row.code << " at " << k;
        }
        EXPECT_EQ(static_cast<std::int16_t>(read_u16(codes_address + 24)), row.pulse);
    }
}

TEST_F(GsmSteps, TakeLagsFortyToOneTwentyAndKeepThePreviousOtherwise) {
    for (const auto& [ncr, lag] : {std::pair{39, 77}, std::pair{121, 77}, std::pair{40, 40}, std::pair{120, 120}}) {
        write_u16(state_address + GsmDecoderState::last_lag, 77);
        for (int k = 0; k < 160; ++k) write_u16(state_address + 2 * k, static_cast<std::uint16_t>(k));
        for (int k = 0; k < 40; ++k) write_u16(erp_address + 2 * k, 0);
        // Gain code 7 counts as 3: gain 32767.
        call_with(gsm_long_term_synthesis, {state_address, static_cast<std::uint32_t>(ncr), 7, erp_address});
        EXPECT_EQ(read_u16(state_address + GsmDecoderState::last_lag), lag) << ncr;
        // Entry 120 came from entry 120 − lag of the shifted history, which
        // held k + 40 at k.
        const int expected = ((32767 * (120 - lag + 40)) + 16384) >> 15;
        EXPECT_EQ(read_u16(state_address + 2 * 120), expected) << ncr;
        EXPECT_EQ(read_u16(state_address + 0), 40) << ncr;
    }
}

TEST_F(GsmSteps, LongTermSumsWrapInsteadOfSaturating) {
    for (int k = 0; k < 160; ++k) write_u16(state_address + 2 * k, 30000);
    for (int k = 0; k < 40; ++k) write_u16(erp_address + 2 * k, 10000);
    call_with(gsm_long_term_synthesis, {state_address, 40, 3, erp_address});
    const int expected = static_cast<std::int16_t>(((32767 * 30000 + 16384) >> 15) + 10000);
    EXPECT_LT(expected, 0);
    EXPECT_EQ(static_cast<std::int16_t>(read_u16(state_address + 2 * 120)), expected);
}

TEST_F(GsmSteps, OutputDoublesSaturatesAndDropsTheLowThreeBits) {
    // With all LARs 0 the lattice passes its input through; msr then only
    // follows the de-emphasis, and one input sample sets it directly.
    for (const auto& [msr, out] : {std::pair{16384, 32760}, std::pair{-16384, -32768}, std::pair{16383, 32760},
                                   std::pair{20000, 32760}, std::pair{-20000, -32768}, std::pair{1001, 2000}}) {
        for (int i = 0; i < 0x18C; i += 2) write_u16(state_address + i, 0);
        for (int k = 0; k < 160; ++k) write_u16(output_address + 0x400 + 2 * k, 0);
        write_u16(output_address + 0x400, static_cast<std::uint16_t>(msr));
        call_with(gsm_short_term_synthesis, {state_address, output_address + 0x400, output_address});
        EXPECT_EQ(static_cast<std::int16_t>(read_u16(output_address)), out) << msr;
    }
}

TEST_F(GsmSteps, InterpolateTheReflectionCoefficientsBySegment) {
    // Only LAR 0 is set, to 0 in the old frame and 8000 in the new one, so
    // rp[0] is 2 × (8000 × weight): 4000, 8000, 12000, 16000 for the weights
    // 1/4, 1/2, 3/4, 1. An impulse X one sample before k leaves v[0] = X and
    // msr = X; sample k (input 0) then gives sri = −rp[0](k) × X, and its
    // output shows which weight sample k used.
    constexpr int x = 16000;
    const struct {
        int k;
        int rp0;
    } rows[] = {{12, 4000}, {13, 8000}, {26, 8000}, {27, 12000}, {39, 12000}, {40, 16000}};
    for (const auto& row : rows) {
        for (int i = 0; i < 0x18C; i += 2) write_u16(state_address + i, 0);
        write_u16(state_address + GsmDecoderState::current_set, 1);
        write_u16(state_address + GsmDecoderState::lar_sets + GsmDecoderState::lar_set_size * 1, 8000);
        for (int k = 0; k < 160; ++k) write_u16(output_address + 0x400 + 2 * k, 0);
        write_u16(output_address + 0x400 + 2 * (row.k - 1), x);
        call_with(gsm_short_term_synthesis, {state_address, output_address + 0x400, output_address});
        const int sri = -((row.rp0 * x + 16384) >> 15);
        const int msr = sri + ((x * 28180 + 16384) >> 15);
        const int expected = static_cast<std::int16_t>(std::clamp(2 * msr, -32768, 32767) & 0xFFF8);
        EXPECT_EQ(static_cast<std::int16_t>(read_u16(output_address + 2 * row.k)), expected) << "sample " << row.k;
    }
}

}  // namespace
