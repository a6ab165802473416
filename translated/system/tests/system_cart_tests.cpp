/*
 * Drives the translated DMA, file system, overlay and save routines on emulated memory and
 * compares the outcome with the cartridge image or the save file. The tests make their calls
 * inside the body handed to run, keep results in locals, and check most of them after run returns.
 * Order inside a body matters: set_up_slots precedes the transfers, and start_files precedes
 * mount, open and read, because requests are sent in the name of the job it creates. Calls share
 * state through fixed addresses in emulated memory, which the tests also preset and read directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aesk_testing/translated/system_cart_support.h"
#include "system/system_dma.h"
#include "system/system_jobs.h"

using namespace translated::records;

namespace {

using namespace translated::system;
using system_test::CartTest;

// Destination shared by the DMA and overlay tests; those that make several copies place them at
// offsets from here so that the ranges do not overlap.
constexpr std::uint32_t landing = 0x80520000u;

using DmaSlotsTest = CartTest;

// A transfer length and the number of polls it should take. With a limit of 0x4000 bytes, 0x8001
// splits into 0x4000 + 0x4000 + 1, which makes 3.
struct ChunkCase {
    std::uint32_t count;
    int chunks;
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of its
// type; failures then show the length instead of raw bytes.
void PrintTo(const ChunkCase& c, std::ostream* os) { *os << c.count << " bytes"; }

class DmaChunks : public CartTest, public ::testing::WithParamInterface<ChunkCase> {};

// Each poll books one completed chunk; the copy is complete on the last.
TEST_P(DmaChunks, ATransferMovesInChunksOfTheLimit) {
    const ChunkCase c = GetParam();
    int polls = 0;
    std::uint32_t slot = 0;
    run([&] {
        set_up_slots();
        // The cartridge offset is odd on purpose, so the copy is also checked from an unaligned
        // source.
        slot = call_v0(fs_dma_start_guess, {0x1235, landing, c.count});
        while (call_v0(func_80003F54, {slot}) == 0) ++polls;
        // The loop counts only the polls that returned 0, so the final, successful one is added
        // here. For 0x4001 bytes the first poll returns 0 and the second ends the loop, giving 2.
        ++polls;
    });
    EXPECT_EQ(polls, c.chunks);
    EXPECT_EQ(read_bytes(landing, c.count), image_bytes(0x1235, c.count));
    // The per-slot fields are arrays of words, hence 4 * slot. After the last poll the slot's
    // totals remain readable although the slot itself counts as free again.
    EXPECT_EQ(read_u32(DmaSlots::done + 4 * slot), c.count);
    EXPECT_EQ(read_u32(DmaSlots::left + 4 * slot), 0u);
    EXPECT_EQ(read_u32(DmaSlots::free_count), dma_slot_count);
    EXPECT_EQ(read_u8(DmaSlots::chunk_in_flight), 0u);
}

// The lengths sit on both sides of the limit: 0x4000 is still one chunk, 0x4001 needs a second. A
// transfer of 0 bytes also takes one poll to complete.
INSTANTIATE_TEST_SUITE_P(Counts, DmaChunks,
                         ::testing::Values(ChunkCase{0, 1}, ChunkCase{1, 1}, ChunkCase{0x4000, 1},
                                           ChunkCase{0x4001, 2}, ChunkCase{0x8001, 3}));

TEST_F(DmaSlotsTest, WholeCopiesTakeTheSlotsInTurn) {
    std::vector<std::uint32_t> slots;
    run([&] {
        set_up_slots();
        // 0x9003 bytes exceed two full chunks by 0x1003, yet the whole copy uses a single slot:
        // next_slot moves from 0 to 1, not to 3.
        call_v0(dma_rom_to_ram_guess, {0x20000, landing, 0x9003});
        slots.push_back(read_u32(DmaSlots::next_slot));
        call_v0(dma_rom_to_ram_guess, {0x30001, landing + 0x10000, 5});
        slots.push_back(read_u32(DmaSlots::next_slot));
    });
    EXPECT_EQ(slots, (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(read_bytes(landing, 0x9003), image_bytes(0x20000, 0x9003));
    EXPECT_EQ(read_bytes(landing + 0x10000, 5), image_bytes(0x30001, 5));
}

// Eight transfers outstanding: a ninth waits for one of them to finish and
// takes that slot instead of overwriting one in flight.
TEST_F(DmaSlotsTest, ANinthTransferWaitsForAFreeSlot) {
    std::uint32_t ninth = 99;
    run([&] {
        set_up_slots();
        for (std::uint32_t i = 0; i < dma_slot_count; ++i) {
            // Nothing polls these transfers, so each one keeps its slot. The returned index equals
            // i, which fixes slot 5 as the transfer from 0x40500 that the waiter finishes below.
            EXPECT_EQ(call_v0(fs_dma_start_guess, {0x40000 + 0x100 * i, landing + 0x100 * i, 0x100}), i);
        }
        // Nothing posts to this queue. The waiter blocks on it after its log line, so its thread
        // body does not return during the test.
        const std::int32_t never = make_queue(3, 1);
        const std::int32_t waiter = make(3, 10, [this, never] {
            // The waiter needs registers and a stack of its own, because the test thread is still
            // inside fs_dma_start_guess with the fixture's context when this code runs.
            RegisterContext own{};
            own.r[mips::sp] = mips::addr(0x807F0000u);
            own.r[mips::a0] = 5;
            fs_dma_wait_guess(rdram, &own);
            log("slot 5 done");
            veskor::take_message(rdram, never, 0, 1);
        });
        veskor::launch_thread(rdram, waiter);
        // With eight slots taken this call can return only after the waiter has completed slot 5,
        // so the log line must exist by then and the result must be 5.
        ninth = call_v0(fs_dma_start_guess, {0x50000, landing + 0x1000, 0x80});
    });
    EXPECT_EQ(trace, std::vector<std::string>{"slot 5 done"});
    EXPECT_EQ(ninth, 5u);
    // The earlier transfer of slot 5 must have landed in full before the slot was reused, while
    // the slot's cartridge field already shows the ninth transfer's source.
    EXPECT_EQ(read_bytes(landing + 0x500, 0x100), image_bytes(0x40500, 0x100));
    EXPECT_EQ(read_u32(DmaSlots::cartridge + 4 * 5), 0x50000u);
}

TEST_F(DmaSlotsTest, TheServiceCopiesABatchAndNotifies) {
    const std::int32_t notify = make_queue(2, 2);
    std::uint32_t queued = 0;
    run([&] {
        set_up_slots();
        call_v0(func_80005F80, {});
        constexpr std::uint32_t batch = 0x80530000u;
        // A batch is a run of three-word records: byte count, cartridge offset, destination. Here
        // 0x777 bytes come from the odd offset 0x60003 and 0x10 bytes from 0x61000.
        write_words(batch, {0x777, 0x60003, landing, 0x10, 0x61000, landing + 0x1000});
        queued = call_v0(func_80005DCC, {batch, 2, static_cast<std::uint32_t>(notify)});
        // Blocks until the service reports the batch done. Without this wait the body could end,
        // and the checks could run, before the copies are complete.
        veskor::take_message(rdram, notify, 0, 1);
    });
    EXPECT_EQ(queued, 1u);
    EXPECT_EQ(read_bytes(landing, 0x777), image_bytes(0x60003, 0x777));
    EXPECT_EQ(read_bytes(landing + 0x1000, 0x10), image_bytes(0x61000, 0x10));
    // Two copies and one notification take three ring entries, so both indices stop at 3. Equal
    // indices mean that the ring is empty.
    EXPECT_EQ(read_u32(DmaService::read_index), 3u);
    EXPECT_EQ(read_u32(DmaService::write_index), 3u);
    EXPECT_EQ(read_u32(DmaService::busy), 0u);
}

// Ring indices before the call, the batch size, and whether the batch should be taken.
struct RingCase {
    std::uint32_t read, write, count;
    bool accepted;
};

void PrintTo(const RingCase& c, std::ostream* os) { *os << c.read << "/" << c.write << " +" << c.count; }

class DmaRing : public CartTest, public ::testing::WithParamInterface<RingCase> {};

// The ring keeps room for the batch and its notification and never fills.
TEST_P(DmaRing, ABatchIsQueuedOnlyWhenItFits) {
    const RingCase c = GetParam();
    std::uint32_t result = 0;
    run([&] {
        write_u32(DmaService::read_index, c.read);
        write_u32(DmaService::write_index, c.write);
        write_u8(DmaSlots::chunk_in_flight, 1);  // no wake-up: the service does not exist here
        result = call_v0(func_80005DCC, {0x80530000u, c.count, 0x80540000u});
    });
    EXPECT_EQ(result, c.accepted ? 1u : 0u);
    // A taken batch advances the write index by count + 1, modulo the 256 entries: 10 + 70 + 1 =
    // 81. A refused one must leave the index alone, or the service would read entries that were
    // not written.
    EXPECT_EQ(read_u32(DmaService::write_index), c.accepted ? (c.write + c.count + 1) % 256 : c.write);
}

// With read 200 and write 10, (10 - 200) mod 256 = 66 entries are in use and 190 are free. A batch
// of 188 plus its notification takes 189 and leaves one empty; 189 would take all 190, making the
// indices equal as in an empty ring. The count 0xFFFFFFFF plus 1 wraps to 0 in 32 bits and must
// still be refused.
INSTANTIATE_TEST_SUITE_P(Fill, DmaRing,
                         ::testing::Values(RingCase{200, 10, 70, true}, RingCase{200, 10, 188, true},
                                           RingCase{200, 10, 189, false}, RingCase{0, 0, 254, true},
                                           RingCase{0, 0, 255, false}, RingCase{5, 5, 0xFFFFFFFFu, false}));

}  // namespace

// ---- the file system over a fixture image ------------------------------------

#include <algorithm>
#include <random>

#include "aesk_testing/translated/system_archive_writer.h"
#include "system/system_files.h"

namespace {

using system_test::FixtureArchive;
using system_test::FixtureFile;

// Scratch addresses in emulated memory. The longest path used is 300 characters and a terminator,
// which ends below reply_record at offset 0x400.
constexpr std::uint32_t path_text = 0x80540000u;
constexpr std::uint32_t reply_record = 0x80540400u;
constexpr std::uint32_t destination = 0x80560000u;

// The fixed seed makes the bytes repeatable. That is required, since fixture_archives is evaluated
// once for the image and again for the expected contents, and both must match.
std::vector<std::uint8_t> noise(std::size_t n, std::uint32_t seed) {
    std::mt19937 gen(seed);
    std::vector<std::uint8_t> out(n);
    for (auto& b : out) b = static_cast<std::uint8_t>(gen());
    return out;
}

// Repetitive text that compresses well, unlike noise. The index steps by 7 through the 71
// characters and slips by one every 91 bytes: byte 1 is character 7, and byte 91 is (637 + 1) % 71
// = 70.
std::vector<std::uint8_t> prose(std::size_t n) {
    const std::string words = "the loader takes one request after the other and yields between passes ";
    std::vector<std::uint8_t> out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(words[(i * 7 + i / 91) % words.size()]);
    return out;
}

// The names overlap on purpose: b exists at the top and under a with different sizes, so a lookup
// that ignores directories gives a wrong size. The stream of stored.bin is 2 header bytes, 5 for
// the stored block, 4086 of data and 4 of checksum, together 4097.
std::vector<FixtureArchive> fixture_archives() {
    return {
        {"alpha",
         {
             {"top.bin", noise(301, 1)},
             {"b", noise(64, 2)},
             {"a/b", noise(100, 3)},
             {"a/c/deep.bin", prose(20000), true},
             {"even.bin", noise(0x4100, 4)},
             {"far.bin", prose(10100), true},
             // Stored blocks: 4086 bytes make a zlib stream of 4097.
             {"stored.bin", noise(4086, 5), true, 0},
         }},
        {"beta", {{"only_beta.bin", noise(33, 6)}}},
    };
}

// The archives live in a function-local static, so the returned reference stays valid for the rest
// of the run. An unknown path throws instead of returning an empty file that might pass a
// comparison.
const FixtureFile& fixture_file(const std::string& path) {
    static const std::vector<FixtureArchive> archives = fixture_archives();
    for (const auto& a : archives) {
        for (const auto& f : a.files) {
            if (f.path == path) return f;
        }
    }
    throw std::runtime_error("no fixture file " + path);
}

// Common ground for the file tests. The helpers issue translated calls, so they belong inside the
// run body, and open, read and close need requester from start_files.
class FileSystemTest : public CartTest {
protected:
    void build(romfixture::ImageBuilder& image) override { system_test::ArchiveWriter(image).write(fixture_archives()); }

    // On the test thread: the game-image texts the file system reads, the
    // file system's start-up and a job whose queue receives the answers.
    void start_files() {
        EXPECT_EQ(start_file_system(), 1u);
        requester = create_job(8, 512, 10, 0x80100F00u);
    }

    // Returns the index given to the archive, counting from 0 in mount order; mounting the same
    // name again gives a further index.
    std::uint32_t mount(const std::string& name) {
        write_cstring(path_text, name);
        return call_v0(func_80004F24, {path_text});
    }

    // Archive 0xFFFFFFFF searches the mounted archives. With reply 0 the call waits and returns
    // the handle; with a reply record it returns 0xFFFFFFFF at once and the handle arrives later
    // in the message. The stack argument 0x1234 ends up in the handle's kept field.
    std::uint32_t open(const std::string& path, std::uint32_t archive = 0xFFFFFFFFu, std::uint32_t reply = 0) {
        write_cstring(path_text, path);
        set_args({requester, reply, archive, path_text});
        set_stack_arg(0, 0x1234);
        call(func_800051DC);
        return v0();
    }

    // Waits for the loader, as the reply argument is 0, and returns 0 on success. Only four
    // arguments fit in registers, so count and destination go on the stack.
    std::uint32_t read(std::uint32_t handle, std::uint32_t offset, std::uint32_t count, std::uint32_t to = destination) {
        set_args({requester, 0, handle, offset});
        set_stack_arg(0, count);
        set_stack_arg(1, to);
        call(func_800055A0);
        return v0();
    }

    void close(std::uint32_t handle) { EXPECT_EQ(call_v0(func_800053A0, {requester, handle}), 1u); }

    // Overwrites path_text on each call, so another string that must survive a query needs a
    // different address.
    std::uint32_t path_query(GeneratedFunction* fn, const std::string& path, std::uint32_t archive = 0) {
        write_cstring(path_text, path);
        return call_v0(fn, {archive, path_text});
    }

    std::uint32_t handle_record(std::uint32_t h) const { return FsHandle::base + FsHandle::record_size * h; }

    std::uint32_t requester = 0;
};

// An empty file field stands for an expected size of 0, which covers directories as well as paths
// that are not found.
struct LookupCase {
    std::string base;  // empty: none
    std::string path;
    std::uint32_t kind;  // func_800057B0: 0 none, 1 file, 2 directory
    std::string file;    // the fixture file it names
};

// Cuts the path to 40 characters, which keeps the 300-character case readable in the test output.
void PrintTo(const LookupCase& c, std::ostream* os) { *os << "'" << c.base << "' + '" << c.path.substr(0, 40) << "'"; }

class Lookup : public FileSystemTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(Lookup, PathsFindTheirEntries) {
    const LookupCase c = GetParam();
    std::uint32_t kind = 0, size = 0;
    run([&] {
        start_files();
        EXPECT_EQ(mount("alpha"), 0u);
        if (!c.base.empty()) {
            // The base goes 0x100 bytes further on, because the two queries below write their own
            // path to path_text.
            write_cstring(path_text + 0x100, c.base);
            EXPECT_EQ(call_v0(func_80005748, {0, path_text + 0x100}), 1u);
        }
        kind = path_query(func_800057B0, c.path);
        size = path_query(func_80005864, c.path);
    });
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(size, c.file.empty() ? 0u : static_cast<std::uint32_t>(fixture_file(c.file).bytes.size()));
}

// The name b gives the 64-byte file without a base and the 100-byte a/b with base a, with or
// without a trailing slash. The path c/deep.bin must fail, since matching only the tail of
// a/c/deep.bin is not enough. The two long names must end in a plain not found.
INSTANTIATE_TEST_SUITE_P(
    Paths, Lookup,
    ::testing::Values(LookupCase{"", "top.bin", 1, "top.bin"}, LookupCase{"", "a/b", 1, "a/b"},
                      LookupCase{"", "b", 1, "b"}, LookupCase{"", "a/c/deep.bin", 1, "a/c/deep.bin"},
                      LookupCase{"", "far.bin", 1, "far.bin"}, LookupCase{"", "c/deep.bin", 0, ""},
                      LookupCase{"", "nope", 0, ""}, LookupCase{"", "a", 2, ""},
                      LookupCase{"a", "b", 1, "a/b"}, LookupCase{"a/", "b", 1, "a/b"},
                      LookupCase{"a/c", "deep.bin", 1, "a/c/deep.bin"},
                      LookupCase{"", std::string(300, 'x'), 0, ""},
                      LookupCase{"", std::string(30, 'y') + "/b", 0, ""}));

// Offset plus count must not exceed the file's size, because the test builds the expected bytes
// from iterators at exactly these positions.
struct ReadCase {
    std::string path;
    std::uint32_t offset, count;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.path << " @" << c.offset << " x" << c.count; }

class Reads : public FileSystemTest, public ::testing::WithParamInterface<ReadCase> {};

// Through the loader job; the bytes are those the fixture writer stored.
TEST_P(Reads, DeliverTheFilesBytes) {
    const ReadCase c = GetParam();
    const std::vector<std::uint8_t>& source = fixture_file(c.path).bytes;
    const std::vector<std::uint8_t> sentinel(64, 0xA5);
    std::uint32_t handle = 0, result = 99;
    run([&] {
        start_files();
        mount("alpha");
        // Written before the read and directly behind the requested range, so a transfer that
        // rounds its length up shows as a changed byte.
        write_bytes(destination + c.count, sentinel);
        handle = open(c.path);
        result = read(handle, c.offset, c.count);
        close(handle);
    });
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(read_bytes(destination, c.count),
              std::vector<std::uint8_t>(source.begin() + c.offset, source.begin() + c.offset + c.count));
    EXPECT_EQ(read_bytes(destination + c.count, sentinel.size()), sentinel) << "nothing lands past the count";
    EXPECT_EQ(read_u8(handle_record(handle) + FsHandle::in_use), 0u) << "closed";
    // Each of the 8 request entries has to be free again; one kept by a finished read would lower
    // this count.
    EXPECT_EQ(read_u32(FsGlobals::free_requests), 8u);
}

// Raw files are read whole, empty, for a single byte, at odd offsets and up to the end (17 + 284 =
// 301). The compressed ones also start in the middle: far.bin delivers only its last 100 of 10100
// bytes.
INSTANTIATE_TEST_SUITE_P(
    Files, Reads,
    ::testing::Values(ReadCase{"top.bin", 0, 301}, ReadCase{"top.bin", 0, 0}, ReadCase{"top.bin", 0, 1},
                      ReadCase{"top.bin", 8, 5}, ReadCase{"top.bin", 17, 284}, ReadCase{"even.bin", 0, 0x4100},
                      ReadCase{"even.bin", 3, 0x40FC}, ReadCase{"a/b", 0, 100},
                      ReadCase{"a/c/deep.bin", 0, 20000}, ReadCase{"a/c/deep.bin", 5000, 15000},
                      ReadCase{"far.bin", 10000, 100}, ReadCase{"stored.bin", 0, 4086}));

// The loader does one bounded step per pass and yields between passes, so a
// thread of its priority runs while a large compressed read is under way.
TEST_F(FileSystemTest, OtherThreadsRunWhileTheLoaderReads) {
    const std::vector<std::uint8_t>& source = fixture_file("a/c/deep.bin").bytes;
    std::vector<std::uint32_t> seen;
    std::uint32_t answer = 0;
    run([&] {
        start_files();
        mount("alpha");
        const std::uint32_t h = open("a/c/deep.bin");
        // Gives the loader the test thread's priority. If it stayed higher, the loop below might
        // not get a turn until the read is over.
        call_v0(func_80005A7C, {10});
        // A reply record instead of 0 makes the read return before it is done, which leaves the
        // test thread free to take samples.
        set_args({requester, reply_record, h, 0});
        set_stack_arg(0, static_cast<std::uint32_t>(source.size()));
        set_stack_arg(1, destination);
        call(func_800055A0);
        // Taken before the loop, because current_slot moves on to the next slot once the request
        // is finished.
        const std::uint32_t slot = FsLoaderSlot::base + FsLoaderSlot::record_size * read_u32(FsGlobals::current_slot);
        for (int i = 0; i < 40; ++i) {
            // Samples the progress and then gives up the processor, so the loader can make a pass
            // before the next sample.
            seen.push_back(read_u32(slot + FsLoaderSlot::decoded));
            call_v0(func_800079DC, {});
        }
        answer = call_v0(func_80007654, {requester});
    });
    EXPECT_EQ(answer, reply_record);
    EXPECT_EQ(read_bytes(destination, source.size()), source);
    // Samples of only 0 and the full size would also fit a read done in one go; a value strictly
    // between them proves that the loader stopped midway.
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](std::uint32_t d) { return d > 0 && d < source.size(); }))
        << "the test thread ran between the loader's passes";
}

TEST_F(FileSystemTest, AnOddRawReadFetchesItsLastByteFromBehindTheOffset) {
    std::uint32_t request = 0;
    run([&] {
        start_files();
        mount("alpha");
        const std::uint32_t h = open("top.bin");
        read(h, 8, 5);
        // The newest request lies one entry before the write index. Adding 7 modulo 8 steps back
        // without going below zero: write index 0 gives entry 7.
        request = FsRequest::base + FsRequest::record_size * ((read_u32(FsGlobals::request_write) + 7) % 8);
    });
    // Five bytes from offset 8 split into an even part of 4 and a single byte, so the request ends
    // at place 8 + 4 = 12 with its destination 4 bytes on.
    EXPECT_EQ(read_u32(request + FsRequest::place), 12u);
    EXPECT_EQ(read_u32(request + FsRequest::destination), destination + 4);
}

TEST_F(FileSystemTest, AStoredSizeOf4097IsFetchedAsTwoChunksAndDecodedWhole) {
    std::uint32_t slot = 0;
    run([&] {
        start_files();
        mount("alpha");
        const std::uint32_t h = open("stored.bin");
        read(h, 0, 4086);
        // The read is finished and current_slot has moved on, so the slot it used is the one
        // before, again modulo 8.
        slot = FsLoaderSlot::base + FsLoaderSlot::record_size * ((read_u32(FsGlobals::current_slot) + 7) % 8);
    });
    const std::uint32_t entry = read_u32(handle_record(0) + FsHandle::entry);
    // Guards the premise: the checks below mean something only if the stream is one byte longer
    // than a 4096-byte chunk.
    ASSERT_EQ(read_u32(entry + FsDirEntry::stored_size), 4097u);
    EXPECT_EQ(read_u32(slot + FsLoaderSlot::fetched), 4097u) << "4096 + 1 bytes handed to the decoder";
    EXPECT_EQ(read_u32(slot + FsLoaderSlot::to_fetch), 0u);
    EXPECT_EQ(read_u32(slot + FsLoaderSlot::chunk), 1u) << "the last transfer was 2 bytes";
    EXPECT_EQ(read_u32(slot + FsLoaderSlot::decoded), 4086u);
}

TEST_F(FileSystemTest, AnArchiveSearchFindsTheFileInTheThirdArchive) {
    std::vector<std::uint32_t> mounted;
    std::uint32_t handle = 0;
    run([&] {
        start_files();
        // Mounting alpha twice pushes beta to index 2, so the search has to miss in two archives
        // before it succeeds.
        for (const char* name : {"alpha", "alpha", "beta"}) mounted.push_back(mount(name));
        handle = open("only_beta.bin");
        read(handle, 0, 33);
    });
    EXPECT_EQ(mounted, (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(read_u32(handle_record(handle) + FsHandle::archive), 2u);
    EXPECT_EQ(read_u16(handle_record(handle) + FsHandle::kept), 0x1234u);
    EXPECT_EQ(read_bytes(destination, 33), fixture_file("only_beta.bin").bytes);
}

TEST_F(FileSystemTest, AnAsynchronousOpenAnswersLaterOnTheCallersQueue) {
    std::uint32_t at_once = 0, answer = 0, queued_before = 99;
    run([&] {
        start_files();
        mount("alpha");
        // The loader outranks the caller; lowering it shows the answer is not there at once.
        call_v0(func_80005A7C, {5});
        at_once = open("a/b", 0, reply_record);
        // Offset 0x08 of a message queue is its count of waiting messages; 0 shows that the answer
        // had not arrived when open returned.
        queued_before = read_u32(job_record(requester) + GameJob::queue + 0x08);
        answer = call_v0(func_80007654, {requester});
    });
    EXPECT_EQ(at_once, 0xFFFFFFFFu);
    EXPECT_EQ(queued_before, 0u);
    EXPECT_EQ(answer, reply_record);
    EXPECT_EQ(read_u16(reply_record + JobMessage::code), reply_later);
    // In an answer to a delayed open, the result field carries the handle that a waiting call
    // would have returned.
    const std::uint32_t h = read_u32(reply_record + JobMessage::result);
    EXPECT_EQ(read_u8(handle_record(h) + FsHandle::in_use), 1u);
}

TEST_F(FileSystemTest, UnmountingReleasesTheArchivesHandles) {
    std::vector<std::uint32_t> handles;
    std::vector<std::uint32_t> in_use_after_one, in_use_after_all;
    run([&] {
        start_files();
        mount("alpha");
        mount("beta");
        // Elements of a braced list are evaluated left to right, so the files are opened in the
        // written order and handles[1] belongs to beta.
        handles = {open("top.bin", 0), open("only_beta.bin", 1), open("a/b", 0)};
        call_v0(func_800050C4, {0});
        for (std::uint32_t h : handles) in_use_after_one.push_back(read_u8(handle_record(h) + FsHandle::in_use));
        call_v0(func_800050C4, {0});  // not mounted any more: nothing is released twice
        // 0xFFFFFFFF unmounts whatever is still mounted, here only beta, which releases the
        // remaining handle.
        call_v0(func_800050C4, {0xFFFFFFFFu});
        for (std::uint32_t h : handles) in_use_after_all.push_back(read_u8(handle_record(h) + FsHandle::in_use));
    });
    EXPECT_EQ(in_use_after_one, (std::vector<std::uint32_t>{0, 1, 0}));
    EXPECT_EQ(in_use_after_all, (std::vector<std::uint32_t>{0, 0, 0}));
    EXPECT_EQ(read_u8(FsArchive::base + FsArchive::mounted), 0u);
    EXPECT_EQ(read_u8(FsArchive::base + FsArchive::record_size + FsArchive::mounted), 0u);
}

}  // namespace

// ---- overlays -------------------------------------------------------------------

#include "sections/code_sections.h"
#include "system/system_overlays.h"
#include "halden/sections.h"

namespace {

using OverlayTest = CartTest;

// The zero area of overlay 0. The tests fill 16 bytes more than its size so that clearing too far
// can be seen.
constexpr std::uint32_t zero_start = 0x800FD2C0u, zero_size = 0x1B30u;

TEST_F(OverlayTest, AskingForTheLoadedOverlayCopiesNothing) {
    run([&] {
        set_up_slots();
        write_u32(current_overlay, 1);
        // Marks the first word of the overlay area and of overlay 1's zero area; a copy or a clear
        // would replace one of them.
        write_u32(overlay_area, 0x5A5A5A5A);
        write_u32(0x800BE880u, 0x5A5A5A5A);
        set_args({1});
        call(load_overlay);
    });
    EXPECT_EQ(read_u32(overlay_area), 0x5A5A5A5Au);
    EXPECT_EQ(read_u32(0x800BE880u), 0x5A5A5A5Au);
}

TEST_F(OverlayTest, SwitchingCopiesTheOverlayAndClearsItsZeroArea) {
    const RegisterContext before = ctx;
    std::string hook_lines;
    run([&] {
        set_up_slots();
        translated::register_game_code_sections();
        vantor::reset_section_tables();
        write_u32(current_overlay, 1);
        write_bytes(zero_start, std::vector<std::uint8_t>(zero_size + 16, 0xAA));
        // Known values in saved registers, which a MIPS callee must hand back unchanged, so one
        // lost across the two loads shows up.
        ctx.r[mips::s0] = 0x11;
        ctx.r[mips::s1] = 0x22;
        ctx.r[mips::s2] = 0x33;
        // The capture covers both loads, because the expected output is a single line for the two
        // of them together.
        testing::internal::CaptureStderr();
        set_args({0});
        call(load_overlay);
        set_args({1});
        call(load_overlay);
        hook_lines = testing::internal::GetCapturedStderr();
    });
    // The image of overlay 0 is 0x671E0 bytes, larger than these 0x287A0, so the load in between
    // replaced this range and a match proves a fresh copy.
    EXPECT_EQ(read_bytes(overlay_area, 0x287A0), image_bytes(0xFDEC0, 0x287A0)) << "overlay 1 is back";
    EXPECT_EQ(read_bytes(0x800BE880u, 0x2F20), std::vector<std::uint8_t>(0x2F20, 0));
    EXPECT_EQ(read_u32(current_overlay), 1u);
    EXPECT_EQ(ctx.r[mips::sp], before.r[mips::sp]);
    EXPECT_EQ(ctx.r[mips::s0], 0x11);
    EXPECT_EQ(ctx.r[mips::s2], 0x33);
    EXPECT_EQ(hook_lines, "[aesk] overlay 1 registered\n") << "overlay 0 is registered at the start";
}

TEST_F(OverlayTest, SwitchingFromOneToZeroCopiesMissionsAndClearsTheirZeroArea) {
    run([&] {
        set_up_slots();
        write_u32(current_overlay, 1);
        write_bytes(zero_start, std::vector<std::uint8_t>(zero_size + 16, 0xAA));
        set_args({0});
        call(load_overlay);
    });
    // Overlay 0 starts at 0x96CE0 in the image, and 0x96CE0 + 0x671E0 = 0xFDEC0 is where overlay 1
    // begins.
    EXPECT_EQ(read_bytes(overlay_area, 0x671E0), image_bytes(0x96CE0, 0x671E0));
    EXPECT_EQ(read_bytes(zero_start, zero_size), std::vector<std::uint8_t>(zero_size, 0));
    EXPECT_EQ(read_bytes(zero_start + zero_size, 16), std::vector<std::uint8_t>(16, 0xAA)) << "nothing past the area";
    EXPECT_EQ(read_u32(current_overlay), 0u);
}

TEST_F(OverlayTest, ASegmentListWithoutZeroAreaOnlyCopies) {
    constexpr std::uint32_t list = 0x80530000u;
    run([&] {
        set_up_slots();
        // Each field is an array with one word per segment. The sources are cartridge bus
        // addresses, so 0xB0001000 corresponds to image offset 0x1000.
        write_u32(list + SegmentList::cartridge, 0xB0001000u);
        write_u32(list + SegmentList::cartridge + 4, 0xB0002001u);
        write_u32(list + SegmentList::destination, landing);
        write_u32(list + SegmentList::destination + 4, landing + 0x1000);
        write_u32(list + SegmentList::size, 0x800);
        write_u32(list + SegmentList::size + 4, 0x33);
        write_u32(list + SegmentList::count, 2);
        // A start of 0 means that there is no zero area, even though the size says 0x100; the size
        // alone must not trigger a clear.
        write_u32(list + SegmentList::zero_start, 0);
        write_u32(list + SegmentList::zero_size, 0x100);
        EXPECT_EQ(call_v0(dma_segment_list_guess, {list}), 1u);
    });
    EXPECT_EQ(read_bytes(landing, 0x800), image_bytes(0x1000, 0x800));
    EXPECT_EQ(read_bytes(landing + 0x1000, 0x33), image_bytes(0x2001, 0x33));
}

}  // namespace

// ---- saves on the EEPROM ---------------------------------------------------------

#include "aesk_testing/translated/saves_test_support.h"
#include "vantor/game_registry.h"

namespace {

using namespace system_test;

TEST_F(SavesTest, AnAllZeroEepromIsFormattedOnAnswerTwo) {
    std::uint32_t ready = 0;
    // EEPROM size, data bytes per slot, slot count, and a callback that answers 2. The trace shows
    // that it is asked once, with 8.
    run([&] { ready = init(512, 104, 3, callback({2})); });
    EXPECT_EQ(ready, 1u);
    EXPECT_EQ(trace, std::vector<std::string>{"cb 8"});
    EXPECT_TRUE(bus_free());
    const std::vector<std::uint8_t> file = save_file();
    ASSERT_EQ(file.size(), 512u);
    EXPECT_EQ(be32(file, 0x04), 0xF5F5F5F5u);
    EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 12), "GSYS");
    EXPECT_EQ(be32(file, 0x0C), 0xAAAAAAAAu);
    EXPECT_EQ(std::string(file.begin() + 0x14, file.begin() + 0x18), "GAME");
    EXPECT_EQ(be32(file, 0x18), (104u << 16) + 3);
    EXPECT_EQ(be32(file, 0x1C), 0x55555555u);
    // The header consists of two 16-byte records, each opening with an Adler checksum over its
    // other 12 bytes.
    EXPECT_EQ(be32(file, 0x00), zlib_adler(file, 0x04, 12));
    EXPECT_EQ(be32(file, 0x10), zlib_adler(file, 0x14, 12));
    for (std::size_t i = 0; i < 3; ++i) {
        // Slots follow the 32 header bytes. Each has 0x18 bytes of checks and label plus 104 of
        // data, so the stride is 128 and three slots end at 32 + 384 = 416.
        const std::size_t slot = 32 + 128 * i;
        EXPECT_EQ(be32(file, slot + SaveSlot::data_check), zlib_adler(file, slot + 0x18, 104)) << i;
        EXPECT_EQ(be32(file, slot + SaveSlot::label_check), zlib_adler(file, slot + 0x08, 16)) << i;
    }
}

struct LayoutCase {
    std::uint32_t slots;
    bool fits;
};

class SaveLayout : public SavesTest, public ::testing::WithParamInterface<LayoutCase> {};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.slots << " slots"; }

TEST_P(SaveLayout, SlotsOf104BytesFitA512ByteEepromThreeTimes) {
    std::uint32_t ready = 9;
    run([&] { ready = init(512, 104, GetParam().slots, callback({2})); });
    EXPECT_EQ(ready, GetParam().fits ? 1u : 0u);
    // Four slots would need 32 + 4 * 128 = 544 bytes, more than 512. The callback is then called
    // again with 2, and init returns 0.
    const std::vector<std::string> asked =
        GetParam().fits ? std::vector<std::string>{"cb 8"} : std::vector<std::string>{"cb 8", "cb 2"};
    EXPECT_EQ(trace, asked);
}

INSTANTIATE_TEST_SUITE_P(Counts, SaveLayout, ::testing::Values(LayoutCase{3, true}, LayoutCase{4, false}));

TEST_F(SavesTest, ASlotReadsBackUntilOneOfItsBytesChanges) {
    const std::vector<std::uint8_t> label = noise(16, 7), data = noise(50, 8);
    std::uint32_t wrote = 9, read_back = 9, after_change = 9;
    std::vector<std::uint8_t> labels;
    run([&] {
        init(512, 104, 3, callback({2}));
        write_bytes(label_at, label);
        write_bytes(data_at, data);
        wrote = write_slot(0, 0, 1, 50);
        read_back = read_slot(0, 0, 1, 50);
        list_slots(0, 0);
        labels = read_bytes(list_at, 48);
        // Fills the destination with a pattern first, so that data delivered by the failing read
        // would be noticed.
        write_bytes(back_at, std::vector<std::uint8_t>(50, 0xEE));
        write_u8(0x80532000u, 0x5C);
        // Changes one byte in the save memory without going through the slot routines: offset 191
        // is the eighth data byte of slot 1, so its data checksum no longer matches.
        vantor::save_memory_store(rdram, 0x80532000u, 32 + 128 + 0x18 + 7, 1);
        after_change = read_slot(0, 0, 1, 50);
    });
    EXPECT_EQ(wrote, 0u);
    EXPECT_EQ(read_back, 0u);
    EXPECT_EQ(after_change, 4u);
    EXPECT_EQ(read_bytes(back_at, 50), std::vector<std::uint8_t>(50, 0xEE)) << "a bad slot leaves the destination";
    EXPECT_EQ(std::vector<std::uint8_t>(labels.begin() + 16, labels.begin() + 32), label);
    EXPECT_EQ(std::vector<std::uint8_t>(labels.begin(), labels.begin() + 16), std::vector<std::uint8_t>(16, 0))
        << "a formatted slot has a zero label";
    EXPECT_TRUE(bus_free());
    const std::vector<std::uint8_t> file = save_file();
    ASSERT_EQ(file.size(), 512u);
    // Slot 1 starts at 32 + 128 = 160, which is block 20 of 8 bytes, and its label follows 8 bytes
    // later at 168.
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin() + 168, file.begin() + 184), label) << "slot 1 is block 20";
    EXPECT_EQ(be32(file, 160 + SaveSlot::label_check), zlib_adler(file, 168, 16));
}

TEST_F(SavesTest, ThePakMediumWithControllerFourIsRefusedAndTheBusGivenBack) {
    std::uint32_t ready = 0, wrote = 0, read_back = 0;
    run([&] {
        ready = init(0, 104, 3, callback({}));
        // Controllers count from 0 to 3, so 4 is the first invalid number. Both calls must report
        // an error and still release the bus, or later accesses would wait for it.
        wrote = write_slot(2, 4, 0, 10);
        read_back = read_slot(0, 4, 0, 10);
    });
    EXPECT_EQ(ready, 1u) << "an EEPROM size of 0 selects the pak";
    EXPECT_EQ(read_u32(SaveGlobals::medium), medium_pak);
    EXPECT_EQ(wrote, 10u);
    EXPECT_EQ(read_back, 10u);
    EXPECT_TRUE(trace.empty());
    EXPECT_TRUE(bus_free());
}

}  // namespace
