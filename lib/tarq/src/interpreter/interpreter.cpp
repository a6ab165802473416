/*
 * Walks display lists and RDP command buffers in emulated RDRAM, passing each command to a handler
 * picked by its opcode. loadUCodeGBI must first have recognised a microcode, or
 * processDisplayLists runs no commands; processRDPLists takes its table from the RDP instead. Both
 * walks are bracketed by beginWalk and endWalk, which share the command count and the abort
 * reason. Handlers steer a walk through the cursor they get by reference, and a null cursor ends
 * it.
 */
#include "tarq/interpreter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "families/families.h"
#include "tarq/state.h"

namespace Tarq {

// The dispatcher is only fetched here; it is not called until an extended opcode has been set.
Interpreter::Interpreter() : extendedDispatcher(GBIExtended::getDispatcher()) {}

Interpreter::~Interpreter() = default;

void Interpreter::setup(State *setupState) {
    state = setupState;
    // Handlers reach the walk through the State; its set-up record names
    // this interpreter too once the application hands it over.
    if (state != nullptr && state->core.interpreter == nullptr) {
        state->core.interpreter = this;
    }
}

void Interpreter::loadUCodeGBI(uint32_t textAddress, uint32_t dataAddress, bool taskStart) {
    if (state == nullptr) {
        return;
    }
    if (!taskStart) {
        // Draws gathered under the current microcode are flushed before the GBI can change.
        state->flushDrawGroup();
    }
    // Keeps 24 address bits and aligns down to 8 bytes, so aliases compare equal: 0x80123456
    // becomes 0x123450.
    textAddress &= 0xFFFFF8u;
    dataAddress &= 0xFFFFF8u;
    if (textAddress != lastTextAddress || dataAddress != lastDataAddress) {
        currentGBI = gbiManager.findGBI(state->rdram, state->rdramSize, textAddress, dataAddress);
        if (currentGBI != nullptr) {
            state->rsp->setGBI(*currentGBI);
        }
        // A failed detection is not repeated until an address changes.
        lastTextAddress = textAddress;
        lastDataAddress = dataAddress;
    }
    if (currentGBI == nullptr) {
        return;
    }
    // The callback runs on every successful load, even when the addresses match the last ones and
    // no detection took place.
    void (*callback)(State &) = taskStart ? currentGBI->onTaskLoad : currentGBI->onUCodeLoad;
    if (callback != nullptr) {
        callback(*state);
    }
}

void Interpreter::abortWalk(const uint8_t *&cursor, const char *reason) {
    // The first reason wins, so a follow-on failure cannot hide the cause. Only the pointer is
    // kept, so the text must outlive the walk; string literals do.
    if (abortReason == nullptr) {
        abortReason = reason;
    }
    cursor = nullptr;
}

void Interpreter::beginWalk(uint32_t address) {
    state->displayListAddress = address;
    state->displayListCounter++;
    state->checkFramebufferRAM();
    abortReason = nullptr;
    walkCommands = 0;
}

// Called on early exits too, so that the counts and any abort reason are reported for each walk
// begun.
void Interpreter::endWalk() {
    commandCount += walkCommands;
    if (abortReason != nullptr) {
        std::fprintf(stderr, "(AESK) Display list at 0x%08X ended early: %s.\n", state->displayListAddress,
                     abortReason);
        state->warn(abortReason);
    }
}

void Interpreter::processDisplayLists(uint32_t address, const uint8_t *pointer) {
    if (state == nullptr) {
        return;
    }
    beginWalk(address);
    // A walk that ended early leaves its calls behind; each list starts on
    // an empty stack.
    state->returnAddressStack.clear();
    if (currentGBI == nullptr) {
        endWalk();
        return;
    }
    const uint8_t *cursor = pointer;
    if (currentGBI->onListStart != nullptr) {
        // The hook may replace the starting cursor; if it returns null, the loop is skipped but
        // onListEnd still runs.
        cursor = currentGBI->onListStart(*state, address, pointer);
    }
    while (cursor != nullptr) {
        if (!state->isRDRAMPointer(cursor, 8)) {
            abortWalk(cursor, "the list leaves RDRAM");
            break;
        }
        // Guards against lists that branch back to themselves: exactly MaxCommandsPerWalk commands
        // may run, and the next one aborts.
        if (++walkCommands > State::MaxCommandsPerWalk) {
            abortWalk(cursor, "too many commands, the list may loop");
            break;
        }
        const uint8_t op = uint8_t(readWord(cursor, 0) >> 24);
        // Tested before the microcode's own table, so the chosen opcode is taken over completely.
        // Zero means that no opcode is set.
        if (extendedOpcode != 0 && op == extendedOpcode) {
            if (extendedDispatcher != nullptr) {
                extendedDispatcher(*state, cursor);
            }
        } else if (CommandHandler handler = currentGBI->commands[op]; handler != nullptr) {
            handler(*state, cursor);
        }
        if (cursor == nullptr) {
            break;
        }
        // Kept as an address, so a cursor set before RDRAM is caught by the
        // bounds test rather than formed as a pointer.
        cursor = reinterpret_cast<const uint8_t *>(reinterpret_cast<uintptr_t>(cursor) + 8);
    }
    if (currentGBI->onListEnd != nullptr) {
        currentGBI->onListEnd(*state);
    }
    endWalk();
}

void Interpreter::processRDPLists(uint32_t address, const uint8_t *first, const uint8_t *last) {
    if (state == nullptr) {
        return;
    }
    beginWalk(address);
    RDP &rdp = *state->rdp;
    const GBI *gbi = rdp.rdpGBI;
    if (gbi == nullptr || first == nullptr || last == nullptr || first >= last) {
        endWalk();
        return;
    }
    // Only the committed RDRAM is walked.
    const uint8_t *end = state->rdram + state->rdramSize;
    if (!state->isRDRAMPointer(first, 1)) {
        // abortWalk needs a cursor to clear; this one is a throwaway, as the loop has not started.
        const uint8_t *nowhere = nullptr;
        abortWalk(nowhere, "the RDP buffer lies outside RDRAM");
        endWalk();
        return;
    }
    last = std::min(last, end);

    // Finishes a command cut off by the end of the previous buffer. With 8 of 16 bytes held, the
    // next 8 complete it; if fewer arrive, the counts are updated and the rest waits for another
    // buffer.
    if (rdp.pendingCommandMissing > 0) {
        const uint32_t n = uint32_t(std::min<ptrdiff_t>(rdp.pendingCommandMissing, last - first));
        std::memcpy(rdp.pendingCommand.data() + rdp.pendingCommandHeld, first, n);
        first += n;
        if (n < rdp.pendingCommandMissing) {
            rdp.pendingCommandHeld += n;
            rdp.pendingCommandMissing -= n;
            endWalk();
            return;
        }
        const uint8_t *command = rdp.pendingCommand.data();
        if (CommandHandler handler = gbi->commands[readWord0Bits(command, 24, 6)]; handler != nullptr) {
            handler(*state, command);
        }
        rdp.pendingCommandHeld = 0;
        rdp.pendingCommandMissing = 0;
        walkCommands++;
    }

    while (first != nullptr && first < last) {
        if (!state->isRDRAMPointer(first, 1)) {
            abortWalk(first, "the RDP buffer leaves RDRAM");
            break;
        }
        if (++walkCommands > State::MaxCommandsPerWalk) {
            abortWalk(first, "too many commands, the buffer may loop");
            break;
        }
        const uint8_t op = uint8_t(readWord0Bits(first, 24, 6));
        const uint8_t *cursor = first;
        uint32_t length = 8;
        if (extendedOpcode != 0 && op == extendedOpcode) {
            if (extendedDispatcher != nullptr) {
                extendedDispatcher(*state, cursor);
            }
        } else {
            length = 8u * rdp.commandLengths[op];
            const ptrdiff_t present = last - first;
            // The tail is saved for the next call instead of being run, since a handler would read
            // past the end of the buffer.
            if (length > present) {
                std::memcpy(rdp.pendingCommand.data(), first, size_t(present));
                rdp.pendingCommandHeld = uint32_t(present);
                rdp.pendingCommandMissing = length - uint32_t(present);
                break;
            }
            if (CommandHandler handler = gbi->commands[op]; handler != nullptr) {
                // The handler gets its own copy of the cursor, so the step below depends on the
                // length table alone.
                const uint8_t *copy = cursor;
                handler(*state, copy);
            }
        }
        if (cursor == nullptr) {
            break;
        }
        // For extended commands length is still 8, as their handlers have already moved past the
        // other slots: a 24-byte one advances 16 there and 8 here.
        first = cursor + length;
    }
    endWalk();
}

} // namespace Tarq
