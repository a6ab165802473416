#pragma once
// The upload lists that frame matching and the per-frame buffer processors
// hand to a buffer uploader, and the one call they need of it. The uploader
// copies each array into the workload's GPU buffer of that array on its own
// thread, so the arrays stay unchanged until workload processing has waited
// for it.
#include <cstdint>
#include <vector>

namespace Tarq {

struct RenderWorker;

// The workload arrays that go to GPU buffers of their own after matching.
enum class UploadTarget : uint32_t {
    SrcVel,
    SrcTcVel,
    InterpRdpTiles,
    InterpLookAts,
    WorldMats,
    PrevWorldMats,
    InvTWorldMats,
    InterpViewProjTransforms,
};

struct BufferUpload {
    const void *data = nullptr;
    uint64_t firstElement = 0;
    uint64_t elementCount = 0;
    uint32_t elementStride = 0;
    uint32_t bufferFlags = 0;
    // 0 = no formatted view.
    uint32_t viewFormat = 0;
    uint32_t workloadSlot = 0;
    UploadTarget target = UploadTarget::SrcVel;
};

// Buffer flags and view format of the uploads made here.
constexpr uint32_t PerFrameBufferFlags = 4;
constexpr uint32_t DrawDataBufferFlags = 16;
constexpr uint32_t FloatViewFormat = 34;

// What the frame pipeline needs of a buffer uploader: take an upload list
// and copy it on the uploader's thread.
class BufferUploadSubmitter {
public:
    virtual ~BufferUploadSubmitter() = default;
    virtual void submit(RenderWorker *worker, const std::vector<BufferUpload> &uploads) = 0;
};

}  // namespace Tarq
