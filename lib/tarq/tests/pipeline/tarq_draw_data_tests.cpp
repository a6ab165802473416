// A workload's draw data through the buffer uploader and the vertex passes on
// the real device (lavapipe here) with the validation layer: what reaches the
// GPU buffers, which dispatches are recorded, and what the RSP process pass
// makes of the vertex table the fixed-shader tests check the program with.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

#include "strov_validation.h"
#include "tarq/buffer_uploader.h"
#include "tarq/draw_data.h"
#include "tarq/matrix.h"
#include "tarq/render_worker.h"
#include "tarq/shader_library.h"
#include "aesk_testing/tarq/tarq_rsp_process_table.h"

using namespace Tarq;

namespace {

// Hands every call to a real list and keeps the pipelines and group counts
// of the dispatches.
struct DispatchRecorder : strov::RenderCommandList {
    // Not owned; it must outlive the recorder. Calls are passed on unchanged, so the recorded work
    // still runs on the device.
    strov::RenderCommandList *real;
    // The pipeline set last, which the next dispatch is booked under; null until one is set.
    const strov::RenderPipeline *pipeline = nullptr;
    // In recording order, each with its x group count, so a comparison also checks the order of
    // the passes.
    std::vector<std::pair<const strov::RenderPipeline *, uint32_t>> dispatches;

    explicit DispatchRecorder(strov::RenderCommandList *real) : real(real) {}

    void begin() override { real->begin(); }
    void end() override { real->end(); }
    void barriers(uint32_t stages, const strov::RenderBufferBarrier *b, uint32_t bc, const strov::RenderTextureBarrier *t,
                  uint32_t tc) override {
        real->barriers(stages, b, bc, t, tc);
    }
    void dispatch(uint32_t x, uint32_t y, uint32_t z) override {
        dispatches.push_back({pipeline, x});
        // Only x is kept in the list, so the other two dimensions are checked here instead.
        EXPECT_EQ(y, 1u);
        EXPECT_EQ(z, 1u);
        real->dispatch(x, y, z);
    }
    void traceRays(uint32_t w, uint32_t h, uint32_t d, strov::RenderBufferReference table,
                   const strov::RenderShaderBindingGroupsInfo &info) override {
        real->traceRays(w, h, d, table, info);
    }
    void drawInstanced(uint32_t a, uint32_t b, uint32_t c, uint32_t d) override { real->drawInstanced(a, b, c, d); }
    void drawIndexedInstanced(uint32_t a, uint32_t b, uint32_t c, int32_t d, uint32_t e) override {
        real->drawIndexedInstanced(a, b, c, d, e);
    }
    void setPipeline(const strov::RenderPipeline *p) override {
        pipeline = p;
        real->setPipeline(p);
    }
    void setComputePipelineLayout(const strov::RenderPipelineLayout *l) override { real->setComputePipelineLayout(l); }
    void setComputePushConstants(uint32_t r, const void *d, uint32_t o, uint32_t s) override {
        real->setComputePushConstants(r, d, o, s);
    }
    void setComputeDescriptorSet(strov::RenderDescriptorSet *s, uint32_t i) override { real->setComputeDescriptorSet(s, i); }
    void setGraphicsPipelineLayout(const strov::RenderPipelineLayout *l) override { real->setGraphicsPipelineLayout(l); }
    void setGraphicsPushConstants(uint32_t r, const void *d, uint32_t o, uint32_t s) override {
        real->setGraphicsPushConstants(r, d, o, s);
    }
    void setGraphicsDescriptorSet(strov::RenderDescriptorSet *s, uint32_t i) override { real->setGraphicsDescriptorSet(s, i); }
    void setGraphicsRootDescriptor(strov::RenderBufferReference b, uint32_t i) override {
        real->setGraphicsRootDescriptor(b, i);
    }
    void setRaytracingPipelineLayout(const strov::RenderPipelineLayout *l) override { real->setRaytracingPipelineLayout(l); }
    void setRaytracingPushConstants(uint32_t r, const void *d, uint32_t o, uint32_t s) override {
        real->setRaytracingPushConstants(r, d, o, s);
    }
    void setRaytracingDescriptorSet(strov::RenderDescriptorSet *s, uint32_t i) override {
        real->setRaytracingDescriptorSet(s, i);
    }
    void setIndexBuffer(const strov::RenderIndexBufferView *v) override { real->setIndexBuffer(v); }
    void setVertexBuffers(uint32_t s, const strov::RenderVertexBufferView *v, uint32_t c,
                          const strov::RenderInputSlot *i) override {
        real->setVertexBuffers(s, v, c, i);
    }
    void setViewports(const strov::RenderViewport *v, uint32_t c) override { real->setViewports(v, c); }
    void setScissors(const strov::RenderRect *r, uint32_t c) override { real->setScissors(r, c); }
    void setFramebuffer(const strov::RenderFramebuffer *f) override { real->setFramebuffer(f); }
    void setDepthBias(float a, float b, float c) override { real->setDepthBias(a, b, c); }
    void clearColor(uint32_t i, strov::RenderColor c, const strov::RenderRect *r, uint32_t n) override {
        real->clearColor(i, c, r, n);
    }
    void clearDepth(bool d, bool s, float v, uint32_t sv, const strov::RenderRect *r, uint32_t n) override {
        real->clearDepth(d, s, v, sv, r, n);
    }
    void copyBufferRegion(strov::RenderBufferReference d, strov::RenderBufferReference s, uint64_t n) override {
        real->copyBufferRegion(d, s, n);
    }
    void copyTextureRegion(const strov::RenderTextureCopyLocation &d, const strov::RenderTextureCopyLocation &s, uint32_t x,
                           uint32_t y, uint32_t z, const strov::RenderBox *b) override {
        real->copyTextureRegion(d, s, x, y, z, b);
    }
    void copyBuffer(const strov::RenderBuffer *d, const strov::RenderBuffer *s) override { real->copyBuffer(d, s); }
    void copyTexture(const strov::RenderTexture *d, const strov::RenderTexture *s) override { real->copyTexture(d, s); }
    void resolveTexture(const strov::RenderTexture *d, const strov::RenderTexture *s) override { real->resolveTexture(d, s); }
    void resolveTextureRegion(const strov::RenderTexture *d, uint32_t x, uint32_t y, const strov::RenderTexture *s,
                              const strov::RenderRect *r, strov::RenderResolveMode m) override {
        real->resolveTextureRegion(d, x, y, s, r, m);
    }
    void buildBottomLevelAS(const strov::RenderAccelerationStructure *d, strov::RenderBufferReference s,
                            const strov::RenderBottomLevelASBuildInfo &i) override {
        real->buildBottomLevelAS(d, s, i);
    }
    void buildTopLevelAS(const strov::RenderAccelerationStructure *d, strov::RenderBufferReference s,
                         strov::RenderBufferReference n, const strov::RenderTopLevelASBuildInfo &i) override {
        real->buildTopLevelAS(d, s, n, i);
    }
    void discardTexture(const strov::RenderTexture *t) override { real->discardTexture(t); }
    void resetQueryPool(const strov::RenderQueryPool *p, uint32_t f, uint32_t c) override { real->resetQueryPool(p, f, c); }
    void writeTimestamp(const strov::RenderQueryPool *p, uint32_t i) override { real->writeTimestamp(p, i); }
};

// Keeps one workload with what is needed to upload and process it. A test appends to the
// workload's draw data, calls renderPiece() and reads slots or output buffers back. The workload
// is not reset between pieces, so committed counts and buffer capacities carry over from one to
// the next.
class TarqDrawData : public strov::test::ValidatedDeviceTest {
protected:
    void SetUp() override {
        ValidatedDeviceTest::SetUp();
        // When the base set-up skipped or failed there may be no device to build on. The members
        // stay null, which the resets in TearDown accept.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        worker = std::make_unique<RenderWorker>(device.get(), "Draw Data", strov::RenderCommandListType::DIRECT);
        uploader = std::make_unique<BufferUploader>(device.get());
        transformUploader = std::make_unique<BufferUploader>(device.get());
        workload = std::make_unique<Workload>();
        workload->reset();
    }
    void TearDown() override {
        // The views go before the workload whose buffers they were updated with, and the uploaders
        // before the worker they submitted to.
        views.reset();
        workload.reset();
        transformUploader.reset();
        uploader.reset();
        worker.reset();
        library.reset();
        ValidatedDeviceTest::TearDown();
    }

    // Optional: without this call views stays null, and renderPiece() uploads and commits but
    // records no dispatch.
    void setUpPasses() {
        library = std::make_unique<ShaderLibrary>(false, false);
        library->setupCommonShaders(renderInterface.get(), device.get());
        views = std::make_unique<DrawBufferViews>(device.get());
    }

    // One mid-frame render as the full sync does it: upload what was
    // appended, grow the outputs, process the new vertices, commit.
    std::vector<std::pair<const strov::RenderPipeline *, uint32_t>> renderPiece() {
        // The counts come first because they set the range each array sends: from what was
        // committed by the last piece to the array's present size.
        DrawDataUpload::computeCounts(*workload);
        DrawDataUpload::updateBuffers(*workload, device.get(), worker.get(), *uploader);
        DrawData &d = workload->drawData;
        // The two transform arrays go whole on an uploader of their own.
        BufferUploadEntry viewProj = {d.viewProjTransforms.data(), 0, d.viewProjTransforms.size(), 64,
                                      strov::RenderBufferFlag::STORAGE, {},
                                      &workload->drawBuffers[DrawBufferSlot::ViewProjTransforms]};
        BufferUploadEntry world = {d.worldTransforms.data(), 0, d.worldTransforms.size(), 64,
                                   strov::RenderBufferFlag::STORAGE, {}, &workload->drawBuffers[DrawBufferSlot::WorldMats]};
        transformUploader->submit(worker.get(), {viewProj, world});
        // Outputs are grown before the views are updated, since growing replaces the buffers the
        // views have to point at. A grown buffer starts empty, which makes the process pass begin
        // at vertex 0 again.
        DrawDataUpload::updateOutputBuffers(*workload, device.get());
        // Wraps the worker's own list. The uploaders below record straight through the worker, so
        // only the passes' dispatches are noted, yet everything lands in one list in order.
        DispatchRecorder recorder(worker->commandList.get());
        if (views != nullptr) {
            views->update({workload.get(), 0.0f, 1.0f});
        }
        recorder.begin();
        // Each step is done for both uploaders before the next one starts, so both sets of copies
        // lie between the two sets of barriers. The waits come first because the copies read what
        // the threads wrote.
        for (BufferUploader *u : {uploader.get(), transformUploader.get()}) {
            u->wait();
            u->commandListBeforeBarriers(worker.get());
        }
        for (BufferUploader *u : {uploader.get(), transformUploader.get()}) {
            u->commandListCopyBuffers(worker.get());
        }
        for (BufferUploader *u : {uploader.get(), transformUploader.get()}) {
            u->commandListAfterBarriers(worker.get());
        }
        // The passes read the uploaded slots, so they are recorded after the closing barriers.
        if (views != nullptr) {
            views->record(&recorder, *library, *workload);
        }
        recorder.end();
        worker->execute();
        // The device must be done before a test reads a buffer back or the next piece replaces
        // one.
        worker->wait();
        // Committing last keeps the new range visible to the upload and the passes above; from
        // here on these elements count as sent.
        DrawDataUpload::commitCounts(*workload);
        return recorder.dispatches;
    }

    // The first `count` elements of a device-local buffer.
    template <typename T> std::vector<T> deviceContents(const strov::RenderBuffer *buffer, size_t count) {
        const uint64_t size = count * sizeof(T);
        auto readback = device->createBuffer(strov::RenderBufferDesc::ReadbackBuffer(size));
        {
            // The copy is executed when this scope closes, before the readback buffer is mapped.
            RenderWorkerExecution execution(worker.get());
            worker->commandList->copyBufferRegion(readback.get(), buffer, size);
        }
        // T must be a plain type, as its bytes are filled in by memcpy.
        std::vector<T> values(count);
        memcpy(values.data(), readback->map(), size);
        readback->unmap();
        return values;
    }

    // Reads the slot's device buffer, not the CPU array, so it shows what was really sent. Meant
    // for slots that hold floats.
    std::vector<float> slotFloats(uint32_t slot, size_t count) {
        return deviceContents<float>(workload->drawBuffers[slot].deviceBuffer.get(), count);
    }

    // Appends `count` vertices of the table's last row (colour only, no
    // lights), with the per-vertex arrays the State appends.
    void appendPlainVertices(size_t count) {
        DrawData &d = workload->drawData;
        // The per-vertex arrays must grow in step: 3 position floats, 2 texture coordinates, 4
        // colour bytes and one of each index for each vertex. One array left behind would shift
        // the data of later vertices.
        for (size_t i = 0; i < count; i++) {
            // x counts from 0 again in each call, so it equals the vertex index only for the first
            // batch.
            d.srcPos.insert(d.srcPos.end(), {float(i), 0, 0});
            d.srcVel.insert(d.srcVel.end(), {0, 0, 0});
            d.srcTc.insert(d.srcTc.end(), {0, 0});
            d.srcTcVel.insert(d.srcTcVel.end(), {0, 0});
            d.srcCol.insert(d.srcCol.end(), {200, 200, 200, 200});
            d.srcViewProjIndices.push_back(0);
            d.srcWorldIndices.push_back(0);
            d.srcFogIndices.push_back(0);
            d.srcLightIndices.push_back(0);
            // With no lights and look-at 0, the four colour bytes are taken as a colour and not as
            // a normal.
            d.srcLightCounts.push_back(0);
            d.srcLookAtIndices.push_back(0);
        }
    }

    std::unique_ptr<RenderWorker> worker;
    // The draw data and the transforms have an uploader each, so their jobs are submitted and
    // waited for separately.
    std::unique_ptr<BufferUploader> uploader, transformUploader;
    std::unique_ptr<Workload> workload;
    std::unique_ptr<ShaderLibrary> library;
    // Null until setUpPasses(); renderPiece() uses that to tell whether to run the passes.
    std::unique_ptr<DrawBufferViews> views;
};

}  // namespace

TEST_F(TarqDrawData, ASecondUploadWithoutNewElementsCopiesNothing) {
    DrawData &d = workload->drawData;
    d.srcPos = {1, 2, 3, 4, 5, 6};
    d.triCol = {0.5f, 0.25f};
    // Commits 6 position and 2 colour floats, which makes the next range of both arrays empty.
    renderPiece();
    EXPECT_EQ(slotFloats(DrawBufferSlot::SrcPos, 6), (std::vector<float>{1, 2, 3, 4, 5, 6}));
    // Changed on the CPU but not appended: the GPU copy must stay.
    d.srcPos = {9, 9, 9, 9, 9, 9};
    d.triCol = {7, 7};
    renderPiece();
    // With nothing appended, the whole table of counts must have its two ends level after the
    // commit.
    for (const Workload::Count &count : workload->drawDataCounts) {
        EXPECT_EQ(count.committed, count.current);
    }
    EXPECT_EQ(slotFloats(DrawBufferSlot::SrcPos, 6), (std::vector<float>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(slotFloats(DrawBufferSlot::TriCol, 2), (std::vector<float>{0.5f, 0.25f}));
}

TEST_F(TarqDrawData, AnOutgrownArrayIsRecreatedAndSentFromItsFirstElement) {
    DrawData &d = workload->drawData;
    // 16 floats are 64 bytes -> 96, raised to one block of 256, which has room for 64 floats.
    d.srcTc.resize(16);
    std::iota(d.srcTc.begin(), d.srcTc.end(), 0.0f);
    renderPiece();
    // A reference, so the checks below see the slot as it is after the second piece.
    const BufferSlot &slot = workload->drawBuffers[DrawBufferSlot::SrcTc];
    ASSERT_EQ(slot.capacity, 256u);
    const strov::RenderBuffer *first = slot.deviceBuffer.get();
    // Appended past the slot's 64 floats, and the old part changed too:
    // the new buffer gets all of it.
    d.srcTc.resize(300);
    std::iota(d.srcTc.begin(), d.srcTc.end(), 1000.0f);
    renderPiece();
    EXPECT_NE(slot.deviceBuffer.get(), first);
    EXPECT_EQ(slot.capacity, BufferUploader::capacityFor(300 * 4));
    // The view of the old buffer is replaced; a second one would mean that it had been kept beside
    // the new.
    EXPECT_EQ(slot.views.size(), 1u);
    EXPECT_EQ(slotFloats(DrawBufferSlot::SrcTc, 300), d.srcTc);
}

TEST_F(TarqDrawData, DispatchesCoverTheNewVerticesAndModificationsInGroupsOf64) {
    setUpPasses();
    struct Piece {
        const char *label;
        size_t vertices;
        size_t modifications;
        // Thread groups of the process and the modify pass; 0 = none.
        uint32_t processGroups, modifyGroups;
    };
    // The pieces build on each other, so their order matters. The vertex total runs 64, 84, 84,
    // 134, 135: 84 fits the 96 that the first piece left room for, 134 does not, and 135 fits the
    // outputs grown for 134. Group counts round up: 134 / 64 gives 3 and 65 / 64 gives 2.
    const Piece pieces[] = {
        {"no vertices", 0, 0, 0, 0},
        {"one group", 64, 0, 1, 0},
        // The outputs hold 96 vertices now.
        {"only the 20 new vertices", 20, 0, 1, 0},
        {"nothing new", 0, 0, 0, 0},
        // Grown outputs hold nothing: all 134 vertices again.
        {"outgrown outputs", 50, 0, 3, 0},
        {"one more vertex and 65 modifications", 1, 65, 1, 2},
    };
    for (const Piece &piece : pieces) {
        SCOPED_TRACE(piece.label);
        appendPlainVertices(piece.vertices);
        // Each modification is two words, so 65 of them append 130 elements but count as 65 for
        // the dispatch.
        for (size_t i = 0; i < piece.modifications; i++) {
            // Vertex 0's z, as the modify command writes it.
            workload->drawData.srcModifyPos.insert(workload->drawData.srcModifyPos.end(), {1, 0x8000});
        }
        // A pass with no work must leave no dispatch at all, not one of zero groups. When both
        // run, the process pass comes first.
        std::vector<std::pair<const strov::RenderPipeline *, uint32_t>> expected;
        if (piece.processGroups > 0) {
            expected.push_back({library->rspProcess.pipeline.get(), piece.processGroups});
        }
        if (piece.modifyGroups > 0) {
            expected.push_back({library->rspModify.pipeline.get(), piece.modifyGroups});
        }
        EXPECT_EQ(renderPiece(), expected);
    }
}

// The vertex table of the fixed-shader tests, appended in two pieces as a
// workload that is rendered mid-frame would be: the second piece processes
// only its own vertices, and every vertex ends as the table says. Indices
// are 16-bit and light counts 8-bit here, so the row that needs wider ones
// stays out; a lit vertex keeps its normal in its colour bytes.
TEST_F(TarqDrawData, TheProcessPassMakesWhatTheConsoleMakesOfTheVertexTable) {
    setUpPasses();
    // Kept for the whole test because rows below holds pointers into its vertices.
    const tarq_test::RspProcessTable table = tarq_test::rspProcessTable();
    DrawData &d = workload->drawData;
    // The table's records have the renderer's layouts, byte for byte.
    const auto assignBytes = [](auto &destination, const auto &source) {
        // Sized in bytes because the elements of the two sides may differ in type. The total has
        // to be a whole number of destination elements, or the division would make the destination
        // too small for the copy.
        const size_t bytes = source.size() * sizeof(source[0]);
        destination.resize(bytes / sizeof(destination[0]));
        memcpy(static_cast<void *>(destination.data()), source.data(), bytes);
    };
    assignBytes(d.viewProjTransforms, table.viewProj);
    assignBytes(d.worldTransforms, table.world);
    assignBytes(d.viewports, table.viewports);
    assignBytes(d.fogs, table.fogs);
    assignBytes(d.lights, table.lights);
    assignBytes(d.lookAts, table.lookAts);

    std::vector<const tarq_test::RspVertex *> rows;
    for (const tarq_test::RspVertex &row : table.vertices) {
        // append() narrows these four fields. A light count of 256 would turn into 0 and silently
        // test a different vertex, so such a row is left out.
        if (row.viewProj <= 0xFFFF && row.lightCount <= 0xFF && row.lookAt <= 0xFFFF && row.lightStart <= 0xFFFF) {
            rows.push_back(&row);
        }
    }
    // Exactly one row may drop out; a new table row that is too wide fails here instead of going
    // untested.
    ASSERT_EQ(rows.size(), table.vertices.size() - 1);
    const auto append = [&](size_t first, size_t end) {
        for (size_t i = first; i < end; i++) {
            const tarq_test::RspVertex &v = *rows[i];
            // Lights or bit 0 of the look-at index make the shader read a normal, and the colour
            // bytes can hold only one of the two.
            const bool usesNormal = v.lightCount > 0 || (v.lookAt & 1) != 0;
            d.srcPos.insert(d.srcPos.end(), v.pos, v.pos + 3);
            d.srcVel.insert(d.srcVel.end(), {0, 0, 0});
            d.srcTc.insert(d.srcTc.end(), v.tc, v.tc + 2);
            d.srcTcVel.insert(d.srcTcVel.end(), {0, 0});
            if (usesNormal) {
                // The normal takes the first three bytes, while the fourth is still the vertex's
                // own alpha.
                d.srcCol.insert(d.srcCol.end(), {uint8_t(v.norm[0]), uint8_t(v.norm[1]), uint8_t(v.norm[2]), v.col[3]});
            } else {
                d.srcCol.insert(d.srcCol.end(), v.col, v.col + 4);
            }
            d.srcViewProjIndices.push_back(uint16_t(v.viewProj));
            d.srcWorldIndices.push_back(uint16_t(v.world));
            d.srcFogIndices.push_back(uint16_t(v.fog));
            d.srcLightIndices.push_back(uint16_t(v.lightStart));
            d.srcLightCounts.push_back(uint8_t(v.lightCount));
            d.srcLookAtIndices.push_back(uint16_t(v.lookAt));
        }
    };
    // Rounds down, so with an odd number of rows the second piece gets the extra one.
    const size_t half = rows.size() / 2;
    append(0, half);
    renderPiece();
    EXPECT_EQ(views->processConstants.vertexStart, 0u);
    // The constants keep the values of the last update, which lets the test read them after the
    // piece has run.
    EXPECT_EQ(views->processConstants.vertexCount, half);
    append(half, rows.size());
    renderPiece();
    // A start at half also means that the outputs were not outgrown between the pieces; a remade
    // output would start at 0 and process all rows again.
    EXPECT_EQ(views->processConstants.vertexStart, half);
    EXPECT_EQ(views->processConstants.vertexCount, rows.size() - half);

    const auto &outputs = workload->outputBuffers;
    // Four floats per vertex for position and colour, two for texture coordinates. Both pieces are
    // read at once, so the results of the first must have survived the second.
    const std::vector<float> pos = deviceContents<float>(outputs[OutputBufferIndex::DstPos].buffer.get(), rows.size() * 4);
    const std::vector<float> tc = deviceContents<float>(outputs[OutputBufferIndex::DstTc].buffer.get(), rows.size() * 2);
    const std::vector<float> col = deviceContents<float>(outputs[OutputBufferIndex::DstCol].buffer.get(), rows.size() * 4);
    const auto expectField = [](const char *field, uint32_t k, float got, float want) {
        // NaN in the table marks a component without an expected value. The tolerance is relative
        // plus a small fixed part: 0.01001 for 1000, and 0.00001 for 0, where a relative one alone
        // would allow nothing.
        if (!std::isnan(want)) {
            EXPECT_NEAR(got, want, std::fabs(want) * 1e-5f + 1e-5f) << field << "[" << k << "]";
        }
    };
    for (size_t v = 0; v < rows.size(); v++) {
        const tarq_test::RspVertex &row = *rows[v];
        SCOPED_TRACE(row.name);
        for (uint32_t k = 0; k < 4; k++) {
            // The outputs are packed per vertex, so component k of vertex v is at v * 4 + k.
            expectField("dstPos", k, pos[v * 4 + k], row.dstPos[k]);
            expectField("dstCol", k, col[v * 4 + k], row.dstCol[k]);
        }
        for (uint32_t k = 0; k < 2; k++) {
            expectField("dstTc", k, tc[v * 2 + k], row.dstTc[k]);
        }
    }
}

// The world pass with the weights the caller hands it swapped (current
// first): positions and motion from the interpolated and the previous world
// matrices, normals through the inverse transpose.
TEST_F(TarqDrawData, TheWorldPassGivesWorldPositionsNormalsAndMotion) {
    setUpPasses();
    DrawData &d = workload->drawData;
    // The two matrices differ by 1 in x, so the object's own motion is part of the expected
    // velocity beside the vertices' motion.
    d.worldMats = {matrixTranslation({10, 20, 30})};
    d.prevWorldMats = {matrixTranslation({9, 20, 30})};
    // A translation does not turn normals, so the identity serves as the inverse transpose here.
    d.invTWorldMats = {matrixIdentity};
    // 70 is just above one group of 64, so the pass needs a second, partly filled group.
    appendPlainVertices(70);
    // Vertex i sits at (i, 0, 0) and moved by (4, 0, 0); its normal is
    // (0, 0, 1) in its colour bytes.
    for (size_t i = 0; i < 70; i++) {
        d.srcVel[i * 3] = 4;
        d.srcCol[i * 4 + 0] = 0;
        d.srcCol[i * 4 + 1] = 0;
        // 127 is the largest signed byte and comes out of the pass as 1.0.
        d.srcCol[i * 4 + 2] = 127;
    }
    // Sends the vertex arrays and runs the process pass; the world matrices for this test follow
    // separately below.
    renderPiece();
    // One 64 byte matrix per entry. renderPiece() has already made the WorldMats slot from
    // worldTransforms, and the first entry writes worldMats over its start.
    BufferUploadEntry mats[] = {
        {d.worldMats.data(), 0, 1, 64, strov::RenderBufferFlag::STORAGE, {}, &workload->drawBuffers[DrawBufferSlot::WorldMats]},
        {d.prevWorldMats.data(), 0, 1, 64, strov::RenderBufferFlag::STORAGE, {},
         &workload->drawBuffers[DrawBufferSlot::PrevWorldMats]},
        {d.invTWorldMats.data(), 0, 1, 64, strov::RenderBufferFlag::STORAGE, {},
         &workload->drawBuffers[DrawBufferSlot::InvTWorldMats]},
    };
    transformUploader->submit(worker.get(), {mats[0], mats[1], mats[2]});
    RSPWorldPass pass(device.get());
    workload->resetWorldVertices();
    // Comes after the submit, which has already made the device buffers of the three slots,
    // although their contents are copied only further down.
    pass.update({workload.get(), 0.5f, 0.25f});
    // All 70 are still new to the world pass, even though renderPiece() has committed them for the
    // upload and the process pass.
    EXPECT_EQ(pass.constants.vertexCount, 70u);
    DispatchRecorder recorder(worker->commandList.get());
    recorder.begin();
    // The matrices must be on the device before the pass is recorded, so the uploader's wait and
    // three steps come first.
    transformUploader->wait();
    transformUploader->commandListBeforeBarriers(worker.get());
    transformUploader->commandListCopyBuffers(worker.get());
    transformUploader->commandListAfterBarriers(worker.get());
    pass.record(&recorder, *library, *workload);
    recorder.end();
    worker->execute();
    worker->wait();
    // This recorder is new, so the dispatches of renderPiece() are not in it: one dispatch is
    // left, and 70 / 64 rounds up to 2 groups.
    EXPECT_EQ(recorder.dispatches, (std::vector<std::pair<const strov::RenderPipeline *, uint32_t>>{
                                       {library->rspWorld.pipeline.get(), 2}}));

    const auto &outputs = workload->outputBuffers;
    const std::vector<float> pos = deviceContents<float>(outputs[OutputBufferIndex::WorldPos].buffer.get(), 70 * 4);
    const std::vector<float> norm = deviceContents<float>(outputs[OutputBufferIndex::WorldNorm].buffer.get(), 70 * 4);
    const std::vector<float> vel = deviceContents<float>(outputs[OutputBufferIndex::WorldVel].buffer.get(), 70 * 4);
    // Checks vertices 0, 23, 46 and 69; the last is also the final vertex and lies in the second
    // group.
    for (size_t i = 0; i < 70; i += 23) {
        SCOPED_TRACE(i);
        // Current weight 0.5: half the motion undone, then moved by (10, 20, 30).
        const float expectedPos[4] = {float(i) - 2 + 10, 20, 30, 1};
        // Previous weight 0.25 under the previous matrix: (i - 3 + 9, ...).
        const float expectedVel[4] = {2, 0, 0, 0};
        // The normal passes through the identity unchanged, and its fourth component is written as
        // 1.
        const float expectedNorm[4] = {0, 0, 1, 1};
        for (int k = 0; k < 4; k++) {
            EXPECT_NEAR(pos[i * 4 + k], expectedPos[k], 1e-4f) << k;
            EXPECT_NEAR(vel[i * 4 + k], expectedVel[k], 1e-4f) << k;
            EXPECT_NEAR(norm[i * 4 + k], expectedNorm[k], 1e-4f) << k;
        }
    }
    // Nothing new: a second update records nothing.
    pass.update({workload.get(), 0.5f, 0.25f});
    // The first round took all 70 vertices and none were appended since, so the range is empty.
    EXPECT_EQ(pass.constants.vertexCount, 0u);
}
