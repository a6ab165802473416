// The dome's preparation: its polygons sorted into heading sectors in place,
// the rim quads of its top quads, and the dome data it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "aesk_testing/translated/camera_world.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/heap_probe.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "heap/heap.h"
#include "heap/tests/heap_test_support.h"
#include "math/math.h"
#include "records/addresses.h"
#include "records/assets.h"
#include "records/game_progress.h"
#include "records/level_objects.h"
#include "records/model_mesh.h"
#include "records/sky.h"
#include "sky/sky.h"

namespace {

using namespace translated::records;
using translated::testing::float_datum;

constexpr std::uint32_t heap_first = 0x80500000, heap_end = 0x80580000;
constexpr std::uint32_t data = 0x80400000;
constexpr std::uint32_t model = 0x80600000, node = 0x80600100, mesh = 0x80600200, block = 0x80600300;
constexpr std::uint32_t vertices = 0x80601000, polygons = 0x80610000;
constexpr float sort_width = 0.78539816f;
constexpr float rim_scale = 1.5f;
constexpr std::int16_t rise = 40;
constexpr std::uint8_t background[4] = {11, 22, 33, 44}, mission_colour[4] = {201, 202, 203, 204};

struct Vertex {
    std::int16_t x, y, z;
};
struct Poly {
    std::uint32_t flags;
    std::vector<std::uint16_t> indices;
};

// A dome: a top ring at y 1000 and a lower ring at y 200, joined by quads
// (the top pair at the start of the index list, or behind one lower vertex),
// with triangles below, single and per-vertex colours.
struct DomeShape {
    std::vector<Vertex> v;
    std::vector<Poly> p;
};

DomeShape ring_dome(int quads, bool with_quads = true) {
    DomeShape d;
    const int n = 36;
    for (int ring = 0; ring < 3; ++ring) {
        const double r = ring == 0 ? 3000 : ring == 1 ? 5000 : 5200;
        const std::int16_t y = ring == 0 ? 1000 : ring == 1 ? 200 : -100;
        for (int i = 0; i < n; ++i) {
            const double a = (i + 0.25) * 2 * M_PI / n;
            d.v.push_back({static_cast<std::int16_t>(std::lround(r * std::sin(a))), y,
                           static_cast<std::int16_t>(std::lround(r * std::cos(a)))});
        }
    }
    const auto top = [&](int i) { return static_cast<std::uint16_t>(i % n); };
    const auto low = [&](int i) { return static_cast<std::uint16_t>(n + i % n); };
    const auto base = [&](int i) { return static_cast<std::uint16_t>(2 * n + i % n); };
    for (int q = 0; q < quads; ++q) {
        const int i = q % n;
        if (!with_quads) {
            d.p.push_back({0x00, {top(i), top(i + 1), low(i)}});
        } else if (q % 3 == 0) {
            d.p.push_back({0x08, {top(i), top(i + 1), low(i + 1), low(i)}});
        } else if (q % 3 == 1) {
            d.p.push_back({0x18, {low(i), top(i), top(i + 1), low(i + 1)}});
        } else {
            // The one top vertex last in the list: its successor is the first.
            d.p.push_back({0x18, {low(i + 1), low(i), base(i), top(i)}});
        }
        d.p.push_back({q % 2 ? 0x10u : 0x00u, {low(i), low(i + 1), base(i)}});
        if (with_quads) d.p.push_back({0x08, {low(i), low(i + 1), base(i + 1), base(i)}});  // below the top: no rim
    }
    return d;
}

class DomeTest : public vantor::testing::RdramTest {
protected:
    std::vector<std::uint32_t> offsets;  // of each polygon in the list
    std::vector<std::uint32_t> lengths;
    std::vector<std::uint8_t> original;
    DomeShape shape;

    void SetUp() override {
        RdramTest::SetUp();
        heap_test::use_game_side_queues();
        set_args({0, 0, heap_first, heap_end});
        call(func_80002550);
        translated::testing::plant_camera_game_data(rdram);
        const translated::testing::GameDatum sky[] = {
            float_datum(SkyData::rim_scale, rim_scale, "the rim extent's scale"),
            float_datum(SkyData::sort_sector_width, sort_width, "eight sectors around the turn"),
            float_datum(SkyData::mesh_depth, 7.0f, "the sky meshes' depth until the first draw"),
        };
        translated::testing::plant(rdram, sky);
        write_bytes(level_colour, background, 4);
        write_u32(mission_number, 3);
        register_dome();
        // The current mission's descriptor: its flags, colour and rise.
        write_u8(game_mission_index, 3);
        const std::uint32_t d = MissionDescriptor::at(3);
        write_u32(d + MissionDescriptor::sector_flags, 0x100);
        write_u32(d + MissionDescriptor::rim_flags, 0x200);
        write_bytes(d + MissionDescriptor::colour, mission_colour, 4);
        write_u16(d + MissionDescriptor::rise, static_cast<std::uint16_t>(rise));
        ctx.r[mips::sp] = mips::addr(0x80300000);
    }

    // The dome's record entered in the model registry as a load would.
    void register_dome() {
        const std::string name = "skydome";
        translated::testing::plant_name(rdram, SkyData::dome_model_name, name);
        for (std::uint32_t h = 0; h < ModelRegistry::bucket_count; ++h) write_u16(ModelRegistry::bucket(h), ModelRegistry::none);
        std::uint32_t sum = 0;
        for (unsigned char c : name) sum += c;
        write_u16(ModelRegistry::bucket(sum % ModelRegistry::bucket_count), 0);
        write_u16(ModelRegistry::entry(0) + ModelRegistry::next, ModelRegistry::none);
        write_u32(ModelRegistry::entry(0) + ModelRegistry::record, model);
        write_cstring(model + ModelRecord::name, name);
        write_u16(model + ModelRecord::flags, ModelRecord::single_part);
    }

    void place(const DomeShape& d) {
        shape = d;
        write_u32(model + ModelRecord::root, node);
        write_u32(node + ModelNode::meshes, mesh);
        write_u32(mesh + ModelMesh::geometry, block);
        write_u32(mesh + ModelMesh::vertices, vertices);
        write_u32(mesh + ModelMesh::flags, 0x55);
        for (std::size_t i = 0; i < d.v.size(); ++i) {
            write_u16(vertices + 8 * i + 0, d.v[i].x);
            write_u16(vertices + 8 * i + 2, d.v[i].y);
            write_u16(vertices + 8 * i + 4, d.v[i].z);
            write_u16(vertices + 8 * i + 6, static_cast<std::uint16_t>(i));
        }
        std::uint32_t at = polygons;
        offsets.clear();
        lengths.clear();
        for (std::size_t k = 0; k < d.p.size(); ++k) {
            const Poly& p = d.p[k];
            const std::uint32_t n = p.indices.size();
            const std::uint32_t index_words = (n * 2 + 3) / 4;
            const std::uint32_t colours = (p.flags & 0x10) ? n : 1;
            const std::uint32_t words = 3 + index_words + colours;
            write_u32(at + 0, p.flags);
            write_u32(at + 4, MeshPrimitive::layout_word(words, 0x0C, 0x0C + 4 * index_words, 0, 0));
            write_u32(at + 8, 0);
            for (std::uint32_t i = 0; i < 2 * index_words; ++i) write_u16(at + 12 + 2 * i, i < n ? p.indices[i] : 0xEEEE);
            for (std::uint32_t c = 0; c < colours; ++c) write_u32(at + 12 + 4 * index_words + 4 * c, 0x10203000u + k * 8 + c);
            offsets.push_back(at - polygons);
            lengths.push_back(4 * words);
            at += 4 * words;
        }
        write_u32(block + PrimitiveGroup::first, polygons);
        write_u32(block + PrimitiveGroup::count, d.p.size());
        original = read_bytes(polygons, at - polygons);
    }

    float heading(float x, float z) {
        const mips::gpr sp = ctx.r[mips::sp];
        mips::set_fpr_s(&ctx, 12, x);
        mips::set_fpr_s(&ctx, 14, z);
        call(func_80016E8C);
        ctx.r[mips::sp] = sp;
        return mips::fpr_s(&ctx, 0);
    }

    std::uint32_t sector_of(const Poly& p) {
        const Vertex a = shape.v[p.indices[0]], b = shape.v[p.indices[1]], c = shape.v[p.indices[2]];
        const std::int16_t mx = static_cast<std::int16_t>(a.x + (b.x + c.x - 2 * a.x) / 2);
        const std::int16_t mz = static_cast<std::int16_t>(a.z + (b.z + c.z - 2 * a.z) / 2);
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(std::trunc(heading(mx, mz) / sort_width))) & 7;
    }

    bool top(const Poly& p, std::int32_t max_y, std::uint32_t* m = nullptr) {
        for (std::uint32_t k = 0; k < 4; ++k) {
            if (std::abs(max_y - shape.v[p.indices[k]].y) < 10) {
                if (m) *m = k;
                return true;
            }
        }
        return false;
    }

    std::vector<std::uint8_t> polygon_bytes(std::size_t k) {
        return {original.begin() + offsets[k], original.begin() + offsets[k] + lengths[k]};
    }

    void prepare() {
        set_args({data});
        call(func_800523B4);
    }
};

TEST_F(DomeTest, SortsEveryPolygonIntoItsSectorInPlace) {
    place(ring_dome(40));
    const translated::testing::HeapUse before = translated::testing::heap_use(rdram);
    prepare();
    EXPECT_EQ(translated::testing::heap_use(rdram), before);
    std::vector<std::vector<std::size_t>> expected(8);
    for (std::size_t k = 0; k < shape.p.size(); ++k) expected[sector_of(shape.p[k])].push_back(k);
    std::uint32_t at = polygons;
    std::size_t sectors_used = 0;
    for (std::uint32_t s = 0; s < 8; ++s) {
        const std::uint32_t q = data + SkyTaskData::block(s);
        EXPECT_EQ(read_u32(data + SkyTaskData::mesh(s) + ModelMesh::geometry), q);
        EXPECT_EQ(read_u32(data + SkyTaskData::mesh(s) + ModelMesh::flags), 0x003D0108u);
        EXPECT_EQ(read_u32(data + SkyTaskData::mesh(s) + ModelMesh::vertices), vertices);
        EXPECT_EQ(read_u32(q + PrimitiveGroup::first), at) << s;
        ASSERT_EQ(read_u32(q + PrimitiveGroup::count), expected[s].size()) << s;
        sectors_used += !expected[s].empty();
        for (std::size_t k : expected[s]) {
            EXPECT_EQ(read_bytes(at, lengths[k]), polygon_bytes(k)) << "sector " << s << " polygon " << k;
            at += lengths[k];
        }
    }
    // Headings run from -pi to pi and the quotient truncates toward zero:
    // sector 0 is twice as wide and sector 4 holds only a heading of pi.
    EXPECT_GE(sectors_used, 7u);
    EXPECT_EQ(at - polygons, original.size());
}

TEST_F(DomeTest, FirstThirtyTopQuadsGetRims) {
    place(ring_dome(40));
    prepare();
    const std::int32_t max_y = 1000;
    EXPECT_EQ(read_float(data + SkyTaskData::rim_height), 1000.0f * rim_scale);
    float max_x = -20000;
    for (const Poly& p : shape.p) {
        if (p.flags & 0x08) {
            for (auto i : p.indices) max_x = std::max<float>(max_x, shape.v[i].x);
        }
    }
    EXPECT_EQ(read_float(data + SkyTaskData::rim_reach), max_x * rim_scale);
    std::vector<std::vector<std::size_t>> rims(8);
    std::size_t qualifying = 0;
    for (std::size_t k = 0; k < shape.p.size(); ++k) {
        if ((shape.p[k].flags & 0x08) && top(shape.p[k], max_y)) {
            if (qualifying++ < SkyTaskData::rim_limit) rims[sector_of(shape.p[k])].push_back(k);
        }
    }
    ASSERT_GT(qualifying, SkyTaskData::rim_limit);
    std::uint32_t built = 0;
    for (std::uint32_t s = 0; s < 8; ++s) {
        const std::uint32_t mesh_at = data + SkyTaskData::rim_mesh(s);
        const std::uint32_t q = data + SkyTaskData::block(8 + s);
        EXPECT_EQ(read_u32(mesh_at + ModelMesh::flags), 0x003D0208u);
        EXPECT_EQ(read_u32(q + PrimitiveGroup::first), data + SkyTaskData::rim_polygons + SkyRimPolygon::size * built);
        EXPECT_EQ(read_u32(mesh_at + ModelMesh::vertices), data + SkyTaskData::rim_vertices + SkyRimQuad::size * built);
        ASSERT_EQ(read_u32(q + PrimitiveGroup::count), rims[s].size()) << s;
        EXPECT_EQ(read_u32(mesh_at + ModelMesh::vertex_count), 4 * rims[s].size());
        for (std::size_t j = 0; j < rims[s].size(); ++j, ++built) {
            const std::uint32_t e = data + SkyTaskData::rim_polygons + SkyRimPolygon::size * built;
            const std::uint32_t u = data + SkyTaskData::rim_vertices + SkyRimQuad::size * built;
            EXPECT_EQ(read_u32(e + SkyRimPolygon::flags), 0x98u);
            EXPECT_EQ(read_u32(e + SkyRimPolygon::layout), 0x090C5000u);
            for (std::uint32_t t = 0; t < 4; ++t) EXPECT_EQ(read_u16(e + SkyRimPolygon::indices + 2 * t), 4 * j + 3 - t);
            for (std::uint32_t t = 0; t < 4; ++t) {
                EXPECT_EQ(read_bytes(e + SkyRimPolygon::colours + 4 * t, 4),
                          std::vector<std::uint8_t>(t < 2 ? background : mission_colour, (t < 2 ? background : mission_colour) + 4));
            }
            const Poly& p = shape.p[rims[s][j]];
            std::uint32_t m = 0;
            ASSERT_TRUE(top(p, max_y, &m));
            const std::uint32_t i0 = p.indices[m], i1 = p.indices[(m + 1) % 4];
            const auto vert = [&](std::uint32_t at) { return read_bytes(at, 8); };
            EXPECT_EQ(vert(u + 0), read_bytes(vertices + 8 * i0, 8)) << s << " " << j;
            EXPECT_EQ(vert(u + 8), read_bytes(vertices + 8 * i1, 8)) << s << " " << j;
            EXPECT_EQ(static_cast<std::int16_t>(read_u16(u + 16 + 2)), shape.v[i1].y + rise);
            EXPECT_EQ(static_cast<std::int16_t>(read_u16(u + 24 + 2)), shape.v[i0].y + rise);
            EXPECT_EQ(read_u16(u + 16), static_cast<std::uint16_t>(shape.v[i1].x));
            EXPECT_EQ(read_u16(u + 24 + 4), static_cast<std::uint16_t>(shape.v[i0].z));
        }
    }
    EXPECT_EQ(built, SkyTaskData::rim_limit);
}

TEST_F(DomeTest, MissionTenHasEmptyRims) {
    write_u32(mission_number, 10);
    place(ring_dome(12));
    prepare();
    for (std::uint32_t s = 0; s < 8; ++s) EXPECT_EQ(read_u32(data + SkyTaskData::block(8 + s) + PrimitiveGroup::count), 0u) << s;
}

TEST_F(DomeTest, DomeWithoutQuadsHasNoRimExtent) {
    place(ring_dome(12, false));
    prepare();
    EXPECT_EQ(read_float(data + SkyTaskData::rim_height), -20000.0f * rim_scale);
    EXPECT_EQ(read_float(data + SkyTaskData::rim_reach), -20000.0f * rim_scale);
    for (std::uint32_t s = 0; s < 8; ++s) {
        EXPECT_EQ(read_u32(data + SkyTaskData::block(8 + s) + PrimitiveGroup::count), 0u);
        EXPECT_EQ(read_u32(data + SkyTaskData::rim_mesh(s) + ModelMesh::vertex_count), 0u);
    }
}

TEST_F(DomeTest, NoMemoryForTheSortingLeavesTheDomeAndEmptyMeshes) {
    place(ring_dome(12));
    // The heap filled up to its last small blocks.
    for (int k = 0; k < 64; ++k) {
        const mips::gpr sp = ctx.r[mips::sp];
        call(func_80002A48);
        const std::uint32_t largest = v0();
        if (largest < 64) break;
        set_args({largest, 0});
        call(func_800020C0);
        ctx.r[mips::sp] = sp;
    }
    prepare();
    EXPECT_EQ(read_bytes(polygons, original.size()), original);
    for (std::uint32_t k = 0; k < SkyTaskData::mesh_count; ++k) {
        EXPECT_EQ(read_u32(data + SkyTaskData::block(k) + PrimitiveGroup::count), 0u) << k;
        EXPECT_EQ(read_u32(data + SkyTaskData::mesh(k) + ModelMesh::geometry), data + SkyTaskData::block(k)) << k;
    }
}

enum class Damage { index_past_rdram, zero_length, list_of_64_kib };

struct BadDome {
    const char* name;
    Damage damage;
    const char* message;
};

class DamagedDome : public DomeTest, public ::testing::WithParamInterface<BadDome> {
protected:
    void damage() {
        switch (GetParam().damage) {
            case Damage::index_past_rdram:
                // The vertices moved to the end of RDRAM, where an index of 0x7FFF leaves it.
                write_bytes(0x807FF000u, read_bytes(vertices, 8 * shape.v.size()));
                write_u32(mesh + ModelMesh::vertices, 0x807FF000u);
                write_u16(polygons + 12, 0x7FFF);
                break;
            case Damage::zero_length:
                write_u32(polygons + 4, 0x000C0000);
                break;
            case Damage::list_of_64_kib: {
                // The first quad repeated until the list reaches 64 KiB.
                const std::vector<std::uint8_t> quad = read_bytes(polygons, 24);
                const std::uint32_t count = 0x10000 / 24 + 1;
                for (std::uint32_t k = 0; k < count; ++k) write_bytes(polygons + 24 * k, quad);
                write_u32(block + PrimitiveGroup::count, count);
                break;
            }
        }
    }
};

TEST_P(DamagedDome, StopsNamingTheRoutine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    place(ring_dome(4));
    damage();
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            prepare();
        },
        ::testing::ExitedWithCode(1), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Data, DamagedDome,
    ::testing::Values(
        BadDome{"index_past_rdram", Damage::index_past_rdram,
                "\\[aesk\\] func_800523B4: a dome polygon's vertex index whose vertex lies past RDRAM 0x00007FFF"},
        BadDome{"zero_length", Damage::zero_length,
                "\\[aesk\\] func_800523B4: a polygon of the dome's list whose length is 0"},
        BadDome{"list_of_64_kib", Damage::list_of_64_kib,
                "\\[aesk\\] func_800523B4: the dome's polygon list reaches 64 KiB"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
