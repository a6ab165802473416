#pragma once
// The console's message queues: rings of 32-bit messages kept in RDRAM in the
// console's layout, each with a list of waiting receivers and one of waiting
// senders. Host threads never touch them: what they send waits in a host-side
// queue until the running game thread passes a delivery point.
#include <cstdint>

namespace veskor {

// OSMesgQueue field offsets.
namespace os_mesg_queue {
inline constexpr std::int32_t receivers_offset = 0x00;  // list id = queue address
inline constexpr std::int32_t senders_offset = 0x04;    // list id = queue address + 4
inline constexpr std::int32_t valid_offset = 0x08;
inline constexpr std::int32_t first_offset = 0x0C;
inline constexpr std::int32_t capacity_offset = 0x10;
inline constexpr std::int32_t buffer_offset = 0x14;
}  // namespace os_mesg_queue

// A message from a host thread, waiting for delivery.
struct QueuedMessage {
    std::int32_t queue = 0;
    std::uint32_t message = 0;
    bool jam = false;
    // A hardware completion: see post_completion.
    bool completion = false;
};

// flag 1 blocks while the queue is full. 0 = sent (or queued for delivery
// from a host thread), -1 = full and not blocking.
std::int32_t post_message(std::uint8_t* rdram, std::int32_t queue, std::uint32_t message, std::int32_t flag);

// From a service thread: a hardware completion, of which the game must miss
// none. On the console the next completion comes long after the game has
// dealt with the last one; the host's service threads can finish two at
// once. So a completion waits host-side, in order, while its queue is full,
// or, delivered where a game thread runs, while the game has not gone idle
// (every game thread waiting) since the last completion reached that queue:
// until then its answer to the last one may not be done. It stays counted
// as waiting (host_message_waiting) until it is delivered. From a game-side
// thread it is a plain post_message with flag 0.
std::int32_t post_completion(std::uint8_t* rdram, std::int32_t queue, std::uint32_t message);

// Sends to the two queues named here (emulated addresses; 0 names none) are
// logged on standard error, one line each, to follow the game's own traffic
// on them. Which queues those are is the game's: its side names them at
// start-up. Until then no queue is logged.
void set_logged_queues(std::uint32_t first, std::uint32_t second);

// The same, putting the message at the front.
std::int32_t post_message_first(std::uint8_t* rdram, std::int32_t queue, std::uint32_t message, std::int32_t flag);

// out: emulated address of the word that gets the message, 0 = discard.
// flag 1 blocks while the queue is empty. 0 = received, -1 = empty. Game threads only.
std::int32_t take_message(std::uint8_t* rdram, std::int32_t queue, std::int32_t out, std::int32_t flag);

// The operations on RDRAM, for the running game thread.
bool queue_send_core(std::uint8_t* rdram, std::int32_t queue, std::uint32_t message, bool jam, bool block);
bool queue_recv_core(std::uint8_t* rdram, std::int32_t queue, std::int32_t out, bool block);

// Delivers every host message that waits, without blocking.
void deliver_external_messages(std::uint8_t* rdram);

// Waits for one host message and delivers it. Called where the game waits
// for the hardware (nothing else of it is ready to run): completions held
// for the game to go idle are delivered first, and when one was, it is the
// message and nothing more is awaited.
void await_external_message(std::uint8_t* rdram);

// The same, waiting at most ms milliseconds; false when none came.
bool await_external_message_timed(std::uint8_t* rdram, std::uint32_t ms);

// True while a message a host thread sent to `queue` waits for delivery:
// the game has not passed a delivery point since.
bool host_message_waiting(std::int32_t queue);

// Once a game has ended: drops the host messages still waiting, which would
// otherwise reach the next game's queues at the same addresses.
void discard_external_messages();

// Wakes a game thread waiting for a host message without delivering
// anything; the shutdown path uses it.
void wake_external_message_waiter();

}  // namespace veskor
