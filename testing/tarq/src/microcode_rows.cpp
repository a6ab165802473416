#include "aesk_testing/tarq/microcode_rows.h"

#include <deque>

#include "tarq/gbi_database.h"

namespace tarq_test {

void addMicrocode(const MicrocodeRow &row) {
    // The database keeps pointers to its descriptors: a deque does not move
    // them as it grows.
    static std::deque<Tarq::GBIDescriptor> descriptors;
    const Tarq::GBIDescriptor &descriptor = descriptors.emplace_back(Tarq::GBIDescriptor{row.name, row.family, 0, 0});
    Tarq::GBIDatabase::addTextSegment({row.textSize, row.textHash, {&descriptor}});
    Tarq::GBIDatabase::addDataSegment({row.dataSize, row.dataHash, {&descriptor}});
}

}  // namespace tarq_test
