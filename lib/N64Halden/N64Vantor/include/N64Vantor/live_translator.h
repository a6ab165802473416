#pragma once
// Set-up of the live MIPS translator.

namespace N64Vantor {

// Sets the decoder's pseudo-instruction switches the way translation needs
// them: b and negu stay (they are translated by name), beqz, bnez, move, not
// and bal are reported as the plain beq, bne, or, nor and bgezal that the
// operation tables know. Called once, before mods load.
void live_translator_init();

}  // namespace N64Vantor
