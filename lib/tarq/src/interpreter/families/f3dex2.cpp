// F3DEX2 (family 7): the second public numbering, with the RSP commands
// counted down from 0xDF, a masked geometry-mode command and the move word
// and move memory by byte offsets.
#include <algorithm>

#include "families.h"
#include "family_handlers.h"
#include "tarq/interpreter.h"
#include "tarq/rsp.h"

namespace Tarq {

namespace F3DEX2 {

namespace {

// Decodes the second numbering into the same RSP calls that the F3D families make. Field positions
// and some meanings differ, so matrix flags, other-mode shifts and record sizes are converted here
// before the RSP sees them. Commands whose layout did not change, such as display-list calls, half
// words and image settings, use the F3D and F3DEX handlers. One callback serves both task and
// microcode loads.
void vertex(State &state, const uint8_t *&cursor) {
    // The command names the slot after the last one it loads; a count past
    // that end wraps the first slot far out of range, which the load drops.
    const uint32_t count = w0Bits(cursor, 12, 8), end = w0Bits(cursor, 1, 7);
    // For slots 7 to 9 the command holds count 3 and end 10, and 10 - 3 gives first slot 7.
    state.rsp->setVertex(readWord(cursor, 1), count, end - count);
}

void triangle(State &state, uint32_t word) {
    state.rsp->drawIndexedTri((word >> 17) & 0x7F, (word >> 9) & 0x7F, (word >> 1) & 0x7F);
}

// The single triangle sits in word 0 beside the opcode, where F3DEX has it in word 1.
void tri1(State &state, const uint8_t *&cursor) { triangle(state, readWord(cursor, 0)); }

// Also installed for 0x07, whose two words hold two complete triangles, so no quad has to be
// split.
void tri2(State &state, const uint8_t *&cursor) {
    triangle(state, readWord(cursor, 0));
    triangle(state, readWord(cursor, 1));
}

void line3D(State &, const uint8_t *&) {}

void special1(State &state, const uint8_t *&cursor) {
    const GBI *gbi = state.interpreter() != nullptr ? state.interpreter()->currentGBI : nullptr;
    // Acts only when the top byte of the GBI's flags is non-zero: 0x01000000 passes, 0x00FFFFFF
    // does not. With no interpreter or no current GBI the command is ignored.
    if (w0Bits(cursor, 0, 8) == 1 && gbi != nullptr && (gbi->flags >> 24) != 0) {
        state.rsp->updateCombinedMatrix();
    }
}

void dmaIO(State &, const uint8_t *&) {}

void texture(State &state, const uint8_t *&cursor) {
    // The on field starts at bit 1, so a low byte of 0x02 is passed as 1, while F3D passes the
    // whole byte.
    state.rsp->setTexture(uint8_t(w0Bits(cursor, 8, 3)), uint8_t(w0Bits(cursor, 11, 3)), uint8_t(w0Bits(cursor, 1, 7)),
                          uint16_t(w1Bits(cursor, 16, 16)), uint16_t(w1Bits(cursor, 0, 16)));
}

// Word 1 is a size in bytes at 64 per matrix: 0x80 pops two, and anything below 64 gives a count
// of 0.
void popMatrix(State &state, const uint8_t *&cursor) { state.rsp->popMatrix(readWord(cursor, 1) >> 6); }

void geometryMode(State &state, const uint8_t *&cursor) {
    // Word 0 holds the mode bits to keep and word 1 those to set, so one command does the work of
    // F3D's clear and set pair.
    state.rsp->modifyGeometryMode(w0Bits(cursor, 0, 24), readWord(cursor, 1));
}

void matrix(State &state, const uint8_t *&cursor) {
    // The push bit is set for "no push" in this numbering.
    RSP &rsp = *state.rsp;
    // With a push mask of 0x1, stored flags 0x02 become 0x03, load with push, and stored 0x03
    // becomes 0x02, load without it.
    rsp.matrix(readWord(cursor, 1), uint8_t(w0Bits(cursor, 0, 8) ^ rsp.pushMask));
}

void moveMem(State &state, const uint8_t *&cursor) {
    RSP &rsp = *state.rsp;
    const uint32_t index = w0Bits(cursor, 0, 8);
    const uint32_t address = readWord(cursor, 1);
    if (index == 0x08) {
        rsp.loadViewport(address);
    } else if (index == 0x0A) {
        // Offsets in units of 8 bytes: two look-at records, then the lights.
        const uint32_t o = w0Bits(cursor, 8, 8);
        // A record is 24 bytes, or 3 units. Offsets 0 and 3 are look-at 0 and 1; offset 6 fails
        // the test, as 6 >> 1 is 3, and becomes light 6 / 3 - 2 = 0.
        if (((o >> 1) & 0xF) < 3) {
            rsp.setLookAt((o & 0x1F) / 3, address);
        } else {
            rsp.setLight((o & 0x1F) / 3 - 2, address);
        }
    } else if (index == 0x0E) {
        // One command carries the whole request here, so the cursor is not moved as in F3D.
        rsp.forceMatrix(address);
    }
}

// Turns the stored fields into the plain length and shift that the RSP calls take. Length is
// stored less one and shift as 32 - shift - length: fields 1 and 10 give length 2 and shift 31 - 1
// - 10 = 20. The sum is signed so that fields adding up to more than 31 end at shift 0 instead of
// wrapping.
void otherModeBits(const uint8_t *cursor, uint32_t &length, uint32_t &shift) {
    const uint32_t lengthField = w0Bits(cursor, 0, 8), shiftField = w0Bits(cursor, 8, 8);
    length = lengthField + 1;
    shift = uint32_t(std::max(0, 31 - int32_t(lengthField) - int32_t(shiftField)));
}

} // namespace

void moveWord(State &state, const uint8_t *&cursor) {
    RSP &rsp = *state.rsp;
    // Index and offset have changed places compared with F3D, so the two moveWord handlers cannot
    // stand in for each other.
    const uint32_t index = w0Bits(cursor, 16, 8);
    const uint32_t offset = w0Bits(cursor, 0, 16);
    const uint32_t w1 = readWord(cursor, 1);
    switch (index) {
    case 0x00:
        rsp.setMatrixWord(uint16_t(offset), w1);
        break;
    case 0x02:
        // Lights take 24 bytes and no extra record is counted: 0x30 is two lights.
        rsp.setLightCount(w1 / 24);
        break;
    case 0x04:
        rsp.setClipRatio((offset - 4) >> 3, int16_t(w1));
        break;
    case 0x06:
        // This is the offset divided by 4 again: 0x18 is segment 6.
        rsp.setSegment(w0Bits(cursor, 2, 4), w1);
        break;
    case 0x08:
        rsp.setFog(int16_t(w1 >> 16), int16_t(w1));
        break;
    case 0x0A:
        // Offsets 0x18 and 0x1C both fall in light 1.
        rsp.setLightColor(offset / 24, w1);
        break;
    case 0x0C:
        // The sense is inverted: a zero word reports the modelview as changed.
        rsp.setModelViewChanged(w1 == 0);
        break;
    default:
        break;
    }
}

void setOtherModeL(State &state, const uint8_t *&cursor) {
    uint32_t length, shift;
    otherModeBits(cursor, length, shift);
    state.rsp->setOtherModeL(length, shift, readWord(cursor, 1));
}

void setOtherModeH(State &state, const uint8_t *&cursor) {
    uint32_t length, shift;
    otherModeBits(cursor, length, shift);
    state.rsp->setOtherModeH(length, shift, readWord(cursor, 1));
}

// Passes both mode words whole, with no length or shift; 24 bits are taken from word 0 because its
// top byte is the opcode.
void rdpSetOtherMode(State &state, const uint8_t *&cursor) {
    state.rsp->setOtherMode(w0Bits(cursor, 0, 24), readWord(cursor, 1));
}

std::map<uint32_t, uint32_t> constants() {
    // Projection and push have swapped bits compared with F3D, so raw matrix flags mean nothing
    // without the family's own table. The push value is the one that holds after matrix has
    // flipped the bit.
    return {{G_MTX_MODELVIEW, 0},     {G_MTX_PROJECTION, 0x4}, {G_MTX_MUL, 0},       {G_MTX_LOAD, 0x2},
            {G_MTX_NOPUSH, 0},        {G_MTX_PUSH, 0x1},       {G_TEXTURE_ENABLE, 0}, {G_SHADING_SMOOTH, 0x200000},
            {G_CULL_FRONT, 0x200},    {G_CULL_BACK, 0x400},    {G_CULL_BOTH, 0x600}};
}

// Leaves look-at vectors and fog as they stand, unlike F3D's callback.
void onLoad(State &state) { state.rsp->setClipRatios(2); }

void setup(GBI *gbi) {
    // This empties only 0x01 to 0xBF; the entries from 0xD5 up lie above that range and are simply
    // overwritten.
    clearFamilyCommands(*gbi);
    installCommands(*gbi, {
                              {0x01, vertex},
                              {0x02, F3DEX::modifyVertex},
                              {0x03, F3DEX::cullDisplayList},
                              {0x04, F3DEX::branchZ},
                              {0x05, tri1},
                              {0x06, tri2},
                              {0x07, tri2},
                              {0x08, line3D},
                              {0xD5, special1},
                              {0xD6, dmaIO},
                              {0xD7, texture},
                              {0xD8, popMatrix},
                              {0xD9, geometryMode},
                              {0xDA, matrix},
                              {0xDB, moveWord},
                              {0xDC, moveMem},
                              {0xDD, F3DEX::loadUCode},
                              {0xDE, F3D::displayList},
                              {0xDF, F3D::endDisplayList},
                              {0xE0, F3D::noop},
                              {0xE1, F3D::rdpHalf1},
                              {0xE2, setOtherModeL},
                              {0xE3, setOtherModeH},
                              {0xEF, rdpSetOtherMode},
                              {0xF1, F3D::rdpHalf2},
                              {0xFD, F3D::setTextureImage},
                              {0xFE, F3D::setDepthImage},
                              {0xFF, F3D::setColorImage},
                          });
    gbi->constants = constants();
    gbi->onTaskLoad = onLoad;
    gbi->onUCodeLoad = onLoad;
}

} // namespace F3DEX2

} // namespace Tarq
