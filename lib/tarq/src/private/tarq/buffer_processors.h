#pragma once
// The four per-frame buffer processors. The game renders at its own rate and
// the display may show several frames of one game frame: for every displayed
// frame each processor derives arrays from its workloads' recorded ones (at
// that frame's interpolation weight) and hands them to its uploader.
#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

#include "tarq/buffer_uploader.h"
#include "tarq/frame_matching.h"
#include "tarq/workload.h"

namespace Tarq {

struct ProcessorContext {
    RenderWorker *worker = nullptr;
    std::span<Workload> slots;
    FrameMatching *current = nullptr;
    // The previous game frame's matching, or none: no interpolation then.
    const FrameMatching *previous = nullptr;
    // 0 shows the previous game frame, 1 the current one.
    float curFrameWeight = 1.0f;
    // The weight the previously displayed frame had.
    float prevFrameWeight = 1.0f;
    // Target over source aspect ratio, and source over VI aspect ratio.
    float aspectScale = 1.0f;
    float aspectCorrection = 1.0f;

    // Whether this frame is interpolated between two matched game frames.
    bool interpolating() const { return previous != nullptr && current != nullptr && current->matched != 0; }
};

// What every processor shares: the uploader it hands its list to, and the
// list, rebuilt at each upload.
class BufferProcessor {
public:
    void setup(BufferUploader *uploader) { this->uploader = uploader; }
    // The uploader a submission went to; workload processing waits for it.
    BufferUploader *getUploader() const { return uploader; }

protected:
    void submit(const ProcessorContext &context);
    // Hands over, for each matched workload, its interpolated copy of a
    // draw-data array, as long as the game's array.
    template <typename Record>
    void uploadMatched(const ProcessorContext &context, std::vector<Record> DrawData::*interpolated,
                       std::vector<Record> DrawData::*original, UploadTarget target);

    BufferUploader *uploader = nullptr;
    std::vector<BufferUploadEntry> uploads;
};

class TileProcessor : public BufferProcessor {
public:
    void process(const ProcessorContext &context);
    void upload(const ProcessorContext &context);
};

class LookAtProcessor : public BufferProcessor {
public:
    void process(const ProcessorContext &context);
    void upload(const ProcessorContext &context);
};

class TransformProcessor : public BufferProcessor {
public:
    void process(const ProcessorContext &context);
    void upload(const ProcessorContext &context);
};

class ProjectionProcessor : public BufferProcessor {
public:
    // Where the "not wide" lines go: standard error when AESK_PROJ_LOG is
    // set, else nowhere.
    std::FILE *log = projectionLogRequested() ? stderr : nullptr;

    void processAll(const ProcessorContext &context);
    void upload(const ProcessorContext &context);
    // One group of type 1 (perspective) or 2, `index` its place in its list.
    void process(const ProcessorContext &context, const ProjectionGroup &group, uint32_t index);

    static bool projectionLogRequested();
};

// The four processors in the order workload processing runs them, with the
// conditions under which each runs.
struct BufferProcessors {
    ProjectionProcessor projection;
    TransformProcessor transform;
    TileProcessor tile;
    LookAtProcessor lookAt;

    // `matching` is what FrameMatching::matchGroups reported for this game
    // frame (all clear when it did not run). `ran`, when given, receives the
    // uploaders of the processors that submitted, for the list that waits
    // for them.
    void processFrame(const ProcessorContext &context, const FrameMatching::Result &matching,
                      std::vector<BufferUploader *> *ran = nullptr);
};

}  // namespace Tarq
