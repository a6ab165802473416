/*
 * Turns voice ids, record addresses and channel and player pairs into checked slots and table
 * addresses, so that routines index the sound tables only within their bounds. Failures are told
 * by -1, by 0 or by stopping, depending on the function. AudioLock ties the driver's lock and
 * unlock calls to a scope.
 */
#include "sound/sound_support.h"

#include "audio_driver/audio_driver.h"

namespace translated::sound {

using records::SoundVoiceRecord;

std::uint32_t voices_in_use(std::uint8_t* rdram) {
    const std::uint32_t count = u8_at(rdram, mips::addr(records::AudioDriver::engine_voice_count));
    return count > SoundVoiceRecord::slots ? SoundVoiceRecord::slots : count;
}

std::uint32_t voice_slot(const char* routine, mips::gpr voice) {
    // An address below the table wraps to a large offset, so the one comparison that follows
    // rejects both sides.
    const std::uint32_t offset = mips::lo32(voice) - SoundVoiceRecord::table;
    if (offset >= SoundVoiceRecord::size * SoundVoiceRecord::slots || offset % SoundVoiceRecord::size != 0)
        support::stop(routine, "voice record", mips::lo32(voice));
    return offset / SoundVoiceRecord::size;
}

std::int32_t slot_of_voice_id(std::uint8_t* rdram, std::int32_t id) {
    // The low byte of an id is its slot; the whole id must still match the record, so an id kept
    // after its slot was reused gives -1.
    const std::uint32_t slot = static_cast<std::uint32_t>(id) & 0xFF;
    if (id == -1 || slot >= SoundVoiceRecord::slots) return -1;
    return s32_at(rdram, voice_record(slot) + SoundVoiceRecord::voice_id) == id ? static_cast<std::int32_t>(slot) : -1;
}

mips::gpr channel_owner_entry(std::uint8_t* rdram, mips::gpr v) {
    using records::ChannelOwners;
    if (s32_at(rdram, v + SoundVoiceRecord::voice_id) == -1) return 0;
    const std::uint32_t channel = u8_at(rdram, v + SoundVoiceRecord::channel);
    const std::uint32_t player = u8_at(rdram, v + SoundVoiceRecord::player);
    if (channel == ChannelOwners::none || !channel_valid(channel, player)) return 0;
    if (player == ChannelOwners::none) {
        const std::uint32_t synth = u8_at(rdram, v + SoundVoiceRecord::synth_voice);
        return synth < SoundVoiceRecord::slots ? mips::addr(ChannelOwners::unassigned + synth) : 0;
    }
    // Sixteen byte entries a player: player 2, channel 5 is entry 37.
    return mips::addr(ChannelOwners::table + 16 * player + channel);
}

AudioLock::AudioLock(std::uint8_t* rdram, RegisterContext* ctx) : rdram_(rdram), ctx_(ctx) {
    support::call(rdram_, ctx_, func_80081380, {});
}
// Runs on early returns too. The unlock call may change v0, so a result is written after the scope
// ends.
AudioLock::~AudioLock() { support::call(rdram_, ctx_, func_800813C8, {}); }

bool channel_valid(std::uint32_t channel, std::uint32_t player) {
    using records::ChannelControllers;
    if (player == ChannelControllers::unassigned_player) return channel < ChannelControllers::unassigned_channels;
    return player < 8 && channel < ChannelControllers::channels;
}
// The set for no player follows those of players 0-7.
std::uint32_t player_set(std::uint32_t player) { return player == records::ChannelControllers::unassigned_player ? 8 : player; }

}  // namespace translated::sound
