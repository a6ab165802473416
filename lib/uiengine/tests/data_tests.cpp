// Data models and document binding: variables of every bound kind read and
// written through their definitions, and one table of document snippets
// against a model built here, as the settings menu binds its controls.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "log_capture.h"
#include "uiengine/context.h"
#include "uiengine/controls.h"
#include "uiengine/data_model.h"
#include "uiengine/document.h"
#include "uiengine/input.h"
#include "uiengine/tabset.h"

namespace {

using namespace uiengine;
using uiengine_tests::LogCapture;

// Input bindings as the settings menu holds them: rows of keys per action,
// reached as `inputs.array[action][slot]` or by the action's name,
// `inputs.jump[slot]`. A name that is no action reads empty.
struct Inputs {
    // Runs parallel to keys: actions[i] names the row keys[i]. InputsDefinition::child stops at
    // the shorter of the two, so tests may resize keys without touching actions.
    std::vector<std::string> actions;
    std::vector<std::vector<std::string>> keys;
};

// Exposes one action's row of keys as an array. The pointer p must be a std::vector<std::string>*,
// which is what KeyTableDefinition and InputsDefinition pass along with this definition.
class KeyListDefinition final : public VariableDefinition {
public:
    KeyListDefinition() : VariableDefinition(Kind::Array) {}
    int size(void* p) override { return static_cast<int>(static_cast<std::vector<std::string>*>(p)->size()); }
    // Defined further down because it returns the address of key_definition, which has to be
    // declared first.
    DataVariable child(void* p, const DataAddressEntry& entry) override;
};

// The leaf of an inputs address: p is one std::string inside a row. Reads copy it out and writes
// store the text form of whatever Variant comes in, so a number would be kept as its digits.
class KeyDefinition final : public VariableDefinition {
public:
    KeyDefinition() : VariableDefinition(Kind::Scalar) {}
    // The comma operator does the assignment first and then yields true, so a read through this
    // definition reports success. set below works the same way.
    bool get(void* p, Variant& out) override { return out = *static_cast<std::string*>(p), true; }
    bool set(void* p, const Variant& v) override { return *static_cast<std::string*>(p) = v.to_string(), true; }
};

// The definitions hold no data of their own. The object's address travels beside them in a
// DataVariable, so one instance can serve every row and key of any number of Inputs.
KeyDefinition key_definition;
KeyListDefinition key_list_definition;

DataVariable KeyListDefinition::child(void* p, const DataAddressEntry& entry) {
    auto& keys = *static_cast<std::vector<std::string>*>(p);
    // A step that carries a name, or an index outside the row, gives an empty DataVariable, which
    // tests as false. The sign is checked before the cast to size_t below, where a negative index
    // would turn into a huge one. With two keys, indexes 0 and 1 pass and 2 does not.
    if (!entry.name.empty() || entry.index < 0 || entry.index >= static_cast<int>(keys.size())) return {};
    // This points at the string inside the vector, so it holds good only until the row is resized
    // or replaced. Resolve the address again after such a change.
    return {&key_definition, &keys[static_cast<std::size_t>(entry.index)]};
}

// The step behind `inputs.array`. Here p is the whole Inputs and not its keys vector, because
// InputsDefinition::child hands on the same object and changes only the definition that reads it.
class KeyTableDefinition final : public VariableDefinition {
public:
    KeyTableDefinition() : VariableDefinition(Kind::Array) {}
    int size(void* p) override { return static_cast<int>(static_cast<Inputs*>(p)->keys.size()); }
    DataVariable child(void* p, const DataAddressEntry& entry) override {
        auto& inputs = *static_cast<Inputs*>(p);
        if (!entry.name.empty() || entry.index < 0 || entry.index >= static_cast<int>(inputs.keys.size())) return {};
        return {&key_list_definition, &inputs.keys[static_cast<std::size_t>(entry.index)]};
    }
};

KeyTableDefinition key_table_definition;

// The root of the custom binding. It overrides child alone, so `inputs` itself has no value to
// get; reads succeed only once an address reaches a KeyDefinition.
class InputsDefinition final : public VariableDefinition {
public:
    InputsDefinition() : VariableDefinition(Kind::Struct) {}
    DataVariable child(void* p, const DataAddressEntry& entry) override {
        auto& inputs = *static_cast<Inputs*>(p);
        // Tested before the action names, so an action called "array" could not be reached by its
        // name.
        if (entry.name == "array") return {&key_table_definition, &inputs};
        // A linear search in which the first match wins. "jump" sits at i = 2, so `inputs.jump[0]`
        // becomes keys[2][0], "Space". The second bound covers an action whose row has been cut
        // off by a resize of keys; it then reads as unknown.
        for (std::size_t i = 0; i < inputs.actions.size() && i < inputs.keys.size(); ++i) {
            if (inputs.actions[i] == entry.name) return {&key_list_definition, &inputs.keys[i]};
        }
        return {};
    }
};

InputsDefinition inputs_definition;

// The values every document of the table binds.
struct Values {
    bool enabled = true;
    int count = 3;
    std::string name = "Vantor";
    std::vector<std::string> labels = {"a", "b", "c"};
    Inputs inputs{{"up", "down", "jump", "fire"}, {{"W", "Up"}, {"S", "Down"}, {"Space", "A"}, {"Ctrl", "B"}}};
    int volume = 40;
    // The largest 64-bit unsigned value. Neither a signed 64-bit integer nor a double can hold it
    // exactly, so a conversion through one of them on the way to the Variant or the page would
    // show up as other digits.
    std::uint64_t big = 18446744073709551615u;
};

// Binds the members of values by address and captures values by reference, so a test can change a
// member directly and then mark the variable. In return, values has to stay at the same address
// for as long as the model is read.
DataModel* build_model(Context& context, Values& values) {
    DataModel* m = context.create_data_model("settings");
    // Creation gives null for an empty name or one already in use. The callers assert on the
    // result before they use the model.
    if (m == nullptr) return nullptr;
    m->bind("enabled", &values.enabled);
    m->bind("count", &values.count);
    m->bind("name", &values.name);
    m->bind("labels", &values.labels);
    m->bind_custom("inputs", &inputs_definition, &values.inputs);
    // A getter and setter pair in place of an address. The setter converts with to_int, so writing
    // true stores 1.
    m->bind_function("volume", [&values](Variant& out) { out = values.volume; },
                     [&values](const Variant& v) { values.volume = v.to_int(); });
    // Bound with a getter only, which makes the variable read-only: a set on it returns false.
    m->bind_function("big", [&values](Variant& out) { out = values.big; });
    // Changes ASCII letters only, by the fixed distance of 32 between the cases: 'a' is 97 and
    // becomes 65, 'A'. Other bytes pass through unchanged.
    m->register_transform("upper", [](const Variant& v, const DataArguments&) {
        std::string s = v.to_string();
        for (char& c : s) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        return Variant(s);
    });
    // Takes any number of arguments and adds them as integers to the piped value: `count | plus(2,
    // 3)` with count 3 gives 3 + 2 + 3 = 8.
    m->register_transform("plus", [](const Variant& v, const DataArguments& args) {
        int sum = v.to_int();
        for (const Variant& a : args.values()) sum += a.to_int();
        return Variant(sum);
    });
    return m;
}

TEST(DataModel, VariablesReadAndWriteThroughTheirDefinitions) {
    Context context("main", 640, 480);
    LogCapture log;
    Values values;
    DataModel* m = build_model(context, values);
    ASSERT_NE(m, nullptr);
    // The log was attached before build_model ran, so this also requires that the ordinary
    // bindings are made without a single message.
    EXPECT_EQ(log.lines.size(), 0u);
    // A second model of one name fails, and so do taken or malformed names.
    EXPECT_EQ(context.create_data_model("settings"), nullptr);
    EXPECT_EQ(context.create_data_model(""), nullptr);
    EXPECT_FALSE(m->bind("count", &values.count));
    EXPECT_FALSE(m->bind("2nd", &values.count));
    EXPECT_FALSE(m->register_transform("upper", [](const Variant& v, const DataArguments&) { return v; }));
    // One line for each refusal above: two models, two variables and one transform. A refusal that
    // logs nothing or logs twice breaks the count.
    EXPECT_EQ(log.lines.size(), 5u);
    EXPECT_EQ(context.data_model("settings"), m);

    // One variable's round trip: resolve the address, read, write if there is something to write,
    // and read again.
    struct Row {
        DataAddress address;
        Variant read;
        Variant write;   // empty: read-only or not a scalar
        Variant after;   // what reads back
    };
    // An address entry is either a name or, with an empty name, an index, so {"inputs"},
    // {"array"}, {"", 3}, {"", 1} stands for inputs.array[3][1]. Several writes use another type
    // than the variable's to exercise conversion: "false" becomes false, "12" becomes 12, 7
    // becomes "7" and true becomes 1. The rows share one Values and their writes stay in place, so
    // a new row must not expect a value that an earlier one has changed.
    const Row rows[] = {
        {{{"enabled"}}, Variant(true), Variant("false"), Variant(false)},
        {{{"count"}}, Variant(3), Variant("12"), Variant(12)},
        {{{"name"}}, Variant("Vantor"), Variant(7), Variant("7")},
        {{{"labels"}, {"", 1}}, Variant("b"), Variant("B"), Variant("B")},
        {{{"inputs"}, {"array"}, {"", 3}, {"", 1}}, Variant("B"), Variant("Shift"), Variant("Shift")},
        {{{"inputs"}, {"jump"}, {"", 0}}, Variant("Space"), Variant(), Variant("Space")},
        {{{"volume"}}, Variant(40), Variant(true), Variant(1)},
        {{{"big"}}, Variant(std::uint64_t{18446744073709551615u}), Variant(), Variant(std::uint64_t{18446744073709551615u})},
    };
    for (const Row& r : rows) {
        // Names the first step and the number of steps, such as "inputs/4", which tells the two
        // inputs rows apart in a failure.
        SCOPED_TRACE(r.address.front().name + "/" + std::to_string(r.address.size()));
        const DataVariable v = m->resolve(r.address);
        ASSERT_TRUE(v);
        Variant got;
        EXPECT_TRUE(v.get(got));
        EXPECT_EQ(got, r.read);
        // An empty Variant means "do not write" here, so this table cannot be used to test the
        // writing of an empty value.
        if (!r.write.empty()) {
            EXPECT_TRUE(v.set(r.write));
        }
        // Reads through the same DataVariable that was resolved before the write, which shows that
        // it refers to the live member and not to a copy.
        Variant again;
        v.get(again);
        EXPECT_EQ(again, r.after);
    }
    // Read-only functions refuse writes; arrays and structs have no value
    // and give sizes; missing steps are invalid.
    EXPECT_FALSE(m->variable("big").set(Variant(1)));
    EXPECT_EQ(m->variable("labels").size(), 3);
    // The size comes from KeyTableDefinition and counts the rows, one for each of the four
    // actions, not the eight keys.
    EXPECT_EQ(m->resolve({{"inputs"}, {"array"}}).size(), 4);
    Variant none;
    EXPECT_FALSE(m->variable("inputs").get(none));
    // Index 3 is one past the last of three labels, the nearest index that has to fail.
    EXPECT_FALSE(m->resolve({{"labels"}, {"", 3}}));
    // The unknown name already gives an empty variable, and the [0] that follows must leave it
    // invalid instead of reaching through it.
    EXPECT_FALSE(m->resolve({{"inputs"}, {"nothing"}, {"", 0}}));
    EXPECT_FALSE(m->variable("nothing"));

    // Marking: one variable, or all of them.
    EXPECT_FALSE(m->is_variable_dirty("count"));
    m->dirty_variable("count");
    EXPECT_TRUE(m->is_variable_dirty("count"));
    EXPECT_FALSE(m->is_variable_dirty("name"));
    m->dirty_all_variables();
    EXPECT_TRUE(m->is_variable_dirty("name"));

    // Arguments are bounds-checked: reading past the end is empty and says so.
    log.lines.clear();
    // Starts at a value the callback cannot produce from the arguments used below, so a call that
    // never happens is noticed.
    int seen = -1;
    ASSERT_TRUE(m->bind_event_callback("set_input_binding", [&](Element&, const DataArguments& args) {
        // Packs both arguments into one number, the first as tens: (3, 1) gives 31. With the
        // second missing, the empty Variant converts to 0 and the result is 30.
        seen = args[0].to_int() * 10 + args[1].to_int();
    }));
    // Callbacks share their names with the variables, so "count" is already taken.
    EXPECT_FALSE(m->bind_event_callback("count", [](Element&, const DataArguments&) {}));
    Element element("div");
    (*m->event_callback("set_input_binding"))(element, DataArguments("set_input_binding", {Variant(3), Variant(1)}));
    EXPECT_EQ(seen, 31);
    EXPECT_EQ(log.lines.size(), 1u);  // the refused "count" callback
    (*m->event_callback("set_input_binding"))(element, DataArguments("set_input_binding", {Variant(3)}));
    EXPECT_EQ(seen, 30);
    // Clearing log.lines does not reset this counter, so a value of 1 also says that none of the
    // earlier refusals was logged as an error. Only the read past the end is one.
    ASSERT_EQ(log.errors, 1);
    EXPECT_NE(log.lines.back().find("set_input_binding"), std::string::npos) << log.lines.back();
    // Removing the model gives its name back, so the create call below succeeds where the same
    // call failed earlier.
    EXPECT_TRUE(context.remove_data_model("settings"));
    EXPECT_NE(context.create_data_model("settings"), nullptr);
}

// What a reader sees of a bound subtree: elements not displayed are left
// out, text is trimmed, and each element shows its id, classes, title, a
// width set on it and whether it is hidden.
std::string rendition(const Element& e) {
    if (e.is_text()) {
        std::string t = e.text();
        // Trims spaces and newlines. Text made of nothing else has no first character to find, so
        // a is npos and the result is empty; that is how line breaks in the markup stay out of the
        // expected strings.
        const auto a = t.find_first_not_of(" \n"), b = t.find_last_not_of(" \n");
        return a == std::string::npos ? std::string() : t.substr(a, b - a + 1);
    }
    // Looks only at properties set on the element itself, not at those from a style sheet. An
    // element hidden by data-if and the row template of a data-for drop out here, although both
    // are still children in the tree.
    const Property* display = e.local_property(PropertyId::Display);
    if (display != nullptr && display->as_keyword() == keyword::DisplayNone) return {};
    std::string out = "<" + e.tag();
    for (const std::string& c : e.classes()) out += " ." + c;
    if (const std::string* title = e.get_attribute("title")) out += " title=" + *title;
    // Prints the number without its unit and cut to a whole number, so a width of 100px shows as
    // "width=100".
    if (const Property* w = e.local_property(PropertyId::Width)) out += " width=" + std::to_string(static_cast<int>(w->as_float()));
    const Property* visibility = e.local_property(PropertyId::Visibility);
    if (visibility != nullptr && visibility->as_keyword() == keyword::Hidden) out += " hidden";
    out += ">";
    // A child that is not displayed adds an empty string. Children of an element that is merely
    // hidden are still shown.
    for (const auto& c : e.children()) out += rendition(*c);
    return out + "</" + e.tag() + ">";
}

std::string bound_document(const std::string& snippet) {
    return "<rml><body><div id=\"root\" data-model=\"settings\">\n" + snippet + "\n</div></body></rml>";
}

// Leaves out the root's own tag, so that expected strings hold just what the snippet produced.
std::string children_of(const Element& root) {
    std::string out;
    for (const auto& c : root.children()) out += rendition(*c);
    return out;
}

TEST(DataBinding, DocumentSnippetsShowTheModel) {
    struct Row {
        const char* name;
        const char* snippet;
        const char* shown;
        // Lines of the document each warning names, in order.
        std::vector<int> warning_lines = {};
    };
    const Row rows[] = {
        {"text", "<p>{{ name }} has {{ count + 1 }} items</p>", "<p>Vantor has 4 items</p>"},
        {"data-if", "<p data-if=\"enabled\">on</p><p data-if=\"!enabled\">off</p><p data-if=\"count\">n</p>",
         "<p>on</p><p>n</p>"},
        {"data-visible", "<p data-visible=\"count > 5\">x</p><p data-visible=\"count &lt; 5\">y</p>", "<p hidden>x</p><p>y</p>"},
        {"data-for over an array", "<ul><li data-for=\"label, i : labels\">{{ i }}={{ label }}</li></ul>",
         "<ul><li>0=a</li><li>1=b</li><li>2=c</li></ul>"},
        {"data-for with the default names", "<ul><li data-for=\"labels\">{{ it_index }}{{ it }}</li></ul>",
         "<ul><li>0a</li><li>1b</li><li>2c</li></ul>"},
        {"nested data-for over a custom definition",
         "<div data-for=\"row, r : inputs.array\"><span data-for=\"key, k : row\" data-if=\"r == 2 || r == 3\">{{ r }}.{{ k }}={{ key }}</span></div>",
         "<div></div><div></div><div><span>2.0=Space</span><span>2.1=A</span></div><div><span>3.0=Ctrl</span><span>3.1=B</span></div>"},
        {"custom addresses", "<p>{{ inputs.array[3][1] }}|{{ inputs.jump[0] }}|{{ inputs.nothing[0] }}|</p><p>{{ labels[count - 1] }}</p>",
         "<p>B|Space||</p><p>{{ labels[count - 1] }}</p>", {2}},
        {"an index from an address", "<p>{{ labels[count + -1] }}|{{ inputs.array[count][0] }}|{{ labels[9] }}|</p>",
         "<p>c|Ctrl||</p>"},
        {"attributes, classes and styles",
         "<div data-attr-title=\"'n' + count\" data-class-big=\"count >= 3\" data-class-small=\"count &lt; 3\" data-style-width=\"(count + 97) + 'px'\"></div>",
         "<div .big title=n3 width=100></div>"},
        {"transforms", "<p>{{ name | upper }} {{ count | plus(2, 3) }} {{ name + '!' | upper }}</p>", "<p>VANTOR 8 VANTOR!</p>"},
        {"operators",
         "<p>{{ count == 3 ? 'three' : 'other' }} {{ 'b' &lt; 'a' }} {{ count &lt;= 3 &amp;&amp; name != 'x' || false }} {{ '3' == count }} {{ big }} {{ volume >= 40 }}</p>",
         "<p>three false true true 18446744073709551615 true</p>"},
        {"data-for over what is no array", "<p data-for=\"x : name\">{{ x }}</p><p data-for=\"x : count\">{{ x }}</p>", ""},
        {"bad bindings are skipped, one warning each",
         "<p data-if=\"count &amp;&amp;\">a</p>\n<p>{{ missing }}</p>\n<p>{{ name | nosuch }}</p>\n<p>{{ count }}</p>\n<p data-class-x=\"1.5\">{{ 'open</p>",
         "<p>a</p><p>{{ missing }}</p><p>{{ name | nosuch }}</p><p>3</p><p>{{ 'open</p>", {2, 3, 4, 6, 6}},
        {"an unknown model", "<div data-model=\"nosuch\">\n<p>{{ count }}</p></div><p>{{ count }}</p>",
         "<div><p>{{ count }}</p></div><p>3</p>", {2}},
    };
    // A fresh context and fresh values for each row, so the snippets cannot affect one another and
    // the order of the table does not matter.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Context context("main", 640, 480);
        Values values;
        ASSERT_NE(build_model(context, values), nullptr);
        // Attached after the model is built, so the lines counted below come from loading and
        // updating the document alone.
        LogCapture log;
        ElementDocument* doc = context.load_document_from_memory(bound_document(r.snippet), "bind.rml");
        ASSERT_NE(doc, nullptr);
        context.update();
        EXPECT_EQ(children_of(*doc->get_element_by_id("root")), r.shown);
        // An assertion rather than an expectation, because the loop below uses one index for both
        // lists. The message checks for an empty log first, since this can fail just because a
        // warning is missing.
        ASSERT_EQ(log.lines.size(), r.warning_lines.size()) << (log.lines.empty() ? std::string() : log.lines.front());
        for (std::size_t i = 0; i < log.lines.size(); ++i) {
            // rfind with position 0 can match only at the start, so this is a prefix test: the
            // line must begin with, for example, "bind.rml:2: ".
            EXPECT_EQ(log.lines[i].rfind("bind.rml:" + std::to_string(r.warning_lines[i]) + ": ", 0), 0u) << log.lines[i];
        }
    }
}

// A list whose options come from an array, as the debug page's warp lists
// are made: the select shows and steps through the made rows only, never
// the row template with its unfilled "{{ label }}", and keeps the value it
// is bound to.
TEST(DataBinding, ASelectOfArrayRowsShowsOnlyTheRows) {
    Context context("main", 640, 480);
    Values values;
    ASSERT_NE(build_model(context, values), nullptr);
    // The option is a row template: data-attr-value gives the made rows the values 0, 1 and 2, and
    // their texts become A, B and C. The select is bound to count, so count picks the row by its
    // index.
    ElementDocument* doc = context.load_document_from_memory(
        bound_document("<select id=\"list\" data-value=\"count\"><option data-for=\"label, i : labels\" data-attr-value=\"i\">"
                       "{{ label | upper }}</option></select>"),
        "select.rml");
    ASSERT_NE(doc, nullptr);
    context.update();
    auto* select = dynamic_cast<SelectControl*>(doc->get_element_by_id("list"));
    ASSERT_NE(select, nullptr);
    // count is 3, no row's value: nothing of the model is chosen, and what
    // the select shows is a row, not the template.
    const auto shown = [&] { return children_of(*select->value_box()); };
    EXPECT_EQ(shown().find("{{"), std::string::npos) << shown() << " of " << children_of(*select->option_box());
    // Writing the member directly goes past the model, so the variable has to be marked before
    // update will read it. Value 1 belongs to the second row, "b", shown in upper case.
    values.count = 1;
    context.data_model("settings")->dirty_variable("count");
    context.update();
    EXPECT_EQ(shown(), "B");
    // Keys go to the focused element, so without focus the steps below would test nothing.
    ASSERT_TRUE(context.input().focus_element(select));
    // Starts from B. Up goes to A and a second Up stays there; two Downs reach C and a third stays
    // there, so the ends do not wrap around. Home returns to A, the row with value 0, which is
    // what count must hold afterwards.
    for (const auto& [key, expected] : std::vector<std::pair<Key, std::string>>{
             {Key::Up, "A"}, {Key::Up, "A"}, {Key::Down, "B"}, {Key::Down, "C"}, {Key::Down, "C"}, {Key::Home, "A"}}) {
        context.input().process_key_down(key);
        context.update();
        EXPECT_EQ(shown(), expected);
    }
    EXPECT_EQ(values.count, 0) << "the chosen row's value is written back";

    // Keys step over a choice a data-if hides.
    ElementDocument* hiding = context.load_document_from_memory(
        bound_document("<select id=\"list\"><option value=\"a\">A</option><option value=\"b\" data-if=\"!enabled\">B</option>"
                       "<option value=\"c\">C</option></select>"),
        "hiding.rml");
    ASSERT_NE(hiding, nullptr);
    context.update();
    auto* short_list = dynamic_cast<SelectControl*>(hiding->get_element_by_id("list"));
    ASSERT_NE(short_list, nullptr);
    ASSERT_TRUE(context.input().focus_element(short_list));
    context.input().process_key_down(Key::Down);
    EXPECT_EQ(short_list->value(), "c");
    context.input().process_key_down(Key::Up);
    EXPECT_EQ(short_list->value(), "a");
}

// Marking a variable changed refreshes what reads it and nothing else; a
// list follows its array's size; a value that did not change lays nothing
// out again.
TEST(DataBinding, MarkedVariablesRefreshOnlyTheirReaders) {
    Context context("main", 640, 480);
    Values values;
    DataModel* m = build_model(context, values);
    ASSERT_NE(m, nullptr);
    int reads = 0;
    // The getter counts its calls and returns the count, so the number on the page tells which
    // read produced it and `reads` tells whether there were more.
    m->bind_function("counted", [&](Variant& out) { out = ++reads; });
    ElementDocument* doc = context.load_document_from_memory(
        bound_document("<p>{{ counted }}</p><p>{{ name }}</p><ul id=\"list\"><li data-for=\"l : labels\">{{ l }}</li></ul>"
                       "<ol id=\"keys\"><li data-for=\"k : inputs.array[count]\">{{ k }}</li></ol>"), "bind.rml");
    ASSERT_NE(doc, nullptr);
    Element* root = doc->get_element_by_id("root");
    context.update();
    EXPECT_EQ(reads, 1);
    // Rows follow their array when an index in its address changes.
    Element* keys = doc->get_element_by_id("keys");
    // count is 3, so the list shows the last row, "Ctrl" and "B".
    EXPECT_EQ(rendition(*keys), "<ol><li>Ctrl</li><li>B</li></ol>");
    values.count = 2;
    // The row shrinks from two keys to one while the index moves to it, so the list must follow
    // both the new address and the new size. The old strings are gone after this assignment, which
    // is why inputs is marked as well as count.
    values.inputs.keys[2] = {"Space"};
    m->dirty_variable("count");
    m->dirty_variable("inputs");
    context.update();
    EXPECT_EQ(rendition(*keys), "<ol><li>Space</li></ol>");
    // Takes away the one view that reads count and inputs, so the later checks of root cover the
    // paragraphs and the label list alone.
    root->remove_child(keys);
    values.count = 3;
    values.name = "Halden";
    m->dirty_variable("name");
    context.update();
    // Marking name must not call the getter of counted. A binder that refreshed everything would
    // have raised this to 2.
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(children_of(*root), "<p>1</p><p>Halden</p><ul><li>a</li><li>b</li><li>c</li></ul>");
    m->dirty_variable("counted");
    context.update();
    EXPECT_EQ(reads, 2);
    // Grows from three rows to four and changes the old ones, so rows have to be added and
    // existing rows read again. The step after this shrinks the list to one, where surplus rows
    // have to go.
    values.labels = {"x", "y", "z", "w"};
    m->dirty_variable("labels");
    context.update();
    EXPECT_EQ(children_of(*root), "<p>2</p><p>Halden</p><ul><li>x</li><li>y</li><li>z</li><li>w</li></ul>");
    values.labels = {"q"};
    m->dirty_variable("labels");
    context.update();
    EXPECT_EQ(children_of(*root), "<p>2</p><p>Halden</p><ul><li>q</li></ul>");
    const std::uint64_t passes = doc->layout_passes();
    // name is still "Halden". The variable is marked and its view refreshed, but the text comes
    // out the same, so the count of layout passes must stand still.
    m->dirty_variable("name");
    context.update();
    EXPECT_EQ(doc->layout_passes(), passes);
    m->dirty_all_variables();
    context.update();
    EXPECT_EQ(reads, 3);
    // A bound list removed by the game takes its views along; marking
    // afterwards touches nothing freed, and the model can go first too.
    root->remove_child(doc->get_element_by_id("list"));
    m->dirty_all_variables();
    context.update();
    // The paragraph with counted is still in place, so marking everything reads it exactly once
    // more, with the label list gone.
    EXPECT_EQ(reads, 4);
    EXPECT_TRUE(context.remove_data_model("settings"));
    context.update();
    // With the model removed, the page keeps the text it showed last.
    EXPECT_EQ(children_of(*root), "<p>4</p><p>Halden</p>");
}

// Mutated bindings and nesting far beyond any menu give a document or one
// line, and bound documents that load refresh without fault.
TEST(DataBinding, MutatedAndDeepExpressionsNeverFaultTheBinder) {
    {
        Context context("main", 640, 480);
        Values values;
        ASSERT_NE(build_model(context, values), nullptr);
        LogCapture log;
        // Two expressions nested 10,000 levels, one by parentheses and one by negations. Each must
        // be turned down with a message instead of using up the stack.
        const std::string deep = "<p>{{ " + std::string(10000, '(') + "count" + std::string(10000, ')') + " }}</p>" +
                                 "<p data-if=\"" + std::string(10000, '!') + "enabled\">x</p>";
        // And elements 10,000 deep, bound at the bottom.
        std::string nest;
        for (int i = 0; i < 10000; ++i) nest += "<div>";
        nest += "<p id=\"bottom\">{{ count }}</p>";
        for (int i = 0; i < 10000; ++i) nest += "</div>";
        ElementDocument* doc = context.load_document_from_memory(bound_document(deep + nest), "deep.rml");
        ASSERT_NE(doc, nullptr);
        context.update();
        // The bound text at the bottom still gets its value: the limit on nesting applies to
        // expressions and layout, not to finding and refreshing bindings.
        EXPECT_EQ(doc->get_element_by_id("bottom")->child(0)->text(), "3");
        // One line for each of the two deep expressions, which come first in the document, and one
        // more from layout.
        ASSERT_EQ(log.lines.size(), 3u);  // and one of layout, which stops far above the bottom
        EXPECT_NE(log.lines[0].find("nested too deeply"), std::string::npos) << log.lines[0];
    }
    const std::string base = bound_document(
        "<p data-if=\"enabled &amp;&amp; count &gt;= 3\">{{ name | upper }} {{ labels[count + -2] }}</p>"
        "<div data-for=\"row, r : inputs.array\" data-class-odd=\"r == 1 || r == 3\"><span data-for=\"key, k : row\">{{ r }}.{{ k }}={{ key }}</span></div>"
        "<p data-attr-title=\"count == 3 ? 'a' : 'b' + name\" data-style-width=\"(count + 97) + 'px'\">{{ inputs.jump[0] | plus(1, 2) }}</p>");
    // Mostly the characters that expressions and markup are built from, so that many edits leave
    // text that is nearly right and gets far into the parser.
    const std::string alphabet = "{}[]().,:|!=<>&;'\"+- abcrnt0123";
    // A fixed seed, and the generator's sequence is set by the standard, so a failing round comes
    // back on each run. Adding or removing a call to random() changes all the rounds after it.
    std::mt19937 random(46);
    for (int round = 0; round < 400; ++round) {
        std::string text = base;
        // The limit is drawn again on each pass. The first edit always happens, since the limit is
        // at least 1, and a fifth cannot, since it is at most 4, so a round makes one to four
        // edits.
        for (int e = 0; e < 1 + static_cast<int>(random() % 4); ++e) {
            // Position 40 lies inside the model's name in the wrapper, so the name itself can be
            // damaged too. The highest position is the last character of the snippet, 21 from the
            // end, though an erase of up to six characters can run on into the closing tags. The
            // text has to stay longer than 60 characters for the subtraction to hold.
            const std::size_t at = 40 + random() % (text.size() - 60);
            switch (random() % 3) {
                case 0: text.erase(at, 1 + random() % 6); break;
                case 1: text.insert(at, 1, alphabet[random() % alphabet.size()]); break;
                default: text[at] = alphabet[random() % alphabet.size()]; break;
            }
        }
        Context context("main", 640, 480);
        Values values;
        DataModel* m = build_model(context, values);
        ASSERT_NE(m, nullptr);
        LogCapture log;
        ElementDocument* doc = context.load_document_from_memory(text, "mutated.rml");
        if (doc == nullptr) {
            // A document that is refused must say so in exactly one line. The mutated text is
            // printed on failure so that it can be tried by itself.
            EXPECT_EQ(log.lines.size(), 1u) << text;
            continue;
        }
        // Gives count a value from 0 to 5 and the table 0 to 5 rows, so indexes may fall outside
        // and actions may lose their rows. Rows added beyond the first four hold the single key
        // "K". Nothing is compared after the update; the round passes if it returns.
        values.count = static_cast<int>(random() % 6);
        values.inputs.keys.resize(random() % 6, {"K"});
        m->dirty_all_variables();
        context.update();
    }
}

// What event dispatch hands to the bindings: data-event-* calls with their
// arguments and assignments, and controls writing their value back.
TEST(DataBinding, EventsCallAssignAndControlsWriteBack) {
    Context context("main", 640, 480);
    Values values;
    DataModel* m = build_model(context, values);
    ASSERT_NE(m, nullptr);
    std::vector<std::pair<int, int>> calls;
    m->bind_event_callback("set_input_binding", [&](Element&, const DataArguments& args) {
        calls.emplace_back(args[0].to_int(), args[1].to_int());
    });
    LogCapture log;
    ElementDocument* doc = context.load_document_from_memory(bound_document(R"rml(<button id="fixed" data-event-click="set_input_binding(3,1)">set</button>
<div data-for="row, r : inputs.array"><button data-for="key, k : row" data-event-click="set_input_binding(r, k); count = count + 1">{{ key }}</button></div>
<button id="short" data-event-click="set_input_binding(2)">short</button>
<button id="assign" data-event-mousedown="name = 'pressed ' + count; enabled = !enabled">{{ name }}</button>
<input id="volume" data-value="volume"/><input id="check" type="checkbox" data-checked="enabled"/>
<button id="bad" data-event-click="nosuch(1)">x</button><button id="bad2" data-event-click="count +">x</button>)rml"),
                                                             "events.rml");
    ASSERT_NE(doc, nullptr);
    context.update();
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0].rfind("events.rml:7: ", 0), 0u) << log.lines[0];
    EXPECT_EQ(log.lines[1].rfind("events.rml:7: ", 0), 0u) << log.lines[1];
    log.lines.clear();

    Element* root = doc->get_element_by_id("root");
    // Calls the binding directly, without dispatch or layout. The result tells whether the element
    // had a binding for that event, so "mousedown" on the same button gives false.
    EXPECT_TRUE(context.handle_data_event(*doc->get_element_by_id("fixed"), "click"));
    EXPECT_FALSE(context.handle_data_event(*doc->get_element_by_id("fixed"), "mousedown"));
    // The key buttons of row 2, in document order after the placeholders.
    Element* row2 = root->child(4);
    ASSERT_NE(row2, nullptr);
    // Confirms that child 4 is the intended row: the button "fixed" is child 0, the hidden row
    // template child 1, and rows 0 to 2 follow as children 2 to 4.
    ASSERT_EQ(rendition(*row2), "<div><button>Space</button><button>A</button></div>");
    // The row has a hidden button template of its own as child 0, so child 2 is key 1 and the call
    // receives (2, 1).
    EXPECT_TRUE(context.handle_data_event(*row2->child(2), "click"));
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{3, 1}, {2, 1}}));
    // The second statement of the same attribute ran as well and took count from 3 to 4. The text
    // assigned further down is built from this value.
    EXPECT_EQ(values.count, 4);
    // Too few arguments: the missing one reads empty, with one error line.
    EXPECT_TRUE(context.handle_data_event(*doc->get_element_by_id("short"), "click"));
    EXPECT_EQ(calls.back(), std::make_pair(2, 0));
    ASSERT_EQ(log.errors, 1);
    // Assignments mark what they wrote, so its readers follow.
    EXPECT_TRUE(context.handle_data_event(*doc->get_element_by_id("assign"), "mousedown"));
    EXPECT_EQ(values.name, "pressed 4");
    EXPECT_FALSE(values.enabled);
    context.update();
    EXPECT_EQ(doc->get_element_by_id("assign")->child(0)->text(), "pressed 4");
    Element* check = doc->get_element_by_id("check");
    // The assignment turned enabled off, and the update then took the attribute away from the
    // checkbox bound to it.
    EXPECT_FALSE(check->has_attribute("checked"));
    // Controls: the model's value is shown, and a change writes back.
    Element* volume = doc->get_element_by_id("volume");
    ASSERT_NE(volume->get_attribute("value"), nullptr);
    EXPECT_EQ(*volume->get_attribute("value"), "40");
    // Setting the attribute stands in for the user's edit. The model is written when the "change"
    // event is handled, and the setter of volume turns the text "75" into a number.
    volume->set_attribute("value", "75");
    EXPECT_TRUE(context.handle_data_event(*volume, "change"));
    EXPECT_EQ(values.volume, 75);
    check->set_attribute("checked", true);
    EXPECT_TRUE(context.handle_data_event(*check, "change"));
    EXPECT_TRUE(values.enabled);
    values.volume = 10;
    m->dirty_variable("volume");
    context.update();
    EXPECT_EQ(*volume->get_attribute("value"), "10");
    // The log was cleared after loading, so the one line left is the missing argument of the
    // button "short".
    EXPECT_EQ(log.lines.size(), 1u);
}

// Through real input: a click on a bound button's text runs its statement
// once as the click bubbles, and clicking a bound checkbox writes the model.
TEST(DataBinding, InputReachesTheBindingsThroughDispatch) {
    Context context("main", 640, 480);
    Values values;
    DataModel* m = build_model(context, values);
    ASSERT_NE(m, nullptr);
    int clicks = 0;
    // Adds its argument of 2 per call, so a statement that ran twice while the click bubbled would
    // leave 4.
    m->bind_event_callback("clicked", [&](Element&, const DataArguments& args) { clicks += args[0].to_int(); });
    ElementDocument* doc = context.load_document_from_memory(
        bound_document(R"rml(<div style="display: block; width: 200px; height: 40px" id="press" data-event-click="clicked(2)"><div id="inner" style="width: 100px; height: 20px"></div></div>
<input id="check" type="checkbox" style="display: block; width: 20px; height: 20px" data-checked="enabled"/>)rml"),
        "input.rml");
    ASSERT_NE(doc, nullptr);
    context.update();
    Input& input = context.input();
    Element* inner = doc->get_element_by_id("inner");
    // The button calls carry no position, so the mouse has to be moved first. Five pixels in from
    // the corner lies inside the 100 by 20 inner box, which has no binding itself; the click must
    // reach its parent.
    input.process_mouse_move(static_cast<int>(inner->absolute_left()) + 5, static_cast<int>(inner->absolute_top()) + 5);
    input.process_mouse_button_down(0);
    input.process_mouse_button_up(0);
    EXPECT_EQ(clicks, 2) << "once, at the bound element, not again for its parents";

    Element* check = doc->get_element_by_id("check");
    // The model starts with enabled set, so the click below has to clear the box. Both the
    // attribute and the model are checked without an update in between.
    ASSERT_TRUE(check->has_attribute("checked"));
    input.process_mouse_move(static_cast<int>(check->absolute_left()) + 5, static_cast<int>(check->absolute_top()) + 5);
    input.process_mouse_button_down(0);
    input.process_mouse_button_up(0);
    EXPECT_FALSE(check->has_attribute("checked"));
    EXPECT_FALSE(values.enabled);
}

// Markup that code adds, to a document it made or to a loaded one, binds
// as a loaded document does: to the model around it and inside a data-for
// row to that row's item.
TEST(DataBinding, MarkupAddedByCodeBindsToTheModelAroundIt) {
    Context context("main", 640, 480);
    Values values;
    DataModel* m = build_model(context, values);
    ASSERT_NE(m, nullptr);
    LogCapture log;

    ElementDocument* made = context.create_document();
    Element* holder = made->append_new("div");
    // The attribute goes on before the markup, so the markup has a model around it from the moment
    // it is added.
    holder->set_attribute("data-model", "settings");
    ASSERT_TRUE(holder->set_inner_rml("<p>{{ name }}</p><p data-for=\"label : labels\">{{ label | upper }}</p>"));
    // A sibling of the holder and not inside it, so no data-model encloses it and its braces stay
    // plain text.
    Element* outside = made->append_new("p");
    outside->set_inner_rml("{{ name }}");
    context.update();
    EXPECT_EQ(children_of(*holder), "<p>Vantor</p><p>A</p><p>B</p><p>C</p>");
    EXPECT_EQ(children_of(*outside), "{{ name }}");  // under no model

    ElementDocument* loaded = context.load_document_from_memory(
        bound_document("<div id=\"rows\"><div data-for=\"label, i : labels\"></div></div><div id=\"later\"></div>"), "loaded.rml");
    ASSERT_NE(loaded, nullptr);
    context.update();
    Element* rows = loaded->get_element_by_id("rows");
    // Three rows and the hidden template, which stays in front of them as child 0.
    ASSERT_EQ(rows->child_count(), 4u);
    // Child 2 is therefore the row with index 1. The new markup has to find that row's own i and
    // label, giving "1:b".
    rows->child(2)->set_inner_rml("<span>{{ i }}:{{ label }}</span>");
    Element* later = loaded->get_element_by_id("later");
    later->set_inner_rml("<p>{{ count }}</p><input type=\"range\" min=\"0\" max=\"100\" step=\"10\" data-value=\"volume\" style=\"tab-index: auto\"/>"
                         "<select data-value=\"name\"><option>Vantor</option><option>Halden</option></select>");
    // Input before any update finds the new bindings.
    auto* range = dynamic_cast<InputControl*>(later->child(1));
    auto* select = dynamic_cast<SelectControl*>(later->child(2));
    ASSERT_NE(range, nullptr);
    ASSERT_NE(select, nullptr);
    ASSERT_TRUE(context.input().focus_element(range));
    // One step of 10 to the right takes volume from 40 to 50. There has been no update since the
    // markup was added, so the control must have read the model already.
    context.input().process_key_down(Key::Right);
    EXPECT_EQ(values.volume, 50);
    context.input().focus_element(select);
    context.input().process_key_down(Key::Down);
    EXPECT_EQ(values.name, "Halden");
    values.count = 7;
    m->dirty_variable("count");
    context.update();
    EXPECT_EQ(children_of(*rows->child(2)), "<span>1:b</span>");
    // Compares only the first eight characters, the whole paragraph, because the controls after it
    // would add markup of their own.
    EXPECT_EQ(children_of(*later).substr(0, 8), "<p>7</p>");
    EXPECT_EQ(range->value(), "50");
    // The model's change reaches the controls.
    values.volume = 20;
    values.name = "Vantor";
    m->dirty_all_variables();
    context.update();
    EXPECT_EQ(range->value(), "20");
    // Selections count from 0, so this is the option "Vantor" again.
    EXPECT_EQ(select->selection(), 0);
    // The streamed message is evaluated only if the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

// A menu written as the settings menu is: a tab set, controls bound both
// ways, a list of key bindings through a custom definition whose buttons
// call back with their row and column, and a transform, driven by input.
TEST(DataBinding, ASettingsStyleMenuWorksEndToEnd) {
    Context context("main", 800, 600);
    Values values;
    DataModel* m = build_model(context, values);
    ASSERT_NE(m, nullptr);
    std::vector<std::pair<int, int>> bound;
    m->bind_event_callback("set_input_binding", [&](Element&, const DataArguments& args) {
        bound.emplace_back(args[0].to_int(), args[1].to_int());
    });
    LogCapture log;
    // The style sheet gives the tabs and controls fixed sizes, so they have boxes that click_on
    // can hit, and makes the inputs focusable through tab-index.
    ElementDocument* doc = context.load_document_from_memory(R"rml(<rml><head><style>
  tab { display: inline-block; width: 100px; height: 30px; }
  panel { display: block; }
  input, button, p { display: block; width: 200px; height: 20px; tab-index: auto; }
  sliderbar { width: 20px; height: 20px; }
</style></head><body><div data-model="settings">
<tabset id="tabs">
  <tab id="t0">General</tab>
  <panel id="general">
    <p id="title">{{ name | upper }}</p>
    <input id="enabled" type="checkbox" data-checked="enabled"/>
    <input id="volume" type="range" min="0" max="100" step="5" data-value="volume"/>
  </panel>
  <tab id="t1">Controls</tab>
  <panel id="controls">
    <div data-for="row, r : inputs.array"><button data-for="key, k : row" data-event-click="set_input_binding(r, k)">{{ key }}</button></div>
  </panel>
</tabset></div></body></rml>)rml", "settings.rml");
    ASSERT_NE(doc, nullptr);
    context.update();
    Input& input = context.input();
    // A failed assertion inside the lambda leaves the lambda only; the test itself goes on. The
    // box must be present, so an element in a panel that is not showing cannot be clicked. The
    // offset of 5 fits the smallest target, which is 20 pixels high.
    auto click_on = [&](Element* e) {
        ASSERT_NE(e, nullptr);
        const LayoutBox& b = e->box();
        ASSERT_TRUE(b.present);
        input.process_mouse_move(static_cast<int>(b.left) + 5, static_cast<int>(b.top) + 5);
        input.process_mouse_button_down(0);
        input.process_mouse_button_up(0);
    };
    auto* tabs = dynamic_cast<TabSet*>(doc->get_element_by_id("tabs"));
    auto* enabled = dynamic_cast<InputControl*>(doc->get_element_by_id("enabled"));
    auto* volume = dynamic_cast<InputControl*>(doc->get_element_by_id("volume"));
    ASSERT_NE(tabs, nullptr);
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(doc->get_element_by_id("title")->inner_rml(), "VANTOR");
    EXPECT_TRUE(enabled->checked());
    EXPECT_EQ(volume->value(), "40");

    click_on(enabled);
    EXPECT_FALSE(values.enabled);
    input.focus_element(volume);
    // The range has a step of 5, so one key press goes from 40 to 45 and is written to the model
    // at once.
    input.process_key_down(Key::Right);
    EXPECT_EQ(values.volume, 45);

    std::vector<int> tab_changes;
    // Added after loading, so only changes made by the test are recorded. The default of -1 would
    // show an event that carries no tab_index.
    tabs->add_event_listener("tabchange", [&](Event& e) { tab_changes.push_back(e.get_int("tab_index", -1)); });
    click_on(doc->get_element_by_id("t1"));
    EXPECT_EQ(tab_changes, std::vector<int>{1});
    EXPECT_FALSE(doc->get_element_by_id("general")->box().present);
    // The button showing "B" is row 3, key 1.
    Element* b_button = nullptr;
    // A walk over the subtree with its own stack. It visits later children first, not in document
    // order, which does no harm because one key alone reads "B". The raw pointers require that the
    // tree is left unchanged during the walk.
    std::vector<Element*> pending = {doc->get_element_by_id("controls")};
    while (!pending.empty() && b_button == nullptr) {
        Element* e = pending.back();
        pending.pop_back();
        if (e->tag() == "button" && e->inner_rml() == "B") b_button = e;
        for (const auto& c : e->children()) pending.push_back(c.get());
    }
    // Works only because the second tab was opened before; until then the buttons of this panel
    // are not on show. A search that found nothing is caught by the null check in click_on.
    click_on(b_button);
    EXPECT_EQ(bound, (std::vector<std::pair<int, int>>{{3, 1}}));

    // These writes go past the model, so each of the three variables is marked by itself before
    // the update.
    values.name = "halden";
    values.volume = 100;
    values.enabled = true;
    m->dirty_variable("name");
    m->dirty_variable("volume");
    m->dirty_variable("enabled");
    context.update();
    EXPECT_EQ(doc->get_element_by_id("title")->inner_rml(), "HALDEN");
    EXPECT_EQ(volume->value(), "100");
    EXPECT_TRUE(enabled->has_pseudo_class(PseudoClass::Checked));
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

}  // namespace
