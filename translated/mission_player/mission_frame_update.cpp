// The second half of the player's frame: the two guns, the attachment to a
// target with its marker chain and the passes around the target's points
// up to the goal, then the weapon slots, the lock-on and the craft effects
// every frame.
#include "mission_player/mission_player.h"
#include "mission_player/mission_floats.h"

#include <cmath>

#include "assets/assets.h"
#include "camera/camera.h"
#include "common/routine_support.h"
#include "frame/frame_services.h"
#include "math/math.h"
#include "mission_core/mission_core.h"
#include "mission_kinds/mission_kinds.h"
#include "mission_player_weapons/mission_player_weapons.h"
#include "records/addresses.h"
#include "records/camera.h"
#include "records/controller.h"
#include "records/game_progress.h"
#include "records/mission_flight.h"
#include "records/object_state_record.h"
#include "records/player_task.h"
#include "shots/shots.h"
#include "sound/sound_api.h"
#include "sound/sound_positional.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
namespace support = translated::support;
using namespace translated::mission_player;
using D = PlayerTaskData;
using K = PlayerUpdateConstants;
using N = PlayerNotice;
using S = ObjectStateRecord;

namespace {

constexpr const char* update_routine = "ovl0_func_8009DA94";
constexpr const char* fire_routine = "ovl0_func_8009D610";
constexpr std::uint32_t frame_size = 48;  // a part_frame
constexpr std::uint32_t forward_at = 0x0C, up_at = 0x18;

constexpr std::uint32_t in(std::uint32_t field) { return S::in_state(field); }
gpr fb(float f) { return support::float_gpr(f); }
gpr word_of(std::uint8_t* rdram, std::uint32_t a) { return mips::sx32(support::load(rdram, a)); }

// The update's frame: nine outgoing words, the attachment point, the
// notice, the search's distance and the weapon slots' u16.
constexpr std::int32_t update_point_slot = 0x28, update_notice_slot = 0x58, update_distance_slot = 0x74,
                       update_target_slot = 0x78, update_ra = 0x7C, update_frame = 0x80;
static_assert(update_point_slot + static_cast<std::int32_t>(frame_size) <= update_notice_slot);
static_assert(update_notice_slot + static_cast<std::int32_t>(N::size) <= update_distance_slot);
// The fire's: nine outgoing words, the shot frame, the second record, the
// first gun's position, the aim, the axis and the rotation.
constexpr std::int32_t fire_shot_slot = 0x28, fire_second_slot = 0x58, fire_first_slot = 0x88, fire_aim_slot = 0x94,
                       fire_axis_slot = 0xA0, fire_rotation_slot = 0xAC, fire_ra = 0xC4, fire_frame = 0xC8;
static_assert(fire_second_slot + 48 <= fire_first_slot && fire_rotation_slot + 16 <= fire_ra);

std::uint32_t clip(std::uint8_t* rdram, std::uint32_t usual, std::uint32_t second) {
    return mips::lbu(rdram, addr(GameProgress::address + GameProgress::mission_index)) == K::second_clip_mission ? second
                                                                                                               : usual;
}

std::uint32_t camera_mode_of(std::uint8_t* rdram, const char* routine, std::uint32_t j) {
    player_state_of(routine, j);  // the player's index: one of the objects' and views'
    const gpr camera = support::checked(routine, mips::lw(rdram, addr(CameraViewRecord::at(j) + CameraViewRecord::current_camera)),
                                        CameraRecord::size);
    return mips::lo32(mips::lhu(rdram, camera + CameraRecord::mode));
}

class Update {
public:
    Update(std::uint8_t* rdram, RegisterContext* ctx)
        : rdram_(rdram), ctx_(ctx), d_(support::checked(update_routine, ctx->r[mips::a0], D::size)),
          dt_bits_(ctx->r[mips::a1]), dt_(support::gpr_float(ctx->r[mips::a1])),
          frame_(rdram, ctx, update_frame, update_ra) {
        i_ = mips::lo32(mips::lw(rdram_, d_ + D::object_index));
        r_ = player_state_of(update_routine, i_);
        j_ = mips::lo32(mips::lw(rdram_, r_ + in(S::object_index)));
        rj_ = player_state_of(update_routine, j_);
        buttons_ = mips::lo32(mips::lhu(rdram_, addr(CameraGlobals::player_buttons_table + PadCopy::size * i_)));
    }

    void run() {
        if ((mips::lhu(rdram_, rj_ + in(S::camera_flags)) & S::camera_buttons_allowed) != 0) controls();
        every_frame();
    }

private:
    gpr slot(std::int32_t o) const { return frame_.slot(o); }
    float c(std::uint32_t a) const { return image(rdram_, a); }
    bool held(std::uint32_t mask) const {
        const std::uint32_t binding = CameraGlobals::camera_button_bindings + CameraGlobals::binding_size * i_ + mask;
        return (buttons_ & mips::lo32(mips::lhu(rdram_, addr(binding)))) != 0;
    }
    std::uint32_t byte(std::uint32_t field) const { return mips::lbu(rdram_, d_ + field); }
    void set_byte(std::uint32_t field, std::uint32_t v) const { mips::sb(rdram_, d_ + field, v); }
    gpr point() const { return slot(update_point_slot); }
    gpr notice() const { return slot(update_notice_slot); }

    void controls() {
        weapon();
        support::call(rdram_, ctx_, func_8004FBC4,
                      {mips::lw(rdram_, r_ + in(S::model_instance)), addr(K::attachment_point_name), 0, point()}, {0, 0});
        idle_search();
        attach_button();
        // A detach in the passes runs the chain a second time, now dropping.
        for (;;) {
            if (byte(D::attached) != 0) support::call(rdram_, ctx_, func_80049590, {j_, dt_bits_});
            support::call(rdram_, ctx_, ovl0_func_8009E6F8, {point(), d_ + D::target_points, dt_bits_});
            if (byte(D::engaged) == 0 || passes()) return;
        }
    }

    void weapon() const {
        const gpr timer = r_ + in(S::refire_timer);
        if (f32(rdram_, timer) > 0.0f) {
            set_f32(rdram_, timer, f32(rdram_, timer) - dt_);
        } else if (held(CameraGlobals::fire_mask)) {
            const gpr reload = r_ + in(S::refire_interval);
            set_f32(rdram_, timer, f32(rdram_, timer) + f32(rdram_, reload));
            support::call(rdram_, ctx_, ovl0_func_8009D610, {d_, r_, reload});
        }
    }

    gpr search(std::uint32_t distance) const {
        mips::set_fpr_s(ctx_, 12, c(distance));
        const gpr h = support::call_address(rdram_, ctx_, nearest_target_entry,
                                            {0, slot(update_distance_slot), d_ + D::target_points, d_ + D::search_word});
        mips::sh(rdram_, d_ + D::target_task, h);
        return mips::lhu(rdram_, d_ + D::target_task);
    }

    void idle_search() const {
        if (byte(D::attached) != 0 || image(rdram_, FlightGlobals::voice_pause_timer) > 0.0f) return;
        const std::uint32_t line = clip(rdram_, K::target_found_clip, K::target_found_clip_15);
        if (search(K::idle_search) == D::no_task)
            support::call(rdram_, ctx_, ovl0_func_800A572C, {line});
        else
            support::call(rdram_, ctx_, ovl0_func_800A5640, {line, K::voice_flags});
    }

    void button_sound() const {
        support::call(rdram_, ctx_, func_8008DB88, {K::button_sound, K::button_pan, K::button_volume});
    }

    void attach_button() {
        if (!held(CameraGlobals::channel_zero_mask)) {
            set_byte(D::button_latch, 0);
            return;
        }
        if (byte(D::button_latch) == 1) return;
        set_byte(D::button_latch, 1);
        if (byte(D::attached) != 0) {
            detach();
            return;
        }
        if (support::call(rdram_, ctx_, ovl0_func_8009F69C, {}) == 0) return;
        if (byte(D::attaches_left) == 0) {
            button_sound();
            return;
        }
        const gpr h = search(K::attach_search);
        const double height = static_cast<double>(f32(rdram_, d_ + D::target_point(0) + 4)) -
                              static_cast<double>(f32(rdram_, r_ + in(S::position) + 4));
        if (h == D::no_task || std::fabs(height) > support::image_double(rdram_, K::attach_height_limit)) {
            set_byte(D::engaged, 0);
            button_sound();
            return;
        }
        attach();
        button_sound();
    }

    void attach() const {
        support::call(rdram_, ctx_, ovl0_func_8009F570, {point(), 0, d_ + D::pass_direction});
        set_byte(D::attached, 1);
        set_byte(D::engaged, 1);
        set_byte(D::pass_line_played, 0);
        set_f32(rdram_, d_ + D::goal_timer, 0.0f);
        set_byte(D::pass_count, 0);
        store3(rdram_, d_ + D::attach_position, load3(rdram_, r_ + in(S::position)));
        support::call(rdram_, ctx_, func_800864BC,
                      {0, d_ + D::target_points, d_ + D::target_point(0) + 0x24, K::sound_distance_bits},
                      {word_of(rdram_, K::attach_sound_value), 0, K::attach_sound, K::attach_loud, K::attach_quiet});
        support::call(rdram_, ctx_, ovl0_func_800A54D8, {r_, K::attach_vibration});
        support::call(rdram_, ctx_, func_8004975C, {j_, mips::lhu(rdram_, d_ + D::target_task)});
        tell(N::attached);
        const std::uint32_t left = byte(D::attaches_left);
        if (left != D::unlimited_attaches) set_byte(D::attaches_left, left - 1);
    }

    void tell(std::uint32_t code) const {
        mips::sb(rdram_, notice() + N::sub_code, code);
        send_notice(rdram_, ctx_, d_, notice());
    }

    void clear_player_lost() const {
        support::store(rdram_, mission_flags, support::load(rdram_, mission_flags) & ~mission_flag_player_lost);
    }

    void detach() const {
        if (byte(D::engaged) != 0) {
            tell(N::detached);
            support::call(rdram_, ctx_, ovl0_func_800A54D8, {r_, K::release_vibration});
        }
        support::call(rdram_, ctx_, ovl0_func_8009F600, {});
        set_byte(D::attached, 0);
        set_byte(D::engaged, 0);
        support::call(rdram_, ctx_, func_80046230, {j_, mips::lw(rdram_, r_ + in(S::camera_choice)), 1});
        clear_player_lost();
    }

    // true when the frame goes on to its every-frame part, false after a
    // detach (the chain runs again).
    bool passes() const {
        const gpr ok = support::call(rdram_, ctx_, ovl0_func_8009F20C,
                                     {r_ + in(S::position), d_ + D::pass_direction, d_ + D::target_points, K::pass_distance_bits},
                                     {d_ + D::pass_count});
        const double drift = static_cast<double>(f32(rdram_, d_ + D::attach_position + 4)) -
                             static_cast<double>(f32(rdram_, r_ + in(S::position) + 4));
        if (ok == 0 || std::fabs(drift) > support::image_double(rdram_, K::drift_limit)) {
            detach();
            return false;
        }
        if (byte(D::pass_count) >= K::passes_to_time) set_f32(rdram_, d_ + D::goal_timer, f32(rdram_, d_ + D::goal_timer) + dt_);
        if (byte(D::pass_count) == K::pass_of_voice_line && byte(D::pass_line_played) == 0) {
            set_byte(D::pass_line_played, 1);
            support::call(rdram_, ctx_, ovl0_func_800A55DC, {clip(rdram_, K::second_pass_clip, K::second_pass_clip_15), K::voice_flags});
        }
        if (f32(rdram_, d_ + D::goal_timer) > c(K::goal_time)) goal();
        return true;
    }

    void goal() const {
        mips::sb(rdram_, notice() + N::sub_code, N::goal);
        mips::sh(rdram_, notice() + N::sender, mips::lhu(rdram_, r_ + in(S::owner_task)));
        mips::sw(rdram_, notice() + N::chain_id, support::call(rdram_, ctx_, ovl0_func_8009F560, {}));
        send_notice(rdram_, ctx_, d_, notice());
        support::call(rdram_, ctx_, ovl0_func_8009F638, {});
        set_byte(D::attached, 0);
        set_byte(D::engaged, 0);
        support::call(rdram_, ctx_, func_80003B60, {});  // drawn and not used
        support::call(rdram_, ctx_, ovl0_func_800A55DC, {clip(rdram_, K::goal_clip, K::goal_clip_15), K::voice_flags});
        support::call(rdram_, ctx_, ovl0_func_800A54D8, {r_, K::release_vibration});
        support::call(rdram_, ctx_, func_8004AA7C, {j_});
        clear_player_lost();
    }

    void every_frame() const {
        support::call(rdram_, ctx_, ovl0_func_800EE2E0,
                      {0, dt_bits_, r_ + in(S::position), mips::lw(rdram_, r_ + in(S::model_instance))},
                      {0, slot(update_target_slot), mips::lhu(rdram_, r_ + in(S::owner_task))});
        const gpr h = support::call(rdram_, ctx_, ovl0_func_800A8C18,
                                    {r_ + in(S::position), d_ + D::lock_on_position, mips::lhu(rdram_, d_ + D::lock_on_task),
                                     K::lock_on_range_bits},
                                    {word_of(rdram_, K::lock_on_first), word_of(rdram_, K::lock_on_second)});
        mips::sh(rdram_, d_ + D::lock_on_task, h);
        support::call(rdram_, ctx_, ovl0_func_800F2510, {0, dt_bits_});
    }

    std::uint8_t* rdram_;
    RegisterContext* ctx_;
    gpr d_, dt_bits_;
    float dt_;
    support::Frame frame_;
    std::uint32_t i_ = 0, j_ = 0, buttons_ = 0;
    gpr r_ = 0, rj_ = 0;
};

}  // namespace

[[gnu::noinline]] void ovl0_func_8009DA94(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(update_routine);
    Update(rdram, ctx).run();
}

[[gnu::noinline]] void ovl0_func_8009D610(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(fire_routine);
    const gpr d = support::checked(fire_routine, ctx->r[mips::a0], D::size);
    const gpr r = support::checked(fire_routine, ctx->r[mips::a1], S::in_state(S::size));
    support::Frame frame(rdram, ctx, fire_frame, fire_ra);
    const gpr shot = frame.slot(fire_shot_slot), first = frame.slot(fire_first_slot);
    const std::uint32_t j = mips::lo32(mips::lw(rdram, r + in(S::object_index)));
    const bool cockpit = camera_mode_of(rdram, fire_routine, j) == CameraRecord::mode_cockpit;
    const bool locked = mips::lhu(rdram, d + D::lock_on_task) != D::no_task;
    for (std::uint32_t k = 0; k < 2; ++k) {
        support::call(rdram, ctx, func_8004FBC4, {mips::lw(rdram, r + in(S::model_instance)), addr(K::gun_point_name), k, shot},
                      {frame.slot(fire_second_slot), 0});
        if (cockpit) {
            support::call(rdram, ctx, ovl0_func_800B8A04, {shot, addr(K::cockpit_gun_offsets[k]), r});
            if (locked) {
                const gpr aim = frame.slot(fire_aim_slot), axis = frame.slot(fire_axis_slot);
                const gpr rotation = frame.slot(fire_rotation_slot);
                const V3 to = load3(rdram, d + D::lock_on_position), from = load3(rdram, shot);
                store3(rdram, aim, {to.x - from.x, to.y - from.y, to.z - from.z});
                support::call(rdram, ctx, func_800188D0, {aim});
                const V3 f = load3(rdram, shot + forward_at), t = load3(rdram, aim);
                const float cosine = f.x * t.x + f.y * t.y + f.z * t.z;
                const float angle = image(rdram, K::aim_scales[k][0]) * image(rdram, K::aim_scales[k][1]) *
                                    support::call_float(rdram, ctx, func_80017DE4, cosine);
                support::call(rdram, ctx, func_80013F98, {axis, shot + forward_at, aim});
                support::call(rdram, ctx, func_800183D4, {rotation, axis, fb(angle)});
                support::call(rdram, ctx, func_8001721C, {rotation, shot + forward_at, shot + forward_at});
                support::call(rdram, ctx, func_8001721C, {rotation, shot + up_at, shot + up_at});
            }
        }
        support::call(rdram, ctx, func_80055C10,
                      {0, mips::lhu(rdram, r + in(S::owner_task)), shot, addr(K::shot_kind)},
                      {1, word_of(rdram, cockpit ? K::shot_parameter_cockpit : K::shot_parameter),
                       mips::lw(rdram, r + in(S::shot_parameter))});
        if (k == 0) store3(rdram, first, load3(rdram, shot));
    }
    const V3 a = load3(rdram, first), b = load3(rdram, shot);
    const float w = image(rdram, K::gun_mix);
    const gpr mixed = frame.slot(fire_aim_slot);
    store3(rdram, mixed, {(a.x + b.x) * w, (a.y + b.y) * w, (a.z + b.z) * w});
    support::call(rdram, ctx, func_800864BC, {0, mixed, r + in(S::velocity), K::sound_distance_bits},
                  {word_of(rdram, K::shot_sound_value), 0, K::shot_sound, K::shot_loud, K::shot_quiet});
}
