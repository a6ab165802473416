#pragma once
// Collects the engine's report lines for the life of one test.
#include <string>
#include <vector>

#include "uiengine/log.h"

namespace uiengine_tests {

class LogCapture {
public:
    LogCapture() {
        previous_ = uiengine::set_log_sink([this](uiengine::LogLevel level, std::string_view line) {
            lines.emplace_back(line);
            errors += level == uiengine::LogLevel::Error;
        });
    }
    ~LogCapture() { uiengine::set_log_sink(std::move(previous_)); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines;
    int errors = 0;

private:
    uiengine::LogSink previous_;
};

}  // namespace uiengine_tests
