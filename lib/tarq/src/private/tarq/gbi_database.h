#pragma once
// The microcodes the renderer recognises: one descriptor per known microcode
// and two tables of segment prefixes (text and data) whose rows list the
// microcodes that begin with those bytes. Detection (GBIManager) hashes a
// task's segments and picks the descriptor that both matched rows list.
#include <cstdint>
#include <vector>

namespace Tarq {

struct GBIDescriptor {
    const char *name;
    // 0: recognised, RDP commands only; 2-12: the command-handler families.
    uint32_t family;
    uint32_t flags;
    uint8_t pointLighting;
};

// Bits of GBIDescriptor::flags (and GBI::flags).
constexpr uint32_t GBIFlagLX = 0x1;
constexpr uint32_t GBIFlagNoNearClipping = 0x100;
constexpr uint32_t GBIFlagRej = 0x10000;
constexpr uint32_t GBIFlagSpecial1 = 0x1000000;

struct GBISegment {
    // Bytes from the start of the segment the row covers.
    uint32_t size = 0;
    // XXH3-64 (seed 0) of those bytes as RDRAM holds them; all ones makes
    // the row a report row that prints the digest at its size.
    uint64_t hash = 0;
    std::vector<const GBIDescriptor *> descriptors;
};

constexpr uint64_t GBIReportHash = ~uint64_t{0};

namespace GBIDatabase {

constexpr uint32_t DescriptorCount = 111;

// The 111 descriptors, in a fixed order.
const GBIDescriptor *descriptors();
// The descriptor with this exact name, or null.
const GBIDescriptor *findDescriptor(const char *name);

// The tables, built at first use in their fixed order. Once the first
// GBIManager sorted them by size they stay sorted. They change only through
// the functions below, each of which counts the change.
const std::vector<GBISegment> &textSegments();
const std::vector<GBISegment> &dataSegments();
// Changes made to either table so far: a reader that saw this count before
// has seen the rows as they are now.
uint64_t changeCount();
// Sorts both tables by size (ascending) the first time only.
void sortOnce();
// Adds a row for a microcode the built-in rows do not cover. A row added
// after the sort goes behind the rows of its size, where the sort would
// have put it.
void addTextSegment(GBISegment row);
void addDataSegment(GBISegment row);
// Puts a whole table in place (rows saved earlier, say), sorted by size the
// way the sort orders them once the tables are sorted.
void replaceTextSegments(std::vector<GBISegment> rows);
void replaceDataSegments(std::vector<GBISegment> rows);

} // namespace GBIDatabase

} // namespace Tarq
