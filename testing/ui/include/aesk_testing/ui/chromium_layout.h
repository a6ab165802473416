#pragma once
// A menu page as Chromium lays it out, for tests that hold the engine's
// layout of the program's documents against a layout that is not the
// engine's: the shown elements of the engine's tree written as HTML (the
// tags Chromium would draw as its own controls renamed, the styles code set
// on elements inline), the document's sheets as Chromium reads them, and
// the boxes of both compared. Needs uiengine_test_rasteriser.
#include <cmath>
#include <filesystem>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "aesk_testing/uiengine/chromium_page.h"
#include "aesk_testing/uiengine/reference_tools.h"
#include "uiengine/element.h"
#include "uiengine/property.h"

namespace aesk_testing {

// The tags that Chromium draws as its own form controls are renamed, in the
// page and in its sheets alike, so that both lay out what the sheets say.
inline const char* const html_controls[] = {"button", "input", "select", "option", "textarea", "label", "img"};

inline std::string page_tag(const std::string& tag) {
    for (const char* control : html_controls) {
        if (tag == control) return "rml-" + tag;
    }
    return tag;
}

inline std::string escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// A sheet as Chromium should read it: the renamed tags in its selectors,
// and borders given without a style drawn solid, as the engine draws them.
inline std::string page_sheet(const std::string& rcss) {
    static const std::regex comment(R"(/\*[\s\S]*?\*/)");
    const std::string text = std::regex_replace(rcss, comment, "");
    std::string tags;
    for (const char* control : html_controls) tags += (tags.empty() ? "" : "|") + std::string(control);
    const std::regex tag("(^|[\\s,>+~(])(" + tags + ")(?=[\\s,.#:\\[>+~)]|$)");
    static const std::regex border(R"((border(-top|-right|-bottom|-left)?\s*:\s*)([^;}]*))");
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find('{', at);
        const std::size_t close = open == std::string::npos ? std::string::npos : text.find('}', open);
        if (close == std::string::npos) break;
        out += std::regex_replace(text.substr(at, open - at), tag, "$1rml-$2");
        std::string block = text.substr(open, close + 1 - open);
        std::string fixed;
        auto from = block.cbegin();
        for (std::sregex_iterator it(block.begin(), block.end(), border), end; it != end; ++it) {
            fixed.append(from, (*it)[0].first);
            const std::string value = (*it)[3].str();
            const bool styled = std::regex_search(value, std::regex(R"(\b(solid|none|dashed|dotted|double|hidden)\b)"));
            fixed += (*it)[1].str() + (styled ? value : value + " solid");
            from = (*it)[0].second;
        }
        fixed.append(from, block.cend());
        out += fixed;
        at = close + 1;
    }
    return out;
}

// The document's own <style> after the shared sheet, as the engine reads
// them; both from the assets folder `assets`.
inline std::string document_sheets(const std::filesystem::path& assets, const std::string& document_name) {
    const std::string rml = uiengine_tests::read_file(assets / "ui" / document_name);
    std::string own;
    for (std::size_t at = rml.find("<style>"); at != std::string::npos; at = rml.find("<style>", at + 1)) {
        own += rml.substr(at + 7, rml.find("</style>", at) - at - 7) + "\n";
    }
    return uiengine_tests::read_file(assets / "vantor.rcss") + "\n" + own;
}

// The properties set on the element itself (from its style attribute or by
// the code that built it) as an inline style.
inline std::string local_style(const uiengine::Element& element) {
    std::ostringstream style;
    style.precision(9);
    for (const auto& [id, p] : element.local_properties()) {
        const std::string_view name = uiengine::property_name(id);
        if (name == "tab-index" || name == "focus" || name == "drag" || name.rfind("nav-", 0) == 0) continue;
        style << name << ": ";
        switch (p.unit) {
            case uiengine::Unit::Keyword: {
                std::string word;
                for (const auto& parser : uiengine::definition(id).parsers) {
                    for (const auto& [text, value] : parser.second) {
                        if (value == p.as_keyword() && word.empty()) word = text;
                    }
                }
                style << word;
                break;
            }
            case uiengine::Unit::Px: style << p.as_float() << "px"; break;
            case uiengine::Unit::Dp: style << p.as_float() << "dp"; break;
            case uiengine::Unit::Percent: style << p.as_float() << "%"; break;
            case uiengine::Unit::Em: style << p.as_float() << "em"; break;
            case uiengine::Unit::Number: style << p.as_float(); break;
            case uiengine::Unit::String: style << p.as_string(); break;
            case uiengine::Unit::Colour: {
                const uiengine::Colour c = p.as_colour();
                style << "rgba(" << int(c.red) << ", " << int(c.green) << ", " << int(c.blue) << ", " << c.alpha / 255.0 << ")";
                break;
            }
            default: break;
        }
        style << "; ";
    }
    return style.str();
}

// The shown elements of the engine's tree as HTML, each with an id (its
// own, or one made up) by which the page reports its box.
struct PageTree {
    std::string body;
    std::vector<std::pair<std::string, uiengine::Element*>> elements;
};

inline void write_page_element(uiengine::Element* element, PageTree& tree) {
    if (element->is_text()) {
        tree.body += escaped(element->display_text());
        return;
    }
    if (!element->is_visible() || !element->box().present) return;
    std::string id = element->id();
    if (id.empty()) id = "__e" + std::to_string(tree.elements.size());
    tree.elements.emplace_back(id, element);
    const std::string tag = page_tag(element->tag());
    tree.body += "<" + tag + " id=\"" + escaped(id) + "\"";
    for (const auto& [name, value] : element->attributes()) {
        if (name == "id" || name == "style" || name.rfind("on", 0) == 0 || name.rfind("data-", 0) == 0) continue;
        tree.body += " " + name + "=\"" + escaped(value) + "\"";
    }
    const std::string style = local_style(*element);
    if (!style.empty()) tree.body += " style=\"" + escaped(style) + "\"";
    tree.body += ">";
    for (const auto& child : element->children()) write_page_element(child.get(), tree);
    tree.body += "</" + tag + ">";
}

// What Chromium needs besides the sheets: the window's size, the engine's
// own defaults for its tags, and the faces the UI loads, from its files.
inline std::string page_defaults(const std::filesystem::path& assets_folder, unsigned width, unsigned height) {
    const std::string assets = "file://" + assets_folder.string();
    std::string css = "html, body { width: " + std::to_string(width) + "px; height: " + std::to_string(height) +
                      "px; overflow: hidden; } body { display: flow-root; position: relative; }\n"
                      "* { min-width: 0; min-height: 0; }\n"
                      "tabset, panels, panel { display: block; }\n";
    const std::pair<const char*, const char*> faces[] = {
        {"Regular", "font-weight: 400; font-style: normal"},
        {"Bold", "font-weight: 700; font-style: normal"},
        {"Italic", "font-weight: 400; font-style: italic"},
        {"BoldItalic", "font-weight: 700; font-style: italic"},
    };
    for (const auto& [name, style] : faces) {
        css += "@font-face { font-family: Lato; src: url('" + assets + "/LatoLatin-" + name + ".ttf'); " + style + "; }\n";
    }
    css += "@font-face { font-family: promptfont; src: url('" + assets + "/promptfont/promptfont.ttf'); }\n";
    return css;
}


// The boxes Chromium gives the tree's elements when it lays the page out
// with `sheets` in a window of `width` x `height` (dp pixels to the dp);
// nothing when Chromium fails.
inline std::optional<uiengine_tests::PageValues> chromium_boxes(const PageTree& tree, const std::string& sheets,
                                                                const std::filesystem::path& assets, unsigned width,
                                                                unsigned height, float dp) {
    const std::string script =
        "const r = e.getBoundingClientRect();\n"
        "out(e.id, 'x', r.x); out(e.id, 'y', r.y); out(e.id, 'w', r.width); out(e.id, 'h', r.height);\n"
        "out(e.id, 'display', getComputedStyle(e).display);\n";
    const std::string html = uiengine_tests::chromium_page("<rml>" + tree.body + "</rml>", page_sheet(sheets), script,
                                                           page_defaults(assets, width, height), dp, true);
    return uiengine_tests::run_chromium_page(html, int(width), int(height));
}

// The elements whose boxes the engine and Chromium put more than a pixel
// apart, one line each ("" when none), of those Chromium draws; `compared`
// counts the boxes looked at. Under the UI mutex.
inline std::string boxes_apart(const PageTree& tree, const uiengine_tests::PageValues& values, float dp, int& compared) {
    compared = 0;
    std::ostringstream apart;
    for (const auto& [id, element] : tree.elements) {
        const auto found = values.find(id);
        if (found == values.end()) {
            apart << id << " missing from Chromium's page\n";
            continue;
        }
        const auto& v = found->second;
        if (v.at("display") == "none") continue;
        const uiengine::LayoutBox& b = element->box();
        // Only boxes that Chromium draws: a control's own parts are laid
        // out by the control (a slider's thumb follows its value), not by
        // the sheets, and Chromium leaves them empty.
        const float x = std::stof(v.at("x")), y = std::stof(v.at("y")), w = std::stof(v.at("w")), h = std::stof(v.at("h"));
        if (w == 0.0f || h == 0.0f) continue;
        ++compared;
        // Chromium places an inline box on its line with the font's ascent
        // rounded to whole pixels; at a font size of a fraction of a pixel
        // that moves it by up to half a pixel more.
        const bool inline_box = v.at("display") == "inline";
        const float vertical = inline_box && std::abs(dp - 1.0f) > 1e-3f ? 1.5f : 1.0f;
        if (std::abs(b.left - x) <= 1.0f && std::abs(b.top - y) <= vertical && std::abs(b.width - w) <= 1.0f &&
            std::abs(b.height - h) <= 1.0f) {
            continue;
        }
        apart << "<" << element->tag() << " " << id;
        for (const std::string& c : element->classes()) apart << " ." << c;
        apart << "> engine " << b.left << "," << b.top << " " << b.width << "x" << b.height << ", Chromium " << x << ","
              << y << " " << w << "x" << h << "\n";
    }
    return apart.str();
}

}  // namespace aesk_testing
