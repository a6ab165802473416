// The named-entry lookup: 2000 random names found and 2000 others missed in
// the table the writer hashed; the hash's buckets, exact compares, the
// first of duplicates, the empty name, and the path lookup's three words.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "level/tests/level_fixture.h"
#include "records/camera.h"

using namespace level_test;

namespace {

// Writes a name into guest memory, calls the game's lookups on it and compares the address they
// give back with the record expected. The tables searched come either from a level file loaded
// through front_end_load, whose base is kept in L, or from a small block laid out word by word by
// hand_file. Inside run each test starts the level world first, then loads or builds its file,
// then queries; the answers go to locals that are mostly checked once run has returned. Queries
// share the one buffer at name_text, so each overwrites the one before.
class Names : public LevelTest {
protected:
    std::uint32_t L = 0;

    void front_end_load(const std::string& file) {
        write_u8(game_frontend_active, 1);
        L = load_level(file);
    }

    // The lookup gets only the buffer's address and no length, so the zero written behind the name
    // is what ends it. An empty name writes that zero alone, at name_text itself.
    std::uint32_t find(std::uint32_t file, const Bytes& name) {
        write_bytes(name_text, name);
        write_u8(name_text + static_cast<std::uint32_t>(name.size()), 0);
        return call_v0(func_8003EF00, {file, name_text});
    }
    std::uint32_t find(std::uint32_t file, const std::string& name) { return find(file, Bytes(name.begin(), name.end())); }

    // A level file of its own in a heap block: a header, a table with the
    // given buckets and their pairs {record, name}, the names behind.
    struct Pair {
        // The lookup hands this word back as it stands, so the tests can use made-up addresses
        // that point at no real record.
        std::uint32_t record;
        std::string name;  // "\x01" for a pair without a name
    };
    // Pairs grow upward from the end of the table and texts from 0xC00, with no check that they
    // stay apart or inside the 0x1000 bytes, so keep the lists short. Returns the block's base,
    // which serves as the file address.
    std::uint32_t hand_file(const std::vector<std::pair<std::uint32_t, std::vector<Pair>>>& buckets) {
        const std::uint32_t F = call_v0(func_800020C0, {0x1000, 0});
        // Clearing the whole block leaves a zero pointer in the buckets that are not listed and in
        // the rest of the header.
        for (std::uint32_t i = 0; i < 0x1000; i += 4) write_u32(F + i, 0);
        const std::uint32_t table = F + LevelFile::header_size;
        write_u32(F + LevelFile::named_entries, table);
        std::uint32_t at = table + NamedEntryTable::size;
        std::uint32_t text = F + 0xC00;
        for (const auto& [b, pairs] : buckets) {
            // Buckets are word pointers to their first pair: bucket 0x45 is the word 0x114 bytes
            // into the table.
            write_u32(table + 4 * b, at);
            for (const Pair& p : pairs) {
                write_u32(at, p.record);
                if (p.name == "\x01") {
                    // No name is a zero pointer, which differs from the empty name: that one
                    // points at a zero byte.
                    write_u32(at + 4, 0);
                } else {
                    write_cstring(text, p.name);
                    write_u32(at + 4, text);
                    // The extra byte is the terminator, so "abc" moves the next text on by 4.
                    text += static_cast<std::uint32_t>(p.name.size()) + 1;
                }
                at += 8;
            }
            // The end mark stands where a next record word would be and takes a full pair's room:
            // three pairs and the mark use 32 bytes.
            write_u32(at, NamedEntryTable::end_mark);
            at += 8;
        }
        return F;
    }
};

TEST_F(Names, EveryStoredNameIsFoundAndEveryOtherMissed) {
    const Json& m = level_manifest()["names"];
    std::vector<std::uint32_t> found, missed;
    std::vector<std::uint32_t> expected;
    run([&] {
        start_level_world();
        front_end_load("names");
        for (const Json& n : m["stored"]) found.push_back(find(L, from_hex(n.get<std::string>())));
        for (const Json& n : m["misses"]) missed.push_back(find(L, from_hex(n.get<std::string>())));
    });
    ASSERT_NE(L, 0u);
    ASSERT_EQ(found.size(), 2000u);
    for (std::uint32_t i = 0; i < 2000; ++i) {
        // The manifest gives record positions as offsets into the file, so the load address is
        // added; entry i of its records belongs to stored name i.
        EXPECT_EQ(found[i], L + m["records"]["2"][i].get<std::uint32_t>()) << "name " << m["stored"][i];
    }
    for (std::uint32_t i = 0; i < 2000; ++i) EXPECT_EQ(missed[i], 0u) << "name " << m["misses"][i];
}

TEST_F(Names, TheHashOfAbcIsBucket45AndTheEmptyNamesBucket255) {
    std::uint32_t abc = 0, abc_elsewhere = 0, empty = 0, empty_elsewhere = 0;
    run([&] {
        start_level_world();
        const std::uint32_t F = hand_file({{0x45, {{0x80600010u, "abc"}}}, {255, {{0x80600020u, ""}}}});
        abc = find(F, "abc");
        empty = find(F, "");
        // The same pairs one bucket off, and in bucket 0 for the empty name, must be missed: a
        // lookup searches its own bucket and no other.
        const std::uint32_t G = hand_file({{0x44, {{0x80600010u, "abc"}}}, {0, {{0x80600020u, ""}}}});
        abc_elsewhere = find(G, "abc");
        empty_elsewhere = find(G, "");
    });
    EXPECT_EQ(abc, 0x80600010u);
    EXPECT_EQ(empty, 0x80600020u);
    EXPECT_EQ(abc_elsewhere, 0u);
    EXPECT_EQ(empty_elsewhere, 0u);
}

TEST_F(Names, NamesCompareExactlyAndTheFirstOfDuplicatesWins) {
    // Every query's own bucket holds the near misses: "ab" (bucket 0xA2),
    // "abcd" (0x49) and "ABC" (0xE5) see only "abc", "abC" and a pair
    // without a name.
    std::vector<std::uint32_t> got;
    run([&] {
        start_level_world();
        // The nameless pair comes first, so the lookup has to step over a zero name pointer and go
        // on to the pairs behind it.
        const std::vector<Pair> near = {{0x80600000u, "\x01"}, {0x80600010u, "abc"}, {0x80600020u, "abC"}};
        const std::uint32_t F = hand_file({{0xA2, near}, {0x49, near}, {0xE5, near},
                                           {0x45, {{0x80600030u, "abcd"}, {0x80600040u, "abc"}, {0x80600050u, "abc"}}}});
        for (const char* q : {"ab", "abcd", "abc", "ABC"}) got.push_back(find(F, q));
    });
    EXPECT_EQ(got, (std::vector<std::uint32_t>{0, 0, 0x80600040u, 0}));
}

TEST_F(Names, TheLevelsDuplicateNameFindsItsFirstListedRecord) {
    std::uint32_t dup = 0, current = 0, start_point = 0;
    run([&] {
        start_level_world();
        front_end_load("full");
        dup = find(L, "dup");
        start_point = find(L, "start");
        write_u32(ObjectGrid::at(ObjectGrid::level), L);
        // The query for "start" has replaced the buffer's text, so "dup" is written again. This
        // lookup takes a name alone and finds the file through the grid's level word set just
        // above.
        write_cstring(name_text, "dup");
        current = call_v0(func_8003EED8, {name_text});
    });
    EXPECT_EQ(dup, record(L, 0, 3)) << "the object is listed before the point of the same name";
    EXPECT_EQ(current, dup);
    EXPECT_EQ(start_point, record(L, 2, 0));
}

TEST_F(Names, AFileWithoutATableHasNoNames) {
    // Starts at 1 so that the 0 expected below has to come from the lookup.
    std::uint32_t got = 1;
    run([&] {
        start_level_world();
        front_end_load("empty");
        got = find(L, "");
    });
    EXPECT_EQ(read_u32(L + LevelFile::named_entries), 0u);
    EXPECT_EQ(got, 0u);
}

TEST_F(Names, ThePathLookupFillsCountFirstAndEnd) {
    constexpr std::uint32_t out = 0x80558400u;
    std::uint32_t with_out = 0, without = 0, bare = 0, missing = 0, zero_record = 0;
    std::uint32_t untouched = 0;
    run([&] {
        start_level_world();
        front_end_load("full");
        write_cstring(name_text, "route");
        // Three different words, so a write to the first of them would show in the check after the
        // call with out = 0.
        for (std::uint32_t i = 0; i < 3; ++i) write_u32(out + 4 * i, 0xAAAA0000u + i);
        without = call_v0(func_8003EFC8, {L, 0, name_text});
        EXPECT_EQ(read_u32(out), 0xAAAA0000u) << "out = 0 writes nothing";
        with_out = call_v0(func_8003EFC8, {L, out, name_text});
        write_cstring(name_text, "nowhere");
        // Each further call gets an out block 16 bytes on, which keeps the words of the route's
        // call intact for the checks after run.
        missing = call_v0(func_8003EFC8, {L, out + 16, name_text});
        write_cstring(name_text, "bare");
        bare = call_v0(func_8003EFC8, {L, out + 32, name_text});
        // A matching pair whose record is 0 gives 0 and leaves out alone.
        const std::uint32_t F = hand_file({{0x45, {{0, "abc"}}}});
        write_cstring(name_text, "abc");
        write_u32(out + 48, 0x12345678u);
        zero_record = call_v0(func_8003EFC8, {F, out + 48, name_text});
        untouched = read_u32(out + 48);
    });
    const std::uint32_t route = record(L, 3, 0);
    EXPECT_EQ(without, route);
    EXPECT_EQ(with_out, route);
    const std::uint32_t points = read_u32(route + LevelPathRecord::points);
    EXPECT_EQ(read_u32(out), 3u);
    EXPECT_EQ(read_u32(out + 4), points);
    // The end lies just behind the last point: 3 points in 36 bytes make 12 bytes each. A path
    // without points gives three zeros instead, with no address in first or end.
    EXPECT_EQ(read_u32(out + 8), points + 36);
    EXPECT_EQ(missing, 0u);
    EXPECT_EQ(bare, record(L, 3, 1));
    EXPECT_EQ(read_u32(out + 32), 0u);
    EXPECT_EQ(read_u32(out + 36), 0u);
    EXPECT_EQ(read_u32(out + 40), 0u);
    EXPECT_EQ(zero_record, 0u);
    EXPECT_EQ(untouched, 0x12345678u);
}

// The scripted cameras find their entries by name in the loaded level and
// read the duration and the two names through offsets from the entry, which
// the loader leaves as the writer put them.
TEST_F(Names, ScriptedCameraEntriesKeepTheirDurationAndNamesThroughTheLoad) {
    struct Expected {
        const char* name;
        std::uint32_t kind;
        float duration;
        const char* target;
        const char* follow;
        float x;
    };
    const Expected cases[] = {{"CAM1", CameraEntry::kind_camera, 3.5f, "-", "CAM2", 50.0f},
                              {"CAM2", CameraEntry::kind_camera, 2.0f, "BOX", "HOME", -20.0f},
                              {"HOME", CameraEntry::kind_start, 0.0f, "-", "-", 0.0f},
                              {"SPOT", CameraEntry::kind_point, 0.0f, "-", "-", 700.0f},
                              {"LONE", CameraEntry::kind_camera, 1.25f, "-", "-", 1.0f}};
    std::vector<std::uint32_t> entries;
    std::uint32_t box = 0;
    run([&] {
        start_level_world();
        front_end_load("cameras");
        for (const Expected& e : cases) entries.push_back(find(L, e.name));
        box = find(L, "BOX");
    });
    EXPECT_NE(box, 0u);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Expected& e = cases[i];
        SCOPED_TRACE(e.name);
        const std::uint32_t at = entries[i];
        // Stops here on a miss, because the reads below would otherwise go through address 0.
        ASSERT_NE(at, 0u);
        EXPECT_GT(at, L);
        EXPECT_EQ(read_u16(at + CameraEntry::kind), e.kind);
        EXPECT_EQ(read_u16(at + CameraEntry::task), 0xFFFFu) << "no task";
        EXPECT_EQ(read_float(at + CameraEntry::duration), e.duration);
        EXPECT_EQ(read_float(at + CameraEntry::position), e.x);
        // The name fields hold distances from the entry itself, so they stay right wherever the
        // file is loaded and need no relocation.
        EXPECT_EQ(read_cstring(at + read_u32(at + CameraEntry::target_name)), e.target);
        EXPECT_EQ(read_cstring(at + read_u32(at + CameraEntry::follow_name)), e.follow);
    }
}

}  // namespace
