#pragma once
// Real input into a page in headless Chromium, through the DevTools
// protocol over a pipe: the pointer moves, presses and releases and the keys
// a user gives, and what the page's script collected in `window.__log`.
#include <optional>
#include <string>
#include <vector>

namespace uiengine_tests {

struct InputStep {
    enum Kind { Move, Press, Release, Key, Text } kind;
    int x = 0;
    int y = 0;
    // For keys: the DOM key name ("Tab", "Enter", "ArrowDown", "a") and
    // Windows virtual key code; for text, the text typed.
    std::string key;
    int key_code = 0;
    bool shift = false;
};

// Loads `html` (a whole page), gives the steps in order, each after the
// page handled the one before, and returns the strings of `window.__log`;
// nullopt when Chromium fails.
std::optional<std::vector<std::string>> chromium_record(const std::string& html, const std::vector<InputStep>& steps,
                                                        int width, int height);

}  // namespace uiengine_tests
