/*
 * Models a message queue as a ring of 32-bit words in emulated memory: creation zeroes the count
 * and the first index, a send stores behind the last message, and a receive takes the first. The
 * three routines share only the queue record, reached through a0; send and receive answer in v0, 0
 * for success and -1 for a full or empty queue. The binding has to run before code that takes the
 * heap's lock, since it is what puts these routines at the addresses that code calls.
 */
#pragma once
// Test-only stand-ins for the console-OS message routines the game heap's lock
// uses, until the runtime's replacements are listed in the code-section table.
// One game thread runs in these tests, so a receive that would block is a
// failure of the test, not a wait.
#include <gtest/gtest.h>

#include "translated/heap.h"
#include "vantor/sections.h"
#include "vantor/translated.h"

namespace heap_test {

// OSMesgQueue fields.
inline constexpr std::uint32_t queue_valid = 0x08;
inline constexpr std::uint32_t queue_first = 0x0C;
inline constexpr std::uint32_t queue_capacity = 0x10;
inline constexpr std::uint32_t queue_buffer = 0x14;

inline void create_queue_stand_in(std::uint8_t* rdram, RegisterContext* ctx) {
    const mips::gpr q = ctx->r[mips::a0];
    mips::sw(rdram, q + 0x00, 0);
    mips::sw(rdram, q + 0x04, 0);
    mips::sw(rdram, q + queue_valid, 0);
    mips::sw(rdram, q + queue_first, 0);
    mips::sw(rdram, q + queue_capacity, ctx->r[mips::a2]);
    mips::sw(rdram, q + queue_buffer, ctx->r[mips::a1]);
}

inline void send_stand_in(std::uint8_t* rdram, RegisterContext* ctx) {
    const mips::gpr q = ctx->r[mips::a0];
    const std::int32_t valid = static_cast<std::int32_t>(mips::lw(rdram, q + queue_valid));
    const std::int32_t capacity = static_cast<std::int32_t>(mips::lw(rdram, q + queue_capacity));
    // This test also keeps a queue of capacity 0 away from the modulo below.
    if (valid >= capacity) {
        ctx->r[mips::v0] = -1;
        return;
    }
    // With capacity 4, first 3 and two messages held, the slot is (3 + 2) % 4 = 1.
    const std::int32_t slot = (static_cast<std::int32_t>(mips::lw(rdram, q + queue_first)) + valid) % capacity;
    mips::sw(rdram, mips::lw(rdram, q + queue_buffer) + 4 * slot, ctx->r[mips::a1]);
    mips::sw(rdram, q + queue_valid, valid + 1);
    ctx->r[mips::v0] = 0;
}

inline void recv_stand_in(std::uint8_t* rdram, RegisterContext* ctx) {
    const mips::gpr q = ctx->r[mips::a0];
    const std::int32_t valid = static_cast<std::int32_t>(mips::lw(rdram, q + queue_valid));
    if (valid == 0) {
        // The failure is recorded without ending the test, and the call still returns -1 instead
        // of hanging.
        if (ctx->r[mips::a2] == 1) ADD_FAILURE() << "a receive would block the only game thread";
        ctx->r[mips::v0] = -1;
        return;
    }
    const std::int32_t first = static_cast<std::int32_t>(mips::lw(rdram, q + queue_first));
    const std::int32_t capacity = static_cast<std::int32_t>(mips::lw(rdram, q + queue_capacity));
    // A null a1 discards the message: the first index and the count move all the same.
    if (ctx->r[mips::a1] != 0) {
        mips::sw(rdram, ctx->r[mips::a1], mips::lw(rdram, mips::lw(rdram, q + queue_buffer) + 4 * first));
    }
    mips::sw(rdram, q + queue_first, (first + 1) % capacity);
    mips::sw(rdram, q + queue_valid, valid - 1);
    ctx->r[mips::v0] = 0;
}

inline void bind_lock_stand_ins() {
    using namespace translated::heap;
    vantor::bind_function_address(os_create_mesg_queue, create_queue_stand_in);
    vantor::bind_function_address(os_recv_mesg, recv_stand_in);
    vantor::bind_function_address(os_send_mesg, send_stand_in);
}

}  // namespace heap_test
