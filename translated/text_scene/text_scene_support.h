#pragma once
// What the scene's routines share: the level and the path-object count
// checked before they index the per-level tables and the path objects, and
// the scene routine's own steps, each a part of one frame of its loop (the
// state machine with the text block and the camera move, the flight of the
// path objects, the second fixed model's drawing and release). `vars` is
// the scene routine's block of TextSceneVariables.
#include <cstdint>

#include "halden/context.h"
#include "halden/translated.h"

namespace translated::text_scene {

// A level 0..3, or a stop naming the routine.
std::uint32_t checked_level(const char* routine, std::uint32_t level);
// The level's path-object count, at most the four records, or a stop
// naming the routine.
std::uint32_t path_count(std::uint8_t* rdram, const char* routine, std::uint32_t level);

// The state machine's step of the frame (loop step 7).
void state_step(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr vars);
// The second fixed model while shown, then its release and the picture
// shown (loop step 8).
void second_model_step(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr vars);
// The skip test and the closing fade (loop steps 10 to 15): true once the
// fade has finished and the loop ends.
bool frame_end(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr vars);
// Puts a node at the head of the scene view's 3D chain.
void enter_node(std::uint8_t* rdram, const char* routine, mips::gpr node);

}  // namespace translated::text_scene
