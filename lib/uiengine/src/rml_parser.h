#pragma once
// The RML reader: XML-shaped markup with HTML's void tags, the entities
// &lt; &gt; &amp; &quot; &apos; and numeric ones, and raw <style> content.
// It never recurses, so nesting depth costs heap, not stack.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "uiengine/element.h"

namespace uiengine {

class ElementDocument;

struct RmlError {
    int line = 0;
    std::string cause;
};

// Parses `text` into elements made by `document`'s factories (plain
// factories when null). False with the first fault in `error`.
bool parse_rml(std::string_view text, const ElementDocument* document,
               std::vector<std::unique_ptr<Element>>& out, RmlError& error);

// Text with the characters markup reserves written as entities.
std::string escape_rml(std::string_view text);

}  // namespace uiengine
