// The scrambled table file read from a fixture cartridge: scrambled by a
// host encoder, its table checked after unscrambling, and the heap left as
// it was whatever the answer.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "aesk_testing/translated/heap_probe.h"
#include "aesk_testing/translated/system_archive_writer.h"
#include "aesk_testing/translated/system_cart_support.h"
#include "collision/collision.h"
#include "records/collision.h"
#include "records/game_progress.h"
#include "system/system_files.h"

namespace {

using namespace translated::records;
using Bytes = std::vector<std::uint8_t>;

// Also the answer for a consistent table, so it has to differ from 0, the answer for a refused
// one.
constexpr std::uint32_t key = 0x5EC0A17Bu;

Bytes scramble(const Bytes& plain, std::uint32_t k) {
    Bytes out(plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        // `k` is a copy, so each file starts from the same key; it then moves on with the
        // scrambled byte, the one value the decoder also has.
        out[i] = static_cast<std::uint8_t>(plain[i] ^ (k & 0xFF));
        k = ((k >> 8) | (k << 24)) + out[i];
    }
    return out;
}

// Big-endian, as the console reads words: 0x12345678 is stored as 12 34 56 78. at() throws when a
// case would write outside its file.
void put_u32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}
void put_u16(Bytes& b, std::size_t at, std::uint16_t v) {
    b.at(at) = static_cast<std::uint8_t>(v >> 8);
    b.at(at + 1) = static_cast<std::uint8_t>(v);
}

// A file of `size` bytes whose table lies at `table` with `count` entries,
// every entry's two words naming offset 8; `change` then damages it.
Bytes table_file(std::uint32_t size, std::uint32_t table, std::uint32_t count, const std::function<void(Bytes&)>& change = {}) {
    // Bytes not set below stay 0x11. A word of them, 0x11111111, is unaligned and far past the
    // end, so a check that reads the wrong word of a sound file refuses it.
    Bytes b(size, 0x11);
    put_u32(b, 0, 0xC0FFEE00u);
    put_u32(b, ScrambledTable::table_offset, table);
    // The count is written only where it fits, which lets a case put the table at or past the end.
    // The loop below likewise stops at the first entry that does not fit, while the stored count
    // still claims them all.
    if (table + 2 <= size) put_u16(b, table, static_cast<std::uint16_t>(count));
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t entry = table + ScrambledTable::entry_size * i;
        if (entry + ScrambledTable::entry_size > size) break;
        put_u32(b, entry + ScrambledTable::first_offset, 8);
        put_u32(b, entry + ScrambledTable::second_offset, 8);
    }
    // Runs last so that it overwrites the sound values.
    if (change) change(b);
    return b;
}

// `plain` is the file before scrambling; `consistent` tells whether the key or 0 is expected back.
struct FileCase {
    const char* name;
    Bytes plain;
    bool consistent;
};

// Built once on first use and shared by build() and the test, so an index names the same case in
// the cartridge and in the loop.
const std::vector<FileCase>& file_cases() {
    static const std::vector<FileCase> cases = [] {
        const std::uint32_t t = 16;
        const auto sized = [&](std::uint32_t count) { return t + ScrambledTable::entry_size * count + 8; };
        const auto entry = [&](std::uint32_t i, std::uint32_t word) { return t + ScrambledTable::entry_size * i + word; };
        // The cases sit on both sides of each limit: 40 entries pass and 41 do not; an entry word
        // equal to the file's size passes and 4 more does not. The table's own offset is stricter
        // and may not equal the size.
        std::vector<FileCase> c = {
            {"no entries", table_file(sized(0), t, 0), true},
            {"forty entries", table_file(sized(40), t, 40), true},
            {"forty-one entries", table_file(sized(41), t, 41), false},
            {"an unaligned table", table_file(sized(3), t + 2, 3), false},
            {"the table at the file's end", table_file(64, 64, 0), false},
            {"the table past the end", table_file(64, 68, 0), false},
            {"an entry word of 0", table_file(sized(3), t, 3, [&](Bytes& b) { put_u32(b, entry(1, ScrambledTable::second_offset), 0); }), false},
            {"an unaligned entry word", table_file(sized(3), t, 3, [&](Bytes& b) { put_u32(b, entry(2, ScrambledTable::first_offset), 10); }), false},
            {"an entry word past the end", table_file(sized(3), t, 3, [&](Bytes& b) { put_u32(b, entry(0, ScrambledTable::first_offset), sized(3) + 4); }), false},
            {"an entry word at the end", table_file(sized(3), t, 3, [&](Bytes& b) { put_u32(b, entry(0, ScrambledTable::first_offset), sized(3)); }), true},
        };
        // The last entry starts inside the file and runs past its end: its
        // first word is inside, its second would be read beyond.
        Bytes cut = table_file(t + ScrambledTable::entry_size * 2 + 8, t, 3);
        // table_file stopped before entry 2, as only 8 of its bytes fit, so its first word is
        // written by hand. Being sound, it leaves the second word as the reason for refusal.
        put_u32(cut, t + ScrambledTable::entry_size * 2 + ScrambledTable::first_offset, 8);
        c.push_back({"the last entry runs past the end", cut, false});
        c.push_back({"a file too short to hold the table's offset", Bytes(6, 0), false});
        return c;
    }();
    return cases;
}

std::string file_name(std::size_t i) { return "tables/t" + std::to_string(i) + ".bin"; }

// Serves the cases from an archive on a fixture cartridge. build() writes the image, start()
// brings up the system and opens the archive, and check() can then ask for one file at a time.
class ScrambledTableFile : public system_test::CartTest {
protected:
    void build(romfixture::ImageBuilder& image) override {
        std::vector<system_test::FixtureFile> files;
        for (std::size_t i = 0; i < file_cases().size(); ++i) files.push_back({file_name(i), scramble(file_cases()[i].plain, key)});
        files.push_back({"tables/empty.bin", {}});
        system_test::ArchiveWriter(image).write({{"mission", files}});
    }
    // The file system has to be running before the archive can be opened by name, and the result
    // has to be stored in game_mission_file before the first check().
    void start() {
        set_up_slots();
        ASSERT_EQ(start_file_system(), 1u);
        write_u32(main_job_id, create_job(8, 512, 10, 0x80100F00u));
        write_cstring(0x80530000u, "mission");
        write_u32(game_mission_file, call_v0(func_80004F24, {0x80530000u}));
    }
    std::uint32_t check(const std::string& name) {
        // The name is not an argument: it goes to a fixed place in memory, so it has to be written
        // before each call. The key is the only argument.
        write_cstring(ScrambledTable::file_name, name);
        return call_v0(func_800611B0, {key});
    }
};

TEST_F(ScrambledTableFile, TheTableIsCheckedAfterUnscramblingAndTheBlockIsFreed) {
    run([&] {
        start();
        // Measured after start(), so that its own allocations do not count. Comparing after each
        // file ties a lost block to the case that lost it.
        const translated::testing::HeapUse before = translated::testing::heap_use(rdram);
        for (std::size_t i = 0; i < file_cases().size(); ++i) {
            const FileCase& c = file_cases()[i];
            EXPECT_EQ(check(file_name(i)), c.consistent ? key : 0u) << c.name;
            EXPECT_EQ(translated::testing::heap_use(rdram), before) << c.name;
        }
    });
}

TEST_F(ScrambledTableFile, AFileThatIsNotThereReadsNothing) {
    run([&] {
        start();
        // Keeps the first 256 bytes of memory to show that nothing was written there when no data
        // could be read.
        const Bytes low = read_bytes(0x80000000u, 0x100);
        const translated::testing::HeapUse before = translated::testing::heap_use(rdram);
        // One name is absent from the archive, the other belongs to a file of no bytes; both have
        // to give 0.
        for (const char* name : {"tables/none.bin", "tables/empty.bin"}) {
            EXPECT_EQ(check(name), 0u) << name;
            EXPECT_EQ(translated::testing::heap_use(rdram), before) << name;
            EXPECT_EQ(read_bytes(0x80000000u, 0x100), low) << name;
        }
    });
}

}  // namespace
