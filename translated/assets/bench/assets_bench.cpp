// The asset group's costs: a model file of 96 models relocated, walked and
// registered in place (the file already in its block: no file reads), and a
// model instance made by name and released again, for a one-part model and
// a chain of twelve parts (goal for one part: at most 1 us a pair); a frame
// of the draw queue for 500 instances of 20 models, about half of them
// tested; and a named point's world frame on parts at depths 1, 3 and 5,
// without a matrix buffer, filling one, and reusing it (goal at depth 3
// reusing it: at most 150 ns).
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "aesk_testing/program_folder.h"
#include "aesk_testing/bench/rdram_machine.h"
#include "assets/assets.h"
#include "assets/assets_support.h"
#include "assets/tests/assets_frame_data.h"
#include "display_list/display_list.h"
#include "heap/heap.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/math_constants.h"
#include "veskor/threads.h"
#include "halden/sections.h"

using namespace translated::records;
using mips::addr;

namespace {

// Both scratch areas lie above the two addresses the constructor gives func_80002550, and 0x1000
// bytes apart, so names never overwrite the index array.
constexpr std::uint32_t index_array = 0x80540000u;
constexpr std::uint32_t names = 0x80541000u;

// Reads the whole file as raw bytes. A file that can't be opened yields an empty vector, not an
// error here.
std::vector<std::uint8_t> fixture(const std::string& name) {
    std::ifstream in(std::string(AESK_ASSET_FIXTURES) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Holds the emulated memory with one model file ready to load. The order is place_file(), then
// load(); to load again, call restore_registry() and place_file() first.
struct Machine : aesk_testing::RdramMachine {
    std::vector<std::uint8_t> file;
    std::string asset;
    std::uint32_t textures;
    std::uint32_t block = 0;
    std::vector<std::uint32_t> saved;

    explicit Machine(const char* asset_name = "many", std::uint32_t texture_count = 3)
        : file(fixture(std::string(asset_name) + ".mdf")), asset(asset_name), textures(texture_count) {
        veskor::mark_game_side_thread();
        call(func_80002550, {0, 0, 0x80400000u, 0x80480000u});
        word(identity43_one, std::bit_cast<std::uint32_t>(1.0f));
        word(apply_quaternion_constants.numerator, std::bit_cast<std::uint32_t>(2.0f));
        word(apply_quaternion_constants.diagonal_one, std::bit_cast<std::uint32_t>(1.0f));
        // An identity table, so indexes 0 to 2 map to themselves.
        for (std::uint32_t i = 0; i < 3; ++i) mips::sh(rdram, addr(index_array + 2 * i), i);
        call(func_8004DBE0, {});
        // The block is exactly the file's size, because the file is relocated where it lies and
        // load() checks offsets against that same size.
        block = call(func_800020C0, {static_cast<std::uint32_t>(file.size()), 16});
        // Taken after func_8004DBE0 and before any load, so that restoring brings back a registry
        // without the file's models.
        save_registry();
    }
    // The registry's and pool's tables, kept as the set-up left them.
    void save_registry() {
        saved.clear();
        // Copies every word from the first registry entry through the pool's used count, the + 4
        // taking in that last word. restore_registry() must walk the same range, since it matches
        // words by position alone.
        for (std::uint32_t a = ModelRegistry::entries; a < InstancePool::used_count + 4; a += 4) saved.push_back(word(a));
    }
    void restore_registry() {
        std::uint32_t k = 0;
        for (std::uint32_t a = ModelRegistry::entries; a < InstancePool::used_count + 4; a += 4) word(a, saved[k++]);
    }
    // The file's bytes in its block as the file system leaves them.
    void place_file() {
        // Loading turns the file's offsets into addresses in place. The original bytes have to be
        // written again before another load, or the base would be added twice.
        for (std::size_t i = 0; i < file.size(); ++i) mips::sb(rdram, addr(block + static_cast<std::uint32_t>(i)), file[i]);
    }
    void load() {
        // The scope must outlive the call below, which finds the blocks and the texture count
        // through it.
        translated::assets::LoadScope scope(asset);
        // Fresh and old are the same block here, as nothing is moved.
        scope.set_blocks({addr(block), static_cast<std::uint32_t>(file.size())}, {addr(block), static_cast<std::uint32_t>(file.size())});
        scope.set_texture_count(textures);
        translated::assets::load_model_records(rdram, &ctx, "func_8004DCEC", addr(block), static_cast<std::uint32_t>(file.size()),
                                               addr(block), addr(index_array), 0, 0, 0);
    }
    std::uint32_t name(const char* text) {
        // The bound includes the terminating NUL. All names share one buffer, so a returned
        // address holds its text only until the next call.
        for (std::size_t i = 0; i <= std::strlen(text); ++i) mips::sb(rdram, addr(names + static_cast<std::uint32_t>(i)), static_cast<std::uint8_t>(text[i]));
        return names;
    }
};

void BM_RelocateAndRegister96Models(benchmark::State& state) {
    Machine m;
    for (auto _ : state) {
        // Undoing the previous load is kept out of the timing. Without it the second iteration
        // would relocate addresses as if they were offsets and register the same models again.
        state.PauseTiming();
        m.restore_registry();
        m.place_file();
        state.ResumeTiming();
        m.load();
    }
    state.SetLabel("us per file of 96 models");
}
BENCHMARK(BM_RelocateAndRegister96Models)->Unit(benchmark::kMicrosecond);

void BM_InstancePair(benchmark::State& state, const char* model) {
    Machine m;
    m.place_file();
    m.load();
    const std::uint32_t name = m.name(model);
    for (auto _ : state) {
        // Each instance is released in the iteration that made it, so the number of live instances
        // doesn't grow with the iteration count.
        const std::uint32_t instance = m.call(func_8004E714, {name});
        m.call(func_8004F000, {instance});
    }
    state.SetLabel("ns per creation and release");
}
BENCHMARK_CAPTURE(BM_InstancePair, one_part, "m07")->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(BM_InstancePair, twelve_parts, "twelve")->Unit(benchmark::kNanosecond);

// The draw queue's and the named points' game data and the view.
void plant_frames(Machine& m) {
    translated::testing::plant(m.rdram, assets_test::frame_game_data());
    assets_test::set_up_view(m.rdram, CameraViewRecord::at(0) + CameraViewRecord::scene);
}

void BM_QueueFrame500Instances(benchmark::State& state) {
    Machine m;
    m.place_file();
    m.load();
    plant_frames(m);
    constexpr std::uint32_t view = CameraViewRecord::at(0) + CameraViewRecord::scene;
    // Three floats for each instance: 500 times 12 bytes, 6000 in all.
    constexpr std::uint32_t centres = 0x80560000u;
    char text[4] = "m00";
    std::vector<std::uint32_t> instances;
    for (std::uint32_t i = 0; i < 500; ++i) {
        // The digits cycle through m00 to m19. For i = 37 the tens digit is 17 / 10 = 1 and the
        // units digit 7, which gives "m17".
        text[1] = static_cast<char>('0' + (i % 20) / 10);
        text[2] = static_cast<char>('0' + i % 10);
        instances.push_back(m.call(func_8004E714, {m.name(text)}));
        // Spread over the view and behind it: most in view, some not.
        const float x = static_cast<float>(static_cast<int>(i % 41) - 20) * 10.0f;
        // Every seventh instance sits at -100; the others run from 50 to 940, so i = 10 gives 150.
        // The cast to int matters: with an unsigned operand, -100 would convert to a huge positive
        // number.
        const float z = static_cast<float>(i % 7 == 0 ? -100 : 50 + static_cast<int>(i % 90) * 10);
        m.word(centres + 12 * i, std::bit_cast<std::uint32_t>(x));
        m.word(centres + 12 * i + 4, 0);
        m.word(centres + 12 * i + 8, std::bit_cast<std::uint32_t>(z));
    }
    std::uint32_t frame = 0;
    for (auto _ : state) {
        // Each iteration gets a new frame number and a cleared queue root, so it stands for a
        // frame of its own and doesn't add to the last one's queue.
        m.word(game_frame_counter, frame++);
        m.word(view + view_record::root, 0);
        for (std::uint32_t i = 0; i < 500; ++i) {
            m.call(func_8004F4F0, {view, instances[i], centres + 12 * i, std::bit_cast<std::uint32_t>(1.0f)});
        }
    }
    state.SetLabel("us per frame of 500 instances");
}
BENCHMARK(BM_QueueFrame500Instances)->Unit(benchmark::kMicrosecond);

// Selects the last two arguments of func_8004FBC4: none passes a zero matrix address, fill passes
// the buffer with flag 0, and reuse passes it with flag 1.
enum class Buffer { none, fill, reuse };

void BM_NamedPoint(benchmark::State& state, const char* point, Buffer buffer) {
    Machine m("points", 1);
    m.place_file();
    m.load();
    plant_frames(m);
    const std::uint32_t B = m.call(func_8004E714, {m.name("deep")});
    // Nine values of an identity rotation, then the translation 5, 6, 7, written to the matrix of
    // the instance's first part.
    const float placement[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 6, 7};
    for (std::uint32_t k = 0; k < 12; ++k) {
        m.word(B + ModelInstance::part(0) + ModelNode::matrix + 4 * k, std::bit_cast<std::uint32_t>(placement[k]));
    }
    // The three areas are 0x100 bytes apart, ample for the 12-byte point, the matrix and the short
    // point name.
    constexpr std::uint32_t out = 0x80560000u, matrix = 0x80560100u, point_name = 0x80560200u;
    for (std::size_t i = 0; i <= std::strlen(point); ++i) mips::sb(m.rdram, addr(point_name + static_cast<std::uint32_t>(i)), static_cast<std::uint8_t>(point[i]));
    const std::uint32_t M = buffer == Buffer::none ? 0 : matrix;
    // An untimed call with flag 0 comes first, so that the reuse case finds a matrix already in
    // the buffer when its timed calls pass flag 1.
    m.call(func_8004FBC4, {B, point_name, 0, out}, {M, 0});
    const std::uint32_t f = buffer == Buffer::reuse ? 1 : 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(m.call(func_8004FBC4, {B, point_name, 0, out}, {M, f}));
    }
    state.SetLabel("ns per point");
}
BENCHMARK_CAPTURE(BM_NamedPoint, depth1, "p1", Buffer::none)->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(BM_NamedPoint, depth3, "p3", Buffer::none)->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(BM_NamedPoint, depth5, "p5", Buffer::none)->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(BM_NamedPoint, depth1_filling_the_buffer, "p1", Buffer::fill)->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(BM_NamedPoint, depth3_filling_the_buffer, "p3", Buffer::fill)->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(BM_NamedPoint, depth5_filling_the_buffer, "p5", Buffer::fill)->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(BM_NamedPoint, depth1_reusing_the_buffer, "p1", Buffer::reuse)->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(BM_NamedPoint, depth3_reusing_the_buffer, "p3", Buffer::reuse)->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(BM_NamedPoint, depth5_reusing_the_buffer, "p5", Buffer::reuse)->Unit(benchmark::kNanosecond);

}  // namespace
