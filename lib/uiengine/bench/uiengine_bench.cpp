// The engine's frame costs: layout passes of idle and colour-pulse frames
// (goal 0), a full relayout of a 200-row list at 1080p and 2160p (goal under
// 2 ms at 1080p), glyph-cache hits and atlas uploads once warm (goal 0
// uploads), and reading a menu-sized document and sheet.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "aesk_testing/program_folder.h"
#include "font_engine.h"
#include "uiengine/context.h"
#include "uiengine/render_interface.h"
#include "uiengine/style_sheet.h"

namespace {

using namespace uiengine;

// Draws nothing, so the timings hold the engine's own work and no graphics calls. Its one piece of
// state counts the textures generated.
class NullRenderer final : public RenderInterface {
public:
    std::uint64_t uploads = 0;
    void render_geometry(const Vertex*, int, const std::uint32_t*, int, TextureHandle, float, float) override {}
    void enable_scissor_region(bool) override {}
    void set_scissor_region(int, int, int, int) override {}
    bool load_texture(TextureHandle&, int&, int&, std::string_view) override { return false; }
    bool generate_texture(TextureHandle& handle, const std::uint8_t*, int, int) override {
        // The first handle is 2, the next 3, so no two textures share one. Releasing a texture
        // does not lower the count, so callers compare two readings of it.
        handle = 2 + uploads++;
        return true;
    }
    void release_texture(TextureHandle) override {}
    void set_transform(const float*) override {}
};

// Lengths are in dp, which ties them to the window height; the relayout benchmark relies on this
// to make them change.
const char* sheet = R"(
* { box-sizing: border-box; }
body { font-family: Lato; font-size: 20dp; color: #e0e0e0; }
.menu { display: flex; flex-direction: column; max-width: 1200dp; margin: 0 auto; padding: 24dp; background-color: #101018e0; border-radius: 12dp; }
.list { display: flex; flex-direction: column; overflow-y: auto; height: 800dp; row-gap: 4dp; }
.row { display: flex; flex-direction: row; align-items: center; padding: 8dp 16dp; border-radius: 6dp; background-color: #20202880; }
.row .name { flex: 1 1 auto; }
.row .value { width: 200dp; text-align: right; }
.row:hover { background-color: #30304080; }
)";

// Rows get the ids "row0" up to one less than `rows`. The colour pulse benchmark looks up "row3",
// so it needs at least four rows.
std::string menu_document(int rows) {
    std::string rml = "<rml><head><title>Settings</title></head><body><div class=\"menu\"><div id=\"list\" class=\"list\">";
    for (int i = 0; i < rows; ++i) {
        rml += "<div class=\"row\" id=\"row" + std::to_string(i) + "\"><div class=\"name\">Option number " +
               std::to_string(i) + "</div><div class=\"value\">Enabled</div></div>";
    }
    return rml + "</div></div></body></rml>";
}

struct Menu {
    Context context;
    ElementDocument* document;
    Menu(int width, int height, int rows) : context("main", width, height) {
        // Without its faces the text would take the no-face widths and no
        // shaping would be measured.
        if (!context.load_font_face(std::string(UIENGINE_ASSETS) + "/LatoLatin-Regular.ttf") ||
            !context.load_font_face(std::string(UIENGINE_ASSETS) + "/DejaVuSans.ttf", true)) {
            throw std::runtime_error("the menu's font faces did not load from " + UIENGINE_ASSETS);
        }
        document = context.load_document_from_memory(menu_document(rows), "menu.rml");
        document->add_style_sheet(StyleSheet::parse(sheet, "menu.rcss"));
        // The first styling and layout happen here, so a benchmark that builds a menu before its
        // loop starts from a document already up to date.
        context.update();
    }
};

void BM_IdleFrame(benchmark::State& state) {
    Menu menu(1920, 1080, 40);
    NullRenderer renderer;
    // The first render comes before the pass count is read, so one-time work is not charged to the
    // idle frames.
    menu.context.render(renderer);
    const std::uint64_t passes = menu.document->layout_passes();
    for (auto _ : state) menu.context.render(renderer);
    state.counters["layout_passes_per_frame"] =
        static_cast<double>(menu.document->layout_passes() - passes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_IdleFrame);

void BM_ColourPulseFrame(benchmark::State& state) {
    Menu menu(1920, 1080, 40);
    NullRenderer renderer;
    Element* row = menu.document->get_element_by_id("row3");
    menu.context.render(renderer);
    const std::uint64_t passes = menu.document->layout_passes();
    int frame = 0;
    for (auto _ : state) {
        // The level runs from 0 to 255 and starts again at 0, so it differs from the previous
        // frame's and both properties really change each time.
        const auto level = static_cast<std::uint8_t>(frame++ % 256);
        row->set_property(PropertyId::Color, Property::colour({level, level, 255, 255}));
        // Maps the level to an opacity from 0 to 1: level 51 gives 0.2.
        row->set_property(PropertyId::Opacity, Property::number(static_cast<float>(level) / 255.0f));
        menu.context.render(renderer);
    }
    state.counters["layout_passes_per_frame"] =
        static_cast<double>(menu.document->layout_passes() - passes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ColourPulseFrame);

// Full relayout: the window height changes dp, so every length moves.
void BM_Relayout200Rows(benchmark::State& state) {
    const int height = static_cast<int>(state.range(0));
    // Multiplying before dividing keeps the 16:9 width exact in integers: 1080 gives 1920 and 2160
    // gives 3840.
    Menu menu(height * 16 / 9, height, 200);
    int flip = 0;
    for (auto _ : state) {
        // `flip` goes 1, 0, 1, so the height alternates between 1081 and 1080 in the 1080p run.
        // The first value already differs from the height the menu was built with, so no iteration
        // repeats the current size.
        menu.context.set_dimensions(height * 16 / 9, height + (flip ^= 1));
        menu.context.update();
    }
    state.SetLabel(std::to_string(height) + "p");
}
BENCHMARK(BM_Relayout200Rows)->Arg(1080)->Arg(2160)->Unit(benchmark::kMillisecond);

void BM_GlyphCacheWarm(benchmark::State& state) {
    Menu menu(1920, 1080, 40);
    NullRenderer renderer;
    // Fills the glyph atlases before the upload count is read; uploads after that point belong to
    // the timed frames.
    menu.context.render(renderer);
    const std::uint64_t uploads = renderer.uploads;
    for (auto _ : state) menu.context.render(renderer);
    // These are the atlases' running totals with no earlier reading subtracted, so the warming
    // render's lookups are part of the rate: 990 hits and 10 misses give 0.99.
    std::uint64_t hits = 0, misses = 0;
    for (const auto& atlas : menu.context.fonts().atlases()) {
        hits += atlas->hits;
        misses += atlas->misses;
    }
    state.counters["uploads_per_frame"] =
        static_cast<double>(renderer.uploads - uploads) / static_cast<double>(state.iterations());
    state.counters["glyph_hit_rate"] = static_cast<double>(hits) / static_cast<double>(hits + misses);
}
BENCHMARK(BM_GlyphCacheWarm);

void BM_ParseMenu(benchmark::State& state) {
    // The markup is built once, outside the loop, so joining strings is not timed. No fonts are
    // loaded and no update runs, so the time covers reading the markup and sheet and unloading the
    // document.
    const std::string rml = menu_document(60);
    Context context("main", 1920, 1080);
    for (auto _ : state) {
        ElementDocument* d = context.load_document_from_memory(rml, "menu.rml");
        d->add_style_sheet(StyleSheet::parse(sheet, "menu.rcss"));
        benchmark::DoNotOptimize(d);
        // Unloading in the loop keeps documents from piling up in the context; `d` must not be
        // used after it.
        context.unload_document(d);
    }
}
BENCHMARK(BM_ParseMenu)->Unit(benchmark::kMicrosecond);

}  // namespace
