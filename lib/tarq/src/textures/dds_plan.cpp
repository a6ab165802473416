// DDS headers, the DXGI format tables and the layout of a DDS file's levels
// in an upload buffer. Nothing here needs a device, so the fuzz target runs
// it alone.
#include <algorithm>
#include <cstring>

#include "strov/alignment.h"
#include "tarq/byte_reader.h"
#include "tarq/dds.h"

namespace Tarq {

namespace {

// Turns the bytes of a DDS file into a plan for uploading its levels, then carries out that plan
// on mapped memory. decodeDDSHeader reads the sizes, type and DXGI format, the last from the DX10
// extension, a FourCC code or the channel masks. planDDSTexture refuses what cannot become a flat
// texture and gives each level two offsets: one in the file, where levels are packed, and one in
// the buffer, where they are aligned. copyDDSLevels uses those offsets without checking them
// again, so it needs a plan that succeeded on the same bytes.
constexpr uint32_t fourCC(char a, char b, char c, char d) {
    // The casts through uint8_t stop a negative char from spreading its sign over the higher
    // bytes. The first character lands in the low byte: 'DXT1' gives 0x31545844.
    return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) |
           (uint32_t(uint8_t(d)) << 24);
}

constexpr uint32_t DDSMagic = 0x20534444;
constexpr uint32_t HeaderFlagDepth = 0x800000;
constexpr uint32_t PixelAlpha = 0x2, PixelFourCC = 0x4, PixelRGB = 0x40, PixelLuminance = 0x20000,
                   PixelBump = 0x80000;
// Caps2AllFaces is the cube map bit 0x200 together with the six face bits 0x400 to 0x8000, so one
// masked comparison tests for a complete cube.
constexpr uint32_t Caps2CubeMap = 0x200, Caps2AllFaces = 0xFE00, Caps2Volume = 0x200000;
constexpr uint32_t DX10MiscCube = 0x4;

// Returns a DXGI format number, or 0 for a code without a case. The field holds either four
// characters or a small Direct3D 9 number, and both kinds share this switch because their values
// cannot collide.
uint32_t formatOfFourCC(uint32_t code) {
    switch (code) {
    // Below 117 the field holds a Direct3D 9 format number.
    case 23: return 85;
    case 25: return 86;
    case 26: return 115;
    case 28: return 61;
    case 31: return 24;
    case 36: return 11;
    case 110: return 13;
    case 111: return 54;
    case 112: return 34;
    case 113: return 10;
    case 114: return 41;
    case 115: return 16;
    case 116: return 2;
    case fourCC('D', 'X', 'T', '1'): return 71;
    // DXT2 and DXT4 differ from DXT3 and DXT5 only in having premultiplied alpha. DXGI has no
    // separate number for that, so the distinction is lost here.
    case fourCC('D', 'X', 'T', '2'):
    case fourCC('D', 'X', 'T', '3'): return 74;
    case fourCC('D', 'X', 'T', '4'):
    case fourCC('D', 'X', 'T', '5'): return 77;
    case fourCC('A', 'T', 'I', '1'):
    case fourCC('B', 'C', '4', 'U'): return 80;
    case fourCC('B', 'C', '4', 'S'): return 81;
    case fourCC('A', 'T', 'I', '2'):
    case fourCC('B', 'C', '5', 'U'): return 83;
    case fourCC('B', 'C', '5', 'S'): return 84;
    case fourCC('R', 'G', 'B', 'G'): return 68;
    case fourCC('G', 'R', 'G', 'B'): return 69;
    case fourCC('Y', 'U', 'Y', '2'): return 107;
    default: return 0;
    }
}

// One legacy pixel layout without a FourCC: the kind of pixel, its bit count and channel masks,
// and the DXGI number they stand for.
struct MaskFormat {
    uint32_t group;
    uint32_t bits;
    uint32_t red, green, blue, alpha;
    // Masks that are not compared.
    bool anyAlpha, anyMask;
    uint32_t format;
};

// Searched from the top, and the first matching row wins. The alpha mask can be all that separates
// two rows: 32-bit pixels with red at 0xFF0000 give 87 when alpha is 0xFF000000 and 88 when it is
// 0.
const MaskFormat maskFormats[] = {
    {PixelRGB, 16, 0x7C00, 0x03E0, 0x001F, 0x8000, false, false, 86},
    {PixelRGB, 16, 0xF800, 0x07E0, 0x001F, 0, false, false, 85},
    {PixelRGB, 16, 0x0F00, 0x00F0, 0x000F, 0xF000, false, false, 115},
    {PixelRGB, 24, 0xFF0000, 0xFF00, 0xFF, 0, true, false, 88},
    {PixelRGB, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, false, false, 28},
    {PixelRGB, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, false, false, 87},
    {PixelRGB, 32, 0xFF0000, 0xFF00, 0xFF, 0, false, false, 88},
    {PixelRGB, 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000, false, false, 24},
    {PixelRGB, 32, 0xFFFF, 0xFFFF0000, 0, 0, false, false, 35},
    {PixelRGB, 32, 0xFFFFFFFF, 0, 0, 0, false, false, 41},
    {PixelLuminance, 8, 0xFF, 0, 0, 0, false, false, 61},
    {PixelLuminance, 8, 0xFF, 0, 0, 0xFF00, false, false, 49},
    {PixelLuminance, 16, 0xFFFF, 0, 0, 0, false, false, 56},
    {PixelLuminance, 16, 0xFF, 0, 0, 0xFF00, false, false, 49},
    {PixelAlpha, 8, 0, 0, 0, 0, true, true, 65},
    {PixelBump, 16, 0xFF, 0xFF00, 0, 0, false, false, 51},
    {PixelBump, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, false, false, 31},
    {PixelBump, 32, 0xFFFF, 0xFFFF0000, 0, 0, false, false, 37},
};

uint32_t formatOfMasks(const uint8_t *bytes) {
    const uint32_t flags = readU32(bytes, 80);
    uint32_t group = 0;
    // The order decides when several flags are set: RGB comes before luminance, then alpha, then
    // bump. With none set, group stays 0, which no row carries, and the result is 0.
    for (uint32_t candidate : {PixelRGB, PixelLuminance, PixelAlpha, PixelBump}) {
        if (flags & candidate) {
            group = candidate;
            break;
        }
    }
    const uint32_t bits = readU32(bytes, 88);
    const uint32_t red = readU32(bytes, 92), green = readU32(bytes, 96), blue = readU32(bytes, 100),
                   alpha = readU32(bytes, 104);
    for (const MaskFormat &row : maskFormats) {
        if (row.group != group || row.bits != bits) {
            continue;
        }
        // anyMask skips only the colour comparison, so a row that should ignore every mask needs
        // anyAlpha as well, as the alpha-only row has.
        const bool colours = row.anyMask || (row.red == red && row.green == green && row.blue == blue);
        const bool alphaMatches = row.anyAlpha || row.alpha == alpha;
        if (colours && alphaMatches) {
            return row.format;
        }
    }
    return 0;
}

// Rounds up, so a partly filled block counts as a whole one: 5 texels in blocks of 4 make 2. The
// divisor must not be 0, and value + divisor - 1 must fit in 32 bits.
uint32_t ceilDivide(uint32_t value, uint32_t divisor) { return (value + divisor - 1) / divisor; }

} // namespace

// Fills the descriptor only on success; on failure the caller's copy is untouched. Success does
// not mean that the format is known: an unrecognised one leaves format 0, which planDDSTexture
// refuses later.
bool decodeDDSHeader(const uint8_t *bytes, uint64_t byteCount, DDSDescriptor &descriptor) {
    // 128 bytes are the magic and the 124-byte header, and every offset below counts from the
    // magic. The size test must come first, since the reads have no bounds of their own.
    if (byteCount < 128 || readU32(bytes, 0) != DDSMagic) {
        return false;
    }
    DDSDescriptor d;
    // Writers leave unused fields at 0. Reading that as 1 gives a file without a mip count its
    // single level and keeps zero sizes out of the later arithmetic.
    auto orOne = [](uint32_t value) { return value == 0 ? 1u : value; };
    d.height = orOne(readU32(bytes, 12));
    d.width = orOne(readU32(bytes, 16));
    d.depth = orOne(readU32(bytes, 24));
    d.mipCount = orOne(readU32(bytes, 28));
    const uint32_t pixelFlags = readU32(bytes, 80);
    const uint32_t code = readU32(bytes, 84);
    if ((pixelFlags & PixelFourCC) && code == fourCC('D', 'X', '1', '0')) {
        // The extension adds 20 bytes after the first 128, so level data starts at 148 and a
        // shorter file cannot be read further.
        if (byteCount < 148) {
            return false;
        }
        d.format = readU32(bytes, 128);
        d.arraySize = readU32(bytes, 140);
        d.headerSize = 148;
        // The resource dimension: 2, 3 and 4 are 1D, 2D and 3D textures. Another value keeps the
        // descriptor's default type.
        switch (readU32(bytes, 132)) {
        case 4:
            d.type = DDSTextureType::Texture3D;
            // A volume's slices are counted by depth, so the array size in the file is ignored.
            d.arraySize = 1;
            break;
        case 3:
            d.depth = 1;
            if (readU32(bytes, 136) & DX10MiscCube) {
                d.type = DDSTextureType::Cubemap;
            }
            break;
        case 2:
            d.type = DDSTextureType::Texture1D;
            d.depth = 1;
            break;
        default: break;
        }
    } else {
        d.format = (pixelFlags & PixelFourCC) ? formatOfFourCC(code) : formatOfMasks(bytes);
        const uint32_t caps2 = readU32(bytes, 112);
        // Either sign of a volume is enough, and it takes precedence over the cube map bit.
        if ((caps2 & Caps2Volume) || (readU32(bytes, 8) & HeaderFlagDepth)) {
            d.type = DDSTextureType::Texture3D;
        } else if (caps2 & Caps2CubeMap) {
            // A legacy cube map may store only some of its faces. Such a file is refused, so a
            // Cubemap descriptor from this branch stands for six.
            if ((caps2 & Caps2AllFaces) != Caps2AllFaces) {
                return false;
            }
            d.type = DDSTextureType::Cubemap;
            d.arraySize = 1;
            d.depth = 1;
        }
    }
    d.bitsPerPixelOrBlock = dxgiFormatBitsPerPixel(d.format);
    getDDSBlockSize(d.format, d.blockWidth, d.blockHeight);
    descriptor = d;
    return true;
}

// Gives 4 x 4 for the BC formats and 1 x 1 for every other number, ASTC included.
void getDDSBlockSize(uint32_t dxgiFormat, uint32_t &blockWidth, uint32_t &blockHeight) {
    const bool blocks = (dxgiFormat >= 70 && dxgiFormat <= 84) || (dxgiFormat >= 94 && dxgiFormat <= 99);
    blockWidth = blocks ? 4 : 1;
    blockHeight = blocks ? 4 : 1;
}

// Numbers without a case become UNKNOWN, and planDDSTexture refuses those. That includes 24, 85,
// 86, 88 and 115, so files with these formats still decode but get no plan.
strov::RenderFormat dxgiToRenderFormat(uint32_t dxgiFormat) {
    using F = strov::RenderFormat;
    switch (dxgiFormat) {
    case 1: return F::R32G32B32A32_TYPELESS;
    case 2: return F::R32G32B32A32_FLOAT;
    case 3: return F::R32G32B32A32_UINT;
    case 4: return F::R32G32B32A32_SINT;
    case 5: return F::R32G32B32_TYPELESS;
    case 6: return F::R32G32B32_FLOAT;
    case 7: return F::R32G32B32_UINT;
    case 8: return F::R32G32B32_SINT;
    case 9: return F::R16G16B16A16_TYPELESS;
    case 10: return F::R16G16B16A16_FLOAT;
    case 11: return F::R16G16B16A16_UNORM;
    case 12: return F::R16G16B16A16_UINT;
    case 13: return F::R16G16B16A16_SNORM;
    case 14: return F::R16G16B16A16_SINT;
    case 15: return F::R32G32_TYPELESS;
    case 16: return F::R32G32_FLOAT;
    case 17: return F::R32G32_UINT;
    case 18: return F::R32G32_SINT;
    case 27: return F::R8G8B8A8_TYPELESS;
    case 28: return F::R8G8B8A8_UNORM;
    case 30: return F::R8G8B8A8_UINT;
    case 31: return F::R8G8B8A8_SNORM;
    case 32: return F::R8G8B8A8_SINT;
    case 33: return F::R16G16_TYPELESS;
    case 34: return F::R16G16_FLOAT;
    case 35: return F::R16G16_UNORM;
    case 36: return F::R16G16_UINT;
    case 37: return F::R16G16_SNORM;
    case 38: return F::R16G16_SINT;
    case 39: return F::R32_TYPELESS;
    case 40: return F::D32_FLOAT;
    case 41: return F::R32_FLOAT;
    case 42: return F::R32_UINT;
    case 43: return F::R32_SINT;
    case 48: return F::R8G8_TYPELESS;
    case 49: return F::R8G8_UNORM;
    case 50: return F::R8G8_UINT;
    case 51: return F::R8G8_SNORM;
    case 52: return F::R8G8_SINT;
    case 53: return F::R16_TYPELESS;
    case 54: return F::R16_FLOAT;
    case 55: return F::D16_UNORM;
    case 56: return F::R16_UNORM;
    case 57: return F::R16_UINT;
    case 58: return F::R16_SNORM;
    case 59: return F::R16_SINT;
    case 60: return F::R8_TYPELESS;
    case 61: return F::R8_UNORM;
    case 62: return F::R8_UINT;
    case 63: return F::R8_SNORM;
    case 64: return F::R8_SINT;
    case 70: return F::BC1_TYPELESS;
    case 71: return F::BC1_UNORM;
    case 72: return F::BC1_UNORM_SRGB;
    case 73: return F::BC2_TYPELESS;
    case 74: return F::BC2_UNORM;
    case 75: return F::BC2_UNORM_SRGB;
    case 76: return F::BC3_TYPELESS;
    case 77: return F::BC3_UNORM;
    case 78: return F::BC3_UNORM_SRGB;
    case 79: return F::BC4_TYPELESS;
    case 80: return F::BC4_UNORM;
    case 81: return F::BC4_SNORM;
    case 82: return F::BC5_TYPELESS;
    case 83: return F::BC5_UNORM;
    case 84: return F::BC5_SNORM;
    case 87: return F::B8G8R8A8_UNORM;
    case 94: return F::BC6H_TYPELESS;
    case 95: return F::BC6H_UF16;
    case 96: return F::BC6H_SF16;
    case 97: return F::BC7_TYPELESS;
    case 98: return F::BC7_UNORM;
    case 99: return F::BC7_UNORM_SRGB;
    default: return F::UNKNOWN;
    }
}

bool dxgiFormatIsSRGB(uint32_t dxgiFormat) {
    switch (dxgiFormat) {
    case 29: case 72: case 75: case 78: case 91: case 93: case 99: return true;
    default:
        // The sRGB members of the ASTC block formats.
        return dxgiFormat >= 135 && dxgiFormat <= 187 && (dxgiFormat - 135) % 4 == 0;
    }
}

// Bits per pixel, or per block for BC and ASTC formats. The tests run upwards and each relies on
// the earlier returns: 71 passes all the smaller limits and stops at f <= 72 with 64 bits, one BC1
// block.
uint32_t dxgiFormatBitsPerPixel(uint32_t f) {
    // ASTC: one 128-bit block whatever its size.
    if (f >= 133 && f <= 187) return 128;
    // Must follow the ASTC test, whose numbers are also above 115. Unknown numbers get 32 rather
    // than 0, so the result is never 0.
    if (f == 0 || f > 115) return 32;
    if (f <= 4) return 128;
    if (f <= 8) return 96;
    if (f <= 22) return 64;
    if (f <= 47) return 32;
    if (f <= 59) return 16;
    if (f <= 65) return 8;
    if (f == 66) return 1;
    if (f <= 69) return 32;
    if (f <= 72 || (f >= 79 && f <= 81)) return 64;
    if (f <= 84 || (f >= 94 && f <= 99)) return 128;
    if (f <= 86) return 16;
    if (f <= 93) return 32;
    switch (f) {
    case 100: case 101: case 107: return 32;
    case 102: case 108: case 109: return 64;
    case 103: case 106: case 110: return 12;
    case 104: case 105: return 24;
    case 111: case 112: case 113: return 8;
    default: return 16; // 114, 115
    }
}

// Writes plan only on success. The checks run before the levels are laid out, because the layout
// divides by, shifts and allocates from values that come straight from the header.
bool planDDSTexture(const uint8_t *bytes, uint64_t byteCount, DDSTexturePlan &plan) {
    DDSTexturePlan p;
    if (!decodeDDSHeader(bytes, byteCount, p.descriptor)) {
        return false;
    }
    const DDSDescriptor &d = p.descriptor;
    p.format = dxgiToRenderFormat(d.format);
    if (p.format == strov::RenderFormat::UNKNOWN) {
        return false;
    }
    // Packs hold flat images: a cube map or volume has no texture here.
    if (d.type == DDSTextureType::Cubemap || d.type == DDSTextureType::Texture3D) {
        return false;
    }
    if (d.type == DDSTextureType::Texture1D) {
        // A 1D texture has one row. A height of 0 in the file passes too, since the decoder has
        // already made it 1.
        if (d.height != 1) {
            return false;
        }
        p.dimension = strov::RenderTextureDimension::TEXTURE_1D;
    }
    if (d.width > DDSMaxSide || d.height > DDSMaxSide) {
        return false;
    }
    // Counts the levels down to 1 x 1: 256 x 64 allows 9, because 256 >> 8 is 1 and 256 >> 9 is 0.
    // The limit also bounds the resize of the level list below.
    uint32_t levelsPossible = 1;
    while ((std::max(d.width, d.height) >> levelsPossible) != 0) {
        levelsPossible++;
    }
    if (d.mipCount > levelsPossible) {
        return false;
    }
    // Level offsets are multiples of 512 and rows of 256: both must start
    // on a whole texel or block.
    if (d.bitsPerPixelOrBlock % 8 != 0 || 256 % (d.bitsPerPixelOrBlock / 8) != 0) {
        return false;
    }
    p.elementBytes = d.bitsPerPixelOrBlock / 8;
    // The texture's top level must be whole blocks, so a BC image 9 texels wide becomes 12. The
    // descriptor keeps the 9, which still decides how much the file stores.
    p.width = uint32_t(strov::alignUp(d.width, d.blockWidth));
    p.height = uint32_t(strov::alignUp(d.height, d.blockHeight));

    // source walks the packed file and end the aligned buffer. An 8 x 8 image of 4-byte texels
    // behind a 128-byte header has levels at 128, 384 and 448 in the file but at 0, 2048 and 3072
    // in the buffer.
    uint64_t source = d.headerSize, end = 0;
    p.levels.resize(d.mipCount);
    for (uint32_t i = 0; i < d.mipCount; i++) {
        DDSLevelPlan &level = p.levels[i];
        level.width = std::max(1u, p.width >> i);
        level.height = std::max(1u, p.height >> i);
        // Shifts the unpadded width, so the result can be smaller than the padded level needs. For
        // 9 padded to 12, level 1 stores 4 texels, one block, while the texture's level is 6 wide,
        // two blocks.
        const uint32_t storedBlocksWide = ceilDivide(std::max(1u, d.width >> i), d.blockWidth);
        level.rowBytes = storedBlocksWide * p.elementBytes;
        level.sourceRows = ceilDivide(std::max(1u, d.height >> i), d.blockHeight);
        // The padded level can be a block wider and taller than the stored
        // one; the copy reads whole rows and all rows of the padded level.
        const uint32_t copiedRowBytes = ceilDivide(level.width, d.blockWidth) * p.elementBytes;
        level.rowPitch = uint32_t(strov::alignUp(std::max(level.rowBytes, copiedRowBytes), 256));
        level.rows = ceilDivide(level.height, d.blockHeight);
        level.sourceOffset = source;
        source += uint64_t(level.rowBytes) * level.sourceRows;
        level.offset = strov::alignUp(end, 512);
        end = level.offset + uint64_t(level.rows) * level.rowPitch;
    }
    // One test after the loop covers every level, because source only grows. It is what lets
    // copyDDSLevels read without bounds.
    if (source > byteCount) {
        return false;
    }
    // Ends with the last level's last row, without padding to the next 512.
    p.bufferSize = end;
    plan = std::move(p);
    return true;
}

// The destination must hold at least plan.bufferSize bytes.
void copyDDSLevels(const uint8_t *bytes, const DDSTexturePlan &plan, uint8_t *destination) {
    // Rows and levels the file does not fill stay zero.
    std::memset(destination, 0, plan.bufferSize);
    for (const DDSLevelPlan &level : plan.levels) {
        const uint8_t *from = bytes + level.sourceOffset;
        uint8_t *to = destination + level.offset;
        // With no padding between rows the level is one continuous run, as with 64 texels of 4
        // bytes.
        if (level.rowBytes == level.rowPitch) {
            std::memcpy(to, from, uint64_t(level.rowBytes) * level.sourceRows);
        } else {
            // Counts stored rows, not the level's rows: the padded level has at least as many, so
            // the writes stay inside its share of the buffer.
            for (uint32_t row = 0; row < level.sourceRows; row++) {
                std::memcpy(to + uint64_t(row) * level.rowPitch, from + uint64_t(row) * level.rowBytes, level.rowBytes);
            }
        }
    }
}

} // namespace Tarq
