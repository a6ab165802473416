#include "tarq/gbi.h"

#include "tarq/interpreter.h"
#include "tarq/state.h"

namespace Tarq {

namespace {

// The display-list call and branch (0x06, parameter 1 = branch without
// return) and the end of a list (0xB8), in the F3D numbering. Their targets
// are taken as physical addresses until segments come with the RSP model.
void displayList(State &state, const uint8_t *&cursor) {
    Interpreter &interpreter = *state.interpreter();
    const uint32_t target = readWord(cursor, 1) & 0xFFFFFFu;
    if (!state.isRDRAMRange(target, 8)) {
        interpreter.abortWalk(cursor, "a display-list call leaves RDRAM");
        return;
    }
    const bool branch = readWord0Bits(cursor, 16, 8) != 0;
    if (!branch && !state.pushReturnAddress(cursor)) {
        interpreter.abortWalk(cursor, "display-list calls nest too deep");
        return;
    }
    cursor = state.rdram + target - 8;
}

void endDisplayList(State &state, const uint8_t *&cursor) { cursor = state.popReturnAddress(); }

} // namespace

GBIManager::GBIManager() {
    gbis[1].type = 1;
    gbis[1].setupRDP(false);
}

GBI *GBIManager::findGBI(const uint8_t *, uint32_t, uint32_t) {
    detectionCount++;
    GBI &family = gbis[0];
    if (family.commands[0x00] == nullptr) {
        family.setupRDP(true);
        family.commands[0x06] = displayList;
        family.commands[0xB8] = endDisplayList;
    }
    return &family;
}

GBI *GBIManager::getGBIForRDP() { return &gbis[1]; }

} // namespace Tarq
