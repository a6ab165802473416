// The 2D microcodes' background rectangles. The copy background loads and
// draws fixed strips of rows; the scaled background works out how many
// image lines fit TMEM at its scale and steps through the frame in 10.10
// rows, loading each strip's lines (in pieces where a strip runs past the
// image's last row or its last row past the right edge) before drawing it.
// Images the framebuffer fast path recognises, or that a texture pack
// replaces, are drawn as one rectangle instead.
#include <algorithm>

#include "rsp_memory.h"
#include "s2dex.h"
#include "tarq/rdp.h"
#include "tarq/rsp.h"
#include "tarq/user_configuration.h"

namespace Tarq {

namespace S2DEX {

namespace {

// The fields both background records share, and the scaled one's own.
struct Background {
    uint16_t imageX = 0, imageW = 0, frameW = 0;
    int16_t frameX = 0, frameY = 0;
    uint16_t imageY = 0, imageH = 0, frameH = 0;
    uint32_t imageAddress = 0;
    uint16_t imageLoad = 0;
    uint8_t imageFmt = 0, imageSiz = 0;
    uint16_t imagePal = 0, imageFlip = 0;
    // Scaled: scaleW, scaleH (5.10); copy: tmemW, tmemH (rows per strip).
    uint16_t half28 = 0, half30 = 0;
    int32_t imageYorig = 0;
};

Background readBackground(const State &state, uint32_t address) {
    const RDRAMReader m(state);
    Background bg;
    bg.imageX = m.u16(address);
    bg.imageW = m.u16(address + 2);
    bg.frameX = m.s16(address + 4);
    bg.frameW = m.u16(address + 6);
    bg.imageY = m.u16(address + 8);
    bg.imageH = m.u16(address + 10);
    bg.frameY = m.s16(address + 12);
    bg.frameH = m.u16(address + 14);
    bg.imageAddress = m.u32(address + 16);
    bg.imageLoad = m.u16(address + 20);
    // The RDP's fields are 3 and 2 bits wide.
    bg.imageFmt = uint8_t(m.u8(address + 22) & 7);
    bg.imageSiz = uint8_t(m.u8(address + 23) & 3);
    bg.imagePal = m.u16(address + 24);
    bg.imageFlip = m.u16(address + 26);
    bg.half28 = m.u16(address + 28);
    bg.half30 = m.u16(address + 30);
    bg.imageYorig = int32_t(m.u32(address + 32));
    return bg;
}

const EnhancementConfiguration &enhancements(const State &state) {
    static const EnhancementConfiguration defaults;
    return state.core.enhancementConfig != nullptr ? *state.core.enhancementConfig : defaults;
}

int64_t floorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Draws the whole image as one rectangle when a texture pack replaces it
// or it lies in a framebuffer the GPU drew; the tile-7 texture image must
// be set. The call range is open by then.
bool drawWhole(State &state, int32_t uls, int32_t ult, int32_t lrs, int32_t lrt, const Background &bg,
               const FixedRect &rect, int16_t s, int16_t t, int16_t dsdx, int16_t dtdy, bool setSizeFirst) {
    RDP &rdp = *state.rdp;
    if (setSizeFirst) {
        rdp.setTileSize(0, uint16_t(uls), uint16_t(ult), uint16_t(lrs), uint16_t(lrt));
    }
    uint64_t hash = 0;
    const bool replaced =
        rdp.hashTextureRegion(7, uls, ult, lrs, lrt, bg.imageSiz, bg.imageFmt, bg.imageLoad, bg.imagePal, hash);
    if (!replaced && !rdp.textureImageInFramebuffer(7, uls, ult, lrs, lrt)) {
        return false;
    }
    rdp.setTileReplacementHash(0, hash);
    if (!setSizeFirst) {
        rdp.setTileSize(0, uint16_t(uls), uint16_t(ult), uint16_t(lrs), uint16_t(lrt));
    }
    rdp.loadTile(7, uint16_t(uls), uint16_t(ult), uint16_t(lrs), uint16_t(lrt));
    rdp.drawTexRect(rect.ulx, rect.uly, rect.lrx, rect.lry, 0, s, t, dsdx, dtdy, false);
    rdp.clearTileReplacementHash(0);
    return true;
}

// Where the scaled background's loads are in the image: the next line to
// load, the rows left before the image's bottom, and the geometry they
// follow.
struct StripCursor {
    uint32_t address = 0;
    int64_t rowsLeft = 0;
    // The first line's address at the background's x offset, and the image
    // itself.
    uint32_t top = 0, image = 0;
    int64_t imageRows = 0, lineBytes = 0, offsetBytes = 0, tileLine = 0;
    uint8_t loadSiz = 2;

    // The same address one line earlier, within the low 24 bits.
    uint32_t earlier(uint32_t a) const { return (a & 0xFF000000u) | ((a - uint32_t(lineBytes)) & 0xFFFFFFu); }

    // Past `lines` lines; the image repeats below its last row.
    void advance(int64_t lines) {
        const int64_t k = rowsLeft;
        rowsLeft -= lines;
        if (rowsLeft <= 0) {
            rowsLeft = imageRows + k - lines;
            address = top + uint32_t(lineBytes * (lines - k));
        } else {
            address += uint32_t(lines * lineBytes);
        }
    }
};

// Rows of `lineBytes` from `address` into tile 7; 32-bit images load one
// row at a time.
void loadPiece(State &state, const StripCursor &c, uint32_t address, int64_t lrs, int64_t lrt) {
    RDP &rdp = *state.rdp;
    rdp.setTextureImage(0, c.loadSiz, uint16_t(c.lineBytes / 2), address);
    rdp.loadTile(7, 0, 0, uint16_t(lrs), uint16_t(c.loadSiz == 3 ? 0 : lrt));
}

} // namespace

// The `lines` image lines of one strip, plus the bilerp line, into TMEM
// lines of `tileLine` words from line 0. Rows past the image's last row
// continue at its top; with `crossing` the last row also runs past the
// right edge and continues at the image's first byte. Pieces that start
// on an odd TMEM line start one line earlier, so that every line keeps the
// interleave of its own parity; the later pieces overwrite that extra line.
void loadBgStrip(State &state, StripCursor &c, int64_t lines, int64_t bilerp, bool crossing) {
    RDP &rdp = *state.rdp;
    const int64_t J = c.tileLine, k = c.rowsLeft, d = k - (crossing ? 1 : 0);
    const int64_t rows = lines + bilerp;
    const auto pointTile7 = [&](int64_t tmem) {
        rdp.setTile(7, 0, c.loadSiz, uint16_t(J), uint16_t(tmem), 0, 0, 0, 0, 0, 0, 0);
    };
    if (d >= rows) {
        loadPiece(state, c, c.address, 16 * J - 16, rows * 4 - 1);
        c.advance(lines);
        return;
    }
    const int64_t odd = k & 1;
    if (rows - k > 0) {
        pointTile7(J * (k - odd));
        loadPiece(state, c, odd ? c.earlier(c.top) : c.top, 16 * J - 16, (rows + odd - k) * 4 - 1);
    }
    if (crossing) {
        const int64_t f = odd ^ 1, tail = (c.lineBytes - c.offsetBytes) / 8, lrt = f ? 7 : 3;
        pointTile7(tail + J * (d - f));
        loadPiece(state, c, f ? c.earlier(c.image) : c.image, 16 * (J - tail) - 16, lrt);
        const uint32_t last = c.address + uint32_t(d * c.lineBytes);
        pointTile7(J * (d - f));
        loadPiece(state, c, f ? c.earlier(last) : last, 16 * tail - 16, lrt);
    }
    pointTile7(0);
    if (d > 0) {
        loadPiece(state, c, c.address, 16 * J - 16, d * 4 - 1);
    }
    c.advance(lines);
}

void bgRectCopy(State &state, const uint8_t *&cursor) {
    RSP &rsp = *state.rsp;
    RDP &rdp = *state.rdp;
    const Background bg = readBackground(state, rsp.fromSegmented(readWord(cursor, 1)));
    // A strip of no rows would divide the image into no strips.
    int32_t stripH = bg.half30;
    if (bg.imageFmt == 2) {
        stripH /= 2;
    }
    if (bg.imageW < 4 || bg.imageH < 4 || stripH < 4) {
        state.warn("S2DEX copy background without a whole row or strip not drawn");
        return;
    }
    const uint16_t line = uint16_t(bg.imageSiz == 3 ? bg.imageW >> 4 : bg.imageW >> (bg.imageSiz + 2));
    rsp.setTextureImage(bg.imageFmt, bg.imageSiz, uint16_t(bg.imageW >> 2), bg.imageAddress);
    const uint8_t palette = uint8_t(bg.imagePal);
    rdp.setTile(7, bg.imageFmt, bg.imageSiz, line, 0, palette, 0, 0, 0, 0, 0, 0);
    rdp.setTile(0, bg.imageFmt, bg.imageSiz, line, 0, palette, 0, 0, 0, 0, 0, 0);
    const int32_t right = int32_t(bg.imageW) - 4;
    const int32_t left = bg.frameX, frameRight = bg.frameX + int32_t(bg.frameW) - 4;
    state.beginCallRange(cursor);
    if (enhancements(state).framebufferFastPath &&
        drawWhole(state, 0, 0, right, int32_t(bg.imageH) - 4, bg,
                  FixedRect(left, bg.frameY, frameRight, bg.frameY + int32_t(bg.frameH) - 4), 0, 0, 4096, 1024,
                  false)) {
        state.endCallRange();
        return;
    }
    const int32_t strips = bg.imageH / stripH;
    rdp.setTileSize(0, 0, 0, uint16_t(right), uint16_t(stripH - 4));
    for (int32_t i = 0; i < strips; i++) {
        const int32_t l = stripH * i;
        rdp.loadTile(7, 0, uint16_t(l), uint16_t(right), uint16_t(l + stripH - 4));
        rdp.drawTexRect(left, bg.frameY + l, frameRight, bg.frameY + l + stripH - 4, 0, 0, 0, 4096, 1024, false);
    }
    state.endCallRange();
}

void bgRect1Cyc(State &state, const uint8_t *&cursor) {
    RSP &rsp = *state.rsp;
    RDP &rdp = *state.rdp;
    const Background bg = readBackground(state, rsp.fromSegmented(readWord(cursor, 1)));
    // The image repeats in both directions; without a size it has no period.
    if (bg.imageW == 0 || bg.imageH == 0) {
        state.warn("S2DEX scaled background of no size not drawn");
        return;
    }
    const int64_t sW = std::max<int64_t>(bg.half28, 1), sH = std::max<int64_t>(bg.half30, 1);
    const int64_t imageW = bg.imageW, imageH = bg.imageH;
    const int64_t coverW = (imageW * 1024 / sW - 1) & ~int64_t(3);
    const int64_t coverH = (imageH * 1024 / sH - 1) & ~int64_t(3);
    const FixedRect &scissor = rdp.scissor();

    // The part of the frame the image covers, inside the scissor. A
    // flipped image is anchored at the frame's right edge.
    const bool flipped = (bg.imageFlip & 1) != 0;
    const int64_t frameW = bg.frameW, frameH = bg.frameH, frameY = bg.frameY;
    const int64_t gap = std::max<int64_t>(frameW - coverW, 0);
    const int64_t frameX = bg.frameX + (flipped ? gap : 0);
    const int64_t clipL = std::max<int64_t>(scissor.ulx - frameX, 0);
    const int64_t clipR = std::max<int64_t>(frameX + frameW - gap - scissor.lrx, 0);
    const int64_t width = frameW - gap - clipL - clipR;
    const int64_t clipT = std::max<int64_t>(scissor.uly - frameY, 0);
    const int64_t coveredH = std::min(frameH, coverH);
    const int64_t height = coveredH - clipT - std::max<int64_t>(frameY + coveredH - scissor.lry, 0);
    if (width <= 0 || height <= 0) {
        return;
    }
    const int64_t left = frameX + clipL, right = left + width, top = frameY + clipT;

    // Bilinear filtering reads one line past each strip.
    const bool bilerpFilter = ((rdp.otherModeH >> 12) & 3) == 2;
    const int64_t B = ((rsp.objRenderMode & 8) && (bilerpFilter || !enhancements(state).fixBilerpMismatch)) ? 1 : 0;

    // The first image texel (10.5); past the right edge the image goes on
    // in its next row, past the bottom at its top.
    const int64_t periodX = 8 * imageW, periodY = 8 * imageH;
    int64_t x = bg.imageX + ((sW * (flipped ? clipR : clipL)) >> 7);
    int64_t y = bg.imageY + ((clipT * sH) >> 7);
    int64_t yorig = bg.imageYorig;
    if (x >= periodX) {
        const int64_t wraps = x / periodX;
        x -= wraps * periodX;
        y += 32 * wraps;
        yorig += 32 * wraps;
    }
    if (y >= periodY) {
        const int64_t wraps = y / periodY;
        y -= wraps * periodY;
        yorig -= wraps * periodY;
    }
    const int64_t spanW = (sW * width) >> 7;
    const bool crossing = x + 32 * B + spanW >= periodX;

    // TMEM lines of J words; Lr image lines per strip.
    const uint8_t siz = bg.imageSiz;
    const int64_t u = 512 >> siz;
    int64_t need, capacity;
    if (siz == 3) {
        need = 10240;
        capacity = 480;
    } else {
        need = std::min(frameW * sW / 128 + 32 * B, periodX);
        capacity = bg.imageFmt == 2 ? 256 : 512;
    }
    const int64_t J = (need + u - 1) / u + 1;
    const int64_t Lr = capacity / J - B;
    if (Lr <= 0) {
        state.warn("S2DEX scaled background too wide for TMEM not drawn");
        return;
    }

    // Strips in 10.10 frame rows: strip M holds the first drawn row.
    const int64_t K = (Lr << 20) / sH;
    const int64_t P = floorDiv((y - yorig) * 32, sH) * 1024;
    const int64_t M = floorDiv(P, K);
    const int64_t rem = P - ((K * M) & ~int64_t(0x3FF));
    const int64_t t0 = ((sH * (rem >> 10)) / 32) & 0x1F;
    const int64_t firstOffset = (sH * (rem >> 10)) >> 10;

    StripCursor c;
    c.image = rsp.fromSegmentedUnmasked(bg.imageAddress);
    c.imageRows = imageH / 4;
    c.lineBytes = 8 * (periodX / u);
    c.offsetBytes = 8 * (x / u);
    c.tileLine = J;
    c.loadSiz = siz == 3 ? 3 : 2;
    int64_t row = int16_t(uint16_t(Lr * M + floorDiv(yorig, 32) + firstOffset));
    if (row < 0) {
        row += c.imageRows;
    } else if (row >= c.imageRows) {
        row -= c.imageRows;
    }
    c.top = c.image + uint32_t(c.offsetBytes);
    c.address = c.top + uint32_t(row * c.lineBytes);
    c.rowsLeft = c.imageRows - row;
    const int64_t s0 = flipped ? -(x & (u - 1)) - spanW : (x & (u - 1));

    rdp.setTile(7, 0, c.loadSiz, uint16_t(J), 0, 0, 0, 0, 0, 0, 0, 0);
    rdp.setTile(0, bg.imageFmt, siz, uint16_t(J), 0, uint8_t(bg.imagePal), 1, 1, 15, 15, 0, 0);
    state.beginCallRange(cursor);
    const auto rect = [](int64_t l, int64_t t, int64_t r, int64_t b) {
        return FixedRect(int32_t(l), int32_t(t), int32_t(r), int32_t(b));
    };
    if (enhancements(state).framebufferFastPath) {
        rdp.setTextureImage(0, c.loadSiz, uint16_t(c.lineBytes / 2), c.address);
        const int64_t snapped = top & ~int64_t(3);
        if (drawWhole(state, int32_t(s0), int32_t(t0), int32_t(s0 + imageW), int32_t(t0 + imageH), bg,
                      rect(left, snapped, right, snapped + height), int16_t(s0), int16_t(t0), int16_t(sW),
                      int16_t(sH), true)) {
            state.endCallRange();
            return;
        }
    }

    rdp.setTileSize(0, 0, 0, 0, 0);
    int64_t rowsToDraw = height >> 2, rowTop = top >> 2;
    int64_t R = ((K * M) & 0x3FF) + K - rem;
    int64_t lines = Lr - firstOffset;
    for (bool first = true; rowsToDraw > 0; first = false) {
        int64_t rows = R >> 10;
        if (rows > 0) {
            int64_t n = lines;
            if (rows > rowsToDraw) {
                // The last strip loads only the lines its rows reach.
                n = std::min(Lr, lines + floorDiv((rowsToDraw - rows) * sH, 1024) + 1);
                rows = rowsToDraw;
            }
            loadBgStrip(state, c, n, B, crossing);
            rdp.drawTexRect(int32_t(left), int32_t(4 * rowTop), int32_t(right), int32_t(4 * (rowTop + rows)), 0,
                            int16_t(s0), int16_t(first ? t0 : 0), int16_t(sW), int16_t(sH), false);
            rowTop += rows;
            rowsToDraw -= rows;
        } else {
            c.advance(lines);
        }
        R = (R & 0x3FF) + K;
        lines = Lr;
    }
    state.endCallRange();
}

} // namespace S2DEX

} // namespace Tarq
