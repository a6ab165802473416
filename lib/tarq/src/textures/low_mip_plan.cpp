// The record walk of a low-mip cache file. Nothing here needs a device, so
// the fuzz target runs it alone.
#include <algorithm>
#include <unordered_map>

#include "tarq/dds.h"
#include "strov/alignment.h"
#include "tarq/byte_reader.h"
#include "tarq/low_mip_cache.h"

namespace Tarq {

namespace {

// Walks the records of a low-mip cache file and lists where each level's bytes lie. A record is a
// fixed header, a table of level sizes, a table of row pitches, the path and then the levels, each
// starting at a multiple of 512 in the file. One bad record fails the whole file, and the caller's
// list is replaced only when the walk reaches the end. An empty file succeeds with no records.
constexpr uint32_t RecordMagic = 0x434D4F4C;
constexpr uint32_t RecordHeaderBytes = 28;

} // namespace

uint64_t LowMipRecordPlan::memorySize() const {
    uint64_t total = 0;
    for (const LowMipLevelPlan &level : levels) {
        total += level.size;
    }
    return total;
}

bool planLowMipCache(const uint8_t *bytes, uint64_t byteCount, std::vector<LowMipRecordPlan> &records) {
    std::vector<LowMipRecordPlan> walked;
    std::unordered_map<std::string, size_t> byPath;
    uint64_t pos = 0;
    while (pos < byteCount) {
        // Written as a subtraction because pos never exceeds byteCount here, so it cannot wrap.
        if (byteCount - pos < RecordHeaderBytes) {
            return false;
        }
        const uint8_t *header = bytes + pos;
        if (readU32(header, 0) != RecordMagic || readU32(header, 4) > 3) {
            return false;
        }
        LowMipRecordPlan record;
        record.width = readU32(header, 8);
        record.height = readU32(header, 12);
        record.dxgiFormat = readU32(header, 16);
        const uint32_t mipCount = readU32(header, 20), pathLength = readU32(header, 24);
        // Worked out in 64 bits, so a huge mip count cannot wrap past the size test. With 4 levels
        // the tables end at 28 + 32 = 60 bytes into the record, where the path begins.
        const uint64_t tableEnd = pos + RecordHeaderBytes + 8 * uint64_t(mipCount);
        if (tableEnd + pathLength > byteCount) {
            return false;
        }
        record.format = dxgiToRenderFormat(record.dxgiFormat);
        const uint32_t bits = dxgiFormatBitsPerPixel(record.dxgiFormat);
        uint32_t blockWidth = 1, blockHeight = 1;
        getDDSBlockSize(record.dxgiFormat, blockWidth, blockHeight);
        record.blockCompressed = blockWidth != 1;
        record.elementBytes = bits / 8;
        // The order matters: a format of less than 8 bits has elementBytes 0, and the test before
        // the last one stops it from becoming a divisor.
        if (record.format == strov::RenderFormat::UNKNOWN || bits % 8 != 0 || 256 % record.elementBytes != 0) {
            return false;
        }
        if (record.width == 0 || record.height == 0 || record.width > DDSMaxSide || record.height > DDSMaxSide) {
            return false;
        }
        uint32_t levelsPossible = 1;
        while ((std::max(record.width, record.height) >> levelsPossible) != 0) {
            levelsPossible++;
        }
        if (mipCount == 0 || mipCount > levelsPossible) {
            return false;
        }
        record.path.assign(reinterpret_cast<const char *>(bytes + tableEnd), pathLength);
        // Done before the lookup in byPath, so paths that differ only in their separators count as
        // duplicates.
        std::replace(record.path.begin(), record.path.end(), '\\', '/');
        pos = tableEnd + pathLength;

        record.levels.resize(mipCount);
        for (uint32_t k = 0; k < mipCount; k++) {
            LowMipLevelPlan &level = record.levels[k];
            level.size = readU32(header, RecordHeaderBytes + 4 * uint64_t(k));
            level.rowPitch = readU32(header, RecordHeaderBytes + 4 * uint64_t(mipCount) + 4 * uint64_t(k));
            level.width = std::max(1u, record.width >> k);
            level.height = std::max(1u, record.height >> k);
            const uint64_t rowBytes = uint64_t((level.width + blockWidth - 1) / blockWidth) * record.elementBytes;
            const uint64_t rows = (level.height + blockHeight - 1) / blockHeight;
            // The texture copy reads whole rows at this pitch out of the
            // level's own bytes.
            if (level.rowPitch % 256 != 0 || level.rowPitch < rowBytes || level.size < rows * level.rowPitch) {
                return false;
            }
            // Aligned from the start of the file, not of the record: a path ending at byte 80 puts
            // the first level at 512. The next record follows the last level without padding.
            level.offset = strov::alignUp(pos, 512);
            if (level.offset > byteCount || byteCount - level.offset < level.size) {
                return false;
            }
            pos = level.offset + level.size;
        }
        // The index is that of the record about to be appended. If a path occurs at 0, 2 and 5,
        // then 0 and 2 end up superseded and only 5 stays current.
        auto [earlier, first] = byPath.try_emplace(record.path, walked.size());
        if (!first) {
            walked[earlier->second].superseded = true;
            earlier->second = walked.size();
        }
        walked.push_back(std::move(record));
    }
    records = std::move(walked);
    return true;
}

} // namespace Tarq
