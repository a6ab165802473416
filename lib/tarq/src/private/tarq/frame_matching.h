#pragma once
// Frame matching: which transform, tile and look-at of the current workload
// continues which one of the previous workload. Two consecutive game frames
// share no identifiers (the game simply draws again), so projections are
// grouped by framebuffer and matrices, groups are paired by matrix distance,
// and elements inside paired groups are paired through hash keys of their
// draw calls, transform-group ids and a score of their world transforms.
#include <cstdint>
#include <span>
#include <vector>

#include "tarq/buffer_uploader.h"
#include "tarq/presets.h"
#include "tarq/transform_interpolation.h"
#include "tarq/workload.h"

namespace Tarq {

// The arrays frame matching and the buffer processors send for each
// displayed frame, each whole into a GPU buffer of its workload.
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

// The workload's buffer of `target`.
BufferSlot &uploadSlot(Workload &workload, UploadTarget target);
// Appends the entry that sends elements [0, count) of `data` to it.
void addUpload(std::vector<BufferUploadEntry> &entries, Workload &workload, UploadTarget target, const void *data,
               uint64_t count, uint64_t stride);

struct TileMatch {
    float4 delta;     // uls, ult, lrs, lrt
    float4 previous;  // uls, ult, lrs, lrt
    uint8_t interpolate = 0;
};

struct LookAtMatch {
    float4 deltaX;  // the fourth lane is not used
    float4 deltaY;
    uint8_t interpolate = 0;
};

// A bit per element of the previous workload: set once it has a partner.
class UsedBits {
public:
    void reset(size_t count);
    bool test(size_t i) const { return i < bits.size() && bits[i] != 0; }
    void set(size_t i) {
        if (i < bits.size()) {
            bits[i] = 1;
        }
    }

private:
    std::vector<uint8_t> bits;
};

struct WorkloadMatch {
    std::vector<TransformInterpolation> viewProjInterpolations;
    std::vector<TransformInterpolation> worldInterpolations;
    std::vector<TileMatch> tileMatches;
    std::vector<LookAtMatch> lookAtMatches;
    UsedBits usedPrevWorld, usedPrevTiles, usedPrevLookAts;
    uint32_t previousWorkload = 0;
    uint8_t matched = 0;
};

struct ProjectionRef {
    uint32_t workload = 0;
    uint32_t pair = 0;
    uint32_t projection = 0;
};

// The projections of one type drawing into one colour image with the same
// view and projection matrices; the first entry represents the group.
using ProjectionGroup = std::vector<ProjectionRef>;

// Groups with a live count: a cleared list keeps every group's storage for
// the next frame.
class ProjectionGroupList {
public:
    void clear();
    ProjectionGroup &add();
    uint32_t size() const { return count; }
    bool empty() const { return count == 0; }
    ProjectionGroup &operator[](uint32_t i) { return groups[i]; }
    const ProjectionGroup &operator[](uint32_t i) const { return groups[i]; }

private:
    std::vector<ProjectionGroup> groups;
    uint32_t count = 0;
};

class FrameMatching {
public:
    static constexpr uint32_t SlotCount = 4;

    struct Result {
        bool velocitiesUploaded = false;
        bool tilesToInterpolate = false;
        bool lookAtsToInterpolate = false;
    };

    PresetScene presetScene;
    std::vector<WorkloadMatch> matches;
    ProjectionGroupList perspectiveGroups;  // projections of type 1
    ProjectionGroupList otherGroups;        // type 2
    std::vector<uint32_t> workloads;
    uint8_t matched = 0;

    // Rebuilds the groups from the given slots of `slots` and adds the
    // preset lights to every perspective projection.
    void groupProjections(std::span<Workload> slots, const uint32_t *slotList, uint32_t count);
    // Matches the grouped workloads against `previous` (the previous game
    // frame's FrameMatching, grouped and possibly matched itself); changed
    // vertex velocities go to `velocityUploader`.
    Result matchGroups(RenderWorker *worker, std::span<Workload> slots, const FrameMatching &previous,
                       BufferUploader *velocityUploader);
    bool hasFreeCamera(std::span<const Workload> slots) const;

    // Whether `projection` joins `group`: the same colour image (and depth
    // image, when both use depth) and the same view and projection matrices
    // as the group's first entry.
    static bool belongsToGroup(std::span<const Workload> slots, const ProjectionRef &projection,
                               const ProjectionGroup &group);

    struct TransformDifference {
        float position = 3.4028235e38f;
        float rotation = 3.4028235e38f;
        float screen = 3.4028235e38f;
        bool valid = false;
    };
    // How far a world transform moved between two frames; mirrored against
    // unmirrored is never a candidate (invalid).
    static TransformDifference transformDifference(const float4x4 &current, const float4x4 &currentViewProj,
                                                   const float4x4 &previous, const float4x4 &previousViewProj,
                                                   const TransformInterpolation *previousRecord);

    // Pairs world transform `ct` of `current` with `pt` of `previous`: the
    // interpolation state of the pair, the used bit, and the vertex
    // velocities.
    static VelocityFlags interpolateTransform(Workload &current, const Workload &previous, WorkloadMatch &match,
                                              const WorkloadMatch *previousMatch, uint32_t ct, uint32_t pt);

private:
    void matchGroupLists(std::span<Workload> slots, const FrameMatching &previous,
                         const ProjectionGroupList &current, const ProjectionGroupList &prior,
                         Result &result);
    void matchTransforms(std::span<Workload> slots, const FrameMatching &previous, const ProjectionGroup &current,
                         const ProjectionGroup &prior, Result &result);
};

}  // namespace Tarq
