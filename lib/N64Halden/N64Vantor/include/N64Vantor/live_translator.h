#pragma once
// Set-up of the live MIPS translator.
#include <cstdint>

namespace N64Vantor {

// The MIPS decoder's process-wide options: switches that make it print
// assembler pseudo-instructions in place of the plain instructions they stand
// for. Live translation needs the plain instructions.
struct DecoderOptions {
    std::uint8_t pseudo_move = 1;  // or/addu with $zero as move
    std::uint8_t pseudo_b = 1;     // beq $zero, $zero as b
    std::uint8_t pseudo_beqz = 1;  // beq with $zero as beqz
    std::uint8_t pseudo_bnez = 1;  // bne with $zero as bnez
    std::uint8_t pseudo_negu = 1;  // subu from $zero as negu
};

DecoderOptions& decoder_options();

// Clears the five pseudo-instruction switches; called once before mods load.
void live_translator_init();

}  // namespace N64Vantor
