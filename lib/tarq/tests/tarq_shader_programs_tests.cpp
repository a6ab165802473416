// The fixed shaders and their helpers run on the real device (lavapipe) with the
// validation layer, read back against tables the CPU computes on its own.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "strov/descriptor_builders.h"
#include "strov_validation.h"
#include "tarq/pixel_conversions.h"
#include "tarq/shader_descriptor_sets.h"
#include "tarq/shader_library.h"
#include "vulkan/vulkan_objects.h"

using namespace strov;

namespace {

// Loads a compiled probe as 32-bit words. A file that cannot be opened gives an empty vector,
// which runProbe reports under the probe's name.
std::vector<uint32_t> readProbe(const std::string &name) {
    std::ifstream file(std::string(TARQ_TEST_SHADER_DIR) + "/" + name + ".spv", std::ios::binary | std::ios::ate);
    if (!file) {
        return {};
    }
    // The stream was opened at its end, so tellg gives the file size in bytes. The position must
    // then go back to zero before the read.
    std::vector<uint32_t> words(size_t(file.tellg()) / 4);
    file.seekg(0);
    file.read(reinterpret_cast<char *>(words.data()), std::streamsize(words.size() * 4));
    return words;
}

// Holds one queue, one command list and one fence that each test reuses. This works because every
// submission is waited for before the list is begun again.
class TarqShaderPrograms : public test::ValidatedDeviceTest {
protected:
    void SetUp() override {
        ValidatedDeviceTest::SetUp();
        // A skip or a fatal failure in the base SetUp merely returns from that function, so it has
        // to be asked about here before the device is used.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        queue = device->createCommandQueue(RenderCommandListType::DIRECT);
        list = queue->createCommandList();
        fence = device->createCommandFence();
    }

    void TearDown() override {
        // The list goes before the queue that made it, and all three objects go before the base
        // class takes down the device. After a skipped set-up the pointers are null and reset does
        // nothing.
        list.reset();
        queue.reset();
        fence.reset();
        ValidatedDeviceTest::TearDown();
    }

    // Runs a probe whose only resource is one read-write structured buffer
    // of uints at set 0, binding 0, and returns that buffer's contents.
    std::vector<uint32_t> runProbe(const std::string &name, uint32_t outputWords, const void *constants,
                                   uint32_t constantBytes, uint32_t groups) {
        const uint64_t bytes = uint64_t(outputWords) * 4;
        auto output = device->createBuffer(
            RenderBufferDesc::DefaultBuffer(bytes, RenderBufferFlag::STORAGE | RenderBufferFlag::UNORDERED_ACCESS));
        // The shader writes to a device buffer, and the result is copied into this second buffer,
        // which the CPU can map.
        auto readback = device->createBuffer(RenderBufferDesc::ReadbackBuffer(bytes));
        DescriptorSetBuilder setBuilder;
        setBuilder.begin();
        // The builder returns the descriptor's index within the set, which setBuffer needs below.
        // It is not the binding number passed in.
        const uint32_t outputIndex = setBuilder.addReadWriteStructuredBuffer(0);
        setBuilder.end();
        PipelineLayoutBuilder layoutBuilder;
        layoutBuilder.begin();
        layoutBuilder.addPushConstant(0, 0, constantBytes, RenderShaderStageFlag::COMPUTE);
        layoutBuilder.addDescriptorSet(setBuilder);
        layoutBuilder.end();
        auto layout = device->createPipelineLayout(layoutBuilder.layoutDesc);
        auto set = device->createDescriptorSet(setBuilder.descriptorSetDesc);
        // Elements of four bytes, matching the probe's buffer of uints.
        const RenderBufferStructuredView structured = {4, 0};
        set->setBuffer(outputIndex, output.get(), 0, &structured);
        const std::vector<uint32_t> code = readProbe(name);
        EXPECT_FALSE(code.empty()) << name;
        auto shader = device->createShader(code.data(), code.size() * 4, "CSMain", RenderShaderFormat::SPIRV);
        RenderComputePipelineDesc desc;
        desc.pipelineLayout = layout.get();
        desc.computeShader = shader.get();
        auto pipeline = device->createComputePipeline(desc);
        EXPECT_NE(pipeline, nullptr);

        list->begin();
        list->setPipeline(pipeline.get());
        list->setComputePipelineLayout(layout.get());
        list->setComputeDescriptorSet(set.get(), 0);
        list->setComputePushConstants(0, constants);
        list->dispatch(groups, 1, 1);
        RenderBufferBarrier barrier = {output.get(), RenderBufferAccess::READ};
        // Makes the dispatch's writes visible to the copy. Without it the copy could read the
        // buffer before the shader's results arrive.
        list->barriers(RenderBarrierStage::COPY, &barrier, 1, nullptr, 0);
        list->copyBuffer(readback.get(), output.get());
        list->end();
        const RenderCommandList *lists[] = {list.get()};
        queue->executeCommandLists(lists, 1, nullptr, 0, nullptr, 0, fence.get());
        // The wait is needed twice over: the readback holds the results only once the GPU is done,
        // and the buffers, set and pipeline are destroyed when this method returns.
        queue->waitForCommandFence(fence.get());

        std::vector<uint32_t> words(outputWords);
        memcpy(words.data(), readback->map(), bytes);
        readback->unmap();
        return words;
    }

    std::unique_ptr<RenderCommandQueue> queue;
    std::unique_ptr<RenderCommandList> list;
    std::unique_ptr<RenderCommandFence> fence;
};

// Reads the bits of a word as a float. The probes return floats inside a uint buffer, and memcpy
// does this without breaking the aliasing rules.
float asFloat(uint32_t bits) {
    float f;
    memcpy(&f, &bits, 4);
    return f;
}

TEST_F(TarqShaderPrograms, DepthCodecOverEverySixteenBitWord) {
    constexpr uint32_t words = 65536;
    const float encode[2] = {0.0f, 1.0f};
    // The output has three parts: 65536 decoded floats, the same 65536 words after decoding and
    // encoding again, and two words for the encoded constants 0 and 1. That makes 131074 words,
    // filled by 1024 groups.
    const std::vector<uint32_t> out = runProbe("depth_codec_probe", words * 2 + 2, encode, sizeof(encode), words / 64);

    EXPECT_EQ(asFloat(out[0x0000]), 0.0f);
    EXPECT_EQ(asFloat(out[0xFFFC]), 1.0f);
    EXPECT_EQ(out[words * 2], 0x0000u) << "encoding 0";
    EXPECT_EQ(out[words * 2 + 1], 0xFFFCu) << "encoding 1";
    int mismatches = 0;
    // Stops after ten mismatches, so a broken codec does not print tens of thousands of failures.
    for (uint32_t w = 0; w < words && mismatches < 10; w++) {
        const float decoded = asFloat(out[w]);
        const float expected = Tarq::depthToFloat(static_cast<uint16_t>(w));
        // Floats are compared exactly, as shader and CPU must agree to the bit. The round trip
        // loses the two lowest bits: 0x1237 comes back as 0x1234.
        if (decoded != expected || out[words + w] != (w & 0xFFFCu)) {
            ADD_FAILURE() << std::hex << "word 0x" << w << ": decoded " << decoded << " (CPU " << expected
                          << "), round trip 0x" << out[words + w];
            mismatches++;
        }
    }
}

// One byte of a tile in TMEM as the console lays it out: rows start `stride`
// bytes apart from `address`, and odd rows hold their 32-bit words swapped in
// pairs, so byte k of an odd row sits at k ^ 4. Addresses wrap within the
// bank the format reads from.
uint8_t tileByte(const std::vector<uint8_t> &tmem, uint32_t address, uint32_t stride, uint32_t y, uint32_t byteInRow,
                 uint32_t bankSize, uint32_t bank) {
    // For address 2000, stride 16, row 3 and byte 0, the swap gives byte 4, and 2000 + 48 + 4 =
    // 2052 wraps to 4 in a 2048-byte bank. The bank offset is added after the wrap, so the upper
    // bank reads byte 2052 and does not spill into the lower one.
    const uint32_t inRow = (y & 1) != 0 ? (byteInRow ^ 4u) : byteInRow;
    return tmem[bank + (address + y * stride + inRow) % bankSize];
}

// One tile to decode. Address and stride are in bytes, width and height in texels, and the same
// numbers go both to the shader's constants and to the CPU table.
struct DecodeRow {
    const char *name;
    uint32_t fmt, siz, width, height, address, stride;
};

// The texel (x, y) as four bytes, from the table of layouts the decoder must
// follow.
std::array<uint8_t, 4> expectedTexel(const std::vector<uint8_t> &tmem, const DecodeRow &row, uint32_t x, uint32_t y) {
    if (row.fmt == 4 && row.siz == 0) {
        // 4-bit intensity: even columns in the high nibble.
        const uint8_t b = tileByte(tmem, row.address, row.stride, y, x / 2, 4096, 0);
        const uint8_t n = (x % 2 == 0) ? (b >> 4) : (b & 15);
        // Multiplying by 17 repeats the nibble in both halves of the byte: 0xA becomes 0xAA and 15
        // becomes 255, so the full range is reached.
        const uint8_t i = uint8_t(n * 17);
        return {i, i, i, i};
    }
    // RGBA32: red and green in the low 2 KB, blue and alpha at the same
    // place 2048 bytes up.
    const auto at = [&](uint32_t byteInRow, uint32_t bank) {
        return tileByte(tmem, row.address, row.stride, y, byteInRow, 2048, bank);
    };
    // Each bank holds two bytes per texel, so texel 3 takes bytes 6 and 7 of its row from both.
    // Any row that is not I4 ends up here, so a further format needs its own branch above.
    return {at(x * 2, 0), at(x * 2 + 1, 0), at(x * 2, 2048), at(x * 2 + 1, 2048)};
}

TEST_F(TarqShaderPrograms, TextureDecodeFollowsTheTmemLayout) {
    Tarq::ShaderLibrary library(false, false);
    library.setupCommonShaders(renderInterface.get(), device.get());
    ASSERT_NE(library.textureDecode.pipeline, nullptr);

    std::vector<uint8_t> tmem(4096);
    // A fixed seed gives the same bytes on each run, so a failing texel can be reproduced.
    std::mt19937 random(28);
    for (uint8_t &b : tmem) {
        b = uint8_t(random());
    }
    auto upload = device->createBuffer(RenderBufferDesc::UploadBuffer(tmem.size()));
    memcpy(upload->map(), tmem.data(), tmem.size());
    upload->unmap();
    RenderTextureDesc tmemDesc = RenderTextureDesc::Texture2D(4096, 1, 1, RenderFormat::R8_UINT);
    // The description is built by the 2D helper and then turned into a 1D texture, which is how
    // this test presents TMEM to the shader: 4096 texels of one byte.
    tmemDesc.dimension = RenderTextureDimension::TEXTURE_1D;
    auto tmemTexture = device->createTexture(tmemDesc);

    const DecodeRow rows[] = {
        {"I4", 4, 0, 16, 4, 0, 8},
        {"I4 at an address", 4, 0, 16, 4, 72, 8},
        {"RGBA32", 0, 3, 8, 4, 0, 16},
        {"RGBA32 at an address near the end", 0, 3, 8, 4, 2000, 16},
    };
    for (const DecodeRow &row : rows) {
        SCOPED_TRACE(row.name);
        auto output = device->createTexture(RenderTextureDesc::Texture2D(
            row.width, row.height, 1, RenderFormat::R32G32B32A32_FLOAT, RenderTextureFlag::STORAGE));
        // Four floats of four bytes make 16 bytes per texel.
        const uint64_t bytes = uint64_t(row.width) * row.height * 16;
        auto readback = device->createBuffer(RenderBufferDesc::ReadbackBuffer(bytes));
        Tarq::TextureCacheDescriptorSet set(device.get());
        set.descriptorSet->setTexture(set.TMEM, tmemTexture.get(), RenderTextureLayout::SHADER_READ);
        set.descriptorSet->setTexture(set.RGBA32, output.get(), RenderTextureLayout::GENERAL);
        // The order is fixed by the shader's constant block: size, format, texel size, address,
        // stride. The last two words are passed as zero.
        const uint32_t constants[8] = {row.width, row.height, row.fmt, row.siz, row.address, row.stride, 0, 0};

        list->begin();
        // The upload is repeated for each row, so from the second row on this takes the texture
        // out of the shader-read layout left by the row before.
        RenderTextureBarrier toCopy = {tmemTexture.get(), RenderTextureLayout::COPY_DEST};
        list->barriers(RenderBarrierStage::COPY, nullptr, 0, &toCopy, 1);
        list->copyTextureRegion(RenderTextureCopyLocation::Subresource(tmemTexture.get()),
                                RenderTextureCopyLocation::PlacedFootprint(upload.get(), RenderFormat::R8_UINT, 4096, 1, 1, 4096));
        RenderTextureBarrier toShader[] = {{tmemTexture.get(), RenderTextureLayout::SHADER_READ},
                                           {output.get(), RenderTextureLayout::GENERAL}};
        list->barriers(RenderBarrierStage::COMPUTE, nullptr, 0, toShader, 2);
        list->setPipeline(library.textureDecode.pipeline.get());
        list->setComputePipelineLayout(library.textureDecode.pipelineLayout.get());
        list->setComputeDescriptorSet(set.descriptorSet.get(), 0);
        list->setComputePushConstants(0, constants);
        // Rounds up to whole groups of 8 x 8 texels: a 16 x 4 tile needs 2 x 1 groups, and plain
        // division would give zero groups vertically.
        list->dispatch((row.width + 7) / 8, (row.height + 7) / 8, 1);
        RenderTextureBarrier toRead = {output.get(), RenderTextureLayout::COPY_SOURCE};
        list->barriers(RenderBarrierStage::COPY, nullptr, 0, &toRead, 1);
        list->copyTextureRegion(RenderTextureCopyLocation::PlacedFootprint(readback.get(), RenderFormat::R32G32B32A32_FLOAT,
                                                                           row.width, row.height, 1, row.width),
                                RenderTextureCopyLocation::Subresource(output.get()));
        list->end();
        const RenderCommandList *lists[] = {list.get()};
        queue->executeCommandLists(lists, 1, nullptr, 0, nullptr, 0, fence.get());
        // The output texture, readback buffer and descriptor set belong to this loop round, so the
        // GPU must be finished with them before the round ends.
        queue->waitForCommandFence(fence.get());

        std::vector<float> texels(bytes / 4);
        memcpy(texels.data(), readback->map(), bytes);
        readback->unmap();
        for (uint32_t y = 0; y < row.height; y++) {
            for (uint32_t x = 0; x < row.width; x++) {
                const std::array<uint8_t, 4> expected = expectedTexel(tmem, row, x, y);
                for (uint32_t c = 0; c < 4; c++) {
                    const float value = texels[(y * row.width + x) * 4 + c];
                    // A byte comes back as a float between 0 and 1. Scaling by 255 and rounding
                    // recovers it despite the small error of the division, so the comparison can
                    // be exact.
                    ASSERT_EQ(std::lround(value * 255.0f), expected[c]) << "x " << x << " y " << y << " channel " << c;
                }
            }
        }
    }
}

}  // namespace
