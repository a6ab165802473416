// Framebuffer transfers between a test RDRAM and GPU images on the real
// device (lavapipe) with the validation layer: byte-exact round trips of
// ImageMagick pictures, change counts, row ranges, the order of read-backs,
// the console's byte order at every offset and length, and bad input.
#include "aesk_testing/tarq/tarq_framebuffer_transfer_support.h"

#include "tarq/framebuffer_manager.h"
#include "tarq/render_target.h"

#include <algorithm>
#include <numeric>

using namespace Tarq;

namespace tarq_test {
namespace {

constexpr std::uint32_t RAMSize = 1u << 20;

// The console's byte order by its definition, one byte at a time, against
// the word-wise copies in both directions: every start offset in a word,
// lengths that are and are not whole words, and ranges that run past the
// committed RDRAM.
TEST(ConsoleBytes, FollowTheXor3RuleAtEveryOffsetAndLength) {
    constexpr std::uint32_t Size = 64;
    std::vector<std::uint8_t> rdram(Size);
    std::iota(rdram.begin(), rdram.end(), std::uint8_t(1));
    for (std::uint32_t address : {0u, 1u, 2u, 3u, 4u, 17u, 50u, 60u, 62u, 64u, 100u}) {
        for (std::uint32_t length = 0; length <= 13; length++) {
            SCOPED_TRACE(testing::Message() << "address " << address << " length " << length);
            std::vector<std::uint8_t> read(length, 0xEE);
            readConsoleBytes(rdram.data(), Size, address, read.data(), length);
            for (std::uint32_t i = 0; i < length; i++) {
                const std::uint64_t a = std::uint64_t(address) + i;
                EXPECT_EQ(read[i], a < Size ? rdram[a ^ 3] : 0) << "byte " << i;
            }
            std::vector<std::uint8_t> written(Size + 8, 0xAA);
            std::vector<std::uint8_t> expected = written;
            std::vector<std::uint8_t> bytes(length);
            std::iota(bytes.begin(), bytes.end(), std::uint8_t(0x40));
            writeConsoleBytes(written.data(), Size, address, bytes.data(), length);
            for (std::uint32_t i = 0; i < length; i++) {
                const std::uint64_t a = std::uint64_t(address) + i;
                if (a < Size) {
                    expected[a ^ 3] = bytes[i];
                }
            }
            EXPECT_EQ(written, expected);
        }
    }
    // A 640-byte row is every word reversed.
    std::vector<std::uint8_t> row(640), ram(640);
    std::iota(row.begin(), row.end(), std::uint8_t(0));
    writeConsoleBytes(ram.data(), 640, 0, row.data(), 640);
    for (std::uint32_t w = 0; w < 640; w += 4) {
        EXPECT_EQ((std::vector<std::uint8_t>{ram[w], ram[w + 1], ram[w + 2], ram[w + 3]}),
                  (std::vector<std::uint8_t>{row[w + 3], row[w + 2], row[w + 1], row[w]}))
            << "word " << w / 4;
    }
}

using FramebufferTransfers = TransferDeviceTest;

struct Picture {
    const char *name;
    std::uint32_t width, height;
    std::uint8_t siz, fmt;
    Packing packing;
};

// 16-bit and 32-bit 320 x 240 pictures and an 8-bit 3 x 5 one whose rows
// are not whole words: uploaded, changed in a few pixels and uploaded
// again, then read back into another image's buffers at scale 1 without
// dithering and written to a second RDRAM, they equal the source bytes.
TEST_F(FramebufferTransfers, PicturesRoundTripByteExactAndCountChangedPixels) {
    AESK_NEEDS_PROGRAM("convert", "imagemagick");
    const Picture pictures[] = {
        {"RGBA5551 320x240", 320, 240, 2, 0, Packing::RGBA5551},
        {"RGBA8 320x240", 320, 240, 3, 0, Packing::RGBA8},
        {"I8 3x5", 3, 5, 1, 4, Packing::I8},
    };
    constexpr std::uint32_t Address = 0x10001 * 4;
    for (const Picture &p : pictures) {
        SCOPED_TRACE(p.name);
        const std::vector<std::uint8_t> source = pack(magickRectangles(p.width, p.height), p.packing);
        const std::uint32_t rowBytes = (p.width << p.siz) / 2;
        const std::uint32_t length = rowBytes * p.height;
        ASSERT_EQ(source.size(), length);
        std::vector<std::uint8_t> rdram(RAMSize, 0x5A);
        placeImage(rdram, Address, source);

        GPUImage image(*worker, p.width, p.height);
        Framebuffer fb;
        fb.address = Address;
        fb.siz = p.siz;
        fb.width = p.width;
        fb.height = p.height;
        EXPECT_EQ(fb.uploadChanges(worker.get(), image.target(), rdram.data(), RAMSize, p.height, p.fmt, library.get()),
                  p.width * p.height);

        // Changing N pixels reports exactly N.
        const std::uint32_t pixelBytes = std::max(1u, (1u << p.siz) / 2);
        const std::uint32_t pixels = p.width * p.height;
        std::vector<std::uint32_t> changed;
        for (std::uint32_t i = 0; i < pixels; i += 7 + i % 5) {
            changed.push_back(i);
        }
        std::vector<std::uint8_t> edited = source;
        for (std::uint32_t pixel : changed) {
            edited[pixel * pixelBytes] ^= 0x80;
        }
        placeImage(rdram, Address, edited);
        EXPECT_EQ(fb.uploadChanges(worker.get(), image.target(), rdram.data(), RAMSize, p.height, p.fmt, library.get()),
                  changed.size());

        Framebuffer reader;
        reader.address = Address;
        reader.siz = p.siz;
        reader.width = p.width;
        reader.ditherCounts[3] = 1;
        reader.readbackImage(worker.get(), image.source(), p.width, 0, p.height, p.fmt, 0, library.get());
        finish();
        std::vector<std::uint8_t> back(RAMSize, 0xC3);
        reader.writeReadbackToRAM(back.data(), RAMSize, p.width, 0, p.height);
        EXPECT_EQ(imageOf(back, Address, length), edited);
        // Nothing around the image was written.
        EXPECT_EQ(std::count(back.begin(), back.end(), 0xC3), std::ptrdiff_t(RAMSize - length) +
                                                                  std::count(edited.begin(), edited.end(), 0xC3));
    }
}

// Uploads a picture of `rows` rows into `transfer` and `image`.
std::uint32_t upload(FramebufferTransfers &test, FramebufferTransfer &transfer, const GPUImage &image,
                     const std::vector<std::uint8_t> &bytes, std::uint32_t width, std::uint32_t rows) {
    return transfer.uploadRAM(test.worker.get(), image.target(), width, rows, 2, 0, bytes.data(), false,
                              test.library.get());
}

std::vector<std::uint8_t> stripes(std::uint32_t width, std::uint32_t height, std::uint16_t seed) {
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t i = 0; i < width * height; i++) {
        const std::uint16_t v = std::uint16_t(i * 40503u + seed * 7919u);
        bytes.push_back(std::uint8_t(v >> 8));
        bytes.push_back(std::uint8_t(v));
    }
    return bytes;
}

std::uint32_t differingPixels(const std::vector<std::uint8_t> &a, const std::vector<std::uint8_t> &b,
                              std::uint32_t firstPixel, std::uint32_t endPixel) {
    std::uint32_t n = 0;
    for (std::uint32_t i = firstPixel; i < endPixel; i++) {
        n += (a[i * 2] != b[i * 2] || a[i * 2 + 1] != b[i * 2 + 1]) ? 1 : 0;
    }
    return n;
}

// A read-back of rows 100-120 changes only those rows of the newest bytes,
// also when the newest set is too short and a larger one takes the old
// bytes first: the next upload of the first picture differs from them in
// exactly the pixels of those rows where the pictures differ.
TEST_F(FramebufferTransfers, AReadBackOfSomeRowsChangesOnlyThoseRows) {
    constexpr std::uint32_t W = 32;
    const std::vector<std::uint8_t> first = stripes(W, 240, 1), second = stripes(W, 240, 2);
    ASSERT_EQ(differingPixels(first, second, 0, W * 240), W * 240);
    struct Case {
        const char *name;
        std::uint32_t uploadedRows;
    };
    for (const Case &c : {Case{"a set holding 240 rows", 240}, Case{"a set holding 100 rows", 100}}) {
        SCOPED_TRACE(c.name);
        GPUImage a(*worker, W, 240), b(*worker, W, 240);
        FramebufferTransfer transfer, other;
        upload(*this, transfer, a, first, W, c.uploadedRows);
        upload(*this, other, b, second, W, 240);
        transfer.readback(worker.get(), b.source(), W, 100, 120, 2, 0, 3, 0, library.get());
        const std::uint32_t sets = transfer.setsUsed;
        EXPECT_EQ(sets, c.uploadedRows < 120 ? 2u : 1u);
        EXPECT_EQ(upload(*this, transfer, a, first, W, 120), W * 20);
        finish();
        std::vector<std::uint8_t> rows(W * 2 * 120);
        ASSERT_EQ(transfer.copyReadback(100, 120, W, 2, rows.data() + 100 * W * 2), W * 2 * 20);
        EXPECT_TRUE(std::equal(rows.begin() + 100 * W * 2, rows.end(), second.begin() + 100 * W * 2));
    }
}

// Two read-backs recorded in one frame are copied out in the same order;
// the next frame starts with none pending.
TEST_F(FramebufferTransfers, TwoReadBacksAreCopiedInRecordingOrder) {
    constexpr std::uint32_t W = 16, H = 8;
    const std::vector<std::uint8_t> first = stripes(W, H, 5), second = stripes(W, H, 9);
    GPUImage a(*worker, W, H), b(*worker, W, H);
    FramebufferTransfer ta, tb, transfer;
    upload(*this, ta, a, first, W, H);
    upload(*this, tb, b, second, W, H);
    transfer.readback(worker.get(), a.source(), W, 0, H, 2, 0, 3, 0, library.get());
    transfer.readback(worker.get(), b.source(), W, 0, H, 2, 0, 3, 0, library.get());
    finish();
    std::vector<std::uint8_t> one(W * H * 2), two(W * H * 2), none(W * H * 2, 0);
    EXPECT_EQ(transfer.copyReadback(0, H, W, 2, one.data()), W * H * 2);
    EXPECT_EQ(transfer.copyReadback(0, H, W, 2, two.data()), W * H * 2);
    EXPECT_EQ(one, first);
    EXPECT_EQ(two, second);
    EXPECT_EQ(transfer.copyReadback(0, H, W, 2, none.data()), 0u);
    transfer.compact();
    EXPECT_EQ(transfer.setsUsed, 1u);
    EXPECT_EQ(transfer.copyReadback(0, H, W, 2, none.data()), 0u);
    EXPECT_EQ(none, std::vector<std::uint8_t>(W * H * 2, 0));
}

// Sizes and resources from bad display lists: an empty image moves
// nothing and takes no buffers; a missing texture skips with one line; a
// width past the largest texture is cut to it.
TEST_F(FramebufferTransfers, BadSizesAndMissingTexturesTransferNothing) {
    GPUImage image(*worker, 64, 4);
    const std::vector<std::uint8_t> bytes(20000 * 2, 0x11);
    struct Case {
        const char *name;
        std::uint32_t width, rows;
        bool withTexture;
        std::uint32_t changed;
        bool logs;
    };
    const Case cases[] = {
        {"no rows", 64, 0, true, 0, false},
        {"no columns", 0, 4, true, 0, false},
        {"no texture", 64, 4, false, 0, true},
        {"wider than any texture", 20000, 1, true, MaxTransferDimension, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FramebufferTransfer transfer;
        FramebufferUploadTarget target = image.target();
        if (!c.withTexture) {
            target.texture = nullptr;
        }
        std::uint32_t changed = 0;
        const std::string log = stderrOf([&] {
            changed = transfer.uploadRAM(worker.get(), target, c.width, c.rows, 2, 0, bytes.data(), false, library.get());
        });
        EXPECT_EQ(changed, c.changed);
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), c.logs ? 1 : 0) << log;
        EXPECT_EQ(transfer.setsUsed, c.changed != 0 ? 1u : 0u);
        FramebufferReadbackSource source = image.source();
        if (!c.withTexture) {
            source.texture = nullptr;
        }
        const std::string readLog = stderrOf([&] {
            transfer.readback(worker.get(), source, c.width, 0, c.rows, 2, 0, 3, 0, library.get());
        });
        EXPECT_EQ(std::count(readLog.begin(), readLog.end(), '\n'), c.logs ? 1 : 0) << readLog;
        finish();
        std::vector<std::uint8_t> out(std::size_t(MaxTransferDimension) * 2, 0);
        const std::uint32_t copied = transfer.copyReadback(0, c.rows, c.width, 2, out.data());
        EXPECT_EQ(copied, c.changed * 2);
    }
}

// Images that reach past the committed RDRAM: the upload reads only the
// whole rows inside it, and a read-back written to RAM lands only inside;
// a 2-byte region lands at the XOR-3 positions of its word and leaves the
// word's other bytes.
TEST_F(FramebufferTransfers, TransfersStayInsideTheCommittedRAM) {
    constexpr std::uint32_t Committed = 4096, W = 16, R = W * 2;
    std::vector<std::uint8_t> rdram(Committed + 256, 0x77);
    const std::vector<std::uint8_t> picture = stripes(W, 10, 3);
    struct Case {
        const char *name;
        std::uint32_t address, rowsInside;
    };
    const Case cases[] = {
        {"three rows and a half inside", Committed - 3 * R - R / 2, 3},
        {"all past the end", Committed + 64, 0},
        {"far past the end", 0xFFFFFF00u, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::fill(rdram.begin(), rdram.end(), 0x77);
        for (std::uint32_t i = 0; i < picture.size() && std::uint64_t(c.address) + i < Committed; i++) {
            consoleByte(rdram, c.address, i) = picture[i];
        }
        GPUImage image(*worker, W, 10);
        Framebuffer fb;
        fb.address = c.address;
        fb.siz = 2;
        fb.width = W;
        fb.height = 10;
        fb.ditherCounts[3] = 1;  // drawn without dithering
        EXPECT_EQ(fb.uploadChanges(worker.get(), image.target(), rdram.data(), Committed, 10, 0, library.get()),
                  W * c.rowsInside);
        fb.readbackImage(worker.get(), image.source(), W, 0, 10, 0, 0, library.get());
        finish();
        std::vector<std::uint8_t> back(Committed + 256, 0x99);
        fb.writeReadbackToRAM(back.data(), Committed, W, 0, 10);
        for (std::uint32_t i = Committed; i < back.size(); i++) {
            ASSERT_EQ(back[i], 0x99) << "byte " << i << " lies past the committed RAM";
        }
        for (std::uint32_t i = 0; i < c.rowsInside * R; i++) {
            ASSERT_EQ(consoleByte(back, c.address, i), picture[i]) << "byte " << i;
        }
    }

    // An 8-bit image of 2 x 1 pixels: one half word.
    const std::vector<std::uint8_t> pair = {0xAB, 0xCD};
    std::vector<std::uint8_t> small(64, 0);
    placeImage(small, 16, pair);
    GPUImage image(*worker, 2, 1);
    Framebuffer fb;
    fb.address = 16;
    fb.siz = 1;
    fb.width = 2;
    fb.height = 1;
    EXPECT_EQ(fb.uploadChanges(worker.get(), image.target(), small.data(), 64, 1, 4, library.get()), 2u);
    fb.readbackImage(worker.get(), image.source(), 2, 0, 1, 4, 0, library.get());
    finish();
    std::vector<std::uint8_t> word(64, 0x11);
    fb.writeReadbackToRAM(word.data(), 64, 2, 0, 1);
    std::vector<std::uint8_t> expected(64, 0x11);
    expected[16 ^ 3] = 0xAB;
    expected[17 ^ 3] = 0xCD;
    EXPECT_EQ(word, expected);
}

// The picture through the manager: uploadRAM gives one WriteChanges whose
// pool entry draws into a colour target at scale 1, a change of N pixels
// adds exactly their bytes, and the target read back without dithering and
// written to RAM equals the source bytes.
TEST_F(FramebufferTransfers, UploadedChangesDrawnIntoATargetReadBackByteExact) {
    AESK_NEEDS_PROGRAM("convert", "imagemagick");
    library->setupMultisamplingShaders(renderInterface.get(), device.get(), strov::RenderMultisampling{});
    const Picture pictures[] = {
        {"RGBA5551 320x240", 320, 240, 2, 0, Packing::RGBA5551},
        {"RGBA8 320x240", 320, 240, 3, 0, Packing::RGBA8},
        {"I8 3x5", 3, 5, 1, 4, Packing::I8},
    };
    constexpr std::uint32_t Address = 0x20000;
    for (const Picture &p : pictures) {
        SCOPED_TRACE(p.name);
        std::vector<std::uint8_t> image = pack(magickRectangles(p.width, p.height), p.packing);
        const std::uint32_t length = std::uint32_t(image.size());
        const std::uint32_t pixelBytes = std::max(1u, (1u << p.siz) / 2);
        std::vector<std::uint8_t> rdram(RAMSize, 0);
        placeImage(rdram, Address, image);
        FramebufferManager manager;
        Framebuffer &fb = manager.get(Address, p.siz, p.width, p.height);
        fb.fmt = p.fmt;
        fb.trackedBytes = length;
        fb.ditherCounts[3] = 1;
        RenderTarget target(Address, RenderTarget::ColorUsage, strov::RenderMultisampling{}, false);
        target.resize(worker.get(), p.width, p.height);
        const std::vector<Framebuffer *> changed = {&fb};
        std::vector<FramebufferOperation> operations;
        std::vector<std::uint32_t> discarded;
        for (std::uint32_t edit : {0u, 13u}) {
            SCOPED_TRACE(edit);
            // Distinct pixels, also among the 15 of the smallest picture.
            for (std::uint32_t i = 0; i < edit; i++) {
                image[((i * 7 + 1) % (p.width * p.height)) * pixelBytes] ^= 0x40;
            }
            placeImage(rdram, Address, image);
            fb.changedBytes = 0;
            // As at a VI update, which never drops the image.
            manager.uploadRAM(worker.get(), changed, manager.pool, rdram.data(), RAMSize, false, operations, discarded,
                              library.get());
            ASSERT_EQ(operations.size(), 1u);
            EXPECT_EQ(operations[0].type, FramebufferOperation::WriteChanges);
            EXPECT_EQ(operations[0].address, Address);
            EXPECT_EQ(std::uint32_t(fb.changedBytes), edit == 0 ? length : edit * pixelBytes);
            target.copyFromRAM(worker.get(), manager.pool.find(operations[0].poolEntryId), p.width, p.height, 0,
                               library.get());
        }
        EXPECT_TRUE(discarded.empty());
        fb.readbackTarget(worker.get(), &target, p.width, 0, p.height, p.fmt, 0, library.get());
        finish();
        std::vector<std::uint8_t> back(RAMSize, 0);
        fb.writeReadbackToRAM(back.data(), RAMSize, p.width, 0, p.height);
        EXPECT_EQ(imageOf(back, Address, length), image);
    }
}

// Changes accumulated to exactly a quarter of the tracked bytes drop the
// image; one byte less uploads it; a VI update never drops one. Without a
// worker nothing happens but one line.
TEST_F(FramebufferTransfers, DiscardsStartAtAQuarterOfTheTrackedBytes) {
    constexpr std::uint32_t W = 32, H = 8, Address = 0x4000, Changed = 10;
    std::vector<std::uint8_t> rdram(RAMSize, 0);
    std::vector<std::uint8_t> picture = stripes(W, H, 4);
    struct Case {
        const char *name;
        bool discardAllowed;
        std::uint32_t trackedBytes;
        bool discards;
    };
    // 100 bytes changed earlier and 20 now.
    const Case cases[] = {
        {"exactly a quarter", true, 480, true},
        {"one byte less", true, 484, false},
        {"a VI update", false, 4, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        placeImage(rdram, Address, picture);
        FramebufferManager manager;
        Framebuffer &fb = manager.get(Address, 2, W, H);
        fb.trackedBytes = c.trackedBytes;
        const std::vector<Framebuffer *> changed = {&fb};
        std::vector<FramebufferOperation> operations;
        std::vector<std::uint32_t> discarded = {7};
        manager.uploadRAM(worker.get(), changed, manager.pool, rdram.data(), RAMSize, false, operations, discarded,
                          library.get());
        for (std::uint32_t i = 0; i < Changed; i++) {
            picture[i * 4] ^= 0x10;
        }
        placeImage(rdram, Address, picture);
        fb.changedBytes = 100;
        manager.uploadRAM(worker.get(), changed, manager.pool, rdram.data(), RAMSize, c.discardAllowed, operations,
                          discarded, library.get());
        EXPECT_EQ(fb.changedBytes, 120);
        EXPECT_EQ(operations.size(), c.discards ? 0u : 1u);
        EXPECT_EQ(discarded, c.discards ? (std::vector<std::uint32_t>{7, Address}) : std::vector<std::uint32_t>{7});
    }
    FramebufferManager manager;
    Framebuffer &fb = manager.get(Address, 2, W, H);
    std::vector<FramebufferOperation> operations(2);
    std::vector<std::uint32_t> discarded;
    const std::string log = stderrOf([&] {
        manager.uploadRAM(nullptr, {&fb}, manager.pool, rdram.data(), RAMSize, true, operations, discarded,
                          library.get());
    });
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_TRUE(operations.empty());
    EXPECT_TRUE(discarded.empty());
    EXPECT_EQ(fb.changedBytes, 0);
}

}  // namespace
}  // namespace tarq_test
