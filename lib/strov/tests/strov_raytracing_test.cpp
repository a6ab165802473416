// Ray-tracing records of both back ends, computed without a device (no
// device here offers ray tracing): instance records against the Vulkan
// headers' own VkAccelerationStructureInstanceKHR, geometry records,
// sizes, pipeline groups and binding tables.
#include <gtest/gtest.h>

#include <cstring>

#include "d3d12/d3d12_raytracing_layout.h"
#include "raytracing_layout.h"
#include "vulkan/vulkan_raytracing_tables.h"

using namespace strov;

namespace {

// A buffer that only has an address.
struct AddressedBuffer : RenderBuffer {
    // Handed back unchanged by getDeviceAddress, so a test can predict the address in a record as
    // this value plus the reference's offset.
    uint64_t address;
    explicit AddressedBuffer(uint64_t address) : address(address) {}
    // There is no memory behind the buffer. Code under test that tried to read contents would get
    // null here, so these tests suit functions that work from addresses alone.
    void *map(uint32_t, const RenderRange *) override { return nullptr; }
    void unmap(uint32_t, const RenderRange *) override {}
    std::unique_ptr<RenderBufferFormattedView> createBufferFormattedView(RenderFormat) override { return nullptr; }
    void setName(const std::string &) override {}
    uint64_t getDeviceAddress() const override { return address; }
};

// Adds nothing to its base; the pipeline test only needs two distinct, non-null shaders to point
// its libraries at.
struct ProgramShader : RenderShader {};

// Copies the bytes instead of casting the pointer, as a cast would break aliasing rules and might
// be misaligned. The offset is not checked against the size, so assert the size of `data` before
// reading.
template <typename T> T readAt(const std::vector<uint8_t> &data, size_t offset) {
    T value;
    memcpy(&value, data.data() + offset, sizeof(T));
    return value;
}

// A DXGI table with values no real format has, to see which one was taken.
uint32_t fakeDxgi(RenderFormat format) { return 1000 + uint32_t(format); }

} // namespace

// Fills the same three instances twice, once through the library's types and once into the Vulkan
// header's struct, and compares the bytes. Padding, field order and truncation are thus all
// checked at once, without offsets written down here.
TEST(StrovRaytracing, InstanceRecordsMatchTheVulkanRecordOnBothBackEnds) {
    // Wider than 32 bits, so an address cut to its low half would show up in the comparison.
    const AddressedBuffer bottomLevel(0x7000100000ull);
    struct Row {
        uint32_t id, mask, contribution, flags;
        RenderBufferReference reference;
    };
    // The second row overflows each field: id 0x1234567 becomes 0x234567, mask 0x1A5 becomes 0xA5,
    // contribution 0xABCDEF1 becomes 0xBCDEF1 and flags 0x10F become 0x0F. The third row has no
    // bottom level at all.
    const Row rows[] = {
        {5, 0xFF, 0, 0, {&bottomLevel, 0}},
        // Ids and contributions keep 24 bits, masks and flags 8.
        {0x1234567, 0x1A5, 0xABCDEF1, 0x10F, {&bottomLevel, 0x4400}},
        {0xFFFFFF, 0x01, 0xFFFFFF, 0x0F, {}},
    };
    constexpr uint32_t count = std::size(rows);
    RenderTopLevelASInstance instances[count];
    VkAccelerationStructureInstanceKHR reference[count] = {};
    for (uint32_t i = 0; i < count; i++) {
        instances[i].instanceID = rows[i].id;
        instances[i].instanceMask = rows[i].mask;
        instances[i].instanceContributionToHitGroupIndex = rows[i].contribution;
        instances[i].flags = rows[i].flags;
        instances[i].bottomLevelAS = rows[i].reference;
        for (int r = 0; r < 3; r++) {
            for (int c = 0; c < 4; c++) {
                // Each element gets its own value, so swapped rows and columns cannot pass:
                // instance 2, row 1, column 3 holds 213.25. The quarter is exact in binary, which
                // keeps the byte comparison fair.
                instances[i].transform[r][c] = float(i * 100 + r * 10 + c) + 0.25f;
                reference[i].transform.matrix[r][c] = instances[i].transform[r][c];
            }
        }
        // The header's bit fields keep what they can hold.
        reference[i].instanceCustomIndex = rows[i].id;
        reference[i].mask = rows[i].mask;
        reference[i].instanceShaderBindingTableRecordOffset = rows[i].contribution;
        reference[i].flags = rows[i].flags;
        // An instance without a bottom level must carry address 0, whatever its offset says.
        reference[i].accelerationStructureReference =
            rows[i].reference.ref != nullptr ? bottomLevel.address + rows[i].reference.offset : 0;
    }
    // Checks the yardstick itself: if the bit field did not drop the top digit of 0x1234567, the
    // comparison below would prove nothing about masking.
    EXPECT_EQ(reference[1].instanceCustomIndex, 0x234567u);

    RenderTopLevelASBuildInfo vulkan;
    vkrt::fillTopLevelRecords(vulkan, instances, count, true, false);
    // Three records of 64 bytes. This has to be an ASSERT, because the memcmp after it reads that
    // many bytes from the vector.
    ASSERT_EQ(vulkan.instancesBufferData.size(), 192u);
    EXPECT_EQ(memcmp(vulkan.instancesBufferData.data(), reference, sizeof(reference)), 0);
    EXPECT_EQ(vulkan.instanceCount, count);
    EXPECT_TRUE(vulkan.preferFastBuild);
    EXPECT_FALSE(vulkan.preferFastTrace);

    // Direct3D 12's record is the same; its buffer is kept in 256-byte units.
    RenderTopLevelASBuildInfo d3d12;
    // Old contents, longer than the result and not zero. They make sure that the fill replaces the
    // buffer and clears the padding instead of leaving 0xEE behind.
    d3d12.instancesBufferData.assign(1000, 0xEE);
    d3d12rt::fillTopLevelRecords(d3d12, instances, count, false, true);
    // The 192 bytes of records round up to one unit of 256; the 64 bytes left over must be zero,
    // as counted below.
    ASSERT_EQ(d3d12.instancesBufferData.size(), 256u);
    EXPECT_EQ(memcmp(d3d12.instancesBufferData.data(), reference, sizeof(reference)), 0);
    EXPECT_EQ(std::count(d3d12.instancesBufferData.begin() + 192, d3d12.instancesBufferData.end(), 0), 64);
    EXPECT_TRUE(d3d12.preferFastTrace);
}

TEST(StrovRaytracing, SizesAreWhole256ByteUnits) {
    // Covers zero, exact multiples and one past a multiple. 70000 lies between 273 x 256 = 69888
    // and 274 x 256 = 70144, so it goes up to the latter.
    const std::pair<uint64_t, uint64_t> sizes[] = {{0, 0}, {1, 256}, {256, 256}, {257, 512}, {512, 512}, {70000, 70144}};
    for (const auto &[size, expected] : sizes) {
        EXPECT_EQ(rtlayout::roundUpSize(size), expected) << size;
    }
    // At 64 bytes a record, four instances fill one unit exactly and the fifth, at 320 bytes,
    // needs a second. No instances take no space.
    const std::pair<uint32_t, uint64_t> instances[] = {{0, 0}, {1, 256}, {3, 256}, {4, 256}, {5, 512}};
    for (const auto &[count, expected] : instances) {
        EXPECT_EQ(d3d12rt::instancesBufferSize(count), expected) << count;
    }
    // The first two numbers are the arguments and the third the result: the first switch adds 8,
    // the second adds 4, and both together give 12, so neither cancels the other.
    const uint32_t flags[][3] = {{0, 0, 0}, {1, 0, 8}, {0, 1, 4}, {1, 1, 12}};
    for (const auto &row : flags) {
        EXPECT_EQ(rtlayout::buildFlags(row[0], row[1]), row[2]);
    }
}

TEST(StrovRaytracing, TrianglesOfAMeshOnBothBackEnds) {
    const AddressedBuffer indices(0x1000);
    struct Row {
        const char *name;
        bool indexed;
        uint32_t indexCount, vertexCount, triangles;
    };
    // Triangles come from the indices when there is an index buffer and from the vertices
    // otherwise, rounded down: 10 vertices make 3. The last row shows that the buffer's presence
    // decides, not the index count, since falling back to its 4 vertices would give 1.
    const Row rows[] = {
        {"9 vertices", false, 0, 9, 3},
        {"9 indices over 4 vertices", true, 9, 4, 3},
        {"10 vertices", false, 0, 10, 3},
        {"indexed, no indices", true, 0, 4, 0},
    };
    for (const Row &row : rows) {
        RenderBottomLevelASMesh mesh;
        // An empty reference is what marks a mesh as not indexed; the index format below is set
        // either way.
        mesh.indexBuffer = row.indexed ? RenderBufferReference(&indices) : RenderBufferReference();
        mesh.indexFormat = RenderFormat::R16_UINT;
        mesh.indexCount = row.indexCount;
        mesh.vertexCount = row.vertexCount;
        EXPECT_EQ(rtlayout::meshTriangleCount(mesh), row.triangles) << row.name;
        RenderBottomLevelASBuildInfo info;
        vkrt::fillBottomLevelRecords(info, &mesh, 1, false, false);
        EXPECT_EQ(info.primitiveCount, row.triangles) << row.name;
        // With a single mesh the total and the per-mesh count must agree. The size is asserted
        // first because the next check indexes the vector.
        ASSERT_EQ(info.meshPrimitiveCounts.size(), 1u) << row.name;
        EXPECT_EQ(info.meshPrimitiveCounts[0], row.triangles) << row.name;
    }
}

// A mesh of no vertices has no record on either back end: its last vertex
// index would wrap to 0xFFFFFFFF.
TEST(StrovRaytracing, GeometryRecordsSkipMeshesWithoutVertices) {
    // Bases far apart, so a vertex address written where an index address belongs cannot match by
    // chance.
    const AddressedBuffer vertices(0x20000), indices(0x90000);
    RenderBottomLevelASMesh meshes[3];
    meshes[0].vertexBuffer = {&vertices, 0x40};
    meshes[0].vertexFormat = RenderFormat::R32G32B32_FLOAT;
    meshes[0].vertexCount = 9;
    meshes[0].vertexStride = 12;
    meshes[0].isOpaque = true;
    // The mesh to be skipped sits in the middle, so the one after it has to move up to the second
    // record instead of leaving a gap.
    meshes[1] = meshes[0];
    meshes[1].vertexCount = 0;
    meshes[2].vertexBuffer = {&vertices, 0x800};
    meshes[2].indexBuffer = {&indices, 0x10};
    meshes[2].vertexFormat = RenderFormat::R16G16_FLOAT;
    meshes[2].indexFormat = RenderFormat::R32_UINT;
    meshes[2].indexCount = 12;
    // Five vertices but 12 indices: the triangle count, 4, must follow the indices while the
    // highest vertex, 4, follows the vertices.
    meshes[2].vertexCount = 5;
    meshes[2].vertexStride = 20;

    RenderBottomLevelASBuildInfo vulkan;
    vkrt::fillBottomLevelRecords(vulkan, meshes, 3, false, true);
    // Counts the records written, not the three meshes passed in.
    ASSERT_EQ(vulkan.meshCount, 2u);
    ASSERT_EQ(vulkan.buildData.size(), 2 * sizeof(VkAccelerationStructureGeometryKHR));
    EXPECT_EQ(sizeof(VkAccelerationStructureGeometryKHR), 96u);
    // 9 vertices give 3 triangles and 12 indices give 4; the skipped mesh adds nothing.
    EXPECT_EQ(vulkan.primitiveCount, 3u + 4u);
    VkAccelerationStructureGeometryKHR records[2];
    // The vector holds plain bytes, so the records are copied into properly typed and aligned
    // structs before their fields are read.
    memcpy(records, vulkan.buildData.data(), sizeof(records));
    const VkAccelerationStructureGeometryTrianglesDataKHR &first = records[0].geometry.triangles;
    const VkAccelerationStructureGeometryTrianglesDataKHR &second = records[1].geometry.triangles;
    EXPECT_EQ(records[0].geometryType, VK_GEOMETRY_TYPE_TRIANGLES_KHR);
    // Only the first mesh is marked opaque, so only its record has that bit. The no-duplicate bit
    // is expected on both.
    EXPECT_EQ(records[0].flags, VkGeometryFlagsKHR(VK_GEOMETRY_OPAQUE_BIT_KHR | VK_GEOMETRY_NO_DUPLICATE_ANY_HIT_INVOCATION_BIT_KHR));
    EXPECT_EQ(records[1].flags, VkGeometryFlagsKHR(VK_GEOMETRY_NO_DUPLICATE_ANY_HIT_INVOCATION_BIT_KHR));
    EXPECT_EQ(first.sType, VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_GEOMETRY_TRIANGLES_DATA_KHR);
    EXPECT_EQ(first.vertexFormat, VK_FORMAT_R32G32B32_SFLOAT);
    EXPECT_EQ(first.vertexData.deviceAddress, 0x20040u);
    EXPECT_EQ(first.vertexStride, 12u);
    // The highest vertex index, not the count: 9 vertices end at index 8. This subtraction is why
    // a count of zero has to be skipped beforehand.
    EXPECT_EQ(first.maxVertex, 8u);
    EXPECT_EQ(first.indexType, VK_INDEX_TYPE_NONE_KHR);
    EXPECT_EQ(second.vertexFormat, VK_FORMAT_R16G16_SFLOAT);
    EXPECT_EQ(second.vertexData.deviceAddress, 0x20800u);
    EXPECT_EQ(second.maxVertex, 4u);
    EXPECT_EQ(second.indexType, VK_INDEX_TYPE_UINT32);
    EXPECT_EQ(second.indexData.deviceAddress, 0x90010u);
    EXPECT_EQ(second.transformData.deviceAddress, 0u);

    RenderBottomLevelASBuildInfo d3d12;
    // A marker that has to survive: the Direct3D 12 fill leaves this field alone, and 77 is not a
    // count these meshes could produce.
    d3d12.primitiveCount = 77;
    d3d12rt::fillBottomLevelRecords(d3d12, meshes, 3, true, false, fakeDxgi);
    ASSERT_EQ(d3d12.meshCount, 2u);
    ASSERT_EQ(d3d12.buildData.size(), 2u * d3d12rt::GeometryDescSize);
    EXPECT_EQ(d3d12.primitiveCount, 77u) << "a Vulkan count";
    EXPECT_TRUE(d3d12.preferFastBuild);
    // Start of the second record. The reads below use plain byte offsets within a record, with `b`
    // added for the second one.
    const size_t b = d3d12rt::GeometryDescSize;
    EXPECT_EQ(readAt<uint32_t>(d3d12.buildData, 0), 0u) << "triangles";
    // Opaque is 1 and no-duplicate is 2, so the first mesh has 3 and the second, at `b + 4`, only
    // 2.
    EXPECT_EQ(readAt<uint32_t>(d3d12.buildData, 4), 3u);
    EXPECT_EQ(readAt<uint32_t>(d3d12.buildData, 16), 0u) << "no index format without indices";
    // The fake table adds 1000 to the format's own number, so a match proves that the function
    // passed in did the conversion.
    EXPECT_EQ(readAt<uint32_t>(d3d12.buildData, 20), fakeDxgi(RenderFormat::R32G32B32_FLOAT));
    EXPECT_EQ(readAt<uint32_t>(d3d12.buildData, 28), 9u);
    EXPECT_EQ(readAt<uint64_t>(d3d12.buildData, 32), 0u);
    EXPECT_EQ(readAt<uint64_t>(d3d12.buildData, 40), 0x20040u);
    EXPECT_EQ(readAt<uint64_t>(d3d12.buildData, 48), 12u);
    EXPECT_EQ(readAt<uint32_t>(d3d12.buildData, b + 4), 2u);
    EXPECT_EQ(readAt<uint64_t>(d3d12.buildData, b + 8), 0u) << "no transform";
    EXPECT_EQ(readAt<uint32_t>(d3d12.buildData, b + 16), fakeDxgi(RenderFormat::R32_UINT));
    EXPECT_EQ(readAt<uint32_t>(d3d12.buildData, b + 20), fakeDxgi(RenderFormat::R16G16_FLOAT));
    EXPECT_EQ(readAt<uint32_t>(d3d12.buildData, b + 24), 12u);
    EXPECT_EQ(readAt<uint32_t>(d3d12.buildData, b + 28), 5u);
    EXPECT_EQ(readAt<uint64_t>(d3d12.buildData, b + 32), 0x90010u);
    EXPECT_EQ(readAt<uint64_t>(d3d12.buildData, b + 40), 0x20800u);
    EXPECT_EQ(readAt<uint64_t>(d3d12.buildData, b + 48), 20u);
}

TEST(StrovRaytracing, VulkanStructureAndIndexTypes) {
    // Only 1 and 2 name a structure. The numbers on either side, and a large one, must come out as
    // 0x7FFFFFFF, the enum's largest value, and not as a valid type.
    const std::pair<uint32_t, VkAccelerationStructureTypeKHR> types[] = {
        {1, VK_ACCELERATION_STRUCTURE_TYPE_TOP_LEVEL_KHR},
        {2, VK_ACCELERATION_STRUCTURE_TYPE_BOTTOM_LEVEL_KHR},
        {0, VkAccelerationStructureTypeKHR(0x7FFFFFFF)},
        {3, VkAccelerationStructureTypeKHR(0x7FFFFFFF)},
        {0xFFFF, VkAccelerationStructureTypeKHR(0x7FFFFFFF)},
    };
    for (const auto &[type, expected] : types) {
        EXPECT_EQ(vkrt::toVk(RenderAccelerationStructureType(type)), expected) << type;
    }
    // R32_FLOAT has the width of a valid index but is still refused, so the choice goes by format
    // and not by size.
    const std::pair<RenderFormat, VkIndexType> indexTypes[] = {
        {RenderFormat::R32_UINT, VK_INDEX_TYPE_UINT32},
        {RenderFormat::R16_UINT, VK_INDEX_TYPE_UINT16},
        {RenderFormat::R8_UINT, VK_INDEX_TYPE_UINT8_EXT},
        {RenderFormat::R32_FLOAT, VkIndexType(0x7FFFFFFF)},
        {RenderFormat::UNKNOWN, VkIndexType(0x7FFFFFFF)},
    };
    for (const auto &[format, expected] : indexTypes) {
        EXPECT_EQ(vkrt::indexType(format), expected) << uint32_t(format);
    }
}

TEST(StrovRaytracing, VulkanBindingTable) {
    // The first number is rounded up until it is a multiple of the next two; the last is the
    // result. For 20, 8 and 64 that is 24, then 64; for 96, 32 and 64 it is 128. With 20, 4 and 4
    // nothing needs rounding.
    const uint32_t strides[][4] = {{32, 32, 64, 64}, {32, 32, 32, 32}, {20, 4, 4, 20}, {20, 8, 64, 64}, {48, 32, 64, 64}, {96, 32, 64, 128}};
    for (const auto &row : strides) {
        EXPECT_EQ(vkrt::shaderGroupStride(row[0], row[1], row[2]), row[3]) << row[0] << " " << row[1] << " " << row[2];
    }

    // Four groups whose 32-byte handles are filled with 0x11 x (group + 1).
    constexpr uint32_t handleSize = 32;
    std::vector<uint8_t> handles(4 * handleSize);
    for (uint32_t g = 0; g < 4; g++) {
        std::fill_n(handles.begin() + g * handleSize, handleSize, uint8_t(0x11 * (g + 1)));
    }
    // The miss programs are listed as 2, then 1, so a table written in group order instead of list
    // order would fail.
    const RenderPipelineProgram rayGen[] = {{0}}, miss[] = {{2}, {1}}, hit[] = {{3}};
    RenderShaderBindingGroups groups;
    groups.rayGen = {rayGen, 1};
    groups.miss = {miss, 2};
    groups.hitGroup = {hit, 1};
    RenderShaderBindingTableInfo table;
    // Leftovers from an earlier use. This run has no callable programs, so the region must be
    // reset to zeros and not keep these numbers.
    table.groups.callable = {5, 6, 7, 8};
    ASSERT_TRUE(vkrt::writeShaderBindingTable(table, groups, handles.data(), 4, handleSize, vkrt::shaderGroupStride(32, 32, 64)));
    // Offset, size, stride and start index. Each region begins where the last one ended: 0 + 64 =
    // 64, then 64 + 128 = 192. The empty callable region has offset 0, not the running end of 256.
    const RenderShaderBindingGroupInfo expected[] = {{0, 64, 64, 0}, {64, 128, 64, 0}, {192, 64, 64, 0}, {0, 0, 0, 0}};
    const RenderShaderBindingGroupInfo *regions[] = {&table.groups.rayGen, &table.groups.miss, &table.groups.hitGroup,
                                                     &table.groups.callable};
    for (int r = 0; r < 4; r++) {
        EXPECT_EQ(regions[r]->offset, expected[r].offset) << r;
        EXPECT_EQ(regions[r]->size, expected[r].size) << r;
        EXPECT_EQ(regions[r]->stride, expected[r].stride) << r;
        EXPECT_EQ(regions[r]->startIndex, 0u) << r;
    }
    // Four entries of 64 bytes come to 256 exactly, so rounding adds nothing here.
    ASSERT_EQ(table.tableBufferData.size(), 256u);
    // Entry by entry: the handle of its group, then zeros to the stride.
    const uint8_t entryGroups[] = {0, 2, 1, 3};
    for (int e = 0; e < 4; e++) {
        const uint8_t *entry = table.tableBufferData.data() + e * 64;
        EXPECT_EQ(memcmp(entry, handles.data() + entryGroups[e] * handleSize, handleSize), 0) << e;
        EXPECT_EQ(std::count(entry + handleSize, entry + 64, 0), 32) << e;
    }

    // A program the pipeline does not have leaves its entry empty.
    const RenderPipelineProgram unknown[] = {{UINT32_MAX}};
    // The table still holds the data of the previous write, so the zeros expected at byte 192 also
    // prove that the old handle there was removed.
    groups.hitGroup = {unknown, 1};
    // Failure is reported through the result, but the table is still laid out and sized, which is
    // why its bytes can be examined afterwards.
    EXPECT_FALSE(vkrt::writeShaderBindingTable(table, groups, handles.data(), 4, handleSize, 64));
    EXPECT_EQ(std::count(table.tableBufferData.begin() + 192, table.tableBufferData.end(), 0), 64);

    // Regions summing to 260 bytes take 512 bytes of data.
    std::vector<RenderPipelineProgram> misses(12, RenderPipelineProgram{1});
    // Drops the unknown hit program; left in place, it would make the next write fail too.
    groups = {};
    groups.rayGen = {rayGen, 1};
    groups.miss = {misses.data(), 12};
    // A stride of 20 gives 20 bytes for ray generation and 12 x 20 = 240 for the misses, 260 in
    // all. The data then grows to the next multiple of 256, while the regions keep their true
    // sizes.
    ASSERT_TRUE(vkrt::writeShaderBindingTable(table, groups, handles.data(), 4, 20, vkrt::shaderGroupStride(20, 4, 4)));
    EXPECT_EQ(table.groups.miss.offset + table.groups.miss.size, 260u);
    EXPECT_EQ(table.tableBufferData.size(), 512u);
}

TEST(StrovRaytracing, VulkanTraceRaysRegions) {
    RenderShaderBindingGroupsInfo groups;
    groups.rayGen = {0, 128, 64, 1};
    groups.miss = {128, 192, 64, 2};
    groups.hitGroup = {320, 64, 64, 0};
    // The start index moves a region's address by whole strides. Ray generation starts at 0 + 1 x
    // 64, misses at 128 + 2 x 64 = 256, and hit groups, with index 0, stay at 320.
    const vkrt::TraceRaysRegions regions = vkrt::traceRaysRegions(0x500000, groups);
    EXPECT_EQ(regions.rayGen.deviceAddress, 0x500000u + 64);
    EXPECT_EQ(regions.rayGen.size, 64u) << "one ray-generation entry";
    EXPECT_EQ(regions.miss.deviceAddress, 0x500000u + 128 + 128);
    EXPECT_EQ(regions.miss.size, 192u);
    EXPECT_EQ(regions.miss.stride, 64u);
    EXPECT_EQ(regions.hitGroup.deviceAddress, 0x500000u + 320);
    // A region that was not filled in must give address 0, not the base address of the table.
    EXPECT_EQ(regions.callable.deviceAddress, 0u);
    EXPECT_EQ(regions.callable.size, 0u);
    EXPECT_EQ(regions.callable.stride, 0u);
}

TEST(StrovRaytracing, Direct3D12BindingTable) {
    // A record is a 32-byte identifier plus 8 bytes for each root argument, rounded up to 64. Four
    // arguments fill 64 exactly, five need 72 and so 128, and thirteen need 136 and so 192.
    const uint32_t strides[][2] = {{0, 64}, {2, 64}, {4, 64}, {5, 128}, {9, 128}, {12, 128}, {13, 192}};
    for (const auto &row : strides) {
        EXPECT_EQ(d3d12rt::shaderRecordStride(row[0]), row[1]) << row[0];
    }

    // Set 0 has views (root parameter 1) and samplers (3); set 1 is not
    // given; set 2 names parameters past the record.
    const uint32_t viewIndices[] = {1, 2, 7};
    // Element i of either array is the root parameter for set i. The 7 and 8 of set 2 lie outside
    // the five arguments and must be ignored, not written past the end.
    const uint32_t samplerIndices[] = {3, 4, 8};
    d3d12rt::SetTableHandles sets[3];
    sets[0] = {true, true, 0xAAAA0000, true, 0xBBBB0000};
    // Has handles but is marked as not given, so parameters 2 and 4 must stay 0.
    sets[1] = {false, true, 0xCCCC0000, true, 0xDDDD0000};
    sets[2] = {true, true, 0xEEEE0000, true, 0xFFFF0000};
    // Starts from 9s so that parameters without a table are seen to be cleared and not merely left
    // alone.
    uint64_t arguments[5] = {9, 9, 9, 9, 9};
    d3d12rt::fillRootArguments(arguments, 5, viewIndices, samplerIndices, sets, 3);
    const uint64_t expectedArguments[] = {0, 0xAAAA0000, 0, 0xBBBB0000, 0};
    EXPECT_EQ(memcmp(arguments, expectedArguments, sizeof(arguments)), 0);

    uint8_t identifier0[32], identifier1[32];
    memset(identifier0, 0x5A, 32);
    memset(identifier1, 0xC3, 32);
    const uint8_t *identifiers[] = {identifier0, identifier1};
    // Ray generation uses identifier 1 and miss identifier 0, so copying identifiers in array
    // order would be noticed.
    const RenderPipelineProgram rayGen[] = {{1}}, miss[] = {{0}};
    RenderShaderBindingGroups groups;
    groups.rayGen = {rayGen, 1};
    groups.miss = {miss, 1};
    RenderShaderBindingTableInfo table;
    ASSERT_TRUE(d3d12rt::writeShaderBindingTable(table, groups, identifiers, 2, arguments, 5));
    EXPECT_EQ(table.groups.rayGen.offset, 0u);
    // 32 bytes of identifier and 5 x 8 of arguments make 72, which rounds up to 128; the second
    // region therefore starts there.
    EXPECT_EQ(table.groups.rayGen.stride, 128u);
    EXPECT_EQ(table.groups.miss.offset, 128u);
    EXPECT_EQ(table.groups.miss.size, 128u);
    EXPECT_EQ(table.groups.hitGroup.size, 0u);
    ASSERT_EQ(table.tableBufferData.size(), 256u);
    const uint8_t *const entries[] = {table.tableBufferData.data(), table.tableBufferData.data() + 128};
    EXPECT_EQ(memcmp(entries[0], identifier1, 32), 0);
    EXPECT_EQ(memcmp(entries[1], identifier0, 32), 0);
    for (const uint8_t *entry : entries) {
        // Both records carry the same root arguments right after the identifier. They end at byte
        // 72, leaving 128 - 72 = 56 bytes of zeros.
        EXPECT_EQ(memcmp(entry + 32, expectedArguments, sizeof(expectedArguments)), 0);
        EXPECT_EQ(std::count(entry + 72, entry + 128, 0), 56);
    }
    const RenderPipelineProgram unknown[] = {{2}};
    // Program 2 is the first index past the two identifiers, the closest miss a bounds check can
    // have.
    groups.miss = {unknown, 1};
    EXPECT_FALSE(d3d12rt::writeShaderBindingTable(table, groups, identifiers, 2, arguments, 5));
    // The whole record is empty, its root arguments included, not just the identifier.
    EXPECT_EQ(std::count(table.tableBufferData.begin() + 128, table.tableBufferData.end(), 0), 128);
}

namespace {

// Gives the same made-up handle for each shader. The test only compares it; no Vulkan object
// stands behind it.
VkShaderModule fakeModule(const RenderShader *) { return reinterpret_cast<VkShaderModule>(uintptr_t(0x5000)); }

} // namespace

TEST(StrovRaytracing, VulkanPipelineStagesAndGroups) {
    using Type = RenderRaytracingPipelineLibrarySymbolType;
    const RenderSpecConstant constants[] = {{3, 111}, {7, 222}};
    // The miss program is the only one with an export name and constants. The others go by their
    // import names.
    const RenderRaytracingPipelineLibrarySymbol mainSymbols[] = {
        {"RayGenMain", Type::RAYGEN, nullptr, nullptr, 0},
        {"MissMain", Type::MISS, "miss", constants, 2},
        {"ClosestMain", Type::CLOSEST_HIT, nullptr, nullptr, 0},
        {"AnyMain", Type::ANY_HIT, nullptr, nullptr, 0},
    };
    const RenderRaytracingPipelineLibrarySymbol otherSymbols[] = {{"CallMain", Type::CALLABLE, nullptr, nullptr, 0}};
    const ProgramShader mainShader, otherShader;
    // The second library makes stage numbers run on across libraries: its only symbol becomes
    // stage 4, not a new stage 0.
    const RenderRaytracingPipelineLibrary libraries[] = {{&mainShader, mainSymbols, 4}, {&otherShader, otherSymbols, 1}};
    const RenderRaytracingPipelineHitGroup hitGroups[] = {
        {"hitA", "ClosestMain", nullptr, nullptr},
        {"hitB", "ClosestMain", "AnyMain", nullptr},
    };
    RenderRaytracingPipelineDesc desc;
    desc.libraries = libraries;
    desc.librariesCount = 2;
    desc.hitGroups = hitGroups;
    desc.hitGroupsCount = 2;

    vkrt::RaytracingPipelineParts parts;
    // The error text is printed on failure, as it is where the function says why it refused a
    // description.
    ASSERT_TRUE(vkrt::describeRaytracingPipeline(desc, fakeModule, parts)) << parts.error;
    const std::pair<VkShaderStageFlagBits, const char *> stages[] = {
        {VK_SHADER_STAGE_RAYGEN_BIT_KHR, "RayGenMain"},  {VK_SHADER_STAGE_MISS_BIT_KHR, "MissMain"},
        {VK_SHADER_STAGE_CLOSEST_HIT_BIT_KHR, "ClosestMain"}, {VK_SHADER_STAGE_ANY_HIT_BIT_KHR, "AnyMain"},
        {VK_SHADER_STAGE_CALLABLE_BIT_KHR, "CallMain"},
    };
    ASSERT_EQ(parts.stages.size(), std::size(stages));
    for (size_t k = 0; k < parts.stages.size(); k++) {
        EXPECT_EQ(parts.stages[k].stage, stages[k].first) << k;
        EXPECT_STREQ(parts.stages[k].pName, stages[k].second) << "the import name is the entry point";
        EXPECT_EQ(parts.stages[k].module, fakeModule(nullptr));
        // Only stage 1, the miss program, was given constants; the rest must have a null pointer,
        // not an empty block.
        EXPECT_EQ(parts.stages[k].pSpecializationInfo != nullptr, k == 1) << k;
    }
    const VkSpecializationInfo &specialization = *parts.stages[1].pSpecializationInfo;
    ASSERT_EQ(specialization.mapEntryCount, 2u);
    // Two constants of 4 bytes each are packed one after the other, so the one with id 7 sits at
    // offset 4 and holds 222.
    EXPECT_EQ(specialization.dataSize, 8u);
    EXPECT_EQ(specialization.pMapEntries[1].constantID, 7u);
    EXPECT_EQ(specialization.pMapEntries[1].offset, 4u);
    EXPECT_EQ(specialization.pMapEntries[1].size, 4u);
    EXPECT_EQ(static_cast<const uint32_t *>(specialization.pData)[1], 222u);

    constexpr uint32_t U = VK_SHADER_UNUSED_KHR;
    constexpr auto General = VK_RAY_TRACING_SHADER_GROUP_TYPE_GENERAL_KHR;
    constexpr auto Triangles = VK_RAY_TRACING_SHADER_GROUP_TYPE_TRIANGLES_HIT_GROUP_KHR;
    // General groups come first, one for each ray-generation, miss or callable stage, and then the
    // hit groups. Stages 2 and 3 get no group of their own, so the third group refers to stage 4.
    // Both hit groups share closest-hit stage 2.
    const VkRayTracingShaderGroupCreateInfoKHR expected[] = {
        {{}, nullptr, General, 0, U, U, U, nullptr},   {{}, nullptr, General, 1, U, U, U, nullptr},
        {{}, nullptr, General, 4, U, U, U, nullptr},   {{}, nullptr, Triangles, U, 2, U, U, nullptr},
        {{}, nullptr, Triangles, U, 2, 3, U, nullptr},
    };
    ASSERT_EQ(parts.groups.size(), std::size(expected));
    for (size_t g = 0; g < parts.groups.size(); g++) {
        EXPECT_EQ(parts.groups[g].sType, VK_STRUCTURE_TYPE_RAY_TRACING_SHADER_GROUP_CREATE_INFO_KHR);
        EXPECT_EQ(parts.groups[g].type, expected[g].type) << g;
        EXPECT_EQ(parts.groups[g].generalShader, expected[g].generalShader) << g;
        EXPECT_EQ(parts.groups[g].closestHitShader, expected[g].closestHitShader) << g;
        EXPECT_EQ(parts.groups[g].anyHitShader, expected[g].anyHitShader) << g;
        EXPECT_EQ(parts.groups[g].intersectionShader, expected[g].intersectionShader) << g;
    }
    // A program's index is the position of its group in the list above, which is what the binding
    // tables use to find its handle.
    const std::pair<const char *, uint32_t> programs[] = {{"RayGenMain", 0}, {"miss", 1}, {"CallMain", 2}, {"hitA", 3}, {"hitB", 4}};
    EXPECT_EQ(parts.programs.size(), std::size(programs));
    for (const auto &[name, index] : programs) {
        // Checked before `at`, which would throw on a name that is absent.
        ASSERT_EQ(parts.programs.count(name), 1u) << name;
        EXPECT_EQ(parts.programs.at(name).programIndex, index) << name;
    }
    EXPECT_EQ(parts.programs.count("MissMain"), 0u) << "known by its export name only";

    // Descriptions no pipeline can be made from say why.
    const RenderRaytracingPipelineHitGroup byImportName[] = {{"hitC", "MissMain", nullptr, nullptr}};
    const RenderRaytracingPipelineHitGroup unnamed[] = {{nullptr, "ClosestMain", nullptr, nullptr}};
    // Type 9 is none of the symbol kinds used above, so it stands for a value cast in from outside
    // the enum.
    const RenderRaytracingPipelineLibrarySymbol badType[] = {{"Odd", Type(9), nullptr, nullptr, 0}};
    const RenderRaytracingPipelineLibrary noProgram[] = {{nullptr, mainSymbols, 4}};
    const RenderRaytracingPipelineLibrary oddLibrary[] = {{&mainShader, badType, 1}};
    struct Broken {
        const char *error;
        RenderRaytracingPipelineDesc desc;
    };
    // Each row starts as a copy of the valid description and gets one array replaced below, which
    // ties the message to that change.
    Broken broken[] = {{"unknown symbol MissMain", desc}, {"hit group has no name", desc}, {"unknown type 9", desc},
                       {"has no program", desc}};
    // The group asks for MissMain, but that symbol was exported as "miss"; lookups by import name
    // must fail once an export name exists.
    broken[0].desc.hitGroups = byImportName;
    broken[0].desc.hitGroupsCount = 1;
    broken[1].desc.hitGroups = unnamed;
    broken[1].desc.hitGroupsCount = 1;
    // The hit groups still name ClosestMain, which this library lacks. The expected message is
    // about the type, so symbols have to be examined before hit groups are resolved.
    broken[2].desc.libraries = oddLibrary;
    broken[2].desc.librariesCount = 1;
    broken[3].desc.libraries = noProgram;
    broken[3].desc.librariesCount = 1;
    for (const Broken &row : broken) {
        // `parts` still holds the results of the call before, so each failure also has to replace
        // the earlier error text.
        EXPECT_FALSE(vkrt::describeRaytracingPipeline(row.desc, fakeModule, parts)) << row.error;
        // Searches for a fragment, so the message may carry further detail around it.
        EXPECT_NE(parts.error.find(row.error), std::string::npos) << parts.error;
    }
}
