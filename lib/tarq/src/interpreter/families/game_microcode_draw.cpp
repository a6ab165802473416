// The game microcode's drawing commands: its fixed-point vertex transform,
// triangles and quads coloured from the data-memory colour table, sprites
// sized by perspective, texture rectangles, and the screen anchoring of the
// game's 2D elements.
#include <algorithm>
#include <cmath>

#include "game_microcode.h"
#include "tarq/rdp.h"
#include "tarq/rsp.h"

namespace Tarq {

namespace GBICustom {

namespace {

// The RSP's clip compare of one value against a limit: bit 0 "<= -limit",
// bit 1 ">= limit".
uint32_t clipCompare(int32_t v, int32_t limit) {
    bool ge, le;
    // With v and limit of one sign, the "<= -limit" bit follows from the limit's sign; with
    // different signs the ">= limit" bit does. A negative limit can therefore set both bits, while
    // 0 against 0 sets bit 1 alone.
    if ((v < 0) == (limit < 0)) {
        ge = v >= limit;
        le = limit < 0;
    } else {
        ge = limit < 0;
        le = int64_t(v) < 1 - int64_t(limit);
    }
    return (le ? 1u : 0u) | (ge ? 2u : 0u);
}

uint16_t clipCode(int32_t x, int32_t y, int32_t z, int32_t w, int32_t kw) {
    const int32_t values[3] = {x, y, z};
    uint16_t code = 0;
    for (uint32_t axis = 0; axis < 3; axis++) {
        const uint32_t guard = clipCompare(values[axis], kw), plane = clipCompare(values[axis], w);
        // Guard-band results go to bits 0-2 and 8-10, those against w to bits 4-6 and 12-14, one
        // bit per axis. x = 3, w = 1, kw = 2 sets bits 8 and 12, 0x1100, which ClipNeeded catches
        // through bit 8.
        code |= uint16_t(((guard & 1) << axis) | ((plane & 1) << (4 + axis)) | ((guard >> 1) << (8 + axis)) |
                         ((plane >> 1) << (12 + axis)));
    }
    return code;
}

// A standard 16-byte vertex record as RDRAM holds it.
RSP::RawVertex standardRecord(const CustomVertex &v) {
    RSP::RawVertex r;
    // The cast to uint16_t stops a negative y from spreading its sign bits over x.
    r.words[0] = uint32_t(uint16_t(v.x)) << 16 | uint16_t(v.y);
    r.words[1] = uint32_t(uint16_t(v.z)) << 16;
    r.words[2] = uint32_t(uint16_t(v.s)) << 16 | uint16_t(v.t);
    r.words[3] = v.color;
    return r;
}

// Commands name a vertex by five times its index. The largest value that passes is 155, vertex 31,
// the last of the 32.
bool validIndex(uint32_t byte) { return byte <= 159 && byte % 5 == 0; }

struct ViewportValues {
    float sx, sy, tx, ty;
};

// Read from data memory, which a change of origin does not alter, so a decision is not swayed by
// the one before it.
ViewportValues viewportValues(const CustomUcodeState &s) {
    return {float(s.s16(Dmem::ViewportScale)), float(s.s16(Dmem::ViewportScale + 2)),
            float(s.s16(Dmem::ViewportTranslate)), float(s.s16(Dmem::ViewportTranslate + 2))};
}

// Screen position in pixels from the clip values; only meaningful for W > 0.
float screenX(const CustomVertex &v, const ViewportValues &vp) {
    // The 16.16 factors cancel in the division, and viewport values are quarter pixels: a ratio of
    // 0.5 with scale and offset 640 gives 80 + 160 = 240 pixels.
    return float(v.clipX) / float(v.clipW) * vp.sx / 4.0f + vp.tx / 4.0f;
}
float screenY(const CustomVertex &v, const ViewportValues &vp) {
    return float(v.clipY) / float(v.clipW) * vp.sy / 4.0f + vp.ty / 4.0f;
}

constexpr uint32_t GameOtherModeL = 0x00504240, GameGeometry2D = 0x00801005;
constexpr uint32_t ZCompare = 0x10, TexturePerspective = 1u << 19;

// Picks the screen origin for one triangle or quad. Depth-compared geometry stays centred, an
// untextured shape over the whole viewport gets OriginFullViewport, and only shapes drawn with
// exactly GameOtherModeL and GameGeometry2D are tested for the left or right edge.
uint16_t decideOrigin(State &state, const CustomUcodeState &s, const uint32_t *idx, uint32_t n, bool texCoords) {
    const uint32_t l = state.rdp->otherModeL;
    if (l & ZCompare) {
        return OriginCentre;
    }
    const ViewportValues vp = viewportValues(s);
    bool allFront = true;
    float minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
    for (uint32_t i = 0; i < n; i++) {
        const CustomVertex &v = s.vertices[idx[i]];
        // Such a vertex has no screen position; it is left out, and the shape can then get no
        // origin but centre.
        if (v.clipW <= 0) {
            allFront = false;
            continue;
        }
        const float x = screenX(v, vp), y = screenY(v, vp);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    if (!texCoords && allFront) {
        const float left = vp.tx / 4 - std::fabs(vp.sx) / 4, right = vp.tx / 4 + std::fabs(vp.sx) / 4;
        const float top = vp.ty / 4 - std::fabs(vp.sy) / 4, bottom = vp.ty / 4 + std::fabs(vp.sy) / 4;
        // Touching one side is enough, with 1 to 2 pixels of slack; right > left shuts out an
        // empty viewport.
        if (right > left && minY <= top + 1 && maxY >= bottom - 2 && (minX <= left + 1 || maxX >= right - 1)) {
            return OriginFullViewport;
        }
    }
    if (l == GameOtherModeL && (s.geometry() & ~GeoTexture) == GameGeometry2D) {
        const int64_t width = state.rdp->colorImage.width;
        if (!allFront || width == 0) {
            return OriginCentre;
        }
        // In quarter pixels 1.2 * width is 30% of the image: at width 320 the left zone ends at
        // 384 (96 pixels) and the right zone starts at 1280 - 384 = 896 (224 pixels). The whole
        // shape has to lie inside a zone.
        const int64_t edge = int64_t(std::floor(1.2 * double(width)));
        if (int64_t(4.0f * maxX) <= edge) {
            return OriginLeft;
        }
        if (int64_t(4.0f * minX) < 4 * width - edge) {
            return OriginCentre;
        }
        return OriginRight;
    }
    return OriginCentre;
}

void nudge(State &state, CustomUcodeState &s, uint32_t index, float dx) {
    state.rsp->nudgeVertexX(uint16_t(index), dx);
    // Remembered so that a later triangle sharing this vertex measures from its moved position;
    // sendVertices sets it back to 0.
    s.cache[index].nudgeX += dx;
}

// Textured 2D triangles at 512 pixels are moved onto whole pixels at the
// screen edges and at 64-pixel tile seams, as the game's own output lands.
void pixelSnap(State &state, CustomUcodeState &s, const uint32_t *idx, uint32_t n) {
    const ViewportValues vp = viewportValues(s);
    float x[4];
    for (uint32_t i = 0; i < n; i++) {
        const CustomVertex &v = s.vertices[idx[i]];
        if (v.clipW <= 0) {
            return;
        }
        x[i] = screenX(v, vp) + s.cache[idx[i]].nudgeX;
    }
    float g = x[0];
    for (uint32_t i = 1; i < n; i++) {
        g = std::max(g, x[i]);
    }
    // Distance from the rightmost vertex to the next multiple of 64: 191.6 gives 0.4. Gaps of a
    // pixel or more are left alone, and those up to 0.001 count as rounding.
    const float h = std::ceil(g / 64.0f) * 64.0f - g;
    if (h > 0.001f && h < 1.0f) {
        for (uint32_t i = 0; i < n; i++) {
            // Moves just the vertices at that right edge whose colour has full alpha. The local x
            // follows, so the edge tests below see the new position.
            if ((s.vertices[idx[i]].color & 0xFF) == 0xFF && std::fabs(x[i] - g) < 0.01f) {
                nudge(state, s, idx[i], h);
                x[i] += h;
            }
        }
    }
    for (uint32_t i = 0; i < n; i++) {
        if (x[i] > 0.0f && x[i] < 1.0f) {
            nudge(state, s, idx[i], -x[i]);
        } else if (x[i] > 511.0f && x[i] < 512.0f) {
            nudge(state, s, idx[i], 512.0f - x[i]);
        }
    }
}

void drawTriangles(State &state, const uint8_t *&cursor, bool isQuad) {
    const uint32_t w0 = readWord(cursor, 0);
    const bool texCoords = (w0 & 2) != 0;
    const uint32_t length = texCoords ? 32 : 16;
    if (!commandInRDRAM(state, cursor, length)) {
        return;
    }
    CustomUcodeState &s = customState(state);
    const uint32_t w1 = readWord(cursor, 1), w2 = readWord(cursor, 2);
    // Advanced before the index test, so a rejected command is still stepped over whole. The
    // texture words are later read from cursor - length + 8, the command's start.
    cursor += length - 8;
    const uint32_t n = isQuad ? 4 : 3;
    const uint32_t bytes[4] = {(w1 >> 16) & 0xFF, (w1 >> 8) & 0xFF, w1 & 0xFF, w1 >> 24};
    const uint32_t offsets[4] = {(w2 >> 16) & 0xFF, (w2 >> 8) & 0xFF, w2 & 0xFF, w2 >> 24};
    uint32_t idx[4];
    for (uint32_t i = 0; i < n; i++) {
        // One bad index drops the command before vertices or colour table change.
        if (!validIndex(bytes[i])) {
            return;
        }
        idx[i] = bytes[i] / 5;
    }
    const uint32_t geometry = s.geometry();
    // transformVertices left the fog value in the low byte of the vertex colour. It goes into the
    // alpha byte of the colour-table entries first, because the loop below replaces whole vertex
    // colours from that table and would lose it.
    if (geometry & GeoFog) {
        for (uint32_t i = 0; i < 3; i++) {
            s.put8(Dmem::ColorTable + 3 + offsets[i], uint8_t(s.vertices[idx[i]].color));
        }
        if (w0 & 4) {
            s.put8(Dmem::ColorTable + 3 + offsets[3],
                   isQuad ? uint8_t(s.vertices[idx[3]].color) : s.u8(Dmem::QuadFog));
        }
    }
    for (uint32_t i = 0; i < n; i++) {
        s.vertices[idx[i]].color = s.u32(Dmem::ColorTable + offsets[i]);
    }
    if (texCoords) {
        auto scale = [&](uint32_t k) {
            return int32_t(uint32_t(s.u16(Dmem::TexScaleInt + 2 * k)) << 16 | s.u16(Dmem::TexScaleFrac + 2 * k));
        };
        // P1 and P3 take the first pair of scales, P2 and P4 the second.
        static constexpr uint32_t Pair[4] = {0, 1, 0, 1};
        for (uint32_t i = 0; i < n; i++) {
            const uint32_t st = readWord(cursor - length + 8, 4 + i);
            CustomVertex &v = s.vertices[idx[i]];
            // The scale is 16.16: a coordinate of 100 with scale 0x8000 becomes 50.
            v.s = saturate16((int64_t(int16_t(st >> 16)) * scale(2 * Pair[i])) >> 16);
            v.t = saturate16((int64_t(int16_t(st)) * scale(2 * Pair[i] + 1)) >> 16);
        }
    }
    // Comes before pixelSnap because a changed origin sends the vertices again, and that discards
    // their nudges.
    setOrigin(state, s, decideOrigin(state, s, idx, n, texCoords));
    if (texCoords && !(state.rdp->otherModeH & TexturePerspective) && state.rdp->otherModeL == GameOtherModeL &&
        state.rdp->colorImage.width == 512) {
        pixelSnap(state, s, idx, n);
    }
    emitTriangle(state, s, idx[0], idx[1], idx[2], idx[0]);
    if (isQuad) {
        emitTriangle(state, s, idx[0], idx[2], idx[3], idx[0]);
    }
}

} // namespace

// Returns about half the 16.16 reciprocal, so callers double it: 0x10000 (1.0) has d = 15 and no
// bits below the leading one, giving 0x7FFFC000 >> 16 = 0x7FFF, and twice that is 0xFFFE. Zero
// gives the largest positive value.
int32_t reciprocal(int32_t a) {
    if (a == 0) {
        return 0x7FFFFFFF;
    }
    if (uint32_t(a) == 0xFFFF8000u) {
        return int32_t(0xFFFF0000u);
    }
    const int32_t sign = a >> 31;
    // Values down to -32767 take a two's complement magnitude, lower ones a one's complement. c is
    // not 0 either way, which __builtin_clz requires.
    const uint32_t c = a >= -32767 ? uint32_t((a ^ sign) - sign) : uint32_t(a ^ sign);
    const uint32_t d = uint32_t(__builtin_clz(c));
    const uint32_t e = c << d;
    uint32_t result;
    // The nine bits below the leading one choose the quotient; when they are clear the value is
    // treated as a power of two.
    if (e & 0x7FC00000u) {
        const uint64_t q = (uint64_t(1) << 34) / ((e >> 22) | 0x200);
        result = ((uint32_t((q << 6) + 0x40) & 0x3FFFC000u) | 0x40000000u) >> (31 - d);
    } else {
        result = 0x7FFFC000u >> (31 - d);
    }
    return int32_t(result ^ uint32_t(sign));
}

uint32_t transformVertices(State &, CustomUcodeState &s, uint32_t count) {
    // A count of 0 still transforms one vertex, and more than 32 are cut to the array size.
    const uint32_t n = std::min<uint32_t>(count == 0 ? 1 : count, VertexCount);
    const int32_t k = s.s16(Dmem::ClipRatio);
    const int32_t pn = s.u16(Dmem::PerspNorm);
    const int32_t sx = s.s16(Dmem::ViewportScale), sy = s.s16(Dmem::ViewportScale + 2),
                  sz = s.s16(Dmem::ViewportScale + 4);
    const int32_t tx = s.s16(Dmem::ViewportTranslate), ty = s.s16(Dmem::ViewportTranslate + 2),
                  tz = s.s16(Dmem::ViewportTranslate + 4);
    const int16_t minXY = s.s16(Dmem::ScreenXYMin), minZ = s.s16(Dmem::ScreenZMin);
    const bool fog = (s.geometry() & GeoFog) != 0;
    const int32_t fogMul = int32_t(uint32_t(s.u16(Dmem::FogMultiplier)) << 16 | s.u16(Dmem::FogMultiplier + 2));
    const int32_t fogOffset = int32_t(uint32_t(s.u16(Dmem::FogOffset)) << 16 | s.u16(Dmem::FogOffset + 2));
    const int64_t fogMax = s.u16(Dmem::FogMax);
    for (uint32_t i = 0; i < n; i++) {
        CustomVertex &v = s.vertices[i];
        // Input records are 8 bytes, of which the first six are used. Colour and texture
        // coordinates are not among them; drawTriangles sets those later.
        const uint32_t in = Dmem::VertexInput + 8 * i;
        v.x = s.s16(in);
        v.y = s.s16(in + 2);
        v.z = s.s16(in + 4);
        int32_t clip[4];
        for (uint32_t c = 0; c < 4; c++) {
            clip[c] = saturate32(int64_t(v.x) * s.matrixElement(Dmem::Combined, 0, c) +
                                 int64_t(v.y) * s.matrixElement(Dmem::Combined, 1, c) +
                                 int64_t(v.z) * s.matrixElement(Dmem::Combined, 2, c) +
                                 s.matrixElement(Dmem::Combined, 3, c));
        }
        v.clipX = clip[0];
        v.clipY = clip[1];
        v.clipZ = clip[2];
        v.clipW = clip[3];
        v.clip = clipCode(clip[0], clip[1], clip[2], clip[3], saturate32(int64_t(clip[3]) * k));

        // reciprocal is coarse, so one Newton step refines it. For wn = 1.0: r = 0xFFFE,
        // correction = 0x20000 - 0xFFFE = 0x10002, invW = 0xFFFF.
        const int32_t wn = mul1616(v.clipW, pn);
        const int32_t r = saturate32(2 * int64_t(reciprocal(wn)));
        const int32_t correction = saturate32((int64_t(2) << 16) - mul1616(wn, r));
        const int32_t invW = mul1616(r, correction);
        v.invW = invW;
        int32_t projected[3];
        for (uint32_t c = 0; c < 3; c++) {
            // invW is the inverse of w * pn, so pn is multiplied in again to leave clip / w. The
            // order of the products sets the rounding.
            projected[c] = mul1616(mul1616(clip[c], invW), pn);
        }
        v.screenX = std::max(saturate16((int64_t(projected[0]) * sx + (int64_t(tx) << 16)) >> 16), minXY);
        v.screenY = std::max(saturate16((int64_t(projected[1]) * sy + (int64_t(ty) << 16)) >> 16), minXY);
        const int64_t zProduct = int64_t(projected[2]) * sz;
        v.screenZ = std::max(saturate16((zProduct + (int64_t(tz) << 16)) >> 16), minZ);
        // The translation has no fraction, so the product's low 16 bits are the fraction of the
        // sum.
        v.screenZFrac = uint16_t(zProduct);
        if (fog) {
            const int32_t f0 = saturate32(int64_t(mul1616(projected[2], fogMul)) + fogOffset);
            // A fog factor of 0.5 (0x8000) with a maximum of 255 gives 127. The result is held
            // between 0 and the maximum and replaces the colour's low byte alone.
            const int64_t f = (int64_t(f0) * fogMax) >> 16;
            const uint32_t a = f <= 0 ? 0u : f > fogMax ? uint32_t(fogMax) : uint32_t(f);
            v.color = (v.color & 0xFFFFFF00u) | (a & 0xFF);
        }
    }
    return n;
}

void sendVertices(State &state, CustomUcodeState &s, uint32_t address, uint32_t count) {
    std::array<RSP::RawVertex, VertexCount> records;
    for (uint32_t i = 0; i < count; i++) {
        const CustomVertex &v = s.vertices[i];
        records[i] = standardRecord(v);
        // The cache mirrors what the RSP now holds, so emitTriangle can send differences alone.
        // Coordinates are in 1/32 texel, hence the division.
        s.cache[i] = {v.color, v.s / 32.0f, v.t / 32.0f, 0.0f};
    }
    state.rsp->setVertexHost(address, records.data(), count, 0);
}

void loadVertices(State &state, const uint8_t *&cursor) {
    CustomUcodeState &s = customState(state);
    const uint32_t w0 = readWord(cursor, 0), address = readWord(cursor, 1) & 0xFFFFF8u;
    // Bytes copied and vertices transformed come from separate fields: 0x18 here copies 32 bytes,
    // enough for 4 vertices. A larger vertex count works on whatever data memory already held.
    copyToDmem(state, s, address, Dmem::VertexInput, (w0 & 0x3F8) + 8);
    const uint32_t n = transformVertices(state, s, (w0 >> 10) & 0x3F);
    sendVertices(state, s, address, n);
    s.lastVertexAddress = address;
    s.lastVertexCount = n;
}

void triangle(State &state, const uint8_t *&cursor) { drawTriangles(state, cursor, false); }
void quad(State &state, const uint8_t *&cursor) { drawTriangles(state, cursor, true); }

void emitTriangle(State &state, CustomUcodeState &s, uint32_t a, uint32_t b, uint32_t c, uint32_t flat) {
    const CustomVertex &va = s.vertices[a], &vb = s.vertices[b], &vc = s.vertices[c];
    if (va.clip & vb.clip & vc.clip & ClipReject) {
        return;
    }
    const uint32_t geometry = s.geometry();
    double area;
    // Beyond the guard band or the z planes, screen positions cannot be relied on, so the winding
    // comes from the determinant of clip x, y and w, which needs no division. The viewport scales
    // supply the screen's mirroring, and the minus sign matches the other branch.
    if ((va.clip | vb.clip | vc.clip) & ClipNeeded) {
        auto f = [](int32_t v) { return double(v) / 65536.0; };
        const double ax = f(va.clipX), ay = f(va.clipY), aw = f(va.clipW);
        const double bx = f(vb.clipX), by = f(vb.clipY), bw = f(vb.clipW);
        const double cx = f(vc.clipX), cy = f(vc.clipY), cw = f(vc.clipW);
        const double det = ax * (by * cw - bw * cy) - ay * (bx * cw - bw * cx) + aw * (bx * cy - by * cx);
        area = -double(s.s16(Dmem::ViewportScale)) * double(s.s16(Dmem::ViewportScale + 2)) * det;
    } else {
        const int64_t ab_y = saturate16(vb.screenY - va.screenY), ac_x = saturate16(vc.screenX - va.screenX);
        const int64_t ac_y = saturate16(vc.screenY - va.screenY), ab_x = saturate16(vb.screenX - va.screenX);
        // For a (0, 0), b (0, 40), c (40, 0) this is 40 * 40 - 0 = 1600, which back-face culling
        // keeps; with b and c swapped it is -1600.
        area = double(ab_y * ac_x - ac_y * ab_x);
    }
    if (area == 0.0 || ((geometry & GeoCullBack) && area < 0.0)) {
        return;
    }
    RSP &rsp = *state.rsp;
    const float m = ((geometry & GeoTexScaleSelect) && !(state.rdp->otherModeH & TexturePerspective)) ? 1.0f / 16.0f
                                                                                                       : 1.0f / 32.0f;
    for (uint32_t index : {a, b, c}) {
        const CustomVertex &v = s.vertices[index];
        CustomVertexCache &cached = s.cache[index];
        // Without shading the vertex keeps the colour the RSP already has, and likewise its
        // coordinates without texture, so nothing is sent for them. Flat shading gives the three
        // vertices the colour of vertex flat.
        const uint32_t color = (geometry & GeoShade) ? ((geometry & GeoSmooth) ? v.color : s.vertices[flat].color)
                                                     : cached.color;
        const float vs = (geometry & GeoTexture) ? v.s * m : cached.s;
        const float vt = (geometry & GeoTexture) ? v.t * m : cached.t;
        // NaN never equals itself, so it is always sent again.
        if (color != cached.color || !(vs == cached.s) || !(vt == cached.t)) {
            rsp.setVertexColorTexcoord(uint16_t(index), color, vs, vt);
            cached.color = color;
            cached.s = vs;
            cached.t = vt;
        }
    }
    // Depth, texture, shade and smooth bits alone are passed on: culling is decided above and fog
    // is already in the vertex alpha.
    const uint32_t g = geometry & 0x207;
    if (rsp.geometryMode() != g) {
        rsp.modifyGeometryMode(0, g);
    }
    const uint8_t tileByte = s.u8(Dmem::TextureTile);
    rsp.setTexture(tileByte & 7, (tileByte >> 3) & 7, (geometry & GeoTexture) ? 1 : 0, 0, 0);
    snapshotTriangle(state, s, a, b, c, flat);
    rsp.drawIndexedTri(a, b, c);
}

void drawSprite(State &state, const uint8_t *&cursor) {
    if (!commandInRDRAM(state, cursor, 24)) {
        return;
    }
    CustomUcodeState &s = customState(state);
    const uint32_t w0 = readWord(cursor, 0), w1 = readWord(cursor, 1), w2 = readWord(cursor, 2),
                   w3 = readWord(cursor, 3), w4 = readWord(cursor, 4);
    cursor += 16;
    const uint32_t byte = (w0 >> 8) & 0xFF;
    if (!validIndex(byte)) {
        return;
    }
    const CustomVertex &v = s.vertices[byte / 5];
    // A centre vertex that needs clipping drops the whole sprite.
    if (v.clip & ClipNeeded) {
        return;
    }
    const bool flipped = w0 & 1, mirrorS = w0 & 2, mirrorT = w0 & 4;
    int32_t sizeX = int16_t(w3 >> 16), sizeY = int16_t(w3);
    if (flipped) {
        std::swap(sizeX, sizeY);
    }
    const int32_t texW = int32_t(w4 >> 16), texH = int32_t(w4 & 0xFFFF);
    const int32_t pn = s.u16(Dmem::PerspNorm);
    const int32_t sx = s.s16(Dmem::ViewportScale), sy = s.s16(Dmem::ViewportScale + 2);
    // Half sizes in quarter pixels, each product saturated as the microcode's
    // multiply-accumulate does.
    auto halfSize = [&](int32_t size, int32_t scale, int32_t projection) {
        int32_t h = mul1616(size << 16, v.invW);
        h = mul1616(h, pn);
        h = saturate32(int64_t(h) * (scale >> 1));
        h = mul1616(h, projection);
        return int32_t(saturate16(h >> 16));
    };
    // Size / w * scale / 2 * projection: size 32 at w = 100 with scale 640 and a projection
    // element of 1.0 gives about 102 quarter pixels.
    const int32_t halfX = halfSize(sizeX, sx, s.matrixElement(Dmem::Projection, 0, 0));
    const int32_t halfY = halfSize(sizeY, sy, s.matrixElement(Dmem::Projection, 1, 1));
    auto step = [&](int32_t extent, int32_t half) {
        // Works out 64 * extent / half, in 1/1024 texel per pixel: extent 1024 (32 texels) over
        // half = 64 (32 pixels in full) gives 1022, a little under 1.0. A zero half size takes
        // reciprocal's maximum, and the sprite is dropped below as empty.
        const int32_t inverse = saturate32(2 * int64_t(reciprocal(saturate32(int64_t(half) << 16))));
        return saturate16((int64_t(64) * extent * inverse) >> 16);
    };
    int16_t dsdx = step(texW, flipped ? halfY : halfX);
    int16_t dtdy = step(texH, flipped ? halfX : halfY);
    if (mirrorS) {
        dsdx = int16_t(-dsdx);
    }
    if (mirrorT) {
        dtdy = int16_t(-dtdy);
    }
    const int32_t x = v.screenX, y = v.screenY;
    // The rectangle's fields are unsigned, so left and top stop at 0.
    const int32_t ulx = std::max(x - halfX, 0), lrx = x + halfX, uly = std::max(y - halfY, 0), lry = y + halfY;
    if (!(ulx < lrx && uly < lry)) {
        return;
    }
    auto cut = [](int32_t edge, int16_t stepValue) {
        // Texture distance for the part cut off at 0: edge -8 (2 pixels) with step 1024 gives 8,
        // and 8 * 8 = 64 below is 2 texels.
        return edge >= 0 ? int16_t(0) : saturate16((int64_t(edge) * -64 * stepValue) >> 16);
    };
    const int16_t cs = cut(flipped ? y - halfY : x - halfX, dsdx);
    const int16_t ct = cut(flipped ? x - halfX : y - halfY, dtdy);
    // A mirrored sprite starts from the far side of the texture; 16 is half a texel.
    const int32_t st = (mirrorS ? texW : 0) + 8 * cs - 16;
    const int32_t tt = (mirrorT ? texH : 0) + 8 * ct - 16;
    // Primitive depth, 11 integer bits above 5 fraction bits: z = 3 with fraction 0x8000 gives
    // 0x700000.
    runRDP(state, s, 0x2E000000u,
           (uint32_t(uint16_t(v.screenZ)) << 21) | ((uint32_t(v.screenZFrac) << 5) & 0x1F0000u));
    runRDP(state, s, 0x3A000000u, w1);
    if (s.geometry() & GeoFog) {
        runRDP(state, s, 0x38000000u, (w2 & 0xFFFFFF00u) | (v.color & 0xFF));
    }
    // Repacked as the words of a texture-rectangle command, so that textureRectangle decodes both
    // sources alike.
    const uint32_t r0 = 0x24000000u | (flipped ? 1u << 24 : 0u) | (uint32_t(lrx) & 0xFFF) << 12 | (uint32_t(lry) & 0xFFF);
    const uint32_t r1 = uint32_t(s.u8(Dmem::TextureTile) & 7) << 24 | (uint32_t(ulx) & 0xFFF) << 12 |
                        (uint32_t(uly) & 0xFFF);
    textureRectangle(state, s, r0, r1, uint32_t(uint16_t(st)) << 16 | uint16_t(tt),
                     uint32_t(uint16_t(dsdx)) << 16 | uint16_t(dtdy), false);
}

void textureRectangle(State &state, CustomUcodeState &s, uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3,
                      bool anchoring) {
    int32_t lrx = (w0 >> 12) & 0xFFF, lry = w0 & 0xFFF;
    const uint8_t tile = (w1 >> 24) & 7;
    int32_t ulx = (w1 >> 12) & 0xFFF, uly = w1 & 0xFFF;
    const int16_t st = int16_t(w2 >> 16), tt = int16_t(w2), dsdx = int16_t(w3 >> 16), dtdy = int16_t(w3);
    // The top two opcode bits are ignored, so 0xE5 from a list and 0x25 from drawSprite both
    // match.
    const bool flipped = (w0 & 0x3F000000u) == 0x25000000u;
    snapshotRect(s, flipped, tile, ulx, uly, lrx, lry, st, tt, dsdx, dtdy);
    RDP &rdp = *state.rdp;
    if (!anchoring) {
        rdp.drawTexRect(ulx, uly, lrx, lry, tile, st, tt, dsdx, dtdy, flipped);
        return;
    }
    ExtendedAlignment a = rdp.rectAlignment;
    const FixedRect scissor = rdp.scissor();
    // Where the RDP already carries an alignment, the rules below do not apply and the rectangle
    // is drawn with that one.
    const bool unanchored = a.leftOrigin == OriginCentre && a.rightOrigin == OriginCentre;
    if (scissor.uly >= uly && lry >= scissor.lry && (scissor.ulx >= ulx || lrx >= scissor.lrx) && unanchored) {
        // A background over the full height reaches the scissor's edges.
        if (scissor.ulx < ulx && ulx < scissor.ulx + 5) {
            // A gap of up to 4 quarter pixels, one pixel, is closed.
            ulx = scissor.ulx;
        }
        if (lrx < scissor.lrx && scissor.lrx < lrx + 5) {
            lrx = scissor.lrx;
        }
        const uint8_t mode = rdp.rectMode;
        rdp.rectMode = 1;
        rdp.drawTexRectAligned(ulx, uly, lrx, lry, tile, st, tt, dsdx, dtdy, flipped, a);
        rdp.rectMode = mode;
        return;
    }
    uint16_t origin = OriginCentre;
    const int64_t width = rdp.colorImage.width;
    // Under 24 pixels on one side is enough to count as small.
    if (unanchored && (lrx - ulx < 96 || lry - uly < 96)) {
        // Small pieces follow the large anchored element they lie inside, in
        // this task or the one before.
        auto find = [&](const std::vector<AnchoredRect> &list, bool &found) {
            for (const AnchoredRect &e : list) {
                // Inside with a tolerance of 32 quarter pixels, or 8 pixels, on each side.
                if (ulx + 32 >= e.ulx && e.lrx >= lrx - 32 && uly + 32 >= e.uly && e.lry >= lry - 32) {
                    found = true;
                    return e.origin;
                }
            }
            found = false;
            return OriginCentre;
        };
        bool found;
        origin = find(s.anchored, found);
        // A small piece may be drawn before its large element, which the previous task's list can
        // still name.
        if (origin == OriginCentre) {
            origin = find(s.previousAnchored, found);
        }
    } else if (unanchored && width != 0) {
        const int64_t edge = int64_t(std::floor(1.2 * double(width)));
        if (lrx <= edge) {
            origin = OriginLeft;
        } else if (ulx >= 4 * width - edge) {
            origin = OriginRight;
        }
        if (origin != OriginCentre) {
            // Stored with the command's own coordinates, before the right-hand shift below, so
            // that later small pieces compare in the same terms.
            s.anchored.push_back({ulx, uly, lrx, lry, origin});
        }
    }
    if (origin != OriginCentre) {
        a.leftOrigin = a.rightOrigin = origin;
        if (origin == OriginRight) {
            // Right-anchored edges count from the right of the image: at width 320, 1000 becomes
            // -280.
            ulx -= int32_t(4 * width);
            lrx -= int32_t(4 * width);
        }
    }
    rdp.drawTexRectAligned(ulx, uly, lrx, lry, tile, st, tt, dsdx, dtdy, flipped, a);
}

} // namespace GBICustom

} // namespace Tarq
