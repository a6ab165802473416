#include "hostos/faults.h"

#define UNW_LOCAL_ONLY
#include <libunwind.h>

#include <sys/mman.h>
#include <sys/uio.h>
#include <ucontext.h>
#include <unistd.h>

#include <dlfcn.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>

namespace hostos {

namespace {

constexpr std::size_t max_handlers = 8;
constexpr std::size_t signal_stack_size = 256 * 1024;
// The x86 trap flag: the processor stops after the next instruction.
constexpr greg_t trap_flag = 0x100;

constexpr std::array<int, 3> fault_signals{SIGSEGV, SIGBUS, SIGTRAP};

std::array<std::atomic<FaultHandler>, max_handlers> handlers{};
std::atomic<std::size_t> handler_count{0};

// What each signal had before the chain; put back when no handler takes a
// fault. Written only under install_mutex while the chain is not installed
// for that signal, read by the signal handler while it is.
struct SignalSlot {
    int signal;
    struct sigaction previous;
    std::atomic<bool> installed;
};
std::array<SignalSlot, fault_signals.size()> slots{{{SIGSEGV, {}, false}, {SIGBUS, {}, false}, {SIGTRAP, {}, false}}};
std::mutex install_mutex;

SignalSlot* slot_of(int signal) {
    for (SignalSlot& slot : slots) {
        if (slot.signal == signal) {
            return &slot;
        }
    }
    return nullptr;
}

void restore_previous(SignalSlot& slot) {
    struct sigaction previous = slot.previous;
    // An ignored fault would run the same instruction forever.
    if ((previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler == SIG_IGN) {
        previous.sa_handler = SIG_DFL;
    }
    slot.installed.store(false);
    sigaction(slot.signal, &previous, nullptr);
}

void on_fault_signal(int signal, siginfo_t* info, void* raw_context) {
    const int saved_errno = errno;
    auto* context = static_cast<ucontext_t*>(raw_context);
    Fault fault;
    fault.context = context;
    fault.instruction_address = static_cast<std::uintptr_t>(context->uc_mcontext.gregs[REG_RIP]);
    if (signal == SIGTRAP) {
        fault.kind = Fault::Kind::single_step;
    } else {
        fault.kind = Fault::Kind::access;
        fault.data_address = reinterpret_cast<std::uintptr_t>(info->si_addr);
        // Bit 1 of the page-fault error code: the access was a write.
        fault.write = signal == SIGSEGV && (context->uc_mcontext.gregs[REG_ERR] & 2) != 0;
    }
    const std::size_t count = handler_count.load(std::memory_order_acquire);
    for (std::size_t i = 0; i < count; ++i) {
        FaultHandler handler = handlers[i].load(std::memory_order_acquire);
        if (handler != nullptr && handler(fault) == FaultAction::continue_execution) {
            errno = saved_errno;
            return;
        }
    }
    if (SignalSlot* slot = slot_of(signal)) {
        restore_previous(*slot);
    }
    errno = saved_errno;
}

void install_chain() {
    for (SignalSlot& slot : slots) {
        if (slot.installed.load()) {
            continue;
        }
        struct sigaction action {};
        action.sa_sigaction = on_fault_signal;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        if (sigaction(slot.signal, &action, &slot.previous) == 0) {
            slot.installed.store(true);
        }
    }
}

// libunwind is opened privately (RTLD_LOCAL) rather than linked: its shared
// library also exports the _Unwind_* entry points of C++ exceptions, which
// must stay libgcc's, and its static archive cannot go into a PIE.
struct Unwinder {
    int (*init_local2)(unw_cursor_t*, unw_context_t*, int) = nullptr;
    int (*step)(unw_cursor_t*) = nullptr;
    int (*get_reg)(unw_cursor_t*, unw_regnum_t, unw_word_t*) = nullptr;
    int (*get_proc_info)(unw_cursor_t*, unw_proc_info_t*) = nullptr;
};
Unwinder unwinder;
std::atomic<bool> unwinder_ready{false};

template <typename F>
bool bind(void* library, const char* name, F& out) {
    out = reinterpret_cast<F>(dlsym(library, name));
    return out != nullptr;
}

void load_unwinder() {
    static std::once_flag once;
    std::call_once(once, [] {
        void* library = dlopen("libunwind.so.8", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            return;
        }
        Unwinder loaded;
        if (bind(library, "_ULx86_64_init_local2", loaded.init_local2) &&
            bind(library, "_ULx86_64_step", loaded.step) && bind(library, "_ULx86_64_get_reg", loaded.get_reg) &&
            bind(library, "_ULx86_64_get_proc_info", loaded.get_proc_info)) {
            unwinder = loaded;
            unwinder_ready.store(true, std::memory_order_release);
        }
    });
}

// Reads one word of the process's memory without faulting on a bad address.
bool read_word(std::uintptr_t address, std::uintptr_t& out) {
    iovec local{&out, sizeof(out)};
    iovec remote{reinterpret_cast<void*>(address), sizeof(out)};
    return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(sizeof(out));
}

std::size_t walk(unw_cursor_t& cursor, ucontext_t& scratch, std::uintptr_t* out, std::size_t capacity) {
    std::size_t count = 0;
    while (count < capacity) {
        unw_proc_info_t info;
        if (unwinder.get_proc_info(&cursor, &info) == 0) {
            if (unwinder.step(&cursor) <= 0) {
                break;
            }
        } else {
            // No unwind entry (generated code, a stripped frame): assume the
            // return address sits at the stack pointer.
            unw_word_t sp = 0;
            unw_word_t bp = 0;
            unwinder.get_reg(&cursor, UNW_REG_SP, &sp);
            unwinder.get_reg(&cursor, UNW_X86_64_RBP, &bp);
            std::uintptr_t return_address = 0;
            if (!read_word(sp, return_address)) {
                break;
            }
            scratch.uc_mcontext.gregs[REG_RIP] = static_cast<greg_t>(return_address);
            scratch.uc_mcontext.gregs[REG_RSP] = static_cast<greg_t>(sp + 8);
            scratch.uc_mcontext.gregs[REG_RBP] = static_cast<greg_t>(bp);
            if (unwinder.init_local2(&cursor, reinterpret_cast<unw_context_t*>(&scratch), 0) != 0) {
                break;
            }
        }
        unw_word_t ip = 0;
        if (unwinder.get_reg(&cursor, UNW_REG_IP, &ip) != 0 || ip == 0) {
            break;
        }
        out[count++] = static_cast<std::uintptr_t>(ip);
    }
    return count;
}

}  // namespace

void ensure_signal_stack() {
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0) {
        return;
    }
    void* memory = mmap(nullptr, signal_stack_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        return;
    }
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = signal_stack_size;
    if (sigaltstack(&stack, nullptr) != 0) {
        munmap(memory, signal_stack_size);
    }
}

bool add_fault_handler(FaultHandler handler, bool first) {
    std::lock_guard lock(install_mutex);
    const std::size_t count = handler_count.load();
    bool present = false;
    for (std::size_t i = 0; i < count; ++i) {
        present = present || handlers[i].load() == handler;
    }
    if (!present) {
        if (count == max_handlers) {
            return false;
        }
        if (first) {
            // Publish the shifted copy before the new front entry, so a fault
            // meanwhile sees every handler at least once.
            handlers[count].store(handlers[count == 0 ? 0 : count - 1].load());
            handler_count.store(count + 1, std::memory_order_release);
            for (std::size_t i = count; i > 0; --i) {
                handlers[i].store(handlers[i - 1].load());
            }
            handlers[0].store(handler, std::memory_order_release);
        } else {
            handlers[count].store(handler, std::memory_order_release);
            handler_count.store(count + 1, std::memory_order_release);
        }
    }
    load_unwinder();
    ensure_signal_stack();
    install_chain();
    return true;
}

void set_single_step(Fault& fault, bool on) {
    greg_t& flags = static_cast<ucontext_t*>(fault.context)->uc_mcontext.gregs[REG_EFL];
    flags = on ? (flags | trap_flag) : (flags & ~trap_flag);
}

std::size_t fault_back_trace(const Fault& fault, std::uintptr_t* out, std::size_t capacity) {
    if (!unwinder_ready.load(std::memory_order_acquire)) {
        return 0;
    }
    // libunwind's local context is the ucontext itself on this host.
    ucontext_t scratch = *static_cast<const ucontext_t*>(fault.context);
    ucontext_t start = scratch;
    unw_cursor_t cursor;
    if (unwinder.init_local2(&cursor, reinterpret_cast<unw_context_t*>(&start), UNW_INIT_SIGNAL_FRAME) != 0) {
        return 0;
    }
    return walk(cursor, scratch, out, capacity);
}

void write_stderr(const char* text, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(STDERR_FILENO, text, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        text += written;
        size -= static_cast<std::size_t>(written);
    }
}

}  // namespace hostos
