// Render targets, their framebuffer cache and the upload pool on the real
// device (lavapipe) with the validation layer, at one sample and with the
// 4-sample record of the fixed-shader tests (lavapipe cannot place samples:
// count 4, locations off). Pixels are read back and compared with what the
// CPU computes from the same inputs and the CPU's depth codec.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <vector>

#include "aesk_testing/host_guards.h"
#include "strov_validation.h"
#include "tarq/pixel_conversions.h"
#include "tarq/render_target.h"
#include "tarq/render_worker.h"
#include "tarq/shader_library.h"
#include "aesk_testing/tarq/tarq_rgba5551_reference.h"
#include "vulkan/vulkan_objects.h"

using namespace Tarq;
using tarq_test::colorOfWord;
using tarq_test::Pixel;

namespace {

// The cast is unchecked, so this works just for textures the Vulkan device made. The pointer leads
// into the texture's own descriptor and must not be used once the texture is gone; resizing a
// target can free it.
const uint32_t *textureWidthOf(const strov::RenderTexture *texture) {
    return &static_cast<const strov::VulkanTexture *>(texture)->desc.width;
}

// Tests describe GPU work through execute, which runs it on one DIRECT worker, and then read the
// result back on the CPU. Targets and pool entries are made inside the tests, so they are gone
// before TearDown drops the worker and the device.
class TarqRenderTargets : public strov::test::ValidatedDeviceTest {
protected:
    void SetUp() override {
        ValidatedDeviceTest::SetUp();
        // A skip or a fatal assertion in the base class returns only from the base's own SetUp.
        // Without this check the lines below would go on with a device that may not exist.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        worker = std::make_unique<RenderWorker>(device.get(), "Render Target Tests", strov::RenderCommandListType::DIRECT);
        shaders = std::make_unique<ShaderLibrary>(false, false);
        shaders->setupCommonShaders(renderInterface.get(), device.get());
        // The supported counts come as a bit mask in which the bit of value 4 stands for four
        // samples. Colour and depth must both have it, because the tests give one record to
        // targets of both kinds.
        fourSamples = (device->getSampleCountsSupported(strov::RenderFormat::R8G8B8A8_UNORM) & 4) != 0 &&
                      (device->getSampleCountsSupported(strov::RenderFormat::D32_FLOAT) & 4) != 0;
    }

    void TearDown() override {
        // The library and the worker were built from the base fixture's device, so they go before
        // the base class takes that device down.
        shaders.reset();
        worker.reset();
        ValidatedDeviceTest::TearDown();
    }

    // The sample counts to run: 1, and 4 where the device has it.
    std::vector<uint32_t> sampleCounts() const {
        std::vector<uint32_t> counts = {1};
        if (fourSamples) {
            counts.push_back(4);
        }
        return counts;
    }

    // Besides returning the record, this sets up the library's multisampling shaders for the
    // count. Each test loop therefore calls it at the start of a pass, before it draws into
    // targets made with the returned record.
    strov::RenderMultisampling useSamples(uint32_t count) {
        strov::RenderMultisampling record;
        record.sampleCount = count;
        shaders->setupMultisamplingShaders(renderInterface.get(), device.get(), record);
        return record;
    }

    // The execution object lives until the end of this function, after the callback has filled the
    // list. Callers count on the work being finished on return: fillEntry frees its upload buffer
    // and readTexels maps its readback buffer straight afterwards.
    void execute(const std::function<void(strov::RenderCommandList *)> &record) {
        RenderWorkerExecution execution(worker.get());
        record(worker->commandList.get());
    }

    // Fills a pool entry: colours (RGBA8, row-major over width × height) and
    // a change mask, both padded with zeros to the entry's size.
    void fillEntry(RenderTargetPoolEntry *entry, const std::vector<Pixel> &colors, const std::vector<uint8_t> &mask,
                   uint32_t width, uint32_t height) {
        // Rows are spaced by the entry's width, not the image's. An 8 × 6 image in a 32 × 32 entry
        // puts pixel (3, 2) at byte (2 × 32 + 3) × 4 = 268. The padding keeps mask 0, so it counts
        // as unchanged.
        std::vector<uint8_t> texels(size_t(entry->width) * entry->height * 4, 0);
        std::vector<uint8_t> marks(size_t(entry->width) * entry->height, 0);
        for (uint32_t y = 0; y < height; y++) {
            for (uint32_t x = 0; x < width; x++) {
                // The source is packed by the image's width and the destination by the entry's.
                // Both vectors need at least width × height elements, and the image must fit into
                // the entry, since nothing here checks either.
                memcpy(&texels[(size_t(y) * entry->width + x) * 4], colors[y * width + x].data(), 4);
                marks[size_t(y) * entry->width + x] = mask[y * width + x];
            }
        }
        // One buffer carries both images, the colours first and the mask right behind them. For a
        // 32 × 32 entry that is 4096 bytes of colour and 1024 of mask, 5120 in all.
        auto upload = device->createBuffer(strov::RenderBufferDesc::UploadBuffer(texels.size() + marks.size()));
        auto *mapped = static_cast<uint8_t *>(upload->map());
        memcpy(mapped, texels.data(), texels.size());
        memcpy(mapped + texels.size(), marks.data(), marks.size());
        upload->unmap();
        execute([&](strov::RenderCommandList *list) {
            // Both textures must be in the copy destination layout before the copies are recorded,
            // so a single barrier call moves the two together.
            const strov::RenderTextureBarrier toCopy[] = {{entry->texture.get(), strov::RenderTextureLayout::COPY_DEST},
                                                          {entry->changeMask.get(), strov::RenderTextureLayout::COPY_DEST}};
            list->barriers(strov::RenderBarrierStage::COPY, nullptr, 0, toCopy, 2);
            list->copyTextureRegion(strov::RenderTextureCopyLocation::Subresource(entry->texture.get()),
                                    strov::RenderTextureCopyLocation::PlacedFootprint(
                                        upload.get(), strov::RenderFormat::R8G8B8A8_UNORM, entry->width, entry->height, 1,
                                        entry->width));
            // The last argument is the byte offset at which the mask begins, equal to the size of
            // the colour part. It has to follow any change in how the buffer above is laid out.
            list->copyTextureRegion(strov::RenderTextureCopyLocation::Subresource(entry->changeMask.get()),
                                    strov::RenderTextureCopyLocation::PlacedFootprint(
                                        upload.get(), strov::RenderFormat::R8_UINT, entry->width, entry->height, 1,
                                        entry->width, texels.size()));
        });
    }

    // The texels of a single-sample texture, 4 bytes each.
    std::vector<Pixel> readColors(strov::RenderTexture *texture, uint32_t width, uint32_t height) {
        // Vulkan copies only single-sample images into buffers, which is why callers pass the
        // resolved texture of a target that may have four samples.
        return readTexels<Pixel>(texture, strov::RenderFormat::R8G8B8A8_UNORM, width, height);
    }

    // T must have the size of one texel of the format, because it sizes the buffer and the result;
    // Pixel and float are both 4 bytes. The footprint's row width equals the image width, so rows
    // arrive without gaps. The texture is left in the copy source layout.
    template <typename T>
    std::vector<T> readTexels(strov::RenderTexture *texture, strov::RenderFormat format, uint32_t width, uint32_t height) {
        auto readback = device->createBuffer(strov::RenderBufferDesc::ReadbackBuffer(uint64_t(width) * height * sizeof(T)));
        execute([&](strov::RenderCommandList *list) {
            const strov::RenderTextureBarrier toRead = {texture, strov::RenderTextureLayout::COPY_SOURCE};
            list->barriers(strov::RenderBarrierStage::COPY, nullptr, 0, &toRead, 1);
            list->copyTextureRegion(
                strov::RenderTextureCopyLocation::PlacedFootprint(readback.get(), format, width, height, 1, width),
                strov::RenderTextureCopyLocation::Subresource(texture));
        });
        std::vector<T> out(size_t(width) * height);
        // Mapping comes after execute has returned, when the copy into the buffer is complete.
        memcpy(out.data(), readback->map(), out.size() * sizeof(T));
        readback->unmap();
        return out;
    }

    std::unique_ptr<RenderWorker> worker;
    std::unique_ptr<ShaderLibrary> shaders;
    bool fourSamples = false;
};

// A scaled size is the size times the scale, kept within 1 and 16384: 4000 × 8 = 32000 becomes
// 16384, and 0 becomes 1. The misalignment is what lifts half the width difference to the next
// multiple of the vertical scale, as in 80 + 1 = 81 = 27 × 3.
TEST(TarqRenderTargetSizes, ScaledSizesClampAndAlignTheCentringOffset) {
    struct Case {
        uint32_t width, height;
        ResolutionScale scale;
        uint32_t outWidth, outHeight;
        int32_t misalignment;
    };
    const Case cases[] = {
        {320, 240, {2.0f, 2.0f}, 640, 480, 0},
        // half = (864 - 640) / 2 = 112, a multiple of 2.
        {320, 240, {2.7f, 2.0f}, 864, 480, 0},
        // half = |800 - 960| / 2 = 80; 80 mod 3 = 2, so 1 more.
        {320, 240, {2.5f, 3.0f}, 800, 720, 1},
        {1, 1, {1.4f, 1.4f}, 1, 1, 0},
        {1, 1, {0.2f, 0.2f}, 1, 1, 0},
        {4000, 3000, {8.0f, 8.0f}, 16384, 16384, 0},
        {0, 0, {1.0f, 1.0f}, 1, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.scale.x << ", " << c.scale.y);
        uint32_t w = 0, h = 0;
        // Starting at -1, which no row expects, exposes a call that leaves the output unwritten.
        // The sizes start at 0 for the same reason, as the smallest expected size is 1.
        int32_t misalignment = -1;
        computeScaledSize(c.width, c.height, c.scale, w, h, misalignment);
        EXPECT_EQ(w, c.outWidth);
        EXPECT_EQ(h, c.outHeight);
        EXPECT_EQ(misalignment, c.misalignment);
    }

    // 321 × 1.5 = 481.5 rounds to 482, already even; 321 × 2.5 = 802.5 rounds
    // to 803, which becomes 804.
    for (const auto &[scaleX, evenWidth] : {std::pair{1.5f, 482u}, std::pair{2.5f, 804u}}) {
        // Only the horizontal scale may change, to a value that makes the scaled width even; for
        // 804 it is about 804 / 321 = 2.505. The other three components have distinct values, so a
        // mix-up between them would show.
        const ResolutionScale even = evenWidthScale(321, {scaleX, 3.0f, 5.0f, 7.0f});
        uint32_t w = 0, h = 0;
        int32_t misalignment = 0;
        computeScaledSize(321, 10, even, w, h, misalignment);
        EXPECT_EQ(w, evenWidth) << scaleX;
        EXPECT_EQ(even.y, 3.0f);
        EXPECT_EQ(even.z, 5.0f);
        EXPECT_EQ(even.w, 7.0f);
    }
}

TEST(TarqRenderTargetKeys, TargetsAreFoundByTheWholeKeyAndOverridesRedirectThem) {
    RenderTargetManager manager;
    strov::RenderMultisampling four;
    four.sampleCount = 4;
    // The sample count and the HDR setting are given before the first get, because targets take
    // them over when they are made. The expectations on the new target below check both.
    manager.setMultisampling(four);
    manager.setUsesHDR(true);
    const RenderTargetKey color = {0x100000, 320, 2, 1};
    // The first get for a key makes the target and later ones return the same pointer. The new
    // target counts as empty, as nothing has called resize on it yet.
    RenderTarget *target = manager.get(color);
    EXPECT_EQ(manager.get(color), target);
    EXPECT_TRUE(target->isEmpty());
    EXPECT_EQ(target->address, 0x100000u);
    EXPECT_EQ(target->multisampling.sampleCount, 4u);
    EXPECT_TRUE(target->usesHDR);
    // Each of these keys differs from the first in a single value: usage, the third value, width
    // and address in turn. A lookup that ignored one of them would hand back the first target.
    for (const RenderTargetKey other : {RenderTargetKey{0x100000, 320, 2, 2}, RenderTargetKey{0x100000, 320, 3, 1},
                                        RenderTargetKey{0x100000, 640, 2, 1}, RenderTargetKey{0x100040, 320, 2, 1}}) {
        EXPECT_NE(manager.get(other), target);
    }
    // This key was already made in the loop, so asking again adds nothing, and the count stays at
    // 1 + 4 = 5.
    EXPECT_EQ(manager.get({0x100000, 320, 2, 2})->usage, 2u);
    EXPECT_EQ(manager.targets.size(), 5u);

    // The manager is given just the address of this local target. It is destroyed before the
    // manager, so the override has to be removed while it still exists.
    RenderTarget own(0x100000, 1, strov::RenderMultisampling(), false);
    manager.setOverride(color, &own);
    EXPECT_EQ(manager.get(color), &own);
    // With true as the second argument the lookup passes over the override and finds the manager's
    // own target, which the override hides but does not replace.
    EXPECT_EQ(manager.get(color, true), target);
    manager.removeOverride(color);
    EXPECT_EQ(manager.get(color), target);

    // A key can be empty although some of its values are set: the first one here still has a usage
    // and the second still has a width.
    EXPECT_TRUE((RenderTargetKey{0, 0, 2, 1}).isEmpty());
    EXPECT_TRUE((RenderTargetKey{0, 320, 2, 0}).isEmpty());
    // From here on, pointers that get returned earlier must not be used, because the manager no
    // longer holds their targets.
    manager.destroyAll();
    EXPECT_TRUE(manager.targets.empty());
}

// The result of resize tells whether the texture was remade. Equal or smaller requests return
// false and leave texture and generation alone, so anything built over the texture stays valid
// until a call returns true.
TEST_F(TarqRenderTargets, TargetsOnlyGrowAndOnlyMultisampledColourHasAResolvedTexture) {
    for (const uint32_t samples : sampleCounts()) {
        SCOPED_TRACE(samples);
        const strov::RenderMultisampling multisampling = useSamples(samples);
        RenderTarget color(0x200000, RenderTarget::ColorUsage, multisampling, false);
        EXPECT_TRUE(color.resize(worker.get(), 64, 48));
        // The generation is kept beside the raw pointer because a new texture may be allocated at
        // the address of a freed one. A changed generation shows the replacement even then.
        const uint64_t generation = color.textureGeneration;
        strov::RenderTexture *texture = color.texture.get();
        EXPECT_FALSE(color.resize(worker.get(), 64, 48));
        EXPECT_FALSE(color.resize(worker.get(), 10, 20));
        EXPECT_EQ(color.texture.get(), texture);
        EXPECT_EQ(color.textureGeneration, generation);

        // Width and height grow separately. From 64 × 48, a request for 80 × 16 gives 80 × 48: the
        // width rises and the height keeps its larger old value.
        EXPECT_TRUE(color.resize(worker.get(), 80, 16));
        EXPECT_EQ(color.width, 80u);
        EXPECT_EQ(color.height, 48u);
        EXPECT_NE(color.textureGeneration, generation);
        EXPECT_EQ(*textureWidthOf(color.texture.get()), 80u);
        EXPECT_EQ(color.format, strov::RenderFormat::R8G8B8A8_UNORM);

        // The depth target shares the colour target's address and differs in usage. It gets no
        // resolved texture at either sample count.
        RenderTarget depth(0x200000, RenderTarget::DepthUsage, multisampling, false);
        EXPECT_TRUE(depth.resize(worker.get(), 80, 48));
        EXPECT_EQ(depth.format, strov::RenderFormat::D32_FLOAT);
        EXPECT_EQ(depth.resolvedTexture, nullptr);
        // Two targets never share a generation, so a cache cannot mistake
        // one target's texture for another's.
        EXPECT_NE(depth.textureGeneration, color.textureGeneration);

        if (samples == 1) {
            EXPECT_EQ(color.resolvedTexture, nullptr);
            EXPECT_EQ(color.getResolvedTexture(), color.texture.get());
            EXPECT_EQ(color.getResolvedTextureView(), color.textureView.get());
            // The target's methods take the worker and record into its command list themselves, so
            // the callback has no use for its own argument. They still have to be called while an
            // execution is open.
            execute([&](strov::RenderCommandList *) {
                color.clearColorTarget(worker.get());
                color.resolve(worker.get(), shaders.get());
            });
            // Nothing to resolve into: the flag stays for a later pass.
            EXPECT_TRUE(color.needsResolve);
        } else {
            ASSERT_NE(color.resolvedTexture, nullptr);
            EXPECT_EQ(color.getResolvedTexture(), color.resolvedTexture.get());
            execute([&](strov::RenderCommandList *) {
                color.clearColorTarget(worker.get());
                color.resolve(worker.get(), shaders.get());
            });
            EXPECT_FALSE(color.needsResolve);
            // All samples were cleared to opaque black, so resolving them gives that colour
            // exactly, with no rounding to allow for. The assertion stops at the first wrong pixel
            // instead of reporting up to 3840.
            for (const Pixel &p : readColors(color.resolvedTexture.get(), 80, 48)) {
                ASSERT_EQ(p, (Pixel{0, 0, 0, 255}));
            }
        }
    }
}

// copyFromRAM draws only the marked pixels, into the rectangle that keeps the
// image's aspect under the target's scale.
TEST_F(TarqRenderTargets, ChangedPixelsLandScaledAndCentredAndOthersKeepTheirContent) {
    constexpr uint32_t W = 8, H = 6;
    std::vector<Pixel> colors(W * H);
    std::vector<uint8_t> mask(W * H);
    for (uint32_t i = 0; i < W * H; i++) {
        // Red is i × 5, at most 47 × 5 = 235, so it never wraps and no two image pixels share a
        // colour. A pixel drawn in the wrong place therefore cannot pass for the right one.
        colors[i] = {uint8_t(i * 5), uint8_t(255 - i * 3), uint8_t(i * 7 % 256), 255};
        // Every third pixel is left unmarked. As 8 is no multiple of 3, the gaps shift from row to
        // row: columns 1, 4 and 7 in the first row, then 2 and 5 in the second.
        mask[i] = (i % 3) != 1;
    }
    const ResolutionScale scales[] = {{1.0f, 1.0f}, {2.0f, 2.0f}, {3.0f, 2.0f}, {2.0f, 3.0f}};
    // Other tests simply run fewer passes without four samples. This one fails, so that the
    // multisampled path cannot drop out unnoticed.
    ASSERT_EQ(sampleCounts().back(), 4u) << "lavapipe has 4 samples";
    for (const uint32_t samples : sampleCounts()) {
        const strov::RenderMultisampling multisampling = useSamples(samples);
        RenderTargetPool pool;
        // The pool rounds 8 × 6 up to 32 × 32, so the entry does not know the image's size. That
        // is why copyFromRAM is given W and H separately below.
        RenderTargetPoolEntry *entry = pool.acquire(worker.get(), false, W, H, false);
        fillEntry(entry, colors, mask, W, H);
        for (const ResolutionScale &scale : scales) {
            SCOPED_TRACE(testing::Message() << samples << " samples, scale " << scale.x << " x " << scale.y);
            uint32_t tw = 0, th = 0;
            int32_t misalignment = 0;
            computeScaledSize(W, H, scale, tw, th, misalignment);
            // Each scale gets a new target. Targets only grow, so one kept from a larger scale
            // would not have the size tw × th that the readback assumes.
            RenderTarget target(0x300000, RenderTarget::ColorUsage, multisampling, false);
            target.resize(worker.get(), tw, th);
            // The scale must be on the target before copyFromRAM, which places the image by it.
            target.resolutionScale = scale;
            execute([&](strov::RenderCommandList *) {
                // The clear gives borders and unmarked pixels a known colour, opaque black, so it
                // comes before the copy. The resolve comes last, so that the four-sample texture
                // read below includes the copied pixels.
                target.clearColorTarget(worker.get());
                target.copyFromRAM(worker.get(), entry, W, H, 0, shaders.get());
                target.resolve(worker.get(), shaders.get());
            });
            const std::vector<Pixel> out = readColors(target.getResolvedTexture(), tw, th);

            // Where each image pixel lands: the rectangle of the uniform
            // scale min(sx, sy), centred along the longer side.
            const float s = std::min(scale.x, scale.y);
            const float x0 = scale.x > scale.y ? W * (scale.x - scale.y) / 2 : 0.0f;
            const float y0 = scale.x > scale.y ? 0.0f : H * (scale.y - scale.x) / 2;
            int wrong = 0;
            for (uint32_t y = 0; y < th && wrong < 5; y++) {
                for (uint32_t x = 0; x < tw && wrong < 5; x++) {
                    Pixel expected = {0, 0, 0, 255};
                    // Pixel centres are mapped back into the image. At 3 × 2, column 4 gives (4.5
                    // - 4) / 2 = 0.25 and so image column 0, while column 3 gives -0.25. Without
                    // the test for negative values below, -0.25 would truncate to column 0 and
                    // count as image.
                    const float u = (x + 0.5f - x0) / s, v = (y + 0.5f - y0) / s;
                    if (u >= 0 && v >= 0 && u < W && v < H) {
                        const uint32_t i = uint32_t(v) * W + uint32_t(u);
                        if (mask[i] != 0) {
                            expected = colors[i];
                        }
                    }
                    if (out[y * tw + x] != expected) {
                        ADD_FAILURE() << "pixel " << x << ", " << y;
                        wrong++;
                    }
                }
            }
        }
    }
}

// Colour holding depth words → depth target → colour again, against the
// CPU's depth codec; then a blit copies the result and the scale record.
TEST_F(TarqRenderTargets, DepthAndColourConvertBothWaysAndBlitsCopy) {
    constexpr uint32_t W = 16, H = 8;
    std::vector<uint16_t> words(W * H);
    std::vector<Pixel> colors(W * H);
    for (uint32_t i = 0; i < W * H; i++) {
        // The cast wraps the sum to 16 bits, which spreads the 128 words over the range: i = 1
        // gives 0x0203 + 0x1F = 0x0222 and i = 127 gives 0xA09C.
        words[i] = uint16_t(i * 0x0203u + (i * i) * 0x1Fu);
        colors[i] = colorOfWord(words[i]);
    }
    const std::vector<uint8_t> all(W * H, 1);
    for (const uint32_t samples : sampleCounts()) {
        SCOPED_TRACE(samples);
        const strov::RenderMultisampling multisampling = useSamples(samples);
        RenderTargetPool pool;
        RenderTargetPoolEntry *entry = pool.acquire(worker.get(), false, W, H, false);
        fillEntry(entry, colors, all, W, H);
        RenderTarget color(0x400000, RenderTarget::ColorUsage, multisampling, false);
        RenderTarget depth(0x400000, RenderTarget::DepthUsage, multisampling, false);
        RenderTarget back(0x500000, RenderTarget::ColorUsage, multisampling, false);
        RenderTarget copy(0x600000, RenderTarget::ColorUsage, multisampling, false);
        for (RenderTarget *target : {&color, &depth, &back, &copy}) {
            target->resize(worker.get(), W, H);
        }
        // These values differ from one another and are set before the blit. The checks at the end
        // can then tell that each field was carried over to the copy, not left as it was or
        // swapped.
        back.resolutionScale = {2.0f, 3.0f, 0.5f, 0.25f};
        back.downsampleMultiplier = 3;
        back.horizontalMisalignment = 1;
        back.boxFilterMisalignment = 2;
        execute([&](strov::RenderCommandList *) {
            // Each step reads what the one before it wrote, so the order is fixed. The first
            // target needs no clear, because the mask marks every pixel of it.
            color.copyFromRAM(worker.get(), entry, W, H, 0, shaders.get());
            depth.clearDepthTarget(worker.get());
            depth.copyFromTarget(worker.get(), &color, 0, 0, W, H, shaders.get());
            back.clearColorTarget(worker.get());
            back.copyFromTarget(worker.get(), &depth, 0, 0, W, H, shaders.get());
            back.resolve(worker.get(), shaders.get());
            copy.clearColorTarget(worker.get());
            // No resolve follows for the copy, although its resolved texture is read below. The
            // test thus counts on the blit itself to bring that texture up to date.
            copy.blitFromTarget(worker.get(), &back, shaders.get());
        });
        // A four-sample depth target has no resolved texture to copy into a buffer. The depth
        // values are compared directly at one sample only; at four, the trip back to colour stands
        // in for that.
        if (samples == 1) {
            const std::vector<float> depths = readTexels<float>(depth.texture.get(), strov::RenderFormat::D32_FLOAT, W, H);
            for (uint32_t i = 0; i < W * H; i++) {
                ASSERT_EQ(depths[i], depthToFloat(words[i])) << std::hex << "word 0x" << words[i];
            }
        }
        // The depth codec keeps all but the two lowest bits of the word.
        const std::vector<Pixel> out = readColors(back.getResolvedTexture(), W, H);
        const std::vector<Pixel> blitted = readColors(copy.getResolvedTexture(), W, H);
        for (uint32_t i = 0; i < W * H; i++) {
            // Word 0x0222 must come back as 0x0220. In this 5551 layout the two dropped bits are
            // the alpha bit and the lowest bit of blue.
            ASSERT_EQ(out[i], colorOfWord(uint16_t(words[i] & 0xFFFC))) << std::hex << "word 0x" << words[i];
            ASSERT_EQ(blitted[i], out[i]) << i;
        }
        EXPECT_EQ(copy.resolutionScale.x, 2.0f);
        EXPECT_EQ(copy.resolutionScale.w, 0.25f);
        EXPECT_EQ(copy.downsampleMultiplier, 3u);
        EXPECT_EQ(copy.horizontalMisalignment, 1);
        EXPECT_EQ(copy.boxFilterMisalignment, 2u);
    }
}

// Halving a width of 1 in whole numbers would give 0, an impossible texture size. The downsampled
// texture must stay one pixel wide while its height goes from 16 to 8.
TEST_F(TarqRenderTargets, DownsamplingANarrowTargetAveragesIntoOnePixelColumn) {
    constexpr uint32_t H = 16;
    std::vector<Pixel> colors(H);
    for (uint32_t y = 0; y < H; y++) {
        // Rows of each pair differ by an even amount: their mean is exact.
        colors[y] = {uint8_t(y * 10), uint8_t(200 - y * 6), uint8_t(y % 2 ? 100 : 40), 255};
    }
    for (const uint32_t samples : sampleCounts()) {
        SCOPED_TRACE(samples);
        const strov::RenderMultisampling multisampling = useSamples(samples);
        RenderTargetPool pool;
        RenderTargetPoolEntry *entry = pool.acquire(worker.get(), false, 1, H, false);
        fillEntry(entry, colors, std::vector<uint8_t>(H, 1), 1, H);
        RenderTarget target(0x700000, RenderTarget::ColorUsage, multisampling, false);
        target.resize(worker.get(), 1, H);
        // The multiplier is read by downsample, so it is set first. The value the result was made
        // with is kept separately in downsampledMultiplier.
        target.downsampleMultiplier = 2;
        execute([&](strov::RenderCommandList *) {
            // Nothing calls resolve between these two steps, so at four samples downsample has to
            // cope with an unresolved target.
            target.copyFromRAM(worker.get(), entry, 1, H, 0, shaders.get());
            target.downsample(worker.get(), shaders.get());
        });
        ASSERT_NE(target.downsampledTexture, nullptr);
        EXPECT_EQ(*textureWidthOf(target.downsampledTexture.get()), 1u);
        EXPECT_EQ(target.downsampledMultiplier, 2u);
        const std::vector<Pixel> out = readColors(target.downsampledTexture.get(), 1, H / 2);
        for (uint32_t y = 0; y < H / 2; y++) {
            const Pixel &a = colors[2 * y], &b = colors[2 * y + 1];
            // Rows 0 and 1, for example, give (0 + 10) / 2 = 5, (200 + 194) / 2 = 197 and (40 +
            // 100) / 2 = 70.
            const Pixel mean = {uint8_t((a[0] + b[0]) / 2), uint8_t((a[1] + b[1]) / 2), uint8_t((a[2] + b[2]) / 2), 255};
            EXPECT_EQ(out[y], mean) << y;
        }
    }
}

// A target that grows behind the cache's back: the next get must not hand
// out the framebuffer over the freed texture, and the rebuilt one covers the
// whole grown texture.
TEST_F(TarqRenderTargets, AFramebufferOverAGrownTargetIsRebuilt) {
    for (const uint32_t samples : sampleCounts()) {
        SCOPED_TRACE(samples);
        const strov::RenderMultisampling multisampling = useSamples(samples);
        RenderTargetManager targets;
        targets.setMultisampling(multisampling);
        RenderFramebufferManager framebuffers(device.get());
        const RenderFramebufferKey key = {{0x800000, 32, 2, 1}, {0x900000, 32, 2, 2}};
        RenderTarget *color = targets.get(key.color);
        RenderTarget *depth = targets.get(key.depth);
        color->resize(worker.get(), 32, 16);
        depth->resize(worker.get(), 32, 16);
        RenderFramebufferEntry *entry = framebuffers.get(key, color, depth);
        ASSERT_NE(entry->framebuffer, nullptr);
        ASSERT_NE(entry->readOnlyDepthFramebuffer, nullptr);
        // With an unchanged key and unchanged textures, the same entry comes back. It records the
        // generations of the textures it was built over, which is how a later get can notice a
        // replaced one.
        EXPECT_EQ(framebuffers.get(key, color, depth), entry);
        EXPECT_EQ(entry->colorGeneration, color->textureGeneration);

        // Grown, and the cache not told.
        color->resize(worker.get(), 64, 40);
        // Both textures are replaced here, so the framebuffers in the entry now refer to freed
        // ones. The entry must be fetched again before it is used.
        depth->resize(worker.get(), 64, 40);
        entry = framebuffers.get(key, color, depth);
        EXPECT_EQ(entry->colorGeneration, color->textureGeneration);
        EXPECT_EQ(entry->depthGeneration, depth->textureGeneration);
        execute([&](strov::RenderCommandList *list) {
            // The grown textures are new and not yet in a layout for drawing, so both are moved
            // before the framebuffer is bound.
            const strov::RenderTextureBarrier barriers[] = {{color->texture.get(), strov::RenderTextureLayout::COLOR_WRITE},
                                                             {depth->texture.get(), strov::RenderTextureLayout::DEPTH_WRITE}};
            list->barriers(strov::RenderBarrierStage::GRAPHICS, nullptr, 0, barriers, 2);
            list->setFramebuffer(entry->framebuffer.get());
            list->clearColor(0, {1.0f, 0.0f, 0.0f, 1.0f});
            // The clear went straight to the command list, so the target does not know that its
            // contents changed. Without the mark, the resolve could leave the red out of the
            // texture read at four samples.
            color->markNeedsResolve();
            color->resolve(worker.get(), shaders.get());
        });
        const std::vector<Pixel> out = readColors(color->getResolvedTexture(), 64, 40);
        // The last pixel is (63, 39), outside the old 32 × 16 area. It is red only if the
        // framebuffer covers the grown texture.
        EXPECT_EQ(out.back(), (Pixel{255, 0, 0, 255}));

        // Same pair, other targets (the manager remade them): rebuilt too.
        targets.destroyAll();
        // The cached entry still names the destroyed targets. The new colour target is smaller
        // than the old one, so a framebuffer kept from before would not fit it either.
        RenderTarget *newColor = targets.get(key.color);
        newColor->resize(worker.get(), 16, 16);
        // The key still has a depth part, but no depth target is passed. The entry must follow the
        // targets it is given and drop both the old depth pointer and the read-only depth
        // framebuffer.
        entry = framebuffers.get(key, newColor, nullptr);
        EXPECT_EQ(entry->depthTarget, nullptr);
        EXPECT_EQ(entry->readOnlyDepthFramebuffer, nullptr);
        EXPECT_EQ(entry->colorGeneration, newColor->textureGeneration);

        // Entries that use a target must leave the cache before the target goes, or the cache
        // would keep a pointer to nothing.
        framebuffers.destroyAllWithRenderTarget(newColor);
        EXPECT_TRUE(framebuffers.entries.empty());
    }
}

TEST_F(TarqRenderTargets, PoolEntriesAreRoundedReusedByKindAndFreedWhenIdle) {
    RenderTargetPool pool;
    // Sizes are rounded up to multiples of 32 in each direction, so 1 becomes 32 and 33 becomes
    // 64. Requests of nearly the same size can then share an entry.
    RenderTargetPoolEntry *small = pool.acquire(worker.get(), false, 1, 1, false);
    EXPECT_EQ(small->id, 1u);
    EXPECT_EQ(small->width, 32u);
    EXPECT_EQ(small->height, 32u);
    RenderTargetPoolEntry *wide = pool.acquire(worker.get(), false, 33, 32, false);
    EXPECT_EQ(wide->width, 64u);
    EXPECT_EQ(wide->height, 32u);
    const uint64_t wideId = wide->id;
    pool.release(wideId);
    EXPECT_FALSE(pool.find(wideId)->inUse);
    // The idle colour entry has exactly this size, but a depth request may not take it: the kind
    // has to match as well.
    RenderTargetPoolEntry *depth = pool.acquire(worker.get(), true, 64, 32, false);
    EXPECT_NE(depth->id, wideId);
    EXPECT_EQ(depth->depth, 1u);
    // 50 × 20 rounds to 64 × 32, the size of the released colour entry, which is therefore handed
    // out again under its old id.
    EXPECT_EQ(pool.acquire(worker.get(), false, 50, 20, false)->id, wideId);
    EXPECT_EQ(pool.find(999), nullptr);
    pool.releaseAll();
    for (const auto &[id, entry] : pool.entries) {
        EXPECT_FALSE(entry.inUse);
    }

    // One frame after another, each with a size of its own: the pool keeps
    // only what recent frames used, and never more idle memory than its
    // bound, however many sizes pass through it.
    for (uint32_t frame = 0; frame < 3 * RenderTargetPool::EvictionFrames; frame++) {
        // The side runs from 32 to 1280 and starts over every 40 frames, with 32 more rows each
        // time round: frame 1 asks for 64 × 64 and frame 41 for 64 × 96. Depth and colour
        // alternate.
        const uint32_t side = 32 * (1 + frame % 40);
        RenderTargetPoolEntry *entry = pool.acquire(worker.get(), frame % 2 == 0, side, side + 32 * (frame / 40), false);
        ASSERT_NE(entry, nullptr);
        ASSERT_NE(entry->texture, nullptr);
        pool.releaseAll();
        // Each frame asks for one entry, so the entries used within the eviction period, plus the
        // newest, bound the count.
        ASSERT_LE(pool.entries.size(), RenderTargetPool::EvictionFrames + 1);
        ASSERT_LE(pool.idleBytes(), RenderTargetPool::MaxIdleBytes);
    }
    // What a frame holds is not freed under it.
    std::vector<uint64_t> held;
    for (uint32_t i = 0; i < 8; i++) {
        // The heights run from 1024 to 1248 in steps of 32, so no two requests can share an entry.
        // Each holds at least 8 MiB of colour.
        held.push_back(pool.acquire(worker.get(), false, 2048, 1024 + 32 * i, false)->id);
    }
    for (const uint64_t id : held) {
        pool.release(id);
        // A release only marks an entry as idle, and it can still be found by id even as idle
        // memory piles up. The bound is checked after releaseAll, which ends the frame.
        ASSERT_NE(pool.find(id), nullptr);
    }
    pool.releaseAll();
    EXPECT_LE(pool.idleBytes(), RenderTargetPool::MaxIdleBytes);
}

} // namespace
