// The RDP commands in both numberings: 0xC0-0xFF inside display lists,
// 0x00-0x3F (with the triangles 0x08-0x0F) in raw RDP buffers.
#include "tarq/gbi.h"
#include "tarq/interpreter.h"
#include "tarq/rdp.h"
#include "tarq/state.h"

namespace Tarq {

namespace RDPCommands {

namespace {

// The shift counts from the lowest bit: w0(c, 21, 3) reads bits 21 to 23 of the first word.
uint32_t w0(const uint8_t *cursor, uint32_t shift, uint32_t width) { return readWord0Bits(cursor, shift, width); }
uint32_t w1(const uint8_t *cursor, uint32_t shift, uint32_t width) { return readWord1Bits(cursor, shift, width); }

} // namespace

// Handlers get the cursor by reference but leave it on their command, as the caller steps over
// that one; only a handler that uses up further commands moves it.
void noop(State &, const uint8_t *&) {}

void setColorImage(State &state, const uint8_t *&c) {
    // The field holds the width minus one, so 319 means 320 pixels.
    state.rdp->setColorImage(uint8_t(w0(c, 21, 3)), uint8_t(w0(c, 19, 2)), uint16_t(w0(c, 0, 12) + 1), readWord(c, 1));
}

void setDepthImage(State &state, const uint8_t *&c) { state.rdp->setDepthImage(readWord(c, 1)); }

void setTextureImage(State &state, const uint8_t *&c) {
    state.rdp->setTextureImage(uint8_t(w0(c, 21, 3)), uint8_t(w0(c, 19, 2)), uint16_t(w0(c, 0, 12) + 1),
                               readWord(c, 1));
}

void setCombine(State &state, const uint8_t *&c) { state.rdp->setCombine(readWord(c, 0), readWord(c, 1)); }

void setEnvColor(State &state, const uint8_t *&c) { state.rdp->setEnvColor(readWord(c, 1)); }

void setPrimColor(State &state, const uint8_t *&c) {
    state.rdp->setPrimColor(uint8_t(w0(c, 0, 8)), uint8_t(w0(c, 8, 5)), readWord(c, 1));
}

void setBlendColor(State &state, const uint8_t *&c) { state.rdp->setBlendColor(readWord(c, 1)); }

void setFogColor(State &state, const uint8_t *&c) { state.rdp->setFogColor(readWord(c, 1)); }

void setFillColor(State &state, const uint8_t *&c) { state.rdp->setFillColor(readWord(c, 1)); }

void fillRect(State &state, const uint8_t *&c) {
    RDP &rdp = *state.rdp;
    // Word 0 holds the lower right corner and word 1 the upper left, hence the swapped order. The
    // values are quarter pixels.
    rdp.fillRect(int32_t(w1(c, 12, 12)), int32_t(w1(c, 0, 12)), int32_t(w0(c, 12, 12)), int32_t(w0(c, 0, 12)),
                 rdp.rectAlignment);
}

void setTile(State &state, const uint8_t *&c) {
    // In word 1 the T fields lie above the S fields, and setTile takes T first as well. The
    // arguments are all small integers, so a swapped pair would still compile.
    state.rdp->setTile(uint8_t(w1(c, 24, 3)), uint8_t(w0(c, 21, 3)), uint8_t(w0(c, 19, 2)), uint16_t(w0(c, 9, 9)),
                       uint16_t(w0(c, 0, 9)), uint8_t(w1(c, 20, 4)), uint8_t(w1(c, 18, 2)), uint8_t(w1(c, 8, 2)),
                       uint8_t(w1(c, 14, 4)), uint8_t(w1(c, 4, 4)), uint8_t(w1(c, 10, 4)), uint8_t(w1(c, 0, 4)));
}

void loadTile(State &state, const uint8_t *&c) {
    state.rdp->loadTile(uint8_t(w1(c, 24, 3)), uint16_t(w0(c, 12, 12)), uint16_t(w0(c, 0, 12)), uint16_t(w1(c, 12, 12)),
                        uint16_t(w1(c, 0, 12)));
}

void loadBlock(State &state, const uint8_t *&c) {
    // Laid out like a tile load, but the last field is the step per 64-bit word that tells where
    // lines begin, not a lower bound.
    state.rdp->loadBlock(uint8_t(w1(c, 24, 3)), uint16_t(w0(c, 12, 12)), uint16_t(w0(c, 0, 12)),
                         uint16_t(w1(c, 12, 12)), uint16_t(w1(c, 0, 12)));
}

void loadTLUT(State &state, const uint8_t *&c) {
    state.rdp->loadTLUT(uint8_t(w1(c, 24, 3)), uint16_t(w0(c, 12, 12)), uint16_t(w0(c, 0, 12)), uint16_t(w1(c, 12, 12)),
                        uint16_t(w1(c, 0, 12)));
}

void setTileSize(State &state, const uint8_t *&c) {
    state.rdp->setTileSize(uint8_t(w1(c, 24, 3)), uint16_t(w0(c, 12, 12)), uint16_t(w0(c, 0, 12)),
                           uint16_t(w1(c, 12, 12)), uint16_t(w1(c, 0, 12)));
}

// Only 24 bits of word 0 are passed, which keeps the opcode out of the stored mode.
void setOtherMode(State &state, const uint8_t *&c) { state.rdp->setOtherMode(w0(c, 0, 24), readWord(c, 1)); }

void setPrimDepth(State &state, const uint8_t *&c) {
    state.rdp->setPrimDepth(uint16_t(w1(c, 16, 16)), uint16_t(w1(c, 0, 16)));
}

void setScissor(State &state, const uint8_t *&c) {
    RDP &rdp = *state.rdp;
    // Unlike in fillRect, word 0 holds the upper left corner here.
    rdp.setScissor(uint8_t(w1(c, 24, 2)), int32_t(w0(c, 12, 12)), int32_t(w0(c, 0, 12)), int32_t(w1(c, 12, 12)),
                   int32_t(w1(c, 0, 12)), rdp.scissorAlignment);
}

void setConvert(State &state, const uint8_t *&c) {
    // The third coefficient is split over the words: its upper four bits end word 0 and its lower
    // five begin word 1, so 0xF and 0x1F join to 0x1FF. All six are passed on without sign
    // extension.
    state.rdp->setConvert({w0(c, 13, 9), w0(c, 4, 9), (w0(c, 0, 4) << 5) | w1(c, 27, 5), w1(c, 18, 9), w1(c, 9, 9),
                           w1(c, 0, 9)});
}

void setKeyR(State &state, const uint8_t *&c) { state.rdp->setKeyR(w1(c, 8, 8), w1(c, 0, 8), w1(c, 16, 12)); }

void setKeyGB(State &state, const uint8_t *&c) {
    // Both widths are in word 0, green above blue; word 1 holds center and scale for green, then
    // for blue.
    state.rdp->setKeyGB(w1(c, 24, 8), w1(c, 16, 8), w0(c, 12, 12), w1(c, 8, 8), w1(c, 0, 8), w0(c, 0, 12));
}

void fullSync(State &state, const uint8_t *&) {
    state.fullSync();
    // Comes last, since the interrupt tells the program that the RDP has finished.
    state.dpInterrupt();
}

namespace {

// The upper halves of the two words are s and dsdx, the lower ones t and dtdy. The casts restore
// the sign: 0xFC00 is a step of -1024.
void drawTexRect(State &state, const uint8_t *c, uint32_t st, uint32_t steps, bool flip) {
    state.rdp->drawTexRect(int32_t(w1(c, 12, 12)), int32_t(w1(c, 0, 12)), int32_t(w0(c, 12, 12)),
                           int32_t(w0(c, 0, 12)), uint8_t(w1(c, 24, 3)), int16_t(st >> 16), int16_t(st & 0xFFFF),
                           int16_t(steps >> 16), int16_t(steps & 0xFFFF), flip);
}

void texRectList(State &state, const uint8_t *&c, bool flip) {
    // The parameters ride in word 1 of the two commands that follow.
    if (!state.isRDRAMPointer(c, 24)) {
        // All three commands, 24 bytes, must lie in RDRAM before the later two are read.
        state.interpreter()->abortWalk(c, "a texture rectangle is cut by the end of RDRAM");
        return;
    }
    drawTexRect(state, c, readWord(c + 8, 1), readWord(c + 16, 1), flip);
    // Skips the two parameter commands; the caller steps over the first.
    c += 16;
}

} // namespace

void texRect(State &state, const uint8_t *&c) { texRectList(state, c, false); }
void texRectFlip(State &state, const uint8_t *&c) { texRectList(state, c, true); }
// In a raw buffer the parameters are words 2 and 3 of the command itself, whose table length is
// two units, so the cursor stays put.
void texRectRaw(State &state, const uint8_t *&c) { drawTexRect(state, c, readWord(c, 2), readWord(c, 3), false); }
void texRectRawFlip(State &state, const uint8_t *&c) { drawTexRect(state, c, readWord(c, 2), readWord(c, 3), true); }

void triangle(State &state, const uint8_t *&c) {
    RDP &rdp = *state.rdp;
    // The word count comes from the same length table that parseTriangle uses, so its length test
    // cannot fail here: the caller must have the whole command in reach.
    rdp.parseTriangle(c, uint32_t(rdp.commandLengths[readWord0Bits(c, 24, 6)]) * 2);
}

} // namespace RDPCommands

void GBI::setupRDP(bool displayList) {
    const uint32_t base = displayList ? 0xC0 : 0x00;
    // The same raw number serves both tables: 0x36 is stored at 0xF6 for display lists and at 0x36
    // for raw buffers.
    auto set = [&](uint32_t raw, CommandHandler handler) { commands[base + raw] = handler; };
    // Set without the base, so opcode 0 does nothing in either numbering.
    commands[0x00] = RDPCommands::noop;
    set(0x3F, RDPCommands::setColorImage);
    set(0x3E, RDPCommands::setDepthImage);
    set(0x3D, RDPCommands::setTextureImage);
    set(0x3C, RDPCommands::setCombine);
    set(0x3B, RDPCommands::setEnvColor);
    set(0x3A, RDPCommands::setPrimColor);
    set(0x39, RDPCommands::setBlendColor);
    set(0x38, RDPCommands::setFogColor);
    set(0x37, RDPCommands::setFillColor);
    set(0x36, RDPCommands::fillRect);
    set(0x35, RDPCommands::setTile);
    set(0x34, RDPCommands::loadTile);
    set(0x33, RDPCommands::loadBlock);
    set(0x32, RDPCommands::setTileSize);
    set(0x30, RDPCommands::loadTLUT);
    set(0x2F, RDPCommands::setOtherMode);
    set(0x2E, RDPCommands::setPrimDepth);
    set(0x2D, RDPCommands::setScissor);
    set(0x2C, RDPCommands::setConvert);
    set(0x2B, RDPCommands::setKeyR);
    set(0x2A, RDPCommands::setKeyGB);
    set(0x29, RDPCommands::fullSync);
    set(0x28, RDPCommands::noop);
    set(0x27, RDPCommands::noop);
    set(0x26, RDPCommands::noop);
    set(0x25, displayList ? RDPCommands::texRectFlip : RDPCommands::texRectRawFlip);
    set(0x24, displayList ? RDPCommands::texRect : RDPCommands::texRectRaw);
    // Triangles are entered only for raw buffers; in a display list these low opcodes are left to
    // other handlers.
    if (!displayList) {
        for (uint32_t op = 0x08; op <= 0x0F; op++) {
            commands[op] = RDPCommands::triangle;
        }
    }
}

} // namespace Tarq
