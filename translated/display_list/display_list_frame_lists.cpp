// The frame's top-level list: one piece per flush of the views set up so
// far, joined by jumps, and the close with the overlays, full sync and end.
#include <cstdio>

#include "common/routine_support.h"
#include "display_list/display_list.h"
#include "display_list/display_list_frame.h"
#include "display_list/display_list_writer.h"
#include "records/frame_lists.h"

using mips::addr;
using mips::gpr;
using translated::support::checked;
using namespace translated::display_list;
using namespace translated::records;
namespace cmd = translated::records::commands;

namespace {

// The helpers below work on behalf of func_8000993C, so their checks and stops report that name.
constexpr const char* flush_routine = "func_8000993C";

// A node chain written by game code may run in a circle; no frame has more
// nodes than RDRAM could hold.
constexpr std::uint32_t node_walk_limit = 1u << 22;

// Callers must carry on from the returned position and not from the wp they passed in.
gpr put(std::uint8_t* rdram, RegisterContext* ctx, gpr wp, cmd::Words words) {
    return write_command(rdram, ctx, flush_routine, wp, words);
}

// A call of the list whose first command is `list`, with the matrix load
// before it when there is a matrix.
gpr put_drawn(std::uint8_t* rdram, RegisterContext* ctx, gpr wp, gpr list, gpr matrix) {
    // A matrix of 0 means none is loaded here, so the list draws with whichever modelview matrix
    // is current.
    if (matrix != 0) wp = put(rdram, ctx, wp, cmd::modelview_matrix(mips::lo32(matrix)));
    return put(rdram, ctx, wp, cmd::call_list(cmd::list_reference(mips::lo32(list))));
}

// Ranges are halfword indices, begin included and end excluded; equal values make an empty range.
gpr range(std::uint8_t* rdram, std::uint32_t view, std::uint32_t field) {
    return mips::lhu(rdram, addr(ViewDrawRanges::at(view) + field));
}

// Entries are bare list addresses, 4 bytes apart, without a matrix. A range of 5 to 8 calls
// entries 5, 6 and 7. The indices come from RDRAM, so each entry's address is checked before it is
// read.
gpr put_objects(std::uint8_t* rdram, RegisterContext* ctx, gpr wp, gpr begin, gpr end) {
    for (gpr i = begin; i < end; ++i) {
        const gpr list = mips::lw(rdram, checked(flush_routine, addr(ObjectListEntries::table) + 4 * i, 4));
        wp = put(rdram, ctx, wp, cmd::call_list(cmd::list_reference(mips::lo32(list))));
    }
    return wp;
}

// The first word of a node is its link, and it is read after emit returns, so emit must leave that
// word alone. Only the link is checked here; the callers check the full size of their own node
// type.
template <typename Emit>
void walk_nodes(std::uint8_t* rdram, gpr head, Emit emit) {
    std::uint32_t steps = 0;
    for (gpr node = head; node != 0; node = mips::lw(rdram, node)) {
        checked(flush_routine, node, 4);
        if (++steps > node_walk_limit) translated::support::stop(flush_routine, "bin nodes run in a cycle, from", mips::lo32(head));
        emit(node);
    }
}

// The order of the calls is the drawing order: the view's setup, the first object range, meshes,
// depth bins, the second object range, layer bins. Moving a step changes what is drawn over what.
gpr put_view(std::uint8_t* rdram, RegisterContext* ctx, gpr wp, std::uint32_t view) {
    const gpr mesh_begin = range(rdram, view, ViewDrawRanges::mesh_begin);
    // The entry at mesh_begin holds the view's setup list and not a mesh. It is called even when
    // no mesh follows, and it must come first.
    const gpr setup = mips::lw(rdram, checked(flush_routine, addr(MeshDeferredList::at(mips::lo32(mesh_begin))), 12));
    wp = put(rdram, ctx, wp, cmd::call_list(cmd::list_reference(mips::lo32(setup))));
    wp = put_objects(rdram, ctx, wp, range(rdram, view, ViewDrawRanges::selector0_begin),
                     range(rdram, view, ViewDrawRanges::selector0_end));
    const gpr mesh_end = range(rdram, view, ViewDrawRanges::mesh_end);
    // Starts one past the setup entry: a range of 4 to 7 draws meshes 5 and 6.
    for (gpr j = mesh_begin + 1; j < mesh_end; ++j) {
        const gpr entry = checked(flush_routine, addr(MeshDeferredList::at(mips::lo32(j))), MeshDeferredList::size);
        wp = put_drawn(rdram, ctx, wp, mips::lw(rdram, entry + MeshDeferredList::list),
                       mips::lw(rdram, entry + MeshDeferredList::matrix));
    }
    // Bins go from the highest index down to 0. The test comes before the decrement takes effect
    // in the body, so the unsigned counter reaches bin 0 and stops without wrapping into it.
    for (std::uint32_t bin = ViewBins::depth_bins; bin-- > 0;) {
        walk_nodes(rdram, mips::lw(rdram, addr(ViewBins::depth(view, bin))), [&](gpr node) {
            checked(flush_routine, node, DepthBinNode::size);
            wp = put_drawn(rdram, ctx, wp, mips::lw(rdram, node + DepthBinNode::list),
                           mips::lw(rdram, node + DepthBinNode::matrix));
        });
    }
    wp = put_objects(rdram, ctx, wp, range(rdram, view, ViewDrawRanges::selector1_begin),
                     range(rdram, view, ViewDrawRanges::selector1_end));
    for (std::uint32_t bin = ViewBins::layer_bins; bin-- > 0;) {
        walk_nodes(rdram, mips::lw(rdram, addr(ViewBins::layer(view, bin))), [&](gpr node) {
            checked(flush_routine, node, LayerBinNode::size);
            wp = put(rdram, ctx, wp, cmd::call_list(cmd::list_reference(mips::lo32(mips::lw(rdram, node + LayerBinNode::list)))));
        });
    }
    return wp;
}

}  // namespace

// Writes one piece of the frame's list and leaves an open command slot at its end. Each flush
// starts in a fresh block from func_80008338, which also resets the block end that the writer
// works against.
[[gnu::noinline]] void func_8000993C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8000993C");
    translated::support::Frame frame(rdram, ctx, 0x28, 0x24);
    const gpr piece = translated::support::call(rdram, ctx, func_80008338, {});
    gpr wp = piece;
    const gpr placeholder = mips::lw(rdram, addr(dl_placeholder));
    // A nonzero value is the open slot of the previous piece, which now gets its jump to this one.
    // At 0 this is the first piece of the frame: its address is kept for the task, and the setup
    // list is called before any view.
    if (placeholder != 0) {
        put_command(rdram, flush_routine, placeholder, cmd::jump_list(cmd::list_reference(mips::lo32(piece))));
    } else {
        mips::sw(rdram, addr(frame_list_first), piece);
        wp = put_command(rdram, flush_routine, wp, cmd::call_list(frame_setup_list));
    }
    for (std::uint32_t view = 0; view < mips::lw(rdram, addr(view_count)); ++view) {
        // The bin table and the ranges hold four views; the 3D view never
        // counts a fifth, so a count beyond them was written by something else.
        if (view >= view_capacity) break;
        wp = put_view(rdram, ctx, wp, view);
    }
    // Room for one 8-byte command is secured before its address is kept, and the write pointer
    // skips it: a slot at 0x80200100 leaves the pointer at 0x80200108. The slot stays unwritten
    // until the next flush or the close fills it.
    wp = make_room(rdram, ctx, flush_routine, wp, 8);
    mips::sw(rdram, addr(dl_placeholder), wp);
    mips::sw(rdram, addr(dl_write_ptr), mips::addu(wp, 8));
    ctx->r[mips::v0] = 1;
}

// The clear must follow the flush, or the views would be lost; without it the next flush would
// draw them again. The open slot is kept, so later pieces still join this one.
[[gnu::noinline]] void func_800127AC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800127AC");
    translated::support::Frame frame(rdram, ctx, 0x18, 0x14);
    func_8000993C(rdram, ctx);
    clear_bins(rdram);
    ctx->r[mips::v0] = 1;
}

// Closes the list after a last flush. dl_placeholder keeps its value although the slot is now
// used, so no further flush may come before func_800097C4 clears it.
[[gnu::noinline]] void func_80009E3C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80009E3C");
    translated::support::Frame frame(rdram, ctx, 0x28, 0x24);
    const char* routine = "func_80009E3C";
    func_8000993C(rdram, ctx);
    // The closing commands start in the open slot itself, so the last piece needs no jump.
    gpr wp = mips::lw(rdram, addr(dl_placeholder));
    mips::sw(rdram, addr(dl_write_ptr), wp);
    const gpr bottom = mips::lhu(rdram, render_state(RenderState::scissor + 6));
    struct Bar {
        std::uint32_t ticks;
        std::uint32_t above_bottom;
        std::uint32_t r, g, b;
    };
    // `ticks` is the address of the word to show, not its value. With the bottom line at 239 the
    // bars sit at 193 and 201.
    for (const Bar& bar : {Bar{callbacks_ticks, 46, 255, 255, 255}, Bar{audio_duration, 38, 255, 0, 255}}) {
        // The first four arguments travel in registers; the fifth and sixth are passed on the
        // stack at 16 and 20, and must be there before the call.
        mips::sw(rdram, frame.slot(16), bar.g);
        mips::sw(rdram, frame.slot(20), bar.b);
        wp = translated::support::call(
            rdram, ctx, func_8001DF30,
            {wp, mips::lw(rdram, addr(bar.ticks)), static_cast<gpr>(static_cast<std::int16_t>(bottom - bar.above_bottom)), bar.r});
        mips::sw(rdram, addr(dl_write_ptr), wp);
    }
    wp = translated::support::call(rdram, ctx, func_8001E380, {wp});
    mips::sw(rdram, addr(dl_write_ptr), wp);
    // The full sync makes the RDP signal that drawing is complete, which is what the display-done
    // wait depends on, so it follows all drawing and comes just before the end.
    wp = write_command(rdram, ctx, routine, wp, cmd::full_sync());
    wp = write_command(rdram, ctx, routine, wp, cmd::end_list());
    mips::sw(rdram, addr(dl_write_ptr), wp);
    ctx->r[mips::v0] = 1;
}
