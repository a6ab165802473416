#pragma once
// Command handlers that several families share, and how a family's table
// of handlers (data: opcode -> handler) goes into its instruction set.
#include <cstdint>
#include <initializer_list>
#include <map>

#include "tarq/gbi.h"
#include "tarq/state.h"

namespace Tarq {

struct CommandEntry {
    uint8_t opcode;
    CommandHandler handler;
};

// Empties the microcode's own range 0x01-0xBF; the RDP handlers the
// manager installed above it stay unless the table names their opcodes.
void clearFamilyCommands(GBI &gbi);
void installCommands(GBI &gbi, std::initializer_list<CommandEntry> table);

// Word fields: bits [first, first + width).
inline uint32_t w0Bits(const uint8_t *cursor, uint32_t first, uint32_t width) {
    return readWord0Bits(cursor, first, width);
}
inline uint32_t w1Bits(const uint8_t *cursor, uint32_t first, uint32_t width) {
    return readWord1Bits(cursor, first, width);
}

namespace F3D {

std::map<uint32_t, uint32_t> constants();
void onLoad(State &state);
void noop(State &state, const uint8_t *&cursor);
void matrix(State &state, const uint8_t *&cursor);
void moveMem(State &state, const uint8_t *&cursor);
void vertex(State &state, const uint8_t *&cursor);
void displayList(State &state, const uint8_t *&cursor);
void sprite2DBase(State &state, const uint8_t *&cursor);
void rdpHalf1(State &state, const uint8_t *&cursor);
void rdpHalf2(State &state, const uint8_t *&cursor);
void clearGeometryMode(State &state, const uint8_t *&cursor);
void setGeometryMode(State &state, const uint8_t *&cursor);
void endDisplayList(State &state, const uint8_t *&cursor);
void setOtherModeL(State &state, const uint8_t *&cursor);
void setOtherModeH(State &state, const uint8_t *&cursor);
void texture(State &state, const uint8_t *&cursor);
void moveWord(State &state, const uint8_t *&cursor);
void popMatrix(State &state, const uint8_t *&cursor);
void setTextureImage(State &state, const uint8_t *&cursor);
void setDepthImage(State &state, const uint8_t *&cursor);
void setColorImage(State &state, const uint8_t *&cursor);

} // namespace F3D

namespace F3DVariantA {
void tri4(State &state, const uint8_t *&cursor);
}

namespace F3DEX {
void loadUCode(State &state, const uint8_t *&cursor);
void branchZ(State &state, const uint8_t *&cursor);
void modifyVertex(State &state, const uint8_t *&cursor);
void cullDisplayList(State &state, const uint8_t *&cursor);
} // namespace F3DEX

namespace F3DEX2 {
std::map<uint32_t, uint32_t> constants();
void onLoad(State &state);
void moveWord(State &state, const uint8_t *&cursor);
void setOtherModeL(State &state, const uint8_t *&cursor);
void setOtherModeH(State &state, const uint8_t *&cursor);
void rdpSetOtherMode(State &state, const uint8_t *&cursor);
} // namespace F3DEX2

namespace RDPCommands {
// The display-list texture rectangle; its parameters ride in word 1 of the
// two commands that follow it.
void texRect(State &state, const uint8_t *&cursor);
} // namespace RDPCommands

} // namespace Tarq
