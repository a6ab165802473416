/*
 * Turns expression and statement text into Node trees and computes their values against a data
 * model. Parsing is recursive descent over one current token: each precedence level calls the next
 * tighter one, and a null node travels back up once an error is recorded. Evaluation walks the
 * finished tree, looking names up in the chain of Scope aliases before the model, and yields an
 * empty Variant for what can't be resolved. Unknown variables and transforms are reported by
 * collect, which walks the same tree without computing it and gathers the model variables it
 * depends on.
 */
#include "data_expression.h"

#include <limits>

namespace uiengine::data {
namespace {

// Deeper nesting than this is refused, so that no text can exhaust the
// stack of the recursive parser.
constexpr int max_nesting = 64;

// For names, symbols and strings `text` is what the parser compares or stores; `value` is filled
// for numbers and strings only. A default Token is the End token.
struct Token {
    enum class Type { End, Name, Number, String, Symbol };
    Type type = Type::End;
    std::string text;
    Variant value;
};

// Holds one token of lookahead in token_, with pos_ just past it. The parser keeps a view of the
// text, so the text must outlive it; tokens and nodes own copies.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) { advance(); }

    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    bool at_end() const { return token_.type == Token::Type::End; }
    // The type is checked as well as the text, so a quoted ')' is not mistaken for a closing
    // parenthesis.
    bool at(std::string_view symbol) const { return token_.type == Token::Type::Symbol && token_.text == symbol; }

    NodePtr expression() { return pipe(0); }

    // Reads either a call such as `add(1, x)` or an assignment such as `a.b = x + 1`. Only a plain
    // name can be called: in `a.b(1)` the character after `a` is a dot, so it is read as an
    // assignment target and fails for want of '='.
    bool statement(Statement& out) {
        if (token_.type != Token::Type::Name) return fail("a statement starts with a name"), false;
        if (peek_is('(')) {
            out.callee = token_.text;
            // The first advance makes '(' the current token, the second moves to the first
            // argument or ')', which is where arguments() expects to start.
            advance();
            advance();  // (
            if (!arguments(out.arguments, 0)) return false;
            return true;
        }
        out.target = address(0);
        if (!out.target) return false;
        if (!at("=")) return fail("expected '=' or '(' after '" + out.target->name + "'"), false;
        advance();
        out.value = expression();
        return out.value != nullptr;
    }

    // Reports text left over after a complete parse. `a - 3` ends up here, because no binary minus
    // exists and the parser stops at '-'.
    void expect_end() {
        if (!failed() && !at_end()) fail("unexpected '" + token_.text + "'");
    }
    void advance() { token_ = next(); }

private:
    // Keeps the first cause only. Callers go on failing as they unwind, and their later messages
    // would hide the real one.
    void fail(std::string cause) {
        if (error_.empty()) error_ = std::move(cause);
    }

    // Looks at the raw text after the current token, skipping blanks, without consuming anything.
    bool peek_is(char c) const {
        std::size_t i = pos_;
        while (i < text_.size() && (text_[i] == ' ' || text_[i] == '\t' || text_[i] == '\n' || text_[i] == '\r')) ++i;
        return i < text_.size() && text_[i] == c;
    }

    Token next() {
        Token t;
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r')) ++pos_;
        // At the end of the text this returns End again on each further call, so advancing too
        // often does no harm.
        if (pos_ >= text_.size()) return t;
        const char c = text_[pos_];
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') {
            const std::size_t start = pos_;
            while (pos_ < text_.size() && ((text_[pos_] >= 'a' && text_[pos_] <= 'z') || (text_[pos_] >= 'A' && text_[pos_] <= 'Z') ||
                                           (text_[pos_] >= '0' && text_[pos_] <= '9') || text_[pos_] == '_')) {
                ++pos_;
            }
            t.type = Token::Type::Name;
            t.text = std::string(text_.substr(start, pos_ - start));
            return t;
        }
        if (c >= '0' && c <= '9') {
            const std::size_t start = pos_;
            std::uint64_t v = 0;
            bool overflow = false;
            while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
                const std::uint64_t digit = static_cast<std::uint64_t>(text_[pos_] - '0');
                // Tests before multiplying whether v * 10 + digit would pass the 64-bit maximum
                // 18446744073709551615. With v = 1844674407370955161, digit 5 still fits, while
                // digit 6 lowers the bound to 1844674407370955160 and is flagged.
                if (v > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) overflow = true;
                v = v * 10 + digit;
                ++pos_;
            }
            t.type = Token::Type::Number;
            t.text = std::string(text_.substr(start, pos_ - start));
            // Reported after the loop so that the message shows all the digits.
            if (overflow) fail("the number " + t.text + " is too large");
            // Gives `1.5` a clear message; otherwise it would be split into 1, '.' and 5 and fail
            // as an unexpected symbol.
            if (pos_ < text_.size() && (text_[pos_] == '.' || text_[pos_] == 'e')) fail("only whole numbers are read: " + t.text + text_[pos_]);
            // Values up to 2147483647 become int, larger ones unsigned 64-bit. The type matters
            // later, since addition picks its result type from its operands.
            if (v <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
                t.value = Variant(static_cast<int>(v));
            } else {
                t.value = Variant(v);
            }
            return t;
        }
        if (c == '\'' || c == '"') {
            std::string s;
            ++pos_;
            while (pos_ < text_.size() && text_[pos_] != c) {
                // A backslash is dropped and the character after it taken literally, so 'it\'s'
                // gives it's, and \n gives the letter n, not a line break.
                if (text_[pos_] == '\\' && pos_ + 1 < text_.size()) ++pos_;
                s += text_[pos_++];
            }
            if (pos_ >= text_.size()) {
                fail("a string is not closed");
            } else {
                ++pos_;
            }
            t.type = Token::Type::String;
            t.text = s;
            t.value = Variant(std::move(s));
            return t;
        }
        // Two-character symbols are tried before single ones; otherwise `a || b` would be read as
        // two pipes and `<=` as '<' followed by '='.
        static constexpr std::string_view two[] = {"==", "!=", "<=", ">=", "&&", "||"};
        for (std::string_view s : two) {
            if (text_.substr(pos_, 2) == s) {
                pos_ += 2;
                t.type = Token::Type::Symbol;
                t.text = std::string(s);
                return t;
            }
        }
        if (std::string_view("!<>?:+|()[].,=;-").find(c) != std::string_view::npos) {
            ++pos_;
            t.type = Token::Type::Symbol;
            t.text = std::string(1, c);
            return t;
        }
        fail(std::string("unexpected character '") + c + "'");
        // Jumps to the end so that every later token is End and the parser's loops stop.
        pos_ = text_.size();
        t.type = Token::Type::End;
        return t;
    }

    // Depth grows with each parenthesis, argument, index, ternary branch and '!'. Sixty-four
    // nested parentheses reach depth 64 and pass; the sixty-fifth is refused.
    bool too_deep(int depth) {
        if (depth <= max_nesting) return false;
        fail("the expression is nested too deeply");
        return true;
    }

    // Takes over both operands. A null one makes the result null, which also ends the caller's
    // `while (a && ...)` loop.
    NodePtr binary(std::string op, NodePtr a, NodePtr b) {
        if (!a || !b) return nullptr;
        auto n = std::make_unique<Node>();
        n->kind = Node::Kind::Binary;
        n->op = std::move(op);
        n->operands.push_back(std::move(a));
        n->operands.push_back(std::move(b));
        return n;
    }

    // Appends to `out` without clearing it; pipe() relies on this, having already put the piped
    // value first. A comma must be followed by another argument, so `f(a,)` fails.
    bool arguments(std::vector<NodePtr>& out, int depth) {
        // After '('.
        if (at(")")) {
            advance();
            return true;
        }
        for (;;) {
            NodePtr a = pipe(depth + 1);
            if (!a) return false;
            out.push_back(std::move(a));
            if (at(")")) {
                advance();
                return true;
            }
            if (!at(",")) return fail("expected ',' or ')'"), false;
            advance();
        }
    }

    // The loosest level: in `c ? x : y | f` the transform f gets the result of the whole ternary.
    // Chains nest to the left, so `a | f(b) | g` becomes g applied to f with operands a and b.
    NodePtr pipe(int depth) {
        if (too_deep(depth)) return nullptr;
        NodePtr value = ternary(depth);
        while (value && at("|")) {
            advance();
            if (token_.type != Token::Type::Name) return fail("expected a transform's name after '|'"), nullptr;
            auto n = std::make_unique<Node>();
            n->kind = Node::Kind::Transform;
            n->name = token_.text;
            advance();
            n->operands.push_back(std::move(value));
            if (at("(")) {
                advance();
                if (!arguments(n->operands, depth)) return nullptr;
            }
            value = std::move(n);
        }
        // A bad token can set the error while a node was still built, so the error is checked here
        // and such a tree is discarded.
        return failed() ? nullptr : std::move(value);
    }

    // Both branches recurse into ternary(), so `a ? b : c ? d : e` groups as `a ? b : (c ? d :
    // e)`. A pipe inside a branch needs parentheses.
    NodePtr ternary(int depth) {
        if (too_deep(depth)) return nullptr;
        NodePtr condition = logical_or(depth);
        if (!condition || !at("?")) return condition;
        advance();
        NodePtr yes = ternary(depth + 1);
        if (!yes) return nullptr;
        if (!at(":")) return fail("expected ':' in '?:'"), nullptr;
        advance();
        NodePtr no = ternary(depth + 1);
        if (!no) return nullptr;
        auto n = std::make_unique<Node>();
        n->kind = Node::Kind::Ternary;
        n->operands.push_back(std::move(condition));
        n->operands.push_back(std::move(yes));
        n->operands.push_back(std::move(no));
        return n;
    }

    NodePtr logical_or(int depth) {
        NodePtr a = logical_and(depth);
        while (a && at("||")) {
            advance();
            a = binary("||", std::move(a), logical_and(depth));
        }
        return a;
    }

    NodePtr logical_and(int depth) {
        NodePtr a = equality(depth);
        while (a && at("&&")) {
            advance();
            a = binary("&&", std::move(a), equality(depth));
        }
        return a;
    }

    NodePtr equality(int depth) {
        NodePtr a = relational(depth);
        while (a && (at("==") || at("!="))) {
            std::string op = token_.text;
            advance();
            a = binary(op, std::move(a), relational(depth));
        }
        return a;
    }

    NodePtr relational(int depth) {
        NodePtr a = additive(depth);
        while (a && (at("<") || at(">") || at("<=") || at(">="))) {
            std::string op = token_.text;
            advance();
            a = binary(op, std::move(a), additive(depth));
        }
        return a;
    }

    // Groups to the left, which shows when text is mixed in: `1 + 2 + 'x'` gives 3x, but `'x' + 1
    // + 2` gives x12.
    NodePtr additive(int depth) {
        NodePtr a = unary(depth);
        while (a && at("+")) {
            advance();
            a = binary("+", std::move(a), unary(depth));
        }
        return a;
    }

    // '!' binds tighter than any binary operator, so `!a == b` compares the negation of a with b.
    NodePtr unary(int depth) {
        if (too_deep(depth)) return nullptr;
        if (at("!")) {
            advance();
            NodePtr operand = unary(depth + 1);
            if (!operand) return nullptr;
            auto n = std::make_unique<Node>();
            n->kind = Node::Kind::Not;
            n->operands.push_back(std::move(operand));
            return n;
        }
        if (at("-")) {
            advance();
            if (token_.type != Token::Type::Number) return fail("'-' stands only before a number"), nullptr;
            auto n = std::make_unique<Node>();
            long double v = 0;
            token_.value.to_number(v);
            // The limit is 2147483648, one above the int maximum, so that -2147483648 is accepted.
            // Negating in long double before the cast avoids int overflow.
            if (v > static_cast<long double>(std::numeric_limits<int>::max()) + 1) return fail("the number -" + token_.text + " is too small"), nullptr;
            n->literal = Variant(static_cast<int>(-v));
            advance();
            return n;
        }
        return primary(depth);
    }

    NodePtr primary(int depth) {
        if (token_.type == Token::Type::Number || token_.type == Token::Type::String) {
            auto n = std::make_unique<Node>();
            n->literal = token_.value;
            advance();
            return n;
        }
        // Tested before the general name case below, which would otherwise look up `true` and
        // `false` as variables.
        if (token_.type == Token::Type::Name && (token_.text == "true" || token_.text == "false")) {
            auto n = std::make_unique<Node>();
            n->literal = Variant(token_.text == "true");
            advance();
            return n;
        }
        if (at("(")) {
            advance();
            NodePtr inner = pipe(depth + 1);
            if (!inner) return nullptr;
            if (!at(")")) return fail("expected ')'"), nullptr;
            advance();
            return inner;
        }
        if (token_.type == Token::Type::Name) return address(depth);
        if (at_end()) return fail("the expression ends early"), nullptr;
        return fail("unexpected '" + token_.text + "'"), nullptr;
    }

    // Expects the current token to be a name. Each step has either a member name or an index tree;
    // address_of tells them apart by the empty member, which works because a name token has at
    // least one character.
    NodePtr address(int depth) {
        auto n = std::make_unique<Node>();
        n->kind = Node::Kind::Address;
        n->name = token_.text;
        advance();
        for (;;) {
            if (at(".")) {
                advance();
                if (token_.type != Token::Type::Name) return fail("expected a member's name after '.'"), nullptr;
                n->steps.push_back({token_.text, nullptr});
                advance();
            } else if (at("[")) {
                advance();
                // An index is a full expression, as in `list[i + 1].name`, and is computed anew at
                // each evaluation.
                NodePtr index = pipe(depth + 1);
                if (!index) return nullptr;
                if (!at("]")) return fail("expected ']'"), nullptr;
                advance();
                n->steps.push_back({std::string(), std::move(index)});
            } else {
                return n;
            }
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    Token token_;
    std::string error_;
};

// Fills x and y only for use when the result is true. An empty value never counts as a number, so
// the callers fall back to text.
bool numbers(const Variant& a, const Variant& b, long double& x, long double& y) {
    if (a.empty() || b.empty()) return false;
    return a.to_number(x) && b.to_number(y);
}

}  // namespace

// Returns null and sets `error` on failure; on success `error` is left as it was.
NodePtr parse_expression(std::string_view text, std::string& error) {
    Parser p(text);
    NodePtr n = p.expression();
    p.expect_end();
    if (p.failed()) {
        error = p.error();
        return nullptr;
    }
    return n;
}

// `error` must be empty on entry, since the result is judged by it. A trailing ';' is accepted,
// empty text is not. On failure `out` may already hold the statements read before the error.
bool parse_statements(std::string_view text, std::vector<Statement>& out, std::string& error) {
    Parser p(text);
    while (!p.at_end() && !p.failed()) {
        Statement s;
        if (!p.statement(s)) break;
        out.push_back(std::move(s));
        if (p.at(";")) {
            p.advance();
        } else {
            p.expect_end();
        }
    }
    if (!p.failed() && out.empty()) error = "no statement";
    if (p.failed()) error = p.error();
    return error.empty();
}

// Searches from the innermost scope outwards, so an inner alias hides an outer one of the same
// name. The pointer refers into the scope's own map.
const Scope::Alias* Scope::find(std::string_view name) const {
    for (const Scope* s = this; s != nullptr; s = s->parent.get()) {
        const auto it = s->aliases.find(name);
        if (it != s->aliases.end()) return &it->second;
    }
    return nullptr;
}

bool Evaluator::address_of(const Node& node, DataAddress& out) const {
    const Scope::Alias* alias = scope_ != nullptr ? scope_->find(node.name) : nullptr;
    if (alias != nullptr) {
        // A row index is a computed number with no place in the model, so it has no address.
        if (alias->is_index) return false;
        // The alias's address replaces its name and the steps are appended. If `it` stands for
        // items[2], then `it.name` becomes items, 2, name.
        out = alias->address;
    } else {
        out = {DataAddressEntry{node.name, -1}};
    }
    for (const Node::Step& step : node.steps) {
        if (!step.member.empty()) {
            out.push_back({step.member, -1});
        } else {
            const Variant index = evaluate(*step.index);
            long double v = 0;
            // Refuses what is not a number, is negative or would not fit an int; -1 in particular
            // marks a member entry and can't be used as an index.
            if (!index.to_number(v) || v < 0 || v > std::numeric_limits<int>::max()) return false;
            out.push_back({std::string(), static_cast<int>(v)});
        }
    }
    return true;
}

// `resolved` is written whenever an address could be formed, even if the model finds no variable
// there, and left untouched otherwise.
DataVariable Evaluator::resolve(const Node& node, DataAddress* resolved) const {
    DataAddress address;
    if (node.kind != Node::Kind::Address || !address_of(node, address)) return {};
    DataVariable v = model_.resolve(address);
    if (resolved != nullptr) *resolved = std::move(address);
    return v;
}

Variant Evaluator::evaluate(const Node& node) const {
    switch (node.kind) {
        case Node::Kind::Literal: return node.literal;
        case Node::Kind::Address: {
            const Scope::Alias* alias = scope_ != nullptr ? scope_->find(node.name) : nullptr;
            // Handled before resolve(), which would fail for an index alias. A step on it, as in
            // `i.name`, gives an empty value.
            if (alias != nullptr && alias->is_index) return node.steps.empty() ? Variant(alias->index) : Variant();
            Variant out;
            const DataVariable v = resolve(node);
            if (v) v.get(out);
            return out;
        }
        case Node::Kind::Not: return Variant(!evaluate(*node.operands[0]).to_bool());
        case Node::Kind::Ternary:
            return evaluate(*node.operands[0]).to_bool() ? evaluate(*node.operands[1]) : evaluate(*node.operands[2]);
        case Node::Kind::Transform: {
            const DataTransform* t = model_.transform(node.name);
            if (t == nullptr) return {};
            const Variant value = evaluate(*node.operands[0]);
            std::vector<Variant> arguments;
            // Operand 0 is the piped value, so the arguments start at 1.
            for (std::size_t i = 1; i < node.operands.size(); ++i) arguments.push_back(evaluate(*node.operands[i]));
            return (*t)(value, DataArguments(node.name, std::move(arguments)));
        }
        case Node::Kind::Binary: break;
    }
    const std::string& op = node.op;
    // The right side is evaluated only when the left doesn't decide the result, which is a bool
    // and not one of the operands.
    if (op == "&&") return Variant(evaluate(*node.operands[0]).to_bool() && evaluate(*node.operands[1]).to_bool());
    if (op == "||") return Variant(evaluate(*node.operands[0]).to_bool() || evaluate(*node.operands[1]).to_bool());
    const Variant a = evaluate(*node.operands[0]);
    const Variant b = evaluate(*node.operands[1]);
    long double x = 0, y = 0;
    if (op == "+") {
        // A string on either side makes this a concatenation, even if its text is a number: '1' +
        // 2 gives 12.
        if (a.type() == Variant::Type::String || b.type() == Variant::Type::String || !numbers(a, b, x, y)) {
            return Variant(a.to_string() + b.to_string());
        }
        const long double sum = x + y;
        if (a.type() == Variant::Type::U64 || b.type() == Variant::Type::U64 || sum > std::numeric_limits<int>::max()) {
            // Reached with an unsigned operand or a sum beyond int: 2147483647 + 1 gives unsigned
            // 2147483648. A negative sum becomes 0, so unsigned 3000000000 plus -2147483648 stays
            // positive, but an unsigned 5 plus -7 gives 0.
            return Variant(sum <= 0 ? std::uint64_t{0} : static_cast<std::uint64_t>(std::min(sum, static_cast<long double>(std::numeric_limits<std::uint64_t>::max()))));
        }
        // Two large negative ints stop at the int minimum instead of wrapping.
        return Variant(static_cast<int>(std::max(sum, static_cast<long double>(std::numeric_limits<int>::min()))));
    }
    // Comparisons are numeric when both sides read as numbers, else by text.
    int order;
    if (numbers(a, b, x, y)) {
        order = x < y ? -1 : (x > y ? 1 : 0);
    } else {
        const int c = a.to_string().compare(b.to_string());
        order = c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (op == "==") return Variant(order == 0);
    if (op == "!=") return Variant(order != 0);
    if (op == "<") return Variant(order < 0);
    if (op == ">") return Variant(order > 0);
    if (op == "<=") return Variant(order <= 0);
    // Only '>=' is left, as the parser builds no other binary operators.
    return Variant(order >= 0);
}

// Adds the top-level variable names the tree depends on. Both ternary branches and both sides of
// && and || are visited, though evaluate() may skip one, because a change can switch which of them
// is used.
void Evaluator::collect(const Node& node, std::set<std::string, std::less<>>& roots, std::string& error) const {
    if (node.kind == Node::Kind::Address) {
        const Scope::Alias* alias = scope_ != nullptr ? scope_->find(node.name) : nullptr;
        if (alias != nullptr) {
            // An alias counts as the variable its address starts from: one for items[2] adds
            // items. An index alias adds nothing.
            if (!alias->is_index && !alias->address.empty()) roots.insert(alias->address.front().name);
        } else if (model_.variable(node.name)) {
            roots.insert(node.name);
        } else if (error.empty()) {
            error = "unknown variable '" + node.name + "' in model '" + model_.name() + "'";
        }
        for (const Node::Step& step : node.steps) {
            // In `list[n]` the value also depends on n, so index expressions are walked too.
            if (step.index) collect(*step.index, roots, error);
        }
        return;
    }
    if (node.kind == Node::Kind::Transform && model_.transform(node.name) == nullptr && error.empty()) {
        error = "unknown transform '" + node.name + "' in model '" + model_.name() + "'";
    }
    for (const NodePtr& operand : node.operands) collect(*operand, roots, error);
}

}  // namespace uiengine::data
