#pragma once
// Instruction sets of the display-list walk: one table of command handlers
// per microcode family, and the table of raw RDP command buffers.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "tarq/gbi_database.h"

namespace Tarq {

class State;
class PrefixHasher;

// A handler gets the walk's cursor: the command's 8 bytes inside RDRAM
// (word 0 at the cursor, word 1 four bytes on, both host-order words). It
// may set the cursor to null to end the walk, or to a target - 8 to continue
// there.
using CommandHandler = void (*)(State &state, const uint8_t *&cursor);

struct GBI {
    // 0: family 0 (also "not set up"), 1: raw RDP buffers, 2-12: families.
    uint32_t type = 0;
    void (*onTaskLoad)(State &state) = nullptr;
    void (*onUCodeLoad)(State &state) = nullptr;
    // Returns where the walk starts; null walks nothing.
    const uint8_t *(*onListStart)(State &state, uint32_t address, const uint8_t *cursor) = nullptr;
    // Runs when a walk ends, however it ended.
    void (*onListEnd)(State &state) = nullptr;
    std::array<CommandHandler, 256> commands = {};
    std::map<uint32_t, uint32_t> constants;
    uint32_t flags = 0;
    uint8_t pointLighting = 0;
    // State a family keeps between tasks, owned with its instruction set.
    std::shared_ptr<void> familyState;

    // Installs the RDP handlers at 0xC0-0xFF (display lists) or 0x00-0x3F
    // with the raw triangles (raw buffers), and the no-op at 0x00. Other
    // entries keep what they held.
    void setupRDP(bool displayList);
};

// Owns the instruction sets and identifies a task's microcode by hashing
// its text and data segments against the microcode database.
class GBIManager {
public:
    static constexpr uint32_t FamilyCount = 13;

    std::array<GBI, FamilyCount> gbis;
    // Detections run so far.
    uint64_t detectionCount = 0;

    GBIManager();
    ~GBIManager();
    GBIManager(const GBIManager &) = delete;
    GBIManager &operator=(const GBIManager &) = delete;

    // The instruction set of the microcode whose text and data segments are
    // at these addresses of an RDRAM of `rdramSize` bytes, or null (after
    // the messages that say why).
    GBI *findGBI(const uint8_t *rdram, uint32_t rdramSize, uint32_t textAddress, uint32_t dataAddress);
    GBI *getGBIForRDP();
    // What can be read about an unrecognised microcode from its data segment.
    static void detectUCodeName(const uint8_t *rdram, uint32_t rdramSize, uint32_t dataAddress);

private:
    // What a scan needs of one table, worked out again only when the
    // database counts a change: each row's digest and the index of the
    // prefix it is compared with, in the distinct prefix sizes (ascending,
    // 0 first).
    struct TablePlan {
        const std::vector<GBISegment> *table = nullptr;
        uint64_t changes = 0;
        std::vector<uint64_t> rowHashes;
        std::vector<uint32_t> rowPrefixes;
        std::vector<uint32_t> prefixSizes;
        // Entry p: how many leading rows are compared with prefix p or a
        // shorter one.
        std::vector<uint32_t> rowsThrough;
        // The report rows, in table order.
        std::vector<uint32_t> reportRows;
    };

    static void plan(TablePlan &plan, const std::vector<GBISegment> &table);
    // The last row of a size-sorted table whose hash is that of the
    // segment's first `size` bytes, or -1; report rows print the digest at
    // their size.
    int32_t scan(TablePlan &plan, const std::vector<GBISegment> &table, const uint8_t *rdram, uint32_t rdramSize,
                 uint32_t address);

    std::unique_ptr<PrefixHasher> hasher_;
    TablePlan textPlan_, dataPlan_;
    // The digests of the prefix sizes of the table being scanned.
    std::vector<uint64_t> prefixDigests_;
};

} // namespace Tarq
