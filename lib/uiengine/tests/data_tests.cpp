// Data models and document binding: variables of every bound kind read and
// written through their definitions, and one table of document snippets
// against a model built here, as the settings menu binds its controls.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "log_capture.h"
#include "uiengine/context.h"
#include "uiengine/data_model.h"

namespace {

using namespace uiengine;
using uiengine_tests::LogCapture;

// Input bindings as the settings menu holds them: rows of keys per action,
// reached as `inputs.array[action][slot]` or by the action's name,
// `inputs.jump[slot]`. A name that is no action reads empty.
struct Inputs {
    std::vector<std::string> actions;
    std::vector<std::vector<std::string>> keys;
};

class KeyListDefinition final : public VariableDefinition {
public:
    KeyListDefinition() : VariableDefinition(Kind::Array) {}
    int size(void* p) override { return static_cast<int>(static_cast<std::vector<std::string>*>(p)->size()); }
    DataVariable child(void* p, const DataAddressEntry& entry) override;
};

class KeyDefinition final : public VariableDefinition {
public:
    KeyDefinition() : VariableDefinition(Kind::Scalar) {}
    bool get(void* p, Variant& out) override { return out = *static_cast<std::string*>(p), true; }
    bool set(void* p, const Variant& v) override { return *static_cast<std::string*>(p) = v.to_string(), true; }
};

KeyDefinition key_definition;
KeyListDefinition key_list_definition;

DataVariable KeyListDefinition::child(void* p, const DataAddressEntry& entry) {
    auto& keys = *static_cast<std::vector<std::string>*>(p);
    if (!entry.name.empty() || entry.index < 0 || entry.index >= static_cast<int>(keys.size())) return {};
    return {&key_definition, &keys[static_cast<std::size_t>(entry.index)]};
}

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

class InputsDefinition final : public VariableDefinition {
public:
    InputsDefinition() : VariableDefinition(Kind::Struct) {}
    DataVariable child(void* p, const DataAddressEntry& entry) override {
        auto& inputs = *static_cast<Inputs*>(p);
        if (entry.name == "array") return {&key_table_definition, &inputs};
        for (std::size_t i = 0; i < inputs.actions.size(); ++i) {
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
    std::uint64_t big = 18446744073709551615u;
};

DataModel* build_model(Context& context, Values& values) {
    DataModel* m = context.create_data_model("settings");
    if (m == nullptr) return nullptr;
    m->bind("enabled", &values.enabled);
    m->bind("count", &values.count);
    m->bind("name", &values.name);
    m->bind("labels", &values.labels);
    m->bind_custom("inputs", &inputs_definition, &values.inputs);
    m->bind_function("volume", [&values](Variant& out) { out = values.volume; },
                     [&values](const Variant& v) { values.volume = v.to_int(); });
    m->bind_function("big", [&values](Variant& out) { out = values.big; });
    m->register_transform("upper", [](const Variant& v, const DataArguments&) {
        std::string s = v.to_string();
        for (char& c : s) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        return Variant(s);
    });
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
    EXPECT_EQ(log.lines.size(), 0u);
    // A second model of one name fails, and so do taken or malformed names.
    EXPECT_EQ(context.create_data_model("settings"), nullptr);
    EXPECT_EQ(context.create_data_model(""), nullptr);
    EXPECT_FALSE(m->bind("count", &values.count));
    EXPECT_FALSE(m->bind("2nd", &values.count));
    EXPECT_FALSE(m->register_transform("upper", [](const Variant& v, const DataArguments&) { return v; }));
    EXPECT_EQ(log.lines.size(), 5u);
    EXPECT_EQ(context.data_model("settings"), m);

    struct Row {
        DataAddress address;
        Variant read;
        Variant write;   // empty: read-only or not a scalar
        Variant after;   // what reads back
    };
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
        SCOPED_TRACE(r.address.front().name + "/" + std::to_string(r.address.size()));
        const DataVariable v = m->resolve(r.address);
        ASSERT_TRUE(v);
        Variant got;
        EXPECT_TRUE(v.get(got));
        EXPECT_EQ(got, r.read);
        if (!r.write.empty()) EXPECT_TRUE(v.set(r.write));
        Variant again;
        v.get(again);
        EXPECT_EQ(again, r.after);
    }
    // Read-only functions refuse writes; arrays and structs have no value
    // and give sizes; missing steps are invalid.
    EXPECT_FALSE(m->variable("big").set(Variant(1)));
    EXPECT_EQ(m->variable("labels").size(), 3);
    EXPECT_EQ(m->resolve({{"inputs"}, {"array"}}).size(), 4);
    Variant none;
    EXPECT_FALSE(m->variable("inputs").get(none));
    EXPECT_FALSE(m->resolve({{"labels"}, {"", 3}}));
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
    int seen = -1;
    ASSERT_TRUE(m->bind_event_callback("set_input_binding", [&](Element&, const DataArguments& args) {
        seen = args[0].to_int() * 10 + args[1].to_int();
    }));
    EXPECT_FALSE(m->bind_event_callback("count", [](Element&, const DataArguments&) {}));
    Element element("div");
    (*m->event_callback("set_input_binding"))(element, DataArguments("set_input_binding", {Variant(3), Variant(1)}));
    EXPECT_EQ(seen, 31);
    EXPECT_EQ(log.lines.size(), 1u);  // the refused "count" callback
    (*m->event_callback("set_input_binding"))(element, DataArguments("set_input_binding", {Variant(3)}));
    EXPECT_EQ(seen, 30);
    ASSERT_EQ(log.errors, 1);
    EXPECT_NE(log.lines.back().find("set_input_binding"), std::string::npos) << log.lines.back();
    EXPECT_TRUE(context.remove_data_model("settings"));
    EXPECT_NE(context.create_data_model("settings"), nullptr);
}

}  // namespace
