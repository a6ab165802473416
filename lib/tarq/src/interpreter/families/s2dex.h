#pragma once
// What the 2D microcodes S2DEX 1.x and S2DEX2 share: object texture loads,
// the object render mode and the two background rectangles. Object
// rectangles and sprites are not drawn; their commands only load.
#include <cstdint>

#include "family_handlers.h"

namespace Tarq {

namespace S2DEX {

void onLoad(State &state);
// Copies the object texture record that w1 addresses (w0's low byte + 1
// bytes of it) and loads its texture unless its status word says it is
// already loaded.
void loadObjTexture(State &state, uint32_t w0, uint32_t w1);
void objLoadTxtr(State &state, const uint8_t *&cursor);
void objLoadTxSprite(State &state, const uint8_t *&cursor);
void objLoadTxRect(State &state, const uint8_t *&cursor);
void objLoadTxRectR(State &state, const uint8_t *&cursor);
void objRenderMode(State &state, const uint8_t *&cursor);
// The scaled one-cycle background, drawn in strips that fit TMEM.
void bgRect1Cyc(State &state, const uint8_t *&cursor);
// The unscaled copy-mode background, drawn in strips of the record's height.
void bgRectCopy(State &state, const uint8_t *&cursor);
// A texture rectangle only when the command after it carries its
// parameters (opcode `half1`); otherwise the command does nothing.
void textureRectangle(State &state, const uint8_t *&cursor, uint8_t half1);

} // namespace S2DEX

} // namespace Tarq
