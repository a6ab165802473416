#include "aesk_testing/veskor/game_thread_fixture.h"

#include "aesk_testing/wait.h"
#include "halden/games.h"
#include "halden/idle_after_quit.h"
#include "halden/sections.h"
#include "veskor/callbacks.h"
#include "veskor/thread_shutdown.h"
#include "veskor/vi.h"

namespace veskor::testing {

namespace {

constexpr std::uint32_t body_entry = 0x80100000u;
constexpr std::uint32_t stack_area_top = 0x80600000u;
const char* const test_game_id = "veskor.test";

std::vector<std::function<void()>>* active_bodies = nullptr;

void run_test_body(std::uint8_t*, RegisterContext* ctx) {
    (*active_bodies)[static_cast<std::size_t>(ctx->r[mips::a0])]();
}

// The registry keeps a slot for every thread a process ever made; each test
// finds the slots its own threads take from the first on.
void forget_thread_slots() {
    ThreadRegistry& registry = thread_registry();
    for (ThreadSlot& slot : registry.slots) {
        slot.record.store(nullptr);
        slot.address.store(0);
        slot.entry.store(0);
        slot.wait_queue.store(0);
        slot.wait_kind.store(wait_kind_none);
        slot.owner.store(nullptr);
    }
    registry.count.store(0);
}

}  // namespace

void GameThreadTest::SetUp() {
    RdramTest::SetUp();
    vantor::GameRegistration game;
    game.game_id = test_game_id;
    vantor::store_game_registration(game);
    vantor::begin_game(test_game_id);
    vantor::bind_function_address(body_entry, run_test_body);
    active_bodies = &bodies_;
    bodies_.reserve(128);
    start_thread_reaper();
}

void GameThreadTest::TearDown() {
    stop_timer_thread();
    EXPECT_TRUE(stop_game_threads(std::chrono::seconds(10))) << "a game thread did not stop";
    join_thread_reaper();
    // The next test in this process starts game threads of its own, and a
    // quit the test asked for is over, as the runtime ends one.
    if (allow_game_threads_again()) {
        forget_thread_slots();
    } else {
        ADD_FAILURE() << "a game thread outlived the test";
    }
    reset_vi_state();
    // A test that names its threads its own way leaves the default names to the next.
    store_thread_callbacks({});
    vantor::return_to_idle_after_quit();
    RdramTest::TearDown();
}

std::int32_t GameThreadTest::make(int index, std::int32_t priority, std::function<void()> body) {
    std::int32_t thread = record(index);
    bodies_.push_back(std::move(body));
    make_thread(rdram, thread, index, body_entry, static_cast<std::uint32_t>(bodies_.size() - 1),
                stack_area_top - 0x1000u * static_cast<std::uint32_t>(index), priority);
    return thread;
}

std::vector<std::uint32_t> GameThreadTest::held_messages(std::int32_t queue) {
    using namespace os_mesg_queue;
    deliver_external_messages(rdram);
    std::uint32_t q = static_cast<std::uint32_t>(queue);
    std::uint32_t valid = read_u32(q + valid_offset), first = read_u32(q + first_offset);
    std::uint32_t capacity = read_u32(q + capacity_offset), ring = read_u32(q + buffer_offset);
    std::vector<std::uint32_t> out;
    for (std::uint32_t i = 0; i < valid; ++i) out.push_back(read_u32(ring + 4 * ((first + i) % capacity)));
    return out;
}

std::int32_t GameThreadTest::make_queue(int index, std::int32_t capacity) {
    std::int32_t queue = queue_at(index);
    std::uint32_t base = static_cast<std::uint32_t>(queue);
    write_words(base, {0, 0, 0, 0, static_cast<std::uint32_t>(capacity), base + 0x20});
    return queue;
}

bool GameThreadTest::wait_finished(std::chrono::seconds limit) {
    if (finished.wait(std::chrono::duration_cast<std::chrono::microseconds>(limit).count())) {
        return true;
    }
    // A scenario still running would go on writing game memory and the
    // trace while its caller reads them: a helper's failed assertion
    // returns to the test body, not out of it. So the game side stops here.
    EXPECT_TRUE(stop_game_threads(std::chrono::seconds(10))) << "a game thread did not stop";
    return false;
}

void GameThreadTest::finish() {
    finished.signal();
    park_forever(rdram);
}

bool GameThreadTest::start_and_watch(std::int32_t first, std::function<bool()> seen) {
    constexpr int lookout_index = 60;
    constexpr std::int32_t lookout_priority = 255;
    const std::int32_t wake = make_queue(lookout_index, 1);
    const std::int32_t lookout = make(lookout_index, lookout_priority, [this, first, wake, seen = std::move(seen)] {
        // Outranked by the look-out, the scenario runs once it waits.
        launch_thread(rdram, first);
        do {
            take_message(rdram, wake, 0, 1);
        } while (!seen());
        seen_.signal();
        park_forever(rdram);
    });
    start(lookout);
    return aesk_testing::wait_until([&] {
        post_message(rdram, wake, 0, 0);
        return seen_.tryWait();
    });
}

void GameThreadTest::end_or_finish() {
    if (thread_list_is_empty(rdram, os_thread::run_queue)) {
        finish();
    }
}

}  // namespace veskor::testing

namespace veskor::testing {

void GameThreadTest::receive_in_background(std::int32_t queue, int count) {
    constexpr std::uint32_t out = 0x80500000u;
    std::int32_t receiver = make(40, 10, [this, queue, count] {
        for (int i = 0; i < count; ++i) {
            take_message(rdram, queue, static_cast<std::int32_t>(out), 1);
            log(std::to_string(read_u32(out)));
        }
        finish();
    });
    std::int32_t idle = make(41, 1, [this, receiver] {
        launch_thread(rdram, receiver);
        finish();
    });
    start(idle);
    ASSERT_TRUE(wait_finished());
}

}  // namespace veskor::testing
