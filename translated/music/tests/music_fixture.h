#pragma once
// What the music tests share: sequences from the sequence writer,
// instrument tables and program sets written record by record; and a game thread with the voice layer started on
// which players are started, advanced and controlled, with the sound API's
// fade and the banks' song starts standing in until those layers are
// written.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <vector>

#include "audio_driver/tests/audio_synth_data.h"
#include "music/music.h"
#include "music/tests/music_sequence_writer.h"
#include "records/music.h"
#include "sound/sound_mix.h"
#include "sound/sound_support.h"
#include "sound/tests/sound_fixture.h"
#include "sound/tests/sound_positional_fixture.h"

namespace music_test {

using namespace translated::records;

// ---- instruments -------------------------------------------------------------

struct Instrument {
    std::uint16_t sound_id;
    std::uint8_t priority, limit, channel, program;
};
struct Preset {
    std::uint8_t program, volume = 100, pan = 64, send = 0, second_send = 0;
};

// ---- the stand-ins ---------------------------------------------------------

// The level A fade on a bus number, as the sound API will make it: target,
// step over the time, the end action and its handle. Class selectors are
// not needed here. Every call is kept.
struct Fade {
    std::uint32_t level, ms, bus, action, handle;
    bool operator==(const Fade&) const = default;
};
inline std::vector<Fade>& fades() {
    static std::vector<Fade> all;
    return all;
}
inline void fade_stand_in(std::uint8_t* rdram, RegisterContext* ctx) {
    const std::uint32_t level = mips::lo32(ctx->r[mips::a0]) & 0xFF, ms = mips::lo32(ctx->r[mips::a1]) & 0xFFFF;
    const std::uint32_t bus = mips::lo32(ctx->r[mips::a2]) & 0xFF, action = mips::lo32(ctx->r[mips::a3]) & 0xFF;
    const std::uint32_t handle = mips::load_u32(rdram, ctx->r[mips::sp] + 16);
    fades().push_back({level, ms, bus, action, handle});
    if (bus >= MixBusRecord::count) return;
    const mips::gpr b = mips::addr(MixBusRecord::at(bus));
    const std::uint32_t time = ms == 0 ? 1 : ms;
    const auto target = static_cast<std::int32_t>(level << 16);
    const auto now = static_cast<std::int32_t>(mips::load_u32(rdram, b + MixBusRecord::level_a));
    mips::store_u32(rdram, b + MixBusRecord::level_a_target, static_cast<std::uint32_t>(target));
    mips::store_u32(rdram, b + MixBusRecord::level_a_rate, static_cast<std::uint32_t>((target - now) / static_cast<std::int32_t>(time)));
    mips::sb(rdram, b + MixBusRecord::end_action, action);
    mips::store_u32(rdram, b + MixBusRecord::level_a_remaining, time << 8);
    mips::store_u32(rdram, b + MixBusRecord::end_handle, handle);
}

// The song start through a bank: bank id b names the tables registered
// here; the locked start takes the audio lock.
struct Bank {
    std::uint32_t melodic, percussion;
    std::map<std::uint32_t, std::uint32_t> program_sets;  // id -> record
};
inline std::map<std::uint32_t, Bank>& banks() {
    static std::map<std::uint32_t, Bank> all;
    return all;
}
inline void start_from_bank(std::uint8_t* rdram, RegisterContext* ctx) {
    const std::uint32_t id = mips::lo32(ctx->r[mips::a0]) & 0xFFFF, set = mips::lo32(ctx->r[mips::a1]) & 0xFFFF;
    const mips::gpr header = ctx->r[mips::a2], params = ctx->r[mips::a3];
    const auto bank = banks().find(id);
    if (bank == banks().end()) {
        ctx->r[mips::v0] = -1;
        return;
    }
    const auto found = bank->second.program_sets.find(set);
    const std::uint32_t program_set = found == bank->second.program_sets.end() ? 0 : found->second;
    translated::support::Frame frame(rdram, ctx, 24, 20);
    mips::sw(rdram, frame.slot(16), params);
    translated::support::call(rdram, ctx, func_8007B670,
                              {mips::addr(bank->second.melodic), mips::addr(bank->second.percussion),
                               program_set == 0 ? mips::gpr{0} : mips::addr(program_set), header});
}
inline std::vector<std::uint32_t>& song_starts() {  // 0 locked, 1 unlocked
    static std::vector<std::uint32_t> all;
    return all;
}
inline void song_start_stand_in(std::uint8_t* rdram, RegisterContext* ctx) {
    song_starts().push_back(0);
    translated::sound::AudioLock lock(rdram, ctx);
    start_from_bank(rdram, ctx);
}
inline void song_start_unlocked_stand_in(std::uint8_t* rdram, RegisterContext* ctx) {
    song_starts().push_back(mips::load_u32(rdram, ctx->r[mips::sp] + 20) == 1 ? 1 : 2);
    start_from_bank(rdram, ctx);
}

// ---- the fixture ------------------------------------------------------------

class MusicTest : public sound_test::SoundTest {
protected:
    static constexpr std::uint32_t sequences = 0x80600000u;  // room for a few
    static constexpr std::uint32_t tables = 0x80700000u;
    static constexpr std::uint32_t scratch = 0x80710000u;

    void SetUp() override {
        SoundTest::SetUp();
        audio_synth_test::plant(rdram);
        plant_tables();
        fades().clear();
        banks().clear();
        song_starts().clear();
        vantor::bind_function_address(MusicGlobals::bus_fade, fade_stand_in);
        vantor::bind_function_address(MusicGlobals::song_start, song_start_stand_in);
        vantor::bind_function_address(MusicGlobals::song_start_unlocked, song_start_unlocked_stand_in);
    }

    // Voices reset at 32000 Hz with a tick of 192 samples, the registries
    // empty, a macro for each sound id given, every bus full, the players
    // and node pool reset.
    void engine(std::initializer_list<std::uint32_t> sound_ids = {}) {
        reset_voices();
        v0_of(func_80089A10, {});
        write_u32(AudioDriver::samples_per_tick, 192);
        for (std::uint32_t k = 0; k < 32; ++k) sounding(k, false);
        for (std::uint32_t b = 0; b < MixBusRecord::count; ++b) write_u32(MixBusRecord::at(b) + MixBusRecord::level_a, 127u << 16);
        // Each sound waits for its release, then ends.
        for (const std::uint32_t id : sound_ids) program(id, {sound_test::wait_ms(60000), sound_test::end_macro()});
        v0_of(func_8007DBF8, {});
    }

    // A sequence's bytes at the next free place; its header address.
    std::uint32_t place(const Sequence& s) {
        const std::vector<std::uint8_t> b = s.bytes();
        const std::uint32_t at = seq_next;
        for (std::size_t k = 0; k < b.size(); ++k) write_u8(at + static_cast<std::uint32_t>(k), b[k]);
        seq_next += (static_cast<std::uint32_t>(b.size()) + 15) & ~15u;
        return at;
    }
    // An instrument table (end entry added); its address.
    std::uint32_t instruments(std::initializer_list<Instrument> list) {
        const std::uint32_t at = table_next;
        std::uint32_t e = at;
        for (const Instrument& i : list) {
            write_u16(e + InstrumentEntry::sound_id, i.sound_id);
            write_u8(e + InstrumentEntry::priority, i.priority);
            write_u8(e + InstrumentEntry::instance_limit, i.limit);
            write_u8(e + InstrumentEntry::channel, i.channel);
            write_u8(e + InstrumentEntry::program, i.program);
            e += InstrumentEntry::size;
        }
        write_u8(e + InstrumentEntry::program, InstrumentEntry::end);
        table_next = (e + InstrumentEntry::size + 15) & ~15u;
        return at;
    }
    std::uint32_t program_set(std::uint32_t id, std::initializer_list<Preset> presets) {
        const std::uint32_t at = table_next;
        write_u16(at + ProgramSet::id, static_cast<std::uint16_t>(id));
        std::uint32_t c = 0;
        for (const Preset& p : presets) {
            const std::uint32_t r = at + ProgramSet::preset(c++);
            write_u8(r + ChannelPreset::program, p.program);
            write_u8(r + ChannelPreset::volume, p.volume);
            write_u8(r + ChannelPreset::pan, p.pan);
            write_u8(r + ChannelPreset::effect_send, p.send);
            write_u8(r + ChannelPreset::second_send, p.second_send);
        }
        for (; c < MusicPlayer::channels; ++c) write_u8(at + ProgramSet::preset(c) + ChannelPreset::program, 0x7F);
        table_next = (at + ProgramSet::size + 15) & ~15u;
        return at;
    }

    // func_8007B670; v0.
    std::uint32_t start(std::uint32_t melodic, std::uint32_t percussion, std::uint32_t set, std::uint32_t header,
                        std::uint32_t params = 0) {
        return v0_of(func_8007B670, {melodic, percussion, set, header}, {params});
    }
    // One sequencer tick as the frame makes it: music, then voices.
    void tick() {
        v0_of(func_8007D914, {});
        v0_of(func_80084078, {});
    }
    void update() { v0_of(func_8007D914, {}); }

    std::uint32_t player(std::uint32_t n) const { return MusicPlayer::at(n); }
    std::uint32_t player_u8(std::uint32_t n, std::uint32_t f) { return read_u8(player(n) + f); }
    std::uint32_t player_u16(std::uint32_t n, std::uint32_t f) { return read_u16(player(n) + f); }
    std::uint32_t player_u32(std::uint32_t n, std::uint32_t f) { return read_u32(player(n) + f); }
    bool allocated(std::uint32_t n) { return player_u8(n, MusicPlayer::free) == 0; }
    bool active(std::uint32_t n) { return player_u8(n, MusicPlayer::active) != 0; }

    // Nodes on a list; the free list's length.
    std::uint32_t count(std::uint32_t head) {
        std::uint32_t n = 0;
        for (std::uint32_t node = read_u32(head); node != 0 && n <= NoteNode::count; node = read_u32(node + NoteNode::next)) ++n;
        return n;
    }
    std::uint32_t free_nodes() { return count(NoteNode::free_head); }
    std::uint32_t sounding_notes(std::uint32_t n) { return count(player(n) + MusicPlayer::sounding); }
    std::uint32_t released_notes(std::uint32_t n) { return count(player(n) + MusicPlayer::released); }

    // The sound voices in use with the note they were started on.
    struct Started {
        std::uint32_t slot, note, volume, channel, player, category, bus;
    };
    std::vector<Started> voices_started() {
        std::vector<Started> out;
        for (std::uint32_t i = 0; i < SoundVoiceRecord::slots; ++i) {
            if (voice_u32(i, SoundVoiceRecord::voice_id) == 0xFFFFFFFFu) continue;
            out.push_back({i, voice_u16(i, SoundVoiceRecord::requested_note) & 0xFF, voice_u8(i, SoundVoiceRecord::start_volume),
                           voice_u8(i, SoundVoiceRecord::requested_channel), voice_u8(i, SoundVoiceRecord::requested_player),
                           voice_u8(i, SoundVoiceRecord::requested_category), voice_u8(i, SoundVoiceRecord::start_argument)});
        }
        return out;
    }

    std::uint32_t seq_next = sequences, table_next = tables;
};

}  // namespace music_test
