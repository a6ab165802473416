#include "sections/code_sections.h"

#include <algorithm>
#include <vector>

#include "sections/groups.h"

namespace translated {

namespace {

struct Table {
    std::vector<vantor::SectionFunctionRecord> functions[4];
    vantor::CodeSectionRecord records[4];

    Table() {
        for (auto group : function_groups) {
            if (group == nullptr) continue;
            for (const FunctionEntry& e : group()) {
                const SectionInfo& s = section_infos[e.section];
                functions[e.section].push_back({e.function, e.vram - s.vram, e.size});
            }
        }
        for (std::size_t i = 0; i < 4; ++i) {
            std::sort(functions[i].begin(), functions[i].end(),
                      [](const auto& a, const auto& b) { return a.offset < b.offset; });
            const SectionInfo& s = section_infos[i];
            records[i] = {s.rom, s.vram, s.size, functions[i].data(), functions[i].size(), nullptr, 0, i};
        }
    }
};

Table& table() {
    static Table t;
    return t;
}

// Stored by the runtime, never read.
const std::uint32_t overlay_indices[1] = {0xFFFFFFFFu};

}  // namespace

std::span<const vantor::CodeSectionRecord> game_code_sections() {
    return table().records;
}

void register_game_code_sections() {
    vantor::set_code_sections({table().records, 4, 4}, {overlay_indices, 1});
}

}  // namespace translated
