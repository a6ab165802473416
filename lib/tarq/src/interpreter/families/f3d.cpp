// F3D (family 2): the first public microcode; its numbering of commands
// and constants is also that of the F3D variants and F3DEX.
#include "families.h"
#include "family_handlers.h"
#include "tarq/interpreter.h"
#include "tarq/rsp.h"

namespace Tarq {

// Fills a GBI with the handlers, constants and load callbacks of one family, and holds handlers
// that other families borrow. A setup first empties the shared opcode range, then installs its own
// table; a later entry for the same opcode wins, so a variant can run this setup and replace a few
// handlers. Handlers decode the two 32-bit words at the cursor and mostly forward the fields to
// the RSP. Those that change the flow of a display list do so by assigning the cursor, and the RDP
// half words wait in State for a later command.
void clearFamilyCommands(GBI &gbi) {
    // Entries 0x00 and 0xC0 to 0xFF keep what they held, so a setup that needs its own handler
    // there must install it by name.
    for (uint32_t op = 0x01; op <= 0xBF; op++) {
        gbi.commands[op] = nullptr;
    }
}

// Entries are written in table order, and a null handler is a valid way to empty an opcode.
void installCommands(GBI &gbi, std::initializer_list<CommandEntry> table) {
    for (const CommandEntry &entry : table) {
        gbi.commands[entry.opcode] = entry.handler;
    }
}

namespace F3D {

namespace {

void tri1(State &state, const uint8_t *&cursor) {
    // Indices arrive as ten times the slot, so byte 0x1E is 30 / 10 = slot 3. The top byte of word
    // 1 is not used.
    state.rsp->drawIndexedTri(w1Bits(cursor, 16, 8) / 10, w1Bits(cursor, 8, 8) / 10, w1Bits(cursor, 0, 8) / 10);
}

// Draws four slots as two triangles that share the a-c edge: word 0x000A141E gives slots 0, 1, 2,
// 3 and triangles 0-1-2 and 0-2-3.
void line3D(State &state, const uint8_t *&cursor) {
    const uint32_t a = w1Bits(cursor, 24, 8) / 10, b = w1Bits(cursor, 16, 8) / 10, c = w1Bits(cursor, 8, 8) / 10,
                   d = w1Bits(cursor, 0, 8) / 10;
    state.rsp->drawIndexedTri(a, b, c);
    state.rsp->drawIndexedTri(a, c, d);
}

void cullDisplayList(State &, const uint8_t *&) {}

} // namespace

std::map<uint32_t, uint32_t> constants() {
    // Zero entries stand for a clear bit, so they cannot be tested with a mask. Matrix flags 0x6,
    // for example, mean load and push on the modelview matrix.
    return {{G_MTX_MODELVIEW, 0},      {G_MTX_PROJECTION, 0x1}, {G_MTX_MUL, 0},         {G_MTX_LOAD, 0x2},
            {G_MTX_NOPUSH, 0},         {G_MTX_PUSH, 0x4},       {G_TEXTURE_ENABLE, 0x2}, {G_SHADING_SMOOTH, 0x200},
            {G_CULL_FRONT, 0x1000},    {G_CULL_BACK, 0x2000},   {G_CULL_BOTH, 0x3000}};
}

// Gives look-at and fog a known start for a task; moveMem 0x82 and 0x84 and moveWord 0x08 replace
// them later.
void onLoad(State &state) {
    state.rsp->setLookAtVectors({0, 1, 0}, {1, 0, 0});
    state.rsp->setFog(256, 0);
}

// Every family's no-operation command carries the extended control form.
void noop(State &state, const uint8_t *&cursor) { GBIExtended::noop(state, cursor); }

void matrix(State &state, const uint8_t *&cursor) {
    // The flags go through unchanged because a set push bit means push here; F3DEX2 has to flip it
    // first.
    state.rsp->matrix(readWord(cursor, 1), uint8_t(w0Bits(cursor, 16, 8)));
}

void moveMem(State &state, const uint8_t *&cursor) {
    RSP &rsp = *state.rsp;
    const uint32_t index = w0Bits(cursor, 16, 8);
    const uint32_t address = readWord(cursor, 1);
    if (index == 0x80) {
        rsp.loadViewport(address);
    } else if (index == 0x82) {
        // The look-at slots run against the index order: 0x82 fills slot 1 and 0x84 slot 0.
        rsp.setLookAt(1, address);
    } else if (index == 0x84) {
        rsp.setLookAt(0, address);
    } else if (index >= 0x86 && index <= 0x94 && (index & 1) == 0) {
        // Even indices only: 0x86 is light 0 and 0x94 is (0x94 - 0x86) / 2 = light 7.
        rsp.setLight((index - 0x86) / 2, address);
    } else if (index == 0x9E) {
        // Only this first command's address is used; the 24 bytes skipped are the other three
        // commands of 8 bytes.
        rsp.forceMatrix(address);
        // The matrix form spans four commands.
        cursor += 24;
    }
}

void vertex(State &state, const uint8_t *&cursor) {
    // The count is stored less one, so a byte of 0x30 loads 3 + 1 = 4 vertices from slot 0.
    state.rsp->setVertex(readWord(cursor, 1), w0Bits(cursor, 20, 4) + 1, w0Bits(cursor, 16, 4));
}

void displayList(State &state, const uint8_t *&cursor) {
    const bool branch = w0Bits(cursor, 16, 1) != 0;
    // A branch skips the push and so takes no room on the return stack. A call hands over the
    // address of this command, not of the next one.
    if (!branch && !state.pushReturnAddress(cursor)) {
        state.interpreter()->abortWalk(cursor, "display-list calls nest too deep");
        return;
    }
    // The 8 taken off below makes up for the walk's own step after a handler: target 0x1000 leaves
    // the cursor at 0xFF8 in RDRAM. The sum is done in uintptr_t, so a target of 0 does not wrap
    // as a 32-bit value.
    const uint32_t target = state.rsp->fromSegmented(readWord(cursor, 1));
    // Kept as an address; the walk checks it before it reads there.
    cursor = reinterpret_cast<const uint8_t *>(reinterpret_cast<uintptr_t>(state.rdram) + target - 8);
}

void sprite2DBase(State &, const uint8_t *&) {}

// The word stays until the next such command; F3DEX's branchZ and loadUCode read it, so it has to
// come before them.
void rdpHalf1(State &state, const uint8_t *&cursor) { state.rdpHalf1 = readWord(cursor, 1); }

void rdpHalf2(State &state, const uint8_t *&cursor) { state.rdpHalf2 = readWord(cursor, 1); }

void clearGeometryMode(State &state, const uint8_t *&cursor) { state.rsp->clearGeometryMode(readWord(cursor, 1)); }

void setGeometryMode(State &state, const uint8_t *&cursor) { state.rsp->setGeometryMode(readWord(cursor, 1)); }

// A list reached by a branch pushed nothing, so its end returns to the caller of the list that
// branched.
void endDisplayList(State &state, const uint8_t *&cursor) { cursor = state.popReturnAddress(); }

void setOtherModeL(State &state, const uint8_t *&cursor) {
    state.rsp->setOtherModeL(w0Bits(cursor, 0, 8), w0Bits(cursor, 8, 8), readWord(cursor, 1));
}

void setOtherModeH(State &state, const uint8_t *&cursor) {
    state.rsp->setOtherModeH(w0Bits(cursor, 0, 8), w0Bits(cursor, 8, 8), readWord(cursor, 1));
}

void texture(State &state, const uint8_t *&cursor) {
    state.rsp->setTexture(uint8_t(w0Bits(cursor, 8, 3)), uint8_t(w0Bits(cursor, 11, 3)), uint8_t(w0Bits(cursor, 0, 8)),
                          uint16_t(w1Bits(cursor, 16, 16)), uint16_t(w1Bits(cursor, 0, 16)));
}

void moveWord(State &state, const uint8_t *&cursor) {
    RSP &rsp = *state.rsp;
    const uint32_t index = w0Bits(cursor, 0, 8);
    const uint32_t offset = w0Bits(cursor, 8, 16);
    const uint32_t w1 = readWord(cursor, 1);
    switch (index) {
    case 0x02:
        // The word counts 32-byte records with one more than the lights: 0x60 gives 3 - 1 = 2.
        rsp.setLightCount((w1 >> 5) - 1);
        break;
    case 0x04:
        // Offsets 4, 12, 20 and 28 select ratios 0 to 3.
        rsp.setClipRatio((offset - 4) >> 3, int16_t(w1));
        break;
    case 0x06:
        // Bits 10 to 13 are the offset divided by 4, so offset 0x18 is segment 6.
        rsp.setSegment(w0Bits(cursor, 10, 4), w1);
        break;
    case 0x08:
        // Both halves are signed: 0x0100FF00 gives 256 and -256.
        rsp.setFog(int16_t(w1 >> 16), int16_t(w1));
        break;
    case 0x0A:
        // A light takes 32 bytes, so offsets 0x20 and 0x24 both reach light 1.
        rsp.setLightColor(offset >> 5, w1);
        break;
    case 0x0C:
        // A vertex takes 40 bytes here: offset 96 is vertex 2, byte 16 within it.
        rsp.modifyVertex(uint16_t(offset / 40), uint16_t(offset % 40), w1);
        break;
    default:
        break;
    }
}

void popMatrix(State &state, const uint8_t *&cursor) {
    // Zero names the modelview stack; a pop of any other value is ignored.
    if (readWord(cursor, 1) == 0) {
        state.rsp->popMatrix(1);
    }
}

void setTextureImage(State &state, const uint8_t *&cursor) {
    // Width is stored less one: 0x13F means 320.
    state.rsp->setTextureImage(uint8_t(w0Bits(cursor, 21, 3)), uint8_t(w0Bits(cursor, 19, 2)),
                               uint16_t(w0Bits(cursor, 0, 12) + 1), readWord(cursor, 1));
}

void setDepthImage(State &state, const uint8_t *&cursor) { state.rsp->setDepthImage(readWord(cursor, 1)); }

void setColorImage(State &state, const uint8_t *&cursor) {
    state.rsp->setColorImage(uint8_t(w0Bits(cursor, 21, 3)), uint8_t(w0Bits(cursor, 19, 2)),
                             uint16_t(w0Bits(cursor, 0, 12) + 1), readWord(cursor, 1));
}

void setup(GBI *gbi) {
    clearFamilyCommands(*gbi);
    installCommands(*gbi, {
                              {0x00, noop},
                              {0x01, matrix},
                              {0x03, moveMem},
                              {0x04, vertex},
                              {0x06, displayList},
                              {0x09, sprite2DBase},
                              {0xB3, rdpHalf2},
                              {0xB4, rdpHalf1},
                              {0xB5, line3D},
                              {0xB6, clearGeometryMode},
                              {0xB7, setGeometryMode},
                              {0xB8, endDisplayList},
                              {0xB9, setOtherModeL},
                              {0xBA, setOtherModeH},
                              {0xBB, texture},
                              {0xBC, moveWord},
                              {0xBD, popMatrix},
                              {0xBE, cullDisplayList},
                              {0xBF, tri1},
                              {0xFD, setTextureImage},
                              {0xFE, setDepthImage},
                              {0xFF, setColorImage},
                          });
    gbi->constants = constants();
    gbi->onTaskLoad = onLoad;
    gbi->onUCodeLoad = nullptr;
}

} // namespace F3D

} // namespace Tarq
