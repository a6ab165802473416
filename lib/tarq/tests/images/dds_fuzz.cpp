// Fuzz target: a DDS file is decoded and laid out, and the upload buffer is
// filled as the loader fills it. Whatever the header says, a plan that
// passes keeps every level inside the file and inside the buffer, and the
// copies the device would make stay inside their level.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "tarq/dds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Tarq::DDSDescriptor descriptor;
    Tarq::decodeDDSHeader(data, size, descriptor);
    Tarq::DDSTexturePlan plan;
    if (!Tarq::planDDSTexture(data, size, plan)) {
        return 0;
    }
    const Tarq::DDSDescriptor& d = plan.descriptor;
    const uint32_t largest = std::max(d.width, d.height);
    if (plan.format == strov::RenderFormat::UNKNOWN || largest > Tarq::DDSMaxSide || plan.levels.empty() ||
        (largest >> (plan.levels.size() - 1)) == 0) {
        __builtin_trap();
    }
    uint64_t end = 0;
    for (const Tarq::DDSLevelPlan& level : plan.levels) {
        const uint64_t storedEnd = level.sourceOffset + uint64_t(level.rowBytes) * level.sourceRows;
        const uint64_t copiedRow = uint64_t((level.width + d.blockWidth - 1) / d.blockWidth) * plan.elementBytes;
        if (storedEnd > size || level.offset % 512 != 0 || level.offset < end || level.rowPitch % 256 != 0 ||
            level.rowPitch < level.rowBytes || level.rowPitch < copiedRow ||
            level.rows < level.sourceRows || level.rows != (level.height + d.blockHeight - 1) / d.blockHeight ||
            level.rowPitch % plan.elementBytes != 0) {
            __builtin_trap();
        }
        end = level.offset + uint64_t(level.rows) * level.rowPitch;
    }
    if (end != plan.bufferSize) {
        __builtin_trap();
    }
    // Large plans are sound by the checks above; filling them would only
    // slow the run.
    if (plan.bufferSize <= (64u << 20)) {
        std::vector<uint8_t> buffer(plan.bufferSize);
        Tarq::copyDDSLevels(data, plan, buffer.data());
    }
    return 0;
}
