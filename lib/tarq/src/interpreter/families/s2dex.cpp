// S2DEX 1.x (family 9): the 2D microcode in F3D's numbering, with the
// object and background commands at the bottom of its range. Also the
// object texture loads both 2D families share.
#include <algorithm>
#include <cstring>

#include "families.h"
#include "s2dex.h"
#include "tarq/rdp.h"
#include "tarq/rsp.h"

namespace Tarq {

namespace S2DEX {

namespace {

// Fields of the object record copy, which keeps RDRAM's host-order words.
uint32_t recordWord(const RSP &rsp, uint32_t offset) {
    uint32_t value;
    std::memcpy(&value, rsp.objectRecord.data() + offset, 4);
    return value;
}

// Halves are taken by shifting the host-order word rather than by byte address: offset 8 gives the
// upper 16 bits of the word at 8, offset 10 its lower 16.
uint16_t recordHalf(const RSP &rsp, uint32_t offset) {
    const uint32_t word = recordWord(rsp, offset & ~3u);
    return uint16_t((offset & 2) ? word : word >> 16);
}

void moveWord(State &state, const uint8_t *&cursor) {
    // The 2D microcode has no fog; its fog word is left alone.
    if (w0Bits(cursor, 0, 8) != 0x08) {
        F3D::moveWord(state, cursor);
    }
}

// 0xB4 is the opcode at which setup installs rdpHalf1 in this numbering; S2DEX2 passes its own.
void textureRectangleAfterHalf1(State &state, const uint8_t *&cursor) { textureRectangle(state, cursor, 0xB4); }

} // namespace

// The object record and the status words stay as they are here, so textures marked as loaded
// remain so; the S2DEX2 hook clears both.
void onLoad(State &state) { state.rsp->setObjRenderMode(0); }

void loadObjTexture(State &state, uint32_t w0, uint32_t w1) {
    RSP &rsp = *state.rsp;
    RDP &rdp = *state.rdp;
    // A length byte of 0xFF copies nothing: the last record stays.
    const uint32_t length = (w0 + 1) & 0xFF;
    if (length != 0) {
        // A copy shorter than the 24 bytes read below leaves the tail of the earlier record in
        // place, and the fields then come from both.
        std::memcpy(rsp.objectRecord.data(), state.fromRDRAM(rsp.fromSegmented(w1), length), length);
    }
    const uint32_t type = recordWord(rsp, 0), image = recordWord(rsp, 4);
    const uint32_t tmem = recordHalf(rsp, 8), tsize = recordHalf(rsp, 10), tline = recordHalf(rsp, 12);
    const uint32_t sid = recordHalf(rsp, 14), flag = recordWord(rsp, 16), mask = recordWord(rsp, 20);
    // Four status words are the whole table; a larger sid names none.
    if (sid >= 4 * rsp.objectStatus.size()) {
        state.warn("S2DEX object texture load with a status index past the table ignored");
        return;
    }
    // sid is a byte offset into the table, so sid 8 picks word 2.
    uint32_t &status = rsp.objectStatus[sid >> 2];
    if (flag == (mask & status)) {
        return;
    }
    // Bits outside the mask survive: status 0xAB00 with mask 0xFF and flag 0x12 becomes 0xAB12.
    // The same record then meets the test above and returns without loading.
    status = (flag & mask) | (status & ~mask);
    rdp.setTextureImage(0, 2, uint16_t(tsize + 1), rsp.fromSegmentedUnmasked(image));
    // The masked width goes to bits 7 and up, so reading it back from bit 9 divides it by 4, the
    // number of 16-bit texels in a TMEM word. With tsize 31 and a mask byte of 0xFC, 32 texels
    // give a line of 8 words.
    const uint32_t f = (((tsize + 1) & ((type >> 16) & 0xFF)) << 7) | tmem;
    // The second-lowest byte of the type holds the tile's format and size: 0x10 there gives format
    // 0 and size 2, which is 16 bits.
    const uint32_t e = ((type << 8) & 0xFF0000) | f;
    rdp.setTile(7, uint8_t(e >> 21), uint8_t((e >> 19) & 3), uint16_t((e >> 9) & 0x1FF), uint16_t(f & 0x1FF), 0, 0,
                0, 0, 0, 0, 0);
    // Multiplying by 4 gives the coordinate two fraction bits: tsize 31 becomes 124. The top four
    // bits of tline fill the low end.
    const uint16_t h = uint16_t(((tsize * 4) & 0xFFF) | (tline >> 12));
    switch (type & 0x3F) {
    case 0x30:
        rdp.loadTLUT(7, 0, 0, h, 0);
        break;
    case 0x34:
        rdp.loadTile(7, 0, 0, h, uint16_t(tline & 0xFFF));
        break;
    case 0x33:
        rdp.loadBlock(7, 0, 0, h, uint16_t(tline & 0xFFF));
        break;
    default:
        break;
    }
}

void objLoadTxtr(State &state, const uint8_t *&cursor) {
    loadObjTexture(state, readWord(cursor, 0), readWord(cursor, 1));
}

void objLoadTxSprite(State &state, const uint8_t *&cursor) { objLoadTxtr(state, cursor); }
void objLoadTxRect(State &state, const uint8_t *&cursor) { objLoadTxtr(state, cursor); }
void objLoadTxRectR(State &state, const uint8_t *&cursor) { objLoadTxtr(state, cursor); }

void objRenderMode(State &state, const uint8_t *&cursor) { state.rsp->setObjRenderMode(readWord(cursor, 1)); }

void textureRectangle(State &state, const uint8_t *&cursor, uint8_t half1) {
    // The next command is read 8 bytes ahead, so both commands, 16 bytes, must lie in RDRAM before
    // its opcode is looked at.
    if (state.isRDRAMPointer(cursor, 16) && w0Bits(cursor + 8, 24, 8) == half1) {
        RDPCommands::texRect(state, cursor);
    }
}

void setup(GBI *gbi) {
    clearFamilyCommands(*gbi);
    installCommands(*gbi, {
                              {0x00, F3D::noop},
                              {0x01, bgRect1Cyc},
                              {0x02, bgRectCopy},
                              {0x06, F3D::displayList},
                              {0xAF, F3DEX::loadUCode},
                              {0xB1, objRenderMode},
                              {0xB3, F3D::rdpHalf2},
                              {0xB4, F3D::rdpHalf1},
                              {0xB8, F3D::endDisplayList},
                              {0xB9, F3D::setOtherModeL},
                              {0xBA, F3D::setOtherModeH},
                              {0xBC, moveWord},
                              {0xC1, objLoadTxtr},
                              {0xC2, objLoadTxSprite},
                              {0xC3, objLoadTxRect},
                              {0xC4, objLoadTxRectR},
                              {0xE4, textureRectangleAfterHalf1},
                              {0xFD, F3D::setTextureImage},
                              {0xFE, F3D::setDepthImage},
                              {0xFF, F3D::setColorImage},
                          });
    gbi->constants = F3D::constants();
    gbi->onTaskLoad = onLoad;
    gbi->onUCodeLoad = nullptr;
}

} // namespace S2DEX

} // namespace Tarq
