// F3D variant C (family 5): F3D with vertex indices in units of 5 and the
// RDP half words one opcode lower.
#include "families.h"
#include "family_handlers.h"
#include "tarq/rsp.h"

namespace Tarq {

namespace F3DVariantC {

namespace {

// Decodes F3D commands whose packed vertex indices are five times the slot, and passes the slots
// to the RSP. The triangle commands share one decoder that works on either command word. Setup
// runs F3D's setup first, since that clears the opcode range, and then lays its own handlers on
// top.
void vertex(State &state, const uint8_t *&cursor) {
    // The count is used as stored, without F3D's added one.
    state.rsp->setVertex(readWord(cursor, 1), w0Bits(cursor, 9, 7), w0Bits(cursor, 16, 8) / 5);
}

void triangle(State &state, uint32_t word) {
    state.rsp->drawIndexedTri(((word >> 16) & 0xFF) / 5, ((word >> 8) & 0xFF) / 5, (word & 0xFF) / 5);
}

void tri1(State &state, const uint8_t *&cursor) { triangle(state, readWord(cursor, 1)); }

void tri2(State &state, const uint8_t *&cursor) {
    triangle(state, readWord(cursor, 0));
    triangle(state, readWord(cursor, 1));
}

// Splits the quad along a-c: bytes 0, 5, 10, 15 draw 0-1-2 and 0-2-3.
void quad(State &state, const uint8_t *&cursor) {
    const uint32_t a = w1Bits(cursor, 24, 8) / 5, b = w1Bits(cursor, 16, 8) / 5, c = w1Bits(cursor, 8, 8) / 5,
                   d = w1Bits(cursor, 0, 8) / 5;
    state.rsp->drawIndexedTri(a, b, c);
    state.rsp->drawIndexedTri(a, c, d);
}

} // namespace

void setup(GBI *gbi) {
    F3D::setup(gbi);
    // 0xB4 must be emptied because F3D's setup has just put rdpHalf1 there.
    installCommands(*gbi, {
                              {0x04, vertex},
                              {0xBF, tri1},
                              {0xB1, tri2},
                              {0xB5, quad},
                              {0xB4, nullptr},
                              {0xB3, F3D::rdpHalf1},
                              {0xB2, F3D::rdpHalf2},
                          });
}

} // namespace F3DVariantC

} // namespace Tarq
