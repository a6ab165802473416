#pragma once
// The speech player's tests on a fixture cartridge: a clip set (the
// directory, then the clips) in a file of a fixture archive and, for the
// directory held in RDRAM, at an RDRAM address whose low bits name the same
// bytes on the cartridge (the chunk reader hands RDRAM sources to the
// cartridge DMA unchanged). The voice layer runs for the streamed voice, and
// the image's values the player and the stream start read are planted.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "aesk_testing/translated/game_data.h"
#include "sound/sound_streams.h"
#include "aesk_testing/translated/sound_fixture.h"
#include "speech/speech.h"
#include "aesk_testing/translated/speech_clips.h"
#include "aesk_testing/translated/system_archive_writer.h"
#include "aesk_testing/translated/system_cart_support.h"
#include "records/speech_queue.h"

namespace speech_test {

using translated::records::SpeechClipDirectory;
using translated::records::SpeechPlayer;
using translated::records::SpeechStream;

struct Clip {
    std::vector<std::uint8_t> bytes;
    bool wide = false;          // 16000 Hz by the directory
    std::uint32_t offset = 0;   // 0: placed after the one before; else the entry's offset as it is
};

// The directory (count, rate flag << 24 | offset), then the clips on word
// boundaries, offsets from the directory's first byte.
inline std::vector<std::uint8_t> clip_set(const std::vector<Clip>& clips) {
    std::vector<std::uint8_t> out(4 + 4 * clips.size(), 0);
    const auto put = [&](std::size_t at, std::uint32_t w) {
        for (int k = 0; k < 4; ++k) out[at + k] = static_cast<std::uint8_t>(w >> (24 - 8 * k));
    };
    put(0, static_cast<std::uint32_t>(clips.size()));
    for (std::size_t i = 0; i < clips.size(); ++i) {
        std::uint32_t offset = clips[i].offset;
        if (offset == 0) {
            offset = static_cast<std::uint32_t>(out.size());
            out.insert(out.end(), clips[i].bytes.begin(), clips[i].bytes.end());
            out.resize((out.size() + 3) & ~std::size_t{3}, 0);
        }
        put(4 + 4 * i, (clips[i].wide ? 1u << SpeechClipDirectory::rate_shift : 0u) | offset);
    }
    return out;
}

// The samples a clip of these runs decodes to: libgsm's for the speech
// frames in order, zeros for the silent ones.
struct Run {
    std::size_t first = 0, count = 0;  // speech frames [first, first + count), or
    std::uint32_t silent = 0;          // this many silent frames
};
inline Samples expected_pcm(const std::vector<Samples>& reference, const std::vector<Run>& runs) {
    Samples out;
    for (const Run& r : runs) {
        if (r.silent != 0) {
            out.insert(out.end(), 160u * r.silent, 0);
            continue;
        }
        for (std::size_t f = r.first; f < r.first + r.count; ++f) out.insert(out.end(), reference[f].begin(), reference[f].end());
    }
    return out;
}
inline std::vector<std::uint8_t> packed_clip(const std::vector<GsmParameters>& params, const std::vector<Run>& runs) {
    ClipPacker packer;
    for (const Run& r : runs) {
        if (r.silent != 0) {
            packer.silence(r.silent);
        } else {
            packer.speech_runs({params.begin() + static_cast<std::ptrdiff_t>(r.first),
                                params.begin() + static_cast<std::ptrdiff_t>(r.first + r.count)});
        }
    }
    return packer.bytes();
}

// What the player and the stream start read of the game image.
inline void plant_speech_game_data(std::uint8_t* rdram) {
    using translated::records::StreamVoiceRecord;
    static const translated::testing::GameDatum data[] = {
        {SpeechPlayer::frame_constant, 0x43200000u, 4, "K = 160.0f, the samples of one frame"},
        {StreamVoiceRecord::rate_correction, 0x41F00000u, 4, "2^32 as a double, high word: rates read unsigned"},
        {StreamVoiceRecord::rate_correction + 4, 0, 4, "2^32 as a double, low word"},
        {StreamVoiceRecord::pitch_scale, 0x45800000u, 4, "4096.0f: one source sample a sample in 4.12"},
        {StreamVoiceRecord::pitch_threshold, 0x4F000000u, 4, "2^31 as a float: the unsigned pitch's threshold"},
    };
    translated::testing::plant(rdram, data);
}

// For fixtures whose screens open the speech without playing it: a speech
// file of one silent clip, and its name planted at name_at as the one the
// speech voices stream from (source 0).
inline system_test::FixtureFile silent_speech_file() {
    ClipPacker silence;
    silence.silence(16);
    return {"lines.bin", clip_set({{silence.bytes()}})};
}
inline void plant_speech_file_name(std::uint8_t* rdram, std::uint32_t name_at) {
    const std::string name = "lines.bin";
    for (std::uint32_t c = 0; c <= name.size(); ++c)
        mips::sb(rdram, mips::addr(name_at + c), c < name.size() ? static_cast<std::uint8_t>(name[c]) : 0);
    mips::sw(rdram, mips::addr(translated::records::SpeechData::source_names), name_at);
}

// Where the RDRAM form of the set lies, and the same bytes on the cartridge.
inline constexpr std::uint32_t rdram_set = 0x80180000u;
inline constexpr std::size_t rdram_set_rom = 0x180000;
inline constexpr std::uint32_t path_text = 0x80530000u;

class SpeechPlayerTest : public sound_test::SoundCalls<system_test::CartTest> {
protected:
    using CartTest::call;
    using CartTest::set_args;

    // The clips of the test's set; read once at set-up.
    virtual std::vector<Clip> clips() = 0;

    void build(romfixture::ImageBuilder& image) override {
        set_ = clip_set(clips());
        system_test::ArchiveWriter(image).write({{"speech", {{"lines.bin", set_}}}});
        image.place(rdram_set_rom, set_);
    }

    void SetUp() override {
        CartTest::SetUp();
        plant_engine();
        plant_speech_game_data(rdram);
    }

    // On the test's game thread: cartridge reads, the voice layer for four
    // voices, the player created.
    void start_player(bool create = true) {
        set_up_slots();
        call_v0(func_80081458, {});
        write_u8(translated::records::AudioDriver::engine_voice_count, 4);
        call_v0(func_80083CD0, {32000});
        if (create) call_v0(func_8008FB70, {});
    }

    // The set's directory in RDRAM; v0 of the load.
    std::uint32_t load_rdram_directory() {
        write_bytes(rdram_set, set_);
        return call_v0(func_8008FA08, {rdram_set, 0});
    }

    // The set's file opened through the file system; v0 of the load.
    std::uint32_t load_file_directory() {
        EXPECT_EQ(start_file_system(), 1u);
        const std::uint32_t requester = create_job(8, 512, 10, 0x80100F00u);
        write_cstring(path_text, "speech");
        call_v0(func_80004F24, {path_text});
        write_cstring(path_text, "lines.bin");
        set_args({requester, 0, 0xFFFFFFFFu, path_text});
        set_stack_arg(0, 0);
        call(func_800051DC);
        const std::uint32_t handle = v0();
        return call_v0(func_8008FA08, {handle, requester});
    }

    // a0 clip, a1 rate; priority 50, volume 100, centre pan, no effect or send.
    std::uint32_t start_clip(std::uint32_t clip, std::uint32_t rate = 0) {
        played_ = 0;  // a new voice plays the ring from its start
        return v0_of(func_8008F018, {clip, rate, 50, 100}, {64, 0, 0});
    }
    void service() { call_v0(func_8008F578, {}); }
    // The voice reports k samples consumed.
    void consume(std::uint32_t k) { v0_of(func_8008FD4C, {pcm_block(), k, 0, 0}, {0}); }

    std::uint32_t pcm_block() const { return read_u32(SpeechPlayer::pcm_block); }
    static constexpr std::uint32_t stream = SpeechStream::base;
    std::uint32_t field(std::uint32_t offset) const { return read_u32(stream + offset); }
    std::uint8_t byte(std::uint32_t offset) const { return read_u8(stream + offset); }
    std::uint16_t half(std::uint32_t offset) const { return read_u16(stream + offset); }

    // The ring's next k samples where the voice stands, as it plays them.
    Samples play(std::uint32_t k) {
        Samples out;
        const std::uint32_t ring = field(SpeechStream::pcm_ring_samples);
        for (std::uint32_t s = 0; s < k; ++s) {
            out.push_back(static_cast<std::int16_t>(read_u16(pcm_block() + 2 * ((played_ + s) % ring))));
        }
        played_ += k;
        consume(k);
        return out;
    }

    // Services (and the voice's consumption after each) until `done` or the limit.
    int serve_until(const std::function<bool()>& done, int limit, std::uint32_t per_service = 0,
                    Samples* heard = nullptr) {
        for (int n = 1; n <= limit; ++n) {
            service();
            if (per_service != 0 && byte(SpeechStream::slot_state) == SpeechStream::slot_playing) {
                Samples s = play(per_service);
                if (heard != nullptr) heard->insert(heard->end(), s.begin(), s.end());
            }
            if (done()) return n;
        }
        return -1;
    }

    std::vector<std::uint8_t> set_;
    std::uint32_t played_ = 0;
};

}  // namespace speech_test
