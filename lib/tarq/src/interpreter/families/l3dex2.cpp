// L3DEX2 (family 11): F3DEX2 for lines; its line command draws nothing
// here.
#include "families.h"
#include "family_handlers.h"

namespace Tarq {

namespace L3DEX2 {

namespace {

void line3D(State &, const uint8_t *&) {}

} // namespace

void setup(GBI *gbi) {
    F3DEX2::setup(gbi);
    installCommands(*gbi, {{0x08, line3D}});
}

} // namespace L3DEX2

} // namespace Tarq
