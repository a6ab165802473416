#include "tarq/interpreter.h"

namespace Tarq {

Interpreter::Interpreter() = default;

Interpreter::~Interpreter() = default;

void Interpreter::setup(State *setupState) { state = setupState; }

void Interpreter::processDisplayLists(uint32_t address, const uint8_t *pointer) {
    displayListCount++;
    lastDisplayList = {address, pointer};
}

void Interpreter::processRDPLists(uint32_t address, const uint8_t *start, const uint8_t *end) {
    rdpListCount++;
    lastRDPList = {address, start, end};
}

} // namespace Tarq
