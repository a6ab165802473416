#pragma once
// What the music group's routines share: the players by index and by
// handle, their clocks, the note lists, and the sequence data read only
// where it lies in RDRAM, with one line said about data that does not.
#include <cstdint>

#include "common/routine_support.h"
#include "halden/context.h"
#include "halden/translated.h"
#include "records/music.h"
#include "sound/sound_support.h"

namespace translated::music {

using sound::put16;
using sound::put32;
using sound::put8;
using sound::s32_at;
using sound::s8_at;
using sound::u16_at;
using sound::u32_at;
using sound::u8_at;

inline mips::gpr player_record(std::uint32_t n) { return mips::addr(records::MusicPlayer::at(n)); }

// The allocated player whose handle word is handle & 0x7FFFFFFF, else -1.
std::int32_t player_of(std::uint8_t* rdram, mips::gpr handle);
inline bool is_pending(mips::gpr handle) { return (mips::lo32(handle) & records::MusicPlayer::pending_bit) != 0; }

// Sequence and bank data come from the game image and from mods: each read
// of it is tested first. A failed test says one line (once for each place
// and value, and only the first lines of a run) and the caller skips what
// the data would have done.
bool readable(mips::gpr address, std::uint32_t size);
void say(const char* routine, const char* what, std::uint32_t value, const char* consequence);
bool data_at(const char* routine, const char* what, mips::gpr address, std::uint32_t size, const char* consequence);

// The ticks per update from the player's tempo and speed; a zero output
// rate ends in the break of the routine named.
void compute_step(std::uint8_t* rdram, mips::gpr player, std::uint32_t zero_break);
// A clock (fraction word, then ticks) moved on by the player's step.
void advance_clock(std::uint8_t* rdram, mips::gpr player, mips::gpr clock);
// Whether a time is due on a clock: not later than its ticks plus the
// look-ahead, compared unsigned.
bool due(std::uint8_t* rdram, mips::gpr player, mips::gpr clock, std::uint32_t time);

// The note lists: a node taken from the head of one list and pushed on the
// head of another, and a whole list put in front of the free list. Nodes
// must be nodes of the pool; a list that leaves it or runs in a circle is
// broken state and stops.
mips::gpr checked_node(const char* routine, mips::gpr node);
void unlink(std::uint8_t* rdram, mips::gpr head, mips::gpr node);
void push(std::uint8_t* rdram, mips::gpr head, mips::gpr node);
void free_list(std::uint8_t* rdram, const char* routine, mips::gpr head);

// The level A fade of a bus (level, ms, bus, end action, handle).
void fade_bus(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t level, std::uint32_t ms, std::uint32_t bus,
              std::uint32_t action, mips::gpr handle);

// Whether the audio is initialised, as every entry point asks first.
bool audio_initialised(std::uint8_t* rdram);

}  // namespace translated::music
