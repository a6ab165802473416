#pragma once
// Where another thread of this process is executing, taken without stopping
// it: the thread is sent a signal whose handler reads the instruction pointer
// of the context it interrupted. The sampler holds no lock the sampled thread
// could want, so a thread that holds the output lock or the heap lock cannot
// deadlock the caller.
#include <chrono>
#include <cstdint>
#include <optional>
#include <thread>

namespace hostos {

// The instruction pointer of `thread` at one moment, or nothing when the
// thread is the caller, cannot be signalled, or does not answer within
// `timeout`. The thread must not have been joined or detached-and-ended.
std::optional<std::uintptr_t> sample_instruction_pointer(std::thread::native_handle_type thread,
                                                         std::chrono::milliseconds timeout);

}  // namespace hostos
