/*
 * Pairs the transforms, tiles and look-ats of one frame with those of the frame before, so that
 * states between the two can be interpolated. groupProjections comes first and sorts a frame's
 * projections into groups that share a view and a target. matchGroups then pairs workloads by
 * position and transforms by group id, and matchGroupLists pairs the closest projection groups and
 * hands each pair to matchTransforms, which follows equal draw calls to the remaining elements.
 * Results are kept per workload slot in matches, and the next frame reads them as its previous
 * state. Working lists live in a per-thread scratch shared by these steps.
 */
#include "tarq/frame_matching.h"

#include "tarq/draw_data.h"
#include "tarq/matrix.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <xxhash.h>

namespace Tarq {

// Maps an upload target to the slot that receives it. The matrix targets lead to the slots that
// the vertex passes bind. An unlisted target shares the view-projection slot through the default
// case.
BufferSlot &uploadSlot(Workload &workload, UploadTarget target) {
    switch (target) {
    case UploadTarget::SrcVel:
        return workload.drawBuffers[DrawBufferSlot::SrcVel];
    case UploadTarget::SrcTcVel:
        return workload.drawBuffers[DrawBufferSlot::SrcTcVel];
    case UploadTarget::InterpRdpTiles:
        return workload.interpolatedBuffers[0];
    case UploadTarget::InterpLookAts:
        return workload.interpolatedBuffers[1];
    case UploadTarget::WorldMats:
        return workload.drawBuffers[DrawBufferSlot::WorldMats];
    case UploadTarget::PrevWorldMats:
        return workload.drawBuffers[DrawBufferSlot::PrevWorldMats];
    case UploadTarget::InvTWorldMats:
        return workload.drawBuffers[DrawBufferSlot::InvTWorldMats];
    case UploadTarget::InterpViewProjTransforms:
    default:
        return workload.drawBuffers[DrawBufferSlot::ViewProjTransforms];
    }
}

// Appends an entry that covers the whole array, from 0 to count, unlike the incremental ranges of
// updateBuffers. The caller clears the list beforehand and keeps both the data and the workload in
// place, since the entry holds pointers to them.
void addUpload(std::vector<BufferUploadEntry> &entries, Workload &workload, UploadTarget target, const void *data,
               uint64_t count, uint64_t stride) {
    BufferUploadEntry &entry = entries.emplace_back();
    entry.data = data;
    entry.begin = 0;
    entry.end = count;
    entry.stride = stride;
    // The velocities share their buffers, and so their views, with the
    // draw data that uploads them unmatched.
    const bool velocities = target == UploadTarget::SrcVel || target == UploadTarget::SrcTcVel;
    entry.bufferFlags = velocities ? uint32_t(strov::RenderBufferFlag::FORMATTED)
                                   : uint32_t(strov::RenderBufferFlag::STORAGE);
    entry.viewFormats.clear();
    if (velocities) {
        entry.viewFormats.push_back(strov::RenderFormat::R32_FLOAT);
    }
    entry.slot = &uploadSlot(workload, target);
}

namespace {

// A view-projection transform with this id is paired whatever id the other one has. World
// transforms that carry it are left out of the id lists and are paired through matching draw
// calls.
constexpr uint32_t AlwaysMatchId = 0xFFFFFFFFu;
// Transforms with this id are kept out of all pairing, and their records stay reset.
constexpr uint32_t NeverInterpolateId = 0;
// The largest finite float. Comparing with less-than rejects infinity and also NaN, for which the
// comparison is false.
constexpr float LargestFloat = 3.4028235e38f;

// Lookups return references, so the fallback must outlive each call.
const TransformGroup defaultGroup{};

// Looks up in two steps, from transform to group index and from there to the group. If either
// index is out of range, the default group is returned, so callers need no check of their own.
const TransformGroup &groupAt(const DrawData &d, const std::vector<uint32_t> &indices, uint32_t t) {
    if (t >= indices.size() || indices[t] >= d.transformGroups.size()) {
        return defaultGroup;
    }
    return d.transformGroups[indices[t]];
}

const TransformGroup &worldGroup(const Workload &w, uint32_t t) {
    return groupAt(w.drawData, w.drawData.transformGroupIndices, t);
}

const TransformGroup &viewProjGroup(const Workload &w, uint32_t t) {
    return groupAt(w.drawData, w.drawData.viewProjGroupIndices, t);
}

// An index past the end gives the identity, so a missing matrix takes part in distances as if it
// changed nothing.
const float4x4 &matrixAt(const std::vector<float4x4> &array, uint32_t i) {
    return i < array.size() ? array[i] : matrixIdentity;
}

// A projection named by a group entry, or none when the entry points past
// the workload's live pairs and projections.
const Projection *projectionOf(std::span<const Workload> slots, const ProjectionRef &ref) {
    // The counts are tested as well as the vector sizes because the vectors can be longer than
    // their live part. With a count of 2 in a vector of 5, pair 3 exists in memory but is refused.
    if (ref.workload >= slots.size()) {
        return nullptr;
    }
    const Workload &w = slots[ref.workload];
    if (ref.pair >= w.framebufferPairCount || ref.pair >= w.framebufferPairs.size()) {
        return nullptr;
    }
    const FramebufferPair &pair = w.framebufferPairs[ref.pair];
    if (ref.projection >= pair.projectionCount || ref.projection >= pair.projections.size()) {
        return nullptr;
    }
    return &pair.projections[ref.projection];
}

float distanceOrLargest(const float4x4 &a, const float4x4 &b) {
    const float d = matrixTransformDistance(a, b);
    // A NaN would break the ordering of the candidates; it is simply the
    // worst score.
    return std::isnan(d) ? std::numeric_limits<float>::infinity() : d;
}

// Returns the record to its unpaired state, including the two pairing fields.
void resetRecord(TransformInterpolation &r) {
    r.reset();
    r.previousIndex = 0;
    r.interpolating = 0;
}

// Takes a previous frame's record of the matched transform, keeping this
// record's own pairing.
void copyState(TransformInterpolation &r, const TransformInterpolation &from) {
    // The other record's index refers to the frame before its own and would point at the wrong
    // matrix here, so the pairing fields are put back after the copy.
    const uint32_t previousIndex = r.previousIndex;
    const uint8_t interpolating = r.interpolating;
    r = from;
    r.previousIndex = previousIndex;
    r.interpolating = interpolating;
}

// Determinant of the upper left 3x3 part, with four floats to a row. A diagonal of 2, 3 and 4
// gives 24. transformDifference uses its sign to tell a mirrored transform from one that is not.
float det3(const float4x4 &m) {
    const float *a = m.m;
    return a[0] * (a[5] * a[10] - a[6] * a[9]) - a[1] * (a[4] * a[10] - a[6] * a[8]) +
           a[2] * (a[4] * a[9] - a[5] * a[8]);
}

// Multiplies the point as a row vector, so the translation sits in elements 12 to 14.
float4 transformPoint(const float4 &p, const float4x4 &m) {
    const float *a = m.m;
    return {p.x * a[0] + p.y * a[4] + p.z * a[8] + p.w * a[12], p.x * a[1] + p.y * a[5] + p.z * a[9] + p.w * a[13],
            p.x * a[2] + p.y * a[6] + p.z * a[10] + p.w * a[14],
            p.x * a[3] + p.y * a[7] + p.z * a[11] + p.w * a[15]};
}

// A draw call reduced to what pairing needs. The entry is a position in the projection group and
// the call is an index in that projection, so a record makes sense only together with the group it
// was collected from.
struct CallRecord {
    uint64_t key = 0;
    uint32_t order = 0;  // insertion order among equal keys
    uint32_t entry = 0;
    uint32_t call = 0;
    bool ordered = false, tiled = false, tiledByTexture = false;
};

// A possible pairing and its score, where lower is better. The two indices are group numbers in
// matchGroupLists and transform numbers in matchTransforms.
struct Candidate {
    uint32_t current = 0, previous = 0;
    float score = 0.0f;
};

struct IdEntry {
    uint32_t id = 0, transform = 0;
};

// Tells which velocity arrays of a workload have changed and need to be uploaded.
struct SlotChange {
    bool positions = false, texCoords = false;
};

// Kept per thread between calls so that their storage is reused.
struct Scratch {
    std::array<SlotChange, FrameMatching::SlotCount> changes = {};
    // Two lists, because matchGroupLists is still walking the first one while matchTransforms
    // refills the second.
    std::vector<Candidate> groupCandidates, worldCandidates;
    std::vector<uint8_t> usedCurrent, usedPrevious;
    std::vector<CallRecord> currentCalls, previousCalls;
    // Pairs (current, previous) packed as current << 32 | previous, so that
    // the ordered sets are plain sorted integers.
    std::vector<uint64_t> worldPairs, tilePairs, lookAtPairs;
    // Kept apart for the same reason as the candidate lists: the group order is being iterated
    // while world orders are sorted.
    std::vector<uint64_t> groupOrder, worldOrder;
    std::vector<IdEntry> currentIds, previousIds;
    std::vector<uint32_t> fixedTransforms;
    std::vector<BufferUploadEntry> uploads;
};

// Each step clears the lists it fills, so the contents do not carry meaning from one matchGroups
// call to the next.
thread_local Scratch scratch;

void noteChange(uint32_t slot, const VelocityFlags &flags) {
    if (slot < scratch.changes.size()) {
        // Flags are added and not overwritten, since a slot can be reported by the id pass and
        // again by several projection groups.
        scratch.changes[slot].positions |= flags.positions;
        scratch.changes[slot].texCoords |= flags.texCoords;
    }
}

// The workload's transform-id map as a list sorted by id, equal ids in
// transform order; transforms of group id 0 go to `fixed`.
void buildTransformIdMap(const Workload &w, std::vector<IdEntry> &ids, std::vector<uint32_t> *fixed) {
    ids.clear();
    if (fixed != nullptr) {
        fixed->clear();
    }
    const uint32_t count = static_cast<uint32_t>(w.drawData.worldTransforms.size());
    for (uint32_t t = 0; t < count; t++) {
        const TransformGroup &g = worldGroup(w, t);
        // These share a single id, so pairing them by id would be arbitrary. matchTransforms pairs
        // them by their place in a draw call.
        if (g.groupId == AlwaysMatchId) {
            continue;
        }
        if (g.groupId == NeverInterpolateId) {
            if (fixed != nullptr) {
                fixed->push_back(t);
            }
        } else if (g.order == 0) {
            // Groups with a non-zero order are left out here. matchTransforms considers those of
            // order 1 by their place within the call.
            ids.push_back({g.groupId, t});
        }
    }
    // matchGroups walks two of these lists side by side and relies on ascending ids in both.
    // Breaking ties by transform index makes the nth holder of an id meet the nth holder in the
    // other frame.
    std::sort(ids.begin(), ids.end(), [](const IdEntry &a, const IdEntry &b) {
        return a.id != b.id ? a.id < b.id : a.transform < b.transform;
    });
}

// Appends a record for each live call of a projection. It does not clear the list, so the entries
// of a group can be collected one after another.
void collectCalls(uint32_t entry, const Workload &w, const Projection &projection, std::vector<CallRecord> &calls) {
    const uint32_t callCount = std::min<uint32_t>(projection.drawCallCount, projection.drawCalls.size());
    for (uint32_t k = 0; k < callCount; k++) {
        const DrawCall &c = projection.drawCalls[k];
        CallRecord record;
        uint32_t idHash = 0;
        for (uint32_t t = c.minIndex; t <= c.maxIndex; t++) {
            const TransformGroup &g = worldGroup(w, t);
            // The result depends on the order of the ids and not just on which ones occur: ids 5
            // then 7 give 162, while 7 then 5 give 226.
            idHash = (idHash * 33u) ^ g.groupId;
            // One such transform is enough to mark the call as ordered. The individual transforms
            // are tested again when pairs are formed.
            record.ordered |= (g.groupId != NeverInterpolateId && g.groupId != AlwaysMatchId && g.order == 1) ||
                              g.groupId == AlwaysMatchId;
            record.tiled |= g.tile != 0;
            record.tiledByTexture |= g.tile == 2;
        }
        // The key covers drawing state, triangle count and group ids. Textures are not part of it,
        // so calls that differ in texture alone get equal keys, and matchTransforms compares
        // texture hashes where a group asks for that.
        const uint32_t words[7] = {c.combine.word1, c.combine.word0, c.otherModeL, c.otherModeH,
                                   c.geometryMode,  c.triangleCount, idHash};
        record.key = XXH3_64bits(words, sizeof(words));
        // The length of the list before the append gives each record a distinct number.
        record.order = static_cast<uint32_t>(calls.size());
        record.entry = entry;
        record.call = k;
        calls.push_back(record);
    }
}

// std::sort does not keep equal elements in order, so the insertion number decides between equal
// keys and the result is the same on each run.
void sortCalls(std::vector<CallRecord> &calls) {
    std::sort(calls.begin(), calls.end(), [](const CallRecord &a, const CallRecord &b) {
        return a.key != b.key ? a.key < b.key : a.order < b.order;
    });
}

// Places the current index in the high half, so that plain integer order sorts by current first
// and previous second. The pair 3 and 7 becomes 0x0000000300000007.
uint64_t packPair(uint32_t current, uint32_t previous) { return uint64_t{current} << 32 | previous; }
uint32_t pairCurrent(uint64_t pair) { return static_cast<uint32_t>(pair >> 32); }
uint32_t pairPrevious(uint64_t pair) { return static_cast<uint32_t>(pair); }

// Several calls can use the same transform or tile and yield the same pair more than once.
// std::unique removes neighbouring duplicates only, so the sort has to come first.
void sortUnique(std::vector<uint64_t> &pairs) {
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
}

// The bits of a score as an unsigned number that orders as the score does
// (-0 first made +0, so that the two tie as they compare).
uint32_t orderedBits(float score) {
    uint32_t bits;
    const float normal = score + 0.0f;
    std::memcpy(&bits, &normal, sizeof(bits));
    // Flipping all bits of a negative value reverses its order, and setting the top bit of the
    // others puts them above. So -1 becomes 0x407FFFFF, 0 becomes 0x80000000 and 1 becomes
    // 0xBF800000, which ascend as the scores do.
    return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

// The candidates by score; equal scores keep the order in which they were
// found. Sorted as plain integers (score bits, then position), which sorts
// several times faster than the records themselves.
const std::vector<uint64_t> &sortCandidates(const std::vector<Candidate> &candidates, std::vector<uint64_t> &order) {
    order.clear();
    for (size_t i = 0; i < candidates.size(); i++) {
        // The low half holds the candidate's position. It settles ties in order of discovery, and
        // callers cast the value to 32 bits to get back to the candidate.
        order.push_back(uint64_t{orderedBits(candidates[i].score)} << 32 | i);
    }
    std::sort(order.begin(), order.end());
    return order;
}

// Finds the call behind a record again. The group passed must be the one the record was collected
// from, because record.entry is a position in it.
const DrawCall *callOf(std::span<const Workload> slots, const ProjectionGroup &group, const CallRecord &record) {
    if (record.entry >= group.size()) {
        return nullptr;
    }
    const Projection *p = projectionOf(slots, group[record.entry]);
    if (p == nullptr || record.call >= p->drawCallCount || record.call >= p->drawCalls.size()) {
        return nullptr;
    }
    return &p->drawCalls[record.call];
}

// The look-at a call's first corner uses, or none.
bool lookAtOf(const Workload &w, const DrawCall &c, uint32_t &lookAt) {
    const DrawData &d = w.drawData;
    // A call whose first corner or vertex lies outside the arrays has no look-at. The output
    // argument is written only on success.
    if (c.faceIndicesStart >= d.srcFaceIndices.size()) {
        return false;
    }
    const uint32_t vertex = d.srcFaceIndices[c.faceIndicesStart];
    if (vertex >= d.srcLookAtIndices.size()) {
        return false;
    }
    // The look-at number is stored above the two lowest bits, so a stored value of 13 means
    // look-at 3.
    lookAt = d.srcLookAtIndices[vertex] >> 2;
    return true;
}

// Nearest integer, halves away from zero, then into [0, period) when the
// tile wraps.
double tileCoordinate(float value, bool wraps, int32_t mask) {
    double v = std::round(static_cast<double>(value));
    if (wraps) {
        // The period is four times the mask, so a mask of 32 gives 128. Then 130 becomes 2 and -3
        // becomes 125, since floor rounds down for negative values as well. The mask must not be 0
        // when wraps is set, which matchTile ensures.
        const double period = static_cast<double>(mask) * 4.0;
        v -= std::floor(v / period) * period;
    }
    return v;
}

// Compares the format and addressing of two tiles but not their corner coordinates. Those may
// differ, as their change is what matchTile measures.
bool tilesAlike(const RDPTile &c, const RDPTile &p) {
    return c.fmt == p.fmt && c.siz == p.siz && c.stride == p.stride && c.masks == p.masks && c.maskt == p.maskt &&
           c.cms == p.cms && c.cmt == p.cmt && c.shifts == p.shifts && c.shiftt == p.shiftt;
}

// Updates the movement of one tile, edge by edge. On entry t.delta holds the movement carried over
// from the earlier frame, if there was one. The moved flag is only ever raised, so the caller sets
// it to false first.
void matchTile(TileMatch &t, const RDPTile &c, const RDPTile &p, bool &moved) {
    const float cur[4] = {c.uls, c.ult, c.lrs, c.lrt};
    const float prev[4] = {p.uls, p.ult, p.lrs, p.lrt};
    // Even positions belong to the s direction and odd ones to t, so each mask and mode appears
    // twice.
    const int32_t masks[4] = {c.masks, c.maskt, c.masks, c.maskt};
    const int32_t modes[4] = {c.cms, c.cmt, c.cms, c.cmt};
    float delta[4] = {t.delta.x, t.delta.y, t.delta.z, t.delta.w};
    float previous[4];
    for (int i = 0; i < 4; i++) {
        const float raw = cur[i] - prev[i];
        const bool wraps = modes[i] == 0 && masks[i] != 0;
        bool same = false;
        if (modes[i] == 0) {
            // Asks whether the earlier movement alone explains the new position. With a mask of
            // 32, a previous edge at 126, a movement of 4 and a current edge at 2, both sides give
            // 2. The movement stays 4, although the plain difference is -124.
            same = tileCoordinate(cur[i], wraps, masks[i]) == tileCoordinate(prev[i] + delta[i], wraps, masks[i]);
        }
        previous[i] = cur[i] - delta[i];
        // A change of half the wrap period or more is taken as a wrap: the
        // tile keeps moving at its earlier speed.
        if (!same && std::fabs(raw) < static_cast<float>(masks[i]) * 2.0f) {
            // With a mask of 32 the limit is 64: a change of 10 becomes the new movement, while
            // one of -124 does not.
            delta[i] = raw;
        }
        // Any difference between the frames counts, including one taken as a wrap.
        moved |= raw != 0.0f;
    }
    t.previous = {previous[0], previous[1], previous[2], previous[3]};
    t.delta = {delta[0], delta[1], delta[2], delta[3]};
    t.interpolate = 1;
}

}  // namespace

void UsedBits::reset(size_t count) {
    bits.resize(count);
    // Resizing keeps the old elements, so marks from an earlier use would survive without the
    // fill.
    std::fill(bits.begin(), bits.end(), 0);
}

// Empties the groups in use without destroying them, so their storage serves the next frame.
// Groups past count are already out of use.
void ProjectionGroupList::clear() {
    for (uint32_t i = 0; i < count; i++) {
        groups[i].clear();
    }
    count = 0;
}

// Reuses a retired group when there is one. The reference holds until the next add, which may move
// the whole list.
ProjectionGroup &ProjectionGroupList::add() {
    if (count == groups.size()) {
        groups.emplace_back();
    }
    ProjectionGroup &g = groups[count++];
    g.clear();
    return g;
}

// Decides whether a projection shares its target and camera with a group. It is compared with the
// first member only, so that member stands for the group, and an empty group accepts nothing.
bool FrameMatching::belongsToGroup(std::span<const Workload> slots, const ProjectionRef &ref,
                                   const ProjectionGroup &group) {
    if (group.empty()) {
        return false;
    }
    const ProjectionRef &rep = group.front();
    const Projection *p = projectionOf(slots, ref);
    const Projection *r = projectionOf(slots, rep);
    if (p == nullptr || r == nullptr) {
        return false;
    }
    // Two projections of the same framebuffer pair have the same targets by definition, so the
    // address tests are needed only across pairs.
    if (ref.workload != rep.workload || ref.pair != rep.pair) {
        const FramebufferPair &a = slots[ref.workload].framebufferPairs[ref.pair];
        const FramebufferPair &b = slots[rep.workload].framebufferPairs[rep.pair];
        const bool aDepth = a.depthRead != 0 || a.depthWrite == 1;
        const bool bDepth = b.depthRead != 0 || b.depthWrite == 1;
        // Different depth addresses matter only when both pairs use depth. If one of them does
        // not, its address says nothing about the target.
        if (aDepth && bDepth && a.depthAddress != b.depthAddress) {
            return false;
        }
        if (a.colorAddress != b.colorAddress || a.colorFormat != b.colorFormat || a.colorSize != b.colorSize ||
            a.colorWidth != b.colorWidth) {
            return false;
        }
    }
    const DrawData &pd = slots[ref.workload].drawData;
    const DrawData &rd = slots[rep.workload].drawData;
    // View and projection are compared separately, each with a small tolerance for rounding. A NaN
    // distance fails the comparison and keeps the projection out of the group.
    return matrixTransformDistance(matrixAt(pd.viewTransforms, p->transformIndex),
                                   matrixAt(rd.viewTransforms, r->transformIndex)) <= 1e-6f &&
           matrixTransformDistance(matrixAt(pd.projTransforms, p->transformIndex),
                                   matrixAt(rd.projTransforms, r->transformIndex)) <= 1e-6f;
}

// Starts a frame: it forgets the old result, stores the workload list and builds the groups. It
// has to run on both frames before matchGroups can compare them.
void FrameMatching::groupProjections(std::span<Workload> slots, const uint32_t *slotList, uint32_t count) {
    matched = 0;
    perspectiveGroups.clear();
    otherGroups.clear();
    // The order of this list matters, because matchGroups pairs the workloads of two frames by
    // their position in it.
    workloads.assign(slotList, slotList + count);
    for (uint32_t slot : workloads) {
        if (slot >= slots.size()) {
            continue;
        }
        const Workload &w = slots[slot];
        const uint32_t pairCount = std::min<uint32_t>(w.framebufferPairCount, w.framebufferPairs.size());
        for (uint32_t pi = 0; pi < pairCount; pi++) {
            const FramebufferPair &pair = w.framebufferPairs[pi];
            const uint32_t projectionCount = std::min<uint32_t>(pair.projectionCount, pair.projections.size());
            for (uint32_t j = 0; j < projectionCount; j++) {
                const uint32_t type = pair.projections[j].type;
                // Other kinds of projection join no group, so their draw calls are not used for
                // matching.
                if (type != Projection::Perspective && type != Projection::Orthographic) {
                    continue;
                }
                ProjectionGroupList &list = type == Projection::Perspective ? perspectiveGroups : otherGroups;
                const ProjectionRef ref{slot, pi, j};
                bool placed = false;
                for (uint32_t g = 0; g < list.size() && !placed; g++) {
                    // The first group that accepts the projection takes it, so group numbers
                    // follow the order in which projections are met.
                    if (belongsToGroup(slots, ref, list[g])) {
                        list[g].push_back(ref);
                        placed = true;
                    }
                }
                if (!placed) {
                    list.add().push_back(ref);
                }
            }
        }
    }

    presetScene = PresetScene{};
    for (uint32_t g = 0; g < perspectiveGroups.size(); g++) {
        for (const ProjectionRef &ref : perspectiveGroups[g]) {
            Workload &w = slots[ref.workload];
            Projection &projection = w.framebufferPairs[ref.pair].projections[ref.projection];
            // The first run remembers how many lights the projection had by itself. A later run
            // goes back to that number before the preset lights are added again, so they do not
            // pile up: 3 own lights and 2 records start from 3 each time.
            if (projection.ownLightCount == Projection::NoPresetLights) {
                projection.ownLightCount = projection.lightCount;
            } else {
                projection.lightCount = projection.ownLightCount;
            }
            for (const ProjectionLight &light : w.presetRecords) {
                projection.addLight(light);
            }
        }
    }

    // Reset in place rather than rebuilt, so the records keep their storage.
    matches.resize(SlotCount);
    // The inner lists are emptied here and sized in matchGroups, once it is known which previous
    // workload each slot is compared with.
    for (WorkloadMatch &m : matches) {
        m.viewProjInterpolations.clear();
        m.worldInterpolations.clear();
        m.tileMatches.clear();
        m.lookAtMatches.clear();
        m.usedPrevWorld.reset(0);
        m.usedPrevTiles.reset(0);
        m.usedPrevLookAts.reset(0);
        m.previousWorkload = 0;
        m.matched = 0;
    }
}

// Reads the workload list stored by groupProjections, so that has to run first.
bool FrameMatching::hasFreeCamera(std::span<const Workload> slots) const {
    for (uint32_t slot : workloads) {
        if (slot < slots.size() && slots[slot].freeCameraEnabled) {
            return true;
        }
    }
    return false;
}

// Matches this frame against the previous one. Ids are handled first, as they name their partner
// directly, and the projection groups then fill in what is still unpaired. Velocity uploads come
// last, when all pairs are known. The uploader may be null, in which case no velocities are
// submitted.
FrameMatching::Result FrameMatching::matchGroups(RenderWorker *worker, std::span<Workload> slots,
                                                 const FrameMatching &previous,
                                                 BufferUploader *velocityUploader) {
    Result result;
    // Set so that the next frame, which receives this object as its previous one, knows that the
    // records can be continued.
    matched = 1;
    scratch.changes = {};
    matches.resize(SlotCount);

    // Workloads are paired by position. With 3 now and 2 before, the third stays unmatched, and
    // matchTransforms later turns away groups led by it.
    const size_t pairedCount = std::min(workloads.size(), previous.workloads.size());
    for (size_t i = 0; i < pairedCount; i++) {
        const uint32_t w = workloads[i], v = previous.workloads[i];
        if (w >= slots.size() || v >= slots.size() || w >= matches.size()) {
            continue;
        }
        Workload &current = slots[w];
        const Workload &prior = slots[v];
        WorkloadMatch &m = matches[w];
        m.previousWorkload = v;
        m.matched = 1;

        const DrawData &cd = current.drawData;
        const DrawData &pd = prior.drawData;
        // The records are sized to the current frame, as each current element has one, while the
        // used marks further down are sized to the previous frame.
        m.viewProjInterpolations.resize(cd.viewProjTransforms.size());
        m.worldInterpolations.resize(cd.worldTransforms.size());
        m.tileMatches.resize(cd.rdpTiles.size());
        m.lookAtMatches.resize(cd.lookAts.size());
        // Resizing can keep records from an earlier use, so each is reset before matching begins.
        for (TransformInterpolation &r : m.viewProjInterpolations) {
            resetRecord(r);
        }
        for (TransformInterpolation &r : m.worldInterpolations) {
            resetRecord(r);
        }
        std::fill(m.tileMatches.begin(), m.tileMatches.end(), TileMatch{});
        std::fill(m.lookAtMatches.begin(), m.lookAtMatches.end(), LookAtMatch{});
        m.usedPrevWorld.reset(pd.worldTransforms.size());
        m.usedPrevTiles.reset(pd.rdpTiles.size());
        m.usedPrevLookAts.reset(pd.lookAts.size());

        buildTransformIdMap(current, scratch.currentIds, &scratch.fixedTransforms);
        buildTransformIdMap(prior, scratch.previousIds, nullptr);

        // Stays null when the previous frame was not matched itself. Pairs are still made then,
        // but there is no earlier movement to continue.
        const WorkloadMatch *pm = nullptr;
        if (previous.matched && v < previous.matches.size() && previous.matches[v].matched) {
            pm = &previous.matches[v];
        }

        VelocityFlags flags;
        const std::vector<IdEntry> &a = scratch.currentIds, &b = scratch.previousIds;
        // Walks both sorted lists at once, advancing the side with the smaller id. Equal ids pair
        // off one by one: if id 5 occurs three times now and twice before, two pairs are made, and
        // the third is passed over once the other list moves on or ends.
        for (size_t ai = 0, bi = 0; ai < a.size() && bi < b.size();) {
            if (a[ai].id < b[bi].id) {
                ai++;
            } else if (b[bi].id < a[ai].id) {
                bi++;
            } else {
                const VelocityFlags f = interpolateTransform(current, prior, m, pm, a[ai].transform, b[bi].transform);
                flags.positions |= f.positions;
                flags.texCoords |= f.texCoords;
                ai++;
                bi++;
            }
        }
        noteChange(w, flags);

        // Leaves transforms of group id 0 with a cleared record, so they are not taken as
        // interpolating.
        for (uint32_t t : scratch.fixedTransforms) {
            resetRecord(m.worldInterpolations[t]);
        }
    }

    // Runs after the id pass so that matchTransforms sees which transforms are already taken.
    // Perspective and other groups are matched separately and never with each other.
    matchGroupLists(slots, previous, perspectiveGroups, previous.perspectiveGroups, result);
    matchGroupLists(slots, previous, otherGroups, previous.otherGroups, result);

    scratch.uploads.clear();
    // Uploads wait until all groups are done, so a workload touched by several groups submits each
    // velocity array once.
    for (uint32_t slot = 0; slot < scratch.changes.size(); slot++) {
        const SlotChange &change = scratch.changes[slot];
        Workload &w = slots[slot];
        const DrawData &d = w.drawData;
        if (change.positions) {
            addUpload(scratch.uploads, w, UploadTarget::SrcVel, d.srcVel.data(), d.srcVel.size(), sizeof(float));
        }
        if (change.texCoords) {
            addUpload(scratch.uploads, w, UploadTarget::SrcTcVel, d.srcTcVel.data(), d.srcTcVel.size(),
                      sizeof(float));
        }
    }
    // The result reports an upload only when entries were really submitted, not merely when
    // velocities changed.
    if (!scratch.uploads.empty() && velocityUploader != nullptr) {
        velocityUploader->submit(worker, scratch.uploads);
        result.velocitiesUploaded = true;
    }
    return result;
}

// Scores each current group against each previous one and then takes pairs greedily from the
// lowest score. With A0-B1 at 0.1, A1-B1 at 0.2, A0-B0 at 0.5 and A1-B0 at 0.9, A0-B1 goes first
// and A1 is left with B0. There is no upper limit on the score, so even distant groups are paired
// while both sides have one left.
void FrameMatching::matchGroupLists(std::span<Workload> slots, const FrameMatching &previous,
                                    const ProjectionGroupList &current, const ProjectionGroupList &prior,
                                    Result &result) {
    std::vector<Candidate> &candidates = scratch.groupCandidates;
    candidates.clear();
    for (uint32_t i = 0; i < current.size(); i++) {
        const Projection *c = current[i].empty() ? nullptr : projectionOf(slots, current[i].front());
        if (c == nullptr) {
            continue;
        }
        const DrawData &cd = slots[current[i].front().workload].drawData;
        for (uint32_t j = 0; j < prior.size(); j++) {
            const Projection *p = prior[j].empty() ? nullptr : projectionOf(slots, prior[j].front());
            if (p == nullptr) {
                continue;
            }
            const DrawData &pd = slots[prior[j].front().workload].drawData;
            // The first member supplies the matrices for its whole group, since the others were
            // admitted for being nearly equal to it.
            const float score =
                distanceOrLargest(matrixAt(cd.viewTransforms, c->transformIndex),
                                  matrixAt(pd.viewTransforms, p->transformIndex)) +
                distanceOrLargest(matrixAt(cd.projTransforms, c->transformIndex),
                                  matrixAt(pd.projTransforms, p->transformIndex));
            candidates.push_back({i, j, score});
        }
    }
    // matchTransforms sorts its own candidates meanwhile: a list of its own.
    const std::vector<uint64_t> &order = sortCandidates(candidates, scratch.groupOrder);

    scratch.usedCurrent.assign(current.size(), 0);
    scratch.usedPrevious.assign(prior.size(), 0);
    for (uint64_t o : order) {
        // The cast drops the score bits and leaves the candidate's position.
        const Candidate &c = candidates[static_cast<uint32_t>(o)];
        // Each group is used at most once on either side, so the first and cheapest pair that
        // names it wins.
        if (scratch.usedCurrent[c.current] || scratch.usedPrevious[c.previous]) {
            continue;
        }
        scratch.usedCurrent[c.current] = 1;
        scratch.usedPrevious[c.previous] = 1;
        matchTransforms(slots, previous, current[c.current], prior[c.previous], result);
    }
}

// Pairs the elements of two matched projection groups: first the view-projections by position,
// then world transforms, tiles and look-ats through draw calls with equal keys. Elements claimed
// by the id pass or by an earlier group keep their partner.
void FrameMatching::matchTransforms(std::span<Workload> slots, const FrameMatching &previous,
                                    const ProjectionGroup &cg, const ProjectionGroup &pg, Result &result) {
    if (cg.empty() || pg.empty()) {
        return;
    }
    const uint32_t w = cg.front().workload, v = pg.front().workload;
    // The records were sized only for slots paired in matchGroups. For any other slot the indexing
    // below would have nothing to refer to.
    if (w >= matches.size() || !matches[w].matched || v >= slots.size()) {
        return;
    }
    Workload &current = slots[w];
    const Workload &prior = slots[v];
    WorkloadMatch &m = matches[w];
    const WorkloadMatch *pm = nullptr;
    if (previous.matched && v < previous.matches.size() && previous.matches[v].matched) {
        pm = &previous.matches[v];
    }
    const DrawData &cd = current.drawData;
    const DrawData &pd = prior.drawData;

    scratch.currentCalls.clear();
    scratch.previousCalls.clear();

    // View-projection transforms, by position in the group; every entry
    // after the first one that interpolates takes that one's state.
    int64_t leader = -1;
    for (uint32_t h = 0; h < cg.size(); h++) {
        const Projection *p = projectionOf(slots, cg[h]);
        if (p == nullptr) {
            continue;
        }
        // Calls are collected before the checks that follow, so a projection whose view-projection
        // is not interpolated still contributes its draw calls.
        collectCalls(h, slots[cg[h].workload], *p, scratch.currentCalls);
        const uint32_t t = p->transformIndex;
        if (cg[h].workload != w || t >= m.viewProjInterpolations.size()) {
            continue;
        }
        TransformInterpolation &r = m.viewProjInterpolations[t];
        // Copies the whole record, including previousIndex, so later entries move exactly like the
        // first one that interpolated.
        if (leader >= 0) {
            r = m.viewProjInterpolations[leader];
            continue;
        }
        // An earlier group may have handled this transform already, and updating it again would
        // advance its state twice.
        if (h >= pg.size() || r.interpolating) {
            continue;
        }
        const Projection *pp = projectionOf(slots, pg[h]);
        if (pp == nullptr || pg[h].workload != v) {
            continue;
        }
        const uint32_t pt = pp->transformIndex;
        const TransformGroup &g = viewProjGroup(current, t);
        // Id 0 refuses interpolation, the always-match id accepts any partner, and other ids need
        // the same id on both sides.
        if (g.groupId == NeverInterpolateId ||
            (g.groupId != AlwaysMatchId && g.groupId != viewProjGroup(prior, pt).groupId)) {
            resetRecord(r);
            continue;
        }
        r.interpolating = 1;
        if (pm != nullptr && pt < pm->viewProjInterpolations.size()) {
            // Continues the movement of the earlier frame. This comes before the updates, which
            // would otherwise be overwritten by the copy.
            copyState(r, pm->viewProjInterpolations[pt]);
        }
        // An always-matched transform ignores its group's component settings and uses 1 for each
        // of them, and 0 for the interpolation mode.
        const bool always = g.groupId == AlwaysMatchId;
        const float4x4 &before = matrixAt(pd.viewTransforms, pt);
        const float4x4 &after = matrixAt(cd.viewTransforms, t);
        r.updatePosition(before, after, always ? 1 : g.pos);
        r.updateRotation(before, after, always ? 1 : g.rot, always ? 1 : g.sca, always ? 1 : g.skew);
        r.updateDecomposition(after, always ? 0 : g.interpolation);
        // Recorded after copyState, which keeps the old value of this field.
        r.previousIndex = pt;
        leader = t;
    }

    for (uint32_t h = 0; h < pg.size(); h++) {
        const Projection *p = projectionOf(slots, pg[h]);
        if (p != nullptr) {
            collectCalls(h, slots[pg[h].workload], *p, scratch.previousCalls);
        }
    }
    // The walk below steps through both lists by ascending key, so both must be sorted.
    sortCalls(scratch.currentCalls);
    sortCalls(scratch.previousCalls);

    // Pairs of elements through calls with equal keys.
    scratch.worldPairs.clear();
    scratch.tilePairs.clear();
    scratch.lookAtPairs.clear();
    const std::vector<CallRecord> &cc = scratch.currentCalls, &pc = scratch.previousCalls;
    size_t pi = 0;
    for (size_t ci = 0; ci < cc.size(); ci++) {
        // Moves to the first previous call whose key is not smaller. It never has to go back,
        // because the current keys ascend as well.
        while (pi < pc.size() && pc[pi].key < cc[ci].key) {
            pi++;
        }
        // Scans the run of equal keys with an index of its own and leaves pi at its start, so the
        // next current call with that key sees the whole run again. Two current and three previous
        // calls with one key give 6 combinations.
        for (size_t pj = pi; pj < pc.size() && pc[pj].key == cc[ci].key; pj++) {
            const CallRecord &a = cc[ci], &b = pc[pj];
            const DrawCall *ca = callOf(slots, cg, a);
            const DrawCall *cb = callOf(slots, pg, b);
            if (ca == nullptr || cb == nullptr) {
                continue;
            }
            const Workload &wa = slots[cg[a.entry].workload];
            const Workload &wb = slots[pg[b.entry].workload];
            // Transform and tile numbers are relative to their own workload. Calls from another
            // workload in the group would be looked up in the wrong arrays, so they are passed
            // over.
            if (&wa != &current || &wb != &prior) {
                continue;
            }
            // Transforms are paired by their place in the call, which needs ranges of equal
            // length. A range of 4 to 6 against 9 to 11 gives 4 with 9, 5 with 10 and 6 with 11.
            if (a.ordered && b.ordered && ca->minIndex <= ca->maxIndex && cb->minIndex <= cb->maxIndex &&
                ca->maxIndex - ca->minIndex == cb->maxIndex - cb->minIndex) {
                const uint32_t span = ca->maxIndex - ca->minIndex + 1u;
                for (uint32_t k = 0; k < span; k++) {
                    const uint32_t ct = ca->minIndex + k, pt = cb->minIndex + k;
                    const TransformGroup &gc = worldGroup(current, ct);
                    const TransformGroup &gp = worldGroup(prior, pt);
                    // Repeats the id and order test for each transform, because the ordered flag
                    // of a call is set by a single one of them.
                    if (gc.groupId == gp.groupId &&
                        (gc.groupId == AlwaysMatchId || (gc.groupId != NeverInterpolateId && gc.order == 1))) {
                        scratch.worldPairs.push_back(packPair(ct, pt));
                    }
                }
            }
            if (ca->tileCount != 0 && ca->tileCount == cb->tileCount && a.tiled && b.tiled) {
                for (uint32_t i = 0; i < ca->tileCount; i++) {
                    const uint32_t ct = ca->tileIndex + i, pt = cb->tileIndex + i;
                    // When both calls ask for matching by texture, the tile also needs the same
                    // texture hash and the same copy state. Otherwise its position in the call is
                    // enough.
                    if (a.tiledByTexture && b.tiledByTexture) {
                        if (ct >= cd.callTiles.size() || pt >= pd.callTiles.size() ||
                            cd.callTiles[ct].textureHash != pd.callTiles[pt].textureHash ||
                            cd.callTiles[ct].tileCopy != pd.callTiles[pt].tileCopy) {
                            continue;
                        }
                    }
                    scratch.tilePairs.push_back(packPair(ct, pt));
                }
            }
            constexpr uint32_t lookAtBits = (1u << 17) | (1u << 18);
            uint32_t cl = 0, pl = 0;
            // Both bits have to be set in both calls, hence the comparison with the full mask; a
            // test for non-zero would accept one bit alone. The look-ats are read only after that.
            if ((ca->geometryMode & lookAtBits) == lookAtBits && (cb->geometryMode & lookAtBits) == lookAtBits &&
                lookAtOf(current, *ca, cl) && lookAtOf(prior, *cb, pl)) {
                scratch.lookAtPairs.push_back(packPair(cl, pl));
            }
        }
    }
    // Besides removing repeats, sorting fixes the order in which tiles and look-ats are tried
    // below, where there is no score and the first usable pair wins.
    sortUnique(scratch.worldPairs);
    sortUnique(scratch.tilePairs);
    sortUnique(scratch.lookAtPairs);

    // World transforms, the closest first.
    const Projection *cp = projectionOf(slots, cg.front());
    const Projection *pp = projectionOf(slots, pg.front());
    // The leading projections provide the matrices for measuring how far a transform moved on
    // screen.
    const float4x4 &vp = matrixAt(cd.viewProjTransforms, cp != nullptr ? cp->transformIndex : 0);
    const float4x4 &pvp = matrixAt(pd.viewProjTransforms, pp != nullptr ? pp->transformIndex : 0);
    std::vector<Candidate> &candidates = scratch.worldCandidates;
    candidates.clear();
    for (uint64_t pair : scratch.worldPairs) {
        const uint32_t ct = pairCurrent(pair), pt = pairPrevious(pair);
        if (ct >= cd.worldTransforms.size() || pt >= pd.worldTransforms.size()) {
            continue;
        }
        // The record of the previous transform, if there is one, lets the distance be measured
        // from where the transform was heading and not from where it stood.
        const TransformInterpolation *record =
            pm != nullptr && pt < pm->worldInterpolations.size() ? &pm->worldInterpolations[pt] : nullptr;
        const TransformDifference d =
            transformDifference(cd.worldTransforms[ct], vp, pd.worldTransforms[pt], pvp, record);
        if (!d.valid) {
            continue;
        }
        float score = 0.0f;
        for (float part : {d.position, d.rotation, d.screen}) {
            // Leaves out a part that is infinite or NaN, such as the rotation of a matrix with a
            // zero row. A position of 2, a NaN rotation and a screen distance of 0.5 score 2.5.
            if (part < LargestFloat) {
                score += part;
            }
        }
        candidates.push_back({ct, pt, score});
    }
    const std::vector<uint64_t> &order = sortCandidates(candidates, scratch.worldOrder);
    VelocityFlags flags;
    for (uint64_t o : order) {
        const Candidate &c = candidates[static_cast<uint32_t>(o)];
        // Checks both sides, so a transform paired by id or by a closer candidate is not paired
        // again.
        if (m.worldInterpolations[c.current].interpolating || m.usedPrevWorld.test(c.previous)) {
            continue;
        }
        const VelocityFlags f = interpolateTransform(current, prior, m, pm, c.current, c.previous);
        flags.positions |= f.positions;
        flags.texCoords |= f.texCoords;
    }
    noteChange(w, flags);

    // Tiles.
    for (uint64_t pair : scratch.tilePairs) {
        const uint32_t ct = pairCurrent(pair), pt = pairPrevious(pair);
        // Bounds are tested here because the pairs were built from call ranges without looking at
        // the array sizes.
        if (ct >= m.tileMatches.size() || pt >= pd.rdpTiles.size() || m.tileMatches[ct].interpolate ||
            m.usedPrevTiles.test(pt)) {
            continue;
        }
        const RDPTile &c = cd.rdpTiles[ct];
        const RDPTile &p = pd.rdpTiles[pt];
        if (!tilesAlike(c, p)) {
            continue;
        }
        TileMatch &t = m.tileMatches[ct];
        if (pm != nullptr && pt < pm->tileMatches.size()) {
            // Brings in the movement of the earlier frame, which matchTile compares with the new
            // position. It has to come before that call.
            t = pm->tileMatches[pt];
        }
        bool moved = false;
        matchTile(t, c, p, moved);
        m.usedPrevTiles.set(pt);
        // Stays false when all matched tiles stood still, so the caller can tell that there is no
        // tile movement to interpolate.
        result.tilesToInterpolate |= moved;
    }

    // Look-ats.
    for (uint64_t pair : scratch.lookAtPairs) {
        const uint32_t cl = pairCurrent(pair), pl = pairPrevious(pair);
        if (cl >= m.lookAtMatches.size() || pl >= pd.lookAts.size() || m.lookAtMatches[cl].interpolate ||
            m.usedPrevLookAts.test(pl)) {
            continue;
        }
        const RSPLookAt &c = cd.lookAts[cl];
        const RSPLookAt &p = pd.lookAts[pl];
        LookAtMatch &l = m.lookAtMatches[cl];
        // Stores the plain change of each axis since the previous frame. No earlier movement is
        // carried over, unlike for tiles.
        l.deltaX = {c.x.x - p.x.x, c.x.y - p.x.y, c.x.z - p.x.z, 0.0f};
        l.deltaY = {c.y.x - p.y.x, c.y.y - p.y.y, c.y.z - p.y.z, 0.0f};
        l.interpolate = 1;
        m.usedPrevLookAts.set(pl);
        // Set for each matched look-at, even when its change is zero.
        result.lookAtsToInterpolate = true;
    }
}

// Measures how far apart two world transforms are, as a position, a rotation and a screen
// distance. Here a and va belong to the current frame, b and vb to the previous one. The record
// may be null, which means no earlier movement is known.
FrameMatching::TransformDifference FrameMatching::transformDifference(const float4x4 &a, const float4x4 &va,
                                                                       const float4x4 &b, const float4x4 &vb,
                                                                       const TransformInterpolation *record) {
    TransformDifference d;
    // A transform that is not finite in either frame has no distance: it is
    // never a candidate, and so never interpolated.
    if (det3(a) * det3(b) < 0.0f || !matrixIsFinite(a) || !matrixIsFinite(b)) {
        // Returned without setting valid, so the caller drops the pair. This also covers
        // determinants of opposite sign, where one transform is mirrored and the other is not; a
        // determinant of 0 does not trigger it.
        return d;
    }
    // Adds the last known movement to the previous position. A transform that was at x 10 and
    // moving by 2 is expected at 12, so finding it there gives a distance of 0.
    const float4 offset = record != nullptr ? record->translationDelta : float4{};
    const float px = a.m[12] - (b.m[12] + offset.x);
    const float py = a.m[13] - (b.m[13] + offset.y);
    const float pz = a.m[14] - (b.m[14] + offset.z);
    d.position = std::sqrt(px * px + py * py + pz * pz);

    float rotation = 0.0f;
    for (int row = 0; row < 3; row++) {
        const float *ra = a.m + row * 4;
        const float *rb = b.m + row * 4;
        const float la = std::sqrt(ra[0] * ra[0] + ra[1] * ra[1] + ra[2] * ra[2]);
        const float lb = std::sqrt(rb[0] * rb[0] + rb[1] * rb[1] + rb[2] * rb[2]);
        // Adds 1 minus the cosine of the angle between matching rows, so scale drops out. Equal
        // orientations give 0, and a half turn about one axis flips two rows and gives 4. A row of
        // length 0 yields NaN, which the caller leaves out of the score.
        rotation += 1.0f - (ra[0] / la * (rb[0] / lb) + ra[1] / la * (rb[1] / lb) + ra[2] / la * (rb[2] / lb));
    }
    d.rotation = rotation;

    // Projects the origin of each transform with the camera of its own frame, so camera movement
    // is part of the screen distance.
    float4 pa = transformPoint({a.m[12], a.m[13], a.m[14], 1.0f}, va);
    float4 pb = transformPoint({b.m[12], b.m[13], b.m[14], 1.0f}, vb);
    for (float4 *p : {&pa, &pb}) {
        // Skips the perspective divide when w is almost 0, which would blow the coordinates up to
        // huge or infinite values.
        if (std::fabs(p->w) >= 1e-6f) {
            p->x /= p->w;
            p->y /= p->w;
            p->z /= p->w;
        }
    }
    const float sx = pa.x - pb.x, sy = pa.y - pb.y, sz = pa.z - pb.z;
    d.screen = std::sqrt(sx * sx + sy * sy + sz * sz);
    d.valid = true;
    return d;
}

// Pairs current transform ct with previous transform pt and brings its interpolation record up to
// date. Both the id pass and matchTransforms end here. The returned flags tell which velocities
// changed, and callers gather them for noteChange.
VelocityFlags FrameMatching::interpolateTransform(Workload &current, const Workload &previous, WorkloadMatch &match,
                                                  const WorkloadMatch *previousMatch, uint32_t ct, uint32_t pt) {
    // An index out of range changes nothing and marks nothing as used.
    if (ct >= match.worldInterpolations.size() || pt >= previous.drawData.worldTransforms.size()) {
        return {};
    }
    TransformInterpolation &r = match.worldInterpolations[ct];
    // The state of the earlier frame is loaded first, since the updates below work on the record
    // and a later copy would undo them.
    if (previousMatch != nullptr && pt < previousMatch->worldInterpolations.size()) {
        copyState(r, previousMatch->worldInterpolations[pt]);
    }
    // In this method a is the previous matrix and b the current one, the reverse of
    // transformDifference.
    const float4x4 &a = previous.drawData.worldTransforms[pt];
    const float4x4 &b = current.drawData.worldTransforms[ct];
    // The settings come from the current frame's group, even if the previous transform belonged to
    // a different one.
    const TransformGroup &g = worldGroup(current, ct);
    r.updatePosition(a, b, g.pos);
    r.updateRotation(a, b, g.rot, g.sca, g.skew);
    r.updatePerspective(g.persp);
    r.updateDecomposition(b, g.interpolation);
    r.previousIndex = pt;
    r.interpolating = 1;
    // Marks the previous transform as taken, so that matchTransforms does not give it to a second
    // current transform.
    match.usedPrevWorld.set(pt);
    return computeVertexVelocities(current, previous, ct, pt, g);
}

}  // namespace Tarq
