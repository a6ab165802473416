#pragma once
// The renderer's high-level model of the console's rasteriser: images,
// tiles, colours, combiner words, other modes, scissor and the stacks the
// extended commands push and pop. It does not rasterise: every setter stores
// the value and marks which kind of draw state changed, and the primitives
// become draw-call geometry of the current workload.
#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "tarq/combiner.h"
#include "tarq/fixed_rect.h"
#include "tarq/preset_draw_call.h"
#include "tarq/rdp_records.h"
#include "tarq/vector_types.h"
#include "tarq/workload.h"

namespace Tarq {

class State;
struct GBI;

// While set (by the render context for traced tasks, and by tests), the
// RDP writes "[rdp] " lines for its commands to standard error.
extern std::atomic<bool> rdpLogEnabled;

struct ColorImage {
    uint32_t address = 0;
    uint8_t fmt = 0;
    uint8_t siz = 0;
    uint16_t width = 0;
};

// Offsets, origins and limits that extended commands attach to rectangles
// and scissors. An origin below 2048 anchors an edge at width x origin /
// 256 quarter pixels of the colour image (1024 = the right edge).
struct ExtendedAlignment {
    uint16_t leftOrigin = 0x800, rightOrigin = 0x800;
    int32_t ulxOffset = 0, ulyOffset = 0, lrxOffset = 0, lryOffset = 0;
    int32_t minX = INT32_MIN, minY = INT32_MIN, maxX = INT32_MAX, maxY = INT32_MAX;
};

class RDP {
public:
    static constexpr int StackSize = 16;
    // The longest raw command, a triangle with every block, is 176 bytes.
    static constexpr uint32_t PendingCommandSize = 256;

    std::array<uint8_t, 4096> tmemData = {};
    TextureImage textureImage;
    std::array<TileDescriptor, 8> tiles = {};
    std::array<uint64_t, 8> tileReplacementHashes = {};
    ColorImage colorImage;
    bool colorImageChanged = false;
    uint32_t depthImageAddress = 0;
    bool depthImageChanged = false;
    ExtendedAlignment rectAlignment;
    ExtendedAlignment scissorAlignment;
    uint8_t rectMode = 0;
    uint8_t customMicrocodeRects = 0;
    std::array<uint16_t, StackSize> scissorLeftOrigins = {};
    std::array<uint16_t, StackSize> scissorRightOrigins = {};
    uint32_t extendedFlags = 0;
    std::array<LoadOperation, 512> loadsByTMEMWord = {};
    GBI *rdpGBI = nullptr;
    std::array<uint8_t, 256> commandLengths = {};
    State *state = nullptr;
    uint32_t otherModeL = 0, otherModeH = 0;
    std::array<CombineWords, StackSize> combineStack = {};
    std::array<float4, StackSize> envColorStack = {};
    std::array<float4, StackSize> primColorStack = {};
    std::array<float4, StackSize> primLODStack = {};
    std::array<float4, StackSize> primDepthStack = {};
    std::array<float4, StackSize> blendColorStack = {};
    std::array<float4, StackSize> fogColorStack = {};
    std::array<uint32_t, StackSize> fillColorStack = {};
    std::array<FixedRect, StackSize> scissorStack;
    std::array<uint8_t, StackSize> scissorModes = {};
    // Current entries, 1 to 16.
    int32_t combineIndex = 1, envIndex = 1, primIndex = 1, primDepthIndex = 1, blendIndex = 1, fogIndex = 1,
            fillIndex = 1, scissorIndex = 1;
    std::array<uint32_t, 6> convertK = {};
    // The chroma key per channel (x red, y green, z blue): centre and scale
    // as value / 255, and the key's width, a 4.8 fixed-point value, as
    // value / 256.
    float4 keyCenter, keyScale, keyWidth;
    uint32_t pendingCommandHeld = 0, pendingCommandMissing = 0;
    alignas(8) std::array<uint8_t, PendingCommandSize> pendingCommand = {};
    // Raw triangle parsing: the command, then positions, texture coordinates
    // and colours of its three vertices.
    std::vector<const uint8_t *> triangleCommands;
    std::vector<float4> trianglePositions;
    std::vector<float2> triangleTexCoords;
    std::vector<float4> triangleColors;
    // Indices in the framebuffer manager's TMEM-load list of the records the
    // last framebuffer load made.
    std::vector<uint32_t> newTMEMLoadRecords;

    explicit RDP(State *state);

    void reset();
    void resetExtendedState();
    void setGBIForRDP();

    uint32_t maskAddress(uint32_t address) const;
    const FixedRect &scissor() const { return scissorStack[scissorIndex - 1]; }
    uint32_t fillColor() const { return fillColorStack[fillIndex - 1]; }
    uint32_t cycleType() const { return (otherModeH >> 20) & 3; }

    void setColorImage(uint8_t fmt, uint8_t siz, uint16_t width, uint32_t address);
    void setDepthImage(uint32_t address);
    void setTextureImage(uint8_t fmt, uint8_t siz, uint16_t width, uint32_t address);
    void setCombine(uint32_t word0, uint32_t word1);
    void setTile(uint8_t tile, uint8_t fmt, uint8_t siz, uint16_t line, uint16_t tmem, uint8_t palette, uint8_t cmt,
                 uint8_t cms, uint8_t maskt, uint8_t masks, uint8_t shiftt, uint8_t shifts);
    void setTileSize(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt);
    void setEnvColor(uint32_t rgba);
    void setPrimColor(uint8_t lodFraction, uint8_t minLevel, uint32_t rgba);
    void setBlendColor(uint32_t rgba);
    void setFogColor(uint32_t rgba);
    void setFillColor(uint32_t word);
    void setOtherMode(uint32_t h, uint32_t l);
    void setPrimDepth(uint16_t z, uint16_t dz);
    void setScissor(uint8_t mode, int32_t ulx, int32_t uly, int32_t lrx, int32_t lry, const ExtendedAlignment &a);
    void setConvert(const std::array<uint32_t, 6> &k);
    void setKeyR(uint32_t centerR, uint32_t scaleR, uint32_t widthR);
    void setKeyGB(uint32_t centerG, uint32_t scaleG, uint32_t widthG, uint32_t centerB, uint32_t scaleB,
                  uint32_t widthB);
    void setRectAlignment(const ExtendedAlignment &a) { rectAlignment = a; }
    void setScissorAlignment(const ExtendedAlignment &a) { scissorAlignment = a; }
    void setRectMode(uint8_t value) { rectMode = value; }
    void setExtendedFlag0(uint32_t value);
    void setExtendedFlags12(uint32_t value);
    void setExtendedFlag3(uint32_t value);
    void setTileReplacementHash(uint8_t tile, uint64_t hash);
    void clearTileReplacementHash(uint8_t tile);
    int32_t applyOrigin(int32_t coordinate, uint16_t origin) const;

    void pushCombine();
    void popCombine();
    void pushEnvColor();
    void popEnvColor();
    void pushPrimColor();
    void popPrimColor();
    void pushBlendColor();
    void popBlendColor();
    void pushFogColor();
    void popFogColor();
    void pushFillColor();
    void popFillColor();
    void pushScissor();
    void popScissor();

    // The three load commands: recorded as load operations of the workload
    // (bytes reach `tmemData` only when the full sync replays them), with
    // the framebuffer bookkeeping of the TMEM words they fill.
    void loadTile(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt);
    void loadBlock(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t dxt);
    void loadTLUT(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt);
    // With `bookkeeping` false these copy the load into `tmemData`; with it
    // true they track the framebuffer the load reads instead.
    void copyTileLoad(const TileDescriptor &tile, const TextureImage &image, bool bookkeeping);
    void copyBlockLoad(const TileDescriptor &tile, const TextureImage &image, bool bookkeeping);
    void copyTLUTLoad(const TileDescriptor &tile, const TextureImage &image, bool bookkeeping);
    void replayLoad(const LoadOperation &load);
    void recordFramebufferLoad(uint32_t tmemStart, uint32_t wordCount, uint32_t mask, uint32_t sourceStart,
                               uint32_t sourceEnd, uint32_t rowWidth, uint32_t rowCount, bool rgba32,
                               bool tryTileCopy);
    // Whether the tile-load region of the texture image is whole rows of a
    // framebuffer the GPU has drawn.
    bool textureImageInFramebuffer(uint8_t tile, int32_t uls, int32_t ult, int32_t lrs, int32_t lrt);
    // XXH3 of the texture image bytes of a tile region followed by a, b, c,
    // d; true when a texture pack replaces that hash. False without a hash
    // for an inverted region.
    bool hashTextureRegion(uint8_t tile, int32_t uls, int32_t ult, int32_t lrs, int32_t lrt, uint8_t a, uint8_t b,
                           uint16_t c, uint16_t d, uint64_t &hash);

    // Opens a new framebuffer pair when the colour or depth image changed.
    void checkFramebufferPair();
    // Ends the current pair when a load reads RDRAM it has drawn.
    void checkLoadAgainstFramebuffer(uint32_t startAddress, uint32_t endAddress);

    void fillRect(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry, const ExtendedAlignment &a);
    void drawTexRect(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry, uint8_t tile, int16_t s, int16_t t,
                     int16_t dsdx, int16_t dtdy, bool flip);
    void drawTexRectAligned(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry, uint8_t tile, int16_t s, int16_t t,
                            int16_t dsdx, int16_t dtdy, bool flip, const ExtendedAlignment &a);
    void drawRect(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry, int16_t s, int16_t t, int16_t dsdx,
                  int16_t dtdy, bool flip, const ExtendedAlignment &a);
    void drawTriangles(uint32_t count, const float4 *positions, const float2 *texCoords, const float4 *colors,
                       uint8_t tile, uint8_t levels);
    void extendTileBounds(float s, float t);
    // Decodes one raw triangle command (opcode 0x08-0x0F) and draws it;
    // returns the pointer after the command.
    const uint8_t *parseTriangle(const uint8_t *command, uint32_t wordsAvailable);

private:
    template <typename T> void push(std::array<T, StackSize> &stack, int32_t &index);
    void pop(int32_t &index, uint32_t attribute);
};

} // namespace Tarq
