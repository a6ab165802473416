#pragma once
// What the sound group's routines share: the voice records by slot, the
// audio lock held for a whole change, and game data read only where it lies
// in RDRAM.
#include <cstdint>

#include "common/routine_support.h"
#include "halden/context.h"
#include "halden/translated.h"
#include "records/addresses.h"
#include "records/sound.h"

namespace translated::sound {

// The byte, halfword and word at an emulated address.
inline std::uint32_t u8_at(std::uint8_t* rdram, mips::gpr at) { return mips::lo32(mips::lbu(rdram, at)); }
inline std::uint32_t u16_at(std::uint8_t* rdram, mips::gpr at) { return mips::lo32(mips::lhu(rdram, at)); }
inline std::int32_t s16_at(std::uint8_t* rdram, mips::gpr at) { return static_cast<std::int32_t>(mips::lh(rdram, at)); }
inline std::int32_t s8_at(std::uint8_t* rdram, mips::gpr at) { return static_cast<std::int32_t>(mips::lb(rdram, at)); }
inline std::uint32_t u32_at(std::uint8_t* rdram, mips::gpr at) { return mips::load_u32(rdram, at); }
inline std::int32_t s32_at(std::uint8_t* rdram, mips::gpr at) { return static_cast<std::int32_t>(mips::load_u32(rdram, at)); }
inline void put8(std::uint8_t* rdram, mips::gpr at, std::uint32_t v) { mips::sb(rdram, at, v); }
inline void put16(std::uint8_t* rdram, mips::gpr at, std::uint32_t v) { mips::sh(rdram, at, v); }
inline void put32(std::uint8_t* rdram, mips::gpr at, std::uint32_t v) { mips::store_u32(rdram, at, v); }

// Voice record of slot i (0..31).
inline mips::gpr voice_record(std::uint32_t i) { return mips::addr(records::SoundVoiceRecord::at(i)); }
// The slots in use, as start-up left the count (at most 32).
std::uint32_t voices_in_use(std::uint8_t* rdram);
// The slot of a voice record given by address; stops on an address that is
// no slot of the table.
std::uint32_t voice_slot(const char* routine, mips::gpr voice);
// The slot a voice id names while that slot still carries it, else -1.
std::int32_t slot_of_voice_id(std::uint8_t* rdram, std::int32_t id);

// The owner entry of a voice's channel: by (player, channel) for players
// 0-7, by the voice's synthesizer voice for no player; 0 when the voice is
// free or names no channel.
mips::gpr channel_owner_entry(std::uint8_t* rdram, mips::gpr voice);

// The audio lock around one change of shared sound data.
class AudioLock {
public:
    AudioLock(std::uint8_t* rdram, RegisterContext* ctx);
    ~AudioLock();
    AudioLock(const AudioLock&) = delete;
    AudioLock& operator=(const AudioLock&) = delete;

private:
    std::uint8_t* rdram_;
    RegisterContext* ctx_;
};

// Whether a (channel, player) pair names one of the controller sets'
// channels (16 a player; 32 for no player, where effect voices use their
// slot as channel); the set index of a valid player.
bool channel_valid(std::uint32_t channel, std::uint32_t player);
std::uint32_t player_set(std::uint32_t player);

}  // namespace translated::sound
