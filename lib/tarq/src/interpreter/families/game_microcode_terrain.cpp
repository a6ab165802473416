// Terrain patches of the game microcode.
#include "game_microcode.h"

namespace Tarq {

namespace GBICustom {

void drawTerrain(State &state, const uint8_t *&cursor) {
    if (!commandInRDRAM(state, cursor, 40)) {
        return;
    }
    CustomUcodeState &s = customState(state);
    setOrigin(state, s, OriginCentre);
    cursor += 32;
}

} // namespace GBICustom

} // namespace Tarq
