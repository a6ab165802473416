/*
 * Sets up and runs translated code in a register context. A thread entry gets a zeroed context
 * holding its stack pointer and argument, then the running game's thread hook if it has one, then
 * the function bound to the entry address. Status register accesses pass straight to the status
 * helpers, and the three failure reports print to stdout and end the process with code 1.
 */
#include "halden/context.h"

#include <cstdio>
#include <cstring>

#include "hostos/process.h"
#include "halden/games.h"
#include "halden/sections.h"
#include "halden/status_register.h"

namespace vantor {

void init_context(RegisterContext* ctx) {
    std::memset(ctx, 0, sizeof(*ctx));
    // Set after the memset, which would clear it. It points into this very context, so a bytewise
    // copy would still point at the original.
    ctx->f_odd = reinterpret_cast<std::uint8_t*>(ctx) + odd_fpr_offset_32bit_mode;
}

std::int64_t cop0_status_read(RegisterContext* ctx) {
    return read_status(ctx);
}

void cop0_status_write(RegisterContext* ctx, std::int64_t value) {
    write_status(ctx, value);
}

void unhandled_status_change(std::uint32_t changed) {
    std::printf("Unhandled status register bits changed: 0x%08X\n", changed);
    hostos::quick_exit(1);
}

void switch_error(const char* function_name, std::uint32_t vram, std::uint32_t jtbl) {
    std::printf("Switch-case out of bounds in %s at 0x%08X for jump table at 0x%08X\n", function_name, vram, jtbl);
    hostos::quick_exit(1);
}

void do_break(std::uint32_t vram) {
    std::printf("Encountered break at original vram 0x%08X\n", vram);
    hostos::quick_exit(1);
}

void call_thread_entry(std::uint8_t* rdram, std::uint32_t entry, std::uint32_t sp, std::uint32_t arg) {
    std::optional<GameRegistration> game = find_game_registration(running_game_id());
    RegisterContext ctx;
    init_context(&ctx);
    ctx.r[29] = static_cast<std::int32_t>(sp);
    ctx.r[4] = static_cast<std::int32_t>(arg);
    if (game && game->thread_hook != nullptr) {
        game->thread_hook(rdram, &ctx);
    }
    get_function(entry)(rdram, &ctx);
}

}  // namespace vantor
