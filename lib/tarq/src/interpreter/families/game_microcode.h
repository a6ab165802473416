#pragma once
// The game's own microcode (family 12): the private state its handlers
// share. The handlers keep an image of the RSP's data memory laid out as the
// microcode lays it out, and repeat its fixed-point transform wherever the
// microcode decides something in screen space; vertices still reach the RSP
// model in object space so that draw calls carry real matrices.
#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "tarq/gbi.h"
#include "tarq/state.h"

namespace Tarq {

namespace GBICustom {

// Data-memory addresses the handlers read and write.
namespace Dmem {
constexpr uint32_t ClipRatio = 0x006;
constexpr uint32_t QuadFog = 0x013;
constexpr uint32_t MoveMemTable = 0x046;
constexpr uint32_t ScreenXYMin = 0x062;
constexpr uint32_t ScreenZMin = 0x066;
constexpr uint32_t TerrainDepthScale = 0x074;
constexpr uint32_t MoveWordTable = 0x0C6;
constexpr uint32_t OtherModeH = 0x10C;
constexpr uint32_t OtherModeL = 0x110;
constexpr uint32_t ViewportScale = 0x120;
constexpr uint32_t ViewportTranslate = 0x128;
constexpr uint32_t GeometryMode = 0x134;
constexpr uint32_t Texture = 0x138;
constexpr uint32_t TextureTile = 0x13A;
constexpr uint32_t PerspNorm = 0x13E;
constexpr uint32_t TexScaleInt = 0x140;
constexpr uint32_t TexScaleFrac = 0x148;
constexpr uint32_t FogMultiplier = 0x160;
constexpr uint32_t FogOffset = 0x164;
constexpr uint32_t FogMax = 0x168;
constexpr uint32_t VertexInput = 0x280;
constexpr uint32_t TerrainColorSource = 0x380;
constexpr uint32_t TerrainHeightSource = 0x4E0;
constexpr uint32_t Projection = 0x590;
constexpr uint32_t ModelView = 0x5D0;
constexpr uint32_t Combined = 0x610;
constexpr uint32_t ColorTable = 0xB70;
constexpr uint32_t TerrainListTail = 0xC70;
constexpr uint32_t TerrainHeights = 0xCB4;
} // namespace Dmem

// Geometry-mode bits of the data-memory word.
constexpr uint32_t GeoDepth = 0x1, GeoTexture = 0x2, GeoShade = 0x4, GeoSmooth = 0x200, GeoTexScaleSelect = 0x1000,
                   GeoCullBack = 0x2000, GeoFog = 0x10000;

// Clip-code masks: trivial rejection (y and z planes), needs clipping (x, y
// against the guard band, z against w), all beyond one x plane.
constexpr uint16_t ClipReject = 0x6060, ClipNeeded = 0x4343, ClipSameX = 0x1010;

constexpr uint16_t OriginCentre = 2048, OriginFullViewport = 2049, OriginRight = 1024, OriginLeft = 0;

constexpr uint32_t BlockSize = 264;
constexpr uint32_t VertexCount = 32;
// Walk bounds: a chain whose link names itself, or calls without end, stop
// here with one line instead of holding the graphics thread.
constexpr uint32_t MaxCallDepth = uint32_t(State::MaxReturnDepth);
constexpr uint32_t MaxBlocksPerWalk = 1u << 17;

struct CustomVertex {
    int16_t x = 0, y = 0, z = 0;
    int32_t clipX = 0, clipY = 0, clipZ = 0, clipW = 0;
    uint32_t color = 0;
    int16_t s = 0, t = 0;
    int16_t screenX = 0, screenY = 0;
    int16_t screenZ = 0;
    uint16_t screenZFrac = 0;
    int32_t invW = 0;
    uint16_t clip = 0;
};

struct CustomVertexCache {
    uint32_t color = 0;
    float s = 0, t = 0;
    float nudgeX = 0;
};

struct ReturnEntry {
    uint32_t blockAddress = 0, offset = 0;
};

struct AnchoredRect {
    int32_t ulx = 0, uly = 0, lrx = 0, lry = 0;
    uint16_t origin = OriginCentre;
};

struct SnapshotFile {
    uint32_t task = 0;
    std::FILE *file = nullptr;
    uint32_t lines = 0;
};

struct CustomUcodeState {
    std::array<uint8_t, 4096> dmem = {};
    std::array<CustomVertex, VertexCount> vertices = {};
    std::array<CustomVertexCache, VertexCount> cache = {};

    // Block state; the block end is an address so that it can be compared
    // with a cursor that a handler moved anywhere.
    uint32_t blockAddress = 0, link = 0;
    uintptr_t blockEnd = 0;
    bool redirect = false;
    uint32_t blocksOpened = 0;
    std::vector<ReturnEntry> callStack;

    std::array<CommandHandler, 64> rdpTable = {};

    uint32_t lastVertexAddress = 0, lastVertexCount = 0;
    uint16_t originMode = OriginCentre;

    struct ViewportCache {
        std::array<int16_t, 7> values = {};
        uint16_t origin = 0;
        bool valid = false;
    } viewportCache;

    uint16_t scissorUlx = 0, scissorUly = 0, scissorLrx = 0, scissorLry = 0;

    std::vector<AnchoredRect> anchored, previousAnchored;

    SnapshotFile snapshot;

    CustomUcodeState();
    ~CustomUcodeState();
    CustomUcodeState(const CustomUcodeState &) = delete;
    CustomUcodeState &operator=(const CustomUcodeState &) = delete;

    uint8_t u8(uint32_t a) const { return dmem[a & 0xFFF]; }
    uint16_t u16(uint32_t a) const { return uint16_t(dmem[a & 0xFFF] << 8 | dmem[(a + 1) & 0xFFF]); }
    int16_t s16(uint32_t a) const { return int16_t(u16(a)); }
    uint32_t u32(uint32_t a) const { return uint32_t(u16(a)) << 16 | u16(a + 2); }
    void put8(uint32_t a, uint8_t v) { dmem[a & 0xFFF] = v; }
    void put16(uint32_t a, uint16_t v) {
        put8(a, uint8_t(v >> 8));
        put8(a + 1, uint8_t(v));
    }
    void put32(uint32_t a, uint32_t v) {
        put16(a, uint16_t(v >> 16));
        put16(a + 2, uint16_t(v));
    }
    uint32_t geometry() const { return u32(Dmem::GeometryMode); }
    // A signed 16.16 matrix element in the console's split layout.
    int32_t matrixElement(uint32_t base, uint32_t row, uint32_t column) const {
        return int32_t(uint32_t(u16(base + 8 * row + 2 * column)) << 16 | u16(base + 32 + 8 * row + 2 * column));
    }
};

// The family's state: the one instance that lives with the instruction set.
CustomUcodeState &customState(State &state);

// 16.16 helpers with the microcode's saturation to signed 32 bits (an
// integer half clamped to 16 bits).
inline int32_t saturate32(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
}
inline int16_t saturate16(int64_t v) { return v > 32767 ? 32767 : v < -32768 ? -32768 : int16_t(v); }
inline int32_t mul1616(int32_t a, int32_t b) { return saturate32((int64_t(a) * b) >> 16); }

// Command stream and state (game_microcode.cpp).
void reset(State &state);
const uint8_t *startList(State &state, uint32_t address, const uint8_t *cursor);
void dispatch(State &state, const uint8_t *&cursor);
void dispatchRDP(State &state, const uint8_t *&cursor);
void forwardRDP(State &state, CustomUcodeState &s, uint32_t w0, uint32_t w1);
void runRDP(State &state, CustomUcodeState &s, uint32_t w0, uint32_t w1);
void updateViewport(State &state, CustomUcodeState &s);
void setOrigin(State &state, CustomUcodeState &s, uint16_t mode);
// Copies RDRAM bytes in the console's order into data memory from `dmem`
// upward, stopping at its end.
void copyToDmem(State &state, CustomUcodeState &s, uint32_t address, uint32_t dmem, uint32_t count);
// True when `length` bytes of the command at the cursor lie in RDRAM; else
// the walk ends with a line.
bool commandInRDRAM(State &state, const uint8_t *&cursor, uint32_t length);

// Vertices, triangles, sprites and rectangles (game_microcode_draw.cpp).
int32_t reciprocal(int32_t a);
uint32_t transformVertices(State &state, CustomUcodeState &s, uint32_t count);
// Hands vertices 0..count-1 to the RSP as standard records.
void sendVertices(State &state, CustomUcodeState &s, uint32_t address, uint32_t count);
void emitTriangle(State &state, CustomUcodeState &s, uint32_t a, uint32_t b, uint32_t c, uint32_t flat);
void textureRectangle(State &state, CustomUcodeState &s, uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3,
                      bool anchoring);
void loadVertices(State &state, const uint8_t *&cursor);
void triangle(State &state, const uint8_t *&cursor);
void quad(State &state, const uint8_t *&cursor);
void drawSprite(State &state, const uint8_t *&cursor);

// Terrain patches (game_microcode_terrain.cpp).
void drawTerrain(State &state, const uint8_t *&cursor);

// Snapshot lines (game_microcode_snapshot.cpp).
void snapshotTriangle(State &state, CustomUcodeState &s, uint32_t a, uint32_t b, uint32_t c, uint32_t flat);
void snapshotRect(CustomUcodeState &s, bool flipped, uint32_t tile, int32_t ulx, int32_t uly, int32_t lrx,
                  int32_t lry, int16_t st, int16_t tt, int16_t dsdx, int16_t dtdy);
// Ends the open capture: called when a task's walk ends.
void closeSnapshot(CustomUcodeState &s);

} // namespace GBICustom

} // namespace Tarq
