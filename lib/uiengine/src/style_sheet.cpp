/*
 * Turns style sheet text into rules and decides which elements a selector matches. Text from a
 * file or from memory goes through one reader, which blanks comments, cuts out one rule at a time,
 * parses its comma-separated selectors and then the declarations of its block. A fault costs a
 * rule or a single declaration and is logged with source and line; reading then goes on, unless a
 * rule never closes. Matching runs from a selector's last compound up through the element's
 * ancestors. A finished sheet is handed out as const, so several documents can share it.
 */
#include "uiengine/style_sheet.h"

#include <fstream>
#include <sstream>

#include "text_util.h"
#include "uiengine/element.h"
#include "uiengine/log.h"

namespace uiengine {
namespace {

// Bytes from 0x80 up count as name characters, so UTF-8 names pass whole without being decoded.
// The cast is needed because plain char may be signed, and such bytes would then compare as
// negative.
bool is_ident_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

std::optional<std::uint8_t> pseudo_bit(std::string_view name) {
    if (name == "hover") return static_cast<std::uint8_t>(PseudoClass::Hover);
    if (name == "focus") return static_cast<std::uint8_t>(PseudoClass::Focus);
    if (name == "active") return static_cast<std::uint8_t>(PseudoClass::Active);
    if (name == "checked") return static_cast<std::uint8_t>(PseudoClass::Checked);
    if (name == "disabled") return static_cast<std::uint8_t>(PseudoClass::Disabled);
    return std::nullopt;
}

// One selector of a comma list; false with the cause when malformed.
bool parse_selector(std::string_view text, Selector& out, std::string& cause) {
    std::size_t i = 0;
    auto ident = [&]() {
        const std::size_t start = i;
        while (i < text.size() && is_ident_char(text[i])) ++i;
        return std::string(text.substr(start, i - start));
    };
    int ids = 0, classes = 0, tags = 0;
    bool pending_child = false;
    text = trim(text);
    if (text.empty()) {
        cause = "empty selector";
        return false;
    }
    while (i < text.size()) {
        CompoundSelector compound;
        bool any = false;
        while (i < text.size() && !is_space(text[i]) && text[i] != '>') {
            const char c = text[i];
            if (c == '*') {
                // The star sets no condition and adds no weight; a compound left without
                // conditions matches every element that is not text.
                ++i;
            } else if (c == '#') {
                ++i;
                compound.id = ident();
                if (compound.id.empty()) return cause = "'#' without a name", false;
                ++ids;
            } else if (c == '.') {
                ++i;
                std::string name = ident();
                if (name.empty()) return cause = "'.' without a name", false;
                compound.classes.push_back(std::move(name));
                ++classes;
            } else if (c == ':') {
                ++i;
                // For p::before the second colon stops ident() at once, so the name is empty, no
                // bit is found and the selector is refused.
                const std::string name = to_lower(ident());
                const auto bit = pseudo_bit(name);
                if (!bit) return cause = "unknown pseudo-class ':" + name + "'", false;
                compound.pseudo_classes |= *bit;
                ++classes;
            } else if (c == '[') {
                ++i;
                SelectorAttribute attribute;
                attribute.name = to_lower(ident());
                if (attribute.name.empty()) return cause = "'[' without an attribute name", false;
                // Without '=' the value stays unset, and matching then tests only that the
                // attribute is present.
                if (i < text.size() && text[i] == '=') {
                    ++i;
                    if (i < text.size() && (text[i] == '"' || text[i] == '\'')) {
                        const char quote = text[i++];
                        const std::size_t end = text.find(quote, i);
                        if (end == std::string_view::npos) return cause = "unclosed quote in a selector", false;
                        attribute.value = std::string(text.substr(i, end - i));
                        i = end + 1;
                    } else {
                        attribute.value = ident();
                    }
                }
                if (i >= text.size() || text[i] != ']') return cause = "'[' without its ']'", false;
                ++i;
                compound.attributes.push_back(std::move(attribute));
                ++classes;
            } else if (is_ident_char(c) && !any) {
                // A tag name can only open a compound, while nothing else of it has been read. It
                // is lowered, as attribute names are, but ids and classes keep their case.
                compound.tag = to_lower(ident());
                ++tags;
            } else {
                return cause = std::string("unexpected '") + c + "' in a selector", false;
            }
            any = true;
        }
        if (!any) return cause = "combinator without a selector", false;
        // There is one entry fewer in child than in compounds: entry k tells whether '>' joins
        // compounds k and k + 1. So "a > b c" gives true, false.
        if (!out.compounds.empty()) out.child.push_back(pending_child);
        out.compounds.push_back(std::move(compound));
        pending_child = false;
        while (i < text.size() && (is_space(text[i]) || text[i] == '>')) {
            if (text[i] == '>') {
                if (pending_child) return cause = "two '>' in a row", false;
                pending_child = true;
            }
            ++i;
        }
        if (i >= text.size() && pending_child) return cause = "selector ends in '>'", false;
    }
    // Attributes and pseudo-classes were counted as classes, and combinators add nothing:
    // #a.x[data-y] gives 10200, div.row 101 and .list > .row 200.
    out.specificity = ids * 10000 + classes * 100 + tags;
    return true;
}

bool compound_matches(const CompoundSelector& c, const Element& e) {
    if (e.is_text()) return false;
    if (!c.tag.empty() && c.tag != e.tag()) return false;
    if (!c.id.empty() && c.id != e.id()) return false;
    for (const std::string& name : c.classes) {
        if (!e.has_class(name)) return false;
    }
    for (const SelectorAttribute& a : c.attributes) {
        const std::string* value = e.get_attribute(a.name);
        if (value == nullptr || (a.value && *a.value != *value)) return false;
    }
    // Each state the selector asks for must be set. Other states of the element do not matter, and
    // a mask of 0 passes.
    return (e.pseudo_classes() & c.pseudo_classes) == c.pseudo_classes;
}

// Compound `index` matches `e` and everything left of it matches its
// ancestors; recursion is bounded by the selector's length.
bool match_from(const Selector& s, std::size_t index, const Element& e) {
    if (!compound_matches(s.compounds[index], e)) return false;
    if (index == 0) return true;
    if (s.child[index - 1]) return e.parent() != nullptr && match_from(s, index - 1, *e.parent());
    // Any ancestor may serve, so a failure further left moves on to the next one up: for ".a > .b
    // .c" the nearest .b may lack an .a parent while a higher .b has one.
    for (const Element* a = e.parent(); a != nullptr; a = a->parent()) {
        if (match_from(s, index - 1, *a)) return true;
    }
    return false;
}

class SheetReader {
public:
    // The rules vector is held by reference and must outlive the reader. The text is copied in its
    // stripped form, so the view may end after construction.
    SheetReader(std::string_view text, std::string_view source, std::vector<StyleRule>& rules)
        : source_(source), rules_(rules) {
        strip_comments(text);
    }

    void run() {
        while (skip_space(), pos_ < text_.size()) {
            const int line = line_at(pos_);
            const std::size_t open = text_.find('{', pos_);
            if (open == std::string::npos) {
                warn(line, "text after the last rule is no rule");
                return;
            }
            const std::size_t close = text_.find('}', open);
            // If another '{' comes before the first '}', that '}' closes an inner block and not
            // this rule, so the two positions are compared below.
            const std::size_t nested = text_.find('{', open + 1);
            if (close == std::string::npos) {
                warn(line, "rule is never closed");
                return;
            }
            const std::string_view prelude = trim(std::string_view(text_).substr(pos_, open - pos_));
            if (nested != std::string::npos && nested < close) {
                // A nested block (an @-rule or a stray brace): skip to the
                // brace that balances this one.
                int depth = 0;
                std::size_t i = open;
                // For "@media screen { div { color: blue; } }" the depth goes 1, 2, 1, 0 and
                // reading resumes after the last brace. Without a balancing brace, i reaches the
                // end and the rest of the text is dropped.
                for (; i < text_.size(); ++i) {
                    if (text_[i] == '{') ++depth;
                    if (text_[i] == '}' && --depth == 0) break;
                }
                warn(line, "nested blocks are not supported; rule skipped");
                pos_ = i < text_.size() ? i + 1 : text_.size();
                continue;
            }
            const std::string_view block = std::string_view(text_).substr(open + 1, close - open - 1);
            // Moved on before the checks below, so each continue resumes at the next rule.
            pos_ = close + 1;
            if (!prelude.empty() && prelude.front() == '@') {
                warn(line, "'" + std::string(prelude) + "' is not supported; rule skipped");
                continue;
            }
            if (prelude.find('}') != std::string_view::npos) {
                warn(line, "stray '}'; rule skipped");
                continue;
            }
            std::vector<Selector> selectors;
            std::string cause;
            bool good = true;
            std::string_view rest = prelude;
            for (;;) {
                const std::size_t comma = rest.find(',');
                Selector selector;
                // When no comma is left, substr takes the whole remainder. One malformed selector
                // drops the whole rule, including the good ones in its list.
                if (!parse_selector(rest.substr(0, comma), selector, cause)) {
                    good = false;
                    break;
                }
                selectors.push_back(std::move(selector));
                if (comma == std::string_view::npos) break;
                rest.remove_prefix(comma + 1);
            }
            if (!good) {
                warn(line, cause + "; rule skipped");
                continue;
            }
            // The block is read once, so its faults are logged once however long the selector list
            // is. Each selector then becomes a rule of its own, with its own specificity and a
            // copy of the declarations.
            const auto declarations = read_block(block, open + 1);
            for (Selector& s : selectors) rules_.push_back({std::move(s), declarations});
        }
    }

private:
    void strip_comments(std::string_view text) {
        // Comments become spaces (newlines kept), so lines still count.
        text_.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text.substr(i, 2) == "/*") {
                const std::size_t end = text.find("*/", i + 2);
                const std::size_t stop = end == std::string_view::npos ? text.size() : end + 2;
                for (; i < stop; ++i) text_ += text[i] == '\n' ? '\n' : ' ';
                // The inner loop stops one past the comment; stepping back lets the outer ++i land
                // there, so no character is lost.
                --i;
            } else {
                text_ += text[i];
            }
        }
    }

    void skip_space() {
        while (pos_ < text_.size() && is_space(text_[pos_])) ++pos_;
    }

    int line_at(std::size_t offset) const {
        int line = 1;
        for (std::size_t i = 0; i < offset && i < text_.size(); ++i) line += text_[i] == '\n';
        return line;
    }

    void warn(int line, const std::string& cause) {
        log_message(LogLevel::Warning, source_ + ":" + std::to_string(line) + ": " + cause);
    }

    std::vector<std::pair<PropertyId, Property>> read_block(std::string_view block, std::size_t offset) {
        std::vector<std::pair<PropertyId, Property>> out;
        std::size_t i = 0;
        while (i < block.size()) {
            std::size_t semi = block.find(';', i);
            if (semi == std::string_view::npos) semi = block.size();
            const std::string_view declaration = block.substr(i, semi - i);
            const std::size_t lead = declaration.find_first_not_of(" \t\r\n\f");
            // The offset is where the block starts in the stripped text. Skipping leading space
            // makes a warning name the line the declaration stands on, not that of the ';' before
            // it.
            const std::size_t at = offset + i + (lead == std::string_view::npos ? 0 : lead);
            i = semi + 1;
            if (trim(declaration).empty()) continue;
            const std::size_t colon = declaration.find(':');
            const int line = line_at(at);
            if (colon == std::string_view::npos) {
                warn(line, "'" + std::string(trim(declaration)) + "' is no declaration; skipped");
                continue;
            }
            const std::string_view name = trim(declaration.substr(0, colon));
            const std::string_view value = trim(declaration.substr(colon + 1));
            switch (parse_declaration(name, value, out)) {
                case DeclarationResult::Ok: break;
                case DeclarationResult::UnknownProperty:
                    warn(line, "unknown property '" + std::string(name) + "'; skipped");
                    break;
                case DeclarationResult::BadValue:
                    warn(line, "'" + std::string(value) + "' is no value of '" + std::string(name) + "'; skipped");
                    break;
            }
        }
        return out;
    }

    std::string text_;
    std::string source_;
    std::vector<StyleRule>& rules_;
    std::size_t pos_ = 0;
};

// Read by the same parser as other sheets. The engine lists these rules first, so a document rule
// of equal specificity wins over them.
constexpr std::string_view default_rules = R"(
body, div, p, h1, h2, h3, h4, h5, h6, form, header, footer, section, nav, ul, ol, li,
table, tr, td, th, thead, tbody, tfoot, tabset, panels, panel { display: block; }
head, title, link, style, script { display: none; }
img { display: inline-block; }
)";

}  // namespace

bool Selector::matches(const Element& element) const {
    // A selector without compounds matches nothing; the check also keeps size() - 1 from wrapping.
    return !compounds.empty() && match_from(*this, compounds.size() - 1, element);
}

std::shared_ptr<const StyleSheet> StyleSheet::parse(std::string_view text, std::string_view source_name) {
    auto sheet = std::make_shared<StyleSheet>();
    sheet->source_ = std::string(source_name);
    // Faults only leave rules out, so the result is never null, though it may hold no rules.
    SheetReader(text, source_name, sheet->rules_).run();
    return sheet;
}

std::shared_ptr<const StyleSheet> StyleSheet::load(const std::filesystem::path& path) {
    // Null tells the caller that the file could not be opened; an empty file gives a sheet without
    // rules.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log_message(LogLevel::Warning, path.string() + ":0: style sheet cannot be read");
        return nullptr;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str(), path.string());
}

const std::shared_ptr<const StyleSheet>& StyleSheet::defaults() {
    // Parsed on the first call and kept until the program ends; the initialisation of a local
    // static is thread-safe.
    static const std::shared_ptr<const StyleSheet> sheet = parse(default_rules, "(default sheet)");
    return sheet;
}

}  // namespace uiengine
