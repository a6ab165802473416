// Frame matching and the four buffer processors on a workload of 500 world
// transforms and 2,000 draw calls, as the workload thread runs them for one
// game frame shown as three displayed frames; and matching alone against the
// number of world-transform candidates. Heap calls after warm-up are
// reported per workload (the goal is none).
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>

#include "aesk_testing/allocation_count.h"
#include "tarq/buffer_processors.h"
#include "tarq/frame_matching.h"
#include "tarq/matrix.h"

using namespace Tarq;

namespace {

float4x4 objectMatrix(uint32_t object, uint32_t frame) {
    const float angle = 0.05f * frame + 0.37f * object;
    float4x4 m = matrixRotationY(angle);
    m.m[12] = std::fmod(object * 7.0f, 200.0f) + 0.5f * frame;
    m.m[13] = std::fmod(object * 3.0f, 50.0f);
    m.m[14] = -20.0f - std::fmod(object * 11.0f, 300.0f);
    return m;
}

// `objects` world transforms, `callsPerObject` calls each, spread over four
// cameras; `keys` distinct render states share the calls out, so about
// objects / keys transforms of a camera compete for each key.
void buildWorkload(Workload &w, uint32_t frame, uint32_t objects, uint32_t callsPerObject, uint32_t keys) {
    w.reset();
    DrawData &d = w.drawData;
    w.addFramebufferPair(0x100000, 0, 2, 320, 0x200000);
    FramebufferPair &pair = w.currentFramebufferPair();
    pair.fbScissor = FixedRect(0, 0, 1280, 960);
    constexpr uint32_t cameras = 4;
    for (uint32_t c = 0; c < cameras; c++) {
        float4x4 view = matrixTranslation({float(c) * 10.0f + 0.1f * frame, 0, -5});
        float4x4 proj{};
        proj.m[0] = 1.0f;
        proj.m[5] = 1.333f;
        proj.m[10] = -1.01f;
        proj.m[11] = -1.0f;
        proj.m[14] = -2.0f;
        d.viewTransforms.push_back(view);
        d.projTransforms.push_back(proj);
        d.viewProjTransforms.push_back(matrixMultiply(view, proj));
        d.viewports.push_back({{160, 120, 1}, {160, 120, 0}});
        d.viewportClipRatios.push_back({1, 1, -1, -1});
        d.viewportOrigins.push_back(2048);
        d.viewProjGroupIndices.push_back(0);
    }
    for (uint32_t o = 0; o < objects; o++) {
        d.worldTransforms.push_back(objectMatrix(o, frame));
        d.transformGroupIndices.push_back(0);
        d.worldTransformVertexStarts.push_back(static_cast<uint32_t>(d.srcWorldIndices.size()));
        d.worldTransformSegmentedAddresses.push_back(0);
        d.worldTransformPhysicalAddresses.push_back(0);
        for (int v = 0; v < 8; v++) {
            d.srcPos.insert(d.srcPos.end(), {float(v), float(v & 1), float(v >> 1)});
            d.srcTc.insert(d.srcTc.end(), {float(v * 32), float(frame)});
            d.srcVel.insert(d.srcVel.end(), {0, 0, 0});
            d.srcTcVel.insert(d.srcTcVel.end(), {0, 0});
            d.srcWorldIndices.push_back(static_cast<uint16_t>(o + 1));
        }
    }
    for (uint32_t c = 0; c < cameras; c++) {
        pair.addProjection(1 + c, Projection::Perspective);
        for (uint32_t o = c; o < objects; o += cameras) {
            for (uint32_t k = 0; k < callsPerObject; k++) {
                DrawCall call;
                call.minIndex = call.maxIndex = static_cast<uint16_t>(o + 1);
                call.triangleCount = 12;
                call.combine.word0 = (o * callsPerObject + k) % keys;
                call.otherModeL = 0x30;
                call.scissor = FixedRect(0, 0, 1280, 960);
                pair.addDrawCall(call);
            }
        }
    }
}

struct Setup {
    std::array<Workload, 4> slots;
    std::array<FrameMatching, 4> matching;
    // No uploads: the CPU side of matching and processing is measured.
    BufferProcessors processors;
    uint32_t next = 0;

    Setup(uint32_t objects, uint32_t callsPerObject, uint32_t keys) {
        for (uint32_t s = 0; s < 4; s++) {
            buildWorkload(slots[s], s, objects, callsPerObject, keys);
        }
        processors.projection.log = nullptr;
        const uint32_t first = 3;
        matching[3].groupProjections(slots, &first, 1);
    }

    // One game frame: the next slot is grouped and matched against the one
    // before; with `show`, it is then shown at weights 1/3, 2/3 and 1.
    void frame(bool show) {
        const uint32_t slot = next, previous = (slot + 3) % 4;
        next = (next + 1) % 4;
        matching[slot].groupProjections(slots, &slot, 1);
        const FrameMatching::Result result =
            matching[slot].matchGroups(nullptr, slots, matching[previous], nullptr);
        if (!show) {
            return;
        }
        ProcessorContext context;
        context.slots = slots;
        context.current = &matching[slot];
        context.previous = &matching[previous];
        context.aspectScale = 16.0f / 9.0f * 3.0f / 4.0f;
        float previousWeight = 0.0f;
        for (float w : {1.0f / 3.0f, 2.0f / 3.0f, 1.0f}) {
            context.curFrameWeight = w;
            context.prevFrameWeight = previousWeight;
            processors.processFrame(context, result);
            previousWeight = w;
        }
    }
};

void reportAllocations(benchmark::State &state, uint64_t before, uint64_t frames) {
    if (aesk::testing::allocation_calls_counted() && frames != 0) {
        state.counters["heap_calls_per_workload"] =
            static_cast<double>(aesk::testing::allocation_calls() - before) / static_cast<double>(frames);
    }
}

}  // namespace

static void BM_MatchAndProcessWorkload(benchmark::State &state) {
    Setup setup(500, 4, 50);
    for (int i = 0; i < 8; i++) {
        setup.frame(true);
    }
    uint64_t frames = 0;
    const uint64_t before = aesk::testing::allocation_calls();
    for (auto _ : state) {
        setup.frame(true);
        frames++;
    }
    reportAllocations(state, before, frames);
    state.SetLabel("500 world transforms, 2000 calls, 3 displayed frames");
}
BENCHMARK(BM_MatchAndProcessWorkload)->Unit(benchmark::kMicrosecond);

// Every call of a camera shares one key: n / 4 transforms per camera give
// (n / 4)^2 scored candidates each.
static void BM_MatchingAgainstCandidates(benchmark::State &state) {
    const uint32_t objects = static_cast<uint32_t>(state.range(0));
    Setup setup(objects, 1, 1);
    for (int i = 0; i < 8; i++) {
        setup.frame(false);
    }
    uint64_t frames = 0;
    const uint64_t before = aesk::testing::allocation_calls();
    for (auto _ : state) {
        setup.frame(false);
        frames++;
    }
    reportAllocations(state, before, frames);
    const double perCamera = objects / 4.0;
    state.counters["candidates"] = perCamera * perCamera * 4.0;
}
BENCHMARK(BM_MatchingAgainstCandidates)->RangeMultiplier(2)->Range(32, 512)->Unit(benchmark::kMicrosecond);
