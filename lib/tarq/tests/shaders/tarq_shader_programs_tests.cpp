// The fixed shaders and their helpers run on the real device (lavapipe) with the
// validation layer, read back against tables the CPU computes on its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "aesk_testing/host_guards.h"
#include "aesk_testing/program_folder.h"
#include "aesk_testing/shell_output.h"
#include "strov/descriptor_builders.h"
#include "strov_validation.h"
#include "aesk_testing/tarq/tarq_rsp_process_table.h"
#include "aesk_testing/tarq/tarq_texture_decode_reference.h"
#include "tarq/pixel_conversions.h"
#include "tarq/shader_descriptor_sets.h"
#include "tarq/shader_library.h"
#include "vulkan/vulkan_objects.h"

using namespace strov;

namespace {

using tarq_test::bytesOf;
using tarq_test::DecodeRow;
using tarq_test::expectedTexel;

// Loads one compiled SPIR-V probe from the test shader folder as 32-bit words. A file that can't
// be opened gives an empty vector, which runProbe turns into a test failure carrying the probe's
// name.
std::vector<uint32_t> readProbe(const std::string &name) {
    std::ifstream file(std::string(TARQ_TEST_SHADER_DIR) + "/" + name + ".spv", std::ios::binary | std::ios::ate);
    if (!file) {
        return {};
    }
    // The stream was opened at its end, so tellg() is the file size, and the read needs the seek
    // back to 0 first. The division drops a partial last word: 1030 bytes would give 257 words and
    // leave 2 bytes unread.
    std::vector<uint32_t> words(size_t(file.tellg()) / 4);
    file.seekg(0);
    file.read(reinterpret_cast<char *>(words.data()), std::streamsize(words.size() * 4));
    return words;
}

// The fixture owns one queue, one command list and one fence, and its helpers submit through them.
// Every submission here is waited for before the function that made it goes on, which is why the
// single list can be recorded again and why buffers local to a helper may be destroyed when it
// returns.
class TarqShaderPrograms : public test::ValidatedDeviceTest {
protected:
    void SetUp() override {
        ValidatedDeviceTest::SetUp();
        // A skip or a fatal assertion in the base SetUp only leaves that function, not this one.
        // Without the check the lines below would go on to use the device even when the base has
        // given up.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        queue = device->createCommandQueue(RenderCommandListType::DIRECT);
        list = queue->createCommandList();
        fence = device->createCommandFence();
    }

    // The objects made from the device are let go before the base class tears down its own state.
    // Resetting an empty pointer does nothing, so this also works after a SetUp that returned
    // early.
    void TearDown() override {
        list.reset();
        queue.reset();
        fence.reset();
        ValidatedDeviceTest::TearDown();
    }

    // Records with `record` into the fixture's list, submits and waits.
    void execute(const std::function<void()> &record) {
        // The callback runs between begin() and end() of the shared list, so it must only record.
        // Calling execute, textureWith or texels from inside it would begin the same list a second
        // time. Since the wait happens before returning, callbacks may capture locals by
        // reference.
        list->begin();
        record();
        list->end();
        const RenderCommandList *lists[] = {list.get()};
        queue->executeCommandLists(lists, 1, nullptr, 0, nullptr, 0, fence.get());
        queue->waitForCommandFence(fence.get());
    }

    // A host-visible buffer with `data` in it, for the programs to read or write.
    template <typename T> std::unique_ptr<RenderBuffer> hostBuffer(const std::vector<T> &data, uint32_t flags) {
        // Made as a read-back buffer so that the CPU can both fill it here and read it again
        // through contents(). The flags must name every way the programs use it, such as FORMATTED
        // for a typed view. The bytes are copied raw, so T has to be a plain type without pointers
        // or padding that matters.
        auto buffer = device->createBuffer(RenderBufferDesc::ReadbackBuffer(data.size() * sizeof(T), flags));
        memcpy(buffer->map(), data.data(), data.size() * sizeof(T));
        buffer->unmap();
        return buffer;
    }

    // Counts elements of T, not bytes, and the buffer must hold at least that many. For a buffer
    // the GPU wrote, the caller first records a barrier to READ and lets execute() wait on the
    // fence; otherwise the mapped memory may still show the old contents.
    template <typename T> std::vector<T> contents(RenderBuffer *buffer, size_t count) {
        std::vector<T> data(count);
        memcpy(data.data(), buffer->map(), count * sizeof(T));
        buffer->unmap();
        return data;
    }

    // A texture holding `texels` (`texelBytes` each), left in SHADER_READ.
    std::unique_ptr<RenderTexture> textureWith(const void *texels, uint32_t texelBytes, uint32_t width, uint32_t height,
                                               RenderFormat format, bool oneDimensional = false) {
        // One factor is widened first so that the whole product is computed in 64 bits. The texels
        // are expected tightly packed, as the copy below gives a row length of exactly `width`
        // texels.
        const uint64_t bytes = uint64_t(width) * height * texelBytes;
        auto upload = device->createBuffer(RenderBufferDesc::UploadBuffer(bytes));
        memcpy(upload->map(), texels, bytes);
        upload->unmap();
        RenderTextureDesc desc = RenderTextureDesc::Texture2D(width, height, 1, format);
        // The programs that read TMEM take it as a one-dimensional texture, so the image type has
        // to match what their descriptor expects. The reinterpret test uses this for its 4096 × 1
        // palette memory.
        if (oneDimensional) {
            desc.dimension = RenderTextureDimension::TEXTURE_1D;
        }
        auto texture = device->createTexture(desc);
        // The upload buffer is local to this function. That works because execute() returns only
        // after the copy has finished on the device.
        execute([&] {
            RenderTextureBarrier toCopy = {texture.get(), RenderTextureLayout::COPY_DEST};
            list->barriers(RenderBarrierStage::COPY, nullptr, 0, &toCopy, 1);
            list->copyTextureRegion(RenderTextureCopyLocation::Subresource(texture.get()),
                                    RenderTextureCopyLocation::PlacedFootprint(upload.get(), format, width, height, 1, width));
            // Recorded in the same submission as the copy, so a later list can bind the texture in
            // SHADER_READ without a transition of its own.
            RenderTextureBarrier toRead = {texture.get(), RenderTextureLayout::SHADER_READ};
            list->barriers(RenderBarrierStage::COMPUTE, nullptr, 0, &toRead, 1);
        });
        return texture;
    }

    // A texture's texels, read after the last submission; the texture is
    // left in COPY_SOURCE.
    template <typename T> std::vector<T> texels(RenderTexture *texture, RenderFormat format, uint32_t width, uint32_t height,
                                                uint32_t perTexel) {
        // `perTexel` is the number of T values in one texel and has to agree with `format`. An 8 ×
        // 4 image of R32G32B32A32_FLOAT read as float with 4 per texel takes 8 · 4 · 4 · 4 = 512
        // bytes.
        const uint64_t bytes = uint64_t(width) * height * perTexel * sizeof(T);
        auto readback = device->createBuffer(RenderBufferDesc::ReadbackBuffer(bytes));
        // Makes a submission of its own, so it can't be called while another list is being
        // recorded. A texture that a shader should read or write afterwards needs a new barrier,
        // because the layout has changed.
        execute([&] {
            RenderTextureBarrier toRead = {texture, RenderTextureLayout::COPY_SOURCE};
            list->barriers(RenderBarrierStage::COPY, nullptr, 0, &toRead, 1);
            list->copyTextureRegion(RenderTextureCopyLocation::PlacedFootprint(readback.get(), format, width, height, 1, width),
                                    RenderTextureCopyLocation::Subresource(texture));
        });
        return contents<T>(readback.get(), size_t(width) * height * perTexel);
    }

    // Records one dispatch of a fixed program and is meant to be called inside an execute()
    // callback. It adds no barriers: the caller puts them before, between and after dispatches
    // where one step depends on another.
    void dispatch(const Tarq::FixedPipeline &program, std::initializer_list<RenderDescriptorSet *> sets, const void *constants,
                  uint32_t groupsX, uint32_t groupsY) {
        list->setPipeline(program.pipeline.get());
        list->setComputePipelineLayout(program.pipelineLayout.get());
        uint32_t index = 0;
        for (RenderDescriptorSet *set : sets) {
            // The position in the list is the set number in the shader: the first entry becomes
            // set 0, the second set 1. Swapping two entries would bind resources to the wrong set.
            list->setComputeDescriptorSet(set, index++);
        }
        if (constants != nullptr) {
            // No size is passed here, so the block behind the pointer must cover the whole push
            // constant range of the program's layout. Null stands for a program without constants.
            list->setComputePushConstants(0, constants);
        }
        list->dispatch(groupsX, groupsY, 1);
    }

    // Runs a probe whose only resource is one read-write structured buffer
    // of uints at set 0, binding 0, and returns that buffer's contents.
    std::vector<uint32_t> runProbe(const std::string &name, uint32_t outputWords, const void *constants,
                                   uint32_t constantBytes, uint32_t groups) {
        const uint64_t bytes = uint64_t(outputWords) * 4;
        // The output lives in device memory that the CPU doesn't map, so the results take a second
        // step through the read-back buffer.
        auto output = device->createBuffer(
            RenderBufferDesc::DefaultBuffer(bytes, RenderBufferFlag::STORAGE | RenderBufferFlag::UNORDERED_ACCESS));
        auto readback = device->createBuffer(RenderBufferDesc::ReadbackBuffer(bytes));
        DescriptorSetBuilder setBuilder;
        setBuilder.begin();
        // The argument is the binding in the shader, while the returned index is what setBuffer
        // wants later. Keeping the two apart matters once a set has more than one entry.
        const uint32_t outputIndex = setBuilder.addReadWriteStructuredBuffer(0);
        setBuilder.end();
        PipelineLayoutBuilder layoutBuilder;
        layoutBuilder.begin();
        layoutBuilder.addPushConstant(0, 0, constantBytes, RenderShaderStageFlag::COMPUTE);
        layoutBuilder.addDescriptorSet(setBuilder);
        layoutBuilder.end();
        auto layout = device->createPipelineLayout(layoutBuilder.layoutDesc);
        auto set = device->createDescriptorSet(setBuilder.descriptorSetDesc);
        // A stride of 4 bytes from offset 0 makes each element of the buffer one uint.
        const RenderBufferStructuredView structured = {4, 0};
        set->setBuffer(outputIndex, output.get(), 0, &structured);
        const std::vector<uint32_t> code = readProbe(name);
        // The ASSERT macros can't be used in a function that returns a value, so EXPECT is used
        // here and for the pipeline below. It marks the test as failed and prints which probe was
        // asked for.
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
        // Makes the shader's writes visible to the copy that follows. Without it the copy could
        // run alongside the dispatch and pick up words that haven't been written yet.
        RenderBufferBarrier barrier = {output.get(), RenderBufferAccess::READ};
        list->barriers(RenderBarrierStage::COPY, &barrier, 1, nullptr, 0);
        list->copyBuffer(readback.get(), output.get());
        list->end();
        const RenderCommandList *lists[] = {list.get()};
        queue->executeCommandLists(lists, 1, nullptr, 0, nullptr, 0, fence.get());
        queue->waitForCommandFence(fence.get());

        // Mapped only after the fence has been waited for, when the copy is complete. Both buffers
        // can then go out of scope, since nothing on the device uses them any more.
        std::vector<uint32_t> words(outputWords);
        memcpy(words.data(), readback->map(), bytes);
        readback->unmap();
        return words;
    }

    // One of each serves the whole test. They are empty when SetUp stopped early, so only test
    // bodies, which don't run in that case, may rely on them.
    std::unique_ptr<RenderCommandQueue> queue;
    std::unique_ptr<RenderCommandList> list;
    std::unique_ptr<RenderCommandFence> fence;
};

// Reinterprets the bits without converting the number: 0x3F800000 becomes 1.0, not 1065353216.0.
// Copying the bytes avoids the undefined behaviour of reading a uint32_t through a float pointer.
float asFloat(uint32_t bits) {
    float f;
    memcpy(&f, &bits, 4);
    return f;
}

// The probe's buffer has three parts: 65536 decoded depths as float bits, then 65536 words encoded
// again from those depths, then the encodings of the two push constants. That makes 65536 · 2 + 2
// = 131074 words, and the result for word w is found at w and at 65536 + w.
TEST_F(TarqShaderPrograms, DepthCodecOverEverySixteenBitWord) {
    constexpr uint32_t words = 65536;
    const float encode[2] = {0.0f, 1.0f};
    // One group is dispatched for every 64 words, which gives 65536 / 64 = 1024 groups. A change
    // of the probe's group size has to be matched here, or part of the table stays unwritten.
    const std::vector<uint32_t> out = runProbe("depth_codec_probe", words * 2 + 2, encode, sizeof(encode), words / 64);

    // The ends of the range are pinned to exact values, independent of the CPU decoder used in the
    // loop. An error shared by the shader and depthToFloat would still show up here.
    EXPECT_EQ(asFloat(out[0x0000]), 0.0f);
    EXPECT_EQ(asFloat(out[0xFFFC]), 1.0f);
    EXPECT_EQ(out[words * 2], 0x0000u) << "encoding 0";
    EXPECT_EQ(out[words * 2 + 1], 0xFFFCu) << "encoding 1";
    int mismatches = 0;
    // Stops after ten mismatches, since a wrong formula would otherwise report up to 65536
    // failures.
    for (uint32_t w = 0; w < words && mismatches < 10; w++) {
        const float decoded = asFloat(out[w]);
        const float expected = Tarq::depthToFloat(static_cast<uint16_t>(w));
        // Decoding must give exactly the CPU's float, without a tolerance, and a NaN counts as a
        // mismatch because it equals nothing. The round trip loses the two lowest bits, which
        // aren't part of the depth: 0x1237 has to come back as 0x1234.
        if (decoded != expected || out[words + w] != (w & 0xFFFCu)) {
            ADD_FAILURE() << std::hex << "word 0x" << w << ": decoded " << decoded << " (CPU " << expected
                          << "), round trip 0x" << out[words + w];
            mismatches++;
        }
    }
}

// Each row decodes the same 4096 random bytes with other tile settings, and every texel of the
// image is compared with what expectedTexel computes from those bytes on the CPU. New cases only
// need a new row in the table.
TEST_F(TarqShaderPrograms, TextureDecodeFollowsTheTmemLayout) {
    Tarq::ShaderLibrary library(false, false);
    library.setupCommonShaders(renderInterface.get(), device.get());
    // Asserted because the loop dereferences the pipeline; without it there is nothing to test.
    ASSERT_NE(library.textureDecode.pipeline, nullptr);

    std::vector<uint8_t> tmem(4096);
    // The standard fixes the output of mt19937 for a given seed, so TMEM holds the same bytes on
    // every run and platform, and a failing texel can be reproduced.
    std::mt19937 random(28);
    for (uint8_t &b : tmem) {
        b = uint8_t(random());
    }
    auto upload = device->createBuffer(RenderBufferDesc::UploadBuffer(tmem.size()));
    memcpy(upload->map(), tmem.data(), tmem.size());
    upload->unmap();
    // One texel per byte of TMEM, in a single row, so a byte address is also a texel coordinate.
    RenderTextureDesc tmemDesc = RenderTextureDesc::Texture2D(4096, 1, 1, RenderFormat::R8_UINT);
    tmemDesc.dimension = RenderTextureDimension::TEXTURE_1D;
    auto tmemTexture = device->createTexture(tmemDesc);

    // A texel of siz s has 4 << s bits, which explains the strides of the narrow formats: 16
    // texels of siz 0 and 4 texels of siz 2 both fill 8 bytes. Trailing fields that a row leaves
    // out are zero for its checks: no tlut, palette 0, and an image as large as the resolution.
    const DecodeRow rows[] = {
        // name, fmt, siz, width, height, address, stride, tlut, palette
        {"I4", 4, 0, 16, 4, 0, 8},
        {"I4 at an address", 4, 0, 16, 4, 72, 8},
        {"RGBA4", 0, 0, 16, 4, 8, 8},
        {"CI4 without a palette", 2, 0, 16, 4, 16, 8, 0, 5},
        {"IA4", 3, 0, 16, 4, 24, 8},
        {"YUV4", 1, 0, 16, 4, 0, 8},
        {"I8", 4, 1, 8, 4, 0, 8},
        {"RGBA8", 0, 1, 8, 4, 40, 8},
        {"CI8 without a palette", 2, 1, 8, 4, 48, 8},
        {"IA8", 3, 1, 8, 4, 56, 8},
        {"RGBA16", 0, 2, 4, 4, 0, 8},
        {"IA16", 3, 2, 4, 4, 64, 8},
        {"I16", 4, 2, 4, 4, 128, 8},
        {"CI16", 2, 2, 4, 4, 136, 8},
        {"YUV16", 1, 2, 4, 4, 0, 8},
        {"RGBA32", 0, 3, 8, 4, 0, 16},
        {"RGBA32 at an address near the end", 0, 3, 8, 4, 2000, 16},
        {"IA32", 3, 3, 4, 4, 0, 16},
        {"I32", 4, 3, 4, 4, 160, 16},
        {"CI32", 2, 3, 4, 4, 176, 16},
        {"depth format", 5, 2, 4, 4, 0, 8},
        {"CI4, RGBA16 palette 3", 2, 0, 16, 4, 0, 8, 0x8000, 3},
        {"CI4, IA16 palette 15", 2, 0, 16, 4, 32, 8, 0xC000, 15},
        {"CI8, RGBA16 palette", 2, 1, 8, 4, 0, 8, 0x8000},
        {"CI8, IA16 palette", 2, 1, 8, 4, 80, 8, 0xC000},
        {"CI8, palette of another type", 2, 1, 8, 4, 0, 8, 0x4000},
        // What a display list may hand over: none of it reads outside TMEM.
        {"palette number past sixteen", 2, 0, 16, 4, 0, 8, 0x8000, 0xFFFFFFF3},
        {"a stride of 0", 0, 2, 4, 4, 24, 0},
        {"an address past TMEM", 4, 1, 8, 4, 0xFFFFFFF0u, 8},
        {"a stride past TMEM", 0, 3, 2, 4, 0, 0x7FFFFFF8u},
        {"a resolution past the image", 4, 0, 64, 64, 0, 8, 0, 0, 16, 4},
    };
    for (const DecodeRow &row : rows) {
        SCOPED_TRACE(row.name);
        // Zero means that the image has the size of the resolution. Only the last row differs: it
        // asks for 64 × 64 texels over an image of 16 × 4, so most of the invocations have no
        // texel to write, and the comparison covers the 16 × 4 that exist.
        const uint32_t imageWidth = row.imageWidth != 0 ? row.imageWidth : row.width;
        const uint32_t imageHeight = row.imageHeight != 0 ? row.imageHeight : row.height;
        auto output = device->createTexture(RenderTextureDesc::Texture2D(
            imageWidth, imageHeight, 1, RenderFormat::R32G32B32A32_FLOAT, RenderTextureFlag::STORAGE));
        const uint64_t bytes = uint64_t(imageWidth) * imageHeight * 16;
        auto readback = device->createBuffer(RenderBufferDesc::ReadbackBuffer(bytes));
        // A new set for each row, as the output texture it points to is new as well. The TMEM
        // texture is shared by all rows.
        Tarq::TextureCacheDescriptorSet set(device.get());
        set.descriptorSet->setTexture(set.TMEM, tmemTexture.get(), RenderTextureLayout::SHADER_READ);
        set.descriptorSet->setTexture(set.RGBA32, output.get(), RenderTextureLayout::GENERAL);
        // The order is the shader's and not that of DecodeRow, where fmt and siz come before the
        // size. The row can't simply be copied into the constants.
        const uint32_t constants[8] = {row.width, row.height, row.fmt, row.siz, row.address, row.stride, row.tlut, row.palette};

        list->begin();
        // TMEM is uploaded again for every row, so the texture goes from SHADER_READ back to
        // COPY_DEST on each pass after the first. The barrier after the copy must return it to the
        // layout named in the descriptor set.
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
        // Rounds up to whole groups of 8 × 8: a width of 4 needs (4 + 7) / 8 = 1 group and 16
        // needs 2. Plain division would dispatch nothing for the 4-wide rows.
        list->dispatch((row.width + 7) / 8, (row.height + 7) / 8, 1);
        RenderTextureBarrier toRead = {output.get(), RenderTextureLayout::COPY_SOURCE};
        list->barriers(RenderBarrierStage::COPY, nullptr, 0, &toRead, 1);
        list->copyTextureRegion(RenderTextureCopyLocation::PlacedFootprint(readback.get(), RenderFormat::R32G32B32A32_FLOAT,
                                                                           imageWidth, imageHeight, 1, imageWidth),
                                RenderTextureCopyLocation::Subresource(output.get()));
        list->end();
        const RenderCommandList *lists[] = {list.get()};
        queue->executeCommandLists(lists, 1, nullptr, 0, nullptr, 0, fence.get());
        queue->waitForCommandFence(fence.get());

        // Four floats per texel, so the index below is (y · imageWidth + x) · 4 + c. It uses the
        // width of the image and not that of the resolution, which differs in the last row.
        std::vector<float> texels(bytes / 4);
        memcpy(texels.data(), readback->map(), bytes);
        readback->unmap();
        for (uint32_t y = 0; y < imageHeight; y++) {
            for (uint32_t x = 0; x < imageWidth; x++) {
                const std::array<uint8_t, 4> expected = expectedTexel(tmem, row, x, y);
                for (uint32_t c = 0; c < 4; c++) {
                    const float value = texels[(y * imageWidth + x) * 4 + c];
                    // The shader's 0..1 value is brought back to 8 bits before comparing, so float
                    // rounding doesn't matter but an error of one step does: 128 / 255 gives 128
                    // again. The first wrong texel ends the whole test, and the trace tells which
                    // row it belonged to.
                    ASSERT_EQ(std::lround(value * 255.0f), expected[c]) << "x " << x << " y " << y << " channel " << c;
                }
            }
        }
    }
}

// What ImageMagick's convert writes for `arguments`, as 8-bit RGB.
std::vector<uint8_t> convertToRGB(const std::string &arguments, size_t bytes) {
    // Writes raw bytes to standard output, three per pixel and without a header, so `bytes` has to
    // be width · height · 3 of the final picture. The arguments go through a shell: colours such
    // as '#FF0000' need their quotes, or the # would start a comment there.
    const std::string command = "convert " + arguments + " -depth 8 rgb:-";
    return aesk_testing::checked_shell_bytes(command, bytes);
}

// The console's framebuffer as RDRAM holds it: RGBA5551 words, big-endian.
std::vector<uint16_t> rdramWords(const std::vector<uint8_t> &rgb) {
    // Three bytes make one word; a remainder of one or two bytes at the end is ignored.
    std::vector<uint16_t> words(rgb.size() / 3);
    for (size_t i = 0; i < words.size(); i++) {
        // Keeps the top five bits of each channel and sets the alpha bit. The background #52A5FF
        // gives 10, 20 and 31, so the word is 10 << 11 | 20 << 6 | 31 << 1 | 1 = 0x553F.
        const uint16_t word = uint16_t(((rgb[i * 3] >> 3) << 11) | ((rgb[i * 3 + 1] >> 3) << 6) | ((rgb[i * 3 + 2] >> 3) << 1) | 1);
        // Swapped so that a little-endian host stores the high byte first, as the console does:
        // 0x553F is kept as 0x3F55 and lies in memory as 55 3F.
        words[i] = uint16_t((word >> 8) | (word << 8));
    }
    return words;
}

// Pushed to the VI pipelines byte for byte, so the order and types of the members are the shader's
// layout. Five floats make 20 bytes with no padding between them.
struct VideoConstants {
    float videoResolution[2];
    float textureResolution[2];
    float gamma;
};

// Uploads the framebuffer words with the read-all program, then draws the
// colour image into a B8G8R8A8 target of the given size with one of the VI
// pipelines, and returns the target's bytes.
class TarqVideoOutput : public TarqShaderPrograms {
protected:
    // Upload, draw and read-back go into one submission, and the barriers alone keep them in
    // order. `words` must hold width · height entries, and the library has to be set up already,
    // since both its read-all program and the given VI pipeline are used. The returned bytes stay
    // in B, G, R, A order.
    std::vector<uint8_t> showFramebuffer(const Tarq::ShaderLibrary &library, const std::vector<uint16_t> &words, uint32_t width,
                                         uint32_t height, const Tarq::FixedPipeline &vi, const strov::RenderSampler *sampler,
                                         uint32_t targetWidth, uint32_t targetHeight, const VideoConstants &constants) {
        // FORMATTED is what allows the R16_UINT view below, through which the shader reads the
        // buffer as 16-bit words.
        auto rdram = device->createBuffer(RenderBufferDesc::UploadBuffer(words.size() * 2, RenderBufferFlag::FORMATTED));
        memcpy(rdram->map(), words.data(), words.size() * 2);
        rdram->unmap();
        auto rdramView = rdram->createBufferFormattedView(RenderFormat::R16_UINT);
        // Neither this counter nor the depth and changed images are read back here. They exist
        // because the program uses the same descriptor sets as the change detection, and those
        // have a place for each of them.
        auto count = device->createBuffer(
            RenderBufferDesc::DefaultBuffer(4, RenderBufferFlag::STORAGE | RenderBufferFlag::UNORDERED_ACCESS));
        auto color = device->createTexture(
            RenderTextureDesc::Texture2D(width, height, 1, RenderFormat::R8G8B8A8_UNORM, RenderTextureFlag::STORAGE));
        auto depth = device->createTexture(
            RenderTextureDesc::Texture2D(width, height, 1, RenderFormat::R32_FLOAT, RenderTextureFlag::STORAGE));
        auto changed = device->createTexture(
            RenderTextureDesc::Texture2D(width, height, 1, RenderFormat::R8_UINT, RenderTextureFlag::STORAGE));
        Tarq::FbChangesCountDescriptorSet inputs(device.get());
        inputs.descriptorSet->setBuffer(inputs.gNewInput, rdram.get(), 0, nullptr, rdramView.get());
        // The same buffer stands in for the new and the current contents, because this path
        // doesn't look for differences and only needs both bindings filled.
        inputs.descriptorSet->setBuffer(inputs.gCurInput, rdram.get(), 0, nullptr, rdramView.get());
        const RenderBufferStructuredView structured = {4, 0};
        inputs.descriptorSet->setBuffer(inputs.gOutputCount, count.get(), 0, &structured);
        Tarq::FbReadChangesDescriptorSet outputs(device.get());
        outputs.descriptorSet->setTexture(outputs.gOutputChangeColor, color.get(), RenderTextureLayout::GENERAL);
        outputs.descriptorSet->setTexture(outputs.gOutputChangeDepth, depth.get(), RenderTextureLayout::GENERAL);
        outputs.descriptorSet->setTexture(outputs.gOutputChangeBoolean, changed.get(), RenderTextureLayout::GENERAL);
        // offset, resolution, fmt RGBA, siz 16-bit, no dither, not HDR
        const uint32_t common[9] = {0, 0, width, height, 0, 2, 0, 0, 0};

        auto target = device->createTexture(
            RenderTextureDesc::Texture2D(targetWidth, targetHeight, 1, RenderFormat::B8G8R8A8_UNORM, RenderTextureFlag::RENDER_TARGET));
        // The description holds only a pointer to this array, so it has to stay alive until
        // createFramebuffer has returned.
        const RenderTexture *attachments[] = {target.get()};
        RenderFramebufferDesc framebufferDesc;
        framebufferDesc.colorAttachments = attachments;
        framebufferDesc.colorAttachmentsCount = 1;
        auto framebuffer = device->createFramebuffer(framebufferDesc);
        Tarq::VideoInterfaceDescriptorSet viSet(sampler, device.get());
        // Names the layout the image will have when the draw runs. At this point it isn't there
        // yet; the barrier between the dispatch and the draw takes it from GENERAL to SHADER_READ.
        viSet.descriptorSet->setTexture(viSet.gInput, color.get(), RenderTextureLayout::SHADER_READ);
        const uint64_t bytes = uint64_t(targetWidth) * targetHeight * 4;
        auto readback = device->createBuffer(RenderBufferDesc::ReadbackBuffer(bytes));

        list->begin();
        RenderTextureBarrier toWrite[] = {{color.get(), RenderTextureLayout::GENERAL},
                                          {depth.get(), RenderTextureLayout::GENERAL},
                                          {changed.get(), RenderTextureLayout::GENERAL}};
        // New images have no usable layout or contents, and storage writes need GENERAL, so all
        // three are moved there before the dispatch.
        list->barriers(RenderBarrierStage::COMPUTE, nullptr, 0, toWrite, 3);
        list->setPipeline(library.fbReadAll.pipeline.get());
        list->setComputePipelineLayout(library.fbReadAll.pipelineLayout.get());
        list->setComputeDescriptorSet(inputs.descriptorSet.get(), 0);
        list->setComputeDescriptorSet(outputs.descriptorSet.get(), 1);
        list->setComputePushConstants(0, common);
        // For 320 × 240 this is 40 × 30 groups of 8 × 8 pixels, rounded up for sizes that aren't
        // multiples of 8.
        list->dispatch((width + 7) / 8, (height + 7) / 8, 1);
        // Also makes the draw wait for the compute writes to the colour image. Depth and changed
        // stay in GENERAL, since nothing after this reads them.
        RenderTextureBarrier toDraw[] = {{color.get(), RenderTextureLayout::SHADER_READ},
                                         {target.get(), RenderTextureLayout::COLOR_WRITE}};
        list->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, toDraw, 2);
        list->setFramebuffer(framebuffer.get());
        const RenderViewport viewport = {0, 0, float(targetWidth), float(targetHeight), 0, 1};
        const RenderRect scissor = {0, 0, int32_t(targetWidth), int32_t(targetHeight)};
        list->setViewports(&viewport, 1);
        list->setScissors(&scissor, 1);
        list->setPipeline(vi.pipeline.get());
        list->setGraphicsPipelineLayout(vi.pipelineLayout.get());
        list->setGraphicsDescriptorSet(viSet.descriptorSet.get(), 0);
        list->setGraphicsPushConstants(0, &constants);
        // No vertex or index buffer is bound: the three corners have to come from the vertex index
        // within the shader.
        list->drawInstanced(3, 1, 0, 0);
        // Vulkan doesn't allow a copy or this kind of layout change inside a render pass, so the
        // framebuffer is let go before the target becomes a copy source.
        list->setFramebuffer(nullptr);
        RenderTextureBarrier toRead = {target.get(), RenderTextureLayout::COPY_SOURCE};
        list->barriers(RenderBarrierStage::COPY, nullptr, 0, &toRead, 1);
        list->copyTextureRegion(RenderTextureCopyLocation::PlacedFootprint(readback.get(), RenderFormat::B8G8R8A8_UNORM,
                                                                           targetWidth, targetHeight, 1, targetWidth),
                                RenderTextureCopyLocation::Subresource(target.get()));
        list->end();
        const RenderCommandList *lists[] = {list.get()};
        queue->executeCommandLists(lists, 1, nullptr, 0, nullptr, 0, fence.get());
        queue->waitForCommandFence(fence.get());
        std::vector<uint8_t> bgra(bytes);
        memcpy(bgra.data(), readback->map(), bytes);
        readback->unmap();
        return bgra;
    }
};

// Compares a B8G8R8A8 read-back with an RGB reference, each channel within
// `tolerance`; alpha must be opaque.
void expectPicture(const std::vector<uint8_t> &bgra, const std::vector<uint8_t> &rgb, uint32_t width, int tolerance,
                   const std::function<int(int)> &transfer = [](int c) { return c; }) {
    // Must come first and be fatal: the loop runs over the pixels of `rgb` and indexes `bgra` with
    // the same number, so a shorter read-back would be read past its end.
    ASSERT_EQ(bgra.size() / 4, rgb.size() / 3);
    int mismatches = 0;
    for (size_t i = 0; i < rgb.size() / 3 && mismatches < 8; i++) {
        // Reorders blue, green, red, alpha to red, green, blue, alpha, so channel numbers in the
        // messages count from red. The transfer is applied to the three reference colours only;
        // the wanted alpha stays 255.
        const int got[4] = {bgra[i * 4 + 2], bgra[i * 4 + 1], bgra[i * 4], bgra[i * 4 + 3]};
        const int want[4] = {transfer(rgb[i * 3]), transfer(rgb[i * 3 + 1]), transfer(rgb[i * 3 + 2]), 255};
        for (int c = 0; c < 4; c++) {
            if (std::abs(got[c] - want[c]) > tolerance) {
                ADD_FAILURE() << "pixel (" << i % width << ", " << i / width << ") channel " << c << ": " << got[c]
                              << ", expected " << want[c];
                mismatches++;
                // One message per pixel is enough, and the outer loop ends after eight bad pixels.
                break;
            }
        }
    }
}

// The same picture goes two ways. One packs it to RDRAM words and sends it through the upload and
// VI shaders; the other lets convert do the matching crop and enlargement. Both must end in the
// same pixels.
TEST_F(TarqVideoOutput, AnUploadedFramebufferOnScreenMatchesImageMagick) {
    AESK_NEEDS_PROGRAM("convert", "imagemagick");
    // Every colour is exact in five bits, so the RDRAM words hold it whole.
    const std::string picture = "-size 320x240 xc:'#52A5FF' +antialias"
                                " -fill '#FF0000' -draw 'rectangle 10,20 99,119'"
                                " -fill '#00FF84' -draw 'rectangle 150,30 309,200'"
                                " -fill '#292900' -draw 'rectangle 0,230 319,239'"
                                " -fill white -draw 'rectangle 200,0 200,239'"
                                " -fill black -draw 'rectangle 0,0 0,0'";
    const std::vector<uint8_t> source = convertToRGB(picture, 320 * 240 * 3);
    // Fatal, because an empty reference would otherwise produce an empty framebuffer and no useful
    // comparison.
    ASSERT_FALSE(source.empty());
    const std::vector<uint16_t> words = rdramWords(source);

    Tarq::ShaderLibrary library(false, false);
    library.setupCommonShaders(renderInterface.get(), device.get());
    // Owned by the library, which therefore has to outlive every draw that uses the sampler.
    const strov::RenderSampler *nearest = library.nearestSamplers.borderBorder.get();

    struct Row {
        const char *name;
        uint32_t targetWidth, targetHeight;
        VideoConstants constants;
        const char *reference;  // convert's operations on the picture
        std::function<int(int)> transfer;
    };
    // The video resolution against the texture resolution decides how much of the image is shown:
    // 160 of 320 is the left half. Stretched to 640 pixels, each source pixel covers 4 × 4, hence
    // the crop and the 400% in the reference. With gamma 2 a channel of 82 should come out as 255
    // · (82 / 255)² = 26.
    const Row rows[] = {
        {"the whole picture at 2x", 640, 480, {{320, 240}, {320, 240}, 1.0f}, " -filter point -resize 200%", nullptr},
        {"its top-left quarter filling the target", 640, 480, {{160, 120}, {320, 240}, 1.0f},
         " -crop 160x120+0+0 +repage -filter point -resize 400%", nullptr},
        {"gamma 2", 320, 240, {{320, 240}, {320, 240}, 2.0f}, "",
         [](int c) { return int(std::lround(255.0 * std::pow(c / 255.0, 2.0))); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The row's operations are appended to the command as they are, so a non-empty `reference`
        // must begin with a space to keep it apart from the last drawing option.
        const std::vector<uint8_t> expected =
            convertToRGB(picture + row.reference, size_t(row.targetWidth) * row.targetHeight * 3);
        const std::vector<uint8_t> shown =
            showFramebuffer(library, words, 320, 240, library.videoInterfaceNearest, nearest, row.targetWidth, row.targetHeight,
                            row.constants);
        // A null transfer can't be passed on, as calling an empty std::function throws. Leaving
        // the argument out selects the identity default instead.
        if (row.transfer) {
            expectPicture(shown, expected, row.targetWidth, 1, row.transfer);
        } else {
            // One step of 255 is allowed for the rounding on the way from five bits through float
            // to the 8-bit target.
            expectPicture(shown, expected, row.targetWidth, 1);
        }
    }
}

// Its own inverse, so the tests use it in both directions: to build RDRAM words and to read them
// back. 0x1234 becomes 0x3412 and then 0x1234 again.
uint16_t swap16(uint16_t v) { return uint16_t((v >> 8) | (v << 8)); }

TEST_F(TarqShaderPrograms, WriteColourPacksCoverageAndLeavesOtherWords) {
    Tarq::ShaderLibrary library(false, false);
    library.setupCommonShaders(renderInterface.get(), device.get());
    // The alpha bit comes from the coverage, alpha × 255 (× 65535 with HDR):
    // set when bit 2 of the coverage is.
    struct Texel {
        float r, g, b, a;
        // The expected lowest bit of the packed word, worked out by hand from the coverage and not
        // by the code under test.
        uint16_t alphaBit;
    };
    // The first four texels are row 0, written without HDR, and the last four row 1, written with
    // it. An alpha of 0.5 checks the rounding: 127.5 must become 128, with bit 2 clear, whereas
    // 127 has it set. 4 / 65535 tells the two scales apart, because times 255 it would round to 0
    // and lose the bit.
    const Texel texels[8] = {
        {1.0f, 0.5f, 0.0f, 0.5f, 0},          {0.25f, 0.75f, 1.0f, 4.0f / 255.0f, 1},
        {0.5f, 0.125f, 0.8f, 1.0f, 1},        {0.0f, 1.0f, 0.3f, 0.0f, 0},
        {1.0f, 0.5f, 0.0f, 0.5f, 0},          {0.25f, 0.75f, 1.0f, 4.0f / 65535.0f, 1},
        {0.5f, 0.125f, 0.8f, 3.0f / 65535.0f, 0}, {0.0f, 1.0f, 0.3f, 1.0f, 1},
    };
    std::vector<float> image;
    for (const Texel &t : texels) {
        image.insert(image.end(), {t.r, t.g, t.b, t.a});
    }
    auto input = textureWith(image.data(), 16, 4, 2, RenderFormat::R32G32B32A32_FLOAT);
    // Eight words for the 4 × 2 framebuffer and four after it that must survive. The two bytes of
    // 0xAAAA are equal, so the value reads the same in either byte order.
    const std::vector<uint16_t> sentinel(12, 0xAAAA);
    auto rdram = hostBuffer(sentinel, RenderBufferFlag::FORMATTED | RenderBufferFlag::STORAGE | RenderBufferFlag::UNORDERED_ACCESS);
    auto view = rdram->createBufferFormattedView(RenderFormat::R16_UINT);
    Tarq::FbWriteDescriptorSet output(device.get());
    output.descriptorSet->setBuffer(output.gOutput, rdram.get(), 0, nullptr, view.get());
    Tarq::FbWriteInputDescriptorSet source(device.get());
    source.descriptorSet->setTexture(source.gInput, input.get(), RenderTextureLayout::SHADER_READ);

    // Row 1 with HDR coverage, then row 0 without: a stray write of the
    // second dispatch (one row of 4 in a group of 8 × 8) would land on row 1
    // or on the words past the framebuffer.
    // offset, resolution, fmt RGBA, siz 16-bit, dither off, seed, HDR
    const uint32_t hdrRow[9] = {0, 1, 4, 1, 0, 2, 3, 0, 1};
    // The same block as above with the offset at row 0 and the last word, HDR, cleared.
    const uint32_t plainRow[9] = {0, 0, 4, 1, 0, 2, 3, 0, 0};
    execute([&] {
        dispatch(library.fbWriteColor, {output.descriptorSet.get(), source.descriptorSet.get()}, hdrRow, 1, 1);
        // Both dispatches write the same buffer. Without this barrier their order would be open,
        // and a stray write of the second could be covered up by the first.
        RenderBufferBarrier between = {rdram.get(), RenderBufferAccess::READ | RenderBufferAccess::WRITE};
        list->barriers(RenderBarrierStage::COMPUTE, &between, 1, nullptr, 0);
        dispatch(library.fbWriteColor, {output.descriptorSet.get(), source.descriptorSet.get()}, plainRow, 1, 1);
        RenderBufferBarrier done = {rdram.get(), RenderBufferAccess::READ};
        list->barriers(RenderBarrierStage::COPY, &done, 1, nullptr, 0);
    });
    const std::vector<uint16_t> words = contents<uint16_t>(rdram.get(), 12);
    for (uint32_t i = 0; i < 8; i++) {
        SCOPED_TRACE(i);
        // Back to the value the console would see, since the lowest bit and the channel positions
        // are only meaningful in that order.
        const uint16_t word = swap16(words[i]);
        EXPECT_EQ(word & 1, texels[i].alphaBit);
        // Colour through the CPU's own decoder: the same five bits per channel.
        const Tarq::float4 decoded = Tarq::rgba5551ToFloat4(word);
        // Both sides are rounded to 8 bits and cut to the five that the word can hold. A channel
        // of 0.5 gives 128 and then 16; the decoded value may differ in the lower three bits,
        // which the shift drops.
        EXPECT_EQ(std::lround(decoded.x * 255.0f) >> 3, std::lround(texels[i].r * 255.0f) >> 3);
        EXPECT_EQ(std::lround(decoded.y * 255.0f) >> 3, std::lround(texels[i].g * 255.0f) >> 3);
        EXPECT_EQ(std::lround(decoded.z * 255.0f) >> 3, std::lround(texels[i].b * 255.0f) >> 3);
    }
    // Words 8 to 11 follow the last row. They show whether the unused rows of the 8 × 8 group
    // wrote anything.
    for (uint32_t i = 8; i < 12; i++) {
        EXPECT_EQ(words[i], 0xAAAA) << "word " << i << " lies past the framebuffer";
    }
}

// A resolution wider than the image: the writers read nothing past the
// image, so the RDRAM words of those pixels keep what they held.
TEST_F(TarqShaderPrograms, WritersStopAtTheImage) {
    Tarq::ShaderLibrary library(false, false);
    library.setupCommonShaders(renderInterface.get(), device.get());
    const std::vector<float> colors(4 * 2 * 4, 0.5f);
    const std::vector<float> depths(4 * 2, 1.0f);
    auto colorImage = textureWith(colors.data(), 16, 4, 2, RenderFormat::R32G32B32A32_FLOAT);
    auto depthImage = textureWith(depths.data(), 4, 4, 2, RenderFormat::R32_FLOAT);
    struct Row {
        const char *name;
        // A reference into the library, so the library must live as long as the rows do.
        const Tarq::FixedPipeline &program;
        RenderTexture *image;
        uint16_t inside;  // the word every pixel of the image becomes
    };
    // A colour of 0.5 rounds to 128, and 128 >> 3 is 16 in each channel. Its alpha also gives 128,
    // where bit 2 is clear, so the word is 0x8420, stored as 0x2084. A depth of 1.0 encodes as
    // 0xFFFC, stored as 0xFCFF.
    const Row rows[] = {
        {"colour", library.fbWriteColor, colorImage.get(), swap16(uint16_t((16 << 11) | (16 << 6) | (16 << 1) | 0))},
        {"depth", library.fbWriteDepth, depthImage.get(), swap16(0xFFFC)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A new buffer for each program, so words written by the first can't pass for results of
        // the second. Twelve words are the full 6 × 2 resolution.
        auto rdram = hostBuffer(std::vector<uint16_t>(12, 0xAAAA),
                                RenderBufferFlag::FORMATTED | RenderBufferFlag::STORAGE | RenderBufferFlag::UNORDERED_ACCESS);
        auto view = rdram->createBufferFormattedView(RenderFormat::R16_UINT);
        Tarq::FbWriteDescriptorSet output(device.get());
        output.descriptorSet->setBuffer(output.gOutput, rdram.get(), 0, nullptr, view.get());
        Tarq::FbWriteInputDescriptorSet source(device.get());
        source.descriptorSet->setTexture(source.gInput, row.image, RenderTextureLayout::SHADER_READ);
        // Six pixels a row over an image four wide; 16-bit RGBA, no dither.
        const uint32_t constants[9] = {0, 0, 6, 2, 0, 2, 3, 0, 0};
        execute([&] {
            dispatch(row.program, {output.descriptorSet.get(), source.descriptorSet.get()}, constants, 1, 1);
            RenderBufferBarrier done = {rdram.get(), RenderBufferAccess::READ};
            list->barriers(RenderBarrierStage::COPY, &done, 1, nullptr, 0);
        });
        const std::vector<uint16_t> words = contents<uint16_t>(rdram.get(), 12);
        for (uint32_t i = 0; i < 12; i++) {
            // With six words to a row, the columns 0 to 3 lie on the image. Words 0 to 3 and 6 to
            // 9 are written, while 4, 5, 10 and 11 keep the sentinel.
            EXPECT_EQ(words[i], (i % 6) < 4 ? row.inside : 0xAAAA) << "word " << i;
        }
    }
}

// Uploads the same framebuffer twice, the second time with chosen words altered, and checks three
// outputs of the program against that list: the mark of each pixel, the colour of the changed ones
// and the counter.
TEST_F(TarqShaderPrograms, ReadChangesMarksOnlyWordsThatDiffer) {
    Tarq::ShaderLibrary library(false, false);
    library.setupCommonShaders(renderInterface.get(), device.get());
    constexpr uint32_t width = 8, height = 4;
    std::vector<uint16_t> previous(width * height);
    for (uint32_t i = 0; i < previous.size(); i++) {
        // Gives neighbouring pixels different values with the alpha bit set. The cast keeps 16
        // bits: for i = 31 the product 76477 becomes 10941.
        previous[i] = swap16(uint16_t(i * 2467u | 1));
    }
    struct Row {
        const char *name;
        std::vector<uint32_t> changed;  // word indices that differ from the previous upload
    };
    // The indices cover the first pixel, one inside the second row (9 is x 1, y 1) and the very
    // last. The empty list checks that equal contents leave no marks.
    const Row rows[] = {{"identical", {}}, {"three words", {0, 9, 31}}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<uint16_t> next = previous;
        for (uint32_t i : row.changed) {
            // Inverts the five red bits in the console's order, so the word is sure to differ:
            // index 0 goes from 0x0001 to 0xF801. An index listed twice would be flipped back and
            // count as unchanged.
            next[i] = swap16(uint16_t(swap16(next[i]) ^ 0xF800));
        }
        const uint32_t flags = RenderBufferFlag::FORMATTED;
        auto newBuffer = hostBuffer(next, flags);
        auto curBuffer = hostBuffer(previous, flags);
        auto newView = newBuffer->createBufferFormattedView(RenderFormat::R16_UINT);
        auto curView = curBuffer->createBufferFormattedView(RenderFormat::R16_UINT);
        // Starts at 7 instead of 0 to show that the program adds to the counter and doesn't
        // overwrite it. Three changed words must leave 10.
        auto count = hostBuffer(std::vector<uint32_t>{7}, RenderBufferFlag::STORAGE | RenderBufferFlag::UNORDERED_ACCESS);
        const auto storage = [&](RenderFormat format) {
            return device->createTexture(RenderTextureDesc::Texture2D(width, height, 1, format, RenderTextureFlag::STORAGE));
        };
        // Full floats, so the decoded colour can be compared without the rounding of an 8-bit
        // image.
        auto color = storage(RenderFormat::R32G32B32A32_FLOAT);
        auto depth = storage(RenderFormat::R32_FLOAT);
        auto changed = storage(RenderFormat::R8_UINT);
        Tarq::FbChangesCountDescriptorSet inputs(device.get());
        inputs.descriptorSet->setBuffer(inputs.gNewInput, newBuffer.get(), 0, nullptr, newView.get());
        inputs.descriptorSet->setBuffer(inputs.gCurInput, curBuffer.get(), 0, nullptr, curView.get());
        const RenderBufferStructuredView structured = {4, 0};
        inputs.descriptorSet->setBuffer(inputs.gOutputCount, count.get(), 0, &structured);
        Tarq::FbReadChangesDescriptorSet outputs(device.get());
        outputs.descriptorSet->setTexture(outputs.gOutputChangeColor, color.get(), RenderTextureLayout::GENERAL);
        outputs.descriptorSet->setTexture(outputs.gOutputChangeDepth, depth.get(), RenderTextureLayout::GENERAL);
        outputs.descriptorSet->setTexture(outputs.gOutputChangeBoolean, changed.get(), RenderTextureLayout::GENERAL);
        const uint32_t common[9] = {0, 0, width, height, 0, 2, 0, 0, 0};
        execute([&] {
            RenderTextureBarrier toWrite[] = {{color.get(), RenderTextureLayout::GENERAL},
                                              {depth.get(), RenderTextureLayout::GENERAL},
                                              {changed.get(), RenderTextureLayout::GENERAL}};
            list->barriers(RenderBarrierStage::COMPUTE, nullptr, 0, toWrite, 3);
            dispatch(library.fbReadChanges, {inputs.descriptorSet.get(), outputs.descriptorSet.get()}, common, 1, 1);
            RenderBufferBarrier done = {count.get(), RenderBufferAccess::READ};
            list->barriers(RenderBarrierStage::COPY, &done, 1, nullptr, 0);
        });
        // These calls submit lists of their own and so have to follow execute(). Each leaves its
        // image in COPY_SOURCE, which is fine because the images are created anew for every row.
        const std::vector<uint8_t> marks = texels<uint8_t>(changed.get(), RenderFormat::R8_UINT, width, height, 1);
        const std::vector<float> colors = texels<float>(color.get(), RenderFormat::R32G32B32A32_FLOAT, width, height, 4);
        for (uint32_t i = 0; i < width * height; i++) {
            const bool differs = std::find(row.changed.begin(), row.changed.end(), i) != row.changed.end();
            EXPECT_EQ(marks[i], differs ? 1 : 0) << "pixel " << i;
            // The colour of an unchanged pixel isn't compared: the image was created without
            // contents, so there is nothing defined to expect there.
            if (differs) {
                const Tarq::float4 expected = Tarq::rgba5551ToFloat4(swap16(next[i]));
                EXPECT_NEAR(colors[i * 4], expected.x, 1e-6f) << "pixel " << i;
                EXPECT_NEAR(colors[i * 4 + 3], expected.w, 1e-6f) << "pixel " << i;
            }
        }
        EXPECT_EQ(contents<uint32_t>(count.get(), 1)[0], 7u + row.changed.size());
    }
}

// All 256 palette entries hold the same value, so the result doesn't depend on which index a pixel
// or its dithering leads to. What is left to check is how the entry is decoded for each palette
// type.
TEST_F(TarqShaderPrograms, ReinterpretAsPaletteIndicesDecodesTheEntryByItsType) {
    Tarq::ShaderLibrary library(false, false);
    library.setupCommonShaders(renderInterface.get(), device.get());
    const std::vector<float> image = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.5f, 0.5f, 0.5f, 1.0f};
    auto input = textureWith(image.data(), 16, 4, 1, RenderFormat::R32G32B32A32_FLOAT);
    struct Row {
        const char *name;
        uint32_t tlutFormat;
        uint16_t entry;  // every palette entry
        std::array<float, 4> expected;
    };
    // 0x80FF read as IA16 has intensity 0x80 in all three colours and alpha 0xFF. The entry 0xFFFF
    // under type 0 must still give opaque black, which shows that the entry is ignored for that
    // type.
    const Row rows[] = {
        {"RGBA16 black opaque", 0x8001, 0x0001, {0, 0, 0, 1}},
        {"a type 0 palette", 0x0001, 0xFFFF, {0, 0, 0, 1}},
        {"IA16", 0xC001, 0x80FF, {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> tmem(4096, 0x55);
        // The palette takes the upper half of TMEM, with an entry every 8 bytes: (4096 - 2048) / 8
        // = 256. Only the first two bytes of each are set, high byte first; the rest keep 0x55, so
        // a read from the wrong place gives a visibly wrong colour.
        for (uint32_t e = 2048; e < 4096; e += 8) {
            tmem[e] = uint8_t(row.entry >> 8);
            tmem[e + 1] = uint8_t(row.entry & 255);
        }
        auto tlut = textureWith(tmem.data(), 1, 4096, 1, RenderFormat::R8_UINT, true);
        auto output = device->createTexture(
            RenderTextureDesc::Texture2D(4, 1, 1, RenderFormat::R32G32B32A32_FLOAT, RenderTextureFlag::STORAGE));
        Tarq::FbReinterpretDescriptorSet set(device.get());
        set.descriptorSet->setTexture(set.gInputColor, input.get(), RenderTextureLayout::SHADER_READ);
        set.descriptorSet->setTexture(set.gInputTLUT, tlut.get(), RenderTextureLayout::SHADER_READ);
        set.descriptorSet->setTexture(set.gOutput, output.get(), RenderTextureLayout::GENERAL);
        // resolution, sampleScale 1, RGBA16 read as 8-bit, palette type + 1, Bayer dither, seed, offset, not HDR
        uint32_t constants[13] = {4, 1, 0, 2, 0, 1, 2, row.tlutFormat, 1, 5, 0, 0, 0};
        const float one = 1.0f;
        // The third constant is a float within a block of uints. Its bits are copied in, because
        // assigning 1.0f would store the integer 1, which the shader would read as a tiny
        // fraction.
        memcpy(&constants[2], &one, 4);
        execute([&] {
            RenderTextureBarrier toWrite = {output.get(), RenderTextureLayout::GENERAL};
            list->barriers(RenderBarrierStage::COMPUTE, nullptr, 0, &toWrite, 1);
            dispatch(library.fbReinterpret, {set.descriptorSet.get()}, constants, 1, 1);
        });
        const std::vector<float> result = texels<float>(output.get(), RenderFormat::R32G32B32A32_FLOAT, 4, 1, 4);
        for (uint32_t x = 0; x < 4; x++) {
            for (uint32_t c = 0; c < 4; c++) {
                EXPECT_FLOAT_EQ(result[x * 4 + c], row.expected[c]) << "x " << x << " channel " << c;
            }
        }
    }
}

using tarq_test::Fog;
using tarq_test::Light;
using tarq_test::LookAt;
using tarq_test::RspVertex;
using tarq_test::Viewport;

// Sends the whole vertex table through the program in one dispatch and compares position, texture
// coordinate and colour with the values stored in each table row.
TEST_F(TarqShaderPrograms, RspProcessFollowsTheConsolesVertexPipeline) {
    Tarq::ShaderLibrary library(false, false);
    library.setupCommonShaders(renderInterface.get(), device.get());
    const tarq_test::RspProcessTable table = tarq_test::rspProcessTable();
    const std::vector<float> &viewProj = table.viewProj, &world = table.world;
    const std::vector<Viewport> &viewports = table.viewports;
    const std::vector<Fog> &fogs = table.fogs;
    const std::vector<Light> &lights = table.lights;
    const std::vector<LookAt> &lookAts = table.lookAts;
    const std::vector<RspVertex> &vertices = table.vertices;
    const uint32_t inputs = uint32_t(std::size(vertices));
    // Six more places than there are vertices, so the program also has to produce outputs for
    // which no input exists.
    const uint32_t outputs = inputs + 6;
    std::vector<float> pos, vel, tc, tcVel;
    std::vector<uint8_t> col;
    std::vector<int8_t> norm;
    std::vector<uint32_t> viewProjIndices, worldIndices, fogIndices, lightIndices, lightCounts, lookAtIndices;
    // The program reads each attribute from its own buffer, so the rows are split into parallel
    // streams. The number of values pushed per vertex is fixed by the shader: three for a
    // position, two for a coordinate, four for a colour. Normals get a fourth, zero byte to fill
    // four as well.
    for (const RspVertex &v : vertices) {
        pos.insert(pos.end(), v.pos, v.pos + 3);
        vel.insert(vel.end(), {0, 0, 0});
        tc.insert(tc.end(), v.tc, v.tc + 2);
        tcVel.insert(tcVel.end(), {0, 0});
        col.insert(col.end(), v.col, v.col + 4);
        norm.insert(norm.end(), {v.norm[0], v.norm[1], v.norm[2], 0});
        viewProjIndices.push_back(v.viewProj);
        worldIndices.push_back(v.world);
        fogIndices.push_back(v.fog);
        lightIndices.push_back(v.lightStart);
        lightCounts.push_back(v.lightCount);
        lookAtIndices.push_back(v.lookAt);
    }

    Tarq::RSPProcessDescriptorSet set(device.get());
    // These keep every buffer and view alive until the dispatch has finished. They hold pointers,
    // so growing the vectors doesn't move the objects already bound.
    std::vector<std::unique_ptr<RenderBuffer>> buffers;
    std::vector<std::unique_ptr<RenderBufferFormattedView>> views;
    // For streams the shader reads through a typed view. The format has to match the element type
    // of `data`; norm, for example, needs the signed R8_SINT or negative components would turn
    // into large positive ones.
    const auto typed = [&](uint32_t index, const auto &data, RenderFormat format) {
        buffers.push_back(hostBuffer(data, RenderBufferFlag::FORMATTED));
        views.push_back(buffers.back()->createBufferFormattedView(format));
        set.descriptorSet->setBuffer(index, buffers.back().get(), 0, nullptr, views.back().get());
    };
    // For arrays of whole records or matrices, which are bound as plain storage without a format.
    const auto records = [&](uint32_t index, const auto &data) {
        buffers.push_back(hostBuffer(data, RenderBufferFlag::STORAGE));
        set.descriptorSet->setBuffer(index, buffers.back().get());
    };
    typed(set.srcPos, pos, RenderFormat::R32_FLOAT);
    typed(set.srcVel, vel, RenderFormat::R32_FLOAT);
    typed(set.srcTc, tc, RenderFormat::R32_FLOAT);
    typed(set.srcTcVel, tcVel, RenderFormat::R32_FLOAT);
    typed(set.srcCol, col, RenderFormat::R8_UINT);
    typed(set.srcNorm, norm, RenderFormat::R8_SINT);
    typed(set.srcViewProjIndices, viewProjIndices, RenderFormat::R32_UINT);
    typed(set.srcWorldIndices, worldIndices, RenderFormat::R32_UINT);
    typed(set.srcFogIndices, fogIndices, RenderFormat::R32_UINT);
    typed(set.srcLightIndices, lightIndices, RenderFormat::R32_UINT);
    typed(set.srcLightCounts, lightCounts, RenderFormat::R32_UINT);
    typed(set.srcLookAtIndices, lookAtIndices, RenderFormat::R32_UINT);
    records(set.rspViewportVector, viewports);
    records(set.rspFogVector, fogs);
    records(set.rspLightVector, lights);
    records(set.rspLookAtVector, lookAts);
    records(set.viewProjTransforms, viewProj);
    records(set.worldTransforms, world);
    const uint32_t outputFlags = RenderBufferFlag::STORAGE | RenderBufferFlag::UNORDERED_ACCESS;
    // Prefilled with -1 so that a vertex the program skipped shows up as a wrong value and not as
    // leftover memory.
    auto dstPos = hostBuffer(std::vector<float>(outputs * 4, -1.0f), outputFlags);
    auto dstTc = hostBuffer(std::vector<float>(outputs * 2, -1.0f), outputFlags);
    auto dstCol = hostBuffer(std::vector<float>(outputs * 4, -1.0f), outputFlags);
    // The strides are the element sizes in bytes: four floats for positions and colours, two for
    // texture coordinates.
    const RenderBufferStructuredView float4s = {16, 0}, float2s = {8, 0};
    set.descriptorSet->setBuffer(set.dstPos, dstPos.get(), 0, &float4s);
    set.descriptorSet->setBuffer(set.dstTc, dstTc.get(), 0, &float2s);
    set.descriptorSet->setBuffer(set.dstCol, dstCol.get(), 0, &float4s);

    // Every vertex and those past the inputs, and a count past the outputs.
    struct {
        // The count of 1000 is larger than the output buffers, so the program has to stop at their
        // size by itself. The weights 0 and 1 put all the weight on the current frame.
        uint32_t vertexStart, vertexCount;
        float prevFrameWeight, curFrameWeight;
    } constants = {0, 1000, 0.0f, 1.0f};
    execute([&] {
        // (1000 + 63) / 64 = 16 groups, or 1024 invocations, which matches the count given in the
        // constants and not the smaller number of real outputs.
        dispatch(library.rspProcess, {set.descriptorSet.get()}, &constants, (1000 + 63) / 64, 1);
        RenderBufferBarrier done[] = {{dstPos.get(), RenderBufferAccess::READ},
                                      {dstTc.get(), RenderBufferAccess::READ},
                                      {dstCol.get(), RenderBufferAccess::READ}};
        list->barriers(RenderBarrierStage::COPY, done, 3, nullptr, 0);
    });
    const std::vector<float> outPos = contents<float>(dstPos.get(), outputs * 4);
    const std::vector<float> outTc = contents<float>(dstTc.get(), outputs * 2);
    const std::vector<float> outCol = contents<float>(dstCol.get(), outputs * 4);
    const auto expectField = [](const char *field, uint32_t k, float got, float want) {
        // NaN in the table marks a field without a fixed expectation, and it is skipped. Otherwise
        // the tolerance grows with the value: 100 may be off by about 0.00101, and 0 by 0.00001.
        if (!std::isnan(want)) {
            EXPECT_NEAR(got, want, std::fabs(want) * 1e-5f + 1e-5f) << field << "[" << k << "]";
        }
    };
    for (uint32_t v = 0; v < outputs; v++) {
        // Outputs past the inputs are expected to repeat the last vertex, so its row is used again
        // for them.
        const RspVertex &row = vertices[std::min(v, inputs - 1)];
        SCOPED_TRACE(v < inputs ? row.name : "past the inputs");
        for (uint32_t k = 0; k < 4; k++) {
            expectField("dstPos", k, outPos[v * 4 + k], row.dstPos[k]);
            expectField("dstCol", k, outCol[v * 4 + k], row.dstCol[k]);
        }
        for (uint32_t k = 0; k < 2; k++) {
            expectField("dstTc", k, outTc[v * 2 + k], row.dstTc[k]);
        }
    }
    // Clamped indices read real records, so the results stay finite.
    for (float f : {outPos[7 * 4], outPos[7 * 4 + 3], outCol[7 * 4], outCol[7 * 4 + 3], outTc[7 * 2]}) {
        // Positions 7 and 8 of the table are referred to by number here and below. A row inserted
        // before them would shift both checks to other vertices.
        EXPECT_TRUE(std::isfinite(f)) << "indices past the arrays";
    }
    // Passes when x or y of vertex 8 is infinite or NaN; it isn't required that both are.
    EXPECT_FALSE(std::isfinite(outPos[8 * 4]) && std::isfinite(outPos[8 * 4 + 1])) << "non-finite input";
}

// The program tests one vertex against the depth already drawn and then copies a run of face
// indices. When the vertex is hidden, each copied index becomes that vertex, so the triangle's
// three corners coincide and it covers nothing.
TEST_F(TarqShaderPrograms, VertexDepthTestCollapsesHiddenFaces) {
    Tarq::ShaderLibrary library(false, false);
    library.setupCommonShaders(renderInterface.get(), device.get());
    library.setupMultisamplingShaders(renderInterface.get(), device.get(), strov::RenderMultisampling());
    // The depth already drawn: 0.5 everywhere but 0.25 at pixel (3, 1).
    std::vector<float> depths(4 * 4, 0.5f);
    // Row 1, column 3 of a 4-wide image, that is element 7.
    depths[1 * 4 + 3] = 0.25f;
    auto background = textureWith(depths.data(), 4, 4, 4, RenderFormat::R32_FLOAT);
    // Screen positions at twice the depth image's scale.
    const std::vector<float> positions = {
        1, 1, 0.4f, 1,  // 0: in front of 0.5
        1, 1, 0.5f, 1,  // 1: equal
        1, 1, 0.6f, 1,  // 2: behind
        6, 2, 0.3f, 1,  // 3: pixel (3, 1), behind 0.25
        99, -5, 0.4f, 1, // 4: off the image, read at its nearest edge pixel (3, 0)
    };
    // Different from the vertex numbers in the rows and from the 0xEEEE fill, so each value in the
    // output tells where it came from.
    const std::vector<uint32_t> faces = {10, 11, 12, 13, 14, 15};
    struct Row {
        const char *name;
        // The vertex to test, and the run of `count` indices to copy from srcStart in the source
        // to dstStart in the output.
        uint32_t vertex, srcStart, dstStart, count;
        bool hidden;
    };
    // Screen positions are halved to find the pixel: vertex 3 at (6, 2) lands on (3, 1), where 0.3
    // is not nearer than 0.25. Vertex 4 at (99, -5) is held to pixel (3, 0) and passes with 0.4
    // against 0.5. Starting at source index 4 with a count of 4 gives 14, 15, 15, 15.
    const Row rows[] = {
        {"in front", 0, 0, 0, 3, false},
        {"equal depth is hidden", 1, 3, 0, 3, true},
        {"behind", 2, 0, 0, 3, true},
        {"behind a nearer pixel", 3, 0, 0, 3, true},
        {"past the image", 4, 2, 1, 3, false},
        {"a vertex past the array reads the last one", 1000, 0, 0, 2, false},
        {"faces past the source read its last index", 0, 4, 0, 4, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const uint32_t flags = RenderBufferFlag::STORAGE;
        auto screen = hostBuffer(positions, flags);
        auto source = hostBuffer(faces, flags);
        // Six slots, more than any row writes, so the untouched ones prove that the program keeps
        // to its range.
        auto output = hostBuffer(std::vector<uint32_t>(6, 0xEEEE), flags | RenderBufferFlag::UNORDERED_ACCESS);
        Tarq::RSPVertexTestZDescriptorSet set(device.get());
        const RenderBufferStructuredView float4s = {16, 0}, uints = {4, 0};
        set.descriptorSet->setBuffer(set.screenPos, screen.get(), 0, &float4s);
        set.descriptorSet->setBuffer(set.srcFaceIndices, source.get(), 0, &uints);
        set.descriptorSet->setBuffer(set.dstFaceIndices, output.get(), 0, &uints);
        Tarq::FramebufferRendererDescriptorFramebufferSet framebuffer(device.get());
        framebuffer.descriptorSet->setTexture(framebuffer.gBackgroundDepth, background.get(), RenderTextureLayout::SHADER_READ);
        struct {
            // Two floats followed by four uints, in the shader's order. The scale of 0.5 turns the
            // positions above into pixels of the 4 × 4 depth image.
            float resolutionScale[2];
            uint32_t vertexIndex, srcIndexStart, dstIndexStart, indexCount;
        } constants = {{0.5f, 0.5f}, row.vertex, row.srcStart, row.dstStart, row.count};
        execute([&] {
            dispatch(library.rspVertexTestZ, {set.descriptorSet.get(), framebuffer.descriptorSet.get()}, &constants, 1, 1);
            RenderBufferBarrier done = {output.get(), RenderBufferAccess::READ};
            list->barriers(RenderBarrierStage::COPY, &done, 1, nullptr, 0);
        });
        const std::vector<uint32_t> out = contents<uint32_t>(output.get(), 6);
        for (uint32_t d = 0; d < 6; d++) {
            uint32_t expected = 0xEEEE;
            // Only slots from dstStart up to, but not including, dstStart + count may change. For
            // a start of 1 and a count of 3 these are 1, 2 and 3, while 0, 4 and 5 keep 0xEEEE.
            if (d >= row.dstStart && d < row.dstStart + row.count) {
                const uint32_t k = d - row.dstStart;
                // Source reads past the sixth index are expected to return the last one, 15. The
                // explicit size_t is needed because std::min wants both arguments to be of one
                // type.
                expected = row.hidden ? row.vertex : faces[std::min<size_t>(row.srcStart + k, faces.size() - 1)];
            }
            EXPECT_EQ(out[d], expected) << "index " << d;
        }
    }
}

}  // namespace
