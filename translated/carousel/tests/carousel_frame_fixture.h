/*
 * Plants a small, fully known carousel scene straight into RDRAM and runs the frame routine on it
 * one frame at a time, noting the name of each routine reached. Set-up first lets the base class
 * bind the routines and make the heap, then writes the constants of the math routines, the
 * orientation and the scene. A test adds what its case needs on top: a resting slot, one entry's
 * close-up values, or the picture and draw list of the leave. After that, each frame writes the
 * pressed buttons, traces one call and leaves the state in RDRAM for the next.
 */
#pragma once
// The frame routine's tests: the scene planted as the set-up leaves it, with
// ten elements whose models have one part and one mesh (its flags show the
// highlight), constant camera paths (every point the same, so that the eye
// and the target are known wherever a parameter stands), the math routines'
// constants, a fade picture and draw list for the leave, and every K of the
// frame step planted apart from its neighbours. The audio is not started:
// the sound routines run for real and do nothing, and the calls are seen
// through the trace of routine names.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/math_game_data.h"
#include "carousel/tests/carousel_fixture.h"
#include "menu_support/menu_support.h"
#include "pictures/pictures.h"
#include "records/assets.h"
#include "records/math_constants.h"
#include "records/math_records.h"
#include "records/model_mesh.h"
#include "records/pictures.h"

namespace carousel_test {

namespace R = carousel_rule;

// Each block has a fixed address, so what is planted must stay below the next block. Ten models at
// a stride of 0x200 end at 0x80331400, well under the placements.
inline constexpr std::uint32_t elements_at = 0x80320000u;
inline constexpr std::uint32_t models_at = 0x80330000u;     // per element: instance, model, node, mesh
inline constexpr std::uint32_t placements_at = 0x80338000u;
// Six points of 12 bytes take 0x48 bytes, so the knots fit at 0x80 within each path's 0x100.
inline constexpr std::uint32_t points_at = 0x8033C000u;     // per path: 6 points and 4 knots
inline constexpr std::uint32_t anchors_at = 0x8033E000u;
inline constexpr std::uint32_t line_at = 0x8033F000u;  // the elements' animation path: a straight line along z
inline constexpr std::uint32_t model_stride = 0x200;
inline constexpr std::uint32_t element_count = 10;
inline constexpr float pi = 3.14159265358979f;

// The using declarations are needed because the base class depends on Base: without them the
// unqualified names in these members would not be looked up there. A derived fixture can therefore
// supply another Base, such as one with game threads, and keep the same scene.
template <class Base>
class CarouselFrameTestOn : public CarouselTestOn<Base> {
    using Carousel = CarouselTestOn<Base>;

protected:
    using Carousel::call;
    using Carousel::call_at;
    using Carousel::press;
    using Carousel::put_vec;
    using Carousel::rdram;
    using Carousel::read_u8;
    using Carousel::set_args;
    using Carousel::v0;
    using Carousel::write_double;
    using Carousel::write_float;
    using Carousel::write_u16;
    using Carousel::write_u32;
    using Carousel::write_u8;

    // The base set-up has to run first, since it readies the fixture's memory and binds the
    // routines. A test that wants other values overwrites them after this returns.
    void SetUp() override {
        Carousel::SetUp();
        using namespace translated::testing;
        plant_trig_game_data(rdram);
        plant(rdram, asin_game_data());
        std::vector<GameDatum> data;
        add_floats(data, weight_coefficients, {0.5f, 1.0f, 1.5f, 2.0f, 2.5f}, "Catmull-Rom weights");
        data.push_back(float_datum(identity43_one, 1.0f, "the identity's one"));
        data.push_back(float_datum(translation43_one, 1.0f, "the translation's one"));
        data.push_back(float_datum(inverse_numerator, 1.0f, "the inverse's one"));
        // A conversion factor of 1 makes the rotation routines take their angles as radians, the
        // unit in which the orientation constants below are planted.
        for (const auto& c : apply_rotation_constants) {
            data.push_back(float_datum(c.degrees_to_radians, 1.0f, "turns in radians"));
            data.push_back(float_datum(c.diagonal_one, 1.0f, "the axis's own one"));
        }
        for (const auto& c : set_rotation_constants) {
            data.push_back(float_datum(c.degrees_to_radians, 1.0f, "turns in radians"));
            data.push_back(float_datum(c.diagonal_one, 1.0f, "the axis's own one"));
        }
        plant(rdram, data);
        plant_orientation();
        plant_scene();
    }

    // The orientation's constants as the reference takes them: multipliers
    // 1 and the quadrants' offsets of a plain atan2.
    void plant_orientation() {
        for (std::uint32_t at : {K::yaw_scale_a, K::yaw_scale_b, K::yaw_scale_c, K::yaw_scale_d, K::pitch_scale_a,
                                 K::pitch_scale_b, K::pitch_scale_c, K::pitch_scale_d})
            write_float(at, 1.0f);
        // The offsets are doubles while the scales and the full turn are floats. The widths
        // matter, as a float written here would fill only half of the eight bytes.
        write_double(K::yaw_offset_a, M_PI);
        write_double(K::yaw_offset_b, M_PI);
        write_float(K::full_turn, static_cast<float>(2 * M_PI));
        write_double(K::pitch_offset_b, M_PI / 2);
        write_double(K::pitch_offset_d, M_PI / 2);
        write_double(K::pitch_offset_a, -M_PI / 2);
        write_double(K::pitch_offset_c, -M_PI / 2);
        // The two limits differ in sign but both steps are planted as positive, so the direction
        // of the wrap does not come from the data.
        write_float(K::turn_wrap_above, pi);
        write_float(K::turn_wrap_down, 2 * pi);
        write_float(K::turn_wrap_below, -pi);
        write_float(K::turn_wrap_up, 2 * pi);
        write_float(K::roll_gain, 1.0f);
        write_float(K::roll_scale, 1.0f);
        write_float(K::roll_divisor, 2.0f);
        write_float(K::sway_x_period, 1.0f);
        write_float(K::sway_z_period, 1.0f);
        // No sway is planted, in keeping with camera paths that hold the eye at a known point.
        write_float(K::sway_x, 0.0f);
        write_float(K::sway_z, 0.0f);
        write_float(K::listener_range, 100.0f);
        write_float(K::listener_far, 1000.0f);
    }

    // The close-up's constants apart from each other, for the entry of
    // `code`: its object animates over 4 and rests at height 13.
    void plant_close_up(std::uint32_t code) {
        write_float(K::fade_decay, 0.5f);
        write_float(K::fade_decay_length, 4.0f);
        write_float(K::close_up_length, 8.0f);
        write_float(K::close_up_end, 1.0f);
        write_float(K::lowered_height, 2.0f);
        write_float(K::sound_parameter_rate, 100.0f);
        write_float(K::sound_parameter_base, 256.0f);
        write_float(K::animate_below, 100.0f);
        write_float(K::animation_rate, 1.0f);
        write_float(K::ease_limit, 1.0f);
        write_float(K::animation_done, 1.0f);
        write_float(K::turn_low, -1.0f);
        write_float(K::turn_up, 6.0f);
        write_float(K::turn_high, 1.0f);
        write_float(K::turn_down, 6.0f);
        write_float(K::presentation_end, 1.0f);
        write_float(K::approach_length, 4.0f);
        write_float(K::approach_end, 1.0f);
        write_float(K::approach_leave, 0.5f);
        write_float(K::amplitude_limit, 2.0f);
        write_float(K::approach_emitter, 7.0f);
        write_float(K::approach_motion_scale, 1.0f);
        write_float(K::transition_done, 1.0f);
        for (std::uint32_t at : {K::eye_progress_end, K::target_progress_end, K::eye_progress_length,
                                 K::target_progress_length})
            write_float(at, 1.0f);
        // The speed table and the elements are indexed by the code, which is one above the slot:
        // for code 2, at slot 1, this writes the third float of the table and element 2.
        write_float(T::presentation_speeds + 4 * code, 0.5f);
        write_float(element(code) + CarouselElement::animation_length, 4.0f);
        write_float(element(code) + CarouselElement::animation_time, 0.0f);
        // Placement 2 starts at height 12, so for code 2 a resting height of 13 can be told from
        // the height the scene began with.
        write_float(S::resting_height, 13.0f);
    }

    std::uint32_t element(std::uint32_t i) const { return elements_at + R::element_size * i; }
    std::uint32_t instance(std::uint32_t i) const { return models_at + model_stride * i; }
    // The mesh lies in the same 0x200 stride as its instance, behind the model at 0x10 and the
    // node at 0x90. Moving one of these offsets means checking the others, here and in
    // plant_scene.
    std::uint32_t mesh(std::uint32_t i) const { return instance(i) + 0x100; }
    std::uint32_t placement(std::uint32_t i) const { return placements_at + 0x40 * i; }

    void plant_scene() {
        write_u32(S::elements, elements_at);
        write_u16(S::element2_index, 2);
        for (std::uint32_t i = 0; i < element_count; ++i) {
            const std::uint32_t in = instance(i), model = in + 0x10, node = in + 0x90;
            write_u32(in + ModelInstance::model, model);
            write_u32(model + ModelRecord::root, node);
            // Null sibling and child links make the root the only node, and the null link of its
            // mesh ends that list too, so a walk over the model touches a single mesh.
            write_u32(node + ModelNode::next, 0);
            write_u32(node + ModelNode::first_child, 0);
            write_u32(node + ModelNode::meshes, mesh(i));
            write_u32(mesh(i) + ModelMesh::next, 0);
            // The flags start out unlit, so a highlight shows as a change in this word.
            write_u32(mesh(i) + ModelMesh::flags, R::unlit_bit);
            write_u32(element(i) + CarouselElement::model, in);
            write_u32(element(i) + CarouselElement::placement, placement(i));
            // Heights run from 10 to 19, a different one for each element, so a value read back
            // tells whose it is.
            write_float(placement(i) + CarouselPlacement::height, 10.0f + static_cast<float>(i));
            // The path record is part of the element, but its points and knots are shared:
            // changing the line changes the animation of all ten elements.
            const std::uint32_t path = element(i) + CarouselElement::animation_path;
            write_u32(path + spline_record::count, 6);
            write_u32(path + spline_record::points, line_at);
            write_u32(path + spline_record::knots, line_at + 0x80);
            write_float(element(i) + CarouselElement::scale, 1.0f);
        }
        for (std::uint32_t p = 0; p < 6; ++p) put_vec(line_at + 12 * p, {0.0f, 0.0f, 10.0f * static_cast<float>(p)});
        for (std::uint32_t q = 0; q < 4; ++q) write_float(line_at + 0x80 + 4 * q, static_cast<float>(q));
        // Slots 0..7 hold codes 1..8, ids 0..7; every id available.
        for (std::uint32_t s = 0; s < S::slot_count; ++s) {
            write_u8(T::slot_code(s), s + 1);
            write_u8(T::slot_id(s), s);
            // Stops are 10 apart and the target leads the eye by 5: slot 3 rests with the eye at
            // 30 and the target at 35. at_rest repeats this arithmetic, so the two must change
            // together.
            write_float(T::eye_rest_at(s), 10.0f * static_cast<float>(s));
            write_float(T::target_rest_at(s), 10.0f * static_cast<float>(s) + 5.0f);
        }
        // Each code gets a kind that differs from the code itself, such as 12 for code 2, so a
        // result holding the wrong one of the two is noticed.
        for (std::uint32_t c = 0; c <= 8; ++c) write_u8(T::kind(c), c == 0 ? 9 : c + 10);
        write_u32(S::available, 0xFFFFFFFFu);
        write_u8(S::show_id5, 1);
        write_u8(S::show_id8, 1);
        write_u8(S::eye_path, 0);
        write_u8(S::target_path, 1);
        // Path i stands still at (i, 0, 0) from an anchor (0, 0, 10 i).
        for (std::uint32_t i = 0; i < S::path_count; ++i) {
            const std::uint32_t path = S::path_at(i), points = points_at + 0x100 * i, knots = points + 0x80;
            write_u32(path + spline_record::count, 6);
            write_u32(path + spline_record::points, points);
            write_u32(path + spline_record::knots, knots);
            for (std::uint32_t p = 0; p < 6; ++p) put_vec(points + 12 * p, {static_cast<float>(i), 0.0f, 0.0f});
            // Knots at 0, 40, 80 and 120 cover the whole loop of 80, hence every rest parameter
            // from 0 to 75.
            for (std::uint32_t q = 0; q < 4; ++q) write_float(knots + 4 * q, 40.0f * static_cast<float>(q));
            write_u32(path + CameraPathRecord::anchor, anchors_at + 16 * i);
            put_vec(anchors_at + 16 * i, {0.0f, 0.0f, 10.0f * static_cast<float>(i)});
        }
        write_float(S::frame_step, 1.0f);
        // Eight slots, 10 apart, make the loop 80 long. The wrap's addend is the same length, so
        // the two have to agree with the rest tables.
        write_float(K::loop_length, 80.0f);
        write_float(K::eye_wrap_add, 80.0f);
        write_float(K::hold_limit, 5.0f);
        // The speech prompt never speaks.
        write_float(K::speech_window_open, 1e9f);
        write_float(K::speech_window_close, 2e9f);
    }

    // A fade picture (a descriptor and its sprite) and the draw list it is
    // shown in, for the leave.
    void plant_fade() {
        write_u32(fade_picture_at + PictureDescriptor::sprite, fade_picture_at + 0x100);
        write_u32(FadeOverlay::descriptor, fade_picture_at);
        write_u32(S::view + view_record::aspect_numerator, 320);
        write_u32(S::view + view_record::aspect_denominator, 240);
        // The draw list is made by the game's own routine, so this can run only after SetUp has
        // bound it. The result is taken from v0 at once, before another call can replace it.
        set_args({8});
        call(func_80058FEC);
        write_u32(S::draw_list, v0());
    }
    static constexpr std::uint32_t fade_picture_at = 0x8033F800u;

    // One frame with `pressed` newly pressed; the routines it reached, by name.
    std::vector<std::string> frame(std::uint32_t pressed = 0, std::uint32_t variant = 0) {
        // The word is written on every call, so a press lasts for one frame: a following frame()
        // with no argument clears it.
        press(pressed);
        traced.clear();
        // The instance is set before tracing is switched on, and tracing is switched off before
        // the hook and the instance are taken away, so a name never arrives without a place to go.
        active = this;
        vantor::install_function_trace_hook(on_call);
        vantor::function_trace_mode = 1;
        call_at(0x8009C6AC, {variant});
        vantor::function_trace_mode = 0;
        vantor::install_function_trace_hook(nullptr);
        active = nullptr;
        return traced;
    }
    // Counts exact matches in the latest frame only, as frame() empties the list before it runs. A
    // routine that was not reached gives 0.
    std::size_t calls_of(const std::string& name) const {
        std::size_t n = 0;
        for (const auto& t : traced) n += t == name ? 1 : 0;
        return n;
    }

    // Selected and current slot agree, both speeds are zero and the parameters equal the slot's
    // table entries, so no movement is pending. The slot must be 0 to 7; slot 1 gives code 2, the
    // eye at 10 and the target at 15.
    void at_rest(std::uint32_t slot) {
        write_u8(S::state, carousel_state::rest);
        write_u8(S::selected_slot, slot);
        write_u8(S::current_slot, slot);
        write_u8(S::current_code, slot + 1);
        write_float(S::eye_parameter, 10.0f * static_cast<float>(slot));
        write_float(S::target_parameter, 10.0f * static_cast<float>(slot) + 5.0f);
        write_float(S::eye_speed, 0.0f);
        write_float(S::target_speed, 0.0f);
    }

    std::uint32_t state() const { return read_u8(S::state); }

    std::vector<std::string> traced;

private:
    // The hook is a plain function that receives only a name, so it finds the fixture through this
    // static pointer. Each Base has its own, and it is null outside frame().
    static inline CarouselFrameTestOn* active = nullptr;
    static void on_call(const char* name) {
        if (active != nullptr) active->traced.emplace_back(name);
    }
};

using CarouselFrameTest = CarouselFrameTestOn<vantor::testing::RdramTest>;

}  // namespace carousel_test
