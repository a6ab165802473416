#pragma once
// The GPU buffers that carry one RDRAM image between the console's memory
// and the renderer, in both directions.
//
// Uploads: the image's bytes (in the console's byte order) go to a GPU
// buffer, and the upload program converts them into a scratch texture and
// marks the pixels whose bytes differ from the previous upload, counting
// them. Each upload of a frame takes a new set of buffers, so the previous
// bytes stay readable for the comparison; `compact` keeps only the newest
// set at the beginning of the next frame.
//
// Read-backs: the read-back program converts a GPU image into the image's
// pixel format in the newest set's buffer (so the next upload compares RDRAM
// against what the GPU wrote) and copies the rows to a CPU-readable buffer,
// from which `copyReadback` takes them in recording order once the worker's
// list has run.
#include <cstdint>
#include <memory>
#include <vector>

#include "strov/render_interface.h"
#include "tarq/shader_descriptor_sets.h"

namespace Tarq {

struct RenderWorker;
class ShaderLibrary;

// The buffer view format of an image's pixel size code: one element per
// pixel for 8, 16 and 32 bits (4-bit images are moved bytewise).
strov::RenderFormat framebufferViewFormat(uint32_t siz);

// Transfers are cut to these bounds: the largest texture side, and the
// largest storage buffer the devices here accept.
inline constexpr uint32_t MaxTransferDimension = 16384;
inline constexpr uint32_t MaxTransferBytes = 128u << 20;

// RDRAM holds host-order 32-bit words, so the console's byte at address a
// lies at a XOR 3. These move image bytes between that order and the
// console's own, a byte at a time at the edges, so neither the start nor
// the length need be whole words. Bytes outside the committed `rdramSize`
// are neither read (they come out as 0) nor written.
void readConsoleBytes(const uint8_t *rdram, uint32_t rdramSize, uint32_t address, uint8_t *out, uint32_t length);
void writeConsoleBytes(uint8_t *rdram, uint32_t rdramSize, uint32_t address, const uint8_t *bytes, uint32_t length);

// Where an upload writes: the converted pixels, the change mask and the set
// that binds both as the upload program's outputs.
struct FramebufferUploadTarget {
    strov::RenderTexture *texture = nullptr;
    strov::RenderTexture *changeMask = nullptr;
    strov::RenderDescriptorSet *writeSet = nullptr;
    // The other kind's output bound beside `texture` (may be null).
    strov::RenderTexture *unusedOutput = nullptr;
};

// What a read-back converts: a single-sample image, or a depth image that
// may be multisampled, and the set that binds it as the program's input.
struct FramebufferReadbackSource {
    strov::RenderTexture *texture = nullptr;
    strov::RenderDescriptorSet *inputSet = nullptr;
    uint32_t sampleCount = 1;
};

// One generation of an image's bytes on the GPU.
struct FramebufferTransferSet {
    std::unique_ptr<strov::RenderBuffer> buffer;
    std::unique_ptr<strov::RenderBuffer> uploadBuffer;
    std::unique_ptr<strov::RenderBufferFormattedView> newInputView, currentInputView, outputView;
    std::unique_ptr<FbChangesCountDescriptorSet> descriptorSet;
    // Bytes allocated (whole words, as the views need).
    uint32_t size = 0;
    uint8_t newInputSiz = 0, currentInputSiz = 0, outputSiz = 0;

    void release();
};

// One read-back of the current frame.
struct FramebufferReadback {
    std::unique_ptr<FbWriteDescriptorSet> descriptorSet;
    std::unique_ptr<strov::RenderBuffer> readbackBuffer;
    uint32_t size = 0;
    // False when the read-back was skipped: copying it back then writes
    // nothing, and the read-backs after it keep their places in the order.
    bool recorded = false;
};

class FramebufferTransfer {
public:
    std::unique_ptr<strov::RenderBuffer> countBuffer;
    std::unique_ptr<strov::RenderBuffer> countReadback;
    std::unique_ptr<FbChangesClearDescriptorSet> clearSet;
    std::vector<FramebufferTransferSet> sets;
    // Sets used in the current frame; set setsUsed - 1 holds the newest bytes.
    uint32_t setsUsed = 0;
    std::vector<FramebufferReadback> readbacks;
    uint32_t readbacksRecorded = 0;
    uint32_t readbacksCopied = 0;

    // Uploads `rows` rows of `width` pixels of console-order `bytes` into
    // `target` and returns the number of pixels marked as changed. The first
    // upload of a frame, or one with `noCompare`, marks every pixel and
    // returns width x rows at once; any other compares against the previous
    // set and waits for the worker's list to learn the count (the list is
    // executed, waited for and begun again). An empty image, or a target
    // or buffer the device did not give, uploads nothing and returns 0.
    uint32_t uploadRAM(RenderWorker *worker, const FramebufferUploadTarget &target, uint32_t width, uint32_t rows,
                       uint8_t siz, uint8_t fmt, const uint8_t *bytes, bool noCompare, const ShaderLibrary *shaders);

    // Records the conversion of rows [rowBegin, rowEnd) of `source` into the
    // newest set and their copy into a new read-back slot. The caller
    // executes and waits for the worker before `copyReadback`.
    void readback(RenderWorker *worker, const FramebufferReadbackSource &source, uint32_t width, uint32_t rowBegin,
                  uint32_t rowEnd, uint8_t siz, uint8_t fmt, uint32_t ditherPattern, uint32_t ditherRandomSeed,
                  const ShaderLibrary *shaders);

    // Copies the rows of the next read-back not yet copied to `destination`
    // and returns the bytes copied (0 when none is left or it was skipped).
    uint32_t copyReadback(uint32_t rowBegin, uint32_t rowEnd, uint32_t width, uint8_t siz, uint8_t *destination);

    // The beginning of a frame's use: the newest set becomes set 0, and no
    // read-back is pending.
    void compact();

private:
    bool makeCountBuffers(strov::RenderDevice *device);
    FramebufferTransferSet &takeSet();
    // False when the device gave no buffer.
    static bool ensureBuffer(strov::RenderDevice *device, FramebufferTransferSet &set, uint32_t length);
};

} // namespace Tarq
