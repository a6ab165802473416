// The widgets' costs on the headless engine, with the UI clock stepped by
// the benchmark: layout passes on frames where only a focused option's
// pulse colour changes (goal: none) and where only a toggle's knob moves in
// a document of 200 rows (goal: that box laid out, not the document; the
// counter shows full passes per frame), and one update pass over 50
// pulsing sliders or 50 sliding toggles.
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <vector>

#include "aesk_testing/ui/fake_ui_host.h"
#include "radio.h"
#include "slider.h"
#include "toggle.h"
#include "ui_clock.h"
#include "ui_context.h"
#include "uiengine/document.h"

namespace {

using namespace vantorui;

std::atomic<std::int64_t> bench_now{0};
std::int64_t bench_clock() { return bench_now.load(); }

// A context with `rows` labelled rows under its root, open on this thread.
struct Screen {
    explicit Screen(int rows) {
        set_ui_elapsed_source(bench_clock);
        context = create_context();
        context.open();
        for (int i = 0; i < rows; ++i) {
            auto* row = context.add(std::make_unique<Label>(context.get_root_element(), "row", LabelStyle::Normal));
            row->set_height(30, Unit::Dp);
        }
    }
    ~Screen() {
        try_close_current_context();
        set_ui_elapsed_source(nullptr);
    }

    // A frame's update pass and layout, as the draw hook runs them.
    void frame() {
        context.process_updates();
        context.close();
        {
            ContextFrameHold hold({context});
            host.engine.update();
        }
        context.open();
    }

    std::uint64_t passes() const { return context.get_document()->layout_passes(); }

    aesk_testing::FakeUiHost host;
    ContextId context;
};

void BM_PulseFrameLayoutPasses(benchmark::State& state) {
    Screen screen(200);
    auto* radio = screen.context.add(std::make_unique<Radio>(screen.context.get_root_element()));
    for (int i = 0; i < 4; ++i) radio->add_option("option");
    screen.frame();
    radio->options[1]->focus();
    screen.frame();
    screen.frame();
    const std::uint64_t before = screen.passes();
    std::int64_t frames = 0;
    for (auto _ : state) {
        bench_now += 16'000'000;
        screen.frame();
        ++frames;
    }
    state.counters["layout_passes_per_frame"] = double(screen.passes() - before) / double(frames);
}
BENCHMARK(BM_PulseFrameLayoutPasses);

void BM_ToggleKnobFrameLayoutPasses(benchmark::State& state) {
    Screen screen(200);
    auto* toggle = screen.context.add(std::make_unique<Toggle>(screen.context.get_root_element()));
    screen.frame();
    const std::uint64_t before = screen.passes();
    std::int64_t frames = 0;
    for (auto _ : state) {
        // A click's worth of travel, reversed at the end so it never rests.
        if (toggle->knob_left() == Toggle::knob_off_left || toggle->knob_left() == Toggle::knob_on_left) {
            toggle->process_event(Event{EventType::Click, EventClick{}});
        }
        bench_now += 1'000'000;
        screen.frame();
        ++frames;
    }
    state.counters["layout_passes_per_frame"] = double(screen.passes() - before) / double(frames);
}
BENCHMARK(BM_ToggleKnobFrameLayoutPasses);

void BM_UpdatePassFiftyPulsingSliders(benchmark::State& state) {
    Screen screen(0);
    std::vector<Slider*> sliders;
    for (int i = 0; i < 50; ++i) {
        auto* slider = screen.context.add(std::make_unique<Slider>(screen.context.get_root_element(), SliderType::Double));
        // Each knob pulses as a focused one does.
        slider->circle->set_style_enabled("focus", true);
        slider->queue_update();
        sliders.push_back(slider);
    }
    screen.frame();
    for (auto _ : state) {
        bench_now += 16'000'000;
        screen.context.process_updates();
    }
}
BENCHMARK(BM_UpdatePassFiftyPulsingSliders);

void BM_UpdatePassFiftySlidingToggles(benchmark::State& state) {
    Screen screen(0);
    std::vector<Toggle*> toggles;
    for (int i = 0; i < 50; ++i) {
        toggles.push_back(screen.context.add(std::make_unique<Toggle>(screen.context.get_root_element())));
    }
    screen.frame();
    for (auto _ : state) {
        state.PauseTiming();
        for (Toggle* toggle : toggles) {
            if (toggle->knob_left() == Toggle::knob_off_left || toggle->knob_left() == Toggle::knob_on_left) {
                toggle->process_event(Event{EventType::Click, EventClick{}});
            }
        }
        bench_now += 1'000'000;
        state.ResumeTiming();
        screen.context.process_updates();
    }
}
BENCHMARK(BM_UpdatePassFiftySlidingToggles);

}  // namespace
