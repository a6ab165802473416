#include "vantor/os_routines.h"

#include "vantor/translated.h"

using mips::v0;


namespace {

void set_v0(RegisterContext* ctx, std::int64_t value) {
    ctx->r[v0] = value;
}

}  // namespace

void os_stub_80025E20(std::uint8_t*, RegisterContext*) {}
void os_stub_80026050(std::uint8_t*, RegisterContext*) {}
void os_stub_80026074(std::uint8_t*, RegisterContext*) {}
void os_stub_80026090(std::uint8_t*, RegisterContext*) {}
void os_stub_80026140(std::uint8_t*, RegisterContext*) {}
void os_stub_80029E50(std::uint8_t*, RegisterContext*) {}
void os_stub_8002B6E0(std::uint8_t*, RegisterContext*) {}
void os_stub_8002B9F0(std::uint8_t*, RegisterContext*) {}
void os_stub_8002BA40(std::uint8_t*, RegisterContext*) {}
void os_stub_8002C1F0(std::uint8_t*, RegisterContext*) {}
void os_stub_8002CBB0(std::uint8_t*, RegisterContext*) {}
void os_stub_8002CC30(std::uint8_t*, RegisterContext*) {}

void os_return_one_80027500(std::uint8_t*, RegisterContext* ctx) { set_v0(ctx, 1); }
void os_return_one_800285E0(std::uint8_t*, RegisterContext* ctx) { set_v0(ctx, 1); }
void os_return_one_800287F0(std::uint8_t*, RegisterContext* ctx) { set_v0(ctx, 1); }
void os_return_one_80028B10(std::uint8_t*, RegisterContext* ctx) { set_v0(ctx, 1); }
void os_return_one_800296D0(std::uint8_t*, RegisterContext* ctx) { set_v0(ctx, 1); }
void os_return_one_80029B70(std::uint8_t*, RegisterContext* ctx) { set_v0(ctx, 1); }
void os_return_zero_8002AF90(std::uint8_t*, RegisterContext* ctx) { set_v0(ctx, 0); }
void os_return_zero_8002BA60(std::uint8_t*, RegisterContext* ctx) { set_v0(ctx, 0); }
void os_return_one_unbound(std::uint8_t*, RegisterContext* ctx) { set_v0(ctx, 1); }

void osVirtualToPhysical_vantor(std::uint8_t*, RegisterContext* ctx) {
    // Zero-extended: a physical address is never negative.
    set_v0(ctx, vantor::virtual_to_physical(mips::lo32(ctx->r[mips::a0])));
}

// The feature request has no visible effect in this system.
void set_vi_feature_flags(std::uint8_t*, RegisterContext*) {}

namespace vantor {

std::uint32_t virtual_to_physical(std::uint32_t address) {
    if (address >= 0x80000000u && address <= 0xBFFFFFFFu) {
        return address & 0x1FFFFFFFu;
    }
    return address;
}

namespace {

const OsRoutineBinding bindings[] = {
    {os_stub_80025E20, 0x80025E20},
    {os_stub_80026050, 0x80026050},
    {os_stub_80026074, 0x80026074},
    {os_stub_80026090, 0x80026090},
    {os_stub_80026140, 0x80026140},
    {os_return_one_80027500, 0x80027500},
    {os_return_one_800285E0, 0x800285E0},
    {os_return_one_800287F0, 0x800287F0},
    {os_return_one_80028B10, 0x80028B10},
    {os_return_one_800296D0, 0x800296D0},
    {os_return_one_80029B70, 0x80029B70},
    {os_stub_80029E50, 0x80029E50},
    {os_return_zero_8002AF90, 0x8002AF90},
    {os_stub_8002B6E0, 0x8002B6E0},
    {os_stub_8002B9F0, 0x8002B9F0},
    {os_stub_8002BA40, 0x8002BA40},
    {os_return_zero_8002BA60, 0x8002BA60},
    {os_stub_8002C1F0, 0x8002C1F0},
    {osVirtualToPhysical_vantor, 0x8002C500},
    {os_stub_8002CBB0, 0x8002CBB0},
    {os_stub_8002CC30, 0x8002CC30},
};

}  // namespace

std::span<const OsRoutineBinding> os_routine_bindings() {
    return bindings;
}

}  // namespace vantor
