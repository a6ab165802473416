#pragma once
// Where the engine reports what it refused: a bad document, a skipped rule,
// an unknown property, a missing font or image. One line per report, without
// a trailing newline. The default sink writes "[uiengine] " and the line to
// standard error.
#include <functional>
#include <string_view>

namespace uiengine {

enum class LogLevel { Warning, Error };

using LogSink = std::function<void(LogLevel, std::string_view)>;

// Replaces the sink (an empty function restores the default) and returns the
// previous one. Set while the engine is set up, or by a test around its body.
LogSink set_log_sink(LogSink sink);

void log_message(LogLevel level, std::string_view line);

}  // namespace uiengine
