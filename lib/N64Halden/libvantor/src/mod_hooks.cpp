#include "vantor/mod_hooks.h"

#include <cstdio>
#include <deque>
#include <vector>

#include "mod_callbacks.h"
#include "veskor/errors.h"

namespace vantor {

namespace {

struct HookSlot {
    std::vector<ModCallback> callbacks;
    HookKind kind = HookKind::Entry;
};

std::vector<HookSlot> hook_slot_table;

// One byte per slot ever added, read by generated code at a fixed address: a
// deque keeps its elements in place as it grows, and it never shrinks.
std::deque<std::uint8_t> hook_slot_flags;

// Slots past the table send their callers to run_hook, which reports them.
void refresh_hook_slot_flags() {
    for (std::size_t slot = 0; slot < hook_slot_flags.size(); ++slot) {
        hook_slot_flags[slot] = slot >= hook_slot_table.size() || !hook_slot_table[slot].callbacks.empty();
    }
}

// The bottom entry, all zero, is never popped: readers outside any hook see it.
std::vector<RegisterContext>& hook_context_stack() {
    thread_local std::vector<RegisterContext> stack(1, RegisterContext{});
    return stack;
}

}  // namespace

void add_hook_slots(std::uint64_t count) {
    hook_slot_table.resize(count);
    if (hook_slot_flags.size() < count) {
        hook_slot_flags.resize(count);
    }
    refresh_hook_slot_flags();
}

void set_hook_slot_kind(std::uint64_t slot, HookKind kind) {
    hook_slot_table[slot].kind = kind;
}

void add_hook(std::uint64_t slot, std::uint64_t mod_index, const mods::GenericFunction& function) {
    hook_slot_table[slot].callbacks.push_back({mod_index, mods::native_function(function)});
    hook_slot_flags[slot] = 1;
}

void sort_hooks(const mods::ModContext& context) {
    for (HookSlot& slot : hook_slot_table) {
        sort_callbacks(slot.callbacks, context, slot.kind == HookKind::Return);
    }
}

void reset_hooks() {
    hook_slot_table.clear();
    hook_slot_table.shrink_to_fit();
    refresh_hook_slot_flags();
}

std::size_t hook_slot_count() {
    return hook_slot_table.size();
}

void run_hook(std::uint8_t* rdram, RegisterContext* ctx, std::uint64_t slot) {
    if (slot >= hook_slot_table.size()) {
        std::printf("Hook slot %zu triggered, but only %zu hook slots have been registered!\n",
                    static_cast<std::size_t>(slot), hook_slot_table.size());
        std::fflush(stdout);
        veskor::show_error_message("Encountered an error with loaded mods: hook slot out of bounds");
        veskor::error_exit("lib/N64Halden/libvantor/src/mod_hooks.cpp", __LINE__, "run_hook", 1);
    }
    const std::vector<ModCallback>& callbacks = hook_slot_table[slot].callbacks;
    // Most slots of a regenerated function have nothing to run: their call
    // costs no copy of the registers.
    if (callbacks.empty()) {
        return;
    }
    std::vector<RegisterContext>& stack = hook_context_stack();
    stack.push_back(*ctx);
    for (const ModCallback& callback : callbacks) {
        callback.function(rdram, ctx);
        // A nested hook may have grown the stack and moved it.
        *ctx = stack.back();
    }
    stack.pop_back();
}

const std::uint8_t* hook_slot_flag(std::uint64_t slot) {
    return slot < hook_slot_table.size() ? &hook_slot_flags[slot] : nullptr;
}

const RegisterContext& current_hook_context() {
    return hook_context_stack().back();
}

}  // namespace vantor
