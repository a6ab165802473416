// The level loading sequence on real game threads: for every mission
// number a level of its own in the fixture cartridge (terrain map and
// reference files, the asset writer's model files) and the level file
// served by the whole-file read's stand-in; the level's name, the order of
// the steps, what mission 10 goes without, the view settings by mission,
// the edge fitting outside cutscenes and mission 17, and a release that
// gives every block back, round after round.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "aesk_testing/translated/heap_probe.h"
#include "level/tests/level_fixture.h"
#include "records/game_job.h"
#include "records/render_state.h"
#include "records/sky.h"
#include "records/terrain.h"
#include "records/texture_files.h"
#include "sdk/tests/sdk_format_image.h"
#include "terrain/terrain.h"

using namespace level_test;

namespace {

using translated::testing::float_datum;

struct Writer {
    Bytes b;
    void u8(std::uint32_t at, std::uint32_t v) { grow(at + 1), b[at] = static_cast<std::uint8_t>(v); }
    void u16(std::uint32_t at, std::uint32_t v) { u8(at, v >> 8), u8(at + 1, v); }
    void u32(std::uint32_t at, std::uint32_t v) { u16(at, v >> 16), u16(at + 2, v); }
    void f32(std::uint32_t at, float v) { u32(at, std::bit_cast<std::uint32_t>(v)); }
    void grow(std::size_t n) {
        if (b.size() < n) b.resize(n);
    }
};

// A 2 x 2 map of one reduced descriptor whose inner point (1, 1) stands at
// 50 over a flat tile: the edge fitting brings it down to 0.
constexpr std::uint32_t map_side = 2;
constexpr std::uint32_t descriptors_at = TerrainFile::tile_types + 2 * map_side * map_side;
constexpr std::uint32_t block_at = descriptors_at + TerrainTileDescriptor::size + 2;
constexpr std::int8_t raised = 50;

Bytes map_file() {
    Writer w;
    w.f32(TerrainFile::vertical_scale, 1.0f);
    w.u16(TerrainFile::descriptor_count, 1);
    w.u16(TerrainFile::texture_count, 1);
    w.u32(TerrainFile::descriptors, descriptors_at);
    w.u32(TerrainFile::light_block, block_at);
    w.u16(TerrainFile::width, map_side);
    w.u16(TerrainFile::height, map_side);
    w.u8(descriptors_at + TerrainTileDescriptor::flags, TerrainTileDescriptor::low_mark);
    w.u8(descriptors_at + TerrainTileDescriptor::height(1, 1), static_cast<std::uint8_t>(raised));
    w.grow(block_at + TerrainLightBlock::records);
    return w.b;
}

Bytes reference_file() {
    Writer w;
    w.u32(0, 0);
    w.u16(4, TerrainAnimationRecord::end);
    w.grow(8);
    return w.b;
}

Bytes game_file(const std::string& name) {
    std::ifstream in(std::string(AESK_GAME_FILES) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

char digit(std::uint32_t mission) { return static_cast<char>(mission < 10 ? '0' + mission : 'a' + mission - 10); }

// The values the game image gives, each its own.
constexpr float near_fraction = 0.25f, mission2_near = 0.5f, level_setting = 3.0f, altitude_upper = 400.0f,
                distance_upper = 900.0f, distance_lower = 600.0f, mission12_upper = 1400.0f, altitude_lower = 100.0f,
                mission12_lower = 700.0f, range_setting = 1.5f;
constexpr std::uint32_t tiles = 300;
constexpr std::uint32_t extra_nodes = 20;

class LevelSequence : public LevelTest {
protected:
    std::vector<system_test::FixtureFile> files() override {
        std::vector<system_test::FixtureFile> f = LevelTest::files();
        f.push_back({"lv/tile.tt", Bytes(8 * TerrainStreaming::picture_size, 0x5A)});
        for (std::uint32_t m = 0; m < 18; ++m) {
            const std::string base = std::string("lv/") + digit(m);
            f.push_back({base + ".trn", map_file()});
            f.push_back({base + ".trf", reference_file()});
            f.push_back({base + ".txf", assets_test::fixture_file("abc.txf")});
            f.push_back({base + ".mdf", assets_test::fixture_file("abc.mdf")});
            f.push_back({base + ".env", game_file("env.tex")});
        }
        return f;
    }

    void SetUp() override {
        using translated::testing::StandInSpec;
        stand_ins.add(StandInSpec{"func_8005FC00", mission_feature_routine, section_main, 0, {}, {}, {},
                                  [](std::uint8_t*, StandInRegisters& r) { (void)r.a(0), r.set_v0(0); }});
        stand_ins.add(StandInSpec{"func_80060114", extra_link_nodes_routine, section_main, 0, {}, {extra_nodes}, {},
                                  [this](std::uint8_t*, StandInRegisters&) {
                                      steps.push_back(read_u32(TerrainTilePool::pool) != 0 ? "map after the pool" : "map");
                                  }});
        // Bytes +43, +41 and +42 of the current mission's table entry.
        stand_ins.add(StandInSpec{"func_8005FFE8", mission_level_colour_routine, section_main, 0, {}, {}, {},
                                  [this](std::uint8_t*, StandInRegisters& r) {
                                      const std::uint32_t to = static_cast<std::uint32_t>(r.record(0, 3));
                                      const std::uint32_t entry = mission_table + 48 * read_u8(game_mission_index);
                                      write_u8(to, read_u8(entry + 43));
                                      write_u8(to + 1, read_u8(entry + 41));
                                      write_u8(to + 2, read_u8(entry + 42));
                                      steps.push_back(read_float(TerrainView::near_fraction) != 0.0f &&
                                                              read_float(TerrainView::distance_upper) == 0.0f
                                                          ? "colour between the fraction and the view"
                                                          : "colour");
                                  }});
        LevelTest::SetUp();
        sdk_test::plant_format_image(rdram);
        translated::testing::plant_name(rdram, LevelSequenceData::name_format, "lv/%c");
        translated::testing::plant_name(rdram, LevelSequenceData::texture_name_format, "%s.env");
        translated::testing::plant_name(rdram, TerrainData::map_name_format, "%s.trn");
        translated::testing::plant_name(rdram, TerrainData::texture_name_format, "%s.trf");
        translated::testing::plant(
            rdram, {float_datum(LevelSequenceData::near_fraction, near_fraction, "the near fraction"),
                    float_datum(LevelSequenceData::mission2_near_fraction, mission2_near, "mission 2's"),
                    float_datum(LevelSequenceData::level_setting, level_setting, "the level setting"),
                    float_datum(LevelSequenceData::altitude_upper, altitude_upper, "the upper altitude"),
                    float_datum(LevelSequenceData::distance_upper, distance_upper, "the upper distance"),
                    float_datum(LevelSequenceData::distance_lower, distance_lower, "the lower distance"),
                    float_datum(LevelSequenceData::mission12_altitude_upper, mission12_upper, "mission 12's upper altitude"),
                    float_datum(LevelSequenceData::altitude_lower, altitude_lower, "the lower altitude"),
                    float_datum(LevelSequenceData::mission12_altitude_lower, mission12_lower, "mission 12's lower altitude"),
                    float_datum(LevelSequenceData::range_setting, range_setting, "the range setting"),
                    float_datum(TerrainData::vertical_scale, 1.0f, "the file's scale"),
                    float_datum(TerrainData::light_divisor, 1.0f, "colours as they are"),
                    float_datum(TerrainData::colour_divisor, 255.0f, "bytes to fractions"),
                    float_datum(TerrainData::default_light, 0.5f, "the default light")});
        for (std::uint32_t i = 0; i < 18; ++i) {
            for (std::uint32_t b = 41; b <= 43; ++b) write_u8(mission_table + 48 * i + b, 10 * i + b);
        }
    }

    // On the test's game thread: the assets and the task system with the
    // placed objects' list; the terrain map loader makes the link table.
    void start_world() {
        start();
        translated::testing::thread_block_pool(rdram, &ctx, display_list_pool, 256);
        call(func_80035930);
        call(func_80037124);
        write_u16(ObjectListHeads::at(placed_object_list_index), call_v0(func_800359C8, {0}));
        write_u32(step_time, time_step_value);
    }

    void load(std::uint32_t mission, bool in_cutscene = false) {
        cutscene(in_cutscene);
        write_u32(mission_number, mission);
        write_u8(game_mission_index, mission);
        served = level_file_bytes("empty");
        steps.clear();
        call_v0(func_8003C758, {tiles});
    }

    // The release as the missions overlay does it, the model registry
    // emptied and set up again and the display-list blocks all free.
    void release(bool give_pool_back = true) {
        call_v0(func_8003CA98, {});
        call_v0(func_8003EE88, {});
        call_v0(func_80050A38, {});
        // The registry's set-up keeps the previous instance pool (the
        // assets group's known loss, measured below); the rounds give it
        // back so that they measure the levels alone.
        if (give_pool_back) call_v0(func_8000227C, {read_u32(InstancePool::block)});
        call_v0(func_8004DBE0, {});
        // The models' display lists go with the scene; their blocks are
        // RDRAM's, not the heap's.
        translated::testing::thread_block_pool(rdram, &ctx, display_list_pool, 256);
    }

    std::int32_t inner_height() const {
        const std::uint32_t d = read_u32(TerrainMap::at(TerrainMap::descriptors));
        return static_cast<std::int8_t>(read_u8(d + TerrainTileDescriptor::height(1, 1)));
    }

    static constexpr std::uint32_t mission_table = 0x800937D0u;
    std::vector<std::string> steps;
};

struct Loaded {
    std::string name;
    std::vector<std::string> steps;
    std::uint32_t pool, work, count, tile_count;
    float near, setting, upper, lower, distance, alt_upper, alt_lower, range;
    std::int32_t height;
    std::uint32_t colour, clear, mesh_mode, flags_a, flags_b, env;
};

class LevelSequenceMissions : public LevelSequence, public ::testing::WithParamInterface<std::uint32_t> {
protected:
    Loaded load_and_read(std::uint32_t mission, bool in_cutscene) {
        Loaded out{};
        run([&] {
            start_world();
            write_u32(video_option_flags_a, 0x11);
            write_u32(video_option_flags_b, 0x22);
            load(mission, in_cutscene);
            out.name = read_cstring(level_name);
            out.steps = steps;
            out.pool = read_u32(TerrainTilePool::pool);
            out.work = read_u32(TerrainView::work_entries);
            out.count = read_u32(TerrainTilePool::count);
            out.tile_count = read_u16(TerrainData::tile_count);
            out.near = read_float(TerrainView::near_fraction);
            out.setting = read_float(TerrainView::level_setting);
            out.upper = read_float(TerrainView::distance_upper);
            out.lower = read_float(TerrainView::distance_lower);
            out.distance = read_float(TerrainView::distance);
            out.alt_upper = read_float(TerrainView::altitude_upper);
            out.alt_lower = read_float(TerrainView::altitude_lower);
            out.range = read_float(TerrainView::range_setting);
            out.height = inner_height();
            out.colour = read_u32(level_colour) >> 8;
            out.clear = read_u32(RenderState::at(RenderState::clear_colour)) >> 8;
            out.mesh_mode = read_u8(RenderState::at(RenderState::mesh_mode));
            out.flags_a = read_u32(video_option_flags_a);
            out.flags_b = read_u32(video_option_flags_b);
            out.env = read_u16(env_map_texture);
            release();
        });
        return out;
    }
};

TEST_P(LevelSequenceMissions, NamesItsLevelAndTakesItsSettings) {
    {
        const std::uint32_t m = GetParam();
        const Loaded l = load_and_read(m, false);
        EXPECT_EQ(l.name, std::string("lv/") + digit(m));
        const bool ten = m == 10;
        EXPECT_EQ(l.pool != 0, !ten);
        EXPECT_EQ(l.work != 0, !ten);
        if (!ten) EXPECT_EQ(l.count, tiles);
        EXPECT_EQ(l.tile_count, tiles);
        EXPECT_EQ(l.steps, (std::vector<std::string>{ten ? "map" : "map after the pool", "colour between the fraction and the view"}));
        EXPECT_EQ(l.near, m == 2 ? mission2_near : near_fraction);
        EXPECT_EQ(l.setting, level_setting);
        EXPECT_EQ(l.upper, distance_upper);
        EXPECT_EQ(l.lower, distance_lower);
        EXPECT_EQ(l.distance, distance_upper);
        EXPECT_EQ(l.alt_upper, m == 12 ? mission12_upper : altitude_upper);
        EXPECT_EQ(l.alt_lower, m == 12 ? mission12_lower : altitude_lower);
        EXPECT_EQ(l.range, range_setting);
        EXPECT_EQ(l.height, m == 17 ? raised : 0);
        const std::uint32_t rgb = (10 * m + 43) << 16 | (10 * m + 41) << 8 | (10 * m + 42);
        EXPECT_EQ(l.colour, rgb);
        EXPECT_EQ(l.clear, rgb);
        EXPECT_EQ(l.mesh_mode, 1u);
        EXPECT_EQ(l.flags_a, 0u);
        EXPECT_EQ(l.flags_b, 0u);
        EXPECT_NE(l.env, 0xFFFFu);
    }
}

INSTANTIATE_TEST_SUITE_P(Missions, LevelSequenceMissions, ::testing::Range(0u, 18u));

TEST_F(LevelSequenceMissions, ACutsceneKeepsTheHeightsAsLoaded) {
    const Loaded l = load_and_read(4, true);
    EXPECT_EQ(l.name, "lv/4");
    EXPECT_EQ(l.height, raised);
    EXPECT_NE(l.pool, 0u);
}

TEST_F(LevelSequence, TheSettersChangeTheViewSettings) {
    float range = 0, upper = 0, lower = 0;
    run([&] {
        mips::set_fpr_s(&ctx, 12, 2.5f);
        call(func_8003CB3C);
        mips::set_fpr_s(&ctx, 12, 1234.0f);
        mips::set_fpr_s(&ctx, 14, 567.0f);
        call(func_8003CB48);
        range = read_float(TerrainView::range_setting);
        upper = read_float(TerrainView::distance_upper);
        lower = read_float(TerrainView::distance_lower);
    });
    EXPECT_EQ(range, 2.5f);
    EXPECT_EQ(upper, 1234.0f);
    EXPECT_EQ(lower, 567.0f);
}

// Mission 10 gets no pool and no work array, and its release frees
// neither; its link table, made by the terrain map loader in every
// mission, is given back all the same. A second release does nothing more.
TEST_F(LevelSequence, EveryReleaseGivesBackWhatItsLoadTook) {
    std::vector<translated::testing::HeapUse> before, after, again;
    std::vector<std::uint32_t> terrain_after;
    run([&] {
        start_world();
        for (std::uint32_t m : {10u, 3u}) {
            before.push_back(translated::testing::heap_use(rdram));
            load(m);
            release();
            after.push_back(translated::testing::heap_use(rdram));
            terrain_after.push_back(read_u32(TerrainFile::loaded));
            call_v0(func_8003CA98, {});
            again.push_back(translated::testing::heap_use(rdram));
        }
    });
    ASSERT_EQ(after.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "mission 10" : "mission 3");
        EXPECT_EQ(after[i], before[i]);
        EXPECT_EQ(again[i], after[i]);
        EXPECT_EQ(terrain_after[i], 0u);
    }
}

// The overlay's texture slots and streaming job go with the level's
// release; a second release ends no job twice and frees no block twice.
TEST_F(LevelSequence, ASecondReleaseAfterTheTextureSlotsDoesNothing) {
    translated::testing::HeapUse before, after, again;
    std::uint32_t jobs_loaded = 0, jobs_after = 0;
    const auto jobs = [this] {
        std::uint32_t n = 0;
        for (std::uint32_t job = read_u32(job_list_head); job != 0 && n < 100; job = read_u32(job + GameJob::next)) ++n;
        return n;
    };
    run([&] {
        start_world();
        translated::testing::plant_name(rdram, TerrainData::slot_name_format, "tt%d");
        translated::testing::plant_name(rdram, TerrainData::streamed_file_name, "lv/tile.tt");
        before = translated::testing::heap_use(rdram);
        const std::uint32_t baseline_jobs = jobs();
        load(3);
        call_v0(func_8003F4D4, {call_v0(func_8001D7E0, {}) - 4 * TerrainStreaming::slot_memory});
        jobs_loaded = jobs() - baseline_jobs;
        release();
        after = translated::testing::heap_use(rdram);
        jobs_after = jobs() - baseline_jobs;
        call_v0(func_8003CA98, {});
        again = translated::testing::heap_use(rdram);
    });
    EXPECT_EQ(jobs_loaded, 1u);
    EXPECT_EQ(jobs_after, 0u);
    EXPECT_EQ(after, before);
    EXPECT_EQ(again, before);
}

TEST_F(LevelSequence, HeapUseComesBackRoundAfterRound) {
    constexpr std::uint32_t rounds = 100;
    std::vector<translated::testing::HeapUse> use;
    translated::testing::HeapUse baseline;
    run([&] {
        start_world();
        baseline = translated::testing::heap_use(rdram);
        for (std::uint32_t r = 0; r < rounds; ++r) {
            for (std::uint32_t m = 0; m < 18; ++m) {
                load(m);
                release();
            }
            load(r % 18, true);
            release();
            use.push_back(translated::testing::heap_use(rdram));
        }
    });
    ASSERT_EQ(use.size(), rounds);
    for (std::uint32_t r = 0; r < rounds; ++r) ASSERT_EQ(use[r], baseline) << "round " << r;
}

TEST_F(LevelSequence, TheRegistrysSetUpKeepsOneInstancePoolALevel) {
    translated::testing::HeapUse before, after;
    run([&] {
        start_world();
        before = translated::testing::heap_use(rdram);
        load(5);
        release(false);
        after = translated::testing::heap_use(rdram);
    });
    EXPECT_EQ(after.blocks, before.blocks + 1);
    EXPECT_EQ(after.bytes, before.bytes + InstancePool::size);
}

}  // namespace
