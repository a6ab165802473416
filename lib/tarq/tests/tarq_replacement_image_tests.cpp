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
#include <string>
#include <vector>

#include "aesk_testing/host_guards.h"
#include "aesk_testing/temp_folder.h"
#include "strov_validation.h"
#include "tarq/render_worker.h"
#include "tarq/replacement_image.h"
#include "tarq/texture_cache.h"
#include "vulkan/vulkan_objects.h"

using namespace strov;
using Tarq::Texture;

namespace {

// Each test has an outside program write an image, loads its bytes with fileBytes, decodes them
// through the worker's command list and checks the texture or its absence. For pictures that load,
// readLevel copies the texels back into host memory and expectClose compares them with the raw
// bytes commandOutput collected from ImageMagick. The fixture's worker and uploadBuffer are shared
// by the decodes of a test, so a buffer left by one decode is still there for the next. Commands
// are recorded while a RenderWorkerExecution is in scope, and results are read only after that
// scope has ended.
std::vector<uint8_t> commandOutput(const std::string &command) {
    std::vector<uint8_t> out;
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << command;
        return out;
    }
    uint8_t chunk[65536];
    size_t got = 0;
    while ((got = fread(chunk, 1, sizeof(chunk), pipe)) > 0) {
        out.insert(out.end(), chunk, chunk + got);
    }
    EXPECT_EQ(pclose(pipe), 0) << command;
    return out;
}

std::vector<uint8_t> fileBytes(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    // The stream buffer iterators take the bytes raw, without skipping whitespace. A file that
    // cannot be opened gives an empty vector, which callers have to check before indexing.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Rounds up to the next multiple of 256 and leaves exact multiples alone: a 37 texel row of 148
// bytes becomes 256, 280 becomes 512, and 256 stays 256.
uint64_t align256(uint64_t value) { return (value + 255) & ~uint64_t(255); }

class ReplacementImages : public test::ValidatedDeviceTest {
protected:
    void SetUp() override {
        AESK_NEEDS_PROGRAM("convert", "imagemagick");
        ValidatedDeviceTest::SetUp();
        // A skip or fatal failure inside the base SetUp only returns from that function, so it has
        // to be asked for here before the device is used.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        worker = std::make_unique<Tarq::RenderWorker>(device.get(), "Images", RenderCommandListType::DIRECT);
    }

    // The upload buffer and the worker were made from the device, so both go before the base class
    // tears down. After a skipped SetUp they are null and the resets do nothing.
    void TearDown() override {
        uploadBuffer.reset();
        worker.reset();
        ValidatedDeviceTest::TearDown();
    }

    // Decodes `file` into the worker's list and runs it.
    std::unique_ptr<Texture> decode(const std::vector<uint8_t> &file) {
        // The returned texture is constructed before this local is destroyed, so the decode
        // records into the list while the execution is still open, and the execution ends as the
        // function returns.
        Tarq::RenderWorkerExecution run(worker.get());
        return Tarq::decodeReplacementImage(device.get(), worker->commandList.get(), file.data(), file.size(),
                                            uploadBuffer);
    }

    // The bytes of mip `level` (`width` x `height` elements of `elementBytes`
    // each), copied out of the texture.
    std::vector<uint8_t> readLevel(RenderTexture *texture, RenderFormat format, uint32_t level, uint32_t width,
                                   uint32_t height, uint32_t elementBytes) {
        // Widened before multiplying, so that the product is computed in 64 bits.
        const uint64_t bytes = uint64_t(width) * height * elementBytes;
        auto readback = device->createBuffer(RenderBufferDesc::ReadbackBuffer(bytes));
        {
            Tarq::RenderWorkerExecution run(worker.get());
            // The decoder leaves the texture in COPY_DEST, so it must change layout before it can
            // be copied from. It stays in COPY_SOURCE afterwards, which is why a test that checks
            // the decoder's layout does so before calling readLevel.
            RenderTextureBarrier toCopy = {texture, RenderTextureLayout::COPY_SOURCE};
            worker->commandList->barriers(RenderBarrierStage::COPY, nullptr, 0, &toCopy, 1);
            // The row length equals the width, so the rows land in the buffer without padding,
            // just as ImageMagick writes its raw output.
            worker->commandList->copyTextureRegion(
                RenderTextureCopyLocation::PlacedFootprint(readback.get(), format, width, height, 1, width),
                RenderTextureCopyLocation::Subresource(texture, level));
        }
        std::vector<uint8_t> out(bytes);
        // The copy is read only here, after the block above has closed the execution that fills
        // the buffer.
        std::memcpy(out.data(), readback->map(), bytes);
        readback->unmap();
        return out;
    }

    std::unique_ptr<Tarq::RenderWorker> worker;
    // Filled by decode through a reference and kept as a member, so it outlives the call that
    // recorded the upload. Still null after a decode means that no upload was prepared.
    std::unique_ptr<RenderBuffer> uploadBuffer;
    aesk_testing::TempFolder folder{"replacement-images"};
};

// Per channel, the largest difference and where it first occurs.
void expectClose(const std::vector<uint8_t> &actual, const std::vector<uint8_t> &expected, int tolerance,
                 const std::string &what) {
    // Ends only this function on a mismatch, not the calling test, and keeps the loop from
    // indexing past the shorter vector.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    int worst = 0;
    size_t worstAt = 0;
    for (size_t i = 0; i < actual.size(); i++) {
        const int difference = std::abs(int(actual[i]) - int(expected[i]));
        // Strictly greater, so among equal differences the first byte is the one reported. The
        // message indexes the vectors only on failure, when worstAt has been set by a real
        // difference.
        if (difference > worst) {
            worst = difference;
            worstAt = i;
        }
    }
    EXPECT_LE(worst, tolerance) << what << ": byte " << worstAt << " is " << int(actual[worstAt]) << ", ImageMagick "
                                << int(expected[worstAt]);
}

struct PNGCase {
    const char *name;
    uint32_t width, height;
    // What ImageMagick is told when it writes the file.
    const char *options;
    // The header the file must then have.
    uint8_t bitDepth, colourType, interlace;
    // Largest difference allowed per byte. Only the 16-bit case gets 1, because there both sides
    // have to reduce the channels to 8 bits; the others must match exactly.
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
        // The fixed seed repeats the same picture on each run. Alpha varies by column and row:
        // texel (0,0) gets 0.25, (1,0) gets 1 and (1,1) gets 0.6. The options end in a format
        // prefix such as PNG8: that must touch the path, so no space goes between them.
        commandOutput("convert -seed 7 -size " + std::to_string(c.width) + "x" + std::to_string(c.height) +
                      " plasma: -alpha set -channel A -fx 'i%3==0?0.25:(j%2==0?1:0.6)' +channel " + c.options + path);
        const std::vector<uint8_t> file = fileBytes(path);
        // The signature takes 8 bytes, the first chunk's length and type another 8, and its data
        // 13, which puts bit depth at offset 24, colour type at 25 and interlace at 28. Without
        // these checks a differently encoded file would quietly test another case.
        ASSERT_GT(file.size(), 29u);
        ASSERT_EQ(file[24], c.bitDepth);
        ASSERT_EQ(file[25], c.colourType);
        ASSERT_EQ(file[28], c.interlace);

        std::unique_ptr<Texture> texture = decode(file);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->format, RenderFormat::R8G8B8A8_UNORM);
        EXPECT_EQ(texture->width, c.width);
        EXPECT_EQ(texture->height, c.height);
        EXPECT_EQ(texture->mipmaps, 1u);
        // Rows are counted at their padded size: 37 x 23 gives 23 * 256 = 5888 bytes, 70 x 9 gives
        // 9 * 512 = 4608, and 64 x 5 needs no padding at 5 * 256 = 1280.
        EXPECT_EQ(texture->memorySize, c.height * align256(c.width * 4));
        EXPECT_EQ(static_cast<VulkanTexture *>(texture->texture.get())->textureLayout, RenderTextureLayout::COPY_DEST);
        const std::vector<uint8_t> texels =
            readLevel(texture->texture.get(), RenderFormat::R8G8B8A8_UNORM, 0, c.width, c.height, 4);
        expectClose(texels, commandOutput("convert " + path + " -depth 8 rgba:-"), c.tolerance, c.name);
    }
}

TEST_F(ReplacementImages, ImagesThatDoNotLoadGiveNoTexture) {
    // ImageMagick's policy refuses sides this long, so Python's zlib writes
    // these: grey, 8 bits, every row filter 0 and texel 0x80.
    auto png = [&](uint32_t width, uint32_t height) {
        const std::string script = (folder / "grey.py").string(), path = (folder / "side.png").string();
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the script before Python is started on it.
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
    // Drops the buffer of the successful decode, since the loop below takes a null uploadBuffer as
    // proof that a refused image uploaded nothing.
    uploadBuffer.reset();

    const std::vector<uint8_t> wide = png(16385, 1);
    // Puts the four DDS magic bytes in front of a whole PNG, so the start announces one format and
    // the rest is not a file of that format.
    std::vector<uint8_t> ddsThenPNG(4 + wide.size());
    std::memcpy(ddsThenPNG.data(), "DDS ", 4);
    std::memcpy(ddsThenPNG.data() + 4, wide.data(), wide.size());
    // A valid small file that two cases below shorten, one to half its length and one to its first
    // three bytes.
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
        EXPECT_EQ(uploadBuffer, nullptr) << "nothing was uploaded";
    }
    uint32_t width = 0, height = 0;
    // The size reader refuses the file too, although its header is complete: 16385 is one above
    // the widest side that loads.
    EXPECT_FALSE(Tarq::readPNGSize(wide.data(), wide.size(), width, height));
}

} // namespace
