#pragma once
// Turns a test document (RML and its RCSS) into the page Chromium reads:
// the root renamed, the sheet inlined after a reset that gives Chromium the
// engine's initial values, dp written as px (`dp` pixels each: 1 in a
// viewport 1080 pixels high, where the two are equal), and a script that writes what is
// asked of every element with an id into the DOM for --dump-dom.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace uiengine_tests {

// `script_body` runs (once the page's fonts have loaded, with
// `wait_for_fonts`: faces loaded from files load after the page's scripts)
// with `out(id, key, value)` defined, once per element
// with an id as `e`; e.g. "const s = getComputedStyle(e); out(e.id, 'color', s.color);".
std::string chromium_page(const std::string& rml, const std::string& rcss, const std::string& script_body,
                          const std::string& extra_css = "", float dp = 1.0f, bool wait_for_fonts = false);

// id → key → value, as the page's script wrote them; nullopt when Chromium
// fails or the page wrote nothing.
using PageValues = std::map<std::string, std::map<std::string, std::string>>;
// The window is `width` × `height` pixels when they are given.
std::optional<PageValues> run_chromium_page(const std::string& page, int width = 0, int height = 0);

}  // namespace uiengine_tests
