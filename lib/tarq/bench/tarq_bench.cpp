// The per-draw-call preset lookup and the per-transform interpolation path
// of the frame pipeline.
#include <benchmark/benchmark.h>

#include "tarq/matrix.h"
#include "tarq/matrix_decomposition.h"
#include "tarq/preset_draw_call.h"

using namespace Tarq;

// Two loops time findPreset: one asks sixteen presets about the same key every iteration, the
// other asks an empty matcher about a key that keeps changing. A third takes two fixed matrices
// through decompose, interpolate and compose. Inputs are built ahead of the timed loops, and
// results go to DoNotOptimize so that the work is not discarded.
static void BM_FindPresetRepeatedKey(benchmark::State &state) {
    DrawCallPresetMatcher matcher;
    std::map<std::string, PresetMaterial> materials;
    materials["metal"] = PresetMaterial();
    for (int i = 0; i < 16; i++) {
        PresetDrawCall preset;
        preset.key.combineL = static_cast<uint32_t>(i);
        preset.key.combineH = static_cast<uint32_t>(i);
        // The mask has a single bit, at position DrawAttributeCombine, so the combiner words are
        // the only attribute these presets enable.
        preset.mask.enabledAttributes = uint64_t{1} << DrawAttributeCombine;
        preset.materialPresetName = "metal";
        matcher.drawCallPresets["preset " + std::to_string(i)] = preset;
    }
    DrawCallKey key;
    key.tmemHashes[0] = 0x123456789ABCDEFull;
    key.combineL = 3;
    for (auto _ : state) {
        benchmark::DoNotOptimize(matcher.findPreset(key, materials).size());
    }
}
BENCHMARK(BM_FindPresetRepeatedKey);

static void BM_FindPresetWithoutPresets(benchmark::State &state) {
    DrawCallPresetMatcher matcher;
    std::map<std::string, PresetMaterial> materials;
    DrawCallKey key;
    for (auto _ : state) {
        // Changing the hash means no iteration sees the key of the one before, unlike the
        // repeated-key loop.
        key.tmemHashes[0]++;
        benchmark::DoNotOptimize(matcher.findPreset(key, materials).size());
    }
}
BENCHMARK(BM_FindPresetWithoutPresets);

// Decompose two transforms, blend every part, compose the in-between one.
static void BM_DecomposeInterpolateCompose(benchmark::State &state) {
    float4x4 from = matrixRotationY(0.3f);
    from.m[12] = 4.0f;
    float4x4 to = matrixRotationX(1.2f);
    to.m[0] = 2.0f;
    to.m[13] = -3.0f;
    DecomposedBlend blend{true, true, true, true, true, true};
    float t = 0.25f;
    for (auto _ : state) {
        // Makes the source matrix opaque to the optimizer, so its decomposition cannot be folded
        // or moved out of the loop.
        benchmark::DoNotOptimize(from);
        DecomposedTransform a = matrixDecompose(from);
        DecomposedTransform b = matrixDecompose(to);
        DecomposedTransform mid = interpolateDecomposed(a, b, t, blend);
        float4x4 m = matrixCompose(mid.scale, mid.rotation, mid.translation, mid.skew, mid.perspective);
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_DecomposeInterpolateCompose);
