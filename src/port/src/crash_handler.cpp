/*
 * Reports the first access violation with its emulated address, the faulting instruction and its
 * callers, and then lets the fault go on to the next handler. install_crash_handler registers the
 * handler, which prints each stack entry through print_crash_frame.
 */
#include "port/crash_handler.h"

#include <atomic>

#include "hostos/faults.h"
#include "hostos/modules.h"
#include "hostos/signal_text.h"
#include "hostos/thread.h"
#include "port/port_state.h"
#include "port/write_guard.h"
#include "halden/rdram.h"
#include "halden/rdram_reservation.h"

namespace tollan64 {

namespace {

constexpr int max_caller_frames = 31;

// Only the fault that finds 0 here is reported, so neither a second thread nor a fault raised by
// the report itself starts another.
std::atomic<int> access_violations{0};

// The emulated address of a host address inside RDRAM's reservation.
void print_emulated_address(std::uintptr_t data_address) {
    // Either base may be null, or both the same; the first that contains the address prints its
    // line and ends the search.
    std::uint8_t* bases[] = {vantor::current_rdram_reservation(), diagnostics_rdram_base.load()};
    for (std::uint8_t* base : bases) {
        const auto start = reinterpret_cast<std::uintptr_t>(base);
        if (base == nullptr || data_address < start || data_address - start >= vantor::rdram_reservation_size) {
            continue;
        }
        const std::uint64_t offset = data_address - start;
        hostos::SignalText line;
        // A host offset of 0x1000 prints as 0x80001000.
        line.text("[crash]   emulated address 0x").hex(0x80000000u + static_cast<std::uint32_t>(offset), 8);
        if (offset >= vantor::rdram_usable_size) {
            line.text(", outside the game's memory");
        }
        line.text("\n").flush();
        return;
    }
}

hostos::FaultAction crash_exception_handler(hostos::Fault& fault) {
    // The write guard's own faults are part of its work and are left to its handler.
    if (fault.kind != hostos::Fault::Kind::access || write_guard_owns(fault.data_address)) {
        return hostos::FaultAction::continue_search;
    }
    if (access_violations.fetch_add(1) != 0) {
        return hostos::FaultAction::continue_search;
    }
    hostos::SignalText line;
    line.text("[crash] access violation (")
        .text(fault.write ? "write" : "read")
        .text(" 0x")
        .hex(fault.data_address)
        .text(") on thread ")
        .dec(hostos::current_thread_id())
        .text("\n")
        .flush();
    print_emulated_address(fault.data_address);
    print_crash_frame("at", fault.instruction_address);
    std::uintptr_t callers[max_caller_frames];
    const std::size_t count = hostos::fault_back_trace(fault, callers, max_caller_frames);
    for (std::size_t i = 0; i < count; ++i) {
        print_crash_frame("by", callers[i]);
    }
    return hostos::FaultAction::continue_search;
}

}  // namespace

// Module and function are looked up separately, so a frame can read module+0x1234 (name+0x10), or
// just a raw address if neither is found.
void print_crash_frame(const char* label, std::uintptr_t address) {
    hostos::SignalText line;
    line.text("[crash]   ").text(label).text(" ");
    hostos::CodeLocation location;
    if (hostos::find_module(address, location)) {
        line.text(location.module).text("+0x").hex(location.module_offset);
    } else {
        line.text("0x").hex(address);
    }
    char name[160];
    std::uintptr_t offset = 0;
    if (hostos::find_function_name(address, name, sizeof(name), offset)) {
        line.text(" (").text(name).text("+0x").hex(offset).text(")");
    }
    line.text("\n").flush();
}

void install_crash_handler() {
    // Done before the handler is registered, so the module record is in place for the first fault.
    hostos::record_modules();
    hostos::add_fault_handler(crash_exception_handler, true);
}

}  // namespace tollan64
