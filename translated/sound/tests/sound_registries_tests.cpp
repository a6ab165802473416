// The sound data registries: random adds, releases and finds checked after
// every step against a model of ids, addresses and reference counts; the
// bucket moves of the macro registry, capacities, the sample descriptor and
// the effect tables' search order.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>

#include "aesk_testing/translated/sound_fixture.h"

using namespace sound_test;

namespace {

// What an id should have in a registry. An entry exists just while its count is at least 1: it
// starts at 1 and is erased with the release that brings it to 0.
struct Model {
    std::uint32_t address = 0, references = 0;
};

// One sorted registry as the routines and the test see it.
struct RegistryCase {
    const char* name;
    // find is null where the routine also needs an address to write to; Registries::find supplies
    // one.
    GeneratedFunction *add, *release, *find;
    // count and entries are addresses, while size is the length of an entry in bytes and id and
    // references are offsets inside it. The address word is read at offset 0 in each registry, so
    // it has no field here.
    std::uint32_t count, entries, size, id, references, capacity;
    // Selects the bucket layout in differs and the expected result of a release, which for macros
    // is 0 even when the entry goes.
    bool macros;
};

const RegistryCase registries[] = {
    {"macros", func_8008918C, func_80089378, func_800894F8, SoundRegistries::macro_count, SoundRegistries::macro_entries,
     8, 4, 6, 1024, true},
    {"samples", func_80088EB0, func_80089048, nullptr, SoundRegistries::sample_count, SoundRegistries::sample_entries, 12,
     8, 10, 256, false},
    {"curves", func_80088C40, func_80088DB0, func_80089830, SoundRegistries::curve_count, SoundRegistries::curve_entries,
     8, 4, 6, 256, false},
    {"key maps", func_80088740, func_8008889C, func_80089890, SoundRegistries::key_map_count,
     SoundRegistries::key_map_entries, 8, 4, 6, 256, false},
    {"layer lists", func_8008899C, func_80088B28, nullptr, SoundRegistries::layer_count, SoundRegistries::layer_entries,
     12, 4, 8, 256, false},
};

class Registries : public SoundTest {
protected:
    // The registry's whole state against the model; the first difference.
    // Sorted registries hold the ids in order; the macro registry holds
    // each bucket's ids in order, the buckets one after another.
    std::string differs(const RegistryCase& r, const std::map<std::uint32_t, Model>& model) {
        if (read_u32(r.count) != model.size()) return "count " + std::to_string(read_u32(r.count));
        std::vector<std::uint32_t> order;
        if (r.macros) {
            std::map<std::uint32_t, std::vector<std::uint32_t>> buckets;
            // A bucket covers 64 ids, so 70 falls in bucket 1 and 130 in bucket 2. The model is
            // walked in id order, which leaves the ids of a bucket sorted.
            for (const auto& entry : model) buckets[entry.first / 64].push_back(entry.first);
            // Buckets lie in the entry array in an order that need not follow their numbers, so
            // they are sorted by first index before the expected order is built. Empty buckets are
            // left out, as they hold no place in the array.
            std::map<std::uint32_t, std::uint32_t> by_first;
            for (std::uint32_t b = 0; b < SoundRegistries::macro_bucket_count; ++b) {
                const std::uint32_t at = SoundRegistries::macro_buckets + 4 * b;
                const std::uint32_t n = read_u16(at + SoundRegistries::bucket_entries);
                const auto it = buckets.find(b);
                if (n != (it == buckets.end() ? 0u : it->second.size())) return "bucket " + std::to_string(b) + " count";
                if (n != 0) by_first[read_u16(at + SoundRegistries::bucket_first)] = b;
            }
            for (const auto& [first, b] : by_first) {
                // Each non-empty bucket has to begin where the one before it ended; a gap or an
                // overlap shows as a first index other than the number of ids gathered so far.
                if (first != order.size()) return "bucket " + std::to_string(b) + " first " + std::to_string(first);
                order.insert(order.end(), buckets[b].begin(), buckets[b].end());
            }
        } else {
            for (const auto& entry : model) order.push_back(entry.first);
        }
        for (std::uint32_t i = 0; i < order.size(); ++i) {
            const std::uint32_t e = r.entries + r.size * i;
            const Model& m = model.at(order[i]);
            if (read_u16(e + r.id) != order[i] || read_u32(e) != m.address || read_u16(e + r.references) != m.references)
                return "entry " + std::to_string(i) + " id " + std::to_string(read_u16(e + r.id));
        }
        return "";
    }

    std::uint32_t add(const RegistryCase& r, std::uint32_t id, std::uint32_t address) {
        if (r.add == func_80088EB0) return v0_of(r.add, {id, address, 0});
        if (r.add == func_8008899C) return v0_of(r.add, {id, address, 3});
        return v0_of(r.add, {id, address});
    }
    // The found address, as each find gives it.
    std::uint32_t find(const RegistryCase& r, std::uint32_t id) {
        // The sample find is the odd one out: it returns 0 for success and fills a descriptor, so
        // its result is turned round below and a miss gives 0 as with the other finds.
        if (r.find != nullptr) return v0_of(r.find, {id});
        if (r.add == func_8008899C) return v0_of(func_800898F0, {id, bank_arena});
        // Samples: the descriptor's first word is the record's first word,
        // which the test makes the record's own address.
        return v0_of(func_80089774, {id, bank_arena + 0x100}) == 0 ? read_u32(bank_arena + 0x100) : 0;
    }
};

// Runs 10000 steps on each registry in turn and compares its entries with the model after each
// step, so a wrong move is caught at the step that makes it.
TEST_F(Registries, RandomAddsReleasesAndFindsFollowTheModel) {
    run([&] {
        for (const RegistryCase& r : registries) {
            call(func_80089A10);
            std::map<std::uint32_t, Model> model;
            std::mt19937 random(1234);
            for (int step = 0; step < 10000; ++step) {
                // One roll picks the action: below 45 an add, 45 to 79 a release, from 80 a find.
                // Its parity picks the kind of id, so each action can meet known and unknown ones.
                const std::uint32_t roll = random() % 100;
                // Ids stay below 32768 = 512 * 64, the range the macro buckets cover; larger ones
                // have their own test.
                std::uint32_t id = random() % 32768;
                // Half of the ids are ones present, for counts and releases.
                if (!model.empty() && roll % 2 == 0) {
                    auto it = model.begin();
                    std::advance(it, random() % model.size());
                    id = it->first;
                }
                if (roll < 45) {
                    const std::uint32_t address = 0x80600000u + 16 * (random() % 4096);
                    // A sample record's first word names itself for the find.
                    write_u32(address, address);
                    // Both are read before the model changes. They matter together when the
                    // registry is full: a known id still gains a reference, and just a new one is
                    // turned away.
                    const bool full = model.size() >= r.capacity;
                    const bool known = model.count(id) != 0;
                    const std::uint32_t got = add(r, id, address);
                    if (known) {
                        ++model[id].references;
                    } else if (!full) {
                        model[id] = {address, 1};
                    }
                    // 1 means a new entry was made; a repeated id and a full registry both give 0.
                    ASSERT_EQ(got, (!known && !full) ? 1u : 0u) << r.name << " step " << step;
                } else if (roll < 80) {
                    const std::uint32_t got = v0_of(r.release, {id});
                    bool removed = false;
                    if (auto it = model.find(id); it != model.end() && --it->second.references == 0) {
                        model.erase(it);
                        removed = true;
                    }
                    ASSERT_EQ(got, (removed && !r.macros) ? 1u : 0u) << r.name << " step " << step;
                } else {
                    const auto it = model.find(id);
                    ASSERT_EQ(find(r, id), it == model.end() ? 0u : it->second.address) << r.name << " step " << step;
                }
                const std::string d = differs(r, model);
                ASSERT_EQ(d, "") << r.name << " step " << step;
            }
        }
    });
}

// The six results are, in order, a new entry, a repeat that just counts, a release that leaves one
// reference, a find, the release that removes the entry, and a find that misses.
TEST_F(Registries, AnIdAddedTwiceStaysUntilItsSecondRelease) {
    std::vector<std::uint32_t> seen;
    run([&] {
        call(func_80089A10);
        seen.push_back(v0_of(func_80088C40, {5, 0x80600000u}));
        seen.push_back(v0_of(func_80088C40, {5, 0x80600010u}));
        seen.push_back(v0_of(func_80088DB0, {5}));
        seen.push_back(v0_of(func_80089830, {5}));
        seen.push_back(v0_of(func_80088DB0, {5}));
        seen.push_back(v0_of(func_80089830, {5}));
    });
    // The second add keeps the first address.
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{1, 0, 0, 0x80600000u, 1, 0}));
}

TEST_F(Registries, AMacroInsertedBeforeAnotherBucketMovesItsEntryAndFirstIndex) {
    std::vector<std::uint32_t> firsts;
    std::uint32_t found = 0;
    run([&] {
        call(func_80089A10);
        // 130 opens bucket 2 at index 0, and 70 then opens bucket 1 behind it at index 1: buckets
        // are placed as they fill, not by number. 129 later goes in front of 130 in bucket 2,
        // which pushes 70 to index 2 and must raise the first index of bucket 1 with it.
        v0_of(func_8008918C, {130, 0x80600130u});
        v0_of(func_8008918C, {70, 0x80600070u});
        firsts = {read_u16(SoundRegistries::macro_buckets + 4 * 1 + 2), read_u16(SoundRegistries::macro_buckets + 4 * 2 + 2)};
        v0_of(func_8008918C, {129, 0x80600129u});
        firsts.push_back(read_u16(SoundRegistries::macro_buckets + 4 * 1 + 2));
        firsts.push_back(read_u16(SoundRegistries::macro_buckets + 4 * 2 + 2));
        found = v0_of(func_800894F8, {70});
    });
    EXPECT_EQ(firsts, (std::vector<std::uint32_t>{1, 0, 2, 0}));
    EXPECT_EQ(read_u16(SoundRegistries::macro_entries + 4), 129u);
    EXPECT_EQ(read_u16(SoundRegistries::macro_entries + 8 + 4), 130u);
    EXPECT_EQ(read_u16(SoundRegistries::macro_entries + 16 + 4), 70u);
    EXPECT_EQ(read_u16(SoundRegistries::macro_buckets + 4 * 2), 2u);
    EXPECT_EQ(read_u32(SoundRegistries::macro_count), 3u);
    // The find saved its bucket, first index and entry.
    EXPECT_EQ(found, 0x80600070u);
    EXPECT_EQ(read_u32(SoundRegistries::macro_key_bucket), 1u);
    EXPECT_EQ(read_u32(SoundRegistries::macro_key_first), 2u);
    EXPECT_EQ(read_u32(SoundRegistries::macro_found), SoundRegistries::macro_entries + 16);
}

TEST_F(Registries, The257thCurveIsRefusedAndChangesNothing) {
    std::uint32_t refused = 1, count = 0, last = 0;
    run([&] {
        call(func_80089A10);
        // Even ids leave room between them, so id 1 would belong at index 1. That entry still
        // holding 2 and the last one 510 shows that nothing was shifted before the refusal.
        for (std::uint32_t id = 0; id < 256; ++id) v0_of(func_80088C40, {id * 2, 0x80600000u + id});
        refused = v0_of(func_80088C40, {1, 0x806FFFF0u});
        count = read_u32(SoundRegistries::curve_count);
        last = read_u16(SoundRegistries::curve_entries + 8 * 255 + 4);
    });
    EXPECT_EQ(refused, 0u);
    EXPECT_EQ(count, 256u);
    EXPECT_EQ(last, 510u);
    EXPECT_EQ(read_u16(SoundRegistries::curve_entries + 8 + 4), 2u);
}

TEST_F(Registries, ASampleFillsTheDescriptorAndAMissingOneLeavesIt) {
    const std::uint32_t descriptor = 0x80620000u;
    std::uint32_t found = 1, missing = 0;
    run([&] {
        call(func_80089A10);
        // The second word packs two fields: 0x07001234 gives format 0x07 from its top byte and
        // length 0x001234 from the rest.
        sample(9, {0x3C005622u, 0x07001234u, 0xAAAA0000u, 0xBBBB0000u}, 0x12345678u);
        // The pattern lets a field that is set to zero be told from one that was not written.
        for (std::uint32_t k = 0; k < 7; ++k) write_u32(descriptor + 4 * k, 0xEEEEEEEEu);
        found = v0_of(func_80089774, {9, descriptor});
        write_u32(descriptor + 0x40, 0xEEEEEEEEu);
        missing = v0_of(func_80089774, {10, descriptor + 0x40});
    });
    EXPECT_EQ(found, 0u);
    EXPECT_EQ(read_u32(descriptor + SoundSampleDescriptor::tuning), 0x3C005622u);
    EXPECT_EQ(read_u32(descriptor + SoundSampleDescriptor::second), 0x12345678u);
    EXPECT_EQ(read_u32(descriptor + SoundSampleDescriptor::zero), 0u);
    EXPECT_EQ(read_u32(descriptor + SoundSampleDescriptor::length), 0x001234u);
    EXPECT_EQ(read_u32(descriptor + SoundSampleDescriptor::word2), 0xAAAA0000u);
    EXPECT_EQ(read_u32(descriptor + SoundSampleDescriptor::word3), 0xBBBB0000u);
    EXPECT_EQ(read_u8(descriptor + SoundSampleDescriptor::format), 0x07u);
    EXPECT_EQ(missing, 0xFFFFFFFFu);
    EXPECT_EQ(read_u32(descriptor + 0x40), 0xEEEEEEEEu);
}

TEST_F(Registries, AnEffectIdInTwoTablesIsFoundInTheFirstAdded) {
    std::uint32_t first = 0, second = 0, found = 0, after_removal = 0, duplicate = 1;
    run([&] {
        call(func_80089A10);
        first = effects(7, {{3, 100, 1, 10, 90, 64, 60}, {8, 101, 1, 10, 90, 64, 60}});
        second = effects(2, {{1, 200, 1, 10, 90, 64, 60}, {8, 201, 1, 10, 90, 64, 60}});
        // Refused for its table id 7, which is in use, although the entries are other ones.
        duplicate = v0_of(func_80089594, {7, second, 2});
        // Table 7 was added before table 2, so the order of adding and not the table id decides.
        // Id 8 is the second entry in both, hence the offset of one entry in the expected
        // addresses.
        found = v0_of(func_80089970, {8});
        v0_of(func_80089690, {7});
        after_removal = v0_of(func_80089970, {8});
    });
    EXPECT_EQ(duplicate, 0u);
    EXPECT_EQ(found, first + EffectEntry::size);
    EXPECT_EQ(after_removal, second + EffectEntry::size);
    // Adding a table sets every entry's start argument to 31.
    EXPECT_EQ(read_u8(first + EffectEntry::start_argument), 31u);
    EXPECT_EQ(read_u8(second + EffectEntry::size + EffectEntry::start_argument), 31u);
}

TEST_F(Registries, TheThirtyThirdEffectTableIsRefused) {
    std::uint32_t refused = 1;
    run([&] {
        call(func_80089A10);
        for (std::uint32_t t = 0; t < 32; ++t) effects(t, {{static_cast<std::uint16_t>(t), 1, 1, 1, 1, 1, 1}});
        // Id 40 is not in use, so the refusal comes from the number of tables and not from a
        // duplicate.
        refused = v0_of(func_80089594, {40, bank_arena, 1});
    });
    EXPECT_EQ(refused, 0u);
    EXPECT_EQ(read_u32(SoundRegistries::effect_table_count), 32u);
}

TEST_F(Registries, MacroIdsPastTheBucketsAreRefusedAndNotFound) {
    std::uint32_t added = 1, found = 1, bucket_word = 0, entry_word = 0;
    run([&] {
        call(func_80089A10);
        v0_of(func_8008918C, {5, 0x80600000u});
        // Id 65535 would name bucket 1023, past the 512 buckets into the entries.
        added = v0_of(func_8008918C, {65535, 0x80600010u});
        found = v0_of(func_800894F8, {65535});
        // 40000 / 64 is bucket 625, also past the last, so the release must leave the one entry
        // alone.
        v0_of(func_80089378, {40000});
        bucket_word = read_u32(SoundRegistries::macro_buckets + 4 * 0);
        entry_word = read_u32(SoundRegistries::macro_entries);
    });
    EXPECT_EQ(added, 0u);
    EXPECT_EQ(found, 0u);
    EXPECT_EQ(read_u32(SoundRegistries::macro_count), 1u);
    EXPECT_EQ(bucket_word, read_u32(SoundRegistries::macro_buckets));
    EXPECT_EQ(entry_word, 0x80600000u);
}

TEST_F(Registries, EmptyingClearsEveryCountAndBucket) {
    run([&] {
        // Id 100 lies in bucket 1, the one read at the end as a single word that holds both its
        // count and its first index.
        v0_of(func_8008918C, {100, 0x80600000u});
        curve(3);
        key_map(4, {});
        layers(5, {{1, 0, 127, 0, 127, 0, 64}});
        effects(6, {{1, 1, 1, 1, 1, 1, 1}});
        sample(7, {0, 0, 0, 0}, 0);
        call(func_80089A10);
    });
    for (const std::uint32_t count : {SoundRegistries::macro_count, SoundRegistries::sample_count, SoundRegistries::curve_count,
                                      SoundRegistries::key_map_count, SoundRegistries::layer_count,
                                      SoundRegistries::effect_table_count})
        EXPECT_EQ(read_u32(count), 0u) << std::hex << count;
    EXPECT_EQ(read_u32(SoundRegistries::macro_buckets + 4), 0u);
}

TEST_F(Registries, ALayerListFindGivesItsLayerCount) {
    std::uint32_t list = 0, found = 0;
    run([&] {
        call(func_80089A10);
        list = layers(12, {{1, 0, 10, 0, 127, 0, 64}, {2, 11, 20, 0, 127, 0, 64}});
        // The find writes a 16-bit layer count here and returns the list's address; the pattern
        // shows that the write took place.
        write_u16(bank_arena + 0x200, 0xEEEE);
        found = v0_of(func_800898F0, {12, bank_arena + 0x200});
    });
    EXPECT_EQ(found, list);
    EXPECT_EQ(read_u16(bank_arena + 0x200), 2u);
}

}  // namespace
