// Terrain patches of the game microcode: a patch of the height field (or a
// single quad) resampled to its level of detail in data memory, stitched to
// coarser neighbours, smoothed, and drawn back to front from a depth-sorted
// list that the microcode keeps where the colour table lives.
#include <algorithm>

#include "game_microcode.h"

namespace Tarq {

namespace GBICustom {

namespace {

// Turns a ten-word command into either one quad or a grid of up to 4 by 4 cells and emits its
// triangles. For a grid, drawGrid resamples source bytes into heights and colours in data memory,
// stitchEdges and then smooth adjust them in place, and the result is copied into the vertices.
// Only after that copy may SortedList be filled, because its nodes overwrite the colours. The list
// is then walked from tail to head, which gives the drawing order.
constexpr uint32_t NodeFirst = 2, NodeSize = 6;

// The edge triangles of the first row, last row, first column and last
// column: two toward a coarser neighbour of a level-0 patch, else one.
// Grid index = row x n + column.
struct EdgeEntry {
    uint8_t level0[2][3];
    uint8_t other[3];
};

// These are vertex numbers, for 5 by 5 points in level0 and 3 by 3 in other. drawGrid numbers its
// vertices transposed, so the first grid row is vertices 0, 5, 10, 15 and 20, as in the first
// entry.
constexpr EdgeEntry EdgeTable[4] = {
    {{{0, 10, 5}, {10, 20, 15}}, {0, 6, 3}},
    {{{4, 9, 14}, {14, 19, 24}}, {2, 5, 8}},
    {{{0, 1, 2}, {2, 3, 4}}, {0, 1, 2}},
    {{{20, 22, 21}, {22, 24, 23}}, {6, 8, 7}},
};

struct Patch {
    CustomUcodeState &s;
    // n counts the points along a side and cells is n - 1; a point's index is row * n + column.
    uint32_t n = 0, cells = 0;

    int32_t height(uint32_t index) const { return s.s16(Dmem::TerrainHeights + 2 * index); }
    // Values beyond 16 bits are clamped instead of wrapping, so a high point cannot turn into a
    // deep hole.
    void setHeight(uint32_t index, int64_t v) { s.put16(Dmem::TerrainHeights + 2 * index, uint16_t(saturate16(v))); }
    uint8_t color(uint32_t index, uint32_t byte) const { return s.u8(Dmem::ColorTable + 4 * index + byte); }
    void setColor(uint32_t index, uint32_t byte, int64_t v) {
        s.put8(Dmem::ColorTable + 4 * index + byte, uint8_t(std::clamp<int64_t>(v, 0, 255)));
    }
    // Moves a point toward `height`/`colors` by the weight G of 65536.
    void blend(uint32_t index, uint32_t g, int64_t targetHeight, const int64_t target[4]) {
        // With g = 32768, a height of 100 and a target of 200 give 150. Since 65536 stands for the
        // full way, a 16-bit weight stops just short of the target.
        setHeight(index, (int64_t(g) * targetHeight + int64_t(65536 - g) * height(index)) >> 16);
        for (uint32_t b = 0; b < 4; b++) {
            setColor(index, b, (int64_t(g) * target[b] + int64_t(65536 - g) * color(index, b)) >> 16);
        }
    }
};

void stitchEdges(Patch &p, uint32_t level, const uint32_t neighbours[4], const uint32_t weights[4]) {
    const uint32_t n = p.n;
    // The order first row, last row, first column, last column is shared with EdgeTable,
    // neighbours and weights. With 5 points a side, k = 3 starts at 4 and steps by 5, giving
    // points 4, 9, 14, 19 and 24.
    for (uint32_t k = 0; k < 4; k++) {
        // Rows step by one point, columns by a row.
        const uint32_t first = k == 1 ? n * p.cells : k == 3 ? p.cells : 0, step = k >= 2 ? n : 1;
        const uint32_t g = weights[k];
        auto at = [&](uint32_t point) { return first + point * step; };
        if (n < 2) {
            continue;
        }
        if (neighbours[k] == level) {
            if (g == 0) {
                continue;
            }
            // Toward a neighbour of the same level, the odd points only slide toward the mean of
            // the even points beside them. Even points are read but not changed, so the order of q
            // does not matter.
            for (uint32_t q = 1; q + 1 < n; q += 2) {
                const int64_t mean = (int64_t(p.height(at(q - 1))) + p.height(at(q + 1))) / 2;
                int64_t colors[4];
                for (uint32_t b = 0; b < 4; b++) {
                    colors[b] = (int64_t(p.color(at(q - 1), b)) + p.color(at(q + 1), b)) / 2;
                }
                p.blend(at(q), g, mean, colors);
            }
            continue;
        }
        // The neighbour has another level, so the odd points are put right on the midpoint. The
        // edge then runs straight between even points, as it does in a neighbour with half as many
        // points.
        for (uint32_t q = 1; q + 1 < n; q += 2) {
            p.setHeight(at(q), (int64_t(p.height(at(q - 1))) + p.height(at(q + 1))) >> 1);
            for (uint32_t b = 0; b < 4; b++) {
                p.setColor(at(q), b, (uint32_t(p.color(at(q - 1), b)) + p.color(at(q + 1), b)) >> 1);
            }
        }
        if (n > 2 && g != 0) {
            for (uint32_t q = 1; q + 1 < n; q++) {
                // Points between two multiples of 4 move toward the line joining those two, so
                // edges of fewer than 5 points are left alone. With end heights 0 and 80, point 1
                // aims at (0 * 3 + 80 * 1) / 4 = 20.
                const uint32_t low = q & ~3u, high = low + 4, r = q & 3;
                if (r == 0 || high >= n) {
                    continue;
                }
                const int64_t h = (int64_t(p.height(at(low))) * (4 - r) + int64_t(p.height(at(high))) * r) / 4;
                int64_t colors[4];
                for (uint32_t b = 0; b < 4; b++) {
                    colors[b] = (int64_t(p.color(at(low), b)) * (4 - r) + int64_t(p.color(at(high), b)) * r) / 4;
                }
                p.blend(at(q), g, h, colors);
            }
        }
    }
}

void smooth(Patch &p, uint32_t f) {
    const uint32_t n = p.n;
    // Border points are left out, as stitchEdges has already settled them and moving them again
    // could open gaps to the neighbours.
    for (uint32_t row = 1; row < p.cells; row++) {
        for (uint32_t column = 1; column < p.cells; column++) {
            const bool oddRow = row & 1, oddColumn = column & 1;
            // Points with even row and even column stay fixed. They are also the only ones read as
            // a and b below, so working in place gives the same result in any order.
            if (!oddRow && !oddColumn) {
                continue;
            }
            // An odd row and column takes its two neighbours along the diagonal on which the cells
            // are split into triangles; otherwise they lie above and below, or left and right.
            const uint32_t delta = oddRow && oddColumn ? n + 1 : oddRow ? n : 1;
            const uint32_t i = row * n + column, a = i - delta, b = i + delta;
            // The point keeps 65536 - f and each neighbour adds half of f. With f = 32768, a point
            // of 100 between 200 and 300 becomes 50 + 125 = 175.
            const int64_t keep = 65536 - int64_t(f), share = f >> 1;
            p.setHeight(i, (int64_t(p.height(i)) * keep + (int64_t(p.height(a)) + p.height(b)) * share) >> 16);
            for (uint32_t k = 0; k < 4; k++) {
                p.setColor(i, k,
                           (int64_t(p.color(i, k)) * keep + (int64_t(p.color(a, k)) + p.color(b, k)) * share) >> 16);
            }
        }
    }
}

// The depth-sorted triangle list: nodes of 6 bytes from the colour table's
// start, linked by byte offsets.
struct SortedList {
    CustomUcodeState &s;
    bool descending;
    // Offset 0 means no node, which is why the first node sits at 2. A full grid gives 32 cell
    // triangles and at most 8 edge triangles, so the last node starts at 2 + 39 * 6 = 236 and
    // links still fit in one byte.
    uint32_t next = NodeFirst, last = 0, tail = 0;

    uint32_t node(uint32_t j) const { return Dmem::ColorTable + j; }
    uint32_t prevOf(uint32_t j) const { return s.u8(node(j)); }
    uint32_t nextOf(uint32_t j) const { return s.u8(node(j) + 1); }
    int16_t keyOf(uint32_t j) const { return s.s16(node(j) + 2); }
    void setPrev(uint32_t j, uint32_t v) { s.put8(node(j), uint8_t(v)); }
    void setNext(uint32_t j, uint32_t v) { s.put8(node(j) + 1, uint8_t(v)); }

    // The search starts at the node inserted last, not at an end of the list. With descending
    // false, keys 10, 30, 20 go in as follows: 30 is appended after 10, then 20 steps back from 30
    // to 10 and is linked between them.
    void insert(int16_t key, uint8_t code) {
        const uint32_t j = next;
        next += NodeSize;
        s.put16(node(j) + 2, uint16_t(key));
        s.put8(node(j) + 4, code);
        if (last == 0) {
            setPrev(j, 0);
            setNext(j, 0);
            tail = j;
        } else if (keyOf(last) < key) {
            uint32_t d = last;
            while (d != 0 && (keyOf(d) >= key) == descending) {
                d = nextOf(d);
            }
            if (d == 0) {
                setPrev(j, tail);
                setNext(j, 0);
                setNext(tail, j);
                tail = j;
            } else {
                const uint32_t before = prevOf(d);
                setPrev(j, before);
                setNext(j, d);
                setPrev(d, j);
                if (before != 0) {
                    setNext(before, j);
                }
            }
        } else {
            uint32_t d = last;
            while (d != 0 && ((keyOf(d) >= key) != descending)) {
                d = prevOf(d);
            }
            if (d == 0) {
                // The walk ran off the front, and the head's offset is not stored, so it is found
                // again by following the back links.
                uint32_t head = last;
                while (prevOf(head) != 0) {
                    head = prevOf(head);
                }
                setPrev(j, 0);
                setNext(j, head);
                setPrev(head, j);
            } else {
                const uint32_t after = nextOf(d);
                setPrev(j, d);
                setNext(j, after);
                setNext(d, j);
                if (after != 0) {
                    setPrev(after, j);
                } else {
                    tail = j;
                }
            }
        }
        last = j;
        // The tail is also kept in data memory, and drawGrid starts its walk from that byte, so it
        // must be current after each insertion.
        s.put8(Dmem::TerrainListTail, uint8_t(tail));
    }
};

int16_t depthKey(const CustomUcodeState &s, uint32_t a, uint32_t b, uint32_t c) {
    // The sum is taken in 64 bits before scaling, so it cannot overflow. With a scale of 32768,
    // three depths of 100 give a key of 150.
    const int64_t sum = int64_t(s.vertices[a].screenZ) + s.vertices[b].screenZ + s.vertices[c].screenZ;
    return saturate16((sum * s.u16(Dmem::TerrainDepthScale)) >> 16);
}

// The low byte of the vertex's colour stays as it was; only the upper three bytes come from rgb.
void setVertexColor(CustomVertex &v, uint32_t rgb) { v.color = (rgb & 0xFFFFFF00u) | (v.color & 0xFF); }

void drawQuad(State &state, CustomUcodeState &s, const uint32_t *w) {
    const uint16_t x0 = uint16_t(w[8] >> 16), z0 = uint16_t(w[9] >> 16), d = uint16_t(w[9]);
    const uint16_t base = uint16_t(w[8] << 4);
    const uint16_t heights[4] = {uint16_t(w[1] >> 16), uint16_t(w[1]), uint16_t(w[2] >> 16), uint16_t(w[2])};
    // Bit 0 of v moves the corner by d along x and bit 1 along z, so corner 3 is opposite corner
    // 0.
    for (uint32_t v = 0; v < 4; v++) {
        const uint32_t in = Dmem::VertexInput + 8 * v;
        s.put16(in, uint16_t(x0 + ((v & 1) ? d : 0)));
        s.put16(in + 2, uint16_t(base + heights[v]));
        s.put16(in + 4, uint16_t(z0 + ((v & 2) ? d : 0)));
    }
    transformVertices(state, s, 4);
    const int16_t t = int16_t(w[7]);
    const int16_t st[4][2] = {{0, t}, {t, t}, {0, 0}, {t, 0}};
    for (uint32_t v = 0; v < 4; v++) {
        setVertexColor(s.vertices[v], w[3 + v]);
        s.vertices[v].s = st[v][0];
        s.vertices[v].t = st[v][1];
    }
    sendVertices(state, s, 0, 4);
    s.lastVertexAddress = 0;
    s.lastVertexCount = 4;
    const bool sortBit = (w[0] >> 8) & 1;
    // Both halves share the diagonal from corner 0 to corner 3, so the depths of corners 1 and 2
    // decide which half goes first, and the sort bit reverses the choice.
    if ((s.vertices[1].screenZ >= s.vertices[2].screenZ) != sortBit) {
        emitTriangle(state, s, 0, 3, 2, 0);
        emitTriangle(state, s, 0, 1, 3, 0);
    } else {
        emitTriangle(state, s, 0, 1, 3, 0);
        emitTriangle(state, s, 0, 3, 2, 0);
    }
}

void drawGrid(State &state, CustomUcodeState &s, const uint32_t *w) {
    const uint32_t level = w[0] & 0xFF, shift = w[0] & 0x1F, colorShift = (w[0] >> 12) & 0xF;
    const int32_t size = int32_t((w[0] >> 16) & 0xFF);
    // A size of 17 with shift 2 gives 16 >> 2 = 4 cells. The limit of 4 below keeps the patch to
    // 25 points and the list within its byte offsets; a size of 0 or 1 is turned away too.
    const int32_t cellCount = (size - 1) >> shift;
    if (cellCount < 1 || cellCount > 4) {
        return;
    }
    Patch p{s, uint32_t(cellCount) + 1, uint32_t(cellCount)};
    const uint32_t n = p.n, cells = p.cells;
    // The address is cut to a multiple of 8 and the lost low bits are added back when reading. The
    // extra 22 is 7 for that offset plus 15 for rounding to 16: a length of 25 gives 47 & 0xFF0 =
    // 32.
    copyToDmem(state, s, w[2] & 0xFFFFF8u, Dmem::TerrainHeightSource, ((w[4] >> 16) + 22) & 0xFF0);
    copyToDmem(state, s, w[3] & 0xFFFFF8u, Dmem::TerrainColorSource, ((w[4] & 0xFFFF) + 19) & 0xFF0);

    // Resample colours and heights onto the patch's grid.
    const uint32_t colorSide = ((uint32_t(size) - 1) >> colorShift) + 1;
    int64_t step;
    uint32_t mask;
    // step is the distance between grid points in 1/256 of a colour entry. Colours finer than the
    // grid are skipped over without blending; coarser ones have mask pick out the points that fall
    // between entries.
    if (colorShift < level) {
        step = int64_t(256) << std::min<uint32_t>(level - colorShift, 16);
        mask = 0;
    } else {
        step = 256 >> std::min<uint32_t>(colorShift - level, 9);
        mask = (1u << (colorShift - level)) - 1;
    }
    const uint32_t colorBase = Dmem::TerrainColorSource + (w[3] & 7);
    for (uint32_t i = 0; i < n; i++) {
        for (uint32_t j = 0; j < n; j++) {
            const int64_t rowPosition = std::min<int64_t>(i * step, 0x7FFF);
            const int64_t columnPosition = std::min<int64_t>(j * step, 0x7FFF);
            const uint32_t entry = uint32_t((rowPosition >> 8) * colorSide + (columnPosition >> 8));
            const uint32_t at = colorBase + 4 * entry;
            for (uint32_t b = 0; b < 4; b++) {
                uint32_t v = s.u8(at + b);
                // Points between entries get a plain average, wherever they lie. With colorShift 3
                // and level 1, step is 64 and mask is 3, so columns 1, 2 and 3 all take the mean
                // of entries 0 and 1.
                if ((i | j) & mask) {
                    const uint32_t right = (j & mask) ? s.u8(at + 4 + b) : v;
                    v = (v + right) >> 1;
                    if (i & mask) {
                        const uint32_t below = at + 4 * colorSide;
                        const uint32_t belowValue = s.u8(below + b);
                        const uint32_t belowRight = (j & mask) ? s.u8(below + 4 + b) : belowValue;
                        v = (v + ((belowValue + belowRight) >> 1)) >> 1;
                    }
                }
                p.setColor(i * n + j, b, v);
            }
            // Every 2^shift-th signed byte is taken in both directions. With size 17 and shift 2,
            // i = 1 and j = 2 read offset 8 + 68 = 76, which is row 4, column 8 of the source.
            const int8_t source = int8_t(s.u8(Dmem::TerrainHeightSource + (w[2] & 7) + (j << shift) +
                                              i * (uint32_t(size) << shift)));
            p.setHeight(i * n + j, int32_t(source) * 16);
        }
    }

    const uint32_t neighbours[4] = {(w[1] >> 8) & 0xFF, w[1] & 0xFF, w[1] >> 24, (w[1] >> 16) & 0xFF};
    const uint32_t weights[4] = {w[6] & 0xFFFF, w[7] >> 16, w[5] & 0xFFFF, w[6] >> 16};
    stitchEdges(p, level, neighbours, weights);
    // This runs after the stitching because inner points beside the border read the final border
    // values. A patch of one cell has no inner points.
    if ((w[5] >> 16) != 0 && n > 2) {
        smooth(p, w[5] >> 16);
    }

    // Vertices: the grid is read transposed, its rows running along z.
    const uint16_t x0 = uint16_t(w[8] >> 16), z0 = uint16_t(w[9] >> 16), d = uint16_t(w[9]);
    const uint16_t base = uint16_t(w[8] << 4);
    for (uint32_t a = 0; a < n; a++) {
        for (uint32_t b = 0; b < n; b++) {
            const uint32_t in = Dmem::VertexInput + 8 * (a * n + b);
            s.put16(in, uint16_t(x0 + a * d));
            s.put16(in + 2, uint16_t(p.height(b * n + a) + base));
            s.put16(in + 4, uint16_t(z0 + b * d));
        }
    }
    const uint32_t count = transformVertices(state, s, n * n);
    const int16_t t = int16_t(w[7]);
    for (uint32_t a = 0; a < n; a++) {
        for (uint32_t b = 0; b < n; b++) {
            CustomVertex &v = s.vertices[a * n + b];
            const uint32_t g = b * n + a;
            setVertexColor(v, uint32_t(p.color(g, 0)) << 24 | uint32_t(p.color(g, 1)) << 16 |
                                  uint32_t(p.color(g, 2)) << 8);
            v.s = int16_t(a * t);
            // t falls as z grows, like in drawQuad: with t = 1024 and 4 cells, b = 0 gets 4096 and
            // b = 4 gets 0.
            v.t = int16_t(saturate16(int32_t(cells) * t) - int32_t(b) * t);
        }
    }
    sendVertices(state, s, 0, count);
    s.lastVertexAddress = 0;
    s.lastVertexCount = count;

    // The colours must already be in the vertices here, as the first insert starts overwriting the
    // colour table.
    SortedList list{s, ((w[0] >> 8) & 1) != 0};
    for (uint32_t r = 0; r < cells; r++) {
        for (uint32_t k = 0; k < cells; k++) {
            const uint32_t e = r * n + k;
            // Two bits each for r and k are enough for 4 cells a side, which leaves 0x40 free to
            // mark the second half of a cell and 0x80 an edge triangle.
            const uint8_t code = uint8_t(r * 4 + k);
            list.insert(depthKey(s, e, e + n, e + n + 1), code);
            list.insert(depthKey(s, e, e + n + 1, e + 1), uint8_t(code | 0x40));
        }
    }
    auto edgeTriangle = [&](uint32_t t) -> const uint8_t * {
        const EdgeEntry &e = EdgeTable[(t >> 1) & 3];
        return level == 0 ? e.level0[t & 1] : e.other;
    };
    for (uint32_t k = 0; k < 4; k++) {
        // Edges toward a neighbour of the same level need no extra triangles.
        if (neighbours[k] == level) {
            continue;
        }
        for (uint32_t m = 0; m < (level == 0 ? 2u : 1u); m++) {
            const uint32_t t = 2 * k + m;
            const uint8_t *v = edgeTriangle(t);
            // Indices past the patch only matter at emission.
            const auto key = depthKey(s, std::min<uint32_t>(v[0], VertexCount - 1),
                                      std::min<uint32_t>(v[1], VertexCount - 1),
                                      std::min<uint32_t>(v[2], VertexCount - 1));
            // The largest t is 7, and 6 * 7 = 42 fits below 0x40, so the walk gets t back by
            // dividing the low six bits by 6.
            list.insert(key, uint8_t(0x80 | (6 * t)));
        }
    }

    uint32_t j = list.last == 0 ? 0 : s.u8(Dmem::TerrainListTail);
    // Starting at the tail, the back links lead to the head, whose link is 0. The count ends the
    // walk even if the links should form a loop.
    for (uint32_t emitted = 0; j != 0 && emitted < 256; emitted++, j = list.prevOf(j)) {
        const uint8_t code = s.u8(list.node(j) + 4);
        uint32_t i0, i1, i2;
        if (code & 0x80) {
            const uint8_t *v = edgeTriangle(((code & 0x3F) / 6) & 7);
            i0 = v[0];
            i1 = v[1];
            i2 = v[2];
        } else {
            const uint32_t e = n * ((code >> 2) & 3) + (code & 3);
            i0 = e;
            if (code & 0x40) {
                i1 = e + n + 1;
                i2 = e + 1;
            } else {
                i1 = e + n;
                i2 = e + n + 1;
            }
        }
        // Table indices were clamped only for the depth key, so a triangle that reaches past the
        // transformed vertices is dropped here.
        if (i0 < count && i1 < count && i2 < count) {
            emitTriangle(state, s, i0, i1, i2, i0);
        }
    }
}

} // namespace

void drawTerrain(State &state, const uint8_t *&cursor) {
    // All ten words must be readable before any is used; otherwise nothing is drawn and the cursor
    // is not advanced by the 32 bytes below.
    if (!commandInRDRAM(state, cursor, 40)) {
        return;
    }
    CustomUcodeState &s = customState(state);
    uint32_t w[10];
    for (uint32_t i = 0; i < 10; i++) {
        w[i] = readWord(cursor, i);
    }
    setOrigin(state, s, OriginCentre);
    cursor += 32;
    // This bit chooses the meaning of the other words: w[1] and w[2] hold the four corner heights
    // for a quad, but neighbour levels and the height address for a grid.
    if (w[0] & 0x200) {
        drawQuad(state, s, w);
    } else {
        drawGrid(state, s, w);
    }
}

} // namespace GBICustom

} // namespace Tarq
