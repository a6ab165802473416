// The mod menu in the program's settings menu on the UI host (lavapipe),
// over the runtime's real mod registry in a temporary user folder: the
// list and its pictures, selection and the details shown, enabling, the
// load order changed by dragging, the configuration sub-menu and its
// stored values, texture-pack switches, the game's start, rescans on a
// worker thread, Install's dialog thread and the folder handed to
// xdg-open.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "aesk_testing/fake_xdg_open.h"
#include "aesk_testing/host_guards.h"
#include "aesk_testing/ui/chromium_layout.h"
#include "aesk_testing/ui/quiet_ui_services.h"
#include "aesk_testing/wait.h"
#include "launcher_menu.h"
#include "mod_menu_fixture.h"
#include "ui/host_ui.h"
#include "uiengine/event.h"
#include "uiengine/input.h"
#include "uiengine/tabset.h"

namespace mod_menu_test {
namespace {

using vantorui::ConfigOptionRadio;
using vantorui::ConfigOptionSlider;
using vantorui::ConfigOptionTextInput;
using vantorui::Element;
using P = uiengine::PropertyId;
using ui_host_test::shown_boxes;

// Looks only at the properties set on the element itself. One that comes from a style sheet or a
// parent gives null, so a test that dereferences the result also checks that the menu's code set
// it. The pointer leads into the style's own map, so read it before anything changes that style.
const uiengine::Property* own(const vantorui::Style& style, P id) {
    auto it = style.property_map().find(id);
    return it == style.property_map().end() ? nullptr : &it->second;
}

// A missing opacity gives -1, which lies outside the range 0 to 1. A row whose opacity was never
// set therefore fails the comparison with 0.5 or 1.0 instead of passing as fully opaque.
float opacity_of(const vantorui::Style& style) {
    const uiengine::Property* p = own(style, P::Opacity);
    return p != nullptr ? p->as_float() : -1.0f;
}

int display_of(const vantorui::Style& style) {
    const uiengine::Property* p = own(style, P::Display);
    return p != nullptr ? p->as_keyword() : -1;
}

// The texts are built from the id, so a test can tell from "short " + id alone which mod a row is
// showing. Without a name the mod is called "Mod " + id.
FixtureMod plain(const std::string& id, const std::string& name = "") {
    FixtureMod m;
    m.id = id;
    m.name = name.empty() ? "Mod " + id : name;
    m.short_description = "short " + id;
    m.description = "long " + id;
    return m;
}

class ModMenuTest : public ModMenuHost {
protected:
    // The centre of an element in frame pixels.
    std::pair<int, int> centre(Element& e) {
        // The lock is held until both numbers are computed, so they come from one layout. They are
        // a snapshot: a later frame, scroll or drag can move the element, so take the centre just
        // before using it.
        std::lock_guard lock(vantorui::ui_mutex());
        return {static_cast<int>(e.get_absolute_left() + e.get_client_width() / 2),
                static_cast<int>(e.get_absolute_top() + e.get_client_height() / 2)};
    }
    // Sends the event straight to the element, with no pointer position or hit test, so the
    // element need not be in view. The handlers run inside this call while the lock is held, so
    // effects such as a started rescan can be checked as soon as it returns.
    void click(Element& e) {
        std::lock_guard lock(vantorui::ui_mutex());
        uiengine::Event event(uiengine::EventId::Click);
        e.base->dispatch_event(event);
    }
    // A drag of row `row` from its middle to `y`, as the rows report it.
    void drag(std::uint32_t row, float y, bool end = true) {
        // All phases run in one call on the menu, so no frame is drawn between them and no refresh
        // can slip in halfway. The grab point is 64 below the row's top, half of the 128 that a
        // row's slot takes up.
        on_menu([&](vantorui::ModMenu& m) {
            const auto [cx, cy] = std::pair{m.mod_entry_buttons[row]->get_absolute_left() + 20,
                                            m.mod_entry_buttons[row]->get_absolute_top() + 64};
            m.mod_dragged(row, {cx, cy, vantorui::DragPhase::Begin});
            m.mod_dragged(row, {cx, y, vantorui::DragPhase::Move});
            // With `end` false the drag stays open after the Move, so a test can interrupt it.
            if (end) m.mod_dragged(row, {cx, y, vantorui::DragPhase::End});
        });
        // One frame brings the layout up to date with the new order, so positions read afterwards
        // belong to it.
        frames(1);
    }
    // Gives the vertical middle of each row, in list order. The drop slot is chosen by comparing
    // the pointer with these values. Take them before a drag begins, as the drag hides the grabbed
    // row and opens slots between the others.
    std::vector<float> middles() {
        std::vector<float> out;
        on_menu([&](vantorui::ModMenu& m) {
            for (vantorui::ModEntryButton* b : m.mod_entry_buttons) {
                out.push_back(b->get_absolute_top() + b->get_client_height() * 0.5f);
            }
        });
        return out;
    }
};

// --- The list --------------------------------------------------------------

TEST_F(ModMenuTest, ModsListInLoadOrderWithTheirTextsAndPictures) {
    // The name holds markup characters on purpose. The label must show them as text, so its
    // content is expected in escaped form, with &lt; for the opening bracket.
    FixtureMod pictured = plain("alpha", "Alpha <b>&");
    pictured.thumbnail = true;
    enabled_at_start = {"alpha", "gamma"};
    start({pictured, plain("beta"), plain("gamma")});
    // The order is read back rather than assumed to be the one the mods were passed in, and the
    // rows are checked against it.
    const std::vector<std::string> order = listed_ids();
    ASSERT_EQ(order.size(), 3u);
    ASSERT_EQ(menu()->mod_entry_buttons.size(), 3u);
    // There is one spacer above each row and one below the last, so three rows need four. Spacer i
    // is the slot above row i.
    EXPECT_EQ(menu()->mod_entry_spacers.size(), 4u);
    for (std::size_t i = 0; i < order.size(); ++i) {
        vantorui::ModEntryView& view = *menu()->mod_entry_buttons[i]->view;
        const std::string& id = order[i];
        EXPECT_EQ(text_of(*view.name_label), id == "alpha" ? "Alpha &lt;b&gt;&amp;" : "Mod " + id);
        EXPECT_EQ(text_of(*view.description_label), "short " + id);
        // Only "beta" was left out of `enabled_at_start`, so its row is the one drawn at half
        // opacity.
        EXPECT_FLOAT_EQ(opacity_of(view), id == "beta" ? 0.5f : 1.0f);
        // The source is named after the id whether or not the mod has a picture: "gamma" has none
        // and still gets "?/mods/gamma/thumb".
        EXPECT_EQ(*view.thumbnail_image->base->get_attribute("src"), "?/mods/" + id + "/thumb");
    }
    // The picture arrives a frame after it was queued.
    frames(2);
    // Both sampled rows belong to enabled mods. A disabled one would be drawn at half opacity,
    // which would mix the row's background into the picture and spoil the exact colour check.
    const std::size_t with = std::find(order.begin(), order.end(), "alpha") - order.begin();
    const std::size_t without = std::find(order.begin(), order.end(), "gamma") - order.begin();
    auto [px, py] = centre(*menu()->mod_entry_buttons[with]->view->thumbnail_image);
    const auto shown = pixel(px, py);
    EXPECT_EQ(shown[0], thumb_rgb[0]);
    EXPECT_EQ(shown[1], thumb_rgb[1]);
    EXPECT_EQ(shown[2], thumb_rgb[2]);
    // Without a picture only the placeholder colour shows, over what is
    // beside the image in the same row.
    vantorui::Image& empty = *menu()->mod_entry_buttons[without]->view->thumbnail_image;
    auto [ex, ey] = centre(empty);
    int beside_x = 0;
    {
        std::lock_guard lock(vantorui::ui_mutex());
        beside_x = static_cast<int>(empty.get_absolute_left() + empty.get_client_width()) + 4;
    }
    // This point is 4 pixels right of the image at the same height, so it shows the row's
    // background without the placeholder over it.
    const auto under = pixel(beside_x, ey);
    const auto placeholder = pixel(ex, ey);
    const int colour[3] = {190, 184, 219};
    for (int c = 0; c < 3; ++c) {
        // The placeholder is blended over the background with an alpha of 25/255. With a
        // background channel of 20 and a colour of 190, the result is 20 + 170 * 25 / 255, about
        // 36.7. The tolerance of 2 leaves room for rounding in the renderer.
        const double expected = under[c] + (colour[c] - under[c]) * 25.0 / 255.0;
        EXPECT_NEAR(placeholder[c], expected, 2.0) << c;
    }
}

TEST_F(ModMenuTest, WithoutModsTheInvitationShowsAndNavigationIsAutomatic) {
    start({});
    frames(1);
    EXPECT_EQ(display_of(*menu()->body), uiengine::keyword::DisplayNone);
    EXPECT_EQ(display_of(*menu()->empty_state), uiengine::keyword::Flex);
    EXPECT_NE(text_of(*menu()->empty_state).find("You have no mods. Go get some!"), std::string::npos);
    // With no rows to go to, Up from the Install button leads back to the Mods tab.
    EXPECT_EQ(own(*menu()->install_button, P::NavUp)->as_string(), "#tab_mods");
    std::lock_guard lock(vantorui::ui_mutex());
    uiengine::TabSet* tabset = vantorui::get_config_tabset();
    ASSERT_NE(tabset, nullptr);
    for (const auto& child : tabset->children()) {
        if (child->tag() != "tabs") continue;
        // With no row to name, each tab's Down holds a keyword. When mods are listed, the Mods tab
        // holds the string "#" plus the first row's id instead, as the next test shows.
        for (const auto& tab : child->children()) EXPECT_EQ(tab->property(P::NavDown).as_keyword(), 1) << tab->id();
    }
}

TEST_F(ModMenuTest, DownFromTheModsTabLandsOnTheFirstRow) {
    start({plain("a"), plain("b")});
    {
        std::lock_guard lock(vantorui::ui_mutex());
        uiengine::Element* tab = vantorui::get_config_menu_context_id().get_document()->get_element_by_id("tab_mods");
        ASSERT_NE(tab, nullptr);
        // The link goes by element id, so it has to be renewed whenever a rebuild gives the first
        // row another id.
        EXPECT_EQ(tab->property(P::NavDown).as_string(), "#" + menu()->mod_entry_buttons.front()->get_id());
        vantorui::main_context()->input().focus_element(tab);
    }
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.keysym.sym = SDLK_DOWN;
    down.key.state = SDL_PRESSED;
    // The key goes through the event queue rather than straight to an element, so the focus moves
    // only when the following frames handle it. The release reuses the same event, with its type
    // and state changed.
    vantorui::queue_event(down);
    down.type = SDL_KEYUP;
    down.key.state = SDL_RELEASED;
    vantorui::queue_event(down);
    frames(2);
    std::lock_guard lock(vantorui::ui_mutex());
    EXPECT_EQ(vantorui::main_context()->input().focus(), menu()->mod_entry_buttons.front()->base);
    EXPECT_EQ(menu()->active_mod_index, 0);
}

TEST_F(ModMenuTest, HundredsOfModsWithBadPicturesListScrollAndDrag) {
    std::vector<FixtureMod> mods;
    for (int i = 0; i < 500; ++i) {
        // Counting from 1000 gives every id four digits, so sorting them as text gives the same
        // order as sorting by number: "m1000" comes first and "m1499" last.
        FixtureMod m = plain("m" + std::to_string(1000 + i));
        if (i % 3 == 0) m.thumbnail_bytes = "not a picture";
        // A PNG signature and the start of its header, cut off before the header is complete. The
        // length of 20 must be given because the literal contains zero bytes, and a plain C string
        // would end at the first one. Every third mod gets this, every third gets plain text, and
        // the rest have no picture at all.
        if (i % 3 == 1) m.thumbnail_bytes = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\x7f\xff\xff\xff", 20);
        mods.push_back(m);
    }
    start(mods);
    ASSERT_EQ(menu()->mod_entry_buttons.size(), 500u);
    frames(2);
    {
        std::lock_guard lock(vantorui::ui_mutex());
        // Row positions are measured in the frame and shift with the scroll, so the middles have
        // to be read after this and not before.
        menu()->list->base->set_scroll_top(40000);
    }
    const std::vector<float> mids = middles();
    // A pointer just above the first row's middle means the slot above it, so the last of the 500
    // rows travels the whole list.
    drag(499, mids[0] - 1);
    EXPECT_EQ(listed_ids().front(), "m1499");
    // A picture that can't be read must not put a message box in front of the player.
    EXPECT_TRUE(shown_boxes().empty());
}

// --- Selection and details ---------------------------------------------------

TEST_F(ModMenuTest, AModAnotherEnabledModNeedsShowsTheNoteAndALockedToggle) {
    FixtureMod a = plain("a");
    a.dependencies = {"b:1.0.0"};
    enabled_at_start = {"a"};
    start({a, plain("b")});
    // Selection goes by row index, so the index of "b" is looked up in the listed order.
    const std::vector<std::string> order = listed_ids();
    const auto b = static_cast<std::int32_t>(std::find(order.begin(), order.end(), "b") - order.begin());
    on_menu([&](vantorui::ModMenu& m) { m.mod_selected(b); });
    vantorui::ModDetailsPanel& panel = *menu()->details_panel;
    EXPECT_EQ(display_of(*panel.enable_label), uiengine::keyword::Block);
    // "b" is on only because "a" needs it. The toggle therefore shows it as checked but can't be
    // used, since switching "b" off here would leave "a" without what it depends on.
    EXPECT_TRUE(panel.enable_toggle->is_checked());
    EXPECT_FALSE(panel.enable_toggle->is_enabled());
    EXPECT_TRUE(menu()->mod_entry_buttons[static_cast<std::size_t>(b)]->view->is_style_enabled("checked"));
}

TEST_F(ModMenuTest, EnablingAModRaisesItAndWhatItNeedsAndIsSaved) {
    FixtureMod a = plain("a");
    a.dependencies = {"b:1.0.0"};
    // Nothing is enabled at the start, so all three rows begin at half opacity and a rise to 1 can
    // only come from the click below.
    start({a, plain("b"), plain("c")});
    const std::vector<std::string> order = listed_ids();
    const auto index = [&](const char* id) {
        return static_cast<std::size_t>(std::find(order.begin(), order.end(), id) - order.begin());
    };
    // The details panel acts on the selected mod, so "a" has to be selected before its toggle is
    // clicked.
    on_menu([&](vantorui::ModMenu& m) { m.mod_selected(static_cast<std::int32_t>(index("a"))); });
    click(*menu()->details_panel->enable_toggle);
    frames(1);
    EXPECT_FLOAT_EQ(opacity_of(*menu()->mod_entry_buttons[index("a")]->view), 1.0f);
    EXPECT_FLOAT_EQ(opacity_of(*menu()->mod_entry_buttons[index("b")]->view), 1.0f);
    EXPECT_FLOAT_EQ(opacity_of(*menu()->mod_entry_buttons[index("c")]->view), 0.5f);
    std::string summary;
    // The file is written some time after the click, so the test polls it. The match needs a line
    // holding "a" alone: "b", which is on only through "a", must not stand beside it.
    EXPECT_TRUE(aesk_testing::wait_until([&] {
        summary = mods_json_summary(user.path());
        return summary.find("\na\n") != std::string::npos;
    })) << summary;
}

// --- Drags -------------------------------------------------------------------

TEST_F(ModMenuTest, DroppingARowMovesItsModInTheLoadOrder) {
    // A row can be dropped in two slots without moving: the one just above it and the one just
    // below it. The first two enumerators stand for those, and the others for the two ends of the
    // list.
    enum Where { OwnUpperSlot, OwnLowerSlot, BelowLast, AboveFirst };
    const struct {
        std::uint32_t row;
        Where where;
        std::vector<int> order;  // positions of the original order
    } cases[] = {
        {1, OwnUpperSlot, {0, 1, 2, 3}}, {1, OwnLowerSlot, {0, 1, 2, 3}}, {0, BelowLast, {1, 2, 3, 0}},
        {3, AboveFirst, {3, 0, 1, 2}},   {2, AboveFirst, {2, 0, 1, 3}},
    };
    start({plain("a"), plain("b"), plain("c"), plain("d")});
    // Each case starts from the order the last one left. From w x y z, the third case gives x y z
    // w, the fourth brings back w x y z, and the fifth ends with y w x z. Both the order and the
    // middles are therefore read anew each time.
    for (const auto& c : cases) {
        const std::vector<std::string> before = listed_ids();
        const std::vector<float> mids = middles();
        float y = 0;
        // The drop slot is the number of rows whose middle is at or above the pointer. For row 1,
        // one pixel above its own middle gives slot 1 and the middle itself gives slot 2. Both
        // surround the row, so neither moves it. Below the last of four rows the slot is 4, which
        // becomes position 3 once the row is taken out of its old place.
        switch (c.where) {
            case OwnUpperSlot: y = mids[c.row] - 1; break;
            case OwnLowerSlot: y = mids[c.row]; break;  // a middle equal to the pointer counts above it
            case BelowLast: y = mids.back() + 1; break;
            case AboveFirst: y = mids.front() - 1; break;
        }
        drag(c.row, y);
        std::vector<std::string> expected;
        for (int i : c.order) expected.push_back(before[static_cast<std::size_t>(i)]);
        EXPECT_EQ(listed_ids(), expected) << c.row << " " << c.where;
        // Every row shows the mod at its place, and the dropped one is selected.
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(text_of(*menu()->mod_entry_buttons[i]->view->description_label), "short " + expected[i]);
        }
        // The End phase must leave no trace of the drag, or the next case would start with one
        // still open.
        EXPECT_FALSE(menu()->drag_in_progress());
        EXPECT_EQ(display_of(*menu()->floating_entry_view), uiengine::keyword::DisplayNone);
    }
    // The last order is the one "mods.json" keeps.
    std::string summary;
    const std::vector<std::string> last = listed_ids();
    const std::string wanted = last[0] + " " + last[1] + " " + last[2] + " " + last[3] + "\n";
    EXPECT_TRUE(aesk_testing::wait_until([&] {
        summary = mods_json_summary(user.path());
        // `rfind` from position 0 tests whether the summary starts with the wanted line. The
        // newline at the end of `wanted` makes sure that nothing follows the fourth id.
        return summary.rfind(wanted, 0) == 0;
    })) << summary;
}

TEST_F(ModMenuTest, TheFloatingViewFollowsThePointerAndTheSlotOpens) {
    start({plain("a"), plain("b"), plain("c")});
    const std::vector<float> mids = middles();
    // Everything here is read in the same call as the drag phases, before a frame runs. The values
    // are therefore the ones the drag handler set itself, not a stage of the slots' movement.
    on_menu([&](vantorui::ModMenu& m) {
        m.mod_dragged(0, {100, mids[0], vantorui::DragPhase::Begin});
        const float left = own(*m.floating_entry_view, P::Left)->as_float();
        const float top = own(*m.floating_entry_view, P::Top)->as_float();
        // At Begin the slot has its full height at once, because the row it replaces is hidden at
        // the same moment. Otherwise the rows below would jump up and then back down.
        EXPECT_FLOAT_EQ(m.mod_entry_spacers[0]->height, 128.0f);
        EXPECT_EQ(display_of(*m.mod_entry_buttons[0]), uiengine::keyword::DisplayNone);
        m.mod_dragged(0, {130, mids[2] + 5, vantorui::DragPhase::Move});
        // The view keeps its distance from the pointer: going from 100 to 130 moves its left edge
        // by 30, and the top moves by the pointer's vertical travel in the same way.
        EXPECT_FLOAT_EQ(own(*m.floating_entry_view, P::Left)->as_float(), left + 30);
        EXPECT_FLOAT_EQ(own(*m.floating_entry_view, P::Top)->as_float(), top + (mids[2] + 5 - mids[0]));
        // The pointer is below all three middles, so the slot is 3, the one after the last row.
        // That spacer is told to open and the first to close. Only the targets change here, and
        // the heights follow over later frames.
        EXPECT_EQ(m.drag_index, 3u);
        EXPECT_FLOAT_EQ(m.mod_entry_spacers[3]->target_height, 128.0f);
        EXPECT_FLOAT_EQ(m.mod_entry_spacers[0]->target_height, 0.0f);
    });
    frames(1);
    EXPECT_EQ(text_of(*menu()->floating_entry_view->description_label), "short " + listed_ids()[0]);
}

TEST_F(ModMenuTest, ARefreshDuringADragCancelsItAndMovesNothing) {
    start({plain("a"), plain("b"), plain("c")});
    const std::vector<std::string> before = listed_ids();
    const std::vector<float> mids = middles();
    // The drag is left open just below the last row's middle. If it were completed, row 1 would
    // move to the end of the list, so an unchanged order at the end proves that it was dropped.
    drag(1, mids[2] + 1, false);
    ASSERT_TRUE(menu()->drag_in_progress());
    // The request comes from another thread, and the join makes sure it has been posted before the
    // next frame picks it up.
    std::thread([] { vantorui::request_mod_menu_refresh(false); }).join();
    frames(1);
    EXPECT_FALSE(menu()->drag_in_progress());
    EXPECT_EQ(display_of(*menu()->floating_entry_view), uiengine::keyword::DisplayNone);
    on_menu([&](vantorui::ModMenu& m) {
        for (vantorui::ModEntrySpacer* s : m.mod_entry_spacers) EXPECT_FLOAT_EQ(s->height, 0.0f);
        // The pointer can still report the old drag after the rebuild. These late phases must be
        // ignored, as they name a row of the list that was replaced.
        m.mod_dragged(1, {0, mids[2] + 1, vantorui::DragPhase::Move});
        m.mod_dragged(1, {0, mids[2] + 1, vantorui::DragPhase::End});
        // A row that no longer exists.
        m.mod_dragged(9, {0, 0, vantorui::DragPhase::End});
    });
    EXPECT_EQ(listed_ids(), before);
}

// --- Configuration -------------------------------------------------------------

const char* four_options = R"([
  {"id": "e", "name": "Enum", "description": "pick one", "type": "Enum", "options": ["x", "y", "z"], "default": "y"},
  {"id": "p", "name": "Percent", "description": "how much", "type": "Number", "min": 0, "max": 100, "step": 1, "percent": true, "default": 40},
  {"id": "n", "name": "Number", "description": "a number", "type": "Number", "min": 0, "max": 10, "step": 0.5, "default": 2.5},
  {"id": "s", "name": "String", "description": "a text", "type": "String", "default": "hi"}
])";

TEST_F(ModMenuTest, ConfigureBuildsARowPerOptionAndStoresEveryChange) {
    FixtureMod mod = plain("conf", "Configurable");
    mod.config_options = four_options;
    start({mod});
    // No mod was selected by hand. The only mod in the list is already the one the panel shows,
    // and its options make Configure available.
    EXPECT_TRUE(menu()->details_panel->configure_button->is_enabled());
    on_menu([](vantorui::ModMenu& m) { m.mod_configure_requested(); });
    frames(1);
    const vantorui::ContextId sub = vantorui::get_config_sub_menu_context_id();
    EXPECT_TRUE(vantorui::is_context_shown(sub));
    EXPECT_FALSE(vantorui::is_context_shown(vantorui::get_config_menu_context_id()));
    vantorui::ConfigSubMenu& config = *menu()->config_sub_menu;
    ASSERT_EQ(config.config_option_elements.size(), 4u);
    EXPECT_EQ(text_of(*config.title_label), "Configurable");
    // The rows follow the order of the options in the JSON. The casts are not checked at run time,
    // so these indices and types must be changed together with `four_options`.
    auto* radio = static_cast<ConfigOptionRadio*>(config.config_option_elements[0]);
    auto* percent = static_cast<ConfigOptionSlider*>(config.config_option_elements[1]);
    auto* number = static_cast<ConfigOptionSlider*>(config.config_option_elements[2]);
    auto* input = static_cast<ConfigOptionTextInput*>(config.config_option_elements[3]);
    // The default "y" is the second of "x", "y" and "z", so it has index 1. The percent option
    // adds a % sign to its value, while the plain number keeps its half step.
    EXPECT_EQ(radio->radio->get_index(), 1u);
    EXPECT_EQ(text_of(*percent->slider->value_label), "40%");
    EXPECT_EQ(text_of(*number->slider->value_label), "2.5");
    EXPECT_EQ(input->text_input->get_text(), "hi");

    // What the player's input runs, each reaching the registry at once.
    {
        std::lock_guard lock(vantorui::ui_mutex());
        // The callbacks are called directly here instead of through an input event, so the test
        // opens the context around them and closes it again itself.
        sub.open();
        for (auto& cb : radio->radio->index_changed_callbacks) cb(2);
        // In the registry an Enum value is the option's index, held as an unsigned integer.
        // `std::get` throws if the variant holds another type, so these lines check the stored
        // type as well as the value.
        EXPECT_EQ(std::get<std::uint32_t>(vantor::mod_option_value_by_id("conf", "e")), 2u);
        for (auto& cb : percent->slider->value_changed_callbacks) cb(75);
        EXPECT_EQ(std::get<double>(vantor::mod_option_value_by_id("conf", "p")), 75.0);
        for (auto& cb : number->slider->value_changed_callbacks) cb(7.5);
        EXPECT_EQ(std::get<double>(vantor::mod_option_value_by_id("conf", "n")), 7.5);
        for (auto& cb : input->text_input->text_changed_callbacks) cb("there");
        EXPECT_EQ(std::get<std::string>(vantor::mod_option_value_by_id("conf", "s")), "there");
        sub.close();
    }
    // The save thread writes the file after its quiet period.
    const fs::path file = user / "mod_config" / "conf.json";
    // Python reads the file, so the check doesn't depend on key order or spacing. In the file the
    // Enum is stored by name, so index 2 appears as "z", and 75 is written as the floating-point
    // number 75.0. A file that is missing or incomplete gives no output, and the wait goes on.
    EXPECT_TRUE(aesk_testing::wait_until([&] {
        const std::string text = aesk_testing::shell_run(
            "python3 -c 'import json,sys; o=json.load(open(sys.argv[1]))[\"storage\"]; "
            "print(o[\"e\"], o[\"p\"], o[\"n\"], o[\"s\"])' " + quoted(file.string()) + " 2>/dev/null").output;
        return text == "z 75.0 7.5 there\n";
    }));

    // Back: the settings menu again, with the focus on Configure.
    click(*config.back_button);
    frames(1);
    EXPECT_FALSE(vantorui::is_context_shown(sub));
    EXPECT_TRUE(vantorui::is_context_shown(vantorui::get_config_menu_context_id()));
    std::lock_guard lock(vantorui::ui_mutex());
    EXPECT_EQ(vantorui::main_context()->input().focus(), menu()->details_panel->configure_button->base);
}

// The mods page with mods listed, and one mod's configuration sub-menu, at
// two window sizes, as a player sees them: laid out as Chromium lays out
// the same tree (the styles the menus' code sets included), and no text
// leaving the box that holds it.
TEST_F(ModMenuTest, TheModPagesLayOutAsChromiumWithEveryTextInsideItsBox) {
    AESK_NEEDS_PROGRAM("chromium", "chromium");
    FixtureMod mod = plain("conf", "Configurable");
    mod.config_options = four_options;
    start({mod, plain("beta"), plain("gamma")});
    for (const auto& [width, height] : {std::pair{1280u, 720u}, std::pair{1920u, 1080u}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        // The new size changes the layout, so frames are run before any box is read.
        makeTarget(width, height);
        frames(2);
        struct Page {
            const char* name;
            const char* document;
            bool configure;
        };
        // The order of the pages matters: the sub-menu is opened from the settings menu, and the
        // Back click after this loop returns there for the next window size.
        for (const Page page : {Page{"mods", "config_menu.rml", false}, Page{"configuration", "config_sub_menu.rml", true}}) {
            SCOPED_TRACE(page.name);
            if (page.configure) {
                on_menu([](vantorui::ModMenu& m) {
                    m.mod_selected(0);
                    m.mod_configure_requested();
                });
                frames(2);
                ASSERT_TRUE(vantorui::is_context_shown(vantorui::get_config_sub_menu_context_id()));
            }
            const vantorui::ContextId context =
                page.configure ? vantorui::get_config_sub_menu_context_id() : vantorui::get_config_menu_context_id();
            aesk_testing::PageTree tree;
            float dp = 1.0f;
            std::string outside;
            {
                // One lock covers both the copy of the page for Chromium and the walk over its
                // texts, so the two describe the same layout.
                std::lock_guard lock(vantorui::ui_mutex());
                uiengine::ElementDocument* document = context.get_document();
                dp = document->context()->dp_ratio();
                aesk_testing::write_page_element(document, tree);
                // A list of elements still to visit takes the place of recursion. The order of the
                // visits only affects the order of the lines in the failure message.
                std::vector<uiengine::Element*> pending{document};
                while (!pending.empty()) {
                    uiengine::Element* e = pending.back();
                    pending.pop_back();
                    if (e->is_text()) {
                        const uiengine::Element* holder = e->parent();
                        if (holder == nullptr || e->display_text().find_first_not_of(" \n\t") == std::string::npos) continue;
                        // Across: a line as tall as its font's size is shorter
                        // than the font's ascent and descent, and that is no
                        // text out of place.
                        const uiengine::LayoutBox &t = e->box(), &h = holder->laid_out_box();
                        // Half a pixel on each side is allowed for rounding. A holder that starts
                        // at 100 and is 200 wide accepts a text from 99.5 to 300.5.
                        if (t.left < h.left - 0.5f || t.left + t.width > h.left + h.width + 0.5f) {
                            outside += "\"" + e->display_text() + "\" at " + std::to_string(t.left) + "," +
                                       std::to_string(t.top) + " " + std::to_string(t.width) + "x" + std::to_string(t.height) +
                                       " in <" + holder->tag() + " " + holder->id() + "> at " + std::to_string(h.left) + "," +
                                       std::to_string(h.top) + " " + std::to_string(h.width) + "x" + std::to_string(h.height) + "\n";
                        }
                        continue;
                    }
                    // A hidden element, or one without a box, is left out along with everything
                    // inside it, because its children are never added to the list.
                    if (!e->is_visible() || !e->box().present) continue;
                    for (const auto& child : e->children()) pending.push_back(child.get());
                }
            }
            EXPECT_EQ(outside, "") << "texts leave their boxes";
            // The UI lock is not held while Chromium works. No frame runs before the comparison,
            // so the tree still describes the layout it was taken from.
            const auto values = aesk_testing::chromium_boxes(
                tree, aesk_testing::document_sheets(UI_TEST_ASSETS, page.document), UI_TEST_ASSETS, width, height, dp);
            ASSERT_TRUE(values.has_value());
            std::lock_guard lock(vantorui::ui_mutex());
            int compared = 0;
            EXPECT_EQ(aesk_testing::boxes_apart(tree, *values, dp, compared), "");
            // Comparing no boxes at all would also give an empty list of differences, so a minimum
            // number of compared boxes is required.
            EXPECT_GT(compared, 5);
        }
        click(*menu()->config_sub_menu->back_button);
        frames(1);
        ASSERT_TRUE(vantorui::is_context_shown(vantorui::get_config_menu_context_id()));
    }
}

TEST_F(ModMenuTest, AModThatVanishedBeforeConfigureShowsOnlyTitleAndBack) {
    FixtureMod mod = plain("conf", "Configurable");
    mod.config_options = four_options;
    start({mod});
    // The file goes away after the menu has built its list. The rescan then removes the mod from
    // the registry, but no refresh is asked for, so the menu still offers a mod that the registry
    // no longer knows.
    fs::remove(vantor::mods_folder_path() / "conf.vtm");
    ::testing::internal::CaptureStdout();
    vantor::rescan_mod_folder();
    ::testing::internal::GetCapturedStdout();
    on_menu([](vantorui::ModMenu& m) { m.mod_configure_requested(); });
    frames(1);
    // The options come from the registry, which has none for this mod now. The title still
    // appears, as the menu kept the mod's name from when it built the list.
    EXPECT_TRUE(menu()->config_sub_menu->config_option_elements.empty());
    EXPECT_EQ(text_of(*menu()->config_sub_menu->title_label), "Configurable");
}

TEST_F(ModMenuTest, TheTexturePackSwitchQueuesThePacksStateAndStoresIt) {
    FixtureMod pack = plain("pack");
    pack.config_options =
        R"([{"id": "_vantor_texture_pack_enabled", "name": "Pack", "type": "Enum", "options": ["Off", "On"], "default": "On"}])";
    FixtureMod odd = plain("odd");
    odd.config_options =
        R"([{"id": "_vantor_texture_pack_enabled", "name": "Pack", "type": "Enum", "options": ["a", "b", "c"]}])";
    start({pack, odd});
    tollan64::renderer::TexturePackAction drained;
    // Starting the fixture may already have queued actions. They are taken out first, so the ones
    // read below come only from this test's switches.
    while (tollan64::renderer::take_texture_pack_action(drained)) {
    }
    const std::vector<std::string> order = listed_ids();
    const auto index = [&](const char* id) {
        return static_cast<std::int32_t>(std::find(order.begin(), order.end(), id) - order.begin());
    };
    on_menu([&](vantorui::ModMenu& m) {
        m.mod_selected(index("pack"));
        m.mod_configure_requested();
    });
    auto* row = static_cast<ConfigOptionRadio*>(menu()->config_sub_menu->config_option_elements.at(0));
    {
        std::lock_guard lock(vantorui::ui_mutex());
        vantorui::get_config_sub_menu_context_id().open();
        // Off and then On. The actions must come out of the queue in the same order, as the last
        // one decides the state the pack ends up in.
        for (auto& cb : row->radio->index_changed_callbacks) cb(0);
        for (auto& cb : row->radio->index_changed_callbacks) cb(1);
        vantorui::get_config_sub_menu_context_id().close();
    }
    tollan64::renderer::TexturePackAction first, second;
    ASSERT_TRUE(tollan64::renderer::take_texture_pack_action(first));
    ASSERT_TRUE(tollan64::renderer::take_texture_pack_action(second));
    ASSERT_TRUE(std::holds_alternative<tollan64::renderer::TexturePackSecondaryDisableAction>(first));
    ASSERT_TRUE(std::holds_alternative<tollan64::renderer::TexturePackSecondaryEnableAction>(second));
    EXPECT_EQ(std::get<tollan64::renderer::TexturePackSecondaryEnableAction>(second).mod_id, "pack");
    // The switch does two things: it queues the action for the renderer and stores the option like
    // any other, with index 1 for "On".
    EXPECT_EQ(std::get<std::uint32_t>(vantor::mod_option_value_by_id("pack", "_vantor_texture_pack_enabled")), 1u);
    click(*menu()->config_sub_menu->back_button);
    frames(1);

    // Three choices: the player is told, and it is an ordinary option.
    on_menu([&](vantorui::ModMenu& m) {
        m.mod_selected(index("odd"));
        m.mod_configure_requested();
    });
    // The message box is raised while the sub-menu is being built, so it is there before any frame
    // has run.
    ASSERT_EQ(shown_boxes().size(), 1u);
    auto* ordinary = static_cast<ConfigOptionRadio*>(menu()->config_sub_menu->config_option_elements.at(0));
    EXPECT_EQ(ordinary->radio->options.size(), 3u);
    {
        std::lock_guard lock(vantorui::ui_mutex());
        vantorui::get_config_sub_menu_context_id().open();
        for (auto& cb : ordinary->radio->index_changed_callbacks) cb(2);
        vantorui::get_config_sub_menu_context_id().close();
    }
    // Since "odd" doesn't have exactly two choices, its option is not treated as a pack switch.
    // Changing it must leave the renderer's queue empty.
    EXPECT_FALSE(tollan64::renderer::take_texture_pack_action(drained));
}

// --- The game's start, rescans, installs, the folder -----------------------------

TEST_F(ModMenuTest, AfterTheGameStartsInstallAndRefreshAreOffAndCodeModsStayPut) {
    FixtureMod code = plain("code");
    code.code = true;
    start({code, plain("data")});
    // The game has to be started before the refresh below, as that refresh is what the button
    // checks rely on.
    ASSERT_TRUE(vantor::begin_game("aesk"));
    vantorui::HostUi ui;
    vantorui::set_mod_files_receiver(nullptr);
    ui.refresh_mod_menu();
    frames(1);
    EXPECT_FALSE(menu()->install_button->is_enabled());
    EXPECT_FALSE(menu()->refresh_button->is_enabled());
    const std::vector<std::string> order = listed_ids();
    for (std::int32_t i = 0; i < 2; ++i) {
        on_menu([&](vantorui::ModMenu& m) { m.mod_selected(i); });
        frames(1);
        // Once the game runs, a mod with code can no longer be switched, while one without code
        // still can.
        EXPECT_EQ(menu()->details_panel->enable_toggle->is_enabled(), order[static_cast<std::size_t>(i)] == "data")
            << order[static_cast<std::size_t>(i)];
    }
    // A refresh asked from another thread still rebuilds the list.
    ASSERT_TRUE(write_mods(scratch.path(), vantor::mods_folder_path(), {plain("late")}));
    ::testing::internal::CaptureStdout();
    // The registry is rescanned here directly. The request with `false` then only rebuilds the
    // menu from it, and the third row is the mod that was added to the two at the start.
    vantor::rescan_mod_folder();
    ::testing::internal::GetCapturedStdout();
    std::thread([] { vantorui::request_mod_menu_refresh(false); }).join();
    frames(1);
    EXPECT_EQ(menu()->mod_entry_buttons.size(), 3u);
}

TEST_F(ModMenuTest, ARescanRunsBesideTheFramesAndRefreshWaitsForIt) {
    std::vector<FixtureMod> mods;
    // The number of mods and their pictures make the scan long enough to last over several frames.
    for (int i = 0; i < 200; ++i) {
        FixtureMod m = plain("r" + std::to_string(100 + i));
        m.thumbnail = true;
        mods.push_back(m);
    }
    // The list starts empty and the files are written afterwards. The first row to appear
    // therefore marks the end of the scan, which is what the loop below waits for.
    start({});
    ASSERT_TRUE(write_mods(scratch.path(), vantor::mods_folder_path(), mods));
    ::testing::internal::CaptureStdout();
    click(*menu()->refresh_button);
    int frames_meanwhile = 0;
    bool refresh_was_off = false;
    // The limit on frames turns a scan that never finishes into a failed check instead of a test
    // that hangs.
    while (menu()->mod_entry_buttons.empty() && frames_meanwhile < 2000) {
        refresh_was_off = refresh_was_off || !menu()->refresh_button->is_enabled();
        frame();
        ++frames_meanwhile;
    }
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(menu()->mod_entry_buttons.size(), 200u);
    EXPECT_TRUE(refresh_was_off);
    // More than one frame was drawn before the rows arrived, so the scan did not hold up the
    // drawing thread.
    EXPECT_GT(frames_meanwhile, 1);
    EXPECT_TRUE(menu()->refresh_button->is_enabled());
    EXPECT_FALSE(menu()->rescan_running());
}

// The installer asks for a rescan when it has written new files; one that
// arrives while the Refresh button's scan still runs must not be lost, as
// that scan may have read the folder before the new files were there.
TEST_F(ModMenuTest, ARescanAskedForWhileOneRunsFollowsIt) {
    std::vector<FixtureMod> mods;
    for (int i = 0; i < 200; ++i) {
        FixtureMod m = plain("s" + std::to_string(100 + i));
        m.thumbnail = true;
        mods.push_back(m);
    }
    start({});
    ASSERT_TRUE(write_mods(scratch.path(), vantor::mods_folder_path(), mods));
    // Starting may already have run scans, so the later check counts from this value and not from
    // zero.
    const std::uint32_t begun = menu()->rescans_begun;
    ::testing::internal::CaptureStdout();
    click(*menu()->refresh_button);
    // The scan must still be running when the next request arrives, or the test would only cover
    // two scans asked for one after the other. No frame is drawn between the click and the
    // requests.
    ASSERT_TRUE(menu()->rescan_running());
    std::thread([] { vantorui::request_mod_menu_refresh(true); }).join();
    // A plain rebuild asked for after it does not cancel it.
    std::thread([] { vantorui::request_mod_menu_refresh(false); }).join();
    int frames_meanwhile = 0;
    // Both conditions are needed. When the first scan ends, the second may still be only a pending
    // request, and waiting on `rescan_running` alone could stop in between.
    while ((menu()->rescan_running() || menu()->refresh_pending) && frames_meanwhile < 4000) {
        frame();
        ++frames_meanwhile;
    }
    ::testing::internal::GetCapturedStdout();
    // Exactly two scans: the button's own and one that follows it. One would mean the request was
    // lost, and three that the plain rebuild had started a scan too.
    EXPECT_EQ(menu()->rescans_begun, begun + 2);
    EXPECT_EQ(menu()->mod_entry_buttons.size(), 200u);
    EXPECT_TRUE(menu()->refresh_button->is_enabled());
}

TEST_F(ModMenuTest, InstallAsksOnTheDialogThreadAndHandsOverTheChosenFiles) {
    start({plain("a")});
    struct Receiver final : aesk_testing::QuietUiServices {
        void drop_files(const std::vector<std::filesystem::path>& paths) override {
            // The files may be handed over on another thread, so the receiver guards its fields
            // with its own mutex, and the wait below takes the same one.
            std::lock_guard lock(mutex);
            received = paths;
            ++calls;
        }
        std::mutex mutex;
        std::vector<std::filesystem::path> received;
        int calls = 0;
    } receiver;
    vantorui::set_mod_files_receiver(&receiver);
    // The choice is set before the click because the dialog's answer is taken from it on the other
    // thread.
    mod_shell.chosen = {user / "one mod.vtm", user / "two.zip"};
    click(*menu()->install_button);
    ASSERT_TRUE(aesk_testing::wait_until([&] {
        std::lock_guard lock(receiver.mutex);
        // The wait also covers the closing of the dialog, so that the second click below finds
        // none open.
        return receiver.calls == 1 && !vantorui::file_dialog_open();
    }));
    EXPECT_NE(mod_shell.dialog_thread, std::this_thread::get_id());
    EXPECT_EQ(receiver.received, (std::vector<std::filesystem::path>{user / "one mod.vtm", user / "two.zip"}));
    // A cancelled dialog hands over nothing.
    mod_shell.chosen.clear();
    click(*menu()->install_button);
    // A cancelled dialog makes no call to wait for, so the count of dialogs shows that the second
    // one has run. The receiver's count must then still be 1.
    ASSERT_TRUE(aesk_testing::wait_until([&] { return mod_shell.dialogs == 2 && !vantorui::file_dialog_open(); }));
    EXPECT_EQ(receiver.calls, 1);
    // The receiver is a local object and is registered by address, so it has to be taken out
    // before the test returns.
    vantorui::set_mod_files_receiver(nullptr);
}

class OpenFolder : public ModMenuTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(OpenFolder, XdgOpenGetsThePathAsItsOneArgument) {
    aesk_testing::FakeXdgOpen xdg_open;
    const fs::path odd_user = user / GetParam();
    fs::create_directories(odd_user);
    // The folder is changed and prepared before the start, so the menu and its button work with
    // the odd path from the beginning.
    vantor::set_user_config_folder(odd_user);
    vantor::prepare_mod_folders();
    start({});
    click(*menu()->open_folder_button);
    ASSERT_TRUE(aesk_testing::wait_until([&] { return xdg_open.ran(); }));
    // The whole path must arrive as one argument, character for character. A path split at its
    // spaces would give more than one entry.
    EXPECT_EQ(xdg_open.arguments(), std::vector<std::string>{vantor::mods_folder_path().string()});
    // The third path contains a command that creates this file. If a shell expanded the path on
    // the way, the file would appear in the working directory.
    EXPECT_FALSE(fs::exists("pwned"));
}

// The three paths cover spaces, both kinds of quotes, and characters that a shell would act on.
INSTANTIATE_TEST_SUITE_P(Paths, OpenFolder,
                         ::testing::Values("with spaces here", "it's \"quoted\"", "$(touch pwned) `x` ; |"));

}  // namespace
}  // namespace mod_menu_test
