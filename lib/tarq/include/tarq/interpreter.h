#pragma once
// Display-list interpretation: the interpreter walks a graphics task's
// display lists, or a buffer of raw RDP commands, into the state.
//
// Least form: no instruction set is decoded yet. The interpreter keeps what
// it was handed, so the application's routing of each task can be seen, and
// walks nothing.
#include <cstdint>

namespace Tarq {

class State;

class Interpreter {
public:
    // What the last call of each kind was given.
    struct DisplayListCall {
        uint32_t address = 0;
        const uint8_t *pointer = nullptr;
    };
    struct RDPListCall {
        uint32_t address = 0;
        const uint8_t *start = nullptr;
        const uint8_t *end = nullptr;
    };

    State *state = nullptr;
    uint64_t displayListCount = 0;
    uint64_t rdpListCount = 0;
    DisplayListCall lastDisplayList;
    RDPListCall lastRDPList;

    Interpreter();
    ~Interpreter();
    Interpreter(const Interpreter &) = delete;
    Interpreter &operator=(const Interpreter &) = delete;

    void setup(State *state);
    // `pointer` is the host address of `address` in RDRAM.
    void processDisplayLists(uint32_t address, const uint8_t *pointer);
    // Raw RDP commands from `start` (the host address of `address`) to `end`;
    // a null `end` means the buffer's end is not known.
    void processRDPLists(uint32_t address, const uint8_t *start, const uint8_t *end);
};

} // namespace Tarq
