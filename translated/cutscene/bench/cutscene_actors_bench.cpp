// Cost of one frame of the cutscene's actors (goal: below 2 ms): 63 actors,
// 62 of them models under one holder, each with its 11 values as tracks of
// 500 keys; once all shown, once all hidden, when every model is searched
// for among its siblings and taken out of the holder's children.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>

#include "aesk_testing/bench/rdram_machine.h"
#include "aesk_testing/translated/game_data.h"
#include "assets/tests/assets_frame_data.h"
#include "cutscene/cutscene.h"
#include "records/assets.h"
#include "records/cutscene.h"
#include "records/heap_block.h"

namespace {

using namespace translated::records;
using A = CutsceneActor;
using D = CutsceneData;
using S = CutsceneActorState;

// Together 63 * 11 * 500 = 346,500 keys, all of which must fit in the 6 MiB between data and
// player below.
constexpr std::uint32_t actors = 63, tracks = 11, keys_per_track = 500;
// The regions must not overlap. Instances lie 0x100 apart, so that of actor 62 begins at
// 0x80723E00, below the one model record they all share.
constexpr std::uint32_t data = 0x80100000u, player = 0x80700000u, states = 0x80710000u, instances = 0x80720000u,
                        model = 0x8072C000u;
constexpr float coefficients[6] = {-0.5f, 0.5f, -2.5f, 1.5f, -1.5f, 1.0f};

struct Machine : aesk_testing::RdramMachine {
    void real(std::uint32_t a, float v) { word(a, std::bit_cast<std::uint32_t>(v)); }
    void byte(std::uint32_t a, std::uint32_t v) { mips::sb(rdram, mips::addr(a), v); }
    // With hidden set, the models are marked hidden and the frame takes them out of the holder's
    // children instead of leaving them linked.
    explicit Machine(bool hidden) {
        translated::testing::plant(rdram, assets_test::frame_game_data());
        assets_test::set_up_view(rdram, player);
        for (std::uint32_t i = 0; i < 6; ++i) real(CutsceneTrackData::coefficients + 4 * i, coefficients[i]);
        real(CutsceneTrackData::bound, 1.0f);
        real(CutsceneTrackData::least_spacing, 1.0e-4f);
        // 2^32 as a double, the amount an unsigned word with its top bit set lacks after a signed
        // conversion.
        mips::store_u64(rdram, mips::addr(CutsceneTrackData::unsigned_correction), std::bit_cast<std::uint64_t>(4294967296.0));
        for (const std::uint32_t a : {CutsceneActorFrame::place_divisor, CutsceneActorFrame::turn_divisor,
                                      CutsceneActorFrame::world_scale, CutsceneActorFrame::scale_factor,
                                      CutsceneActorFrame::plain_scale})
            real(a, 1.0f);
        real(CutsceneActorFrame::animation_period, 100.0f);
        // With each kind's scale and scale_factor at 1, a model's scale comes out as its track's
        // value or as 1, whichever way its name compares with the prefix.
        for (std::uint32_t k = 0; k < CutsceneModelEntry::kinds; ++k) real(CutsceneModelEntry::at(k) + CutsceneModelEntry::scale, 1.0f);
        word(CutsceneAddresses::loaded_data, data);
        word(CutsceneAddresses::actor_states, states);
        const std::uint32_t size = D::keys + CutsceneKey::size * actors * tracks * keys_per_track;
        word(data - HeapBlock::header_size + HeapBlock::size, size);
        word(data + D::frame_count, 600);
        mips::sh(rdram, mips::addr(data + D::actor_count), actors);
        // Runs on across actors and tracks, so that no two tracks share keys: track t of actor k
        // begins at key (11 * k + t) * 500, which is 5500 for actor 1's first.
        std::uint32_t key = 0;
        for (std::uint32_t k = 0; k < actors; ++k) {
            const std::uint32_t d = data + D::actor_at(k);
            byte(d + A::name, 'a');
            // The models name no parent bits, which makes actor 0 their parent.
            byte(d + A::flags, A::animated | (k == 0 ? A::no_parent : A::has_model));
            for (std::uint32_t t = 0; t < tracks; ++t) {
                // The eleven track words are taken to lie in a row from position on, so t == 2 is
                // the depth and t == 3 the scale.
                word(d + A::position + 4 * t, key);
                for (std::uint32_t j = 0; j < keys_per_track; ++j, ++key) {
                    const std::uint32_t at = data + D::key_at(key);
                    // Small moves about a point before the view.
                    real(at + CutsceneKey::value, t == 2 ? 30.0f + k : t == 3 ? 1.0f : 0.01f * j);
                    real(at + CutsceneKey::slope, 0.001f);
                    // Keys start 0.002 apart, but the last starts far past any progress the run
                    // reaches, so a key always follows the one in force.
                    real(at + CutsceneKey::start, j + 1 == keys_per_track ? 1.0e5f : static_cast<float>(j) / keys_per_track);
                }
            }
            const std::uint32_t s = states + S::size * k;
            // No animation and no effect tree: the time measured is that of placing, linking and
            // culling.
            word(s + S::animation_list, S::no_handle);
            byte(s + S::effect_tree, S::no_tree);
            byte(s + S::hidden, hidden && k != 0 ? 1 : 0);
            if (k == 0) continue;
            word(s + S::instance, instances + 0x100 * k);
            word(instances + 0x100 * k + ModelInstance::model, model);
        }
        real(model + ModelRecord::radius_scale, 1.0f);
    }
};

void BM_CutsceneActorsFrame(benchmark::State& state) {
    Machine m(state.range(0) != 0);
    float progress = 0.0f;
    for (auto _ : state) {
        // Each frame pushes the holder in front of the list's head. Were the last frame's head
        // left here, the holder would become its own successor and the list would never end.
        m.word(player + view_record::root, 0);
        m.call(ovl2_func_800993F0, {player, data, std::bit_cast<std::uint32_t>(progress), std::bit_cast<std::uint32_t>(1.0f / 60)});
        // 600 frames cross the whole time line, so the linear key search is averaged over near and
        // far keys.
        progress += 1.0f / 600;
        if (progress >= 1.0f) progress = 0.0f;
    }
}
BENCHMARK(BM_CutsceneActorsFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
