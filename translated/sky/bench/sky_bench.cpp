// Cost of the sky's draw message on the cloud mission with every cell of
// the four layers in view, and on mission 0 with two billboards and the
// horizon fill; and of preparing a dome of 2000 polygons.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "aesk_testing/bench/rdram_machine.h"
#include "heap/heap.h"
#include "heap/tests/heap_test_support.h"
#include "records/addresses.h"
#include "records/assets.h"
#include "records/boot_config.h"
#include "records/camera.h"
#include "records/frame_lists.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/level_objects.h"
#include "records/model_mesh.h"
#include "records/sky.h"
#include "sky/sky.h"
#include "sky/tests/sky_world.h"

namespace {

using namespace translated::records;
using sky_test::store_float;
using sky_test::store_word;

// Guest addresses for the records the benchmarks build by hand. The dome benchmark places its own
// data from 0x80500000 up, clear of all these.
constexpr std::uint32_t task = 0x80400000, data = 0x80401000, dome = 0x80410000, camera = 0x80411000;
constexpr std::uint32_t context = 0x80412000, view = 0x80413000, head = 0x80414000, rect_list = 0x80414100;
constexpr std::uint32_t rects = 0x80414200, block = 0x80420000, billboards = 0x80430000;

// A machine with one sky task ready to draw. The mission number picks the scene: 10 lays out the
// cloud layers, and any other number sets two billboards. Construction happens once per benchmark,
// outside the timed loop.
struct Sky : aesk_testing::RdramMachine {
    explicit Sky(std::uint32_t mission) {
        sky_test::plant_sky_world(rdram);
        sky_test::place_view(rdram, view);
        mips::sh(rdram, mips::addr(BootConfig::address + BootConfig::width), 320);
        mips::sh(rdram, mips::addr(BootConfig::address + BootConfig::height), 224);
        // Constants the sky code reads from game memory. The field-of-view factor pi/360 turns a
        // full angle in degrees into half of it in radians: 60 degrees becomes about 0.5236, which
        // is 30 degrees. The sector width is pi/4, so eight sectors make a full turn.
        translated::testing::plant(rdram, std::vector<translated::testing::GameDatum>{
            translated::testing::float_datum(SkyData::dome_scale, 2.0f, "the dome's scale"),
            translated::testing::float_datum(SkyData::billboard_up, 1.0f, "a billboard's vertical"),
            translated::testing::float_datum(SkyData::shortest_forward, 0.01f, "no horizon when looking straight up"),
            translated::testing::float_datum(SkyData::fov_scale, float(M_PI / 360), "half the field of view in radians"),
            translated::testing::float_datum(SkyData::left_turn, -30.0f, "the rim point left of ahead"),
            translated::testing::float_datum(SkyData::right_turn, 30.0f, "the rim point right of ahead"),
            translated::testing::float_datum(SkyData::aspect, 0.75f, "the view's height over its width"),
            translated::testing::float_datum(SkyData::draw_sector_width, 0.78539816f, "eight sectors"),
            translated::testing::double_datum(SkyData::steep_limit, 0.9, "steeper than this every sector is drawn"),
        });
        store_word(rdram, mission_number, mission);
        store_word(rdram, task + GameTaskRecord::data, data);
        store_word(rdram, data + SkyTaskData::dome, dome);
        store_float(rdram, data + SkyTaskData::base_height, 100.0f);
        store_float(rdram, data + SkyTaskData::parallax, 4.0f);
        store_float(rdram, data + SkyTaskData::rim_height, 400.0f);
        store_float(rdram, data + SkyTaskData::rim_reach, 5000.0f);
        // The context handed to the draw message ties together the view, the head of the parts
        // list and the rectangle list, whose entries live at rects.
        store_word(rdram, context + ViewDrawContext::view, view);
        store_word(rdram, context + ViewDrawContext::sky_list, head);
        store_word(rdram, context + ViewDrawContext::rect_list, rect_list);
        store_word(rdram, rect_list + ClearRectangles::rectangles, rects);
        store_word(rdram, CameraViewRecord::address + CameraViewRecord::current_camera, camera);
        // Floats 0, 4 and 8 are the diagonal of a 3x3 matrix, so the camera's axes get unit
        // length; the translation's third component follows separately.
        for (int k : {0, 4, 8}) store_float(rdram, camera + CameraRecord::matrix + 4 * k, 1.0f);
        store_float(rdram, camera + CameraRecord::translation + 8, -5000.0f);
        if (mission == 10) {
            // The clouds 5000 ahead of a view at the origin: every cell in view.
            sky_test::place_cloud_layers(rdram, data, block);
            // Writes all twelve floats: ones at k = 0, 4 and 8, zeros elsewhere, including the
            // translation. The translation's third component must therefore be set after this
            // loop, or it would be zeroed.
            for (int k = 0; k < 12; ++k) store_float(rdram, view + view_record::matrix + 4 * k, k % 4 == 0 && k < 9 ? 1.0f : 0.0f);
            store_float(rdram, view + view_record::matrix + mtx43::translation(2), 10000.0f);
        } else {
            store_word(rdram, data + SkyTaskData::billboard_count, 2);
            // Billboard records sit 0x100 apart, while their offsets are packed three floats, 12
            // bytes, each. The first components are 500 and 600 and the third is 4000 for both, so
            // they stand side by side at one depth.
            for (std::uint32_t i = 0; i < 2; ++i) {
                store_word(rdram, data + SkyTaskData::billboards + 4 * i, billboards + 0x100 * i);
                store_float(rdram, data + SkyTaskData::billboard_scales + 4 * i, 3.0f);
                store_float(rdram, data + SkyTaskData::billboard_offsets + 12 * i, 500.0f + 100.0f * i);
                store_float(rdram, data + SkyTaskData::billboard_offsets + 12 * i + 8, 4000.0f);
            }
        }
    }

    void draw() {
        // Emptying the list and the rectangle count before each message gives every iteration the
        // same starting state, and lets count() report a single draw rather than a running total.
        store_word(rdram, head, 0);
        store_word(rdram, rect_list + ClearRectangles::count, 0);
        call(func_80053510, {task, 4, context});
    }

    // What the last draw queued and filled, shown beside the figures.
    void count(benchmark::State& state) const {
        std::uint32_t parts = 0;
        // Follows the next links until a zero link. The limit of 100 ends the walk even if the
        // links form a loop, so a reported 100 can mean 100 or more.
        for (std::uint32_t p = word(head); p != 0 && parts < 100; p = word(p + ModelNode::next)) ++parts;
        state.counters["parts"] = parts;
        state.counters["rectangles"] = word(rect_list + ClearRectangles::count);
    }
};

void BM_SkyDrawClouds(benchmark::State& state) {
    Sky sky(10);
    for (auto _ : state) {
        sky.draw();
        // Makes the compiler treat the guest memory as read here, so the stores of the draw cannot
        // be dropped as unused.
        benchmark::ClobberMemory();
    }
    // Called after the timed loop, so the walk over the list adds nothing to the measured time.
    sky.count(state);
}
BENCHMARK(BM_SkyDrawClouds)->Unit(benchmark::kMicrosecond);

void BM_SkyDrawBillboards(benchmark::State& state) {
    // Mission 0 takes the constructor's billboard branch.
    Sky sky(0);
    for (auto _ : state) {
        sky.draw();
        benchmark::ClobberMemory();
    }
    sky.count(state);
}
BENCHMARK(BM_SkyDrawBillboards)->Unit(benchmark::kMicrosecond);

// A dome of 2000 polygons: quads of one colour on a ring, sorted anew each
// time from a kept copy.
void BM_DomePrepare(benchmark::State& state) {
    // Supplies the machine and the task's data record. The billboards this mission number also
    // sets up are not drawn here, since no draw message is sent.
    Sky sky(3);
    // The mission index is a byte of its own, apart from the mission number word the constructor
    // stored; it must agree with the descriptor filled in below.
    mips::sb(sky.rdram, mips::addr(game_mission_index), 3);
    sky.word(MissionDescriptor::at(3) + MissionDescriptor::sector_flags, 0x100);
    sky.word(MissionDescriptor::at(3) + MissionDescriptor::rim_flags, 0x200);
    sky.word(MissionDescriptor::at(3) + MissionDescriptor::colour, 0);
    mips::sh(sky.rdram, mips::addr(MissionDescriptor::at(3) + MissionDescriptor::rise), 40);
    heap_test::use_game_side_queues();
    // The two addresses are 0x80000 bytes, 512 KB, apart and end below the model data at
    // 0x80600000.
    sky.call(func_80002550, {0, 0, 0x80500000u, 0x80580000u});
    // The polygons take 24 * 2000 = 48000 bytes and the copy begins 0x20000 bytes after them, so
    // up to 5461 polygons fit before the two areas overlap.
    struct M {
        std::uint32_t model = 0x80600000, node = 0x80600100, mesh = 0x80600200, group = 0x80600300;
        std::uint32_t vertices = 0x80601000, polygons = 0x80610000, copy = 0x80630000;
    } m;
    const char* name = "skydome";
    // The same name goes to the place the sky code looks it up from and into the model's record,
    // so that the two match.
    translated::testing::plant_name(sky.rdram, SkyData::dome_model_name, name);
    translated::testing::plant_name(sky.rdram, m.model + ModelRecord::name, name);
    // 0xFFFF marks a bucket as empty, leaving the one model entered below as the sole entry in the
    // registry.
    for (std::uint32_t h = 0; h < ModelRegistry::bucket_count; ++h) mips::sh(sky.rdram, mips::addr(ModelRegistry::bucket(h)), 0xFFFF);
    std::uint32_t sum = 0;
    // The bucket is the sum of the name's bytes modulo the bucket count; for "skydome" the sum is
    // 764. Entry 0 must hang in that bucket to be found by name.
    for (const char* c = name; *c; ++c) sum += static_cast<unsigned char>(*c);
    mips::sh(sky.rdram, mips::addr(ModelRegistry::bucket(sum % ModelRegistry::bucket_count)), 0);
    mips::sh(sky.rdram, mips::addr(ModelRegistry::entry(0) + ModelRegistry::next), 0xFFFF);
    store_word(sky.rdram, ModelRegistry::entry(0) + ModelRegistry::record, m.model);
    mips::sh(sky.rdram, mips::addr(m.model + ModelRecord::flags), ModelRecord::single_part);
    store_word(sky.rdram, m.model + ModelRecord::root, m.node);
    store_word(sky.rdram, m.node + ModelNode::meshes, m.mesh);
    store_word(sky.rdram, m.mesh + ModelMesh::geometry, m.group);
    store_word(sky.rdram, m.mesh + ModelMesh::vertices, m.vertices);
    // 2000 quads share 100 places on the ring, so each place is covered 20 times.
    constexpr std::uint32_t n = 2000, ring = 100;
    // Vertices 0 to 99 form the inner ring, radius 3000 at height 1000, and 100 to 199 the outer
    // one, radius 5000 at height 200. Vertex 25 is a quarter turn round, at x = 3000, z = 0.
    for (std::uint32_t i = 0; i < 2 * ring; ++i) {
        const double a = 2 * M_PI * (i % ring) / ring;
        const double r = i < ring ? 3000 : 5000;
        // Negative coordinates survive the unsigned cast because the halfword store keeps the low
        // 16 bits: -3000 is stored as 0xF448.
        mips::sh(sky.rdram, mips::addr(m.vertices + 8 * i), static_cast<std::uint32_t>(std::lround(r * std::sin(a))));
        mips::sh(sky.rdram, mips::addr(m.vertices + 8 * i + 2), i < ring ? 1000 : 200);
        mips::sh(sky.rdram, mips::addr(m.vertices + 8 * i + 4), static_cast<std::uint32_t>(std::lround(r * std::cos(a))));
    }
    for (std::uint32_t k = 0; k < n; ++k) {
        // A polygon is 24 bytes: three words, four halfword vertex indices from byte 12, and the
        // colour word at byte 20.
        const std::uint32_t at = m.polygons + 24 * k, i = k % ring;
        store_word(sky.rdram, at, MeshPrimitive::quad);
        store_word(sky.rdram, at + 4, MeshPrimitive::layout_word(6, 0x0C, 0x14, 0, 0));
        store_word(sky.rdram, at + 8, 0);
        // Two inner corners, then the two outer ones in reverse, so the corners run round the
        // quad. The modulo closes the ring: i = 99 gives 99, 0, 100, 199.
        const std::uint32_t idx[4] = {i, (i + 1) % ring, ring + (i + 1) % ring, ring + i};
        for (int t = 0; t < 4; ++t) mips::sh(sky.rdram, mips::addr(at + 12 + 2 * t), idx[t]);
        store_word(sky.rdram, at + 20, 0x808080FF);
    }
    store_word(sky.rdram, m.group + PrimitiveGroup::first, m.polygons);
    store_word(sky.rdram, m.group + PrimitiveGroup::count, n);
    std::memcpy(mips::host_address(sky.rdram, mips::addr(m.copy)), mips::host_address(sky.rdram, mips::addr(m.polygons)), 24 * n);
    for (auto _ : state) {
        // Preparing reorders the polygons in place, so without this restore later iterations would
        // start from sorted input. The copy of 48000 bytes is inside the timed loop and counts
        // towards the figure.
        std::memcpy(mips::host_address(sky.rdram, mips::addr(m.polygons)), mips::host_address(sky.rdram, mips::addr(m.copy)), 24 * n);
        sky.call(func_800523B4, {data});
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DomePrepare)->Unit(benchmark::kMicrosecond);

}  // namespace
