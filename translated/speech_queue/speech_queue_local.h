#pragma once
// What the voices and the queue share: a slot's voice stopped, the queue's
// voice speaking, and a level the player takes.
#include <cstdint>

#include "halden/context.h"

namespace translated::speech_queue {

// Stops slot 1..8's voice when it still plays and marks the slot empty.
void stop_slot(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t slot);

// The slot's voice is one the player is playing.
bool slot_playing(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t slot);

// Slot C, the voice the queue started, still speaks.
bool queue_speaking(std::uint8_t* rdram, RegisterContext* ctx);

// level x the byte, through the unsigned conversion with the step at the
// image's float, cut to its low byte.
std::uint32_t player_level(std::uint8_t* rdram, float level, std::uint32_t byte, std::uint32_t step);

// Sends slot 1..8's voice the level, centred, without effect or send.
void send_level(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t slot, std::uint32_t level);

}  // namespace translated::speech_queue
