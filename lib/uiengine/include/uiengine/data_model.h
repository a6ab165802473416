#pragma once
// Data models: named sets of variables the game binds from code, which
// documents read and write through their data-* attributes. A model belongs
// to one context; documents name it with `data-model`.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace uiengine {

class Element;

// The values that cross between a model and its documents.
class Variant {
public:
    enum class Type { Empty, Int, U64, Bool, String };

    Variant() = default;
    Variant(int value) : value_(value) {}
    Variant(std::uint64_t value) : value_(value) {}
    Variant(bool value) : value_(value) {}
    Variant(std::string value) : value_(std::move(value)) {}
    Variant(std::string_view value) : value_(std::string(value)) {}
    Variant(const char* value) : value_(std::string(value)) {}

    Type type() const { return static_cast<Type>(value_.index()); }
    bool empty() const { return type() == Type::Empty; }
    // Conversions as a document reads them: numbers from decimal text, a
    // string is true unless empty, "0" or "false"; what does not convert
    // reads 0.
    int to_int() const;
    std::uint64_t to_u64() const;
    bool to_bool() const;
    std::string to_string() const;
    // Whether the value is (or is text that reads fully as) a whole number,
    // and which.
    bool to_number(long double& out) const;

    // Same type and value.
    bool operator==(const Variant& other) const { return value_ == other.value_; }
    bool operator!=(const Variant& other) const { return value_ != other.value_; }

private:
    std::variant<std::monostate, int, std::uint64_t, bool, std::string> value_;
};

// One step of an address: a member by name, or an index when `name` is empty.
struct DataAddressEntry {
    std::string name;
    int index = -1;
};
using DataAddress = std::vector<DataAddressEntry>;

class DataVariable;

// How a bound value is read, written and walked. Scalars get and set;
// arrays give their size and children by index; structs give children by
// name. Custom definitions derive from this for the game's own types.
class VariableDefinition {
public:
    enum class Kind { Scalar, Array, Struct };

    explicit VariableDefinition(Kind kind) : kind_(kind) {}
    virtual ~VariableDefinition() = default;
    Kind kind() const { return kind_; }

    // False when the value cannot be read or written (a member of an array
    // or struct type, a read-only value).
    virtual bool get(void* pointer, Variant& out);
    virtual bool set(void* pointer, const Variant& value);
    virtual int size(void* pointer);
    // An invalid variable when there is no such child.
    virtual DataVariable child(void* pointer, const DataAddressEntry& entry);

private:
    Kind kind_;
};

// A definition and the object it describes; invalid when the definition is null.
class DataVariable {
public:
    DataVariable() = default;
    DataVariable(VariableDefinition* definition, void* pointer) : definition_(definition), pointer_(pointer) {}

    explicit operator bool() const { return definition_ != nullptr; }
    VariableDefinition::Kind kind() const { return definition_->kind(); }
    bool get(Variant& out) const { return definition_ != nullptr && definition_->get(pointer_, out); }
    bool set(const Variant& value) const { return definition_ != nullptr && definition_->set(pointer_, value); }
    int size() const { return definition_ != nullptr ? definition_->size(pointer_) : 0; }
    DataVariable child(const DataAddressEntry& entry) const {
        return definition_ != nullptr ? definition_->child(pointer_, entry) : DataVariable();
    }

private:
    VariableDefinition* definition_ = nullptr;
    void* pointer_ = nullptr;
};

// The arguments a document passes to an event callback or a transform.
// Reading past the end gives an empty value and one error line naming the
// callee, never a read outside the list.
class DataArguments {
public:
    DataArguments(std::string callee, std::vector<Variant> values) : callee_(std::move(callee)), values_(std::move(values)) {}
    std::size_t size() const { return values_.size(); }
    const Variant& operator[](std::size_t index) const;
    const std::vector<Variant>& values() const { return values_; }

private:
    std::string callee_;
    std::vector<Variant> values_;
    static const Variant empty_;
};

// `element` is the one whose data-event-* attribute made the call.
using DataEventCallback = std::function<void(Element& element, const DataArguments& arguments)>;
using DataTransform = std::function<Variant(const Variant& value, const DataArguments& arguments)>;
using DataGetter = std::function<void(Variant& out)>;
using DataSetter = std::function<void(const Variant& value)>;

class DataModel {
public:
    explicit DataModel(std::string name) : name_(std::move(name)) {}
    ~DataModel();
    DataModel(const DataModel&) = delete;
    DataModel& operator=(const DataModel&) = delete;

    const std::string& name() const { return name_; }

    // Each binding fails, with one warning, when the name is taken or is no
    // identifier. The bound objects must outlive the model.
    bool bind(std::string_view name, bool* value);
    bool bind(std::string_view name, int* value);
    bool bind(std::string_view name, std::string* value);
    bool bind(std::string_view name, std::vector<std::string>* value);
    // A value read (and, with a setter, written) through functions.
    bool bind_function(std::string_view name, DataGetter getter, DataSetter setter = {});
    // A custom definition; it must outlive the model.
    bool bind_custom(std::string_view name, VariableDefinition* definition, void* pointer);
    bool bind_event_callback(std::string_view name, DataEventCallback callback);
    bool register_transform(std::string_view name, DataTransform transform);

    // What reads the variable is brought up to date on the context's next update.
    void dirty_variable(std::string_view name);
    void dirty_all_variables();
    bool is_variable_dirty(std::string_view name) const;

    // Invalid when unknown.
    DataVariable variable(std::string_view name) const;
    // Walks the address from a top-level variable; invalid at the first
    // step that does not exist.
    DataVariable resolve(const DataAddress& address) const;
    const DataEventCallback* event_callback(std::string_view name) const;
    const DataTransform* transform(std::string_view name) const;

    // Taken by the context's update: the names marked since, or all.
    bool take_dirty(std::set<std::string, std::less<>>& names);

private:
    bool add_variable(std::string_view name, DataVariable variable);
    bool check_name(std::string_view name, std::string_view what) const;

    std::string name_;
    std::map<std::string, DataVariable, std::less<>> variables_;
    std::vector<std::unique_ptr<VariableDefinition>> owned_;
    std::map<std::string, DataEventCallback, std::less<>> callbacks_;
    std::map<std::string, DataTransform, std::less<>> transforms_;
    std::set<std::string, std::less<>> dirty_;
    bool all_dirty_ = false;
};

}  // namespace uiengine
