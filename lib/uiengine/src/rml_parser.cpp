#include "rml_parser.h"

#include <array>
#include <cstdint>

#include "text_util.h"
#include "uiengine/document.h"

namespace uiengine {
namespace {

bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == ':' || c == '.';
}

bool is_void_tag(std::string_view tag) {
    static constexpr std::array<std::string_view, 6> tags = {"br", "img", "input", "link", "meta", "hr"};
    for (std::string_view t : tags) {
        if (t == tag) return true;
    }
    return false;
}

void append_utf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

class Reader {
public:
    Reader(std::string_view text, const ElementDocument* document, RmlError& error)
        : text_(text), document_(document), error_(error) {}

    bool run(std::vector<std::unique_ptr<Element>>& out) {
        root_ = std::make_unique<Element>("#root");
        open_.push_back({root_.get(), 0});
        while (pos_ < text_.size()) {
            if (text_[pos_] == '<') {
                if (!read_markup()) return false;
            } else if (!read_text()) {
                return false;
            }
        }
        if (open_.size() > 1) {
            const Open& last = open_.back();
            return fail_at(last.line, "<" + last.element->tag() + "> is never closed");
        }
        while (root_->child_count() > 0) out.push_back(root_->take_child(root_->child(0)));
        return true;
    }

private:
    struct Open {
        Element* element;
        int line;
    };

    bool fail_at(int line, std::string cause) {
        error_.line = line;
        error_.cause = std::move(cause);
        return false;
    }
    bool fail(std::string cause) { return fail_at(line_, std::move(cause)); }

    void advance(std::size_t n) {
        for (std::size_t i = 0; i < n && pos_ < text_.size(); ++i, ++pos_) {
            if (text_[pos_] == '\n') ++line_;
        }
    }
    bool starts(std::string_view s) const { return text_.substr(pos_, s.size()) == s; }
    void skip_space() {
        while (pos_ < text_.size() && is_space(text_[pos_])) advance(1);
    }

    // Resolves the entity at `pos_` (at its '&') into `out`.
    bool read_entity(std::string& out) {
        const std::size_t end = text_.find(';', pos_);
        const std::size_t limit = std::min<std::size_t>(text_.size(), pos_ + 12);
        if (end == std::string_view::npos || end >= limit) return fail("'&' starts no entity (write &amp;)");
        const std::string_view name = text_.substr(pos_ + 1, end - pos_ - 1);
        if (name == "lt") out += '<';
        else if (name == "gt") out += '>';
        else if (name == "amp") out += '&';
        else if (name == "quot") out += '"';
        else if (name == "apos") out += '\'';
        else if (name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            std::uint32_t code = 0;
            const std::string_view digits = name.substr(hex ? 2 : 1);
            if (digits.empty()) return fail("unknown entity &" + std::string(name) + ";");
            for (char c : digits) {
                const int d = (c >= '0' && c <= '9')                ? c - '0'
                              : hex && (c >= 'a' && c <= 'f')       ? c - 'a' + 10
                              : hex && (c >= 'A' && c <= 'F')       ? c - 'A' + 10
                                                                    : -1;
                if (d < 0) return fail("unknown entity &" + std::string(name) + ";");
                code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
                if (code > 0x10FFFF) return fail("entity &" + std::string(name) + "; is no character");
            }
            if (code == 0 || (code >= 0xD800 && code < 0xE000)) return fail("entity &" + std::string(name) + "; is no character");
            append_utf8(out, code);
        } else {
            return fail("unknown entity &" + std::string(name) + ";");
        }
        advance(end + 1 - pos_);
        return true;
    }

    bool read_text() {
        std::string text;
        while (pos_ < text_.size() && text_[pos_] != '<') {
            if (text_[pos_] == '&') {
                if (!read_entity(text)) return false;
            } else {
                text += text_[pos_];
                advance(1);
            }
        }
        if (trim(text).empty()) return true;
        if (open_.size() == 1 && document_ != nullptr) {
            // Top-level text of a fragment is fine; of a document, not.
        }
        open_.back().element->append_child(make_text(std::move(text)));
        return true;
    }

    std::unique_ptr<Element> make_text(std::string text) const {
        auto element = std::make_unique<Element>("#text");
        element->set_text(std::move(text));
        return element;
    }

    bool read_markup() {
        if (starts("<!--")) {
            const std::size_t end = text_.find("-->", pos_ + 4);
            if (end == std::string_view::npos) return fail("comment is never closed");
            advance(end + 3 - pos_);
            return true;
        }
        if (starts("<?") || starts("<!")) {
            const std::size_t end = text_.find('>', pos_);
            if (end == std::string_view::npos) return fail("declaration is never closed");
            advance(end + 1 - pos_);
            return true;
        }
        if (starts("</")) return read_close();
        return read_open();
    }

    std::string read_name() {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && is_name_char(text_[pos_])) advance(1);
        return to_lower(text_.substr(start, pos_ - start));
    }

    bool read_close() {
        const int line = line_;
        advance(2);
        const std::string name = read_name();
        skip_space();
        if (name.empty() || pos_ >= text_.size() || text_[pos_] != '>') return fail("malformed closing tag");
        advance(1);
        if (open_.size() == 1) return fail_at(line, "stray </" + name + ">: nothing is open");
        const Open& top = open_.back();
        if (top.element->tag() != name) {
            return fail_at(line, "</" + name + "> closes <" + top.element->tag() + "> opened on line " +
                                     std::to_string(top.line));
        }
        open_.pop_back();
        return true;
    }

    bool read_attribute_value(std::string& value) {
        if (pos_ >= text_.size()) return fail("attribute value is missing");
        const char quote = text_[pos_];
        if (quote == '"' || quote == '\'') {
            const int line = line_;
            advance(1);
            while (pos_ < text_.size() && text_[pos_] != quote) {
                if (text_[pos_] == '<') return fail("'<' inside an attribute value (write &lt;)");
                if (text_[pos_] == '&') {
                    if (!read_entity(value)) return false;
                } else {
                    value += text_[pos_];
                    advance(1);
                }
            }
            if (pos_ >= text_.size()) return fail_at(line, "attribute value is never closed");
            advance(1);
            return true;
        }
        const std::size_t start = pos_;
        while (pos_ < text_.size() && !is_space(text_[pos_]) && text_[pos_] != '>' && !starts("/>")) {
            if (text_[pos_] == '"' || text_[pos_] == '\'' || text_[pos_] == '=' || text_[pos_] == '<') {
                return fail("bad character in an unquoted attribute value");
            }
            if (text_[pos_] == '&') {
                if (!read_entity(value)) return false;
            } else {
                value += text_[pos_];
                advance(1);
            }
        }
        if (pos_ == start) return fail("attribute value is missing");
        return true;
    }

    bool read_open() {
        const int line = line_;
        advance(1);
        const std::string tag = read_name();
        if (tag.empty()) return fail("'<' starts no tag (write &lt;)");
        std::unique_ptr<Element> element = document_ != nullptr ? document_->create_element(tag) : create_element(tag);
        bool self_closing = false;
        for (;;) {
            const bool spaced = pos_ < text_.size() && is_space(text_[pos_]);
            skip_space();
            if (pos_ >= text_.size()) return fail_at(line, "<" + tag + " is never finished");
            if (text_[pos_] == '>') {
                advance(1);
                break;
            }
            if (starts("/>")) {
                advance(2);
                self_closing = true;
                break;
            }
            if (!spaced) return fail("attributes of <" + tag + "> need a space before them");
            const std::string name = read_name();
            if (name.empty()) return fail("bad attribute name in <" + tag + ">");
            skip_space();
            std::string value;
            if (pos_ < text_.size() && text_[pos_] == '=') {
                advance(1);
                skip_space();
                if (!read_attribute_value(value)) return false;
            }
            if (element->has_attribute(name)) return fail("attribute '" + name + "' is given twice");
            element->set_attribute(name, std::string_view(value));
        }
        Element* parent = open_.back().element;
        Element* added = parent->append_child(std::move(element));
        if (self_closing || is_void_tag(tag)) return true;
        if (tag == "style" || tag == "script") {
            const std::string close = "</" + tag;
            const std::size_t end = text_.find(close, pos_);
            if (end == std::string_view::npos) return fail_at(line, "<" + tag + "> is never closed");
            std::string raw(text_.substr(pos_, end - pos_));
            advance(end - pos_);
            if (!trim(raw).empty()) added->append_child(make_text(std::move(raw)));
            open_.push_back({added, line});
            return read_close();
        }
        open_.push_back({added, line});
        return true;
    }

    std::string_view text_;
    const ElementDocument* document_;
    RmlError& error_;
    std::size_t pos_ = 0;
    int line_ = 1;
    std::unique_ptr<Element> root_;
    std::vector<Open> open_;
};

}  // namespace

bool parse_rml(std::string_view text, const ElementDocument* document, std::vector<std::unique_ptr<Element>>& out,
               RmlError& error) {
    Reader reader(text, document, error);
    std::vector<std::unique_ptr<Element>> parsed;
    if (!reader.run(parsed)) return false;
    for (auto& e : parsed) out.push_back(std::move(e));
    return true;
}

std::string escape_rml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace uiengine
