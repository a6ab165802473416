#pragma once
// Sound banks as the game data lays them out, and the stack of installed
// banks: a bank file is a list of chunks, one bank each, naming by id the
// macros, samples, curves, key maps and layer lists it needs; the object pool
// and the sample directory beside it hold those objects.
#include <cstdint>

namespace translated::records {

// One bank of a bank file. Every offset is from the chunk's start, and the
// table it names begins 8 bytes past it.
struct SoundBankChunk {
    static constexpr std::uint32_t size = 0x00;          // s32 bytes to the next chunk, -1 ends the file
    static constexpr std::uint32_t bank_id = 0x04;       // u16
    static constexpr std::uint32_t bank_type = 0x06;     // u16, the kinds below
    static constexpr std::uint32_t macro_ids = 0x08;     // u32 offset of an id list
    static constexpr std::uint32_t sample_ids = 0x0C;
    static constexpr std::uint32_t curve_ids = 0x10;
    static constexpr std::uint32_t key_map_ids = 0x14;
    static constexpr std::uint32_t layer_list_ids = 0x18;
    // Music banks: the instrument tables and the program sets; effect banks
    // hold their effect table in the melodic table's place.
    static constexpr std::uint32_t melodic_instruments = 0x1C;
    static constexpr std::uint32_t effect_table = 0x1C;
    static constexpr std::uint32_t percussion_instruments = 0x20;
    static constexpr std::uint32_t program_sets = 0x24;
    static constexpr std::uint32_t table_skip = 8;       // from an offset to its table
    // What each kind reads of its header.
    static constexpr std::uint32_t effect_header = 0x20;
    static constexpr std::uint32_t music_header = 0x28;
    static constexpr std::int32_t end_of_file = -1;
    static constexpr std::uint32_t music_bank = 0;
    static constexpr std::uint32_t effect_bank = 1;
    // Id lists are u16 ids ended by this one; program-set lists end with it
    // as an id.
    static constexpr std::uint32_t end_of_list = 0xFFFF;
    // An effect table: u16 entry count, the EffectEntry array from +4.
    static constexpr std::uint32_t effect_count = 0x0;
    static constexpr std::uint32_t effect_entries = 0x4;
};

// The object pool an install searches: four offsets from its start, each of
// a chain of objects laid out like chunks (s32 size, -1 ends the chain; u16
// id; data from +8).
struct SoundObjectPool {
    static constexpr std::uint32_t macros = 0x0;
    static constexpr std::uint32_t curves = 0x4;
    static constexpr std::uint32_t key_maps = 0x8;
    static constexpr std::uint32_t layer_lists = 0xC;
    static constexpr std::uint32_t size = 0x10;
    // Within an object.
    static constexpr std::uint32_t object_size = 0x0;
    static constexpr std::uint32_t object_id = 0x4;
    static constexpr std::uint32_t object_data = 0x8;
    static constexpr std::uint32_t layer_count = 0xA;    // u16, layer-list objects
    static constexpr std::uint32_t layers = 0xC;         // LayerEntry[count]
    static constexpr std::int32_t end_of_chain = -1;
};

// One sample of the sample directory; an id 0xFFFF ends it.
struct SampleDirectoryEntry {
    static constexpr std::uint32_t size = 24;
    static constexpr std::uint32_t id = 0x0;             // u16
    static constexpr std::uint32_t offset = 0x4;         // u32 from the sample base
    static constexpr std::uint32_t description = 0x8;    // 16 bytes for the sample registry
    static constexpr std::uint32_t end = 0xFFFF;
};

// The installed banks, most recent last.
struct SoundBankStack {
    static constexpr std::uint32_t count = 0x80138F40;   // s16, 0..128
    static constexpr std::uint32_t table = 0x80138F50;   // u32[128] chunk addresses, in install order
    static constexpr std::uint32_t capacity = 128;
    static constexpr std::uint32_t slot(std::uint32_t k) { return table + 4 * k; }
};

}  // namespace translated::records
