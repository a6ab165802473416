// The homing shots of codes 10, 11, 13 and 14: their creation with the
// ground light and the trail, the flight (straight, homing or falling) with
// the path sweep and the shared loop-sound voices, the explosion, the
// commands and the split into seven.
#include <cmath>

#include "assets/assets.h"
#include "collision/collision.h"
#include "common/routine_support.h"
#include "effect_tasks/effect_tasks.h"
#include "ground/ground.h"
#include "level_objects/level_objects.h"
#include "math/math.h"
#include "records/addresses.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/collision.h"
#include "records/effects.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/shots.h"
#include "records/sound.h"
#include "records/terrain.h"
#include "shots/shots.h"
#include "sound/sound_positional.h"
#include "tasks/tasks.h"

using namespace translated::records;
namespace support = translated::support;
using gpr = mips::gpr;
using B = ProjectileBlock;
using G = ProjectileGlobals;
using C = ProjectileBlockConstants;
using L = LightParameters;
using M = ProjectileCommand;

namespace {

// Passed to the pointer checks and stops, so a failure inside any helper of the handler names the
// routine it served.
constexpr const char* handler_name = "func_80057208";
constexpr const char* split_name = "func_80056F0C";

// The handler's frame: the callees' words, the light parameters, the hit
// record, the contact, the trail's offset, the aim point.
constexpr std::int32_t frame_size = 0xD0;
// The slots must not overlap the words passed on the stack to callees, which start at sp+0x10. The
// longest call here, the one that starts a shared voice, passes six such words, 0x10 to 0x27, so
// the first slot can begin at 0x28 and no lower.
constexpr std::int32_t light_slot = 0x28;
constexpr std::int32_t hit_slot = 0x48;
constexpr std::int32_t contact_slot = 0x58;
constexpr std::int32_t offset_slot = 0x80;
// Filled by the callee when the target has a model; otherwise the aim pointer leads straight into
// the target's own data and this slot stays unused.
constexpr std::int32_t aim_slot = 0x90;
constexpr std::int32_t ra_slot = 0xCC;

// The split's frame: the callees' words, the target search, the launch
// frame, the command, the side axis and the two quaternions and their
// product.
constexpr std::int32_t split_frame_size = 0x100;
// The longest call of the split passes three stack words, 0x10 to 0x1B, which leaves 0x20 free.
// The search record then runs to 0x47, below the launch frame at 0x50.
constexpr std::int32_t search_slot = 0x20;
constexpr std::int32_t launch_slot = 0x50;
constexpr std::int32_t command_slot = 0x80;
constexpr std::int32_t side_slot = 0xA0;
constexpr std::int32_t qt_slot = 0xB0;
constexpr std::int32_t qh_slot = 0xC0;
constexpr std::int32_t q_slot = 0xD0;
constexpr std::int32_t split_ra_slot = 0xFC;

// The target search record the missions overlay fills.
struct TargetSearch {
    // Seven handles of two bytes end at 0x16, so two bytes of padding precede word2; the three
    // floats from 0x1C end exactly at the size, 0x28.
    static constexpr std::uint32_t word0 = 0x00, word1 = 0x04;
    static constexpr std::uint32_t handles = 0x08;  // 7 u16
    static constexpr std::uint32_t word2 = 0x18;
    static constexpr std::uint32_t position = 0x1C;  // 3 floats
    static constexpr std::uint32_t size = 0x28;
    static constexpr std::uint32_t most = 7;
};
// Each launched shot reads the handle with its own index, so this count must not exceed
// TargetSearch::most.
constexpr std::uint32_t split_count = 7;
constexpr std::uint32_t split_type = 10;
// The angle by which the six outer shots lean away from the heading, in the unit the
// axis-and-angle routine takes.
constexpr float split_tilt = 6.25f;

// The same message that update sends to whatever a shot strikes, so one shot hitting another
// arrives in the other's detonate.
constexpr std::uint32_t msg_detonate = task_msg_hit;
constexpr std::uint32_t msg_light = LightTaskData::parameters_message;
constexpr std::uint32_t companion_flags = 0x100, companion_player_flags = 0x102;
// Sixteen indexes, the same span as the first + 16 that create gives the other lights.
constexpr std::uint32_t companion_player_first = 48, companion_player_end = 64;
constexpr std::uint32_t companion_priority_step = 10;
constexpr std::uint32_t player_special_mode = 8;
constexpr float trail_width = 0.03f;
constexpr std::uint32_t trail_count = 12;
// Byte offsets from the start of the effect colour table, 32 bytes from one entry to the next.
constexpr std::uint32_t trail_colour_offset_default = 320, trail_colour_offset_11 = 352, trail_colour_offset_13 = 384,
                        trail_colour_offset_player = 416;
constexpr std::uint32_t answer_plain = 0x1002, answer_13 = 0x1003, answer_14 = 0x1004;

float lf(std::uint8_t* rdram, gpr a) { return support::load_float(rdram, a); }
void sf(std::uint8_t* rdram, gpr a, float v) { support::store_float(rdram, a, v); }
float k(std::uint8_t* rdram, std::uint32_t address) { return support::image_float(rdram, address); }
gpr fb(float v) { return support::float_gpr(v); }
// Handles come back in a full register; they are cut to 16 bits so that they compare equal to
// no_task and to handles loaded from halfwords.
std::uint32_t u16(gpr v) { return mips::lo32(v) & 0xFFFF; }
std::uint32_t own_of(std::uint8_t* rdram, gpr task) { return mips::lhu(rdram, task + GameTaskRecord::own); }
std::uint32_t player_task(std::uint8_t* rdram, RegisterContext* ctx) {
    return u16(support::call(rdram, ctx, func_800613C4, {0}));
}

void send(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t h, std::uint32_t message, gpr argument) {
    support::call(rdram, ctx, func_80035CAC, {h, message, argument});
}
void end_handle(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t h) { support::call(rdram, ctx, func_80036144, {h}); }

// Shared voices are numbered 0 to voice_count - 1. A number beyond that, no_voice included, would
// address memory past the emitters, so the run stops instead.
gpr voice_at(std::uint32_t v) {
    if (v >= G::voice_count) support::stop(handler_name, "shared voice out of the four", v);
    return mips::addr(G::voices + SoundEmitter::size * v);
}

// Stops the voice and puts it back on the free stack; the shot holds none
// afterwards, so no later path gives it back a second time.
void push_back_voice(std::uint8_t* rdram, RegisterContext* ctx, gpr D) {
    // The emitter is silenced before its number is put back, so the next shot to take it finds it
    // stopped. With a count of 2 the number goes to stack entry 2 and the count becomes 3.
    const std::uint32_t v = mips::lbu(rdram, D + B::voice);
    if (v == B::no_voice) return;
    support::call(rdram, ctx, func_800868BC, {voice_at(v)});
    const std::uint32_t count = mips::lbu(rdram, mips::addr(G::free_voice_count));
    if (count >= G::voice_count) support::stop(handler_name, "shared voice given back to a full stack", v);
    mips::sb(rdram, mips::addr(G::free_voice_stack + count), v);
    mips::sb(rdram, mips::addr(G::free_voice_count), count + 1);
    mips::sb(rdram, D + B::voice, B::no_voice);
}

// Clearing the flag makes a second call harmless, as when a shot stops its sound on starting to
// fall and later receives the end message.
void stop_own_sound(std::uint8_t* rdram, RegisterContext* ctx, gpr D) {
    if (mips::lbu(rdram, D + B::own_sound_on) != 1) return;
    support::call(rdram, ctx, func_800868BC, {D + B::own_sound});
    mips::sb(rdram, D + B::own_sound_on, 0);
}

// The first task of the shot's target list, no_task for none.
std::uint32_t current_target(std::uint8_t* rdram, RegisterContext* ctx, gpr D) {
    // The list is made with the first target, so a shot that was given none has no list to ask.
    const std::uint32_t list = mips::lhu(rdram, D + B::target_list);
    if (list == no_task) return no_task;
    return u16(support::call(rdram, ctx, func_80036FF8, {list, 0}));
}

// Gives the target back the entry the shot holds in its links: at the end
// and before a new target, whether homing has begun or not, so that shots
// ending early never fill the target's links.
void release_target(std::uint8_t* rdram, RegisterContext* ctx, gpr D) {
    // The slot number is the one set_target got when it linked the target, and it has meaning only
    // while target_set is 1. If the target has ended there is no record left to give the entry
    // back to. The flag is left alone here; set_target clears it before linking again.
    if (mips::lbu(rdram, D + B::target_set) == 0) return;
    const std::uint32_t t = current_target(rdram, ctx, D);
    if (t == no_task) return;
    const gpr record = support::call(rdram, ctx, func_8003750C, {t});
    if (record != 0) support::call(rdram, ctx, func_80035BA0, {mips::lhu(rdram, D + B::target_slot), record});
}

// Fills the place, radius and flags alone. Colour, index range and speed keep whatever the frame
// slot held, so create writes them itself before it makes the light.
void light_record(std::uint8_t* rdram, gpr P, gpr D, float radius, std::uint32_t flags) {
    for (std::uint32_t c = 0; c < 3; ++c) mips::sw(rdram, P + L::x + 4 * c, mips::lw(rdram, D + B::position + 4 * c));
    sf(rdram, P + L::radius, radius);
    mips::sh(rdram, P + L::flags, flags);
}

// Sets up the block from the spawn arguments, then makes the light, joins the object lists and
// attaches the trail. The fields that end reads, such as voice and target_set, get neutral values
// here so that cleanup doesn't give back something the shot never held.
void create(std::uint8_t* rdram, RegisterContext* ctx, gpr task, gpr r, const support::Frame& frame) {
    r = support::checked(handler_name, r, SpawnArgs::size);
    const gpr data = mips::lw(rdram, task + GameTaskRecord::data);
    // Without a data block there is nothing to set up, so the task ends itself before any field is
    // written.
    if (data == 0) {
        end_handle(rdram, ctx, own_of(rdram, task));
        return;
    }
    const gpr D = support::checked(handler_name, data, B::size);
    const std::uint32_t code = mips::lo32(mips::lw(rdram, r + SpawnArgs::type_code));
    // The name is found by type code, four bytes per entry, and the entry's address is checked
    // before it is read.
    const gpr name_word = support::checked(handler_name, mips::addr(ShotConstants::kind_model_names + 4 * code), 4);
    const gpr model = support::call(rdram, ctx, func_8004E714, {mips::lw(rdram, name_word)});
    mips::sw(rdram, D + B::model, model);
    if (model != 0) mips::sw(rdram, support::checked(handler_name, model, ModelInstance::head_size) + ModelInstance::lod_distances, C::lod_table);
    // The record points at the live position inside the block, so others that look up this task
    // follow the shot as it moves. Update relies on the same field when a target has no model.
    mips::sw(rdram, task + GameTaskRecord::object, D + B::position);
    mips::sw(rdram, task + GameTaskRecord::instance, model);

    for (std::uint32_t c = 0; c < 3; ++c) mips::sw(rdram, D + B::scale + 4 * c, mips::lw(rdram, r + SpawnArgs::scale + 4 * c));
    // Checked only up to the velocity field, which isn't read here; the split fills position,
    // forward and up and leaves the rest of its launch frame unset.
    const gpr F = support::checked(handler_name, mips::lw(rdram, r + SpawnArgs::frame), FiringFrame::velocity);
    const float speed = lf(rdram, r + SpawnArgs::speed);
    for (std::uint32_t c = 0; c < 3; ++c) {
        mips::sw(rdram, D + B::heading + 4 * c, mips::lw(rdram, F + FiringFrame::forward + 4 * c));
        mips::sw(rdram, D + B::up + 4 * c, mips::lw(rdram, F + FiringFrame::up + 4 * c));
        // Heading and up are copied as raw words, but velocity is computed, so the speed argument
        // alone decides how fast the shot starts.
        sf(rdram, D + B::velocity + 4 * c, lf(rdram, D + B::heading + 4 * c) * speed);
    }
    // Ahead of the launch point by the model's reach, stretched with its length.
    float reach = 0.0f;
    // The bounds value is a square, hence the root: a value of 4 with a z scale of 1.5 gives a
    // reach of 3. Without a model or its record the reach stays 0.
    if (model != 0) {
        const gpr record = mips::lw(rdram, model + ModelInstance::model);
        if (record != 0)
            reach = std::sqrt(lf(rdram, support::checked(handler_name, record, ModelRecord::size) + ModelRecord::bounds)) *
                    lf(rdram, D + B::scale + 8);
    }
    // Besides the reach, the start is moved on by a fraction of the velocity: with a speed of 60,
    // a divisor of 30 would put it 2 units further along.
    const float divisor = k(rdram, C::launch_divisor);
    for (std::uint32_t c = 0; c < 3; ++c)
        sf(rdram, D + B::position + 4 * c,
           lf(rdram, F + FiringFrame::position + 4 * c) + lf(rdram, D + B::heading + 4 * c) * reach +
               lf(rdram, D + B::velocity + 4 * c) / divisor);
    // The result comes back in float register 0 and must be stored before another call overwrites
    // it. The split later launches its shots at this stored speed.
    support::call(rdram, ctx, func_800188A4, {D + B::velocity});
    sf(rdram, D + B::speed, mips::fpr_s(ctx, 0));
    sf(rdram, D + B::drift, 0.0f);

    // The type code is a big-endian word, so its low half lies two bytes in.
    const std::uint32_t type = mips::lhu(rdram, r + SpawnArgs::type_code + 2);
    const std::uint32_t shooter = mips::lhu(rdram, r + SpawnArgs::owner);
    mips::sh(rdram, D + B::strength, mips::lhu(rdram, r + SpawnArgs::power));
    mips::sh(rdram, D + B::shooter, shooter);
    mips::sh(rdram, D + B::type_code, type);
    mips::sh(rdram, D + B::target_list, no_task);
    // Homing waits for this time as well as for a target; a delay command can change it later.
    sf(rdram, D + B::homing_delay, k(rdram, C::homing_delay));
    for (std::uint32_t b : {B::homing, B::target_set, B::falling, B::warns, B::own_sound_on, B::commanded, B::split_targets})
        mips::sb(rdram, D + b, 0);
    mips::sb(rdram, D + B::terrain_follow, 1);
    mips::sb(rdram, D + B::voice, B::no_voice);
    sf(rdram, D + B::reaim_timer, 0.0f);
    sf(rdram, D + B::reaim_reload, 0.0f);
    sf(rdram, D + B::warning_timer, 0.0f);
    // Turn rate and top speed start from the same constant and keep it unless a command replaces
    // them.
    sf(rdram, D + B::turn_rate, k(rdram, C::start_rate));
    sf(rdram, D + B::max_speed, k(rdram, C::start_rate));
    // For type 14 the homing delay constant serves as the fall time, and reaching the fall time is
    // what triggers the split. A running cutscene overrides either value.
    const bool splits = type == 14;
    float fall = k(rdram, splits ? C::homing_delay : C::fall_time);
    mips::sb(rdram, D + B::splits, splits ? 1 : 0);
    if (mips::lbu(rdram, mips::addr(game_cutscene_active)) != 0) fall = k(rdram, C::cutscene_fall_time);
    sf(rdram, D + B::fall_time, fall);

    // The ground light that goes with the shot, in the colours of its type.
    const gpr P = frame.slot(light_slot);
    light_record(rdram, P, D, k(rdram, C::companion_radius), companion_flags);
    mips::sw(rdram, P + L::colour, mips::lw(rdram, mips::addr(ShotGlobals::light_colour_table)));
    // The table is indexed by type code with one byte per type, and the light gets the 16 indexes
    // from there on.
    const std::uint32_t first =
        mips::lbu(rdram, support::checked(handler_name, mips::addr(ShotConstants::light_colour_index_table + type), 1));
    mips::sb(rdram, P + L::first, first);
    mips::sb(rdram, P + L::end, first + 16);
    sf(rdram, P + L::speed, k(rdram, C::companion_speed));
    // The sum is held to a byte, so a priority of 250 would give 4, not 260.
    const std::uint32_t priority = (mips::lbu(rdram, task + GameTaskRecord::priority) + companion_priority_step) & 0xFF;
    const std::uint32_t companion = u16(support::call(rdram, ctx, func_800373BC, {LightTaskData::handler, P, 2, priority}));
    mips::sh(rdram, D + B::ground_mark, companion);
    // The tests run left to right, so the player lookups are made only for type 13, and the mode
    // is asked only when the player fired. The result also picks the trail colours below.
    const bool player_special = type == 13 && shooter == player_task(rdram, ctx) &&
                                mips::lo32(support::call(rdram, ctx, func_80061370, {0})) == player_special_mode;
    // The light already exists with its normal colours, so the special ones are sent as a change,
    // reusing the record still in the frame.
    if (player_special && companion != no_task) {
        mips::sb(rdram, P + L::first, companion_player_first);
        mips::sb(rdram, P + L::end, companion_player_end);
        mips::sh(rdram, P + L::flags, companion_player_flags);
        send(rdram, ctx, companion, msg_light, P);
    }

    // Type 11 goes into a list of its own; types 10, 13 and 14 share the other.
    const std::uint32_t list = type == 11 ? ObjectListHeads::shots : ObjectListHeads::other_shots;
    support::call(rdram, ctx, func_80035A54, {mips::lhu(rdram, mips::addr(ObjectListHeads::at(list))), task});
    // This is also the list that update sweeps for hits, so shots can strike one another and each
    // must leave its own handle out of the sweep.
    support::call(rdram, ctx, func_80035A54, {mips::lhu(rdram, mips::addr(CameraGlobals::camera_blocker_list)), task});

    // The trail is offset from the shot along z only.
    const gpr offset = frame.slot(offset_slot);
    sf(rdram, offset, 0.0f);
    sf(rdram, offset + 4, 0.0f);
    sf(rdram, offset + 8, k(rdram, C::trail_offset_z));
    std::uint32_t colours = trail_colour_offset_default;
    if (type == 11) colours = trail_colour_offset_11;
    if (type == 13) colours = player_special ? trail_colour_offset_player : trail_colour_offset_13;
    const std::uint32_t T = mips::lo32(mips::lw(rdram, mips::addr(ParticleGlobals::effect_colour_table)));
    const gpr trail = support::call(rdram, ctx, func_80067370, {own_of(rdram, task), fb(trail_width), trail_count, offset},
                                    {T + colours, 0, 1});
    // Kept because update needs the handle when the shot starts to fall.
    mips::sh(rdram, D + B::trail, u16(trail));
}

// Gives back the light, the sounds, the target's link and the model. Explode and the split merely
// end the handle and release none of these, so anything new that a shot holds must be released
// here as well.
void end(std::uint8_t* rdram, RegisterContext* ctx, gpr D) {
    const std::uint32_t companion = mips::lhu(rdram, D + B::ground_mark);
    if (companion != no_task) end_handle(rdram, ctx, companion);
    stop_own_sound(rdram, ctx, D);
    push_back_voice(rdram, ctx, D);
    release_target(rdram, ctx, D);
    const gpr model = mips::lw(rdram, D + B::model);
    if (model != 0) support::call(rdram, ctx, func_8004F000, {model});
}

// The effects read the position from the block, so the shot's own handle is ended last.
void explode(std::uint8_t* rdram, RegisterContext* ctx, gpr task, gpr D) {
    support::call(rdram, ctx, func_80058B64, {D + B::position});
    support::call(rdram, ctx, func_800864BC, {0, D + B::position, D + B::velocity, fb(24.0f)},
                  {fb(k(rdram, C::explosion_roll_off)), 32, 125, 80, 0});
    support::call(rdram, ctx, func_80056438, {D + B::position});
    end_handle(rdram, ctx, own_of(rdram, task));
}

// The shared voices go to the shots nearest the listener.
void serve_voice(std::uint8_t* rdram, RegisterContext* ctx, gpr D) {
    // The distance is left squared, so both range constants must be squared too: a shot 30 units
    // away compares as 900.
    const gpr listener = mips::addr(CameraGlobals::camera_position_copies_second);
    float d = 0.0f;
    for (std::uint32_t c = 0; c < 3; ++c) {
        const float e = lf(rdram, D + B::position + 4 * c) - lf(rdram, listener + 4 * c);
        d += e * e;
    }
    const std::uint32_t v = mips::lbu(rdram, D + B::voice);
    const std::uint32_t count = mips::lbu(rdram, mips::addr(G::free_voice_count));
    if (v == B::no_voice) {
        // A shot that finds the stack empty or is too far away stays silent and asks again on its
        // next flying step. It takes no voice from another shot; one comes free when its holder
        // leaves the range or ends.
        if (count == 0 || !(d < k(rdram, C::voice_take_range))) return;
        if (count > G::voice_count) support::stop(handler_name, "shared voice stack holds more than four", count);
        // Takes the top of the stack: with a count of 3 it reads entry 2 and leaves a count of 2.
        // More than four would read past the entries, which the check above rules out.
        const std::uint32_t taken = mips::lbu(rdram, mips::addr(G::free_voice_stack + count - 1));
        mips::sb(rdram, mips::addr(G::free_voice_count), count - 1);
        mips::sb(rdram, D + B::voice, taken);
        support::call(rdram, ctx, func_800866C0, {voice_at(taken), D + B::position, D + B::velocity, fb(1.5f)},
                      {fb(k(rdram, C::voice_roll_off)), 15, 50, 10, 80, 20});
    } else if (d > k(rdram, C::voice_release_range)) {
        // Taking and giving back have separate limits, so the gap between them decides how readily
        // a shot near the edge switches its sound on and off.
        push_back_voice(rdram, ctx, D);
    } else {
        // A voice that is kept must be told the new place and velocity each step, or its sound
        // would stay behind.
        support::call(rdram, ctx, func_80086958, {voice_at(v), D + B::position, D + B::velocity, 80});
    }
}

void move_straight(std::uint8_t* rdram, gpr D, float dt) {
    for (std::uint32_t c = 0; c < 3; ++c)
        sf(rdram, D + B::position + 4 * c, lf(rdram, D + B::position + 4 * c) + lf(rdram, D + B::velocity + 4 * c) * dt);
}

// One step of flight: a falling shot is moved by the falling routine alone, while any other may
// start to fall, is steered or flies straight, and has its path tested for hits. Both kinds then
// meet the ground test, which either explodes the shot or moves its light and voice along.
void update(std::uint8_t* rdram, RegisterContext* ctx, gpr task, gpr D, gpr step, const support::Frame& frame) {
    const float dt = lf(rdram, support::checked(handler_name, step, 4));
    const float time = lf(rdram, D + B::time) + dt;
    sf(rdram, D + B::time, time);
    // Both conditions are needed, so a target given early waits for the delay and one given late
    // takes effect on the next step.
    if (time >= lf(rdram, D + B::homing_delay) && mips::lbu(rdram, D + B::target_set) == 1) mips::sb(rdram, D + B::homing, 1);
    const std::uint32_t own = own_of(rdram, task);

    if (mips::lbu(rdram, D + B::falling) != 0) {
        support::call(rdram, ctx, func_80056CE0, {D, fb(dt)});
    } else {
        // The step that starts the fall still flies and tests for hits as before; the falling
        // routine takes over on the next one.
        if (time >= lf(rdram, D + B::fall_time)) {
            mips::sb(rdram, D + B::falling, 1);
            sf(rdram, D + B::drift, 0.0f);
            stop_own_sound(rdram, ctx, D);
            support::call(rdram, ctx, func_800675CC, {mips::lhu(rdram, D + B::trail)});
            // A splitting shot launches its successors while its block still exists, then ends and
            // returns, so it neither tests for hits nor explodes.
            if (mips::lbu(rdram, D + B::splits) != 0) {
                support::call(rdram, ctx, func_80056F0C, {D, fb(dt)});
                end_handle(rdram, ctx, own);
                return;
            }
        }
        // The steering routine also moves the shot, so the straight move must be skipped after it
        // or the shot would cover the step twice.
        bool steered = false;
        if (mips::lbu(rdram, D + B::homing) != 0 && mips::lhu(rdram, D + B::target_list) != no_task) {
            const std::uint32_t t = current_target(rdram, ctx, D);
            const gpr record = t == no_task ? gpr{0} : support::call(rdram, ctx, func_8003750C, {t});
            if (record != 0) {
                const gpr R = support::checked(handler_name, record, GameTaskRecord::size);
                const gpr model = mips::lw(rdram, R + GameTaskRecord::instance);
                gpr aim = frame.slot(aim_slot);
                // With a model, the callee works out an aim point from it; without one, the
                // target's object pointer is taken as three floats.
                if (model != 0) {
                    support::call(rdram, ctx, func_8005F6BC, {model, aim});
                } else {
                    aim = support::checked(handler_name, mips::lw(rdram, R + GameTaskRecord::object), 12);
                }
                support::call(rdram, ctx, func_800566D0, {D, aim, fb(dt)});
                steered = true;
            } else {
                // The shot flies straight for this step. If target_set is still 1, the next step
                // turns homing on again and repeats the lookup.
                mips::sb(rdram, D + B::homing, 0);
            }
        }
        if (!steered) move_straight(rdram, D, dt);

        const std::uint32_t shooter = mips::lhu(rdram, D + B::shooter);
        // For a short time after launch the shooter is left out of the sweep, so the shot can
        // clear its launcher. After that the shooter can be hit like anything else.
        const std::uint32_t skip = time < k(rdram, C::shooter_immune_time) ? shooter : no_task;
        const gpr contact = frame.slot(contact_slot);
        const std::uint32_t head = mips::lhu(rdram, mips::addr(CameraGlobals::camera_blocker_list));
        const std::uint32_t hit =
            u16(support::call(rdram, ctx, func_800562FC, {D + B::position, own, fb(dt), skip}, {head, contact}));
        if (hit != no_task) {
            // Counted as soon as the sweep finds something, before the struck task has dealt with
            // the message.
            if (shooter == player_task(rdram, ctx)) support::store(rdram, player_hit_count, support::load(rdram, player_hit_count) + 1);
            const gpr R = frame.slot(hit_slot);
            mips::sh(rdram, R + HitRecord::sender, own);
            mips::sh(rdram, R + HitRecord::owner, shooter);
            mips::sh(rdram, R + HitRecord::kind, mips::lhu(rdram, D + B::type_code));
            mips::sh(rdram, R + HitRecord::amount, mips::lhu(rdram, D + B::strength));
            // The contact is passed by address and lies in this frame, so the receiver can use it
            // only during the send.
            mips::sw(rdram, R + HitRecord::detail, contact);
            send(rdram, ctx, hit, task_msg_hit, R);
            // Any other marker value leaves the shot flying, and it goes on to the ground test.
            if (mips::lhu(rdram, R + HitRecord::marker) == no_task) {
                explode(rdram, ctx, task, D);
                return;
            }
        }
    }

    // The terrain query takes x and z in float registers, which the call helper doesn't fill, so
    // the registers are set by hand. The ground height comes back in float register 0.
    mips::set_fpr_s(ctx, 12, lf(rdram, D + B::position));
    mips::set_fpr_s(ctx, 14, lf(rdram, D + B::position + 8));
    ctx->r[mips::a2] = mips::addr(CameraGlobals::terrain_query);
    ctx->r[mips::a3] = 0;
    support::call(rdram, ctx, func_8005C7E0, {});
    const float ground = mips::fpr_s(ctx, 0);
    // Height grows downwards: with ground at 10, a shot at 4 is still in the air and one at 10 or
    // more has landed.
    if (lf(rdram, D + B::position + 4) < ground) {
        const std::uint32_t companion = mips::lhu(rdram, D + B::ground_mark);
        if (companion != no_task) {
            const gpr P = frame.slot(light_slot);
            // Moves the light to the shot's new place and gives it the flight radius in place of
            // the one it was created with.
            light_record(rdram, P, D, k(rdram, C::flight_light_radius), L::has_place);
            send(rdram, ctx, companion, msg_light, P);
        }
        serve_voice(rdram, ctx, D);
        return;
    }
    // Lifts the shot back to the surface first, so that the spark, the sound and the mark appear
    // on the ground and not beneath it.
    sf(rdram, D + B::position + 4, ground);
    explode(rdram, ctx, task, D);
}

// A shot whose model failed to load draws nothing but still flies and hits.
void draw(std::uint8_t* rdram, RegisterContext* ctx, gpr D, gpr context) {
    const gpr model = mips::lw(rdram, D + B::model);
    if (model != 0) {
        const gpr V = support::checked(handler_name, context, ViewDrawContext::view + 4);
        support::call(rdram, ctx, func_80051484, {model + 0x28, D + B::position, D + B::scale});
        support::call(rdram, ctx, func_8004F4F0, {mips::lw(rdram, V + ViewDrawContext::view), model, D + B::position, fb(1.0f)});
    }
    // The shot's own sound follows it on the draw message, unlike the shared voice, which is moved
    // on the step.
    if (mips::lbu(rdram, D + B::own_sound_on) == 1)
        support::call(rdram, ctx, func_80086958, {D + B::own_sound, D + B::position, D + B::velocity, 40});
}

// What happens when something strikes this shot. Types 10, 13 and 14 ignore it, although they
// stand in the swept list too.
void detonate(std::uint8_t* rdram, RegisterContext* ctx, gpr task, gpr D, gpr argument) {
    if (mips::lhu(rdram, D + B::type_code) != 11) return;
    const gpr R = support::checked(handler_name, argument, HitRecord::size);
    // Points into the sender's frame and may be zero, in which case the effect at the contact is
    // left out but the shot still ends.
    const gpr at = mips::lw(rdram, R + HitRecord::detail);
    if (at != 0) support::call(rdram, ctx, func_80058BA0, {support::checked(handler_name, at, 12), fb(0.4f)});
    support::call(rdram, ctx, func_800864BC, {0, D + B::position, D + B::velocity, fb(20.0f)},
                  {fb(k(rdram, C::detonate_roll_off)), 33, 120, 80, 0});
    const std::uint32_t companion = mips::lhu(rdram, D + B::ground_mark);
    if (companion != no_task) end_handle(rdram, ctx, companion);
    // Forgets the light just ended, so that end doesn't end the same handle again.
    mips::sh(rdram, D + B::ground_mark, no_task);
    end_handle(rdram, ctx, own_of(rdram, task));
}

// The float converted to an unsigned word as the game's code does it.
std::uint32_t to_unsigned(float v, float bound) {
    // A signed conversion covers values below 2^31 only, so larger ones are shifted down and the
    // top bit is put back. With a bound of 2^31, 3000000000 becomes 852516352, and setting the top
    // bit restores 3000000000.
    if (v >= bound) return static_cast<std::uint32_t>(static_cast<std::int32_t>(v - bound)) | 0x80000000u;
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(v));
}

// Swaps the shot's target for the one in the command and takes over its flight settings. Each
// early return before the release leaves the old target and the old settings as they were.
void set_target(std::uint8_t* rdram, RegisterContext* ctx, gpr task, gpr D, gpr A) {
    // Type 14 doesn't home; the command just tells its split to look for targets for the shots it
    // launches.
    if (mips::lhu(rdram, D + B::type_code) == 14) {
        mips::sb(rdram, D + B::split_targets, 1);
        return;
    }
    const std::uint32_t target = mips::lhu(rdram, A + M::target);
    if (target == no_task) return;
    const gpr record = support::call(rdram, ctx, func_8003750C, {target});
    // A target that ended is no target: the shot keeps what it had.
    if (record == 0) return;
    // Must come before the new link is made, since target_slot and the list still describe the old
    // target until then.
    release_target(rdram, ctx, D);
    // The list is made once and reused for later targets.
    if (mips::lhu(rdram, D + B::target_list) == no_task)
        mips::sh(rdram, D + B::target_list, u16(support::call(rdram, ctx, func_800359C8, {task})));
    const std::uint32_t list = mips::lhu(rdram, D + B::target_list);
    if (list == no_task) return;
    // Any old entry has gone; the list holds the new target or nothing.
    mips::sb(rdram, D + B::target_set, 0);
    const std::uint32_t entry = u16(support::call(rdram, ctx, func_80035A54, {list, record}));
    if (entry == no_task) return;
    // Release_target needs this slot number to give the link back, so it is stored before
    // target_set declares it valid.
    mips::sh(rdram, D + B::target_slot, entry);
    mips::sb(rdram, D + B::target_set, 1);
    sf(rdram, D + B::reaim_reload, lf(rdram, A + M::reaim_reload));
    // Measured from launch, not from this command: a value of 5 received at time 2 leaves 3 before
    // the fall. Zero selects the default.
    const float fall = lf(rdram, A + M::fall_time);
    sf(rdram, D + B::fall_time, fall == 0.0f ? k(rdram, C::default_fall_time) : fall);
    mips::sb(rdram, D + B::terrain_follow, mips::lbu(rdram, A + M::terrain_follow) != 0 ? 1 : 0);
    // Zero or less keeps the current top speed, whereas a turn rate of zero is accepted and only a
    // negative one keeps the old.
    const float top = lf(rdram, A + M::max_speed);
    if (top > 0.0f) sf(rdram, D + B::max_speed, top);
    const float rate = lf(rdram, A + M::turn_rate);
    if (!(rate < 0.0f)) sf(rdram, D + B::turn_rate, rate);
    if (target == player_task(rdram, ctx)) mips::sb(rdram, D + B::warns, 1);
}

// Multiplies, caps and then drops the fraction: a strength of 25 scaled by 1.5 is 37.5 and is
// stored as 37. The cap comes before the cut to 16 bits, so a large product is limited rather than
// wrapped as long as the limit itself fits.
void scale_strength(std::uint8_t* rdram, gpr D, float by) {
    float v = by * static_cast<float>(mips::lhu(rdram, D + B::strength));
    const float limit = k(rdram, C::strength_limit);
    if (v > limit) v = limit;
    mips::sh(rdram, D + B::strength, to_unsigned(v, k(rdram, C::strength_bound)) & 0xFFFF);
}

// The record is checked at full size whatever the sub-code, so a sender must provide all of it
// even when it sets one field.
void command(std::uint8_t* rdram, RegisterContext* ctx, gpr task, gpr D, gpr argument) {
    const gpr A = support::checked(handler_name, argument, M::size);
    const float value = lf(rdram, A + M::value);
    switch (mips::lhu(rdram, A + M::sub_code)) {
        case M::set_target: set_target(rdram, ctx, task, D, A); break;
        case M::strength: scale_strength(rdram, D, value); break;
        case M::speed_and_strength:
            // One value does both jobs: it becomes the top speed outright and multiplies the
            // strength, so 2 sets a top speed of 2 and doubles the strength.
            sf(rdram, D + B::max_speed, value);
            scale_strength(rdram, D, value);
            break;
        case M::delay: sf(rdram, D + B::homing_delay, value); break;
        case M::split_child: mips::sb(rdram, D + B::commanded, 1); break;
        default: break;
    }
}

// Types without an answer leave the caller's record untouched, so the caller can tell by what it
// put there beforehand.
void identify(std::uint8_t* rdram, gpr D, gpr argument) {
    const std::uint32_t type = mips::lhu(rdram, D + B::type_code);
    std::uint32_t answer = 0;
    if (type == 10 || type == 11) answer = answer_plain;
    if (type == 13) answer = answer_13;
    if (type == 14) answer = answer_14;
    if (answer != 0) mips::sh(rdram, support::checked(handler_name, argument, 4) + ShotQuery::answer, answer);
}

}  // namespace

[[gnu::noinline]] void func_80057208(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(handler_name);
    // The arguments are read before anything is called, because callees reuse the same registers.
    const gpr task = support::checked(handler_name, ctx->r[mips::a0], GameTaskRecord::size);
    const std::uint32_t message = mips::lo32(ctx->r[mips::a1]);
    const gpr argument = ctx->r[mips::a2];
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    // Looked up per message and not in advance, because create must be able to meet a task whose
    // data pointer is zero, which this check isn't meant for.
    const auto block = [&] { return support::checked(handler_name, mips::lw(rdram, task + GameTaskRecord::data), B::size); };
    switch (message) {
        case task_msg_create: create(rdram, ctx, task, argument, frame); break;
        case task_msg_end: end(rdram, ctx, block()); break;
        case task_msg_step: update(rdram, ctx, task, block(), argument, frame); break;
        case task_msg_draw: draw(rdram, ctx, block(), argument); break;
        case msg_detonate: detonate(rdram, ctx, task, block(), argument); break;
        case task_msg_change: command(rdram, ctx, task, block(), argument); break;
        case task_msg_query: identify(rdram, block(), argument); break;
        default: break;
    }
    // The answer is 1 for each message, unknown ones included.
    ctx->r[mips::v0] = 1;
}

[[gnu::noinline]] void func_80056F0C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(split_name);
    const gpr D = support::checked(split_name, ctx->r[mips::a0], B::size);
    support::Frame frame(rdram, ctx, split_frame_size, split_ra_slot);
    const gpr S = frame.slot(search_slot), F = frame.slot(launch_slot), A = frame.slot(command_slot);

    // The missions overlay picks the targets; in a cutscene it is not there.
    std::uint32_t found = 0;
    // Both conditions must hold before the overlay's code is entered, since the call goes to a
    // fixed address that is valid only while that overlay is loaded.
    if (mips::lbu(rdram, D + B::split_targets) != 0 && mips::lbu(rdram, mips::addr(game_cutscene_active)) == 0) {
        mips::sw(rdram, S + TargetSearch::word0, mips::lw(rdram, mips::addr(C::search_words)));
        mips::sw(rdram, S + TargetSearch::word1, mips::lw(rdram, mips::addr(C::search_words + 4)));
        mips::sw(rdram, S + TargetSearch::word2, mips::lw(rdram, mips::addr(C::search_words + 8)));
        // Entries the search doesn't fill then read as no_task instead of old frame contents.
        for (std::uint32_t i = 0; i < TargetSearch::most; ++i) mips::sh(rdram, S + TargetSearch::handles + 2 * i, no_task);
        for (std::uint32_t c = 0; c < 3; ++c)
            mips::sw(rdram, S + TargetSearch::position + 4 * c, mips::lw(rdram, D + B::position + 4 * c));
        found = mips::lo32(support::call_address(rdram, ctx, target_search_entry, {S}).v0());
        // The count comes from outside and is used as an index limit, so it is held to the seven
        // entries there are.
        if (found > TargetSearch::most) found = TargetSearch::most;
        // Repeats the targets found over the remaining entries: with 3 found, entries 3 to 6 copy
        // entries 0, 1, 2 and 0. The i > 0 test keeps the loop from dividing by zero when none was
        // found.
        for (std::uint32_t i = found; i > 0 && i < TargetSearch::most; ++i)
            mips::sh(rdram, S + TargetSearch::handles + 2 * i, mips::lhu(rdram, S + TargetSearch::handles + 2 * (i % found)));
    }
    if (found == 0) mips::sb(rdram, D + B::split_targets, 0);

    const gpr side = frame.slot(side_slot), qt = frame.slot(qt_slot), qh = frame.slot(qh_slot), q = frame.slot(q_slot);
    support::call(rdram, ctx, func_80013F98, {side, D + B::up, D + B::heading});
    // This tilt about the side axis is the same for all outer shots, so it is built once before
    // the loop.
    support::call(rdram, ctx, func_800184C0, {qt, side, fb(split_tilt)});
    const std::uint32_t shooter = mips::lhu(rdram, D + B::shooter);
    const float step = k(rdram, C::split_angle_step);
    // Shot 0 goes straight on along the heading. Shots 1 to 6 are tilted off it and turned about
    // it by h times the step, which spreads them in a ring.
    for (std::uint32_t h = 0; h < split_count; ++h) {
        for (std::uint32_t c = 0; c < 3; ++c) {
            // The launch frame is refilled from the parent each time, because the rotations below
            // work in place and would otherwise add up from shot to shot.
            mips::sw(rdram, F + FiringFrame::position + 4 * c, mips::lw(rdram, D + B::position + 4 * c));
            mips::sw(rdram, F + FiringFrame::forward + 4 * c, mips::lw(rdram, D + B::heading + 4 * c));
            mips::sw(rdram, F + FiringFrame::up + 4 * c, mips::lw(rdram, D + B::up + 4 * c));
        }
        if (h > 0) {
            // Turning about the heading leaves the heading itself unchanged, so this alone
            // wouldn't spread the shots; it takes effect through the product with the tilt.
            support::call(rdram, ctx, func_800184C0, {qh, D + B::heading, fb(static_cast<float>(h) * step)});
            support::call(rdram, ctx, func_8001853C, {qh, qt, q});
            support::call(rdram, ctx, func_8001721C, {q, F + FiringFrame::forward, F + FiringFrame::forward});
            support::call(rdram, ctx, func_8001721C, {q, F + FiringFrame::up, F + FiringFrame::up});
        }
        // The new shots keep the original shooter, so their hits are credited as the parent's
        // would be. They are of type 10, which doesn't split again.
        const std::uint32_t shot =
            u16(support::call(rdram, ctx, func_80055C10, {split_type, shooter, F, mips::addr(C::split_scale_vector)},
                              {0, fb(lf(rdram, D + B::speed)), fb(k(rdram, C::split_power_multiplier))}));
        // A failed launch costs that one shot; the rest still go out with their own directions and
        // targets.
        if (shot == no_task) continue;
        if (found != 0) {
            mips::sh(rdram, A + M::sub_code, M::set_target);
            // Shot h takes entry h, which the fill above has made a found target for all seven.
            mips::sh(rdram, A + M::target, mips::lhu(rdram, S + TargetSearch::handles + 2 * h));
            sf(rdram, A + M::reaim_reload, 0.0f);
            sf(rdram, A + M::fall_time, k(rdram, C::split_fall_time));
            sf(rdram, A + M::max_speed, k(rdram, C::split_max_speed));
            sf(rdram, A + M::turn_rate, k(rdram, C::split_turn_rate));
            mips::sb(rdram, A + M::terrain_follow, 1);
            send(rdram, ctx, shot, task_msg_change, A);
        }
        // Sent whether or not a target was found. The sub-code is all that this command acts on,
        // so the other fields may hold the previous command or nothing set.
        mips::sh(rdram, A + M::sub_code, M::split_child);
        send(rdram, ctx, shot, task_msg_change, A);
    }
}
