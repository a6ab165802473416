// F3D variant B (family 4): F3D with 12-byte vertices whose colours come
// from a table, and the four-triangle command of variant A.
#include "families.h"
#include "family_handlers.h"
#include "tarq/rsp.h"

namespace Tarq {

namespace F3DVariantB {

namespace {

void vertex(State &state, const uint8_t *&cursor) {
    state.rsp->setVertexColorIndexed(readWord(cursor, 1), w0Bits(cursor, 20, 4) + 1, w0Bits(cursor, 16, 4));
}

void command07(State &state, const uint8_t *&cursor) { state.rsp->setColorTable(readWord(cursor, 1)); }

} // namespace

void setup(GBI *gbi) {
    F3D::setup(gbi);
    installCommands(*gbi, {
                              {0x04, vertex},
                              {0x07, command07},
                              {0xB1, F3DVariantA::tri4},
                          });
}

} // namespace F3DVariantB

} // namespace Tarq
