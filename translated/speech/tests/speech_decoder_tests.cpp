// The frame decoder against libgsm on lines that espeak-ng speaks and sox
// encodes: the RTP frames, the game's own bitstream with runs of silence,
// and parameter arrays all give libgsm's samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "speech/speech.h"
#include "aesk_testing/translated/speech_clips.h"
#include "rsp/gsm_steps.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "halden/sections.h"

namespace {

using speech_test::ClipPacker;
using speech_test::GsmParameters;
using speech_test::Samples;
using translated::records::GsmDecoderState;
using translated::records::SpeechStream;

constexpr std::uint32_t stream = 0x80200000;
constexpr std::uint32_t output = 0x80210000;
constexpr std::uint32_t frame_at = 0x80211000;
constexpr std::uint32_t arrays = 0x80212000;

const char* const line = "The north wind and the sun were disputing which was the stronger, when a traveller came along.";

class SpeechDecoder : public vantor::testing::RdramTest {
protected:
    void SetUp() override {
        RdramTest::SetUp();
        reset_state();
    }

    // A clip's decoding starts from the cleared state with lag 40.
    void reset_state() {
        for (std::uint32_t i = 0; i < SpeechStream::size; i += 4) write_u32(stream + i, 0);
        write_u16(stream + GsmDecoderState::last_lag, GsmDecoderState::initial_lag);
    }

    Samples output_samples() const {
        Samples out(160);
        for (int k = 0; k < 160; ++k) out[k] = static_cast<std::int16_t>(read_u16(output + 2 * k));
        return out;
    }

    // The clip goes into the input ring where the player puts it: byte n
    // at n mod 4096. The bytes ahead of the reader are refreshed before
    // each frame, so clips longer than the ring play too.
    void load_ring(const std::vector<std::uint8_t>& clip, std::uint32_t from) {
        for (std::uint32_t n = from & ~3u; n < std::min<std::size_t>(clip.size(), from + 2048); ++n) {
            write_u8(stream + SpeechStream::input_ring + n % SpeechStream::input_ring_size, clip[n]);
        }
    }

    Samples decode_next(const std::vector<std::uint8_t>& clip) {
        load_ring(clip, read_u32(stream + SpeechStream::read_bit) / 8);
        for (int k = 0; k < 160; ++k) write_u16(output + 2 * k, 0x5A5A);
        set_args({stream, output});
        call(func_80090850);
        EXPECT_EQ(v0(), 0u);
        return output_samples();
    }

    std::uint32_t read_bit() const { return read_u32(stream + SpeechStream::read_bit); }
};

bool low_bits_clear(const Samples& samples) {
    return std::all_of(samples.begin(), samples.end(), [](std::int16_t s) { return (s & 7) == 0; });
}

TEST_F(SpeechDecoder, RtpFramesDecodeAsLibgsm) {
    const std::vector<gsm_frame> frames = speech_test::spoken_frames(line);
    ASSERT_GT(frames.size(), 100u);
    const std::vector<Samples> expected = speech_test::reference_samples(frames);
    std::size_t differing = 0;
    for (std::size_t f = 0; f < frames.size(); ++f) {
        write_bytes(frame_at, frames[f], sizeof(gsm_frame));
        set_args({stream, frame_at, output});
        call(func_80090484);
        const Samples ours = output_samples();
        differing += ours != expected[f];
        EXPECT_TRUE(low_bits_clear(ours)) << "frame " << f;
    }
    EXPECT_EQ(differing, 0u) << "of " << frames.size() << " frames";
    // The run counters and the reader belong to the stored bitstream only.
    EXPECT_EQ(read_u16(stream + GsmDecoderState::speech_run_left), 0);
    EXPECT_EQ(read_bit(), 0u);
}

TEST_F(SpeechDecoder, AnySignatureNibbleDecodes) {
    const std::vector<gsm_frame> frames = speech_test::spoken_frames("Hello there.");
    const std::vector<Samples> expected = speech_test::reference_samples(frames);
    for (std::uint8_t signature : {0x0, 0x5, 0xF}) {
        reset_state();
        std::size_t differing = 0;
        for (std::size_t f = 0; f < frames.size(); ++f) {
            gsm_frame frame;
            std::memcpy(frame, frames[f], sizeof(frame));
            frame[0] = static_cast<gsm_byte>((signature << 4) | (frame[0] & 0x0F));
            write_bytes(frame_at, frame, sizeof(frame));
            set_args({stream, frame_at, output});
            call(func_80090484);
            differing += output_samples() != expected[f];
        }
        EXPECT_EQ(differing, 0u) << "signature " << int(signature);
    }
}

// Silent frames are zeros and leave the filters alone: the speech after them
// continues exactly where libgsm, which never saw the silence, goes on.
TEST_F(SpeechDecoder, StoredClipWithSilenceRunsDecodesAsLibgsm) {
    const std::vector<gsm_frame> frames = speech_test::spoken_frames(line);
    const std::vector<GsmParameters> params = speech_test::exploded(frames);
    const std::vector<Samples> expected = speech_test::reference_samples(frames);
    ASSERT_GT(params.size(), 200u);
    // Speech runs of the packer's 128 and of 1, silence of 1, 16 and 3.
    ClipPacker packer;
    struct Piece {
        std::size_t first, count;
        std::uint32_t silence_after;
    };
    const std::vector<Piece> pieces = {{0, 40, 1}, {40, 1, 16}, {41, 150, 3}, {191, params.size() - 191, 0}};
    std::vector<int> plan;  // per decoded frame: the speech frame's index, -1 silent
    for (const Piece& piece : pieces) {
        packer.speech_runs({params.begin() + static_cast<std::ptrdiff_t>(piece.first),
                            params.begin() + static_cast<std::ptrdiff_t>(piece.first + piece.count)});
        for (std::size_t f = piece.first; f < piece.first + piece.count; ++f) plan.push_back(static_cast<int>(f));
        if (piece.silence_after != 0) packer.silence(piece.silence_after);
        plan.insert(plan.end(), piece.silence_after, -1);
    }
    const std::vector<std::uint8_t> clip = packer.bytes();
    ASSERT_GT(clip.size(), 2 * SpeechStream::input_ring_size) << "the clip should wrap the ring";
    write_u32(stream + SpeechStream::read_bit, 96);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const Samples ours = decode_next(clip);
        if (plan[i] < 0) {
            EXPECT_EQ(ours, Samples(160, 0)) << "silent frame " << i;
        } else {
            differing += ours != expected[static_cast<std::size_t>(plan[i])];
        }
        EXPECT_TRUE(low_bits_clear(ours)) << "frame " << i;
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(read_bit(), packer.bit());
}

TEST_F(SpeechDecoder, ParameterArraysDecodeAsLibgsm) {
    const std::vector<gsm_frame> frames = speech_test::spoken_frames("Seven silver swans swam silently seaward.");
    const std::vector<GsmParameters> params = speech_test::exploded(frames);
    const std::vector<Samples> expected = speech_test::reference_samples(frames);
    constexpr std::uint32_t larc = arrays, nc = arrays + 0x10, bc = arrays + 0x18, mc = arrays + 0x20,
                            xmaxc = arrays + 0x28, xmc = arrays + 0x30;
    std::size_t differing = 0;
    for (std::size_t f = 0; f < params.size(); ++f) {
        const GsmParameters& p = params[f];
        for (int i = 0; i < 8; ++i) write_u16(larc + 2 * i, static_cast<std::uint16_t>(p[i]));
        for (int k = 0; k < 4; ++k) {
            const gsm_signal* s = p.data() + 8 + 17 * k;
            write_u16(nc + 2 * k, static_cast<std::uint16_t>(s[0]));
            write_u16(bc + 2 * k, static_cast<std::uint16_t>(s[1]));
            write_u16(mc + 2 * k, static_cast<std::uint16_t>(s[2]));
            write_u16(xmaxc + 2 * k, static_cast<std::uint16_t>(s[3]));
            for (int i = 0; i < 13; ++i) write_u16(xmc + 2 * (13 * k + i), static_cast<std::uint16_t>(s[4 + i]));
        }
        set_args({stream, larc, nc, bc});
        set_stack_arg(0, mc);
        set_stack_arg(1, xmaxc);
        set_stack_arg(2, xmc);
        set_stack_arg(3, output);
        call(func_800917D0);
        differing += output_samples() != expected[f];
    }
    EXPECT_EQ(differing, 0u);
}

// The loud line drives the long-term sums past 16 bits, where the game's
// decoder wraps: it departs from libgsm only from a frame on which libgsm
// had reached full scale.
TEST_F(SpeechDecoder, LoudSpeechDepartsOnlyWhereTheSumsOverflow) {
    const std::vector<gsm_frame> frames = speech_test::spoken_frames("Shout it out loud, at the top of your voice!", "12");
    const std::vector<Samples> expected = speech_test::reference_samples(frames);
    std::size_t first = frames.size();
    for (std::size_t f = 0; f < frames.size() && first == frames.size(); ++f) {
        write_bytes(frame_at, frames[f], sizeof(gsm_frame));
        set_args({stream, frame_at, output});
        call(func_80090484);
        if (output_samples() != expected[f]) first = f;
    }
    ASSERT_LT(first, frames.size()) << "the loud line never overflowed";
    bool full_scale = false;
    for (std::size_t f = first > 0 ? first - 1 : 0; f <= first; ++f) {
        for (std::int16_t s : expected[f]) full_scale = full_scale || s == 32760 || s == -32768;
    }
    EXPECT_TRUE(full_scale) << "frame " << first << " departs before libgsm reached full scale";
}

// Run headers: how many frames a run gives and how far each frame moves the
// reader.
TEST_F(SpeechDecoder, RunsGiveTheirCountsOfFrames) {
    const std::vector<GsmParameters> params = speech_test::exploded(speech_test::spoken_frames(line));
    ASSERT_GE(params.size(), 128u);
    struct Case {
        const char* name;
        bool silent;
        std::uint32_t frames;  // count + 1
    };
    for (const Case& c : {Case{"silence of count 0", true, 1}, Case{"silence of count 15", true, 16},
                          Case{"speech of count 127", false, 128}, Case{"speech of count 0", false, 1}}) {
        reset_state();
        ClipPacker packer;
        if (c.silent) {
            packer.silence(c.frames);
        } else {
            packer.speech({params.begin(), params.begin() + c.frames});
        }
        packer.silence(1);  // a marker after the run
        const std::vector<std::uint8_t> clip = packer.bytes();
        write_u32(stream + SpeechStream::read_bit, 96);
        std::vector<std::uint32_t> positions;
        for (std::uint32_t f = 0; f < c.frames; ++f) {
            decode_next(clip);
            positions.push_back(read_bit());
        }
        // The run's first frame reads its header (5 or 8 bits); a silent
        // frame reads nothing else, a speech frame its 260 bits.
        const std::uint32_t header = c.silent ? 5 : 8;
        for (std::uint32_t f = 0; f < c.frames; ++f) {
            const std::uint32_t expected = 96 + header + (c.silent ? 0 : 260 * (f + 1));
            ASSERT_EQ(positions[f], expected) << c.name << ", frame " << f;
        }
        // Then the marker's header is read: the run held exactly its count.
        EXPECT_EQ(read_u16(stream + GsmDecoderState::speech_run_left), 0) << c.name;
        EXPECT_EQ(read_u16(stream + GsmDecoderState::silence_run_left), 0) << c.name;
        EXPECT_EQ(decode_next(clip), Samples(160, 0)) << c.name;
        EXPECT_EQ(read_bit(), positions.back() + 5) << c.name;
    }
}

// A silent frame leaves every filter memory as it was.
TEST_F(SpeechDecoder, SilenceLeavesTheFilterState) {
    const std::vector<GsmParameters> params = speech_test::exploded(speech_test::spoken_frames("Hello there."));
    ClipPacker packer;
    packer.speech({params.begin(), params.begin() + 5});
    packer.silence(3);
    const std::vector<std::uint8_t> clip = packer.bytes();
    write_u32(stream + SpeechStream::read_bit, 96);
    for (int f = 0; f < 5; ++f) decode_next(clip);
    const std::vector<std::uint8_t> before = read_bytes(stream, GsmDecoderState::speech_run_left);
    for (int f = 0; f < 3; ++f) decode_next(clip);
    EXPECT_EQ(read_bytes(stream, GsmDecoderState::speech_run_left), before);
}

// The same run placed at different bit positions decodes the same: fields
// that end on a word boundary, a header that ends on one, a frame that
// starts on one.
TEST_F(SpeechDecoder, ReaderAlignsOnAnyBit) {
    const std::vector<gsm_frame> frames = speech_test::spoken_frames("Hello there.");
    const std::vector<GsmParameters> params = speech_test::exploded(frames);
    const std::vector<Samples> expected = speech_test::reference_samples(frames);
    for (std::uint32_t start : {96u, 120u, 123u, 127u, 128u, 159u}) {
        reset_state();
        ClipPacker packer(start);
        packer.speech(params);
        const std::vector<std::uint8_t> clip = packer.bytes();
        write_u32(stream + SpeechStream::read_bit, start);
        std::size_t differing = 0;
        for (std::size_t f = 0; f < params.size(); ++f) differing += decode_next(clip) != expected[f];
        EXPECT_EQ(differing, 0u) << "start " << start;
        EXPECT_EQ(read_bit(), start + 8 + 260 * params.size()) << "start " << start;
    }
    // A silence header ending at bit 128 leaves the reader on the word.
    reset_state();
    ClipPacker packer(123);
    packer.silence(1);
    packer.speech({params.begin(), params.begin() + 1});
    const std::vector<std::uint8_t> clip = packer.bytes();
    write_u32(stream + SpeechStream::read_bit, 123);
    decode_next(clip);
    EXPECT_EQ(read_bit(), 128u);
    EXPECT_EQ(decode_next(clip), expected[0]);
}

// Clips from game data and mods may hold anything: random rings, reader
// positions and run counters decode to frames or silence, always inside the
// ring, each frame moving the reader by at most a header and a frame.
TEST_F(SpeechDecoder, RandomClipsDecodeInsideTheRing) {
    std::mt19937 random(1234);
    for (int clip = 0; clip < 1000; ++clip) {
        reset_state();
        for (std::uint32_t i = 0; i < SpeechStream::input_ring_size; i += 4) {
            write_u32(stream + SpeechStream::input_ring + i, random());
        }
        write_u32(stream + SpeechStream::read_bit, random());
        write_u16(stream + GsmDecoderState::speech_run_left, static_cast<std::uint16_t>(random() % 3));
        write_u16(stream + GsmDecoderState::current_set, static_cast<std::uint16_t>(random()));
        // The stream's fields behind the ring, but for the reader's position.
        const auto behind_ring = [&] {
            std::vector<std::uint8_t> bytes = read_bytes(stream + SpeechStream::frames_left, 0x60);
            std::fill_n(bytes.begin() + (SpeechStream::read_bit - SpeechStream::frames_left), 4, 0);
            return bytes;
        };
        const std::vector<std::uint8_t> behind = behind_ring();
        for (int frame = 0; frame < 3; ++frame) {
            const std::uint32_t before = read_bit();
            set_args({stream, output});
            call(func_80090850);
            const Samples out = output_samples();
            ASSERT_TRUE(low_bits_clear(out)) << "clip " << clip;
            ASSERT_LE(read_bit() - before, 8u + 260u) << "clip " << clip;
        }
        ASSERT_EQ(behind_ring(), behind) << "clip " << clip;
    }
}

// The register-level pair, fed the standard's reflection coefficients,
// filters as the native short-term step does where the LARs hold still.
void reflection_coefficient(std::uint8_t*, RegisterContext* ctx) {
    const auto lar = static_cast<std::int32_t>(ctx->r[mips::t2]);
    std::int32_t t = lar < 0 ? -lar : lar;
    t = t < 11059 ? 2 * t : t < 20070 ? t + 11059 : std::min((t >> 2) + 26112, 32767);
    ctx->r[mips::t2] = lar < 0 ? -t : t;
}

TEST_F(SpeechDecoder, RegisterLatticeFiltersAsTheShortTermStep) {
    constexpr std::uint32_t coefficient_routine = 0x80300000;
    vantor::bind_function_address(coefficient_routine, reflection_coefficient);
    // LARs that are multiples of 4 make every interpolated set the same.
    const std::int16_t lars[8] = {-20000, 12000, -4000, 8000, 400, -1200, 16000, 24000};
    for (int set = 0; set < 2; ++set) {
        for (int i = 0; i < 8; ++i) write_u16(stream + GsmDecoderState::lar_sets + 16 * set + 2 * i, lars[i]);
    }
    for (int k = 0; k < 160; ++k) write_u16(stream + 2 * k, static_cast<std::uint16_t>((k * 977) % 4001 - 2000));
    for (int i = 0; i < 8; ++i) write_u32(stream + GsmDecoderState::lattice + 4 * i, static_cast<std::uint32_t>(i * 37 - 100));
    write_u16(stream + GsmDecoderState::deemphasis, static_cast<std::uint16_t>(-321));

    RegisterContext registers = ctx;
    registers.r[mips::a0] = mips::addr(stream);
    registers.r[mips::t3] = mips::addr(coefficient_routine);
    registers.r[mips::ra] = 0x1234;
    for (int i = 0; i < 8; ++i) registers.r[mips::s0 + i] = static_cast<std::int32_t>(read_u32(stream + GsmDecoderState::lattice + 4 * i));
    registers.r[mips::a3] = static_cast<std::int16_t>(read_u16(stream + GsmDecoderState::deemphasis));
    func_80091D68(rdram, &registers);
    EXPECT_EQ(registers.r[mips::ra], 0x1234);
    EXPECT_EQ(registers.r[mips::t5], 0x1234);
    // -20000 lies in the middle range: -(20000 + 11059).
    EXPECT_EQ(mips::lo32(registers.r[mips::t6]) >> 16, static_cast<std::uint16_t>(-31059));
    registers.r[mips::t1] = mips::addr(stream);
    registers.r[mips::t0] = mips::addr(output + 0x1000);
    registers.r[mips::t3] = 159;
    func_80091A50(rdram, &registers);
    EXPECT_EQ(mips::lo32(registers.r[mips::t0]), output + 0x1000 + 320);
    EXPECT_EQ(mips::lo32(registers.r[mips::t1]), stream + 320);

    set_args({stream, stream, output});
    call(gsm_short_term_synthesis);
    for (int k = 0; k < 160; ++k) {
        ASSERT_EQ(read_u16(output + 0x1000 + 2 * k), read_u16(output + 2 * k)) << "sample " << k;
    }
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(mips::lo32(registers.r[mips::s0 + i]), read_u32(stream + GsmDecoderState::lattice + 4 * i)) << "v" << i;
    }
    EXPECT_EQ(static_cast<std::int16_t>(registers.r[mips::a3]), static_cast<std::int16_t>(read_u16(stream + GsmDecoderState::deemphasis)));
}

}  // namespace
