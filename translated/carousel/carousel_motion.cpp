// The elements' motion of every frame: each model matrix built anew from
// the element's scale, its wobble or its animation path (or the travelling
// and scrolling elements' own motion), its rotation and position; the
// effect emitters and positional sounds of the wobbling entries; and the
// element entered into the view's chain unless it is hidden.
#include <cstdint>

#include "assets/assets_shine.h"
#include "carousel/carousel.h"
#include "carousel/carousel_support.h"
#include "collision/collision.h"
#include "common/routine_support.h"
#include "math/math.h"
#include "records/assets.h"
#include "records/carousel.h"
#include "records/model_mesh.h"
#include "sound/sound_api.h"
#include "sound/sound_positional.h"

using mips::gpr;
using mips::lo32;
using translated::support::call;
using translated::support::call_float;
using translated::support::checked;
using translated::support::float_gpr;
using translated::support::Frame;
using translated::support::image_float;
using translated::support::load_float;
using translated::support::store_float;
using namespace translated::records;

namespace {

using S = CarouselScene;
using E = CarouselElement;
using K = CarouselData;
using translated::carousel::index_at;
constexpr const char* routine = "ovl1_func_8009EBF8";

float f(std::uint8_t* rdram, std::uint32_t address) { return load_float(rdram, mips::addr(address)); }

// The object holds nothing but the memory and register pointers. All lasting state (positions,
// times, directions) lives in game memory, so nothing carries over in it from one element to the
// next.
class Motion {
public:
    Motion(std::uint8_t* rdram, RegisterContext* ctx) : rdram_(rdram), ctx_(ctx) {}

    void element(std::uint32_t i);

private:
    float step() const { return f(rdram_, S::frame_step); }
    void rotate(GeneratedFunction* about, gpr m, float angle) { call(rdram_, ctx_, about, {m, float_gpr(angle)}); }
    // Turns by the rotation words at +8, +0 and +4, in that order. own_motion() uses +0, +4, +8.
    // Rotations do not commute, so swapping the two orders would change the pose that the same
    // three angles give.
    void rotate_zxy(gpr m, gpr e) {
        rotate(func_80018014, m, load_float(rdram_, e + E::rotation + 8));
        rotate(func_80017EDC, m, load_float(rdram_, e + E::rotation));
        rotate(func_80017F78, m, load_float(rdram_, e + E::rotation + 4));
    }
    void wobble(std::uint32_t i, gpr e, gpr m, std::uint32_t flags);
    void follow_path(gpr e, gpr m);
    void own_motion(std::uint32_t i, gpr e, gpr m);
    void sound_and_emitter(std::uint32_t i, gpr e, std::uint32_t flags);
    // Decides drawing only. element() asks after the motion is done, so a hidden element still
    // moves and its path time still advances, and it is in the right place when it is shown again.
    bool hidden(std::uint32_t i, std::uint32_t flags) const {
        if (i == index_at(rdram_, S::shown_with_side) && translated::carousel::byte_at(rdram_, S::side_path_open) == 0) return true;
        if (i == index_at(rdram_, S::shown_with_id8) && translated::carousel::byte_at(rdram_, S::show_id8) == 0) return true;
        return (flags & E::never_drawn) != 0;
    }
    bool is_current_code(std::uint32_t i) const { return i == translated::carousel::byte_at(rdram_, S::current_code); }

    std::uint8_t* rdram_;
    RegisterContext* ctx_;
};

// Adds two small turns ahead of the element's stored rotation. The current entry takes its
// amplitude from the scene, the others share a constant; without the wobble_turn flag only the
// stored rotation is applied.
void Motion::wobble(std::uint32_t i, gpr e, gpr m, std::uint32_t flags) {
    const float amplitude = is_current_code(i) ? f(rdram_, S::motion_amplitude) : image_float(rdram_, K::wobble_amplitude);
    if ((flags & E::wobble_turn) != 0) {
        const float clock = f(rdram_, S::clock);
        rotate(func_80018014, m, amplitude * call_float(rdram_, ctx_, func_8002B2E0, clock / image_float(rdram_, K::wobble_z_period)));
        rotate(func_80017EDC, m, amplitude * call_float(rdram_, ctx_, func_8002B2E0, clock / image_float(rdram_, K::wobble_x_period)));
    }
    rotate_zxy(m, e);
}

// Needs a length above 0, which element() has tested. The fraction comes from the time before this
// frame's step: length 100, time 50 and step 2 give 0.5 now and store 52 for the next frame.
void Motion::follow_path(gpr e, gpr m) {
    const gpr placement = checked(routine, mips::lw(rdram_, e + E::placement), CarouselPlacement::position + 12);
    const gpr path = translated::carousel::checked_spline(rdram_, routine, e + E::animation_path);
    const float length = load_float(rdram_, e + E::animation_length);
    float time = load_float(rdram_, e + E::animation_time);
    float u = time / length;
    time += step();
    store_float(rdram_, e + E::animation_time, time);
    // The old fraction is tested, but the length is taken off the advanced time. With length 100,
    // time 99 and step 2, a wrap at 0.99 or below stores 101 - 100 = 1 and continues at fraction
    // 0.01.
    if (u >= image_float(rdram_, K::path_wrap)) {
        time -= length;
        store_float(rdram_, e + E::animation_time, time);
        u = time / length;
        // The same call place_element() makes with fraction 0 at set-up. It runs only on a
        // wrapping frame and ahead of the regular path call, which then gets the same new
        // fraction.
        call(rdram_, ctx_, func_8005ACF4,
             {path, placement + CarouselPlacement::position, e + E::position, e + E::rotation}, {float_gpr(u)});
    }
    call(rdram_, ctx_, func_8005A480, {path, placement + CarouselPlacement::position, e + E::position, e + E::rotation},
         {mips::lw(rdram_, e + E::animation_float), mips::lw(rdram_, e + E::scale), float_gpr(u)});
    rotate_zxy(m, e);
}

// Reached when the animation length is not above 0, whatever the wobble flag says. Elements
// matching none of the three indices keep their position and are just rotated.
void Motion::own_motion(std::uint32_t i, gpr e, gpr m) {
    const gpr x_at = e + E::position;
    if (i == index_at(rdram_, S::travelling)) {
        const gpr direction_at = e + E::travel_direction;
        const std::uint32_t direction = lo32(mips::lhu(rdram_, direction_at));
        const bool back = direction != 0;
        const float x = load_float(rdram_, x_at) + (back ? -2.0f * step() : 2.0f * step());
        store_float(rdram_, x_at, x);
        // Only the limit ahead can turn the element, so one that overshot is not turned again
        // while it is still outside. The complement switches the halfword between 0 and 0xFFFF.
        if ((back && x < image_float(rdram_, K::travel_low)) || (!back && x > image_float(rdram_, K::travel_high)))
            mips::sh(rdram_, direction_at, ~direction & 0xFFFF);
    }
    if (i == index_at(rdram_, S::scrolling_a) || i == index_at(rdram_, S::scrolling_b)) {
        float x = load_float(rdram_, x_at) - step() / image_float(rdram_, K::scroll_divisor);
        // The wrap sets a fixed x and drops any overshoot.
        if (x < image_float(rdram_, K::scroll_wrap_below)) x = image_float(rdram_, K::scroll_wrap_to);
        store_float(rdram_, x_at, x);
    }
    rotate(func_80017EDC, m, load_float(rdram_, e + E::rotation));
    rotate(func_80017F78, m, load_float(rdram_, e + E::rotation + 4));
    rotate(func_80018014, m, load_float(rdram_, e + E::rotation + 8));
}

void Motion::sound_and_emitter(std::uint32_t i, gpr e, std::uint32_t flags) {
    if ((flags & E::has_emitter) != 0) {
        const float value = is_current_code(i) ? f(rdram_, S::emitter_value) : image_float(rdram_, K::emitter_default);
        call(rdram_, ctx_, func_8004B780, {mips::lw(rdram_, e + E::emitter), mips::addr(S::camera_position), float_gpr(value)});
    }
    // start_sounds() writes 0 here for entries without a sound; they have no handle to look up.
    if (mips::lw(rdram_, e + E::sound_live) == 0) return;
    const gpr handle = call(rdram_, ctx_, func_80086458, {e + E::sound});
    call(rdram_, ctx_, func_8008DD50, {handle, mips::lhu(rdram_, e + E::sound_parameter)});
    // The velocity is this frame's displacement, not divided by the step: x going from 10.0 to
    // 12.0 gives 2.0.
    for (std::uint32_t c = 0; c < 12; c += 4)
        store_float(rdram_, e + E::velocity + c,
                    load_float(rdram_, e + E::position + c) - load_float(rdram_, e + E::start_position + c));
    call(rdram_, ctx_, func_80086958, {e + E::sound, e + E::position, e + E::velocity, mips::lbu(rdram_, e + E::sound_byte)});
}

void Motion::element(std::uint32_t i) {
    const gpr e = translated::carousel::element_at(rdram_, routine, i);
    const std::uint32_t flags = lo32(mips::lw(rdram_, e + E::flags));
    // These elements leave before anything is touched: no motion, no matrix and no drawing from
    // here.
    if ((flags & E::second_pass) != 0) return;
    const gpr model = checked(routine, mips::lw(rdram_, e + E::model), ModelInstance::part(1));
    const gpr m = model + ModelInstance::part(0) + ModelNode::matrix;
    // Must come before any motion, because sound_and_emitter() subtracts this copy from the moved
    // position.
    translated::carousel::copy_point(rdram_, e + E::start_position, e + E::position);
    const gpr s = mips::lw(rdram_, e + E::scale);
    // One scale word serves all three axes. The matrix is scaled first, then turned, and gets its
    // position last, once the motion has settled it.
    call(rdram_, ctx_, func_800180F0, {m, s, s, s});
    if (load_float(rdram_, e + E::animation_length) > 0.0f) {
        if ((flags & E::wobbles) != 0) wobble(i, e, m, flags);
        else follow_path(e, m);
    } else {
        own_motion(i, e, m);
    }
    call(rdram_, ctx_, func_80017E4C,
         {m, mips::lw(rdram_, e + E::position), mips::lw(rdram_, e + E::position + 4), mips::lw(rdram_, e + E::position + 8)});
    if ((flags & E::wobbles) != 0) sound_and_emitter(i, e, flags);
    if (!hidden(i, flags)) call(rdram_, ctx_, ovl1_func_8009A300, {i});
}

}  // namespace

void ovl1_func_8009EBF8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_8009EBF8");
    const Frame frame(rdram, ctx, 0x38, 0x34);
    Motion motion(rdram, ctx);
    for (std::uint32_t i = 0; i < translated::carousel::elements_in_use(rdram); ++i) motion.element(i);
}
