// Stand-in set-ups of the families whose command tables are not built yet:
// each one leaves the record with the RDP commands the GBIManager installed
// before it, and the no-operation command (the extended control form) at
// the family's own no-operation opcode. Each stand-in goes when its family
// is built.
#include "families.h"

#include "tarq/interpreter.h"
#include "tarq/state.h"

namespace Tarq {

void GBICustom::setup(GBI *) {}

} // namespace Tarq
