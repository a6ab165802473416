/*
 * Finds the extent of a heap block, reports faults in level files and link chains, and picks the
 * point that activation is centred on. heap_span takes a block's size from the header below its
 * body, and link_node_count turns that size into a number of nodes. A fault either ends the run
 * through level_stop or is printed by level_note, after which the caller goes on.
 */
#include "level/level_support.h"

#include <cstdio>
#include <string>

#include "common/routine_support.h"
#include "level_objects/level_objects.h"
#include "records/addresses.h"
#include "records/game_progress.h"
#include "records/heap_block.h"
#include "records/level.h"
#include "halden/reported_once.h"

namespace translated::level {

using namespace translated::records;
using mips::addr;
using mips::gpr;

HeapSpan heap_span(std::uint8_t* rdram, const char* routine, gpr body) {
    // The header is checked before its size field is read, and the body only afterwards, because
    // its length comes from that field.
    const gpr header = support::checked(routine, mips::subu(body, HeapBlock::header_size), HeapBlock::header_size);
    HeapSpan span{body, mips::load_u32(rdram, header + HeapBlock::size)};
    support::checked(routine, body, span.size);
    return span;
}

void level_stop(const char* routine, const std::string& file, const char* what, std::uint32_t value) {
    std::printf("[aesk] %s: level file \"%s\": %s\n", routine, file.c_str(), what);
    std::fflush(stdout);
    support::stop(routine, what, value);
}

void level_note(const char* routine, const char* what, std::uint32_t value) {
    static vantor::ReportedOnce reported;
    // The value is not part of the key, so the same fault in another cell prints nothing more.
    if (reported.first(std::string(routine) + what)) {
        std::printf("[aesk] %s: %s 0x%08X\n", routine, what, value);
        std::fflush(stdout);
    }
}

gpr activation_centre(std::uint8_t* rdram, RegisterContext* ctx, bool with_cutscene) {
    if (with_cutscene && mips::lbu(rdram, addr(game_cutscene_active)) != 0) {
        return support::call_address(rdram, ctx, cutscene_camera_position_entry, {}).v0();
    }
    if ((support::load(rdram, mission_flags) & mission_flag_activation_point) != 0) {
        return addr(ActivationPoint::address);
    }
    return support::call(rdram, ctx, func_80061320, {0});
}

std::uint32_t link_node_count(std::uint8_t* rdram, const char* routine) {
    const gpr nodes = mips::lw(rdram, addr(GridLinkTable::nodes));
    if (nodes == 0) return 0;
    return heap_span(rdram, routine, nodes).size / GridLinkNode::size;
}

}  // namespace translated::level
