// The microcode database as data: the descriptors' families, flags and
// point lights follow their names, and the rows whose bytes are known list
// the right microcodes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tarq/gbi_database.h"

using namespace Tarq;

namespace {

// Walks the descriptor table once, rebuilding the flags and point lighting from each name and
// tallying the families, then compares the tally with fixed totals. After that, sample rows are
// searched by hash in the text or data segments, and their names are turned into descriptor
// pointers for comparison. The walk has already checked that a name leads back to its own table
// entry, which the pointer comparisons rely on.
TEST(MicrocodeDatabase, DescriptorsFollowTheirNamesAndTheKnownRowsAreListed) {
    const GBIDescriptor *all = GBIDatabase::descriptors();
    std::uint32_t perFamily[13] = {};
    for (std::uint32_t i = 0; i < GBIDatabase::DescriptorCount; i++) {
        const GBIDescriptor &d = all[i];
        const std::string name = d.name;
        SCOPED_TRACE(name);
        // Fatal, because the family indexes perFamily, whose last element is 12.
        ASSERT_LT(d.family, 13u);
        ASSERT_NE(d.family, 1u);
        perFamily[d.family]++;
        // "F3DFLX2" does not contain "F3DLX", so it needs a search of its own.
        const bool lx = name.find("F3DLX") != std::string::npos || name.find("F3DLP") != std::string::npos ||
                        name.find("F3DFLX2") != std::string::npos;
        const bool non = name.find(".NoN") != std::string::npos;
        const bool rej = name.find(".Rej") != std::string::npos || name.find(".ReJ") != std::string::npos;
        const bool special = name == "F3DEX2.fifo 2.04H" || name == "F3DEX2.NoN.fifo 2.08H";
        // "F3DEX2.NoN.fifo 2.08H" is both special and NoN, so it expects 0x1000100.
        EXPECT_EQ(d.flags, (lx ? 0x1u : 0u) | (non ? 0x100u : 0u) | (rej ? 0x10000u : 0u) | (special ? 0x1000000u : 0u));
        const bool point = name == "F3DEX2.fifo 2.08 (POSLIGHT)" || name == "F3DZEX2.NoN.fifo 2.08I" ||
                           name == "F3DZEX2.NoN.fifo 2.08J";
        EXPECT_EQ(d.pointLighting, point ? 1u : 0u);
        // Compares addresses, so two entries with the same name would fail here.
        EXPECT_EQ(GBIDatabase::findDescriptor(d.name), &d);
    }
    const std::uint32_t counts[13] = {17, 0, 14, 1, 1, 1, 30, 29, 3, 4, 8, 2, 1};
    for (std::uint32_t f = 0; f < 13; f++) {
        EXPECT_EQ(perFamily[f], counts[f]) << "family " << f;
    }

    struct Row {
        bool text;
        std::uint32_t size;
        std::uint64_t hash;
        std::vector<const char *> names;
    };
    const Row rows[] = {
        {true, 4096, 0x8fa73326cc37f993, {"The game's own microcode"}},
        {false, 1024, 0xc77c64200b43484b, {"The game's own microcode"}},
        {true, 5024, 0x2dae911b08f94fcf, {"F3DEX 0.96", "F3DEX 1.00"}},
        {false, 2048, 0xce617f2a645340f4, {"F3DEX 1.00"}},
        {true, 5680, 0x7502444d3ddbd4bf, {"F3DZEX2.NoN.fifo 2.08J"}},
        {false, 912, 0x50ef0dfbd3a8cd0f, {"S2DEX2.fifo 2.08"}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.hash);
        std::vector<const GBIDescriptor *> want;
        for (const char *n : r.names) {
            want.push_back(GBIDatabase::findDescriptor(n));
        }
        bool found = false;
        for (const GBISegment &s : r.text ? GBIDatabase::textSegments() : GBIDatabase::dataSegments()) {
            if (s.hash == r.hash) {
                found = true;
                EXPECT_EQ(s.size, r.size);
                // Vector equality makes the order and number of descriptors count too.
                EXPECT_EQ(s.descriptors, want);
            }
        }
        // Without this, a hash missing from the table would pass unnoticed, as the checks above
        // run only on a match.
        EXPECT_TRUE(found);
    }
    EXPECT_EQ(GBIDatabase::findDescriptor("The game's own microcode")->family, 12u);
}

}  // namespace
