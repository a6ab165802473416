#pragma once
// Game threads: every thread the game makes runs on a host thread of its own,
// and exactly one of them executes translated code at a time. The others wait
// on their run semaphores; handing over means waking the next thread's
// semaphore and then waiting on one's own.
//
// Thread arguments are emulated addresses of the game's OSThread records.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <string>
#include <thread>
#include <string_view>

struct OSThread;

namespace veskor {

// Thrown on a game thread's host thread to unwind its translated code when
// the thread is destroyed (or when the game side is being stopped).
struct thread_terminated : std::exception {
    const char* what() const noexcept override { return "game thread terminated"; }
};

struct UltraThreadContext;

// The fields of the game's OSThread record that the console OS services use.
// Every other byte of the record belongs to the game.
namespace os_thread {
inline constexpr std::int32_t next_offset = 0x00;
inline constexpr std::int32_t priority_offset = 0x04;
inline constexpr std::int32_t queue_offset = 0x08;
inline constexpr std::int32_t state_offset = 0x10;  // halfword
inline constexpr std::int32_t id_offset = 0x14;
inline constexpr std::int32_t context_offset = 0x20;  // one host pointer
inline constexpr std::int32_t initial_stack_offset = 0x28;

inline constexpr std::uint16_t state_stopped = 0;
inline constexpr std::uint16_t state_started = 1;

// The list id of the global run queue; 0 names no list.
inline constexpr std::int32_t run_queue = -1;

std::int32_t next(std::uint8_t* rdram, std::int32_t thread);
void set_next(std::uint8_t* rdram, std::int32_t thread, std::int32_t value);
std::int32_t priority(std::uint8_t* rdram, std::int32_t thread);
void set_priority(std::uint8_t* rdram, std::int32_t thread, std::int32_t value);
std::int32_t queue(std::uint8_t* rdram, std::int32_t thread);
void set_queue(std::uint8_t* rdram, std::int32_t thread, std::int32_t value);
std::uint16_t state(std::uint8_t* rdram, std::int32_t thread);
void set_state(std::uint8_t* rdram, std::int32_t thread, std::uint16_t value);
std::int32_t id(std::uint8_t* rdram, std::int32_t thread);
UltraThreadContext* context(std::uint8_t* rdram, std::int32_t thread);
void set_context(std::uint8_t* rdram, std::int32_t thread, UltraThreadContext* value);
std::uint32_t initial_stack(std::uint8_t* rdram, std::int32_t thread);

// Host address of the record, as the registry and the naming callback see it.
OSThread* host_record(std::uint8_t* rdram, std::int32_t thread);

// The same fields read through that host address, for the callbacks and
// diagnostics that are handed records rather than emulated addresses.
std::int32_t priority(const OSThread* record);
std::uint16_t state(const OSThread* record);
std::int32_t id(const OSThread* record);
}  // namespace os_thread

// What a registered thread is blocked on.
inline constexpr std::int32_t wait_kind_none = 0;
inline constexpr std::int32_t wait_kind_receive = 1;
inline constexpr std::int32_t wait_kind_send = 2;

// One registered game thread. Every field is atomic because the application's
// monitor reads them from its own thread while game threads run.
struct ThreadSlot {
    std::atomic<OSThread*> record{nullptr};  // null once the thread has ended
    std::atomic<std::int32_t> address{0};
    std::atomic<std::uint32_t> entry{0};
    std::atomic<std::int32_t> wait_queue{0};
    std::atomic<std::int32_t> wait_kind{wait_kind_none};
    // The thread that holds the slot now: a thread that ends clears the slot
    // only while it is still its own, so a record that is made again at once
    // keeps the slot it found.
    std::atomic<UltraThreadContext*> owner{nullptr};
};

inline constexpr std::size_t thread_registry_size = 64;

struct ThreadRegistry {
    std::array<ThreadSlot, thread_registry_size> slots;
    std::atomic<std::uint32_t> count{0};  // slots ever used; only grows
};

ThreadRegistry& thread_registry();

// Fills and registers the record and creates the host thread; returns once
// that thread has named itself. The new thread runs only when started.
// Throws std::system_error when the host refuses the thread.
void make_thread(std::uint8_t* rdram, std::int32_t thread, std::int32_t id, std::uint32_t entry, std::uint32_t arg,
                 std::uint32_t sp, std::int32_t priority);

// Starts a stopped thread.
void launch_thread(std::uint8_t* rdram, std::int32_t thread);

// Stops a thread; 0 means the calling game thread.
void halt_thread(std::uint8_t* rdram, std::int32_t thread);

// Destroys a thread; 0 means the calling game thread.
void kill_thread(std::uint8_t* rdram, std::int32_t thread);

// Waits until the thread may run. Throws thread_terminated when the thread was
// destroyed meanwhile.
void block_until_resumed(std::uint8_t* rdram, UltraThreadContext* context);

// Wakes the thread through its record's context pointer.
void wake_thread(std::uint8_t* rdram, std::int32_t thread);

// The game thread this host thread runs, 0 on every other host thread.
std::int32_t current_thread_record();
// Its context, null on every other host thread.
UltraThreadContext* current_thread_context();

// The host thread that runs a game thread, for diagnostics that sample it.
std::thread::native_handle_type host_thread_handle(UltraThreadContext* context);

void mark_game_side_thread();
bool on_game_side_thread();

// Slot index of a record, or -1 when it has none.
int find_thread_slot(const OSThread* record);

// Sets the wait record of the running game thread's slot, if it has one.
void set_current_wait(std::uint8_t* rdram, std::int32_t queue, std::int32_t kind);

std::string make_game_thread_name(const OSThread* record);
void name_host_thread(std::string_view name);

void start_thread_reaper();
void join_thread_reaper();

// Service threads declare a host priority level 0..4; a higher one throws
// std::runtime_error.
void check_host_thread_priority(std::uint32_t level);

// Ends the program: a thread had to hand over and none is ready.
[[noreturn]] void no_threads_left();

// Shutdown: makes every game thread leave its translated code before RDRAM is
// released. Waiting threads are woken and unwind at once; the running thread
// unwinds at its next scheduling or delivery point (send, receive, yield,
// park, hand-over). Returns true when every game host thread has ended within
// the timeout; false means one is still inside translated code and RDRAM must
// be kept. Threads made afterwards unwind as soon as they are woken.
bool stop_game_threads(std::chrono::milliseconds timeout);

// True once stop_game_threads was called.
bool game_threads_stopping();

// Throws thread_terminated on a game-side host thread while the game side is
// being stopped; the scheduling and delivery points call it.
void leave_if_stopping();

}  // namespace veskor
