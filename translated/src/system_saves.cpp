#include "translated/system_saves.h"

#include "system_calls.h"
#include "translated/heap.h"
#include "translated/inflate.h"
#include "translated/sdk_routines.h"
#include "vantor/cart.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::system;

namespace {

constexpr std::int32_t frame_size = 64;
constexpr std::uint32_t eeprom_block = 8;

std::uint32_t config_word(std::uint8_t* rdram, std::uint32_t field) { return load(rdram, SaveGlobals::config + field); }
std::uint32_t slot_count(std::uint8_t* rdram) {
    return static_cast<std::uint32_t>(mips::lhu(rdram, addr(SaveGlobals::config + SaveConfig::slot_count)));
}
std::uint32_t slot_size(std::uint8_t* rdram) { return load(rdram, SaveGlobals::slot_size); }

// The bus lock's routines belong to the controller thread's group and are
// reached at their addresses.
void take_bus(std::uint8_t* rdram, RegisterContext* ctx) { mips::call_by_address(rdram, ctx, addr(bus_lock_take)); }
void give_bus(std::uint8_t* rdram, RegisterContext* ctx) { mips::call_by_address(rdram, ctx, addr(bus_lock_give)); }

// The callback's answer; 0 when there is none.
std::uint32_t ask(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t code) {
    const gpr callback = mips::lw(rdram, addr(SaveGlobals::callback));
    if (callback == 0) return 0;
    ctx->r[mips::a0] = code;
    mips::call_by_address(rdram, ctx, callback);
    return lo32(ctx->r[mips::v0]);
}

std::uint32_t adler(std::uint8_t* rdram, RegisterContext* ctx, gpr bytes, std::uint32_t count) {
    const gpr start = call(rdram, ctx, func_80020B80, {0, 0, 0});
    return lo32(call(rdram, ctx, func_80020B80, {start, bytes, count}));
}

// Stores both checksums of the slot at s.
void seal(std::uint8_t* rdram, RegisterContext* ctx, gpr s) {
    mips::sw(rdram, s + SaveSlot::data_check,
             mips::sx32(adler(rdram, ctx, s + SaveSlot::data, config_word(rdram, SaveConfig::record_size))));
    mips::sw(rdram, s + SaveSlot::label_check, mips::sx32(adler(rdram, ctx, s + SaveSlot::label, SaveSlot::label_size)));
}

bool label_sound(std::uint8_t* rdram, RegisterContext* ctx, gpr s) {
    return mips::load_u32(rdram, s + SaveSlot::label_check) == adler(rdram, ctx, s + SaveSlot::label, SaveSlot::label_size);
}

bool data_sound(std::uint8_t* rdram, RegisterContext* ctx, gpr s) {
    return mips::load_u32(rdram, s + SaveSlot::data_check) ==
           adler(rdram, ctx, s + SaveSlot::data, config_word(rdram, SaveConfig::record_size));
}

gpr eeprom_transfer(std::uint8_t* rdram, RegisterContext* ctx, GeneratedFunction* routine, std::uint32_t block,
                    gpr buffer, std::uint32_t size) {
    return call(rdram, ctx, routine, {mips::lw(rdram, addr(SaveGlobals::serial_queue_word)), block & 0xFF, buffer, size});
}

std::uint32_t slot_block(std::uint8_t* rdram, std::uint32_t slot) {
    return (slot * slot_size(rdram) + SaveGlobals::signature_size) / eeprom_block;
}

void copy_bytes(std::uint8_t* rdram, RegisterContext* ctx, gpr from, gpr to, std::uint32_t count) {
    call(rdram, ctx, bcopy_vantor, {from, to, count});
}

void zero_bytes(std::uint8_t* rdram, RegisterContext* ctx, gpr at, std::uint32_t count) {
    call(rdram, ctx, memset_guess, {at, 0, count});
}

void fall_back_to_pak(std::uint8_t* rdram) {
    mips::sb(rdram, addr(SaveGlobals::eeprom_present), 0);
    store(rdram, SaveGlobals::medium, medium_pak);
}

// The medium a call names, 0 meaning the current one. Saves on the
// controller pak are no part of this build; a controller above 3 is
// reported as the game does.
std::uint32_t medium_of(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr medium, gpr controller,
                        std::uint32_t& result) {
    std::uint32_t m = lo32(medium) == 0 ? load(rdram, SaveGlobals::medium) : lo32(medium);
    if (m == medium_eeprom) return m;
    if (m == medium_pak && lo32(controller) > 3) {
        result = save_bad_controller;
        return 0;
    }
    give_bus(rdram, ctx);
    stop(routine, "controller-pak saves are not built; medium", m);
}

}  // namespace

[[gnu::noinline]] void func_80006A68(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80006A68");
    Frame frame(ctx, frame_size);
    const gpr config = checked("func_80006A68", ctx->r[mips::a0], SaveConfig::size);
    mips::sw(rdram, addr(SaveGlobals::callback), ctx->r[mips::a1]);
    copy_bytes(rdram, ctx, config, addr(SaveGlobals::config), SaveConfig::size);
    mips::sb(rdram, addr(SaveGlobals::initialised), 1);
    store(rdram, SaveGlobals::serial_queue_word, SaveGlobals::serial_queue);
    store(rdram, SaveGlobals::presence_word, SaveGlobals::presence);
    store(rdram, SaveGlobals::statuses_word, SaveGlobals::statuses);
    const std::uint32_t record = config_word(rdram, SaveConfig::record_size);
    store(rdram, SaveGlobals::slot_size, record + SaveSlot::header_size);
    mips::sw(rdram, addr(SaveGlobals::slot_buffer),
             call(rdram, ctx, func_800020C0, {mips::sx32(record + SaveGlobals::slot_buffer_extra), 0x81}));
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
    mips::sw(rdram, signature + 0x04, mips::sx32(0xF5F5F5F5));
    mips::sw(rdram, signature + 0x08, mips::sx32(0x47535953));
    mips::sw(rdram, signature + 0x0C, mips::sx32(0xAAAAAAAA));
    mips::sw(rdram, signature + 0x14, mips::sx32(0x47414D45));
    mips::sw(rdram, signature + 0x18, mips::sx32(((record & 0xFFFF) << 16) + slot_count(rdram)));
    mips::sw(rdram, signature + 0x1C, mips::sx32(0x55555555));
    mips::sw(rdram, signature + 0x00, mips::sx32(adler(rdram, ctx, signature + 0x04, 12)));
    mips::sw(rdram, signature + 0x10, mips::sx32(adler(rdram, ctx, signature + 0x14, 12)));
    for (;;) {
        take_bus(rdram, ctx);
        const gpr failed = eeprom_transfer(rdram, ctx, osEepromLongRead_vantor, 0, addr(SaveGlobals::signature_read),
                                           SaveGlobals::signature_size);
        give_bus(rdram, ctx);
        if (failed != 0) {
            if (ask(rdram, ctx, save_transfer_failed) == answer_again) continue;
            fall_back_to_pak(rdram);
            return;
        }
        if (call(rdram, ctx, bcmp_vantor, {addr(SaveGlobals::signature_read), signature, SaveGlobals::signature_size}) ==
            0) {
            mips::sb(rdram, addr(SaveGlobals::not_ready), 0);
            ctx->r[mips::v0] = 1;
            return;
        }
        const std::uint32_t answer = ask(rdram, ctx, save_question_format);
        if (answer == answer_again) continue;
        if (answer != answer_format) return;
        // Counted wide, so a huge slot count cannot wrap into a fit.
        const std::uint64_t needed = std::uint64_t{slot_count(rdram)} * slot_size(rdram) + SaveGlobals::signature_size;
        if (needed > eeprom_size) {
            ask(rdram, ctx, save_layout_too_big);
            return;
        }
        const gpr image = call(rdram, ctx, func_800020C0, {mips::sx32(eeprom_size), 8});
        zero_bytes(rdram, ctx, image, eeprom_size);
        for (std::uint32_t i = 0; i < slot_count(rdram); ++i) {
            seal(rdram, ctx, image + SaveGlobals::signature_size + i * slot_size(rdram));
        }
        for (;;) {
            take_bus(rdram, ctx);
            const gpr whole = eeprom_transfer(rdram, ctx, osEepromLongWrite_vantor, 0, image, eeprom_size);
            const gpr head = eeprom_transfer(rdram, ctx, osEepromLongWrite_vantor, 0, signature, SaveGlobals::signature_size);
            give_bus(rdram, ctx);
            if (whole == 0 && head == 0) break;
            if (ask(rdram, ctx, save_transfer_failed) == answer_again) continue;
            fall_back_to_pak(rdram);
            call(rdram, ctx, func_8000227C, {image});
            return;
        }
        call(rdram, ctx, func_8000227C, {image});
    }
}

[[gnu::noinline]] void func_80006EC8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80006EC8");
    const gpr data = mips::lw(rdram, ctx->r[mips::sp] + 16);
    const std::uint32_t length = mips::load_u32(rdram, ctx->r[mips::sp] + 20);
    Frame frame(ctx, frame_size);
    const gpr medium = ctx->r[mips::a0], controller = ctx->r[mips::a1], label = ctx->r[mips::a3];
    const std::uint32_t slot = lo32(ctx->r[mips::a2]);
    take_bus(rdram, ctx);
    std::uint32_t result = save_ok;
    if (medium_of(rdram, ctx, "func_80006EC8", medium, controller, result) == medium_eeprom) {
        const gpr buffer = mips::lw(rdram, addr(SaveGlobals::slot_buffer));
        zero_bytes(rdram, ctx, buffer, slot_size(rdram));
        copy_bytes(rdram, ctx, data, buffer + SaveSlot::data, length);
        copy_bytes(rdram, ctx, label, buffer + SaveSlot::label, SaveSlot::label_size);
        seal(rdram, ctx, buffer);
        eeprom_transfer(rdram, ctx, osEepromLongWrite_vantor, slot_block(rdram, slot), buffer, slot_size(rdram));
    }
    give_bus(rdram, ctx);
    ctx->r[mips::v0] = result;
}

[[gnu::noinline]] void func_80007064(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80007064");
    const std::uint32_t length = mips::load_u32(rdram, ctx->r[mips::sp] + 16);
    Frame frame(ctx, frame_size);
    const gpr medium = ctx->r[mips::a0], controller = ctx->r[mips::a1], destination = ctx->r[mips::a3];
    const std::uint32_t slot = lo32(ctx->r[mips::a2]);
    take_bus(rdram, ctx);
    std::uint32_t result = save_ok;
    if (medium_of(rdram, ctx, "func_80007064", medium, controller, result) == medium_eeprom) {
        const gpr buffer = mips::lw(rdram, addr(SaveGlobals::slot_buffer));
        eeprom_transfer(rdram, ctx, osEepromLongRead_vantor, slot_block(rdram, slot), buffer, slot_size(rdram));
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
    take_bus(rdram, ctx);
    std::uint32_t result = save_ok;
    if (medium_of(rdram, ctx, "func_800071CC", medium, controller, result) == medium_eeprom) {
        const gpr buffer = mips::lw(rdram, addr(SaveGlobals::slot_buffer));
        for (std::uint32_t i = 0; i < slot_count(rdram); ++i, out += SaveSlot::label_size) {
            eeprom_transfer(rdram, ctx, osEepromLongRead_vantor, slot_block(rdram, i), buffer, SaveSlot::header_size);
            if (label_sound(rdram, ctx, buffer)) {
                copy_bytes(rdram, ctx, buffer + SaveSlot::label, out, SaveSlot::label_size);
            } else {
                zero_bytes(rdram, ctx, out, SaveSlot::label_size);
            }
        }
    }
    give_bus(rdram, ctx);
}

[[gnu::noinline]] void func_80006E94(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80006E94");
    Frame frame(ctx, frame_size);
    call(rdram, ctx, func_8000227C, {mips::lw(rdram, addr(SaveGlobals::slot_buffer))});
    ctx->r[mips::v0] = 1;
}
