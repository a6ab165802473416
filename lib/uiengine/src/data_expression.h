#pragma once
// The expression language of data bindings: addresses into a model (a.b,
// a[i]), whole numbers, quoted strings, true and false, ! == != < > <= >=
// && || ?: + and `value | transform(arguments)`; and the statements of
// data-event-* attributes: calls `name(arguments)` and assignments
// `address = expression`, separated by ';'.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "uiengine/data_model.h"

namespace uiengine::data {

struct Node;
using NodePtr = std::unique_ptr<Node>;

struct Node {
    enum class Kind { Literal, Address, Not, Binary, Ternary, Transform };
    Kind kind = Kind::Literal;
    Variant literal;
    // Address: the first name, then members (non-empty `member`) or index
    // expressions. Transform: its name, the value then the arguments in
    // `operands`. Binary: the operator.
    std::string name;
    struct Step {
        std::string member;
        NodePtr index;
    };
    std::vector<Step> steps;
    std::string op;
    std::vector<NodePtr> operands;
};

struct Statement {
    // A call when `callee` is set, else `target = value`.
    std::string callee;
    std::vector<NodePtr> arguments;
    NodePtr target;
    NodePtr value;
};

// Null, with the cause in `error`, when the text is no expression.
NodePtr parse_expression(std::string_view text, std::string& error);
bool parse_statements(std::string_view text, std::vector<Statement>& out, std::string& error);

// Names a data-for row gives: the item (an address in the model) and its index.
struct Scope {
    struct Alias {
        bool is_index = false;
        int index = 0;
        DataAddress address;
    };
    std::shared_ptr<const Scope> parent;
    std::map<std::string, Alias, std::less<>> aliases;
    const Alias* find(std::string_view name) const;
};

class Evaluator {
public:
    Evaluator(const DataModel& model, const Scope* scope) : model_(model), scope_(scope) {}

    Variant evaluate(const Node& node) const;
    // The variable an address node names, and the address it resolved to;
    // invalid when it names none (or an index alias).
    DataVariable resolve(const Node& address, DataAddress* resolved = nullptr) const;
    // The top-level variables an expression reads; with the first unknown
    // name or transform in `error`.
    void collect(const Node& node, std::set<std::string, std::less<>>& roots, std::string& error) const;

private:
    bool address_of(const Node& address, DataAddress& out) const;

    const DataModel& model_;
    const Scope* scope_;
};

}  // namespace uiengine::data
