// Recording 10,000 draws with state changes between them on Direct3D 12:
// strov's own cost per draw (into a list that takes every call and does
// nothing), the heap allocations of a warm recording (expected 0), and the
// whole path into the runtime's own list, recording and then submitting.
// A timing program of its own: no benchmark library is packaged for this
// build. Run it under Wine; it is built, never run by the tests.
#include "aesk_testing/allocation_count.h"
#include "d3d12/d3d12_objects.h"
#include "windows/strov_d3d12_recording_list.h"

#include <d3dcompiler.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace strov;

namespace {

constexpr int DrawCount = 10000;
constexpr int Runs = 30;

// Positions come from the vertex id alone: ids 0, 1 and 2 give (0, 0), (1, 0) and (0, 1). No
// vertex buffer is read, so the one bound while recording is there only for the cost of binding
// it.
const char *Source = R"(
cbuffer Tint : register(b0) { float4 tint; };
float4 VSMain(uint id : SV_VertexID) : SV_Position { return float4(float(id & 1), float(id >> 1), 0.5, 1.0); }
float4 PSMain(float4 p : SV_Position) : SV_Target { return tint; }
)";

// Returns null after printing the compiler's message when compilation fails. The error blob can be
// null even then, hence the fallback text. The code blob is released only after the shader has
// been created from it.
std::unique_ptr<RenderShader> compile(RenderDevice &device, const char *entry, const char *target) {
    ID3DBlob *code = nullptr;
    ID3DBlob *errors = nullptr;
    std::unique_ptr<RenderShader> shader;
    if (SUCCEEDED(D3DCompile(Source, strlen(Source), "bench", nullptr, nullptr, entry, target, 0, 0, &code, &errors))) {
        shader = device.createShader(code->GetBufferPointer(), code->GetBufferSize(), entry, RenderShaderFormat::DXIL);
    } else {
        fprintf(stderr, "%s\n", errors != nullptr ? static_cast<const char *>(errors->GetBufferPointer()) : "D3DCompile failed");
    }
    releaseCom(code);
    releaseCom(errors);
    return shader;
}

double nanosecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

// Takes a copy, so sorting leaves the caller's list in run order. The list must not be empty; for
// an even count this is the upper of the two middle values, element 15 of 30.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main() {
    auto renderInterface = createInterface(Api::D3D12);
    auto device = renderInterface != nullptr ? renderInterface->createDevice("") : nullptr;
    if (device == nullptr) {
        fprintf(stderr, "no Direct3D 12 device\n");
        return 1;
    }
    // The 16 bytes are the float4 tint that the pixel shader reads from b0 and that each draw sets
    // anew.
    const RenderPushConstantRange tintRange = {0, 0, 0, 16, RenderShaderStageFlag::PIXEL};
    RenderPipelineLayoutDesc layoutDesc;
    layoutDesc.pushConstantRanges = &tintRange;
    layoutDesc.pushConstantRangesCount = 1;
    layoutDesc.allowInputLayout = true;
    auto layout = device->createPipelineLayout(layoutDesc);
    auto vertexShader = compile(*device, "VSMain", "vs_5_0");
    auto pixelShader = compile(*device, "PSMain", "ps_5_0");
    RenderGraphicsPipelineDesc pipelineDesc;
    pipelineDesc.pipelineLayout = layout.get();
    pipelineDesc.vertexShader = vertexShader.get();
    pipelineDesc.pixelShader = pixelShader.get();
    pipelineDesc.renderTargetFormat[0] = RenderFormat::R8G8B8A8_UNORM;
    pipelineDesc.renderTargetCount = 1;
    auto pipelineA = device->createGraphicsPipeline(pipelineDesc);
    // The second pipeline reuses the description with only the topology and the stencil reference
    // changed, so switching between the two changes more than the pipeline object.
    pipelineDesc.primitiveTopology = RenderPrimitiveTopology::TRIANGLE_STRIP;
    pipelineDesc.stencilReference = 1;
    auto pipelineB = device->createGraphicsPipeline(pipelineDesc);

    auto target = device->createTexture(RenderTextureDesc::Texture2D(64, 64, 1, RenderFormat::R8G8B8A8_UNORM, RenderTextureFlag::RENDER_TARGET));
    const RenderTexture *colors[] = {target.get()};
    RenderFramebufferDesc framebufferDesc;
    framebufferDesc.colorAttachments = colors;
    framebufferDesc.colorAttachmentsCount = 1;
    auto framebuffer = device->createFramebuffer(framebufferDesc);
    auto vertices = device->createBuffer(RenderBufferDesc::UploadBuffer(64, RenderBufferFlag::VERTEX));
    const RenderInputSlot inputSlot = {0, 12, RenderInputSlotClassification::PER_VERTEX_DATA};
    const RenderVertexBufferView view = {{vertices.get(), 0}, 48};
    const RenderRect scissor = {0, 0, 64, 64};

    // Takes the list as a parameter so that the same frame goes into the fake and into the
    // runtime's list, which keeps the two timings comparable.
    auto record = [&](RenderCommandList &list) {
        list.begin();
        const RenderTextureBarrier toDraw = {target.get(), RenderTextureLayout::COLOR_WRITE};
        list.barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &toDraw, 1);
        list.setFramebuffer(framebuffer.get());
        list.setGraphicsPipelineLayout(layout.get());
        list.setVertexBuffers(0, &view, 1, &inputSlot);
        list.setScissors(&scissor, 1);
        for (int i = 0; i < DrawCount; i++) {
            // No state call repeats the value of the draw before it: the pipeline alternates, the
            // viewport's x runs from 0 to 7 and the red value cycles over 256 draws (draw 255 has
            // 1.0, draw 256 is back at 0). A list that skips unchanged state would therefore gain
            // nothing.
            const float color[4] = {float(i & 255) / 255.0f, 0.5f, 0.25f, 1.0f};
            const RenderViewport viewport = {float(i & 7), 0.0f, 32.0f, 32.0f, 0.0f, 1.0f};
            list.setPipeline((i & 1) ? pipelineB.get() : pipelineA.get());
            list.setViewports(&viewport, 1);
            list.setGraphicsPushConstants(0, color);
            list.drawInstanced(3, 1, 0, 0);
        }
        // Leaving the target in SHADER_READ makes the COLOR_WRITE barrier at the top of the next
        // recording a change of layout again, so repeated recordings do the same work.
        const RenderTextureBarrier toRead = {target.get(), RenderTextureLayout::SHADER_READ};
        list.barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &toRead, 1);
        list.end();
    };

    // strov alone: every call lands in a list that keeps nothing.
    strov::testing::RecordingCommandList fake;
    fake.quiet = true;
    // The fake is declared first and so outlives the command list that holds its address.
    D3D12CommandList onFake(static_cast<D3D12Device *>(device.get()), RenderCommandListType::DIRECT, &fake, &fake);
    record(onFake); // warms the per-thread scratch lists
    std::vector<double> fakeTimes;
    uint64_t fakeAllocations = 0;
    for (int run = 0; run < Runs; run++) {
        // The counter is read outside the timed stretch. The push_back comes after the second
        // reading, because growing the vector allocates and would otherwise be counted against the
        // recording.
        const uint64_t before = aesk::testing::allocations_on_this_thread();
        const auto start = std::chrono::steady_clock::now();
        record(onFake);
        const double elapsed = nanosecondsSince(start);
        fakeAllocations += aesk::testing::allocations_on_this_thread() - before;
        fakeTimes.push_back(elapsed / DrawCount);
    }

    // The whole path: the runtime's list, then the GPU work of each frame.
    auto queue = device->createCommandQueue(RenderCommandListType::DIRECT);
    auto list = queue->createCommandList();
    auto fence = device->createCommandFence();
    auto submit = [&] {
        const RenderCommandList *lists[] = {list.get()};
        queue->executeCommandLists(lists, 1, nullptr, 0, nullptr, 0, fence.get());
        // Waiting here keeps one frame in flight at most. Direct3D 12 does not allow a command
        // allocator to be reset while the GPU still runs its commands, and the next recording
        // starts the same list over.
        queue->waitForCommandFence(fence.get());
    };
    // One untimed frame, recorded and submitted, so that first-use costs stay out of the figures
    // below.
    record(*list);
    submit();
    std::vector<double> recordTimes, submitTimes;
    uint64_t realAllocations = 0;
    // A third of the runs, 10, since each one also waits for the GPU.
    for (int run = 0; run < Runs / 3; run++) {
        const uint64_t before = aesk::testing::allocations_on_this_thread();
        auto start = std::chrono::steady_clock::now();
        record(*list);
        const double elapsed = nanosecondsSince(start);
        realAllocations += aesk::testing::allocations_on_this_thread() - before;
        recordTimes.push_back(elapsed / DrawCount);
        start = std::chrono::steady_clock::now();
        submit();
        // Covers submission, the GPU's work and the wait for the fence, spread over the draws: a
        // frame of 5 ms counts as 500 ns per draw.
        submitTimes.push_back(nanosecondsSince(start) / DrawCount);
    }

    printf("recording %d draws with state changes, median of %d runs\n", DrawCount, Runs);
    printf("strov alone (recording fake): %.1f ns per draw (best %.1f), %.3f allocations per recording once warm\n",
           median(fakeTimes), *std::min_element(fakeTimes.begin(), fakeTimes.end()), double(fakeAllocations) / Runs);
    // Allocations are divided by the number of recordings made in this loop, not by Runs, and
    // include those the runtime makes on this thread.
    printf("into the runtime's list:      %.1f ns per draw, %.1f allocations per recording (strov and runtime)\n",
           median(recordTimes), double(realAllocations) / double(recordTimes.size()));
    printf("submitting and waiting:       %.1f ns per draw\n", median(submitTimes));
    return 0;
}
