#pragma once
// One entry of the hook or event tables.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "halden/context.h"
#include "vantor/mods/mod_context.h"

namespace vantor {

struct ModCallback {
    std::uint64_t mod_index = 0;  // opened index; sorted by its order position
    GeneratedFunction* function = nullptr;
};

// Ascending order positions, or descending ones for return hooks.
inline void sort_callbacks(std::vector<ModCallback>& callbacks, const mods::ModContext& context, bool descending) {
    std::sort(callbacks.begin(), callbacks.end(), [&](const ModCallback& a, const ModCallback& b) {
        const std::uint64_t pa = context.get_order_position(a.mod_index);
        const std::uint64_t pb = context.get_order_position(b.mod_index);
        return descending ? pa > pb : pa < pb;
    });
}

}  // namespace vantor
