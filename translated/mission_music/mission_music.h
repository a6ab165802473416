#pragma once
// The mission music in the missions overlay: the start of a track with its
// fades, cross-fades and the cache of paused sequences; the per-frame update
// with its waits, zone condition and cues and the decision of the next
// track; the set-up, reset, fade-out, stop, restart, cues and the tracks a
// mission script names; and the preload of the mission's banks and
// sequences.
#include <cstdint>
#include <span>

#include "records/mission_music.h"
#include "sections/code_sections.h"
#include "halden/context.h"
#include "halden/translated.h"

// ---- the track start and the sequence cache ----
// incoming_track started: faded from silence, replacing a stopped track, or
// cross-faded from the current one, a cached sequence resumed when asked.
[[gnu::noinline]] void ovl0_func_800DECC0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 tag: current_track's sequence kept in the cache under that tag.
[[gnu::noinline]] void ovl0_func_800DEC10(std::uint8_t* rdram, RegisterContext* ctx);

// ---- the per-frame update and the decision ----
// f12 frame step: the mission's own track asked for on the first call, fades
// completed, else the request handler run.
[[gnu::noinline]] void ovl0_func_800E0DB8(std::uint8_t* rdram, RegisterContext* ctx);
// f12 frame step: waits, the cue's end, the zone condition, the decision.
[[gnu::noinline]] void ovl0_func_800E01F0(std::uint8_t* rdram, RegisterContext* ctx);
// next_track filled from cues, zones, waits and the script track.
[[gnu::noinline]] void ovl0_func_800DFA28(std::uint8_t* rdram, RegisterContext* ctx);
// v0 the zone condition, 0 or 1.
[[gnu::noinline]] void ovl0_func_800DF670(std::uint8_t* rdram, RegisterContext* ctx);
// v0 1 with zone_track set to the condition's track while it holds, else 0.
[[gnu::noinline]] void ovl0_func_800DF750(std::uint8_t* rdram, RegisterContext* ctx);
// a0 music_reevaluate's new value: the script track made the mission's own.
[[gnu::noinline]] void ovl0_func_800DF84C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 music_request: the mission's own track and its zone parameters set and started.
[[gnu::noinline]] void ovl0_func_800E083C(std::uint8_t* rdram, RegisterContext* ctx);

// ---- control ----
// a0 forget (nonzero: the current track forgotten too): the machine reset.
[[gnu::noinline]] void ovl0_func_800E09F4(std::uint8_t* rdram, RegisterContext* ctx);
// The mission's music set up: banks 29 and 30 and the shared sequences; v0 1.
[[gnu::noinline]] void ovl0_func_800E0B08(std::uint8_t* rdram, RegisterContext* ctx);
// f12 fade time: every cached sequence stopped, the playing one faded out.
[[gnu::noinline]] void ovl0_func_800E0C70(std::uint8_t* rdram, RegisterContext* ctx);
// The sequences stopped and the data files freed; v0 1.
[[gnu::noinline]] void ovl0_func_800E1600(std::uint8_t* rdram, RegisterContext* ctx);
// The mission's own track started again; v0 1, or 0 before the music started.
[[gnu::noinline]] void ovl0_func_800E1674(std::uint8_t* rdram, RegisterContext* ctx);
// a0 bank, a1 sequence: a one-shot cue queued.
[[gnu::noinline]] void ovl0_func_800E1744(std::uint8_t* rdram, RegisterContext* ctx);
// a0 cue index: the cue queued; v0 3 for an index of 8 or more.
[[gnu::noinline]] void ovl0_func_800E1794(std::uint8_t* rdram, RegisterContext* ctx);
// a0 name, a1 selector 0..3: the named zone's track queued for the script
// (v0 1 when no entry has the name); the second applies it at once.
[[gnu::noinline]] void ovl0_func_800E1230(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800E141C(std::uint8_t* rdram, RegisterContext* ctx);

// ---- the preload ----
// The mission's banks registered and its sequences loaded; v0 1.
[[gnu::noinline]] void ovl0_func_800E1654(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800E0514(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated::mission_music {

// The music's globals and records by their literal addresses.
inline std::uint32_t u8_at(std::uint8_t* rdram, std::uint32_t a) { return mips::lo32(mips::lbu(rdram, mips::addr(a))); }
inline std::uint32_t u16_at(std::uint8_t* rdram, std::uint32_t a) { return mips::lo32(mips::lhu(rdram, mips::addr(a))); }
inline std::uint32_t u32_at(std::uint8_t* rdram, std::uint32_t a) { return mips::lo32(mips::lw(rdram, mips::addr(a))); }
inline void set_u8(std::uint8_t* rdram, std::uint32_t a, std::uint32_t v) { mips::sb(rdram, mips::addr(a), v); }
inline constexpr mips::gpr no_handle = -1;

// A whole track record copied.
void copy_track(std::uint8_t* rdram, std::uint32_t to, std::uint32_t from);
std::uint32_t track_key(std::uint8_t* rdram, std::uint32_t track);
// The number of track_table entries before its end mark.
std::uint32_t table_count(std::uint8_t* rdram, const char* routine);
// Whether track number n names an entry of the table: the numbers that
// level data and scripts give are bounded here, a larger one is ignored
// with one line.
bool names_entry(std::uint8_t* rdram, const char* routine, std::uint32_t n);
// sound_bank, sequence and volume of entry n - 2 into the record.
void fill_from_table(std::uint8_t* rdram, std::uint32_t track, std::uint32_t n);
// The index of the mission's own track in the table, or -1 with one line
// when its key is missing (the music is then silent).
std::int32_t own_track_index(std::uint8_t* rdram, const char* routine);
// A time in seconds as the sound engine's duration: times the scale at
// `scale`, turned unsigned against the threshold at `threshold`, the low 16
// bits kept.
std::uint32_t duration(std::uint8_t* rdram, float seconds, std::uint32_t scale, std::uint32_t threshold);
// slot_count set to the number of cache slots that hold a key.
void count_slots(std::uint8_t* rdram);

}  // namespace translated::mission_music

namespace translated {

std::span<const FunctionEntry> mission_music_functions();

}  // namespace translated
