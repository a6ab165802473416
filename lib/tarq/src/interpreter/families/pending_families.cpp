// Stand-in set-ups of the families whose command tables are not built yet:
// each one leaves the record with the RDP commands the GBIManager installed
// before it, and the no-operation command (the extended control form) at
// the family's own no-operation opcode. Each stand-in goes when its family
// is built.
#include "families.h"

#include "tarq/interpreter.h"
#include "tarq/state.h"

namespace Tarq {

// The S2DEX numbering has its no-operation command at 0x00, the S2DEX2 one
// at 0xE0.
void S2DEX::setup(GBI *gbi) { gbi->commands[0x00] = GBIExtended::noop; }
void S2DEX2::setup(GBI *gbi) { gbi->commands[0xE0] = GBIExtended::noop; }

} // namespace Tarq
