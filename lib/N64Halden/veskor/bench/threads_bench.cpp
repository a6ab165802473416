// Hand-over cost between game threads, measured against a bare semaphore
// ping-pong in the same run, and the cost of a queue operation that switches
// nothing.
#include <benchmark/benchmark.h>
#include <concurrentqueue/blockingconcurrentqueue.h>

#include <semaphore.h>

#include <atomic>
#include <thread>

#include "aesk_testing/bench/same_run.h"
#include "halden/games.h"
#include "halden/rdram.h"
#include "halden/sections.h"
#include "halden/translated.h"
#include "veskor/queues.h"
#include "veskor/scheduling.h"
#include "veskor/threads.h"

namespace {

constexpr std::int64_t rounds = 20000;

constexpr std::int32_t ping_thread = static_cast<std::int32_t>(0x80200000u);
constexpr std::int32_t pong_thread = static_cast<std::int32_t>(0x80200100u);
constexpr std::int32_t ping_queue = static_cast<std::int32_t>(0x80300000u);
constexpr std::int32_t pong_queue = static_cast<std::int32_t>(0x80300100u);
constexpr std::uint32_t ping_entry = 0x80100000u;
constexpr std::uint32_t pong_entry = 0x80100100u;
constexpr std::int32_t idle_thread = static_cast<std::int32_t>(0x80200200u);
constexpr std::uint32_t idle_entry = 0x80100200u;

std::uint8_t* rdram = nullptr;
moodycamel::LightweightSemaphore rounds_done;

void make_queue(std::int32_t queue, std::int32_t capacity) {
    std::uint32_t base = static_cast<std::uint32_t>(queue);
    std::uint32_t words[] = {0, 0, 0, 0, static_cast<std::uint32_t>(capacity), base + 0x20};
    for (std::uint32_t i = 0; i < 6; ++i) {
        mips::store_u32(rdram, mips::sx32(base + 4 * i), words[i]);
    }
}

// Keeps the processor while ping and pong both wait between runs, and brings
// the host's start message in.
void idle(std::uint8_t* mem, RegisterContext*) { veskor::park_forever(mem); }

void ping(std::uint8_t* mem, RegisterContext*) {
    veskor::launch_thread(mem, idle_thread);
    veskor::launch_thread(mem, pong_thread);
    for (;;) {
        for (std::int64_t i = 0; i < rounds; ++i) {
            veskor::post_message(mem, pong_queue, 1, 1);
            veskor::take_message(mem, ping_queue, 0, 1);
        }
        rounds_done.signal();
        // Waits here until the next benchmark run sends a message.
        veskor::take_message(mem, ping_queue, 0, 1);
    }
}

void pong(std::uint8_t* mem, RegisterContext*) {
    for (;;) {
        veskor::take_message(mem, pong_queue, 0, 1);
        veskor::post_message(mem, ping_queue, 1, 1);
    }
}

void set_up_game_threads() {
    if (rdram != nullptr) {
        return;
    }
    rdram = vantor::reserve_rdram();
    vantor::GameRegistration game;
    game.game_id = "veskor.bench";
    vantor::store_game_registration(game);
    vantor::begin_game(game.game_id);
    vantor::bind_function_address(ping_entry, ping);
    vantor::bind_function_address(pong_entry, pong);
    vantor::bind_function_address(idle_entry, idle);
    make_queue(ping_queue, 1);
    make_queue(pong_queue, 1);
    veskor::make_thread(rdram, ping_thread, 1, ping_entry, 0, 0x80600000u, 10);
    veskor::make_thread(rdram, pong_thread, 2, pong_entry, 0, 0x805F0000u, 10);
    veskor::make_thread(rdram, idle_thread, 3, idle_entry, 0, 0x805E0000u, 1);
    veskor::launch_thread(rdram, ping_thread);
    rounds_done.wait();
}

// Two hand-overs per round: ping blocks on its queue and pong runs, then the
// other way round. Beside it in the same run, the reference: two host
// threads handing over through a pair of POSIX semaphores.
void BM_GameThreadPingPong(benchmark::State& state) {
    set_up_game_threads();
    sem_t to_pong, to_ping;
    sem_init(&to_pong, 0, 0);
    sem_init(&to_ping, 0, 0);
    std::atomic<bool> stop{false};
    std::thread partner([&] {
        for (;;) {
            sem_wait(&to_pong);
            if (stop.load(std::memory_order_relaxed)) {
                return;
            }
            sem_post(&to_ping);
        }
    });
    aesk_bench::compare_with_reference(
        state, "handovers_per_s", 2.0 * rounds,
        [] {
            veskor::post_message(rdram, ping_queue, 1, 0);
            rounds_done.wait();
        },
        [&] {
            for (std::int64_t i = 0; i < rounds; ++i) {
                sem_post(&to_pong);
                sem_wait(&to_ping);
            }
        });
    stop.store(true);
    sem_post(&to_pong);
    partner.join();
    sem_destroy(&to_pong);
    sem_destroy(&to_ping);
}
BENCHMARK(BM_GameThreadPingPong)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(7);

// A send and a receive on the running game side that wake nobody.
void BM_QueueSendReceiveWithoutSwitch(benchmark::State& state) {
    std::uint8_t* mem = vantor::reserve_rdram();
    std::uint32_t base = 0x80300200u;
    std::uint32_t words[] = {0, 0, 0, 0, 8, base + 0x20};
    for (std::uint32_t i = 0; i < 6; ++i) {
        mips::store_u32(mem, mips::sx32(base + 4 * i), words[i]);
    }
    std::int32_t queue = static_cast<std::int32_t>(base);
    std::thread runner([&] {
        veskor::mark_game_side_thread();
        for (auto _ : state) {
            veskor::post_message(mem, queue, 1, 0);
            veskor::take_message(mem, queue, 0x80300400, 0);
        }
    });
    runner.join();
    state.SetItemsProcessed(2 * state.iterations());
    vantor::release_rdram(mem);
}
BENCHMARK(BM_QueueSendReceiveWithoutSwitch)->UseRealTime();

}  // namespace
