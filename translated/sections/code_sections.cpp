/*
 * Collects the routines of every group into per-section lists, stored as offsets from the
 * section's start, and turns them into the records the runtime is given. The constructor files,
 * replaces, sorts and then sizes, in that order, because derive_overlay_spans and first_bad_span
 * both rely on sorted offsets. The two public game functions share one table, built on first use.
 */
#include "sections/code_sections.h"

#include <algorithm>
#include <vector>

#include "common/game_hooks.h"
#include "sections/groups.h"

namespace translated {

namespace {

// Lives until the program exits, so the record pointers handed to the runtime stay valid.
SectionTable& table() {
    static SectionTable t;
    return t;
}

// Stored by the runtime, never read.
const std::uint32_t overlay_indices[1] = {0xFFFFFFFFu};

}  // namespace

SectionTable::SectionTable(std::span<const FunctionEntry> extra) {
    const auto add = [&](const FunctionEntry& e) {
        const SectionInfo& s = section_infos[e.section];
        functions_[e.section].push_back({e.function, e.vram - s.vram, e.size});
    };
    for (auto group : function_groups) {
        if (group == nullptr) continue;
        for (const FunctionEntry& e : group()) add(e);
    }
    // A test's stand-in at the address of a routine the game's lists already
    // hold takes that routine's place, so which of the two answers never
    // depends on the sort; stand-ins sharing an address with each other stay
    // both, for the span check to find.
    std::size_t game_count[4];
    // Counted before any extra is added; push_back appends, so the game's entries stay in front
    // and the search below sees only them.
    for (std::size_t i = 0; i < 4; ++i) game_count[i] = functions_[i].size();
    for (const FunctionEntry& e : extra) {
        auto& list = functions_[e.section];
        const std::uint32_t offset = e.vram - section_infos[e.section].vram;
        // Worked out afresh for each extra, since add may have reallocated the list.
        const auto game_end = list.begin() + static_cast<std::ptrdiff_t>(game_count[e.section]);
        const auto same = std::find_if(list.begin(), game_end, [&](const auto& f) { return f.offset == offset; });
        if (same != game_end) {
            same->function = e.function;
            same->size = e.size;
        } else {
            add(e);
        }
    }
    for (std::size_t i = 0; i < 4; ++i) {
        std::sort(functions_[i].begin(), functions_[i].end(),
                  [](const auto& a, const auto& b) { return a.offset < b.offset; });
        const SectionInfo& s = section_infos[i];
        // Main-segment sizes stay as listed, which keeps the 0 that marks a native OS replacement.
        if (i != section_main) derive_overlay_spans(functions_[i], s.size);
        // Taken after the last push_back and sort, as a growing vector would leave data()
        // dangling.
        records_[i] = {s.rom, s.vram, s.size, functions_[i].data(), functions_[i].size(), nullptr, 0, i};
    }
}

// Offsets 0 and 0x10 in a section of 0x40 bytes get sizes 0x10 and 0x30. Equal offsets give the
// earlier one size 0.
void derive_overlay_spans(std::span<vantor::SectionFunctionRecord> sorted, std::uint32_t section_size) {
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const std::uint32_t end = i + 1 < sorted.size() ? sorted[i + 1].offset : section_size;
        sorted[i].size = end - sorted[i].offset;
    }
}

std::ptrdiff_t first_bad_span(std::span<const vantor::SectionFunctionRecord> sorted) {
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        // Added in 64 bits so that a large size cannot wrap round and look small.
        const std::uint64_t end = std::uint64_t{sorted[i].offset} + sorted[i].size;
        if (sorted[i].size == 0 || (i + 1 < sorted.size() && end > sorted[i + 1].offset)) {
            return static_cast<std::ptrdiff_t>(i);
        }
    }
    return -1;
}

std::span<const vantor::CodeSectionRecord> game_code_sections() {
    return table().records();
}

void register_game_code_sections() {
    vantor::set_code_sections({table().records().data(), 4, 4}, {overlay_indices, 1});
    support::reset_registered_overlay();
}

}  // namespace translated
