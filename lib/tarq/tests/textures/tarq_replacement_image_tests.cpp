// Replacement images decoded and uploaded on the real device (lavapipe) with
// the validation layer, every texel read back against what ImageMagick reads
// from the same file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "aesk_testing/host_guards.h"
#include "aesk_testing/program_folder.h"
#include "aesk_testing/shell_output.h"
#include "strov/descriptor_builders.h"
#include "aesk_testing/temp_folder.h"
#include "strov_validation.h"
#include "tarq/dds.h"
#include "tarq/low_mip_cache.h"
#include "tarq/render_worker.h"
#include "tarq/replacement_image.h"
#include "tarq/texture_cache.h"
#include "aesk_testing/tarq/tarq_low_mip_writer.h"
#include "vulkan/vulkan_objects.h"

using namespace strov;
using Tarq::Texture;

namespace {

// The output is taken as raw bytes: the range copy uses the string's length, so the zero bytes
// that are common in texel data do not end it early.
std::vector<uint8_t> commandOutput(const std::string &command) {
    const std::string out = aesk_testing::checked_shell_output(command);
    return {out.begin(), out.end()};
}

// Stream buffer iterators read unformatted, so bytes that look like whitespace are kept. A file
// that cannot be opened gives an empty vector, which is why tests check the size before they index
// into it.
std::vector<uint8_t> fileBytes(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Rounds up to the next multiple of 256 by adding 255 and clearing the low eight bits: 148 becomes
// 256, 256 stays 256 and 0 stays 0.
uint64_t align256(uint64_t value) { return (value + 255) & ~uint64_t(255); }

// The file is opened at its end so that tellg gives the size, then rewound for the read. A missing
// shader gives an empty vector, which sampleLevel reports as a failure.
std::vector<uint32_t> readProbe(const std::string &name) {
    std::ifstream file(std::string(TARQ_TEST_SHADER_DIR) + "/" + name + ".spv", std::ios::binary | std::ios::ate);
    if (!file) {
        return {};
    }
    std::vector<uint32_t> words(size_t(file.tellg()) / 4);
    file.seekg(0);
    file.read(reinterpret_cast<char *>(words.data()), std::streamsize(words.size() * 4));
    return words;
}

// Copies the bytes because the offset need not be aligned for a uint32_t. The value is read in
// host byte order, and the caller must make sure that offset + 4 lies within the vector.
uint32_t readU32(const std::vector<uint8_t> &bytes, size_t offset) {
    uint32_t value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

void writeU32(std::vector<uint8_t> &bytes, size_t offset, uint32_t value) { std::memcpy(bytes.data() + offset, &value, 4); }

// Gives each test a device and a worker with a direct command list. The helpers each record inside
// a RenderWorkerExecution scope of their own, and results are looked at only after that scope has
// closed.
class ReplacementImages : public test::ValidatedDeviceTest {
protected:
    void SetUp() override {
        AESK_NEEDS_PROGRAM("convert", "imagemagick");
        ValidatedDeviceTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before the device is used to make the worker.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        worker = std::make_unique<Tarq::RenderWorker>(device.get(), "Images", RenderCommandListType::DIRECT);
    }

    // Releases what was made from the device before the base class tears down, and the upload
    // buffer before the pool it may have been allocated from. GoogleTest also calls this after a
    // skipped SetUp, when these pointers are still null.
    void TearDown() override {
        uploadBuffer.reset();
        pool.reset();
        worker.reset();
        ValidatedDeviceTest::TearDown();
    }

    // Decodes `file` into the worker's list and runs it.
    std::unique_ptr<Texture> decode(const std::vector<uint8_t> &file, RenderPool *pool = nullptr,
                                    std::mutex *poolMutex = nullptr) {
        // The result is built before `run` is destroyed, so the decoder records while the scope is
        // open. The copy's source is kept in the member uploadBuffer because it must outlive the
        // decoder's call, until the list has run.
        Tarq::RenderWorkerExecution run(worker.get());
        return Tarq::decodeReplacementImage(device.get(), worker->commandList.get(), file.data(), file.size(),
                                            uploadBuffer, pool, poolMutex);
    }

    // The bytes of mip `level` (`width` x `height` texels in elements of
    // `elementBytes`, one per texel or per `blockSide` x `blockSide` block),
    // copied out of the texture.
    std::vector<uint8_t> readLevel(RenderTexture *texture, RenderFormat format, uint32_t level, uint32_t width,
                                   uint32_t height, uint32_t elementBytes, uint32_t blockSide = 1) {
        // Sizes round up to whole blocks. A BC1 level of 130 x 2 texels is 33 x 1 blocks of 8
        // bytes, so 264 bytes.
        const uint64_t bytes =
            uint64_t((width + blockSide - 1) / blockSide) * ((height + blockSide - 1) / blockSide) * elementBytes;
        auto readback = device->createBuffer(RenderBufferDesc::ReadbackBuffer(bytes));
        {
            Tarq::RenderWorkerExecution run(worker.get());
            // A copy needs its source in this layout, and the texture stays in it afterwards. The
            // barrier is recorded on each call, so levels can be read in any order.
            RenderTextureBarrier toCopy = {texture, RenderTextureLayout::COPY_SOURCE};
            worker->commandList->barriers(RenderBarrierStage::COPY, nullptr, 0, &toCopy, 1);
            // The row length is given in texels and must cover whole blocks: a width of 130 with a
            // block side of 4 gives 132. Rows therefore arrive tightly packed, with no padding to
            // strip.
            worker->commandList->copyTextureRegion(
                RenderTextureCopyLocation::PlacedFootprint(readback.get(), format, width, height, 1,
                                                           (width + blockSide - 1) / blockSide * blockSide),
                RenderTextureCopyLocation::Subresource(texture, level));
        }
        // The readback buffer is mapped only here, after the scope above has closed, because its
        // contents exist only once the recorded copy has run.
        std::vector<uint8_t> out(bytes);
        std::memcpy(out.data(), readback->map(), bytes);
        readback->unmap();
        return out;
    }

    // Mip `level` of `texture` as the shaders sample it, `width` x `height`
    // RGBA8 texels; the texture is left ready for shaders.
    std::vector<uint8_t> sampleLevel(RenderTexture *texture, uint32_t level, uint32_t width, uint32_t height) {
        const uint64_t bytes = uint64_t(width) * height * 4;
        // The shader writes to a device buffer, which is then copied to a readback buffer that the
        // CPU can map.
        auto output = device->createBuffer(
            RenderBufferDesc::DefaultBuffer(bytes, RenderBufferFlag::STORAGE | RenderBufferFlag::UNORDERED_ACCESS));
        auto readback = device->createBuffer(RenderBufferDesc::ReadbackBuffer(bytes));
        DescriptorSetBuilder setBuilder;
        setBuilder.begin();
        const uint32_t sourceIndex = setBuilder.addTexture(0);
        const uint32_t outputIndex = setBuilder.addReadWriteStructuredBuffer(1);
        setBuilder.end();
        const uint32_t constants[3] = {level, width, height};
        PipelineLayoutBuilder layoutBuilder;
        layoutBuilder.begin();
        layoutBuilder.addPushConstant(0, 0, sizeof(constants), RenderShaderStageFlag::COMPUTE);
        layoutBuilder.addDescriptorSet(setBuilder);
        layoutBuilder.end();
        auto layout = device->createPipelineLayout(layoutBuilder.layoutDesc);
        auto set = device->createDescriptorSet(setBuilder.descriptorSetDesc);
        set->setTexture(sourceIndex, texture, RenderTextureLayout::SHADER_READ);
        // One 4-byte element holds one RGBA8 texel, which matches the width * height * 4 bytes
        // reserved for the output.
        const RenderBufferStructuredView structured = {4, 0};
        set->setBuffer(outputIndex, output.get(), 0, &structured);
        const std::vector<uint32_t> code = readProbe("texture_level_probe");
        // A fatal ASSERT returns without a value, which a function returning a vector cannot do,
        // so a missing shader is recorded here as a non-fatal failure.
        EXPECT_FALSE(code.empty());
        auto shader = device->createShader(code.data(), code.size() * 4, "CSMain", RenderShaderFormat::SPIRV);
        RenderComputePipelineDesc desc;
        desc.pipelineLayout = layout.get();
        desc.computeShader = shader.get();
        auto pipeline = device->createComputePipeline(desc);
        {
            Tarq::RenderWorkerExecution run(worker.get());
            RenderCommandList *list = worker->commandList.get();
            // This layout must agree with the one named in setTexture above. It also moves the
            // texture out of the copy layout that decoding leaves it in.
            const RenderTextureBarrier toRead = {texture, RenderTextureLayout::SHADER_READ};
            list->barriers(RenderBarrierStage::COMPUTE, nullptr, 0, &toRead, 1);
            list->setPipeline(pipeline.get());
            list->setComputePipelineLayout(layout.get());
            list->setComputeDescriptorSet(set.get(), 0);
            list->setComputePushConstants(0, constants);
            // One group is dispatched for each 8 texels, rounded up so that the edges are covered:
            // 37 x 23 texels take 5 x 3 groups.
            list->dispatch((width + 7) / 8, (height + 7) / 8, 1);
            // Without this barrier the copy could read the buffer before the shader's writes are
            // visible to it.
            const RenderBufferBarrier done = {output.get(), RenderBufferAccess::READ};
            list->barriers(RenderBarrierStage::COPY, &done, 1, nullptr, 0);
            list->copyBuffer(readback.get(), output.get());
        }
        std::vector<uint8_t> out(bytes);
        std::memcpy(out.data(), readback->map(), bytes);
        readback->unmap();
        return out;
    }

    std::unique_ptr<Tarq::RenderWorker> worker;
    std::unique_ptr<RenderPool> pool;
    // Filled by the decoder or the low mip loader. A test can tell that nothing was uploaded from
    // its staying null, provided it was null before the call.
    std::unique_ptr<RenderBuffer> uploadBuffer;
    aesk_testing::TempFolder folder{"replacement-images"};
};

// Per channel, the largest difference and where it first occurs.
void expectClose(const std::vector<uint8_t> &actual, const std::vector<uint8_t> &expected, int tolerance,
                 const std::string &what) {
    // The loop indexes both vectors by the size of `actual`, so the sizes must match first. The
    // ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    int worst = 0;
    size_t worstAt = 0;
    for (size_t i = 0; i < actual.size(); i++) {
        const int difference = std::abs(int(actual[i]) - int(expected[i]));
        // The strict comparison keeps the first byte that has the largest difference. Byte 6, for
        // example, is the blue channel of the second texel.
        if (difference > worst) {
            worst = difference;
            worstAt = i;
        }
    }
    // The message is evaluated only on failure, so two empty vectors pass without being indexed.
    EXPECT_LE(worst, tolerance) << what << ": byte " << worstAt << " is " << int(actual[worstAt]) << ", ImageMagick "
                                << int(expected[worstAt]);
}

// The expected header fields guard the test itself: if ImageMagick chose another kind of PNG, the
// case would pass without covering the path it is named for.
struct PNGCase {
    const char *name;
    uint32_t width, height;
    // What ImageMagick is told when it writes the file.
    const char *options;
    // The header the file must then have.
    uint8_t bitDepth, colourType, interlace;
    // Largest difference allowed per byte. Only the 16-bit case needs 1, since reducing to 8 bits
    // may truncate or round: 0x12FF becomes 0x12 one way and 0x13 the other.
    int tolerance;
};

TEST_F(ReplacementImages, PNGsDecodeToTheTexelsImageMagickReads) {
    const PNGCase cases[] = {
        {"palette", 37, 23, "-depth 8 PNG8:", 8, 3, 0, 0},
        {"grey and alpha", 37, 23, "-colorspace Gray -type GrayscaleAlpha -depth 8 PNG:", 8, 4, 0, 0},
        {"16-bit RGBA", 37, 23, "-depth 16 PNG64:", 16, 6, 0, 1},
        {"interlaced", 70, 9, "-interlace PNG -depth 8 PNG32:", 8, 6, 1, 0},
        // 256 bytes a row: copied in one piece.
        {"RGB, rows already aligned", 64, 5, "-alpha off -depth 8 PNG24:", 8, 2, 0, 0},
    };
    for (const PNGCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (folder / "image.png").string();
        // The fixed seed makes the picture repeatable. Alpha varies by column and row: 0.25 in
        // every third column, otherwise 1 on even rows and 0.6 on odd ones, so shifted or swapped
        // texels show up.
        commandOutput("convert -seed 7 -size " + std::to_string(c.width) + "x" + std::to_string(c.height) +
                      " plasma: -alpha set -channel A -fx 'i%3==0?0.25:(j%2==0?1:0.6)' +channel " + c.options + path);
        const std::vector<uint8_t> file = fileBytes(path);
        ASSERT_GT(file.size(), 29u);
        // The 8-byte signature, the chunk's length and type and the two 4-byte sides come first,
        // which puts the bit depth at byte 24, the colour type at 25 and the interlace method at
        // 28.
        ASSERT_EQ(file[24], c.bitDepth);
        ASSERT_EQ(file[25], c.colourType);
        ASSERT_EQ(file[28], c.interlace);

        std::unique_ptr<Texture> texture = decode(file);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->format, RenderFormat::R8G8B8A8_UNORM);
        EXPECT_EQ(texture->width, c.width);
        EXPECT_EQ(texture->height, c.height);
        EXPECT_EQ(texture->mipmaps, 1u);
        // The size counts upload rows padded to 256 bytes. At 37 x 23 a row of 148 bytes takes
        // 256, giving 5888 in total.
        EXPECT_EQ(texture->memorySize, c.height * align256(c.width * 4));
        // Has to be checked before readLevel, which moves the texture to COPY_SOURCE.
        EXPECT_EQ(static_cast<VulkanTexture *>(texture->texture.get())->textureLayout, RenderTextureLayout::COPY_DEST);
        const std::vector<uint8_t> texels =
            readLevel(texture->texture.get(), RenderFormat::R8G8B8A8_UNORM, 0, c.width, c.height, 4);
        // ImageMagick writes plain RGBA bytes with no header or row padding, the same arrangement
        // that readLevel returns.
        expectClose(texels, commandOutput("convert " + path + " -depth 8 rgba:-"), c.tolerance, c.name);
    }
}

TEST_F(ReplacementImages, ImagesThatDoNotLoadGiveNoTexture) {
    // ImageMagick's policy refuses sides this long, so Python's zlib writes
    // these: grey, 8 bits, every row filter 0 and texel 0x80.
    auto png = [&](uint32_t width, uint32_t height) {
        const std::string script = (folder / "grey.py").string(), path = (folder / "side.png").string();
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before Python opens the script. The raw string leaves the backslashes for Python to
        // interpret.
        std::ofstream(script) << R"(import struct, sys, zlib
w, h = int(sys.argv[1]), int(sys.argv[2])
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
rows = (b'\0' + b'\x80' * w) * h
open(sys.argv[3], 'wb').write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 0, 0, 0, 0))
                              + chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))
)";
        commandOutput("python3 " + script + " " + std::to_string(width) + " " + std::to_string(height) + " " + path);
        return fileBytes(path);
    };
    // The widest side allowed still loads.
    ASSERT_NE(decode(png(16384, 1)), nullptr);
    // The successful decode above filled the buffer. It is cleared so that the null checks in the
    // loop below can hold.
    uploadBuffer.reset();

    const std::vector<uint8_t> wide = png(16385, 1);
    // The bytes start like a DDS file, but a PNG signature stands where the DDS header's size
    // field belongs.
    std::vector<uint8_t> ddsThenPNG(4 + wide.size());
    std::memcpy(ddsThenPNG.data(), "DDS ", 4);
    std::memcpy(ddsThenPNG.data() + 4, wide.data(), wide.size());
    // A small file that is valid when whole. The cases below use its first half and its first
    // three bytes, fewer than even the four of the \"DDS \" mark.
    const std::vector<uint8_t> red = png(8, 8);
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"a side above 16384, which stb_image alone would decode", wide},
        {"tall", png(2, 16385)},
        {"cut short", std::vector<uint8_t>(red.begin(), red.begin() + long(red.size() / 2))},
        {"three bytes", std::vector<uint8_t>(red.begin(), red.begin() + 3)},
        {"neither PNG nor DDS", std::vector<uint8_t>(64, 0x5A)},
        {"\"DDS \" that is no DDS file", ddsThenPNG},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode(c.bytes), nullptr);
        // The buffer is not cleared between cases, so one wrong upload also fails the cases after
        // it; the first failure is the one to look at.
        EXPECT_EQ(uploadBuffer, nullptr) << "nothing was uploaded";
    }
    // The size reader refuses the wide image by itself, without any texel being decoded.
    uint32_t width = 0, height = 0;
    EXPECT_FALSE(Tarq::readPNGSize(wide.data(), wide.size(), width, height));
}

// Level `level` of an ImageMagick DDS file as a file of its own: the same
// header with that level's size and one level, then the level's bytes.
std::vector<uint8_t> levelFile(const std::vector<uint8_t> &file, uint32_t level, uint32_t blockBytes,
                               uint32_t blockSide) {
    // Offsets count from the start of the file, including the 4-byte mark: height is at 12, width
    // at 16, the size of the top level at 20 and the level count at 28.
    const uint32_t width = readU32(file, 16), height = readU32(file, 12);
    // Each side is halved per level but stays at least 1, then rounds up to whole blocks. A dxt1
    // level of 37 x 23 is 10 x 6 blocks of 8 bytes, so 480.
    auto levelBytes = [&](uint32_t i) {
        const uint32_t w = std::max(1u, width >> i), h = std::max(1u, height >> i);
        return uint64_t((w + blockSide - 1) / blockSide) * ((h + blockSide - 1) / blockSide) * blockBytes;
    };
    // Levels follow the 128-byte header back to back, largest first, so a level starts after the
    // sum of those before it. The file must really hold `level`, as the copy below does not check
    // its length.
    uint64_t offset = 128;
    for (uint32_t i = 0; i < level; i++) {
        offset += levelBytes(i);
    }
    std::vector<uint8_t> out(file.begin(), file.begin() + 128);
    out.insert(out.end(), file.begin() + long(offset), file.begin() + long(offset + levelBytes(level)));
    writeU32(out, 12, std::max(1u, height >> level));
    writeU32(out, 16, std::max(1u, width >> level));
    writeU32(out, 20, uint32_t(levelBytes(level)));
    writeU32(out, 28, 1);
    return out;
}

// Levels are sampled through a shader, so the device does the block decoding and the channel
// order. ImageMagick decodes the same level from a one-level file, which keeps the two decoders
// independent.
TEST_F(ReplacementImages, DDSLevelsSampleAsImageMagickDecodesThem) {
    struct Case {
        const char *compression;
        uint32_t width, height, mipmaps;
        RenderFormat format;
        uint32_t blockBytes, blockSide;
    } cases[] = {
        {"dxt1", 64, 32, 3, RenderFormat::BC1_UNORM, 8, 4},
        {"dxt5", 32, 64, 5, RenderFormat::BC3_UNORM, 16, 4},
        {"none", 16, 8, 2, RenderFormat::B8G8R8A8_UNORM, 4, 1},
        // Not a multiple of the block: the texture is 40 x 24.
        {"dxt1", 37, 23, 0, RenderFormat::BC1_UNORM, 8, 4},
        {"dxt5", 37, 23, 0, RenderFormat::BC3_UNORM, 16, 4},
        // 148-byte rows, copied one by one.
        {"none", 37, 23, 0, RenderFormat::B8G8R8A8_UNORM, 4, 1},
    };
    for (const Case &c : cases) {
        const std::string name = std::string(c.compression) + " " + std::to_string(c.width) + "x" +
                                 std::to_string(c.height) + " with " + std::to_string(c.mipmaps) + " mipmaps";
        SCOPED_TRACE(name);
        const std::string png = (folder / "in.png").string(), dds = (folder / "out.dds").string();
        commandOutput("convert -seed 11 -size " + std::to_string(c.width) + "x" + std::to_string(c.height) +
                      " plasma: -alpha set -channel A -fx 'i%4==0?0:(j%3==0?0.5:1)' +channel -depth 8 PNG32:" + png);
        commandOutput("convert " + png + " -define dds:compression=" + c.compression +
                      " -define dds:mipmaps=" + std::to_string(c.mipmaps) + " " + dds);
        const std::vector<uint8_t> file = fileBytes(dds);
        ASSERT_GE(file.size(), 128u);
        // The mipmaps option counts the levels below the full-size one, so 3 means four levels in
        // the file.
        ASSERT_EQ(readU32(file, 28), c.mipmaps + 1) << "ImageMagick wrote every level";

        std::unique_ptr<Texture> texture = decode(file);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->format, c.format);
        EXPECT_EQ(texture->mipmaps, c.mipmaps + 1);
        // Rounds up to whole blocks: 37 x 23 becomes 40 x 24 for the compressed formats, while a
        // block side of 1 changes nothing.
        const uint32_t paddedWidth = (c.width + c.blockSide - 1) / c.blockSide * c.blockSide;
        const uint32_t paddedHeight = (c.height + c.blockSide - 1) / c.blockSide * c.blockSide;
        EXPECT_EQ(texture->width, paddedWidth);
        EXPECT_EQ(texture->height, paddedHeight);
        ASSERT_NE(uploadBuffer, nullptr);
        EXPECT_EQ(texture->memorySize, static_cast<VulkanBuffer *>(uploadBuffer.get())->desc.size);
        for (uint32_t level = 0; level <= c.mipmaps; level++) {
            SCOPED_TRACE("level " + std::to_string(level));
            // The file's level size and the texture's can differ through the padding. Here they
            // differ only in the 37 x 23 compressed cases, which have a single level.
            const uint32_t width = std::max(1u, c.width >> level), height = std::max(1u, c.height >> level);
            const uint32_t textureWidth = std::max(1u, paddedWidth >> level);
            const std::vector<uint8_t> sampled =
                sampleLevel(texture->texture.get(), level, textureWidth, std::max(1u, paddedHeight >> level));
            // Drops the padding before comparing: of each 40-texel row the first 37 are kept, 148
            // of 160 bytes, and only 23 of the 24 rows.
            std::vector<uint8_t> shown;
            for (uint32_t y = 0; y < height; y++) {
                const auto row = sampled.begin() + long(uint64_t(y) * textureWidth * 4);
                shown.insert(shown.end(), row, row + long(width) * 4);
            }
            const std::string levelPath = (folder / "level.dds").string();
            std::ofstream(levelPath, std::ios::binary)
                .write(reinterpret_cast<const char *>(levelFile(file, level, c.blockBytes, c.blockSide).data()),
                       std::streamsize(levelFile(file, level, c.blockBytes, c.blockSide).size()));
            // BC1 and BC3 colours are interpolated between stored end points, and decoders may
            // round them differently, hence the tolerance of 2.
            expectClose(shown, commandOutput("convert " + levelPath + " -depth 8 rgba:-"), 2, name);
        }
    }
}

// A level of the padded texture can hold one block more in a row than the
// file stores; that block is zero and every stored block lands in place.
TEST_F(ReplacementImages, DDSBlocksLandWhereTheTextureKeepsThem) {
    // The header is written by hand to get a width of 257. The file then has 65 blocks at level 0
    // and, from 257 >> 1 = 128 texels, 32 at level 1, while the padded texture of 260 halves to
    // 130 and needs 33.
    std::vector<uint8_t> file(128, 0);
    writeU32(file, 0, 0x20534444);
    writeU32(file, 4, 124);
    writeU32(file, 12, 4);
    writeU32(file, 16, 257);
    writeU32(file, 28, 2);
    writeU32(file, 76, 32);
    writeU32(file, 80, 0x4);
    std::memcpy(file.data() + 84, "DXT1", 4);
    // 65 blocks, then 32 (level 1 is 128 x 2).
    std::mt19937 random(36);
    // 97 blocks of 8 bytes make 776. The fixed seed gives the same blocks each run, and since they
    // are random a misplaced block does not pass for its neighbour.
    for (int i = 0; i < (65 + 32) * 8; i++) {
        file.push_back(uint8_t(random()));
    }
    // The upload buffer comes from a pool, as the cache's own uploads do.
    RenderPoolDesc poolDesc;
    poolDesc.heapType = RenderHeapType::UPLOAD;
    poolDesc.useLinearAlgorithm = true;
    poolDesc.allowOnlyBuffers = true;
    pool = device->createPool(poolDesc);
    std::mutex poolMutex;
    // The mutex is handed over together with the pool; the decodes in the other tests leave both
    // null.
    std::unique_ptr<Texture> texture = decode(file, pool.get(), &poolMutex);
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(uploadBuffer, nullptr);
    EXPECT_EQ(static_cast<VulkanBuffer *>(uploadBuffer.get())->pool, static_cast<VulkanPool *>(pool.get()));
    ASSERT_EQ(texture->width, 260u);
    const uint32_t levelBlocks[2] = {65, 33}, storedBlocks[2] = {65, 32};
    uint64_t source = 128;
    for (uint32_t level = 0; level < 2; level++) {
        SCOPED_TRACE("level " + std::to_string(level));
        // The heights are 4 and 2, one row of blocks each, so the only possible surplus is at the
        // end of the row.
        const std::vector<uint8_t> blocks = readLevel(texture->texture.get(), RenderFormat::BC1_UNORM, level,
                                                      std::max(1u, 260u >> level), 4 >> level, 8, 4);
        const uint64_t bytes = uint64_t(levelBlocks[level]) * 8;
        std::vector<uint8_t> expected(file.begin() + long(source), file.begin() + long(source + storedBlocks[level] * 8));
        // Appends zeros for the blocks the file does not store: level 1 grows from 256 to 264
        // bytes, and level 0 already has its 520.
        expected.resize(bytes, 0);
        EXPECT_EQ(blocks, expected);
        // Advances by what the file stores and not by what the texture holds. The offsets run 128,
        // 648, 904, and the last is the end of the file.
        source += storedBlocks[level] * 8;
    }
}

using tarq_test::countingLevel;
using tarq_test::LowMipLevel;
using tarq_test::LowMipWriter;

// The rows of a level without the padding past each row.
std::vector<uint8_t> packedRows(const LowMipLevel &level, uint32_t rowBytes, uint32_t rows) {
    // Takes rowBytes from the start of each rowPitch stride, so 8 rows of 32 bytes give 256 bytes,
    // laid out as readLevel returns them.
    std::vector<uint8_t> out;
    for (uint32_t y = 0; y < rows; y++) {
        const auto row = level.data.begin() + long(uint64_t(y) * level.rowPitch);
        out.insert(out.end(), row, row + rowBytes);
    }
    return out;
}

TEST_F(ReplacementImages, LowMipRecordsLoadIntoTheMap) {
    Tarq::LowMipTextureMap map;
    auto kept = std::make_unique<Texture>();
    // The address is noted before the move so that the test can later tell the original object
    // from a replacement under the same path.
    const Texture *keptTexture = kept.get();
    map["kept.png"] = Tarq::LowMipTexture{std::move(kept), true};

    LowMipWriter file;
    LowMipLevel a0 = countingLevel(8 * 4, 8, 256, 1), a1 = countingLevel(4 * 4, 4, 256, 2);
    // Bytes past the last level's rows: the next record starts unaligned.
    a1.data.resize(a1.data.size() + 5, 0);
    // The path is written with a backslash but looked up below with a forward slash, so the loader
    // has to convert it.
    file.record("textures\\a.png", 8, 8, 28, {a0, a1});
    // BC1 8 x 8: two rows of two blocks.
    const LowMipLevel b0 = countingLevel(16, 2, 256, 3);
    file.record("b.png", 8, 8, 71, {b0});
    file.record("kept.png", 4, 4, 28, {countingLevel(16, 4, 256, 4)});
    file.record("twice.png", 4, 4, 28, {countingLevel(16, 4, 256, 5)});
    const LowMipLevel twice = countingLevel(16, 4, 512, 6);
    // Same path as the record before, with other contents and a wider row pitch, so the checks can
    // tell which of the two was kept.
    file.record("twice.png", 4, 4, 28, {twice});

    // Starts above zero to show that the loader adds to the total and does not overwrite it.
    uint64_t memoryUsed = 100;
    {
        // The inner scope ends before the checks, so the recorded copies have run by the time
        // readLevel records on the same list.
        Tarq::RenderWorkerExecution run(worker.get());
        ASSERT_TRUE(Tarq::LowMipCache::load(device.get(), worker->commandList.get(), file.bytes.data(),
                                            file.bytes.size(), uploadBuffer, map, memoryUsed));
    }
    ASSERT_EQ(map.size(), 4u);
    EXPECT_EQ(map["kept.png"].texture.get(), keptTexture) << "an earlier pack's entry stays";
    EXPECT_TRUE(map["kept.png"].transitioned);
    // The counts are asserted before the entries are used, because operator[] on a map would
    // insert an empty entry for a missing path and its null texture would then be followed.
    ASSERT_EQ(map.count("textures/a.png"), 1u);
    ASSERT_EQ(map.count("b.png"), 1u);
    ASSERT_EQ(map.count("twice.png"), 1u);
    // Row padding and the five extra bytes are counted. The skipped kept.png record and the first
    // twice.png record add nothing.
    EXPECT_EQ(memoryUsed, 100 + (a0.data.size() + a1.data.size()) + b0.data.size() + twice.data.size());
    ASSERT_NE(uploadBuffer, nullptr);
    // One buffer of the file's exact size serves all the records.
    EXPECT_EQ(static_cast<VulkanBuffer *>(uploadBuffer.get())->desc.size, file.bytes.size());

    const Texture &a = *map["textures/a.png"].texture;
    EXPECT_FALSE(map["textures/a.png"].transitioned);
    EXPECT_EQ(a.format, RenderFormat::R8G8B8A8_UNORM);
    EXPECT_EQ(a.width, 8u);
    EXPECT_EQ(a.height, 8u);
    EXPECT_EQ(a.mipmaps, 2u);
    EXPECT_EQ(a.memorySize, a0.data.size() + a1.data.size());
    EXPECT_EQ(readLevel(a.texture.get(), RenderFormat::R8G8B8A8_UNORM, 0, 8, 8, 4), packedRows(a0, 32, 8));
    EXPECT_EQ(readLevel(a.texture.get(), RenderFormat::R8G8B8A8_UNORM, 1, 4, 4, 4), packedRows(a1, 16, 4));
    const Texture &b = *map["b.png"].texture;
    EXPECT_EQ(b.format, RenderFormat::BC1_UNORM);
    // This record follows the five extra bytes, so matching blocks also show that the loader found
    // its unaligned start.
    EXPECT_EQ(readLevel(b.texture.get(), RenderFormat::BC1_UNORM, 0, 8, 8, 8, 4), packedRows(b0, 16, 2));
    EXPECT_EQ(readLevel(map["twice.png"].texture->texture.get(), RenderFormat::R8G8B8A8_UNORM, 0, 4, 4, 4),
              packedRows(twice, 16, 4))
        << "the later record of a path wins";
}

TEST_F(ReplacementImages, ALowMipFileWithABadRecordChangesNothing) {
    Tarq::LowMipTextureMap map;
    map["kept.png"] = Tarq::LowMipTexture{std::make_unique<Texture>(), false};
    LowMipWriter file;
    file.record("a.png", 4, 4, 28, {countingLevel(16, 4, 256, 1)});
    file.record("b.png", 4, 4, 28, {countingLevel(16, 4, 256, 2)});
    // The last argument makes this third record the bad one. Two good records come first, so a
    // loader that applied records as it read them would leave a.png and b.png behind.
    file.record("c.png", 4, 4, 28, {countingLevel(16, 4, 256, 3)}, 0x12345678);
    uint64_t memoryUsed = 7;
    {
        Tarq::RenderWorkerExecution run(worker.get());
        EXPECT_FALSE(Tarq::LowMipCache::load(device.get(), worker->commandList.get(), file.bytes.data(),
                                             file.bytes.size(), uploadBuffer, map, memoryUsed));
    }
    // The map, the memory total and the upload buffer must each be as they were before the call,
    // so a failed load needs no cleaning up by the caller.
    EXPECT_EQ(map.size(), 1u);
    EXPECT_EQ(map.count("kept.png"), 1u);
    EXPECT_EQ(memoryUsed, 7u);
    EXPECT_EQ(uploadBuffer, nullptr);
}

// The render format each DXGI number names holds what the DXGI number says
// a texel or block holds, and no two numbers share one.
TEST(DXGIRenderFormats, SizesAgreeAndNumbersWithoutAFormatGiveNone) {
    // Numbers within 1 to 99 that must map to UNKNOWN; the loops add the longer runs. A format
    // added for one of them has to be taken out here.
    std::set<uint32_t> none = {29, 65, 66, 67, 68, 69, 85, 86};
    for (uint32_t n = 19; n <= 26; n++) none.insert(n);
    for (uint32_t n = 44; n <= 47; n++) none.insert(n);
    for (uint32_t n = 88; n <= 93; n++) none.insert(n);
    std::set<RenderFormat> seen;
    uint32_t previous = 0;
    // Runs well past 99, the last number with a format, to cover values beyond the end of the
    // list.
    for (uint32_t n = 0; n < 400; n++) {
        const RenderFormat format = Tarq::dxgiToRenderFormat(n);
        if (n == 0 || n > 99 || none.count(n) != 0) {
            EXPECT_EQ(format, RenderFormat::UNKNOWN) << n;
            continue;
        }
        ASSERT_NE(format, RenderFormat::UNKNOWN) << n;
        // insert reports false for a format seen before, which catches two numbers sharing one.
        EXPECT_TRUE(seen.insert(format).second) << n;
        EXPECT_EQ(Tarq::dxgiFormatBitsPerPixel(n), 8 * Tarq::strovFormatBytesPerPixel(format)) << n;
        // Both lists keep the Direct3D order, except that the render
        // formats put B8G8R8A8_UNORM (87) after R8G8B8A8_SINT.
        if (n != 87) {
            // `previous` is left alone at 87, so the next number with a format, 94, is compared
            // with that of 84.
            EXPECT_GT(uint32_t(format), previous) << n;
            previous = uint32_t(format);
        }
    }
    // Fixed points for what the loop cannot settle: 87 is exempt from the order check, and 40 and
    // 41 have the same size, so size alone would not tell depth from colour.
    EXPECT_EQ(Tarq::dxgiToRenderFormat(87), RenderFormat::B8G8R8A8_UNORM);
    EXPECT_EQ(Tarq::dxgiToRenderFormat(40), RenderFormat::D32_FLOAT);
    EXPECT_EQ(Tarq::dxgiToRenderFormat(41), RenderFormat::R32_FLOAT);
    EXPECT_EQ(Tarq::dxgiToRenderFormat(99), RenderFormat::BC7_UNORM_SRGB);
}

} // namespace
