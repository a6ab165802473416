// The picture job's cost where the screens pay it: microseconds from the
// post of a 320 x 240 picture in 64 x 20 tiles to its reply, with the job
// and the requester taking turns as they do in the game, and the job's own
// microseconds per tile beyond the decoder's (the decoder alone on the same
// file and tiles, timed in the same iteration). The texture routine finds
// no free slot in an empty slot table and makes nothing, so that what is
// timed is the job and the decoder. Goal: at most 20 ms per picture.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <memory>

#include "aesk_testing/translated/code_binder.h"
#include "aesk_testing/translated/jpeg_reference.h"
#include "aesk_testing/translated/picture_decoder_tables.h"
#include "aesk_testing/translated/sdk_format_image.h"
#include "aesk_testing/translated/system_archive_writer.h"
#include "picture_decoder/picture_decoder.h"
#include "pictures/pictures.h"
#include "records/addresses.h"
#include "records/game_progress.h"
#include "records/picture_decoder.h"
#include "records/pictures.h"
#include "records/textures.h"
#include "system/bench/system_bench_session.h"
#include "system/system_files.h"
#include "system/system_jobs.h"

using namespace translated::records;

namespace {

constexpr std::uint32_t name_at = 0x80530000u, params_at = 0x80530100u, status_at = 0x80530140u;
constexpr std::uint32_t ticket_at = 0x80530180u, pixels_at = 0x80540000u;
constexpr std::uint32_t width = 320, height = 240, tile_width = 64, tile_height = 20;
constexpr std::uint32_t tiles = (width / tile_width) * (height / tile_height);
constexpr std::uint32_t format = JpegDecoderParams::format_rgb16;  // the entry screen's
constexpr std::uint32_t priority = 10;  // the requester's: turns alternate

std::uint32_t requester = 0, descriptor = 0;

system_bench::GameSession& session() {
    // The job's body and the picture routines are called by address: the
    // front-end overlay is resident, its table made before the session
    // binds the main segment, and kept until after the session has ended.
    static const std::unique_ptr<translated::testing::CodeBinder> binder = [] {
        auto b = std::make_unique<translated::testing::CodeBinder>();
        b->install();
        b->bind_overlay(1);
        return b;
    }();
    return system_bench::GameSession::get(
        [](romfixture::ImageBuilder& image) {
            const picture_test::Bytes entry =
                picture_test::cjpeg(picture_test::pattern(width, height, 3, 41), "-sample 2x2 -quality 85");
            system_test::ArchiveWriter(image).write({{"pictures", {{"pics/entry.jpg", entry}}}});
        },
        [](system_bench::GameSession& s) {
            s.write_u32(current_overlay, 1);
            sdk_test::plant_format_image(s.rdram);
            system_bench::Planter planter{s};
            picture_test::plant_decoder_tables(planter);
            s.write_cstring(PictureImageData::name_format, "pics/%s");
            s.write_cstring(PictureImageData::tile_format, "%d");
            s.write_cstring(PictureImageData::mask_suffix, ".mask");
            s.write_u32(PictureImageData::opened_scale, std::bit_cast<std::uint32_t>(1.0f));
            s.write_u32(PictureImageData::built_scale, std::bit_cast<std::uint32_t>(1.0f));
            s.start_file_system();
            requester = s.create_job(8, 512, priority, 0x80100F00u);
            s.write_u32(main_job_id, requester);
            s.write_cstring(name_at, "pictures");
            s.write_u32(game_mission_file, s.call_v0(func_80004F24, {name_at}));
            // No slots: every texture the job asks for is refused at once.
            const std::uint8_t none[2] = {0, 0};
            s.write_bytes(texture_slot_count, none, 2);
            s.call_v0(ovl1_func_800A4FE8, {0x100 | priority});
            descriptor = s.call_v0(ovl1_func_800A5428, {format, tile_width, tile_height, 0});
        });
}

// On the game thread: the decoder alone over the picture's tiles, seconds.
double decoder_alone(system_bench::GameSession& s) {
    const auto t0 = std::chrono::steady_clock::now();
    s.write_cstring(name_at, "pics/entry.jpg");
    s.write_u32(params_at + JpegDecoderParams::tile_width, (tile_width << 16) | tile_height);
    s.write_u32(params_at + JpegDecoderParams::flags, 0x150u << 16);
    s.write_u32(params_at + JpegDecoderParams::format, format);
    s.write_u32(params_at + JpegDecoderParams::heap_option, 0);
    const std::uint32_t d = s.call_v0(ovl1_func_800A5920, {name_at, params_at, status_at, requester});
    if (d == 0) return -1;
    for (std::uint32_t n = tiles; n != 0; --n) s.call_v0(ovl1_func_800A7C0C, {d, pixels_at});
    s.call_v0(ovl1_func_800A5D98, {d});
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

struct Round {
    double post_to_reply = -1, decoder = -1;  // seconds
};

// On the game thread: one picture posted and waited for, taking turns with
// the job, then the decoder alone over the same tiles.
Round one_round(system_bench::GameSession& s) {
    Round r;
    s.on_game_thread([&] {
        const auto t0 = std::chrono::steady_clock::now();
        s.write_cstring(name_at, "entry.jpg");
        s.call_v0(ovl1_func_800A5078, {descriptor, name_at});
        for (std::uint32_t turn = 0; turn < 100000; ++turn) {
            if (s.call_v0(ovl1_func_800A512C, {ticket_at}) != 0) {
                r.post_to_reply = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
                break;
            }
            s.call_v0(func_800079DC, {});
        }
        if (r.post_to_reply >= 0) r.decoder = decoder_alone(s);
    });
    return r;
}

// beyond: each iteration's time is the job's own per tile beyond the
// decoder's; else the whole picture from post to reply.
void picture(benchmark::State& state, bool beyond) {
    system_bench::GameSession& s = session();
    double job_total = 0, decoder_total = 0;
    for (auto _ : state) {
        const Round r = one_round(s);
        if (r.post_to_reply < 0 || r.decoder < 0) {
            state.SkipWithError(r.post_to_reply < 0 ? "no reply came" : "the picture did not open");
            return;
        }
        // The difference of two timings can come out below zero on a busy machine.
        state.SetIterationTime(beyond ? std::max(0.0, (r.post_to_reply - r.decoder) / tiles) : r.post_to_reply);
        job_total += r.post_to_reply;
        decoder_total += r.decoder;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["tiles"] = tiles;
    state.counters["decoder_us_per_tile"] = 1e6 * decoder_total / n / tiles;
    state.counters["job_us_per_tile_beyond_decoder"] = 1e6 * (job_total - decoder_total) / n / tiles;
}

void BM_PostToReply(benchmark::State& state) { picture(state, false); }
void BM_JobPerTileBeyondDecoder(benchmark::State& state) { picture(state, true); }

}  // namespace

BENCHMARK(BM_PostToReply)->UseManualTime()->Unit(benchmark::kMillisecond);
// Each iteration is a whole picture however small its time per tile: a
// fixed count, or the framework would run thousands.
BENCHMARK(BM_JobPerTileBeyondDecoder)->UseManualTime()->Iterations(40)->Unit(benchmark::kMicrosecond);
