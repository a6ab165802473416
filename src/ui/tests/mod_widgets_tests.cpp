// The mod menu's pieces on the headless engine with the test's own UI
// clock: the list's rows and spacers, the details panel and the
// configuration sub-menu, driven by engine events as the frame delivers
// them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "aesk_testing/ui/widget_fixture.h"
#include "config_sub_menu.h"
#include "mod_details_panel.h"
#include "mod_entry.h"
#include "uiengine/context.h"
#include "uiengine/event.h"
#include "uiengine/input.h"

namespace {

using namespace vantorui;
using P = uiengine::PropertyId;

// Looks only at what is set on this style itself, so null means unset and not that the element
// lacks a computed value. The pointer leads into the style's own map and is good only while that
// entry stays.
const uiengine::Property* own(const Style& style, P id) {
    auto it = style.property_map().find(id);
    return it == style.property_map().end() ? nullptr : &it->second;
}

// The placeholder cannot be mistaken for a navigation target, as those start with "#".
std::string nav_text(const Style& style, P id) {
    const uiengine::Property* p = own(style, id);
    return p != nullptr ? p->as_string() : std::string("<unset>");
}

// The -2 for an unset property keeps it apart from the keywords 0 and 1 that the tests look for.
int nav_keyword(const Style& style, P id) {
    const uiengine::Property* p = own(style, id);
    return p != nullptr ? p->as_keyword() : -2;
}

// The event goes straight to the element, without a pointer position or hit test, so a test can
// send a Mouseout to a row the pointer was never on.
void send(Element& element, uiengine::EventId id, float x = 0, float y = 0) {
    uiengine::Event event(id);
    event.set_parameter("mouse_x", x);
    event.set_parameter("mouse_y", y);
    element.base->dispatch_event(event);
}

// The label's text is read back as markup, so a "<" that is shown literally reads as "&lt;" in the
// expectations.
class ModWidgets : public aesk_testing::WidgetTest {
protected:
    static std::string text(Element& label) { return label.base->inner_rml(); }
};

// --- Spacers -------------------------------------------------------------

TEST_F(ModWidgets, ASpacerOpensAtAThousandDpPerSecondAndThenRests) {
    auto* spacer = make<ModEntrySpacer>(root());
    frame();
    spacer->move_to(ModEntrySpacer::open_height);
    // Sixteen steps of 8 ms make 128 ms, and at 1000 dp per second that is 128 dp, just the open
    // height.
    for (int step = 0; step < 16; ++step) {
        step_clock_ms(8);
        frame();
    }
    EXPECT_FLOAT_EQ(spacer->height, 128.0f);
    EXPECT_FLOAT_EQ(own(*spacer, P::Height)->as_float(), 128.0f);
    // At rest it takes no more updates: its clock reading stays.
    const std::int64_t rested = spacer->last_update_time;
    step_clock_ms(100);
    frame();
    EXPECT_EQ(spacer->last_update_time, rested);
}

TEST_F(ModWidgets, SpacerSteps) {
    struct Case {
        const char* what;
        std::vector<double> steps_ms;  // clock moves, one frame after each
        double retarget_after;         // steps before the target becomes 0; -1 never
        double clock_back_ms;          // moved back before the last frame
        float expected;
    };
    // At one dp per millisecond, four steps of 16 give 64. Turned back after four, the spacer goes
    // 64, 48, 32. A gap of 5000 ms would be 5000 dp but ends at the target of 128. In the last
    // case 16 ms give 16, and the clock set back 40 ms leaves it there.
    const Case cases[] = {
        {"half way", {16, 16, 16, 16}, -1, 0, 64.0f},
        {"turned back mid-move goes on from where it is", {16, 16, 16, 16, 16, 16}, 4, 0, 32.0f},
        {"a gap of seconds is one whole step", {5000}, -1, 0, 128.0f},
        {"a clock reading before the last update does not move it", {16, 0}, -1, 40, 16.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* spacer = make<ModEntrySpacer>(root());
        frame();
        spacer->move_to(ModEntrySpacer::open_height);
        for (std::size_t i = 0; i < c.steps_ms.size(); ++i) {
            // The target changes before this step's clock move, so with 4 the fifth step already
            // counts towards closing.
            if (static_cast<double>(i) == c.retarget_after) spacer->move_to(0.0f);
            // Only the last step is affected: with a step of 0 after it, the last frame reads a
            // clock 40 ms behind the frame before.
            if (i + 1 == c.steps_ms.size() && c.clock_back_ms > 0) step_clock_ms(-c.clock_back_ms);
            step_clock_ms(c.steps_ms[i]);
            frame();
        }
        EXPECT_NEAR(spacer->height, c.expected, 0.02f);
        // The spacer is removed so that the next case starts without it in the root.
        context.destroy_resource(spacer);
    }
}

TEST_F(ModWidgets, ASpacerWithinAHundredthOfItsTargetIsSetAtOnce) {
    auto* spacer = make<ModEntrySpacer>(root());
    frame();
    // The distance left is 0.005. No frame is drawn after move_to, so the height and the style
    // property must both be set by that call itself.
    spacer->height = 127.995f;
    spacer->move_to(ModEntrySpacer::open_height);
    EXPECT_FLOAT_EQ(spacer->height, 128.0f);
    EXPECT_FLOAT_EQ(own(*spacer, P::Height)->as_float(), 128.0f);
}

// --- Rows ----------------------------------------------------------------

TEST_F(ModWidgets, ARowReportsItsIndexOnFocusBothWaysAndOnDrags) {
    // The indices differ from each other and from the rows' positions, so a report of the wrong
    // row or of a position would show.
    auto* other = make<ModEntryButton>(root(), 2u);
    auto* row = make<ModEntryButton>(root(), 7u);
    std::vector<std::uint32_t> selected;
    std::vector<std::pair<std::uint32_t, DragPhase>> drags;
    for (ModEntryButton* r : {other, row}) {
        r->selected_callback = [&](std::uint32_t i) { selected.push_back(i); };
        r->dragged_callback = [&](std::uint32_t i, const EventDrag& d) {
            drags.push_back({i, d.phase});
            // These are the coordinates given to the three drag events sent below; they must
            // arrive unchanged in every phase.
            EXPECT_FLOAT_EQ(d.x, 11.0f);
            EXPECT_FLOAT_EQ(d.y, 22.0f);
        };
    }
    frame();
    ASSERT_TRUE(row->focus());
    EXPECT_TRUE(row->view->is_style_enabled("focus"));
    ASSERT_TRUE(other->focus());
    EXPECT_FALSE(row->view->is_style_enabled("focus"));
    // Row 7 reports when it gains the focus and again when it loses it, and the loss comes before
    // row 2 reports its gain.
    EXPECT_EQ(selected, (std::vector<std::uint32_t>{7, 7, 2}));

    send(*row, uiengine::EventId::Mouseover);
    EXPECT_TRUE(row->view->is_style_enabled("hover"));
    send(*row, uiengine::EventId::Mouseout);
    EXPECT_FALSE(row->view->is_style_enabled("hover"));

    send(*row, uiengine::EventId::Dragstart, 11, 22);
    send(*row, uiengine::EventId::Drag, 11, 22);
    send(*row, uiengine::EventId::Dragend, 11, 22);
    const std::vector<std::pair<std::uint32_t, DragPhase>> expected = {
        {7, DragPhase::Begin}, {7, DragPhase::Move}, {7, DragPhase::End}};
    EXPECT_EQ(drags, expected);
}

TEST_F(ModWidgets, AFocusedViewPulsesOnTheUiClock) {
    auto* row = make<ModEntryButton>(root(), 0u);
    frame();
    ASSERT_TRUE(row->focus());
    // The moves add up: the colour is checked at 0, 100 and 375 ms after the focus.
    for (double ms : {0.0, 100.0, 275.0}) {
        step_clock_ms(ms);
        frame();
        // The clock stands still between the frame and this call, so the wanted colour is for the
        // same instant as the drawn one and can be compared exactly.
        const Color want = get_pulse_color(pulse_period_ms);
        const uiengine::Colour got = own(row->view->focus_style, P::Color)->as_colour();
        EXPECT_EQ(got.red, want.r) << ms;
        EXPECT_EQ(got.green, want.g) << ms;
        EXPECT_EQ(got.blue, want.b) << ms;
    }
    // A row without focus stops asking for updates: its colour stays.
    row->blur();
    // This frame comes before the reference colour is read, so that an update still due from the
    // time of focus cannot count as a change.
    frame();
    const uiengine::Colour before = own(row->view->focus_style, P::Color)->as_colour();
    step_clock_ms(200);
    frame();
    EXPECT_EQ(own(row->view->focus_style, P::Color)->as_colour().green, before.green);
}

TEST_F(ModWidgets, MarkupInRowTextsShowsLiterally) {
    auto* view = make<ModEntryView>(root());
    // The label takes plain text, so the tags must not become elements and the ampersand must not
    // start an entity; the markup read back has all of them escaped.
    view->name_label->set_text("<b>bold</b> & co");
    frame();
    EXPECT_EQ(text(*view->name_label), "&lt;b&gt;bold&lt;/b&gt; &amp; co");
}

// --- Details panel -------------------------------------------------------

class Panel : public ModWidgets {
protected:
    void SetUp() override {
        ModWidgets::SetUp();
        panel = make<ModDetailsPanel>(root());
        // Counts the reports, so that tests can require 0 after set_mod_details: filling the panel
        // from code is not a player's toggle.
        panel->set_mod_toggled_callback([this](bool) { ++toggled; });
        frame();
    }
    vantor::mods::ModDetails details(std::vector<std::string> authors) {
        vantor::mods::ModDetails d;
        d.mod_id = "m";
        d.display_name = "Mod";
        d.description = "Long text";
        d.authors = std::move(authors);
        d.version = vantor::Version{1, 2, 3, ""};
        return d;
    }
    ModDetailsPanel* panel = nullptr;
    int toggled = 0;
};

// With no authors the line ends at the colon, with no blank after it. The same panel is filled
// three times, so each call must replace the line and not add to it.
TEST_F(Panel, TheAuthorsLineJoinsNamesAfterOneBlank) {
    const struct {
        std::vector<std::string> authors;
        const char* shown;
    } cases[] = {{{}, "Authors:"}, {{"A"}, "Authors: A"}, {{"A", "B"}, "Authors: A, B"}};
    for (const auto& c : cases) {
        panel->set_mod_details(details(c.authors), "?/mods/m/thumb", false, true, false, true);
        frame();
        EXPECT_EQ(text(*panel->authors_label), c.shown);
    }
    EXPECT_EQ(text(*panel->version_label), "1.2.3");
    EXPECT_EQ(*panel->thumbnail_image->base->get_attribute("src"), "?/mods/m/thumb");
}

TEST_F(Panel, ARequiredModShowsTheNoteAndACheckedLockedToggle) {
    // Going by the checks here, the first flag sets the toggle's state. The next two work as a
    // pair: false, true locks the toggle and shows the note, and true, false undoes both. The last
    // flag decides whether Configure can be used.
    panel->set_mod_details(details({}), "", true, false, true, true);
    EXPECT_TRUE(panel->enable_toggle->is_checked());
    EXPECT_FALSE(panel->enable_toggle->is_enabled());
    EXPECT_EQ(own(*panel->enable_label, P::Display)->as_keyword(), uiengine::keyword::Block);
    panel->set_mod_details(details({}), "", false, true, false, true);
    EXPECT_EQ(own(*panel->enable_label, P::Display)->as_keyword(), uiengine::keyword::DisplayNone);
    EXPECT_TRUE(panel->enable_toggle->is_enabled());
    // The state went from checked to unchecked through code alone, and the callback must not have
    // heard of it.
    EXPECT_EQ(toggled, 0);
}

TEST_F(Panel, WithoutOptionsConfigureIsOffAndTheToggleLeadsNowhereRight) {
    panel->set_mod_details(details({}), "", true, true, false, false);
    EXPECT_FALSE(panel->configure_button->is_enabled());
    // The 0 must be set on the toggle itself, since an unset property would read -2 here.
    EXPECT_EQ(nav_keyword(*panel->enable_toggle, P::NavRight), 0);
    // The same panel is filled again, so a link that was removed must come back along with
    // Configure.
    panel->set_mod_details(details({}), "", false, true, false, true);
    EXPECT_TRUE(panel->configure_button->is_enabled());
    EXPECT_EQ(nav_text(*panel->enable_toggle, P::NavRight), "#" + panel->configure_button->get_id());
    EXPECT_EQ(toggled, 0);
}

TEST_F(Panel, NavigationLeadsBackToTheSelectedRow) {
    auto* row = make<ModEntryButton>(root(), 0u);
    panel->set_mod_details(details({}), "", false, true, false, true);
    panel->setup_mod_navigation(row);
    EXPECT_EQ(nav_text(*panel->enable_toggle, P::NavLeft), "#" + row->get_id());
    EXPECT_EQ(nav_text(*panel->configure_button, P::NavLeft), "#" + panel->enable_toggle->get_id());
    // With the toggle disabled, Configure's way left passes over it and ends at the row.
    panel->disable_toggle();
    panel->setup_mod_navigation(row);
    EXPECT_EQ(nav_text(*panel->configure_button, P::NavLeft), "#" + row->get_id());
}

TEST_F(Panel, APlayersToggleReachesTheCallbackAndAPressWithoutOneDoesNothing) {
    std::vector<bool> states;
    // Takes the place of the counting callback from SetUp, so that the reported state itself can
    // be checked.
    panel->set_mod_toggled_callback([&](bool on) { states.push_back(on); });
    panel->set_mod_details(details({}), "", false, true, false, true);
    // The frame lays the panel out; the toggle's centre is read only after that.
    frame();
    const auto [x, y] = centre(*panel->enable_toggle);
    frame(aesk_testing::left_click(x, y));
    EXPECT_EQ(states, std::vector<bool>{true});
    // Calling an empty std::function throws, so the panel has to check for one before it reports
    // the second click.
    panel->set_mod_toggled_callback({});
    frame(aesk_testing::left_click(x, y));
    EXPECT_EQ(states, std::vector<bool>{true});
}

// --- Configuration sub-menu ----------------------------------------------

class SubMenu : public ModWidgets {
protected:
    void SetUp() override {
        ModWidgets::SetUp();
        menu = make<ConfigSubMenu>(root());
        frame();
    }
    ConfigSubMenu* menu = nullptr;
    std::vector<std::pair<std::string, std::string>> changes;
};

TEST_F(SubMenu, TheTitleReadsTitleUntilSet) {
    // Read before set_title has been called, this is the text a new sub-menu starts with.
    EXPECT_EQ(text(*menu->title_label), "Title");
    menu->set_title("My <mod>");
    frame();
    EXPECT_EQ(text(*menu->title_label), "My &lt;mod&gt;");
}

TEST_F(SubMenu, RowsOfEachKindChainTheirWidgetsFromBack) {
    // The percent option takes its value as 40 and shows "40%", so nothing is multiplied by 100.
    // The other number shows its fraction, "2.5".
    menu->add_enum_option("e", "Enum", "", 1, {"a", "b", "c"}, [](const std::string&, std::uint32_t) {});
    menu->add_number_option("p", "Percent", "", 40, 0, 100, 1, true, [](const std::string&, double) {});
    menu->add_number_option("n", "Number", "", 2.5, 0, 10, 0.5, false, [](const std::string&, double) {});
    menu->add_string_option("s", "String", "", "hi", [](const std::string&, const std::string&) {});
    frame();
    ASSERT_EQ(menu->config_option_elements.size(), 4u);
    // The casts are unchecked and rely on the rows being kept in the order they were added above.
    // A change to that order needs the same change here.
    auto* radio = static_cast<ConfigOptionRadio*>(menu->config_option_elements[0]);
    auto* percent = static_cast<ConfigOptionSlider*>(menu->config_option_elements[1]);
    auto* number = static_cast<ConfigOptionSlider*>(menu->config_option_elements[2]);
    auto* input = static_cast<ConfigOptionTextInput*>(menu->config_option_elements[3]);
    EXPECT_EQ(text(*radio->name_label), "Enum");
    EXPECT_EQ(radio->radio->get_index(), 1u);
    EXPECT_EQ(text(*percent->slider->value_label), "40%");
    EXPECT_EQ(text(*number->slider->value_label), "2.5");
    EXPECT_EQ(input->text_input->get_text(), "hi");

    // The chain runs Back, radio, percent slider, number slider, text input. Each link is "#" and
    // the id of the inner widget that takes the focus, not of its row.
    EXPECT_EQ(nav_text(*menu->back_button, P::NavDown), "#" + radio->radio->get_id());
    // The radio hands its navigation to every option.
    for (RadioOption* option : radio->radio->options) {
        EXPECT_EQ(nav_text(*option, P::NavUp), "#" + menu->back_button->get_id());
        EXPECT_EQ(nav_text(*option, P::NavDown), "#" + percent->slider->get_id());
    }
    EXPECT_EQ(nav_text(*percent->slider, P::NavDown), "#" + number->slider->get_id());
    EXPECT_EQ(nav_text(*number->slider, P::NavUp), "#" + percent->slider->get_id());
    EXPECT_EQ(nav_text(*input->text_input, P::NavUp), "#" + number->slider->get_id());
    // The rows themselves get none of it.
    EXPECT_EQ(own(*percent, P::NavDown), nullptr);
}

TEST_F(SubMenu, WithoutRowsBackKeepsAutomaticNavigation) {
    const uiengine::Property* down = own(*menu->back_button, P::NavDown);
    // Unset and keyword 1 both mean automatic. The message is evaluated only on failure, and then
    // down cannot be null.
    EXPECT_TRUE(down == nullptr || down->as_keyword() == 1) << down->as_string();
}

TEST_F(SubMenu, AnEnumValueBeyondItsChoicesSelectsNothingAndThePickReports) {
    std::vector<std::uint32_t> picks;
    // Two choices have the indices 0 and 1, so 2 is the first value outside them. It must not be
    // moved to the nearest choice.
    menu->add_enum_option("e", "Enum", "", 2, {"off", "on"}, [&](const std::string& id, std::uint32_t index) {
        EXPECT_EQ(id, "e");
        picks.push_back(index);
    });
    frame();
    auto* row = static_cast<ConfigOptionRadio*>(menu->config_option_elements[0]);
    EXPECT_FALSE(row->radio->has_selection());
    for (RadioOption* option : row->radio->options) EXPECT_FALSE(option->is_style_enabled("checked"));
    const auto [x, y] = centre(*row->radio->options[0]);
    // As nothing was selected, picking the first choice is a change and must be reported with
    // index 0.
    frame(aesk_testing::left_click(x, y));
    EXPECT_EQ(picks, std::vector<std::uint32_t>{0});
    const auto [x1, y1] = centre(*row->radio->options[1]);
    frame(aesk_testing::left_click(x1, y1));
    // Comparing the whole list also shows that neither pick was reported twice.
    EXPECT_EQ(picks, (std::vector<std::uint32_t>{0, 1}));
}

TEST_F(SubMenu, TheDescriptionFollowsTheRowLastEnteredUntilItIsLeft) {
    menu->add_string_option("a", "A", "about A", "", [](const std::string&, const std::string&) {});
    menu->add_string_option("b", "B", "about B", "", [](const std::string&, const std::string&) {});
    frame();
    Element& a = *menu->config_option_elements[0];
    Element& b = *menu->config_option_elements[1];
    // Draws a frame before reading the label, so that a change made by the event just sent is in
    // the text.
    auto shown = [&] {
        frame();
        return text(*menu->description_label);
    };
    send(a, uiengine::EventId::Mouseover);
    EXPECT_EQ(shown(), "about A");
    // B is entered while A has not been left, so the later row has to win over one still hovered.
    send(b, uiengine::EventId::Mouseover);
    EXPECT_EQ(shown(), "about B");
    // A's lost hover while B is shown changes nothing.
    send(a, uiengine::EventId::Mouseout);
    EXPECT_EQ(shown(), "about B");
    send(b, uiengine::EventId::Mouseout);
    EXPECT_EQ(shown(), "");
    // The keyboard's focus counts as well, with the pointer on no row.
    auto* input = static_cast<ConfigOptionTextInput*>(menu->config_option_elements[0])->text_input;
    // The focus goes to the text input inside the row, and the row must still count as entered.
    ASSERT_TRUE(input->focus());
    EXPECT_EQ(shown(), "about A");
}

TEST_F(SubMenu, ClearingRemovesEveryRowAndTheShownDescription) {
    menu->add_string_option("a", "A", "about A", "", [](const std::string&, const std::string&) {});
    frame();
    // The row is hovered first, so the menu holds a pointer to an element that clearing is about
    // to remove. That pointer has to become null with the rows, or it would dangle.
    send(*menu->config_option_elements[0], uiengine::EventId::Mouseover);
    menu->clear_options();
    frame();
    EXPECT_TRUE(menu->config_option_elements.empty());
    EXPECT_EQ(menu->hover_option_element, nullptr);
    // Asks the engine's own element, so rows dropped from the list but left in the container would
    // be found.
    EXPECT_EQ(menu->config_scroll_container->base->child_count(), 0u);
}

}  // namespace
