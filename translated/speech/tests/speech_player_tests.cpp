// The speech player on a game thread with clips on the fixture cartridge:
// starts, ids, stops, the rings of each rate, the chunk requests, the
// priming, the natural end and the stop's countdown, progress, and clips,
// directories and rates that are wrong.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "aesk_testing/translated/stand_ins.h"
#include "heap/heap.h"
#include "halden/sections.h"
#include "aesk_testing/translated/speech_player_fixture.h"

namespace {

using namespace speech_test;
using translated::records::StreamVoiceRecord;

const char* const line = "Hello there, traveller. The road ahead is long.";

// The spoken line at 8 kHz and at 16 kHz, made once.
const std::vector<gsm_frame>& narrow_frames() {
    static const std::vector<gsm_frame> frames = spoken_frames(line);
    return frames;
}
const std::vector<gsm_frame>& wide_frames() {
    static const std::vector<gsm_frame> frames = spoken_frames(line, "1", 16000);
    return frames;
}

// The clip with a run of silence in its middle.
std::vector<Run> narrow_runs() {
    // The second half is n - n / 2, so an odd count keeps its last frame: 49 frames give 24 and
    // 25.
    const std::size_t n = narrow_frames().size();
    return {{0, n / 2}, {0, 0, 5}, {n / 2, n - n / 2}};
}

// The values index the list that clips() returns, so the two must keep the same order. The last
// one is the number of clips and so also the first index that is out of range.
enum ClipIndex : std::uint32_t { narrow, wide, tiny, small, long_header, cut_mid_frame, off_cartridge, clip_count };

// Rewrites two big-endian header fields in a copy: the frame count in bytes 4 and 5, the length in
// words in bytes 8 to 11. A count of 200 becomes 00 C8.
std::vector<std::uint8_t> with_header(std::vector<std::uint8_t> bytes, std::uint16_t frames, std::uint32_t words) {
    bytes[4] = static_cast<std::uint8_t>(frames >> 8), bytes[5] = static_cast<std::uint8_t>(frames);
    for (int k = 0; k < 4; ++k) bytes[8 + k] = static_cast<std::uint8_t>(words >> (24 - 8 * k));
    return bytes;
}

// Holds clips that play properly beside ones whose header or offset is wrong, and wraps the
// player's calls by id.
class Player : public SpeechPlayerTest {
protected:
    std::vector<Clip> clips() override {
        const std::vector<GsmParameters> n = exploded(narrow_frames()), w = exploded(wide_frames());
        // Ten whole frames are the base of both damaged headers. The data stays the same and only
        // what the header claims about it changes.
        const std::vector<std::uint8_t> ten = packed_clip(n, {{0, 10}});
        const auto ten_words = static_cast<std::uint32_t>(ten.size() / 4);
        return {
            {packed_clip(n, narrow_runs())},
            {packed_clip(w, {{0, w.size()}}), true},
            {packed_clip(w, {{0, 5}}), true},
            {packed_clip(n, {{0, 20}})},
            // A header that claims 200 frames of a clip that holds 10.
            {with_header(ten, 200, ten_words)},
            // A header whose length ends inside the clip's ninth frame.
            {with_header(ten, 10, ten_words - 9)},
            // An offset that leaves the cartridge.
            {{}, false, 0xFFFFF0},
        };
    }

    std::vector<Samples> narrow_reference() const { return reference_samples(narrow_frames()); }

    // Returns 1 when the id names the active stream, and 0 for an id that has ended or was never
    // given.
    std::uint32_t stop(std::uint32_t id) { return call_v0(func_8008F30C, {id}); }
    std::uint32_t query(std::uint32_t id) { return call_v0(func_8008F39C, {id}); }
    // The call answers twice: the seconds played come back in f0, and the clip's duration is
    // written at out. The register is read at once, before another call can change it.
    float progress(std::uint32_t id, std::uint32_t out) {
        call_v0(func_8008F878, {id, out});
        return mips::fpr_s(&ctx, 0);
    }
    bool slot_is(std::uint8_t state) const { return byte(SpeechStream::slot_state) == state; }
};

TEST_F(Player, OneClipAtATimeAndIdsNameOnlyTheirStart) {
    std::vector<std::uint32_t> got;
    run([&] {
        start_player();
        EXPECT_EQ(load_rdram_directory(), 1u);
        const std::uint32_t first = start_clip(narrow);
        // A braced list is evaluated from left to right, so these calls run in the order written.
        // The second start is refused while the first clip holds the slot, and stopping an id that
        // was never given leaves that clip active.
        got = {first, start_clip(wide), stop(0xFFFFFFFFu), query(first), stop(first), query(first)};
        // No service runs between the stop and this start: a clip stopped before its first service
        // gives up the slot at once. The new id is 1, so the old id 0 can no longer stop, query or
        // change the new stream.
        const std::uint32_t second = start_clip(narrow);
        got.insert(got.end(), {second, stop(first), query(first), v0_of(func_8008F434, {first, 1, 2, 3}, {4}),
                               query(second), start_clip(clip_count), start_clip(0xFFFFFFFFu)});
    });
    EXPECT_EQ(got, (std::vector<std::uint32_t>{0, 0xFFFFFFFFu, 0, 1, 1, 0, 1, 0, 0, 0, 1, 0xFFFFFFFFu, 0xFFFFFFFFu}));
}

TEST_F(Player, TheRingFollowsTheRateAndMustFitTheBlock) {
    struct Case {
        std::uint32_t clip, rate;
        bool started;
        std::uint32_t ring, used_rate;
    };
    // Rate 0 takes the clip's own rate, and any other value overrides it. Accepted rings are whole
    // GSM frames of 160 samples: 2240 is 14, 3040 is 19 and 4320 is 27. The limit lies between
    // 16203 and 16204, the last rate that fits and the first that is refused.
    const Case cases[] = {
        {narrow, 0, true, 2240, 8000},     {wide, 0, true, 4320, 16000},      {narrow, 11025, true, 3040, 11025},
        {wide, 8000, true, 2240, 8000},    {narrow, 16203, true, 4320, 16203}, {narrow, 16204, false, 0, 0},
        {narrow, 44100, false, 0, 0},      {narrow, 3, false, 0, 0},           {narrow, 0x20000000u, false, 0, 0},
    };
    struct Seen {
        std::uint32_t id, ring, decoder_ring, rate;
    };
    std::vector<Seen> seen;
    run([&] {
        start_player();
        load_rdram_directory();
        for (const Case& c : cases) {
            const std::uint32_t id = start_clip(c.clip, c.rate);
            seen.push_back({id, field(SpeechStream::ring_samples), field(SpeechStream::pcm_ring_samples),
                            field(SpeechStream::sample_rate)});
            // Frees the slot for the next case. After a refused start the id is 0xFFFFFFFF, which
            // names no stream, so the stop does nothing.
            stop(id);
        }
    });
    ASSERT_EQ(seen.size(), std::size(cases));
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        EXPECT_EQ(seen[k].id != 0xFFFFFFFFu, c.started) << c.rate;
        // A refused start promises nothing about the stream's fields, so only the refusal is
        // checked.
        if (!c.started) continue;
        EXPECT_EQ(seen[k].ring, c.ring) << c.rate;
        EXPECT_EQ(seen[k].decoder_ring, c.ring) << c.rate;
        EXPECT_EQ(seen[k].rate, c.used_rate) << c.rate;
        // Samples take two bytes and 8 bytes are needed besides, so the largest ring here, 4320
        // samples, takes 8648 bytes.
        EXPECT_LE(seen[k].ring * 2 + 8, SpeechPlayer::pcm_block_size) << c.rate;
    }
}

struct Request {
    std::uint32_t source, size;
    // Lets whole lists of requests be compared in one check.
    bool operator==(const Request&) const = default;
};
// The reader is bound as a plain function and cannot capture, so its log lives at file scope and
// is cleared before each clip.
std::vector<Request> requests;

// Logs the source in a0 and the size in a2 before the real reader runs, since that call may reuse
// the registers. The data is still read, so the clip plays on.
void logging_reader(std::uint8_t* rdram, RegisterContext* ctx) {
    requests.push_back({mips::lo32(ctx->r[mips::a0]), mips::lo32(ctx->r[mips::a2])});
    func_8008FDD8(rdram, ctx);
}

TEST_F(Player, ChunksAreWholeUntilTheLastAndTheFirstComesBeforeTheHeader) {
    struct Seen {
        std::uint32_t clip, source, words, first_pending, words_after_header;
        std::vector<Request> first, all;
    };
    std::vector<Seen> seen;
    run([&] {
        start_player();
        load_rdram_directory();
        translated::testing::bind_in_place_of_landed(SpeechPlayer::chunk_reader, logging_reader,
                                                     "the player's chunk requests are logged before they are read");
        // The small clip fits in the first chunk, while the narrow one needs more than two. The
        // checks at the end of the test hold both to that.
        for (const std::uint32_t clip : {small, narrow}) {
            requests.clear();
            Seen c{};
            c.clip = clip;
            const std::uint32_t id = start_clip(clip);
            c.source = field(SpeechStream::source);
            // The first service only asks for a chunk and leaves it pending. The next one has the
            // data and reads the header, so the word counts are taken after it.
            service();
            c.first = requests;
            c.first_pending = byte(SpeechStream::dma_pending);
            service();
            c.words_after_header = field(SpeechStream::words_left);
            c.words = field(SpeechStream::clip_end) / 4;
            // The voice consumes 133 samples a service, about a sixtieth of a second at 8 kHz.
            serve_until([&] { return slot_is(SpeechStream::slot_free); }, 400, 133);
            stop(id);
            c.all = requests;
            seen.push_back(c);
        }
        vantor::bind_function_address(SpeechPlayer::chunk_reader, func_8008FDD8);
    });
    ASSERT_EQ(seen.size(), 2u);
    for (const Seen& c : seen) {
        EXPECT_EQ(c.first, (std::vector<Request>{{c.source, 1024}})) << c.clip;
        EXPECT_EQ(c.first_pending, 1u) << c.clip;
        std::vector<Request> expected;
        std::uint32_t left = c.words;
        for (std::uint32_t at = 0; left > 0; at += 1024) {
            // The first request is a full 1024 bytes because the length is not known until the
            // header arrives. Later ones are cut to what is left: a clip of 600 words asks for
            // 1024, 1024 and then 352 bytes, while one of 100 words asks once for 1024.
            const std::uint32_t size = at == 0 || left > 256 ? 1024 : 4 * left;
            expected.push_back({c.source + at, size});
            left = left > 256 ? left - 256 : 0;
        }
        EXPECT_EQ(c.all, expected) << c.clip;
    }
    EXPECT_LE(seen[0].words, 256u);
    EXPECT_EQ(seen[0].all.size(), 1u);
    // The whole clip came with the first chunk, so once the header is read nothing is left to
    // request.
    EXPECT_EQ(seen[0].words_after_header, 0u);
    EXPECT_GT(seen[1].words, 512u);
}

TEST_F(Player, AClipPlaysLibgsmsSamplesThenARingOfSilenceAndEnds) {
    const Samples expected = expected_pcm(narrow_reference(), narrow_runs());
    Samples heard;
    std::uint32_t owned = 0, count = 0, to_finish = 0, ending_after = 0, freed_after = 0;
    std::vector<float> seconds;
    float duration = 0, written = 0;
    run([&] {
        start_player();
        EXPECT_EQ(load_file_directory(), 1u);
        owned = read_u8(SpeechPlayer::dir_owned), count = read_u32(SpeechPlayer::clip_count);
        const std::uint32_t id = start_clip(narrow);
        // Progress is sampled in the condition, so the readings line up with the services. The
        // loop stops when the decoder is finished, which is before the slot is free.
        to_finish = serve_until(
            [&] {
                seconds.push_back(progress(id, 0x80540000u));
                return byte(SpeechStream::decoder_state) == SpeechStream::decoder_finished;
            },
            400, 133, &heard);
        duration = read_float(stream + SpeechStream::duration), written = read_float(0x80540000u);
        // Counted apart so that each stage has its own figure: one service from the finished
        // decoder to the ending slot, then five until it is free.
        ending_after = serve_until([&] { return slot_is(SpeechStream::slot_ending); }, 10);
        freed_after = serve_until([&] { return slot_is(SpeechStream::slot_free); }, 10);
    });
    EXPECT_EQ(owned, 1u);
    EXPECT_EQ(count, static_cast<std::uint32_t>(clip_count));
    ASSERT_GT(to_finish, 0);
    ASSERT_GE(heard.size(), expected.size());
    EXPECT_EQ(Samples(heard.begin(), heard.begin() + static_cast<std::ptrdiff_t>(expected.size())), expected);
    // After the last frame: silence for a whole ring, then the end.
    EXPECT_EQ(Samples(heard.begin() + static_cast<std::ptrdiff_t>(expected.size()), heard.end()),
              Samples(heard.size() - expected.size(), 0));
    // The silence is bounded by one ring of 2240 samples, plus the 133 of the service that notices
    // the end.
    EXPECT_LE(heard.size(), expected.size() + 2240 + 133);
    EXPECT_EQ(ending_after, 1);
    EXPECT_EQ(freed_after, 5);
    // Progress rises from 0 past the duration of the frames after priming.
    EXPECT_TRUE(std::is_sorted(seconds.begin(), seconds.end()));
    EXPECT_EQ(seconds.front(), 0.0f);
    EXPECT_GE(seconds.back(), duration);
    EXPECT_EQ(written, duration);
    // The duration leaves out the primed frames, so it must be shorter than the clip but more than
    // half of it. For 48000 samples at 8 kHz that means between 3 and 6 seconds.
    EXPECT_GT(duration, 0.5f * expected.size() / 8000);
    EXPECT_LT(duration, 1.0f * expected.size() / 8000);
}

TEST_F(Player, AStopSilencesOnTheThirdServiceAndFreesOnTheFifth) {
    std::vector<std::uint32_t> handles, voice_states, slots;
    std::uint32_t stopped = 0, decoder = 0;
    run([&] {
        start_player();
        load_rdram_directory();
        const std::uint32_t id = start_clip(wide);
        // With 0 samples consumed a service, the clip is primed and reaches the playing state but
        // cannot run out before the stop.
        ASSERT_GT(serve_until([&] { return slot_is(SpeechStream::slot_playing); }, 40, 0), 0);
        // Kept before the stop, because the stream's own handle turns to 0xFFFFFFFF on the third
        // service and the voice's record could no longer be found through it.
        const std::uint32_t voice = field(SpeechStream::voice_handle);
        stopped = stop(id);
        // The decoder is finished as soon as the stop returns, before any service. Only the voice
        // and the slot wait for the countdown.
        decoder = byte(SpeechStream::decoder_state);
        for (int n = 0; n < 5; ++n) {
            service();
            handles.push_back(field(SpeechStream::voice_handle));
            voice_states.push_back(read_u8(StreamVoiceRecord::at(voice) + StreamVoiceRecord::state));
            slots.push_back(byte(SpeechStream::slot_state));
        }
    });
    EXPECT_EQ(stopped, 1u);
    EXPECT_EQ(decoder, SpeechStream::decoder_finished);
    const std::uint32_t v = handles[0];
    EXPECT_LT(v, 32u);
    // Read the three lists by column, one for each service: the voice is kept for two, let go on
    // the third, and the slot stays taken until the fifth frees it.
    EXPECT_EQ(handles, (std::vector<std::uint32_t>{v, v, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}));
    EXPECT_EQ(voice_states, (std::vector<std::uint32_t>{1, 1, 0, 0, 0}));
    EXPECT_EQ(slots, (std::vector<std::uint32_t>{3, 3, 3, 3, 0}));
}

TEST_F(Player, ProgressAndMixChangesFindOnlyActiveStreams) {
    float unknown = 1, starting = 1, playing = 0, outside = 0;
    float untouched = 0, written_starting = 0, written_playing = 0, duration = 0;
    std::vector<std::uint32_t> mix;
    run([&] {
        start_player();
        load_rdram_directory();
        // A marker value: an id that names no stream must return 0 and leave the float as it was.
        write_float(0x80540000u, 7.0f);
        unknown = progress(5, 0x80540000u);
        untouched = read_float(0x80540000u);
        // Planted before the start to show that a stream still starting hands out whatever the
        // field holds. The real duration replaces it by the time the clip plays.
        write_float(stream + SpeechStream::duration, 1.5f);
        const std::uint32_t id = start_clip(narrow);
        starting = progress(id, 0x80540000u);
        written_starting = read_float(0x80540000u);
        serve_until([&] { return slot_is(SpeechStream::slot_playing); }, 40, 0);
        // 800 samples at 8 kHz are exactly 0.1 seconds, the progress expected below.
        play(800);
        playing = progress(id, 0x80540000u);
        written_playing = read_float(0x80540000u);
        // A float outside RDRAM is not written; the answer stands.
        outside = progress(id, 0x10000000u);
        duration = read_float(stream + SpeechStream::duration);
        // Each level keeps only its low byte: 0x1FF is stored as 0xFF, 0x120 as 0x20 and 0x105 as
        // 0x05.
        mix.push_back(v0_of(func_8008F434, {id, 0x1FF, 0x120, 0x105}, {0x77}));
        mix.insert(mix.end(), {byte(SpeechStream::voice_volume), byte(SpeechStream::voice_pan),
                               byte(SpeechStream::voice_effect), byte(SpeechStream::voice_send)});
    });
    EXPECT_EQ(unknown, 0.0f);
    EXPECT_EQ(untouched, 7.0f);
    EXPECT_EQ(starting, 0.0f);
    EXPECT_EQ(written_starting, 1.5f);
    EXPECT_EQ(playing, 0.1f);
    EXPECT_EQ(outside, 0.1f);
    EXPECT_EQ(written_playing, duration);
    // The send level goes to the voice only.
    EXPECT_EQ(mix, (std::vector<std::uint32_t>{1, 0xFF, 0x20, 0x05, 0}));
}

TEST_F(Player, AClipShorterThanThePrimingStopsAtItsLastFrame) {
    // Five frames of 160 samples make the 800 that the checks below count on.
    const Samples expected = expected_pcm(reference_samples(wide_frames()), {{0, 5}});
    std::uint32_t frames_left = 0, produced = 0, drain = 0;
    Samples primed, heard;
    int freed = 0;
    run([&] {
        start_player();
        load_rdram_directory();
        start_clip(tiny);
        // Nothing is consumed during the wait, so the primed samples are still at the start of the
        // block when they are read out below.
        ASSERT_GT(serve_until([&] { return slot_is(SpeechStream::slot_playing); }, 40, 0), 0);
        frames_left = half(SpeechStream::frames_left), produced = field(SpeechStream::produced_samples);
        drain = field(SpeechStream::drain_left);
        for (std::uint32_t s = 0; s < 800; ++s) primed.push_back(static_cast<std::int16_t>(read_u16(pcm_block() + 2 * s)));
        // 267 samples a service is a sixtieth of a second at 16 kHz, rounded up.
        freed = serve_until([&] { return slot_is(SpeechStream::slot_free); }, 100, 267, &heard);
    });
    EXPECT_EQ(frames_left, 0u);
    EXPECT_EQ(produced, 800u);
    // All of the clip is already decoded, so the drain is set to a full ring at 16 kHz, 4320
    // samples.
    EXPECT_EQ(drain, 4320u);
    EXPECT_EQ(primed, expected);
    ASSERT_GT(freed, 0);
    ASSERT_GE(heard.size(), 800u);
    EXPECT_EQ(Samples(heard.begin(), heard.begin() + 800), expected);
    EXPECT_EQ(Samples(heard.begin() + 800, heard.end()), Samples(heard.size() - 800, 0));
}

TEST_F(Player, WithoutItsBlockThePlayerStaysOff) {
    std::uint32_t ready = 1, loaded = 1, started = 0, slots_taken = 0;
    testing::internal::CaptureStdout();
    run([&] {
        start_player(false);
        // Takes 4096-byte pieces until the heap has none left. The PCM block is larger than that,
        // so the create call that follows cannot get it.
        while (call_v0(func_800020C0, {0x1000, 0}) != 0) {
        }
        call_v0(func_8008FB70, {});
        ready = read_u8(SpeechPlayer::ready);
        for (std::uint32_t k = 0; k < 4; ++k)
            slots_taken += read_u32(translated::records::RenderState::at(translated::records::RenderState::callbacks) + 4 * k) ==
                           SpeechPlayer::service;
        loaded = load_rdram_directory();
        started = start_clip(narrow);
        // A service on a player that was never made ready must simply return. The run would not
        // get to its end otherwise.
        service();
    });
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(ready, 0u);
    EXPECT_EQ(loaded, 0u);
    EXPECT_EQ(started, 0xFFFFFFFFu);
    EXPECT_EQ(slots_taken, 0u);
    EXPECT_NE(out.find("no PCM ring for speech"), std::string::npos) << out;
}

TEST_F(Player, NoStartReadsAMissingOrFailedDirectory) {
    std::vector<std::uint32_t> got;
    std::uint32_t table = 1, count = 1;
    run([&] {
        start_player();
        got.push_back(start_clip(narrow));  // created, nothing loaded
        got.push_back(load_rdram_directory());
        const std::uint32_t id = start_clip(narrow);
        got.push_back(id);
        stop(id);
        // A directory whose table runs out of RDRAM, and one whose table
        // would not fit a 32-bit size.
        write_u32(0x8FFFFF00u, 0x08000000u);
        got.push_back(call_v0(func_8008FA08, {0x8FFFFF00u, 0}));
        // A failed load also clears the table and count of the good directory before it, so the
        // next start is refused instead of reading stale entries.
        table = read_u32(SpeechPlayer::dir_table), count = read_u32(SpeechPlayer::clip_count);
        got.push_back(start_clip(narrow));
        // Loads a good directory again, so the second failure too has something to clear.
        load_rdram_directory();
        // At only 4 bytes an entry, 0x40000000 entries come to 2 to the power of 32, which a
        // 32-bit product turns into 0, a size that would pass a plain range check.
        write_u32(0x80540000u, 0x40000000u);
        got.push_back(call_v0(func_8008FA08, {0x80540000u, 0}));
        got.push_back(start_clip(narrow));
        // The two are joined with an or, so the result is 0 only when both were cleared.
        got.push_back(read_u32(SpeechPlayer::dir_table) | read_u32(SpeechPlayer::clip_count));
    });
    EXPECT_EQ(got, (std::vector<std::uint32_t>{0xFFFFFFFFu, 1, 0, 0, 0xFFFFFFFFu, 0, 0xFFFFFFFFu, 0}));
    EXPECT_EQ(table, 0u);
    EXPECT_EQ(count, 0u);
}

TEST_F(Player, ClipsThatEndBeforeTheirFramesEndInSilence) {
    struct Case {
        std::uint32_t clip;
        std::size_t good_frames, at_most_sounding;
    };
    const std::vector<Samples> reference = narrow_reference();
    // The first number is the frames that must match the reference, the second the frames after
    // which all must be silent. The long header may sound one frame past its data, so its samples
    // 1600 to 1759 are left unchecked.
    const Case cases[] = {{long_header, 10, 11}, {cut_mid_frame, 9, 9}, {off_cartridge, 0, 0}};
    std::vector<Samples> heard(std::size(cases));
    std::vector<int> freed(std::size(cases), 0);
    run([&] {
        start_player();
        load_rdram_directory();
        for (std::size_t k = 0; k < std::size(cases); ++k) {
            // Even the damaged clips start, since the header is read only later by the services.
            // The slot must be free again each time for the next case to begin.
            ASSERT_NE(start_clip(cases[k].clip), 0xFFFFFFFFu);
            freed[k] = serve_until([&] { return slot_is(SpeechStream::slot_free); }, 400, 133, &heard[k]);
        }
    });
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        ASSERT_GT(freed[k], 0) << c.clip;
        const Samples good = expected_pcm(reference, {{0, c.good_frames}});
        // Guards the iterators below: for the long header at least 11 * 160 = 1760 samples must
        // have been heard before the tail can be cut off there.
        ASSERT_GE(heard[k].size(), 160 * c.at_most_sounding) << c.clip;
        EXPECT_EQ(Samples(heard[k].begin(), heard[k].begin() + static_cast<std::ptrdiff_t>(good.size())), good) << c.clip;
        const auto sounding = static_cast<std::ptrdiff_t>(160 * c.at_most_sounding);
        EXPECT_EQ(Samples(heard[k].begin() + sounding, heard[k].end()), Samples(heard[k].size() - sounding, 0)) << c.clip;
    }
}

}  // namespace
