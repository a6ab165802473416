#pragma once
// What the level routines share: the heap block a level file or the link
// table lies in (a file from outside must keep every address it makes
// inside its block), the stop and the one-time line that name the routine
// and the file, and the choice of the activation centre.
#include <cstdint>
#include <string>

#include "halden/context.h"
#include "halden/translated.h"

namespace translated::level {

// The body of a heap block as its header gives it.
struct HeapSpan {
    mips::gpr base = 0;
    std::uint32_t size = 0;
    bool holds(mips::gpr address, std::uint64_t bytes) const {
        const std::int64_t offset = static_cast<std::int64_t>(address) - static_cast<std::int64_t>(base);
        return offset >= 0 && static_cast<std::uint64_t>(offset) + bytes <= size;
    }
    mips::gpr end() const { return base + size; }
};

// The block whose body starts at `body`; a header outside RDRAM stops.
HeapSpan heap_span(std::uint8_t* rdram, const char* routine, mips::gpr body);

// Stops with one line naming the routine and the level file.
[[noreturn]] void level_stop(const char* routine, const std::string& file, const char* what, std::uint32_t value);

// One line per routine and fault, for a walk cut short that the game goes
// on after.
void level_note(const char* routine, const char* what, std::uint32_t value);

// The activation centre: the cutscene camera in a cutscene when asked,
// else activation_point when the mission says so, else the first state
// record.
mips::gpr activation_centre(std::uint8_t* rdram, RegisterContext* ctx, bool with_cutscene);

// The link table's node count, from its block.
std::uint32_t link_node_count(std::uint8_t* rdram, const char* routine);

}  // namespace translated::level
