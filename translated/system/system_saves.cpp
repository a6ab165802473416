/*
 * Formats, writes, reads and lists save slots, held on the cartridge EEPROM or in controller pak
 * files. func_80006A68 has to run first: it copies the configuration, sets the pointers to the
 * queue and the controller tables, and allocates the one slot buffer that slot data passes
 * through. func_80006EC8, func_80007064 and func_800071CC then choose the medium, hold the
 * controller bus for the whole operation, and do the EEPROM work themselves or hand pak work to
 * func_800062CC, func_80006648 and func_800068C8. Those three run func_80006090 on the pak before
 * they touch a file. Arguments and results travel in the registers and stack words of ctx.
 */
#include "system/system_saves.h"

#include "system/system_calls.h"
#include "frame/frame_controllers.h"
#include "heap/heap.h"
#include "inflate/inflate.h"
#include "sdk/sdk_routines.h"
#include "vantor/cart.h"
#include "vantor/os_routines.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::system;
using namespace translated::records;

namespace {

constexpr std::int32_t frame_size = 64;
constexpr std::uint32_t eeprom_block_bytes = 8;

std::uint32_t config_word(std::uint8_t* rdram, std::uint32_t field) { return load(rdram, SaveGlobals::config + field); }
std::uint32_t slot_count(std::uint8_t* rdram) {
    return static_cast<std::uint32_t>(mips::lhu(rdram, addr(SaveGlobals::config + SaveConfig::slot_count)));
}
std::uint32_t slot_size(std::uint8_t* rdram) { return load(rdram, SaveGlobals::slot_size); }

// Every EEPROM and pak access holds the controller bus: the controller
// thread stays stopped so its polls cannot interleave with the transfer.
void take_bus(std::uint8_t* rdram, RegisterContext* ctx) { func_800039B4(rdram, ctx); }
void give_bus(std::uint8_t* rdram, RegisterContext* ctx) { func_80003A10(rdram, ctx); }

// The callback's answer; 0 when there is none.
std::uint32_t ask(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t code) {
    // An answer of 0 never leads to a retry, so a game without a callback gets no second attempt.
    // Set-up and func_80006090 act only on the exact answers 1 and 2, while the pak write and read
    // take any nonzero answer as leave to go on.
    const gpr callback = mips::lw(rdram, addr(SaveGlobals::callback));
    if (callback == 0) return 0;
    ctx->r[mips::a0] = code;
    mips::call_by_address(rdram, ctx, callback);
    return lo32(ctx->r[mips::v0]);
}

// The first call, with a null buffer, fetches the starting value, which is 1 for Adler-32; the
// second runs the bytes through it. Sixteen zero bytes therefore give 0x00100001 and not 0, so a
// slot of plain zeros does not pass as sealed.
std::uint32_t adler(std::uint8_t* rdram, RegisterContext* ctx, gpr bytes, std::uint32_t count) {
    const gpr start = call(rdram, ctx, func_80020B80, {0, 0, 0});
    return lo32(call(rdram, ctx, func_80020B80, {start, bytes, count}));
}

// Stores both checksums of the slot at s.
void seal(std::uint8_t* rdram, RegisterContext* ctx, gpr s) {
    // The checksum spans the whole configured record, whatever length the caller saved, so the
    // bytes behind short data must have a known value before this runs.
    mips::sw(rdram, s + SaveSlot::data_check,
             mips::sx32(adler(rdram, ctx, s + SaveSlot::data, config_word(rdram, SaveConfig::record_size))));
    mips::sw(rdram, s + SaveSlot::label_check, mips::sx32(adler(rdram, ctx, s + SaveSlot::label, SaveSlot::label_size)));
}

// Needs only the slot's header in the buffer, which lets the listings check a label without
// reading the record behind it.
bool label_sound(std::uint8_t* rdram, RegisterContext* ctx, gpr s) {
    return mips::load_u32(rdram, s + SaveSlot::label_check) == adler(rdram, ctx, s + SaveSlot::label, SaveSlot::label_size);
}

// The full record must have been read into the buffer first, since the sum runs over record_size
// bytes.
bool data_sound(std::uint8_t* rdram, RegisterContext* ctx, gpr s) {
    return mips::load_u32(rdram, s + SaveSlot::data_check) ==
           adler(rdram, ctx, s + SaveSlot::data, config_word(rdram, SaveConfig::record_size));
}

// The routine takes its address as one byte counted in 8-byte blocks, so it reaches blocks 0 to
// 255, or 2048 bytes; block 256 would wrap to 0, where the signature lies. An answer of 0 means
// success. The caller must hold the bus.
gpr eeprom_transfer(std::uint8_t* rdram, RegisterContext* ctx, GeneratedFunction* routine, std::uint32_t block,
                    gpr buffer, std::uint32_t size) {
    return call(rdram, ctx, routine, {mips::lw(rdram, addr(SaveGlobals::serial_queue_word)), block & 0xFF, buffer, size});
}

// Slots follow the 32-byte signature, so slot 0 starts at block 4. With slots of 144 bytes, slot 2
// starts at (2 * 144 + 32) / 8 = block 40. The division drops any remainder, so the slot size has
// to be a multiple of 8 for a slot to start on its own block.
std::uint32_t slot_block(std::uint8_t* rdram, std::uint32_t slot) {
    return (slot * slot_size(rdram) + SaveSignature::size) / eeprom_block_bytes;
}

void copy_bytes(std::uint8_t* rdram, RegisterContext* ctx, gpr from, gpr to, std::uint32_t count) {
    call(rdram, ctx, bcopy_vantor, {from, to, count});
}

void zero_bytes(std::uint8_t* rdram, RegisterContext* ctx, gpr at, std::uint32_t count) {
    call(rdram, ctx, memset_guess, {at, 0, count});
}

// From here on a call that names medium 0 goes to the pak, because medium_of reads the word
// changed here.
void fall_back_to_pak(std::uint8_t* rdram) {
    mips::sb(rdram, addr(SaveGlobals::eeprom_present), 0);
    store(rdram, SaveGlobals::medium, medium_pak);
}

// The medium a call names, 0 meaning the current one. The game knows only
// the EEPROM and the pak; any other medium would leave the result unset, so
// the port stops there instead of inventing one.
std::uint32_t medium_of(std::uint8_t* rdram, const char* routine, gpr medium) {
    const std::uint32_t m = lo32(medium) == 0 ? load(rdram, SaveGlobals::medium) : lo32(medium);
    if (m != medium_eeprom && m != medium_pak) stop(routine, "no save medium", m);
    return m;
}

// Data that would run past the slot buffer would overwrite the heap behind it.
void check_room(std::uint8_t* rdram, const char* routine, std::uint32_t length) {
    // The sum is taken in 64 bits so that a huge record size cannot wrap round and let a long
    // length through. A length above the record size can pass, but the data checksum does not
    // cover the bytes beyond the record.
    if (std::uint64_t{length} > std::uint64_t{config_word(rdram, SaveConfig::record_size)} + slot_room) {
        stop(routine, "save data longer than the slot buffer:", length);
    }
}

// ---- the controller pak -------------------------------------------------------

gpr pak_record(std::uint32_t controller) { return addr(SaveGlobals::pak_records + PakFile::record_size * controller); }

// Rounds up to whole 256-byte pages, the unit in which pak space is given out: 256 stays 256 and
// 257 becomes 512. The slot buffer has to hold the rounded size, so header_size plus 255 must not
// exceed slot_buffer_extra.
std::uint32_t file_size(std::uint8_t* rdram) {
    return (config_word(rdram, SaveConfig::record_size) + SaveSlot::header_size + 255) & ~255u;
}

// The global holds the address of the byte, not the byte itself, and is set in func_80006A68. Bit
// n stands for controller n.
std::uint32_t present_bits(std::uint8_t* rdram) {
    return static_cast<std::uint32_t>(mips::lbu(rdram, mips::lw(rdram, addr(SaveGlobals::presence_word))));
}

gpr status_of(std::uint8_t* rdram, std::uint32_t controller) {
    return mips::lw(rdram, addr(SaveGlobals::statuses_word)) + ControllerStatus::size * controller;
}

// After a no-pack answer the controllers are asked again: one that no longer
// answers at all is absent rather than without a pak.
bool stopped_answering(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t controller) {
    // The query's completion arrives on the same serial queue the transfers use, so the bus must
    // be held or another poll could take the message. The receive blocks until it comes, and only
    // then are the statuses copied out. This refreshes the entries of all controllers, and byte 3
    // of an entry is its error number.
    const gpr queue = mips::lw(rdram, addr(SaveGlobals::serial_queue_word));
    call(rdram, ctx, osContStartQuery_vantor, {queue});
    call(rdram, ctx, osRecvMesg_vantor, {queue, 0, 1});
    call(rdram, ctx, osContGetQuery_vantor, {mips::lw(rdram, addr(SaveGlobals::statuses_word))});
    return mips::lbu(rdram, status_of(rdram, controller) + 3) == translated::frame::error_no_response;
}

// Asks the callback about a failure that ends the routine with its code.
void report(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t code) {
    // The code is stored after the call because the callback returns its own answer in v0 and
    // would otherwise replace it.
    ask(rdram, ctx, code);
    ctx->r[mips::v0] = code;
}

// The code of a no-pack answer: 1, or 11 (already reported) for a controller
// that no longer answers at all.
std::uint32_t no_pack_code(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t controller) {
    // A caller that gets 11 must return at once: v0 is already set and the callback has been told,
    // so asking again would report the same failure twice. For 1 the caller still has to ask.
    if (!stopped_answering(rdram, ctx, controller)) return save_no_pak;
    report(rdram, ctx, save_controller_absent);
    return save_controller_absent;
}

// The console's pak routines are bound at their addresses, and reached there.
std::uint32_t pak_call(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t routine,
                       std::initializer_list<gpr> args) {
    return lo32(translated::support::call_address(rdram, ctx, routine, args));
}

// A slot's file is named by the game's identity and an extension whose first
// byte tells the slot; the stack words from sp+16 are set by the caller.
std::uint32_t pak_file_call(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t routine,
                            std::uint32_t controller) {
    // The first four arguments go in registers and the rest on the stack from sp+16, as the MIPS
    // calling convention has it. What those words mean depends on the routine called.
    return pak_call(rdram, ctx, routine,
                    {pak_record(controller), mips::lhu(rdram, addr(SaveGlobals::config + SaveConfig::company)),
                     mips::lw(rdram, addr(SaveGlobals::config + SaveConfig::game_code)),
                     addr(SaveGlobals::config + SaveConfig::game_name)});
}

// The whole word is cleared first so that the three bytes after the first are zero and the name
// compares equal each time. Slot 0 gives 0, slot 1 gives 18 and slot 2 gives 19. Only the low byte
// is kept, so slot 238 gives 255 and slot 239 would wrap to 0, the name of slot 0.
void set_extension(std::uint8_t* rdram, gpr extension, std::uint32_t slot) {
    mips::sw(rdram, extension, 0);
    mips::sb(rdram, extension, slot == 0 ? 0 : slot + PakFile::extension_base);
}

// The extension must already be in the frame. On success the file number is left in the same
// frame, where transfer_file picks it up.
std::uint32_t find_file(std::uint8_t* rdram, RegisterContext* ctx, const Frame& frame, std::uint32_t controller) {
    mips::sw(rdram, frame.slot(16), frame.slot(PakFrame::extension));
    mips::sw(rdram, frame.slot(20), frame.slot(PakFrame::file_number));
    return pak_file_call(rdram, ctx, pak_find_file, controller);
}

// Reads or writes size bytes at the file's start from or into the slot buffer.
std::uint32_t transfer_file(std::uint8_t* rdram, RegisterContext* ctx, const Frame& frame, std::uint32_t controller,
                            std::uint32_t direction, std::uint32_t size) {
    // Uses the file number left in this frame by a successful find or allocation, so one of them
    // must come first. The size has to be a multiple of 32, the block size of pak transfers;
    // file_size and list_read both are.
    mips::sw(rdram, frame.slot(16), mips::sx32(size));
    mips::sw(rdram, frame.slot(20), mips::lw(rdram, addr(SaveGlobals::slot_buffer)));
    return pak_call(rdram, ctx, pak_read_write_file,
                    {pak_record(controller), mips::lw(rdram, frame.slot(PakFrame::file_number)), direction, 0});
}

// Has to reach past the file number word at 0x2C as well as the outgoing stack arguments at 16, 20
// and 24.
constexpr std::int32_t pak_frame_size = 0x38;

}  // namespace

// Settles the medium, then for an EEPROM loops until the stored signature equals the one built
// here. Formatting does not report success itself: it goes back to the read, so a fresh format is
// confirmed by the same comparison as an old one. The bus is given back before each question to
// the callback.
[[gnu::noinline]] void func_80006A68(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80006A68");
    Frame frame(ctx, frame_size);
    const gpr config = checked("func_80006A68", ctx->r[mips::a0], SaveConfig::size);
    mips::sw(rdram, addr(SaveGlobals::callback), ctx->r[mips::a1]);
    copy_bytes(rdram, ctx, config, addr(SaveGlobals::config), SaveConfig::size);
    mips::sb(rdram, addr(SaveGlobals::initialised), 1);
    store(rdram, SaveGlobals::serial_queue_word, SaveGlobals::serial_queue);
    store(rdram, SaveGlobals::presence_word, SaveGlobals::presence);
    store(rdram, SaveGlobals::statuses_word, ControllerStatus::table);
    const std::uint32_t record = config_word(rdram, SaveConfig::record_size);
    store(rdram, SaveGlobals::slot_size, record + SaveSlot::header_size);
    mips::sw(rdram, addr(SaveGlobals::slot_buffer),
             call(rdram, ctx, func_800020C0, {mips::sx32(record + slot_buffer_extra), 0x81}));
    // An EEPROM size of 0 in the configuration selects the pak. The probe below still runs and
    // records whether an EEPROM is there.
    const std::uint32_t eeprom_size = config_word(rdram, SaveConfig::eeprom_size);
    store(rdram, SaveGlobals::medium, eeprom_size != 0 ? medium_eeprom : medium_pak);
    take_bus(rdram, ctx);
    const gpr probe = call(rdram, ctx, osEepromProbe_vantor, {mips::lw(rdram, addr(SaveGlobals::serial_queue_word))});
    give_bus(rdram, ctx);
    mips::sb(rdram, addr(SaveGlobals::eeprom_present), probe != 0 ? 1 : 0);
    ctx->r[mips::v0] = 0;
    if (load(rdram, SaveGlobals::medium) == medium_pak) {
        mips::sb(rdram, addr(SaveGlobals::not_ready), 0);
        ctx->r[mips::v0] = 1;
        return;
    }
    if (probe == 0) {
        ask(rdram, ctx, save_question_format);
        return;
    }
    // The signature, in this frame.
    const gpr signature = frame.slot(24);
    using Sig = SaveSignature;
    mips::sw(rdram, signature + Sig::first_marker, mips::sx32(0xF5F5F5F5));
    mips::sw(rdram, signature + Sig::system_tag, mips::sx32(0x47535953));  // GSYS
    mips::sw(rdram, signature + Sig::second_marker, mips::sx32(0xAAAAAAAA));
    mips::sw(rdram, signature + Sig::game_tag, mips::sx32(0x47414D45));  // GAME
    // Record size in the upper half, slot count in the lower: records of 120 bytes in 4 slots give
    // 0x00780004. The count is read as 16 bits, so the addition cannot carry into the record size.
    mips::sw(rdram, signature + Sig::layout, mips::sx32(((record & 0xFFFF) << 16) + slot_count(rdram)));
    mips::sw(rdram, signature + Sig::third_marker, mips::sx32(0x55555555));
    // Both checksums are taken after the marker, tag and layout words are stored, since they are
    // computed from the signature in memory.
    mips::sw(rdram, signature + Sig::first_check,
             mips::sx32(adler(rdram, ctx, signature + Sig::first_marker, Sig::checked_bytes)));
    mips::sw(rdram, signature + Sig::second_check,
             mips::sx32(adler(rdram, ctx, signature + Sig::game_tag, Sig::checked_bytes)));
    for (;;) {
        take_bus(rdram, ctx);
        const gpr failed = eeprom_transfer(rdram, ctx, osEepromLongRead_vantor, 0, addr(SaveGlobals::signature_read),
                                           SaveSignature::size);
        give_bus(rdram, ctx);
        if (failed != 0) {
            if (ask(rdram, ctx, save_transfer_failed) == answer_again) continue;
            fall_back_to_pak(rdram);
            return;
        }
        // All 32 bytes must match, layout included. Changing the record size or slot count in the
        // configuration therefore makes existing saves look unformatted and brings up the format
        // question.
        if (call(rdram, ctx, bcmp_vantor, {addr(SaveGlobals::signature_read), signature, SaveSignature::size}) ==
            0) {
            mips::sb(rdram, addr(SaveGlobals::not_ready), 0);
            ctx->r[mips::v0] = 1;
            return;
        }
        const std::uint32_t answer = ask(rdram, ctx, save_question_format);
        if (answer == answer_again) continue;
        if (answer != answer_format) return;
        // Counted wide, so a huge slot count cannot wrap into a fit.
        const std::uint64_t needed = std::uint64_t{slot_count(rdram)} * slot_size(rdram) + SaveSignature::size;
        // With 512 bytes of EEPROM and slots of 144, three slots need 464 bytes and fit, while
        // four need 608 and are refused. The check also keeps the sealing loop below inside the
        // image, which is only eeprom_size bytes long.
        if (needed > eeprom_size) {
            ask(rdram, ctx, save_layout_too_big);
            return;
        }
        const gpr image = call(rdram, ctx, func_800020C0, {mips::sx32(eeprom_size), 8});
        zero_bytes(rdram, ctx, image, eeprom_size);
        // Empty slots need valid checksums too: a zeroed slot without them would be read back as
        // damaged instead of as empty.
        for (std::uint32_t i = 0; i < slot_count(rdram); ++i) {
            seal(rdram, ctx, image + SaveSignature::size + i * slot_size(rdram));
        }
        for (;;) {
            take_bus(rdram, ctx);
            const gpr whole = eeprom_transfer(rdram, ctx, osEepromLongWrite_vantor, 0, image, eeprom_size);
            // The signature goes in last. The image carries zeros in its place, so if formatting
            // stops before this write the next comparison fails and the format question comes up
            // again, instead of a half-written EEPROM being accepted.
            const gpr head = eeprom_transfer(rdram, ctx, osEepromLongWrite_vantor, 0, signature, SaveSignature::size);
            give_bus(rdram, ctx);
            if (whole == 0 && head == 0) break;
            if (ask(rdram, ctx, save_transfer_failed) == answer_again) continue;
            fall_back_to_pak(rdram);
            // The image is released on both ways out of the write loop; a new path out of it must
            // do the same.
            call(rdram, ctx, func_8000227C, {image});
            return;
        }
        call(rdram, ctx, func_8000227C, {image});
    }
}

// The two stack arguments are read before the frame is opened, because opening it moves sp. For
// the pak, the callback runs inside func_800062CC while the bus is still held, unlike in set-up.
[[gnu::noinline]] void func_80006EC8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80006EC8");
    const gpr data = mips::lw(rdram, ctx->r[mips::sp] + 16);
    const std::uint32_t length = mips::load_u32(rdram, ctx->r[mips::sp] + 20);
    Frame frame(ctx, frame_size);
    const gpr medium = ctx->r[mips::a0], controller = ctx->r[mips::a1], slot = ctx->r[mips::a2],
              label = ctx->r[mips::a3];
    check_room(rdram, "func_80006EC8", length);
    const std::uint32_t m = medium_of(rdram, "func_80006EC8", medium);
    take_bus(rdram, ctx);
    std::uint32_t result = save_ok;
    if (m == medium_pak) {
        if (lo32(controller) > 3) {
            result = save_bad_controller;
        } else {
            // The fifth argument of func_800062CC, which reads it at sp+16 before opening its own
            // frame.
            mips::sw(rdram, frame.slot(16), mips::sx32(length));
            result = lo32(call(rdram, ctx, func_800062CC, {controller, slot, label, data}));
        }
    } else {
        const gpr buffer = mips::lw(rdram, addr(SaveGlobals::slot_buffer));
        // Clearing first gives data shorter than the record a tail of zeros; otherwise bytes of
        // the slot handled before would be sealed and saved with it. It also means that the
        // caller's data and label must not lie in the slot buffer.
        zero_bytes(rdram, ctx, buffer, slot_size(rdram));
        copy_bytes(rdram, ctx, data, buffer + SaveSlot::data, length);
        copy_bytes(rdram, ctx, label, buffer + SaveSlot::label, SaveSlot::label_size);
        // Sealing has to follow both copies, as it sums what is in the buffer at that moment.
        seal(rdram, ctx, buffer);
        eeprom_transfer(rdram, ctx, osEepromLongWrite_vantor, slot_block(rdram, lo32(slot)), buffer, slot_size(rdram));
    }
    give_bus(rdram, ctx);
    ctx->r[mips::v0] = result;
}

[[gnu::noinline]] void func_80007064(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80007064");
    const std::uint32_t length = mips::load_u32(rdram, ctx->r[mips::sp] + 16);
    Frame frame(ctx, frame_size);
    const gpr medium = ctx->r[mips::a0], controller = ctx->r[mips::a1], slot = ctx->r[mips::a2],
              destination = ctx->r[mips::a3];
    check_room(rdram, "func_80007064", length);
    const std::uint32_t m = medium_of(rdram, "func_80007064", medium);
    take_bus(rdram, ctx);
    std::uint32_t result = save_ok;
    if (m == medium_pak) {
        result = lo32(controller) > 3 ? save_bad_controller
                                      : lo32(call(rdram, ctx, func_80006648,
                                                  {controller, slot, destination, mips::sx32(length)}));
    } else {
        const gpr buffer = mips::lw(rdram, addr(SaveGlobals::slot_buffer));
        eeprom_transfer(rdram, ctx, osEepromLongRead_vantor, slot_block(rdram, lo32(slot)), buffer, slot_size(rdram));
        // The destination is written only when both checksums match, so a damaged slot leaves the
        // caller's memory as it was.
        if (!label_sound(rdram, ctx, buffer) || !data_sound(rdram, ctx, buffer)) {
            result = save_checksum;
        } else {
            copy_bytes(rdram, ctx, buffer + SaveSlot::data, destination, length);
        }
    }
    give_bus(rdram, ctx);
    ctx->r[mips::v0] = result;
}

[[gnu::noinline]] void func_800071CC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800071CC");
    Frame frame(ctx, frame_size);
    const gpr medium = ctx->r[mips::a0], controller = ctx->r[mips::a1];
    gpr out = ctx->r[mips::a2];
    const std::uint32_t m = medium_of(rdram, "func_800071CC", medium);
    take_bus(rdram, ctx);
    // A controller above 3 has no pak record: its list is left as it was,
    // as the write and read refuse it.
    if (m == medium_pak && lo32(controller) <= 3) {
        call(rdram, ctx, func_800068C8, {controller, out});
    } else if (m == medium_eeprom) {
        const gpr buffer = mips::lw(rdram, addr(SaveGlobals::slot_buffer));
        // The output moves on by one label for every slot, good or bad, so the label of slot 3 is
        // always at offset 48.
        for (std::uint32_t i = 0; i < slot_count(rdram); ++i, out += SaveSlot::label_size) {
            // Reads the header alone, so a listing does not show whether the record behind a label
            // is intact.
            eeprom_transfer(rdram, ctx, osEepromLongRead_vantor, slot_block(rdram, i), buffer, SaveSlot::header_size);
            if (label_sound(rdram, ctx, buffer)) {
                copy_bytes(rdram, ctx, buffer + SaveSlot::label, out, SaveSlot::label_size);
            } else {
                // A damaged label is listed as zeros, just like the label of a slot that was
                // formatted and never written.
                zero_bytes(rdram, ctx, out, SaveSlot::label_size);
            }
        }
    }
    give_bus(rdram, ctx);
}

// Makes the pak of one controller usable, repeating pak_init for as long as the callback asks for
// it. Presence and controller type are tested again on each pass, as either can change while the
// callback waits for the player. The controller number must be 0 to 3, which the public routines
// check before they call down here.
[[gnu::noinline]] void func_80006090(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80006090");
    Frame frame(ctx, pak_frame_size);
    const std::uint32_t n = lo32(ctx->r[mips::a0]);
    // The mask keeps the shift defined, since shifting a 32-bit value by 32 or more is undefined
    // in C++.
    const std::uint32_t bit = 1u << (n & 31);
    std::uint32_t code = save_ok;
    for (;;) {
        if ((present_bits(rdram) & bit) == 0) {
            report(rdram, ctx, save_controller_absent);
            return;
        }
        // One of the two bits in the mask is enough to pass.
        if ((mips::lhu(rdram, status_of(rdram, n)) & PakFile::standard_type) == 0) {
            report(rdram, ctx, save_not_standard);
            return;
        }
        const std::uint32_t r = pak_call(rdram, ctx, pak_init,
                                         {mips::lw(rdram, addr(SaveGlobals::serial_queue_word)), pak_record(n), n});
        code = save_ok;
        if (r == pak_ok) {
            ctx->r[mips::v0] = save_ok;
            return;
        } else if (r == pak_no_pack) {
            code = no_pack_code(rdram, ctx, n);
            if (code == save_controller_absent) return;
        } else if (r == pak_new_pack) {
            code = save_new_pak;
        } else if (r == pak_controller_failed) {
            code = save_transfer_failed;
        } else if (r == pak_id_fatal) {
            const std::uint32_t answer = ask(rdram, ctx, save_question_format);
            if (answer == answer_again) continue;
            if (answer == answer_format) {
                // The answer of the repair is not looked at; the next pass through pak_init shows
                // whether it worked.
                pak_call(rdram, ctx, pak_repair, {pak_record(n)});
                continue;
            }
            if (answer == 0) {
                ctx->r[mips::v0] = save_ok;
                return;
            }
        } else if (r == pak_device) {
            report(rdram, ctx, save_pak_device);
            return;
        }
        const std::uint32_t answer = ask(rdram, ctx, code);
        if (answer != answer_again && answer != answer_format) break;
        // Returns without a report, because the callback has just been asked. Going round instead
        // would have the test at the top call it a second time.
        if ((present_bits(rdram) & bit) == 0) {
            ctx->r[mips::v0] = save_controller_absent;
            return;
        }
    }
    ctx->r[mips::v0] = code;
}

// Allocates the slot's file, then fills and writes it. An existing file is not overwritten in
// place: allocation answers pak_exists, the callback must agree, and the file is deleted and
// allocated anew. Saving to a used slot therefore raises code 6, and the old save is gone before
// the new one is written.
[[gnu::noinline]] void func_800062CC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800062CC");
    const std::uint32_t length = mips::load_u32(rdram, ctx->r[mips::sp] + 16);
    Frame frame(ctx, pak_frame_size);
    const std::uint32_t n = lo32(ctx->r[mips::a0]), slot = lo32(ctx->r[mips::a1]);
    const gpr label = ctx->r[mips::a2], data = ctx->r[mips::a3];
    // No code yet: an answer that has no code of its own is then reported as
    // a failed write rather than writing to a file that was never allocated.
    std::uint32_t code = save_ok;
    bool coded = false;
    for (;;) {
        const std::uint32_t checked_result = lo32(call(rdram, ctx, func_80006090, {n}));
        if (checked_result != save_ok) {
            ctx->r[mips::v0] = checked_result;
            return;
        }
        set_extension(rdram, frame.slot(PakFrame::extension), slot);
        bool new_pak = false;
        for (;;) {
            mips::sw(rdram, frame.slot(16), frame.slot(PakFrame::extension));
            mips::sw(rdram, frame.slot(20), mips::sx32(file_size(rdram)));
            mips::sw(rdram, frame.slot(24), frame.slot(PakFrame::file_number));
            const std::uint32_t r = pak_file_call(rdram, ctx, pak_allocate_file, n);
            if (r == pak_ok) break;
            if (r == pak_no_pack) {
                code = no_pack_code(rdram, ctx, n);
                if (code == save_controller_absent) return;
            } else if (r == pak_new_pack) {
                code = save_new_pak;
            } else if (r >= pak_inconsistent && r <= pak_invalid) {
                code = save_transfer_failed;
            } else if (r == pak_data_full || r == pak_dir_full) {
                code = save_layout_too_big;
            } else if (r == pak_exists) {
                code = save_pak_file_exists;
            } else if (!coded) {
                code = save_pak_write_failed;
            }
            coded = true;
            const std::uint32_t answer = ask(rdram, ctx, code);
            // Tries the allocation again directly, without going back through func_80006090.
            if (answer != 0 && (code == save_no_pak || code == save_transfer_failed)) continue;
            // A changed pak has to be initialised before files can be allocated on it, so this
            // leaves the inner loop and starts again at func_80006090.
            if (answer != 0 && code == save_new_pak) {
                new_pak = true;
                break;
            }
            // When the deletion succeeds, the loop allocates again under the same name. When it
            // fails, the callback is told of code 5 as well and the routine ends with that. Codes
            // without a branch here, such as 2 for a full pak, end the routine whatever the
            // answer.
            if (answer != 0 && code == save_pak_file_exists) {
                mips::sw(rdram, frame.slot(16), frame.slot(PakFrame::extension));
                if (pak_file_call(rdram, ctx, pak_delete_file, n) == pak_ok) continue;
                ask(rdram, ctx, save_pak_write_failed);
                code = save_pak_write_failed;
            }
            ctx->r[mips::v0] = code;
            return;
        }
        if (new_pak) continue;
        const gpr buffer = mips::lw(rdram, addr(SaveGlobals::slot_buffer));
        // Clears the rounded file size, not just the slot, so that the padding up to the page
        // boundary is written as zeros.
        zero_bytes(rdram, ctx, buffer, file_size(rdram));
        copy_bytes(rdram, ctx, data, buffer + SaveSlot::data, length);
        copy_bytes(rdram, ctx, label, buffer + SaveSlot::label, SaveSlot::label_size);
        seal(rdram, ctx, buffer);
        if (transfer_file(rdram, ctx, frame, n, PakFile::write, file_size(rdram)) == pak_ok) {
            ctx->r[mips::v0] = save_ok;
            return;
        }
        code = save_pak_write_failed;
        coded = true;
        // A nonzero answer starts over from the pak check. The file allocated in this pass may
        // still be there, in which case the next allocation answers pak_exists and the callback
        // gets code 6.
        if (ask(rdram, ctx, save_pak_write_failed) == 0) {
            ctx->r[mips::v0] = save_pak_write_failed;
            return;
        }
    }
}

// Only a failed transfer is offered to the callback here, and a nonzero answer repeats everything
// from the pak check. A file that cannot be found, or a checksum that does not match, ends the
// routine directly with its code.
[[gnu::noinline]] void func_80006648(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80006648");
    Frame frame(ctx, pak_frame_size);
    const std::uint32_t n = lo32(ctx->r[mips::a0]), slot = lo32(ctx->r[mips::a1]),
                        length = lo32(ctx->r[mips::a3]);
    const gpr destination = ctx->r[mips::a2];
    for (;;) {
        const std::uint32_t checked_result = lo32(call(rdram, ctx, func_80006090, {n}));
        if (checked_result != save_ok) {
            ctx->r[mips::v0] = checked_result;
            return;
        }
        set_extension(rdram, frame.slot(PakFrame::extension), slot);
        const std::uint32_t r = find_file(rdram, ctx, frame, n);
        if (r != pak_ok) {
            std::uint32_t result = save_pak_read_failed;
            if (r == pak_no_pack) {
                // Calls stopped_answering itself instead of no_pack_code, which would also report
                // the absent controller to the callback.
                result = stopped_answering(rdram, ctx, n) ? save_controller_absent : save_no_pak;
            } else if (r == pak_new_pack) {
                result = save_new_pak;
            } else if (r == pak_inconsistent || r == pak_controller_failed) {
                result = save_transfer_failed;
            } else if (r == pak_invalid) {
                result = save_pak_find;
            }
            // Any other answer finds no file to read either: a failed read,
            // which is also what it gives after a read was tried again.
            ctx->r[mips::v0] = result;
            return;
        }
        if (transfer_file(rdram, ctx, frame, n, PakFile::read, file_size(rdram)) != pak_ok) {
            if (ask(rdram, ctx, save_pak_read_failed) != 0) continue;
            ctx->r[mips::v0] = save_pak_read_failed;
            return;
        }
        const gpr buffer = mips::lw(rdram, addr(SaveGlobals::slot_buffer));
        // save_checksum and save_pak_read_failed are both 4, so the caller cannot tell damaged
        // contents from a failed transfer by the result.
        if (!label_sound(rdram, ctx, buffer) || !data_sound(rdram, ctx, buffer)) {
            ctx->r[mips::v0] = save_checksum;
            return;
        }
        copy_bytes(rdram, ctx, buffer + SaveSlot::data, destination, length);
        ctx->r[mips::v0] = save_ok;
        return;
    }
}

// Checks the pak afresh for every slot, so with a failing pak the callback can be asked once per
// slot.
[[gnu::noinline]] void func_800068C8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800068C8");
    Frame frame(ctx, pak_frame_size);
    const std::uint32_t n = lo32(ctx->r[mips::a0]);
    gpr out = ctx->r[mips::a1];
    for (std::uint32_t i = 0; i < slot_count(rdram); ++i, out += SaveSlot::label_size) {
        // The loop step still advances the output here, so later labels keep their places, but
        // this slot's 16 bytes stay as the caller left them. A file that is missing, unreadable or
        // damaged gets zeros instead.
        if (call(rdram, ctx, func_80006090, {n}) != save_ok) continue;
        set_extension(rdram, frame.slot(PakFrame::extension), i);
        const gpr buffer = mips::lw(rdram, addr(SaveGlobals::slot_buffer));
        // The order matters: the find supplies the file number for the transfer, and the transfer
        // fills the buffer that label_sound checks. A failure at one step skips the ones after it.
        if (find_file(rdram, ctx, frame, n) == pak_ok &&
            transfer_file(rdram, ctx, frame, n, PakFile::read, PakFile::list_read) == pak_ok &&
            label_sound(rdram, ctx, buffer)) {
            copy_bytes(rdram, ctx, buffer + SaveSlot::label, out, SaveSlot::label_size);
        } else {
            zero_bytes(rdram, ctx, out, SaveSlot::label_size);
        }
    }
}

[[gnu::noinline]] void func_80006E94(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80006E94");
    Frame frame(ctx, frame_size);
    // The global keeps the old address after this, so the other save routines must not run again
    // until func_80006A68 has allocated a new buffer.
    call(rdram, ctx, func_8000227C, {mips::lw(rdram, addr(SaveGlobals::slot_buffer))});
    ctx->r[mips::v0] = 1;
}
