// The element layer's costs: slot-map find (goal at most 5 ns), insert and
// erase, and a first page; the properties re-applied after a state change
// on an element with 40 of its own (goal: only the changed ones); applying
// 1,000 texts queued before their elements were registered (goal at most
// 1 ms); and the rate of creating and registering elements.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "aesk_testing/ui/fake_ui_host.h"
#include "element.h"
#include "slot_map.h"
#include "ui_context.h"

namespace {

using namespace vantorui;

void BM_SlotMapFind(benchmark::State& state) {
    SlotMap<std::unique_ptr<Style>> map;
    std::vector<std::uint32_t> keys;
    for (int i = 0; i < 10000; ++i) keys.push_back(map.insert(std::make_unique<Style>()));
    std::mt19937 random(7);
    std::shuffle(keys.begin(), keys.end(), random);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.find(keys[i]));
        if (++i == keys.size()) i = 0;
    }
}
BENCHMARK(BM_SlotMapFind);

void BM_SlotMapInsertThenErase(benchmark::State& state) {
    SlotMap<std::unique_ptr<Style>> map;
    for (int i = 0; i < 1000; ++i) map.insert(nullptr);
    for (auto _ : state) {
        const std::uint32_t key = map.insert(nullptr);
        benchmark::DoNotOptimize(map.erase(key));
    }
}
BENCHMARK(BM_SlotMapInsertThenErase);

void BM_SlotMapFirstPage(benchmark::State& state) {
    for (auto _ : state) {
        SlotMap<std::unique_ptr<Style>> map;
        benchmark::DoNotOptimize(map.insert(nullptr));
    }
}
BENCHMARK(BM_SlotMapFirstPage);

void BM_ApplyStylesAfterAStateChange(benchmark::State& state) {
    aesk_testing::FakeUiHost host;
    const ContextId context = create_context();
    context.open();
    Element* element = context.create_element(context.get_root_element());
    // Forty of its own, none of them one the state styles set.
    for (int i = 0, set = 0; set < 40; ++i) {
        const auto id = static_cast<uiengine::PropertyId>(i);
        if (id == uiengine::PropertyId::BackgroundColor || id == uiengine::PropertyId::Opacity) continue;
        element->set_property(id, uiengine::Property::length(static_cast<float>(i), uiengine::Unit::Px));
        ++set;
    }
    // Two state styles that differ in two properties, switched in turn, so
    // every change has exactly two properties to set.
    Style* hover = context.create_style();
    hover->set_background_color({200, 10, 10, 255});
    hover->set_opacity(0.75f);
    Style* focus = context.create_style();
    focus->set_background_color({10, 10, 200, 255});
    focus->set_opacity(0.5f);
    element->add_style(hover, "hover");
    element->add_style(focus, "focus");
    element->set_style_enabled("focus", true);
    std::size_t set = 0;
    bool hovered = false;
    for (auto _ : state) {
        hovered = !hovered;
        element->styles_counter[0] = hovered ? 0 : 1;
        element->styles_counter[1] = hovered ? 1 : 0;
        set += element->apply_styles();
    }
    state.counters["properties_set"] = benchmark::Counter(static_cast<double>(set), benchmark::Counter::kAvgIterations);
    context.close();
}
BENCHMARK(BM_ApplyStylesAfterAStateChange);

void BM_ProcessUpdatesOfTextsQueuedBeforeRegistration(benchmark::State& state) {
    aesk_testing::FakeUiHost host;
    const ContextId context = create_context();
    context.open();
    for (auto _ : state) {
        state.PauseTiming();
        Element* root = context.get_root_element();
        for (int i = 0; i < 1000; ++i) {
            auto early = std::make_unique<Element>(root, 0u, "div", true);
            early->set_text("label");
            context.add(std::move(early));
        }
        state.ResumeTiming();
        context.process_updates();
        state.PauseTiming();
        root->clear_children();
        context.process_updates();
        state.ResumeTiming();
    }
    context.close();
}
BENCHMARK(BM_ProcessUpdatesOfTextsQueuedBeforeRegistration)->Unit(benchmark::kMicrosecond);

// The engine's share of the above: replacing the inner markup of 1,000
// elements with the same text, without the context around it.
void BM_EngineInnerMarkupOf1000Elements(benchmark::State& state) {
    aesk_testing::FakeUiHost host;
    const ContextId context = create_context();
    context.open();
    std::vector<Element*> elements;
    for (int i = 0; i < 1000; ++i) elements.push_back(context.create_element(context.get_root_element()));
    for (auto _ : state) {
        for (Element* e : elements) e->base->set_inner_rml("label");
    }
    context.close();
}
BENCHMARK(BM_EngineInnerMarkupOf1000Elements)->Unit(benchmark::kMicrosecond);

void BM_CreateAndRegisterElements(benchmark::State& state) {
    aesk_testing::FakeUiHost host;
    const ContextId context = create_context();
    context.open();
    Element* root = context.get_root_element();
    std::size_t made = 0;
    for (auto _ : state) {
        context.create_element(root);
        if (++made % 1000 == 0) {
            state.PauseTiming();
            root->clear_children();
            context.process_updates();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(made));
    context.close();
}
BENCHMARK(BM_CreateAndRegisterElements);

}  // namespace
