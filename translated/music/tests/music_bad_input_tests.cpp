// Sequences and handles come from game data and mods: what lies outside
// RDRAM, channels, tracks and buses out of range, loops within one update
// and streams past their data are refused or skipped with one line each,
// and random sequences over all eight players, with random control calls,
// run clean for 100,000 updates.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "music/tests/music_fixture.h"

using namespace music_test;

namespace {

// The id of the sound the tests install with engine() and name in their instrument tables.
constexpr std::uint32_t sound = 60;
// The first address past usable RDRAM. Data placed a few bytes below it begins inside and runs
// out.
const std::uint32_t rdram_end = 0x80000000u + static_cast<std::uint32_t>(vantor::rdram_usable_size);

// Adds the instrument tables the tests share and a way to read what a call prints. said() must not
// be nested or used while another capture of stdout is open, since googletest allows one at a
// time.
class MusicBadInput : public MusicTest {
protected:
    std::uint32_t table() { return instruments({{sound, 50, 8, 0, 0}}); }
    std::uint32_t empty() { return instruments({}); }
    // Runs body capturing what it prints.
    std::string said(const std::function<void()>& body) {
        testing::internal::CaptureStdout();
        body();
        return testing::internal::GetCapturedStdout();
    }
};

// One way to spoil a good sequence. spoil edits a copy of its bytes before they reach RDRAM, and
// message is the part of the printed line to look for, cut short where the address would follow.
struct Refusal {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> spoil;  // of a good sequence's bytes
    const char* message;
};

// Each refused start must return 0xFFFFFFFF, print its own reason and leave no player allocated.
// The first four cases spoil the sequence; the last two put the header or the instrument table
// across RDRAM's end.
TEST_F(MusicBadInput, AStartOnBadSequenceDataIsRefused) {
    // Stores big-endian, the order in which the emulated side reads a word: 0x7F000000 becomes the
    // bytes 7F 00 00 00.
    const auto set32 = [](std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k) b[at + k] = static_cast<std::uint8_t>(v >> (24 - 8 * k));
    };
    // The offsets count from the header. With the header at 0x8060xxxx, 0x7F000000 leads to
    // 0xFF60xxxx, which gives the 0xFF6 in the first message; 0x7FFFFFF0 wraps past 32 bits to a
    // low address. For the channel case 16 is the smallest value that is refused.
    const Refusal cases[] = {
        {"the track table leaves RDRAM", [&](auto& b) { set32(b, SequenceHeader::track_table, 0x7F000000); },
         "func_8007B670: track table outside RDRAM at 0xFF6"},
        {"the channel map leaves RDRAM", [&](auto& b) { set32(b, SequenceHeader::channel_map, 0x7FFFFFF0); },
         "func_8007B670: channel map outside RDRAM at 0x"},
        {"a channel above 15", [&](auto& b) { b[0x118 + 9] = 16; }, "func_8007B670: channel map names a channel above 15 at 0x"},
        {"the tempo map leaves RDRAM", [&](auto& b) { set32(b, SequenceHeader::tempo_map, 0x7F800000); },
         "func_8007B670: tempo map outside RDRAM at 0x"},
    };
    std::vector<std::uint32_t> results;
    std::vector<std::string> lines;
    std::uint32_t header_outside = 0, table_outside = 0;
    run([&] {
        engine({sound});
        Sequence s;
        s.track(0, {end_at(0)});
        for (const Refusal& c : cases) {
            std::vector<std::uint8_t> b = s.bytes();
            c.spoil(b);
            // The bytes are written by hand because they were altered after bytes() built them.
            // Moving seq_next on gives each case its own address, so no case overwrites another
            // and the printed addresses differ.
            const std::uint32_t at = seq_next;
            for (std::size_t k = 0; k < b.size(); ++k) write_u8(at + static_cast<std::uint32_t>(k), b[k]);
            seq_next += 0x1000;
            lines.push_back(said([&] { results.push_back(start(table(), empty(), 0, at)); }));
        }
        // The header's first 8 bytes lie in RDRAM and the rest does not, so a test of the start
        // address alone would let it through.
        lines.push_back(said([&] { header_outside = start(table(), empty(), 0, rdram_end - 8); }));
        // The sequence is good here, which leaves the table, with 4 bytes before RDRAM's end, as
        // the one reason to refuse.
        lines.push_back(said([&] { table_outside = start(rdram_end - 4, empty(), 0, place(s)); }));
    });
    // lines holds the spoiled cases in order, then the header case at std::size(cases) and the
    // table case at the back. A case added after the loop would shift what back() means.
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        EXPECT_EQ(results[k], 0xFFFFFFFFu) << cases[k].what;
        EXPECT_NE(lines[k].find(cases[k].message), std::string::npos) << cases[k].what << ": " << lines[k];
    }
    EXPECT_EQ(header_outside, 0xFFFFFFFFu);
    EXPECT_NE(lines[std::size(cases)].find("sequence header outside RDRAM"), std::string::npos) << lines[std::size(cases)];
    EXPECT_EQ(table_outside, 0xFFFFFFFFu);
    EXPECT_NE(lines.back().find("instrument table leaves RDRAM"), std::string::npos) << lines.back();
    // A refusal that came after a player had been taken must give it back, or repeated bad starts
    // would use up all eight.
    for (std::uint32_t n = 0; n < 8; ++n) EXPECT_FALSE(allocated(n)) << n;
}

// Covers faults that a start lets pass and an update meets: a pattern table entry outside RDRAM,
// and a note stream that reaches RDRAM's end. The second must also end the stream, not just print
// a line.
TEST_F(MusicBadInput, BadPatternsAndStreamsEndWithALine) {
    std::string missing, past_end, stream_past_end;
    bool ended = false;
    run([&] {
        engine({sound});
        // Pattern 9 does not exist: its table entry lies past the data,
        // where RDRAM still holds zeros, so it reads as pattern offset 0 —
        // the header itself, which is no pattern either but lies in RDRAM.
        // A pattern number whose table entry leaves RDRAM is refused.
        Sequence s;
        // The entry's address is the table plus 4 * 0x7FFF = 0x1FFFC. With the header at
        // 0x80600000 and the table offset 0x7F000000 set below, that is 0xFF61FFFC, the address
        // the expected line ends in.
        s.track(0, {play(0, 0x7FFF), end_at(10)});
        const std::uint32_t header = place(s);
        write_u32(header + SequenceHeader::pattern_table, 0x7F000000);
        start(table(), empty(), 0, header);
        // The line is captured from the update, not from the start: the pattern table is first
        // read when the play entry falls due.
        missing = said([&] { update(); });
        // A note stream that runs into RDRAM's end.
        const std::uint32_t last = rdram_end - 16;
        Sequence t;
        t.track(0, {play(0, t.pattern({{rest(0)}})), end_at(3840)});
        // The pattern table holds offsets from the header, so entry 0 becomes last - second, the
        // distance from this header to the final 16 bytes.
        const std::uint32_t second = place(t);
        // Pattern 0 moved to RDRAM's last 16 bytes: a rest, then nothing.
        write_u32(second + read_u32(second + SequenceHeader::pattern_table), last - second);
        // Clears the bytes so that the result does not depend on what RDRAM held there before.
        for (std::uint32_t k = 0; k < 16; ++k) write_u8(last + k, 0);
        start(table(), empty(), 0, second);
        // The end marker at 3840 cannot cut this short: a step is below 256 ticks and the
        // look-ahead at most 127, so four updates stay under 1152.
        stream_past_end = said([&] {
            for (int k = 0; k < 4; ++k) update();
        });
        // Player 1, because the first sequence still holds player 0. A cursor of 0 marks a stream
        // that has ended.
        ended = read_u32(player(1) + MusicPlayer::pattern(0) + PatternStream::note_cursor) == 0;
    });
    EXPECT_NE(missing.find("func_8007C5AC: pattern table entry outside RDRAM at 0xFF61FFFC"), std::string::npos) << missing;
    EXPECT_NE(stream_past_end.find("func_8007BC78: note stream runs outside RDRAM at 0x"), std::string::npos) << stream_past_end;
    EXPECT_TRUE(ended);
}

// A marker that is due again as soon as it has been followed could keep one update busy for ever.
// The test shows that it is followed once, the rest is left to the next update, and the line about
// it is not repeated.
TEST_F(MusicBadInput, ALoopWithinOneUpdateIsFollowedOnceAnUpdate) {
    std::string lines;
    std::uint32_t loops = 0;
    run([&] {
        engine({sound});
        Sequence s;
        // The marker loops to itself at time 0: every update it is due at once.
        s.track(0, {loop_to(0, 0)});
        // The second track loops to its entry 1, which is this marker itself, so its pattern is
        // not started again by the loop.
        s.track(1, {play(0, s.pattern({{rest(0), end_of_stream()}})), loop_to(1, 0)});
        start(table(), empty(), 0, place(s));
        lines = said([&] {
            for (int k = 0; k < 10; ++k) update();
        });
        loops = player_u16(0, MusicPlayer::loop_count);
    });
    // Ten updates, ten loops: one for each update.
    EXPECT_EQ(loops, 10u);
    EXPECT_NE(lines.find("func_8007C5AC: loop lies within one update's look-ahead, at 0x"), std::string::npos) << lines;
    // One line for each marker, not one an update.
    std::size_t count = 0;
    // Counts the lines by a word of the message. Two markers at two addresses make two different
    // lines, and say() drops the repeats from later updates.
    for (std::size_t at = lines.find("look-ahead"); at != std::string::npos; at = lines.find("look-ahead", at + 1)) ++count;
    EXPECT_EQ(count, 2u) << lines;
}

// Bad track and bus pairs are dropped one by one, so a good pair in the same list still takes
// effect. The later queries with track 64 and bus 40 must print a line as well.
TEST_F(MusicBadInput, TracksChannelsAndBusesOutOfRangeAreLeftOut) {
    std::string pairs, query;
    std::uint32_t bus_of_track_2 = 0;
    run([&] {
        engine({sound});
        Sequence s;
        s.track(0, {end_at(1000)});
        // The pair list sits 0x40 bytes into scratch, clear of the start parameters at its
        // beginning that are filled in below.
        const std::uint32_t list = scratch + 0x40;
        // (2, 7) is good; (64, 7) and (3, 32) name what does not exist.
        const std::uint8_t bytes[] = {2, 7, 64, 7, 3, 32};
        // Six bytes make three pairs of track, then bus; the count written to bus_pairs below has
        // to agree.
        for (std::uint32_t k = 0; k < 6; ++k) write_u8(list + k, bytes[k]);
        write_u32(scratch + PlayerStartParams::flags, PlayerStartParams::flag_buses);
        write_u8(scratch + PlayerStartParams::bus_pairs, 3);
        write_u32(scratch + PlayerStartParams::bus_pair_list, list);
        std::uint32_t h = 0;
        pairs = said([&] { h = start(table(), empty(), 0, place(s), scratch); });
        bus_of_track_2 = player_u8(0, MusicPlayer::track_buses + 2);
        query = said([&] {
            v0_of(func_8007E048, {h, 64, 3});
            v0_of(func_8007E048, {h, 3, 40});
        });
    });
    EXPECT_EQ(bus_of_track_2, 7u);
    // Track 3 keeps 23, the bus the other tracks have too, because its pair named bus 32.
    EXPECT_EQ(player_u8(0, MusicPlayer::track_buses + 3), 23u);
    EXPECT_NE(pairs.find("track bus pair names a track above 63 or a bus above 31"), std::string::npos) << pairs;
    EXPECT_NE(query.find("func_8007E048: track bus asked for a track above 63 or a bus above 31"), std::string::npos) << query;
    // Looks at the whole array, so a pair that landed on a wrong track would show. Track 2 is the
    // one that was meant to change.
    for (std::uint32_t t = 0; t < 64; ++t) {
        if (t == 2) continue;
        EXPECT_EQ(player_u8(0, MusicPlayer::track_buses + t), 23u) << t;
    }
}

// ---- random sequences -------------------------------------------------------

class RandomMusic : public MusicBadInput, public ::testing::WithParamInterface<std::uint32_t> {};

// Plays random songs with random control calls and checks that the note nodes still add up. Four
// seeds of 25000 updates make the 100,000. What the songs print is thrown away; what counts is
// that nothing stops and no node is lost.
TEST_P(RandomMusic, EightPlayersRunClean) {
    constexpr std::uint32_t updates = 25000;
    std::uint64_t started = 0, notes = 0;
    run([&] {
        std::mt19937 engine_rng(GetParam());
        // Gives 0 to n - 1, so n must not be 0. All choices draw from this one generator: an added
        // or removed call changes everything that follows for the same seed.
        const auto rng = [&engine_rng](std::uint32_t n) { return static_cast<std::uint32_t>(engine_rng() % n); };
        engine({sound, sound + 1});
        // The second sound's macro waits 20 ms and ends, so some notes finish by themselves and
        // not through the sequence.
        program(sound + 1, {sound_test::wait_ms(20), sound_test::end_macro()});
        const std::uint32_t melodic = instruments({{sound, 50, 8, 0, 0}, {sound + 1, 40, 4, 1, 1}, {sound, 30, 2, 0xFF, 9}});
        const std::uint32_t drums = instruments({{sound + 1, 60, 2, 9, 0}});
        const auto random_sequence = [&] {
            Sequence s;
            // The 1 + keeps the tempo from being 0; it runs from 1 to 400.
            s.tempo = 1 + rng(400);
            s.loop_time = rng(800);
            if (rng(2) == 0)
                for (std::uint32_t k = 0, t = 0; k < rng(5); ++k) s.tempo_map.push_back({t += rng(2000), 1 + rng(300)});
            const std::uint32_t patterns = 1 + rng(6);
            for (std::uint32_t p = 0; p < patterns; ++p) {
                PatternData d;
                for (std::uint32_t k = rng(40); k > 0; --k) {
                    // One delta in six may be any 16-bit value, the others stay below 200, so
                    // patterns mix dense notes with very long gaps.
                    const std::uint16_t delta = static_cast<std::uint16_t>(rng(6) == 0 ? rng(65536) : rng(200));
                    const std::uint8_t b1 = static_cast<std::uint8_t>(rng(256)), b2 = static_cast<std::uint8_t>(rng(256));
                    d.notes.push_back({delta, b1, b2, rng(2) == 0, static_cast<std::uint16_t>(rng(3000))});
                }
                // One pattern in three gets no end mark, and its note stream reads on into the
                // bytes behind it.
                if (rng(3) != 0) d.notes.push_back(end_of_stream());
                for (auto* stream : {&d.bend, &d.modulation})
                    for (std::uint32_t k = rng(3) == 0 ? rng(30) : 0; k > 0; --k) stream->push_back(static_cast<std::uint8_t>(rng(256)));
                s.pattern(d);
            }
            for (std::uint32_t t = 0; t < 64; ++t) {
                if (rng(3) != 0) continue;
                std::vector<Entry> list;
                std::uint32_t time = 0;
                // One to eight entries whose times never go back, though equal times can occur.
                for (std::uint32_t k = 1 + rng(8); k > 0; --k) {
                    time += rng(1500);
                    const std::uint32_t kind = rng(10);
                    // The target may be any index from 0 to 9, so it can point at the marker
                    // itself or past the end of a short list.
                    if (kind == 0) list.push_back(loop_to(time, static_cast<std::uint16_t>(rng(10))));
                    else if (kind == 1) list.push_back(end_at(time));
                    else {
                        // Up to two numbers past the last pattern: with 3 patterns the draw is 0
                        // to 4, and 3 and 4 do not exist.
                        Entry e = play(time, rng(patterns + 2), static_cast<std::int8_t>(rng(256)), static_cast<std::int8_t>(rng(256)));
                        e.program = static_cast<std::uint8_t>(rng(4) == 0 ? rng(256) : 0xFF);
                        e.volume = static_cast<std::uint8_t>(rng(4) == 0 ? rng(128) : 0xFF);
                        list.push_back(e);
                    }
                }
                // Most lists end as the game's do; the others run on into
                // whatever follows them.
                if (rng(4) != 0) list.push_back(end_at(time + rng(1500)));
                // The channel stays within 0 to 15, because one above 15 would have the whole
                // start refused.
                s.track(t, list, static_cast<std::uint8_t>(rng(16)));
            }
            return s;
        };
        std::vector<std::uint32_t> songs;
        // The songs are laid out once and shared, so several players may read the same one at the
        // same time.
        for (int k = 0; k < 16; ++k) songs.push_back(place(random_sequence()));
        std::vector<std::uint32_t> handles;
        // Handles stay in the list after their player is gone, so calls also get stale ones, and
        // small random numbers before the first start. One in five has the top bit set, which
        // player_of masks off.
        const auto handle = [&] {
            const std::uint32_t h = handles.empty() ? rng(20) : handles[rng(static_cast<std::uint32_t>(handles.size()))];
            return rng(5) == 0 ? h | 0x80000000u : h;
        };
        // The same instruments in a music bank, for the transitions' starts.
        install_music_bank(3, {{sound, 50, 8, 0, 0}, {sound + 1, 40, 4, 1, 1}, {sound, 30, 2, 0xFF, 9}},
                           {{sound + 1, 60, 2, 9, 0}});
        testing::internal::CaptureStdout();
        for (std::uint32_t u = 0; u < updates; ++u) {
            // About 625 tries in a run. A refused start returns 0xFFFFFFFF and is not kept as a
            // handle; the list holds the latest 64.
            if (rng(40) == 0) {
                const std::uint32_t h = start(melodic, drums, 0, songs[rng(16)]);
                if (h != 0xFFFFFFFFu) handles.push_back(h), ++started;
                if (handles.size() > 64) handles.erase(handles.begin());
            }
            // Each of the eight calls comes up about once in 200 updates, some 125 times in a run;
            // otherwise the update runs with no call.
            switch (rng(200)) {
            case 0: v0_of(func_8007DC6C, {handle()}); break;
            case 1: v0_of(func_8007CA48, {handle()}); break;
            case 2: v0_of(func_8007DCF4, {handle()}); break;
            case 3: v0_of(func_8007DD38, {handle(), static_cast<std::uint32_t>(engine_rng()), static_cast<std::uint32_t>(engine_rng())}); break;
            case 4: v0_of(func_8007CE60, {handle(), rng(0x400)}); break;
            case 5: v0_of(func_8007DF44, {rng(256), rng(300), handle(), rng(5)}); break;
            case 6: v0_of(func_8007DE34, {handle(), rng(2)}); break;
            case 7: {
                const std::uint32_t r = scratch + 0x100;
                // The request is filled with noise first, and the fields set below are then
                // written over it. In the other order the noise would destroy them.
                for (std::uint32_t k = 0; k < TransitionRequest::size; k += 4) write_u32(r + k, static_cast<std::uint32_t>(engine_rng()));
                write_u32(r + TransitionRequest::handle, handle());
                write_u32(r + TransitionRequest::switch_handle, handle());
                write_u32(r + TransitionRequest::sequence, songs[rng(16)]);
                // Bank 3 is the one installed above, so at least half of the requests name a bank
                // that exists.
                write_u16(r + TransitionRequest::bank, rng(2) == 0 ? 3 : rng(10));
                write_u16(r + TransitionRequest::program_set, rng(4) == 0 ? rng(65536) : 0);
                write_u16(r + TransitionRequest::fade_out_ms, rng(300));
                write_u16(r + TransitionRequest::fade_in_ms, rng(300));
                // The second argument is 0 in one call out of three, so the routine is run with
                // and without that address.
                v0_of(func_8007E0F8, {r, rng(3) == 0 ? 0 : scratch + 0x200});
                break;
            }
            default: break;
            }
            tick();
            // One player is looked at in each update, all eight in turn. The sum serves to show
            // that notes did sound.
            notes += sounding_notes(u % 8);
            // The pool has 256 nodes, so a longer free list would mean that a node was put on it
            // twice.
            ASSERT_LE(free_nodes(), 256u);
        }
        testing::internal::GetCapturedStdout();
        // Every node is on exactly one list.
        std::uint32_t held = free_nodes();
        // A lost node makes the sum smaller than 256, and a node on two lists makes it larger.
        for (std::uint32_t n = 0; n < 8; ++n) held += sounding_notes(n) + released_notes(n);
        EXPECT_EQ(held, 256u);
    });
    // Without these two a run in which no song started or no note sounded would pass as well.
    EXPECT_GT(started, 20u);
    EXPECT_GT(notes, 0u);
}

// Each value is a run of its own; a new seed adds another 25000 updates.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomMusic, ::testing::Values(1u, 2u, 3u, 4u));

}  // namespace
