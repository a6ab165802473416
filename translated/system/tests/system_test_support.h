#pragma once
// Game-thread scenarios for the system group: one test thread (index 1)
// drives the routines through the fixture's register context while the jobs
// it makes run as game threads of their own.
#include <functional>
#include <vector>

#include "aesk_testing/translated/bind_main_segment.h"
#include "aesk_testing/veskor/game_thread_fixture.h"
#include "heap/heap.h"
#include "sections/groups.h"
#include "system/system_functions.h"
#include "vantor/os_routines.h"
#include "halden/sections.h"

namespace system_test {

using namespace translated::records;

inline constexpr std::uint32_t arena_start = 0x80400000u;
inline constexpr std::uint32_t arena_end = 0x804F0000u;
inline constexpr std::uint32_t boot_config = BootConfig::address;
// Addresses where the tests' job entry routines are bound.
inline constexpr std::uint32_t entry_base = 0x80101000u;

class SystemTest : public veskor::testing::GameThreadTest {
protected:
    void SetUp() override {
        GameThreadTest::SetUp();
        translated::testing::bind_main_segment();
        write_u32(boot_config_pointer, boot_config);
        // No heap arena inside a framebuffer: no framebuffers here.
        write_u32(boot_config + BootConfig::flags, BootConfig::flag_single_framebuffer);
        entries().clear();
        entries().reserve(16);
    }

    // Runs body on a game thread of priority 10 after the heap and the job
    // list are set up, and waits for it to end.
    void run(std::function<void()> body, std::int32_t priority = 10) {
        start(make(1, priority, [this, body = std::move(body)] {
            set_args({0, 0, arena_start, arena_end});
            call(func_80002550);
            call(func_80007330);
            body();
            finish();
        }));
        ASSERT_TRUE(wait_finished());
    }

    // A job entry routine; it receives the job record in a0.
    std::uint32_t entry(std::function<void(RegisterContext*)> body) {
        entries().push_back(std::move(body));
        const std::uint32_t address = entry_base + 0x10u * static_cast<std::uint32_t>(entries().size() - 1);
        vantor::bind_function_address(address, entry_trampolines[entries().size() - 1]);
        return address;
    }

    std::uint32_t call_v0(GeneratedFunction* fn, std::initializer_list<std::uint32_t> args) {
        set_args(args);
        call(fn);
        return v0();
    }

    std::uint32_t create_job(std::uint32_t capacity, std::uint32_t stack, std::uint32_t priority,
                             std::uint32_t entry_address) {
        return call_v0(func_80007358, {capacity, stack, priority, entry_address});
    }

    std::uint32_t job_record(std::uint32_t id) const {
        for (std::uint32_t job = read_u32(job_list_head); job != 0;
             job = read_u32(job + GameJob::next)) {
            if (read_u32(job) == id) return job;
        }
        ADD_FAILURE() << "no job " << id;
        return 0;
    }

    // The messages waiting in a queue, first to last.
    std::vector<std::uint32_t> queued(std::uint32_t queue) const {
        std::vector<std::uint32_t> out;
        const std::uint32_t valid = read_u32(queue + 0x08), first = read_u32(queue + 0x0C);
        const std::uint32_t capacity = read_u32(queue + 0x10), buffer = read_u32(queue + 0x14);
        for (std::uint32_t i = 0; i < valid; ++i) out.push_back(read_u32(buffer + 4 * ((first + i) % capacity)));
        return out;
    }

    static std::vector<std::function<void(RegisterContext*)>>& entries() {
        static std::vector<std::function<void(RegisterContext*)>> list;
        return list;
    }

    template <std::size_t I>
    static void trampoline(std::uint8_t*, RegisterContext* ctx) {
        entries()[I](ctx);
    }

    static constexpr GeneratedFunction* entry_trampolines[] = {
        trampoline<0>, trampoline<1>, trampoline<2>, trampoline<3>,
        trampoline<4>, trampoline<5>, trampoline<6>, trampoline<7>,
    };
};

}  // namespace system_test
