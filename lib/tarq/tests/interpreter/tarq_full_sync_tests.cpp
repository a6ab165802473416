// The full sync on the CPU: the shader key of each draw call (its flag bits
// and the blender's fast paths), the texture-tile checks, the workload it
// hands over (reason, rates, ids) and the materials and preset lights of
// its calls. Calls are recorded straight into the workload, as the walk
// leaves them, so each case sets exactly the state it is about.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "aesk_testing/host_guards.h"
#include "strov_validation.h"
#include "tarq/buffer_uploader.h"
#include "tarq/draw_data.h"
#include "tarq/matrix.h"
#include "tarq/raster_shader_cache.h"
#include "tarq/render_worker.h"
#include "aesk_testing/tarq/tarq_rdp_fixture.h"

using namespace Tarq;

namespace tarq_test {
namespace {

// Other mode L: force blend, depth compare and update, decal depth mode.
constexpr std::uint32_t ForceBlend = 1u << 14;
// The depth update is the bit next to this one. The material cases write it as DepthCompare << 1,
// which is 0x20.
constexpr std::uint32_t DepthCompare = 1u << 4;
constexpr std::uint32_t DepthDecal = 3u << 10;
// Unlike its neighbours this is a bit of other mode H: the cases OR it with the cycle type. In
// mode L, bit 16 would land in the blender's b2 field.
constexpr std::uint32_t TextureLOD = 1u << 16;

// The blender fields of both cycles in other mode L.
constexpr std::uint32_t blender(std::uint32_t p1, std::uint32_t a1, std::uint32_t m1, std::uint32_t b1,
                                std::uint32_t p2, std::uint32_t a2, std::uint32_t m2, std::uint32_t b2) {
    // The parameters come cycle by cycle, but the register interleaves the cycles, so each pair of
    // fields sits side by side. A field has two bits and is not masked here, so a value above 3
    // would spill into its neighbour. For example blender(0, 0, 1, 0, 0, 0, 1, 0) sets m1 and m2
    // and gives 0x00500000.
    return p1 << 30 | p2 << 28 | a1 << 26 | a2 << 24 | m1 << 22 | m2 << 20 | b1 << 18 | b2 << 16;
}

// Reads a field of a packed word, counted from its lowest bit. The width must stay below 32,
// because shifting 1u by 32 is undefined. With shift 9 and width 8, a flags word of 0x99 << 9
// gives back 0x99.
constexpr std::uint32_t bits(std::uint32_t value, std::uint32_t shift, std::uint32_t width) {
    return (value >> shift) & ((1u << width) - 1);
}

// The tile settings a case can vary. The cases fill it by position, so the order cms, cmt, fmt,
// siz, nativeSampler must stay. An empty Tile is a 16-bit one (siz 2) that neither mirrors nor
// clamps.
struct Tile {
    std::int32_t cms = 0, cmt = 0, fmt = 0, siz = 2;
    std::uint32_t nativeSampler = 0;
};

// Fixture for the tests below. Calls go into the workload being recorded, a full sync hands that
// workload over and opens a new one, and the checks then read the one handed over. A test that
// syncs in a loop therefore has to add its calls anew in each round.
class FullSync : public RDPFixture {
protected:
    // A draw call of one triangle in a projection of `type`, in the current
    // workload's first pair.
    DrawCall &addCall(std::uint32_t type, std::uint32_t omH, std::uint32_t omL, std::vector<Tile> tiles = {}) {
        Workload &w = workload();
        if (w.framebufferPairCount == 0) {
            // The first call of a workload opens the pair, and later calls join it. Its colour
            // image is 320 pixels wide at 0x100000, the address the early present test looks for.
            w.addFramebufferPair(0x100000, 0, 2, 320, 0x200000);
        }
        FramebufferPair &pair = w.currentFramebufferPair();
        // Calls of the same type in a row share a projection. The light test relies on this: it
        // adds two calls and expects a single estimated light for their common projection.
        if (!pair.lastProjectionMatches(0, type)) {
            pair.addProjection(0, type);
        }
        DrawCall call;
        call.triangleCount = 1;
        call.otherModeH = omH;
        call.otherModeL = omL;
        call.combine = {0x00FC1234u, 0xFFFE5678u};
        // Calls are numbered from 0 over the whole workload, so the index is read before the count
        // goes up.
        call.callIndex = w.drawCallCount++;
        DrawData &data = w.drawData;
        // The index must be taken before the tiles are pushed, so that it names the first of them.
        // In a fresh workload a three-tile call gets index 0, and a call after it would get index
        // 3. A call without tiles gets a count of 0.
        call.tileIndex = std::uint32_t(data.rdpTiles.size());
        call.tileCount = std::uint32_t(tiles.size());
        for (const Tile &t : tiles) {
            RDPTile rdpTile;
            rdpTile.cms = t.cms;
            rdpTile.cmt = t.cmt;
            rdpTile.fmt = t.fmt;
            rdpTile.siz = t.siz;
            rdpTile.nativeSampler = t.nativeSampler;
            data.rdpTiles.push_back(rdpTile);
            // Each RDP tile gets a call tile at the same position, because tileIndex and tileCount
            // address both lists. Pushing to one list alone would shift the tiles of later calls.
            CallTile callTile;
            callTile.valid = 1;
            data.callTiles.push_back(callTile);
        }
        pair.addDrawCall(call);
        // The caller gets the call stored in the projection and not the local one, so fields set
        // through the reference reach the sync. Tests that add several calls finish editing one
        // before they add the next.
        Projection &projection = pair.projections[pair.projectionCount - 1];
        return projection.drawCalls[projection.drawCallCount - 1];
    }

    // The workload the last full sync handed over.
    Workload &handedOver() { return queue.workloads[queue.lastWorkloadIndex()]; }

    // Counts the warnings of one kind, so a blender case is not disturbed by a tile warning and
    // the other way round. A workload without warnings gives 0.
    std::uint32_t warningCount(const Workload &w, std::uint32_t kind) {
        std::uint32_t n = 0;
        for (const Workload::Warning &warning : w.warnings) {
            n += warning.kind == kind ? 1 : 0;
        }
        return n;
    }
};

// "Present Early" shows the picture of a colour image drawn in the workload
// when a VI state of the history points at it. The standard modes' origin
// is one row into the image; a mode with an origin offset of 0 (a picture
// without a top margin) points at its first row; an interlaced odd field
// two rows in.
TEST_F(FullSync, EarlyPresentFindsTheImageTheOriginPointsAt) {
    // A row is 320 pixels of two bytes, 640 bytes, so the origin one row in is 0x100280.
    constexpr std::uint32_t image = 0x100000, row = 320 * 2;
    struct Case {
        const char *label;
        std::uint32_t origin;
        bool found;
    };
    const Case cases[] = {
        {"one row in", image + row, true},
        {"at the first row", image, true},
        {"two rows in", image + 2 * row, false},
        {"half a row in", image + row / 2, false},
        {"before the image", image - row, false},
    };
    // One call is enough, since it opens the pair whose colour image is searched for. No full sync
    // follows, so all the cases look into the same workload.
    addCall(Projection::Perspective, 0, 0);
    for (const Case &c : cases) {
        VI vi;
        vi.status = 0x3116;
        vi.origin = c.origin;
        vi.width = 320;
        vi.hStart = 0x006C02EC;
        vi.vStart = 0x002501FF;
        vi.xScale = 0x200;
        vi.yScale = 0x400;
        ASSERT_TRUE(vi.visible());
        // The history starts empty for each case. Otherwise a state pushed by an earlier case
        // could still be found, and the cases that expect nothing would depend on their order.
        state.viHistory = {};
        state.viHistory.pushVI(vi, vi.width);
        const std::optional<VI> shown = state.findEarlyPresent(workload());
        EXPECT_EQ(shown.has_value(), c.found) << c.label;
        if (shown.has_value()) {
            // Both accepted origins, 0x100280 and 0x100000, must lead back to the first byte of
            // the image, while the output settings stay those of the state that was pushed.
            EXPECT_EQ(shown->fbAddress(), image) << c.label;
            EXPECT_TRUE(shown->hasSameOutput(vi)) << c.label;
        }
    }
}

// Each row of the table makes one call, syncs it and reads the single key that results. The row
// names the bit field it is about, and the checks common to all rows cover the combine words, both
// other modes and the rectangle bit.
TEST_F(FullSync, ShaderKeysAndBlenderPaths) {
    using U = UserConfiguration::Upscale2D;
    // Rows are filled by position, so a new member belongs at the end with a default, or each row
    // has to change. The members from blenderWarnings on may be left out.
    struct Case {
        const char *label;
        std::uint32_t type;
        std::uint32_t omH, omL;
        std::vector<Tile> tiles;
        // Set on the call before the sync.
        std::uint16_t dsdx = 0x400, dtdy = 0x400;
        // With ScaledOnly, a value of 1 here makes a rectangle count as scaled although its steps
        // are one texel per pixel. The row with unit steps and this flag expects bit 27 to be set.
        std::uint32_t extendedFlags = 0;
        U upscale2D = U::ScaledOnly;
        // The key holds the sample count as a power of two in bits 30 and 31: 4 samples give 2 and
        // 8 samples give 3.
        std::uint32_t samples = 1;
        // The flag bits [shift, shift + width) the case is about.
        std::uint32_t shift, width, expected;
        std::uint32_t blenderWarnings = 0;
        // For tiles: bit 7 and the samplers' bits 19-26 (-1: not checked).
        std::int32_t dynamic = -1, samplers = -1;
        // The top byte of the key's high other-mode word: the TMEM format
        // codes of texel 1's tile (high nibble) and texel 0's.
        std::uint32_t formats = 0;
    };
    // Mirrors in S (1) and clamps in T (2), with sampler 5. For two tiles read from it the address
    // modes pack as 1 | 2 << 2 | 1 << 4 | 2 << 6, which is 0x99 from bit 9 on, and the samplers as
    // 0x55 from bit 19 on.
    const Tile clampMirror = {1, 2, 0, 2, 5};
    // Differs from the first tile in each field, so a swap of the two texels shows. Together they
    // give samplers 0x75 and formats 0x41, with texel 0's share in the low nibble.
    const Tile other = {3, 0, 2, 1, 7};
    // Only cmt differs from clampMirror. As the third tile of an LOD call it no longer agrees with
    // the others, so the key cannot hold one mode for all: bit 7 is set and the mode, sampler and
    // format fields are 0.
    const Tile mirrorWhereClamped = {1, 1, 0, 2, 5};
    const Tile yuv = {0, 0, 1, 2, 0};
    const Tile rgba8 = {0, 0, 0, 1, 0};
    const Tile i4 = {0, 0, 4, 0, 0};
    const Case cases[] = {
        {"two-cycle pixel over memory by pixel alpha", Projection::Perspective, TwoCycle,
         ForceBlend | blender(0, 0, 1, 0, 0, 0, 1, 0), {}, 0x400, 0x400, 0, U::ScaledOnly, 1, 5, 2, 1},
        {"the same by shade alpha in cycle 1", Projection::Perspective, TwoCycle,
         ForceBlend | blender(0, 2, 1, 0, 0, 0, 1, 0), {}, 0x400, 0x400, 0, U::ScaledOnly, 1, 5, 2, 2},
        {"one cycle by memory alpha", Projection::Perspective, OneCycle, ForceBlend | blender(0, 0, 1, 1, 0, 0, 0, 0),
         {}, 0x400, 0x400, 0, U::ScaledOnly, 1, 5, 2, 0, 1},
        {"one cycle by memory alpha without force blend", Projection::Perspective, OneCycle,
         blender(0, 0, 1, 1, 0, 0, 0, 0), {}, 0x400, 0x400, 0, U::ScaledOnly, 1, 5, 2, 0, 0},
        {"two-cycle pass-through then memory by one minus alpha", Projection::Perspective, TwoCycle,
         ForceBlend | blender(0, 3, 1, 0, 0, 0, 1, 0), {}, 0x400, 0x400, 0, U::ScaledOnly, 1, 5, 2, 0, 0},
        {"two-cycle pixel over memory by memory alpha", Projection::Perspective, TwoCycle,
         ForceBlend | blender(0, 0, 1, 1, 0, 0, 1, 1), {}, 0x400, 0x400, 0, U::ScaledOnly, 1, 5, 2, 0, 1},
        {"fill rectangle keyed", Projection::Rectangle, FillMode, 0, {}, 0x400, 0x400, 0, U::ScaledOnly, 1, 0, 1, 1},
        {"LOD over three alike tiles", Projection::Perspective, TwoCycle | TextureLOD, 0,
         {clampMirror, clampMirror, clampMirror}, 0x400, 0x400, 0, U::ScaledOnly, 1, 9, 8, 1u | 2u << 2 | 1u << 4 | 2u << 6,
         0, 0, 0x55, 0x11},
        {"LOD with a third tile mirroring", Projection::Perspective, TwoCycle | TextureLOD, 0,
         {clampMirror, clampMirror, mirrorWhereClamped}, 0x400, 0x400, 0, U::ScaledOnly, 1, 9, 8, 0, 0, 1, 0},
        {"two tiles without LOD", Projection::Perspective, TwoCycle, 0, {clampMirror, other}, 0x400, 0x400, 0,
         U::ScaledOnly, 1, 9, 8, 1u | 2u << 2 | 3u << 4 | 0u << 6, 0, 0, 0x75, 0x41},
        {"one tile of a format the key has no code for", Projection::Perspective, OneCycle, 0, {rgba8}, 0x400, 0x400, 0,
         U::ScaledOnly, 1, 7, 1, 0, 0, 0, -1, 0},
        {"one YUV16 tile, read as both texels", Projection::Perspective, OneCycle, 0, {yuv}, 0x400, 0x400, 0,
         U::ScaledOnly, 1, 7, 1, 0, 0, 0, -1, 0xAA},
        {"one I4 tile, read as both texels", Projection::Perspective, OneCycle, 0, {i4}, 0x400, 0x400, 0,
         U::ScaledOnly, 1, 7, 1, 0, 0, 0, -1, 0x88},
        {"ScaledOnly, one texel per pixel, mirrored in T", Projection::Rectangle, OneCycle, 0, {}, 0x400, 0xFC00, 0,
         U::ScaledOnly, 1, 27, 1, 0},
        {"ScaledOnly, two pixels per texel", Projection::Rectangle, OneCycle, 0, {}, 0x200, 0x400, 0, U::ScaledOnly, 1,
         27, 1, 1},
        {"ScaledOnly, unit steps, scaled by its flags", Projection::Rectangle, OneCycle, 0, {}, 0x400, 0x400, 1,
         U::ScaledOnly, 1, 27, 1, 1},
        {"Original, scaled steps", Projection::Rectangle, OneCycle, 0, {}, 0x200, 0x400, 0, U::Original, 1, 27, 1, 0},
        {"All, unit steps", Projection::Rectangle, OneCycle, 0, {}, 0x400, 0x400, 0, U::All, 1, 27, 1, 1},
        {"geometry is always upscaled", Projection::Perspective, OneCycle, 0, {}, 0x400, 0x400, 0, U::Original, 1, 27,
         1, 1},
        {"4 samples", Projection::Perspective, OneCycle, 0, {}, 0x400, 0x400, 0, U::ScaledOnly, 4, 30, 2, 2},
        {"8 samples", Projection::Rectangle, OneCycle, 0, {}, 0x400, 0x400, 0, U::ScaledOnly, 8, 30, 2, 3},
    };
    // The rows that expect a blender warning need developer mode, as no warning is recorded
    // without it.
    userConfig.developerMode = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        userConfig.upscale2D = c.upscale2D;
        state.applySampleCount(c.samples);
        DrawCall &call = addCall(c.type, c.omH, c.omL, c.tiles);
        // The texture steps are kept in rectOrigins, S first. A step of 0x400 is one texel per
        // pixel and 0x200 half a texel. 0xFC00 is -0x400 as a signed 16-bit number, so a mirrored
        // rectangle still counts as unscaled.
        call.rectOrigins[0] = c.dsdx;
        call.rectOrigins[1] = c.dtdy;
        call.extendedFlags = c.extendedFlags;
        state.fullSync();
        const Workload &w = handedOver();
        ASSERT_EQ(w.drawData.renderParams.size(), 1u);
        const RenderParams &key = w.drawData.renderParams[0];
        EXPECT_EQ(key.ccL, 0x00FC1234u);
        EXPECT_EQ(key.ccH, 0xFFFE5678u);
        EXPECT_EQ(key.omL, c.omL);
        // The sync puts the texel format codes into the top byte of this word. The lower 24 bits
        // must still be the call's own mode, so the two parts are compared separately.
        EXPECT_EQ(key.omH & 0x00FFFFFFu, c.omH);
        EXPECT_EQ(key.omH >> 24, c.formats) << std::hex << key.omH;
        EXPECT_EQ(bits(key.flags, 0, 1), c.type == Projection::Rectangle ? 1u : 0u);
        EXPECT_EQ(bits(key.flags, c.shift, c.width), c.expected) << std::hex << key.flags;
        // The key is kept twice, in the workload's list and on the call itself, and both must
        // carry the same flags.
        EXPECT_EQ(w.framebufferPairs[0].projections[0].drawCalls[0].shaderKey.flags, key.flags);
        EXPECT_EQ(warningCount(w, BlenderWarning), c.blenderWarnings);
        if (c.blenderWarnings != 0) {
            // The workload holds one pair with one projection and one call, so the position named
            // by the warning is 0 in all three parts.
            const Workload::Warning &warning = w.warnings.back();
            EXPECT_EQ(warning.indices[0], 0u);
            EXPECT_EQ(warning.indices[1], 0u);
            EXPECT_EQ(warning.indices[2], 0u);
        }
        // A negative value means that the row does not check this field. The test must come before
        // the cast, which would turn -1 into 0xFFFFFFFF.
        if (c.dynamic >= 0) {
            EXPECT_EQ(bits(key.flags, 7, 1), std::uint32_t(c.dynamic));
        }
        if (c.samplers >= 0) {
            EXPECT_EQ(bits(key.flags, 19, 8), std::uint32_t(c.samplers));
        }
    }
    state.applySampleCount(1);
}

TEST_F(FullSync, NonStandardBlendersWarnOnlyInDeveloperMode) {
    for (const bool developer : {false, true}) {
        userConfig.developerMode = developer;
        addCall(Projection::Perspective, OneCycle, ForceBlend | blender(0, 0, 1, 1, 0, 0, 0, 0));
        state.fullSync();
        EXPECT_EQ(warningCount(handedOver(), BlenderWarning), developer ? 1u : 0u);
        // The warning is the only difference between the two modes. The blender field of the key
        // is 0 in both, so turning developer mode on does not pick another fast path.
        EXPECT_EQ(bits(handedOver().drawData.renderParams[0].flags, 5, 2), 0u);
    }
}

// Two checks share this table. One keeps a tile's copy if the sampled range fits it after clamping
// and wrapping, and otherwise drops the copy. The other warns in developer mode about a clamped
// tile whose left edge lies right of its right edge.
TEST_F(FullSync, TextureTileChecks) {
    struct Case {
        const char *label;
        bool developer;
        TileDescriptor tile;
        std::uint8_t tileCopy, tmemOverflow;
        std::uint16_t copyWidth, copyHeight;
        std::int32_t minS, maxS, minT, maxT;
        // Keeping the copy also clears the overflow flag, and dropping it leaves the flag set. So
        // an input of 1, 1 ends as 1, 0 if 64 texels are sampled and as 0, 1 if 80 are.
        std::uint8_t expectedTileCopy, expectedOverflow;
        std::uint32_t warnings;
    };
    // Builds a 16-bit tile. Its line of 16 words of 8 bytes holds 64 texels. The edges are in
    // quarter texels, so 31 * 4 is texel 31. A mask is a power of two: 7 wraps at 128 texels, too
    // late for a 64-texel copy, while 6 wraps at 64 and keeps 80 sampled texels inside it.
    auto tile = [](std::uint8_t cms, std::uint8_t masks, std::uint16_t uls, std::uint16_t lrs, std::uint8_t maskt) {
        TileDescriptor d;
        d.siz = 2;
        d.line = 16;
        d.cms = cms;
        d.masks = masks;
        d.uls = uls;
        d.lrs = lrs;
        d.cmt = 0;
        d.maskt = maskt;
        d.ult = 0;
        d.lrt = 31 * 4;
        return d;
    };
    const Case cases[] = {
        {"a 64 x 32 copy sampled over 80 texels in S", false, tile(0, 7, 0, 0, 5), 1, 1, 64, 32, 0, 80, 0, 32, 0, 1, 0},
        {"a 64 x 32 copy sampled over 64 texels", false, tile(0, 7, 0, 0, 5), 1, 1, 64, 32, 0, 64, 0, 32, 1, 0, 0},
        {"a 64-texel mask wraps the 80 sampled texels into the copy", false, tile(0, 6, 0, 0, 5), 1, 1, 64, 32, 0, 80, -4,
         100, 1, 0, 0},
        {"clamped in S, sampled past the right edge", false, tile(2, 0, 0, 63 * 4, 5), 1, 0, 64, 32, -8, 200, 0, 31, 1,
         0, 0},
        {"horizontal clamp with the left edge right of the right", true, tile(2, 0, 40, 8, 5), 0, 0, 0, 0, 0, 0, 0, 0, 0,
         0, 1},
        {"the same outside developer mode", false, tile(2, 0, 40, 8, 5), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"wrapping with the left edge right of the right", true, tile(0, 4, 40, 8, 5), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        userConfig.developerMode = c.developer;
        addCall(Projection::Rectangle, OneCycle, 0, {Tile{}});
        // addCall made this call tile along with the RDP tile. Its contents are replaced through
        // the reference before the sync, because the sync is what runs the checks on them.
        CallTile &T = workload().drawData.callTiles.back();
        T.tile = c.tile;
        T.tileCopy = c.tileCopy;
        T.tmemOverflow = c.tmemOverflow;
        T.tileCopyWidth = c.copyWidth;
        T.tileCopyHeight = c.copyHeight;
        T.textureHash = c.tileCopy ? 77 : 0;
        T.minS = c.minS;
        T.maxS = c.maxS;
        T.minT = c.minT;
        T.maxT = c.maxT;
        state.fullSync();
        const Workload &w = handedOver();
        const CallTile &checked = w.drawData.callTiles.back();
        EXPECT_EQ(checked.tileCopy, c.expectedTileCopy);
        EXPECT_EQ(checked.tmemOverflow, c.expectedOverflow);
        // Bit 8 of the key follows the flag as the check left it and not as it was recorded. In
        // the second case the tile goes in with overflow 1, and both the flag and the bit come out
        // 0.
        EXPECT_EQ(bits(w.drawData.renderParams[0].flags, 8, 1), c.expectedOverflow);
        EXPECT_EQ(warningCount(w, TileWarning), c.warnings);
        if (c.warnings != 0) {
            EXPECT_EQ(w.warnings[0].indices[0], 0u);
            EXPECT_NE(w.warnings[0].text.find("horizontal clamp"), std::string::npos) << w.warnings[0].text;
        }
        // The GPU tiles run parallel to the call tiles, so a call's tileIndex is good for either
        // list.
        EXPECT_EQ(w.drawData.gpuTiles.size(), w.drawData.callTiles.size());
    }
}

TEST_F(FullSync, EveryFullSyncClosesThePairAndBeginsANewWorkload) {
    // A frame that drew, then one that drew nothing since.
    for (const bool draws : {true, false}) {
        SCOPED_TRACE(draws ? "a fill rectangle" : "nothing drawn");
        // This test records a real display list and walks it, so the sync is reached through its
        // command and not by a direct call.
        dlasm::Assembler dl = list();
        dl.setColorImage(0, 2, 320, 0x100000).setScissor(0, 0, 0, 1280, 960);
        if (draws) {
            dl.setOtherMode(FillMode, 0).setFillColor(0xF801F801u).fillRectangle(0, 0, 80, 40);
        }
        dl.fullSync();
        end(dl);
        // The id and the slot must be read before the walk, because the sync moves both on.
        const std::uint64_t before = state.lastWorkloadId;
        const std::uint32_t slotBefore = queue.lastWorkloadIndex();
        // Cleared first, so that the DP bit seen afterwards can only come from this walk.
        miIntrReg = 0;
        walkList();
        EXPECT_EQ(miIntrReg & State::MI_INTR_DP, State::MI_INTR_DP);
        // The slots form a ring, so after the last slot the next workload goes into slot 0. The
        // modulo keeps the check right at that point.
        EXPECT_EQ(queue.lastWorkloadIndex(), (slotBefore + 1) % WorkloadQueue::SlotCount);
        EXPECT_EQ(state.lastWorkloadIndex, queue.lastWorkloadIndex());
        const Workload &w = handedOver();
        EXPECT_EQ(w.workloadId, before + 1);
        // Setting the colour image and the scissor does not open a pair; drawing does. A frame
        // without drawing is still handed over, with the next id and the interrupt, but with no
        // pairs.
        ASSERT_EQ(w.framebufferPairCount, draws ? 1u : 0u);
        if (draws) {
            EXPECT_EQ(w.framebufferPairs[0].flushReason, 5u);
            EXPECT_EQ(w.closedPairCount, 1u);
            EXPECT_EQ(w.drawData.renderParams.size(), 1u);
        }
        // The new workload must be empty and without an id. The id is given at the sync, which is
        // why the one handed over has before + 1 and this one still has 0.
        EXPECT_EQ(workload().framebufferPairCount, 0u);
        EXPECT_EQ(workload().workloadId, 0u);
        EXPECT_TRUE(workload().drawData.renderParams.empty());
    }
}

TEST_F(FullSync, TheExtendedStateLastsUntilTheFullSync) {
    state.setExtendedRefreshRate(20);
    state.setTexCoordWrap(64.0f, 32.0f);
    state.setRenderToRAMOverride(0);
    state.setDitherNoiseStrength(0.5f);
    state.setExtendedAddressing(true);
    state.fullSync();
    const Workload &w = handedOver();
    EXPECT_EQ(w.gameRate, 20u);
    EXPECT_EQ(w.texCoordWrap.x, 64.0f);
    EXPECT_EQ(w.texCoordWrap.y, 32.0f);
    EXPECT_EQ(w.ditherNoiseStrength, 0.5f);
    // These are the values that mean nothing is set: 0xFFFF for the rate and 0xFF for the
    // override. The sync has to copy the state into the workload before it resets it, or the
    // checks above would see these values.
    EXPECT_EQ(state.extendedRefreshRate, 0xFFFF);
    EXPECT_EQ(state.texCoordWrap.x, 8092.0f);
    EXPECT_EQ(state.texCoordWrap.y, 8092.0f);
    EXPECT_EQ(state.renderToRAMOverride, 0xFF);
    EXPECT_EQ(state.ditherNoiseStrength, 1.0f);
    EXPECT_EQ(state.extendedAddressing, 0);
    EXPECT_EQ(interpreter.extendedOpcode, 0);
    // With no command in between, a second sync must not carry the rate of 20 on.
    state.fullSync();
    EXPECT_NE(handedOver().gameRate, 20u);
}

// The screen updates before a full sync, as the VI thread hands them in;
// the workload takes its rate, resolution and aspect from their history.
TEST_F(FullSync, RateResolutionAndAspectFollowTheVIHistory) {
    // NTSC 320x240, 16-bit: the active area is 640 pixels by 474 half-lines.
    auto ntsc = [](std::uint32_t address) {
        // The active area comes from the halves of two registers. 0x2EC - 0x6C is 748 - 108 = 640
        // pixels, and 0x1FF - 0x25 is 511 - 37 = 474 half-lines. An x scale of 0x200 is one half,
        // so 640 output pixels show 320 of the image.
        VI vi;
        vi.status = 0x3002;
        vi.origin = address + 640;
        vi.width = 320;
        vi.hStart = 0x006C02EC;
        vi.vStart = 0x002501FF;
        vi.xScale = 0x200;
        vi.yScale = 0x400;
        return vi;
    };
    VI wide = ntsc(0x300000);
    wide.width = 640;
    wide.xScale = 0x400;
    // This area runs from 128 to 736, which is 608 pixels. The aspect must follow it as 608 / 474,
    // although the reported width is 640.
    wide.hStart = 0x008002E0;
    VI backwards = ntsc(0x300000);
    // Start and end are swapped, so the area has no positive width. The aspect becomes 0, while
    // the width and height are still reported as 320 by 240.
    backwards.hStart = 0x02EC006C;
    const VI a = ntsc(0x100000), b = ntsc(0x200000);
    struct Case {
        const char *label;
        std::vector<VI> updates;
        std::uint16_t extendedRate;
        std::uint32_t gameRate, width, height;
        float aspect;
    };
    // The rate is 60 divided by the number of updates a picture stays. Pictures held for two
    // updates each give 30, and pictures held for 2, 1 and then 3 updates have no steady rate and
    // give 0. A rate other than 0xFFFF set by command wins over the measured one.
    const Case cases[] = {
        {"no VI update yet", {}, 0xFFFF, 0, 0, 0, 0.0f},
        {"a new picture every second update", {a, a, b, b, a, a, b, b}, 0xFFFF, 30, 320, 240, 640.0f / 474.0f},
        {"the same, with a rate set by an extended command", {a, a, b, b, a, a, b, b}, 20, 20, 320, 240,
         640.0f / 474.0f},
        {"a new picture every update", {a, b, a, b}, 0xFFFF, 60, 320, 240, 640.0f / 474.0f},
        {"an irregular rate", {a, a, b, a, a, a, b}, 0xFFFF, 0, 320, 240, 640.0f / 474.0f},
        {"a blank screen keeps the last picture", {a, b, a, b, VI{}}, 0xFFFF, 60, 320, 240, 640.0f / 474.0f},
        {"the newest VI state decides", {a, b, wide}, 0xFFFF, 60, 640, 240, 608.0f / 474.0f},
        {"an active area written backwards", {a, b, backwards}, 0xFFFF, 60, 320, 240, 0.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // All three are reset together, so that no picture or count of the previous case enters
        // the rate of this one.
        state.viHistory = {};
        state.lastVI = {};
        state.viCount = 0;
        for (const VI &vi : c.updates) {
            state.updateScreen(vi, false);
        }
        // Has to be set again in each case, since the full sync resets it. Passing 0xFFFF equals
        // leaving it unset.
        state.setExtendedRefreshRate(c.extendedRate);
        state.fullSync();
        const Workload &w = handedOver();
        EXPECT_EQ(w.gameRate, c.gameRate);
        EXPECT_EQ(w.viWidth, c.width);
        EXPECT_EQ(w.viHeight, c.height);
        EXPECT_FLOAT_EQ(w.visibleAspectRatio, c.aspect);
    }
}

// The depth bits of other mode L choose the defaults. Decal calls get a bias of 0.02 with or
// without depth compare. Calls that neither compare nor update depth get a self light of 1 and an
// empty light group mask. The others get no bias, no self light and all groups.
TEST_F(FullSync, MaterialDefaultsFollowTheDepthMode) {
    struct Case {
        const char *label;
        std::uint32_t omL;
        float bias;
        float selfLight;
        std::uint32_t mask;
    };
    const Case cases[] = {
        {"decal", DepthDecal | DepthCompare, 0.02f, 0.0f, 0xFFFFFFFFu},
        {"decal without depth", DepthDecal, 0.02f, 0.0f, 0xFFFFFFFFu},
        {"no depth compare or update", 0, 0.0f, 1.0f, 0},
        {"depth compare", DepthCompare, 0.0f, 0.0f, 0xFFFFFFFFu},
        {"depth update", DepthCompare << 1, 0.0f, 0.0f, 0xFFFFFFFFu},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        addCall(Projection::Perspective, OneCycle, c.omL);
        state.fullSync();
        const Workload &w = handedOver();
        ASSERT_EQ(w.drawData.callPresetRecords.size(), 1u);
        // The material is stored in the workload's list and on the call. Both are checked, so that
        // one cannot change without the other.
        for (const MaterialDescription *m :
             {&w.drawData.callPresetRecords[0], &w.framebufferPairs[0].projections[0].drawCalls[0].material}) {
            EXPECT_EQ(m->depthOrderBias, c.bias);
            EXPECT_EQ(m->depthDecalBias, c.bias);
            EXPECT_EQ(m->selfLight.x, c.selfLight);
            EXPECT_EQ(m->selfLight.y, c.selfLight);
            EXPECT_EQ(m->selfLight.z, c.selfLight);
            EXPECT_EQ(m->lightGroupMaskBits, c.mask);
            EXPECT_EQ(m->specularExponent, 5.0f);
            EXPECT_EQ(m->uvDetailScale, 1.0f);
            EXPECT_EQ(m->enabledAttributes, 0u);
        }
    }
}

TEST_F(FullSync, AmbientScaleAndLightEstimate) {
    // A light along +x coloured (255, 51, 0), in the console's record.
    constexpr std::uint32_t LightAddress = 0x9000;
    // The record starts with the colour bytes and has the direction as signed bytes from offset 8,
    // so 127 there points along +x. The colour becomes (1, 0.2, 0), and the scale of 2 set below
    // turns it into (2, 0.4, 0).
    rdram.byte(LightAddress, 255);
    rdram.byte(LightAddress + 1, 51);
    rdram.byte(LightAddress + 8, 127);
    struct Case {
        const char *label;
        std::uint32_t type;
        std::uint8_t ambientEnabled, estimateEnabled;
        float diffuseMix;
        bool estimated;
    };
    const Case cases[] = {
        {"defaults", Projection::Perspective, 0, 0, 0.0f, false},
        {"ambient scale", Projection::Perspective, 1, 0, 0.375f, false},
        {"light estimate", Projection::Perspective, 0, 1, 0.0f, true},
        {"no estimate for orthographic geometry", Projection::Orthographic, 0, 1, 0.0f, false},
        {"no estimate for rectangles", Projection::Rectangle, 1, 1, 0.375f, false},
    };
    // The scales stay set for all the cases, and the enable flags alone decide whether they count.
    // The first case expects a diffuse mix of 0 although the scale is 0.375.
    state.ambientScale = 0.375f;
    state.lightEstimateScale = 2.0f;
    state.lightEstimateDistance = 100.0f;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        state.ambientScaleEnabled = c.ambientEnabled;
        state.lightEstimateEnabled = c.estimateEnabled;
        addCall(c.type, OneCycle, DepthCompare);
        // A second call with another combine word in the same projection. Both calls must get the
        // diffuse mix, but the estimate must not add a light for each of them.
        addCall(c.type, OneCycle, DepthCompare).combine.word0 = 7;
        Projection &projection = workload().currentFramebufferPair().projections[0];
        // The light has to be in the projection's list before the sync, which is when the estimate
        // reads it.
        projection.lightList.addDirectionalLight(rdram.data(), LightAddress, false);
        state.fullSync();
        const Workload &w = handedOver();
        ASSERT_EQ(w.drawData.callPresetRecords.size(), 2u);
        for (const MaterialDescription &m : w.drawData.callPresetRecords) {
            EXPECT_EQ(m.rspLightDiffuseMix, c.diffuseMix);
        }
        const Projection &handed = w.framebufferPairs[0].projections[0];
        ASSERT_EQ(handed.lightCount, c.estimated ? 1u : 0u) << "one light per projection, not per call";
        if (c.estimated) {
            // The estimated light stands at the direction times the distance: +x times 100 gives
            // (100, 0, 0).
            const ProjectionLight &light = handed.lights[0];
            EXPECT_FLOAT_EQ(light.position.x, 100.0f);
            EXPECT_FLOAT_EQ(light.position.y, 0.0f);
            EXPECT_FLOAT_EQ(light.diffuseColor.x, 2.0f);
            EXPECT_FLOAT_EQ(light.diffuseColor.y, 0.4f);
            EXPECT_FLOAT_EQ(light.diffuseColor.z, 0.0f);
            EXPECT_FLOAT_EQ(light.pointRadius, 1.0f);
        }
    }
}

TEST_F(FullSync, TheDebuggerRecordGoesWithTheWorkload) {
    float4x4 view = matrixIdentity;
    // A view that differs from the identity in one element shows that this matrix is copied. The
    // projection is not set here, so its m[0] of 1 comes from the default.
    view.m[13] = -3.0f;
    state.debugDisplayWeight = 0.5f;
    state.freeCameraEnabled = true;
    state.freeCameraGroup = 4;
    state.freeCameraView = view;
    state.fullSync();
    const Workload &w = handedOver();
    EXPECT_EQ(w.pausedDisplayWeight, 0.5f);
    EXPECT_TRUE(w.freeCameraEnabled);
    EXPECT_EQ(w.freeCameraGroup, 4u);
    EXPECT_EQ(w.freeCameraView.m[13], -3.0f);
    EXPECT_EQ(w.freeCameraProjection.m[0], 1.0f);
    EXPECT_EQ(w.repeat, 0);
}

// Adds a chain of presets linked by name. The draw call preset "lit" picks the material "glow",
// and "glow" picks the light preset "lamp". "lamp" is switched off for the scene, so its lights
// can appear through the material alone, while "sun" lights the scene.
class FullSyncPresets : public FullSync {
protected:
    // Equals the first combine word that addCall writes, so a call matches the preset unless the
    // test gives it another combiner.
    static constexpr std::uint32_t LitCombine = 0x00FC1234u;

    FullSyncPresets() {
        LightDescription near;
        near.position = {1.0f, 2.0f, 3.0f};
        near.attenuationRadius = 100.0f;
        near.diffuseColor = {0.5f, 1.0f, 1.0f};
        near.specularColor = {1.0f, 1.0f, 0.25f};
        // Shares the other light's values except for a position of its own. It is entered as
        // disabled in both light presets, and a record too many would show that the flag was
        // ignored.
        LightDescription off = near;
        off.position = {9.0f, 9.0f, 9.0f};
        PresetLights lamp;
        lamp.enabled = false;
        lamp.lights["a near"] = {near, true};
        lamp.lights["b off"] = {off, false};
        state.lightsPresets["lamp"] = lamp;
        LightDescription sunLight;
        sunLight.position = {-5.0f, 50.0f, 0.0f};
        PresetLights sun;
        sun.lights["sun"] = {sunLight, true};
        sun.lights["sun off"] = {off, false};
        state.lightsPresets["sun"] = sun;

        PresetMaterial glow;
        glow.lightPresetName = "lamp";
        // The scale applies to the light's position and its radius alike: (1, 2, 3) becomes (2, 4,
        // 6) and the radius of 100 becomes 200.
        glow.lightScale = 2.0f;
        glow.lightPrimColorTint = 1.0f;
        glow.interpolationEnabled = false;
        // A material's value counts only if its bit is set here. Bit 8 lets the exponent of 40
        // replace the default of 5.
        glow.description.enabledAttributes = 1u << 8 | 1u << 12;
        glow.description.specularExponent = 40.0f;
        // Bit 12 stands for nothing: the bias stays.
        glow.description.depthOrderBias = 7.0f;
        state.materialPresets["glow"] = glow;

        PresetDrawCall byCombine;
        byCombine.key.combineL = LitCombine;
        byCombine.key.combineH = LitCombine;
        byCombine.mask.enabledAttributes = 1u << DrawAttributeCombine;
        byCombine.materialPresetName = "glow";
        state.drawCallPresetMatcher.drawCallPresets["lit"] = byCombine;
    }
};

TEST_F(FullSyncPresets, SceneLightsAndTheLightsOfMatchedMaterials) {
    struct Case {
        const char *label;
        float tint;
        // The world transform the call's maxIndex names; none past the list.
        bool hasTransform;
        float3 translation;
        float3 colorFactor;
    };
    const Case cases[] = {
        {"tinted by the primitive colour", 1.0f, true, {10.0f, 20.0f, 30.0f}, {1.0f, 0.5f, 0.0f}},
        {"untinted", 0.0f, true, {10.0f, 20.0f, 30.0f}, {1.0f, 1.0f, 1.0f}},
        {"a call without its world transform", 1.0f, false, {0.0f, 0.0f, 0.0f}, {1.0f, 0.5f, 0.0f}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // The map entry is changed in place, so the other values of the material stay as the
        // constructor set them.
        state.materialPresets["glow"].lightPrimColorTint = c.tint;
        state.drawCallPresetMatcher = {};
        state.drawCallPresetMatcher.drawCallPresets["lit"].key.combineL = LitCombine;
        state.drawCallPresetMatcher.drawCallPresets["lit"].mask.enabledAttributes = 1u << DrawAttributeCombine;
        state.drawCallPresetMatcher.drawCallPresets["lit"].materialPresetName = "glow";
        // Taken anew in each round, because the sync at the end of the round puts another workload
        // in its place.
        DrawData &data = workload().drawData;
        float4x4 world = matrixIdentity;
        world.m[12] = c.translation.x;
        world.m[13] = c.translation.y;
        world.m[14] = c.translation.z;
        data.worldTransforms.push_back(world);
        DrawCall &lit = addCall(Projection::Perspective, OneCycle, DepthCompare);
        lit.primColor = {1.0f, 0.5f, 0.0f, 1.0f};
        // The index is that of the transform just pushed, counted from the end so that it holds
        // whatever the list had before. 0xFFFF lies past the end, and then the light stays at its
        // scaled position (2, 4, 6) without a translation.
        lit.maxIndex = c.hasTransform ? std::uint16_t(data.worldTransforms.size() - 1) : std::uint16_t(0xFFFF);
        DrawCall &plain = addCall(Projection::Perspective, OneCycle, DepthCompare);
        // Gives the second call a combiner that no preset names. It must keep the default exponent
        // of 5 and must not add another lamp record.
        plain.combine = {0x11111111u, 0x22222222u};
        state.fullSync();
        const Workload &w = handedOver();
        // The scene's enabled preset first, then the lamp once, for the one
        // call that matched, although the lamp is off for the scene.
        ASSERT_EQ(w.presetRecords.size(), 2u);
        EXPECT_EQ(w.presetRecords[0].position.y, 50.0f);
        const LightDescription &light = w.presetRecords[1];
        // The position is scaled first and then moved by the world transform: 1 * 2 + 10 gives 12
        // in x. Scaling after the move would give 22.
        EXPECT_EQ(light.position.x, 2.0f + c.translation.x);
        EXPECT_EQ(light.position.y, 4.0f + c.translation.y);
        EXPECT_EQ(light.position.z, 6.0f + c.translation.z);
        EXPECT_EQ(light.attenuationRadius, 200.0f);
        // A tint of 1 multiplies both light colours by the primitive colour (1, 0.5, 0), so the
        // blue part vanishes. A tint of 0 leaves them as they are.
        EXPECT_EQ(light.diffuseColor.x, 0.5f * c.colorFactor.x);
        EXPECT_EQ(light.diffuseColor.y, 1.0f * c.colorFactor.y);
        EXPECT_EQ(light.diffuseColor.z, 1.0f * c.colorFactor.z);
        EXPECT_EQ(light.specularColor.x, 1.0f * c.colorFactor.x);
        EXPECT_EQ(light.specularColor.y, 1.0f * c.colorFactor.y);
        EXPECT_EQ(light.specularColor.z, 0.25f * c.colorFactor.z);
        ASSERT_EQ(w.drawData.callPresetRecords.size(), 2u);
        const DrawCall &litCall = w.framebufferPairs[0].projections[0].drawCalls[0];
        EXPECT_EQ(w.drawData.callPresetRecords[0].specularExponent, 40.0f);
        EXPECT_EQ(w.drawData.callPresetRecords[0].depthOrderBias, 0.0f);
        EXPECT_EQ(litCall.presetApplied, 0) << "the material turns interpolation off";
        EXPECT_EQ(w.drawData.callPresetRecords[1].specularExponent, 5.0f);
        EXPECT_EQ(w.framebufferPairs[0].projections[0].drawCalls[1].presetApplied, 1);
    }
}

// The raster programs' call record carries the chroma key (with its
// widths) and the six convert coefficients of the call.
TEST_F(FullSync, TheCallRecordCarriesTheKeyAndTheConvertCoefficients) {
    DrawCall &call = addCall(Projection::Rectangle, OneCycle, 0);
    call.keyCenter = {0.25f, 0.5f, 0.75f};
    call.keyScale = {1.0f, 0.125f, 0.0f};
    // The first value is 4095 / 256 and the last 1 / 256. Both are exact as floats, so the
    // comparison by bytes below leaves no room for rounding or for a dropped fraction.
    call.keyWidth = {15.99609375f, 1.5f, 0.00390625f};
    const std::int32_t k[6] = {175, 469, 423, 222, 114, 42};
    std::copy(std::begin(k), std::end(k), call.convertK);
    state.fullSync();
    const DrawData &d = handedOver().drawData;
    ASSERT_EQ(d.rdpParams.size(), 1u);
    const RDPParams &p = d.rdpParams[0];
    EXPECT_EQ(std::memcmp(&p.keyCenter, &call.keyCenter, sizeof(p.keyCenter)), 0);
    EXPECT_EQ(std::memcmp(&p.keyScale, &call.keyScale, sizeof(p.keyScale)), 0);
    EXPECT_EQ(std::memcmp(&p.keyWidth, &call.keyWidth, sizeof(p.keyWidth)), 0);
    EXPECT_TRUE(std::equal(std::begin(k), std::end(k), p.convertK));
}

// On lavapipe with the validation layer: what the full sync made (shader
// keys, parameters) and what the walk recorded reach the workload's device
// buffers before it is handed over, frame after frame.
TEST_F(FullSync, TheDrawDataIsOnTheDeviceWhenTheWorkloadIsHandedOver) {
    AESK_NEEDS_VULKAN_DEVICE();
    // Validation starts before the interface exists and is read after the interface is gone, so
    // errors raised while the buffers and the device are released count too.
    strov::test::startValidation();
    auto renderInterface = strov::createInterface(strov::Api::Vulkan);
    ASSERT_NE(renderInterface, nullptr);
    auto device = renderInterface->createDevice("");
    ASSERT_NE(device, nullptr);
    {
        // The worker and the uploaders live in a block of their own, so that they are destroyed
        // before the device they were made from.
        RenderWorker worker(device.get(), "Framebuffer Graphics", strov::RenderCommandListType::DIRECT);
        BufferUploader drawData(device.get()), transforms(device.get());
        state.core.device = device.get();
        state.core.framebufferGraphicsWorker = &worker;
        state.core.bufferUploaders = {&drawData, &transforms, nullptr};
        auto deviceBytes = [&](const strov::RenderBuffer *buffer, size_t size) {
            auto readback = device->createBuffer(strov::RenderBufferDesc::ReadbackBuffer(size));
            {
                // The execution must end with this inner block, before the buffer is mapped, as
                // the copied bytes are read on the CPU right after it.
                RenderWorkerExecution execution(&worker);
                worker.commandList->copyBufferRegion(readback.get(), buffer, size);
            }
            std::vector<std::uint8_t> bytes(size);
            std::memcpy(bytes.data(), readback->map(), size);
            readback->unmap();
            return bytes;
        };
        // The frames grow from one call to six, so the buffers have to take more data from frame
        // to frame, and counts left from an earlier frame would show.
        for (std::uint32_t frame = 0; frame < 6; frame++) {
            SCOPED_TRACE(frame);
            for (std::uint32_t i = 0; i <= frame; i++) {
                // The added index gives each call of the frame its own other mode, so a key copied
                // to the wrong place fails the comparison.
                DrawCall &call = addCall(Projection::Rectangle, i % 2 ? OneCycle : FillMode, 0x00550000u + i);
                call.primColor = {float(i), 0.5f, 0.25f, 1.0f};
            }
            float4x4 world = matrixIdentity;
            // The translation differs from frame to frame, so a buffer that still held the matrix
            // of an earlier frame would be noticed.
            world.m[12] = float(frame);
            workload().drawData.worldTransforms.push_back(world);
            state.fullSync();
            Workload &w = handedOver();
            const DrawData &d = w.drawData;
            ASSERT_EQ(d.renderParams.size(), frame + 1);
            // The bytes are read back from the device buffer after the sync has returned, with no
            // upload started by the test. This shows that the sync itself had the data copied.
            const auto keys = deviceBytes(w.drawBuffers[DrawBufferSlot::RenderParams].deviceBuffer.get(),
                                          d.renderParams.size() * sizeof(RenderParams));
            EXPECT_EQ(std::memcmp(keys.data(), d.renderParams.data(), keys.size()), 0);
            const auto params = deviceBytes(w.drawBuffers[DrawBufferSlot::RdpParams].deviceBuffer.get(),
                                            d.rdpParams.size() * sizeof(RDPParams));
            EXPECT_EQ(std::memcmp(params.data(), d.rdpParams.data(), params.size()), 0);
            const auto worlds = deviceBytes(w.drawBuffers[DrawBufferSlot::WorldMats].deviceBuffer.get(),
                                            d.worldTransforms.size() * sizeof(float4x4));
            EXPECT_EQ(std::memcmp(worlds.data(), d.worldTransforms.data(), worlds.size()), 0);
            // Everything recorded is held by the GPU now.
            EXPECT_EQ(w.drawDataCounts[size_t(CountedArray::RenderParams)].committed, d.renderParams.size());
        }
        // The state must let go of these pointers while the objects still exist, because the
        // worker and the uploaders end with this block.
        state.core.device = nullptr;
        state.core.framebufferGraphicsWorker = nullptr;
        state.core.bufferUploaders = {};
        // The buffers go before the device.
        for (Workload &w : queue.workloads) {
            // Views first: they name the buffer they view.
            for (BufferSlot &slot : w.drawBuffers) {
                slot.views.clear();
                slot = {};
            }
            w.outputBuffers = {};
        }
    }
    // The device goes before the interface that created it, and the validation result is read
    // last.
    device.reset();
    renderInterface.reset();
    strov::test::expectNoValidationErrors();
}

}  // namespace
}  // namespace tarq_test
