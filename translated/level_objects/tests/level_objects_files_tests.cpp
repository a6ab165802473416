/*
 * Loads whole files from a cartridge image built for the test, through the two loading routines,
 * the archive file system and the heap. Each test runs its body on the game thread and calls start
 * first, which brings up the file system and mounts two volumes; the word at game_mission_file
 * then selects the one that loads read. Loaded blocks are compared with the bytes put into the
 * image, and failed loads with snapshots of RDRAM.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/shell_output.h"
#include "aesk_testing/temp_folder.h"
#include "aesk_testing/translated/heap_probe.h"
#include "aesk_testing/translated/system_archive_writer.h"
#include "aesk_testing/translated/system_cart_support.h"
#include "aesk_testing/translated/write_set.h"
#include "heap/heap.h"
#include "level_objects/level_objects.h"
#include "records/game_progress.h"
#include "system/system_files.h"

namespace {

using namespace translated::records;
using Bytes = std::vector<std::uint8_t>;
using translated::testing::RdramSnapshot;

// The same seed gives the same bytes in every run. The byte is taken from bits 16 to 23, because
// the lowest bits of such a generator repeat after very few steps.
Bytes pattern(std::size_t size, std::uint32_t seed) {
    Bytes out(size);
    for (std::size_t i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        out[i] = static_cast<std::uint8_t>(seed >> 16);
    }
    return out;
}

const Bytes& packed_source() {
    static const Bytes b = [] {
        // Half noise and half runs of 50 equal bytes, 6000 bytes in all, so the compressed stream
        // has to carry both literals and repeats.
        Bytes out = pattern(3000, 7);
        for (std::size_t i = 0; i < 3000; ++i) out.push_back(static_cast<std::uint8_t>(i / 50));  // runs that compress
        return out;
    }();
    return b;
}

// The bytes Python's zlib gets from the compressed file as the image holds it.
Bytes python_inflated(const Bytes& compressed) {
    aesk_testing::TempFolder folder{"level_objects_files"};
    const std::string path = folder.path().string() + "/packed.z";
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(compressed.data(), 1, compressed.size(), f);
        // Closing flushes the bytes to disk; Python opens the file only afterwards.
        std::fclose(f);
    }
    return aesk_testing::checked_shell_bytes(
        "python3 -c \"import sys,zlib;sys.stdout.buffer.write(zlib.decompress(open(sys.argv[1],'rb').read()))\" " + path,
        packed_source().size());
}

class WholeFiles : public system_test::CartTest {
protected:
    static constexpr std::uint32_t text = 0x80530000u;
    // The two volumes hold different bytes under the same path, so the content of a block tells
    // which volume was read.
    const Bytes raw = pattern(5000, 1);
    const Bytes other_raw = pattern(777, 2);

    void build(romfixture::ImageBuilder& image) override {
        system_test::ArchiveWriter(image).write(
            {{"mission", {{"objs/raw.bin", raw}, {"objs/packed.bin", packed_source(), true}, {"objs/empty.bin", {}}}},
             {"other", {{"objs/raw.bin", other_raw}}}});
    }

    // On the game thread: the file system with its loader job, the
    // mission's archive as the current volume.
    void start() {
        set_up_slots();
        ASSERT_EQ(start_file_system(), 1u);
        write_u32(main_job_id, create_job(8, 512, 10, 0x80100F00u));
        volumes[0] = mount("mission");
        volumes[1] = mount("other");
        // Loads look names up in this volume, so it has to be set before the first one.
        write_u32(game_mission_file, volumes[0]);
    }
    std::uint32_t mount(const std::string& name) {
        write_cstring(text, name);
        return call_v0(func_80004F24, {text});
    }
    std::uint32_t load(const std::string& name, GeneratedFunction* fn = func_800592AC, std::uint32_t options = 0) {
        // The file name is kept 0x100 past the volume name, so neither overwrites the other.
        write_cstring(text + 0x100, name);
        return call_v0(fn, {text + 0x100, options});
    }
    // The heap keeps a 16-byte header in front of each block, with the option flags at offset 2
    // and the size at offset 4.
    std::uint32_t block_size(std::uint32_t block) const { return read_u32(block - 16 + 4); }

    std::uint32_t volumes[2] = {};
};

TEST_F(WholeFiles, ACompressedFileLoadsAsZlibInflatesIt) {
    const Bytes expected = python_inflated(system_test::zlib_compress(packed_source(), 9));
    // Checks the reference first: if Python did not restore the source, comparing the loaded block
    // with it would mean nothing.
    ASSERT_EQ(expected, packed_source());
    run([&] {
        start();
        const std::uint32_t block = load("objs/packed.bin");
        ASSERT_NE(block, 0u);
        // The heap may give more than was asked for, so only a lower bound holds.
        EXPECT_GE(block_size(block), expected.size());
        EXPECT_EQ(read_bytes(block, expected.size()), expected);
    });
}

TEST_F(WholeFiles, LoadingTwiceGivesTwoBlocksOfTheSameBytes) {
    run([&] {
        start();
        const std::uint32_t a = load("objs/raw.bin");
        const std::uint32_t b = load("objs/raw.bin");
        ASSERT_NE(a, 0u);
        ASSERT_NE(b, 0u);
        EXPECT_NE(a, b);
        EXPECT_EQ(read_bytes(a, raw.size()), raw);
        EXPECT_EQ(read_bytes(b, raw.size()), raw);
        // With flags 0 the other entry is the same read.
        const std::uint32_t c = load("objs/raw.bin", func_80059200, 0);
        ASSERT_NE(c, 0u);
        EXPECT_EQ(read_bytes(c, raw.size()), raw);
        EXPECT_EQ(read_u16(c - 16 + 2), 0u) << "the heap's option flags beside the block";
        // The second argument must reach the heap: 0x10 is expected in the block's header, and the
        // file's bytes stay the same.
        const std::uint32_t d = load("objs/raw.bin", func_80059200, 0x10);
        ASSERT_NE(d, 0u);
        EXPECT_EQ(read_u16(d - 16 + 2), 0x10u);
        EXPECT_EQ(read_bytes(d, raw.size()), raw);
    });
}

TEST_F(WholeFiles, TheVolumeIsReadAtEveryCall) {
    run([&] {
        start();
        // Only the word changes between the loads, with no new mount, so a routine that remembered
        // the volume would return the wrong file.
        write_u32(game_mission_file, volumes[1]);
        const std::uint32_t a = load("objs/raw.bin");
        ASSERT_NE(a, 0u);
        EXPECT_EQ(read_bytes(a, other_raw.size()), other_raw);
        write_u32(game_mission_file, volumes[0]);
        const std::uint32_t b = load("objs/raw.bin");
        ASSERT_NE(b, 0u);
        EXPECT_EQ(read_bytes(b, raw.size()), raw);
    });
}

TEST_F(WholeFiles, AnUnknownOrEmptyFileGivesZeroAndTouchesNothing) {
    run([&] {
        start();
        for (const char* name : {"objs/none.bin", "objs/empty.bin", "nowhere/raw.bin"}) {
            SCOPED_TRACE(name);
            // The name is written before the snapshot, so the test's own write does not count as a
            // change.
            write_cstring(text + 0x100, name);
            const translated::testing::HeapUse heap = translated::testing::heap_use(rdram);
            const std::uint32_t sp = static_cast<std::uint32_t>(ctx.r[mips::sp]);
            RdramSnapshot before(rdram);
            EXPECT_EQ(call_v0(func_800592AC, {text + 0x100}), 0u);
            // The routine's own frame and the heap's lock and probe are all it may touch.
            EXPECT_EQ(before.changed_outside(rdram, {{sp - 0x400, 0x400}, {heap_lock_queue, 0x20}}), std::vector<std::uint32_t>{});
            EXPECT_EQ(translated::testing::heap_use(rdram), heap);
        }
    });
}

TEST_F(WholeFiles, AFileTheHeapCannotHoldIsNeitherOpenedNorRead) {
    run([&] {
        start();
        // Take every block large enough for the file.
        std::vector<std::uint32_t> taken;
        // Blocks of the file's size are taken until the heap answers 0; after that no free block
        // can hold the 5000 bytes.
        for (std::uint32_t b; (b = call_v0(func_800020C0, {static_cast<std::uint32_t>(raw.size()), 0})) != 0;) taken.push_back(b);
        const std::uint32_t sp = static_cast<std::uint32_t>(ctx.r[mips::sp]);
        RdramSnapshot before(rdram);
        EXPECT_EQ(load("objs/raw.bin"), 0u);
        // Here load writes the name after the snapshot, so the name's bytes are allowed to change
        // too.
        EXPECT_EQ(before.changed_outside(rdram, {{sp - 0x400, 0x400}, {heap_lock_queue, 0x20}, {text + 0x100, 0x40}}),
                  std::vector<std::uint32_t>{})
            << "no request reached the file system";
    });
}

TEST_F(WholeFiles, ANameWithoutItsEndStopsAtTheEndOfRdram) {
    // A name from a mod that runs to the last byte of RDRAM: the file
    // system's name reading stops there with its line, never a host fault.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Sixteen bytes before the end of RDRAM, all filled with letters and no zero. The first byte
    // read past them is at 0x80800000, the address the message must give.
    constexpr std::uint32_t name = 0x807FFFF0u;
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            run([&] {
                start();
                for (std::uint32_t i = 0; i < 16; ++i) write_u8(name + i, 'a');
                call_v0(func_800592AC, {name});
            });
        },
        ::testing::ExitedWithCode(1), "\\[aesk\\] func_8000413C: record outside RDRAM at 0x80800000");
}

}  // namespace
