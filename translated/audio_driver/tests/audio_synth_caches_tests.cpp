// The sample caches over the node lists the driver's start-up builds: block
// hits, extensions and misses, their DMA requests, the header cache's ages,
// and what happens once the lists or the DMA list run out.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/vantor/rdram_fixture.h"
#include "audio_driver/audio_driver.h"
#include "audio_driver/tests/audio_driver_fixture.h"
#include "halden/sections.h"
#include "halden/translated.h"

using namespace translated::records;

namespace {

constexpr std::uint32_t heap = 0x80600000u, list = 0x80700000u, out = 0x80710000u;
constexpr std::uint32_t key = 0xB0100000u, other_key = 0xB0200000u, third_key = 0xB0300000u;

std::uint32_t heap_next = heap;
void allocate_stand_in(std::uint8_t*, RegisterContext* ctx) {
    ctx->r[mips::v0] = mips::addr(heap_next);
    heap_next += (mips::lo32(ctx->r[mips::a0]) + 15) / 16 * 16;
}

struct Piece {
    std::uint32_t address, length;
    bool operator==(const Piece&) const = default;
};
struct Request {
    std::uint32_t bytes, source, destination;
    bool operator==(const Request&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Piece& p) { return os << std::hex << "{" << p.address << " " << p.length << "}"; }
std::ostream& operator<<(std::ostream& os, const Request& r) {
    return os << std::hex << "{" << r.bytes << " " << r.source << " " << r.destination << "}";
}

class SampleCaches : public vantor::testing::RdramTest {
protected:
    void SetUp() override {
        RdramTest::SetUp();
        heap_next = heap;
        GeneratedFunction* const slots[8] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, allocate_stand_in, nullptr};
        audio_driver_test::bind_callbacks(rdram, slots);
        write_u32(AudioDriver::dma_list, list);
        // The driver's warnings are once a frame, and a frame is known by
        // its record array: each test starts in one that no earlier test
        // (nor an earlier repeat of itself) has warned in.
        static std::uint32_t runs = 0;
        write_u32(AudioDriver::current_records, 0x80000000u | ((++runs << 17) & 0x7FFE0000u));
        write_u32(AudioDriver::current_count, AudioDriver::record_counts);
        new_frame();
    }
    // The caches as start-up builds them.
    void build(std::uint32_t blocks, std::uint32_t headers) {
        write_u16(AudioDriver::header_nodes_count, static_cast<std::uint16_t>(headers));
        set_args({blocks});
        call(func_8007F1D8);
        set_args({headers});
        call(func_8007EF84);
    }
    // What the frame does before its blocks: a fresh DMA list, the headers aged.
    void new_frame() {
        write_u16(AudioDriver::dma_request_count, 0);
        write_u32(AudioDriver::dma_list_end, list);
        write_u32(AudioDriver::dma_line_cursor, list);
        for (std::uint32_t n = read_u32(AudioDriver::header_used); n != 0; n = read_u32(n + SampleHeaderNode::next)) {
            if (read_u16(n + SampleHeaderNode::age) != 0) write_u16(n + SampleHeaderNode::age, read_u16(n + SampleHeaderNode::age) - 1);
        }
        write_u32(AudioDriver::current_records, read_u32(AudioDriver::current_records) ^ 0x10000u);
    }
    std::vector<Piece> fetch(std::uint32_t src, std::uint32_t size, std::uint32_t k) {
        write_words(out, {0xEEEEEEEEu, 0xEEEEEEEEu, 0xEEEEEEEEu});
        set_args({out, src, size, k});
        call(func_8007F380);
        std::vector<Piece> pieces{{read_u32(out + SamplePieces::first), read_u16(out + SamplePieces::first_length)}};
        if (read_u16(out + SamplePieces::second_length) != 0)
            pieces.push_back({read_u32(out + SamplePieces::second), read_u16(out + SamplePieces::second_length)});
        return pieces;
    }
    std::vector<Request> requests() const {
        std::vector<Request> r;
        for (std::uint32_t i = 0; i < read_u16(AudioDriver::dma_request_count); ++i)
            r.push_back({read_u32(list + 12 * i), read_u32(list + 12 * i + 4), read_u32(list + 12 * i + 8)});
        return r;
    }
    std::uint32_t header(std::uint32_t k) {
        set_args({k});
        call(func_8007F094);
        return v0();
    }
    std::uint32_t block_node(std::uint32_t i) const { return read_u32(AudioDriver::block_nodes) + SampleBlockNode::size * i; }
    std::uint32_t block_buffer(std::uint32_t i) const { return read_u32(block_node(i) + SampleBlockNode::buffer); }
    std::uint32_t header_buffer(std::uint32_t i) const {
        return read_u32(read_u32(AudioDriver::header_nodes) + SampleHeaderNode::size * i + SampleHeaderNode::buffer);
    }
    // The used block list from its least recently used end, by node index.
    std::vector<std::uint32_t> block_order() const {
        std::vector<std::uint32_t> order;
        std::uint32_t last = 0;
        for (std::uint32_t n = read_u32(AudioDriver::block_oldest); n != 0 && order.size() < 64; n = read_u32(n + SampleBlockNode::next)) {
            EXPECT_EQ(read_u32(n + SampleBlockNode::previous), last);
            order.push_back((n - read_u32(AudioDriver::block_nodes)) / SampleBlockNode::size);
            last = n;
        }
        EXPECT_EQ(read_u32(AudioDriver::block_newest), last);
        return order;
    }
};

TEST_F(SampleCaches, BlocksAreFetchedExtendedByStepsAndHitInPlace) {
    build(4, 2);
    // A miss: one block aligned to the key, valid to the next 256 past the run.
    EXPECT_EQ(fetch(key + 100, 200, key), (std::vector<Piece>{{block_buffer(0) + 100, 200}}));
    EXPECT_EQ(requests(), (std::vector<Request>{{512, key, block_buffer(0)}}));
    EXPECT_EQ(read_u32(AudioDriver::dma_line_cursor), list + 16);
    // Past the valid bytes: one request for the missing bytes only.
    EXPECT_EQ(fetch(key + 1000, 300, key), (std::vector<Piece>{{block_buffer(0) + 1000, 300}}));
    EXPECT_EQ(requests(), (std::vector<Request>{{512, key, block_buffer(0)}, {1024, key + 512, block_buffer(0) + 512}}));
    EXPECT_EQ(read_u32(block_node(0) + SampleBlockNode::valid_bytes), 1536u);
    // Inside the full block: one piece, no request.
    new_frame();
    EXPECT_EQ(fetch(key + 200, 800, key), (std::vector<Piece>{{block_buffer(0) + 200, 800}}));
    EXPECT_TRUE(requests().empty());
    // A run reaching the block's end is filled up to 1536 at most.
    EXPECT_EQ(fetch(key + 1536 + 1000, 500, key), (std::vector<Piece>{{block_buffer(1) + 1000, 500}}));
    EXPECT_EQ(fetch(key + 1536 + 1400, 100, key),
              (std::vector<Piece>{{block_buffer(1) + 1400, 100}}));
    EXPECT_EQ(requests(), (std::vector<Request>{{1536, key + 1536, block_buffer(1)}}));
    // Another key's data at the same offset is its own block.
    EXPECT_EQ(fetch(other_key + 200, 8, other_key), (std::vector<Piece>{{block_buffer(2) + 200, 8}}));
    // A run past a partly filled block's end fills that block up to 1536 and
    // starts the next.
    new_frame();
    EXPECT_EQ(fetch(other_key + 1500, 100, other_key),
              (std::vector<Piece>{{block_buffer(2) + 1500, 36}, {block_buffer(3), 64}}));
    EXPECT_EQ(requests(), (std::vector<Request>{{1280, other_key + 256, block_buffer(2) + 256},
                                                {256, other_key + 1536, block_buffer(3)}}));
}

TEST_F(SampleCaches, ARunAcrossTwoBlocksIsTwoPiecesInSourceOrder) {
    build(4, 2);
    fetch(key, 1536, key);
    new_frame();
    // The second block is fetched; the first piece is the first block's.
    EXPECT_EQ(fetch(key + 1400, 300, key),
              (std::vector<Piece>{{block_buffer(0) + 1400, 136}, {block_buffer(1), 164}}));
    EXPECT_EQ(requests(), (std::vector<Request>{{256, key + 1536, block_buffer(1)}}));
    // Again: the walk meets the second block first; the pieces keep source order.
    new_frame();
    EXPECT_EQ(block_order(), (std::vector<std::uint32_t>{0, 1}));
    EXPECT_EQ(fetch(key + 1400, 300, key),
              (std::vector<Piece>{{block_buffer(0) + 1400, 136}, {block_buffer(1), 164}}));
    EXPECT_TRUE(requests().empty());
    EXPECT_EQ(block_order(), (std::vector<std::uint32_t>{1, 0}));
}

TEST_F(SampleCaches, WithNoFreeBlockTheLeastRecentlyUsedIsTaken) {
    build(2, 2);
    fetch(key, 100, key);
    fetch(other_key, 100, other_key);
    fetch(key + 8, 8, key);  // the first key's block is used again
    EXPECT_EQ(block_order(), (std::vector<std::uint32_t>{1, 0}));
    new_frame();
    EXPECT_EQ(fetch(third_key + 16, 16, third_key), (std::vector<Piece>{{block_buffer(1) + 16, 16}}));
    EXPECT_EQ(requests(), (std::vector<Request>{{256, third_key, block_buffer(1)}}));
    EXPECT_EQ(block_order(), (std::vector<std::uint32_t>{0, 1}));
    // The other key's block is gone: it comes back into the next oldest.
    EXPECT_EQ(fetch(other_key, 100, other_key), (std::vector<Piece>{{block_buffer(0), 100}}));
}

TEST_F(SampleCaches, ASingleBlockCacheRecyclesItsOneNodeAndKeepsItsLinks) {
    build(1, 2);
    fetch(key, 100, key);
    EXPECT_EQ(fetch(other_key, 100, other_key), (std::vector<Piece>{{block_buffer(0), 100}}));
    EXPECT_EQ(block_order(), (std::vector<std::uint32_t>{0}));
    EXPECT_EQ(read_u32(block_node(0) + SampleBlockNode::previous), 0u);
    EXPECT_EQ(read_u32(block_node(0) + SampleBlockNode::key), other_key);
}

TEST_F(SampleCaches, HeadersInUseKeepAgeTwoAndOnlyUnusedOnesAreReused) {
    build(2, 2);
    const std::uint32_t a = header(key), b = header(other_key);
    EXPECT_EQ(a, header_buffer(0));
    EXPECT_EQ(b, header_buffer(1));
    EXPECT_EQ(requests(), (std::vector<Request>{{256, key, a}, {256, other_key, b}}));
    new_frame();
    EXPECT_EQ(header(key), a);
    EXPECT_TRUE(requests().empty());
    new_frame();
    EXPECT_EQ(header(key), a);
    EXPECT_EQ(read_u16(read_u32(AudioDriver::header_nodes) + SampleHeaderNode::age), 2u);
    // The other header has been unused for two frames: its node takes the new one.
    EXPECT_EQ(header(third_key), b);
    EXPECT_EQ(requests(), (std::vector<Request>{{256, third_key, b}}));
    EXPECT_EQ(header(key), a);
}

TEST_F(SampleCaches, AFullHeaderCacheTakesTheLeastRecentlyUsedWithOneWarningAFrame) {
    build(2, 2);
    header(key);
    new_frame();
    header(other_key);  // ages: key 1, other 2
    testing::internal::CaptureStdout();
    EXPECT_EQ(header(third_key), header_buffer(0)) << "the key's node, the oldest in use";
    EXPECT_EQ(header(key), header_buffer(1));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed,
              "[aesk] func_8007F094: the header cache has no free node and none unused for two frames; the least "
              "recently used is taken, age 1\n");
    new_frame();
    testing::internal::CaptureStdout();
    header(other_key);
    EXPECT_NE(testing::internal::GetCapturedStdout(), "") << "a new frame warns again";
}

TEST_F(SampleCaches, RequestsPastTheListAndThirdPiecesAreLeftOutWithOneWarningAFrame) {
    build(8, 1);  // a list of two requests
    testing::internal::CaptureStdout();
    fetch(key, 8, key);
    fetch(other_key, 8, other_key);
    fetch(third_key, 8, third_key);
    fetch(third_key + 0x10000, 8, third_key + 0x10000);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed,
              "[aesk] func_8007F380: the frame's DMA list is full; a request is dropped and its block plays stale "
              "data: requests 3\n");
    EXPECT_EQ(requests().size(), 2u);
    EXPECT_EQ(read_u32(AudioDriver::dma_list_end), list + 24);
    // The dropped block stays invalid: the next frame asks for it again.
    EXPECT_EQ(read_u32(block_node(2) + SampleBlockNode::valid_bytes), 0u);
    new_frame();
    EXPECT_EQ(fetch(third_key, 8, third_key), (std::vector<Piece>{{block_buffer(2), 8}}));
    EXPECT_EQ(requests(), (std::vector<Request>{{256, third_key, block_buffer(2)}}));

    // A run over three blocks: two pieces, and no fetch of the third.
    new_frame();
    testing::internal::CaptureStdout();
    const std::uint32_t fourth = 0xB0400000u;
    EXPECT_EQ(fetch(fourth + 100, 3200, fourth),
              (std::vector<Piece>{{block_buffer(4) + 100, 1436}, {block_buffer(5), 1536}}));
    printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed,
              "[aesk] func_8007F380: a sample run needs more than two cache blocks and is cut to two; bytes left "
              "out 228\n");
    EXPECT_EQ(requests(), (std::vector<Request>{{1536, fourth, block_buffer(4)}, {1536, fourth + 1536, block_buffer(5)}}));
}

TEST_F(SampleCaches, ADroppedHeaderRequestLeavesTheNodeWithTheHeaderItHolds) {
    // Below the cartridge's window: the list's callback could never copy it.
    constexpr std::uint32_t outside = 0x04000000u;
    struct Case {
        const char* what;
        bool fill_list;
        std::uint32_t new_key;
        const char* warning;
        bool asked_again;  // the next frame queues the new header
    };
    const Case cases[] = {
        {"the frame's list is full", true, third_key,
         "[aesk] func_8007F094: the frame's DMA list is full; a request is dropped and its block plays stale data: "
         "requests 3\n",
         true},
        {"the header lies outside the cartridge", false, outside,
         "[aesk] func_8007F094: a sample fetch lies outside the cartridge and is refused: source 0x04000000\n", false},
    };
    // Each warning is once a frame: every lookup that must warn runs in a
    // frame of its own record array, below the one this test started in.
    const std::uint32_t first_array = read_u32(AudioDriver::current_records) & ~0x10000u;
    std::uint32_t frames = 0;
    const auto own_frame = [&] { write_u32(AudioDriver::current_records, first_array + 0x1000u * ++frames); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        heap_next = heap;
        new_frame();
        build(8, 1);  // one header node and a list of two requests
        const std::uint32_t a = header(key);
        new_frame();
        new_frame();  // the key's node unused for two frames
        if (c.fill_list) {
            fetch(0xB0500000u, 8, 0xB0500000u);
            fetch(0xB0600000u, 8, 0xB0600000u);
        }
        const std::vector<Request> before = requests();
        own_frame();
        testing::internal::CaptureStdout();
        EXPECT_EQ(header(c.new_key), a);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.warning);
        EXPECT_EQ(requests(), before) << "the dropped request was queued";
        // The node still holds the old header, and only for its own key.
        EXPECT_EQ(read_u32(read_u32(AudioDriver::header_nodes) + SampleHeaderNode::key), key);
        new_frame();
        EXPECT_EQ(header(key), a);
        EXPECT_TRUE(requests().empty()) << "the old header, still there, was fetched again";
        new_frame();
        new_frame();
        own_frame();
        testing::internal::CaptureStdout();
        EXPECT_EQ(header(c.new_key), a);
        const std::string again = testing::internal::GetCapturedStdout();
        if (c.asked_again) {
            EXPECT_EQ(requests(), (std::vector<Request>{{256, c.new_key, a}}));
            EXPECT_EQ(again, "");
        } else {
            EXPECT_TRUE(requests().empty());
            EXPECT_EQ(again, c.warning) << "a later frame's lookup found the refused header in the cache";
        }
    }
}

}  // namespace
