#pragma once
// The UI host as the contexts' tests need it: documents from one headless
// engine context, errors as the "[ERROR] " line, and a count of requests
// to hide everything. Registered for its lifetime; every context goes with
// it, before its engine context does.
#include <cstdio>
#include <mutex>
#include <string>

#include "ui_context.h"
#include "uiengine/context.h"
#include "uiengine/log.h"

namespace aesk_testing {

class FakeUiHost final : public vantorui::UiContextHost {
public:
    FakeUiHost() : engine("main", 1280, 720) { vantorui::set_ui_context_host(this); }
    ~FakeUiHost() override {
        vantorui::destroy_all_contexts();
        vantorui::set_ui_context_host(nullptr);
    }

    uiengine::ElementDocument* create_document() override {
        std::lock_guard lock(engine);
        return engine.create_document("body");
    }

    uiengine::ElementDocument* load_document(const std::filesystem::path& path, std::string& error) override {
        std::lock_guard lock(engine);
        std::string last;
        auto previous = uiengine::set_log_sink([&](uiengine::LogLevel, std::string_view line) { last = line; });
        uiengine::ElementDocument* document = engine.load_document(path);
        uiengine::set_log_sink(previous);
        if (document == nullptr) error = last;
        return document;
    }

    void hide_all_contexts() override { ++hide_requests; }

    void message_box(const char* text) override {
        std::printf("[ERROR] %s\n", text);
        std::fflush(stdout);
    }

    uiengine::Context engine;
    int hide_requests = 0;
};

}  // namespace aesk_testing
