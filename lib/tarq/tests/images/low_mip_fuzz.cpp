// Fuzz target: the record walk of a low-mip cache. A walk that passes puts
// every level at a multiple of 512 inside the file, and each texture copy
// it plans reads only its level's bytes.
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "tarq/dds.h"
#include "tarq/low_mip_cache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<Tarq::LowMipRecordPlan> records;
    if (!Tarq::planLowMipCache(data, size, records)) {
        return 0;
    }
    std::unordered_set<std::string> winners;
    uint64_t end = 0;
    for (const Tarq::LowMipRecordPlan& record : records) {
        if (record.format == strov::RenderFormat::UNKNOWN || record.levels.empty() || record.width == 0 ||
            record.height == 0 || record.width > Tarq::DDSMaxSide || record.height > Tarq::DDSMaxSide ||
            record.path.find('\\') != std::string::npos) {
            __builtin_trap();
        }
        if (!record.superseded && !winners.insert(record.path).second) {
            __builtin_trap();
        }
        const uint32_t side = record.blockCompressed ? 4 : 1;
        for (const Tarq::LowMipLevelPlan& level : record.levels) {
            const uint64_t rows = (level.height + side - 1) / side;
            const uint64_t rowBytes = uint64_t((level.width + side - 1) / side) * record.elementBytes;
            // What the copy reads: every row but the last at the pitch, then one row.
            const uint64_t read = (rows - 1) * level.rowPitch + rowBytes;
            if (level.offset % 512 != 0 || level.offset < end || level.offset + level.size > size || read > level.size ||
                level.rowPitch % 256 != 0) {
                __builtin_trap();
            }
            end = level.offset + level.size;
        }
    }
    if (!records.empty() && end != size) {
        __builtin_trap();
    }
    return 0;
}
