/*
 * Builds PIF command blocks for the EEPROM and the controllers in emulated memory, decodes
 * controller answers, links and frees page chains in a controller-pack table, and programs
 * cartridge transfers. Arguments arrive in ctx registers a0 to a3 and, past those, in stack words
 * from sp+16 on; results go through pointer arguments or v0. The command builders fill a block and
 * mark it for execution but do not send it, and the answer readers expect the replies to be in
 * request_block already. Cartridge register access is stubbed, so func_8002A420 runs its whole
 * sequence without moving data.
 */
#include "sdk/sdk_console.h"

#include "vantor/os_routines.h"
#include "halden/translated.h"

using mips::addr;
using mips::gpr;
using namespace translated::sdk;
using namespace translated::records;

namespace {

void put_bytes(std::uint8_t* rdram, gpr at, std::initializer_list<gpr> bytes) {
    for (gpr b : bytes) {
        mips::sb(rdram, at, b);
        at = mips::addu(at, 1);
    }
}

// Writes an EEPROM command into the EEPROM block: the four channel bytes,
// the 4-byte record head and the end mark after the 8 data bytes.
gpr eeprom_command(std::uint8_t* rdram, gpr sent, gpr received, gpr command, gpr block_number) {
    // The block ends up as bytes 0-3 zero, 4-7 the record head, 8-15 the data and 16 the end mark.
    // The data bytes are left as they were, and their address is returned so that a write command
    // can fill them.
    gpr block = addr(eeprom_block);
    mips::sw(rdram, block + PifBlock::status, pif_execute);
    for (std::uint32_t i = 0; i < eeprom_channels; ++i) mips::sb(rdram, block + i, 0);
    gpr record = block + eeprom_channels;
    put_bytes(rdram, record, {sent, received, command, block_number & 0xFF});
    mips::sb(rdram, record + 4 + eeprom_data_bytes, pif_end_of_commands);
    return record + 4;
}

// One status request record per controller port from `block` on, then the end mark.
void status_requests(std::uint8_t* rdram, gpr block, gpr command) {
    // The port count comes from emulated memory. With zero ports the end mark lands on the first
    // byte of the block.
    gpr ports = mips::lbu(rdram, addr(controller_port_count));
    gpr p = block;
    for (gpr i = 0; i < ports; ++i, p += ControllerRequest::size) {
        // Seen from the third byte, the receive count, the command follows at +1 and the three
        // answer bytes at +2 to +4, which are the offsets read_answer uses. The 0xFF bytes there
        // are placeholders for the reply.
        put_bytes(rdram, p, {0xFF, 1, 3, command & 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    }
    mips::sb(rdram, p, pif_end_of_commands);
}

// The error bits of an answer; type and status are copied only without error.
gpr read_answer(std::uint8_t* rdram, gpr receive_byte, gpr status_record) {
    // The top two bits of the receive byte move down to bits 2 and 3: 0x83 & 0xC0 = 0x80, shifted
    // to 8. After an error the type and status already in the record stay, so a caller has to look
    // at the error byte first.
    gpr error = (mips::lbu(rdram, receive_byte) & 0xC0) >> 4;
    mips::sb(rdram, status_record + ControllerStatus::error, error);
    if (error == 0) {
        // The type arrives low byte first: bytes 0x05, 0x00 give 0x0005.
        gpr type = (mips::lbu(rdram, receive_byte + 3) << 8) | mips::lbu(rdram, receive_byte + 2);
        mips::sh(rdram, status_record + ControllerStatus::type, type);
        mips::sb(rdram, status_record + ControllerStatus::status, mips::lbu(rdram, receive_byte + 4));
    }
    return error;
}

// A table entry is a halfword: either a mark such as inode_free, or a link with the bank in the
// high byte and the page in the low byte.
gpr inode(std::uint8_t* rdram, gpr table, gpr page) { return mips::lhu(rdram, table + 2 * page); }
void set_inode(std::uint8_t* rdram, gpr table, gpr page, gpr value) { mips::sh(rdram, table + 2 * page, value); }

// The cartridge interface's registers are not part of emulated memory; the
// routines that touch them read zeros and their writes go nowhere.
std::uint32_t pi_register_read(std::uint32_t) { return 0; }
void pi_register_write(std::uint32_t, std::uint32_t) {}

}  // namespace

[[gnu::noinline]] void func_8002462C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8002462C");
    eeprom_command(rdram, 0x02, 0x08, 0x04, ctx->r[mips::a0]);
}

[[gnu::noinline]] void func_800249C4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800249C4");
    // The end mark is already in place after the data area, so the loop below must write exactly
    // eeprom_data_bytes bytes.
    gpr data = eeprom_command(rdram, 0x0A, 0x01, 0x05, ctx->r[mips::a0]);
    gpr source = ctx->r[mips::a1];
    for (std::uint32_t i = 0; i < eeprom_data_bytes; ++i) {
        mips::sb(rdram, data + i, mips::lbu(rdram, mips::addu(source, i)));
    }
}

[[gnu::noinline]] void func_80024E98(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80024E98");
    gpr block = addr(controller_block);
    // Clearing first leaves zeros behind the end mark in the command bytes; func_80029580 skips
    // this step and keeps whatever was there.
    for (std::uint32_t i = 0; i < PifBlock::command_bytes; i += 4) mips::sw(rdram, block + i, 0);
    mips::sw(rdram, block + PifBlock::status, pif_execute);
    status_requests(rdram, block, ctx->r[mips::a0]);
}

[[gnu::noinline]] void func_80029580(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80029580");
    gpr block = addr(request_block);
    mips::sb(rdram, addr(last_controller_command), ctx->r[mips::a0]);
    mips::sw(rdram, block + PifBlock::status, pif_execute);
    status_requests(rdram, block, ctx->r[mips::a0]);
}

[[gnu::noinline]] void func_80028A88(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80028A88");
    std::int32_t channel = static_cast<std::int32_t>(ctx->r[mips::a0]);
    // The short record: one byte per skipped channel comes before it.
    gpr record = addr(request_block) + (channel > 0 ? channel : 0);
    // The record here starts directly with the send count, so the receive byte is at +1. Records
    // built by status_requests have a leading 0xFF, hence the ControllerRequest::receive offset in
    // func_80029618.
    read_answer(rdram, record + 1, ctx->r[mips::a1]);
}

[[gnu::noinline]] void func_80029618(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80029618");
    gpr ports = mips::lbu(rdram, addr(controller_port_count));
    gpr statuses = ctx->r[mips::a1];
    gpr bits = 0;
    for (gpr i = 0; i < ports; ++i) {
        gpr record = addr(request_block) + ControllerRequest::size * i;
        gpr status_record = mips::addu(statuses, ControllerStatus::size * i);
        // A port's bit is set when its answer has no error bits: with four ports, clean answers
        // from 0 and 2 store 0b101 = 5.
        if (read_answer(rdram, record + ControllerRequest::receive, status_record) == 0) bits |= gpr{1} << i;
    }
    mips::sb(rdram, ctx->r[mips::a0], bits);
}

// Takes the first free page, then scans upward and links further free pages until `wanted` pages
// are in the chain or the table ends. The outcome is told through the output words; v0 is 0 even
// when no page was found.
[[gnu::noinline]] void func_80027810(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80027810");
    gpr pack = ctx->r[mips::a0];
    gpr table = ctx->r[mips::a1];
    std::int32_t wanted = static_cast<std::int32_t>(ctx->r[mips::a2]);
    gpr first_page_out = ctx->r[mips::a3];
    gpr sp = ctx->r[mips::sp];
    // The bank is a byte argument, held in the low byte of the big-endian word at sp+16.
    gpr bank = mips::lbu(rdram, sp + 19);
    gpr declared_out = mips::lw(rdram, sp + 20);
    gpr last_page_out = mips::lw(rdram, sp + 24);
    ctx->r[mips::v0] = 0;

    // Bank 0 starts at the pack's first usable page; in other banks the search starts at page 1,
    // so entry 0 is not handed out.
    std::int32_t page = bank != 0 ? 1 : static_cast<std::int32_t>(mips::lw(rdram, pack + pack_first_usable_page));
    // A first usable page beyond the table (a damaged pack record) finds no page
    // rather than writing past the table.
    while (page >= 0 && page < static_cast<std::int32_t>(inode_pages) && inode(rdram, table, page) != inode_free) ++page;
    if (page < 0 || page >= static_cast<std::int32_t>(inode_pages)) {
        // With no free page just this output is written; the declared count and last page keep
        // their old contents, so the caller must test for -1 first.
        mips::sw(rdram, first_page_out, -1);
        return;
    }
    const std::int32_t first = page;
    std::int32_t previous = first;
    std::int32_t declared = 1;
    mips::sw(rdram, declared_out, declared);
    // Page `first` already counts as one, so a request for 1 or less yields a single page. With
    // pages 5, 7 and 8 free and 3 wanted, entry 5 links to 7, entry 7 to 8, and entry 8 gets the
    // end mark.
    for (page = first + 1; page < static_cast<std::int32_t>(inode_pages) && declared < wanted; ++page) {
        if (inode(rdram, table, page) == inode_free) {
            set_inode(rdram, table, previous, (bank << 8) | page);
            previous = page;
            mips::sw(rdram, declared_out, ++declared);
        }
    }
    mips::sw(rdram, first_page_out, first);
    // The bank ran out before the request was met. The last page is reported and its entry still
    // holds the free mark, so the caller has to write the link or end mark there; a reported 0
    // means the chain is complete.
    if (page == static_cast<std::int32_t>(inode_pages) && declared < wanted) {
        mips::sw(rdram, last_page_out, previous);
    } else {
        set_inode(rdram, table, previous, inode_end_of_file);
        mips::sw(rdram, last_page_out, 0);
    }
}

[[gnu::noinline]] void __osIdCheckSum(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("__osIdCheckSum");
    gpr data = ctx->r[mips::a0];
    gpr sum_out = ctx->r[mips::a1];
    gpr complement_out = ctx->r[mips::a2];
    // The outputs are cleared before the data is read and serve as the running totals, so they
    // must not overlap the summed halfwords.
    mips::sh(rdram, complement_out, 0);
    mips::sh(rdram, sum_out, 0);
    for (std::uint32_t i = 0; i < id_checksum_halfwords; ++i) {
        gpr h = mips::lhu(rdram, mips::addu(data, 2 * i));
        // Both totals wrap at 16 bits. A halfword 0x1234 adds 0xEDCB to the complement, so over 14
        // halfwords the two totals add up to 14 * 0xFFFF, which is 0xFFF2 modulo 0x10000.
        mips::sh(rdram, sum_out, mips::lhu(rdram, sum_out) + h);
        mips::sh(rdram, complement_out, mips::lhu(rdram, complement_out) + (~h & 0xFFFF));
    }
    ctx->r[mips::v0] = 0;
}

[[gnu::noinline]] void __osPfsReleasePages(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("__osPfsReleasePages");
    gpr pack = ctx->r[mips::a0];
    gpr table = ctx->r[mips::a1];
    gpr page = ctx->r[mips::a2] & 0xFF;
    gpr bank = ctx->r[mips::a3] & 0xFF;
    gpr last_out = mips::lw(rdram, ctx->r[mips::sp] + 16);
    gpr first_usable = mips::lw(rdram, pack + pack_first_usable_page);
    gpr entry;
    // The starting page is freed even if its entry is an end mark. Each entry must be read before
    // it is overwritten, since it holds the next link. With first usable page 5 in bank 0, a chain
    // 5 -> 7 -> end frees both pages and stops on the entry 1.
    do {
        entry = inode(rdram, table, page);
        set_inode(rdram, table, page, inode_free);
        page = entry & 0xFF;
    } while (entry >= first_usable && (entry >> 8) == bank);
    // The entry that stopped the walk goes to the caller: an end mark, or a link into another bank
    // where releasing must go on.
    mips::sh(rdram, last_out, entry);
    ctx->r[mips::v0] = 0;
}

[[gnu::noinline]] void __osPiInitDomainParams_guess(std::uint8_t* rdram, RegisterContext*) {
    mips::prologue("__osPiInitDomainParams_guess");
    const std::uint32_t handles[2] = {pi_handle_domain1, pi_handle_domain2};
    const std::uint32_t registers[2] = {pi_domain1_registers, pi_domain2_registers};
    for (std::uint32_t d = 0; d < 2; ++d) {
        gpr handle = addr(handles[d]);
        mips::sb(rdram, handle + PiHandle::domain, d);
        // The stubbed reads give 0, so the four timing fields of both handles become 0 here.
        mips::sb(rdram, handle + PiHandle::latency, pi_register_read(registers[d]));
        mips::sb(rdram, handle + PiHandle::pulse_width, pi_register_read(registers[d] + 4));
        mips::sb(rdram, handle + PiHandle::page_size, pi_register_read(registers[d] + 8));
        mips::sb(rdram, handle + PiHandle::release, pi_register_read(registers[d] + 12));
    }
}

[[gnu::noinline]] void func_8002A420(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8002A420");
    gpr handle = ctx->r[mips::a0];
    gpr direction = ctx->r[mips::a1];
    gpr device = ctx->r[mips::a2];
    gpr ram = ctx->r[mips::a3];
    // The length is the fifth argument, so it comes from the stack.
    gpr length = mips::lw(rdram, ctx->r[mips::sp] + 16);

    while ((pi_register_read(pi_status) & pi_status_busy) != 0) {
    }
    gpr domain = mips::lbu(rdram, handle + PiHandle::domain);
    gpr current_slot = addr(pi_current_handles) + 4 * domain;
    gpr current = mips::lw(rdram, current_slot);
    // Handles are compared by address, so changing the fields of the handle that is already
    // current does not write the timing registers again.
    if (current != handle) {
        // Before any handle is current every timing field counts as changed.
        const std::uint32_t registers = domain == 0 ? pi_domain1_registers : pi_domain2_registers;
        const std::uint32_t fields[4] = {PiHandle::latency, PiHandle::pulse_width, PiHandle::page_size,
                                         PiHandle::release};
        for (std::uint32_t i = 0; i < 4; ++i) {
            gpr value = mips::lbu(rdram, handle + fields[i]);
            if (current == 0 || value != mips::lbu(rdram, current + fields[i])) {
                pi_register_write(registers + 4 * i, mips::lo32(value));
            }
        }
        mips::sw(rdram, current_slot, handle);
    }
    // The call takes its argument in a0 and answers in v0; handle, direction and length were
    // copied to locals beforehand because ctx registers are shared with it.
    ctx->r[mips::a0] = ram;
    osVirtualToPhysical_vantor(rdram, ctx);
    pi_register_write(pi_dram_address, mips::lo32(ctx->r[mips::v0]));
    // Base and device offset are joined with OR, so their bits must not overlap. The mask keeps 29
    // bits: 0xB0000000 | 0x1000 becomes 0x10001000.
    pi_register_write(pi_cart_address,
                      (mips::lo32(mips::lw(rdram, handle + PiHandle::base)) | mips::lo32(device)) & 0x1FFFFFFFu);
    if (direction == 0) {
        // The length registers take the byte count minus one: 0x100 bytes are written as 0xFF.
        pi_register_write(pi_write_length, mips::lo32(length) - 1);
    } else if (direction == 1) {
        pi_register_write(pi_read_length, mips::lo32(length) - 1);
    } else {
        // By now the current handle, timing and address registers have been set; a bad direction
        // just leaves the transfer unstarted.
        ctx->r[mips::v0] = -1;
        return;
    }
    ctx->r[mips::v0] = 0;
}

[[gnu::noinline]] void __assert_stub(std::uint8_t*, RegisterContext*) {
    mips::prologue("__assert_stub");
}

[[gnu::noinline]] void func_8002A900(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8002A900");
    gpr thread = ctx->r[mips::a0];
    if (thread == 0) thread = mips::lw(rdram, addr(running_thread_word));
    ctx->r[mips::v0] = mips::lw(rdram, thread + thread_priority);
}

[[gnu::noinline]] void __osGetHWIntrRoutine(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("__osGetHWIntrRoutine");
    ctx->r[mips::v0] = mips::lw(rdram, addr(hw_interrupt_routine_word));
}

namespace translated {

std::uint64_t game_entry_vram() {
    return sdk::entry_vram;
}

}  // namespace translated
