/*
 * Turns source text into tokens, follows its braces with a stack of scopes and picks out constants
 * whose literal is a cached RDRAM address, then compares such constants across files.
 * find_definitions() lexes the whole text first: directives come back apart from the other tokens,
 * and the rest is gathered into statements that are examined when they end. Function bodies and
 * braced data are stepped over by matching braces. find_duplicates() works on sites whose overlay
 * the caller has already filled in; declared_overlay() searches the raw text for it, since the
 * lexer drops comments.
 */
#include "addresscheck/address_definitions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <optional>
#include <set>

namespace addresscheck {

namespace {

// Both ends belong to the window. They are 64-bit so that a literal too large for 32 bits is
// compared whole rather than cut down into the range.
constexpr std::uint64_t window_first = 0x80000000u;
constexpr std::uint64_t window_last = 0x80FFFFFFu;

struct Token {
    std::string text;
    int line;
};

bool is_identifier_start(char c) {
    // The cast matters: a char may be negative, and passing a negative value other than EOF to the
    // <cctype> functions is undefined.
    return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_';
}

bool is_identifier_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// The first character is enough to tell a word from a number or punctuation, as the lexer never
// mixes them. Keywords pass as well.
bool is_identifier(const Token& t) {
    return !t.text.empty() && is_identifier_start(t.text[0]);
}

// The value of an integer literal (digit separators and suffixes allowed);
// nothing for a floating literal or anything else.
std::optional<std::uint64_t> integer_value(std::string_view text) {
    if (text.empty() || std::isdigit(static_cast<unsigned char>(text[0])) == 0) return std::nullopt;
    std::string digits;
    for (char c : text) {
        if (c != '\'') digits.push_back(c);
    }
    // None of these suffix letters is a hexadecimal digit, so stripping them cannot eat into the
    // value: 0x80200000uL becomes 0x80200000.
    while (!digits.empty() && std::string_view("uUlLzZ").find(digits.back()) != std::string_view::npos) {
        digits.pop_back();
    }
    int base = 10;
    std::size_t start = 0;
    // from_chars accepts no 0x or 0b prefix, so the base is worked out here and the prefix skipped
    // through start. A lone 0 fails all three size tests and is read as decimal.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        start = 2;
    } else if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'b' || digits[1] == 'B')) {
        base = 2;
        start = 2;
    } else if (digits.size() > 1 && digits[0] == '0') {
        base = 8;
        start = 1;
    }
    std::uint64_t value = 0;
    const char* first = digits.data() + start;
    const char* last = digits.data() + digits.size();
    const auto [end, error] = std::from_chars(first, last, value, base);
    // Everything must have been consumed. This turns away 1.5 (stops at the point), 08 (8 is no
    // octal digit), a user-defined suffix, and values that overflow 64 bits.
    if (error != std::errc() || end != last) return std::nullopt;
    return value;
}

// Goes by value, not spelling: decimal 2149580800 is 0x80200000 and counts. The narrowing loses
// nothing because the window ends below 2^32.
std::optional<std::uint32_t> address_value(const Token& t) {
    const std::optional<std::uint64_t> value = integer_value(t.text);
    if (!value || *value < window_first || *value > window_last) return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

// The one literal of tokens [first, last): a literal, or a literal in parentheses.
std::optional<std::uint32_t> single_address(const std::vector<Token>& tokens, std::size_t first, std::size_t last) {
    // Peels one pair of parentheses per round, so ((0x80200000)) goes from five tokens to three to
    // one. The caller must pass first <= last, as the subtraction is unsigned; an empty range
    // gives nothing.
    while (last - first >= 3 && tokens[first].text == "(" && tokens[last - 1].text == ")") {
        ++first;
        --last;
    }
    if (last - first != 1) return std::nullopt;
    return address_value(tokens[first]);
}

// Splits source text into tokens, leaving out comments, string and character
// literals; preprocessor lines go to `directives`, one token list per line.
class Lexer {
public:
    // Keeps only a view, so the source must stay alive until run() returns. The tokens copy their
    // text and do not depend on it. The position is not reset, so one Lexer serves for one run.
    explicit Lexer(std::string_view source) : s_(source) {}

    void run(std::vector<Token>& tokens, std::vector<std::vector<Token>>& directives) {
        bool line_start = true;
        while (i_ < s_.size()) {
            const char c = s_[i_];
            if (c == '\n') {
                ++line_;
                ++i_;
                line_start = true;
                continue;
            }
            if (std::isspace(static_cast<unsigned char>(c)) != 0) {
                ++i_;
                continue;
            }
            // A '#' opens a directive only when nothing but white space came before it on its
            // line.
            if (line_start && c == '#') {
                directives.push_back(directive());
                continue;
            }
            line_start = false;
            if (std::optional<Token> t = next()) tokens.push_back(*t);
        }
    }

private:
    // Reading past the end gives a null character, so the look-ahead tests need no bounds checks
    // of their own.
    char at(std::size_t k) const { return k < s_.size() ? s_[k] : '\0'; }

    // One preprocessor line, continuation lines included.
    std::vector<Token> directive() {
        std::vector<Token> out;
        ++i_;  // '#'
        while (i_ < s_.size()) {
            const char c = s_[i_];
            if (c == '\\' && at(i_ + 1) == '\n') {
                // Steps over the backslash and the newline together, so the loop does not take
                // that newline for the end of the directive, yet still counts the line.
                i_ += 2;
                ++line_;
                continue;
            }
            // The newline is left in place for run(), which counts it and marks the start of a
            // line again.
            if (c == '\n') break;
            if (std::isspace(static_cast<unsigned char>(c)) != 0) {
                ++i_;
                continue;
            }
            // A block comment may run past the line's end; it ends the directive's text there.
            const int before = line_;
            if (std::optional<Token> t = next()) out.push_back(*t);
            if (line_ != before) break;
        }
        return out;
    }

    void skip_quoted(char quote) {
        ++i_;
        while (i_ < s_.size() && s_[i_] != quote && s_[i_] != '\n') {
            // Skips the character after a backslash too, so that an escaped quote does not end the
            // literal.
            if (s_[i_] == '\\') ++i_;
            ++i_;
        }
        ++i_;
    }

    void skip_raw_string() {
        // At the opening quote of R"delim( ... )delim".
        const std::size_t open = s_.find('(', i_);
        if (open == std::string_view::npos) {
            i_ = s_.size();
            return;
        }
        // The delimiter stands between the quote and the parenthesis: for R"x(a)x" it is x, and
        // the closing text is )x". Searching for that whole text lets quotes and parentheses
        // inside the string pass.
        const std::string closing = ")" + std::string(s_.substr(i_ + 1, open - i_ - 1)) + "\"";
        const std::size_t end = s_.find(closing, open);
        const std::size_t stop = end == std::string_view::npos ? s_.size() : end + closing.size();
        // Newlines inside the string are counted here, as run() never sees them; without this the
        // tokens after it would report lines that are too small.
        line_ += static_cast<int>(std::count(s_.begin() + static_cast<std::ptrdiff_t>(i_),
                                             s_.begin() + static_cast<std::ptrdiff_t>(stop), '\n'));
        i_ = stop;
    }

    // The next token at i_, or nothing for a comment or a literal of text.
    std::optional<Token> next() {
        const char c = s_[i_];
        if (c == '/' && at(i_ + 1) == '/') {
            while (i_ < s_.size() && s_[i_] != '\n') ++i_;
            return std::nullopt;
        }
        if (c == '/' && at(i_ + 1) == '*') {
            const std::size_t end = s_.find("*/", i_ + 2);
            // A comment that is never closed takes the rest of the source.
            const std::size_t stop = end == std::string_view::npos ? s_.size() : end + 2;
            line_ += static_cast<int>(std::count(s_.begin() + static_cast<std::ptrdiff_t>(i_),
                                                 s_.begin() + static_cast<std::ptrdiff_t>(stop), '\n'));
            i_ = stop;
            return std::nullopt;
        }
        if (c == '"' || c == '\'') {
            skip_quoted(c);
            return std::nullopt;
        }
        const int line = line_;
        if (is_identifier_start(c)) {
            const std::size_t start = i_;
            while (i_ < s_.size() && is_identifier_char(s_[i_])) ++i_;
            const std::string_view word = s_.substr(start, i_ - start);
            // Raw strings must be recognised before the ordinary prefixes below: backslashes do
            // not escape in them, and they may hold bare quotes and newlines.
            if (at(i_) == '"' && !word.empty() && word.back() == 'R' &&
                (word == "R" || word == "u8R" || word == "uR" || word == "UR" || word == "LR")) {
                skip_raw_string();
                return std::nullopt;
            }
            if (at(i_) == '"' || at(i_) == '\'') {
                // An encoding prefix: u8"...", L'x'.
                skip_quoted(at(i_));
                return std::nullopt;
            }
            return Token{std::string(word), line};
        }
        // A number is taken loosely, letters and suffixes included, and integer_value() judges it
        // later. The second test admits literals such as .5.
        if (std::isdigit(static_cast<unsigned char>(c)) != 0 ||
            (c == '.' && std::isdigit(static_cast<unsigned char>(at(i_ + 1))) != 0)) {
            const std::size_t start = i_;
            ++i_;
            while (i_ < s_.size()) {
                const char d = s_[i_];
                // A sign belongs to the number only right after an exponent letter, so 1e+5 is one
                // token while 1+5 is three.
                if ((d == '+' || d == '-') && std::string_view("eEpP").find(s_[i_ - 1]) != std::string_view::npos) {
                    ++i_;
                } else if (is_identifier_char(d) || d == '.' ||
                           (d == '\'' && is_identifier_char(at(i_ + 1)))) {
                    // An apostrophe followed by a letter or digit is a digit separator. Keeping
                    // 0x8020'0000 whole also stops the apostrophe from being read as the start of
                    // a character literal.
                    ++i_;
                } else {
                    break;
                }
            }
            return Token{std::string(s_.substr(start, i_ - start)), line};
        }
        // Compound assignments and comparisons are one token, so that a lone
        // '=' is always an initialiser or an assignment.
        if (std::string_view("=!<>+-*/%&|^").find(c) != std::string_view::npos && at(i_ + 1) == '=') {
            // Three-character operators are covered too: <<= comes out as < and <=, which leaves
            // no lone = behind.
            i_ += 2;
            return Token{std::string{c, '='}, line};
        }
        if (c == ':' && at(i_ + 1) == ':') {
            i_ += 2;
            return Token{"::", line};
        }
        ++i_;
        return Token{std::string(1, c), line};
    }

    std::string_view s_;
    std::size_t i_ = 0;
    int line_ = 1;
};

// Definitions are looked for in the first three scopes. Body stands for function bodies and also
// for braced initialisers, whose contents are ignored alike.
enum class Scope { namespace_scope, class_scope, enum_scope, body };

bool contains(const std::vector<Token>& tokens, std::string_view word) {
    return std::any_of(tokens.begin(), tokens.end(), [&](const Token& t) { return t.text == word; });
}

// Looks only at the tokens before end, so for a variable with '=' a const inside the initialiser
// does not count.
bool is_constant(const std::vector<Token>& statement, std::size_t end) {
    for (std::size_t k = 0; k < end; ++k) {
        if (statement[k].text == "const" || statement[k].text == "constexpr") return true;
    }
    return false;
}

// Position of the first '=' outside parentheses and brackets.
std::optional<std::size_t> top_level_assign(const std::vector<Token>& statement) {
    // The depth keeps default arguments out: in void f(int a = 1) the '=' stands at depth 1 and is
    // passed over.
    int depth = 0;
    for (std::size_t k = 0; k < statement.size(); ++k) {
        const std::string& t = statement[k].text;
        if (t == "(" || t == "[") ++depth;
        if (t == ")" || t == "]") --depth;
        if (depth == 0 && t == "=") return k;
    }
    return std::nullopt;
}

// Stops at the first parenthesis so that a key in a parameter list, as in void f(struct S* s),
// does not make a function body look like a class.
bool has_class_key_before_parenthesis(const std::vector<Token>& statement) {
    for (const Token& t : statement) {
        if (t.text == "(") return false;
        if (t.text == "struct" || t.text == "class" || t.text == "union" || t.text == "enum") return true;
    }
    return false;
}

// Judges a '{' by the statement before it, and the order of the tests matters. An '=' is looked
// for before the class keys, so struct S s = { opens data and not a class. A linkage block such as
// extern "C" { arrives as the single word extern, because the lexer drops the string.
Scope scope_opened_by(const std::vector<Token>& statement) {
    if (contains(statement, "namespace") || (statement.size() == 1 && statement[0].text == "extern")) {
        return Scope::namespace_scope;
    }
    if (top_level_assign(statement)) return Scope::body;  // a braced initialiser
    if (has_class_key_before_parenthesis(statement)) {
        return contains(statement, "enum") ? Scope::enum_scope : Scope::class_scope;
    }
    return Scope::body;  // a function body, or a braced initialiser without '='
}

// Position of the first ',' at or after `from` outside parentheses, brackets
// and braces; the statement's end when there is none.
std::size_t next_top_level_comma(const std::vector<Token>& statement, std::size_t from) {
    int depth = 0;
    for (std::size_t k = from; k < statement.size(); ++k) {
        const std::string& t = statement[k].text;
        if (t == "(" || t == "[" || t == "{") ++depth;
        if (t == ")" || t == "]" || t == "}") --depth;
        if (depth == 0 && t == ",") return k;
    }
    return statement.size();
}

// `... const T NAME = LITERAL` as one statement at namespace or class scope,
// and each further `, NAME = LITERAL` declarator of it.
void take_variable(const std::vector<Token>& statement, std::vector<Definition>& out) {
    const std::optional<std::size_t> assign = top_level_assign(statement);
    if (!assign || *assign == 0 || !is_identifier(statement[*assign - 1])) return;
    if (!is_constant(statement, *assign)) return;
    std::size_t name_at = *assign - 1;
    std::size_t value_at = *assign + 1;
    // Takes one declarator per round. In constexpr T a = 0x80000000, b = 0x80000004 the first '='
    // is token 3 and the comma token 5, so the next name is token 6 and its value starts at token
    // 8. A declarator whose value is no plain address is skipped without ending the walk.
    for (;;) {
        const std::size_t end = next_top_level_comma(statement, value_at);
        if (std::optional<std::uint32_t> value = single_address(statement, value_at, end)) {
            const Token& name = statement[name_at];
            out.push_back({*value, name.text, name.line});
        }
        // Checks the length before touching the two tokens after the comma. At the end of the
        // statement end equals its size, so the test stops the loop there. A further declarator
        // without '=' directly after its name stops it too.
        if (end + 3 > statement.size() || !is_identifier(statement[end + 1]) || statement[end + 2].text != "=") return;
        name_at = end + 1;
        value_at = end + 3;
    }
}

// `NAME = LITERAL` as one enumerator.
void take_enumerator(const std::vector<Token>& enumerator, std::vector<Definition>& out) {
    // An enumerator without a value has a single token, and the empty piece after a trailing comma
    // has none; both are turned away here.
    if (enumerator.size() < 3 || !is_identifier(enumerator[0]) || enumerator[1].text != "=") return;
    if (std::optional<std::uint32_t> value = single_address(enumerator, 2, enumerator.size())) {
        out.push_back({*value, enumerator[0].text, enumerator[0].line});
    }
}

// The tokens are define, the name and the replacement text. A macro with parameters leaves more
// than one literal after its name, so single_address() rejects it.
void take_directive(const std::vector<Token>& directive, std::vector<Definition>& out) {
    if (directive.size() < 3 || directive[0].text != "define" || !is_identifier(directive[1])) return;
    if (std::optional<std::uint32_t> value = single_address(directive, 2, directive.size())) {
        out.push_back({*value, directive[1].text, directive[1].line});
    }
}

}  // namespace

std::vector<Definition> find_definitions(std::string_view source) {
    std::vector<Token> tokens;
    std::vector<std::vector<Token>> directives;
    Lexer(source).run(tokens, directives);

    std::vector<Definition> out;
    for (const std::vector<Token>& d : directives) take_directive(d, out);

    std::vector<Scope> scopes;
    std::vector<Token> statement;
    // An empty stack means the top level of the file, which is treated like a namespace.
    const auto current = [&] { return scopes.empty() ? Scope::namespace_scope : scopes.back(); };
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        switch (current()) {
        case Scope::body:
            // Inner braces are pushed so that each '}' closes its own block. Once the outermost
            // body is closed the statement is cleared, so an enumerator or declaration interrupted
            // by braces does not keep its first half.
            if (t.text == "{") scopes.push_back(Scope::body);
            if (t.text == "}") scopes.pop_back();
            if (current() != Scope::body) statement.clear();
            continue;
        case Scope::enum_scope:
            // The closing brace ends the last enumerator just as a comma ends the others, so it is
            // examined before the scope is popped.
            if (t.text == "," || t.text == "}") {
                take_enumerator(statement, out);
                statement.clear();
                if (t.text == "}") scopes.pop_back();
            } else if (t.text == "{") {
                scopes.push_back(Scope::body);
            } else {
                statement.push_back(t);
            }
            continue;
        case Scope::namespace_scope:
        case Scope::class_scope:
            break;
        }
        if (t.text == "{") {
            const Scope opened = scope_opened_by(statement);
            // `const T NAME{LITERAL};`
            if (opened == Scope::body && !statement.empty() && is_identifier(statement.back()) &&
                is_constant(statement, statement.size()) && !contains(statement, "(") && i + 2 < tokens.size() &&
                tokens[i + 2].text == "}") {
                // The conditions above ask for exactly one token between the braces. Their test
                // for '(' keeps out int f() const {, where the last word, const, would otherwise
                // pass for a constant's name.
                if (std::optional<std::uint32_t> value = address_value(tokens[i + 1])) {
                    out.push_back({*value, statement.back().text, statement.back().line});
                }
            }
            // The braced literal opens a body as well, so the following rounds step over it and
            // its '}' pops it. Clearing the statement means that the ';' after any braced
            // initialiser finds nothing to take.
            scopes.push_back(opened);
            statement.clear();
        } else if (t.text == "}") {
            // A '}' with no matching '{' is tolerated, since popping an empty vector is undefined.
            if (!scopes.empty()) scopes.pop_back();
            statement.clear();
        } else if (t.text == ";") {
            take_variable(statement, out);
            statement.clear();
        } else {
            statement.push_back(t);
        }
    }
    // The directives were collected before everything else, so sorting puts them back among the
    // other definitions by line.
    std::sort(out.begin(), out.end(), [](const Definition& a, const Definition& b) { return a.line < b.line; });
    return out;
}

int declared_overlay(std::string_view source) {
    constexpr std::string_view directive = "// address-check: overlay ";
    std::size_t at = 0;
    while ((at = source.find(directive, at)) != std::string_view::npos) {
        // The text must start its line; the same words further along a line, or after indentation,
        // are not a declaration.
        const bool line_start = at == 0 || source[at - 1] == '\n';
        // Moving past the match before testing it lets the search go on to a later occurrence when
        // this one is rejected. The first valid declaration wins.
        at += directive.size();
        // One digit from 0 to 2 counts, and what follows must end the number: overlay 1 is
        // accepted, but overlay 12 is not, because a 2 follows the 1.
        if (line_start && at < source.size() && source[at] >= '0' && source[at] <= '2' &&
            (at + 1 == source.size() || source[at + 1] == '\n' || source[at + 1] == '\r' || source[at + 1] == ' '))
            return source[at] - '0';
    }
    return no_overlay;
}

namespace {

// Two files' definitions of one value name the same thing unless the value
// lies in the overlay area and the files declare different overlays.
bool same_thing(std::uint32_t value, const Site& a, const Site& b) {
    // Repeats within one file are never a clash, whatever their overlays.
    if (a.file == b.file) return false;
    // The end of the area is exclusive: 0x800FEDF0 itself is outside, so two files defining it
    // clash even with different overlays.
    if (value < overlay_area_first || value >= overlay_area_end) return true;
    // A file that declares no overlay clashes with any other file inside the area, since nothing
    // shows that its address belongs to a different overlay.
    return a.overlay == no_overlay || b.overlay == no_overlay || a.overlay == b.overlay;
}

}  // namespace

std::vector<Duplicate> find_duplicates(const std::vector<Site>& sites) {
    // The ordered map makes the result ascend by address, while each list keeps the order of the
    // input sites.
    std::map<std::uint32_t, std::vector<Site>> by_value;
    for (const Site& s : sites) by_value[s.definition.value].push_back(s);
    std::vector<Duplicate> out;
    for (auto& [value, list] : by_value) {
        bool clash = false;
        // All pairs have to be tried, because comparing neighbours is not enough: with files of
        // overlays 0, 1 and 0 only the first and third clash. One clashing pair is enough, and
        // then every site of that value is reported, the one of overlay 1 included.
        for (std::size_t i = 0; i < list.size() && !clash; ++i)
            for (std::size_t j = i + 1; j < list.size() && !clash; ++j) clash = same_thing(value, list[i], list[j]);
        if (clash) out.push_back({value, std::move(list)});
    }
    return out;
}

}  // namespace addresscheck
