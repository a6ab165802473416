// The radar's picture and frame on the fixture grid: a full rebuild (32
// column fills), and a frame with 64 blips painted, last frame's 64 taken
// off and one row and one column of scroll. Goal: a frame under 50 us.
// And the HUD controller's frame over the same radar (messages 3 and 4,
// the menu closed, the pictures' files missing). Goal: under 60 us.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>

#include "aesk_testing/translated/code_binder.h"
#include "aesk_testing/translated/task_machine.h"
#include "mission_hud/mission_hud.h"
#include "mission_hud/tests/radar_values.h"
#include "records/addresses.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/effect_tasks.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/mission_core.h"
#include "records/mission_hud.h"
#include "records/mission_level.h"
#include "records/mission_music.h"
#include "records/object_state_record.h"
#include "records/textures.h"
#include "tasks/tasks.h"

using namespace translated::records;

namespace {

using S = ObjectStateRecord;

// Plants the records the radar's creation and its frame are run against, then creates the radar
// and keeps its address in record. Each benchmark builds its own machine, so none starts from
// memory another has changed.
struct RadarMachine : translated::testing::TaskMachine {
    static constexpr std::uint32_t view_block = 0x80600000u, instance = 0x80600100u, model = 0x80600200u;
    static constexpr std::uint32_t names = 0x80600300u, viewer = 0x80600400u, objects = 0x80601000u;
    static constexpr std::uint32_t words = 0x80600500u;
    std::uint32_t record = 0;

    // Stores the float's bit pattern as a word: 1.0f goes in as 0x3F800000.
    void real(std::uint32_t at, float v) { word(at, std::bit_cast<std::uint32_t>(v)); }
    // Writes x and z only, at offsets 0 and 8 of the position; the word between them keeps its
    // value.
    void player(float x, float z) {
        real(S::at(0) + S::position, x);
        real(S::at(0) + S::position + 8, z);
    }

    RadarMachine() {
        radar_test::plant_radar_values(rdram);
        translated::testing::plant_ground_grid(rdram, radar_test::radar_grid());
        // A view model without the radar's part.
        word(ViewModelData::current_block, view_block);
        word(view_block + ViewModelBlock::instance, instance);
        word(instance + ModelInstance::model, model);
        word(model + ModelRecord::mesh_names, names);
        word(names, 0);
        word(AimPointData::current_viewer, viewer);
        mips::sh(rdram, mips::addr(viewer + CameraRecord::mode), 0);
        word(ProgressRecord::address + ProgressRecord::unlock_flag_word, 0);
        mips::sh(rdram, mips::addr(texture_slot_count), 0);
        real(MissionFrame::hud_opacity, 1.0f);
        real(MusicConstants::zone_distance_copy, 20.0f);
        mips::sh(rdram, mips::addr(ListedRecords::count), 0);
        player(8.5f, 6.5f);
        // A forward of (0.6, 0.8) has length one, since 0.36 + 0.64 = 1.
        real(S::at(0) + S::forward, 0.6f);
        real(S::at(0) + S::forward + 8, 0.8f);
        // 64 objects in the window: the queue is full every frame.
        const std::uint32_t head = call(func_800359C8, {0});
        // The head goes in list slot 20, the number the blip table's first row names below. The
        // two must agree for the blips to come from these objects.
        mips::sh(rdram, mips::addr(ObjectListHeads::at(20)), head);
        // An eight by eight square with 1.5 between neighbours: i = 10 lands at x = 2 * 1.5 + 2 =
        // 5 and z = 1 * 1.5 + 2 = 3.5, and i = 63 at 12.5 on both axes.
        for (std::uint32_t i = 0; i < 64; ++i) {
            const std::uint32_t block = objects + 16 * i;
            real(block, float(i % 8) * 1.5f + 2.0f);
            real(block + 4, 0.0f);
            real(block + 8, float(i / 8) * 1.5f + 2.0f);
            // The creation call returns a handle, which the next call turns into the record's
            // address; the object can only be hung on the record.
            const std::uint32_t task = call(func_800373BC, {handler_vram, 0, 0, 3});
            const std::uint32_t r = call(func_8003750C, {task});
            word(r + GameTaskRecord::object, block);
            call(func_80035A54, {head, r});
        }
        mips::sb(rdram, mips::addr(RadarBlipTable::at(0) + RadarBlipTable::list), 20);
        mips::sb(rdram, mips::addr(RadarBlipTable::at(0) + RadarBlipTable::colour), 5);
        // The second row carries the end mark, so the table has one live row.
        mips::sb(rdram, mips::addr(RadarBlipTable::at(1)), RadarBlipTable::end);
        // Runs after all the planting above. The two words take the radar's node and its matrix,
        // the same outputs the controller's set-up passes.
        record = call(ovl0_func_800B5D80, {words, words + 4});
    }
};

// One iteration is the whole rebuild, so the time reported is for 32 columns, -16 to 15. A
// negative column travels as its two's complement word: -16 is 0xFFFFFFF0.
void BM_RadarRebuild(benchmark::State& state) {
    RadarMachine m;
    for (auto _ : state) {
        for (std::int32_t c = -16; c < 16; ++c) m.call(ovl0_func_800B5A60, {m.record, std::uint32_t(c)});
    }
}
BENCHMARK(BM_RadarRebuild)->Unit(benchmark::kMicrosecond);

void BM_RadarFrame(benchmark::State& state) {
    RadarMachine m;
    // One frame outside the timing, so that the first timed one already has an earlier frame's
    // blips to take off.
    m.call(ovl0_func_800B7840, {m.record});
    bool away = false;
    for (auto _ : state) {
        // One cell further along both axes, then back: a row and a column
        // of scroll every frame.
        away = !away;
        // Going back and forth by 2.0 keeps the player on the fixture grid however many iterations
        // the library chooses.
        m.player(away ? 10.5f : 8.5f, away ? 8.5f : 6.5f);
        m.call(ovl0_func_800B7840, {m.record});
    }
}
BENCHMARK(BM_RadarFrame)->Unit(benchmark::kMicrosecond);

// The overlay bound: the task system reaches the controller by address.
struct OverlayBound {
    translated::testing::CodeBinder binder;
    OverlayBound() {
        binder.install();
        binder.bind_overlay(missions_overlay);
    }
};
// The order of the bases matters: C++ builds them left to right, so the overlay is bound before
// RadarMachine's constructor makes its first call.
struct HudMachine : OverlayBound, RadarMachine {};

void BM_HudFrame(benchmark::State& state) {
    HudMachine m;
    // These blocks start above the 64 object positions, which end at 0x80601400.
    constexpr std::uint32_t names = 0x80602000u, time = 0x80602100u, draw = 0x80602200u, layer = 0x80602240u;
    // Marks each bucket as empty; a bucket left at zero would hold the value 0 instead of the none
    // mark.
    for (std::uint32_t b = 0; b < ModelRegistry::bucket_count; ++b)
        mips::sh(m.rdram, mips::addr(ModelRegistry::buckets + 2 * b), ModelRegistry::none);
    // The zero bytes after the text are needed: the set-up walks each name up to its terminator.
    for (std::uint32_t i = 0; i < 8; ++i) mips::sb(m.rdram, mips::addr(names + i), "hud/a\0\0\0"[i]);
    for (std::uint32_t t = 0; t < 8; ++t) m.word(HudTables::gauge_names + 4 * t, names);
    for (std::uint32_t l = 0; l < 4; ++l) m.word(HudTables::label_names + 4 * l, names);
    m.word(game_mission_file, 0xFFFFFFFFu);
    // The list must exist before the controller is created, because its set-up ends by linking the
    // task into it.
    mips::sh(m.rdram, mips::addr(ObjectListHeads::at(HudGlobals::task_list)), m.call(func_800359C8, {0}));
    m.call(ovl0_func_800B57FC, {});
    // The handle left in the globals is turned into the task record, which the handler takes as
    // its first argument.
    const std::uint32_t hud = m.call(func_8003750C, {mips::lhu(m.rdram, mips::addr(HudGlobals::task_handle))});
    m.word(draw + HudDrawRecord::layer, layer);
    // The two list heads lie at 0x80602280 and 0x80602284, past the layer record at 0x80602240.
    m.word(draw + HudDrawRecord::backdrop_list, draw + 0x80);
    m.word(draw + HudDrawRecord::model_list, draw + 0x84);
    m.word(layer + HudSpriteLayer::width, 320);
    m.word(layer + HudSpriteLayer::height, 240);
    m.real(time, 1.0f / 60);
    for (auto _ : state) {
        // Each draw pushes the same sprites and nodes again, so the three lists are emptied before
        // every frame.
        m.word(layer + HudSpriteLayer::head, 0);
        m.word(draw + 0x80, 0);
        m.word(draw + 0x84, 0);
        // Message 3 takes the address of the frame time, not the time itself; message 4 then draws
        // the state this update left.
        m.call(ovl0_func_800B1724, {hud, 3, time});
        m.call(ovl0_func_800B1724, {hud, 4, draw});
    }
}
BENCHMARK(BM_HudFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
