// Framebuffer operation lists carried out on the real device (lavapipe) with
// the validation layer: what each step sizes, what lands in the tile-copy
// textures when read back, and the order in which the kinds of work reach
// the GPU.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "aesk_testing/host_guards.h"
#include "strov_validation.h"
#include "tarq/framebuffer_operations.h"
#include "tarq/pixel_conversions.h"
#include "tarq/render_worker.h"
#include "tarq/shader_library.h"
#include "aesk_testing/tarq/tarq_rgba5551_reference.h"

using namespace Tarq;
using tarq_test::colorOfWord;
using tarq_test::Pixel;

namespace {

// Colours that differ from texel to texel. Arithmetic wraps at 256, and as 7 is odd the red value
// does not repeat within 256 texels, so a texel that lands in the wrong place shows up. Seed 1
// starts with 1, 254, 5 and goes on with 8, 251, 18.
std::vector<Pixel> pattern(uint32_t count, uint32_t seed) {
    std::vector<Pixel> colors(count);
    for (uint32_t i = 0; i < count; i++) {
        colors[i] = {uint8_t(i * 7 + seed), uint8_t(255 - i * 3 - seed), uint8_t(i * 13 + seed * 5), 255};
    }
    return colors;
}

// Names the pool entry by id, not by pointer, so the entry has to sit in the pool that run() hands
// over.
FramebufferOperation writeChanges(uint32_t address, uint64_t entryId) {
    FramebufferOperation op;
    op.type = FramebufferOperation::WriteChanges;
    op.address = address;
    op.poolEntryId = entryId;
    return op;
}

// Edges are whole pixels with right and bottom exclusive: 0 to 16 is a line width of 16. The size
// is fixed at 2 to match the images framebuffer() makes, and `id` is the key under which the
// manager's tileCopies holds the result.
FramebufferOperation tileCopy(uint64_t id, uint32_t address, uint32_t left, uint32_t top, uint32_t right, uint32_t bottom) {
    FramebufferTile tile = {};
    tile.address = address;
    tile.siz = 2;
    tile.left = left;
    tile.top = top;
    tile.right = right;
    tile.bottom = bottom;
    tile.lineWidth = right - left;
    FramebufferOperation op;
    FramebufferManager::makeTileCopyOperation(op, id, tile);
    return op;
}

// Source and destination are both keys of the manager's tileCopies. Only the ids and texel sizes
// vary here; the remaining arguments stay fixed.
FramebufferOperation reinterpret(uint64_t source, uint8_t srcSiz, uint64_t destination, uint8_t dstSiz) {
    FramebufferOperation op;
    FramebufferManager::makeReinterpretOperation(op, source, srcSiz, 0, destination, dstSiz, 0, 0, 0, ~0ull, 0, 0);
    return op;
}

// Tests build images with framebuffer(), fill pool entries with entryWith(), carry out a list with
// run() and read the outcome through tileTexels() or the recorded operations. Each helper that
// records GPU work does so through execute() on the one worker.
class TarqFramebufferOperations : public strov::test::ValidatedDeviceTest {
protected:
    void SetUp() override {
        ValidatedDeviceTest::SetUp();
        // A skip or fatal failure in the base leaves no device to rely on, and returning here
        // leaves the pointers below empty. TearDown still runs after that.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        worker = std::make_unique<RenderWorker>(device.get(), "Operation Tests", strov::RenderCommandListType::DIRECT);
        shaders = std::make_unique<ShaderLibrary>(false, false);
        shaders->setupCommonShaders(renderInterface.get(), device.get());
        shaders->setupMultisamplingShaders(renderInterface.get(), device.get(), strov::RenderMultisampling());
    }

    // What was made from the device goes before the base class takes the device down, with the
    // worker last of all. After a skipped SetUp the worker and shader pointers are empty and
    // resetting them does nothing.
    void TearDown() override {
        manager.reset();
        targets.reset();
        pool.entries.clear();
        shaders.reset();
        worker.reset();
        ValidatedDeviceTest::TearDown();
    }

    // A framebuffer record of a 16-bit image last drawn as `usage`, with its
    // target of that usage at scale 1.
    Framebuffer &framebuffer(uint32_t address, uint32_t width, uint32_t height, uint32_t usage) {
        Framebuffer &fb = manager->get(address, 2, width, height);
        fb.lastDrawnUsage = usage;
        fb.trackedBytes = width * height * 2;
        // The key is address, width, texel size and usage. Tests pass the same four values to
        // reach this target again, so a different width or usage would name another one.
        targets->get({address, width, 2, usage})->resize(worker.get(), width, height);
        return fb;
    }

    // A pool entry holding `texels` (`texelBytes` each, width × height) with
    // every pixel marked changed.
    RenderTargetPoolEntry *entryWith(bool depth, const void *texels, uint32_t texelBytes, uint32_t width, uint32_t height) {
        // The entry may be larger than asked for, so rows are laid out by entry->width. In an
        // entry 64 wide, row 1 of a 16-wide image is read from source texel 16 and written at
        // texel 64.
        RenderTargetPoolEntry *entry = pool.acquire(worker.get(), depth, width, height, false);
        std::vector<uint8_t> image(size_t(entry->width) * entry->height * texelBytes, 0);
        // One byte per pixel. Texels outside the requested area keep 0 and so count as unchanged.
        std::vector<uint8_t> marks(size_t(entry->width) * entry->height, 0);
        for (uint32_t y = 0; y < height; y++) {
            memcpy(&image[size_t(y) * entry->width * texelBytes], static_cast<const uint8_t *>(texels) + size_t(y) * width * texelBytes,
                   size_t(width) * texelBytes);
            memset(&marks[size_t(y) * entry->width], 1, width);
        }
        // One buffer serves both copies: the texels first, the marks straight after them. An entry
        // of 16 x 8 has 512 bytes of texels, so its marks start at byte 512 and end at 640.
        auto upload = device->createBuffer(strov::RenderBufferDesc::UploadBuffer(image.size() + marks.size()));
        auto *mapped = static_cast<uint8_t *>(upload->map());
        memcpy(mapped, image.data(), image.size());
        memcpy(mapped + image.size(), marks.data(), marks.size());
        upload->unmap();
        // Both formats take 4 bytes a texel, so `texelBytes` has to be 4 for the rows written
        // above to match the copy below.
        const strov::RenderFormat format = depth ? strov::RenderFormat::R32_FLOAT : strov::RenderFormat::R8G8B8A8_UNORM;
        execute([&] {
            strov::RenderCommandList *list = worker->commandList.get();
            const strov::RenderTextureBarrier toCopy[] = {{entry->texture.get(), strov::RenderTextureLayout::COPY_DEST},
                                                          {entry->changeMask.get(), strov::RenderTextureLayout::COPY_DEST}};
            list->barriers(strov::RenderBarrierStage::COPY, nullptr, 0, toCopy, 2);
            list->copyTextureRegion(strov::RenderTextureCopyLocation::Subresource(entry->texture.get()),
                                    strov::RenderTextureCopyLocation::PlacedFootprint(upload.get(), format, entry->width,
                                                                                      entry->height, 1, entry->width));
            list->copyTextureRegion(strov::RenderTextureCopyLocation::Subresource(entry->changeMask.get()),
                                    strov::RenderTextureCopyLocation::PlacedFootprint(
                                        upload.get(), strov::RenderFormat::R8_UINT, entry->width, entry->height, 1,
                                        entry->width, image.size()));
        });
        return entry;
    }

    // The execution object lives exactly as long as this call, so whatever `record` puts on the
    // command list falls inside its scope. Callers depend on the work being finished on return:
    // tileTexels() maps its buffer right afterwards, and the upload buffer in entryWith() is freed
    // soon after.
    void execute(const std::function<void()> &record) {
        RenderWorkerExecution execution(worker.get());
        record();
    }

    void run(const std::vector<FramebufferOperation> &operations, const ResolutionScale &scale = {}) {
        // Emptied first so that a test sees only the targets grown by the latest list.
        grown.clear();
        execute([&] {
            performAndRecordOperations(*manager, worker.get(), pool, nullptr, shaders.get(), nullptr, operations, *targets,
                                       scale, 0, 0, &grown);
        });
    }

    // The top-left width × height texels of a tile copy.
    std::vector<Pixel> tileTexels(uint64_t id, uint32_t width, uint32_t height) {
        // at() throws when no copy has this id, so a list that failed to make one ends the test
        // here.
        TileCopy &copy = manager->tileCopies.at(id);
        // The whole allocated texture is read back, as it can be larger than the tile; the rows
        // are cropped further down.
        const uint32_t w = copy.allocatedWidth, h = copy.allocatedHeight;
        auto readback = device->createBuffer(strov::RenderBufferDesc::ReadbackBuffer(uint64_t(w) * h * 4));
        execute([&] {
            strov::RenderCommandList *list = worker->commandList.get();
            const strov::RenderTextureBarrier toRead = {copy.texture.get(), strov::RenderTextureLayout::COPY_SOURCE};
            list->barriers(strov::RenderBarrierStage::COPY, nullptr, 0, &toRead, 1);
            list->copyTextureRegion(strov::RenderTextureCopyLocation::PlacedFootprint(
                                        readback.get(), strov::RenderFormat::R8G8B8A8_UNORM, w, h, 1, w),
                                    strov::RenderTextureCopyLocation::Subresource(copy.texture.get()));
            // The copy goes back to its shader-readable layout because a later list may use it as
            // a source, as the second list of the ordering test does with copy 1.
            const strov::RenderTextureBarrier back = {copy.texture.get(), strov::RenderTextureLayout::SHADER_READ};
            list->barriers(strov::RenderBarrierStage::COMPUTE, nullptr, 0, &back, 1);
        });
        std::vector<Pixel> all(size_t(w) * h);
        // Relies on a Pixel being exactly 4 bytes, the size of one R8G8B8A8 texel.
        memcpy(all.data(), readback->map(), all.size() * 4);
        readback->unmap();
        std::vector<Pixel> out;
        for (uint32_t y = 0; y < height; y++) {
            out.insert(out.end(), all.begin() + size_t(y) * w, all.begin() + size_t(y) * w + width);
        }
        return out;
    }

    std::unique_ptr<RenderWorker> worker;
    std::unique_ptr<ShaderLibrary> shaders;
    // Created with the fixture, and replaced per case by tests that reuse an address and must not
    // meet the targets or copies of the case before.
    std::unique_ptr<FramebufferManager> manager = std::make_unique<FramebufferManager>();
    std::unique_ptr<RenderTargetManager> targets = std::make_unique<RenderTargetManager>();
    // Outlives those replacements, so entries from earlier cases stay here until TearDown.
    RenderTargetPool pool;
    GrownTargets grown;
};

// Interleaved in the list, the kinds still reach the GPU as changes, then
// copies, then reinterpretations: the reinterpretation listed first reads
// the copy listed last, which holds the change listed between them.
TEST_F(TarqFramebufferOperations, ChangesThenTileCopiesThenReinterpretationsWhateverTheListOrder) {
    constexpr uint32_t A = 0x100000, W = 16, H = 8;
    framebuffer(A, W, H, 1);
    // The seeds are 89 apart, so red differs at each texel and stale content cannot pass for new.
    const std::vector<Pixel> first = pattern(W * H, 1), second = pattern(W * H, 90);
    RenderTargetPoolEntry *firstEntry = entryWith(false, first.data(), 4, W, H);
    run({writeChanges(A, firstEntry->id), tileCopy(1, A, 0, 0, W, H)});
    EXPECT_EQ(tileTexels(1, W, H), first);
    EXPECT_EQ(recordedFramebufferOperations().tileCopies.size(), 1u);
    // The targets grew in the framebuffer renderer's place, not here.
    EXPECT_TRUE(grown.empty());

    RenderTargetPoolEntry *secondEntry = entryWith(false, second.data(), 4, W, H);
    // Copy 1 still holds the first pattern at this point. Carried out in list order, the
    // reinterpretation would put that pattern into copy 2 and the comparison of copy 2 with
    // `second` would fail.
    run({reinterpret(1, 2, 2, 2), writeChanges(A, secondEntry->id), tileCopy(1, A, 0, 0, W, H),
         // Nothing of these: no framebuffer at the address, no texture for the source.
         tileCopy(3, 0x7000000, 0, 0, W, H), reinterpret(3, 2, 4, 2)});
    EXPECT_EQ(tileTexels(1, W, H), second);
    EXPECT_EQ(tileTexels(2, W, H), second);
    const RecordedFramebufferOperations &recorded = recordedFramebufferOperations();
    // The first list recorded a copy as well, so a count of 1 shows that the record covers the
    // latest list only and that tile copy 3 added nothing.
    EXPECT_EQ(recorded.tileCopies.size(), 1u);
    ASSERT_EQ(recorded.reinterpretations.size(), 1u);
    // The tile without a framebuffer still gets an entry, marked as skipped, whereas the
    // reinterpretation reading from it does not even create its destination.
    EXPECT_EQ(manager->tileCopies.at(3).skip, 1u);
    EXPECT_EQ(manager->tileCopies.count(4), 0u);
    // Made in this list: discarded before its first write.
    ASSERT_EQ(recorded.discards.size(), 1u);
    // Copy 1 already existed from the first list and is not discarded again.
    EXPECT_EQ(recorded.discards[0], manager->tileCopies.at(2).texture.get());
    EXPECT_EQ(manager->reinterpretSetsUsed, 1u);
}

// Copies of an image last drawn as depth show the depth words as the
// console would read them from RDRAM, and the image then counts as undrawn.
TEST_F(TarqFramebufferOperations, ATileCopyOfADepthImageConvertsItFirst) {
    constexpr uint32_t Z = 0x200000, W = 16, H = 8;
    Framebuffer &fb = framebuffer(Z, W, H, 2);
    fb.usedAsDepth = 1;
    // Rectangle edges are in quarter pixels, so 64 x 32 covers the 16 x 8 image. It has to be
    // non-empty here for the null check at the end to prove anything.
    fb.modifiedRect = FixedRect(0, 0, W * 4, H * 4);
    std::vector<uint16_t> words(W * H);
    std::vector<float> depths(W * H);
    for (uint32_t i = 0; i < W * H; i++) {
        // The sum outgrows 16 bits and the cast keeps the low ones. The mask clears the two lowest
        // bits, which are not part of the depth in the console's 16-bit depth word. For i = 1,
        // 0x0211 + 0x35 = 0x0246 becomes 0x0244.
        words[i] = uint16_t((i * 0x0211u + i * i * 0x35u) & 0xFFFC);
        depths[i] = depthToFloat(words[i]);
    }
    RenderTargetPoolEntry *entry = entryWith(true, depths.data(), 4, W, H);
    RenderTarget *depth = targets->get({Z, W, 2, 2});
    // Fills the depth target directly, in an execution of its own, so the list under test holds
    // nothing but the tile copy.
    execute([&] { depth->copyFromRAM(worker.get(), entry, W, H, 0, shaders.get()); });

    run({tileCopy(1, Z, 0, 0, W, H)});
    // The colour target was new: it grew, the depth target did not.
    RenderTarget *color = targets->get({Z, W, 2, 1});
    EXPECT_EQ(grown, GrownTargets({color}));
    EXPECT_EQ(manager->tileCopies.at(1).colorTargetGrown, 1u);
    EXPECT_EQ(manager->tileCopies.at(1).depthTargetGrown, 0u);
    const std::vector<Pixel> out = tileTexels(1, W, H);
    for (uint32_t i = 0; i < W * H; i++) {
        ASSERT_EQ(out[i], colorOfWord(words[i])) << std::hex << "word 0x" << words[i];
    }
    EXPECT_EQ(fb.lastDrawnUsage, 0u);
    EXPECT_TRUE(fb.modifiedRect.isNull());
}

// A tile keeps its full size when it reaches past the image; only the copied width shrinks.
// Columns 8 to 24 of a 16-wide image give a tile of 16 with 8 copied, and at scale 2 a tile of 32
// starting at 16 with 16 copied.
TEST_F(TarqFramebufferOperations, RegionsPastTheTargetCopyOnlyTheInsidePart) {
    constexpr uint32_t A = 0x300000, W = 16, H = 8;
    struct Case {
        ResolutionScale scale;
        uint32_t left, right;
        uint32_t tileWidth, tileLeft;
        float copied;
    };
    const Case cases[] = {
        {{1.0f, 1.0f}, 8, 24, 16, 8, 8.0f},
        {{2.0f, 2.0f}, 8, 24, 32, 16, 16.0f},
        {{1.0f, 1.0f}, 0, 16, 16, 0, 16.0f},
    };
    uint64_t id = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale.x << ", tile " << c.left << "-" << c.right);
        // The cases share one address, and a target left over from the last one would bring its
        // size and scale along.
        manager = std::make_unique<FramebufferManager>();
        targets = std::make_unique<RenderTargetManager>();
        framebuffer(A, W, H, 1);
        const std::vector<Pixel> colors = pattern(W * H, uint32_t(id));
        RenderTargetPoolEntry *entry = entryWith(false, colors.data(), 4, W, H);
        uint32_t tw = 0, th = 0;
        int32_t misalignment = 0;
        computeScaledSize(W, H, c.scale, tw, th, misalignment);
        RenderTarget *target = targets->get({A, W, 2, 1});
        // framebuffer() sized the target for scale 1. Its size and its recorded scale both have to
        // agree with the scale given to run().
        target->resize(worker.get(), tw, th);
        target->resolutionScale = c.scale;
        run({writeChanges(A, entry->id), tileCopy(id, A, c.left, 0, c.right, H)}, c.scale);
        const TileCopy &copy = manager->tileCopies.at(id);
        EXPECT_EQ(copy.width, c.tileWidth);
        EXPECT_EQ(copy.left, c.tileLeft);
        EXPECT_EQ(copy.ditherOffsetX, c.tileLeft);
        // Only a lower bound, since the texture may be allocated larger than the tile.
        EXPECT_GE(copy.allocatedWidth, c.tileWidth);
        ASSERT_EQ(recordedFramebufferOperations().tileCopies.size(), 1u);
        const auto &draw = recordedFramebufferOperations().tileCopies[0];
        // Scroll and scale are in target pixels, not normalised: 16 for a left edge of 8 at scale
        // 2.
        EXPECT_EQ(draw.constants.uvScroll[0], float(c.tileLeft));
        EXPECT_EQ(draw.constants.uvScale[0], c.copied);
        EXPECT_EQ(draw.constants.uvScale[1], float(th));
        // Scale 1: the copy holds the image's columns from `left` on.
        if (c.scale.x == 1.0f) {
            // Columns beyond the copied part are left out, as they hold nothing from the image.
            const uint32_t inside = uint32_t(c.copied);
            const std::vector<Pixel> out = tileTexels(id, inside, H);
            for (uint32_t y = 0; y < H; y++) {
                for (uint32_t x = 0; x < inside; x++) {
                    // `out` has rows of `inside` texels and the source rows of W, so in the first
                    // case out[0] is compared with colors[8].
                    ASSERT_EQ(out[y * inside + x], colors[y * W + c.left + x]) << x << ", " << y;
                }
            }
        }
        id++;
    }
}

// A line keeps its bytes, so its width changes by a factor of two for each step in texel size.
// From size 3 to 1, 16 texels become 64, and the sample scale is the inverse, 16 / 64 = 0.25.
TEST_F(TarqFramebufferOperations, ReinterpretingTheTexelSizeScalesTheWidth) {
    constexpr uint32_t A = 0x400000, W = 16, H = 4;
    framebuffer(A, W, H, 1);
    struct Case {
        uint8_t srcSiz, dstSiz;
        uint32_t width;
        float sampleScale;
    };
    const Case cases[] = {{2, 1, 32, 0.5f}, {1, 2, 8, 2.0f}, {2, 2, 16, 1.0f}, {3, 1, 64, 0.25f}};
    // All cases read this one copy of size 2. The source size that counts is the one given in the
    // operation, which is why the case from 1 to 2 yields 8.
    std::vector<FramebufferOperation> operations = {tileCopy(1, A, 0, 0, W, H)};
    uint64_t destination = 10;
    for (const Case &c : cases) {
        operations.push_back(reinterpret(1, c.srcSiz, destination++, c.dstSiz));
    }
    run(operations);
    // Rewound to walk the destinations, 10 to 13, in the order they were handed out.
    destination = 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.srcSiz) << " -> " << int(c.dstSiz));
        const TileCopy &d = manager->tileCopies.at(destination++);
        EXPECT_EQ(d.width, c.width);
        EXPECT_EQ(d.height, H);
        EXPECT_EQ(d.sampleScale, c.sampleScale);
        EXPECT_EQ(d.framebuffer, nullptr);
    }
    const RecordedFramebufferOperations &recorded = recordedFramebufferOperations();
    ASSERT_EQ(recorded.reinterpretations.size(), std::size(cases));
    EXPECT_EQ(recorded.reinterpretations[0].constants.sampleScale, 0.5f);
    EXPECT_EQ(recorded.reinterpretations[0].constants.resolution[0], 32u);
    EXPECT_EQ(manager->reinterpretSetsUsed, uint32_t(std::size(cases)));
}

TEST_F(TarqFramebufferOperations, DispatchesOfMoreThan512GroupsAreLogged) {
    // The expected message fits groups of 8 x 8: 4097 / 8 rounds up to 513 and 16 / 8 is 2. A
    // width of 4096 gives exactly 512 groups, which is still within the limit.
    for (const auto &[width, logged] : {std::pair{4097u, true}, std::pair{4096u, false}}) {
        SCOPED_TRACE(width);
        manager = std::make_unique<FramebufferManager>();
        targets = std::make_unique<RenderTargetManager>();
        framebuffer(0x500000, width, 16, 1);
        testing::internal::CaptureStderr();
        run({tileCopy(1, 0x500000, 0, 0, width, 16), reinterpret(1, 2, 2, 2)});
        const std::string err = testing::internal::GetCapturedStderr();
        const bool found = err.find("(AESK) fb reinterpret dispatch 513 x 2 (resolution 4097 x 16)\n") != std::string::npos;
        EXPECT_EQ(found, logged) << err;
        // The search above names the 513 dispatch only. This one also makes sure that the narrower
        // image logs no dispatch line with other numbers.
        EXPECT_EQ(err.find("(AESK) fb reinterpret dispatch") != std::string::npos, logged) << err;
    }
}

} // namespace
