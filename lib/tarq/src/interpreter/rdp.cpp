/*
 * Holds the RDP's registers and turns rectangles and raw triangles into vertices of the current
 * workload. The setters store their value and report the attribute to the state; an image change
 * only raises a flag that the next draw acts on. A draw first brings the framebuffer pair up to
 * date, then lets the state check for reported changes, and last appends positions, colors and
 * texture coordinates to the workload. Along the way it grows the pair's drawn areas, against
 * which texture loads are later tested. Registers that can be pushed live in small stacks whose
 * index counts the entries, so the value in force is at index - 1.
 */
#include "tarq/rdp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "hostos/environment.h"
#include "tarq/gbi.h"
#include "tarq/interpreter.h"
#include "tarq/state.h"

namespace Tarq {

std::atomic<bool> rdpLogEnabled = false;

namespace {

// Relaxed order is enough, as the flag guards no other data.
bool logging() { return rdpLogEnabled.load(std::memory_order_relaxed); }

// Red is in the top byte and alpha in the lowest: 0xFF800000 gives 1, about 0.502, 0 and 0.
float4 colorFromWord(uint32_t rgba) {
    return {float((rgba >> 24) & 0xFF) / 255.0f, float((rgba >> 16) & 0xFF) / 255.0f,
            float((rgba >> 8) & 0xFF) / 255.0f, float(rgba & 0xFF) / 255.0f};
}

// Coordinates past this many quarter pixels cover nothing a framebuffer
// has; keeping them inside also keeps every later sum inside 32 bits.
constexpr int64_t CoordinateLimit = int64_t{1} << 28;

// Takes 64 bits so that callers can add offsets first and clamp the finished sum.
int32_t clampCoordinate(int64_t value) {
    return int32_t(std::clamp<int64_t>(value, -CoordinateLimit, CoordinateLimit));
}

// Stays defined when minimum lies above maximum, where std::clamp would not be: the maximum is
// tested first, so with limits 10 and 5 a value of 7 gives 5 and a value of 3 gives 10.
int32_t clampAligned(int64_t value, int32_t minimum, int32_t maximum) {
    if (value > maximum) {
        return maximum;
    }
    if (value <= minimum) {
        return minimum;
    }
    return int32_t(value);
}

// An origin counts 1024ths of the image width, and the result is in quarter pixels: at width 320,
// origin 512 gives 640 (pixel 160) and 1024 gives 1280 (the right edge). Values from 2048 up mean
// that no origin is set and move nothing.
int64_t originOffset(uint16_t width, uint16_t origin) {
    return origin < 2048 ? int64_t(uint32_t(width) * origin / 256) : 0;
}

// 10.2 units of a pixel coordinate, clamped before the conversion.
int32_t toFixed(double pixels) {
    // The cast truncates toward zero, so 1.3 pixels become 5. A NaN would pass through the clamp,
    // so callers have to rule it out first.
    return int32_t(std::clamp(pixels * 4.0, double(-CoordinateLimit), double(CoordinateLimit)));
}

} // namespace

RDP::RDP(State *owner) : state(owner) {
    for (uint32_t op = 0; op < 256; op++) {
        commandLengths[op] = 1;
    }
    // Lengths count units of 8 bytes. A triangle has 4 units of edges, then 8 for shade, 8 for
    // texture and 2 for depth if its opcode bits ask for them: 0x08 takes 4 units, 0x0F takes 22,
    // or 176 bytes.
    for (uint32_t op = 0x08; op <= 0x0F; op++) {
        commandLengths[op] = uint8_t(4 + ((op & 4) ? 8 : 0) + ((op & 2) ? 8 : 0) + ((op & 1) ? 2 : 0));
    }
    // Raw texture rectangles carry their texture coordinates and steps in a second unit.
    commandLengths[0x24] = 2;
    commandLengths[0x25] = 2;
    triangleCommands.reserve(1);
    trianglePositions.resize(3);
    triangleTexCoords.resize(3);
    triangleColors.resize(3);
    for (FixedRect &entry : scissorStack) {
        entry.reset();
    }
}

// Returns the stacks to one entry each with default contents. The color, depth and texture images
// and the tiles keep their values, and no attribute is reported as changed.
void RDP::reset() {
    combineIndex = envIndex = primIndex = primDepthIndex = blendIndex = fogIndex = fillIndex = scissorIndex = 1;
    envColorStack[0] = primColorStack[0] = primLODStack[0] = primDepthStack[0] = {};
    blendColorStack[0] = fogColorStack[0] = {};
    fillColorStack[0] = 0;
    otherModeL = otherModeH = 0;
    combineStack[0] = {};
    convertK = {};
    keyCenter = keyScale = keyWidth = {};
    // In quarter pixels: a square of 2048 by 2048 pixels.
    scissorStack[0] = FixedRect(0, 0, 8192, 8192);
    scissorModes[0] = 0;
    pendingCommandHeld = pendingCommandMissing = 0;
    resetExtendedState();
}

void RDP::resetExtendedState() {
    // 2048 is the lowest value for which originOffset adds nothing.
    scissorLeftOrigins[0] = 2048;
    scissorRightOrigins[0] = 2048;
    extendedFlags = 0;
    rectAlignment = {};
    scissorAlignment = {};
    rectMode = 0;
    customMicrocodeRects = 0;
}

void RDP::setGBIForRDP() {
    Interpreter *interpreter = state->interpreter();
    rdpGBI = interpreter != nullptr ? interpreter->gbiManager.getGBIForRDP() : nullptr;
}

// With extended addressing an address with the top bit set keeps 31 bits, otherwise 24 remain:
// 0x81234567 becomes 0x01234567 in the first case and 0x234567 in the second.
uint32_t RDP::maskAddress(uint32_t address) const {
    if (state->extendedAddressing && (address & 0x80000000u)) {
        return address & 0x7FFFFFFFu;
    }
    return address & 0xFFFFFFu;
}

void RDP::setColorImage(uint8_t fmt, uint8_t siz, uint16_t width, uint32_t address) {
    if (logging()) {
        std::fprintf(stderr, "[rdp] SetColorImage fmt %u siz %u width %u addr 0x%08X\n", fmt, siz, width, address);
    }
    const uint32_t masked = maskAddress(address);
    // The masked address is compared, so two words that name the same memory do not count as a
    // change and do not split the framebuffer pair.
    if (fmt == colorImage.fmt && siz == colorImage.siz && width == colorImage.width && masked == colorImage.address) {
        return;
    }
    colorImage = {masked, fmt, siz, width};
    // The pair itself is replaced by checkFramebufferPair at the next draw, so an image that is
    // set and never drawn to adds no pair.
    colorImageChanged = true;
}

void RDP::setDepthImage(uint32_t address) {
    if (logging()) {
        std::fprintf(stderr, "[rdp] SetDepthImage addr 0x%08X\n", address);
    }
    const uint32_t masked = maskAddress(address);
    if (masked != depthImageAddress) {
        depthImageAddress = masked;
        depthImageChanged = true;
    }
}

void RDP::setTextureImage(uint8_t fmt, uint8_t siz, uint16_t width, uint32_t address) {
    if (logging()) {
        std::fprintf(stderr, "[rdp] SetTextureImage fmt %u siz %u width %u addr 0x%08X\n", fmt, siz, width, address);
    }
    textureImage = {maskAddress(address), fmt, siz, width};
    state->updateDrawStatusAttribute(DrawAttributeTexture);
}

void RDP::setCombine(uint32_t word0, uint32_t word1) {
    CombineWords &current = combineStack[combineIndex - 1];
    // Repeating the combiner in force reports nothing, so it does not mark the attribute again.
    if (current.word0 == word0 && current.word1 == word1) {
        return;
    }
    current = {word0, word1};
    state->updateDrawStatusAttribute(DrawAttributeCombine);
}

// Leaves the tile's bounds alone; setTileSize writes those and nothing else, so the two commands
// may come in either order. The mask on the index keeps it inside the eight descriptors.
void RDP::setTile(uint8_t tile, uint8_t fmt, uint8_t siz, uint16_t line, uint16_t tmem, uint8_t palette, uint8_t cmt,
                  uint8_t cms, uint8_t maskt, uint8_t masks, uint8_t shiftt, uint8_t shifts) {
    TileDescriptor &d = tiles[tile & 7];
    d.fmt = fmt;
    d.siz = siz;
    d.line = line;
    d.tmem = tmem;
    d.palette = palette;
    d.cmt = cmt;
    d.cms = cms;
    d.maskt = maskt;
    d.masks = masks;
    d.shiftt = shiftt;
    d.shifts = shifts;
    state->updateDrawStatusAttribute(DrawAttributeTexture);
}

void RDP::setTileSize(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt) {
    TileDescriptor &d = tiles[tile & 7];
    d.uls = uls;
    d.ult = ult;
    d.lrs = lrs;
    d.lrt = lrt;
    state->updateDrawStatusAttribute(DrawAttributeTexture);
}

void RDP::setEnvColor(uint32_t rgba) {
    envColorStack[envIndex - 1] = colorFromWord(rgba);
    state->updateDrawStatusAttribute(DrawAttributeEnvColor);
}

void RDP::setPrimColor(uint8_t lodFraction, uint8_t minLevel, uint32_t rgba) {
    primColorStack[primIndex - 1] = colorFromWord(rgba);
    // Divided by 256 and not 255, so the largest fraction, 255, stays just below 1 (0.996). The
    // level has five bits and likewise ends at 31/32.
    primLODStack[primIndex - 1].x = float(lodFraction) / 256.0f;
    primLODStack[primIndex - 1].y = float(minLevel) / 32.0f;
    state->updateDrawStatusAttribute(DrawAttributePrimColor);
}

void RDP::setBlendColor(uint32_t rgba) {
    blendColorStack[blendIndex - 1] = colorFromWord(rgba);
    state->updateDrawStatusAttribute(DrawAttributeBlendColor);
}

void RDP::setFogColor(uint32_t rgba) {
    if (logging()) {
        std::fprintf(stderr, "[rdp] SetFogColor 0x%08X\n", rgba);
    }
    fogColorStack[fogIndex - 1] = colorFromWord(rgba);
    state->updateDrawStatusAttribute(DrawAttributeFogColor);
}

void RDP::setFillColor(uint32_t word) {
    if (logging()) {
        std::fprintf(stderr, "[rdp] SetFillColor 0x%08X\n", word);
    }
    // Kept as the packed word, because how it splits into pixels depends on the color image's
    // pixel size.
    fillColorStack[fillIndex - 1] = word;
    state->updateDrawStatusAttribute(DrawAttributeFillColor);
}

void RDP::setOtherMode(uint32_t h, uint32_t l) {
    if (logging()) {
        std::fprintf(stderr, "[rdp] SetOtherMode H 0x%08X (cycle %u) L 0x%08X\n", h, (h >> 20) & 3, l);
    }
    static const bool noDepthCompare = hostos::env_switch("AESK_DIAG_NOZCMP");
    if (noDepthCompare) {
        // Cleared before the comparison below; otherwise the incoming word would differ from the
        // stored one each time the bit is set, and every repeat would count as a change. The
        // switch is read once, at the first call.
        l &= ~0x10u;
    }
    if (h == otherModeH && l == otherModeL) {
        return;
    }
    otherModeH = h;
    otherModeL = l;
    state->updateDrawStatusAttribute(DrawAttributeOtherMode);
}

void RDP::setPrimDepth(uint16_t z, uint16_t dz) {
    // The top bit of z is dropped, so 0x7FFF maps to exactly 1; dz uses all 16 bits.
    primDepthStack[primDepthIndex - 1].x = float(z & 0x7FFF) / 32767.0f;
    primDepthStack[primDepthIndex - 1].y = float(dz) / 65535.0f;
    state->updateDrawStatusAttribute(DrawAttributePrimDepth);
}

// The origins move only the horizontal edges. With a 320 pixel wide image, lrx 0, an offset of -40
// and right origin 1024, the right edge is 0 - 40 + 1280 = 1240, or pixel 310. The width is the
// one in force now: a later color image of another width does not move a scissor already set.
void RDP::setScissor(uint8_t mode, int32_t ulx, int32_t uly, int32_t lrx, int32_t lry, const ExtendedAlignment &a) {
    if (logging()) {
        std::fprintf(stderr, "[rdp] SetScissor mode %u (%d,%d)-(%d,%d) [10.2]\n", mode, ulx, uly, lrx, lry);
    }
    // Offsets come from extended commands and may be anything: sum wide,
    // then clamp into the record's limits.
    const int64_t x0 = int64_t(ulx) + a.ulxOffset + originOffset(colorImage.width, a.leftOrigin);
    const int64_t y0 = int64_t(uly) + a.ulyOffset;
    const int64_t x1 = int64_t(lrx) + a.lrxOffset + originOffset(colorImage.width, a.rightOrigin);
    const int64_t y1 = int64_t(lry) + a.lryOffset;
    const int32_t i = scissorIndex - 1;
    scissorStack[i] = FixedRect(clampAligned(x0, a.minX, a.maxX), clampAligned(y0, a.minY, a.maxY),
                                clampAligned(x1, a.minX, a.maxX), clampAligned(y1, a.minY, a.maxY));
    scissorModes[i] = mode;
    scissorLeftOrigins[i] = a.leftOrigin;
    scissorRightOrigins[i] = a.rightOrigin;
    state->updateDrawStatusAttribute(DrawAttributeScissor);
}

void RDP::setConvert(const std::array<uint32_t, 6> &k) {
    convertK = k;
    state->updateDrawStatusAttribute(DrawAttributeConvert);
}

void RDP::setKeyR(uint32_t centerR, uint32_t scaleR, uint32_t widthR) {
    keyCenter.x = float(centerR) / 255.0f;
    keyScale.x = float(scaleR) / 255.0f;
    // The width is a 4.8 fixed-point number, so 0x100 means 1, while center and scale are
    // fractions of 255.
    keyWidth.x = float(widthR & 0xFFF) / 256.0f;
    state->updateDrawStatusAttribute(DrawAttributeKey);
}

void RDP::setKeyGB(uint32_t centerG, uint32_t scaleG, uint32_t widthG, uint32_t centerB, uint32_t scaleB,
                   uint32_t widthB) {
    keyCenter.y = float(centerG) / 255.0f;
    keyCenter.z = float(centerB) / 255.0f;
    keyScale.y = float(scaleG) / 255.0f;
    keyScale.z = float(scaleB) / 255.0f;
    keyWidth.y = float(widthG & 0xFFF) / 256.0f;
    keyWidth.z = float(widthB & 0xFFF) / 256.0f;
    state->updateDrawStatusAttribute(DrawAttributeKey);
}

// Three settings share this word: bit 0 here, bits 1 and 2 in the next setter and bit 3 in the
// last. Each setter must clear only its own bits to leave the others intact.
void RDP::setExtendedFlag0(uint32_t value) {
    extendedFlags = (extendedFlags & ~1u) | (value & 1);
    state->updateDrawStatusAttribute(DrawAttributeExtendedFlags);
}

void RDP::setExtendedFlags12(uint32_t value) {
    // A value of 2 is stored as 4, and 3 as 6.
    extendedFlags = (extendedFlags & ~6u) | ((value & 3) << 1);
    state->updateDrawStatusAttribute(DrawAttributeExtendedFlags);
}

void RDP::setExtendedFlag3(uint32_t value) {
    extendedFlags = (extendedFlags & ~8u) | ((value & 1) << 3);
    state->updateDrawStatusAttribute(DrawAttributeExtendedFlags);
}

void RDP::setTileReplacementHash(uint8_t tile, uint64_t hash) {
    tileReplacementHashes[tile & 7] = hash;
    state->updateDrawStatusAttribute(DrawAttributeTexture);
}

// Zero stands for no replacement. Going through the setter also reports the texture attribute.
void RDP::clearTileReplacementHash(uint8_t tile) { setTileReplacementHash(tile, 0); }

int32_t RDP::applyOrigin(int32_t coordinate, uint16_t origin) const {
    return clampCoordinate(int64_t(coordinate) + originOffset(colorImage.width, origin));
}

// The new top starts as a copy of the old one, so the value in force does not change and no
// attribute needs reporting. A push onto a full stack does nothing.
template <typename T> void RDP::push(std::array<T, StackSize> &stack, int32_t &index) {
    if (index < StackSize) {
        stack[index] = stack[index - 1];
        index++;
    }
}

// The bottom entry is never removed, so index - 1 stays valid. The entry uncovered may differ from
// the one dropped, which is why the attribute is reported.
void RDP::pop(int32_t &index, uint32_t attribute) {
    if (index < 2) {
        return;
    }
    index--;
    state->updateDrawStatusAttribute(attribute);
}

void RDP::pushCombine() { push(combineStack, combineIndex); }
void RDP::popCombine() { pop(combineIndex, DrawAttributeCombine); }
void RDP::pushEnvColor() { push(envColorStack, envIndex); }
void RDP::popEnvColor() { pop(envIndex, DrawAttributeEnvColor); }
void RDP::pushPrimColor() {
    // The level-of-detail stack shares primIndex with the color stack. It has to be copied first,
    // since push() moves the index on, and under the same limit, so that both stay in step.
    if (primIndex < StackSize) {
        primLODStack[primIndex] = primLODStack[primIndex - 1];
    }
    push(primColorStack, primIndex);
}
void RDP::popPrimColor() { pop(primIndex, DrawAttributePrimColor); }
void RDP::pushBlendColor() { push(blendColorStack, blendIndex); }
void RDP::popBlendColor() { pop(blendIndex, DrawAttributeBlendColor); }
void RDP::pushFogColor() { push(fogColorStack, fogIndex); }
void RDP::popFogColor() { pop(fogIndex, DrawAttributeFogColor); }
void RDP::pushFillColor() { push(fillColorStack, fillIndex); }
void RDP::popFillColor() { pop(fillIndex, DrawAttributeFillColor); }
void RDP::pushScissor() {
    // Mode and origins share scissorIndex with the rectangles, so they too are copied before
    // push() advances it.
    if (scissorIndex < StackSize) {
        scissorModes[scissorIndex] = scissorModes[scissorIndex - 1];
        scissorLeftOrigins[scissorIndex] = scissorLeftOrigins[scissorIndex - 1];
        scissorRightOrigins[scissorIndex] = scissorRightOrigins[scissorIndex - 1];
    }
    push(scissorStack, scissorIndex);
}
void RDP::popScissor() { pop(scissorIndex, DrawAttributeScissor); }

// Makes sure the workload's current pair matches the images in force. Every draw calls this before
// it takes a reference to the current pair, since the pair may be replaced here.
void RDP::checkFramebufferPair() {
    Workload &workload = state->currentWorkload();
    if (!colorImageChanged && !depthImageChanged && workload.framebufferPairCount > 0) {
        return;
    }
    // Pending triangles belong to the old images, so they are flushed before their pair is ended.
    state->flushDrawGroup();
    state->endFramebufferPair(colorImageChanged ? 3 : 4);
    // A false result means that no pair was added. If two pairs exist and both count as closed,
    // the closed count then goes back to 1, which leaves the second one open for drawing.
    const bool added = workload.addFramebufferPair(colorImage.address, colorImage.fmt, colorImage.siz,
                                                   colorImage.width, depthImageAddress);
    if (!added && workload.closedPairCount >= workload.framebufferPairCount) {
        // The pair just closed was empty and is open again.
        workload.closedPairCount = workload.framebufferPairCount - 1;
    }
    // Cleared only now, because the reason given to endFramebufferPair is chosen from them.
    colorImageChanged = false;
    depthImageChanged = false;
    state->updateDrawStatusAttribute(DrawAttributeFramebufferPair);
}

// Ends the current pair if a texture load reads memory that the pair has drawn to, so that the
// load comes after that drawing. The address range is half open: endAddress is the first byte not
// read.
void RDP::checkLoadAgainstFramebuffer(uint32_t startAddress, uint32_t endAddress) {
    Workload &workload = state->currentWorkload();
    if (workload.framebufferPairCount == 0) {
        return;
    }
    const FramebufferPair &pair = workload.currentFramebufferPair();
    if (pair.colorArea.isEmpty()) {
        return;
    }
    // Compares whole rows, in 64 bits so that the sums cannot wrap. A 320 pixel wide 16-bit image
    // at 0x100000 has rows of 640 bytes; with rows 0 to 240 drawn, a load overlaps if it touches
    // 0x100000 up to, but not including, 0x125800. Rows above the image count as row 0.
    auto overlaps = [&](uint64_t base, uint64_t rowBytes, const FixedRect &area) {
        const uint64_t bottom = base + uint64_t(std::max(area.bottom(true), 0)) * rowBytes;
        const uint64_t top = base + uint64_t(std::max(area.top(false), 0)) * rowBytes;
        return startAddress < bottom && top < endAddress;
    };
    uint32_t reason = 0;
    // The size code doubles the bytes per pixel at each step from half a byte: 320 pixels of size
    // 2 take (320 << 2) / 2 = 640 bytes.
    if (overlaps(pair.colorAddress, (uint64_t(pair.colorWidth) << pair.colorSize) / 2, pair.colorArea)) {
        // The image is the same, but raising the flag makes the next draw open a fresh pair on it.
        colorImageChanged = true;
        reason = 1;
    } else if (pair.depthWrite && !pair.depthArea.isEmpty() &&
               overlaps(pair.depthAddress, uint64_t(pair.colorWidth) * 2, pair.depthArea)) {
        // Depth rows were measured with the color image's width at two bytes a pixel.
        depthImageChanged = true;
        reason = 2;
    } else {
        return;
    }
    state->flushDrawGroup();
    state->endFramebufferPair(reason);
}

void RDP::fillRect(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry, const ExtendedAlignment &a) {
    if (logging()) {
        std::fprintf(stderr, "[rdp] FillRect (%d,%d)-(%d,%d) [10.2 fixed] color image 0x%08X cycle %u fill 0x%08X\n",
                     ulx, uly, lrx, lry, colorImage.address, cycleType(), fillColor());
    }
    if (lrx < ulx || lry < uly) {
        return;
    }
    // Bit 21 is set in the copy and fill cycles, where the lower right pixel is part of the
    // rectangle. An lrx of 1276 (pixel 319) becomes 1279, and drawRect then snaps it to a scissor
    // edge at 1280, which fills all 320 columns.
    if (otherModeH & (1u << 21)) {
        lrx |= 3;
        lry |= 3;
    }
    static const bool magenta = hostos::env_switch("AESK_DIAG_MAGENTA");
    // Diagnostic aid: a fill of a 400 pixel wide color image that reaches to within two pixels of
    // the scissor's bottom, or past it, is preceded by a magenta one that starts at the scissor's
    // top. The requested fill follows and covers its own part again.
    if (magenta && cycleType() == 3 && colorImage.width == 400 && colorImage.address != depthImageAddress &&
        int64_t(lry) + 8 >= scissor().lry) {
        // setFillColor overwrites the top of the stack, so the color is put back before the
        // requested fill is drawn.
        const uint32_t remembered = fillColor();
        setFillColor(0xF83FF83Fu);
        drawRect(ulx, scissor().uly, lrx, lry, 0, 0, 0, 0, false, a);
        setFillColor(remembered);
    }
    drawRect(ulx, uly, lrx, lry, 0, 0, 0, 0, false, a);
}

void RDP::drawTexRect(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry, uint8_t tile, int16_t s, int16_t t,
                      int16_t dsdx, int16_t dtdy, bool flip) {
    drawTexRectAligned(ulx, uly, lrx, lry, tile, s, t, dsdx, dtdy, flip, rectAlignment);
}

void RDP::drawTexRectAligned(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry, uint8_t tile, int16_t s, int16_t t,
                             int16_t dsdx, int16_t dtdy, bool flip, const ExtendedAlignment &a) {
    DrawCall &call = state->call;
    // A texture rectangle samples a single level. The attribute is reported only on a difference,
    // so a run of rectangles with the same tile does not mark it again.
    if (call.textureOn != 1 || call.textureTile != tile || call.textureLevels != 1) {
        call.textureOn = 1;
        call.textureTile = tile;
        call.textureLevels = 1;
        state->updateDrawStatusAttribute(DrawAttributeTexture);
    }
    if (cycleType() == 2) {
        // Copy mode steps four texels per unit.
        lrx |= 3;
        lry |= 3;
        // A step of 4096 becomes 1024, which is one texel per pixel in 5.10 fixed point.
        dsdx = int16_t(dsdx >> 2);
    }
    drawRect(ulx, uly, lrx, lry, s, t, dsdx, dtdy, flip, a);
}

void RDP::drawRect(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry, int16_t s, int16_t t, int16_t dsdx,
                   int16_t dtdy, bool flip, const ExtendedAlignment &a) {
    // In the copy and fill cycles the upper left corner is rounded down to a whole pixel.
    if (otherModeH & (1u << 21)) {
        ulx &= ~3;
        uly &= ~3;
    }
    int64_t x0 = int64_t(ulx) + a.ulxOffset;
    int64_t y0 = int64_t(uly) + a.ulyOffset;
    int64_t x1 = int64_t(lrx) + a.lrxOffset;
    int64_t y1 = int64_t(lry) + a.lryOffset;
    const FixedRect &sc = scissor();
    // Snapping is also on when there is no enhancement configuration.
    const bool snap = state->core.enhancementConfig == nullptr || state->core.enhancementConfig->fixRectLRWithScissor;
    if (snap && !sc.isNull()) {
        // A right or bottom edge at most four quarter pixels from the scissor's is moved onto it.
        // The rectangle must begin before that edge, or the snap could leave it without any
        // extent.
        if (std::llabs(int64_t(sc.lrx) - x1) < 5 && x0 < sc.lrx) {
            x1 = sc.lrx;
        }
        if (std::llabs(int64_t(sc.lry) - y1) < 5 && y0 < sc.lry) {
            y1 = sc.lry;
        }
    }
    x1 += originOffset(colorImage.width, a.rightOrigin);
    x0 += originOffset(colorImage.width, a.leftOrigin);
    const FixedRect rect(clampCoordinate(x0), clampCoordinate(y0), clampCoordinate(x1), clampCoordinate(y1));
    // Tested before the pair is checked, so an empty rectangle neither opens a pair nor splits a
    // draw group.
    if (rect.isEmpty()) {
        return;
    }
    checkFramebufferPair();
    // A rectangle's bounds are fields of the draw call, so it cannot share a call with what is
    // already pending.
    state->flushDrawGroup();
    Workload &workload = state->currentWorkload();
    FramebufferPair &pair = workload.currentFramebufferPair();
    if (!pair.lastProjectionMatches(0, Projection::Rectangle)) {
        pair.addProjection(0, Projection::Rectangle);
    }
    if (!sc.isNull()) {
        pair.fbScissor.merge(sc);
        const FixedRect drawn = sc.intersection(rect);
        if (!drawn.isNull()) {
            pair.colorArea.merge(drawn);
            // Bit 0x20 is the depth update bit. Without it the depth image stays untouched and a
            // load from it need not end the pair.
            if (otherModeL & 0x20) {
                pair.depthArea.merge(drawn);
            }
        }
    }
    const bool opened = state->checkDrawStatusChanges();
    DrawCall &call = state->call;
    call.rect = rect;
    // The signed steps are stored as bit patterns: -1 becomes 0xFFFF.
    call.rectOrigins[0] = uint16_t(dsdx);
    call.rectOrigins[1] = uint16_t(dtdy);
    call.rectOrigins[2] = a.leftOrigin;
    call.rectOrigins[3] = a.rightOrigin;
    call.rectMode = rectMode;
    call.customMicrocodeRects = customMicrocodeRects;
    call.minIndex = 0;
    call.maxIndex = 0;
    if (opened) {
        state->updateDrawCall();
    }

    DrawData &data = workload.drawData;
    // Two triangles over the whole -1 to 1 square, with 1 at the top: upper left, upper right,
    // lower left, then lower right, upper right, lower left. The place on screen comes from
    // call.rect, and the texture coordinates below must follow this order.
    static constexpr float corners[6][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}, {1, 1}, {-1, -1}};
    for (const auto &corner : corners) {
        data.triPos.insert(data.triPos.end(), {corner[0], corner[1], 0.0f, 1.0f});
    }
    // Six vertices of four components; rectangles have no shade color.
    data.triCol.insert(data.triCol.end(), 24, 0.0f);

    int64_t w = rect.width(true, true);
    int64_t h = rect.height(true, true);
    // In a flipped rectangle s runs down the screen and t across, so each step is multiplied by
    // the other extent.
    if (flip) {
        std::swap(w, h);
    }
    // s has 5 fraction bits and dsdx has 10, so both are brought to 12 and shifted back by 7. With
    // s 0, dsdx 1024 and 32 pixels: 32 * 1024 * 4 >> 7 = 1024, which is 32 texels after the
    // division by 32.
    const int64_t s1Fixed = (int64_t(s) * 128 + w * dsdx * 4) >> 7;
    const int64_t t1Fixed = (int64_t(t) * 128 + h * dtdy * 4) >> 7;
    // If the top edge lies inside a pixel row, t moves on by one row's step: a dtdy of 1024 gives
    // 32 / 32 = 1 texel.
    const float off = (rect.uly & 3) != 0 ? float(dtdy >> 5) / 32.0f : 0.0f;
    const float s0 = float(s) / 32.0f, t0 = float(t) / 32.0f + off;
    const float s1 = float(s1Fixed) / 32.0f, t1 = float(t1Fixed) / 32.0f + off;
    if (!flip) {
        data.triTc.insert(data.triTc.end(), {s0, t0, s1, t0, s0, t1, s1, t1, s1, t0, s0, t1});
    } else {
        data.triTc.insert(data.triTc.end(), {s0, t0, s0, t1, s1, t0, s1, t1, s0, t1, s1, t0});
    }
    call.triangleCount += 2;
    if (call.tileCount == 0) {
        return;
    }
    // The texels the visible part of the rectangle reaches.
    float cs0 = s0, ct0 = t0, cs1 = s1, ct1 = t1;
    // Texels outside the scissor are not sampled, so the tile bounds need to cover only the part
    // that remains.
    if (!sc.isNull() && !sc.contains(rect)) {
        const FixedRect c = sc.intersection(rect);
        if (c.isNull()) {
            return;
        }
        // Distances are taken from the rectangle's own corner, because s and t belong to that
        // corner. If the scissor cuts off 10 columns, dx0 is 10 and a dsdx of 1024 starts the
        // bounds 10 texels after s.
        int64_t dx0 = int64_t(c.left(true)) - rect.left(true), dy0 = int64_t(c.top(true)) - rect.top(true);
        int64_t dx1 = int64_t(c.right(true)) - rect.left(true), dy1 = int64_t(c.bottom(true)) - rect.top(true);
        if (flip) {
            std::swap(dx0, dy0);
            std::swap(dx1, dy1);
        }
        cs0 = float((int64_t(s) * 128 + dx0 * dsdx * 4) >> 7) / 32.0f;
        ct0 = float((int64_t(t) * 128 + dy0 * dtdy * 4) >> 7) / 32.0f + off;
        cs1 = float((int64_t(s) * 128 + dx1 * dsdx * 4) >> 7) / 32.0f;
        ct1 = float((int64_t(t) * 128 + dy1 * dtdy * 4) >> 7) / 32.0f + off;
    }
    extendTileBounds(cs0, ct0);
    extendTileBounds(cs1, ct1);
}

void RDP::drawTriangles(uint32_t count, const float4 *positions, const float2 *texCoords, const float4 *colors,
                        uint8_t tile, uint8_t levels) {
    DrawCall &call = state->call;
    // The command gives the highest level, so 0 means one level.
    const uint8_t levelCount = uint8_t(levels + 1);
    if (call.textureOn != 1 || call.textureTile != tile || call.textureLevels != levelCount) {
        call.textureOn = 1;
        call.textureTile = tile;
        call.textureLevels = levelCount;
        state->updateDrawStatusAttribute(DrawAttributeTexture);
    }
    checkFramebufferPair();
    Workload &workload = state->currentWorkload();
    FramebufferPair &pair = workload.currentFramebufferPair();
    // Triangles that follow triangles keep the projection and need no flush here, unlike
    // rectangles, which flush each time.
    if (!pair.lastProjectionMatches(0, Projection::Triangle)) {
        state->flushDrawGroup();
        pair.addProjection(0, Projection::Triangle);
    }
    const bool opened = state->checkDrawStatusChanges();
    call.minIndex = 0;
    call.maxIndex = 0;
    if (opened) {
        state->updateDrawCall();
    }
    DrawData &data = workload.drawData;
    const uint32_t vertices = 3 * count;
    for (uint32_t i = 0; i < vertices; i++) {
        data.triPos.insert(data.triPos.end(), {positions[i].x, positions[i].y, positions[i].z, positions[i].w});
        data.triTc.insert(data.triTc.end(), {texCoords[i].x, texCoords[i].y});
        data.triCol.insert(data.triCol.end(), {colors[i].x, colors[i].y, colors[i].z, colors[i].w});
    }
    call.triangleCount += count;

    const FixedRect &sc = scissor();
    if (sc.isNull() || vertices == 0) {
        return;
    }
    pair.fbScissor.merge(sc);
    FixedRect box;
    for (uint32_t i = 0; i < vertices; i++) {
        const float x = positions[i].x, y = positions[i].y;
        // Such a corner has no place in a box and toFixed cannot convert it, so the drawn areas
        // are left as they are.
        if (!std::isfinite(x) || !std::isfinite(y)) {
            return;
        }
        // Each corner adds a box from its own position up to the next whole pixel: an x of 10.3
        // spans 41 to 44 quarter pixels.
        box.merge(FixedRect(toFixed(x), toFixed(y), toFixed(std::ceil(x)), toFixed(std::ceil(y))));
    }
    const FixedRect drawn = box.intersection(sc);
    if (!drawn.isNull()) {
        pair.colorArea.merge(drawn);
        if (otherModeL & 0x20) {
            pair.depthArea.merge(drawn);
        }
    }
}


namespace {

// One 16.16 value of an attribute block in the RDP's layout: `kind` 0 is the
// value, 1 its x derivative, 2 its edge derivative, 3 its y derivative;
// `component` 0-3 (R, G, B, A or S, T, W).
double attribute(const uint8_t *block, uint32_t kind, uint32_t component) {
    // Integer halves come in pairs of words, and the matching fractions lie four words later. The
    // x derivative (kind 1) of component 2 has its integer in word 3 and its fraction in word 7;
    // the edge derivatives start at word 8.
    const uint32_t index = (kind < 2 ? 0 : 8) + (kind & 1) * 2 + component / 2;
    const uint32_t whole = readWord(block, index);
    const uint32_t fraction = readWord(block, index + 4);
    const bool high = (component & 1) == 0;
    const uint32_t w = high ? whole >> 16 : whole & 0xFFFF;
    const uint32_t f = high ? fraction >> 16 : fraction & 0xFFFF;
    // The sign is in the integer half, so both halves are joined before the conversion: 0xFFFF and
    // 0x8000 give -0.5.
    return double(int32_t((w << 16) | f)) / 65536.0;
}

double fixed16(const uint8_t *command, uint32_t word) { return double(int32_t(readWord(command, word))) / 65536.0; }

} // namespace

// Rebuilds the three corners from the edge coefficients, evaluates the attributes there and hands
// the result to drawTriangles. The address after the command is returned on every path, so the
// caller can go on behind a triangle that was skipped.
const uint8_t *RDP::parseTriangle(const uint8_t *command, uint32_t wordsAvailable) {
    const uint32_t w0 = readWord(command, 0);
    // Six bits are kept, so 0xC8 and 0x08 select the same entry of the length table.
    const uint32_t opcode = (w0 >> 24) & 0x3F;
    const uint32_t units = commandLengths[opcode];
    const uint8_t *next = command + units * 8;
    // A unit is two words, so opcode 0x0F needs 44. Nothing past word 0 is read before this test.
    if ((opcode & 0x38) != 0x08 || units * 2 > wordsAvailable) {
        return next;
    }
    triangleCommands.clear();
    triangleCommands.push_back(command);

    const uint32_t w1 = readWord(command, 1);
    const uint8_t level = uint8_t((w0 >> 19) & 7);
    const uint8_t tile = uint8_t((w0 >> 16) & 7);
    const double yl = double(int16_t(w0 & 0xFFFF)) / 4.0;
    const double ym = double(int16_t(w1 >> 16)) / 4.0;
    const double yh = double(int16_t(w1 & 0xFFFF)) / 4.0;
    const double xl = fixed16(command, 2);
    const double xh = fixed16(command, 4);
    const double dxhdy = fixed16(command, 5);

    // xh and the attribute start values apply to the whole line at or above the top corner, not to
    // the corner itself. With yh 10.5, xh 100 and a slope of 2, the top corner is at x 101.
    const double y0 = std::floor(yh);
    auto majorX = [&](double y) { return xh + dxhdy * (y - y0); };
    // Top and bottom lie on the major edge, and the third corner is where the low edge starts, at
    // xl and ym. The other two slopes are therefore not needed.
    const double vx[3] = {majorX(yh), majorX(yl), xl};
    const double vy[3] = {yh, yl, ym};
    // The edge derivative already follows the major edge, so only the middle corner needs a step
    // in x.
    const double dx[3] = {0.0, 0.0, xl - majorX(ym)};
    const double dy[3] = {yh - y0, yl - y0, ym - y0};

    const bool shade = opcode & 4, texture = opcode & 2, depth = opcode & 1;
    // Blocks that are absent take no room. In opcode 0x0B, with texture and depth but no shade,
    // texture starts at byte 32 and depth at byte 96.
    const uint8_t *shadeBlock = command + 32;
    const uint8_t *textureBlock = shadeBlock + (shade ? 64 : 0);
    const uint8_t *depthBlock = textureBlock + (texture ? 64 : 0);
    const bool perspective = otherModeH & (1u << 19);
    auto interpolate = [&](const uint8_t *block, uint32_t component, int v) {
        return attribute(block, 0, component) + attribute(block, 1, component) * dx[v] +
               attribute(block, 2, component) * dy[v];
    };

    bool finite = true;
    for (int v = 0; v < 3; v++) {
        float4 color;
        if (shade) {
            color = {float(interpolate(shadeBlock, 0, v) / 255.0), float(interpolate(shadeBlock, 1, v) / 255.0),
                     float(interpolate(shadeBlock, 2, v) / 255.0), float(interpolate(shadeBlock, 3, v) / 255.0)};
        }
        float2 tc;
        double w = 1.0;
        if (texture) {
            const double s = interpolate(textureBlock, 0, v);
            const double t = interpolate(textureBlock, 1, v);
            const double q = interpolate(textureBlock, 2, v);
            if (perspective) {
                // S and T come multiplied by q, and dividing by it restores them. A q of zero
                // gives an infinity or a NaN here, which the check after the loop catches.
                tc = {float(s / q * 1024.0), float(t / q * 1024.0)};
                w = 65536000.0 / q;
            } else {
                tc = {float(s / 16.0), float(t / 16.0)};
            }
        }
        double z = 0.0;
        if (depth) {
            // Scales by 2 to the power of -31, so 0x40000000 becomes 0.5.
            constexpr double scale = 1.0 / 2147483648.0;
            z = double(int32_t(readWord(depthBlock, 0))) * scale +
                double(int32_t(readWord(depthBlock, 1))) * scale * dx[v] +
                double(int32_t(readWord(depthBlock, 2))) * scale * dy[v];
        }
        trianglePositions[v] = {float(vx[v]), float(vy[v]), float(z), float(w)};
        triangleTexCoords[v] = tc;
        triangleColors[v] = color;
        // Only these values come from a division; the others are sums and products of fixed-point
        // numbers and stay finite.
        finite = finite && std::isfinite(trianglePositions[v].w) && std::isfinite(tc.x) && std::isfinite(tc.y);
    }
    if (!finite) {
        // A W of zero projects to infinity: such a triangle covers nothing
        // that can be drawn.
        state->warn("A raw RDP triangle with a non-finite perspective value was dropped.");
        return next;
    }
    drawTriangles(1, trianglePositions.data(), triangleTexCoords.data(), triangleColors.data(), tile, level);
    return next;
}

} // namespace Tarq
