// The id container: keys, reuse of freed slots, retirement of worn-out
// slots and the end of the key space.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "aesk_testing/child_process.h"
#include "slot_map.h"

namespace {

using vantorui::SlotMap;
namespace key = vantorui::slot_key;

// A key packs the slot index into the low 20 bits, the version into the ten bits above it and a
// tag into the top two. Versions start at 1, so the first key is 1 << 20 = 1048576, not 0.
TEST(SlotMap, KeysNameSlotPageAndVersionFromTheFirstInsert) {
    SlotMap<int> map;
    std::vector<std::uint32_t> keys;
    // One insert more than the 4096 slots of a page, so the last value has to open page 1.
    for (int i = 0; i < 4097; ++i) keys.push_back(map.insert(i));
    EXPECT_EQ(keys[0], 1048576u);
    EXPECT_EQ(keys[1], 1048577u);
    EXPECT_EQ(keys[4095], 1048576u + 4095u);
    EXPECT_EQ(keys[4096], 4096u + 1048576u);  // page 1, slot 0
    EXPECT_EQ(map.page_count(), 2u);
    EXPECT_EQ(map.size(), 4097u);
    for (int i = 0; i < 4097; ++i) {
        // ASSERT ends the test on a null result, before the next line dereferences it.
        ASSERT_NE(map.find(keys[i]), nullptr);
        EXPECT_EQ(*map.find(keys[i]), i);
    }
}

// Tag bits may be set on a key without changing what it finds, while index and version must both
// match a live slot.
TEST(SlotMap, LookupsIgnoreTheTagAndFindNothingForKeysNotHandedOut) {
    SlotMap<std::string> map;
    const std::uint32_t first = map.insert("first");
    // Takes slot 1, which makes slot 2 in the cases below the first one not handed out, on a page
    // that does exist.
    map.insert("second");
    struct Case {
        const char* name;
        std::uint32_t key;
        const char* found;
    };
    // The failing keys miss for different reasons. Key 0 names the live slot 0, but with version 0
    // where the slot is at 1; make(4096 * 3, 1) names page 3 while page 0 alone exists, so the
    // page must be checked before the slot is read.
    const Case cases[] = {
        {"the key", first, "first"},
        {"tag 1", first | 0x40000000u, "first"},
        {"tag 3", first | 0xC0000000u, "first"},
        {"all bits set", 0xFFFFFFFFu, nullptr},
        {"version 0", 0u, nullptr},
        {"version 2 of a live slot", key::make(0, 2), nullptr},
        {"slot beyond the handed-out ones", key::make(2, 1), nullptr},
        {"page never made", key::make(4096 * 3, 1), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string* value = map.find(c.key);
        if (c.found == nullptr) {
            EXPECT_EQ(value, nullptr);
        } else {
            ASSERT_NE(value, nullptr);
            EXPECT_EQ(*value, c.found);
        }
    }
}

// The first erase moves the slot past the key's version, so the same key no longer matches and the
// size is not lowered twice.
TEST(SlotMap, ASecondEraseOfOneKeyFails) {
    SlotMap<int> map;
    const std::uint32_t k = map.insert(7);
    EXPECT_TRUE(map.erase(k));
    EXPECT_FALSE(map.erase(k));
    EXPECT_EQ(map.size(), 0u);
}

// A freed slot must not be reachable with the version it will carry next:
// its value is already destroyed.
TEST(SlotMap, AFreedSlotIsNotFoundWithItsNextVersion) {
    SlotMap<int> map;
    const std::uint32_t k = map.insert(7);
    map.erase(k);
    // The slot was handed out at version 1, so 2 is what its next key would carry. Matching the
    // version alone would reach a destroyed value here.
    EXPECT_EQ(map.find(key::make(key::index(k), 2)), nullptr);
    EXPECT_FALSE(map.erase(key::make(key::index(k), 2)));
}

// Freed slots wait in a first-in, first-out queue, which delays the reuse of an index and so
// spreads the versions over many slots. An insert takes from the queue only while it holds more
// than 64 keys.
TEST(SlotMap, FreedSlotsComeBackOnlyOnceMoreThan64Wait) {
    SlotMap<int> map;
    std::vector<std::uint32_t> keys;
    for (int i = 0; i < 200; ++i) keys.push_back(map.insert(i));
    for (int i = 0; i < 64; ++i) ASSERT_TRUE(map.erase(keys[i]));
    const std::uint32_t fresh = map.insert(1000);
    // Slots 0 to 199 are taken and exactly 64 wait, so the insert appends slot 200.
    EXPECT_EQ(key::index(fresh), 200u) << "64 waiting keys are not enough";
    // The 65th waiting key passes the threshold, so the next insert reuses slot 0 at version 2.
    ASSERT_TRUE(map.erase(keys[64]));
    const std::uint32_t reused = map.insert(1001);
    EXPECT_EQ(key::index(reused), key::index(keys[0])) << "the slot freed first comes back";
    EXPECT_EQ(key::version(reused), key::version(keys[0]) + 1);
    EXPECT_EQ(map.find(keys[0]), nullptr);
    ASSERT_NE(map.find(reused), nullptr);
    EXPECT_EQ(*map.find(reused), 1001);
    // 65 keys waited and the reuse took one.
    EXPECT_EQ(map.waiting_free_keys(), 64u);
}

TEST(SlotMap, ForEachVisitsLiveValuesInIndexOrderWithTheirKeys) {
    SlotMap<int> map;
    std::vector<std::uint32_t> keys;
    // 5000 values reach into a second page, so the walk has to cross a page border as well as the
    // gaps left by the erases.
    for (int i = 0; i < 5000; ++i) keys.push_back(map.insert(i));
    for (int i = 0; i < 5000; i += 3) map.erase(keys[i]);
    std::vector<std::pair<std::uint32_t, int>> seen;
    map.for_each([&](std::uint32_t k, int& v) { seen.emplace_back(k, v); });
    std::vector<std::pair<std::uint32_t, int>> expected;
    for (int i = 0; i < 5000; ++i) {
        // Multiples of 3 were erased, 1667 of them, which leaves 3333 pairs. No slot was reused,
        // so insertion order is also index order.
        if (i % 3 != 0) expected.emplace_back(keys[i], i);
    }
    EXPECT_EQ(seen, expected);
}

// Counts live objects through a counter the test owns, which must outlive them. An implicit copy
// would subtract on destruction without having added, so the totals hold only if the map builds
// each value in place from the pointer.
struct Counted {
    explicit Counted(int* live) : live(live) { ++*live; }
    ~Counted() { --*live; }
    int* live;
};

TEST(SlotMap, ClearDestroysEveryValueAndStartsAgainAtTheFirstKey) {
    int live = 0;
    {
        SlotMap<Counted> map;
        std::vector<std::uint32_t> keys;
        for (int i = 0; i < 300; ++i) keys.push_back(map.insert(&live));
        for (int i = 0; i < 100; ++i) map.erase(keys[i]);
        // 300 built less 100 erased: an erase destroys its value at once, not when the slot is
        // reused.
        EXPECT_EQ(live, 200);
        map.clear();
        EXPECT_EQ(live, 0);
        EXPECT_EQ(map.size(), 0u);
        // Slot 0 had been freed and was due for version 2, yet it starts at version 1 again.
        // Clearing therefore forgets versions and waiting keys, and a key kept from before it can
        // match a new value.
        EXPECT_EQ(map.insert(&live), 1048576u);
        EXPECT_EQ(map.insert(&live), 1048577u);
        EXPECT_EQ(live, 2);
    }
    EXPECT_EQ(live, 0) << "the destructor destroys what is left";
}

// Pointers returned by find stay valid while the map grows, because a new page leaves the existing
// ones where they are.
TEST(SlotMap, ValuesNeverMoveWhilePagesAreAdded) {
    SlotMap<std::unique_ptr<int>> map;
    const std::uint32_t first = map.insert(std::make_unique<int>(5));
    std::unique_ptr<int>* where = map.find(first);
    // With the first value this makes 12289, one more than three pages hold, so three pages are
    // added after the address was taken.
    for (int i = 0; i < 3 * 4096; ++i) map.insert(std::make_unique<int>(i));
    EXPECT_EQ(map.find(first), where);
    EXPECT_EQ(**where, 5);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(where) % 16, 0u) << "pages are 16-byte aligned";
}

// A slot reused until its next key would need an eleventh version bit is
// retired: it never comes back, and none of its keys finds anything.
TEST(SlotMap, ASlotWornOutAtVersion1023IsRetired) {
    SlotMap<int> map;
    std::vector<std::uint32_t> keys;
    // 66 slots are two more than the reuse threshold, so once all are freed each insert below
    // takes a waiting slot instead of appending.
    for (int i = 0; i < 66; ++i) keys.push_back(map.insert(i));
    for (std::uint32_t k : keys) map.erase(k);
    const std::uint32_t watched = key::index(keys[0]);
    std::uint32_t last_version = 1;
    std::set<std::uint32_t> handed_for_watched;
    // Each round hands out the oldest waiting slot and frees it again, so
    // every slot advances one version per 66 rounds.
    for (int round = 0; round < 66 * 1030; ++round) {
        const std::uint32_t k = map.insert(round);
        // Version 0 would mean that the counter had wrapped and old keys could match again.
        ASSERT_NE(key::version(k), 0u);
        if (key::index(k) == watched) {
            EXPECT_GT(key::version(k), last_version);
            last_version = key::version(k);
            handed_for_watched.insert(k);
        }
        ASSERT_TRUE(map.erase(k));
        // Slots are handed out at versions 2 to 1022, and the erase that would move one to 1023
        // does not queue it again. The first retirement leaves 65 waiting and the second 64, which
        // ends the loop after 66 * 1020 + 2 rounds; 66 * 1030 is just an upper bound.
        if (map.waiting_free_keys() <= vantorui::SlotMap<int>::reuse_threshold) break;
    }
    EXPECT_EQ(last_version, 1022u) << "the last live version";
    // Two slots are retired and only 64 keys wait: the next insert appends.
    const std::uint32_t after = map.insert(0);
    // Slots 0 to 65 were used, so 66 is the first fresh one.
    EXPECT_EQ(key::index(after), 66u);
    for (std::uint32_t k : handed_for_watched) EXPECT_EQ(map.find(k), nullptr);
    // Neither the version the slot stopped at nor a wrapped 0 may open it again.
    EXPECT_EQ(map.find(key::make(watched, 1023)), nullptr);
    EXPECT_EQ(map.find(key::make(watched, 0)), nullptr);
}

// Keys have 20 index bits: slot 2^20 would carry its page number into the
// version and alias another slot's key.
TEST(SlotMap, InsertingBeyondTheKeySpaceEndsTheProgram) {
    // The overflowing insert ends its process, so the test runs it in a child and judges the exit
    // code and output.
    const auto result = aesk_testing::run_in_child([] {
        SlotMap<std::uint8_t> map;
        // Fills every index from 0 to 1048575. The stored values wrap at 256, which does not
        // matter, as none is read.
        for (std::uint32_t i = 0; i < (1u << 20); ++i) map.insert(static_cast<std::uint8_t>(i));
        std::printf("filled %u\n", map.size());
        // Flushed before the fatal insert, so that the line reaches the parent however the process
        // ends.
        std::fflush(stdout);
        map.insert(std::uint8_t{0});
        std::printf("returned\n");
    });
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.output.find("filled 1048576\n"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("[ERROR] Fatal error in mod - Attempted to create more UI resources than a UI "
                                 "context can hold.\n"),
              std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("Exiting with exit status '1'."), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("returned"), std::string::npos);
}

}  // namespace
