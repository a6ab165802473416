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

void GBIManager::plan(TablePlan &plan, const std::vector<GBISegment> &table) {
    plan.table = &table;
    plan.changes = GBIDatabase::changeCount();
    const size_t count = table.size();
    plan.rowHashes.resize(count);
    plan.rowPrefixes.resize(count);
    plan.prefixSizes.assign(1, 0);
    plan.rowsThrough.assign(1, 0);
    plan.reportRows.clear();
    // A row is compared with the longest prefix so far, so a size-sorted
    // table compares each row with its own size.
    for (size_t i = 0; i < count; i++) {
        const GBISegment &row = table[i];
        if (row.size > plan.prefixSizes.back()) {
            plan.prefixSizes.push_back(row.size);
            plan.rowsThrough.push_back(plan.rowsThrough.back());
        }
        plan.rowHashes[i] = row.hash;
        plan.rowPrefixes[i] = uint32_t(plan.prefixSizes.size() - 1);
        plan.rowsThrough.back() = uint32_t(i + 1);
        if (row.hash == GBIReportHash) {
            plan.reportRows.push_back(uint32_t(i));
        }
    }
}

int32_t GBIManager::scan(TablePlan &plan, const std::vector<GBISegment> &table, const uint8_t *rdram,
                         uint32_t rdramSize, uint32_t address) {
    if (plan.table != &table || plan.changes != GBIDatabase::changeCount()) {
        GBIManager::plan(plan, table);
    }
    const uint32_t available = address < rdramSize ? rdramSize - address : 0;
    PrefixHasher &hasher = *hasher_;
    hasher.reset(rdram + std::min(address, rdramSize), available);
    // Nothing hashed yet reads as 0.
    const auto digest = [&](uint32_t size) { return size == 0 ? 0 : hasher.hash(size); };
    // A row past the end of RDRAM cannot be a prefix of the segment, nor
    // can any longer row after it: only the prefixes that fit are used, and
    // only the rows compared with them.
    const uint32_t *const sizes = plan.prefixSizes.data();
    const uint32_t longest =
        uint32_t(std::upper_bound(sizes + 1, sizes + plan.prefixSizes.size(), available) - sizes - 1);
    const size_t count = plan.rowsThrough[longest];
    for (const uint32_t i : plan.reportRows) {
        if (i >= count) {
            break;
        }
        const uint32_t size = sizes[plan.rowPrefixes[i]];
        std::printf("HASH: 0x%016llXULL SIZE: 0x%X\n", static_cast<unsigned long long>(digest(size)), size);
        std::fflush(stdout);
    }
    // The last match wins: the rows are tried from the end. Those compared
    // with the longest prefix come last and need no other digest; past them
    // every prefix is finished in one go, each from the stripes folded once.
    prefixDigests_.resize(plan.prefixSizes.size());
    uint64_t *const digests = prefixDigests_.data();
    digests[0] = 0;
    digests[longest] = digest(sizes[longest]);
    // Plain pointers: stores into the digests would otherwise make every
    // row reload the vectors' bounds.
    const uint64_t *const hashes = plan.rowHashes.data();
    const uint32_t *const rowPrefix = plan.rowPrefixes.data();
    const size_t shorter = longest == 0 ? 0 : plan.rowsThrough[longest - 1];
    const uint64_t top = digests[longest];
    for (size_t i = count; i-- > shorter;) {
        if (hashes[i] == top) {
            return int32_t(i);
        }
    }
    if (longest > 1) {
        hasher.hashAll(sizes + 1, longest - 1, digests + 1);
    }
    for (size_t i = shorter; i-- > 0;) {
        if (hashes[i] == digests[rowPrefix[i]]) {
            return int32_t(i);
        }
    }
    return -1;
}

GBI *GBIManager::findGBI(const uint8_t *rdram, uint32_t rdramSize, uint32_t textAddress, uint32_t dataAddress) {
    detectionCount++;
    const std::vector<GBISegment> &textTable = GBIDatabase::textSegments();
    const std::vector<GBISegment> &dataTable = GBIDatabase::dataSegments();
    const int32_t textRow = scan(textPlan_, textTable, rdram, rdramSize, textAddress);
    const int32_t dataRow = scan(dataPlan_, dataTable, rdram, rdramSize, dataAddress);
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
