/*
 * Builds a music sequence in memory and serialises it into one big-endian byte image. Small
 * helpers make note-stream events, control streams and track list entries; a Sequence collects
 * them, and the number its pattern() returns is what play() takes. Nothing is encoded until
 * bytes() runs, which reserves the header and tables first, then appends the tempo map, track
 * lists and patterns, writing each block's offset from the image's start back into its table. Note
 * streams and track lists get no terminator by themselves, so callers add end_of_stream() and
 * end_at().
 */
#pragma once
// The sequence writer of the music tests and benchmarks: a sequence's
// header, track lists, patterns with their note, bend and modulation
// streams, and its tempo map, laid out as the game image holds them.
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "records/music.h"

namespace music_test {

using namespace translated::records;

// ---- sequences --------------------------------------------------------------

// A note-stream event as the stream holds it.
struct Event {
    std::uint16_t delta;
    std::uint8_t first, second;
    // Selects the long form: bytes() writes the duration and advances by the larger size only when
    // this is set.
    bool note = false;
    std::uint16_t duration = 0;
};
inline Event note(std::uint16_t delta, std::uint8_t key, std::uint8_t velocity, std::uint16_t duration) {
    return {delta, key, velocity, true, duration};
}
// A note whose number is the whole byte (128 to 255).
inline Event high_note(std::uint16_t delta, std::uint8_t key, std::uint8_t velocity, std::uint16_t duration) {
    return {delta, key, velocity, true, duration};
}
// The set top bit of the first byte and the clear one of the second tell this from a controller,
// which sets both: program 5 gives 0x85, 0x00.
inline Event program_change(std::uint16_t delta, std::uint8_t program) {
    return {delta, static_cast<std::uint8_t>(0x80 | program), 0x00};
}
// The value goes before the number, both with the top bit set: number 7 with value 100 gives 0xE4,
// 0x87. Number 127 with value 127 would give 0xFF, 0xFF, the same bytes as end_of_stream().
inline Event controller(std::uint16_t delta, std::uint8_t number, std::uint8_t value) {
    return {delta, static_cast<std::uint8_t>(0x80 | value), static_cast<std::uint8_t>(0x80 | number)};
}
inline Event marker(std::uint16_t delta) { return controller(delta, NoteEvent::marker, 0); }
inline Event rest(std::uint16_t delta) { return {delta, 0, 0}; }
inline Event end_of_stream(std::uint16_t delta = 0) { return {delta, 0xFF, 0xFF}; }

// One (delta, increment) pair of a bend or modulation stream, encoded in
// the fewest bytes; raw bytes for streams that say exactly what they hold.
struct Step {
    std::uint32_t delta;
    std::int32_t increment;
};
inline std::vector<std::uint8_t> control_stream(std::initializer_list<Step> steps, bool ended = true) {
    std::vector<std::uint8_t> out;
    for (const Step& s : steps) {
        // Deltas from 0x80 take two bytes, the high one flagged by its top bit: 300 gives 0x81,
        // 0x2C. Fifteen bits are kept, so a delta must not exceed 0x7FFF.
        if (s.delta < 0x80) out.push_back(static_cast<std::uint8_t>(s.delta));
        else out.push_back(static_cast<std::uint8_t>(0x80 | (s.delta >> 8))), out.push_back(static_cast<std::uint8_t>(s.delta));
        // One byte holds a seven-bit two's complement value, so -1 becomes 0x7F and -64 becomes
        // 0x40.
        if (s.increment >= -64 && s.increment < 64) {
            out.push_back(static_cast<std::uint8_t>(s.increment & 0x7F));
        } else {
            // Fifteen-bit two's complement, for -16384 to 16383: -100 masks to 0x7F9C and is
            // stored as 0xFF, 0x9C.
            const std::uint32_t v = static_cast<std::uint32_t>(s.increment) & 0x7FFF;
            out.push_back(static_cast<std::uint8_t>(0x80 | (v >> 8))), out.push_back(static_cast<std::uint8_t>(v));
        }
    }
    // The end is a two-byte delta of zero, which no step within range produces because a zero
    // delta is written as the single byte 0x00.
    if (ended) out.push_back(0x80), out.push_back(0x00);
    return out;
}

struct PatternData {
    std::vector<Event> notes{};
    std::vector<std::uint8_t> bend{}, modulation{};  // empty: none
};

// A track list entry: a pattern reference, a loop marker or the end.
struct Entry {
    std::uint32_t time;
    std::uint32_t pattern;  // or TrackListEntry::loop_marker, end_of_track
    std::int8_t transpose = 0;
    std::int8_t velocity_offset = 0;
    std::uint8_t program = TrackListEntry::keep;
    std::uint8_t volume = TrackListEntry::keep;
    // Written only for a loop marker, in place of the transpose and velocity offset.
    std::uint16_t loop_target = 0;
};
inline Entry play(std::uint32_t time, std::uint32_t pattern, std::int8_t transpose = 0, std::int8_t velocity = 0) {
    return {time, pattern, transpose, velocity};
}
inline Entry loop_to(std::uint32_t time, std::uint16_t index) {
    Entry e{time, TrackListEntry::loop_marker};
    e.loop_target = index;
    return e;
}
inline Entry end_at(std::uint32_t time) { return {time, TrackListEntry::end_of_track}; }

class Sequence {
public:
    std::uint32_t tempo = 120, loop_time = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> tempo_map;  // (time, tempo); the end is added

    // Pattern numbers in the order added.
    std::uint32_t pattern(const PatternData& p) {
        patterns_.push_back(p);
        return static_cast<std::uint32_t>(patterns_.size() - 1);
    }
    // Replaces the track's earlier list and also its channel, so a separate channel() call has to
    // come after this one. The track number indexes the arrays directly and must be below
    // MusicPlayer::tracks.
    void track(std::uint32_t t, std::vector<Entry> entries, std::uint8_t channel = 0) {
        tracks_[t] = std::move(entries);
        channels_[t] = channel;
    }
    void channel(std::uint32_t t, std::uint8_t c) { channels_[t] = c; }

    // The bytes, header first.
    std::vector<std::uint8_t> bytes() const {
        std::vector<std::uint8_t> b(SequenceHeader::size, 0);
        const auto put32 = [&b](std::size_t at, std::uint32_t v) {
            for (int k = 0; k < 4; ++k) b[at + k] = static_cast<std::uint8_t>(v >> (24 - 8 * k));
        };
        // Appends n zero bytes at the next multiple of four (a 13-byte image continues at 16) and
        // returns their offset. Offsets are used throughout because a resize may move the storage.
        const auto grow = [&b](std::size_t n) {
            const std::size_t at = (b.size() + 3) & ~std::size_t{3};
            b.resize(at + n, 0);
            return at;
        };
        const std::size_t track_table = grow(4 * MusicPlayer::tracks);
        const std::size_t channel_map = grow(MusicPlayer::tracks);
        for (std::uint32_t t = 0; t < MusicPlayer::tracks; ++t) b[channel_map + t] = channels_[t];
        // Keeps one zero word even without patterns, so the table's offset never coincides with
        // the block that follows.
        const std::size_t pattern_table = grow(4 * (patterns_.empty() ? 1 : patterns_.size()));
        put32(SequenceHeader::track_table, static_cast<std::uint32_t>(track_table));
        put32(SequenceHeader::pattern_table, static_cast<std::uint32_t>(pattern_table));
        put32(SequenceHeader::channel_map, static_cast<std::uint32_t>(channel_map));
        put32(SequenceHeader::tempo, tempo);
        put32(SequenceHeader::loop_time, loop_time);
        if (!tempo_map.empty()) {
            const std::size_t at = grow(TempoMapEntry::size * (tempo_map.size() + 1));
            put32(SequenceHeader::tempo_map, static_cast<std::uint32_t>(at));
            for (std::size_t k = 0; k < tempo_map.size(); ++k) {
                put32(at + 8 * k, tempo_map[k].first);
                put32(at + 8 * k + 4, tempo_map[k].second);
            }
            // Only the time word is set; the end entry's tempo stays zero from grow.
            put32(at + 8 * tempo_map.size(), TempoMapEntry::end);
        }
        for (std::uint32_t t = 0; t < MusicPlayer::tracks; ++t) {
            const std::vector<Entry>& list = tracks_[t];
            // An unused track keeps a zero word in the track table.
            if (list.empty()) continue;
            const std::size_t at = grow(TrackListEntry::size * list.size());
            put32(track_table + 4 * t, static_cast<std::uint32_t>(at));
            for (std::size_t k = 0; k < list.size(); ++k) {
                const Entry& e = list[k];
                const std::size_t r = at + TrackListEntry::size * k;
                put32(r + TrackListEntry::time, e.time);
                b[r + TrackListEntry::program] = e.program;
                b[r + TrackListEntry::volume] = e.volume;
                b[r + TrackListEntry::pattern] = static_cast<std::uint8_t>(e.pattern >> 8);
                b[r + TrackListEntry::pattern + 1] = static_cast<std::uint8_t>(e.pattern);
                if (e.pattern == TrackListEntry::loop_marker) {
                    b[r + 0xA] = static_cast<std::uint8_t>(e.loop_target >> 8);
                    b[r + 0xB] = static_cast<std::uint8_t>(e.loop_target);
                } else {
                    b[r + TrackListEntry::transpose] = static_cast<std::uint8_t>(e.transpose);
                    b[r + TrackListEntry::velocity_offset] = static_cast<std::uint8_t>(e.velocity_offset);
                }
            }
        }
        for (std::size_t p = 0; p < patterns_.size(); ++p) {
            const PatternData& d = patterns_[p];
            // Counts the pattern's own fields and its events only; the bend and modulation streams
            // get blocks of their own afterwards.
            std::size_t length = Pattern::note_stream;
            for (const Event& e : d.notes) length += e.note ? NoteEvent::note_size : NoteEvent::short_size;
            const std::size_t at = grow(length);
            put32(pattern_table + 4 * p, static_cast<std::uint32_t>(at));
            std::size_t w = at + Pattern::note_stream;
            for (const Event& e : d.notes) {
                b[w] = static_cast<std::uint8_t>(e.delta >> 8), b[w + 1] = static_cast<std::uint8_t>(e.delta);
                b[w + 2] = e.first, b[w + 3] = e.second;
                if (e.note) b[w + 4] = static_cast<std::uint8_t>(e.duration >> 8), b[w + 5] = static_cast<std::uint8_t>(e.duration);
                w += e.note ? NoteEvent::note_size : NoteEvent::short_size;
            }
            for (const auto& [field, stream] : {std::pair{Pattern::bend_stream, &d.bend}, std::pair{Pattern::modulation_stream, &d.modulation}}) {
                // The field stays zero for an absent stream. A control_stream() with no steps but
                // its end is two bytes long, so it counts as present.
                if (stream->empty()) continue;
                const std::size_t s = grow(stream->size());
                for (std::size_t k = 0; k < stream->size(); ++k) b[s + k] = (*stream)[k];
                put32(at + field, static_cast<std::uint32_t>(s));
            }
        }
        return b;
    }

private:
    std::vector<PatternData> patterns_;
    std::vector<Entry> tracks_[MusicPlayer::tracks];
    std::uint8_t channels_[MusicPlayer::tracks] = {};
};

}  // namespace music_test
