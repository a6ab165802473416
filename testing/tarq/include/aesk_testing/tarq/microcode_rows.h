#pragma once
// Rows for the renderer's microcode database, as tests inside and outside
// the renderer add them for the made-up microcodes they load: the database
// itself stays the renderer's own.
#include <cstdint>

namespace tarq_test {

struct MicrocodeRow {
    const char *name;
    // 0: recognised, RDP commands only; 2-12: the command-handler families.
    std::uint32_t family;
    // The first bytes of the text and data segments and their XXH3-64.
    std::uint32_t textSize;
    std::uint64_t textHash;
    std::uint32_t dataSize;
    std::uint64_t dataHash;
};

// Adds a text row and a data row naming one descriptor made from `row`,
// which lives until the program ends.
void addMicrocode(const MicrocodeRow &row);

}  // namespace tarq_test
