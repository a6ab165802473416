// F3DEX (family 6): F3D's numbering with a 32-slot vertex load, two
// triangles per command, depth branches and microcode loads.
#include "families.h"
#include "family_handlers.h"
#include "tarq/interpreter.h"
#include "tarq/rsp.h"

namespace Tarq {

namespace F3DEX {

namespace {

// Replaces F3D's vertex and triangle decoding and adds commands for vertex edits, depth branches
// and microcode loads, while most other handlers come straight from F3D. Setup builds the whole
// table itself instead of running F3D's setup. Depth branches and microcode loads take one operand
// from the half word that an earlier rdpHalf1 command left in State.
void vertex(State &state, const uint8_t *&cursor) {
    // The slot is stored doubled, so a byte of 0x08 is slot 4; the count is stored as it is.
    state.rsp->setVertex(readWord(cursor, 1), w0Bits(cursor, 10, 6), w0Bits(cursor, 17, 7));
}

// Slots are 7-bit fields at bits 17, 9 and 1 of a word.
void triangle(State &state, uint32_t word) {
    // Word 0x00020406 gives slots 1, 2 and 3. The fields end at bit 23, so the opcode in word 0's
    // top byte does not get in.
    state.rsp->drawIndexedTri((word >> 17) & 0x7F, (word >> 9) & 0x7F, (word >> 1) & 0x7F);
}

void tri1(State &state, const uint8_t *&cursor) { triangle(state, readWord(cursor, 1)); }

void tri2(State &state, const uint8_t *&cursor) {
    triangle(state, readWord(cursor, 0));
    triangle(state, readWord(cursor, 1));
}

void quad(State &state, const uint8_t *&cursor) {
    // Here the first slot does use the top byte, since word 1 has no opcode.
    const uint32_t a = w1Bits(cursor, 25, 7), b = w1Bits(cursor, 17, 7), c = w1Bits(cursor, 9, 7),
                   d = w1Bits(cursor, 1, 7);
    state.rsp->drawIndexedTri(a, b, c);
    state.rsp->drawIndexedTri(a, c, d);
}

} // namespace

void loadUCode(State &state, const uint8_t *&cursor) {
    // Word 1 gives one address and the stored half word the other, so rdpHalf1 must run first.
    state.interpreter()->loadUCodeGBI(readWord(cursor, 1), state.rdpHalf1, false);
}

void branchZ(State &state, const uint8_t *&cursor) {
    // The branch target is the stored half word, and word 1 is the depth to compare with. The
    // cursor is passed on so that a taken branch can move the walk.
    state.rsp->branchZ(state.rdpHalf1, uint16_t(w0Bits(cursor, 1, 11)), readWord(cursor, 1), cursor);
}

void modifyVertex(State &state, const uint8_t *&cursor) {
    // Slot and byte offset have fields of their own, unlike F3D's moveWord 0x0C, which divides one
    // offset by 40.
    state.rsp->modifyVertex(uint16_t(w0Bits(cursor, 1, 15)), uint16_t(w0Bits(cursor, 16, 8)), readWord(cursor, 1));
}

void cullDisplayList(State &, const uint8_t *&) {}

void setup(GBI *gbi) {
    clearFamilyCommands(*gbi);
    installCommands(*gbi, {
                              {0x00, F3D::noop},
                              {0x01, F3D::matrix},
                              {0x03, F3D::moveMem},
                              {0x04, vertex},
                              {0x06, F3D::displayList},
                              {0x09, F3D::sprite2DBase},
                              {0xAF, loadUCode},
                              {0xB0, branchZ},
                              {0xB1, tri2},
                              {0xB2, modifyVertex},
                              {0xB3, F3D::rdpHalf2},
                              {0xB4, F3D::rdpHalf1},
                              {0xB5, quad},
                              {0xB6, F3D::clearGeometryMode},
                              {0xB7, F3D::setGeometryMode},
                              {0xB8, F3D::endDisplayList},
                              {0xB9, F3D::setOtherModeL},
                              {0xBA, F3D::setOtherModeH},
                              {0xBB, F3D::texture},
                              {0xBC, F3D::moveWord},
                              {0xBD, F3D::popMatrix},
                              {0xBE, cullDisplayList},
                              {0xBF, tri1},
                              {0xFD, F3D::setTextureImage},
                              {0xFE, F3D::setDepthImage},
                              {0xFF, F3D::setColorImage},
                          });
    gbi->constants = F3D::constants();
    gbi->onTaskLoad = F3D::onLoad;
    // loadUCode can switch microcode within a task, so the look-at and fog defaults are set again
    // then too.
    gbi->onUCodeLoad = F3D::onLoad;
}

} // namespace F3DEX

} // namespace Tarq
