// The cutscene's time line: every event whose frame has been reached is
// carried out once, in list order (sounds, music, speech, effects, camera
// cuts, actor switches, node motions and the switches other routines read),
// and the set-up pass that poses the node motions due at once.
#include <cstdint>
#include <cstdio>

#include "assets/assets.h"
#include "common/routine_support.h"
#include "cutscene/cutscene.h"
#include "cutscene/cutscene_support.h"
#include "effect_tasks/effect_tasks.h"
#include "frame/frame_services.h"
#include "level/level.h"
#include "math/math.h"
#include "music/music.h"
#include "music/music_banks.h"
#include "records/assets.h"
#include "records/cutscene.h"
#include "records/game_progress.h"
#include "records/math_records.h"
#include "shots/shots.h"
#include "sound/sound_api.h"
#include "speech_queue/speech_queue.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
namespace support = translated::support;

namespace {

using D = CutsceneData;
using E = CutsceneEvent;
using G = CutsceneAddresses;
using X = CutsceneEventData;
using S = CutsceneActorState;

constexpr const char* routine = "ovl2_func_80099980";

// The interpreter's frame: the outgoing words, then the locals whose
// addresses its callees receive.
constexpr std::int32_t frame_size = 0xC8, ra_slot = 0xC4;
// These offsets are one hand-kept layout and must not overlap. Space below 0x20 holds the outgoing
// arguments, of which the four stack words of the three-part effect fill 0x10 to 0x1F. The last
// local, shot_frame, runs from 0x90 to 0xC0, just under ra_slot at 0xC4.
constexpr std::int32_t recipe_words = 0x20, recipe_name = 0x2C, part_names = 0x30, shot_vector = 0x40, spark_matrix = 0x50,
                       spark_vector = 0x80, shot_frame = 0x90;
constexpr std::uint32_t shot_frame_size = 0x30;
constexpr std::uint32_t shot_frame_cleared = OrientationFrame::size;  // its three words after the frame

float image(std::uint8_t* rdram, std::uint32_t address) { return support::image_float(rdram, address); }
gpr bits(float f) { return support::float_gpr(f); }

float unsigned_float(std::uint8_t* rdram, std::uint32_t value) {
    return mips::cvt_s_u(value, support::image_double(rdram, X::unsigned_correction));
}

// Only a whole word of 0 selects the default. A b of 0x100 is not 0, so its low byte gives volume
// 0.
std::uint32_t volume_of(std::uint32_t b) { return b != 0 ? (b & 0xFF) : X::default_volume; }

// Does not return, so the cases that call it use the index straight afterwards without another
// test.
[[noreturn]] void stop_at_event(const char* what, std::uint32_t value, std::uint32_t index) {
    char text[96];
    std::snprintf(text, sizeof text, "%s %u, event", what, value);
    support::stop(routine, text, index);
}

// An actor index past the array would write into the heap beside it: such
// an event does nothing, said once.
bool actor_in_range(std::uint32_t actor, std::uint32_t count, std::uint32_t index) {
    if (actor < count) return true;
    // One flag serves every event type and lasts as long as the program, so a second bad event,
    // even in another cutscene, is skipped without a message.
    static bool told = false;
    if (!told) {
        told = true;
        std::fprintf(stderr, "[aesk] %s: event %u names actor %u of %u; such events are skipped\n", routine, index, actor, count);
    }
    return false;
}

// Reads the array's base from rdram on each call and does not compare the index with the actor
// count. Each caller passes actor_in_range first.
gpr actor_at(std::uint8_t* rdram, std::uint32_t actor) {
    const gpr states = mips::lw(rdram, addr(G::actor_states));
    return support::checked(routine, states + S::size * static_cast<gpr>(actor), S::size);
}

// Holds what one call of ovl2_func_80099980 needs while it works through the due events. It keeps
// the stack frame by reference, so it must not outlive that frame, and it takes the actor count
// once, when it is built.
class Interpreter {
public:
    Interpreter(std::uint8_t* rdram, RegisterContext* ctx, const support::Frame& frame, gpr data, std::uint32_t frame_number,
                gpr progress)
        : rdram_(rdram), ctx_(ctx), frame_(frame), data_(data), frame_number_(frame_number), progress_(progress),
          actors_(translated::cutscene::actor_count(rdram, routine, data)) {}

    // Starts as the caller's camera, is replaced by each camera_cut, and is the routine's result
    // after the last due event.
    std::uint32_t camera = 0;
    // Holds back the speech and sound events only. Music, sound commands and the sound that goes
    // with shots still run.
    bool quiet = false;

    void run(gpr event, std::uint32_t index);

private:
    std::uint32_t word(gpr event, std::uint32_t field) const { return mips::load_u32(rdram_, event + field); }
    // Does no range check: the music and sound cases first bring i into range, by masking with 3
    // or by stopping on a larger value.
    gpr slot(std::uint32_t base, std::uint32_t i) const { return addr(base + 4 * i); }
    void effect(std::uint32_t actor, std::uint32_t size_word, std::uint32_t kind);
    void shots(std::uint32_t actor, std::uint32_t kind, std::uint32_t strength_word, std::uint32_t sound);
    // The second list holds the arguments past the fourth, which the MIPS convention passes on the
    // stack rather than in a0 to a3.
    gpr call5(GeneratedFunction* fn, std::initializer_list<gpr> args, std::initializer_list<gpr> words) {
        return support::call(rdram_, ctx_, fn, args, words);
    }

    std::uint8_t* rdram_;
    RegisterContext* ctx_;
    const support::Frame& frame_;
    gpr data_;
    std::uint32_t frame_number_;
    gpr progress_;
    std::uint32_t actors_;
};

// Carries out one event whose frame has come. The four operands are copied first, so the cases
// that write a masked value back into the event go on with their own copies. A case that breaks
// early still uses the event up, because the caller advances the index after every run.
void Interpreter::run(gpr event, std::uint32_t index) {
    std::uint8_t* rdram = rdram_;
    RegisterContext* ctx = ctx_;
    const std::uint32_t a = word(event, E::a), b = word(event, E::b), c = word(event, E::c), d = word(event, E::d);
    switch (word(event, E::type)) {
    case E::speech:
        if (!quiet) support::call(rdram, ctx, func_8005B934, {a, volume_of(b), 0, X::speech_mode});
        break;
    case E::music_start: {
        // The slot number is cut to 0..3 and written back into the event even if the slot turns
        // out to be busy; a c of 6 becomes 2.
        const std::uint32_t music = c & 3;
        mips::store_u32(rdram, event + E::c, music);
        // A slot in use drops the new music instead of replacing or queuing it, so a music_stop
        // for that slot has to come earlier in the list.
        if (mips::load_u32(rdram, slot(G::music_slots, music)) != G::free_slot) break;
        if (a >= X::sequence_entries) stop_at_event("sequence entry past the table's 94:", a, index);
        const std::uint32_t key = mips::load_u16(rdram, addr(CutsceneSequenceEntry::at(a)) + CutsceneSequenceEntry::sequence);
        const gpr bank = support::call(rdram, ctx, ovl2_func_800A001C, {key});
        const gpr header = support::call(rdram, ctx, func_8005B468, {key});
        const gpr handle = support::call(rdram, ctx, func_800847E8, {bank, key, header, 0});
        // A start that yields no handle leaves the slot free, and the stored last volume
        // unchanged, so a later event can still use the slot.
        if (mips::lo32(handle) == G::free_slot) break;
        mips::sw(rdram, slot(G::music_slots, music), handle);
        const std::uint32_t volume = volume_of(b);
        support::call(rdram, ctx, func_8007DF44, {volume, mips::lhu(rdram, addr(G::sequence_bank_low)), handle, 0});
        mips::sb(rdram, addr(G::last_volume), volume);
        break;
    }
    case E::music_stop: {
        // The slot comes from a here, while music_start takes it from c. Stopping a free slot does
        // nothing, so a repeated stop does no harm.
        const std::uint32_t music = a & 3;
        mips::store_u32(rdram, event + E::a, music);
        const gpr handle = mips::lw(rdram, slot(G::music_slots, music));
        if (mips::lo32(handle) == G::free_slot) break;
        support::call(rdram, ctx, func_8007DF44, {0, mips::lhu(rdram, addr(G::sequence_bank_low)), handle, 1});
        // The slot is released only after the call that needs its handle; until then music_start
        // would find it busy.
        mips::store_u32(rdram, slot(G::music_slots, music), G::free_slot);
        break;
    }
    case E::sound: {
        // Tested before the slot is masked, so a quiet run leaves the event's d word as it was.
        if (quiet) break;
        const std::uint32_t sound = d & 3;
        mips::store_u32(rdram, event + E::d, sound);
        const gpr id = mips::lhu(rdram, support::checked(routine, addr(X::sound_ids) + 2 * static_cast<gpr>(a), 2));
        // The third argument follows the same rule as the volume: 0 takes X::sound_pan, anything
        // else its low byte.
        const gpr handle = support::call(rdram, ctx, func_8008DB88, {id, volume_of(b), c != 0 ? (c & 0xFF) : X::sound_pan});
        // The new handle replaces whatever the slot held, without the busy test of music_start, so
        // sound_stop reaches the sound started last in that slot.
        mips::sw(rdram, slot(G::sound_slots, sound), handle);
        break;
    }
    case E::camera_cut:
        // Only the low byte counts: an a of 0x102 selects camera 2. The test comes before camera
        // is set, so the routine never returns a slot past the last.
        if ((a & 0xFF) >= D::camera_slot_count) stop_at_event("camera slot above 5:", a & 0xFF, index);
        camera = a & 0xFF;
        // Set again at every cut, even one to the camera already in use.
        mips::sb(rdram, addr(G::first_frames), cutscene_first_frames);
        break;
    case E::actor_effect:
        if (actor_in_range(a, actors_, index)) effect(a, b, c);
        break;
    case E::show_actor:
        if (actor_in_range(a, actors_, index)) mips::sb(rdram, actor_at(rdram, a) + S::hidden, 0);
        break;
    case E::hide_actor:
        if (!actor_in_range(a, actors_, index)) break;
        mips::sb(rdram, actor_at(rdram, a) + S::hidden, 1);
        support::call(rdram, ctx, ovl2_func_8009FF10, {a & 0xFF});
        break;
    case E::actor_shots:
        if (actor_in_range(a, actors_, index)) shots(a, b, c, d);
        break;
    case E::sequence_bank:
        mips::store_u32(rdram, addr(G::sequence_bank), a);
        break;
    case E::end_request:
        mips::sb(rdram, addr(G::end_request), 1);
        break;
    case E::node_motion: {
        // A c of 0 gives no span to move over. Such an event at frame 0 is posed by
        // ovl2_func_8009B4BC in the set-up pass, so it is passed over here.
        if (c == 0 || !actor_in_range(a & 0xFFFF, actors_, index)) break;
        // Length times rate gives the cutscene's frame count, and end is the fraction of it
        // reached c frames from now. With a length of 10 and a rate of 30 the span is 300; at
        // frame 120 a c of 30 gives 150 / 300 = 0.5. It counts from the current frame, not the
        // event's own, so an event carried out late also ends late.
        const float span = support::load_float(rdram, data_ + D::length) * support::load_float(rdram, data_ + D::rate);
        const float end = unsigned_float(rdram, c + frame_number_) / span;
        support::call(rdram, ctx, ovl2_func_8009FBB0, {a & 0xFFFF, bits(unsigned_float(rdram, b)), progress_, bits(end)});
        break;
    }
    case E::sound_stop: {
        // Here a slot above 3 stops the program, where music_stop would mask it into range.
        if (a >= G::slot_count) stop_at_event("sound slot above 3:", a, index);
        const gpr handle = mips::lw(rdram, slot(G::sound_slots, a));
        if (mips::lo32(handle) == G::free_slot) break;
        support::call(rdram, ctx, func_8008DC34, {handle});
        mips::store_u32(rdram, slot(G::sound_slots, a), G::free_slot);
        break;
    }
    case E::animation_speed:
        // There is no default here: a b of 0 sets the actor's animation speed to 0.
        if (actor_in_range(a, actors_, index))
            support::store_float(rdram, actor_at(rdram, a) + S::animation_speed, unsigned_float(rdram, b) / image(rdram, X::speed_divisor));
        break;
    case E::sound_command:
        support::call(rdram, ctx, func_8008D91C, {a & 0xFF, b & 0xFFFF, X::command_value});
        break;
    case E::scripted_effects:
        support::call(rdram, ctx, ovl2_func_8009BC50, {event});
        break;
    case E::effect:
        support::call(rdram, ctx, ovl2_func_8009D73C, {a & 0xFF, b & 0xFF, 0, 0});
        break;
    case E::terrain_point:
        // The callee takes floats in f12 and f14, so they are set by hand and the routine is
        // called directly; support::call is used here with integer registers.
        mips::set_fpr_s(ctx, 12, unsigned_float(rdram, a));
        mips::set_fpr_s(ctx, 14, unsigned_float(rdram, b));
        func_8003CB48(rdram, ctx);
        break;
    case E::name_by_variant:
        break;
    case E::linear_position:
        mips::sh(rdram, addr(G::linear_position), a & 0xFFFF);
        break;
    case E::interpreter_halt:
        support::call(rdram, ctx, ovl2_func_800A006C, {X::halted_list});
        break;
    case E::model_name_switch:
        mips::sh(rdram, addr(G::model_name_switch), a & 0xFFFF);
        break;
    case E::fourth_pass:
        // Stored as exactly 0 or 1, whatever non-zero value the event holds.
        mips::sb(rdram, addr(G::fourth_pass), a != 0 ? 1 : 0);
        break;
    default:
        break;
    }
}

// Starts one of five effects at an actor. The callees get the address of the position inside the
// actor's state, not a copy made here. A kind above 4 does nothing.
void Interpreter::effect(std::uint32_t actor, std::uint32_t size_word, std::uint32_t kind) {
    std::uint8_t* rdram = rdram_;
    RegisterContext* ctx = ctx_;
    // The size word is converted as a signed number and divided; 0 takes the default instead. Kind
    // 3 does not use the result.
    const float p = size_word != 0 ? mips::cvt_s_w(size_word) / image(rdram, X::size_divisor) : image(rdram, X::size_default);
    const gpr position = actor_at(rdram, actor) + S::world_position;
    switch (kind) {
    case 0:
        support::call(rdram, ctx, func_80058BA0, {position, bits(p)});
        support::call(rdram, ctx, func_80056438, {position});
        break;
    case 1:
        support::call(rdram, ctx, func_8006C0A0, {position, 0xFFFF, bits(p), 0});
        break;
    case 2: {
        // One effect is started three times with sizes that build on each other: with p = 2, a
        // scale of 0.5 and a third factor of 0.5 they are 2, 1 and 0.5. The words and the name it
        // passes were copied into the frame by ovl2_func_80099980 before the first event ran.
        const float scale = image(rdram, X::recipe_scale);
        const float sizes[3] = {p, p * scale, p * scale * image(rdram, X::recipe_scale_third)};
        for (std::uint32_t i = 0; i < 3; ++i)
            call5(func_80067184, {0, position, frame_.slot(recipe_words), frame_.slot(recipe_name)},
                  {support::float_gpr(image(rdram, X::recipe_first)), bits(sizes[i]), support::float_gpr(image(rdram, X::recipe_third)),
                   bits(image(rdram, X::recipe_second_values[i]))});
        break;
    }
    case 3: {
        const gpr matrix = frame_.slot(spark_matrix), vector = frame_.slot(spark_vector);
        const float centre = image(rdram, X::spark_centre);
        for (std::uint32_t i = 0; i < X::spark_passes; ++i) {
            // Every pass reuses the same matrix and vector words, and the turn grows with i: the
            // first pass has 0, the next one X::spark_turn, then twice that.
            call5(func_80066B2C, {matrix, vector, bits(1.0f), X::spark_seed}, {X::spark_spread, X::spark_turn * i});
            support::call(rdram, ctx, func_80066E00, {vector, bits(0.3f), bits(image(rdram, X::spark_scale))});
            // Two separate calls, each cut to 0..127, for x first and then y; swapping them would
            // exchange the two values. With a centre of 64 the offsets would run from -64 to 63.
            const std::uint32_t r1 = mips::lo32(support::call(rdram, ctx, func_80003B60, {})) & 0x7F;
            const std::uint32_t r2 = mips::lo32(support::call(rdram, ctx, func_80003B60, {})) & 0x7F;
            const float x = image(rdram, X::spark_x_base) + (mips::cvt_s_w(r1) - centre) / image(rdram, X::spark_x_divisor);
            const float y = image(rdram, X::spark_y_base) + (mips::cvt_s_w(r2) - centre) * image(rdram, X::spark_y_scale);
            call5(func_80066E84, {position, vector, bits(x), bits(y)}, {bits(image(rdram, X::spark_scale))});
        }
        break;
    }
    case 4: {
        const float spread = p / image(rdram, X::puff_divisor);
        call5(func_8006C388, {position, bits(spread), bits(p), bits(spread)}, {bits(p), bits(image(rdram, X::puff_last))});
        break;
    }
    default:
        break;
    }
}

// Fires either one shot from the actor itself or one from each model part that is found, then
// plays the event's sound once.
void Interpreter::shots(std::uint32_t actor, std::uint32_t kind, std::uint32_t strength_word, std::uint32_t sound) {
    std::uint8_t* rdram = rdram_;
    RegisterContext* ctx = ctx_;
    const gpr state = actor_at(rdram, actor);
    const gpr model = mips::lw(rdram, state + S::instance);
    // This return comes before the sound as well, so an actor without a model, or a kind above the
    // highest, is silent too.
    if (kind > X::highest_shot || model == 0) return;
    const gpr names = frame_.slot(part_names), vector = frame_.slot(shot_vector), record = frame_.slot(shot_frame);
    // The names and the vector are copied into the frame because the opening changes the vector in
    // place; the constants in the image stay intact for the next event.
    for (std::uint32_t i = 0; i < 4; ++i) mips::sw(rdram, names + 4 * i, mips::lw(rdram, addr(X::part_names + 4 * i)));
    for (std::uint32_t i = 0; i < 3; ++i) mips::sw(rdram, vector + 4 * i, mips::lw(rdram, addr(X::shot_vector + 4 * i)));
    const float strength = strength_word != 0 ? mips::cvt_s_w(strength_word) / image(rdram, X::strength_divisor)
                                              : image(rdram, X::strength_default);
    // Has to run after each call that is given the record and before func_80055C10 receives it, so
    // that the words behind the orientation start at 0 for every shot.
    const auto clear_after_frame = [&] {
        for (std::uint32_t k = shot_frame_cleared; k < shot_frame_size; k += 4) mips::sw(rdram, record + k, 0);
    };
    // This kind takes the actor's world matrix and raises the position's y by X::lift; the other
    // kinds look for parts of the model.
    if (kind == X::lifted_shot) {
        support::call(rdram, ctx, func_80051578, {record, state + S::world_matrix});
        clear_after_frame();
        const gpr y = record + OrientationFrame::position + vec3::y;
        support::store_float(rdram, y, support::load_float(rdram, y) + image(rdram, X::lift));
        call5(func_80055C10, {kind, 0xFFFF, record, vector}, {1, bits(strength), bits(image(rdram, X::lifted_shot_last))});
    } else {
        // Doubled once, before the loop, so all parts share the result: (1, 2, 3) becomes (2, 4,
        // 6) and not more with each shot.
        if (mips::load_u32(rdram, addr(mission_number)) == cutscene_opening) {
            for (std::uint32_t i = 0; i < 3; ++i) {
                const gpr v = vector + vec3::component(i);
                support::store_float(rdram, v, support::load_float(rdram, v) * 2.0f);
            }
        }
        for (std::uint32_t i = 0; i < X::shot_parts; ++i) {
            // Each name serves two turns, one per side: i = 3 takes name 1 with side 1. As names
            // holds four words, X::shot_parts must not exceed 8.
            const gpr part = mips::lw(rdram, names + 4 * (i / 2));
            const std::uint32_t side = i & 1;
            // A part that either look-up answers with 0 is passed over, and the loop goes on with
            // the next one.
            if (mips::lo32(support::call(rdram, ctx, ovl2_func_800A02B0, {model, part, side})) == 0) continue;
            if (mips::lo32(call5(func_8004FBC4, {model, part, side, record}, {0, 0})) == 0) continue;
            clear_after_frame();
            if (mips::lbu(rdram, state + S::kind) == X::upward_shot_actor) {
                // Only the y of forward is overwritten; x and z stay as the look-up left them. It
                // must follow that look-up, which is given the same record.
                mips::sw(rdram, record + OrientationFrame::forward + vec3::y, mips::lw(rdram, addr(X::recipe_first)));
                support::call(rdram, ctx, func_800188D0, {record + OrientationFrame::forward});
            }
            call5(func_80055C10, {kind, 0xFFFF, record, vector}, {1, bits(strength), bits(image(rdram, X::part_shot_last))});
        }
    }
    // Played once per event, even if no part was found.
    if (sound != 0) support::call(rdram, ctx, func_8008DB88, {sound & 0xFFFF, X::default_volume, X::sound_pan});
}

}  // namespace

// Takes the data, the frame number, the camera and the progress in a0 to a3 and the quiet flag on
// the stack, and returns the camera to use in v0.
[[gnu::noinline]] void ovl2_func_80099980(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(routine);
    const gpr data = ctx->r[mips::a0];
    const std::uint32_t frame_number = mips::lo32(ctx->r[mips::a1]);
    const std::uint32_t camera = mips::lo32(ctx->r[mips::a2]) & 0xFF;
    const gpr progress = ctx->r[mips::a3];
    // Read before the frame below is set up, while the stack pointer is still the caller's.
    const bool quiet = (mips::lo32(support::stack_arg(rdram, ctx, 0)) & 0xFF) != 0;
    const support::Frame frame(rdram, ctx, frame_size, ra_slot);
    for (std::uint32_t i = 0; i < 3; ++i)
        mips::sw(rdram, frame.slot(recipe_words + 4 * i), mips::lw(rdram, addr(X::recipe_words + 4 * i)));
    mips::sw(rdram, frame.slot(recipe_name), mips::lw(rdram, addr(X::recipe_name)));

    Interpreter interpreter(rdram, ctx, frame, data, frame_number, progress);
    interpreter.camera = camera;
    interpreter.quiet = quiet;
    // The position in the list is kept in rdram between calls; this is what makes each event run
    // once.
    const gpr index_at = addr(G::event_index);
    std::uint32_t index = mips::load_u16(rdram, index_at);
    if (index < X::most_events) {
        const std::uint32_t count = translated::cutscene::event_count(rdram, routine, data);
        const gpr first = translated::cutscene::checked_events(rdram, routine, data);
        while (index < count) {
            const gpr event = first + E::size * index;
            // The first event not yet due ends the pass, so the list must be in frame order. With
            // events at 0, 30, 30 and 90, a first call at frame 45 runs three and leaves the index
            // at 3.
            if (frame_number < mips::load_u32(rdram, event + E::frame)) break;
            interpreter.run(event, index);
            // Stored after each event rather than at the end, so routines called by an event still
            // find that event's own index in rdram.
            mips::sh(rdram, index_at, ++index);
            if (index >= X::most_events) break;
        }
    }
    ctx->r[mips::v0] = interpreter.camera;
}

// Walks the whole list, whatever its order, and leaves the event index alone. It picks the node
// motions with frame 0 and c 0, which the time line later passes without effect.
[[gnu::noinline]] void ovl2_func_8009B4BC(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* name = "ovl2_func_8009B4BC";
    mips::prologue(name);
    const support::Frame frame(rdram, ctx, 0x30, 0x2C);
    const gpr first_out = frame.slot(0x18), second_out = frame.slot(0x1C);
    const gpr data = mips::lw(rdram, addr(G::loaded_data));
    const std::uint32_t count = translated::cutscene::event_count(rdram, name, data);
    const std::uint32_t actors = translated::cutscene::actor_count(rdram, name, data);
    const gpr first = translated::cutscene::checked_events(rdram, name, data);
    for (std::uint32_t i = 0; i < count; ++i) {
        const gpr event = first + E::size * i;
        if (mips::load_u32(rdram, event + E::type) != E::node_motion || mips::load_u32(rdram, event + E::frame) != 0 ||
            mips::load_u32(rdram, event + E::c) != 0)
            continue;
        const std::uint32_t actor = mips::load_u16(rdram, event + E::a_low);
        // Skipped without the message that actor_in_range would print.
        if (actor >= actors) continue;
        const gpr state = mips::lw(rdram, addr(G::actor_states)) + S::size * static_cast<gpr>(actor);
        const std::uint32_t kind = mips::lbu(rdram, support::checked(name, state, S::size) + S::kind);
        if (kind != X::motion_kinds[0] && kind != X::motion_kinds[1] && kind != X::motion_kinds[2]) continue;
        const float value = unsigned_float(rdram, mips::load_u32(rdram, event + E::b));
        const gpr model = mips::lw(rdram, state + S::instance);
        // An actor without its model has no parts to pose.
        if (model == 0) continue;
        const gpr part1 = support::call(rdram, ctx, func_80050C98, {model, addr(X::motion_part_names[0]), first_out});
        const gpr part2 = support::call(rdram, ctx, func_80050C98, {model, addr(X::motion_part_names[1]), second_out});
        // The fifth argument goes on the stack by hand, above the 16 bytes kept for the four
        // register arguments. It is written after the look-ups, so no call comes between it and
        // the pose.
        mips::sw(rdram, ctx->r[mips::sp] + 16, bits(value));
        // The pose takes the description records the look-ups left in the words.
        support::call(rdram, ctx, ovl2_func_8009FC28, {part1, part2, mips::lw(rdram, first_out), mips::lw(rdram, second_out)});
    }
}
