/*
 * Appends commands to the current display-list block and moves on to a new block when the old one
 * is full. make_room decides where a command goes, and the write functions store it there and
 * return the next free position. Callers must go on from that returned pointer, since after a
 * block switch the old one lies in the finished block.
 */
#include "display_list/display_list_writer.h"

#include "common/routine_support.h"
#include "display_list/display_list.h"

using mips::addr;
using mips::gpr;
using translated::support::checked;
using namespace translated::records;

namespace translated::display_list {

gpr make_room(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr wp, std::uint32_t size) {
    const std::uint32_t end = mips::load_u32(rdram, addr(dl_block_end));
    // For 16 bytes at end - 8 the test is end < end, which fails, so the link goes there.
    if (mips::lo32(wp) + (size - 8) < end) return wp;
    const commands::Words link = commands::link();
    mips::sw(rdram, checked(routine, wp, 8), link.w0);
    mips::sw(rdram, wp + 4, link.w1);
    // The call also moves dl_block_end to the new block, so the next fit test uses the new limit.
    return translated::support::call(rdram, ctx, func_80008338, {});
}

gpr put_command(std::uint8_t* rdram, const char* routine, gpr wp, commands::Words words) {
    checked(routine, wp, 8);
    mips::sw(rdram, wp, words.w0);
    mips::sw(rdram, wp + 4, words.w1);
    return mips::addu(wp, 8);
}

gpr write_command(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr wp, commands::Words words) {
    return put_command(rdram, routine, make_room(rdram, ctx, routine, wp, 8), words);
}

gpr write_long_command(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr wp,
                       const std::uint32_t* words, std::uint32_t count) {
    wp = make_room(rdram, ctx, routine, wp, 4 * count);
    checked(routine, wp, 4 * count);
    for (std::uint32_t i = 0; i < count; ++i) mips::sw(rdram, wp + 4 * i, words[i]);
    return mips::addu(wp, 4 * count);
}

void write_at_dl_write_ptr(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, commands::Words words) {
    const gpr wp = mips::lw(rdram, addr(dl_write_ptr));
    mips::sw(rdram, addr(dl_write_ptr), write_command(rdram, ctx, routine, wp, words));
}

}  // namespace translated::display_list
