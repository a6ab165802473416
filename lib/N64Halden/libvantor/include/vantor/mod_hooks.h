#pragma once
// Hook slots: one per hooked place (a function's entry or its returns), each
// with the mod functions that run there. Filled only while mods load, read by
// run_hook, which generated code calls, afterwards.
#include <cstddef>
#include <cstdint>

#include "halden/context.h"
#include "vantor/mods/generic_function.h"

namespace vantor::mods {
class ModContext;
}

namespace vantor {

enum class HookKind : std::uint8_t { Entry = 0, Return = 1 };

// The table operations do no range checks: loading passes valid indices.
void add_hook_slots(std::uint64_t count);
void set_hook_slot_kind(std::uint64_t slot, HookKind kind);
void add_hook(std::uint64_t slot, std::uint64_t mod_index, const mods::GenericFunction& function);
// Entry hooks in the user's mod order, return hooks in the reverse order.
void sort_hooks(const mods::ModContext& context);
void reset_hooks();
std::size_t hook_slot_count();

// Runs the slot's callbacks, each from the registers the hooked place was
// reached with; the caller's registers are unchanged on return. A slot out of
// range ends the process.
void run_hook(std::uint8_t* rdram, RegisterContext* ctx, std::uint64_t slot);

// A byte that is zero while run_hook would do nothing for the slot, so that
// generated code can test it inline and skip the call. It turns non-zero when
// the slot gains a callback, and for good when the tables are reset (run_hook
// then reports the stale slot). Its address holds for the life of the
// process; none for a slot not added yet.
const std::uint8_t* hook_slot_flag(std::uint64_t slot);

// The registers the innermost running hook of this thread was entered with;
// all zero outside any hook. Valid until the next hook call on the thread.
const RegisterContext& current_hook_context();

}  // namespace vantor
