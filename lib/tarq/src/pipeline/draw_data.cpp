/*
 * Sends a workload's draw data to GPU buffers and runs the compute passes that turn its vertices
 * into processed and world-space outputs. computeCounts records how long the arrays are,
 * updateBuffers submits the elements added since the last commitCounts, and updateOutputBuffers
 * makes room for the results. Then each pass has update, which claims the unprocessed vertices and
 * binds buffers, followed by record, which dispatches the claimed range. The passes share the
 * workload's outputBuffers, whose filled byte counts say how far each output has been processed.
 * Output buffers must be sized before update, because update binds them as they are at that
 * moment.
 */
#include "tarq/draw_data.h"

#include <initializer_list>
#include <vector>

#include "tarq/buffer_uploader.h"
#include "tarq/render_worker.h"
#include "tarq/shader_library.h"

namespace Tarq {

namespace {

using strov::RenderFormat;
namespace Flag = strov::RenderBufferFlag;

template <typename T> size_t length(const std::vector<T> &array) { return array.size(); }

// Element counts of the 29 counted arrays, in drawDataCounts order.
std::array<uint64_t, Workload::CountedArrays> lengths(const DrawData &d) {
    // The position of an array here must equal its CountedArray value, since updateBuffers looks
    // up drawDataCounts by that value. With two entries swapped, one array would be uploaded with
    // the other's range.
    return {length(d.srcPos), length(d.srcVel), length(d.srcTc), length(d.srcTcVel), length(d.srcCol),
            length(d.srcViewProjIndices), length(d.srcWorldIndices), length(d.srcFogIndices),
            length(d.srcLightIndices), length(d.srcLightCounts), length(d.srcLookAtIndices),
            length(d.srcFaceIndices), length(d.srcModifyPos), length(d.rdpParams), length(d.callPresetRecords),
            length(d.renderParams), length(d.viewProjTransforms), length(d.worldTransforms), length(d.rdpTiles),
            length(d.gpuTiles), length(d.callTiles), length(d.viewports), length(d.fogs), length(d.lights),
            length(d.lookAts), length(d.loadOperations), length(d.triPos), length(d.triTc), length(d.triCol)};
}

// The world index array holds one entry per vertex, so its length serves as the vertex count for
// both passes and for sizing the outputs.
uint64_t vertexCount(const Workload &workload) { return workload.drawData.srcWorldIndices.size(); }

// A run of vertices, counted in vertices and not in bytes. A count of 0 makes record skip the
// dispatch that uses it.
struct VertexRange {
    uint32_t start = 0, count = 0;
};

// The vertices a pass has not processed yet: from the vertex count its
// first output holds to the workload's vertex count. They are claimed in
// all of the pass's outputs at once.
VertexRange claimNewVertices(Workload &workload, std::initializer_list<uint32_t> passOutputs) {
    auto &outputs = workload.outputBuffers;
    // The start is read from the first listed output alone, so the outputs of one pass have to be
    // filled and reset in step.
    const uint32_t first = *passOutputs.begin();
    const uint64_t vertices = vertexCount(workload);
    // Turns filled bytes into a vertex number. With 16-byte entries, 1600 filled bytes and 250
    // vertices, start is 100 and count is 150, and filled then rises to 4000.
    const uint64_t start = outputs[first].filled / OutputEntryBytes[first];
    VertexRange range;
    range.start = uint32_t(start);
    // The subtraction is unsigned, so a workload that now has fewer vertices than were processed
    // must give 0 here and not a huge wrapped count.
    range.count = uint32_t(vertices > start ? vertices - start : 0);
    for (uint32_t i : passOutputs) {
        // Claiming happens when the constants are prepared, not when the GPU has run. A second
        // update without new vertices or a reset therefore gets an empty range.
        outputs[i].filled += uint64_t(range.count) * OutputEntryBytes[i];
    }
    return range;
}

// The bytes an array holds, or its whole buffer when it is empty: a
// descriptor range is never 0.
template <typename T> uint64_t boundBytes(const std::vector<T> &array) { return array.size() * sizeof(T); }

// One buffer barrier per existing buffer, in one call.
void bufferBarriers(strov::RenderCommandList *list, uint32_t stages, uint32_t access,
                    std::initializer_list<strov::RenderBuffer *> buffers) {
    // One list per recording thread, reused.
    thread_local std::vector<strov::RenderBufferBarrier> barriers;
    // The list still holds the barriers of this thread's last call. Clearing drops them but keeps
    // the storage.
    barriers.clear();
    for (strov::RenderBuffer *buffer : buffers) {
        if (buffer != nullptr) {
            barriers.push_back({buffer, access});
        }
    }
    // When all the given buffers are null, no barrier call is recorded at all.
    if (!barriers.empty()) {
        list->barriers(stages, barriers.data(), uint32_t(barriers.size()), nullptr, 0);
    }
}

// The view picks one of the slot's typed views by position, such as 1 for the signed view of the
// colour bytes. If the buffer or that view does not exist, the descriptor is left as it was.
void bindFormatted(strov::RenderDescriptorSet *set, uint32_t index, const BufferSlot &slot, size_t view = 0) {
    if (slot.deviceBuffer != nullptr && view < slot.views.size()) {
        set->setBuffer(index, slot.deviceBuffer.get(), 0, nullptr, slot.views[view].get());
    }
}

// Binds the records at the byte length of their array. A size of 0 stands for the whole buffer,
// which is what an empty array passes and also what an array longer than the slot's capacity falls
// back to, so the range does not reach past the buffer.
void bindRecords(strov::RenderDescriptorSet *set, uint32_t index, const BufferSlot &slot, uint64_t bytes) {
    if (slot.deviceBuffer != nullptr) {
        set->setBuffer(index, slot.deviceBuffer.get(), bytes <= slot.capacity ? bytes : 0);
    }
}

// Binds an output as structured data with the given stride in bytes, starting at its first
// element. An output that has no buffer yet is skipped.
void bindOutput(strov::RenderDescriptorSet *set, uint32_t index, const Workload::OutputBuffer &output,
                uint32_t stride) {
    if (output.buffer != nullptr) {
        const strov::RenderBufferStructuredView view = {stride, 0};
        set->setBuffer(index, output.buffer.get(), 0, &view);
    }
}

}  // namespace

namespace DrawDataUpload {

// Has to run after the draw data has grown and before updateBuffers, which reads current as the
// end of each upload range.
void computeCounts(Workload &workload) {
    const auto now = lengths(workload.drawData);
    for (size_t i = 0; i < now.size(); i++) {
        workload.drawDataCounts[i].current = now[i];
    }
}

// Has to run after updateBuffers. Committing first would make begin equal end in each entry, and
// the new elements would be left out of the upload.
void commitCounts(Workload &workload) {
    for (Workload::Count &count : workload.drawDataCounts) {
        count.committed = count.current;
    }
}

// Builds one upload entry per array, covering the elements from committed to current, and submits
// them together. With 300 elements committed and 420 current, the entry spans 300 to 420. The
// transforms, the GPU and call tiles, the load operations and the preset records are counted too
// but have no entry here. The device may be null, which is treated as having no raytracing.
void updateBuffers(Workload &workload, strov::RenderDevice *device, RenderWorker *worker, BufferUploader &uploader) {
    const bool raytracing = device != nullptr && device->getCapabilities().raytracing;
    DrawData &d = workload.drawData;
    // One list per submitting thread, reused from workload to workload.
    thread_local std::vector<BufferUploadEntry> entries;
    entries.clear();
    const auto add = [&](CountedArray array, const auto &vector, uint32_t flags,
                         std::initializer_list<RenderFormat> views, uint32_t slot) {
        const Workload::Count &count = workload.drawDataCounts[size_t(array)];
        BufferUploadEntry &entry = entries.emplace_back();
        // Points at element 0 of the array, not at begin. It is a raw pointer into the draw data,
        // so growing the vector afterwards could leave it dangling.
        entry.data = vector.data();
        entry.begin = count.committed;
        entry.end = count.current;
        // sizeof does not evaluate its operand, so this also holds for an empty vector.
        entry.stride = sizeof(vector[0]);
        entry.bufferFlags = flags;
        // The order of the formats matters: bindFormatted later picks a view by its position in
        // the slot.
        entry.viewFormats.assign(views.begin(), views.end());
        entry.slot = &workload.drawBuffers[slot];
    };
    namespace S = DrawBufferSlot;
    using A = CountedArray;
    const uint32_t formatted = Flag::FORMATTED;
    const uint32_t formattedStorage = Flag::FORMATTED | Flag::STORAGE;
    add(A::SrcPos, d.srcPos, formatted, {RenderFormat::R32_FLOAT}, S::SrcPos);
    add(A::SrcVel, d.srcVel, formatted, {RenderFormat::R32_FLOAT}, S::SrcVel);
    add(A::SrcTc, d.srcTc, formatted, {RenderFormat::R32_FLOAT}, S::SrcTc);
    add(A::SrcTcVel, d.srcTcVel, formatted, {RenderFormat::R32_FLOAT}, S::SrcTcVel);
    // Colour or, for a lit vertex, its normal: the same bytes read signed.
    add(A::SrcCol, d.srcCol, formattedStorage, {RenderFormat::R8_UINT, RenderFormat::R8_SINT}, S::SrcCol);
    add(A::SrcViewProjIndices, d.srcViewProjIndices, formattedStorage, {RenderFormat::R16_UINT},
        S::SrcViewProjIndices);
    add(A::SrcWorldIndices, d.srcWorldIndices, formattedStorage, {RenderFormat::R16_UINT}, S::SrcWorldIndices);
    add(A::SrcFogIndices, d.srcFogIndices, formattedStorage, {RenderFormat::R16_UINT}, S::SrcFogIndices);
    add(A::SrcLightIndices, d.srcLightIndices, formattedStorage, {RenderFormat::R16_UINT}, S::SrcLightIndices);
    add(A::SrcLightCounts, d.srcLightCounts, formattedStorage, {RenderFormat::R8_UINT}, S::SrcLightCounts);
    add(A::SrcLookAtIndices, d.srcLookAtIndices, formattedStorage, {RenderFormat::R16_UINT}, S::SrcLookAtIndices);
    add(A::SrcFaceIndices, d.srcFaceIndices,
        Flag::INDEX | Flag::STORAGE | (raytracing ? uint32_t(Flag::ACCELERATION_STRUCTURE_INPUT) : 0u), {}, S::SrcFaceIndices);
    add(A::SrcModifyPos, d.srcModifyPos, formatted, {RenderFormat::R32_UINT}, S::SrcModifyPos);
    add(A::RdpParams, d.rdpParams, Flag::STORAGE, {}, S::RdpParams);
    add(A::RenderParams, d.renderParams, Flag::STORAGE, {}, S::RenderParams);
    add(A::RdpTiles, d.rdpTiles, Flag::STORAGE, {}, S::RdpTiles);
    add(A::Viewports, d.viewports, Flag::STORAGE, {}, S::Viewports);
    add(A::Fogs, d.fogs, Flag::STORAGE, {}, S::Fogs);
    add(A::Lights, d.lights, Flag::STORAGE, {}, S::Lights);
    add(A::LookAts, d.lookAts, Flag::STORAGE, {}, S::LookAts);
    add(A::TriPos, d.triPos, Flag::VERTEX, {}, S::TriPos);
    add(A::TriTc, d.triTc, Flag::VERTEX, {}, S::TriTc);
    add(A::TriCol, d.triCol, Flag::VERTEX, {}, S::TriCol);
    uploader.submit(worker, entries);
}

// Grows the outputs that are too small for the current vertex count and leaves the others alone.
// The device must not be null here. Since an output with nothing to hold needs 0 bytes, it may
// stay without a buffer, which is why the binding and recording code tests for null.
void updateOutputBuffers(Workload &workload, strov::RenderDevice *device) {
    const bool raytracing = device->getCapabilities().raytracing;
    const uint32_t written = Flag::STORAGE | Flag::UNORDERED_ACCESS;
    // Indexed by the same number as outputBuffers, so the order of these flags must follow
    // OutputBufferIndex.
    const uint32_t flags[Workload::OutputBufferCount] = {
        Flag::VERTEX | written, Flag::VERTEX | written, Flag::VERTEX | written,
        written | (raytracing ? uint32_t(Flag::ACCELERATION_STRUCTURE_INPUT) : 0u), written, written, Flag::INDEX | written};
    const uint64_t vertices = vertexCount(workload);
    for (size_t i = 0; i < Workload::OutputBufferCount; i++) {
        // The depth test indices have a count of their own; the other outputs hold one entry per
        // vertex.
        const uint64_t entries = i == OutputBufferIndex::TestZIndices ? workload.testZIndexCount : vertices;
        const uint64_t needed = entries * OutputEntryBytes[i];
        Workload::OutputBuffer &output = workload.outputBuffers[i];
        if (output.capacity >= needed) {
            continue;
        }
        // Adds half again as headroom, so that a slowly growing workload does not reallocate each
        // time, and rounds up to a multiple of 256. A need of 1000 bytes becomes 1500 and then
        // 1536.
        const uint64_t capacity = (needed * 3 / 2 + 255) & ~uint64_t(255);
        output.buffer = device->createBuffer(strov::RenderBufferDesc::DefaultBuffer(capacity, flags[i]));
        // A failed creation leaves the capacity at 0, so the next call that needs room tries
        // again.
        output.capacity = output.buffer != nullptr ? capacity : 0;
        // The old contents are not copied into the new buffer, so nothing in it counts as
        // processed.
        output.filled = 0;
    }
}

}  // namespace DrawDataUpload

// Makes the next DrawBufferViews::update claim from vertex 0 again. The buffers and their
// capacities stay.
void Workload::resetProcessedVertices() {
    for (uint32_t i : {OutputBufferIndex::DstPos, OutputBufferIndex::DstTc, OutputBufferIndex::DstCol}) {
        outputBuffers[i].filled = 0;
    }
}

// The same rewind for the three outputs of RSPWorldPass. The two groups are separate, so one pass
// can be repeated without the other.
void Workload::resetWorldVertices() {
    for (uint32_t i : {OutputBufferIndex::WorldPos, OutputBufferIndex::WorldNorm, OutputBufferIndex::WorldVel}) {
        outputBuffers[i].filled = 0;
    }
}

// DrawBufferViews

DrawBufferViews::DrawBufferViews(strov::RenderDevice *device) : processSet(device), modifySet(device) {}

// Fills the push constants for both dispatches and points their descriptor sets at the current
// buffers. It must follow updateOutputBuffers, which may replace a buffer, and precede record,
// which uses the constants left here.
void DrawBufferViews::update(const VertexPassContext &context) {
    Workload &workload = *context.workload;
    auto &outputs = workload.outputBuffers;
    namespace O = OutputBufferIndex;
    const VertexRange range = claimNewVertices(workload, {O::DstPos, O::DstTc, O::DstCol});
    processConstants.vertexStart = range.start;
    processConstants.vertexCount = range.count;
    processConstants.prevFrameWeight = context.firstWeight;
    processConstants.curFrameWeight = context.secondWeight;
    // A modify record takes 8 bytes, or two of the array's 32-bit words, so 6 words give 3
    // records. All records are counted, not just those added since the last update.
    modifyConstants.modifyCount = uint32_t(workload.drawData.srcModifyPos.size() * sizeof(uint32_t) / 8);

    const DrawData &d = workload.drawData;
    const auto &slots = workload.drawBuffers;
    namespace S = DrawBufferSlot;
    strov::RenderDescriptorSet *set = processSet.descriptorSet.get();
    if (set != nullptr) {
        bindFormatted(set, processSet.srcPos, slots[S::SrcPos]);
        bindFormatted(set, processSet.srcVel, slots[S::SrcVel]);
        bindFormatted(set, processSet.srcTc, slots[S::SrcTc]);
        bindFormatted(set, processSet.srcTcVel, slots[S::SrcTcVel]);
        bindFormatted(set, processSet.srcCol, slots[S::SrcCol], 0);
        // Normals come from the same buffer as the colours, through its second view, which reads
        // the bytes as signed.
        bindFormatted(set, processSet.srcNorm, slots[S::SrcCol], 1);
        bindFormatted(set, processSet.srcViewProjIndices, slots[S::SrcViewProjIndices]);
        bindFormatted(set, processSet.srcWorldIndices, slots[S::SrcWorldIndices]);
        bindFormatted(set, processSet.srcFogIndices, slots[S::SrcFogIndices]);
        bindFormatted(set, processSet.srcLightIndices, slots[S::SrcLightIndices]);
        bindFormatted(set, processSet.srcLightCounts, slots[S::SrcLightCounts]);
        bindFormatted(set, processSet.srcLookAtIndices, slots[S::SrcLookAtIndices]);
        // Bound at their lengths: the shader clamps record indices to them.
        bindRecords(set, processSet.rspViewportVector, slots[S::Viewports], boundBytes(d.viewports));
        bindRecords(set, processSet.rspFogVector, slots[S::Fogs], boundBytes(d.fogs));
        bindRecords(set, processSet.rspLightVector, slots[S::Lights], boundBytes(d.lights));
        bindRecords(set, processSet.rspLookAtVector, slots[S::LookAts], boundBytes(d.lookAts));
        bindRecords(set, processSet.viewProjTransforms, slots[S::ViewProjTransforms], boundBytes(d.viewProjTransforms));
        bindRecords(set, processSet.worldTransforms, slots[S::WorldMats], boundBytes(d.worldTransforms));
        bindOutput(set, processSet.dstPos, outputs[O::DstPos], 16);
        bindOutput(set, processSet.dstTc, outputs[O::DstTc], 8);
        bindOutput(set, processSet.dstCol, outputs[O::DstCol], 16);
    }
    if (strov::RenderDescriptorSet *modify = modifySet.descriptorSet.get()) {
        bindFormatted(modify, modifySet.srcModifyPos, slots[S::SrcModifyPos]);
        // The modify pass writes to the position output of the process pass, which is why record
        // has to run it second.
        bindOutput(modify, modifySet.screenPos, outputs[O::DstPos], 16);
    }
}

void DrawBufferViews::record(strov::RenderCommandList *list, const ShaderLibrary &library, Workload &workload) {
    namespace O = OutputBufferIndex;
    strov::RenderBuffer *pos = workload.outputBuffers[O::DstPos].buffer.get();
    strov::RenderBuffer *tc = workload.outputBuffers[O::DstTc].buffer.get();
    strov::RenderBuffer *col = workload.outputBuffers[O::DstCol].buffer.get();
    using strov::RenderBarrierStage::COMPUTE;
    namespace Access = strov::RenderBufferAccess;
    // The range is empty when no vertices were added, and a missing output would leave the shader
    // without a target. In either case the dispatch and its barriers are left out.
    if (processConstants.vertexCount > 0 && pos != nullptr && tc != nullptr && col != nullptr) {
        bufferBarriers(list, COMPUTE, Access::WRITE, {pos, tc, col});
        list->setPipeline(library.rspProcess.pipeline.get());
        list->setComputePipelineLayout(library.rspProcess.pipelineLayout.get());
        list->setComputePushConstants(0, &processConstants);
        list->setComputeDescriptorSet(processSet.descriptorSet.get(), 0);
        // Rounds up to groups of 64, so a partly filled last group still runs: 130 vertices give 3
        // groups.
        list->dispatch((processConstants.vertexCount + 63) / 64, 1, 1);
        // Makes the writes visible to all later stages, including draws that read these outputs as
        // vertex buffers.
        bufferBarriers(list, strov::RenderBarrierStage::ALL, Access::READ, {pos, tc, col});
    }
    // Tested apart from the vertex range, so modifications are applied even when there are no new
    // vertices.
    if (modifyConstants.modifyCount > 0 && pos != nullptr) {
        // The positions were just moved to read access, so they need a write barrier again. It
        // also orders this dispatch after the one that produced the positions.
        bufferBarriers(list, COMPUTE, Access::WRITE, {pos});
        list->setPipeline(library.rspModify.pipeline.get());
        list->setComputePipelineLayout(library.rspModify.pipelineLayout.get());
        list->setComputePushConstants(0, &modifyConstants);
        list->setComputeDescriptorSet(modifySet.descriptorSet.get(), 0);
        list->dispatch((modifyConstants.modifyCount + 63) / 64, 1, 1);
        bufferBarriers(list, strov::RenderBarrierStage::ALL, Access::READ, {pos});
    }
}

// RSPWorldPass

RSPWorldPass::RSPWorldPass(strov::RenderDevice *device) : set(device) {}

// Claims the vertices that the world outputs lack, independently of the progress of
// DrawBufferViews. The constants are set even when there is no descriptor set to fill.
void RSPWorldPass::update(const VertexPassContext &context) {
    Workload &workload = *context.workload;
    auto &outputs = workload.outputBuffers;
    namespace O = OutputBufferIndex;
    const VertexRange range = claimNewVertices(workload, {O::WorldPos, O::WorldNorm, O::WorldVel});
    constants.vertexStart = range.start;
    constants.vertexCount = range.count;
    constants.prevFrameWeight = context.secondWeight;
    constants.curFrameWeight = context.firstWeight;
    strov::RenderDescriptorSet *descriptors = set.descriptorSet.get();
    if (descriptors == nullptr) {
        return;
    }
    const DrawData &d = workload.drawData;
    const auto &slots = workload.drawBuffers;
    namespace S = DrawBufferSlot;
    bindFormatted(descriptors, set.srcPos, slots[S::SrcPos]);
    bindFormatted(descriptors, set.srcVel, slots[S::SrcVel]);
    // View 1 of the colour buffer, the signed one, because this pass wants normals.
    bindFormatted(descriptors, set.srcNorm, slots[S::SrcCol], 1);
    bindFormatted(descriptors, set.srcIndices, slots[S::SrcWorldIndices]);
    // These matrix slots are not filled by updateBuffers. Their uploads go through uploadSlot, as
    // do those of the two matrix arrays below.
    bindRecords(descriptors, set.worldMats, slots[S::WorldMats], boundBytes(d.worldMats));
    bindRecords(descriptors, set.invTWorldMats, slots[S::InvTWorldMats], boundBytes(d.invTWorldMats));
    bindRecords(descriptors, set.prevWorldMats, slots[S::PrevWorldMats], boundBytes(d.prevWorldMats));
    bindOutput(descriptors, set.dstPos, outputs[O::WorldPos], 16);
    bindOutput(descriptors, set.dstNorm, outputs[O::WorldNorm], 16);
    bindOutput(descriptors, set.dstVel, outputs[O::WorldVel], 16);
}

// Dispatches the range stored by the last update, so update has to run first for each workload.
// The three outputs are written together, and if one of them is missing nothing is recorded.
void RSPWorldPass::record(strov::RenderCommandList *list, const ShaderLibrary &library, Workload &workload) {
    namespace O = OutputBufferIndex;
    strov::RenderBuffer *pos = workload.outputBuffers[O::WorldPos].buffer.get();
    strov::RenderBuffer *norm = workload.outputBuffers[O::WorldNorm].buffer.get();
    strov::RenderBuffer *vel = workload.outputBuffers[O::WorldVel].buffer.get();
    if (constants.vertexCount == 0 || pos == nullptr || norm == nullptr || vel == nullptr) {
        return;
    }
    namespace Access = strov::RenderBufferAccess;
    bufferBarriers(list, strov::RenderBarrierStage::COMPUTE, Access::WRITE, {pos, norm, vel});
    list->setPipeline(library.rspWorld.pipeline.get());
    list->setComputePipelineLayout(library.rspWorld.pipelineLayout.get());
    list->setComputePushConstants(0, &constants);
    list->setComputeDescriptorSet(set.descriptorSet.get(), 0);
    list->dispatch((constants.vertexCount + 63) / 64, 1, 1);
    bufferBarriers(list, strov::RenderBarrierStage::ALL, Access::READ, {pos, norm, vel});
}

}  // namespace Tarq
