#include "tarq/gbi.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "families/families.h"
#include "prefix_hash.h"

namespace Tarq {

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

GBIManager::GBIManager() : hasher_(std::make_unique<PrefixHasher>()) {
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

GBIManager::~GBIManager() = default;

int32_t GBIManager::scan(const std::vector<GBISegment> &table, const uint8_t *rdram, uint32_t rdramSize,
                         uint32_t address) {
    constexpr uint32_t NoPrefix = UINT32_MAX;
    const uint32_t available = address < rdramSize ? rdramSize - address : 0;
    PrefixHasher &hasher = *hasher_;
    hasher.reset(rdram + std::min(address, rdramSize), available);
    // Nothing hashed yet reads as 0.
    const auto digest = [&](uint32_t size) { return size == 0 ? 0 : hasher.hash(size); };
    // A row is compared with the longest prefix so far. A row past the end
    // of RDRAM cannot be a prefix of the segment, nor can any longer row
    // after it.
    // Plain pointers: stores through the members' own would make every
    // row reload the tables' bounds.
    const GBISegment *const rows = table.data();
    const size_t count = table.size();
    rowPrefixes_.resize(count);
    prefixSizes_.resize(count + 1);
    prefixDigests_.resize(count + 1);
    uint32_t *const rowPrefix = rowPrefixes_.data();
    uint32_t *const sizes = prefixSizes_.data();
    uint64_t *const digests = prefixDigests_.data();
    sizes[0] = 0;
    uint32_t longest = 0, prefix = 0;
    bool exhausted = false;
    for (size_t i = 0; i < count; i++) {
        const GBISegment &row = rows[i];
        if (row.size > prefix) {
            if (exhausted || row.size > available) {
                exhausted = true;
                rowPrefix[i] = NoPrefix;
                continue;
            }
            prefix = row.size;
            sizes[++longest] = prefix;
        }
        rowPrefix[i] = longest;
        if (row.hash == GBIReportHash) {
            std::printf("HASH: 0x%016llXULL SIZE: 0x%X\n", static_cast<unsigned long long>(digest(prefix)), prefix);
            std::fflush(stdout);
        }
    }
    // The last match wins: the rows are tried from the end. Rows matched at
    // the longest prefix need no other digest; past them every prefix is
    // finished in one go, each from the stripes folded once.
    digests[0] = 0;
    digests[longest] = digest(sizes[longest]);
    bool finished = longest <= 1;
    for (size_t i = count; i-- > 0;) {
        const uint32_t p = rowPrefix[i];
        if (p == NoPrefix) {
            continue;
        }
        if (p != longest && !finished) {
            hasher.hashAll(sizes + 1, longest - 1, digests + 1);
            finished = true;
        }
        if (rows[i].hash == digests[p]) {
            return int32_t(i);
        }
    }
    return -1;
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
