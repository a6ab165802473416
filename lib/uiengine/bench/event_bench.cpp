// Costs of the interaction layer: one event through a 20-deep tree with
// listeners at every level, with the allocations it makes once warm (goal
// 0), and a Tab step through a 500-row list.
#include <benchmark/benchmark.h>

#include "aesk_testing/allocation_count.h"
#include "uiengine/context.h"
#include "uiengine/event.h"
#include "uiengine/input.h"

namespace {

using namespace uiengine;

// The loop hangs each new div under the last, so `e` ends as the innermost of 20 and is the
// element both dispatches start from.
void DispatchThroughTwentyLevels(benchmark::State& state) {
    Context context("bench", 1920, 1080);
    Element* e = context.create_document();
    int calls = 0;
    for (int depth = 0; depth < 20; ++depth) {
        e = e->append_new("div");
        e->add_event_listener("click", [&calls](Event&) { ++calls; }, true);
        e->add_event_listener("click", [&calls](Event&) { ++calls; });
    }
    {
        // This dispatch comes before the allocation count is read, so whatever is allocated on
        // first use stays out of the result.
        Event warm(EventId::Click);
        e->dispatch_event(warm);
    }
    const std::uint64_t before = aesk::testing::allocations_on_this_thread();
    for (auto _ : state) {
        // Building the event and setting its three parameters is inside the loop, so their time
        // and allocations count towards the event.
        Event click(EventId::Click);
        click.set_parameter("mouse_x", 10);
        click.set_parameter("mouse_y", 20);
        click.set_parameter("button", 0);
        e->dispatch_event(click);
    }
    state.counters["allocations_per_event"] = benchmark::Counter(
        static_cast<double>(aesk::testing::allocations_on_this_thread() - before) / static_cast<double>(state.iterations()));
    benchmark::DoNotOptimize(calls);
}
BENCHMARK(DispatchThroughTwentyLevels);

void TabThroughFiveHundredRows(benchmark::State& state) {
    Context context("bench", 1920, 1080);
    ElementDocument* doc = context.create_document();
    Element* list = doc->append_new("div");
    list->set_property("overflow-y", "auto");
    list->set_property("height", "800px");
    // 500 rows of 40px make 20000px of content in an 800px list, so about 20 rows fit and the rest
    // overflow.
    for (int i = 0; i < 500; ++i) {
        Element* row = list->append_new("div");
        row->set_property("height", "40px");
        Element* button = row->append_new("div");
        button->set_property("tab-index", "auto");
        button->set_property("height", "30px");
    }
    context.update();
    Element* current = list->child(0)->child(0);
    for (auto _ : state) {
        // Each step starts from the last result, so the time averages over positions along the
        // list; the result must not be null.
        current = find_next_tab_element(*current, true);
        benchmark::DoNotOptimize(current);
    }
}
BENCHMARK(TabThroughFiveHundredRows);

}  // namespace
