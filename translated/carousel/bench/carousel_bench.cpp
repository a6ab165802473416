// Cost of one carousel frame while the camera travels (state 2) and in the
// close-up (state 5): the steering, the speech prompt, the state step, the
// orientation, the camera matrix, the listener, the view's inverse and the
// highlight. The audio is not started, so that its routines return at once:
// what is timed is the frame's own work. Goal: at most 20 us a frame.
// Also the drawing part of a frame with all 48 elements in use: their
// motion and matrices, the slot and ground quads, and the visibility tests
// that enter them into the view's chain (part of the driver's goal of at
// most 100 us a frame), and the whole driver frame on a game thread over
// the real frame cycle with a framebuffer always free (goal: at most 100 us).
#include <benchmark/benchmark.h>

#include <concurrentqueue/blockingconcurrentqueue.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <vector>

#include "aesk_testing/bench/in_child.h"
#include "aesk_testing/bench/rdram_machine.h"
#include "aesk_testing/translated/view_game_data.h"
#include "display_list/display_list.h"
#include "heap/heap.h"
#include "records/debug_overlay.h"
#include "records/frame_cycle.h"
#include "records/frame_lists.h"
#include "records/framebuffer_ring.h"
#include "records/frontend.h"
#include "records/menu_support.h"
#include "records/menu_text.h"
#include "vantor/game_registry.h"
#include "veskor/scheduling.h"
#include "veskor/threads.h"
#include "veskor/timers.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/math_game_data.h"
#include "carousel/carousel.h"
#include "records/assets.h"
#include "records/carousel.h"
#include "records/collision.h"
#include "records/math_constants.h"
#include "records/math_records.h"
#include "records/model_mesh.h"

namespace {

using namespace translated::records;
using S = CarouselScene;
using T = CarouselTables;
using K = CarouselData;

// Hand-placed regions of game memory. The strides used below must keep each one short of the next:
// ten instances 0x200 apart take 0x1400 bytes, well inside the 0x8000 between models and
// placements.
constexpr std::uint32_t elements_at = 0x80320000u, models_at = 0x80330000u, placements_at = 0x80338000u;
constexpr std::uint32_t points_at = 0x8033C000u, anchors_at = 0x8033E000u;

struct Scene : aesk_testing::RdramMachine {
    // Stores the float's bit pattern as a word, with no numeric conversion.
    void f(std::uint32_t at, float v) { word(at, std::bit_cast<std::uint32_t>(v)); }
    void v3(std::uint32_t at, float x, float y, float z) {
        f(at, x);
        f(at + 4, y);
        f(at + 8, z);
    }
    void byte(std::uint32_t at, std::uint32_t v) { mips::sb(rdram, mips::addr(at), v); }

    Scene() {
        using namespace translated::testing;
        plant_trig_game_data(rdram);
        plant(rdram, asin_game_data());
        std::vector<GameDatum> data;
        add_floats(data, weight_coefficients, {0.5f, 1.0f, 1.5f, 2.0f, 2.5f}, "Catmull-Rom weights");
        for (std::uint32_t at : {identity43_one, translation43_one, inverse_numerator, PathData::ease_clamp,
                                 PathData::ease_end, PathData::blend_unit})
            data.push_back(float_datum(at, 1.0f, "one"));
        data.push_back(float_datum(PathData::ease_knee, 0.5f, "the ease's middle"));
        for (const auto& c : apply_rotation_constants) add_floats(data, c.degrees_to_radians, {1.0f, 1.0f}, "radians");
        for (const auto& c : set_rotation_constants) add_floats(data, c.degrees_to_radians, {1.0f, 1.0f}, "radians");
        plant(rdram, data);
        // Gives 1.0 to every word from the first constant through listener_far, so none of them
        // reads as 0. The specific values are written afterwards and must stay after this loop, or
        // it could overwrite them.
        for (std::uint32_t at = K::yaw_scale_a; at < K::listener_far + 4; at += 4) f(at, 1.0f);
        f(K::loop_length, 80.0f);
        f(K::eye_wrap_add, 80.0f);
        f(K::speech_window_open, 1e9f);
        f(K::speech_window_close, 2e9f);
        for (std::uint32_t at = K::eye_progress_end; at <= K::transition_done; at += 4) f(at, 1.0f);
        for (const K::Steering* c : {&K::eye_steering, &K::target_steering}) {
            // Half of the loop length of 80. Slots rest 10 apart along that loop, so eight of them
            // go round it once.
            f(c->other_way, 40.0f);
            f(c->loop, 80.0f);
            f(c->top_speed, 2.0f);
            f(c->coarse_difference, 1.0f);
            f(c->stop_below, 0.01f);
            f(c->stop_above, 0.01f);
        }
        word(S::elements, elements_at);
        for (std::uint32_t i = 0; i < 10; ++i) {
            // One 0x200 block holds a whole instance. The pointers chain from the instance to its
            // model, then the root node, then the mesh, each at a fixed offset in the block.
            const std::uint32_t in = models_at + 0x200 * i, model = in + 0x10, node = in + 0x90, mesh = in + 0x100;
            const std::uint32_t e = elements_at + carousel_rule::element_size * i, p = placements_at + 0x40 * i;
            word(in + ModelInstance::model, model);
            word(model + ModelRecord::root, node);
            word(node + ModelNode::meshes, mesh);
            word(e + CarouselElement::model, in);
            word(e + CarouselElement::placement, p);
            f(p + CarouselPlacement::height, 10.0f);
            // A straight animation path along z.
            word(e + CarouselElement::animation_path + spline_record::count, 6);
            // All ten elements share this one spline, which is filled in after the loop.
            word(e + CarouselElement::animation_path + spline_record::points, points_at + 0x1000);
            word(e + CarouselElement::animation_path + spline_record::knots, points_at + 0x1080);
            // So long that an animation starting at time 0 doesn't reach its end during a run.
            f(e + CarouselElement::animation_length, 1e9f);
            f(e + CarouselElement::scale, 1.0f);
        }
        for (std::uint32_t p = 0; p < 6; ++p) v3(points_at + 0x1000 + 12 * p, 0.0f, 0.0f, 10.0f * static_cast<float>(p));
        for (std::uint32_t q = 0; q < 4; ++q) f(points_at + 0x1080 + 4 * q, static_cast<float>(q));
        for (std::uint32_t s = 0; s < S::slot_count; ++s) {
            byte(T::slot_code(s), s + 1);
            byte(T::slot_id(s), s);
            // For slot 6 the eye rests at 60 and the target at 65: the target is always 5 ahead of
            // the eye.
            f(T::eye_rest_at(s), 10.0f * static_cast<float>(s));
            f(T::target_rest_at(s), 10.0f * static_cast<float>(s) + 5.0f);
        }
        // Paths that bend, so that the camera turns as it travels.
        for (std::uint32_t i = 0; i < S::path_count; ++i) {
            // Paths are 0x100 apart. Six points of 12 bytes take 0x48, so the knots at +0x80 don't
            // overlap them.
            const std::uint32_t path = S::path_at(i), points = points_at + 0x100 * i, knots = points + 0x80;
            word(path + spline_record::count, 6);
            word(path + spline_record::points, points);
            word(path + spline_record::knots, knots);
            // x grows with the square of p while z falls evenly: p = 0 gives (0, 2, 40) and p = 3
            // gives (45, 2, -5).
            for (std::uint32_t p = 0; p < 6; ++p)
                v3(points + 12 * p, 5.0f * static_cast<float>(p * p), 2.0f, 40.0f - 15.0f * static_cast<float>(p));
            // Knots at 0, 30, 60 and 90 span the whole loop of 80, so every rest position lies
            // within the path.
            for (std::uint32_t q = 0; q < 4; ++q) f(knots + 4 * q, 30.0f * static_cast<float>(q));
            word(path + CameraPathRecord::anchor, anchors_at + 16 * i);
        }
        f(S::frame_step, 1.0f);
        byte(S::target_path, 1);
    }

    void travel() {
        byte(S::state, carousel_state::travel);
        byte(S::selected_slot, 6);
        byte(S::current_code, 1);
        // Slot 6 rests at 60, which is 55 ahead of the eye but only 25 away going back round the
        // loop of 80. The target, at 9 with its rest at 65, is likewise nearer the other way, by
        // 24.
        f(S::eye_parameter, 5.0f);
        f(S::target_parameter, 9.0f);
        f(S::eye_speed, 1.0f);
        f(S::target_speed, 1.0f);
    }
    void close_up() {
        byte(S::state, carousel_state::close_up);
        byte(S::current_code, 3);
        f(S::close_up_progress, 0.0f);
        // Element 3 matches the code set above. The address comes from elements_at, so this set-up
        // goes with the ten-element table and doesn't reach the one FullScene installs.
        f(elements_at + 3 * carousel_rule::element_size + CarouselElement::animation_time, 0.0f);
    }
};

void BM_TravelFrame(benchmark::State& state) {
    Scene s;
    for (auto _ : state) {
        // A frame moves the camera on, so the start is restored each time and every iteration
        // measures the same work. These few stores are part of the timed loop, while building the
        // scene is not.
        s.travel();
        s.call(ovl1_func_8009C6AC, {0});
    }
}
BENCHMARK(BM_TravelFrame)->Unit(benchmark::kMicrosecond);

void BM_CloseUpFrame(benchmark::State& state) {
    Scene s;
    for (auto _ : state) {
        // Puts progress and animation time back to 0, so each iteration is a first frame of the
        // close-up and it can't run to its end.
        s.close_up();
        s.call(ovl1_func_8009C6AC, {0});
    }
}
BENCHMARK(BM_CloseUpFrame)->Unit(benchmark::kMicrosecond);

// 48 elements, each with a one-part model instance and a box; every fourth
// one wobbles, every eighth has a ground quad, codes 1..8 have slot quads.
struct FullScene : Scene {
    static constexpr std::uint32_t table_at = 0x80400000u, instances_at = 0x80410000u;
    FullScene() {
        // Replaces the base scene's ten-element table, so it has to run after the Scene
        // constructor, as it does for a derived class.
        word(S::elements, table_at);
        mips::sh(rdram, mips::addr(S::element_count), S::all_elements);
        // Takes a value from 40 to 47 out of the low address bits, which stays below the 48
        // elements in use.
        for (std::uint32_t at : {S::travelling, S::scrolling_a, S::scrolling_b, S::shown_with_side, S::shown_with_id8})
            mips::sh(rdram, mips::addr(at), 40 + (at & 7));
        // The elements stand at z 10 to 57, well between the two limits.
        f(S::view + view_record::near_limit, 0.5f);
        f(S::view + view_record::far_limit, 1000.0f);
        // A step of 16 bytes is four floats, which walks the diagonal of a 3x3 matrix.
        for (std::uint32_t k = 0; k < 3; ++k) f(S::view + view_record::matrix + 16 * k, 1.0f);
        f(K::wobble_z_period, 3.0f);
        f(K::wobble_x_period, 5.0f);
        f(K::quad_height_span, 20.0f);
        f(K::quad_alpha_span, 200.0f);
        for (std::uint32_t i = 0; i < S::all_elements; ++i) {
            const std::uint32_t e = table_at + CarouselElement::size * i, in = instances_at + 0x100 * i, data = in + 0x80;
            word(e + CarouselElement::model, in);
            word(in + ModelInstance::model, data);
            v3(data + ModelRecord::box_min, -1.0f, -1.0f, -1.0f);
            v3(data + ModelRecord::box_max, 1.0f, 1.0f, 1.0f);
            v3(e + CarouselElement::position, static_cast<float>(i % 7) - 3.0f, 1.0f, 10.0f + static_cast<float>(i));
            v3(e + CarouselElement::rotation, 0.1f * static_cast<float>(i), 0.2f, 0.3f);
            f(e + CarouselElement::scale, 1.0f);
            std::uint32_t flags = 0;
            // Twelve of the 48 elements wobble. The ones given a quad below have odd indices (1,
            // 9, up to 41), so no element has both.
            if (i % 4 == 0) {
                flags |= CarouselElement::wobbles | CarouselElement::wobble_turn;
                f(e + CarouselElement::animation_length, 4.0f);
            }
            if (i % 8 == 1) flags |= 0x00400000;
            word(e + CarouselElement::flags, flags);
            const std::uint32_t g = e + CarouselElement::quad_group;
            // The group points at primitives stored inside the same element, so the pointer must
            // be set again if the table is moved.
            word(g + PrimitiveGroup::first, e + CarouselElement::quad + PictureQuad::primitives);
            word(g + PrimitiveGroup::count, PictureQuad::primitive_count);
        }
        for (std::uint32_t slot = 0; slot < S::slot_count; ++slot) {
            byte(T::slot_quad_element(slot), slot + 1);
            f(T::slot_quad_x(slot), 2.0f);
            f(T::slot_quad_z(slot), 3.0f);
        }
    }
};

void BM_FortyEightElementsMovedAndDrawn(benchmark::State& state) {
    FullScene s;
    float clock = 0.0f;
    for (auto _ : state) {
        // Elements are entered at the head of the chain, so it has to be empty before each frame.
        // Otherwise elements still linked from the last frame would be entered a second time.
        s.word(S::view + view_record::root, 0);
        // Advancing the clock keeps the time-driven motion changing from one iteration to the
        // next.
        s.f(S::clock, clock += 1.0f);
        s.call(ovl1_func_8009C21C, {});
        s.call(ovl1_func_8009EBF8, {});
    }
}
BENCHMARK(BM_FortyEightElementsMovedAndDrawn)->Unit(benchmark::kMicrosecond);

// The driver's frame: the scene above as the set-up leaves it, travelling,
// with the frame cycle's records as the graphics set-up leaves them, the two
// caption pages' font and the captions' fader, an empty draw list and no
// fade. The audio is not started.
struct DriverScene : FullScene {
    static constexpr std::uint32_t pool_first = 0x80200000u, pool_blocks = 2048;
    static constexpr std::uint32_t font = 0x80300000u, fader = 0x80300400u, list = 0x80300800u;
    DriverScene() {
        using mips::addr;
        // Links the blocks into a doubly linked list whose first block has no previous and whose
        // last has no next. The whole list stands before the set-up routines below are called.
        for (std::uint32_t i = 0; i < pool_blocks; ++i) {
            const std::uint32_t b = pool_first + DisplayListBlock::size * i;
            word(b + DisplayListBlock::next, i + 1 < pool_blocks ? b + DisplayListBlock::size : 0);
            word(b + DisplayListBlock::previous, i > 0 ? b - DisplayListBlock::size : 0);
        }
        word(free_blocks, pool_first);
        func_80008020(rdram, &ctx);
        call(func_80002550, {0, 0, 0x80480000u, 0x80500000u});
        // Written after the set-up calls, so that nothing those calls store can replace these
        // values.
        word(RenderState::at(RenderState::width), 320);
        word(RenderState::at(RenderState::height), 240);
        word(RenderState::at(RenderState::full_frame_height), 240);
        f(RenderState::at(RenderState::aspect_scale), 1.0f);
        word(RenderState::at(RenderState::matrix_areas), 0x80600000u);
        word(RenderState::at(RenderState::matrix_areas) + 4, 0x80610000u);
        word(RenderState::at(RenderState::statistics_mark), 0xFFFFFFFFu);
        word(RenderState::at(RenderState::previous_retrace), 0xFFFFFFFFu);
        translated::testing::plant_view_game_data(rdram);
        word(S::view + view_record::aspect_numerator, 320);
        word(S::view + view_record::aspect_denominator, 240);
        word(S::view + view_record::centre_x, 160);
        word(S::view + view_record::centre_y, 120);
        f(S::view + view_record::field_of_view, 45.0f);
        mips::sb(rdram, addr(DebugOverlay::bars_on), 0);
        mips::sh(rdram, addr(DebugOverlay::count), 0);
        word(FramebufferRing::at(FramebufferRing::framebuffers), 0x80380000u);
        // The buffers are 0x26000 bytes apart. A frame of 320 by 240 with 16-bit pixels needs
        // 0x25800, so they don't overlap.
        word(FramebufferRing::at(FramebufferRing::framebuffers) + 4, 0x803A6000u);
        mips::sb(rdram, addr(FramebufferRing::at(FramebufferRing::slot_count)), 2);
        // The six words of a message queue: two thread lists, the count of messages held, the
        // first index, the capacity and the buffer. The lock starts with its one message present,
        // so the first taker doesn't wait; the scheduler's queue starts empty with room for 8.
        const std::uint32_t lock[] = {0, 0, 1, 0, 1, ring_lock_buffer};
        const std::uint32_t queue[] = {0, 0, 0, 0, 8, scheduler_buffer};
        for (std::uint32_t i = 0; i < 6; ++i) {
            word(ring_lock_queue + 4 * i, lock[i]);
            word(scheduler_queue + 4 * i, queue[i]);
        }
        f(FrameStepLimits::rounding_fraction, 0.25f);
        // With both limits at 1.0, a step held between them can only be 1.0, however long the
        // frame really takes.
        f(FrameStepLimits::lower, 1.0f);
        f(FrameStepLimits::upper, 1.0f);
        // Pages 0 and 2 share one font of three elements; the captions'
        // fader is its pair 1 and 2.
        for (std::uint32_t page : {0u, 2u}) word(MenuElementTable::at(page), font);
        // Bits 0, 1 and 2, one for each of the font's three elements.
        word(font + MenuFontRecord::in_use, 7);
        mips::sh(rdram, addr(font + MenuFontRecord::element_count), 3);
        mips::sb(rdram, addr(font + MenuFontRecord::has_s), 1);
        for (std::uint32_t e = 0; e < 3; ++e) word(font + MenuFontRecord::elements + 4 * e, font + 0x200 + MenuTextElement::size * e);
        mips::sb(rdram, addr(fader + MenuTextFader::element), 1);
        word(S::caption_fade, fader);
        word(S::status_fade, fader);
        word(list + SortedElementList::entries, list + 0x100);
        mips::sh(rdram, addr(list + SortedElementList::capacity), 64);
        word(S::draw_list, list);
        f(S::fade_value, 1.0f);
    }
    // Before each frame: the scene travelling with its status caption shown,
    // and the frame just submitted taken off the ring as the display would.
    void next_frame() {
        using mips::addr;
        travel();
        // The status caption already shows the entry of slot 6, the slot travel() selects, so no
        // cross-fade to a new text begins.
        byte(S::status_entry, mips::lo32(mips::lbu(rdram, addr(T::slot_id(6)))));
        // With both slots free again, the next frame finds a framebuffer without waiting for a
        // display that doesn't run here.
        mips::sb(rdram, addr(FramebufferRing::at(FramebufferRing::states)), slot_free);
        mips::sb(rdram, addr(FramebufferRing::at(FramebufferRing::states) + 1), slot_free);
        mips::sb(rdram, addr(RenderState::at(RenderState::task_submitted)), 0);
        mips::sb(rdram, addr(RenderState::at(RenderState::display_done_pending)), 0);
        // Sets the held-message count to 0. This set-up starts no thread that receives from the
        // queue, so its 8 places would otherwise fill up over the frames.
        word(scheduler_queue + 8, 0);
    }
};

std::int64_t thread_cpu_now() {
    timespec t{};
    // Counts only the CPU time of the calling thread, so waits on a semaphore and the work of
    // other threads are left out.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

constexpr std::uint32_t frame_entry = 0x80100000u, frame_record = 0x80180000u, frames_per_run = 50;
// The game thread is entered with only the memory and the registers, so what it shares with
// driver_frame is held in globals. The pointer must be set before the thread is launched.
DriverScene* scene = nullptr;
// One go and one done per run keep the two threads in turn: the results are read only after done,
// and the scene is touched only after go.
moodycamel::LightweightSemaphore go, done;
std::atomic<bool> running{true};
std::atomic<std::int64_t> run_cpu{0};
std::atomic<std::uint32_t> results_running{0};

void driver_loop(std::uint8_t* rdram, RegisterContext* ctx) {
    for (;;) {
        go.wait();
        // On shutdown this thread is woken once more with running already false. It parks here
        // instead of returning, and waits to be stopped with the other game threads.
        if (!running) veskor::park_forever(rdram);
        const std::int64_t start = thread_cpu_now();
        std::uint32_t still = 0;
        for (std::uint32_t i = 0; i < frames_per_run; ++i) {
            scene->next_frame();
            // The call is free to change the argument registers, so a0 is set again for each
            // frame.
            ctx->r[mips::a0] = 0;
            ovl1_func_8009BDF0(rdram, ctx);
            still += mips::lo32(ctx->r[mips::v0]) == translated::records::widget_running ? 1 : 0;
        }
        // Both results are stored before done is signalled, so the waiting side never reads those
        // of an earlier run. The time includes next_frame, which runs inside the loop.
        run_cpu = thread_cpu_now() - start;
        results_running = still;
        done.signal();
    }
}

void driver_frame(aesk_bench::ChildCase& state) {
    DriverScene m;
    scene = &m;
    vantor::GameRegistration game;
    game.game_id = "aesk.bench";
    vantor::add_game_entry(game);
    vantor::begin_game(game.game_id);
    // The thread is created with an address, not a C++ pointer, so the address has to be bound to
    // the loop before the thread is launched.
    vantor::bind_function_address(frame_entry, driver_loop);
    veskor::start_thread_reaper();
    veskor::make_thread(m.rdram, static_cast<std::int32_t>(frame_record), 1, frame_entry, 0, 0x805F0000u, 10);
    veskor::launch_thread(m.rdram, static_cast<std::int32_t>(frame_record));
    double cpu = 0;
    std::uint32_t running_frames = 0;
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
        go.signal();
        done.wait();
        // Turns a run's nanoseconds into seconds per frame: 5,000,000 ns over 50 frames adds
        // 0.0001 s, which is 100 us.
        cpu += static_cast<double>(run_cpu) * 1e-9 / frames_per_run;
        running_frames += results_running;
    }
    state.record(cpu);
    // Every frame went on (none ended the scene) and was submitted.
    state.counters["running"] = running_frames;
    state.counters["frames"] = m.word(RenderState::at(RenderState::frame_number));
    // Cleared before the signal, so that the woken thread sees it and parks. The game threads are
    // stopped before the reaper is joined.
    running = false;
    go.signal();
    veskor::stop_timer_thread();
    veskor::stop_game_threads(std::chrono::seconds(10));
    veskor::join_thread_reaper();
}
// The game threads start once per process: every run is a child of its own.
void BM_DriverFrameWithFortyEightElements(benchmark::State& state) { aesk_bench::run_case_in_child(state, driver_frame); }
// Twenty iterations of 50 frames make 1000 frames, the count the running counter reaches if none
// ended the scene. Manual time is used because the cost is measured on the game thread in the
// child.
BENCHMARK(BM_DriverFrameWithFortyEightElements)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

}  // namespace
