// The cost of bringing a bound document up to date: a 200-row data-for
// list whose array is marked changed, with no value changed (the bindings
// alone) and with one row's label changed (bindings, then style and layout
// of the changed row's document).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "uiengine/context.h"
#include "uiengine/data_model.h"

namespace {

using namespace uiengine;

constexpr const char* list_document = R"(<rml><body><div data-model="menu"><div id="list">
<div class="row" data-for="label, i : labels" data-class-selected="i == selected"><span>{{ i }}</span><span>{{ label }}</span></div>
</div></div></body></rml>)";

void BM_DataForRefreshAfterMarkingOneVariable(benchmark::State& state) {
    const bool change = state.range(0) != 0;
    Context context("main", 1920, 1080);
    std::vector<std::string> labels;
    for (int i = 0; i < 200; ++i) labels.push_back("Option " + std::to_string(i));
    int selected = 0;
    DataModel* model = context.create_data_model("menu");
    model->bind("labels", &labels);
    model->bind("selected", &selected);
    if (context.load_document_from_memory(list_document, "list.rml") == nullptr) {
        state.SkipWithError("the document did not load");
        return;
    }
    context.update();
    int frame = 0;
    for (auto _ : state) {
        if (change) labels[100] = (++frame % 2) != 0 ? "Changed" : "Option 100";
        model->dirty_variable("labels");
        context.update();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DataForRefreshAfterMarkingOneVariable)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
