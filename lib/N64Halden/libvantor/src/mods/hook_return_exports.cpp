/*
 * Gives mod code the return value of a hooked game function. The exports copy result registers out
 * of current_hook_context() into the calling mod's own context, where the mod finds them as the
 * result of its call. The memory argument plays no part in this.
 */
#include "vantor/exports.h"
#include "vantor/mod_hooks.h"
#include "vantor/mods/mod_exports.h"
#include "halden/translated.h"

namespace vantor::mods {

namespace {

constexpr int reg_v0 = 2;
constexpr int reg_v1 = 3;

std::int64_t hooked_v0() {
    return current_hook_context().r[reg_v0];
}

}  // namespace

// MIPS keeps 32-bit values sign-extended in its 64-bit registers, even unsigned ones and pointers,
// so the s32, u32 and ptr exports convert alike: 0x80000400 becomes 0xFFFFFFFF80000400.
void vantorhook_get_return_s32(std::uint8_t*, RegisterContext* ctx) {
    ctx->r[reg_v0] = mips::sx32(static_cast<std::uint32_t>(hooked_v0()));
}

void vantorhook_get_return_u32(std::uint8_t*, RegisterContext* ctx) {
    ctx->r[reg_v0] = mips::sx32(static_cast<std::uint32_t>(hooked_v0()));
}

void vantorhook_get_return_ptr(std::uint8_t*, RegisterContext* ctx) {
    ctx->r[reg_v0] = mips::sx32(static_cast<std::uint32_t>(hooked_v0()));
}

// Narrow values are cut from the low bits and widened by their own signedness: a low half of
// 0x8001 gives -32767 here and 32769 in the u16 export.
void vantorhook_get_return_s16(std::uint8_t*, RegisterContext* ctx) {
    ctx->r[reg_v0] = static_cast<std::int16_t>(hooked_v0());
}

void vantorhook_get_return_u16(std::uint8_t*, RegisterContext* ctx) {
    ctx->r[reg_v0] = static_cast<std::uint16_t>(hooked_v0());
}

void vantorhook_get_return_s8(std::uint8_t*, RegisterContext* ctx) {
    ctx->r[reg_v0] = static_cast<std::int8_t>(hooked_v0());
}

void vantorhook_get_return_u8(std::uint8_t*, RegisterContext* ctx) {
    ctx->r[reg_v0] = static_cast<std::uint8_t>(hooked_v0());
}

// The 32-bit MIPS calling convention returns a 64-bit integer as two words, the high one in v0 and
// the low one in v1, so each is copied and sign-extended separately.
void vantorhook_get_return_s64(std::uint8_t*, RegisterContext* ctx) {
    const RegisterContext& hooked = current_hook_context();
    ctx->r[reg_v0] = mips::sx32(static_cast<std::uint32_t>(hooked.r[reg_v0]));
    ctx->r[reg_v1] = mips::sx32(static_cast<std::uint32_t>(hooked.r[reg_v1]));
}

void vantorhook_get_return_u64(std::uint8_t* rdram, RegisterContext* ctx) {
    vantorhook_get_return_s64(rdram, ctx);
}

// Copied as raw bits, so no float conversion can alter the value.
void vantorhook_get_return_float(std::uint8_t*, RegisterContext* ctx) {
    ctx->f[0].u32 = current_hook_context().f[0].u32;
}

void vantorhook_get_return_double(std::uint8_t*, RegisterContext* ctx) {
    // In the 32-bit register mode the high word is odd f1, which lives in the
    // upper half of f0's own slot, so the whole slot is the double either way.
    ctx->f[0].u64 = current_hook_context().f[0].u64;
}

void register_hook_return_exports() {
    add_runtime_export("vantorhook_get_return_s32", vantorhook_get_return_s32);
    add_runtime_export("vantorhook_get_return_u32", vantorhook_get_return_u32);
    add_runtime_export("vantorhook_get_return_ptr", vantorhook_get_return_ptr);
    add_runtime_export("vantorhook_get_return_s16", vantorhook_get_return_s16);
    add_runtime_export("vantorhook_get_return_u16", vantorhook_get_return_u16);
    add_runtime_export("vantorhook_get_return_s8", vantorhook_get_return_s8);
    add_runtime_export("vantorhook_get_return_u8", vantorhook_get_return_u8);
    add_runtime_export("vantorhook_get_return_s64", vantorhook_get_return_s64);
    add_runtime_export("vantorhook_get_return_u64", vantorhook_get_return_u64);
    add_runtime_export("vantorhook_get_return_float", vantorhook_get_return_float);
    add_runtime_export("vantorhook_get_return_double", vantorhook_get_return_double);
}

}  // namespace vantor::mods
