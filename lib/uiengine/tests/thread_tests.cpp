// A context is one lockable unit: a thread that mutates elements and one
// that lays out and paints, each holding the context's lock, share nothing
// else. Run under ThreadSanitizer (AESK_TSAN) this shows it.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>

#include "aesk_testing/program_folder.h"
#include "uiengine/context.h"
#include "uiengine/render_interface.h"

namespace {

using namespace uiengine;

// A renderer without a device: it counts geometry calls and ignores the other state. Textures can
// be generated but not loaded, and they share one handle, as nothing here tells them apart.
class CountingRenderer final : public RenderInterface {
public:
    int draws = 0;
    void render_geometry(const Vertex*, int, const std::uint32_t*, int, TextureHandle, float, float) override { ++draws; }
    void enable_scissor_region(bool) override {}
    void set_scissor_region(int, int, int, int) override {}
    bool load_texture(TextureHandle&, int&, int&, std::string_view) override { return false; }
    bool generate_texture(TextureHandle& handle, const std::uint8_t*, int, int) override {
        handle = 2;
        return true;
    }
    void release_texture(TextureHandle) override {}
    void set_transform(const float*) override {}
};

TEST(ContextThreads, MutationAndPaintUnderTheLockStayApart) {
    Context context("main", 1280, 720);
    // The fatal check comes before the threads start; returning with a joinable std::thread would
    // end the program.
    ASSERT_TRUE(context.load_font_face(std::string(UIENGINE_TEST_ASSETS) + "/LatoLatin-Regular.ttf"));
    ElementDocument* doc = context.create_document();
    Element* list = doc->append_new("div");
    list->set_property("display", "flex");
    list->set_property("flex-direction", "column");
    constexpr int rounds = 300;
    std::thread mutator([&] {
        for (int i = 0; i < rounds; ++i) {
            // The lock is held for the whole round, so the painter never meets a row without its
            // colour or text, and is released between rounds to let it in.
            std::lock_guard<Context> hold(context);
            Element* row = list->append_new("div");
            row->set_property("background-color", i % 2 ? "#ff0000" : "#00ff00");
            row->append_child(doc->create_text("row " + std::to_string(i)));
            // From the 21st row on, the oldest row goes as each new one arrives, which leaves 20
            // at the end.
            if (list->child_count() > 20) list->remove_child(list->child(0));
            list->set_property("opacity", i % 2 ? "0.5" : "1");
        }
    });
    CountingRenderer renderer;
    float last_height = 0.0f;
    std::thread painter([&] {
        for (int i = 0; i < rounds; ++i) {
            std::lock_guard<Context> hold(context);
            context.render(renderer);
            last_height = list->box().height;
        }
    });
    // Both joins must come before last_height is read, since the painter writes it from its own
    // thread.
    mutator.join();
    painter.join();
    std::lock_guard<Context> hold(context);
    EXPECT_EQ(list->child_count(), 20u);
    EXPECT_GE(last_height, 0.0f);
    // How the two interleaved is the scheduler's; the end state is not.
    CountingRenderer after;
    context.render(after);
    // A fresh renderer counts one paint only: 20 rows with a background and a text each make 20 *
    // 2 = 40 draws.
    EXPECT_EQ(after.draws, 40);
}

}  // namespace
