// Cost of the cutscene player's own work in one frame (goal: well under
// 0.1 ms, so that the frame's time goes to the scene and its drawing): the
// fade's step and the brightness the voice level follows, with the plate
// at full opacity and without one, the progress and frame number, and the
// running check of the end. The scene's, the engine's and the drawing's
// routines are outside it.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>

#include "aesk_testing/bench/rdram_machine.h"
#include "cutscene/cutscene.h"
#include "records/cutscene.h"
#include "records/model_mesh.h"

namespace {

using namespace translated::records;
using F = CutsceneFade;

constexpr std::uint32_t plate = 0x80300000, sprite = 0x80300100;

struct Machine : aesk_testing::RdramMachine {
    void real(std::uint32_t a, float v) { word(a, std::bit_cast<std::uint32_t>(v)); }
    Machine() {
        real(F::speed, 255.0f);
        real(F::opaque, 254.5f);
        real(F::brightness, 1.0f);
        real(F::alpha_scale, 255.0f);
        word(plate + CutscenePicture::sprite, sprite);
    }
};

void frame(Machine& m, float& progress, std::uint32_t& sink) {
    const std::uint32_t step = std::bit_cast<std::uint32_t>(1.0f / 60);
    sink += m.call(ovl2_func_800A0538, {0, 0, step});
    ovl2_func_800A0650(m.rdram, &m.ctx);
    sink += mips::fpr_w(&m.ctx, 0);
    progress = translated::cutscene::advanced_progress(progress, 1.0f / 60, 1.0f, 100.0f, 1.0f);
    sink += translated::cutscene::frame_number(3.0f, progress, 100.0f);
    sink += m.call(ovl2_func_800A0528, {});
}

void BM_CutscenePlayerFrame(benchmark::State& state) {
    Machine m;
    m.word(F::picture, state.range(0) != 0 ? plate : 0);
    float progress = 0.0f;
    std::uint32_t sink = 0;
    for (auto _ : state) {
        frame(m, progress, sink);
        if (progress >= 1.0f) progress = 0.0f;
        m.word(F::opaque_frames, 0);
    }
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_CutscenePlayerFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

