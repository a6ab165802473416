// The named data-file cache over a fixture cartridge: a file is loaded on
// its first request into the highest free entry, and every later request
// gets the same copy; a name too long for an entry, a file that cannot be
// loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/heap_probe.h"
#include "aesk_testing/translated/system_archive_writer.h"
#include "aesk_testing/translated/system_cart_support.h"
#include "heap/heap.h"
#include "mission_objects/mission_objects.h"
#include "records/animation.h"
#include "records/game_progress.h"
#include "records/mission_objects.h"
#include "system/system_files.h"

namespace {

using namespace translated::records;
using Bytes = std::vector<std::uint8_t>;
using C = DataFileCache;

const std::string long_name = "objs/" + std::string(40, 'x') + ".dat";

// An animation set with no animations, then a tail of its own: what the
// relocation leaves as it is.
Bytes file_bytes(std::uint8_t tag, std::size_t size) {
    Bytes out(size, tag);
    for (std::size_t i = 0; i < AnimSet::header_size; ++i) out[i] = 0;
    return out;
}

class CacheLoads : public system_test::CartTest {
protected:
    static constexpr std::uint32_t text = 0x80530000u;

    void build(romfixture::ImageBuilder& image) override {
        system_test::ArchiveWriter(image).write({{"mission",
                                                 {{"objs/a.dat", file_bytes(0xA1, 300)},
                                                  {"objs/b.dat", file_bytes(0xB2, 500)}}}});
    }
    void start() {
        set_up_slots();
        ASSERT_EQ(start_file_system(), 1u);
        write_u32(main_job_id, create_job(8, 512, 10, 0x80100F00u));
        write_cstring(text, "mission");
        write_u32(game_mission_file, call_v0(func_80004F24, {text}));
        for (std::uint32_t a = C::address; a < C::at(C::count); a += 4) write_u32(a, 0);
    }
    std::uint32_t request(const std::string& name) {
        write_cstring(text + 0x100, name);
        return call_v0(ovl0_func_800EBA00, {text + 0x100});
    }
    // Every entry but the listed ones taken by files already loaded.
    void fill_except(std::initializer_list<std::uint32_t> free) {
        for (std::uint32_t i = 0; i < C::count; ++i) {
            if (std::find(free.begin(), free.end(), i) != free.end()) continue;
            write_u32(C::at(i) + C::data, 0x80310000u + 0x100u * i);
            write_cstring(C::at(i) + C::name, "held" + std::to_string(i));
        }
    }
};

TEST_F(CacheLoads, AFileLoadsOnceIntoTheHighestFreeEntry) {
    run([&] {
        start();
        fill_except({3, 9});
        const translated::testing::HeapUse before = translated::testing::heap_use(rdram);
        const std::uint32_t a = request("objs/a.dat");
        ASSERT_NE(a, 0u);
        EXPECT_EQ(read_u32(C::at(9) + C::data), a) << "entry 9, the later free one";
        EXPECT_EQ(read_cstring(C::at(9) + C::name), "objs/a.dat");
        EXPECT_EQ(read_u32(C::at(3) + C::data), 0u);
        EXPECT_EQ(read_bytes(a, 300), file_bytes(0xA1, 300));
        const translated::testing::HeapUse one = translated::testing::heap_use(rdram);
        EXPECT_EQ(one.blocks, before.blocks + 1);
        EXPECT_EQ(request("objs/a.dat"), a) << "the same copy";
        EXPECT_EQ(translated::testing::heap_use(rdram), one) << "no second load";
        const std::uint32_t b = request("objs/b.dat");
        EXPECT_EQ(read_u32(C::at(3) + C::data), b);
        EXPECT_EQ(request("objs/a.dat"), a);
        EXPECT_EQ(request("objs/b.dat"), b);
        EXPECT_EQ(request("objs/c.dat"), 0u) << "full";
        call_v0(func_8000227C, {a});
        call_v0(func_8000227C, {b});
    });
}

// A name of 32 characters or more is cut to 31 in its entry, so that
// nothing past the entry is written. The game's file names are short: such a
// name names no file either, and its entry is left free.
TEST_F(CacheLoads, ANameTooLongForAnEntryIsCutInsideIt) {
    run([&] {
        start();
        fill_except({5});
        write_u32(C::at(6) + C::data, 0x5A5A5A5Au);
        const Bytes next = read_bytes(C::at(6), C::entry_size);
        testing::internal::CaptureStdout();
        const std::uint32_t f = request(long_name);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(f, 0u);
        EXPECT_EQ(read_bytes(C::at(6), C::entry_size), next) << "the next entry is untouched";
        EXPECT_EQ(read_u8(C::at(5) + C::name + C::name_size - 1), 0u) << "the entry's last byte ends the cut name";
        EXPECT_EQ(read_u32(C::at(5) + C::data), 0u);
        EXPECT_NE(out.find("[aesk] ovl0_func_800EBA00: a data file name of 49 characters cut to 31"), std::string::npos) << out;
    });
}

TEST_F(CacheLoads, AFileThatCannotBeLoadedLeavesTheEntryFree) {
    run([&] {
        start();
        fill_except({2});
        const Bytes before = read_bytes(C::address, C::count * C::entry_size);
        const translated::testing::HeapUse heap = translated::testing::heap_use(rdram);
        EXPECT_EQ(request("objs/none.dat"), 0u);
        EXPECT_EQ(translated::testing::heap_use(rdram), heap);
        EXPECT_EQ(read_bytes(C::address, C::count * C::entry_size), before) << "the table as it was";
        EXPECT_EQ(read_u32(C::at(2) + C::data), 0u);
        EXPECT_EQ(read_u8(C::at(2) + C::name), 0u) << "the entry reads as free and unnamed";
    });
}

}  // namespace
