// F3DZEX2 (family 8): F3DEX2 whose depth branch tests the clip-space w.
#include "families.h"
#include "family_handlers.h"
#include "tarq/rsp.h"

namespace Tarq {

namespace F3DZEX2 {

namespace {

void branchW(State &state, const uint8_t *&cursor) {
    state.rsp->branchW(state.rdpHalf1, uint16_t(w0Bits(cursor, 1, 7)), readWord(cursor, 1), cursor);
}

} // namespace

void setup(GBI *gbi) {
    F3DEX2::setup(gbi);
    installCommands(*gbi, {{0x04, branchW}});
}

} // namespace F3DZEX2

} // namespace Tarq
