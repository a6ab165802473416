#pragma once
// The outcome screen's game data as its tests plant it: the grade file
// written by Python's struct, and the results texts' tables (title, own
// grade and tab numbers) in the overlay's data block.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "aesk_testing/shell_output.h"
#include "halden/translated.h"
#include "records/mission_outcome.h"

namespace outcome_test {

struct Grade {
    float limit;
    std::uint32_t destroyed, percentage, script_value, items;
};
// Mission 3's three grades.
inline constexpr std::uint32_t graded_mission = 3;
inline constexpr Grade grade_rows[3] = {{600, 5, 10, 1, 1}, {300, 10, 50, 2, 2}, {120, 20, 90, 3, 3}};

// The grade file as Python's struct packs it: big-endian, 12 bytes a grade,
// 17 indexes of three grades, only the graded mission's not zero.
inline std::vector<std::uint8_t> grade_file() {
    std::string rows;
    for (const Grade& g : grade_rows) {
        char row[96];
        std::snprintf(row, sizeof row, "(%g,%u,%u,%u,%u),", g.limit, g.destroyed, g.percentage, g.script_value, g.items);
        rows += row;
    }
    const std::string hex = aesk_testing::checked_shell_output(
        "python3 -c \"import struct\nrows=[" + rows + "]\nout=bytes(12*3*" + std::to_string(graded_mission) +
        ")\nfor l,d,p,s,i in rows: out+=struct.pack('>fHxBxBxB',l,d,p,s,i)\nout+=bytes(12*3*(17-len(out)//36))\nprint(out.hex())\"");
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Texts 240..243 the outcomes' titles, 244..247 mission 16's grades, tab
// stops at 100, 160 and 220.
inline void plant_outcome_tables(std::uint8_t* rdram) {
    using O = translated::records::OutcomeTexts;
    for (std::uint32_t i = 0; i < O::outcomes; ++i) mips::sh(rdram, mips::addr(O::title_numbers + 2 * i), 240 + i);
    for (std::uint32_t g = 0; g < 4; ++g) mips::sh(rdram, mips::addr(O::own_grade_texts + 2 * g), 244 + g);
    for (std::uint32_t i = 0; i < O::tab_count; ++i) mips::sh(rdram, mips::addr(O::tab_stops + 2 * i), 100 + 60 * i);
}

}  // namespace outcome_test
