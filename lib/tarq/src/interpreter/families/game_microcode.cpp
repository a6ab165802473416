// The game's own microcode (family 12): how its command words decode, its
// display lists as chains of linked blocks, and the commands that only
// change state (matrices, viewport, modes, texture, data-memory writes).
#include "game_microcode.h"

#include <cstring>

#include "families.h"
#include "tarq/interpreter.h"
#include "tarq/rdp.h"
#include "tarq/rsp.h"

namespace Tarq {

namespace GBICustom {

// callList refuses to push at MaxCallDepth, so the call stack stays within this reservation. The
// 64 rectangles are a starting capacity that the lists may outgrow.
CustomUcodeState::CustomUcodeState() {
    callStack.reserve(MaxCallDepth);
    anchored.reserve(64);
    previousAnchored.reserve(64);
}

CustomUcodeState::~CustomUcodeState() { closeSnapshot(*this); }

// The cast is unchecked: it holds only while the interpreter's current instruction set is one that
// setup filled.
CustomUcodeState &customState(State &state) {
    return *static_cast<CustomUcodeState *>(state.interpreter()->currentGBI->familyState.get());
}

namespace {

constexpr uint32_t CommandLength = 8;

void rdpNoop(State &, const uint8_t *&) {}

// RDRAM is kept as 32-bit words in host order, so console byte n sits at n ^ 3: addresses 0, 1, 2,
// 3 read host bytes 3, 2, 1, 0. An address past the end reads as 0.
uint8_t rdramByte(const State &state, uint32_t address) {
    return address < state.rdramSize ? state.rdram[address ^ 3] : 0;
}

void endWalk(State &state, const uint8_t *&cursor, const char *reason) {
    state.interpreter()->abortWalk(cursor, reason);
}

// Opens the block at `address`: the cursor lands on the block's link word,
// so the walk's step reaches its first command.
bool openBlock(State &state, CustomUcodeState &s, uint32_t address, const uint8_t *&cursor) {
    address &= 0xFFFFF8u;
    // Counts returns as well as calls and links, since endList comes through here too. startList
    // sets it back to 0.
    if (++s.blocksOpened > MaxBlocksPerWalk) {
        endWalk(state, cursor, "too many display-list blocks, the chain may loop");
        return false;
    }
    // One check covers the link word and the 32 command slots, 8 + 32 * 8 = 264 bytes. A long
    // command begun in the last slot can still reach past them, which is why such handlers call
    // commandInRDRAM.
    if (!state.isRDRAMRange(address, BlockSize)) {
        endWalk(state, cursor, "a display-list block lies outside RDRAM");
        return false;
    }
    const uint8_t *block = state.rdram + address;
    s.blockAddress = address;
    s.link = readWord(block, 0);
    s.blockEnd = reinterpret_cast<uintptr_t>(block) + BlockSize;
    cursor = block;
    return true;
}

// The flag tells applyBlockRule, which runs after the handler, that the cursor already stands on a
// new block's link word.
void jumpTo(State &state, CustomUcodeState &s, uint32_t address, const uint8_t *&cursor) {
    if (openBlock(state, s, address, cursor)) {
        s.redirect = true;
    }
}

// Runs after the handler, when the cursor stands on the last 8 bytes of the command just done.
// With a block at 0x1000 the end is 0x1108, so a command that finishes in the slot at 0x1100 sends
// the walk on to the linked block.
void applyBlockRule(State &state, CustomUcodeState &s, const uint8_t *&cursor) {
    if (s.redirect) {
        s.redirect = false;
        return;
    }
    if (cursor != nullptr && reinterpret_cast<uintptr_t>(cursor) + CommandLength == s.blockEnd) {
        openBlock(state, s, s.link, cursor);
        s.redirect = false;
    }
}

uint32_t addressWord(const uint8_t *cursor) { return readWord(cursor, 1) & 0xFFFFF8u; }

// The stored high word carries the opcode in its top byte, as reset writes it, so the two words
// form a complete RDP command that forwardRDP recognises as 0x2F.
void sendOtherModes(State &state, CustomUcodeState &s) {
    forwardRDP(state, s, s.u32(Dmem::OtherModeH), s.u32(Dmem::OtherModeL));
}

// Elements are 16.16, so 0x00018000 gives 1.5. Vectors are rows, so column 1 produces y and
// negating it flips that output. Callers ask for this on the projection and combined matrices,
// which yield clip y, and not on the model-view.
float4x4 dmemMatrixToFloat(const CustomUcodeState &s, uint32_t base, bool negateY) {
    float4x4 m;
    for (uint32_t r = 0; r < 4; r++) {
        for (uint32_t c = 0; c < 4; c++) {
            m.m[4 * r + c] = float(double(s.matrixElement(base, r, c)) / 65536.0);
        }
        if (negateY) {
            m.m[4 * r + 1] = -m.m[4 * r + 1];
        }
    }
    return m;
}

// Model-view times projection in 16.16: 1.5 * 2.0 is 0x18000 * 0x20000 = 0x300000000, and the
// shift leaves 0x30000, or 3.0. Integer halves fill the first 32 bytes and fractions the next 32,
// the layout matrixElement reads.
void computeCombined(CustomUcodeState &s) {
    for (uint32_t i = 0; i < 4; i++) {
        for (uint32_t c = 0; c < 4; c++) {
            int64_t sum = 0;
            for (uint32_t k = 0; k < 4; k++) {
                sum += int64_t(s.matrixElement(Dmem::ModelView, i, k)) * s.matrixElement(Dmem::Projection, k, c);
            }
            const uint32_t v = uint32_t(saturate32(sum >> 16));
            s.put16(Dmem::Combined + 8 * i + 2 * c, uint16_t(v >> 16));
            s.put16(Dmem::Combined + 32 + 8 * i + 2 * c, uint16_t(v));
        }
    }
}

// The handlers of the 21 commands.

void noop(State &, const uint8_t *&) {}

// Bit 16 of word 0 picks the matrix. Only the model-view branch recomputes the combined matrix;
// after a projection load the old product stays in use until the next model-view load.
void loadMatrix(State &state, const uint8_t *&cursor) {
    CustomUcodeState &s = customState(state);
    RSP &rsp = *state.rsp;
    const uint32_t address = addressWord(cursor);
    const bool projection = (readWord(cursor, 0) >> 16) & 1;
    copyToDmem(state, s, address, projection ? Dmem::Projection : Dmem::ModelView, 64);
    if (projection) {
        rsp.updateMatrix(dmemMatrixToFloat(s, Dmem::Projection, true), address,
                         uint8_t(rsp.projectionMask | rsp.loadMask));
        // Gives the RSP the product that data memory still holds, so its positions agree with
        // those of transformVertices. This follows updateMatrix so that these values are the ones
        // left standing.
        rsp.combinedMatrix = dmemMatrixToFloat(s, Dmem::Combined, true);
        rsp.combinedForced = 1;
        rsp.modelViewChanged = 0;
    } else {
        computeCombined(s);
        rsp.updateMatrix(dmemMatrixToFloat(s, Dmem::ModelView, false), address, uint8_t(rsp.loadMask & 0xFF));
    }
}

void loadColorTable(State &state, const uint8_t *&cursor) {
    CustomUcodeState &s = customState(state);
    const uint32_t w0 = readWord(cursor, 0);
    // Bits 12-15 hold a row count less one and bits 3-11 a row length less 8: low bits 0x1018 give
    // 2 * 32 = 64 bytes. copyToDmem cuts the total at the end of data memory.
    const uint32_t count = (((w0 >> 12) & 0xF) + 1) * ((w0 & 0xFF8) + 8);
    copyToDmem(state, s, addressWord(cursor), Dmem::ColorTable, count);
}

void moveMem(State &state, const uint8_t *&cursor) {
    if (!commandInRDRAM(state, cursor, 24)) {
        return;
    }
    CustomUcodeState &s = customState(state);
    const uint32_t index = (readWord(cursor, 0) >> 16) & 0xFF;
    const uint32_t destination = s.u16(Dmem::MoveMemTable + index) & 0xFFF;
    // Fills up to the next 16-byte boundary: 16 bytes for a destination of 0x120, 8 for 0x128. The
    // command is 24 bytes long either way.
    const uint32_t count = 16 - (destination & 0xF);
    for (uint32_t j = 0; j < count; j++) {
        s.put8(destination + j, uint8_t(readWord(cursor, 2 + j / 4) >> (24 - 8 * (j % 4))));
    }
    // True when the bytes written overlap the viewport; a viewport newly set by the list drops the
    // origin decided for earlier geometry.
    if (destination <= 0x12F && destination + count >= 0x121) {
        s.originMode = OriginCentre;
    }
    updateViewport(state, s);
    cursor += 16;
}

void moveWord(State &state, const uint8_t *&cursor) {
    CustomUcodeState &s = customState(state);
    const uint32_t w0 = readWord(cursor, 0);
    // The low byte of word 0 is a byte offset into the table, and the bits above it are added to
    // the address found there. The opcode falls outside the 12-bit mask.
    const uint32_t destination = (s.u16(Dmem::MoveWordTable + (w0 & 0xFF)) + (w0 >> 8)) & 0xFFF;
    s.put32(destination, readWord(cursor, 1));
    // A four-byte write at 0x11D reaches 0x120, the first viewport byte.
    if (destination >= 0x11D && destination <= 0x12F) {
        s.originMode = OriginCentre;
    }
    updateViewport(state, s);
}

void texture(State &state, const uint8_t *&cursor) {
    CustomUcodeState &s = customState(state);
    const uint32_t w0 = readWord(cursor, 0);
    s.put32(Dmem::Texture, w0);
    s.put32(Dmem::GeometryMode, (s.geometry() & ~GeoTexture) | ((w0 & 1) ? GeoTexture : 0));
}

void setOtherModeHBits(State &state, const uint8_t *&cursor) {
    if (!commandInRDRAM(state, cursor, 16)) {
        return;
    }
    CustomUcodeState &s = customState(state);
    // Word 1 gives the bits to set and word 2 the old bits to keep. The result must still hold
    // 0x2F in its opcode bits, or forwardRDP would take the pair for another command.
    s.put32(Dmem::OtherModeH, readWord(cursor, 1) | (readWord(cursor, 2) & s.u32(Dmem::OtherModeH)));
    sendOtherModes(state, s);
    cursor += 8;
}

void setOtherModeLBits(State &state, const uint8_t *&cursor) {
    if (!commandInRDRAM(state, cursor, 16)) {
        return;
    }
    CustomUcodeState &s = customState(state);
    s.put32(Dmem::OtherModeL, readWord(cursor, 1) | (readWord(cursor, 2) & s.u32(Dmem::OtherModeL)));
    sendOtherModes(state, s);
    cursor += 8;
}

void setOtherModeField(State &state, const uint8_t *&cursor, uint32_t where) {
    CustomUcodeState &s = customState(state);
    const uint32_t w0 = readWord(cursor, 0);
    // Field width in bits 0-4, position in bits 8-12: width 2 at 20 gives the mask 0x300000. Word
    // 1 is merged unmasked, so its value must already be in position.
    const uint32_t mask = ((1u << (w0 & 0x1F)) - 1) << ((w0 >> 8) & 0x1F);
    s.put32(where, (s.u32(where) & ~mask) | readWord(cursor, 1));
    sendOtherModes(state, s);
}

void setOtherModeH(State &state, const uint8_t *&cursor) { setOtherModeField(state, cursor, Dmem::OtherModeH); }
void setOtherModeL(State &state, const uint8_t *&cursor) { setOtherModeField(state, cursor, Dmem::OtherModeL); }

// Changes data memory alone; the RSP model learns the mode in emitTriangle, when a triangle is
// drawn.
void setGeometryMode(State &state, const uint8_t *&cursor) {
    CustomUcodeState &s = customState(state);
    s.put32(Dmem::GeometryMode, s.geometry() | readWord(cursor, 1));
}

void clearGeometryMode(State &state, const uint8_t *&cursor) {
    CustomUcodeState &s = customState(state);
    s.put32(Dmem::GeometryMode, s.geometry() & ~readWord(cursor, 1));
}

void callList(State &state, const uint8_t *&cursor) {
    CustomUcodeState &s = customState(state);
    if (s.callStack.size() >= MaxCallDepth) {
        endWalk(state, cursor, "display-list calls nest too deep");
        return;
    }
    const uintptr_t block = reinterpret_cast<uintptr_t>(state.rdram) + s.blockAddress;
    // Stores the position after the call relative to its block: a call at offset 0x20 stores 0x28.
    // endList takes the 8 off again, since the walk's step adds it.
    s.callStack.push_back({s.blockAddress, uint32_t(reinterpret_cast<uintptr_t>(cursor) - block) + 8});
    jumpTo(state, s, addressWord(cursor), cursor);
}

void branchList(State &state, const uint8_t *&cursor) {
    jumpTo(state, customState(state), addressWord(cursor), cursor);
}

void endList(State &state, const uint8_t *&cursor) {
    CustomUcodeState &s = customState(state);
    if (s.callStack.empty()) {
        cursor = nullptr;
        return;
    }
    const ReturnEntry entry = s.callStack.back();
    s.callStack.pop_back();
    // Reopening the caller's block restores its link and end, which the called list replaced.
    if (!openBlock(state, s, entry.blockAddress, cursor)) {
        return;
    }
    // The block rule still applies to the return position: a call in a
    // block's last slot returns into the linked block.
    cursor += entry.offset - 8;
}

void nextBlock(State &state, const uint8_t *&cursor) {
    CustomUcodeState &s = customState(state);
    jumpTo(state, s, s.link, cursor);
}

// Index 0-20 of the command table.
constexpr CommandHandler Commands[21] = {
    noop,          loadMatrix,    loadColorTable, moveMem,      loadVertices,    drawTerrain,
    callList,      branchList,    triangle,       setOtherModeHBits, drawSprite, moveWord,
    texture,       setOtherModeH, setOtherModeL,  endList,      setGeometryMode, clearGeometryMode,
    nextBlock,     quad,          setOtherModeLBits,
};

void listEnd(State &state) { closeSnapshot(customState(state)); }

} // namespace

bool commandInRDRAM(State &state, const uint8_t *&cursor, uint32_t length) {
    if (state.isRDRAMPointer(cursor, length)) {
        return true;
    }
    endWalk(state, cursor, "a command runs past the end of RDRAM");
    return false;
}

void copyToDmem(State &state, CustomUcodeState &s, uint32_t address, uint32_t dmem, uint32_t count) {
    dmem &= 0xFFF;
    count = std::min<uint32_t>(count, 4096 - dmem);
    for (uint32_t j = 0; j < count; j++) {
        s.dmem[dmem + j] = rdramByte(state, address + j);
    }
}

void reset(State &state) {
    CustomUcodeState &s = customState(state);
    // The image comes first because the lines below overwrite parts of it. Just the lower 2048
    // bytes are loaded, so the upper half, with the colour table, keeps its contents from earlier
    // tasks.
    copyToDmem(state, s, state.interpreter()->lastDataAddress, 0, 2048);
    s.put32(Dmem::GeometryMode, 0);
    s.put32(Dmem::OtherModeH, 0x2F000000);
    s.put32(Dmem::OtherModeL, 0);
    s.put16(Dmem::FogMax, 0x00FF);
    s.callStack.clear();
    s.blockEnd = 0;
    s.redirect = false;
    s.viewportCache.valid = false;
    s.originMode = OriginCentre;
    s.lastVertexCount = 0;
    // The finished task's rectangles become the previous list and the older ones are dropped;
    // swapping keeps both buffers' capacity.
    std::swap(s.anchored, s.previousAnchored);
    s.anchored.clear();
    state.rdp->customMicrocodeRects = 1;
}

const uint8_t *startList(State &state, uint32_t address, const uint8_t *) {
    CustomUcodeState &s = customState(state);
    s.callStack.clear();
    s.blocksOpened = 0;
    s.redirect = false;
    const uint8_t *cursor = nullptr;
    if (!openBlock(state, s, address, cursor)) {
        return nullptr;
    }
    // The cursor is on the link word and no walk step has run yet, so the first command is 8 bytes
    // on.
    return cursor + 8;
}

void dispatch(State &state, const uint8_t *&cursor) {
    const uint32_t w = readWord(cursor, 0);
    uint32_t index = 21;
    if (w <= 0x3FFFFFFFu) {
        index = w >> 24;
    } else {
        // Top bytes below 0x40 are the index itself; higher opcodes count down. For 0xB8 with bit
        // 23 clear, w >> 23 is 0x170, its masked negation is 0x90, and (0x90 - 0x72) / 2 = 15,
        // endList. An index still at 21 runs no handler.
        const uint32_t v = (0u - (w >> 23)) & 0x1FE;
        if (v >= 0x72) {
            index = (v - 0x72) >> 1;
        }
    }
    if (index <= 20) {
        Commands[index](state, cursor);
    }
    applyBlockRule(state, customState(state), cursor);
}

void dispatchRDP(State &state, const uint8_t *&cursor) {
    CustomUcodeState &s = customState(state);
    const uint32_t w0 = readWord(cursor, 0);
    // The unsigned subtraction wraps for smaller values, so one compare accepts exactly opcodes
    // 0xE4 and 0xE5.
    if (w0 - 0xE4000000u < 0x02000000u) {
        if (commandInRDRAM(state, cursor, 16)) {
            textureRectangle(state, s, w0, readWord(cursor, 1), readWord(cursor, 2), readWord(cursor, 3), true);
            cursor += 8;
        }
    } else {
        forwardRDP(state, s, w0, readWord(cursor, 1));
    }
    applyBlockRule(state, s, cursor);
}

void runRDP(State &state, CustomUcodeState &s, uint32_t w0, uint32_t w1) {
    // The handler gets a copy of the two words and a pointer of its own, so the walk's cursor
    // stays put. A handler used this way must not read beyond 8 bytes. An empty slot is ignored.
    if (CommandHandler handler = s.rdpTable[(w0 >> 24) & 0x3F]; handler != nullptr) {
        alignas(8) uint8_t command[8];
        std::memcpy(command, &w0, 4);
        std::memcpy(command + 4, &w1, 4);
        const uint8_t *pointer = command;
        handler(state, pointer);
    }
}

void forwardRDP(State &state, CustomUcodeState &s, uint32_t w0, uint32_t w1) {
    const uint32_t op = (w0 >> 24) & 0x3F;
    if (op == 0x2F) {
        state.rsp->setOtherMode(w0 & 0xFFFFFF, w1);
        return;
    }
    if (op == 0x2D) {
        const uint16_t ulx = (w0 >> 12) & 0xFFF, uly = w0 & 0xFFF;
        uint32_t lrx = (w1 >> 12) & 0xFFF, lry = w1 & 0xFFF;
        // A scissor repeated one pixel smaller keeps the earlier size.
        if (ulx == s.scissorUlx && uly == s.scissorUly && lrx + 4 == s.scissorLrx && lry + 4 == s.scissorLry) {
            lrx = s.scissorLrx;
            lry = s.scissorLry;
        } else {
            s.scissorUlx = ulx;
            s.scissorUly = uly;
            s.scissorLrx = uint16_t(lrx);
            s.scissorLry = uint16_t(lry);
        }
        const uint32_t width = state.rdp->colorImage.width;
        // A scissor one pixel short of the image is widened to its edge: at width 320, 1276
        // becomes 1280 quarter pixels.
        if (width >= 2 && lrx == 4 * width - 4) {
            lrx = 4 * width;
        }
        w1 = (w1 & 0xFF000000u) | ((lrx << 12) & 0xFFF000u) | lry;
    }
    runRDP(state, s, w0, w1);
}

void updateViewport(State &state, CustomUcodeState &s) {
    RSP &rsp = *state.rsp;
    const std::array<int16_t, 7> values = {s.s16(Dmem::ViewportScale),         s.s16(Dmem::ViewportScale + 2),
                                           s.s16(Dmem::ViewportScale + 4),     s.s16(Dmem::ViewportTranslate),
                                           s.s16(Dmem::ViewportTranslate + 2), s.s16(Dmem::ViewportTranslate + 4),
                                           s.s16(Dmem::ClipRatio)};
    if (s.viewportCache.valid && s.viewportCache.values == values && s.viewportCache.origin == s.originMode) {
        return;
    }
    uint32_t origin;
    int32_t offset;
    const uint32_t width = state.rdp->colorImage.width;
    if (s.originMode == OriginCentre) {
        origin = rsp.viewportOriginMode;
        offset = rsp.viewportOffsetX;
    } else if (s.originMode == OriginRight) {
        origin = OriginRight;
        offset = -4 * int32_t(width);
    } else {
        origin = s.originMode;
        offset = 0;
    }
    const int32_t tx = values[3];
    // For OriginRight at width 320 this adds 1024 * 320 / 256 = 1280, which the offset of -1280
    // takes off again: the position stays the same and the origin recorded beside it changes.
    const int32_t x = origin >= 2048 ? tx : tx + int32_t((origin * width) / 256);
    RSPViewport &viewport = rsp.viewports[size_t(rsp.viewportCount - 1)];
    viewport.scale = {values[0] / 4.0f, values[1] / 4.0f, values[2] / 1024.0f};
    viewport.translate = {float(x + offset) / 4.0f, float(values[4] + rsp.viewportOffsetY) / 4.0f,
                          values[5] / 1024.0f};
    rsp.viewportOrigins[size_t(rsp.viewportCount - 1)] = uint16_t(origin);
    rsp.viewportChanged = 1;
    if (values[6] != rsp.clipRatios[0]) {
        rsp.setClipRatios(values[6]);
    }
    s.viewportCache.values = values;
    s.viewportCache.origin = s.originMode;
    s.viewportCache.valid = true;
}

void setOrigin(State &state, CustomUcodeState &s, uint16_t mode) {
    if (mode == s.originMode) {
        return;
    }
    s.originMode = mode;
    updateViewport(state, s);
    // The last vertices went out under the old viewport, so they are sent again once the new one
    // is in place.
    if (s.lastVertexCount > 0) {
        sendVertices(state, s, s.lastVertexAddress, s.lastVertexCount);
    }
}

} // namespace GBICustom

void GBICustom::setup(GBI *gbi) {
    auto s = std::make_shared<CustomUcodeState>();
    gbi->constants = {{G_MTX_MODELVIEW, 0},   {G_MTX_PROJECTION, 0x1}, {G_MTX_MUL, 0},
                      {G_MTX_LOAD, 0x2},      {G_MTX_NOPUSH, 0},       {G_MTX_PUSH, 0x4},
                      {G_TEXTURE_ENABLE, 0x2}, {G_SHADING_SMOOTH, 0x200}, {G_CULL_FRONT, 0x1000},
                      {G_CULL_BACK, 0x2000},  {G_CULL_BOTH, 0x3000}};
    // Must run before the loops below replace these entries, or the RDP handlers would be lost and
    // runRDP would call dispatchRDP again.
    for (uint32_t i = 0; i < 64; i++) {
        s->rdpTable[i] = gbi->commands[0xC0 + i];
    }
    s->rdpTable[0] = rdpNoop;
    for (uint32_t op = 0x00; op <= 0xBF; op++) {
        gbi->commands[op] = dispatch;
    }
    for (uint32_t op = 0xC0; op <= 0xFF; op++) {
        gbi->commands[op] = dispatchRDP;
    }
    gbi->onTaskLoad = reset;
    gbi->onListStart = startList;
    gbi->onListEnd = listEnd;
    gbi->onUCodeLoad = nullptr;
    gbi->familyState = std::move(s);
}

} // namespace Tarq
