/*
 * Builds an HTML page from a test's document and sheet, has headless Chromium run it, and parses
 * the measurements back out of the dumped DOM. Values travel as text: the page's script collects
 * `id|key|value` lines into a `pre` element, and run_chromium_page finds that element in the dump,
 * undoes the HTML escaping and splits the lines into nested maps. Both halves must agree on the
 * opening tag of the `pre`, its id and the separator.
 */
#include "aesk_testing/uiengine/chromium_page.h"

#include <regex>
#include <sstream>

#include "aesk_testing/temp_folder.h"
#include "aesk_testing/uiengine/reference_tools.h"

namespace uiengine_tests {

namespace {

std::string dp_to_px(const std::string& text, float ratio) {
    // The word boundary after `dp` keeps `10dpi` from matching. With a ratio of 2, `1.5dp` becomes
    // `3px`.
    static const std::regex dp(R"((-?[0-9]*\.?[0-9]+)dp\b)");
    std::string out;
    auto from = text.cbegin();
    for (std::sregex_iterator it(text.begin(), text.end(), dp), end; it != end; ++it) {
        out.append(from, (*it)[0].first);
        std::ostringstream length;
        // The default of six digits would shorten a length such as 1234.567 to 1234.57.
        length.precision(9);
        length << std::stod((*it)[1].str()) * ratio << "px";
        out += length.str();
        from = (*it)[0].second;
    }
    out.append(from, text.cend());
    return out;
}

// A single pass that never rescans its own output, so `&amp;lt;` becomes the text `&lt;` and not
// `<`. Each branch advances by one less than the entity's length because the loop adds the last
// step.
std::string unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 5, "&amp;") == 0) { out += '&'; i += 4; }
        else if (text.compare(i, 4, "&lt;") == 0) { out += '<'; i += 3; }
        else if (text.compare(i, 4, "&gt;") == 0) { out += '>'; i += 3; }
        else out += text[i];
    }
    return out;
}

}  // namespace

std::string chromium_page(const std::string& rml, const std::string& rcss, const std::string& script_body,
                          const std::string& extra_css, float dp, bool wait_for_fonts) {
    // The document must hold both body tags; the 7 below is the length of `</body>`, which keeps
    // the closing tag in the copy.
    const std::size_t body_start = rml.find("<body");
    const std::size_t body_end = rml.find("</body>");
    const std::string body = dp_to_px(rml.substr(body_start, body_end + 7 - body_start), dp);
    std::ostringstream page;
    // The sheet comes after the reset and extra_css, so its rules win at equal specificity. The
    // `pre` is added after the loop over the elements, so it is not measured itself.
    page << "<!DOCTYPE html><html><head><meta charset='utf-8'><style>\n"
         << "html { text-align: left; font-size: 16px; color: rgb(0, 0, 0); line-height: 1.2; }\n"
         << "* { margin: 0; padding: 0; border: 0 solid black; }\n"
         << extra_css << "\n</style><style>\n"
         << dp_to_px(rcss, dp) << "\n</style></head>\n"
         << body << "\n<script>\n"
         << "const lines = [];\n"
         << "function out(id, key, value) { lines.push(id + '|' + key + '|' + value); }\n"
         << "function measure() {\n"
         << "for (const e of document.querySelectorAll('[id]')) {\n" << script_body << "\n}\n"
         << "const pre = document.createElement('pre'); pre.id = '__out';\n"
         << "pre.textContent = lines.join('\\n'); document.documentElement.appendChild(pre);\n"
         << "}\n"
         << (wait_for_fonts ? "document.fonts.ready.then(measure);\n" : "measure();\n")
         << "</script></html>\n";
    return page.str();
}

std::optional<PageValues> run_chromium_page(const std::string& page, int width, int height) {
    aesk_testing::TempFolder folder("page");
    const auto path = folder / "page.html";
    write_file(path, page);
    const auto dom = chromium_dump_dom(path, width, height);
    if (!dom) return std::nullopt;
    const std::string open = "<pre id=\"__out\">";
    const std::size_t start = dom->find(open);
    // If the opening tag was not found, this search starts at npos and fails too, so the check
    // below catches either case.
    const std::size_t end = dom->find("</pre>", start);
    if (start == std::string::npos || end == std::string::npos) return std::nullopt;
    PageValues values;
    std::istringstream lines(unescape(dom->substr(start + open.size(), end - start - open.size())));
    std::string line;
    while (std::getline(lines, line)) {
        // Only the first two bars separate, so a value may hold more of them: `a|content|x|y`
        // gives the value `x|y`. A repeated id and key keeps the last value.
        const std::size_t a = line.find('|');
        const std::size_t b = line.find('|', a + 1);
        if (a == std::string::npos || b == std::string::npos) continue;
        values[line.substr(0, a)][line.substr(a + 1, b - a - 1)] = line.substr(b + 1);
    }
    return values;
}

}  // namespace uiengine_tests
