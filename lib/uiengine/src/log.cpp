#include "uiengine/log.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <utility>

namespace uiengine {
namespace {

// Reports come from whichever thread holds a context; the sink itself is
// shared by all contexts, so swapping and calling it are serialised.
std::mutex sink_mutex;
LogSink current_sink;

}  // namespace

LogSink set_log_sink(LogSink sink) {
    std::lock_guard lock(sink_mutex);
    return std::exchange(current_sink, std::move(sink));
}

void log_message(LogLevel level, std::string_view line) {
    std::lock_guard lock(sink_mutex);
    if (current_sink) {
        current_sink(level, line);
        return;
    }
    const std::string text = "[uiengine] " + std::string(line) + "\n";
    std::fputs(text.c_str(), stderr);
}

}  // namespace uiengine
