/*
 * Starts headless Chromium on a page written to a temporary folder, replays a list of input steps
 * as DevTools messages and hands back the page's log. DevTools turns each request into one
 * blocking exchange, so a step is sent after the reply to the one before has arrived. The order is
 * fixed: find the page target, attach to it, wait until the log array exists, send the steps, read
 * the log, close the browser. A failed exchange gives nullopt, except while waiting for the page,
 * where it counts as not ready yet, and on closing, where the result is not looked at.
 */
#include "chromium_input.h"

#include <nlohmann/json.hpp>

#include "aesk_testing/temp_folder.h"
#include "aesk_testing/wait.h"
#include "hostos/piped_program.h"
#include "aesk_testing/uiengine/reference_tools.h"

namespace uiengine_tests {
namespace {

using nlohmann::json;

// Holds a reference to the program, which must outlive it. One request is in flight at a time.
class DevTools {
public:
    explicit DevTools(hostos::PipedProgram& program) : program_(program) {}

    // Blocks until the reply with this request's id arrives. DevTools events carry no id and are
    // dropped on the way, so nothing that arrives between two calls is kept. A failed send or
    // receive and a reply with an error all give nullopt.
    std::optional<json> call(const std::string& method, json params = json::object(), const std::string& session = {}) {
        json message = {{"id", ++next_id_}, {"method", method}, {"params", std::move(params)}};
        // Without a session the message goes to the browser itself, as the Target calls need; with
        // one it goes to the attached page.
        if (!session.empty()) message["sessionId"] = session;
        if (!program_.send(message.dump())) return std::nullopt;
        for (;;) {
            const auto text = program_.receive();
            if (!text) return std::nullopt;
            json reply = json::parse(*text, nullptr, false);
            // The parse above does not throw, so text that is not JSON shows up here as a
            // discarded value.
            if (reply.is_discarded() || !reply.contains("id") || reply["id"] != next_id_) continue;
            if (reply.contains("error")) return std::nullopt;
            return reply["result"];
        }
    }

private:
    hostos::PipedProgram& program_;
    int next_id_ = 0;
};

}  // namespace

std::optional<std::vector<std::string>> chromium_record(const std::string& html, const std::vector<InputStep>& steps,
                                                        int width, int height) {
    // Declared before the program and so destroyed after it: the browser's profile lies in this
    // folder.
    aesk_testing::TempFolder folder("chromium_input");
    const auto page = folder / "page.html";
    write_file(page, html);
    const auto profile = folder / "profile";
    auto program = hostos::PipedProgram::start(
        {"chromium", "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync", "--hide-scrollbars", "--force-device-scale-factor=1",
         "--remote-debugging-pipe", "--user-data-dir=" + profile.string(),
         "--window-size=" + std::to_string(width) + "," + std::to_string(height), "file://" + page.string()});
    if (!program) return std::nullopt;
    DevTools tools(*program);
    const auto targets = tools.call("Target.getTargets");
    if (!targets) return std::nullopt;
    std::string target_id;
    for (const auto& t : (*targets)["targetInfos"]) {
        // With several pages the last one listed is taken.
        if (t["type"] == "page") target_id = t["targetId"];
    }
    if (target_id.empty()) return std::nullopt;
    // A flattened session shares the one pipe, its messages told apart by sessionId.
    const auto attached = tools.call("Target.attachToTarget", {{"targetId", target_id}, {"flatten", true}});
    if (!attached) return std::nullopt;
    const std::string session = (*attached)["sessionId"];
    // An expression without a value, such as undefined, gives JSON null and not nullopt.
    auto evaluate = [&](const std::string& expression) -> std::optional<json> {
        const auto r = tools.call("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}}, session);
        if (!r || !r->contains("result")) return std::nullopt;
        return (*r)["result"].value("value", json());
    };
    // The page is loaded once its script has set up the log.
    bool ready = false;
    aesk_testing::wait_until([&] {
        const auto v = evaluate("document.readyState === 'complete' && Array.isArray(window.__log)");
        // The flag carries the outcome out of the wait, whose own result is not used.
        ready = v && v->is_boolean() && v->get<bool>();
        return ready;
    });
    if (!ready) return std::nullopt;
    // A move between a press and its release drags: the button is held.
    bool held = false;
    for (const InputStep& s : steps) {
        std::optional<json> done;
        switch (s.kind) {
            case InputStep::Move:
                done = tools.call("Input.dispatchMouseEvent",
                                  {{"type", "mouseMoved"}, {"x", s.x}, {"y", s.y}, {"button", held ? "left" : "none"},
                                   {"buttons", held ? 1 : 0}},
                                  session);
                break;
            case InputStep::Press:
            case InputStep::Release:
                done = tools.call("Input.dispatchMouseEvent",
                                  {{"type", s.kind == InputStep::Press ? "mousePressed" : "mouseReleased"},
                                   {"x", s.x}, {"y", s.y}, {"button", "left"}, {"buttons", s.kind == InputStep::Press ? 1 : 0},
                                   {"clickCount", 1}},
                                  session);
                held = s.kind == InputStep::Press;
                break;
            case InputStep::Key: {
                // In the DOM the space key is named " " but its code is Space; for the other names
                // the name itself is sent as the code.
                const std::string code = s.key == " " ? "Space" : s.key;
                json key = {{"type", "rawKeyDown"}, {"key", s.key}, {"code", code},
                            {"windowsVirtualKeyCode", s.key_code}, {"modifiers", s.shift ? 8 : 0}};
                done = tools.call("Input.dispatchKeyEvent", key, session);
                // A raw key down brings no character, so Enter needs this char event for the page
                // to act on it as a typed return.
                if (done && s.key == "Enter") {
                    done = tools.call("Input.dispatchKeyEvent", {{"type", "char"}, {"text", "\r"}, {"key", "Enter"}}, session);
                }
                key["type"] = "keyUp";
                if (done) done = tools.call("Input.dispatchKeyEvent", key, session);
                break;
            }
            case InputStep::Text:
                done = tools.call("Input.insertText", {{"text", s.key}}, session);
                break;
        }
        if (!done) return std::nullopt;
    }
    const auto log = evaluate("JSON.stringify(window.__log)");
    // The log has been read by now; closing takes the page with it.
    tools.call("Browser.close");
    if (!log || !log->is_string()) return std::nullopt;
    const json lines = json::parse(log->get<std::string>(), nullptr, false);
    if (!lines.is_array()) return std::nullopt;
    std::vector<std::string> out;
    // An entry that is not a string is kept as its JSON text, so no entry is lost.
    for (const auto& l : lines) out.push_back(l.is_string() ? l.get<std::string>() : l.dump());
    return out;
}

}  // namespace uiengine_tests
