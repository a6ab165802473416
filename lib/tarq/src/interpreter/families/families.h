#pragma once
// The set-up of each microcode family's instruction set, and the extended
// commands every family reaches through its no-operation command.
#include <cstdint>

#include "tarq/gbi.h"

namespace Tarq {

namespace F3D { void setup(GBI *gbi); }
namespace F3DVariantA { void setup(GBI *gbi); }
namespace F3DVariantB { void setup(GBI *gbi); }
namespace F3DVariantC { void setup(GBI *gbi); }
namespace F3DEX { void setup(GBI *gbi); }
namespace F3DEX2 { void setup(GBI *gbi); }
namespace F3DZEX2 { void setup(GBI *gbi); }
namespace S2DEX { void setup(GBI *gbi); }
namespace S2DEX2 { void setup(GBI *gbi); }
namespace L3DEX2 { void setup(GBI *gbi); }
namespace GBICustom { void setup(GBI *gbi); }

namespace GBIExtended {

// Word 0 bits 0-23 of a no-operation command that is the control form.
constexpr uint32_t ControlMagic = 0x54516B;
constexpr uint32_t CommandCount = 52;

// Fills the handler table; the GBIManager runs it once at construction.
void setupTable();
CommandHandler getDispatcher();
// Runs extended command w0[0..23]; ids past the table are ignored.
void dispatch(State &state, const uint8_t *&cursor);
// The no-operation command of every family: with the control word it writes
// a completion marker, enables or disables the extended commands, or calls
// or branches to a display list; anything else does nothing.
void noop(State &state, const uint8_t *&cursor);

} // namespace GBIExtended

} // namespace Tarq
