#pragma once
// Memory faults and single steps of the process's own threads, handed to a
// short chain of handlers that run in the signal's context, on an alternate
// stack. Everything a handler may call while it runs is marked
// "signal-safe" here: no allocation, no locks, no stdio.
#include <cstddef>
#include <cstdint>

namespace hostos {

struct Fault {
    // A memory fault (bad access, protected page) or a finished single step.
    enum class Kind { access, single_step } kind = Kind::access;
    // The data address the access touched; 0 for a single step.
    std::uintptr_t data_address = 0;
    bool write = false;
    // The faulting instruction (for a single step, the next one to run).
    std::uintptr_t instruction_address = 0;
    // The interrupted thread's processor state (a ucontext_t).
    void* context = nullptr;
};

enum class FaultAction {
    // Not this handler's fault: ask the next one. When none takes it the
    // handler the process had before the chain (a sanitizer's, or the
    // default that ends the process) is put back and the access runs again.
    continue_search,
    // Handled: the thread goes on with its (possibly changed) context.
    continue_execution,
};

using FaultHandler = FaultAction (*)(Fault& fault);

// Adds a handler at the front or the back of the chain, and installs the
// chain for bad accesses and single steps when it is not installed (again).
// The calling thread gets an alternate signal stack when it has none. At most
// eight handlers; false when the chain is full.
bool add_fault_handler(FaultHandler handler, bool first);

// Gives the calling thread an alternate signal stack unless it has one, so
// that a fault from a stack overflow can still be reported on it.
void ensure_signal_stack();

// Signal-safe: whether the processor runs one instruction of the faulting
// thread and then reports a single step, once it goes on.
void set_single_step(Fault& fault, bool on);

// Signal-safe: the return addresses of the faulting thread's call stack,
// newest first, at most `capacity`. Frames with unwind tables are unwound
// with them; past a frame without, the return address is taken from the
// stack pointer. Ends at a zero address.
std::size_t fault_back_trace(const Fault& fault, std::uintptr_t* out, std::size_t capacity);

// Signal-safe: writes `size` bytes to standard error, all of them unless it fails.
void write_stderr(const char* text, std::size_t size);

}  // namespace hostos
