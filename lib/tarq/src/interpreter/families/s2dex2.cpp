// S2DEX2 (family 10): the 2D microcode in F3DEX2's numbering; its load
// clears the object state as well as the render mode.
#include "families.h"
#include "s2dex.h"
#include "tarq/rsp.h"

namespace Tarq {

namespace S2DEX2 {

namespace {

// The same reset serves task loads and microcode loads, as setup registers it for both.
void onLoad(State &state) {
    RSP &rsp = *state.rsp;
    rsp.setObjRenderMode(0);
    // A later load command with a length byte of 0xFF reuses the record, so without this it would
    // see one from before the load.
    rsp.objectRecord.fill(0);
    // With a status of zero, the test in loadObjTexture matches just a flag of zero; a record with
    // any other flag loads its texture again.
    rsp.objectStatus.fill(0);
}

void moveWord(State &state, const uint8_t *&cursor) {
    // The index sits in bits 16 to 23 of the first word here, not in the low byte as in S2DEX 1.x.
    // As there, the fog word is dropped and the rest goes to the base family's handler.
    if (w0Bits(cursor, 16, 8) != 0x08) {
        F3DEX2::moveWord(state, cursor);
    }
}

// 0xE1 is where setup installs rdpHalf1 in this numbering.
void textureRectangle(State &state, const uint8_t *&cursor) { S2DEX::textureRectangle(state, cursor, 0xE1); }

} // namespace

void setup(GBI *gbi) {
    clearFamilyCommands(*gbi);
    installCommands(*gbi, {
                              {0x05, S2DEX::objLoadTxtr},
                              {0x06, S2DEX::objLoadTxSprite},
                              {0x07, S2DEX::objLoadTxRect},
                              {0x08, S2DEX::objLoadTxRectR},
                              {0x09, S2DEX::bgRect1Cyc},
                              {0x0A, S2DEX::bgRectCopy},
                              {0x0B, S2DEX::objRenderMode},
                              {0xDB, moveWord},
                              {0xDD, F3DEX::loadUCode},
                              {0xDE, F3D::displayList},
                              {0xDF, F3D::endDisplayList},
                              {0xE0, F3D::noop},
                              {0xE1, F3D::rdpHalf1},
                              {0xE2, F3DEX2::setOtherModeL},
                              {0xE3, F3DEX2::setOtherModeH},
                              {0xE4, textureRectangle},
                              {0xEF, F3DEX2::rdpSetOtherMode},
                              {0xF1, F3D::rdpHalf2},
                              {0xFD, F3D::setTextureImage},
                              {0xFE, F3D::setDepthImage},
                              {0xFF, F3D::setColorImage},
                          });
    gbi->constants = F3DEX2::constants();
    gbi->onTaskLoad = onLoad;
    gbi->onUCodeLoad = onLoad;
}

} // namespace S2DEX2

} // namespace Tarq
