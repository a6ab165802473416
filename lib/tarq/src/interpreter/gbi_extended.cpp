// The extended commands: display lists written for this renderer enable
// them with the control form of the no-operation command, which picks an
// opcode the microcode does not need; every command with that opcode is
// then one of the ids below (word 0 bits 0-23), with its arguments in word
// 1 and, for the longer ones, the words of the following 8-byte slots.
#include <array>
#include <cstring>

#include "families/families.h"
#include "tarq/interpreter.h"
#include "tarq/rdp.h"
#include "tarq/state.h"

namespace Tarq {

namespace GBIExtended {

namespace {

// Word k of the command (0, 1 the first slot, 2, 3 the second, ...).
uint32_t word(const uint8_t *c, uint32_t k) { return readWord(c, k); }
uint32_t bits(uint32_t value, uint32_t shift, uint32_t width) {
    // Shifting a 32-bit value by 32 is undefined, so a full-width request takes the all-ones mask
    // instead of computing it. With shift 12 and width 12, 0x00ABC123 gives 0xABC.
    return (value >> shift) & (width >= 32 ? ~0u : (1u << width) - 1);
}
int32_t high16(uint32_t value) { return int32_t(value >> 16); }
int32_t low16(uint32_t value) { return int32_t(value & 0xFFFF); }
// The signed pair sign-extends each half, the unsigned pair above does not: for 0xFFFC0008 these
// two give -4 and 8, while high16 gives 65532. Picking the wrong pair turns small negative offsets
// into huge positive ones.
int32_t signedHigh16(uint32_t value) { return int16_t(value >> 16); }
int32_t signedLow16(uint32_t value) { return int16_t(value & 0xFFFF); }

// Lengths in bytes, by id.
constexpr std::array<uint8_t, CommandCount> Lengths = {
    8,  8,  24, 16, 16, 16, 16, 16, 24, 8, 8, 8, 16, 8, 8, 8, 8, 8, 8, 16, 16, 8, 8, 8, 8, 8,
    8,  8,  8,  8,  8,  8,  8,  8,  8,  8, 8, 8, 8,  8, 8, 8, 8, 8, 8, 8,  8,  8, 16, 16, 8, 8,
};

// False (and the walk ended) when the command's later slots leave RDRAM.
bool fits(State &state, const uint8_t *&cursor, uint32_t length) {
    if (state.isRDRAMPointer(cursor, length)) {
        return true;
    }
    // This sets the cursor to null, which is how the walk learns to stop. A handler that gets
    // false must therefore return at once, without reading its later words or calling consume on
    // the null cursor.
    state.interpreter()->abortWalk(cursor, "an extended command leaves RDRAM");
    return false;
}

// The slots after the first; the walk adds the last 8.
void consume(const uint8_t *&cursor, uint32_t length) { cursor += length - 8; }

// Both origins are 12-bit fields, but their position in the word differs between commands, so the
// caller passes the two shifts.
ExtendedAlignment origins(uint32_t w, uint32_t leftShift, uint32_t rightShift) {
    ExtendedAlignment a;
    a.leftOrigin = uint16_t(bits(w, leftShift, 12));
    a.rightOrigin = uint16_t(bits(w, rightShift, 12));
    return a;
}

// Origins at w1 bits 0-11 and 12-23, signed offsets in w2 and w3.
ExtendedAlignment alignment(const uint8_t *c) {
    // Reads up to word 3, so the caller must have checked at least 16 bytes with fits first.
    ExtendedAlignment a = origins(word(c, 1), 0, 12);
    a.ulxOffset = signedHigh16(word(c, 2));
    a.ulyOffset = signedLow16(word(c, 2));
    a.lrxOffset = signedHigh16(word(c, 3));
    a.lryOffset = signedLow16(word(c, 3));
    return a;
}

// A handler that does nothing still gives the id a non-null table entry; the walk then steps over
// its single slot.
void ignored(State &, const uint8_t *&) {}

// The 16-byte commands of the RSP read words 1-3 and then step past them.
template <typename Apply> void rsp16(State &state, const uint8_t *&c, Apply &&apply) {
    // The bounds check comes before the reads, since the display-list walk has only vouched for
    // the first 8 bytes.
    if (!fits(state, c, 16)) {
        return;
    }
    // The callback gets the words by value and not the cursor, so it cannot disturb the step that
    // follows. All three words must be read before consume moves the cursor off them.
    apply(*state.rsp, word(c, 1), word(c, 2), word(c, 3));
    consume(c, 16);
}

// The transform-group bytes of ids 12 and 19, from word 2, in the order of
// the group record.
void groupBytes(uint32_t w2, uint8_t out[13]) {
    // Each row is a start bit and a width. The rows follow the record and not the bit order: entry
    // 7 comes from bits 22-23, while entry 8 goes back to bits 15-16. Together they cover bits 2
    // to 25 without gaps or overlap; bits 0 and 1 are left for transformGroup to read itself.
    static constexpr uint8_t Fields[13][2] = {{2, 1},  {3, 2},  {5, 2},  {7, 2},  {9, 2},  {11, 2}, {13, 2},
                                               {22, 2}, {15, 2}, {24, 2}, {17, 2}, {20, 2}, {19, 1}};
    for (int i = 0; i < 13; i++) {
        out[i] = uint8_t(bits(w2, Fields[i][0], Fields[i][1]));
    }
}

// Ids 12 and 19 share one layout and differ only in the edit flag handed to the RSP, so a change
// to the bit fields here affects both.
void transformGroup(State &state, const uint8_t *&c, bool edit) {
    rsp16(state, c, [edit](RSP &rsp, uint32_t w1, uint32_t w2, uint32_t) {
        uint8_t flags[13];
        groupBytes(w2, flags);
        rsp.setTransformGroup(w1, bits(w2, 0, 1) != 0, bits(w2, 1, 1), flags, edit);
    });
}

void setViewport(State &s, const uint8_t *&c) {
    // The viewport address is in word 3 and the origin in word 1; the two offsets are passed as
    // zero because this command carries none. setViewportAlign is the one that supplies them.
    rsp16(s, c, [](RSP &rsp, uint32_t w1, uint32_t, uint32_t w3) { rsp.setViewport(w3, uint16_t(bits(w1, 0, 12)), 0, 0); });
}
void setViewportAlign(State &s, const uint8_t *&c) {
    rsp16(s, c, [](RSP &rsp, uint32_t w1, uint32_t w2, uint32_t) {
        // Word 2 holds two signed offsets, so 0xFFF00010 passes -16 and 16.
        rsp.setViewportOrigin(uint16_t(bits(w1, 0, 12)), int16_t(signedHigh16(w2)), int16_t(signedLow16(w2)));
    });
}
// Single-slot handlers like this one read only words 0 and 1, which the display-list walk has
// already bounds-checked, so they need neither fits nor consume.
void vertexTestBegin(State &s, const uint8_t *&c) { s.rsp->testVertex(bits(word(c, 1), 0, 8)); }
void vertexTestEnd(State &s, const uint8_t *&) { s.rsp->testVertexEnd(); }
void matrixGroup(State &s, const uint8_t *&c) { transformGroup(s, c, false); }
void popMatrixGroup(State &s, const uint8_t *&c) {
    s.rsp->popTransformGroups(bits(word(c, 1), 0, 8), bits(word(c, 0), 8, 1));
}
void forceBranch(State &s, const uint8_t *&c) { s.rsp->setForceBranch(bits(word(c, 1), 0, 1) != 0); }
void editGroupByAddress(State &s, const uint8_t *&c) { transformGroup(s, c, true); }
void vertex(State &s, const uint8_t *&c) {
    rsp16(s, c, [](RSP &rsp, uint32_t w1, uint32_t, uint32_t w3) {
        // Word 1 packs two byte-sized arguments, passed with bits 8-15 first and bits 0-7 second.
        // For 0x2010 they are 0x20 and 0x10.
        rsp.setVertexWithVelocity(w3, bits(w1, 8, 8), bits(w1, 0, 8));
    });
}
// The push and pop handlers take no arguments from the command; the RSP or RDP object they forward
// to does the work.
void pushViewport(State &s, const uint8_t *&) { s.rsp->pushViewport(); }
void popViewport(State &s, const uint8_t *&) { s.rsp->popViewport(); }
void pushOtherMode(State &s, const uint8_t *&) { s.rsp->pushOtherMode(); }
void popOtherMode(State &s, const uint8_t *&) { s.rsp->popOtherMode(); }
void pushProjectionMatrix(State &s, const uint8_t *&) { s.rsp->pushMatrices(); }
void popProjectionMatrix(State &s, const uint8_t *&) { s.rsp->popMatrices(); }
void pushGeometryMode(State &s, const uint8_t *&) { s.rsp->pushGeometryMode(); }
void popGeometryMode(State &s, const uint8_t *&) { s.rsp->popGeometryMode(); }
void setExtMatrix2(State &s, const uint8_t *&c) { s.rsp->setExtMatrix2(word(c, 1)); }
void setExtMatrix1(State &s, const uint8_t *&c) { s.rsp->setExtMatrix1(word(c, 1)); }
// The command's bit is inverted on the way: 1 keeps near clipping on, and 0 asks the RSP for no
// near clipping.
void setNearClipping(State &s, const uint8_t *&c) { s.rsp->setNoNearClipping(bits(word(c, 1), 0, 1) == 0); }
void matrixFloat(State &s, const uint8_t *&c) {
    rsp16(s, c, [](RSP &rsp, uint32_t w1, uint32_t, uint32_t w3) {
        // The parameter byte is XORed with the RSP's pushMask, so the bits set in the mask reach
        // matrixFloat flipped and the others unchanged.
        rsp.matrixFloat(w3, uint8_t(bits(w1, 0, 8) ^ rsp.pushMask));
    });
}
void setVertexOverride(State &s, const uint8_t *&c) {
    rsp16(s, c, [](RSP &rsp, uint32_t w1, uint32_t w2, uint32_t w3) {
        // Bit 0 of word 1 is a flag and bits 1-4 an index-sized field from 0 to 15, passed in the
        // opposite order. Words 2 and 3 go through whole.
        rsp.setVertexOverride(bits(w1, 1, 4), bits(w1, 0, 1) != 0, w2, w3);
    });
}

void textureRectangle(State &state, const uint8_t *&c) {
    if (!fits(state, c, 24)) {
        return;
    }
    const uint32_t w1 = word(c, 1), w2 = word(c, 2), w3 = word(c, 3), w4 = word(c, 4), w5 = word(c, 5);
    // The flip bit lies inside the left origin field: an origin with bit 4
    // set flips too.
    const ExtendedAlignment a = origins(w1, 3, 15);
    // The halves of words 2 and 3 are unsigned, up to 65535, while those of words 4 and 5 are
    // signed. Only the lowest three bits of word 1 are the tile, so it stays within 0 to 7.
    state.rdp->drawTexRectAligned(high16(w2), low16(w2), high16(w3), low16(w3), uint8_t(bits(w1, 0, 3)),
                                  int16_t(w4 >> 16), int16_t(w4), int16_t(w5 >> 16), int16_t(w5),
                                  bits(w1, 7, 1) != 0, a);
    // Moves 16 bytes on, to the last slot; the walk's own 8 then complete the 24. Adding the full
    // length here would skip the next command.
    consume(c, 24);
}

void fillRectangle(State &state, const uint8_t *&c) {
    if (!fits(state, c, 16)) {
        return;
    }
    const uint32_t w2 = word(c, 2), w3 = word(c, 3);
    // The origins start at bit 0 here, since this command has no other field in word 1.
    state.rdp->fillRect(high16(w2), low16(w2), high16(w3), low16(w3), origins(word(c, 1), 0, 12));
    consume(c, 16);
}

void setScissor(State &state, const uint8_t *&c) {
    if (!fits(state, c, 16)) {
        return;
    }
    const uint32_t w1 = word(c, 1), w2 = word(c, 2), w3 = word(c, 3);
    // The low two bits of word 1 are a separate argument, which pushes the origins up to bits 2-13
    // and 14-25.
    state.rdp->setScissor(uint8_t(bits(w1, 0, 2)), high16(w2), low16(w2), high16(w3), low16(w3),
                          origins(w1, 2, 14));
    consume(c, 16);
}

void setRectAlign(State &state, const uint8_t *&c) {
    if (!fits(state, c, 16)) {
        return;
    }
    state.rdp->setRectAlignment(alignment(c));
    consume(c, 16);
}

void setScissorAlign(State &state, const uint8_t *&c) {
    if (!fits(state, c, 24)) {
        return;
    }
    // The first 16 bytes are laid out as in setRectAlign; the third slot adds the bounds, read as
    // unsigned halves, unlike the offsets before them.
    ExtendedAlignment a = alignment(c);
    const uint32_t w4 = word(c, 4), w5 = word(c, 5);
    a.minX = high16(w4);
    a.minY = low16(w4);
    a.maxX = high16(w5);
    a.maxY = low16(w5);
    state.rdp->setScissorAlignment(a);
    consume(c, 24);
}

// Only the low 16 bits of word 1 are kept; higher ones are dropped by the cast.
void setRefreshRate(State &s, const uint8_t *&c) { s.setExtendedRefreshRate(uint16_t(word(c, 1))); }
void setFlag0(State &s, const uint8_t *&c) { s.rdp->setExtendedFlag0(bits(word(c, 1), 0, 1)); }
void setFlags12(State &s, const uint8_t *&c) { s.rdp->setExtendedFlags12(bits(word(c, 1), 0, 2)); }
void setFlag3(State &s, const uint8_t *&c) { s.rdp->setExtendedFlag3(bits(word(c, 1), 0, 1)); }
void setRenderToRAM(State &s, const uint8_t *&c) { s.setRenderToRAMOverride(uint8_t(bits(word(c, 1), 0, 1))); }
void pushScissor(State &s, const uint8_t *&) { s.rdp->pushScissor(); }
void popScissor(State &s, const uint8_t *&) { s.rdp->popScissor(); }
void pushCombine(State &s, const uint8_t *&) { s.rdp->pushCombine(); }
void popCombine(State &s, const uint8_t *&) { s.rdp->popCombine(); }
void pushEnvColor(State &s, const uint8_t *&) { s.rdp->pushEnvColor(); }
void popEnvColor(State &s, const uint8_t *&) { s.rdp->popEnvColor(); }
void pushBlendColor(State &s, const uint8_t *&) { s.rdp->pushBlendColor(); }
void popBlendColor(State &s, const uint8_t *&) { s.rdp->popBlendColor(); }
void pushFogColor(State &s, const uint8_t *&) { s.rdp->pushFogColor(); }
void popFogColor(State &s, const uint8_t *&) { s.rdp->popFogColor(); }
void pushFillColor(State &s, const uint8_t *&) { s.rdp->pushFillColor(); }
void popFillColor(State &s, const uint8_t *&) { s.rdp->popFillColor(); }
void pushPrimColor(State &s, const uint8_t *&) { s.rdp->pushPrimColor(); }
void popPrimColor(State &s, const uint8_t *&) { s.rdp->popPrimColor(); }
void setDitherNoiseStrength(State &s, const uint8_t *&c) {
    // The value is fixed point with 10 fraction bits: 512 gives 0.5, 1024 gives 1.0, and the
    // largest, 65535, just under 64.
    s.setDitherNoiseStrength(float(bits(word(c, 1), 0, 16)) / 1024.0f);
}
void setAddressing(State &s, const uint8_t *&c) { s.setExtendedAddressing(bits(word(c, 1), 0, 1) != 0); }
void setTexCoordWrap(State &s, const uint8_t *&c) {
    // Both halves are unsigned whole numbers turned into floats without scaling, the upper half
    // first.
    s.setTexCoordWrap(float(bits(word(c, 1), 16, 16)), float(bits(word(c, 1), 0, 16)));
}
void setRectMode(State &s, const uint8_t *&c) { s.rdp->setRectMode(uint8_t(bits(word(c, 1), 0, 2))); }

// Starts out all null; setupTable fills it at run time, and dispatch tests for null so that a
// command met before then does nothing.
std::array<CommandHandler, CommandCount> table = {};

} // namespace

void setupTable() {
    // Entry 0 doubles as the mark that the table is filled, so it must stay non-null for later
    // calls to return early.
    if (table[0] != nullptr) {
        return;
    }
    // The index is the command id found in display lists, so entries cannot be renumbered. A
    // handler's slot count must agree with its entry in Lengths.
    table[0] = ignored;
    table[1] = ignored;
    table[2] = textureRectangle;
    table[3] = fillRectangle;
    table[4] = setViewport;
    table[5] = setScissor;
    table[6] = setRectAlign;
    table[7] = setViewportAlign;
    table[8] = setScissorAlign;
    table[9] = setRefreshRate;
    table[10] = vertexTestBegin;
    table[11] = vertexTestEnd;
    table[12] = matrixGroup;
    table[13] = popMatrixGroup;
    table[14] = setFlag0;
    table[15] = setFlags12;
    table[16] = setFlag3;
    table[17] = forceBranch;
    table[18] = setRenderToRAM;
    table[19] = editGroupByAddress;
    table[20] = vertex;
    table[21] = pushViewport;
    table[22] = popViewport;
    table[23] = pushScissor;
    table[24] = popScissor;
    table[25] = pushOtherMode;
    table[26] = popOtherMode;
    table[27] = pushCombine;
    table[28] = popCombine;
    table[29] = pushProjectionMatrix;
    table[30] = popProjectionMatrix;
    table[31] = pushEnvColor;
    table[32] = popEnvColor;
    table[33] = pushBlendColor;
    table[34] = popBlendColor;
    table[35] = pushFogColor;
    table[36] = popFogColor;
    table[37] = pushFillColor;
    table[38] = popFillColor;
    table[39] = pushPrimColor;
    table[40] = popPrimColor;
    table[41] = pushGeometryMode;
    table[42] = popGeometryMode;
    table[43] = setDitherNoiseStrength;
    table[44] = setAddressing;
    table[45] = setExtMatrix2;
    table[46] = setExtMatrix1;
    table[47] = setNearClipping;
    table[48] = matrixFloat;
    table[49] = setVertexOverride;
    table[50] = setTexCoordWrap;
    table[51] = setRectMode;
}

void dispatch(State &state, const uint8_t *&cursor) {
    const uint32_t id = bits(word(cursor, 0), 0, 24);
    // An id outside the table leaves the cursor as it is, so the walk moves on by one 8-byte slot.
    if (id < CommandCount && table[id] != nullptr) {
        table[id](state, cursor);
    }
}

// Hands out the function rather than the table, so a caller can fetch it before setupTable has
// run.
CommandHandler getDispatcher() { return dispatch; }

void noop(State &state, const uint8_t *&cursor) {
    // Without the magic value in its low 24 bits this is a plain no-operation and must have no
    // effect.
    if (bits(word(cursor, 0), 0, 24) != ControlMagic) {
        return;
    }
    const uint32_t w1 = word(cursor, 1);
    // The top 4 bits of word 1 choose the action and the low 28 carry its argument, enough for a
    // segmented address with its segment number. 0x36001000 is action 3 with address 0x06001000,
    // segment 6.
    const uint32_t a = bits(w1, 0, 28);
    switch (w1 >> 28) {
    case 0: {
        // A completion marker the game polls.
        const uint32_t address = state.rsp->fromSegmented(a);
        // A marker address outside RDRAM is skipped and the walk goes on, unlike a bad call target
        // below, which ends it.
        if (state.isRDRAMRange(address, 4)) {
            const uint32_t one = 1;
            std::memcpy(state.rdram + address, &one, 4);
        }
        break;
    }
    case 1:
        state.setExtendedOpcode(uint8_t(a));
        break;
    case 2:
        state.disableExtendedGBI();
        break;
    case 3:
    case 4: {
        const uint32_t target = state.rsp->fromSegmented(a);
        // Checked before the return address is pushed, so a rejected call leaves nothing on the
        // stack. Eight bytes are enough for the first command; the walk checks the later ones
        // itself.
        if (!state.isRDRAMRange(target, 8)) {
            state.interpreter()->abortWalk(cursor, "an extended call leaves RDRAM");
            break;
        }
        // Action 3 is a call and action 4 a plain branch, which pushes nothing. The address pushed
        // is that of the call command itself, as the cursor has not moved yet.
        if ((w1 >> 28) == 3 && !state.pushReturnAddress(cursor)) {
            state.interpreter()->abortWalk(cursor, "display-list calls nest too deep");
            break;
        }
        // Set 8 bytes short because the walk adds 8 after each handler, landing exactly on the
        // target.
        cursor = state.rdram + target - 8;
        break;
    }
    default:
        break;
    }
}

} // namespace GBIExtended

} // namespace Tarq
