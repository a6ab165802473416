/*
 * Binds named values, functions, event callbacks and transforms to a data model and moves their
 * contents through one Variant type. A variable pairs a definition, which knows how to access a
 * type, with an untyped pointer to the data. Resolving an address looks up its first entry by name
 * and then asks one definition after another for a child. Variables and callbacks share one set of
 * names, while transforms have their own. Code that changes a bound value reports it by name, and
 * the names gather until take_dirty() hands them over. Values bound by pointer stay with the
 * caller and must outlive their use through the model.
 */
#include "uiengine/data_model.h"

#include <charconv>
#include <limits>

#include "uiengine/log.h"

namespace uiengine {
namespace {

// Succeeds only if the whole text is a number: " -12 " gives -12, while "1.5", "12px" and "--3"
// fail. On failure `out` is left as it was.
bool parse_whole(std::string_view text, long double& out) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (text.empty()) return false;
    bool negative = false;
    if (text.front() == '-' || text.front() == '+') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::uint64_t magnitude = 0;
    // Digits above the 64-bit range come back as an error here, so they fail instead of wrapping.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error != std::errc() || end != text.data() + text.size()) return false;
    // Negated after the conversion, because negating the unsigned magnitude would wrap.
    out = negative ? -static_cast<long double>(magnitude) : static_cast<long double>(magnitude);
    return true;
}

template <typename T>
T clamp_to(long double v) {
    // The limits are tested before the cast, since converting a floating value outside the range
    // of T is undefined. As an int 3000000000 becomes 2147483647, and as an unsigned value -5
    // becomes 0.
    if (v <= static_cast<long double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    if (v >= static_cast<long double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return static_cast<T>(v);
}

// Plain values bound by pointer.
class BoolDefinition final : public VariableDefinition {
public:
    BoolDefinition() : VariableDefinition(Kind::Scalar) {}
    // The comma operator stores the value first and then yields true; the scalar definitions below
    // do the same.
    bool get(void* p, Variant& out) override { return out = *static_cast<bool*>(p), true; }
    bool set(void* p, const Variant& v) override { return *static_cast<bool*>(p) = v.to_bool(), true; }
};

class IntDefinition final : public VariableDefinition {
public:
    IntDefinition() : VariableDefinition(Kind::Scalar) {}
    bool get(void* p, Variant& out) override { return out = *static_cast<int*>(p), true; }
    bool set(void* p, const Variant& v) override { return *static_cast<int*>(p) = v.to_int(), true; }
};

class StringDefinition final : public VariableDefinition {
public:
    StringDefinition() : VariableDefinition(Kind::Scalar) {}
    bool get(void* p, Variant& out) override { return out = *static_cast<std::string*>(p), true; }
    bool set(void* p, const Variant& v) override { return *static_cast<std::string*>(p) = v.to_string(), true; }
};

// These hold no data of their own, so one instance serves all values of its type and the pointer
// passed in tells them apart.
StringDefinition string_definition;
BoolDefinition bool_definition;
IntDefinition int_definition;

class StringArrayDefinition final : public VariableDefinition {
public:
    StringArrayDefinition() : VariableDefinition(Kind::Array) {}
    // A vector can hold more entries than an int can count, hence the clamp.
    int size(void* p) override { return clamp_to<int>(static_cast<long double>(static_cast<std::vector<std::string>*>(p)->size())); }
    DataVariable child(void* p, const DataAddressEntry& entry) override {
        auto& v = *static_cast<std::vector<std::string>*>(p);
        // An entry with a name asks for a member, which an array does not have. The sign is tested
        // before the cast to an unsigned size.
        if (!entry.name.empty() || entry.index < 0 || static_cast<std::size_t>(entry.index) >= v.size()) return {};
        // Points straight into the vector, so the result is good only until the vector reallocates
        // or shrinks; resolve again after changing it.
        return {&string_definition, &v[static_cast<std::size_t>(entry.index)]};
    }
};

StringArrayDefinition string_array_definition;

// Here the state is in the definition and the pointer is ignored, so each bound function needs an
// instance of its own.
class FunctionDefinition final : public VariableDefinition {
public:
    FunctionDefinition(DataGetter getter, DataSetter setter)
        : VariableDefinition(Kind::Scalar), getter_(std::move(getter)), setter_(std::move(setter)) {}
    bool get(void*, Variant& out) override {
        if (!getter_) return false;
        getter_(out);
        return true;
    }
    bool set(void*, const Variant& v) override {
        // Without a setter the variable is read-only, and the caller learns of it by the false.
        if (!setter_) return false;
        setter_(v);
        return true;
    }

private:
    DataGetter getter_;
    DataSetter setter_;
};

// Keeps names to ASCII letters, digits and '_', with no digit first: "row2" passes, "2row" and
// "a.b" do not. Dots and brackets are left to address syntax.
bool is_identifier(std::string_view name) {
    if (name.empty()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
    }
    return true;
}

}  // namespace

// False means there is no number to read, which to_int() and to_u64() turn into 0. The text "true"
// is no number either, so it gives 0 there although to_bool() finds it true.
bool Variant::to_number(long double& out) const {
    switch (type()) {
        case Type::Int: out = std::get<int>(value_); return true;
        case Type::U64: out = static_cast<long double>(std::get<std::uint64_t>(value_)); return true;
        case Type::Bool: out = std::get<bool>(value_) ? 1 : 0; return true;
        case Type::String: return parse_whole(std::get<std::string>(value_), out);
        case Type::Empty: break;
    }
    return false;
}

int Variant::to_int() const {
    long double v = 0;
    return to_number(v) ? clamp_to<int>(v) : 0;
}

std::uint64_t Variant::to_u64() const {
    long double v = 0;
    return to_number(v) ? clamp_to<std::uint64_t>(v) : 0;
}

bool Variant::to_bool() const {
    switch (type()) {
        case Type::Int: return std::get<int>(value_) != 0;
        case Type::U64: return std::get<std::uint64_t>(value_) != 0;
        case Type::Bool: return std::get<bool>(value_);
        case Type::String: {
            const std::string& s = std::get<std::string>(value_);
            // Compared exactly and without trimming, so "False", "00" and " " all count as true.
            return !s.empty() && s != "0" && s != "false";
        }
        case Type::Empty: break;
    }
    return false;
}

std::string Variant::to_string() const {
    switch (type()) {
        case Type::Int: return std::to_string(std::get<int>(value_));
        case Type::U64: return std::to_string(std::get<std::uint64_t>(value_));
        case Type::Bool: return std::get<bool>(value_) ? "true" : "false";
        case Type::String: return std::get<std::string>(value_);
        case Type::Empty: break;
    }
    return {};
}

// Defaults for what a kind does not support: a scalar has size 0 and no children, and an array
// refuses get and set.
bool VariableDefinition::get(void*, Variant&) { return false; }
bool VariableDefinition::set(void*, const Variant&) { return false; }
int VariableDefinition::size(void*) { return 0; }
DataVariable VariableDefinition::child(void*, const DataAddressEntry&) { return {}; }

// Has static lifetime so that a read past the end can still return a reference.
const Variant DataArguments::empty_;

const Variant& DataArguments::operator[](std::size_t index) const {
    if (index < values_.size()) return values_[index];
    // The message counts from one: index 2 with two values given is reported as argument 3 of 2.
    log_message(LogLevel::Error, "'" + callee_ + "' reads argument " + std::to_string(index + 1) + " of " +
                                     std::to_string(values_.size()) + " given; it reads empty");
    return empty_;
}

DataModel::~DataModel() = default;

// `what` goes into the messages but also selects the table: exactly "transform" looks among
// transforms, any other word among variables and callbacks together. The first binding of a name
// stays.
bool DataModel::check_name(std::string_view name, std::string_view what) const {
    if (!is_identifier(name)) {
        log_message(LogLevel::Warning, "data model '" + name_ + "': '" + std::string(name) + "' is no name for a " + std::string(what));
        return false;
    }
    const bool taken = what == "transform" ? transforms_.count(name) != 0
                                           : variables_.count(name) != 0 || callbacks_.count(name) != 0;
    if (taken) {
        log_message(LogLevel::Warning, "data model '" + name_ + "': '" + std::string(name) + "' is bound already");
        return false;
    }
    return true;
}

bool DataModel::add_variable(std::string_view name, DataVariable variable) {
    if (!check_name(name, "variable")) return false;
    variables_.emplace(std::string(name), variable);
    return true;
}

// A null pointer is refused before the name is looked at, so that case logs nothing.
bool DataModel::bind(std::string_view name, bool* value) { return value != nullptr && add_variable(name, {&bool_definition, value}); }
bool DataModel::bind(std::string_view name, int* value) { return value != nullptr && add_variable(name, {&int_definition, value}); }
bool DataModel::bind(std::string_view name, std::string* value) {
    return value != nullptr && add_variable(name, {&string_definition, value});
}
bool DataModel::bind(std::string_view name, std::vector<std::string>* value) {
    return value != nullptr && add_variable(name, {&string_array_definition, value});
}

bool DataModel::bind_function(std::string_view name, DataGetter getter, DataSetter setter) {
    // The getter is required and the setter optional. The name is checked before the definition is
    // made, so a refused name leaves nothing in `owned_`.
    if (!getter || !check_name(name, "variable")) return false;
    owned_.push_back(std::make_unique<FunctionDefinition>(std::move(getter), std::move(setter)));
    // The variable keeps a raw pointer to the definition, while `owned_` keeps the object alive.
    variables_.emplace(std::string(name), DataVariable(owned_.back().get(), nullptr));
    return true;
}

// The definition is not taken into `owned_`; it stays the caller's and must outlive its use here.
// A null `pointer` is passed on as it is.
bool DataModel::bind_custom(std::string_view name, VariableDefinition* definition, void* pointer) {
    return definition != nullptr && add_variable(name, {definition, pointer});
}

bool DataModel::bind_event_callback(std::string_view name, DataEventCallback callback) {
    if (!callback || !check_name(name, "callback")) return false;
    callbacks_.emplace(std::string(name), std::move(callback));
    return true;
}

bool DataModel::register_transform(std::string_view name, DataTransform transform) {
    if (!transform || !check_name(name, "transform")) return false;
    transforms_.emplace(std::string(name), std::move(transform));
    return true;
}

void DataModel::dirty_variable(std::string_view name) {
    // Only top-level names are known here, so a change to `a.b` has to be reported as `a`. Unknown
    // names are dropped.
    if (variables_.count(name) != 0) dirty_.emplace(name);
}

void DataModel::dirty_all_variables() { all_dirty_ = true; }

bool DataModel::is_variable_dirty(std::string_view name) const { return all_dirty_ || dirty_.count(name) != 0; }

DataVariable DataModel::variable(std::string_view name) const {
    const auto it = variables_.find(name);
    return it != variables_.end() ? it->second : DataVariable();
}

DataVariable DataModel::resolve(const DataAddress& address) const {
    if (address.empty() || address.front().name.empty()) return {};
    DataVariable v = variable(address.front().name);
    // Stops at the first step that has no child. For names[2] this looks up `names` and then asks
    // its definition for the child with index 2.
    for (std::size_t i = 1; i < address.size() && v; ++i) v = v.child(address[i]);
    return v;
}

const DataEventCallback* DataModel::event_callback(std::string_view name) const {
    const auto it = callbacks_.find(name);
    return it != callbacks_.end() ? &it->second : nullptr;
}

const DataTransform* DataModel::transform(std::string_view name) const {
    const auto it = transforms_.find(name);
    return it != transforms_.end() ? &it->second : nullptr;
}

// True means everything counts as changed, and `names` then holds just those that were also marked
// one by one, so a caller must look at the result first.
bool DataModel::take_dirty(std::set<std::string, std::less<>>& names) {
    const bool all = all_dirty_;
    names = std::move(dirty_);
    // A set that was moved from is in an unspecified state, so it is emptied explicitly before new
    // names gather.
    dirty_.clear();
    all_dirty_ = false;
    return all;
}

}  // namespace uiengine
