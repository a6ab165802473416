// F3D variant A (family 3): F3D with a four-triangle command, and its move
// word also at the pop-matrix opcode.
#include "families.h"
#include "family_handlers.h"
#include "tarq/rsp.h"

namespace Tarq {

namespace F3DVariantA {

void tri4(State &state, const uint8_t *&cursor) {
    const uint32_t w0 = readWord(cursor, 0), w1 = readWord(cursor, 1);
    if (w1 == 0) {
        return;
    }
    // Triangles run up to the highest non-zero byte of word 1; a zero byte
    // below it still draws.
    for (uint32_t k = 0; k < 4; k++) {
        const uint32_t byte = (w1 >> (8 * k)) & 0xFF;
        state.rsp->drawIndexedTri(byte & 0xF, byte >> 4, (w0 >> (4 * k)) & 0xF);
        if ((w1 >> (8 * k)) < 256) {
            break;
        }
    }
}

void setup(GBI *gbi) {
    F3D::setup(gbi);
    installCommands(*gbi, {
                              {0xB1, tri4},
                              {0xBD, F3D::moveWord},
                          });
}

} // namespace F3DVariantA

} // namespace Tarq
