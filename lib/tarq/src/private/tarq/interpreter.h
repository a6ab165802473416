#pragma once
// Display-list interpretation: the interpreter selects the instruction set
// of the microcode a task loads and walks the task's display list, or a
// buffer of raw RDP commands, handing each command to its handler.
#include <cstdint>

#include "tarq/gbi.h"

namespace Tarq {

class State;

class Interpreter {
public:
    State *state = nullptr;
    GBIManager gbiManager;
    GBI *currentGBI = nullptr;
    // The opcode of the extended commands; 0 = off.
    uint8_t extendedOpcode = 0;
    CommandHandler extendedDispatcher = nullptr;
    uint32_t lastTextAddress = 0;
    uint32_t lastDataAddress = 0;
    // Commands run by walks so far; a walk stops at the State's bound.
    uint64_t commandCount = 0;

    Interpreter();
    ~Interpreter();
    Interpreter(const Interpreter &) = delete;
    Interpreter &operator=(const Interpreter &) = delete;

    void setup(State *state);
    // Selects the instruction set for a microcode whose text and data are at
    // these addresses; detects again only when one of them changed.
    void loadUCodeGBI(uint32_t textAddress, uint32_t dataAddress, bool taskStart);
    // `pointer` is the host address of `address` in RDRAM.
    void processDisplayLists(uint32_t address, const uint8_t *pointer);
    // Raw RDP commands in [first, last); a null `last` walks nothing.
    void processRDPLists(uint32_t address, const uint8_t *first, const uint8_t *last);
    // Ends the walk in progress from inside a handler; the walk writes one
    // line naming `reason` when it returns.
    void abortWalk(const uint8_t *&cursor, const char *reason);

private:
    void beginWalk(uint32_t address);
    void endWalk();

    const char *abortReason = nullptr;
    uint64_t walkCommands = 0;
};

} // namespace Tarq
