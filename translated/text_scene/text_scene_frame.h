#pragma once
// The scene routine's own steps, each a part of one frame of its loop: the
// state machine with the text block and the camera move, the flight of the
// path objects and the second fixed model's drawing and release. `vars`
// is the routine's block of TextSceneVariables.
#include <cstdint>

#include "halden/context.h"
#include "halden/translated.h"

namespace translated::text_scene {

// The state machine's step of the frame (loop step 7).
void state_step(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr vars);
// The second fixed model while shown, then its release and the picture
// shown (loop step 8).
void second_model_step(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr vars);
// Puts a node at the head of the scene view's 3D chain.
void enter_node(std::uint8_t* rdram, const char* routine, mips::gpr node);

}  // namespace translated::text_scene
