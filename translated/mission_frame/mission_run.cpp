// The mission's frame loop and its tear-down: each frame takes its time
// step from the frame statistics, serves the requests, runs the phase's
// step, updates and draws the object groups and hands the frame to the
// graphics thread, until a phase or the script asks the loop to end.
#include "mission_frame/mission_frame.h"

#include <bit>

#include "assets/assets.h"
#include "camera/camera.h"
#include "common/routine_support.h"
#include "display_list/display_list.h"
#include "effect_tasks/effect_tasks.h"
#include "effects/effects.h"
#include "frame/frame_controllers.h"
#include "frontend/frontend.h"
#include "level/level.h"
#include "level_objects/level_objects.h"
#include "math/math.h"
#include "mission_core/mission_core.h"
#include "mission_music/mission_music.h"
#include "mission_objects/mission_objects.h"
#include "records/camera.h"
#include "records/frame_cycle.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/mission_core.h"
#include "records/model_mesh.h"
#include "records/sky.h"
#include "speech_queue/speech_queue.h"
#include "tasks/tasks.h"
#include "terrain/terrain.h"
#include "text/text.h"
#include "texture_files/texture_files.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
namespace support = translated::support;

namespace {

using M = MissionFrame;
using V = CameraViewRecord;

// The frame's stack: the frame statistics, the frame step whose address the
// update message carries, and the view description of the draw message.
constexpr std::int32_t statistics_slot = 0x18;
// Each offset is built on the one before, so a change in a record's size moves everything after it
// and the frame grows to match.
constexpr std::int32_t step_slot = statistics_slot + FrameStatistics::size;
constexpr std::int32_t description_slot = step_slot + 8;
constexpr std::int32_t ra_slot = description_slot + ViewDrawContext::size;
constexpr std::int32_t frame_size = ra_slot + 4;

// The word is read again at each call, so a flag changed by a handler or the script is seen by the
// next test in the same frame. With several bits in the mask, one of them is enough.
bool flag_set(std::uint8_t* rdram, std::uint32_t bit) { return (mips::lw(rdram, addr(mission_flags)) & bit) != 0; }

bool progress_flag_set(std::uint8_t* rdram, std::uint32_t bit) {
    return (mips::lw(rdram, addr(GameProgress::address + GameProgress::flags)) & bit) != 0;
}

void add_float(std::uint8_t* rdram, gpr at, float step) {
    support::store_float(rdram, at, support::load_float(rdram, at) + step);
}

// The addition wraps, so a counter at its highest value goes back to 0.
void count(std::uint8_t* rdram, std::uint32_t counter) {
    mips::sw(rdram, addr(counter), mips::addu(mips::lw(rdram, addr(counter)), 1));
}

// The step travels in f12, the register for a first float argument. A float result comes back in
// f0 and must be read before another call; frame_step does so.
void call_with_step(std::uint8_t* rdram, RegisterContext* ctx, GeneratedFunction* fn, float step) {
    mips::set_fpr_s(ctx, 12, step);
    fn(rdram, ctx);
}

// The group number is first turned into the half-word handle kept in ObjectListHeads. What the
// argument means depends on the message: the address of the step for an update, the address of the
// view description for a draw.
void send(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t group, std::uint32_t message, gpr argument) {
    support::call(rdram, ctx, func_80035CAC, {mips::lhu(rdram, addr(ObjectListHeads::at(group))), message, argument});
}

// The measured frame time rounded to whole display periods within the
// overlay's limits; a recorded demo replaces it with its own.
float frame_step(std::uint8_t* rdram, RegisterContext* ctx, gpr statistics) {
    // This call fills the statistics record, so the two loads below must follow it.
    support::call(rdram, ctx, func_80009F70, {statistics});
    const float t = support::load_float(rdram, statistics + FrameStatistics::submission_seconds);
    const float q = support::load_float(rdram, statistics + FrameStatistics::frame_period);
    mips::set_fpr_s(ctx, 12, t);
    mips::set_fpr_s(ctx, 14, q);
    // The routine takes the time in f12 and the period in f14. Its result in f0 is the third
    // argument of the rounding below, so no other translated call may come between them.
    func_80017DC0(rdram, ctx);
    float step = translated::frontend::rounded_frame_time(
        t, q, mips::fpr_s(ctx, 0), support::image_float(rdram, M::step_rounding_fraction),
        support::image_float(rdram, M::step_lower), support::image_float(rdram, M::step_upper));
    // In a menu mission the rounded step is only an input: what the routine leaves in f0 becomes
    // the step for the whole frame.
    if (progress_flag_set(rdram, progress_menu_mission)) {
        call_with_step(rdram, ctx, ovl0_func_800B0B10, step);
        step = mips::fpr_s(ctx, 0);
    }
    return step;
}

// Each request whose bit is set goes to its handler; a handler that is not
// done yet keeps its bit for the next frame.
void serve_requests(std::uint8_t* rdram, RegisterContext* ctx, float step) {
    static constexpr const char* routine = "ovl0_func_800EC264";
    // Requests are served in table order, not in the order they were raised. That order matters
    // when one handler changes the phase that the next one tests.
    for (std::uint32_t i = 0;; ++i) {
        // A table without its end marker stops the program here, so the loop cannot run on and
        // call whatever words follow it.
        if (i == MissionRequestTable::most_entries) {
            support::stop(routine, "a request table without its end:", MissionRequestTable::address);
        }
        const gpr entry = addr(MissionRequestTable::at(i));
        const std::uint32_t number = mips::lbu(rdram, entry + MissionRequestTable::bit_number);
        if (number == MissionRequestTable::end_marker) return;
        // The number is kept within 0 to 31, since a shift of a 32-bit value by more is undefined.
        // Number 5 gives 0x20.
        const std::uint32_t bit = 1u << (number & 31);
        const gpr requests = addr(CameraGlobals::mission_event_flags);
        if ((mips::lw(rdram, requests) & bit) == 0) continue;
        const gpr handler = mips::lw(rdram, entry + MissionRequestTable::handler);
        // The step goes to the handler as its raw float bits in an integer register, because an
        // argument that follows an integer one is passed that way.
        if (support::call_address(rdram, ctx, mips::lo32(handler), {number, support::float_gpr(step)}) != 0) {
            // The word is read again after the handler, so bits it raised or cleared itself are
            // kept and just the served bit is removed. Using the value read before the call would
            // lose them.
            mips::sw(rdram, requests, mips::lw(rdram, requests) & ~bit);
        }
    }
}

// The phase word picks the routine, and the order of the array must match the phase numbers. Entry
// 2 is empty, so that phase has no step of its own. Requests are served first, so a phase they
// start takes its first step in the same frame.
void phase_step(std::uint8_t* rdram, RegisterContext* ctx, float step) {
    static GeneratedFunction* const steps[] = {ovl0_func_800EC9AC, ovl0_func_800ED810, nullptr, ovl0_func_800ED708,
                                                ovl0_func_800ED6AC, ovl0_func_800ED764, ovl0_func_800ED76C};
    const std::uint32_t phase = mips::lo32(mips::lw(rdram, addr(CameraGlobals::mission_end_code)));
    // A phase past the end of the array is ignored, just like an empty entry.
    if (phase >= std::size(steps) || steps[phase] == nullptr) return;
    call_with_step(rdram, ctx, steps[phase], step);
}

// While updates are held, func_8003CEF0 still runs but is given a step of zero, and all the rest
// is skipped. The clocks therefore stand still during a pause.
void update(std::uint8_t* rdram, RegisterContext* ctx, float step, gpr step_word) {
    if (flag_set(rdram, mission_flag_hold_update)) {
        call_with_step(rdram, ctx, func_8003CEF0, 0.0f);
        return;
    }
    // Both clocks run in any phase as long as updates are not held, not just in play.
    add_float(rdram, addr(M::mission_elapsed), step);
    add_float(rdram, addr(M::mission_clock), step);
    // The script's float slots are timers here: each one grows by the step, so a slot set to 0
    // later holds the seconds since then.
    for (std::uint32_t i = 0; i < MissionScript::flag_count; ++i) add_float(rdram, addr(MissionScript::float_slots) + 4 * i, step);
    // The script routine runs in the play phase alone, so the script does not act while a result,
    // a re-entry or the letterbox is going on. The groups below are updated in those phases too.
    if (mips::lw(rdram, addr(CameraGlobals::mission_end_code)) == M::phase_play) {
        // The mission's own per-frame routine, with the caller's other registers.
        ctx->r[mips::a1] = M::update_message;
        call_with_step(rdram, ctx, ovl0_func_800B8C28, step);
    }
    // The message carries the address of the step in the loop's stack frame, not the step itself.
    // The word must therefore hold this frame's step before the first message goes out.
    for (std::uint32_t group : M::updated_groups) send(rdram, ctx, group, M::update_message, step_word);
    call_with_step(rdram, ctx, func_8003CEF0, step);
    call_with_step(rdram, ctx, ovl0_func_800EBB90, step);
}

// All this runs during a pause as well, and with the full step. Work that must stop with the game
// belongs in update, and work that must go on belongs here.
void always_update(std::uint8_t* rdram, RegisterContext* ctx, float step, gpr step_word) {
    call_with_step(rdram, ctx, func_8005BD50, step);
    call_with_step(rdram, ctx, func_8004D544, step);
    send(rdram, ctx, M::always_updated_group, M::update_message, step_word);
    support::call(rdram, ctx, func_800475C0, {});
    call_with_step(rdram, ctx, func_8004ABF0, step);
    call_with_step(rdram, ctx, func_8005B12C, step);
    call_with_step(rdram, ctx, ovl0_func_800E0DB8, step);
    support::call(rdram, ctx, func_8003F1D0, {});
    // The counter grows once per pass of the loop, paused frames included, so it is no measure of
    // game time.
    count(rdram, M::update_frame_counter);
    support::call(rdram, ctx, func_8001277C, {});
    support::call(rdram, ctx, func_800097C4, {});
    support::call(rdram, ctx, func_8004AB7C, {});
}

// The frame's lists start empty: the description's list words, and the
// list cursor back at its room.
void empty_lists(std::uint8_t* rdram, gpr view) {
    for (std::uint32_t i = 0; i < V::more_layer_count; ++i) mips::sw(rdram, view + V::more_layers + 4 * i, 0);
    mips::sw(rdram, view + V::render_record, 0);
    // The cursor points into the same view record, so new entries overwrite those of the last
    // frame.
    mips::sw(rdram, view + V::list_cursor, view + V::list_room);
}

void draw(std::uint8_t* rdram, RegisterContext* ctx, gpr view, gpr description) {
    static constexpr const char* routine = "ovl0_func_800EC264";
    const gpr scene = view + V::scene;
    // The description holds the addresses of the list heads, not the lists themselves. What the
    // groups add through it therefore lands in the view record.
    mips::sw(rdram, description + ViewDrawContext::view, scene);
    for (std::uint32_t i = 0; i < V::more_layer_count; ++i) {
        mips::sw(rdram, description + ViewDrawContext::sky_list + 4 * i, view + V::more_layers + 4 * i);
    }
    mips::sw(rdram, description + ViewDrawContext::rect_list, view + V::render_record);
    // A float zero has all bits clear, so this store empties the list word just as an integer zero
    // would.
    support::store_float(rdram, view + V::render_record, 0.0f);
    mips::sw(rdram, view + V::list_cursor, view + V::list_room);
    const gpr camera = support::checked(routine, mips::lw(rdram, view + V::current_camera), CameraRecord::size);
    // The description's frame is made from the camera's matrix here, and the node below takes its
    // first three words from it, so this must come first.
    support::call(rdram, ctx, func_80051578, {description + ViewDrawContext::frame, camera + CameraRecord::matrix});

    const gpr node = view + V::frame_node;
    const gpr mesh = view + V::frame_mesh;
    // The node and its mesh live in the view record and are used again each frame. Links left from
    // the last frame would tie the new list to old nodes, so they are cleared before use.
    for (std::uint32_t field : {ModelNode::first_child, ModelNode::parent, ModelNode::previous, ModelNode::next}) {
        mips::sw(rdram, node + field, 0);
    }
    mips::sw(rdram, node + ModelNode::mesh_word, 0);
    mips::sw(rdram, node + ModelNode::meshes, mesh);
    const gpr matrix = description + ViewDrawContext::frame;
    support::call(rdram, ctx, func_800180B0,
                  {node + ModelNode::matrix, mips::lw(rdram, matrix), mips::lw(rdram, matrix + 4), mips::lw(rdram, matrix + 8)});
    for (std::uint32_t field : {ModelMesh::next, ModelMesh::previous, ModelMesh::shared}) mips::sw(rdram, mesh + field, 0);
    mips::sw(rdram, mesh + ModelMesh::flags, M::view_mesh_flags);
    for (std::uint32_t field : {ModelMesh::lights, ModelMesh::vertex_count, ModelMesh::word_18, ModelMesh::geometry}) {
        mips::sw(rdram, mesh + field, 0);
    }
    support::call(rdram, ctx, func_80012900, {mesh});
    // The mesh is made ready first and then shown to the groups through the description, so all of
    // them add to the same one. This must come before the draw messages.
    mips::sw(rdram, description + ViewDrawContext::point_sprites, mesh);

    for (std::uint32_t group : M::drawn_groups) send(rdram, ctx, group, M::draw_message, description);
    const std::uint32_t view_task = mips::lhu(rdram, addr(M::view_task));
    // The task made in the set-up draws just when there is a single view and its creation gave a
    // real handle.
    if (mips::lw(rdram, addr(CameraGlobals::view_count)) == 1 && view_task != no_task) {
        support::call(rdram, ctx, func_80035CAC, {view_task, M::draw_message, description});
    }
    support::call(rdram, ctx, func_8004D3C8, {scene});
    // The root is read after the groups and func_8004D3C8 have run, so that whatever they put in
    // the scene is part of the list the node is joined to.
    const gpr head = mips::lw(rdram, scene + view_record::root);
    if (head != 0) {
        mips::sw(rdram, node + ModelNode::next, head);
        mips::sw(rdram, head + ModelNode::previous, node);
    } else {
        mips::sw(rdram, node + ModelNode::next, 0);
    }
    support::store_float(rdram, node + ModelNode::previous, 0.0f);
    // The node becomes the new head. If the root led to A, it now leads to the node, the node's
    // next is A and A's previous is the node; an empty scene ends up with the node alone.
    mips::sw(rdram, scene + view_record::root, node);
}

void background(std::uint8_t* rdram, RegisterContext* ctx, gpr view) {
    const gpr blank = addr(M::blank_frames);
    // The count is read as signed, so a negative value also means that the black frames are over.
    // From 2, two frames are black and the third has the level's colour.
    const std::int32_t left = static_cast<std::int32_t>(mips::lw(rdram, blank));
    if (left <= 0) {
        const gpr colour = addr(level_colour);
        support::call(rdram, ctx, func_80012998, {mips::lbu(rdram, colour), mips::lbu(rdram, colour + 1), mips::lbu(rdram, colour + 2)});
        support::call(rdram, ctx, func_8004A484, {});
        return;
    }
    // The first frames are drawn black, with no camera's view in them.
    support::call(rdram, ctx, func_80012998, {0, 0, 0});
    if (mips::lbu(rdram, view + V::active) != 0) {
        // The view was already drawn earlier in this frame. Emptying its lists and its root throws
        // that work away, so nothing shows over the black.
        empty_lists(rdram, view);
        support::call(rdram, ctx, func_800129E4, {0});
        support::call(rdram, ctx, func_800129B4, {1});
        mips::sw(rdram, view + V::scene + view_record::root, 0);
        mips::sw(rdram, view + V::pass_words, 0);
        mips::sw(rdram, view + V::pass_words + 4, 0);
        support::call(rdram, ctx, func_80011394, {view + V::scene});
    }
    mips::sw(rdram, blank, mips::addu(mips::lw(rdram, blank), -1));
}

}  // namespace

// The order within a frame matters: the step is measured first, requests may then change the
// phase, the phase and the groups use the step, and the picture is built from the updated objects.
// The description and the step live in this routine's stack frame, so their addresses hold for the
// whole loop.
void ovl0_func_800EC264(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800EC264");
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    mips::sw(rdram, addr(M::blank_frames), M::first_blank_frames);
    // A menu mission is made ready before the first step is measured, since frame_step asks the
    // same group of routines for its time.
    if (progress_flag_set(rdram, progress_menu_mission)) {
        support::call(rdram, ctx, ovl0_func_800B0AB0, {mips::lbu(rdram, addr(GameProgress::address + GameProgress::menu_mission))});
    }
    const gpr view = addr(V::address);
    const gpr step_word = frame.slot(step_slot);
    const gpr description = frame.slot(description_slot);
    // The flag is tested between frames, so a frame in which it is raised is still finished and
    // handed over.
    while (!flag_set(rdram, mission_flag_leave)) {
        const float step = frame_step(rdram, ctx, frame.slot(statistics_slot));
        support::store_float(rdram, step_word, step);
        support::call(rdram, ctx, func_80003724, {});
        call_with_step(rdram, ctx, ovl0_func_800B065C, step);
        serve_requests(rdram, ctx, step);
        phase_step(rdram, ctx, step);
        update(rdram, ctx, step, step_word);
        always_update(rdram, ctx, step, step_word);
        if (mips::lbu(rdram, view + V::active) != 0) draw(rdram, ctx, view, description);
        // The flag is tested again after the requests, so a pause taken in this frame already
        // stops these two routines.
        if (!flag_set(rdram, mission_flag_hold_update)) {
            call_with_step(rdram, ctx, func_8004BE50, step);
            call_with_step(rdram, ctx, func_8004C5C8, step);
        }
        call_with_step(rdram, ctx, func_8003D814, step);
        background(rdram, ctx, view);
        count(rdram, game_frame_counter);
        support::call(rdram, ctx, func_80009E3C, {});
        support::call(rdram, ctx, func_8000A3A8, {});
    }
    support::call(rdram, ctx, func_8000A2A4, {});
}

void ovl0_func_800ED590(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800ED590");
    support::Frame frame(rdram, ctx, 0x18, 0x10);
    // Truncated unsigned as the game's compiler converts it: a time at or
    // past 2^31 keeps its top bit, and so does a negative one's wrap, both
    // then held at the most.
    std::uint32_t whole = mips::trunc_u_s(support::load_float(rdram, addr(M::mission_elapsed)), 2147483648.0f);
    // The time is cut to whole seconds and held at the most allowed, so 75.9 is kept as 75. The
    // result goes to a word of its own and the float is left unchanged.
    if (whole > M::elapsed_most) whole = M::elapsed_most;
    mips::sw(rdram, addr(M::mission_elapsed_whole), whole);
    call_with_step(rdram, ctx, ovl0_func_800E0C70, support::image_float(rdram, M::music_fade_out));
    // The releases run one by one in the order written, the engine's first and the overlay's own
    // four last. The music's fade is started before any of them.
    for (GeneratedFunction* release :
         {func_8005C270, func_8005C334, func_8004DB40, func_80056404, func_8005A32C, func_8004D0D4, func_800371A8, func_80038F18,
          func_8005B2E0, func_8005B300, func_8004C27C, func_80050A38, func_80036FC8, func_8003EE88, func_8003CA98,
          ovl0_func_800E1600, ovl0_func_800EBB2C, ovl0_func_800B8BF0, ovl0_func_800DDFD4}) {
        support::call(rdram, ctx, release, {});
    }
}
