// The frame of the object the player flies: the throttle and brake with
// their timers, the four moving parts that show them and the stick, the
// target speed and the speed that follows it, then the flight and the
// chase camera.
#include "mission_player/mission_player.h"
#include "mission_player/mission_floats.h"

#include "camera/camera.h"
#include "common/routine_support.h"
#include "math/math.h"
#include "mission_kinds/kind_motion.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/controller.h"
#include "records/math_records.h"
#include "records/object_state_record.h"
#include "records/player_task.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
namespace support = translated::support;
using namespace translated::mission_player;
using D = PlayerTaskData;
using K = PlayerStepConstants;
using S = ObjectStateRecord;

namespace {

constexpr const char* routine = "ovl0_func_8009C0B4";

// The frame: the camera update's two stack words, the copy of a part's rest
// record and the vertical the lateral axis is tested on.
constexpr std::int32_t rest_slot = 0x18, vertical_slot = 0xA0, ra_slot = 0xB4, frame_size = 0xB8;
static_assert(rest_slot + ModelTreeNode::size <= vertical_slot && vertical_slot + 12 <= ra_slot);

gpr fb(float f) { return support::float_gpr(f); }

class FrameStep {
public:
    FrameStep(std::uint8_t* rdram, RegisterContext* ctx)
        : rdram_(rdram), ctx_(ctx), frame_(rdram, ctx, frame_size, ra_slot),
          d_(support::checked(routine, ctx->r[mips::a0], D::size)), dt_bits_(ctx->r[mips::a1]),
          dt_(support::gpr_float(ctx->r[mips::a1])) {
        k_ = mips::lo32(mips::lw(rdram_, d_ + D::object_index));
        if (k_ >= S::count) support::stop(routine, "object index outside the object state table", k_);
        s_ = addr(S::at(k_) + S::start_block);
        variant_ = mips::lbu(rdram_, d_ + D::variant) != 0;
        buttons_ = mips::lo32(mips::lhu(rdram_, addr(CameraGlobals::player_buttons_table + PadCopy::size * k_)));
    }

    void run() {
        if ((mips::lhu(rdram_, s_ + S::in_state(S::camera_flags)) & S::camera_buttons_allowed) == 0) {
            for (std::uint32_t i = 0; i < D::part_count; ++i) pose(i, 0.0f);
        } else {
            controls();
        }
        support::call(rdram_, ctx_, ovl0_func_800A31E0, {s_, dt_bits_});
        const float scale = image(rdram_, variant_ ? K::camera_scale_variant : K::camera_scale);
        support::call(rdram_, ctx_, func_80047084, {k_, K::camera_distance_bits, K::camera_distance_bits, s_ + S::in_state(S::matrix)},
                      {fb(scale), dt_bits_});
    }

private:
    float c(std::uint32_t a) const { return image(rdram_, a); }
    float c(std::uint32_t variant, std::uint32_t other) const { return image(rdram_, variant_ ? variant : other); }
    float field(std::uint32_t f) const { return f32(rdram_, s_ + S::in_state(f)); }
    void set_field(std::uint32_t f, float v) const { set_f32(rdram_, s_ + S::in_state(f), v); }
    bool held(std::uint32_t action) const {
        const gpr binding = addr(CameraGlobals::camera_button_bindings + CameraGlobals::binding_size * k_ + action);
        return (buttons_ & mips::lo32(mips::lhu(rdram_, binding))) != 0;
    }

    // Part i posed from its rest record with the turn a about x before the
    // rest rotation: the shared posing runs on a copy of the record
    // without its rotation flag, and the turn then applies both.
    void pose(std::uint32_t i, float a) {
        const gpr part = mips::lw(rdram_, d_ + D::part(i)), node = mips::lw(rdram_, d_ + D::node(i));
        if (part == 0 || node == 0) return;
        support::checked(routine, node, ModelTreeNode::size);
        const gpr rest = frame_.slot(rest_slot);
        for (std::uint32_t w = 0; w < ModelTreeNode::size; w += 4) mips::sw(rdram_, rest + w, mips::lw(rdram_, node + w));
        const std::uint32_t flags = mips::lo32(mips::lw(rdram_, node + ModelTreeNode::transform_flags));
        mips::sw(rdram_, rest + ModelTreeNode::transform_flags, flags & ~ModelTreeNode::has_rotation);
        translated::mission_kinds::pose_node(rdram_, ctx_, routine, part, rest, [&](gpr m) {
            support::call(rdram_, ctx_, func_80017EDC, {m, fb(a)});
            if ((flags & ModelTreeNode::has_rotation) != 0)
                support::call(rdram_, ctx_, func_80018768, {m, node + ModelTreeNode::rotation});
        });
    }

    // A held pedal sets the target from its set; its timer grows with dt up
    // to its cap while held and runs down to 0 otherwise.
    float pedal(const K::Pedal& p, bool on, std::uint32_t timer, float target) {
        if (on) target = (c(p.high_variant, p.high) - c(p.low_variant, p.base)) / c(p.divisor) + c(p.base_variant, p.base);
        float t = f32(rdram_, d_ + timer);
        if (on) {
            t += dt_;
            if (t > c(p.cap)) t = c(p.cap);
        } else {
            t -= dt_;
            if (t < 0.0f) t = 0.0f;
        }
        set_f32(rdram_, d_ + timer, t);
        return target;
    }

    void controls() {
        {
            const gpr vertical = frame_.slot(vertical_slot);
            store3(rdram_, vertical, {0.0f, c(K::upright_reference), 0.0f});
            const gpr m = s_ + S::in_state(S::matrix);
            store3(rdram_, frame_.slot(rest_slot), {f32(rdram_, m + mtx43::rotation(0, 0)), f32(rdram_, m + mtx43::rotation(1, 0)),
                                                    f32(rdram_, m + mtx43::rotation(2, 0))});
            support::call(rdram_, ctx_, func_80018960, {frame_.slot(rest_slot), vertical});
        }
        const bool upright = mips::fpr_s(ctx_, 0) > 0.0f;
        set_field(S::yaw_rate, c(K::yaw_rate));
        float target = field(S::target_speed);
        const bool throttle = held(K::throttle_action), brake = held(K::brake_action);

        target = pedal(K::throttle, throttle, D::throttle_timer, target);
        if (throttle && upright && !brake) set_field(S::yaw_rate, c(K::throttle.yaw_rate));
        target = pedal(K::brake, brake, D::brake_timer, target);
        if (brake && !upright && !throttle) set_field(S::yaw_rate, c(K::brake.yaw_rate));

        if (throttle && brake) target = c(K::both_target_variant, K::both_target);

        pose(0, c(K::throttle_part_scale) * (2.0f * f32(rdram_, d_ + D::throttle_timer)));
        pose(1, c(K::brake_part_scale) * (2.0f * f32(rdram_, d_ + D::brake_timer)));
        if (held(K::hold_sides_action)) {
            pose(2, 0.0f);
            pose(3, 0.0f);
        } else {
            const float x = f32(rdram_, addr(CameraGlobals::camera_stick_values + 8 * k_));
            if (x < 0.0f) {
                pose(2, c(K::left_scale) * (c(K::left_base) - cosine(c(K::left_stick_scale) * -x)));
                pose(3, 0.0f);
            } else {
                pose(2, 0.0f);
                pose(3, c(K::right_scale) * (c(K::right_base) - cosine(c(K::right_stick_scale) * x)));
            }
        }

        if (!brake && !throttle && !held(K::third_action) && field(S::speed) < c(K::idle_below_variant, K::idle_below))
            target = c(K::idle_target_variant, K::idle_target);
        if (target < c(K::target_low_variant, K::target_low)) target = c(K::target_low_set_variant, K::target_low_set);
        if (target > c(K::target_high_variant, K::target_high)) target = c(K::target_high_set_variant, K::target_high_set);
        translated::mission_kinds::approach_speed(rdram_, s_, target);
    }

    float cosine(float x) const { return support::call_float(rdram_, ctx_, func_80025000, x); }

    std::uint8_t* rdram_;
    RegisterContext* ctx_;
    support::Frame frame_;
    gpr d_, dt_bits_;
    float dt_;
    std::uint32_t k_ = 0, buttons_ = 0;
    gpr s_ = 0;
    bool variant_ = false;
};

}  // namespace

[[gnu::noinline]] void ovl0_func_8009C0B4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_8009C0B4");
    FrameStep(rdram, ctx).run();
}
