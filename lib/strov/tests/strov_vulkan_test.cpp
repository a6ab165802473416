// The Vulkan back end on the real device (lavapipe here), with the Khronos
// validation layer on: any validation error fails the test.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

#include "aesk_testing/host_guards.h"
#include "aesk_testing/program_folder.h"
#include "aesk_testing/shell_output.h"
#include "strov/descriptor_builders.h"
#include "strov_solid_pipeline.h"
#include "strov_validation.h"
#include "vulkan/vulkan_objects.h"

using namespace strov;

namespace {

// Opens the file positioned at its end, so that tellg gives the size in bytes, then rewinds and
// reads it as 32-bit words. A file that cannot be opened gives an empty vector rather than a
// failure, so the caller has to check for that: loadShader reports it as a test failure, and
// ObjectsThatCannotBeMadeAreNull stops on it.
std::vector<uint32_t> readSpirv(const std::string &name) {
    std::ifstream file(std::string(STROV_TEST_SHADER_DIR) + "/" + name + ".spv", std::ios::binary | std::ios::ate);
    if (!file) {
        return {};
    }
    // The size is rounded down to whole words: a file of 1000 bytes gives 250 words, and 1002
    // bytes would also give 250. The seekg that follows is needed because the stream was opened at
    // its end and a read from there would deliver nothing.
    std::vector<uint32_t> words(size_t(file.tellg()) / 4);
    file.seekg(0);
    file.read(reinterpret_cast<char *>(words.data()), std::streamsize(words.size() * 4));
    return words;
}

// vulkaninfo's report ("--summary" or the whole). The device's report needs
// no window system, and without a display named vulkaninfo leaves out its
// surface section: with one, it connects to the X server several times for
// that section, and a connection the server refuses (a busy server with many
// test clients) ends the whole report with no device in it.
std::string vulkaninfoReport(const std::string &arguments = "") {
    // Standard error is discarded, so the loader's and driver's chatter does not mix with the
    // lines the parsers below look at.
    const aesk_testing::ShellResult report =
        aesk_testing::shell_run("env -u DISPLAY -u WAYLAND_DISPLAY vulkaninfo " + arguments + " 2>/dev/null");
    // This check does not stop the caller, which still receives whatever was printed. Both callers
    // therefore look for "deviceName" in the text themselves before they parse it. The failure
    // message is cut to 2000 characters because the full report is long.
    EXPECT_EQ(report.exit_code, 0) << report.output.substr(0, 2000);
    return report.output;
}

// One GPU as vulkaninfo prints it. All three values stay text, the vendor number included, and a
// key that never appears leaves its string empty; DeviceMatchesVulkaninfo does the conversion.
struct ReportedGpu {
    std::string name, type, vendor;
};

// The GPUs of `vulkaninfo --summary`, each from its "key = value" lines.
std::vector<ReportedGpu> parseVulkaninfoSummary(const std::string &summary) {
    // The text is walked line by line. A line that begins with "GPU" in its first column opens a
    // new entry, and the "key = value" lines after it fill the newest entry. Two such headers
    // therefore give two entries, each with its own name, type and vendor, and a report without a
    // header gives an empty vector.
    std::vector<ReportedGpu> gpus;
    size_t begin = 0;
    while (begin < summary.size()) {
        size_t end = summary.find('\n', begin);
        // The last line may lack a newline. Its end is then the end of the text, and begin moves
        // one past it, which ends the loop.
        if (end == std::string::npos) {
            end = summary.size();
        }
        const std::string line = summary.substr(begin, end - begin);
        begin = end + 1;
        const size_t equals = line.find(" = ");
        if (line.rfind("GPU", 0) == 0) {
            gpus.emplace_back();
        }
        // Lines without " = " are headings, rules or blanks. Lines before the first GPU header,
        // such as the instance's own values, have no entry to go into, and calling back() on the
        // empty vector would be undefined.
        if (equals == std::string::npos || gpus.empty()) {
            continue;
        }
        // The key runs from the first character that is not blank to the next space, so the
        // padding that lines up the equals signs is dropped. A line of a tab, "deviceType",
        // several spaces and "= PHYSICAL_DEVICE_TYPE_CPU" gives the key "deviceType" and, three
        // characters past the position of " = ", the value "PHYSICAL_DEVICE_TYPE_CPU".
        const size_t keyBegin = line.find_first_not_of(" \t");
        const std::string key = line.substr(keyBegin, line.find(' ', keyBegin) - keyBegin);
        const std::string value = line.substr(equals + 3);
        if (key == "deviceName") gpus.back().name = value;
        if (key == "deviceType") gpus.back().type = value;
        if (key == "vendorID") gpus.back().vendor = value;
    }
    return gpus;
}

// A position in clip space, two floats and nothing else. Its layout has to agree with the
// R32G32_FLOAT input element and the slot stride in StrovVulkanDrawing, since arrays of it are
// copied into vertex buffers byte for byte.
struct Vertex {
    float x, y;
};

} // namespace

// The fixture each test here builds on: an interface, one device, and one direct queue with a list
// and a fence that a test can use again and again. A list may be recorded again once its last
// submission has finished, which submitAndWait guarantees. Errors from the validation layer are
// gathered during the whole test and judged in TearDown, so a test may fail there although its own
// checks passed.
class StrovVulkan : public ::testing::Test {
protected:
    void SetUp() override {
        AESK_NEEDS_VULKAN_DEVICE();
        // This comes before createInterface because the hook is set for the interface that is made
        // next. It also empties the error list, so errors from an earlier test are not charged to
        // this one.
        test::startValidation();
        renderInterface = createInterface(Api::Vulkan);
        ASSERT_NE(renderInterface, nullptr);
        // Without a messenger no validation message would reach the error list, and the check in
        // TearDown would pass whatever the test did. A missing layer is therefore a failure and
        // not a skip.
        ASSERT_NE(static_cast<VulkanInterface *>(renderInterface.get())->debugMessenger, VK_NULL_HANDLE)
            << "the validation layer must be installed";
        device = renderInterface->createDevice("");
        ASSERT_NE(device, nullptr);
        // From here on the pointers are used without a check, as the two asserts above have ended
        // SetUp if the interface or the device is missing.
        queue = device->createCommandQueue(RenderCommandListType::DIRECT);
        list = queue->createCommandList();
        fence = device->createCommandFence();
    }

    void TearDown() override {
        // The order matters: what was made from the queue or the device goes before them, and the
        // device goes before the interface. The error check comes last because the layer reports
        // objects that are still alive when the device is destroyed. After a SetUp that stopped
        // early some pointers are null, and reset on those does nothing.
        list.reset();
        queue.reset();
        fence.reset();
        device.reset();
        renderInterface.reset();
        test::expectNoValidationErrors();
    }

    // Gives the tests the back end's own fields, such as the allocator and the queue families. The
    // cast is unchecked and holds because SetUp asks for Api::Vulkan.
    VulkanDevice *vulkanDevice() { return static_cast<VulkanDevice *>(device.get()); }

    // Runs the fixture's list and blocks until the GPU has finished it. The list must have been
    // ended before the call. Afterwards its buffers can be read, the resources it names can be
    // destroyed, and both list and fence can be used for the next round.
    void submitAndWait() {
        const RenderCommandList *lists[] = {list.get()};
        queue->executeCommandLists(lists, 1, nullptr, 0, nullptr, 0, fence.get());
        queue->waitForCommandFence(fence.get());
    }

    // A missing file is recorded as a failure but does not stop the test here. createShader is
    // then called with no code and gives null, as ObjectsThatCannotBeMadeAreNull shows, so the
    // caller may get a null shader.
    std::unique_ptr<RenderShader> loadShader(const std::string &name, const char *entry) {
        const std::vector<uint32_t> code = readSpirv(name);
        EXPECT_FALSE(code.empty()) << name;
        // The size is passed in bytes, hence four for each word.
        return device->createShader(code.data(), code.size() * 4, entry, RenderShaderFormat::SPIRV);
    }

    // Makes a buffer in upload memory and fills it from the CPU, with no command list involved.
    // The data is copied before the function returns, so the caller's array may go away; the
    // buffer itself has to live until the submission that reads it has finished.
    std::unique_ptr<RenderBuffer> uploadBuffer(const void *data, uint64_t size, uint32_t flags) {
        auto buffer = device->createBuffer(RenderBufferDesc::UploadBuffer(size, flags));
        void *mapped = buffer->map();
        memcpy(mapped, data, size);
        buffer->unmap();
        return buffer;
    }

    // Reads a colour texture's mip level back through a placed footprint.
    // The texture is left in COPY_SOURCE.
    std::vector<uint8_t> readTexture(RenderTexture *texture, uint32_t width, uint32_t height, uint32_t bytesPerTexel,
                                     uint32_t mip = 0) {
        // The footprint is packed tightly, with rows as wide as the image and no padding: 32 by 32
        // texels of 4 bytes take 4096 bytes, and texel (x, y) starts at (y * width + x) * 4. For a
        // mip level the caller passes that level's width and height, not the texture's. Widening
        // to 64 bits first keeps the product from wrapping.
        const uint64_t size = uint64_t(width) * height * bytesPerTexel;
        auto readback = device->createBuffer(RenderBufferDesc::ReadbackBuffer(size));
        const RenderFormat format = static_cast<VulkanTexture *>(texture)->desc.format;
        // The fixture's own list is recorded afresh here, so whatever the test recorded before
        // must already have been submitted and waited for.
        list->begin();
        const RenderTextureBarrier barrier = {texture, RenderTextureLayout::COPY_SOURCE};
        list->barriers(RenderBarrierStage::COPY, nullptr, 0, &barrier, 1);
        list->copyTextureRegion(RenderTextureCopyLocation::PlacedFootprint(readback.get(), format, width, height, 1, width),
                                RenderTextureCopyLocation::Subresource(texture, mip));
        list->end();
        submitAndWait();
        std::vector<uint8_t> bytes(size);
        const RenderRange range = {0, size};
        // The mapped memory goes away with the readback buffer at the end of this function, so the
        // bytes are copied into a vector the caller owns.
        memcpy(bytes.data(), readback->map(0, &range), size);
        readback->unmap(0, &range);
        return bytes;
    }

    // Passing null for the colour gives a framebuffer with depth alone, as the count then is 0.
    // The description points at a local array, which lasts just as long as the createFramebuffer
    // call needs it.
    std::unique_ptr<RenderFramebuffer> framebufferOver(const RenderTexture *color, const RenderTexture *depth = nullptr) {
        const RenderTexture *colors[] = {color};
        RenderFramebufferDesc desc;
        desc.colorAttachments = colors;
        desc.colorAttachmentsCount = color != nullptr ? 1 : 0;
        desc.depthAttachment = depth;
        return device->createFramebuffer(desc);
    }

    // Declared from owner to owned. Members are destroyed in reverse order, so the fence, list and
    // queue would still go before the device and the interface if TearDown had not already
    // released them.
    std::unique_ptr<RenderInterface> renderInterface;
    std::unique_ptr<RenderDevice> device;
    std::unique_ptr<RenderCommandQueue> queue;
    std::unique_ptr<RenderCommandList> list;
    std::unique_ptr<RenderCommandFence> fence;
};

TEST_F(StrovVulkan, DeviceMatchesVulkaninfo) {
    AESK_NEEDS_PROGRAM("vulkaninfo", "vulkan-tools");
    const std::string summary = vulkaninfoReport("--summary");
    ASSERT_NE(summary.find("deviceName"), std::string::npos) << "vulkaninfo reported no device";
    const RenderDeviceDescription &description = device->getDescription();
    const std::vector<ReportedGpu> gpus = parseVulkaninfoSummary(summary);
    // The device was picked by the back end, so the entry is looked up by name rather than taken
    // as the first one. On a machine with two GPUs the chosen one may be either.
    auto reported = std::find_if(gpus.begin(), gpus.end(), [&](const ReportedGpu &gpu) { return gpu.name == description.name; });
    ASSERT_NE(reported, gpus.end()) << description.name << " is not among vulkaninfo's GPUs";
    // vulkaninfo prints the vendor as hexadecimal text, and in base 16 stoul accepts a leading
    // "0x". "0x10" gives 16.
    EXPECT_EQ(description.vendorId, std::stoul(reported->vendor, nullptr, 16));
    const std::pair<const char *, RenderDeviceType> types[] = {
        {"PHYSICAL_DEVICE_TYPE_OTHER", RenderDeviceType::UNKNOWN},
        {"PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU", RenderDeviceType::INTEGRATED},
        {"PHYSICAL_DEVICE_TYPE_DISCRETE_GPU", RenderDeviceType::DISCRETE},
        {"PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU", RenderDeviceType::VIRTUAL},
        {"PHYSICAL_DEVICE_TYPE_CPU", RenderDeviceType::CPU},
    };
    // The table pairs each type name with the value the back end should give. A name that is not
    // in the table stops the test with that name in the message, instead of being taken for
    // UNKNOWN.
    auto type = std::find_if(std::begin(types), std::end(types), [&](const auto &entry) { return reported->type == entry.first; });
    ASSERT_NE(type, std::end(types)) << reported->type;
    EXPECT_EQ(description.type, type->second);
    EXPECT_NE(std::find(renderInterface->getDeviceNames().begin(), renderInterface->getDeviceNames().end(), description.name),
              renderInterface->getDeviceNames().end());
    EXPECT_EQ(renderInterface->getCapabilities().shaderFormat, RenderShaderFormat::SPIRV);
    EXPECT_GT(description.dedicatedVideoMemory, 0u);

    // The capability set derives from what the device reports, not its name.
    const VulkanDevice *vulkan = vulkanDevice();
    const RenderDeviceCapabilities &caps = device->getCapabilities();
    EXPECT_TRUE(caps.resolveTextureRegion);
    EXPECT_FALSE(caps.raytracingStateUpdate);
    // The limit is 512 MiB, 512 * 1024 * 1024 = 536870912 bytes, and the comparison is strict: a
    // device with exactly that much does not prefer HDR.
    EXPECT_EQ(caps.preferHDR, description.dedicatedVideoMemory > 536870912ull);
    EXPECT_EQ(vulkan->nullBuffer == nullptr, vulkan->nullDescriptor);
    EXPECT_EQ(vulkan->dummyTexture == nullptr, caps.descriptorIndexing);
    // A depth format has to be answered from the depth limits and a colour format from the colour
    // limits. The two masks may be equal on a given device, in which case a mix-up would not show
    // here.
    EXPECT_EQ(device->getSampleCountsSupported(RenderFormat::D16_UNORM),
              vulkan->physicalDeviceProperties.limits.framebufferDepthSampleCounts);
    EXPECT_EQ(device->getSampleCountsSupported(RenderFormat::R8G8B8A8_UNORM),
              vulkan->physicalDeviceProperties.limits.framebufferColorSampleCounts);
    EXPECT_EQ(device->reservedQueryA(), 0u);
    EXPECT_EQ(device->reservedQueryB(), 0u);
}

// The first "name = true/false" of vulkaninfo's full report.
bool vulkaninfoFeature(const std::string &report, const std::string &name) {
    size_t at = 0;
    // The name may also occur inside longer names or in running text, so each hit is cut out up to
    // the end of its line and accepted if the name is followed by a space and the line holds " =
    // ". A search for "geometryShader" thus passes over a line with "geometryShaderFoo = true" and
    // goes on to the next hit.
    while ((at = report.find(name, at)) != std::string::npos) {
        const size_t end = report.find('\n', at);
        const std::string line = report.substr(at, end - at);
        // The search resumes at the line's end, so a rejected line is not looked at twice. On a
        // last line without a newline, end is npos; substr then takes the rest, and the next find
        // starts at npos and ends the loop.
        at = end;
        if (line.rfind(name + " ", 0) == 0 && line.find(" = ") != std::string::npos) {
            return line.find("true") != std::string::npos;
        }
    }
    // A name that is not found fails the test besides returning false. Otherwise a misspelt name
    // would agree with any capability that happens to be off.
    ADD_FAILURE() << name << " is not in vulkaninfo's report";
    return false;
}

// The first "name = number" of vulkaninfo's full report.
uint32_t vulkaninfoLimit(const std::string &report, const std::string &name) {
    size_t at = 0;
    // Finds its line in the same way as vulkaninfoFeature, with a number in place of the word.
    while ((at = report.find(name, at)) != std::string::npos) {
        const size_t end = report.find('\n', at);
        const std::string line = report.substr(at, end - at);
        at = end;
        const size_t equals = line.find(" = ");
        if (line.rfind(name + " ", 0) == 0 && equals != std::string::npos) {
            // stoul stops at the first character that is not a digit, so text after the number
            // does no harm. A line whose value does not begin with a number would make it throw,
            // which fails the test.
            return uint32_t(std::stoul(line.substr(equals + 3)));
        }
    }
    ADD_FAILURE() << name << " is not in vulkaninfo's report";
    // The 0 is there to give the caller something to compare; the failure is already recorded on
    // the line above.
    return 0;
}

TEST_F(StrovVulkan, CapabilitiesMatchVulkaninfo) {
    AESK_NEEDS_PROGRAM("vulkaninfo", "vulkan-tools");
    const std::string report = vulkaninfoReport();
    ASSERT_NE(report.find("deviceName"), std::string::npos) << "vulkaninfo reported no device";
    // The helpers return the first match in the whole report. With two GPUs that could be the
    // other device's value, so the test gives up there instead of comparing the wrong pair.
    if (parseVulkaninfoSummary(vulkaninfoReport("--summary")).size() != 1) {
        GTEST_SKIP() << "the report's first values belong to one GPU only when there is one";
    }
    const RenderDeviceCapabilities &caps = device->getCapabilities();
    EXPECT_EQ(caps.geometryShader, vulkaninfoFeature(report, "geometryShader"));
    EXPECT_EQ(caps.scalarBlockLayout, vulkaninfoFeature(report, "scalarBlockLayout"));
    EXPECT_EQ(caps.bufferDeviceAddress, vulkaninfoFeature(report, "bufferDeviceAddress"));
    // Descriptor indexing counts as present when all three features are there, since a boundless
    // range needs each of them. The operator stops at the first false, so a later feature is not
    // looked up once an earlier one is off.
    EXPECT_EQ(caps.descriptorIndexing, vulkaninfoFeature(report, "descriptorBindingPartiallyBound") &&
                                           vulkaninfoFeature(report, "descriptorBindingVariableDescriptorCount") &&
                                           vulkaninfoFeature(report, "runtimeDescriptorArray"));
    // For these two capabilities it is enough that the extension's name occurs somewhere in the
    // report, so find is used and no value is read.
    EXPECT_EQ(caps.samplerMirrorClampToEdge, report.find("VK_KHR_sampler_mirror_clamp_to_edge") != std::string::npos);
    EXPECT_EQ(caps.displayTiming, report.find("VK_GOOGLE_display_timing") != std::string::npos);
    // Tested in one direction: without the extension the capability has to be off, while a device
    // that lists the extension may still have it on or off.
    if (report.find("VK_EXT_sample_locations") == std::string::npos) {
        EXPECT_FALSE(caps.sampleLocations);
    }
    const bool raytracingExtensions = report.find("VK_KHR_ray_tracing_pipeline") != std::string::npos &&
                                      report.find("VK_KHR_acceleration_structure") != std::string::npos;
    // The extensions are tested first on purpose. When they are missing, the operator stops there
    // and the two features are not looked up; a lookup of a name the report leaves out would
    // itself fail the test. The handle size below is guarded in the same way and must then be 0.
    EXPECT_EQ(caps.raytracing, raytracingExtensions && vulkaninfoFeature(report, "rayTracingPipeline") &&
                                   vulkaninfoFeature(report, "accelerationStructure"));
    EXPECT_EQ(vulkanDevice()->rtPipelineProperties.shaderGroupHandleSize,
              raytracingExtensions ? vulkaninfoLimit(report, "shaderGroupHandleSize") : 0u);
    EXPECT_EQ(vulkanDevice()->indexTypeUint8, vulkaninfoFeature(report, "indexTypeUint8"));
    EXPECT_EQ(vulkanDevice()->nullDescriptor, vulkaninfoFeature(report, "nullDescriptor"));
    EXPECT_EQ(caps.maxPerStageSampledImages, vulkaninfoLimit(report, "maxPerStageDescriptorSampledImages"));
    EXPECT_EQ(caps.maxPerStageResources, vulkaninfoLimit(report, "maxPerStageResources"));
    EXPECT_EQ(caps.maxPerStageStorageImages, vulkaninfoLimit(report, "maxPerStageDescriptorStorageImages"));
    EXPECT_EQ(caps.maxPerStageStorageBuffers, vulkaninfoLimit(report, "maxPerStageDescriptorStorageBuffers"));
    EXPECT_EQ(caps.maxPerStageSamplers, vulkaninfoLimit(report, "maxPerStageDescriptorSamplers"));
    EXPECT_EQ(caps.maxPerStageUniformBuffers, vulkaninfoLimit(report, "maxPerStageDescriptorUniformBuffers"));
    EXPECT_EQ(caps.maxTextureDimension2D, vulkaninfoLimit(report, "maxImageDimension2D"));
}

TEST_F(StrovVulkan, NoDeviceOfAKnownTypeIsSkippedForAPreferredName) {
    // A preferred name that matches nothing falls back to the ranking.
    auto second = renderInterface->createDevice("no such GPU");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getDescription().name, device->getDescription().name);
}

TEST_F(StrovVulkan, BufferRoundTripIsByteExact) {
    constexpr uint64_t size = 1 << 20;
    std::vector<uint8_t> pattern(size);
    for (uint64_t i = 0; i < size; i++) {
        // The product is 64 bits wide and the cast keeps bits 13 to 20 of it, so the first bytes
        // are 0, 187 and 119. Neighbouring bytes differ irregularly, and a copy that is shifted or
        // cut short does not match by chance as it might with a constant or a simple count.
        pattern[i] = uint8_t((i * 2654435761u) >> 13);
    }
    // The source comes from a linear upload pool, the middle buffer is
    // committed, the readback buffer shares a block.
    RenderPoolDesc poolDesc;
    poolDesc.heapType = RenderHeapType::UPLOAD;
    poolDesc.useLinearAlgorithm = true;
    poolDesc.allowOnlyBuffers = true;
    // The pool is declared before the buffers taken from it, so at the end of the test the buffers
    // are destroyed first and give their places back to a pool that still exists.
    auto pool = device->createPool(poolDesc);
    auto upload = pool->createBuffer(RenderBufferDesc::UploadBuffer(size));
    auto *vulkanUpload = static_cast<VulkanBuffer *>(upload.get());
    EXPECT_NE(vulkanUpload->allocation.block, nullptr);
    memcpy(upload->map(), pattern.data(), size);
    const RenderRange written = {0, size};
    // The range names the bytes the CPU wrote. Memory that is not coherent has to be flushed for
    // them before the GPU reads, so a range that is too small could leave part of the pattern
    // behind.
    upload->unmap(0, &written);
    RenderBufferDesc middleDesc = RenderBufferDesc::DefaultBuffer(size);
    middleDesc.committed = true;
    auto middle = device->createBuffer(middleDesc);
    EXPECT_EQ(static_cast<VulkanBuffer *>(middle.get())->allocation.block, nullptr) << "committed buffers get memory of their own";
    auto readback = device->createBuffer(RenderBufferDesc::ReadbackBuffer(size));

    list->begin();
    list->copyBuffer(middle.get(), upload.get());
    RenderBufferBarrier barrier = {middle.get(), RenderBufferAccess::READ};
    // Both copies are in one list, and without a barrier the second could read the middle buffer
    // before the first has finished writing it. The list alone does not order their memory
    // accesses.
    list->barriers(RenderBarrierStage::COPY, &barrier, 1, nullptr, 0);
    list->copyBufferRegion({readback.get(), 0}, {middle.get(), 0}, size);
    list->end();
    submitAndWait();

    const RenderRange range = {0, size};
    const auto *bytes = static_cast<const uint8_t *>(readback->map(0, &range));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(memcmp(bytes, pattern.data(), size), 0);
    readback->unmap(0, nullptr);

    // The linear pool places the next buffer after the first.
    auto uploadTwo = pool->createBuffer(RenderBufferDesc::UploadBuffer(4096));
    EXPECT_NE(static_cast<VulkanBuffer *>(uploadTwo.get())->allocation.offset, vulkanUpload->allocation.offset);
}

TEST_F(StrovVulkan, TextureFootprintRoundTrip) {
    struct Case {
        RenderFormat format;
        uint32_t width, height, rowWidth, bufferBytes;
    };
    // The sizes are worked out by hand so that the footprint code is checked against something it
    // did not compute. The RGBA8 case has 16 * 8 texels of 4 bytes, 512 in all. The BC1 case has 8
    // / 4 = 2 rows of blocks, so 3 * 2 * 8 = 48 bytes; counting width 10 as 2 blocks would lose a
    // third of them.
    const Case cases[] = {
        {RenderFormat::R8G8B8A8_UNORM, 16, 8, 16, 16 * 8 * 4},
        // BC1, width 10: rows of 3 blocks (12 texels), 8 bytes per block.
        {RenderFormat::BC1_UNORM, 10, 8, 10, 3 * 2 * 8},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> data(c.bufferBytes);
        for (uint32_t i = 0; i < c.bufferBytes; i++) {
            // Byte 0 is 3, byte 36 is 255 and byte 37 wraps to 6. As 7 is odd, the pattern goes
            // through all 256 values before it repeats, so a row or block that lands elsewhere is
            // noticed.
            data[i] = uint8_t(i * 7 + 3);
        }
        auto upload = uploadBuffer(data.data(), data.size(), RenderBufferFlag::NONE);
        auto texture = device->createTexture(RenderTextureDesc::Texture2D(c.width, c.height, 1, c.format));
        auto readback = device->createBuffer(RenderBufferDesc::ReadbackBuffer(c.bufferBytes));
        list->begin();
        RenderTextureBarrier barrier = {texture.get(), RenderTextureLayout::COPY_DEST};
        list->barriers(RenderBarrierStage::COPY, nullptr, 0, &barrier, 1);
        list->copyTextureRegion(RenderTextureCopyLocation::Subresource(texture.get()),
                                RenderTextureCopyLocation::PlacedFootprint(upload.get(), c.format, c.width, c.height, 1, c.rowWidth));
        // The same texture is first the target and then the source of a copy. This barrier changes
        // its layout and also makes the second copy wait for the first one's writes.
        barrier.layout = RenderTextureLayout::COPY_SOURCE;
        list->barriers(RenderBarrierStage::COPY, nullptr, 0, &barrier, 1);
        list->copyTextureRegion(RenderTextureCopyLocation::PlacedFootprint(readback.get(), c.format, c.width, c.height, 1, c.rowWidth),
                                RenderTextureCopyLocation::Subresource(texture.get()));
        list->end();
        submitAndWait();
        const auto *bytes = static_cast<const uint8_t *>(readback->map());
        EXPECT_EQ(memcmp(bytes, data.data(), data.size()), 0) << "format " << uint32_t(c.format);
        readback->unmap();
    }
}

TEST_F(StrovVulkan, TextureViewsClampSlicesPastTheEnd) {
    RenderTextureDesc desc = RenderTextureDesc::Texture2D(32, 32, 5, RenderFormat::R8G8B8A8_UNORM);
    auto texture = device->createTexture(desc);
    RenderTextureViewDesc viewDesc;
    viewDesc.format = RenderFormat::R8G8B8A8_UNORM;
    viewDesc.dimension = RenderTextureViewDimension::TEXTURE_2D;
    // The texture has five levels, 32, 16, 8, 4 and 2 texels wide, so slice 2 is inside it. The
    // description does not say how many levels the view takes. A count running past the fifth
    // would be an error to the validation layer, which fails the test in TearDown even though the
    // handle is valid.
    viewDesc.mipSlice = 2;
    auto remaining = texture->createTextureView(viewDesc);
    EXPECT_NE(static_cast<VulkanTextureView *>(remaining.get())->vk, VK_NULL_HANDLE);
    // Slice 9 lies beyond the five levels, and array index 4 beyond the single layer. The view
    // still has to be made, and the silent validation layer is what shows that the numbers
    // reaching Vulkan were inside the texture.
    viewDesc.mipSlice = 9;
    viewDesc.arrayIndex = 4;
    auto pastEnd = texture->createTextureView(viewDesc);
    EXPECT_NE(static_cast<VulkanTextureView *>(pastEnd.get())->vk, VK_NULL_HANDLE);
}

// Adds to the base fixture what the drawing tests share: the solid colour shaders, their pipeline
// layout, and helpers that record the usual opening of a pass. The input slot and element are
// members because the pipeline descriptions hold pointers to them.
class StrovVulkanDrawing : public StrovVulkan {
protected:
    void SetUp() override {
        StrovVulkan::SetUp();
        // A fatal assert in the base SetUp returns from that function alone and control comes back
        // here. Going on would use the device that could not be made.
        if (HasFatalFailure()) {
            return;
        }
        solidVS = loadShader("solid_VSMain", "VSMain");
        solidPS = loadShader("solid_PSMain", "PSMain");
        PipelineLayoutBuilder builder;
        builder.begin();
        // Sixteen bytes are the four floats of the colour that beginSolidPass pushes, visible to
        // the pixel stage.
        builder.addPushConstant(0, 0, 16, RenderShaderStageFlag::PIXEL);
        builder.end();
        solidLayout = device->createPipelineLayout(builder.layoutDesc);
    }

    void TearDown() override {
        // These were made from the device, so they have to go before the base TearDown destroys
        // it.
        solidLayout.reset();
        solidVS.reset();
        solidPS.reset();
        StrovVulkan::TearDown();
    }

    // The sample count has to match the framebuffer the pipeline draws into, so the multisampling
    // test passes 4. The depth format stays UNKNOWN for a pass without a depth attachment.
    std::unique_ptr<RenderPipeline> solidPipeline(RenderFormat format, uint32_t samples = 1, RenderFormat depth = RenderFormat::UNKNOWN) {
        RenderGraphicsPipelineDesc desc =
            fixtures::solidPipelineDesc(solidLayout.get(), solidVS.get(), solidPS.get(), &inputSlot, &inputElement, format, samples);
        desc.depthTargetFormat = depth;
        return device->createGraphicsPipeline(desc);
    }

    void bindVertices(const RenderBuffer *buffer) {
        // The view covers exactly three vertices, 3 * 8 = 24 bytes.
        // EightBitIndicesWithAndWithoutTheExtension has four vertices and sets a view of its own.
        const RenderVertexBufferView view = {{buffer, 0}, 3 * sizeof(Vertex)};
        list->setVertexBuffers(0, &view, 1, &inputSlot);
    }

    // Begins the list with `target` cleared to black and the solid pipeline
    // bound with `color`.
    void beginSolidPass(RenderTexture *target, const RenderFramebuffer *framebuffer, uint32_t size, const RenderPipeline *pipeline,
                        const float color[4]) {
        // The caller adds the vertices and the draws, then ends and submits the list. The barrier
        // comes before setFramebuffer because the target must be in its attachment layout when the
        // pass opens. Push constants come after the layout, which tells where they go.
        list->begin();
        const RenderTextureBarrier barrier = {target, RenderTextureLayout::COLOR_WRITE};
        list->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &barrier, 1);
        list->setFramebuffer(framebuffer);
        setViewportAndScissor(size, size);
        list->clearColor(0, {0, 0, 0, 1});
        list->setPipeline(pipeline);
        list->setGraphicsPipelineLayout(solidLayout.get());
        list->setGraphicsPushConstants(0, color);
    }

    // Pipelines here leave the viewport and scissor to the list, so both must be set in each
    // recording before its first draw. The depth range is the full 0 to 1.
    void setViewportAndScissor(uint32_t width, uint32_t height) {
        const RenderViewport viewport = {0, 0, float(width), float(height), 0, 1};
        const RenderRect scissor = {0, 0, int32_t(width), int32_t(height)};
        list->setViewports(&viewport, 1);
        list->setScissors(&scissor, 1);
    }

    RenderInputSlot inputSlot = {0, sizeof(Vertex), RenderInputSlotClassification::PER_VERTEX_DATA};
    RenderInputElement inputElement = {"POSITION", 0, 0, RenderFormat::R32G32_FLOAT, 0, 0};
    std::unique_ptr<RenderShader> solidVS, solidPS;
    std::unique_ptr<RenderPipelineLayout> solidLayout;
};

TEST_F(StrovVulkanDrawing, TexturedTriangleWithDepth) {
    constexpr uint32_t size = 32;
    // A 2x2 red texture, uploaded through a footprint.
    const uint32_t texels[4] = {0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF};
    auto texelUpload = uploadBuffer(texels, sizeof(texels), RenderBufferFlag::NONE);
    auto texture = device->createTexture(RenderTextureDesc::Texture2D(2, 2, 1, RenderFormat::R8G8B8A8_UNORM));
    auto target = device->createTexture(RenderTextureDesc::Texture2D(size, size, 1, RenderFormat::R8G8B8A8_UNORM, RenderTextureFlag::RENDER_TARGET));
    auto depth = device->createTexture(RenderTextureDesc::Texture2D(size, size, 1, RenderFormat::D32_FLOAT, RenderTextureFlag::DEPTH_TARGET));
    auto sampler = device->createSampler(RenderSamplerDesc());

    // The texture range is the boundless last range: without descriptor
    // indexing it is a fixed array whose unwritten slot holds a stand-in.
    DescriptorSetBuilder setBuilder;
    setBuilder.begin();
    const uint32_t samplerIndex = setBuilder.addSampler(0);
    const uint32_t textureIndex = setBuilder.addTexture(1, 8192);
    // The second argument is the real size of the boundless range, 2, although up to 8192 textures
    // are declared for it. That leaves slot 1 of the range unwritten, and textureIndex + 2 is the
    // first index past its end.
    setBuilder.end(true, 2);
    PipelineLayoutBuilder layoutBuilder;
    layoutBuilder.begin();
    // Twenty bytes are the four floats of the colour and the one float of depth in Push below. The
    // range is shared by both stages, so one call sets all of it.
    layoutBuilder.addPushConstant(0, 0, 20, RenderShaderStageFlag::VERTEX | RenderShaderStageFlag::PIXEL);
    layoutBuilder.addDescriptorSet(setBuilder);
    layoutBuilder.end();
    auto layout = device->createPipelineLayout(layoutBuilder.layoutDesc);
    auto set = device->createDescriptorSet(setBuilder.descriptorSetDesc);
    set->setSampler(samplerIndex, sampler.get());
    // The layout given here is the one the texture will have when the draw runs, not its present
    // one: the texture is uploaded and moved to SHADER_READ later, in the list.
    set->setTexture(textureIndex, texture.get(), RenderTextureLayout::SHADER_READ);
    // Past the boundless range's real size and far past it: dropped.
    set->setTexture(textureIndex + 2, texture.get(), RenderTextureLayout::SHADER_READ);
    set->setTexture(9000, texture.get(), RenderTextureLayout::SHADER_READ);

    auto vs = loadShader("textured_VSMain", "VSMain");
    auto ps = loadShader("textured_PSMain", "PSMain");
    RenderGraphicsPipelineDesc desc;
    desc.pipelineLayout = layout.get();
    desc.vertexShader = vs.get();
    desc.pixelShader = ps.get();
    desc.renderTargetCount = 1;
    desc.renderTargetFormat[0] = RenderFormat::R8G8B8A8_UNORM;
    desc.depthTargetFormat = RenderFormat::D32_FLOAT;
    desc.depthEnabled = true;
    desc.depthWriteEnabled = true;
    desc.depthFunction = RenderComparisonFunction::LESS;
    desc.inputSlots = &inputSlot;
    desc.inputSlotsCount = 1;
    desc.inputElements = &inputElement;
    desc.inputElementsCount = 1;
    auto pipeline = device->createGraphicsPipeline(desc);
    ASSERT_NE(static_cast<VulkanGraphicsPipeline *>(pipeline.get())->vk, VK_NULL_HANDLE);

    // Top-left half of the target (Vulkan's y points down).
    const Vertex vertices[3] = {{-1, -1}, {1, -1}, {-1, 1}};
    auto vertexBuffer = uploadBuffer(vertices, sizeof(vertices), RenderBufferFlag::VERTEX);
    auto framebuffer = framebufferOver(target.get(), depth.get());
    EXPECT_EQ(framebuffer->getWidth(), size);

    struct Push {
        float color[4];
        float depth;
    };
    // Depth is cleared to 1.0 and the test is LESS with writes on. The first triangle passes with
    // 0.5 < 1.0 and stores 0.5; the second is compared with that and fails, as 0.9 is not below
    // 0.5. Without the depth write the second would pass too and replace the red.
    const Push nearer = {{1.0f, 1.0f, 1.0f, 1.0f}, 0.5f};
    const Push farther = {{0.0f, 1.0f, 0.0f, 1.0f}, 0.9f};

    list->begin();
    RenderTextureBarrier barriers[3] = {{texture.get(), RenderTextureLayout::COPY_DEST},
                                        {target.get(), RenderTextureLayout::COLOR_WRITE},
                                        {depth.get(), RenderTextureLayout::DEPTH_WRITE}};
    // One call prepares the upload target and both attachments, which is why it names two stages.
    // The copy is recorded before setFramebuffer, since Vulkan does not allow copies inside a
    // render pass.
    list->barriers(RenderBarrierStage::GRAPHICS | RenderBarrierStage::COPY, nullptr, 0, barriers, 3);
    list->copyTextureRegion(RenderTextureCopyLocation::Subresource(texture.get()),
                            RenderTextureCopyLocation::PlacedFootprint(texelUpload.get(), RenderFormat::R8G8B8A8_UNORM, 2, 2, 1, 2));
    barriers[0].layout = RenderTextureLayout::SHADER_READ;
    // The count of 1 passes on the first entry alone. The attachments are already in their layouts
    // and are not moved again.
    list->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, barriers, 1);
    list->setFramebuffer(framebuffer.get());
    setViewportAndScissor(size, size);
    list->clearColor(0, {0.0f, 0.0f, 1.0f, 1.0f});
    list->clearDepth(true, false, 1.0f, 0);
    list->setPipeline(pipeline.get());
    list->setGraphicsPipelineLayout(layout.get());
    list->setGraphicsDescriptorSet(set.get(), 0);
    bindVertices(vertexBuffer.get());
    list->setGraphicsPushConstants(0, &nearer);
    list->drawInstanced(3, 1, 0, 0);
    // Behind the first triangle: the depth test rejects it.
    list->setGraphicsPushConstants(0, &farther);
    list->drawInstanced(3, 1, 0, 0);
    list->end();
    submitAndWait();

    const std::vector<uint8_t> pixels = readTexture(target.get(), size, size, 4);
    auto pixel = [&](uint32_t x, uint32_t y) {
        // The picture is packed tightly, so row y starts at y * 32 * 4 bytes. The values are
        // widened to int so that a failed check prints numbers and not characters.
        const uint8_t *p = &pixels[(y * size + x) * 4];
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(pixel(2, 2), (std::array<int, 4>{255, 0, 0, 255})) << "covered: the texture's red";
    EXPECT_EQ(pixel(10, 5), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(29, 29), (std::array<int, 4>{0, 0, 255, 255})) << "uncovered: the clear colour";
    // The centre of this pixel lies exactly on the slanted edge, as 31.5 + 0.5 = 32. That edge is
    // neither a top nor a left edge of the triangle, so the fill rule leaves the pixel out and the
    // blue of the clear remains.
    EXPECT_EQ(pixel(31, 0), (std::array<int, 4>{0, 0, 255, 255}));
}

// A pass is opened when something needs it and not when the framebuffer is set. The test reads the
// list's own pass handle and its count of passes begun after each step, so it pins down which
// calls end a pass and which leave it open.
TEST_F(StrovVulkanDrawing, LazyRenderPassRules) {
    auto target = device->createTexture(RenderTextureDesc::Texture2D(8, 8, 1, RenderFormat::R8G8B8A8_UNORM, RenderTextureFlag::RENDER_TARGET));
    // The two pipelines are equal in all they describe but are separate objects, so binding the
    // second is a real change and not a repeated bind that could be skipped.
    auto pipelineA = solidPipeline(RenderFormat::R8G8B8A8_UNORM);
    auto pipelineB = solidPipeline(RenderFormat::R8G8B8A8_UNORM);
    const Vertex vertices[3] = {{-1, -1}, {3, -1}, {-1, 3}};
    auto vertexBuffer = uploadBuffer(vertices, sizeof(vertices), RenderBufferFlag::VERTEX);
    auto framebuffer = framebufferOver(target.get());
    auto *vulkanList = static_cast<VulkanCommandList *>(list.get());
    const float color[4] = {1, 1, 1, 1};

    list->begin();
    RenderTextureBarrier barrier = {target.get(), RenderTextureLayout::COLOR_WRITE};
    list->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &barrier, 1);
    list->setFramebuffer(framebuffer.get());
    EXPECT_EQ(vulkanList->activeRenderPass, VK_NULL_HANDLE) << "no pass before the first draw";
    setViewportAndScissor(8, 8);
    list->setPipeline(pipelineA.get());
    list->setGraphicsPipelineLayout(solidLayout.get());
    list->setGraphicsPushConstants(0, color);
    bindVertices(vertexBuffer.get());
    list->drawInstanced(3, 1, 0, 0);
    list->setPipeline(pipelineB.get());
    setViewportAndScissor(4, 4);
    list->drawInstanced(3, 1, 0, 0);
    EXPECT_EQ(vulkanList->renderPassesBegun, 1u) << "a pipeline and viewport change keep the pass";

    list->setFramebuffer(framebuffer.get());
    EXPECT_EQ(vulkanList->activeRenderPass, VK_NULL_HANDLE) << "setting the same framebuffer again ends the pass";
    // The pipeline, layout, constants and vertices are not set again. They still hold after the
    // pass was ended, and this draw opens the second pass with them.
    list->drawInstanced(3, 1, 0, 0);
    EXPECT_EQ(vulkanList->renderPassesBegun, 2u);

    list->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, nullptr, 0);
    EXPECT_NE(vulkanList->activeRenderPass, VK_NULL_HANDLE) << "an empty barrier call keeps the pass";
    // A pass is open from the last draw, so the clear happens inside it and the count stays at 2.
    list->clearColor(0, {0, 0, 0, 1});
    EXPECT_EQ(vulkanList->renderPassesBegun, 2u);
    list->end();
    EXPECT_EQ(vulkanList->activeRenderPass, VK_NULL_HANDLE) << "end closes the pass first";
    // The framebuffer is forgotten at the end as well, so each recording has to set its own.
    EXPECT_EQ(vulkanList->targetFramebuffer, nullptr);
    submitAndWait();
}

// The driver's command memory comes from the list's arena and is emptied
// at each begin: reused many times, with every recording submitted and run,
// the arena is handed back whole each time, stops asking the heap once warm,
// and the last recording still draws what it says.
TEST_F(StrovVulkanDrawing, CommandListReusedTenThousandTimesRecordsFromItsArena) {
    auto target = device->createTexture(RenderTextureDesc::Texture2D(8, 8, 1, RenderFormat::R8G8B8A8_UNORM, RenderTextureFlag::RENDER_TARGET));
    auto pipeline = solidPipeline(RenderFormat::R8G8B8A8_UNORM);
    const Vertex vertices[3] = {{-1, -1}, {3, -1}, {-1, 3}};
    auto vertexBuffer = uploadBuffer(vertices, sizeof(vertices), RenderBufferFlag::VERTEX);
    auto framebuffer = framebufferOver(target.get());
    auto *vulkanList = static_cast<VulkanCommandList *>(list.get());
    constexpr int reuses = 10000;
    uint64_t heapAfterWarmUp = 0;
    float color[4] = {0, 0, 0, 1};
    for (int i = 0; i < reuses; i++) {
        // Each round gets a colour of its own, with i in base 256 spread over red and green. Round
        // 999 has red 231 and green 3. A picture left over from an earlier round would therefore
        // show in the check at the end.
        color[0] = float(i % 256) / 255.0f;
        color[1] = float((i / 256) % 256) / 255.0f;
        beginSolidPass(target.get(), framebuffer.get(), 8, pipeline.get(), color);
        bindVertices(vertexBuffer.get());
        // Now and then a long recording, so the arena grows past its first
        // blocks and is emptied from any fill.
        const int draws = i % 1000 == 999 ? 4000 : 1 + i % 7;
        for (int draw = 0; draw < draws; draw++) {
            list->drawInstanced(3, 1, 0, 0);
        }
        list->end();
        submitAndWait();
        // Read after the first long recording. By then the arena has met its largest load, so the
        // nine long rounds that follow must fit in the memory it already holds.
        if (i == 999) {
            heapAfterWarmUp = vulkanList->arena->heapAllocations();
        }
    }
    // Checked before readTexture, which begins the same list once more and would make the count
    // one higher than the number of rounds.
    EXPECT_EQ(vulkanList->arenaRewinds, uint64_t(reuses)) << "every begin found the arena handed back";
    EXPECT_EQ(vulkanList->arena->heapAllocations(), heapAfterWarmUp) << "no heap requests once warm";
    const std::vector<uint8_t> pixels = readTexture(target.get(), 8, 8, 4);
    // The last round is 9999 = 39 * 256 + 15, so the pixel has to be red 15, green 39, blue 0 and
    // alpha 255. A value divided by 255 and stored in an 8-bit channel comes back unchanged.
    const uint8_t expected[4] = {uint8_t((reuses - 1) % 256), uint8_t(((reuses - 1) / 256) % 256), 0, 255};
    for (int c = 0; c < 4; c++) {
        EXPECT_EQ(pixels[(3 * 8 + 5) * 4 + c], expected[c]) << "channel " << c;
    }
}

TEST_F(StrovVulkanDrawing, MultisampledEdgeResolvesToAverage) {
    // In Vulkan's mask the bit for a sample count has the count as its value, so & 4 asks for four
    // samples.
    if ((device->getSampleCountsSupported(RenderFormat::R8G8B8A8_UNORM) & 4) == 0) {
        GTEST_SKIP() << "no 4x multisampling";
    }
    constexpr uint32_t size = 8;
    RenderTextureDesc msaaDesc = RenderTextureDesc::Texture2D(size, size, 1, RenderFormat::R8G8B8A8_UNORM, RenderTextureFlag::RENDER_TARGET);
    msaaDesc.multisampling.sampleCount = 4;
    auto msaa = device->createTexture(msaaDesc);
    auto resolved = device->createTexture(RenderTextureDesc::Texture2D(size, size, 1, RenderFormat::R8G8B8A8_UNORM));
    auto pipeline = solidPipeline(RenderFormat::R8G8B8A8_UNORM, 4);
    // Everything left of x = 4.5 pixels: the standard 4x positions put two
    // samples of column 4 on each side of the edge.
    const float edge = 4.5f / size * 2.0f - 1.0f;
    const Vertex vertices[3] = {{-5, -1}, {edge, -1}, {edge, 7}};
    auto vertexBuffer = uploadBuffer(vertices, sizeof(vertices), RenderBufferFlag::VERTEX);
    auto framebuffer = framebufferOver(msaa.get());
    const float white[4] = {1, 1, 1, 1};

    beginSolidPass(msaa.get(), framebuffer.get(), size, pipeline.get(), white);
    bindVertices(vertexBuffer.get());
    list->drawInstanced(3, 1, 0, 0);
    RenderTextureBarrier resolveBarriers[2] = {{msaa.get(), RenderTextureLayout::RESOLVE_SOURCE},
                                               {resolved.get(), RenderTextureLayout::RESOLVE_DEST}};
    // Resolving is not allowed inside a render pass in Vulkan. Both images have to be in their
    // resolve layouts first, and the barrier also makes the resolve wait for the drawing.
    list->barriers(RenderBarrierStage::COPY, nullptr, 0, resolveBarriers, 2);
    list->resolveTexture(resolved.get(), msaa.get());
    list->end();
    submitAndWait();

    const std::vector<uint8_t> pixels = readTexture(resolved.get(), size, size, 4);
    for (uint32_t y = 0; y < size; y++) {
        const int left = pixels[(y * size + 3) * 4];
        // In column 4 two of the four samples are white and two black, which averages to 127.5.
        // That may be rounded either way, so the check allows 127 to 129. Columns 3 and 5 lie
        // wholly on one side and must be exact.
        const int edgeValue = pixels[(y * size + 4) * 4];
        const int right = pixels[(y * size + 5) * 4];
        EXPECT_EQ(left, 255) << "row " << y;
        EXPECT_NEAR(edgeValue, 128, 1) << "row " << y;
        EXPECT_EQ(right, 0) << "row " << y;
    }
}

TEST_F(StrovVulkan, CopyTextureCopiesEveryMip) {
    constexpr uint32_t size = 256;
    const RenderTextureDesc desc = RenderTextureDesc::Texture2D(size, size, 3, RenderFormat::R8G8B8A8_UNORM);
    auto source = device->createTexture(desc);
    auto destination = device->createTexture(desc);
    std::vector<std::vector<uint8_t>> mips;
    // The upload buffers are kept here because the copies are merely recorded inside the loop.
    // Each buffer has to stay alive until submitAndWait returns.
    std::vector<std::unique_ptr<RenderBuffer>> uploads;
    list->begin();
    RenderTextureBarrier barriers[2] = {{source.get(), RenderTextureLayout::COPY_DEST}, {destination.get(), RenderTextureLayout::COPY_DEST}};
    list->barriers(RenderBarrierStage::COPY, nullptr, 0, barriers, 2);
    for (uint32_t level = 0; level < 3; level++) {
        // The levels are 256, 128 and 64 texels wide, and each upload is packed to its own width.
        const uint32_t width = size >> level;
        std::vector<uint8_t> data(width * width * 4);
        for (size_t i = 0; i < data.size(); i++) {
            // The term with the level starts the three patterns at 0, 71 and 142, so a level
            // filled from another level's data does not match.
            data[i] = uint8_t(i * 13 + level * 71);
        }
        uploads.push_back(uploadBuffer(data.data(), data.size(), RenderBufferFlag::NONE));
        list->copyTextureRegion(RenderTextureCopyLocation::Subresource(source.get(), level),
                                RenderTextureCopyLocation::PlacedFootprint(uploads.back().get(), desc.format, width, width, 1, width));
        mips.push_back(std::move(data));
    }
    barriers[0].layout = RenderTextureLayout::COPY_SOURCE;
    // Only the source changes its layout; the destination has been waiting in COPY_DEST since the
    // first barrier.
    list->barriers(RenderBarrierStage::COPY, nullptr, 0, barriers, 1);
    list->copyTexture(destination.get(), source.get());
    list->end();
    submitAndWait();
    for (uint32_t level = 0; level < 3; level++) {
        const uint32_t width = size >> level;
        // Each level is read in a submission of its own, with the level's own width and height.
        // readTexture moves the texture to COPY_SOURCE, where it already is from the second round
        // on.
        EXPECT_EQ(readTexture(destination.get(), width, width, 4, level), mips[level]) << "mip " << level;
    }
}

TEST_F(StrovVulkan, ComputeFillWithMonotonicTimestamps) {
    constexpr uint32_t count = 256;
    auto output = device->createBuffer(RenderBufferDesc::DefaultBuffer(count * 4, RenderBufferFlag::STORAGE | RenderBufferFlag::UNORDERED_ACCESS));
    auto readback = device->createBuffer(RenderBufferDesc::ReadbackBuffer(count * 4));
    DescriptorSetBuilder setBuilder;
    setBuilder.begin();
    const uint32_t outputIndex = setBuilder.addReadWriteStructuredBuffer(0);
    setBuilder.end();
    PipelineLayoutBuilder layoutBuilder;
    layoutBuilder.begin();
    layoutBuilder.addPushConstant(0, 0, 4, RenderShaderStageFlag::COMPUTE);
    layoutBuilder.addDescriptorSet(setBuilder);
    layoutBuilder.end();
    auto layout = device->createPipelineLayout(layoutBuilder.layoutDesc);
    auto set = device->createDescriptorSet(setBuilder.descriptorSetDesc);
    const RenderBufferStructuredView structured = {4, 0};
    // The descriptor set is complete before the list is recorded, so the set is not changed while
    // a recording or the GPU uses it.
    set->setBuffer(outputIndex, output.get(), 0, &structured);
    auto shader = loadShader("fill_CSMain", "CSMain");
    RenderComputePipelineDesc desc;
    desc.pipelineLayout = layout.get();
    desc.computeShader = shader.get();
    auto pipeline = device->createComputePipeline(desc);
    auto queries = device->createQueryPool(3);
    ASSERT_EQ(queries->getCount(), 3u);
    const uint32_t base = 1000;

    list->begin();
    // Vulkan requires a query to be reset before it is written, and the reset has to come earlier
    // in the order of execution than the first timestamp.
    list->resetQueryPool(queries.get(), 0, 3);
    list->writeTimestamp(queries.get(), 0);
    list->setPipeline(pipeline.get());
    list->setComputePipelineLayout(layout.get());
    list->setComputeDescriptorSet(set.get(), 0);
    list->setComputePushConstants(0, &base);
    // Four groups, 256 / 64, have to fill all 256 values, so each group accounts for 64 of them.
    // The check below looks at every value and would find one that no group wrote.
    list->dispatch(count / 64, 1, 1);
    list->writeTimestamp(queries.get(), 1);
    RenderBufferBarrier barrier = {output.get(), RenderBufferAccess::READ};
    // The copy must not start before the shader's writes are finished and visible, and this
    // barrier makes it wait for them.
    list->barriers(RenderBarrierStage::COPY, &barrier, 1, nullptr, 0);
    list->copyBuffer(readback.get(), output.get());
    list->writeTimestamp(queries.get(), 2);
    list->end();
    submitAndWait();

    const auto *values = static_cast<const uint32_t *>(readback->map());
    for (uint32_t i = 0; i < count; i++) {
        // The shader adds its index to the pushed base: value 0 is 1000 and value 255 is 1255. A
        // base that did not arrive would shift all of them.
        ASSERT_EQ(values[i], base + i) << i;
    }
    readback->unmap();
    queries->queryResults();
    const uint64_t *times = queries->getResults();
    EXPECT_GT(times[0], 0u);
    // Equal times are allowed because the clock may not have ticked between two writes. Going
    // backwards is what must not happen.
    EXPECT_LE(times[0], times[1]);
    EXPECT_LE(times[1], times[2]);
}

// One fence serves submission after submission: when a wait on it returns,
// the copy of that submission is complete, and a wait after an empty
// submission returns as well. A semaphore orders two submissions: the second
// reads what the first wrote.
TEST_F(StrovVulkan, FenceCycles) {
    constexpr uint64_t size = 256;
    auto upload = device->createBuffer(RenderBufferDesc::UploadBuffer(size));
    auto middle = device->createBuffer(RenderBufferDesc::DefaultBuffer(size));
    auto readback = device->createBuffer(RenderBufferDesc::ReadbackBuffer(size));
    const auto fill = [&](uint8_t value) {
        memset(upload->map(), value, size);
        upload->unmap();
    };
    const auto readBack = [&] {
        const auto *bytes = static_cast<const uint8_t *>(readback->map());
        std::vector<uint8_t> out(bytes, bytes + size);
        readback->unmap();
        return out;
    };
    for (int cycle = 0; cycle < 3; cycle++) {
        // The cycles write 0x10, 0x11 and 0x12. If the fence were still signalled from the cycle
        // before, the wait could return too early and the old value would be read.
        fill(uint8_t(0x10 + cycle));
        list->begin();
        list->copyBuffer(readback.get(), upload.get());
        list->end();
        submitAndWait();
        EXPECT_EQ(readBack(), std::vector<uint8_t>(size, uint8_t(0x10 + cycle))) << "cycle " << cycle;
    }
    // No list is given, just the fence. The submission still has to signal it, or the next line
    // would wait without end.
    queue->executeCommandLists(nullptr, 0, nullptr, 0, nullptr, 0, fence.get());
    queue->waitForCommandFence(fence.get());

    fill(0x7A);
    auto second = queue->createCommandList();
    list->begin();
    list->copyBuffer(middle.get(), upload.get());
    list->end();
    second->begin();
    second->copyBuffer(readback.get(), middle.get());
    second->end();
    auto semaphore = device->createCommandSemaphore();
    RenderCommandSemaphore *semaphores[] = {semaphore.get()};
    const RenderCommandList *first[] = {list.get()}, *then[] = {second.get()};
    // The first submission has no fence of its own. The second waits for the semaphore the first
    // signals, so the one fence at its end covers both, and the buffers may be touched again after
    // the wait.
    queue->executeCommandLists(first, 1, nullptr, 0, semaphores, 1, nullptr);
    queue->executeCommandLists(then, 1, semaphores, 1, nullptr, 0, fence.get());
    queue->waitForCommandFence(fence.get());
    EXPECT_EQ(readBack(), std::vector<uint8_t>(size, 0x7A));
}

TEST_F(StrovVulkan, FiveQueuesFromFiveThreads) {
    constexpr int threadCount = 5;
    // The vector has its full size before the first thread starts. Each thread assigns to its own
    // element and nothing is moved, so no lock is needed around it.
    std::vector<std::unique_ptr<RenderCommandQueue>> queues(threadCount);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; t++) {
        // The number t is captured by value because the loop changes it while the threads run. The
        // rest is captured by reference, which holds as the threads are joined before those
        // variables go away.
        threads.emplace_back([&, t] {
            // Queues are made on their own threads, as stream workers do.
            queues[t] = device->createCommandQueue(RenderCommandListType::DIRECT);
            auto threadList = queues[t]->createCommandList();
            auto threadFence = device->createCommandFence();
            auto source = device->createBuffer(RenderBufferDesc::UploadBuffer(4096));
            memset(source->map(), t, 4096);
            source->unmap();
            auto destination = device->createBuffer(RenderBufferDesc::ReadbackBuffer(4096));
            for (int cycle = 0; cycle < 3; cycle++) {
                threadList->begin();
                threadList->copyBuffer(destination.get(), source.get());
                threadList->end();
                const RenderCommandList *lists[] = {threadList.get()};
                // The threads submit at the same time, each through its own command queue, list
                // and fence. Vulkan requires calls on one hardware queue to be serialised from
                // outside, which is the shared mutex's work.
                queues[t]->executeCommandLists(lists, 1, nullptr, 0, nullptr, 0, threadFence.get());
                queues[t]->waitForCommandFence(threadFence.get());
            }
            const auto *bytes = static_cast<const uint8_t *>(destination->map());
            EXPECT_EQ(bytes[0], uint8_t(t));
            EXPECT_EQ(bytes[4095], uint8_t(t));
            destination->unmap();
        });
    }
    // The queues and the device are looked at below without a lock, so no thread may still be
    // running then.
    for (std::thread &thread : threads) {
        thread.join();
    }
    // Every command queue shares the one hardware queue of the family (with
    // the fixture's own queue), under one mutex.
    VulkanDevice *vulkan = vulkanDevice();
    const VulkanQueueFamily &family = vulkan->queueFamilies[vulkan->queueFamilyIndices[0]];
    size_t attached = 0;
    for (const VulkanQueue &hardwareQueue : family.queues) {
        attached += hardwareQueue.commandQueues.size();
    }
    // The five queues made here are still held by the vector and the fixture's makes six. The copy
    // queue is created after the count, as it could attach to the same family and make it seven.
    EXPECT_EQ(attached, size_t(threadCount + 1));
    auto copyQueue = device->createCommandQueue(RenderCommandListType::COPY);
    // When copying uses the same family and that family has a single hardware queue, there is no
    // other queue to attach to. Both command queues must then lock the same mutex; two separate
    // ones would let them submit to one hardware queue at once.
    if (vulkan->queueFamilyIndices[2] == vulkan->queueFamilyIndices[0] && family.queues.size() == 1) {
        EXPECT_EQ(static_cast<VulkanCommandQueue *>(copyQueue.get())->queue->mutex.get(),
                  static_cast<VulkanCommandQueue *>(queue.get())->queue->mutex.get());
    }
}

TEST_F(StrovVulkan, ResourcesInEveryHeapType) {
    const RenderHeapType heaps[] = {RenderHeapType::DEFAULT, RenderHeapType::UPLOAD, RenderHeapType::READBACK, RenderHeapType::GPU_UPLOAD};
    for (RenderHeapType heap : heaps) {
        const RenderBufferDesc desc = {4096, heap, RenderBufferFlag::VERTEX | RenderBufferFlag::CONSTANT, false};
        auto buffer = device->createBuffer(desc);
        EXPECT_NE(static_cast<VulkanBuffer *>(buffer.get())->vk, VK_NULL_HANDLE) << uint32_t(heap);
        RenderPoolDesc poolDesc;
        poolDesc.heapType = heap;
        // With a least block count of 1 the pool asks for a block of its own, and both a texture
        // and a buffer are then placed through each heap type.
        poolDesc.minBlockCount = 1;
        auto pool = device->createPool(poolDesc);
        auto pooledTexture = pool->createTexture(RenderTextureDesc::Texture2D(16, 16, 1, RenderFormat::R8G8B8A8_UNORM));
        EXPECT_NE(static_cast<VulkanTexture *>(pooledTexture.get())->vk, VK_NULL_HANDLE) << uint32_t(heap);
        auto pooledBuffer = pool->createBuffer(desc);
        EXPECT_NE(static_cast<VulkanBuffer *>(pooledBuffer.get())->vk, VK_NULL_HANDLE) << uint32_t(heap);
    }
    // Formatted views, samplers of every address mode, a query pool.
    auto texel = device->createBuffer(RenderBufferDesc::DefaultBuffer(256, RenderBufferFlag::FORMATTED | RenderBufferFlag::STORAGE));
    auto view = texel->createBufferFormattedView(RenderFormat::R32_UINT);
    EXPECT_NE(static_cast<VulkanBufferFormattedView *>(view.get())->vk, VK_NULL_HANDLE);
    for (uint32_t mode = 1; mode <= 5; mode++) {
        RenderSamplerDesc desc;
        desc.addressU = desc.addressV = desc.addressW = RenderTextureAddressMode(mode);
        // This one address mode depends on an extension, so it is left out where the device lacks
        // it. Asking for it anyway would be reported as a validation error.
        if (mode == uint32_t(RenderTextureAddressMode::MIRROR_ONCE) && !device->getCapabilities().samplerMirrorClampToEdge) {
            continue;
        }
        auto sampler = device->createSampler(desc);
        EXPECT_NE(static_cast<VulkanSampler *>(sampler.get())->vk, VK_NULL_HANDLE) << mode;
    }
    auto queries = device->createQueryPool(2);
    EXPECT_EQ(queries->getCount(), 2u);
}

TEST_F(StrovVulkan, AllocatorPlacesSmallAndDedicatesLarge) {
    VulkanMemoryAllocator &allocator = *vulkanDevice()->allocator;
    // Counts are compared with this starting value, so dedicated memory taken before the test does
    // not disturb them.
    const uint64_t dedicatedBefore = allocator.stats().dedicatedCount;
    std::vector<std::unique_ptr<RenderBuffer>> small;
    for (int i = 0; i < 8; i++) {
        small.push_back(device->createBuffer(RenderBufferDesc::DefaultBuffer(1000 + i)));
    }
    // Placed buffers share a block and never overlap.
    for (size_t i = 1; i < small.size(); i++) {
        const VulkanAllocation &a = static_cast<VulkanBuffer *>(small[i - 1].get())->allocation;
        const VulkanAllocation &b = static_cast<VulkanBuffer *>(small[i].get())->allocation;
        EXPECT_EQ(a.memory, b.memory);
        // The buffers are made one after another in an empty part of the block, so each has to
        // start at or after the end of the one before. The sizes 1000 to 1007 make padding for
        // alignment necessary, and the check allows gaps.
        EXPECT_GE(b.offset, a.offset + a.size);
    }
    // A buffer as large as a whole block is not worth placing in one. It gets memory of its own,
    // which shows as a null block and one more dedicated allocation, and releasing it must bring
    // the count back down.
    auto large = device->createBuffer(RenderBufferDesc::DefaultBuffer(allocator.blockSize()));
    EXPECT_EQ(static_cast<VulkanBuffer *>(large.get())->allocation.block, nullptr);
    EXPECT_EQ(allocator.stats().dedicatedCount, dedicatedBefore + 1);
    large.reset();
    EXPECT_EQ(allocator.stats().dedicatedCount, dedicatedBefore);
    // A freed place is reused.
    const uint64_t freedOffset = static_cast<VulkanBuffer *>(small[3].get())->allocation.offset;
    small[3].reset();
    // small[3] was made with 1000 + 3 = 1003 bytes. A request of the same size fits its gap
    // exactly, so the same offset is expected and not a place behind the last buffer.
    auto again = device->createBuffer(RenderBufferDesc::DefaultBuffer(1003));
    EXPECT_EQ(static_cast<VulkanBuffer *>(again.get())->allocation.offset, freedOffset);
}

TEST_F(StrovVulkan, PoolWithBlockLimitRefusesBeyondIt) {
    RenderPoolDesc poolDesc;
    poolDesc.heapType = RenderHeapType::UPLOAD;
    poolDesc.maxBlockCount = 1;
    poolDesc.useLinearAlgorithm = true;
    auto pool = device->createPool(poolDesc);
    const uint64_t blockSize = vulkanDevice()->allocator->blockSize();
    // Two buffers of three quarters of a block would need one and a half blocks. The first fits
    // and the second cannot, and with one block as the limit the pool may not take another.
    auto first = pool->createBuffer(RenderBufferDesc::UploadBuffer(blockSize * 3 / 4));
    EXPECT_NE(static_cast<VulkanBuffer *>(first.get())->vk, VK_NULL_HANDLE);
    testing::internal::CaptureStderr();
    auto second = pool->createBuffer(RenderBufferDesc::UploadBuffer(blockSize * 3 / 4));
    const std::string message = testing::internal::GetCapturedStderr();
    // Unlike the shaders and pipelines in ObjectsThatCannotBeMadeAreNull, a refused buffer comes
    // back as an object whose handle is null. Mapping it gives null too, so a caller that writes
    // into a new buffer has to check for one or the other.
    EXPECT_EQ(static_cast<VulkanBuffer *>(second.get())->vk, VK_NULL_HANDLE);
    EXPECT_NE(message.find("vmaCreateBuffer failed with error code 0x"), std::string::npos) << message;
    EXPECT_EQ(second->map(), nullptr);
    // Once the linear block empties it is placed from its start again.
    const uint64_t firstOffset = static_cast<VulkanBuffer *>(first.get())->allocation.offset;
    first.reset();
    // The refused buffer holds no memory, so releasing the first leaves the block empty. The same
    // size then fits again, from the same offset.
    auto third = pool->createBuffer(RenderBufferDesc::UploadBuffer(blockSize * 3 / 4));
    EXPECT_EQ(static_cast<VulkanBuffer *>(third.get())->allocation.offset, firstOffset);
}

TEST_F(StrovVulkan, LinearPoolPlacesInOrderAndReusesOnlyTheNewestPlace) {
    RenderPoolDesc poolDesc;
    poolDesc.heapType = RenderHeapType::UPLOAD;
    poolDesc.maxBlockCount = 1;
    poolDesc.useLinearAlgorithm = true;
    auto pool = device->createPool(poolDesc);
    // Each buffer takes 64 KiB, and the limit of one block means the offsets can be compared
    // directly.
    auto place = [&] { return pool->createBuffer(RenderBufferDesc::UploadBuffer(64 << 10)); };
    auto offsetOf = [](const std::unique_ptr<RenderBuffer> &buffer) {
        EXPECT_NE(static_cast<VulkanBuffer *>(buffer.get())->vk, VK_NULL_HANDLE);
        return static_cast<VulkanBuffer *>(buffer.get())->allocation.offset;
    };
    auto a = place(), b = place(), c = place();
    EXPECT_LT(offsetOf(a), offsetOf(b));
    EXPECT_LT(offsetOf(b), offsetOf(c));
    const uint64_t middle = offsetOf(b);
    // After this the buffers a and c remain, with a gap between them that would be large enough
    // for the next request.
    b.reset();
    auto d = place();
    EXPECT_GT(offsetOf(d), offsetOf(c)) << "a place freed in the middle waits for its neighbours";
    const uint64_t newest = offsetOf(d);
    // d was the last in the block. With it gone the next free place begins right after c again, so
    // e lands where d was and not in the gap that b left.
    d.reset();
    auto e = place();
    EXPECT_EQ(offsetOf(e), newest) << "the newest place is given back at once";
    EXPECT_NE(offsetOf(e), middle);
}

TEST_F(StrovVulkan, DepthStencilFramebufferOwnsItsView) {
    auto depth = device->createTexture(
        RenderTextureDesc::Texture2D(64, 32, 1, RenderFormat::D32_FLOAT_S8_UINT, RenderTextureFlag::DEPTH_TARGET));
    auto color = device->createTexture(
        RenderTextureDesc::Texture2D(16, 8, 1, RenderFormat::R8G8B8A8_UNORM, RenderTextureFlag::RENDER_TARGET));
    // The description is filled for depth alone first and then reused with a colour attachment. It
    // holds plain pointers, so the textures and the array have to outlive the calls that read
    // them.
    RenderFramebufferDesc desc;
    desc.depthAttachment = depth.get();
    auto depthOnly = device->createFramebuffer(desc);
    // The framebuffer makes its own view for the combined depth and stencil format, and both
    // aspects are cleared through it below. With plain D32_FLOAT, further down, there is no view
    // of its own.
    EXPECT_NE(static_cast<VulkanFramebuffer *>(depthOnly.get())->depthView, nullptr);
    EXPECT_EQ(depthOnly->getWidth(), 64u);
    EXPECT_EQ(depthOnly->getHeight(), 32u);
    // Colour and depth: the colour attachment gives the size.
    auto small = device->createTexture(
        RenderTextureDesc::Texture2D(16, 8, 1, RenderFormat::D32_FLOAT, RenderTextureFlag::DEPTH_TARGET));
    const RenderTexture *colors[] = {color.get()};
    desc.colorAttachments = colors;
    desc.colorAttachmentsCount = 1;
    desc.depthAttachment = small.get();
    auto both = device->createFramebuffer(desc);
    EXPECT_NE(static_cast<VulkanFramebuffer *>(both.get())->vk, VK_NULL_HANDLE);
    EXPECT_EQ(both->getWidth(), 16u);
    EXPECT_EQ(static_cast<VulkanFramebuffer *>(both.get())->depthView, nullptr);

    // Clearing depth and stencil of the combined format inside the pass.
    list->begin();
    const RenderTextureBarrier barrier = {depth.get(), RenderTextureLayout::DEPTH_WRITE};
    list->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &barrier, 1);
    // Nothing is drawn in this recording, so the clear itself has to open the pass. Depth and
    // stencil are cleared in one call, and the validation layer judges whether that is valid.
    list->setFramebuffer(depthOnly.get());
    list->clearDepth(true, true, 1.0f, 0);
    list->end();
    submitAndWait();
}

TEST_F(StrovVulkanDrawing, EightBitIndicesWithAndWithoutTheExtension) {
    constexpr uint32_t size = 8;
    auto target = device->createTexture(RenderTextureDesc::Texture2D(size, size, 1, RenderFormat::R8G8B8A8_UNORM, RenderTextureFlag::RENDER_TARGET));
    auto pipeline = solidPipeline(RenderFormat::R8G8B8A8_UNORM);
    // Vertex 0 is off screen; the indices pick a full-screen triangle.
    const Vertex vertices[4] = {{5, 5}, {-1, -1}, {3, -1}, {-1, 3}};
    auto vertexBuffer = uploadBuffer(vertices, sizeof(vertices), RenderBufferFlag::VERTEX);
    const uint8_t indices[4] = {1, 2, 3, 0};
    auto indexBuffer = uploadBuffer(indices, sizeof(indices), RenderBufferFlag::INDEX);
    auto framebuffer = framebufferOver(target.get());
    const bool uint8Supported = vulkanDevice()->indexTypeUint8;
    for (bool extension : {true, false}) {
        // Without the extension the 8-bit index type may not be used, so the first round is left
        // out. The second round runs on every device.
        if (extension && !uint8Supported) {
            continue;
        }
        // Without the extension the list widens the indices to 16 bits.
        vulkanDevice()->indexTypeUint8 = extension;
        // Red tells the two rounds apart: 255 with the extension, 0 without. Green is 255 in both
        // and 0 in the cleared background, so it shows that the triangle was drawn.
        const float color[4] = {extension ? 1.0f : 0.0f, 1.0f, 0.0f, 1.0f};
        beginSolidPass(target.get(), framebuffer.get(), size, pipeline.get(), color);
        const RenderVertexBufferView view = {{vertexBuffer.get(), 0}, sizeof(vertices)};
        list->setVertexBuffers(0, &view, 1, &inputSlot);
        // Reading these bytes as 16-bit indices without widening them would give 0x0201 = 513 and
        // 0x0003 = 3 instead of 1, 2, 3, and the triangle would not cover the target.
        const RenderIndexBufferView indexView = {{indexBuffer.get(), 0}, sizeof(indices), RenderFormat::R8_UINT};
        list->setIndexBuffer(&indexView);
        list->drawIndexedInstanced(3, 1, 0, 0, 0);
        list->end();
        submitAndWait();
        const std::vector<uint8_t> pixels = readTexture(target.get(), size, size, 4);
        EXPECT_EQ(pixels[0], extension ? 255 : 0) << "extension " << extension;
        EXPECT_EQ(pixels[1], 255) << "extension " << extension;
        // The first and the last pixel are opposite corners, so both being green means that the
        // triangle reaches across the whole target. The last one's green byte is at 63 * 4 + 1 =
        // 253.
        EXPECT_EQ(pixels[(size * size - 1) * 4 + 1], 255) << "extension " << extension;
    }
    vulkanDevice()->indexTypeUint8 = uint8Supported;
}

TEST_F(StrovVulkan, EmptiedBlocksGoBackToTheDevice) {
    RenderPoolDesc poolDesc;
    poolDesc.heapType = RenderHeapType::DEFAULT;
    auto pool = device->createPool(poolDesc);
    VulkanMemoryBlockList &blocks = *static_cast<VulkanPool *>(pool.get())->blocks;
    auto blockCount = [&blocks] {
        // A fresh structure is used at each call, so the numbers of an earlier call are not
        // carried into the next.
        VulkanMemoryStats stats;
        blocks.addStats(stats);
        return stats.blockCount;
    };
    // This is four tenths of a block. Two buffers take 0.8 and a third would need 1.2, so four
    // buffers fill exactly two blocks.
    const uint64_t third = vulkanDevice()->allocator->blockSize() * 4 / 10;
    std::vector<std::unique_ptr<RenderBuffer>> buffers;
    for (int i = 0; i < 4; i++) {
        buffers.push_back(pool->createBuffer(RenderBufferDesc::DefaultBuffer(third)));
    }
    EXPECT_EQ(blockCount(), 2u);
    buffers.clear();
    EXPECT_EQ(blockCount(), 1u) << "one empty block stays for the next request";
}

TEST_F(StrovVulkan, NonCoherentRangesAreFlushedAndInvalidatedOnAtoms) {
    // lavapipe's only memory is coherent: pretend it is not, so every map and
    // unmap flushes or invalidates, and let the validation layer check that
    // the ranges keep to nonCoherentAtomSize and the memory's end.
    auto first = device->createBuffer(RenderBufferDesc::UploadBuffer(100));
    auto buffer = device->createBuffer(RenderBufferDesc::UploadBuffer(1000));
    auto *vulkanBuffer = static_cast<VulkanBuffer *>(buffer.get());
    ASSERT_NE(vulkanBuffer->allocation.offset, 0u);
    vulkanBuffer->allocation.coherent = false;
    // The whole buffer, a range with neither end on a round number, the last byte alone, and an
    // empty range. The first three have to be widened to whole atoms without running past the end
    // of the memory.
    const RenderRange ranges[] = {{0, 1000}, {3, 80}, {999, 1000}, {500, 500}};
    for (const RenderRange &range : ranges) {
        auto *bytes = static_cast<uint8_t *>(buffer->map(0, &range));
        ASSERT_NE(bytes, nullptr);
        // Mapping with a range still gives a pointer to the buffer's start, so the index is
        // counted from there: 999 is the last of the 1000 bytes.
        bytes[range.begin] = 7;
        buffer->unmap(0, &range);
    }
    // Without a range the whole buffer is meant, and this path has to keep to the atoms as well.
    buffer->map();
    buffer->unmap();
    vulkanBuffer->allocation.coherent = true;
}

TEST_F(StrovVulkan, TextureToTextureCopyOfABox) {
    constexpr uint32_t size = 16;
    const RenderTextureDesc desc = RenderTextureDesc::Texture2D(size, size, 1, RenderFormat::R8G8B8A8_UNORM);
    auto source = device->createTexture(desc);
    auto destination = device->createTexture(desc);
    std::vector<uint32_t> texels(size * size);
    for (uint32_t i = 0; i < texels.size(); i++) {
        // Each texel carries its own index in the low byte and again in the high byte: texel 5 is
        // 0x05000005. With 256 texels all values differ, so a wrong texel is recognised by its
        // value.
        texels[i] = 0x01000000u * (i & 0xFF) + i;
    }
    auto upload = uploadBuffer(texels.data(), texels.size() * 4, RenderBufferFlag::NONE);
    // A new texture has no defined content. The destination is filled with zeros first so that
    // texels outside the copied box can be checked too.
    const std::vector<uint32_t> zeros(size * size, 0);
    auto zeroUpload = uploadBuffer(zeros.data(), zeros.size() * 4, RenderBufferFlag::NONE);
    list->begin();
    RenderTextureBarrier barriers[2] = {{source.get(), RenderTextureLayout::COPY_DEST}, {destination.get(), RenderTextureLayout::COPY_DEST}};
    list->barriers(RenderBarrierStage::COPY, nullptr, 0, barriers, 2);
    list->copyTextureRegion(RenderTextureCopyLocation::Subresource(source.get()),
                            RenderTextureCopyLocation::PlacedFootprint(upload.get(), desc.format, size, size, 1, size));
    list->copyTextureRegion(RenderTextureCopyLocation::Subresource(destination.get()),
                            RenderTextureCopyLocation::PlacedFootprint(zeroUpload.get(), desc.format, size, size, 1, size));
    barriers[0].layout = RenderTextureLayout::COPY_SOURCE;
    list->barriers(RenderBarrierStage::COPY, nullptr, 0, barriers, 1);
    // The box (4, 2)-(10, 7) lands at (1, 8) of the destination.
    const RenderBox box = {4, 2, 0, 10, 7, 1};
    list->copyTextureRegion(RenderTextureCopyLocation::Subresource(destination.get()), RenderTextureCopyLocation::Subresource(source.get()),
                            1, 8, 0, &box);
    list->end();
    submitAndWait();
    const std::vector<uint8_t> bytes = readTexture(destination.get(), size, size, 4);
    for (uint32_t y = 0; y < size; y++) {
        for (uint32_t x = 0; x < size; x++) {
            // The box is 10 - 4 = 6 wide and 7 - 2 = 5 high, its far corner being excluded. At (1,
            // 8) it covers columns 1 to 6 and rows 8 to 12.
            const bool inside = x >= 1 && x < 7 && y >= 8 && y < 13;
            // Maps back into the source: (1, 8) comes from row 2, column 4, which is texel 36, and
            // (6, 12) from row 6, column 9, which is texel 105.
            const uint32_t expected = inside ? texels[(y - 8 + 2) * size + (x - 1 + 4)] : 0;
            uint32_t actual;
            memcpy(&actual, &bytes[(y * size + x) * 4], 4);
            ASSERT_EQ(actual, expected) << x << ", " << y;
        }
    }
}

// What cannot be made comes back null, so a caller can say what failed
// instead of binding an empty object later; none of it reaches the driver as
// invalid use, so the validation layer stays silent.
TEST_F(StrovVulkanDrawing, ObjectsThatCannotBeMadeAreNull) {
    const std::vector<uint32_t> code = readSpirv("fill_CSMain");
    ASSERT_FALSE(code.empty());
    struct ShaderRow {
        const char *name;
        const void *data;
        uint64_t size;
        RenderShaderFormat format;
    };
    // Each row has one thing wrong with it. The broken last word is a size two bytes short, which
    // is no multiple of 4 and so cannot be SPIR-V. The last row passes good code under another
    // format.
    const ShaderRow shaderRows[] = {
        {"no code", nullptr, 0, RenderShaderFormat::SPIRV},
        {"zero bytes", code.data(), 0, RenderShaderFormat::SPIRV},
        {"a broken last word", code.data(), code.size() * 4 - 2, RenderShaderFormat::SPIRV},
        {"another format", code.data(), code.size() * 4, RenderShaderFormat::DXIL},
    };
    ::testing::internal::CaptureStderr();
    for (const ShaderRow &row : shaderRows) {
        EXPECT_EQ(device->createShader(row.data, row.size, "CSMain", row.format), nullptr) << row.name;
    }

    DescriptorSetBuilder setBuilder;
    setBuilder.begin();
    setBuilder.addReadWriteStructuredBuffer(0);
    setBuilder.end();
    PipelineLayoutBuilder builder;
    builder.begin();
    builder.addPushConstant(0, 0, 4, RenderShaderStageFlag::COMPUTE);
    builder.addDescriptorSet(setBuilder);
    builder.end();
    auto computeLayout = device->createPipelineLayout(builder.layoutDesc);
    ASSERT_NE(computeLayout, nullptr);
    RenderComputePipelineDesc compute;
    compute.pipelineLayout = computeLayout.get();
    compute.computeShader = nullptr;
    // One part is missing at a time, first the program and then the layout, so each null result
    // has a single cause. The graphics description below is taken through the same two steps.
    EXPECT_EQ(device->createComputePipeline(compute), nullptr) << "compute without a program";
    auto fill = device->createShader(code.data(), code.size() * 4, "CSMain", RenderShaderFormat::SPIRV);
    ASSERT_NE(fill, nullptr);
    compute.computeShader = fill.get();
    compute.pipelineLayout = nullptr;
    EXPECT_EQ(device->createComputePipeline(compute), nullptr) << "compute without a layout";

    RenderGraphicsPipelineDesc graphics =
        fixtures::solidPipelineDesc(solidLayout.get(), nullptr, solidPS.get(), &inputSlot, &inputElement, RenderFormat::R8G8B8A8_UNORM, 1);
    EXPECT_EQ(device->createGraphicsPipeline(graphics), nullptr) << "graphics without a vertex program";
    graphics.vertexShader = solidVS.get();
    graphics.pipelineLayout = nullptr;
    EXPECT_EQ(device->createGraphicsPipeline(graphics), nullptr) << "graphics without a layout";
    const std::string messages = ::testing::internal::GetCapturedStderr();
    // The stream can be captured by one reader at a time, so the capture ends here, before the
    // pipelines that are expected to work are made. One of the refusals has to have named its
    // reason.
    EXPECT_NE(messages.find("no SPIR-V program"), std::string::npos) << messages;

    // The same descriptions made whole still create.
    graphics.pipelineLayout = solidLayout.get();
    // Just the missing parts were put back, so success here shows that nothing else in the
    // descriptions caused the earlier nulls.
    EXPECT_NE(device->createGraphicsPipeline(graphics), nullptr);
    compute.pipelineLayout = computeLayout.get();
    EXPECT_NE(device->createComputePipeline(compute), nullptr);
}

// Without ray tracing (lavapipe) none of its entry points exist: every
// ray-tracing operation says so and leaves everything as it was, and
// nothing reaches the driver.
TEST_F(StrovVulkan, RaytracingOperationsOnADeviceWithoutIt) {
    if (device->getCapabilities().raytracing) {
        GTEST_SKIP() << "this device has ray tracing";
    }
    auto buffer = device->createBuffer(RenderBufferDesc::DefaultBuffer(4096, RenderBufferFlag::STORAGE));
    ASSERT_NE(buffer, nullptr);
    auto shader = loadShader("fill_CSMain", "CSMain");
    ASSERT_NE(shader, nullptr);
    auto layout = device->createPipelineLayout(RenderPipelineLayoutDesc());
    ASSERT_NE(layout, nullptr);

    ::testing::internal::CaptureStderr();
    RenderAccelerationStructureDesc structureDesc;
    structureDesc.type = RenderAccelerationStructureType::BOTTOM_LEVEL;
    structureDesc.buffer = {buffer.get(), 256};
    structureDesc.size = 1024;
    EXPECT_EQ(device->createAccelerationStructure(structureDesc), nullptr);

    const RenderRaytracingPipelineLibrarySymbol symbol = {"CSMain", RenderRaytracingPipelineLibrarySymbolType::RAYGEN};
    const RenderRaytracingPipelineLibrary library = {shader.get(), &symbol, 1};
    RenderRaytracingPipelineDesc pipelineDesc;
    pipelineDesc.libraries = &library;
    pipelineDesc.librariesCount = 1;
    pipelineDesc.pipelineLayout = layout.get();
    EXPECT_EQ(device->createRaytracingPipeline(pipelineDesc, nullptr), nullptr);

    const RenderDescriptorRange structureRange = {RenderDescriptorRangeType::ACCELERATION_STRUCTURE, 1, 0};
    RenderDescriptorSetDesc setDesc;
    setDesc.descriptorRanges = &structureRange;
    setDesc.descriptorRangesCount = 1;
    EXPECT_EQ(device->createDescriptorSet(setDesc), nullptr);

    RenderBottomLevelASMesh mesh;
    mesh.vertexBuffer = buffer.get();
    mesh.vertexCount = 9;
    RenderBottomLevelASBuildInfo bottomInfo;
    // An arbitrary value that one mesh could not produce. If it is still 41 after the call, the
    // call left the structure alone; a count of 0 would not tell untouched from cleared.
    bottomInfo.meshCount = 41;
    device->setBottomLevelASBuildInfo(bottomInfo, &mesh, 1, false, true);
    EXPECT_EQ(bottomInfo.meshCount, 41u);
    EXPECT_TRUE(bottomInfo.buildData.empty());
    RenderTopLevelASInstance instance;
    RenderTopLevelASBuildInfo topInfo;
    device->setTopLevelASBuildInfo(topInfo, &instance, 1, false, true);
    EXPECT_TRUE(topInfo.instancesBufferData.empty());
    RenderShaderBindingTableInfo tableInfo;
    device->setShaderBindingTableInfo(tableInfo, RenderShaderBindingGroups(), nullptr, nullptr, 0);
    EXPECT_TRUE(tableInfo.tableBufferData.empty());

    list->begin();
    // The three calls must record nothing. The list is then ended and submitted like any other,
    // which shows that it is still in a usable state after the refusals.
    list->traceRays(8, 8, 1, buffer.get(), RenderShaderBindingGroupsInfo());
    list->buildBottomLevelAS(nullptr, buffer.get(), bottomInfo);
    list->buildTopLevelAS(nullptr, buffer.get(), buffer.get(), topInfo);
    list->end();
    submitAndWait();
    const std::string messages = ::testing::internal::GetCapturedStderr();
    // Each of the nine refused operations has to name itself in the complete sentence. The full
    // phrase is searched because "An acceleration structure" and "An acceleration-structure
    // descriptor" begin alike, and one message must not stand in for the other.
    for (const char *operation : {"An acceleration structure", "An acceleration-structure descriptor", "A ray-tracing pipeline", "Bottom-level build information",
                                  "Top-level build information", "A shader binding table", "traceRays", "buildBottomLevelAS",
                                  "buildTopLevelAS"}) {
        EXPECT_NE(messages.find(std::string(operation) + " needs a device with ray tracing"), std::string::npos)
            << operation << " in:\n" << messages;
    }
}
