// The picture decoder's cost where the game pays it: microseconds per tile
// call (`tile_us`; the picture job yields after each tile, so the worst tile stalls the
// next game thread), refill tiles and plain tiles apart, and whole pictures:
// the entry screen's 320 x 240 4:2:0 picture in 64 x 20 16-bit tiles with
// its half-size 4-bit mask, and a 640 x 480 picture in 64 x 32 tiles.
// Goals: the worst tile within 1 ms, the whole 320 x 240 picture within
// 15 ms. libjpeg's time for the same file stands beside them for scale.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/system_archive_writer.h"
#include "picture_decoder/picture_decoder.h"
#include "aesk_testing/translated/jpeg_reference.h"
#include "aesk_testing/translated/picture_decoder_tables.h"
#include "records/game_progress.h"
#include "records/picture_decoder.h"
#include "system/bench/system_bench_session.h"
#include "system/system_files.h"

using namespace translated::records;

namespace {

constexpr std::uint32_t name_at = 0x80530000u, params_at = 0x80530100u, status_at = 0x80530140u;
constexpr std::uint32_t pixels_at = 0x80540000u;

const picture_test::Bytes& entry_file() {
    static const picture_test::Bytes f = picture_test::cjpeg(picture_test::pattern(320, 240, 3, 31), "-sample 2x2 -quality 85");
    return f;
}
const picture_test::Bytes& mask_file() {
    static const picture_test::Bytes f = picture_test::cjpeg(picture_test::pattern(160, 120, 1, 32), "-grayscale -quality 85");
    return f;
}
const picture_test::Bytes& large_file() {
    static const picture_test::Bytes f = picture_test::cjpeg(picture_test::pattern(640, 480, 3, 33), "-sample 2x2 -quality 85");
    return f;
}

std::uint32_t job = 0;

system_bench::GameSession& session() {
    return system_bench::GameSession::get(
        [](romfixture::ImageBuilder& image) {
            system_test::ArchiveWriter(image).write(
                {{"bench", {{"entry.jpg", entry_file()}, {"mask.jpg", mask_file()}, {"large.jpg", large_file()}}}});
        },
        [](system_bench::GameSession& s) {
            s.start_file_system();
            job = s.create_job(8, 512, 10, 0x80100F00u);
            s.write_u32(main_job_id, job);
            s.write_cstring(name_at, "bench");
            s.write_u32(game_mission_file, s.call_v0(func_80004F24, {name_at}));
            system_bench::Planter planter{s};
            picture_test::plant_decoder_tables(planter);
        });
}

struct Picture {
    const char* name;
    std::uint32_t tile_width, tile_height, format, width, height;
};

// On the game thread: the opened state, or 0.
std::uint32_t open(system_bench::GameSession& s, const Picture& p) {
    s.write_cstring(name_at, p.name);
    s.write_u32(params_at + JpegDecoderParams::tile_width, (p.tile_width << 16) | p.tile_height);
    s.write_u32(params_at + JpegDecoderParams::flags, 0x150u << 16);
    s.write_u32(params_at + JpegDecoderParams::format, p.format);
    s.write_u32(params_at + JpegDecoderParams::heap_option, 0);
    return s.call_v0(ovl1_func_800A5920, {name_at, params_at, status_at, job});
}

std::uint32_t tiles_of(const Picture& p) { return (p.width / p.tile_width) * (p.height / p.tile_height); }

// Whole pictures: opening, every tile and the release.
void whole(benchmark::State& state, std::vector<Picture> pictures) {
    system_bench::GameSession& s = session();
    for (auto _ : state) {
        bool opened = true;
        s.on_game_thread([&] {
            for (const Picture& p : pictures) {
                const std::uint32_t d = open(s, p);
                if (d == 0) {
                    opened = false;
                    return;
                }
                for (std::uint32_t n = tiles_of(p); n != 0; --n) s.call_v0(ovl1_func_800A7C0C, {d, pixels_at});
                s.call_v0(ovl1_func_800A5D98, {d});
            }
        });
        if (!opened) {
            state.SkipWithError("a picture did not open");
            return;
        }
    }
}

const Picture entry{"entry.jpg", 64, 20, JpegDecoderParams::format_rgb16, 320, 240};
const Picture mask{"mask.jpg", 32, 10, JpegDecoderParams::format_grey4, 160, 120};
const Picture large{"large.jpg", 64, 32, JpegDecoderParams::format_rgb16, 640, 480};

void BM_EntryPictureWithMask(benchmark::State& state) { whole(state, {entry, mask}); }
void BM_LargePicture(benchmark::State& state) { whole(state, {large}); }

// The tile calls alone, timed on the game thread: those that refill (the
// first of each tile row) or the others. Each iteration decodes the whole
// picture, and its time is the sum of the tiles of its kind, so the run's
// length follows what is measured; the mean and the worst tile are
// counters (`tile_us`, `worst_us`).
void tiles(benchmark::State& state, const Picture& p, bool refill) {
    system_bench::GameSession& s = session();
    double worst = 0;
    double all = 0;
    std::uint64_t all_counted = 0;
    for (auto _ : state) {
        double total = 0;
        std::uint32_t counted = 0;
        s.on_game_thread([&] {
            const std::uint32_t d = open(s, p);
            if (d == 0) return;
            for (std::uint32_t n = tiles_of(p); n != 0; --n) {
                const bool refills = (s.read_u32(d + JpegDecoderState::tile_x) >> 16) == 0;
                const auto t0 = std::chrono::steady_clock::now();
                s.call_v0(ovl1_func_800A7C0C, {d, pixels_at});
                const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
                if (refills != refill) continue;
                total += took;
                ++counted;
                worst = std::max(worst, took);
            }
            s.call_v0(ovl1_func_800A5D98, {d});
        });
        if (counted == 0) {
            state.SkipWithError("no tiles of this kind");
            return;
        }
        state.SetIterationTime(total);
        all += total;
        all_counted += counted;
    }
    state.counters["tile_us"] = all_counted == 0 ? 0.0 : all / static_cast<double>(all_counted) * 1e6;
    state.counters["worst_us"] = worst * 1e6;
}

void BM_EntryRefillTile(benchmark::State& state) { tiles(state, entry, true); }
void BM_EntryPlainTile(benchmark::State& state) { tiles(state, entry, false); }
void BM_LargeRefillTile(benchmark::State& state) { tiles(state, large, true); }
void BM_LargePlainTile(benchmark::State& state) { tiles(state, large, false); }

// libjpeg's float decoding of the entry picture, for scale only.
void BM_LibjpegEntryPicture(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(picture_test::decode(entry_file(), false));
}

// The work runs on a game thread, so the benchmark's own CPU time says nothing.
BENCHMARK(BM_EntryPictureWithMask)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargePicture)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntryRefillTile)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntryPlainTile)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeRefillTile)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargePlainTile)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibjpegEntryPicture)->Unit(benchmark::kMillisecond);

}  // namespace
