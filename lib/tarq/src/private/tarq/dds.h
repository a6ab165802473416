#pragma once
// DirectDraw Surface replacement images. A file is first turned into a plan
// (its header decoded, every level's place in the file and in the upload
// buffer worked out and checked against the file's size) without a device;
// only a plan that passed is uploaded. No texel is decoded on the CPU: the
// levels are copied into an upload buffer laid out for direct texture copies
// (levels at multiples of 512 bytes, rows at multiples of 256).
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "strov/render_interface.h"

namespace Tarq {

struct Texture;

enum class DDSTextureType : uint32_t { Texture1D = 0, Texture2D = 1, Texture3D = 2, Cubemap = 3 };

struct DDSDescriptor {
    // DXGI format number; 0 when the header names none this reader knows.
    uint32_t format = 0;
    DDSTextureType type = DDSTextureType::Texture2D;
    // A stored 0 reads as 1.
    uint32_t width = 1, height = 1, depth = 1, mipCount = 1;
    uint32_t arraySize = 1;
    // Bits of one texel, or of one block of a block-compressed format.
    uint32_t bitsPerPixelOrBlock = 0;
    uint32_t blockWidth = 1, blockHeight = 1;
    // Where the first level begins: 148 with the DX10 extension, else 128.
    uint32_t headerSize = 128;
};

// False when the file is shorter than its header, lacks the "DDS " magic, or
// is a cube map without all six faces.
bool decodeDDSHeader(const uint8_t *bytes, uint64_t byteCount, DDSDescriptor &descriptor);
// 4 x 4 for BC1 to BC7 (DXGI 70 to 84 and 94 to 99), else 1 x 1.
void getDDSBlockSize(uint32_t dxgiFormat, uint32_t &blockWidth, uint32_t &blockHeight);
// The render format of the same name; UNKNOWN for every DXGI format that has
// none, and for every number outside 1 to 99.
strov::RenderFormat dxgiToRenderFormat(uint32_t dxgiFormat);
bool dxgiFormatIsSRGB(uint32_t dxgiFormat);
// Bits per texel, or per block of the block-compressed formats.
uint32_t dxgiFormatBitsPerPixel(uint32_t dxgiFormat);

// The widest and tallest DDS image loaded.
constexpr uint32_t DDSMaxSide = 16384;

struct DDSLevelPlan {
    // Where the level's rows begin in the file and in the upload buffer.
    uint64_t sourceOffset = 0;
    uint64_t offset = 0;
    // Bytes of one stored row (of blocks), and how many the file holds.
    uint32_t rowBytes = 0;
    uint32_t sourceRows = 0;
    // The upload buffer's row pitch (a multiple of 256) and its rows.
    uint32_t rowPitch = 0;
    uint32_t rows = 0;
    // The level of the texture the copy fills, in texels.
    uint32_t width = 0, height = 0;
};

struct DDSTexturePlan {
    DDSDescriptor descriptor;
    strov::RenderFormat format = strov::RenderFormat::UNKNOWN;
    strov::RenderTextureDimension dimension = strov::RenderTextureDimension::TEXTURE_2D;
    // The texture's size: the image's rounded up to whole blocks.
    uint32_t width = 0, height = 0;
    // Bytes of one texel or block.
    uint32_t elementBytes = 0;
    std::vector<DDSLevelPlan> levels;
    // The upload buffer's size: the end of the last level.
    uint64_t bufferSize = 0;
};

// Decodes the header and lays the file out. Refused (false): an unreadable
// header; a format without a render format; cube maps and volumes; a side
// above DDSMaxSide; more levels than the image has (log2 of its larger side,
// plus one); a texel or block size that rows of 256 bytes cannot hold whole;
// and levels that would lie past `byteCount`.
bool planDDSTexture(const uint8_t *bytes, uint64_t byteCount, DDSTexturePlan &plan);

// Writes the upload buffer's contents: plan.bufferSize bytes at
// `destination`, every level's stored rows at its pitch, zeros elsewhere.
void copyDDSLevels(const uint8_t *bytes, const DDSTexturePlan &plan, uint8_t *destination);

// Creates the texture and upload buffer of a plan that passed and records
// the copy of every level from `bytes` (the file the plan was made from).
bool uploadDDSTexture(Texture *texture, strov::RenderDevice *device, strov::RenderCommandList *commandList,
                      const uint8_t *bytes, const DDSTexturePlan &plan,
                      std::unique_ptr<strov::RenderBuffer> &uploadBuffer, strov::RenderPool *pool = nullptr,
                      std::mutex *poolMutex = nullptr);

// Both steps. The texture is left in the copy-destination layout; the caller
// keeps `uploadBuffer` until the list has run.
bool loadDDSTexture(Texture *texture, strov::RenderDevice *device, strov::RenderCommandList *commandList,
                    const uint8_t *bytes, uint64_t byteCount, std::unique_ptr<strov::RenderBuffer> &uploadBuffer,
                    strov::RenderPool *pool = nullptr, std::mutex *poolMutex = nullptr);

} // namespace Tarq
