// The texture cache's uploads on the real device (lavapipe) with the
// validation layer: TMEM laid out by the test as the console keeps it,
// queued, decoded on the GPU by the cache thread and read back, against
// ImageMagick's pixels and the decoder's table of texel formats.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "aesk_testing/host_guards.h"
#include "aesk_testing/shell_output.h"
#include "strov_validation.h"
#include "tarq/render_worker.h"
#include "tarq/shader_library.h"
#include "tarq/texture_cache.h"
#include "aesk_testing/tarq/tarq_tile_fixture.h"
#include "aesk_testing/tarq/tarq_texture_decode_reference.h"
#include "vulkan/vulkan_objects.h"

using namespace strov;
using Tarq::Texture;
using Tarq::TextureCache;
using Tarq::TileDescriptor;
using tarq_test::tileOf;

namespace {

// Queues TMEM images on the texture cache, waits for its thread to decode and publish them, then
// copies the textures back to compare bytes. Each test fills the fixture's TMEM, queues it under
// hashes of its own choosing, and finds the results by those hashes. The cache works through the
// direct and copy workers while a third worker does the reading, so a read is recorded apart from
// the cache's own lists. Reads must follow waitForGPUUploads, and the table's mutex must be free
// by then, since publishing takes it.
const RenderTextureDesc &descOf(const RenderTexture *texture) {
    return static_cast<const VulkanTexture *>(texture)->desc;
}

class TextureUploads : public test::ValidatedDeviceTest {
protected:
    void SetUp() override {
        ValidatedDeviceTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked before the device is used.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        library = std::make_unique<Tarq::ShaderLibrary>(false, false);
        library->setupCommonShaders(renderInterface.get(), device.get());
        direct = std::make_unique<Tarq::RenderWorker>(device.get(), "Texture Direct", RenderCommandListType::DIRECT);
        copy = std::make_unique<Tarq::RenderWorker>(device.get(), "Texture Copy", RenderCommandListType::COPY);
        reader = std::make_unique<Tarq::RenderWorker>(device.get(), "Reader", RenderCommandListType::DIRECT);
        cache = std::make_unique<TextureCache>(direct.get(), copy.get(), 0, library.get());
    }

    void TearDown() override {
        // The cache goes first because it was given raw pointers to both workers and the library.
        // The base class comes last, as everything here was made from its device.
        cache.reset();
        reader.reset();
        copy.reset();
        direct.reset();
        library.reset();
        ValidatedDeviceTest::TearDown();
    }

    // Returns null when the cache has no texture under the hash, so callers assert on the result
    // before using it.
    Texture *published(std::uint64_t hash) {
        std::uint32_t index = 0;
        if (!cache->useTexture(hash, 0, index)) {
            return nullptr;
        }
        return cache->getTexture(index);
    }

    // A texture's bytes, `texelBytes` per texel, read after the cache's last
    // batch; the texture is left ready for shaders again.
    std::vector<std::uint8_t> readBack(RenderTexture *texture, RenderFormat format, std::uint32_t width,
                                       std::uint32_t height, std::uint32_t texelBytes) {
        // Widening the first factor makes the whole product 64-bit.
        const std::uint64_t bytes = std::uint64_t(width) * height * texelBytes;
        auto readback = device->createBuffer(RenderBufferDesc::ReadbackBuffer(bytes));
        {
            // The inner block ends the execution before the buffer is mapped; the copy has to be
            // finished by the time the bytes are read.
            Tarq::RenderWorkerExecution run(reader.get());
            RenderCommandList *list = reader->commandList.get();
            RenderTextureBarrier toCopy = {texture, RenderTextureLayout::COPY_SOURCE};
            list->barriers(RenderBarrierStage::COPY, nullptr, 0, &toCopy, 1);
            // A row width equal to the texture's packs the rows without padding, so texel (x, y)
            // starts at (y * width + x) * texelBytes in the result.
            list->copyTextureRegion(RenderTextureCopyLocation::PlacedFootprint(readback.get(), format, width, height, 1, width),
                                    RenderTextureCopyLocation::Subresource(texture));
            // Restores the layout the cache published, so the texture can be read or checked
            // again.
            RenderTextureBarrier toRead = {texture, RenderTextureLayout::SHADER_READ};
            list->barriers(RenderBarrierStage::COMPUTE, nullptr, 0, &toRead, 1);
        }
        std::vector<std::uint8_t> out(bytes);
        std::memcpy(out.data(), readback->map(), bytes);
        readback->unmap();
        return out;
    }

    std::vector<std::uint8_t> readDecoded(Texture *texture) {
        // Checked before readBack, whose barriers would change the layout. EXPECT is used because
        // ASSERT cannot return from a function with a value.
        EXPECT_EQ(static_cast<VulkanTexture *>(texture->texture.get())->textureLayout, RenderTextureLayout::SHADER_READ)
            << "published ready for the shaders";
        return readBack(texture->texture.get(), RenderFormat::R8G8B8A8_UNORM, texture->width, texture->height, 4);
    }

    // Queues an upload, then waits until the cache thread has taken it into
    // a batch that cannot publish while the table is held.
    void queueAndHoldItsBatch(std::unique_lock<std::mutex> &held, std::uint64_t hash) {
        // The count is taken before queueing, so the loop sees the change however quickly the
        // thread takes the upload. The lock also comes first, or the batch could publish before it
        // is held. On entry `held` must not own the mutex already; afterwards the caller must
        // unlock it before waiting for the uploads.
        const std::uint64_t before = cache->decodedTextureCount();
        held = std::unique_lock(cache->textureMapMutex);
        cache->queueGPUUploadTMEM(hash, 0, tmem.data(), 4096, 8, 8, 0, tileOf(4, 1, 1, 0), true);
        // Bounded only so that a broken cache fails instead of hanging.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (cache->decodedTextureCount() == before) {
            ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "the batch was never taken";
            std::this_thread::yield();
        }
    }

    std::unique_ptr<Tarq::ShaderLibrary> library;
    std::unique_ptr<Tarq::RenderWorker> direct, copy, reader;
    std::unique_ptr<TextureCache> cache;
    std::vector<std::uint8_t> tmem = std::vector<std::uint8_t>(4096, 0);
};

// ImageMagick's RGBA pixels of a seeded plasma whose colours are 5-bit
// levels, widened to 8 bits as the RDP widens them (the five bits, then
// their top three again), and whose alpha is 0 in every third column.
std::vector<std::uint8_t> magickPicture(std::uint32_t width, std::uint32_t height) {
    // Level 21 becomes 21 * 8 + 5 = 173, the same as 21 << 3 | 21 >> 2. The added 0.25 keeps the
    // value just above the whole number, so it comes out as 173 whether the conversion rounds or
    // truncates. The fixed seed asks for the same plasma on each run.
    const std::string command = "convert -seed 3 -size " + std::to_string(width) + "x" + std::to_string(height) +
                                " plasma: -channel RGB -fx '(floor(u*31+0.5)*8+floor(floor(u*31+0.5)/4)+0.25)/255' +channel"
                                " -alpha set -channel A -fx 'i%3==0?0:1' +channel -depth 8 rgba:-";
    return aesk_testing::checked_shell_bytes(command, std::size_t(width) * height * 4);
}

TEST_F(TextureUploads, AnRGBA16PictureDecodesToImageMagicksPixels) {
    AESK_NEEDS_PROGRAM("convert", "imagemagick");
    constexpr std::uint32_t Width = 20, Height = 9, Line = 6, Start = 3;  // 48-byte rows: gaps of 8
    const std::vector<std::uint8_t> picture = magickPicture(Width, Height);
    ASSERT_FALSE(picture.empty());
    std::mt19937 random(4);
    for (std::uint8_t &b : tmem) {
        // Noise in the row gaps and around the picture makes a texel fetched from the wrong place
        // stand out.
        b = std::uint8_t(random());
    }
    for (std::uint32_t y = 0; y < Height; y++) {
        for (std::uint32_t x = 0; x < Width; x++) {
            const std::uint8_t *p = &picture[(y * Width + x) * 4];
            auto five = [](std::uint8_t v) { return std::uint32_t(v >> 3); };
            // Packs 5-5-5-1: dropping the low three bits undoes the widening, 173 >> 3 = 21, and
            // the top alpha bit turns 255 into 1 and 0 into 0.
            const std::uint16_t word = std::uint16_t(five(p[0]) << 11 | five(p[1]) << 6 | five(p[2]) << 1 | (p[3] >> 7));
            // Big-endian texels; odd rows hold their 32-bit halves swapped.
            const std::uint32_t inRow = (x * 2) ^ ((y & 1) ? 4u : 0u);
            const std::uint32_t at = Start * 8 + y * Line * 8 + inRow;
            tmem[at] = std::uint8_t(word >> 8);
            tmem[at + 1] = std::uint8_t(word);
        }
    }
    cache->queueGPUUploadTMEM(0xABC, 7, tmem.data(), 4096, Width, Height, 0, tileOf(0, 2, Line, Start), true);
    cache->waitForGPUUploads();
    Texture *texture = published(0xABC);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->format, RenderFormat::R8G8B8A8_UNORM);
    EXPECT_EQ(texture->creationFrame, 7u);
    // Exact equality is possible because the picture holds only colours that five bits can
    // represent.
    EXPECT_EQ(readDecoded(texture), picture);
}

TEST_F(TextureUploads, PaletteAndIntensityFormatsFollowTheDecodeTable) {
    std::mt19937 random(11);
    for (std::uint8_t &b : tmem) {
        // The noise covers the upper half as well, so it also supplies the palettes of the CI
        // rows.
        b = std::uint8_t(random());
    }
    const tarq_test::DecodeRow rows[] = {
        // name, fmt, siz, width, height, address, stride, tlut, palette
        {"CI8 with an RGBA16 TLUT", 2, 1, 16, 8, 64, 16, 0x8000},
        {"CI8 with an IA16 TLUT", 2, 1, 8, 4, 0, 8, 0xC000},
        {"CI4 with palette 7", 2, 0, 16, 4, 8, 8, 0x8000, 7},
        {"IA4", 3, 0, 16, 8, 24, 8},
        // Five groups across and three down.
        {"IA4 of 33 x 17", 3, 0, 33, 17, 0, 24},
        {"I8 of 33 x 17", 4, 1, 33, 17, 0, 40},
    };
    std::uint64_t hash = 1;
    for (const tarq_test::DecodeRow &row : rows) {
        TileDescriptor tile = tileOf(std::uint8_t(row.fmt), std::uint8_t(row.siz), std::uint16_t(row.stride / 8),
                                     std::uint16_t(row.address / 8), std::uint8_t(row.palette));
        cache->queueGPUUploadTMEM(hash++, 0, tmem.data(), 4096, row.width, row.height, row.tlut, tile, true);
    }
    cache->waitForGPUUploads();
    // Restarts the numbering so that each row finds the texture queued for it, hashes 1 to 6 in
    // table order.
    hash = 1;
    for (const tarq_test::DecodeRow &row : rows) {
        SCOPED_TRACE(row.name);
        Texture *texture = published(hash++);
        ASSERT_NE(texture, nullptr);
        const std::vector<std::uint8_t> texels = readDecoded(texture);
        ASSERT_EQ(texels.size(), std::size_t(row.width) * row.height * 4);
        for (std::uint32_t y = 0; y < row.height; y++) {
            for (std::uint32_t x = 0; x < row.width; x++) {
                const std::array<std::uint8_t, 4> expected = tarq_test::expectedTexel(tmem, row, x, y);
                for (std::uint32_t c = 0; c < 4; c++) {
                    // ASSERT ends the test at the first wrong channel instead of reporting every
                    // texel of a bad picture.
                    ASSERT_EQ(texels[(y * row.width + x) * 4 + c], expected[c]) << "x " << x << " y " << y << " c " << c;
                }
            }
        }
    }
}

TEST_F(TextureUploads, RawUploadsKeepTheirBytesAndUploadsWithoutBytesOneTexel) {
    for (std::uint32_t i = 0; i < 4096; i++) {
        tmem[i] = std::uint8_t(i * 7 + 3);
    }
    // With the last argument false the bytes are stored undecoded: the texture stays null and tmem
    // holds them as a 1D texture of 4096 bytes.
    cache->queueGPUUploadTMEM(1, 0, tmem.data(), 4096, 32, 32, 0, TileDescriptor{}, false);
    // No bytes at all still publishes an entry, so the hash can be found; its TMEM texture is a
    // single texel.
    cache->queueGPUUploadTMEM(2, 0, nullptr, 0, 32, 32, 0, TileDescriptor{}, false);
    // Larger than the device's largest 2D texture: clamped.
    cache->queueGPUUploadTMEM(3, 0, tmem.data(), 4096, cache->maxTextureSize() + 1, 1, 0, tileOf(4, 1, 0, 0), true);
    cache->waitForGPUUploads();
    EXPECT_EQ(cache->maxTextureSize(), device->getCapabilities().maxTextureDimension2D);

    Texture *raw = published(1);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->format, RenderFormat::R8_UINT);
    EXPECT_EQ(raw->texture, nullptr);
    EXPECT_EQ(descOf(raw->tmem.get()).dimension, RenderTextureDimension::TEXTURE_1D);
    EXPECT_EQ(readBack(raw->tmem.get(), RenderFormat::R8_UINT, 4096, 1, 1), tmem);

    Texture *hashOnly = published(2);
    ASSERT_NE(hashOnly, nullptr);
    EXPECT_EQ(hashOnly->texture, nullptr);
    EXPECT_EQ(descOf(hashOnly->tmem.get()).width, 1u);
    EXPECT_TRUE(hashOnly->bytesTMEM.empty());

    Texture *wide = published(3);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(descOf(wide->texture.get()).width, cache->maxTextureSize());
    const std::vector<std::uint8_t> texels = readDecoded(wide);
    // I8 with a stride of 0: texel x is byte x of TMEM wrapped at 4096.
    for (std::uint32_t x : {0u, 4095u, 4096u, cache->maxTextureSize() - 1}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(texels[x * 4], tmem[x % 4096]);
    }
}

TEST_F(TextureUploads, UploadsQueuedDuringABatchArePublishedByTheNextAndBuffersOnlyGrow) {
    std::unique_lock<std::mutex> held;
    // The helper's ASSERT only leaves the helper, so the wrapper is needed to stop the test here
    // as well.
    ASSERT_NO_FATAL_FAILURE(queueAndHoldItsBatch(held, 100));
    EXPECT_EQ(cache->uploadBufferCount(), 1u);
    // Queued while batch 1 is on its way: they make batch 2.
    for (std::uint64_t hash : {101, 102, 103}) {
        cache->queueGPUUploadTMEM(hash, 0, tmem.data(), 4096, 8, 8, 0, tileOf(4, 1, 1, 0), true);
    }
    // Batch 1 can publish only after this; waiting with the table still held would never end.
    held.unlock();
    cache->waitForGPUUploads();
    for (std::uint64_t hash : {100, 101, 102, 103}) {
        EXPECT_NE(published(hash), nullptr) << hash;
    }
    // Three, not four: the batch of three reuses the buffer and set of the first batch and adds
    // two.
    EXPECT_EQ(cache->uploadBufferCount(), 3u);
    EXPECT_EQ(cache->descriptorSetCount(), 3u);
    // Batches of 1 and 2 make no new buffers or sets.
    ASSERT_NO_FATAL_FAILURE(queueAndHoldItsBatch(held, 104));
    for (std::uint64_t hash : {105, 106}) {
        cache->queueGPUUploadTMEM(hash, 0, tmem.data(), 4096, 8, 8, 0, tileOf(4, 1, 1, 0), true);
    }
    held.unlock();
    cache->waitForGPUUploads();
    EXPECT_NE(published(106), nullptr);
    EXPECT_EQ(cache->uploadBufferCount(), 3u);
    EXPECT_EQ(cache->descriptorSetCount(), 3u);
}

} // namespace
