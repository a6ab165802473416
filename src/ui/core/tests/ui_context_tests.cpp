// UI contexts and their resources: ids, opening and closing across
// threads, the queues of updates and texts, shutdown, and every misuse,
// which ends the program (run in forked children).
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <thread>

#include "aesk_testing/child_process.h"
#include "aesk_testing/temp_folder.h"
#include "aesk_testing/threads.h"
#include "aesk_testing/ui/fake_ui_host.h"
#include "hostos/thread.h"
#include "aesk_testing/ui/recording_element.h"
#include "ui_context.h"
#include "uiengine/document.h"
#include "uiengine/log.h"
#include "uiengine/style_sheet.h"

namespace {

using namespace vantorui;
using aesk_testing::CountedElement;
using aesk_testing::destructions;
using aesk_testing::FakeUiHost;
using aesk_testing::RecordingElement;

class UiContexts : public ::testing::Test {
protected:
    void SetUp() override { destructions().clear(); }
    FakeUiHost host;
};

void write_file(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

TEST_F(UiContexts, FirstIdsOfAFreshContextAndOfItsResources) {
    const ContextId first = create_context();
    const ContextId second = create_context();
    EXPECT_EQ(first.id, 1048576u);
    EXPECT_EQ(second.id, 1048577u);
    first.open();
    Element* element = first.create_element(first.get_root_element());
    Style* style = first.create_style();
    first.close();
    EXPECT_EQ(element->resource_id.id, 0x40100000u);
    EXPECT_EQ(element->get_id(), "Element-1048576");
    EXPECT_EQ(*element->base->get_attribute("id"), "Element-1048576");
    EXPECT_EQ(style->resource_id.id, 1048577u) << "the second resource of the context, tag 0";
    second.open();
    Style* other = second.create_style();
    second.close();
    EXPECT_EQ(other->resource_id.id, 1048576u) << "each context counts its own resources";
}

TEST_F(UiContexts, ANewContextIsClosedWithAFullSizeFlexRootAndCapturesBoth) {
    const ContextId id = create_context();
    EXPECT_TRUE(try_close_current_context().is_none());
    EXPECT_TRUE(id.captures_input());
    EXPECT_TRUE(id.captures_mouse());
    id.set_captures_mouse(false);
    EXPECT_FALSE(id.captures_mouse());
    EXPECT_TRUE(id.captures_input());
    const Element* root = id.get_root_element();
    EXPECT_FALSE(root->shim);
    EXPECT_EQ(root->base, id.get_document());
    const auto& map = root->property_map();
    EXPECT_TRUE(map.at(uiengine::PropertyId::Width).same_value(uiengine::Property::length(100, uiengine::Unit::Percent)));
    EXPECT_TRUE(map.at(uiengine::PropertyId::Display).same_value(uiengine::Property::key(uiengine::keyword::Flex)));
    EXPECT_EQ(find_context_of_document(id.get_document()), id);
    EXPECT_TRUE(find_context_of_document(nullptr).is_none());
}

TEST_F(UiContexts, AccessorsOnAnIdThatIsNotLiveGiveFalseAndIgnoreSetters) {
    const ContextId dead{0x00200000u};  // index 0 at version 2: never handed out
    create_context();
    EXPECT_FALSE(dead.captures_input());
    EXPECT_FALSE(dead.captures_mouse());
    dead.set_captures_input(true);
    EXPECT_FALSE(dead.captures_input());
}

TEST_F(UiContexts, OpenIfNotOpenTellsWhetherItOpened) {
    const ContextId id = create_context();
    EXPECT_TRUE(id.open_if_not_open());
    EXPECT_FALSE(id.open_if_not_open());
    EXPECT_EQ(get_current_context(), id);
    EXPECT_EQ(try_close_current_context(), id);
    EXPECT_TRUE(try_close_current_context().is_none());
}

TEST_F(UiContexts, ASecondThreadOpeningAnOpenContextWaitsForItsClose) {
    const ContextId id = create_context();
    id.open();
    std::atomic<std::uint32_t> opener{0};
    std::atomic<bool> opened{false};
    std::thread other([&] {
        opener = hostos::current_thread_id();
        id.open();
        opened = true;
        id.close();
    });
    while (opener.load() == 0) std::this_thread::yield();
    ASSERT_TRUE(aesk_testing::wait_until_waiting(static_cast<pid_t>(opener.load())));
    EXPECT_FALSE(opened.load());
    id.close();
    other.join();
    EXPECT_TRUE(opened.load());
}

// Every document lives in the host's one engine context: whoever has a
// context open holds its lock, so no other thread lays out or paints then.
TEST_F(UiContexts, AnOpenContextHoldsTheElementTreeUntilItCloses) {
    const ContextId id = create_context();
    id.open();
    std::atomic<bool> free_while_open{true};
    std::thread([&] {
        free_while_open = host.engine.try_lock();
        if (free_while_open) host.engine.unlock();
    }).join();
    EXPECT_FALSE(free_while_open.load());
    id.close();
    std::atomic<bool> free_after{false};
    std::thread([&] {
        free_after = host.engine.try_lock();
        if (free_after) host.engine.unlock();
    }).join();
    EXPECT_TRUE(free_after.load());
}

// The frame's hold keeps shown contexts locked from input to paint: opening
// and closing one on the holding thread must neither deadlock nor let a
// game thread in before the frame ends.
TEST_F(UiContexts, TheFrameHoldKeepsHeldContextsLockedThroughOpenAndClose) {
    const ContextId shown = create_context();
    const ContextId hidden = create_context();
    std::atomic<std::uint32_t> waiter{0};
    std::atomic<bool> got_in{false};
    std::thread game;
    {
        ContextFrameHold hold({hidden, shown, shown});
        EXPECT_TRUE(is_context_held(shown));
        EXPECT_TRUE(is_context_held(hidden));
        shown.open();
        EXPECT_EQ(get_current_context(), shown);
        shown.close();
        EXPECT_TRUE(try_close_current_context().is_none());
        EXPECT_TRUE(shown.open_if_not_open());
        game = std::thread([&] {
            waiter = hostos::current_thread_id();
            shown.open();
            got_in = true;
            shown.close();
        });
        while (waiter.load() == 0) std::this_thread::yield();
        ASSERT_TRUE(aesk_testing::wait_until_waiting(static_cast<pid_t>(waiter.load())));
        EXPECT_FALSE(got_in.load());
        shown.process_updates();
    }
    EXPECT_FALSE(is_context_held(shown));
    EXPECT_TRUE(try_close_current_context().is_none()) << "the hold's end closes what it left current";
    game.join();
    EXPECT_TRUE(got_in.load());
}

TEST_F(UiContexts, QueuedUpdatesReachEachElementOnceAndOnlyWhenProcessed) {
    const ContextId id = create_context();
    id.open();
    auto* element = id.add(std::make_unique<RecordingElement>(id.get_root_element(), 0u));
    id.process_updates();
    EXPECT_EQ(element->types(), std::vector<EventType>{EventType::Update}) << "one for being registered";
    element->queue_update();
    element->queue_update();
    EXPECT_EQ(element->events.size(), 1u) << "nothing before processing";
    id.process_updates();
    EXPECT_EQ(element->types(), (std::vector<EventType>{EventType::Update, EventType::Update}));
    id.process_updates();
    EXPECT_EQ(element->events.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(element->events.back().variant));
    id.close();
}

TEST_F(UiContexts, TextsApplyInOrderAtProcessingAndSurviveUntilThen) {
    const ContextId id = create_context();
    id.open();
    auto* label = id.add(std::make_unique<RecordingElement>(id.get_root_element(), 0u, true));
    label->set_text("first");
    label->set_text("second");
    EXPECT_EQ(label->base->inner_rml(), "") << "a context never processed keeps its texts";
    id.process_updates();
    EXPECT_EQ(label->base->inner_rml(), "second");
    id.close();
}

TEST_F(UiContexts, TextsSetBeforeRegistrationAreFoundAndThoseOfDeadElementsDropped) {
    const ContextId id = create_context();
    id.open();
    Element* root = id.get_root_element();
    auto early = std::make_unique<RecordingElement>(root, 0u, true);
    early->set_text("before registration");
    auto* registered = id.add(std::move(early));
    auto* doomed = id.add(std::make_unique<RecordingElement>(root, 0u, true));
    doomed->set_text("never shown");
    id.destroy_resource(doomed);
    id.queue_set_text(root, "on the root");
    id.process_updates();
    EXPECT_EQ(registered->base->inner_rml(), "before registration");
    EXPECT_EQ(root->base->child_count(), 1u) << "the root's text is dropped, the dead element gone";
    id.close();
}

TEST_F(UiContexts, MarkupInATextShowsLiterallyAndAMebibyteIsAppliedWhole) {
    const ContextId id = create_context();
    id.open();
    auto* label = id.add(std::make_unique<RecordingElement>(id.get_root_element(), 0u, true));
    label->set_text("<b>bold?</b> & \"quoted\" 'single'");
    id.process_updates();
    ASSERT_EQ(label->base->child_count(), 1u);
    EXPECT_TRUE(label->base->child(0)->is_text());
    EXPECT_EQ(label->base->child(0)->text(), "<b>bold?</b> & \"quoted\" 'single'");
    const std::string big(1 << 20, 'x');
    label->set_text(big);
    id.process_updates();
    ASSERT_EQ(label->base->child_count(), 1u);
    EXPECT_EQ(label->base->child(0)->text().size(), big.size());
    id.close();
}

TEST_F(UiContexts, AContextFromAFileIsFoundOnceLoadedAndKeepsAWrappedRoot) {
    aesk_testing::TempFolder folder("ui-context");
    write_file(folder / "menu.rml", "<rml><body><div id=\"inside\"/></body></rml>");
    const ContextId id = create_context_from_file(folder / "menu.rml");
    uiengine::ElementDocument* document = id.get_document();
    ASSERT_NE(document, nullptr);
    EXPECT_NE(document->get_element_by_id("inside"), nullptr);
    EXPECT_EQ(find_context_of_document(document), id);
    EXPECT_TRUE(id.get_root_element()->shim);
    EXPECT_EQ(id.get_root_element()->base, document);
    EXPECT_TRUE(try_close_current_context().is_none());
}

TEST_F(UiContexts, ADocumentThatFailsToLoadGivesOneBoxNamingFileLineAndCause) {
    aesk_testing::TempFolder folder("ui-context");
    write_file(folder / "broken.rml", "<rml><body>\n<div>\n</span></body></rml>");
    struct Case {
        const char* name;
        std::filesystem::path path;
        std::string expected;
    };
    const Case cases[] = {
        {"malformed", folder / "broken.rml", (folder / "broken.rml").string() + ":3: "},
        {"missing", folder / "missing.rml", (folder / "missing.rml").string() + ":0: cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = aesk_testing::run_in_child([&] {
            create_context_from_file(c.path);
            std::printf("returned\n");
        });
        EXPECT_EQ(result.exit_code, 1);
        const std::string box = "[ERROR] Fatal error - the UI document " + c.path.string() + " could not be loaded: ";
        const auto at = result.output.find(box);
        ASSERT_NE(at, std::string::npos) << result.output;
        EXPECT_EQ(result.output.find("[ERROR]", at + 1), std::string::npos) << "one box";
        EXPECT_NE(result.output.find(c.expected, at), std::string::npos) << result.output;
        EXPECT_NE(result.output.find("Function create_context_from_file"), std::string::npos) << result.output;
        EXPECT_EQ(result.output.find("returned"), std::string::npos);
    }
}

TEST_F(UiContexts, TheSharedSheetNamesItsFileAndAnUnreadableOneLeavesAnEmptySheet) {
    aesk_testing::TempFolder folder("ui-context");
    write_file(folder / "vantor.rcss", "div { width: 37px; }\n");
    load_style_sheet(folder / "vantor.rcss");
    const ContextId styled = create_context();
    ASSERT_EQ(styled.get_document()->style_sheets().size(), 1u);
    EXPECT_EQ(styled.get_document()->style_sheets()[0]->source(), "vantor.rcss");
    styled.open();
    Element* element = styled.create_element(styled.get_root_element());
    EXPECT_FLOAT_EQ(element->base->property(uiengine::PropertyId::Width).as_float(), 37.0f);
    styled.close();

    std::vector<std::string> warnings;
    auto previous = uiengine::set_log_sink([&](uiengine::LogLevel level, std::string_view line) {
        if (level == uiengine::LogLevel::Warning) warnings.emplace_back(line);
    });
    load_style_sheet(folder / "absent.rcss");
    uiengine::set_log_sink(previous);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("absent.rcss"), std::string::npos);
    const ContextId plain = create_context();
    ASSERT_EQ(plain.get_document()->style_sheets().size(), 1u);
    EXPECT_TRUE(plain.get_document()->style_sheets()[0]->rules().empty());
}

// The list of top-level elements names a child of a wrapped root, which the
// root's own clearing destroys first: each element must go exactly once.
TEST_F(UiContexts, ShutdownDestroysEveryElementOnceWhateverDestroyedSomeBefore) {
    aesk_testing::TempFolder folder("ui-context");
    write_file(folder / "menu.rml", "<rml><body/></rml>");
    const ContextId wrapped = create_context_from_file(folder / "menu.rml");
    wrapped.open();
    Element* root = wrapped.get_root_element();
    auto* top = wrapped.add(std::make_unique<CountedElement>(root, "top"));
    wrapped.add(std::make_unique<CountedElement>(top, "under top"));
    wrapped.add(std::make_unique<CountedElement>(root, "second top"));
    root->clear_children();
    EXPECT_EQ(root->children.size(), 0u) << "a wrapped root does not record what it cannot destroy";
    wrapped.add(std::make_unique<CountedElement>(root, "kept"));
    wrapped.close();

    const ContextId made = create_context();
    made.open();
    auto* alone = made.add(std::make_unique<CountedElement>(nullptr, "no parent"));
    made.add(std::make_unique<CountedElement>(alone, "under no parent"));
    auto* child = made.add(std::make_unique<CountedElement>(made.get_root_element(), "child"));
    made.add(std::make_unique<CountedElement>(child, "grandchild"));
    made.create_style();
    made.close();

    destroy_all_contexts();
    EXPECT_EQ(host.hide_requests, 1);
    const std::map<std::string, int> expected{{"top", 1},        {"under top", 1},       {"second top", 1},
                                              {"kept", 1},       {"no parent", 1},       {"under no parent", 1},
                                              {"child", 1},      {"grandchild", 1}};
    EXPECT_EQ(destructions(), expected);
    EXPECT_EQ(create_context().id, 1048576u) << "the table starts again";
}

TEST_F(UiContexts, AChildDestroyedOnItsOwnLeavesItsParentNothingToDestroyAgain) {
    const ContextId id = create_context();
    id.open();
    auto* parent = id.add(std::make_unique<CountedElement>(id.get_root_element(), "parent"));
    auto* child = id.add(std::make_unique<CountedElement>(parent, "child"));
    id.destroy_resource(child);
    EXPECT_TRUE(parent->children.empty());
    id.destroy_resource(parent);
    id.close();
    EXPECT_EQ(destructions(), (std::map<std::string, int>{{"parent", 1}, {"child", 1}}));
}

TEST_F(UiContexts, NestingTenThousandDeepIsCreatedAndDestroyed) {
    const ContextId id = create_context();
    id.open();
    Element* top = id.create_element(id.get_root_element());
    Element* parent = top;
    for (int i = 0; i < 10000; ++i) parent = id.create_element(parent);
    id.process_updates();
    EXPECT_EQ(id.get_root_element()->base->child_count(), 1u);
    id.destroy_resource(top);
    EXPECT_EQ(id.get_root_element()->base->child_count(), 0u);
    for (int i = 0; i < 3; ++i) id.create_element(id.get_root_element());
    id.close();
    destroy_all_contexts();
}

// --- Misuse ----------------------------------------------------------------

struct Misuse {
    const char* name;
    std::function<void(FakeUiHost&)> body;
    std::uint32_t cause;
};

TEST_F(UiContexts, EveryMisuseEndsTheProgramWithItsCause) {
    aesk_testing::TempFolder folder("ui-context");
    const Misuse cases[] = {
        {"opening the open context", [](FakeUiHost&) { auto c = create_context(); c.open(); c.open(); }, 0},
        {"creating a context with one open",
         [](FakeUiHost&) {
             create_context().open();
             create_context();
         },
         0},
        {"opening an id never made", [](FakeUiHost&) { ContextId{0x00100005u}.open(); }, 1},
        {"closing with none open", [](FakeUiHost&) { create_context().close(); }, 2},
        {"closing another context",
         [](FakeUiHost&) {
             auto a = create_context();
             auto b = create_context();
             a.open();
             b.close();
         },
         3},
        {"the current context with none open", [](FakeUiHost&) { get_current_context(); }, 5},
        {"an element with none open", [](FakeUiHost&) { create_context().create_element(nullptr); }, 5},
        {"a resource with none open", [](FakeUiHost&) { create_context().create_style(); }, 6},
        {"a resource in another context",
         [](FakeUiHost&) {
             auto a = create_context();
             auto b = create_context();
             a.open();
             b.create_style();
         },
         7},
        {"an update with none open", [](FakeUiHost&) { create_context().queue_update(ResourceId{0x40100000u}); }, 8},
        {"an update for the root",
         [](FakeUiHost&) {
             auto c = create_context();
             c.open();
             c.get_root_element()->queue_update();
         },
         9},
        {"an update for a destroyed element",
         [](FakeUiHost&) {
             auto c = create_context();
             c.open();
             Element* e = c.create_element(c.get_root_element());
             const ResourceId r = e->resource_id;
             c.destroy_resource(r);
             c.queue_update(r);
         },
         9},
        {"an update in another context",
         [](FakeUiHost&) {
             auto a = create_context();
             auto b = create_context();
             a.open();
             b.queue_update(a.create_element(nullptr)->resource_id);
         },
         9},
        {"text with none open", [](FakeUiHost&) { create_context().queue_set_text(nullptr, "x"); }, 10},
        {"text in another context",
         [](FakeUiHost&) {
             auto a = create_context();
             auto b = create_context();
             a.open();
             b.queue_set_text(a.get_root_element(), "x");
         },
         11},
        {"a lookup with none open", [](FakeUiHost&) { (void)ResourceId{0x40100000u}->is_element(); }, 12},
        {"a lookup after destruction",
         [](FakeUiHost&) {
             auto c = create_context();
             c.open();
             const ResourceId r = c.create_style()->resource_id;
             c.destroy_resource(r);
             (void)r->is_element();
         },
         13},
        {"a lookup of -1",
         [](FakeUiHost&) {
             create_context().open();
             (void)(*ResourceId::none()).is_element();
         },
         13},
        {"destroying with none open", [](FakeUiHost&) { create_context().destroy_resource(ResourceId{1048576u}); }, 14},
        {"destroying in another context",
         [](FakeUiHost&) {
             auto a = create_context();
             auto b = create_context();
             a.open();
             b.destroy_resource(a.create_style()->resource_id);
         },
         15},
        {"destroying twice",
         [](FakeUiHost&) {
             auto c = create_context();
             c.open();
             const ResourceId r = c.create_style()->resource_id;
             c.destroy_resource(r);
             c.destroy_resource(r);
         },
         16},
        {"the document of a dead id", [](FakeUiHost&) { ContextId{0x00100009u}.get_document(); }, 17},
        {"the root of a dead id", [](FakeUiHost&) { ContextId{0x00100009u}.get_root_element(); }, 17},
        {"the autofocus of a dead id", [](FakeUiHost&) { ContextId{0x00100009u}.get_autofocus_element(); }, 18},
        {"setting the autofocus of a dead id",
         [](FakeUiHost&) { ContextId{0x00100009u}.set_autofocus_element(nullptr); }, 19},
        {"processing a context that is not open", [](FakeUiHost&) { create_context().process_updates(); }, 20},
        {"cause 21", [](FakeUiHost&) { context_error(21); }, 21},
    };
    for (const Misuse& m : cases) {
        SCOPED_TRACE(m.name);
        const auto result = aesk_testing::run_in_child([&] {
            m.body(host);
            std::printf("returned\n");
        });
        EXPECT_EQ(result.exit_code, 1);
        const std::string text = m.cause == 21 ? "Unknown UI context error" : std::string(context_error_text(m.cause));
        EXPECT_NE(result.output.find("[ERROR] Fatal error in mod - " + text + ".\n"), std::string::npos)
            << result.output;
        EXPECT_NE(result.output.find("Exiting with exit status '1'. Function context_error, at file "
                                     "src/ui/core/ui_context.cpp:"),
                  std::string::npos)
            << result.output;
        EXPECT_EQ(result.output.find("returned"), std::string::npos);
    }
}

TEST(UiContextErrors, EveryCauseHasItsText) {
    EXPECT_EQ(context_error_text(0), "Attempted to open a UI context without closing another UI context");
    EXPECT_EQ(context_error_text(4), "Attempted to destroy an invalid UI element");
    EXPECT_EQ(context_error_text(20), "Internal error in UI context");
    EXPECT_EQ(context_error_text(21), "Unknown UI context error");
    EXPECT_EQ(context_error_text(0xFFFFFFFFu), "Unknown UI context error");
}

}  // namespace
