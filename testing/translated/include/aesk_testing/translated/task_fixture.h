#pragma once
// Tests on the game's task system: a heap in RDRAM, the slot table and the
// record pool made by the game's own inits, and one test handler bound by
// address that every task of a test runs, answering through on_message.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "aesk_testing/vantor/rdram_fixture.h"
#include "records/game_tasks.h"

namespace translated::testing {

class TaskTest : public vantor::testing::RdramTest {
public:
    struct Delivery {
        std::uint32_t task;  // own handle
        std::uint32_t message;
        std::uint32_t argument;
        bool operator==(const Delivery&) const = default;
    };

    static constexpr std::uint32_t arena_start = 0x80400000u;
    static constexpr std::uint32_t arena_end = 0x80500000u;
    static constexpr std::uint32_t handler_vram = 0x80780000u;
    static constexpr std::uint32_t none = records::no_task;

protected:

    void SetUp() override;
    void TearDown() override;

    // The heap, then both inits of the task system.
    void start_heap();
    void start_tasks();

    // What the test handler does with each message: its result is the
    // handler's v0. Unset, it answers 1. Every call lands in deliveries.
    std::function<std::uint32_t(std::uint32_t record, std::uint32_t message, std::uint32_t argument)> on_message;
    std::vector<Delivery> deliveries;

    // The task routines in the game's calling form.
    std::uint32_t create(std::uint32_t priority, std::uint32_t flags = 0, std::uint32_t argument = 0);
    std::uint32_t call_v0(GeneratedFunction* fn, std::initializer_list<std::uint32_t> args);
    void send(std::uint32_t handle, std::uint32_t message, std::uint32_t argument = 0);
    void end(std::uint32_t handle);
    // A hit record at `at` as a shot of kind 7 fills it, from a new task
    // that stands for the shot; that task's handle.
    std::uint32_t write_shot_hit(std::uint32_t at, std::uint32_t amount);

    // Slots and records as RDRAM holds them.
    std::uint32_t slot(std::uint32_t h) const;
    std::uint32_t record_of(std::uint32_t h) const;
    std::uint32_t next_of(std::uint32_t h) const;
    std::uint32_t prev_of(std::uint32_t h) const;
    std::uint32_t free_head() const;
    std::int32_t free_record_top() const;
    // Handles from h along next, h included, to the end.
    std::vector<std::uint32_t> chain(std::uint32_t h) const;
    // The own handles of the records met along that chain (none for a slot without record).
    std::vector<std::uint32_t> tasks_along(std::uint32_t h) const;
    std::vector<std::uint32_t> links_of(std::uint32_t record) const;
    std::uint32_t own_of(std::uint32_t record) const;
    std::uint32_t busy_of(std::uint32_t record) const;
    std::uint32_t flags_of(std::uint32_t record) const;

private:
    static void handler(std::uint8_t* rdram, RegisterContext* ctx);
    static TaskTest* active_;
};

}  // namespace translated::testing
