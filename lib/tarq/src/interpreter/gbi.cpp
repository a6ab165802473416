#include "tarq/gbi.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>

#include "families/families.h"

namespace Tarq {

struct GBIManager::HashStream {
    XXH3_state_t xxh;
    const uint8_t *pointer = nullptr;
    // Bytes of RDRAM left from the pointer; rows past them cannot match.
    uint32_t available = 0;
    uint32_t hashed = 0;
    uint64_t lastDigest = 0;
    bool exhausted = false;
};

namespace {

using FamilySetup = void (*)(GBI *);

// Index = family id; 0 has the RDP commands only, 1 is the raw RDP set.
constexpr FamilySetup FamilySetups[GBIManager::FamilyCount] = {
    nullptr,
    nullptr,
    F3D::setup,
    F3DVariantA::setup,
    F3DVariantB::setup,
    F3DVariantC::setup,
    F3DEX::setup,
    F3DEX2::setup,
    F3DZEX2::setup,
    S2DEX::setup,
    S2DEX2::setup,
    L3DEX2::setup,
    GBICustom::setup,
};

uint32_t readRDRAMWord(const uint8_t *rdram, uint32_t address) {
    uint32_t value;
    std::memcpy(&value, rdram + address, 4);
    return value;
}

uint16_t readRDRAMHalf(const uint8_t *rdram, uint32_t address) {
    uint16_t value;
    std::memcpy(&value, rdram + (address ^ 2), 2);
    return value;
}

} // namespace

GBIManager::GBIManager() {
    GBIExtended::setupTable();
    // Once per process; rows added later keep the order.
    GBIDatabase::sortOnce();
}

GBI *GBIManager::getGBIForRDP() {
    GBI &rdp = gbis[1];
    if (rdp.type == 0) {
        rdp.type = 1;
        rdp.setupRDP(false);
    }
    return &rdp;
}

void GBIManager::checkSegment(HashStream &stream, int32_t index, const GBISegment &row, int32_t &matched) {
    if (row.size > stream.hashed) {
        const uint32_t more = row.size - stream.hashed;
        if (stream.exhausted || more > stream.available) {
            // The segment runs past RDRAM: neither this row nor any longer
            // one can be its prefix.
            stream.exhausted = true;
            return;
        }
        XXH3_64bits_update(&stream.xxh, stream.pointer, more);
        stream.pointer += more;
        stream.available -= more;
        stream.hashed = row.size;
        stream.lastDigest = XXH3_64bits_digest(&stream.xxh);
    }
    if (row.hash == stream.lastDigest) {
        matched = index;
    }
    if (row.hash == GBIReportHash) {
        std::printf("HASH: 0x%016llXULL SIZE: 0x%X\n", static_cast<unsigned long long>(stream.lastDigest),
                    stream.hashed);
        std::fflush(stdout);
    }
}

int32_t GBIManager::scan(const std::vector<GBISegment> &table, const uint8_t *rdram, uint32_t rdramSize,
                         uint32_t address) {
    HashStream stream;
    XXH3_64bits_reset(&stream.xxh);
    stream.pointer = rdram + std::min(address, rdramSize);
    stream.available = address < rdramSize ? rdramSize - address : 0;
    int32_t matched = -1;
    for (size_t i = 0; i < table.size(); i++) {
        checkSegment(stream, int32_t(i), table[i], matched);
    }
    return matched;
}

GBI *GBIManager::findGBI(const uint8_t *rdram, uint32_t rdramSize, uint32_t textAddress, uint32_t dataAddress) {
    detectionCount++;
    const std::vector<GBISegment> &textTable = GBIDatabase::textSegments();
    const std::vector<GBISegment> &dataTable = GBIDatabase::dataSegments();
    const int32_t textRow = scan(textTable, rdram, rdramSize, textAddress);
    const int32_t dataRow = scan(dataTable, rdram, rdramSize, dataAddress);
    if (textRow < 0 || dataRow < 0) {
        std::fputs("Unable to find a matching GBI in the current database. This game is not supported in HLE.\n",
                   stderr);
        detectUCodeName(rdram, rdramSize, dataAddress);
        return nullptr;
    }

    const std::vector<const GBIDescriptor *> &inData = dataTable[size_t(dataRow)].descriptors;
    const GBIDescriptor *chosen = nullptr;
    for (const GBIDescriptor *d : textTable[size_t(textRow)].descriptors) {
        if (std::find(inData.begin(), inData.end(), d) != inData.end()) {
            chosen = d;
        }
    }
    if (chosen == nullptr || chosen->family >= FamilyCount || chosen->family == 1) {
        std::fputs("Unable to find a GBI that is shared between the text and data segment. Is the GBI database "
                   "configured incorrectly?\n",
                   stderr);
        return nullptr;
    }

    GBI &gbi = gbis[chosen->family];
    if (gbi.type == 0) {
        gbi.type = chosen->family;
        gbi.setupRDP(true);
        if (FamilySetup setup = FamilySetups[chosen->family]; setup != nullptr) {
            setup(&gbi);
        }
    }
    gbi.flags = chosen->flags;
    gbi.pointLighting = chosen->pointLighting;
    return &gbi;
}

void GBIManager::detectUCodeName(const uint8_t *rdram, uint32_t rdramSize, uint32_t dataAddress) {
    // The data segment's first bytes in the console's order; only what lies
    // in RDRAM is read.
    constexpr uint32_t BufferSize = 2048;
    char buffer[BufferSize];
    uint32_t length = 0;
    while (length < BufferSize && (uint64_t(dataAddress + length) | 3) < rdramSize) {
        buffer[length] = char(rdram[(dataAddress + length) ^ 3]);
        length++;
    }
    const std::string_view data(buffer, length);
    const size_t start = data.find("RSP");
    if (start == std::string_view::npos) {
        return;
    }
    size_t end = start;
    while (end < data.size() && uint8_t(data[end]) > 10) {
        end++;
    }
    const std::string_view name = data.substr(start, end - start);
    std::fprintf(stderr, "Detected name in data: %.*s\n", int(name.size()), name.data());
    if (name.size() < 5) {
        return;
    }
    const bool version2 = name.find("2.") != std::string_view::npos;
    auto inRDRAM = [&](uint32_t offset, uint32_t bytes) {
        return uint64_t(dataAddress) + offset + bytes <= rdramSize;
    };
    if (version2 && name.find("F3DEX") != std::string_view::npos && inRDRAM(0x410, 8) && inRDRAM(0x380, 4)) {
        const uint32_t text = readRDRAMWord(rdram, dataAddress + 0x410) + readRDRAMHalf(rdram, dataAddress + 0x414) + 1;
        std::fprintf(stderr, "Detected text size is 0x%X\n", text);
        std::fprintf(stderr, "Estimated data size is 0x%X\n", unsigned(readRDRAMHalf(rdram, dataAddress + 0x380)));
    }
    if (version2 && name.find("S2DEX") != std::string_view::npos && inRDRAM(0x31C, 8)) {
        const uint32_t text = readRDRAMWord(rdram, dataAddress + 0x31C) + readRDRAMHalf(rdram, dataAddress + 0x320) + 1;
        std::fprintf(stderr, "Detected text size is 0x%X\n", text);
    }
}

} // namespace Tarq
