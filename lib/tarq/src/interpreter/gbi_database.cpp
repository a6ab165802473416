/*
 * Holds the list of known microcodes and two tables that map a segment's size and hash to them,
 * one for text segments and one for data segments. Detection hashes a prefix of each segment,
 * takes the matching row from each table and then looks for a descriptor that both rows point to.
 * The tables are built on first access and stay in insertion order until sortOnce runs; from then
 * on additions and replacements keep them ordered by size. Each change to the tables also raises a
 * shared counter, which tells the scanner that its cached plan is stale.
 */
#include "tarq/gbi_database.h"

#include <algorithm>
#include <iterator>
#include <cstring>

namespace Tarq {

namespace {

// Short names for the flag column below. They are combined with |, and findGBI copies the result
// into the chosen GBI's flags.
constexpr uint32_t LX = GBIFlagLX, NoN = GBIFlagNoNearClipping, Rej = GBIFlagRej, S1 = GBIFlagSpecial1;

// Per-title variants carry the name of what they were built from; nothing
// reads names, detection compares descriptors by address.
constexpr GBIDescriptor Descriptors[] = {
    // Recognised, RDP commands only.
    {"2.0D, 04-01-96 (F3D.NoN SDK Unknown)", 0, NoN, 0},
    {"F3DTEX/A 1.23", 0, 0, 0},
    {"F3DFLX2.fifo 2.03F.ReJ", 0, LX | Rej, 0},
    {"F3DAM2.fifo 2.05", 0, 0, 0},
    {"2.0H, 02-12-97 (S2D)", 0, 0, 0},
    {"2.0H, 02-12-97 (S2D Variant)", 0, 0, 0},
    {"2.0H, 02-12-97 (S2D.fifo)", 0, 0, 0},
    {"2.0H, 02-12-97 (S2D.fifo Variant)", 0, 0, 0},
    {"L3DEX 1.00", 0, 0, 0},
    {"L3DEX 1.21", 0, 0, 0},
    {"L3DEX 1.23", 0, 0, 0},
    {"L3DEX 1.23 (Variant)", 0, 0, 0},
    {"ZSortp 0.33", 0, 0, 0},
    {"2.0D, 04-01-96 (L3D, title variant)", 0, 0, 0},
    {"F3DEX2.fifo (title variant)", 0, 0, 0},
    {"F3DEX2.NoN.fifo (title variant)", 0, NoN, 0},
    {"L3DEX2.fifo (title variant)", 0, 0, 0},
    // F3D.
    {"2.0D, 04-01-96 (F3D SDK 2.0E)", 2, 0, 0},
    {"2.0D, 04-01-96 (F3D SDK 2.0F)", 2, 0, 0},
    {"2.0G, 09-30-96 (F3D SDK Unknown)", 2, 0, 0},
    {"2.0H, 02-12-97 (F3D SDK Unknown)", 2, 0, 0},
    {"2.0D, 04-01-96 (F3D.fifo SDK 2.0E)", 2, 0, 0},
    {"2.0D, 04-01-96 (F3D.fifo SDK 2.0F)", 2, 0, 0},
    {"2.0D, 04-01-96 (F3D.NoN SDK 2.0E)", 2, NoN, 0},
    {"2.0G, 09-30-96 (F3D.NoN SDK Unknown)", 2, NoN, 0},
    {"2.0D, 04-01-96 (F3D.NoN.fifo SDK 2.0E)", 2, NoN, 0},
    {"F3D (title variant 1)", 2, 0, 0},
    {"F3D (title variant 2)", 2, 0, 0},
    {"F3D (title variant 3)", 2, 0, 0},
    {"F3D (title variant 4)", 2, 0, 0},
    {"F3D (title variant 5)", 2, 0, 0},
    // F3D variants of single titles.
    {"F3D (title variant with a four-triangle command)", 3, 0, 0},
    {"F3D (title variant with its own vertex command)", 4, 0, 0},
    {"F3D (title variant with vertex indices times 5)", 5, 0, 0},
    // F3DEX.
    {"F3DEX 0.95", 6, 0, 0},
    {"F3DLX 0.95", 6, LX, 0},
    {"F3DEX 0.96", 6, 0, 0},
    {"F3DLP 0.96.Rej", 6, LX | Rej, 0},
    {"F3DEX 1.00", 6, 0, 0},
    {"F3DEX 1.21", 6, 0, 0},
    {"F3DEX 1.21 (Variant)", 6, 0, 0},
    {"F3DLX 1.21", 6, LX, 0},
    {"F3DLX 1.21.Rej", 6, LX | Rej, 0},
    {"F3DLP 1.21.Rej", 6, LX | Rej, 0},
    {"F3DLX 1.22", 6, LX, 0},
    {"F3DEX 1.23", 6, 0, 0},
    {"F3DEX 1.23 (Variant)", 6, 0, 0},
    {"F3DLX 1.23", 6, LX, 0},
    {"F3DLX 1.23 (Variant)", 6, LX, 0},
    {"F3DLX 1.23.Rej", 6, LX | Rej, 0},
    {"F3DLX 1.23.Rej (Variant)", 6, LX | Rej, 0},
    {"F3DLP 1.23.Rej", 6, LX | Rej, 0},
    {"F3DEX.NoN 0.96", 6, NoN, 0},
    {"F3DEX.NoN 1.00", 6, NoN, 0},
    {"F3DLX.NoN 1.00", 6, LX | NoN, 0},
    {"F3DEX.NoN 1.21", 6, NoN, 0},
    {"F3DEX.NoN 1.21 (Variant)", 6, NoN, 0},
    {"F3DLX.NoN 1.21", 6, LX | NoN, 0},
    {"F3DEX.NoN 1.22", 6, NoN, 0},
    {"F3DEX.NoN 1.22 (Variant)", 6, NoN, 0},
    {"F3DEX.NoN 1.23", 6, NoN, 0},
    {"F3DEX.NoN 1.23 (Variant)", 6, NoN, 0},
    {"F3DLX.NoN 1.23", 6, LX | NoN, 0},
    {"F3DLX.NoN 1.23 (Variant)", 6, LX | NoN, 0},
    // F3DEX2.
    {"F3DEX2.fifo 2.03", 7, 0, 0},
    {"F3DLX2.fifo 2.03.Rej", 7, LX | Rej, 0},
    {"F3DEX2.fifo 2.04", 7, 0, 0},
    {"F3DEX2.fifo 2.04H", 7, S1, 0},
    {"F3DEX2.fifo 2.05", 7, 0, 0},
    {"F3DEX2.fifo 2.05.Rej", 7, Rej, 0},
    {"F3DLX2.fifo 2.05.Rej", 7, LX | Rej, 0},
    {"F3DEX2.fifo 2.06", 7, 0, 0},
    {"F3DEX2.fifo 2.06.Rej", 7, Rej, 0},
    {"F3DLX2.fifo 2.06.Rej", 7, LX | Rej, 0},
    {"F3DEX2.fifo 2.07", 7, 0, 0},
    {"F3DEX2.fifo 2.08", 7, 0, 0},
    {"F3DEX2.fifo 2.08.Rej", 7, Rej, 0},
    {"F3DLX2.fifo 2.08.Rej", 7, LX | Rej, 0},
    {"F3DEX2.fifo 2.08 (POSLIGHT)", 7, 0, 1},
    {"F3DEX2.xbus 2.05", 7, 0, 0},
    {"F3DEX2.xbus 2.07", 7, 0, 0},
    {"F3DLX2.xbus 2.07.Rej", 7, LX | Rej, 0},
    {"F3DEX2.xbus 2.08", 7, 0, 0},
    {"F3DLX2.xbus 2.08.Rej", 7, LX | Rej, 0},
    {"F3DEX2.NoN.fifo 2.03", 7, NoN, 0},
    {"F3DEX2.NoN.fifo 2.04", 7, NoN, 0},
    {"F3DEX2.NoN.fifo 2.05", 7, NoN, 0},
    {"F3DEX2.NoN.fifo 2.06", 7, NoN, 0},
    {"F3DEX2.NoN.fifo 2.07", 7, NoN, 0},
    {"F3DEX2.NoN.fifo 2.08", 7, NoN, 0},
    {"F3DEX2.NoN.fifo 2.08H", 7, NoN | S1, 0},
    {"F3DEX2.NoN.xbus 2.06", 7, NoN, 0},
    {"F3DEX2.NoN.xbus 2.08", 7, NoN, 0},
    // F3DZEX2.
    {"F3DZEX2.NoN.fifo 2.06H", 8, NoN, 0},
    {"F3DZEX2.NoN.fifo 2.08I", 8, NoN, 1},
    {"F3DZEX2.NoN.fifo 2.08J", 8, NoN, 1},
    // S2DEX 1.x.
    {"S2DEX 1.03", 9, 0, 0},
    {"S2DEX 1.05", 9, 0, 0},
    {"S2DEX 1.06", 9, 0, 0},
    {"S2DEX 1.07", 9, 0, 0},
    // S2DEX2.
    {"S2DEX2.fifo 2.04", 10, 0, 0},
    {"S2DEX2.fifo 2.05", 10, 0, 0},
    {"S2DEX2.fifo 2.05 [Safe]", 10, 0, 0},
    {"S2DEX2.fifo 2.06", 10, 0, 0},
    {"S2DEX2.fifo 2.07", 10, 0, 0},
    {"S2DEX2.fifo 2.08", 10, 0, 0},
    {"S2DEX2.xbus 2.06", 10, 0, 0},
    {"S2DEX2.xbus 2.08", 10, 0, 0},
    // L3DEX2.
    {"L3DEX2.fifo 2.05", 11, 0, 0},
    {"L3DEX2.fifo 2.08", 11, 0, 0},
    // The game's own.
    {"The game's own microcode", 12, 0, 0},
};
// Keeps the header's count in step with the array, so a loop over descriptors() up to
// DescriptorCount stays inside it. Adding or removing an entry means changing the constant too.
static_assert(std::size(Descriptors) == GBIDatabase::DescriptorCount);

// The name must match a descriptor's exactly, character for character; otherwise the row would
// hold a null pointer.
const GBIDescriptor *named(const char *name) { return GBIDatabase::findDescriptor(name); }

struct Tables {
    std::vector<GBISegment> text;
    std::vector<GBISegment> data;
    // Once set it is never cleared, and add and replace choose their behaviour by it.
    bool sorted = false;
    // One counter for both tables, so a change to either makes the plans of both be rebuilt at
    // their next scan.
    uint64_t changes = 0;

    // The rows whose bytes are known here; every other microcode's rows are
    // added by whoever holds its segments.
    Tables() {
        // A row may list several descriptors when their text is identical. The 5024-byte row fits
        // both F3DEX 0.96 and 1.00; the data row decides, so a data hash of 0xce617f2a645340f4
        // leaves only 1.00 in common.
        text = {
            {5128, 0x9c0926f5e466be70, {named("2.0D, 04-01-96 (F3D SDK 2.0E)")}},
            {5024, 0x2dae911b08f94fcf, {named("F3DEX 0.96"), named("F3DEX 1.00")}},
            {5168, 0xac03de5b7b1e710f, {named("F3DEX 1.23")}},
            {5008, 0xcf55fae288bfe48d, {named("F3DEX2.fifo 2.08")}},
            {5680, 0x7502444d3ddbd4bf, {named("F3DZEX2.NoN.fifo 2.08J")}},
            {6112, 0x874a5915c0c4c8a8, {named("S2DEX 1.07")}},
            {6336, 0x9300f34f3b438634, {named("S2DEX2.fifo 2.08")}},
            {4496, 0x60b6ba671ee6f1f6, {named("L3DEX2.fifo 2.08")}},
            {4096, 0x8fa73326cc37f993, {named("The game's own microcode")}},
        };
        data = {
            {2048, 0xeeb10d73400213b3, {named("2.0D, 04-01-96 (F3D SDK 2.0E)")}},
            {2048, 0x1d53de103b933358, {named("F3DEX 0.96")}},
            {2048, 0xce617f2a645340f4, {named("F3DEX 1.00")}},
            {2048, 0x3828b4f75b0a0e6a, {named("F3DEX 1.23")}},
            {1056, 0x3d4cab9c82ad3772, {named("F3DEX2.fifo 2.08")}},
            {1056, 0x6069a2803cb39e66, {named("F3DZEX2.NoN.fifo 2.08J")}},
            {960, 0x2018f33cbc3e2818, {named("S2DEX 1.07")}},
            {912, 0x50ef0dfbd3a8cd0f, {named("S2DEX2.fifo 2.08")}},
            {1008, 0xe261c98a63863db4, {named("L3DEX2.fifo 2.08")}},
            {1024, 0xc77c64200b43484b, {named("The game's own microcode")}},
        };
    }
};

// Built at first use, so rows exist before any static object asks for them.
Tables &tables() {
    // The constructor looks up descriptors, which reads only the constant array. It must not call
    // tables() itself, as re-entering the initialisation of a local static is undefined.
    static Tables t;
    return t;
}

// Size alone decides the order. The scanner compares a row with the longest prefix seen so far, so
// a 5024-byte row placed after a 5128-byte one would be checked against the digest of 5128 bytes.
bool bySize(const GBISegment &a, const GBISegment &b) { return a.size < b.size; }

// The table must be one of the two in tables(), since the sorted flag and the counter are read
// from there.
void add(std::vector<GBISegment> &table, GBISegment row) {
    tables().changes++;
    if (!tables().sorted) {
        table.push_back(std::move(row));
        return;
    }
    // Inserts after rows of equal size. With the built-in text rows sorted, a new 5024-byte row
    // lands at index 4, just before the 5128-byte one. As the scan runs from the end, the newer of
    // two rows with equal size and hash wins.
    const auto at = std::upper_bound(table.begin(), table.end(), row, bySize);
    table.insert(at, std::move(row));
}

// Drops all previous rows, built-in ones included. An empty list is accepted and makes every scan
// of that table find nothing.
void replace(std::vector<GBISegment> &table, std::vector<GBISegment> rows) {
    Tables &t = tables();
    t.changes++;
    if (t.sorted) {
        std::stable_sort(rows.begin(), rows.end(), bySize);
    }
    // The vector object keeps its address, so a plan that compared only the table pointer would
    // miss this change; the counter reveals it. Iterators and references to the old rows become
    // invalid.
    table = std::move(rows);
}

} // namespace

namespace GBIDatabase {

const GBIDescriptor *descriptors() { return Descriptors; }

// Linear search by exact name, giving null if there is none. The pointer refers to the static
// array and stays valid for the whole run. Detection compares these addresses, so text and data
// rows must both take their descriptors from here rather than from copies.
const GBIDescriptor *findDescriptor(const char *name) {
    for (const GBIDescriptor &d : Descriptors) {
        if (std::strcmp(d.name, name) == 0) {
            return &d;
        }
    }
    return nullptr;
}

const std::vector<GBISegment> &textSegments() { return tables().text; }
const std::vector<GBISegment> &dataSegments() { return tables().data; }

uint64_t changeCount() { return tables().changes; }

void sortOnce() {
    Tables &t = tables();
    // Later calls have nothing to do, because add and replace maintain the order once the flag is
    // set.
    if (t.sorted) {
        return;
    }
    // Stable, so rows of one size keep the order they were added in.
    std::stable_sort(t.text.begin(), t.text.end(), bySize);
    std::stable_sort(t.data.begin(), t.data.end(), bySize);
    t.sorted = true;
    // Plans store row indexes, and sorting moves rows: the 5128-byte text row goes from index 0 to
    // 4. A plan made before the sort must therefore be discarded.
    t.changes++;
}

void addTextSegment(GBISegment row) { add(tables().text, std::move(row)); }
void addDataSegment(GBISegment row) { add(tables().data, std::move(row)); }

void replaceTextSegments(std::vector<GBISegment> rows) { replace(tables().text, std::move(rows)); }
void replaceDataSegments(std::vector<GBISegment> rows) { replace(tables().data, std::move(rows)); }

} // namespace GBIDatabase

} // namespace Tarq
