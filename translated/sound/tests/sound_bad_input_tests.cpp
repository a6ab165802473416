// Game data and mods reach the sound layer with ids, handles, voice ids
// and records of their own: ids outside a registry answer none, voice ids
// and handles not in use are ignored, and records outside RDRAM stop with
// the routine and the value, never a host fault.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "halden/translated.h"
#include "records/addresses.h"
#include "records/audio.h"
#include "records/sound.h"
#include "sound/sound.h"
#include "aesk_testing/translated/sound_fixture.h"

using namespace translated::records;

namespace {

// The all-ones word does two jobs here: it is the answer expected when no voice or handle results,
// and, passed as an argument, it is handle -1.
constexpr std::uint32_t none = 0xFFFFFFFFu;

// Each test starts from a planted engine of 8 voices. The plant helpers write registry words by
// hand, so a test can hold an entry whose address or count no registration call has looked at.
class SoundBadInput : public sound_test::SoundCalls<vantor::testing::RdramTest> {
protected:
    void SetUp() override {
        RdramTest::SetUp();
        plant_engine();
        // The count must be in memory before func_80083CD0 runs, so that the set-up it does sees 8
        // voices.
        write_u8(AudioDriver::engine_voice_count, 8);
        v0_of(func_80083CD0, {32000});
    }
    // A registry entry planted as a bank with a broken record would leave it.
    void plant_key_map(std::uint32_t id, std::uint32_t address) {
        // This claims entry 0 and a count of one, replacing what the registry held. The entry is
        // the record's address, then the 16-bit id at +4; id bits above 16 are dropped.
        write_u32(SoundRegistries::key_map_count, 1);
        write_u32(SoundRegistries::key_map_entries, address);
        write_u16(SoundRegistries::key_map_entries + 4, static_cast<std::uint16_t>(id));
        write_u16(SoundRegistries::key_map_entries + 6, 1);
    }
    // The layer count is stored as given and no layer is written, so a test can claim 0xFFFF
    // layers over memory that cannot hold them.
    void plant_layers(std::uint32_t id, std::uint32_t address, std::uint32_t count) {
        write_u32(SoundRegistries::layer_count, 1);
        write_u32(SoundRegistries::layer_entries, address);
        write_u16(SoundRegistries::layer_entries + 4, static_cast<std::uint16_t>(id));
        write_u16(SoundRegistries::layer_entries + 6, static_cast<std::uint16_t>(count));
        write_u16(SoundRegistries::layer_entries + 8, 1);
    }
    // The upper half of the word is the id that is looked up: 0x40050000 finds the key map planted
    // as 0x4005, and 0x80050000 the layer list planted as 0x8005.
    std::uint32_t start(std::uint32_t word, std::uint32_t note) {
        return v0_of(func_800824C4, {word, note, 100, 64}, {0xFF, 0xFF, 0, 0xFF, 0, 0});
    }
};

TEST_F(SoundBadInput, CallsWithIdsHandlesAndVoicesNotInUseAnswerNone) {
    struct Case {
        const char* what;
        std::function<std::uint32_t()> call;
        std::uint32_t expected;
    };
    const std::uint32_t v3 = SoundVoiceRecord::at(3);
    // The rows share one memory and run from top to bottom, so what a row writes to voice 3 is
    // still there for the rows below it.
    const Case cases[] = {
        {"a macro id past the buckets", [&] { return v0_of(func_800894F8, {0xFFFF}); }, 0},
        {"a sample that is not there", [&] { return v0_of(func_80089774, {77, 0x80600000u}); }, none},
        {"an effect id with no tables", [&] { return v0_of(func_80089970, {3}); }, 0},
        {"handle -1", [&] { return v0_of(func_8008AA04, {none}); }, none},
        {"a handle never issued", [&] { return v0_of(func_8008AA04, {12345}); }, none},
        {"a stop of a handle never issued", [&] { return v0_of(func_8008A7B0, {12345}); }, none},
        {"a stop of handle -1", [&] { return v0_of(func_8008A7B0, {none}); }, none},
        {"an effect that is not there", [&] { return v0_of(func_80083FBC, {9, 0xFF, 0xFF}); }, none},
        {"a sound without a macro", [&] { return start(0x00050000u, 60); }, none},
        {"a sound of both kinds", [&] { return start(0xC0050000u, 60); }, none},
        {"a key map that is not there", [&] { return start(0x40050000u, 60); }, none},
        {"a layer list that is not there", [&] { return start(0x80050000u, 60); }, none},
        {"legato on channel 0xFF", [&] { return v0_of(func_8008420C, {60, 0xFF, 0xFF}); }, none},
        {"legato on a channel past 15", [&] { return v0_of(func_8008420C, {60, 40, 0}); }, none},
        {"a reserved voice given back that is none",
         [&] {
             // Neither id names one of the 8 voices, so the head of the free list must still read
             // 0 after both calls.
             v0_of(func_8008AA60, {none});
             v0_of(func_8008AA60, {99});
             return read_u8(VoiceLists::free_head);
         },
         0},
        {"chain ids past the voices",
         [&] {
             // Voice 3 holds a valid id of its own, while its links end in 0x77 (119) and 0xF0
             // (240), both past the last voice.
             write_u32(v3 + SoundVoiceRecord::voice_id, 0x00010003u);
             write_u32(v3 + SoundVoiceRecord::next_voice, 0x00010077u);
             write_u32(v3 + SoundVoiceRecord::previous_voice, 0x000100F0u);
             v0_of(func_80089AD0, {v3});
             // The second call has no previous voice, so the bad next link is met at the head of a
             // chain as well as in its middle.
             write_u32(v3 + SoundVoiceRecord::previous_voice, none);
             v0_of(func_80089AD0, {v3});
             return read_u32(SoundHandleRecord::free_list);
         },
         SoundHandleRecord::pool},
        {"a handle record word that names no record",
         [&] {
             // Both links are set to none so that the handle record word is the one bad value in
             // this row.
             write_u32(v3 + SoundVoiceRecord::voice_id, 0x00010003u);
             write_u32(v3 + SoundVoiceRecord::next_voice, none);
             write_u32(v3 + SoundVoiceRecord::previous_voice, none);
             write_u32(v3 + SoundVoiceRecord::handle_record, 0x80144234u);
             v0_of(func_80089AD0, {v3});
             return read_u32(SoundHandleRecord::free_list);
         },
         SoundHandleRecord::pool},
        {"a channel owner of a player past 7",
         [&] {
             write_u32(v3 + SoundVoiceRecord::voice_id, 0x00010003u);
             write_u8(v3 + SoundVoiceRecord::channel, 2);
             write_u8(v3 + SoundVoiceRecord::player, 9);
             v0_of(func_8008D46C, {v3});
             // Two places a stray write could land are read: row 9 of the table, at 9 * 16 + 2 =
             // 146, and the first row after the eight players, at 130. The bytes are unsigned, so
             // the sum is 0 only if both are.
             return read_u8(ChannelOwners::table + 9 * 16 + 2) + read_u8(ChannelOwners::table + 128 + 2);
         },
         0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.call(), c.expected) << c.what;
}

TEST_F(SoundBadInput, RecordsOutsideRdramStopWithTheRoutineAndTheValue) {
    const sound_test::StopCase cases[] = {
        {"a key map outside RDRAM",
         [&] {
             // The address in the message is that of the note's entry, not of the map: note 60 at
             // 8 bytes an entry gives 0x7F000000 + 0x1E0.
             plant_key_map(0x4005, 0x7F000000u);
             start(0x40050000u, 60);
         },
         "func_800824C4: record outside RDRAM at 0x7F0001E0"},
        {"a layer list running past RDRAM",
         [&] {
             // The list starts 16 bytes below 0xA0000000 and claims 0xFFFF layers. The message
             // names the start of the list, not the first byte past the end.
             plant_layers(0x8005, 0x9FFFFFF0u, 0xFFFF);
             start(0x80050000u, 60);
         },
         "func_8008216C: record outside RDRAM at 0x9FFFFFF0"},
        {"a voice record that is no slot", [&] { v0_of(func_80089E08, {0x80135000u, 3}); }, "func_80089E08: voice record 0x80135000"},
        {"an effect table longer than RDRAM",
         [&] {
             // One table with two effects is claimed at 0xA0000000. The call goes to
             // func_80089970, but the stop names func_80086FBC, the routine that meets the bad
             // address.
             write_u32(SoundRegistries::effect_table_count, 1);
             write_u16(SoundRegistries::effect_tables + 2, 2);
             write_u32(SoundRegistries::effect_tables + 4, 0xA0000000u);
             v0_of(func_80089970, {1});
         },
         "func_80086FBC: record outside RDRAM at 0xA0000000"},
        {"a registry count past its array",
         [&] {
             // The count itself is the value reported: 5000 is 0x1388. No entries need planting
             // for this stop.
             write_u32(SoundRegistries::curve_count, 5000);
             v0_of(func_80089830, {1});
         },
         "func_80089830: registry count 0x00001388"},
    };
    sound_test::expect_each_stops(cases);
}

}  // namespace
