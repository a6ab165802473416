#pragma once
// The mod system's functions that mods import by name from the dependency
// "*": the calling mod's options, version, file and dependencies, the save
// file and the mods folder ("vantor_"), and the readers of a hooked
// function's return value ("vantorhook_").
//
// All have the calling form of translated code: arguments in a0 to a2,
// results in v0 (v1 for the low word of a 64-bit value) and f0, 32-bit values
// sign-extended. Those with a mod index receive the calling mod's index in the
// scan's opened mods, bound by the linker. Addresses and strings from a mod
// are outside input: a bad one gives the "no value" result or a refusal with
// one log line on standard error.
#include <cstdint>

#include "halden/context.h"

namespace vantor::mods {

// v0: the option's enum index, or a number truncated toward zero; 0 for a
// string option, an unknown option or an unreadable id.
void vantor_get_config_u32(std::uint8_t* rdram, RegisterContext* ctx, std::uint64_t mod_index);
// f0 (the whole slot): the number, or an enum index as a double; +0.0 otherwise.
void vantor_get_config_double(std::uint8_t* rdram, RegisterContext* ctx, std::uint64_t mod_index);
// v0: a new heap string of a string option's value; 0 otherwise, allocating nothing.
void vantor_get_config_string(std::uint8_t* rdram, RegisterContext* ctx, std::uint64_t mod_index);
// Frees a string the exports returned (a0); 0 is ignored.
void vantor_free_config_string(std::uint8_t* rdram, RegisterContext* ctx);
// Stores major, minor and patch as words at the addresses in a0, a1 and a2;
// writes nothing when any of them is not a word inside RDRAM.
void vantor_get_mod_version(std::uint8_t* rdram, RegisterContext* ctx, std::uint64_t mod_index);
// Makes "saves/<mod id>/<a0>.bin" the current save file. A name or mod id that
// is empty, ".", holds "..", '/', '\\', ':' or a control character is refused
// and the save stays where it was.
void vantor_change_save_file(std::uint8_t* rdram, RegisterContext* ctx, std::uint64_t mod_index);
// v0: new heap strings of absolute paths in UTF-8, 0 when the heap is full.
void vantor_get_save_file_path(std::uint8_t* rdram, RegisterContext* ctx);
void vantor_get_mod_folder_path(std::uint8_t* rdram, RegisterContext* ctx);
void vantor_get_mod_file_path(std::uint8_t* rdram, RegisterContext* ctx, std::uint64_t mod_index);
// v0: the DependencyStatus of the mod id in a0 for the calling mod;
// NotDeclared for an unreadable id.
void vantor_is_dependency_met(std::uint8_t* rdram, RegisterContext* ctx, std::uint64_t mod_index);

// The readers take the registers of the innermost hook running on the thread
// (all zero outside any hook) and narrow or copy its results.
void vantorhook_get_return_s32(std::uint8_t* rdram, RegisterContext* ctx);
void vantorhook_get_return_u32(std::uint8_t* rdram, RegisterContext* ctx);
void vantorhook_get_return_ptr(std::uint8_t* rdram, RegisterContext* ctx);
void vantorhook_get_return_s16(std::uint8_t* rdram, RegisterContext* ctx);
void vantorhook_get_return_u16(std::uint8_t* rdram, RegisterContext* ctx);
void vantorhook_get_return_s8(std::uint8_t* rdram, RegisterContext* ctx);
void vantorhook_get_return_u8(std::uint8_t* rdram, RegisterContext* ctx);
// v0 and v1 as the hooked function left them (high and low word).
void vantorhook_get_return_s64(std::uint8_t* rdram, RegisterContext* ctx);
void vantorhook_get_return_u64(std::uint8_t* rdram, RegisterContext* ctx);
// The low word of f0's slot; its high word is left alone.
void vantorhook_get_return_float(std::uint8_t* rdram, RegisterContext* ctx);
// f0's whole slot: a double fills it in either FPU register mode.
void vantorhook_get_return_double(std::uint8_t* rdram, RegisterContext* ctx);

// Enter the functions above in the runtime's export registries (start-up,
// after the heap's exports).
void register_mod_config_exports();
void register_hook_return_exports();

}  // namespace vantor::mods
