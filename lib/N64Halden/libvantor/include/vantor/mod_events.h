#pragma once
// Event callbacks, one list per global event index: the runtime's named
// events first, then each code mod's events from its base index. Filled only
// while mods load, read by vantor_trigger_event afterwards.
#include <cstddef>
#include <cstdint>

#include "halden/context.h"
#include "vantor/mods/generic_function.h"

namespace vantor::mods {
class ModContext;
}

namespace vantor {

void add_event_slots(std::uint64_t count);
void add_event_callback(std::uint64_t event, std::uint64_t mod_index, const mods::GenericFunction& function);
// In the user's mod order.
void sort_event_callbacks(const mods::ModContext& context);
void reset_events();
std::size_t event_slot_count();

// Runs the event's callbacks, each from the caller's registers, which are
// unchanged on return. An index out of range ends the process.
void vantor_trigger_event(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t event);

}  // namespace vantor
