// Form controls: the "change" events and values that clicks, keys and text
// give, against Chromium for the toggles, and the editing of text inputs.
#include <gtest/gtest.h>

#include "aesk_testing/host_guards.h"
#include "chromium_input.h"
#include "aesk_testing/uiengine/chromium_page.h"
#include "uiengine/context.h"
#include "uiengine/controls.h"
#include "uiengine/input.h"
#include "uiengine/tabset.h"

namespace {

using namespace uiengine;
using uiengine_tests::InputStep;

// Fixed boxes give both engines the same hit areas, so one list of points serves both: (15, 15)
// lies 5 pixels inside c1, (55, 55) inside r2. The radios r1 and r2 share the group g while r3 is
// alone in h, and c2 starts checked with a value of its own.
const char* const toggles_rml = R"(<rml><head></head><body>
<input id="c1" type="checkbox" style="position: absolute; left: 10px; top: 10px; width: 20px; height: 20px;"/>
<input id="c2" type="checkbox" value="yes" checked="" style="position: absolute; left: 50px; top: 10px; width: 20px; height: 20px;"/>
<input id="r1" type="radio" name="g" value="one" style="position: absolute; left: 10px; top: 50px; width: 20px; height: 20px;"/>
<input id="r2" type="radio" name="g" value="two" style="position: absolute; left: 50px; top: 50px; width: 20px; height: 20px;"/>
<input id="r3" type="radio" name="h" style="position: absolute; left: 90px; top: 50px; width: 20px; height: 20px;"/>
</body></rml>)";

// The move comes first because the engine's button calls take no position and act where the
// pointer was last moved.
std::vector<InputStep> click(int x, int y) {
    return {InputStep::move(x, y), InputStep::press(x, y), InputStep::release(x, y)};
}

// Plays one list of steps to Chromium and to the engine and compares the logs, in which each
// change is a line of id, value and checked state. The expected lines are not written down here;
// Chromium's log is the expectation.
TEST(Controls, TogglesRaiseTheChangesAndValuesChromiumGives) {
    AESK_NEEDS_PROGRAM("chromium", "chromium");
    std::vector<InputStep> steps;
    // In order: c1 on and off again, c2 off, r1, r2, r2 once more and r3. The second click on r2
    // hits a radio that is already checked, which has nothing to change.
    for (auto [x, y] : {std::pair{15, 15}, {15, 15}, {55, 15}, {15, 55}, {55, 55}, {55, 55}, {95, 55}}) {
        for (const InputStep& s : click(x, y)) steps.push_back(s);
    }
    steps.push_back(InputStep::key_press(" ", 32));                                 // r3 focused: stays checked
    for (const InputStep& s : click(15, 15)) steps.push_back(s);
    steps.push_back(InputStep::key_press(" ", 32));                                 // c1 by Space
    steps.push_back(InputStep::key_press("Enter", 13));                             // Enter does not toggle

    // An array that is already there is kept, so running the snippet for several elements gathers
    // their events in one log.
    const std::string script =
        "window.__log = window.__log || [];\n"
        "e.addEventListener('change', ev => window.__log.push(ev.target.id + ' ' + ev.target.value + ' ' + ev.target.checked));\n";
    const auto reference =
        uiengine_tests::chromium_record(uiengine_tests::chromium_page(toggles_rml, "", script), steps, 400, 300);
    ASSERT_TRUE(reference.has_value());
    // Two empty logs would compare equal, so the reference must show that the steps reached the
    // page.
    ASSERT_FALSE(reference->empty());

    Context context("controls", 400, 300);
    ElementDocument* doc = context.load_document_from_memory(toggles_rml, "toggles.rml");
    ASSERT_NE(doc, nullptr);
    std::vector<std::string> log;
    for (const char* id : {"c1", "c2", "r1", "r2", "r3"}) {
        auto* control = dynamic_cast<InputControl*>(doc->get_element_by_id(id));
        ASSERT_NE(control, nullptr);
        control->add_event_listener("change", [&log, control](Event& ev) {
            // The value in the event must match the control's own, so the control has to be
            // updated before its listeners run.
            EXPECT_EQ(ev.get_string("value"), control->value());
            log.push_back(control->id() + " " + control->value() + " " + (control->checked() ? "true" : "false"));
        });
    }
    Input& input = context.input();
    for (const InputStep& s : steps) {
        // Press and release use the position of the move before them, which click() supplies.
        // Space and Enter are the two keys in these steps, so a key that is not Space is taken as
        // Enter.
        switch (s.kind) {
            case InputStep::Move: input.process_mouse_move(s.x, s.y); break;
            case InputStep::Press: input.process_mouse_button_down(0); break;
            case InputStep::Release: input.process_mouse_button_up(0); break;
            case InputStep::Key: input.process_key_down(s.key == " " ? Key::Space : Key::Enter); break;
            default: break;
        }
    }
    EXPECT_EQ(log, *reference);
    // Checking r2 has taken the check from r1, its neighbour in the group.
    EXPECT_TRUE(doc->get_element_by_id("r2")->has_pseudo_class(PseudoClass::Checked));
    EXPECT_FALSE(doc->get_element_by_id("r1")->has_pseudo_class(PseudoClass::Checked));
}

// The engine's key for a DOM key name of the recorded steps.
Key engine_key(const std::string& name) {
    static const std::pair<const char*, Key> keys[] = {
        {" ", Key::Space},        {"Enter", Key::Enter},     {"Tab", Key::Tab},         {"ArrowLeft", Key::Left},
        {"ArrowRight", Key::Right}, {"ArrowUp", Key::Up},    {"ArrowDown", Key::Down},  {"Home", Key::Home},
        {"End", Key::End},        {"PageUp", Key::PageUp},   {"PageDown", Key::PageDown},
    };
    for (const auto& [n, k] : keys) {
        if (name == n) return k;
    }
    // A name missing from the table becomes Unknown, so a step with a new key needs a row here to
    // have its effect in the engine.
    return Key::Unknown;
}

// Feeds the recorded steps to the engine. Press and release first move the pointer to their own
// point, so a list may begin with a press, as the range steps do. Text steps are passed over, so a
// list that holds them would play differently here than in Chromium.
void replay(Input& input, const std::vector<InputStep>& steps) {
    for (const InputStep& s : steps) {
        switch (s.kind) {
            case InputStep::Move: input.process_mouse_move(s.x, s.y); break;
            case InputStep::Press:
                input.process_mouse_move(s.x, s.y);
                input.process_mouse_button_down(0);
                break;
            case InputStep::Release:
                input.process_mouse_move(s.x, s.y);
                input.process_mouse_button_up(0);
                break;
            case InputStep::Key: input.process_key_down(engine_key(s.key), s.shift ? modifier::Shift : 0); break;
            default: break;
        }
    }
}

InputStep key(const char* name, int code) { return InputStep::key_press(name, code); }

// A range's thumb is 20 pixels wide on a 220 pixel range: its centre runs
// over 200 pixels from x = 20.
const char* const choice_rml = R"(<rml><head></head><body>
<input id="fine" type="range" min="0" max="10" step="0.5" style="position: absolute; left: 10px; top: 10px; width: 220px; height: 20px;"/>
<input id="coarse" type="range" min="0" max="10" step="4" value="3" style="position: absolute; left: 10px; top: 50px; width: 220px; height: 20px;"/>
<input id="any" type="range" min="-1" max="1" step="any" style="position: absolute; left: 10px; top: 90px; width: 220px; height: 20px;"/>
<select id="pick" style="position: absolute; left: 10px; top: 130px; width: 100px; height: 20px;"><option value="a">Apple</option><option value="b" disabled="">Banana</option><option>Cherry</option><option value="d" selected="">Date</option></select>
</body></rml>)";
// The thumb gets the 20 pixels that the style below gives Chromium's, so that a pointer position
// stands for the same value in both. The tab-index is there for the steps that reach the select by
// Tab.
const char* const choice_rcss = "sliderbar { width: 20px; height: 20px; } input, select { tab-index: auto; }";
// Chromium applies sizes to the thumb and track once their native appearance is switched off.
const char* const chromium_thumb_css =
    "input[type=range] { -webkit-appearance: none; }\n"
    "input[type=range]::-webkit-slider-thumb { -webkit-appearance: none; width: 20px; height: 20px; }\n"
    "input[type=range]::-webkit-slider-runnable-track { height: 20px; }\n";

// Covers track presses, drags, keys and a select in one run, where each step starts from the state
// the ones before left behind; a step put in the middle shifts what follows. Pixels turn into
// values over the 200 pixels from x = 20. On fine, x = 70 is 50 / 200 of 0 to 10, so 2.5, and the
// press at 72 still falls on the thumb, which now covers 60 to 80. On any, x = 95 is 75 / 200 of
// -1 to 1, so -0.25.
TEST(Controls, RangesAndSelectsRaiseTheChangesAndValuesChromiumGives) {
    AESK_NEEDS_PROGRAM("chromium", "chromium");
    const std::vector<InputStep> steps = {
        // fine: a press on the track moves the thumb there, one on the thumb keeps it.
        InputStep::press(70, 20), InputStep::release(70, 20),
        InputStep::press(72, 20), InputStep::release(72, 20),
        // A drag gives one change at its end, also off the range; one that
        // leaves the thumb and brings it back none.
        InputStep::press(120, 20), InputStep::move(160, 20), InputStep::move(200, 20), InputStep::release(200, 20),
        InputStep::press(20, 20), InputStep::move(250, 25), InputStep::move(300, 40), InputStep::release(300, 40),
        InputStep::press(220, 20), InputStep::move(40, 20), InputStep::move(220, 20), InputStep::release(220, 20),
        key("ArrowLeft", 37), key("ArrowLeft", 37), key("PageDown", 34), key("Home", 36), key("ArrowLeft", 37),
        key("End", 35), key("ArrowRight", 39), key("ArrowDown", 40), key("PageUp", 33), key("ArrowUp", 38),
        // coarse: the maximum is not on a step.
        InputStep::press(229, 60), InputStep::release(229, 60), key("ArrowLeft", 37), key("End", 35),
        // any: every point is a value; keys move a hundredth of the range.
        InputStep::press(95, 100), InputStep::release(95, 100), key("ArrowRight", 39), key("PageDown", 34),
        // pick, reached by Tab: the disabled option is passed over.
        key("Tab", 9), key("ArrowDown", 40), key("ArrowUp", 38), key("ArrowUp", 38), key("ArrowUp", 38),
        key("ArrowRight", 39), key("ArrowLeft", 37), key("ArrowDown", 40), key("End", 35), key("Home", 36),
    };
    // The start lines record the values before any input, which also compares how both engines
    // correct a value that is off its step, such as 3 on coarse with steps of 4.
    const std::string script =
        "window.__log = window.__log || [];\n"
        "if (e.tagName === 'INPUT' || e.tagName === 'SELECT') window.__log.push('start ' + e.id + ' ' + e.value);\n"
        "e.addEventListener('change', ev => window.__log.push(ev.target.id + ' ' + ev.target.value));\n";
    const auto reference = uiengine_tests::chromium_record(
        uiengine_tests::chromium_page(choice_rml, "", script, chromium_thumb_css), steps, 400, 300);
    // The start lines mean the reference has entries even before the first step.
    ASSERT_TRUE(reference.has_value());

    Context context("controls", 400, 300);
    std::string rml = choice_rml;
    // The engine's style goes in by text before the end of the head, so the body stays the very
    // markup Chromium was given.
    rml.insert(rml.find("</head>"), std::string("<style>") + choice_rcss + "</style>");
    ElementDocument* doc = context.load_document_from_memory(rml, "choice.rml");
    ASSERT_NE(doc, nullptr);
    std::vector<std::string> log;
    // The start lines must come in the order of the document, fine, coarse, any and then pick,
    // because the logs are compared entry by entry.
    for (const char* id : {"fine", "coarse", "any"}) {
        auto* control = dynamic_cast<InputControl*>(doc->get_element_by_id(id));
        ASSERT_NE(control, nullptr);
        log.push_back(std::string("start ") + id + " " + control->value());
    }
    auto* pick = dynamic_cast<SelectControl*>(doc->get_element_by_id("pick"));
    ASSERT_NE(pick, nullptr);
    log.push_back("start pick " + pick->value());
    // One listener on the document serves all four controls, so the event has to travel up from
    // its target, which names the control.
    doc->add_event_listener("change", [&log](Event& ev) { log.push_back(ev.target()->id() + " " + ev.get_string("value")); });
    replay(context.input(), steps);
    EXPECT_EQ(log, *reference);

    // The thumb sits where the value is: "coarse" holds 8 of 0 to 10.
    const LayoutBox& bar = doc->get_element_by_id("coarse")->child(0)->box();
    // The thumb's left edge starts at the range's own left of 10 and has 220 - 20 = 200 pixels to
    // travel, so 8 of 10 puts it at 170.
    EXPECT_FLOAT_EQ(bar.left, 10.0f + 0.8f * 200.0f);
    // The options sit inside the select's second child. Home was the last key, so the first option
    // is chosen, and Date, which the markup had selected, must have lost its checked state.
    EXPECT_EQ(pick->option(pick->selection()), doc->get_element_by_id("pick")->child(1)->child(0));
    EXPECT_TRUE(pick->option(0)->has_pseudo_class(PseudoClass::Checked));
    EXPECT_FALSE(pick->option(3)->has_pseudo_class(PseudoClass::Checked));
}

// One label for each way to find a control: l1 and l3 name theirs with for, l2 wraps its checkbox,
// l4 names itself, l5 names an id that does not exist and l6 names a disabled checkbox.
const char* const labels_rml = R"(<rml><head></head><body>
<label id="l1" for="c1" style="position: absolute; left: 10px; top: 10px; width: 80px; height: 20px;">One</label>
<input id="c1" type="checkbox" style="position: absolute; left: 100px; top: 10px; width: 20px; height: 20px;"/>
<label id="l2" style="position: absolute; left: 10px; top: 50px; width: 120px; height: 20px;"><input id="c2" type="checkbox" value="two" style="position: absolute; left: 90px; top: 0px; width: 20px; height: 20px;"/></label>
<label id="l3" for="name" style="position: absolute; left: 10px; top: 90px; width: 80px; height: 20px;">Name</label>
<input id="name" type="text" style="position: absolute; left: 100px; top: 90px; width: 80px; height: 20px;"/>
<label id="l4" for="l4" style="position: absolute; left: 10px; top: 130px; width: 80px; height: 20px;">Self</label>
<label id="l5" for="nothing" style="position: absolute; left: 200px; top: 10px; width: 80px; height: 20px;">None</label>
<label id="l6" for="c3" style="position: absolute; left: 200px; top: 50px; width: 80px; height: 20px;">Off</label>
<input id="c3" type="checkbox" disabled="" style="position: absolute; left: 300px; top: 50px; width: 20px; height: 20px;"/>
</body></rml>)";

// Compares the order of click, focus and change events as well as their number, since a click on a
// label leads to further events on its control.
TEST(Controls, LabelsFocusAndClickTheirControlsAsInChromium) {
    AESK_NEEDS_PROGRAM("chromium", "chromium");
    // The checkbox in l2 is placed relative to its label, at 10 + 90 = 100 across, so (105, 60)
    // hits the checkbox while (20, 60) hits the label alone.
    std::vector<InputStep> steps;
    // l1 twice, l2 beside its checkbox, the checkbox in l2 itself, l3, l4, l5, l6.
    for (auto [x, y] : {std::pair{20, 20}, {20, 20}, {20, 60}, {105, 60}, {20, 100}, {20, 140}, {210, 20}, {210, 60}}) {
        for (const InputStep& s : click(x, y)) steps.push_back(s);
    }
    // An event that bubbles also reaches listeners on the elements around its target. Comparing
    // the target with e logs it once, in the words of the element it happened on.
    const std::string script =
        "window.__log = window.__log || [];\n"
        "for (const t of ['click', 'focus', 'change'])\n"
        "  e.addEventListener(t, ev => { if (ev.target === e) window.__log.push(t + ' ' + e.id + (t === 'change' ? ' ' + e.checked : '')); });\n";
    const auto reference = uiengine_tests::chromium_record(
        uiengine_tests::chromium_page(labels_rml, "", script, "*:focus { outline: none; }"), steps, 400, 300);
    ASSERT_TRUE(reference.has_value());
    ASSERT_FALSE(reference->empty());

    Context context("controls", 400, 300);
    ElementDocument* doc = context.load_document_from_memory(labels_rml, "labels.rml");
    ASSERT_NE(doc, nullptr);
    std::vector<std::string> log;
    for (const char* type : {"click", "focus", "change"}) {
        doc->add_event_listener(type, [&log, type](Event& ev) {
            Element* e = ev.target();
            // Elements without an id, such as the body, have no name to log and are left out.
            if (e->id().empty()) return;
            auto* control = dynamic_cast<InputControl*>(e);
            // The checked state is added for change alone, as in the script given to Chromium.
            const bool change = std::string_view(type) == "change" && control != nullptr;
            log.push_back(std::string(type) + " " + e->id() + (change ? (control->checked() ? " true" : " false") : ""));
        }, true);
    }
    replay(context.input(), steps);
    EXPECT_EQ(log, *reference);
    // Without a for attribute the label falls back to the control inside it. The for of l4 leads
    // to the label itself, which is no control, so there is none.
    EXPECT_EQ(label_control(*doc->get_element_by_id("l2")), doc->get_element_by_id("c2"));
    EXPECT_EQ(label_control(*doc->get_element_by_id("l4")), nullptr);
}

// The clipboard interface as a program other than the engine fills it.
class HeldText final : public ClipboardInterface {
public:
    std::string text;
    std::string get_text() override { return text; }
    void set_text(std::string_view t) override { text = std::string(t); }
};

// Pastes about six megabytes between two brackets. The text mixes a broken UTF-8 sequence, line
// breaks and tabs with whole characters, so cleaning it up both lengthens some parts and keeps the
// length of others.
TEST(Controls, PastingMegabytesOfForeignTextKeepsItAllAsOneValidLine) {
    Context context("controls", 400, 300);
    ElementDocument* doc = context.load_document_from_memory(R"(<rml><body><input id="t" type="text" value="[]"/></body></rml>)", "paste.rml");
    ASSERT_NE(doc, nullptr);
    auto* input = dynamic_cast<InputControl*>(doc->get_element_by_id("t"));
    ASSERT_NE(input, nullptr);
    HeldText clipboard;
    // Every 4096th piece, starting with the first, is a lead byte whose second byte is missing,
    // followed by a line break; the others are "ab", a euro sign and a tab.
    for (int i = 0; i < 1 << 20; ++i) clipboard.text += i % 4096 == 0 ? "\xC3\r\n" : "ab\xE2\x82\xAC\t";
    context.input().set_clipboard(&clipboard);
    context.input().focus_element(input);
    // End and then Left put the caret between the brackets, so the paste has text on both sides to
    // preserve.
    context.input().process_key_down(Key::End);
    context.input().process_key_down(Key::Left);
    context.input().process_key_down(Key::V, modifier::Ctrl);
    context.update();
    const std::string& v = input->value();
    // The 2 is for the brackets. Of the 1048576 pieces 256 are broken ones, each becoming a
    // replacement character of 3 bytes and 2 spaces. The other 1048320 keep their 6 bytes, as a
    // tab becomes one space. That makes 2 + 1280 + 6289920 = 6291202 bytes.
    ASSERT_EQ(v.size(), 2 + (1u << 20) / 4096 * (3 + 2) + ((1u << 20) - (1u << 20) / 4096) * 6);
    EXPECT_EQ(v.front(), '[');
    EXPECT_EQ(v.back(), ']');
    EXPECT_EQ(v.find_first_of("\r\n\t"), std::string::npos);
    // Cleaning the value again changes nothing, so what was stored is already valid UTF-8.
    EXPECT_EQ(sanitize_utf8(v), v);
    // The first piece is a broken one, so the replacement character and two spaces follow the
    // opening bracket directly.
    EXPECT_EQ(v.compare(1, 5, "\xEF\xBF\xBD  "), 0);
    // The caret stands after the pasted text, one byte before the closing bracket.
    EXPECT_EQ(input->caret(), v.size() - 1);
    // The clipboard is declared after the context and so destroyed before it, which is why the
    // pointer is taken back here.
    context.input().set_clipboard(nullptr);
}

// Goes through a select's life by mouse and then from code, and ends with the markup. Only the one
// click that picks a different option may raise change, so the list of changes is checked again
// after each part.
TEST(Controls, SelectListOpensChoosesAndIsBuiltFromCode) {
    Context context("controls", 400, 300);
    ElementDocument* doc = context.load_document_from_memory(R"(<rml><head><style>
  select { display: block; width: 100px; } selectvalue { display: block; height: 20px; }
  option { display: block; height: 20px; }
</style></head><body><input type="range" value="30"/><input type="text" value="t"/><tabset><tab>a</tab><panel>b</panel></tabset><select id="s"><option value="x">X</option><option value="y">Y</option></select></body></rml>)", "select.rml");
    ASSERT_NE(doc, nullptr);
    auto* select = dynamic_cast<SelectControl*>(doc->get_element_by_id("s"));
    ASSERT_NE(select, nullptr);
    std::vector<std::string> changes;
    select->add_event_listener("change", [&](Event& e) { changes.push_back(e.get_string("value")); });
    // No option is marked as selected, so the first one is chosen.
    EXPECT_EQ(select->value(), "x");
    EXPECT_EQ(select->value_box()->inner_rml(), "X");
    // While the list is closed its options have no box, and so cannot be clicked.
    EXPECT_FALSE(select->option(1)->box().present);

    Input& input = context.input();
    // Clicks 2 pixels inside the element's current box. A failing ASSERT in here leaves the lambda
    // but not the test, which goes on without the click.
    auto click_on = [&](Element* e) {
        const LayoutBox& b = e->box();
        ASSERT_TRUE(b.present);
        input.process_mouse_move(static_cast<int>(b.left) + 2, static_cast<int>(b.top) + 2);
        input.process_mouse_button_down(0);
        input.process_mouse_button_up(0);
    };
    click_on(select->value_box());
    EXPECT_TRUE(select->is_open());
    click_on(select->option(1));
    EXPECT_FALSE(select->is_open());
    EXPECT_EQ(select->value(), "y");
    EXPECT_EQ(select->value_box()->inner_rml(), "Y");
    // The choice is written back to the value attribute, which also puts it into the markup
    // checked further down.
    EXPECT_EQ(*select->get_attribute("value"), "y");

    // From code: options added and removed, the value attribute chooses,
    // neither raises "change".
    EXPECT_EQ(select->add_option("<b>Zed</b>", "z"), 2);
    // The new option has index 2 and the attribute finds it by its value. Its markup is carried
    // into the value box, not just its text.
    select->set_attribute("value", "z");
    EXPECT_EQ(select->selection(), 2);
    EXPECT_EQ(select->value_box()->inner_rml(), "<b>Zed</b>");
    // Removing the chosen option falls back to the first one, so the value is x and not the y that
    // was chosen earlier.
    select->remove_option(2);
    EXPECT_EQ(select->value(), "x");
    // An index past the end leaves the selection as it is.
    select->set_selection(9);
    EXPECT_EQ(select->selection(), 0);
    EXPECT_EQ(changes, std::vector<std::string>{"y"});

    // Opening and then leaving closes the list without a choice.
    click_on(select->value_box());
    ASSERT_TRUE(select->is_open());
    // Taking the focus away closes the list, and as nothing was picked the count of changes stays
    // at 1.
    input.focus_element(nullptr);
    EXPECT_FALSE(select->is_open());
    EXPECT_EQ(changes.size(), 1u);

    // Inner markup leaves out the controls' own parts and reads back into the same controls.
    const std::string markup = doc->inner_rml();
    // The tab and panel stand directly in their tabset and the options in their select, although
    // each control keeps them in containers of its own. State does show: the active tab and panel
    // carry selected, and the select carries its value.
    EXPECT_EQ(markup, "<input type=\"range\" value=\"30\"/><input type=\"text\" value=\"t\"/><tabset><tab selected=\"\">a</tab>"
                      "<panel selected=\"\">b</panel></tabset><select id=\"s\" value=\"x\"><option value=\"x\">X</option>"
                      "<option value=\"y\">Y</option></select>");
    // Reading the markup into a new element and writing it out again must give the same text, or a
    // document would change with each round.
    Element* copy = doc->append_new("div");
    ASSERT_TRUE(copy->set_inner_rml(markup));
    EXPECT_EQ(copy->inner_rml(), markup);
    EXPECT_EQ(copy->child(2)->child_count(), 2u);
    // A range's parts leave the range's own style to its sheet.
    EXPECT_EQ(doc->child(0)->local_property(PropertyId::Position), nullptr);
    // The select, like the tabset before it, ends up with its two parts once: had the markup
    // included them, they would have been built a second time.
    EXPECT_EQ(copy->child(3)->child_count(), 2u);
}

// Edits characters of one, two and three bytes, so that a caret moved by bytes instead of
// characters would split one. The change event is held back until the input loses focus or Enter
// is pressed.
TEST(Controls, TextInputEditsUtf8AndGivesOneChange) {
    Context context("controls", 400, 300);
    ElementDocument* doc = context.load_document_from_memory(
        R"(<rml><body><input id="name" type="text"/><input id="secret" type="password"/><div id="other" style="tab-index: auto;"/></body></rml>)",
        "text.rml");
    ASSERT_NE(doc, nullptr);
    auto* name = dynamic_cast<InputControl*>(doc->get_element_by_id("name"));
    auto* secret = dynamic_cast<InputControl*>(doc->get_element_by_id("secret"));
    ASSERT_NE(name, nullptr);
    std::vector<std::string> changes;
    doc->add_event_listener("change", [&](Event& e) { changes.push_back(e.target()->id() + "=" + e.get_string("value")); });
    Input& input = context.input();
    ASSERT_TRUE(input.focus_element(name));
    input.process_text_input("a\xC3\xA9\xE2\x82\xAC");       // "aé€"
    // The caret counts bytes: 1 for the a, 2 for the é and 3 for the euro sign.
    EXPECT_EQ(name->caret(), 6u);
    input.process_key_down(Key::Left);                       // before €
    // The plain Left went from 6 to 3, over the whole euro sign; this one goes from 3 to 1 and
    // selects the two bytes of é.
    input.process_key_down(Key::Left, modifier::Shift);      // é selected
    EXPECT_EQ(name->selected_text(), "\xC3\xA9");
    // Typing replaces the selection instead of adding to it.
    input.process_text_input("x");                           // "ax€"
    input.process_key_down(Key::End);
    input.process_key_down(Key::Backspace);                  // "ax"
    input.process_key_down(Key::Home);
    input.process_key_down(Key::Delete);                     // "x"
    input.process_text_input("\xC3\xBC");                    // "üx"
    EXPECT_EQ(name->value(), "\xC3\xBCx");
    // Six edits so far and no event, since the input still has the focus.
    EXPECT_TRUE(changes.empty());
    input.focus_element(doc->get_element_by_id("other"));
    // Leaving the input reports its final value in one event.
    EXPECT_EQ(changes, std::vector<std::string>{"name=\xC3\xBCx"});
    input.focus_element(name);
    input.focus_element(doc->get_element_by_id("other"));    // no edit, no change
    EXPECT_EQ(changes.size(), 1u);

    input.focus_element(secret);
    input.process_text_input("p\xC3\xA4ss");
    EXPECT_EQ(secret->value(), "p\xC3\xA4ss");
    ASSERT_EQ(secret->child_count(), 1u);
    // The value keeps the real text while the child that is drawn holds one bullet for each
    // character: four for these four letters, although they take five bytes.
    EXPECT_EQ(secret->child(0)->text(), "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");
    // Enter reports the edit with the focus still in the input.
    input.process_key_down(Key::Enter);
    EXPECT_EQ(changes.back(), "secret=p\xC3\xA4ss");
}

}  // namespace

namespace {

// Switches tabs from code and by a click and checks after each switch which panels have a box, and
// at the end which switches raised an event.
TEST(TabSets, ClickingOrSettingATabShowsOnlyItsPanel) {
    Context context("tabs", 800, 600);
    ElementDocument* doc = context.load_document_from_memory(R"(<rml><head><style>
  tab { display: inline-block; width: 100px; height: 30px; }
  panel { display: block; height: 50px; }
</style></head><body><tabset id="set">
  <tab id="t0">General</tab><panel id="p0">a</panel>
  <tab id="t1">Controls</tab><panel id="p1">b</panel>
  <tab id="t2">Graphics</tab><panel id="p2">c</panel>
</tabset></body></rml>)", "tabs.rml");
    ASSERT_NE(doc, nullptr);
    auto* set = dynamic_cast<TabSet*>(doc->get_element_by_id("set"));
    ASSERT_NE(set, nullptr);
    // The markup mixes tabs and panels as direct children. The set sorts them into two containers,
    // one for each kind, and pairs them by their order.
    ASSERT_EQ(set->child_count(), 2u);
    EXPECT_EQ(set->child(0)->tag(), "tabs");
    EXPECT_EQ(set->child(1)->tag(), "panels");
    EXPECT_EQ(set->tab_count(), 3);
    EXPECT_EQ(set->panels()->child_count(), 3u);
    EXPECT_EQ(set->active_tab(), 0);
    std::vector<int> changes;
    // The default of -1 would make an event without the index stand out in the list.
    doc->add_event_listener("tabchange", [&](Event& e) { changes.push_back(e.get_int("tab_index", -1)); });
    // Joins the ids of all panels that have a box, so a second visible panel would show up as well
    // as a missing one.
    auto shown = [&] {
        std::string out;
        for (const char* id : {"p0", "p1", "p2"}) out += doc->get_element_by_id(id)->box().present ? id : "";
        return out;
    };
    EXPECT_EQ(shown(), "p0");
    set->set_active_tab(2);
    EXPECT_EQ(shown(), "p2");
    // Choosing the active tab again and an index past the end must both leave the set alone; the
    // list of changes below would show an event from either.
    set->set_active_tab(2);
    set->set_active_tab(7);
    const LayoutBox& t1 = doc->get_element_by_id("t1")->box();
    context.input().process_mouse_move(static_cast<int>(t1.left) + 5, static_cast<int>(t1.top) + 5);
    context.input().process_mouse_button_down(0);
    context.input().process_mouse_button_up(0);
    EXPECT_EQ(shown(), "p1");
    // One entry for the switch to 2 from code and one for the click on t1; unlike a select's
    // change, the event is raised for a switch from code too.
    EXPECT_EQ(changes, (std::vector<int>{2, 1}));
    // The selected attribute moves along with the active tab, from t2 to t1.
    EXPECT_TRUE(doc->get_element_by_id("t1")->has_attribute("selected"));
    EXPECT_FALSE(doc->get_element_by_id("t2")->has_attribute("selected"));
}

}  // namespace
