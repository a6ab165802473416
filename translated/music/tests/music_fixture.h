#pragma once
// What the music tests share: sequences from the sequence writer,
// instrument tables and program sets written record by record, music banks
// from the bank writer installed on the bank stack, the buses' fades as
// their records hold them; and a game thread with the voice layer started
// on which players are started, advanced and controlled.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <vector>

#include "aesk_testing/translated/audio_synth_data.h"
#include "music/music.h"
#include "music/music_banks.h"
#include "music/tests/music_bank_writer.h"
#include "aesk_testing/translated/music_sequence_writer.h"
#include "records/music.h"
#include "sound/sound_mix.h"
#include "sound/sound_support.h"
#include "aesk_testing/translated/sound_fixture.h"
#include "sound/tests/sound_positional_fixture.h"

namespace music_test {

using namespace translated::records;

// ---- instruments -------------------------------------------------------------

using bank_test::Instrument;
struct Preset {
    std::uint8_t program, volume = 100, pan = 64, send = 0, second_send = 0;
};

// A level A fade as a bus record holds it: the target level, the time left
// in milliseconds, the end action and the handle it acts on.
struct Fade {
    std::uint32_t level, ms, action, handle;
    bool operator==(const Fade&) const = default;
};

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
            write_u8(e + InstrumentEntry::instance_limit, i.instance_limit);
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

    // A music bank of the instruments with one program set, id 0, whose
    // channel 0 plays program 0 and whose other channels name no program,
    // installed on the bank stack (no pool objects, no samples).
    void install_music_bank(std::uint32_t id, std::initializer_list<Instrument> melodic,
                            std::initializer_list<Instrument> percussion = {}) {
        bank_test::ProgramSetSpec set{.id = 0};
        for (bank_test::Preset& p : set.presets) p = {0x7F, 100, 64, 0, 0};
        set.presets[0].program = 0;
        const bank_test::BankSpec spec{.id = static_cast<std::uint16_t>(id), .melodic = melodic, .percussion = percussion,
                                       .program_sets = {set}};
        const bank_test::Bytes chunk = bank_test::bank_chunk(spec);
        const std::uint32_t file = bank_next;
        bank_test::lay_bank_file(rdram, file, {spec});
        bank_next += (chunk.size() + 8 + 15) & ~15u;
        bank_test::lay_pool(rdram, bank_pool, {{}, {}, {}, {}});
        bank_test::lay_directory(rdram, bank_directory, {});
        ASSERT_EQ(v0_of(func_80084290, {file, id, sequences, bank_directory}, {bank_pool}), 1u);
    }

    // The 32 mix bus records' bytes, and the fades of those that changed
    // since a copy.
    std::vector<std::uint8_t> buses() {
        std::vector<std::uint8_t> b(MixBusRecord::count * MixBusRecord::size);
        for (std::uint32_t k = 0; k < b.size(); ++k) b[k] = static_cast<std::uint8_t>(read_u8(MixBusRecord::at(0) + k));
        return b;
    }
    std::map<std::uint32_t, Fade> fades_since(const std::vector<std::uint8_t>& before) {
        const std::vector<std::uint8_t> now = buses();
        std::map<std::uint32_t, Fade> out;
        for (std::uint32_t bus = 0; bus < MixBusRecord::count; ++bus) {
            const auto at = now.begin() + MixBusRecord::size * bus;
            if (std::equal(at, at + MixBusRecord::size, before.begin() + MixBusRecord::size * bus)) continue;
            const std::uint32_t r = MixBusRecord::at(bus);
            out[bus] = {read_u32(r + MixBusRecord::level_a_target) >> 16, read_u32(r + MixBusRecord::level_a_remaining) >> 8,
                        read_u8(r + MixBusRecord::end_action), read_u32(r + MixBusRecord::end_handle)};
        }
        return out;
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

    static constexpr std::uint32_t bank_files = 0x80720000u, bank_pool = 0x807E0000u, bank_directory = 0x807F0000u;
    std::uint32_t seq_next = sequences, table_next = tables, bank_next = bank_files;
};

}  // namespace music_test
