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

    static InputStep move(int x, int y) { return at(Move, x, y); }
    static InputStep press(int x, int y) { return at(Press, x, y); }
    static InputStep release(int x, int y) { return at(Release, x, y); }
    static InputStep key_press(std::string name, int code) {
        InputStep s = at(Key, 0, 0);
        s.key = std::move(name);
        s.key_code = code;
        return s;
    }

private:
    static InputStep at(Kind kind, int x, int y) {
        InputStep s{};
        s.kind = kind;
        s.x = x;
        s.y = y;
        return s;
    }
};

// Loads `html` (a whole page), gives the steps in order, each after the
// page handled the one before, and returns the strings of `window.__log`;
// nullopt when Chromium fails.
std::optional<std::vector<std::string>> chromium_record(const std::string& html, const std::vector<InputStep>& steps,
                                                        int width, int height);

}  // namespace uiengine_tests
