#include "hostos/thread_sample.h"

#include <pthread.h>
#include <signal.h>
#include <ucontext.h>

#include <atomic>
#include <mutex>

namespace hostos {

namespace {

// A real-time signal: queued, not merged with another pending one, and left
// alone by the C library and SDL.
int sample_signal() {
    return SIGRTMIN + 5;
}

std::mutex sample_mutex;
std::once_flag handler_installed;
std::atomic<pthread_t> sample_target{};
// The request number the handler may claim, 0 when none is open. Claiming it
// by exchange lets exactly one handler answer each request, so a handler that
// runs late (after its request timed out) cannot overwrite a later answer.
std::atomic<std::uint64_t> open_request{0};
std::atomic<std::uint64_t> answered_request{0};
std::atomic<std::uintptr_t> sampled_ip{0};
std::uint64_t last_request = 0;

void on_sample_signal(int, siginfo_t*, void* context) {
    if (!pthread_equal(pthread_self(), sample_target.load())) {
        return;
    }
    std::uint64_t request = open_request.load();
    if (request == 0 || !open_request.compare_exchange_strong(request, 0)) {
        return;
    }
    const auto* interrupted = static_cast<const ucontext_t*>(context);
    sampled_ip.store(static_cast<std::uintptr_t>(interrupted->uc_mcontext.gregs[REG_RIP]));
    answered_request.store(request, std::memory_order_release);
}

void install_handler() {
    struct sigaction action {};
    action.sa_sigaction = on_sample_signal;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(sample_signal(), &action, nullptr);
}

}  // namespace

std::optional<std::uintptr_t> sample_instruction_pointer(std::thread::native_handle_type thread,
                                                         std::chrono::milliseconds timeout) {
    if (pthread_equal(thread, pthread_self())) {
        return std::nullopt;
    }
    std::call_once(handler_installed, install_handler);
    std::lock_guard lock(sample_mutex);
    const std::uint64_t request = ++last_request;
    sample_target.store(thread);
    open_request.store(request);
    if (pthread_kill(thread, sample_signal()) != 0) {
        open_request.store(0);
        return std::nullopt;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (answered_request.load(std::memory_order_acquire) != request) {
        if (std::chrono::steady_clock::now() >= deadline) {
            std::uint64_t expected = request;
            if (open_request.compare_exchange_strong(expected, 0)) {
                return std::nullopt;
            }
            // A handler claimed the request just now and is writing its answer.
            while (answered_request.load(std::memory_order_acquire) != request) {
                std::this_thread::yield();
            }
            break;
        }
        std::this_thread::yield();
    }
    return sampled_ip.load();
}

}  // namespace hostos
