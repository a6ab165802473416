// The demo program's one addition to the shipped program: the row of the
// made-up microcode the demo cartridge carries, in the renderer's database
// before the renderer starts.
#include "aesk_testing/tarq/game_picture_support.h"

namespace {

const bool demo_microcode_known = (game_picture::registerMicrocode(), true);

}  // namespace
