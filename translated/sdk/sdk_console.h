#pragma once
// Console SDK routines of the serial (PIF) and cartridge interfaces, the
// controller-pack page chains and a few leftovers that nothing in the game
// calls but the function lookup can reach; and the game's entry address.
#include <cstdint>

#include "records/addresses.h"
#include "records/controller.h"
#include "records/sdk_records.h"
#include "halden/context.h"

// PIF command blocks.
[[gnu::noinline]] void func_8002462C(std::uint8_t* rdram, RegisterContext* ctx);  // EEPROM read: a0 block
[[gnu::noinline]] void func_800249C4(std::uint8_t* rdram, RegisterContext* ctx);  // EEPROM write: a0 block, a1 data
[[gnu::noinline]] void func_80024E98(std::uint8_t* rdram, RegisterContext* ctx);  // status request: a0 command
[[gnu::noinline]] void func_80029580(std::uint8_t* rdram, RegisterContext* ctx);  // request block: a0 command
// a0 channel, a1 controller status record: the answer of one channel.
[[gnu::noinline]] void func_80028A88(std::uint8_t* rdram, RegisterContext* ctx);
// a0 presence-bits byte, a1 status records: the answers of every port.
[[gnu::noinline]] void func_80029618(std::uint8_t* rdram, RegisterContext* ctx);

// Controller pack.
[[gnu::noinline]] void func_80027810(std::uint8_t* rdram, RegisterContext* ctx);  // allocate a page chain
[[gnu::noinline]] void __osIdCheckSum(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void __osPfsReleasePages(std::uint8_t* rdram, RegisterContext* ctx);

// Cartridge interface and leftovers.
[[gnu::noinline]] void __osPiInitDomainParams_guess(std::uint8_t* rdram, RegisterContext* ctx);
// a0 handle, a1 direction (0 cartridge to RDRAM, 1 back), a2 device address,
// a3 RDRAM address, sp+16 length: starts a transfer; v0 = 0, -1 for another direction.
[[gnu::noinline]] void func_8002A420(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void __assert_stub(std::uint8_t* rdram, RegisterContext* ctx);
// a0 thread record, 0 for the running one; v0 = its priority.
[[gnu::noinline]] void func_8002A900(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void __osGetHWIntrRoutine(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

// The address at which the runtime enters the game, sign-extended.
std::uint64_t game_entry_vram();

namespace sdk {

inline constexpr std::uint32_t pif_execute = 1;
inline constexpr std::uint32_t pif_end_of_commands = 0xFE;
inline constexpr std::uint32_t eeprom_channels = 4;  // one zero byte per channel before the record
inline constexpr std::uint32_t eeprom_data_bytes = 8;

// Controller-pack records.
inline constexpr std::uint32_t inode_pages = 128;
inline constexpr std::uint32_t inode_end_of_file = 1;
inline constexpr std::uint32_t inode_free = 3;
inline constexpr std::uint32_t id_checksum_halfwords = 14;

// Cartridge-interface registers.
inline constexpr std::uint32_t pi_dram_address = 0xA4600000;
inline constexpr std::uint32_t pi_cart_address = 0xA4600004;
inline constexpr std::uint32_t pi_read_length = 0xA4600008;   // RDRAM to cartridge
inline constexpr std::uint32_t pi_write_length = 0xA460000C;  // cartridge to RDRAM
inline constexpr std::uint32_t pi_status = 0xA4600010;
inline constexpr std::uint32_t pi_status_busy = 0x3;
// Domain timing registers: latency, pulse width, page size, release duration.
inline constexpr std::uint32_t pi_domain1_registers = 0xA4600014;
inline constexpr std::uint32_t pi_domain2_registers = 0xA4600024;

inline constexpr std::uint32_t thread_priority = 4;

inline constexpr std::uint64_t entry_vram = 0xFFFFFFFF80000400ull;

}  // namespace sdk
}  // namespace translated
