#pragma once
// Game-thread scenarios of translated code: one test thread (index 1) drives
// the routines through the fixture's register context, after the game heap
// and the job list are set up, while the jobs it makes run as game threads of
// their own. Every group whose routines need the heap, jobs or other game
// threads runs its tests on it.
#include <chrono>
#include <functional>
#include <initializer_list>
#include <vector>

#include "aesk_testing/translated/bind_main_segment.h"
#include "aesk_testing/translated/fixture_memory.h"
#include "aesk_testing/veskor/game_thread_fixture.h"
#include "heap/heap.h"
#include "records/addresses.h"
#include "records/boot_config.h"
#include "records/game_job.h"
#include "system/system_functions.h"
#include "vantor/os_routines.h"
#include "halden/sections.h"

namespace translated::testing {

class GameThreadRunner : public veskor::testing::GameThreadTest {
public:
    // Where the heap arena lies, and the addresses the job entry routines are bound at.
    static constexpr std::uint32_t arena_start = fixture_memory::arena_start;
    static constexpr std::uint32_t arena_end = fixture_memory::arena_end;
    static constexpr std::uint32_t entry_base = 0x80101000u;

protected:
    void SetUp() override {
        GameThreadTest::SetUp();
        // The game's routines, with what the test bound in their places
        // before this set-up ran left where it is.
        translated::testing::bind_main_segment();
        write_u32(records::boot_config_pointer, records::BootConfig::address);
        // No heap arena inside a framebuffer: no framebuffers here.
        write_u32(records::BootConfig::address + records::BootConfig::flags, records::BootConfig::flag_single_framebuffer);
        entries().clear();
        entries().reserve(16);
    }

    // Runs body on a game thread of priority 10 after the heap and the job
    // list are set up, and waits for it to end. The limit only guards
    // against a hang: a long scenario on a loaded machine gives a larger one.
    void run(std::function<void()> body, std::int32_t priority = 10,
             std::chrono::seconds limit = std::chrono::seconds(10)) {
        start(make(1, priority, [this, body = std::move(body)] {
            set_args({0, 0, arena_start, arena_end});
            call(func_80002550);
            call(func_80007330);
            body();
            finish();
        }));
        ASSERT_TRUE(wait_finished(limit));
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
        for (std::uint32_t job = read_u32(records::job_list_head); job != 0;
             job = read_u32(job + records::GameJob::next)) {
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

}  // namespace translated::testing
