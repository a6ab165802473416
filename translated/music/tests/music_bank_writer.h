#pragma once
// A writer of sound bank files as game data lays them out: chunks of music
// and effect banks with their id lists, instrument tables, program sets and
// effect tables; the object pool of macros, curves, key maps and layer
// lists; the sample directory. Everything is big-endian bytes laid into
// RDRAM at a given address.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "halden/translated.h"
#include "records/sound.h"
#include "records/sound_banks.h"

namespace bank_test {

using namespace translated::records;

// Big-endian bytes with the offsets of what they hold.
struct Bytes {
    std::vector<std::uint8_t> b;
    std::uint32_t size() const { return static_cast<std::uint32_t>(b.size()); }
    void u8(std::uint32_t v) { b.push_back(static_cast<std::uint8_t>(v)); }
    void u16(std::uint32_t v) { u8(v >> 8), u8(v); }
    void u32(std::uint32_t v) { u16(v >> 16), u16(v); }
    void put16(std::uint32_t at, std::uint32_t v) { b[at] = static_cast<std::uint8_t>(v >> 8), b[at + 1] = static_cast<std::uint8_t>(v); }
    void put32(std::uint32_t at, std::uint32_t v) { put16(at, v >> 16), put16(at + 2, v); }
    void pad(std::uint32_t to) { while (b.size() % to != 0) u8(0); }
    void append(const Bytes& other) { b.insert(b.end(), other.b.begin(), other.b.end()); }
};

// Lays bytes into RDRAM at an emulated address.
inline void lay(std::uint8_t* rdram, std::uint32_t at, const Bytes& bytes) {
    for (std::uint32_t k = 0; k < bytes.size(); ++k) mips::sb(rdram, mips::addr(at + k), bytes.b[k]);
}

struct Instrument {
    std::uint16_t sound_id;
    std::uint8_t priority, instance_limit, channel, program;
};
struct Preset {
    std::uint8_t program, volume, pan, effect_send, second_send;
};
struct ProgramSetSpec {
    std::uint16_t id = 0;
    Preset presets[16]{};
};
struct EffectSpec {
    std::uint16_t effect_id, sound_id;
    std::uint8_t instance_limit, priority, volume, pan, note;
};

// One bank's chunk.
struct BankSpec {
    std::uint16_t id = 0, type = SoundBankChunk::music_bank;
    std::vector<std::uint16_t> macros{}, samples{}, curves{}, key_maps{}, layer_lists{};
    std::vector<EffectSpec> effects{};                   // effect banks
    std::vector<Instrument> melodic{}, percussion{};     // music banks
    std::vector<ProgramSetSpec> program_sets{};
};

// The chunk's bytes: the header, then each list or table in header order,
// each offset pointing 8 bytes before what it names.
inline Bytes bank_chunk(const BankSpec& spec) {
    Bytes c;
    for (std::uint32_t k = 0; k < SoundBankChunk::music_header; ++k) c.u8(0);
    c.put16(SoundBankChunk::bank_id, spec.id);
    c.put16(SoundBankChunk::bank_type, spec.type);
    const auto here = [&](std::uint32_t field) { c.pad(4), c.put32(field, c.size() - SoundBankChunk::table_skip); };
    const auto ids = [&](std::uint32_t field, const std::vector<std::uint16_t>& list) {
        here(field);
        for (const std::uint16_t id : list) c.u16(id);
        c.u16(SoundBankChunk::end_of_list);
    };
    ids(SoundBankChunk::macro_ids, spec.macros);
    ids(SoundBankChunk::sample_ids, spec.samples);
    ids(SoundBankChunk::curve_ids, spec.curves);
    ids(SoundBankChunk::key_map_ids, spec.key_maps);
    ids(SoundBankChunk::layer_list_ids, spec.layer_lists);
    if (spec.type == SoundBankChunk::effect_bank) {
        here(SoundBankChunk::effect_table);
        c.u16(static_cast<std::uint32_t>(spec.effects.size())), c.u16(0);
        for (const EffectSpec& e : spec.effects) {
            c.u16(e.effect_id), c.u16(e.sound_id);
            c.u8(e.instance_limit), c.u8(e.priority), c.u8(e.volume), c.u8(e.pan), c.u8(e.note), c.u8(0), c.u16(0);
        }
    } else {
        const auto table = [&](std::uint32_t field, const std::vector<Instrument>& list) {
            here(field);
            for (const Instrument& i : list) c.u16(i.sound_id), c.u8(i.priority), c.u8(i.instance_limit), c.u8(i.channel), c.u8(i.program), c.u16(0);
            c.u32(0), c.u8(0xFF), c.u8(0xFF), c.u8(0xFF), c.u8(0xFF);
        };
        table(SoundBankChunk::melodic_instruments, spec.melodic);
        table(SoundBankChunk::percussion_instruments, spec.percussion);
        here(SoundBankChunk::program_sets);
        for (const ProgramSetSpec& s : spec.program_sets) {
            c.u16(s.id), c.u16(0);
            for (const Preset& p : s.presets) c.u8(p.program), c.u8(p.volume), c.u8(p.pan), c.u8(p.effect_send), c.u8(p.second_send), c.u8(0), c.u16(0);
        }
        c.u16(SoundBankChunk::end_of_list);
    }
    c.pad(4);
    c.put32(SoundBankChunk::size, c.size());
    return c;
}

// A bank file of the chunks, ended by a size of -1; the chunks' addresses.
inline std::vector<std::uint32_t> lay_bank_file(std::uint8_t* rdram, std::uint32_t at, const std::vector<BankSpec>& banks) {
    Bytes file;
    std::vector<std::uint32_t> chunks;
    for (const BankSpec& b : banks) {
        chunks.push_back(at + file.size());
        file.append(bank_chunk(b));
    }
    file.u32(0xFFFFFFFFu), file.u32(0);
    lay(rdram, at, file);
    return chunks;
}

// A pool object: its id and the bytes from +8 (a layer list's from +0xC,
// with its count at +0xA).
struct PoolObject {
    std::uint16_t id;
    std::vector<std::uint8_t> data;
    std::uint16_t layers = 0;
};
inline PoolObject layer_object(std::uint16_t id, std::uint16_t layers) {
    return {id, std::vector<std::uint8_t>(LayerEntry::size * layers, 0), layers};
}

// The pool with its four chains; the address of each object's data.
struct Pool {
    std::uint32_t at = 0;
    std::vector<std::uint32_t> objects[4];  // by chain: macros, curves, key maps, layer lists
};
inline Pool lay_pool(std::uint8_t* rdram, std::uint32_t at, std::initializer_list<std::vector<PoolObject>> chains) {
    Bytes p;
    Pool pool;
    pool.at = at;
    for (std::uint32_t k = 0; k < 4; ++k) p.u32(0);
    std::uint32_t k = 0;
    for (const std::vector<PoolObject>& chain : chains) {
        p.put32(4 * k, p.size());
        for (const PoolObject& o : chain) {
            const std::uint32_t start = p.size();
            p.u32(0), p.u16(o.id), p.u16(0);
            if (k == 3) p.u16(0), p.u16(o.layers);
            pool.objects[k].push_back(at + start + (k == 3 ? SoundObjectPool::layers : SoundObjectPool::object_data));
            for (const std::uint8_t byte : o.data) p.u8(byte);
            p.pad(4);
            p.put32(start, p.size() - start);
        }
        p.u32(0xFFFFFFFFu), p.u32(0);
        ++k;
    }
    lay(rdram, at, p);
    return pool;
}

// A sample directory: ids and offsets, each with a 16-byte description
// whose first word is the id for the tests to recognise.
inline void lay_directory(std::uint8_t* rdram, std::uint32_t at,
                          std::initializer_list<std::pair<std::uint16_t, std::uint32_t>> samples) {
    Bytes d;
    for (const auto& [id, offset] : samples) {
        d.u16(id), d.u16(0), d.u32(offset);
        d.u32(0x5A000000u | id), d.u32(0), d.u32(0), d.u32(0);
    }
    d.u16(SampleDirectoryEntry::end), d.u16(0);
    for (int k = 0; k < 20; ++k) d.u8(0);
    lay(rdram, at, d);
}

}  // namespace bank_test
