// Stand-in set-ups of the families whose command tables are not built yet:
// each one leaves the record with the RDP commands the GBIManager installed
// before it, and the no-operation command (the extended control form) at
// the family's own no-operation opcode. Each stand-in goes when its family
// is built.
#include "families.h"

#include "tarq/interpreter.h"
#include "tarq/state.h"

namespace Tarq {

namespace {

// Display-list call and branch (0x06, parameter 1 = branch without return)
// and end of list (0xB8) in the F3D numbering, as the walk had them before
// the families; targets are physical until segments come with the RSP.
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

// The F3D numbering has its no-operation command at 0x00, the F3DEX2 one
// at 0xE0.
void f3dNumbering(GBI *gbi) { gbi->commands[0x00] = GBIExtended::noop; }
void f3dex2Numbering(GBI *gbi) { gbi->commands[0xE0] = GBIExtended::noop; }

} // namespace

// F3D's commands are not built yet; its list flow is, so F3D lists walk.
void F3D::setup(GBI *gbi) {
    f3dNumbering(gbi);
    gbi->commands[0x06] = displayList;
    gbi->commands[0xB8] = endDisplayList;
}
// The other families' commands are not built yet.
void F3DVariantA::setup(GBI *gbi) { f3dNumbering(gbi); }
void F3DVariantB::setup(GBI *gbi) { f3dNumbering(gbi); }
void F3DVariantC::setup(GBI *gbi) { f3dNumbering(gbi); }
void F3DEX::setup(GBI *gbi) { f3dNumbering(gbi); }
void F3DEX2::setup(GBI *gbi) { f3dex2Numbering(gbi); }
void F3DZEX2::setup(GBI *gbi) { f3dex2Numbering(gbi); }
void S2DEX::setup(GBI *gbi) { f3dNumbering(gbi); }
void S2DEX2::setup(GBI *gbi) { f3dex2Numbering(gbi); }
void L3DEX2::setup(GBI *gbi) { f3dex2Numbering(gbi); }
void GBICustom::setup(GBI *) {}

} // namespace Tarq
