// What the cameras and the HUD may ask of the first weapon aim record
// without knowing its layout.
#include "mission_scripts/mission_scripts.h"

#include "records/mission_player_weapons.h"

using mips::addr;
using namespace translated::records;

void ovl0_func_800F0A98(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F0A98");
    const mips::gpr record = addr(WeaponAimRecord::at(0));
    ctx->r[mips::v0] = mips::lbu(rdram, record + WeaponAimRecord::mode) == WeaponAimRecord::mode_impact &&
                               mips::lbu(rdram, record + WeaponAimRecord::state) != 0
                           ? 1
                           : 0;
}

void ovl0_func_800F0AC0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F0AC0");
    ctx->r[mips::v0] = mips::lbu(rdram, addr(WeaponAimRecord::at(0)) + WeaponAimRecord::uses);
}
