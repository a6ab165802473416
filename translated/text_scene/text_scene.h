#pragma once
// The scrolling-text scene of the front end: the scene with its own frame
// loop, the layout of its text into lines of glyph quads, and the set-up and
// release of its view, models, path objects and sound.
#include <cstdint>
#include <span>

#include "halden/context.h"
#include "sections/code_sections.h"

// Makes the front end's fade picture (64 x 16) and keeps it for the screen fade.
[[gnu::noinline]] void ovl1_func_800A5174(std::uint8_t* rdram, RegisterContext* ctx);
// a0 controller, a1 level: the whole scene, its frame loop run until its
// closing fade has finished; the level's showing saved at the end.
[[gnu::noinline]] void ovl1_func_800A8B80(std::uint8_t* rdram, RegisterContext* ctx);
// The view, the render state, the draw lists, text page 3 and the scene file.
[[gnu::noinline]] void ovl1_func_800A95C8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 level, a1 the text block node: lays the level's text out; f0 the text's height.
[[gnu::noinline]] void ovl1_func_800A96A4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 level: the music, the sound data, the effect unit, the path objects'
// sounds and the listener.
[[gnu::noinline]] void ovl1_func_800A9D48(std::uint8_t* rdram, RegisterContext* ctx);
// f12 frame step, a2 level, f14 camera offset: the listener and the path
// objects' sounds of the frame.
[[gnu::noinline]] void ovl1_func_800AA278(std::uint8_t* rdram, RegisterContext* ctx);
// a0 level: the two fixed models, the level's assets and its path objects.
[[gnu::noinline]] void ovl1_func_800AA570(std::uint8_t* rdram, RegisterContext* ctx);
// a0 level: the level's first model by the progress byte, and its asset.
[[gnu::noinline]] void ovl1_func_800AA928(std::uint8_t* rdram, RegisterContext* ctx);
// Frees the scene file, text page 3 and the two draw lists.
[[gnu::noinline]] void ovl1_func_800AAA9C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 the text block node: hands each text line to the kept-list table.
[[gnu::noinline]] void ovl1_func_800AAAE8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 the text block node: frees the lines, their vertices and the glyph quads.
[[gnu::noinline]] void ovl1_func_800AAB24(std::uint8_t* rdram, RegisterContext* ctx);
// a0 level: releases the fixed models still held and the path objects' models.
[[gnu::noinline]] void ovl1_func_800AAB90(std::uint8_t* rdram, RegisterContext* ctx);
// f12 vertical offset: the listener matrix and the view's inverse; v0 the matrix.
[[gnu::noinline]] void ovl1_func_800AAC60(std::uint8_t* rdram, RegisterContext* ctx);
// Runs the audio engine's pending routine.
[[gnu::noinline]] void ovl1_func_800AACD8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 owner, a1 record: appends the record to the list at owner +0x20.
[[gnu::noinline]] void ovl1_func_800AACF4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 owner, a1 record: appends the record to the list at owner +0x10.
[[gnu::noinline]] void ovl1_func_800AAD30(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

std::span<const FunctionEntry> text_scene_functions();

}  // namespace translated
