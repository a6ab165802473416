#include "vantor/mod_events.h"

#include <cstdio>
#include <vector>

#include "mod_callbacks.h"
#include "veskor/errors.h"

namespace vantor {

namespace {

std::vector<std::vector<ModCallback>> event_callback_table;

}  // namespace

void add_event_slots(std::uint64_t count) {
    event_callback_table.resize(count);
}

void add_event_callback(std::uint64_t event, std::uint64_t mod_index, const mods::GenericFunction& function) {
    event_callback_table[event].push_back({mod_index, mods::native_function(function)});
}

void sort_event_callbacks(const mods::ModContext& context) {
    for (std::vector<ModCallback>& callbacks : event_callback_table) {
        sort_callbacks(callbacks, context, false);
    }
}

void reset_events() {
    event_callback_table.clear();
    event_callback_table.shrink_to_fit();
}

std::size_t event_slot_count() {
    return event_callback_table.size();
}

void vantor_trigger_event(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t event) {
    if (event >= event_callback_table.size()) {
        std::printf("Event %u triggered, but only %zu events have been registered!\n", event,
                    event_callback_table.size());
        std::fflush(stdout);
        veskor::show_error_message("Encountered an error with loaded mods: event index out of bounds");
        veskor::error_exit("lib/N64Halden/libvantor/src/mod_events.cpp", __LINE__, "vantor_trigger_event", 1);
    }
    // On the native stack: a trigger allocates nothing.
    const RegisterContext saved = *ctx;
    for (const ModCallback& callback : event_callback_table[event]) {
        callback.function(rdram, ctx);
        *ctx = saved;
    }
}

}  // namespace vantor
