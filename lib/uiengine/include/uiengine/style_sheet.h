#pragma once
// A style sheet: rules of selectors and declarations, parsed once and shared,
// read-only, by any number of documents.
//
// Selectors: tag, *, #id, .class, [attr], [attr=value], the pseudo-classes
// :hover :focus :active :checked :disabled, compounds of these joined by
// descendant (space) and child (>) combinators, and comma lists. A rule wins
// by specificity (ids, then classes, attributes and pseudo-classes, then
// tags), then by source order across the document's sheets.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "uiengine/property.h"

namespace uiengine {

class Element;

struct SelectorAttribute {
    std::string name;
    std::optional<std::string> value;
};

struct CompoundSelector {
    std::string tag;  // empty: any
    std::string id;
    std::vector<std::string> classes;
    std::vector<SelectorAttribute> attributes;
    std::uint8_t pseudo_classes = 0;  // PseudoClass bits
};

struct Selector {
    // Left to right; `child[i]` tells whether compound i+1 must be a child
    // (not only a descendant) of compound i.
    std::vector<CompoundSelector> compounds;
    std::vector<bool> child;
    int specificity = 0;

    bool matches(const Element& element) const;
};

struct StyleRule {
    Selector selector;
    std::vector<std::pair<PropertyId, Property>> declarations;
};

class StyleSheet {
public:
    // Never fails as a whole: a bad rule or declaration is skipped with one
    // warning naming `source_name` and its line; the rest applies.
    static std::shared_ptr<const StyleSheet> parse(std::string_view text, std::string_view source_name);
    // Null, with one warning, when the file cannot be read.
    static std::shared_ptr<const StyleSheet> load(const std::filesystem::path& path);
    // The engine's small sheet under every document's own.
    static const std::shared_ptr<const StyleSheet>& defaults();

    const std::string& source() const { return source_; }
    const std::vector<StyleRule>& rules() const { return rules_; }

private:
    std::string source_;
    std::vector<StyleRule> rules_;
};

}  // namespace uiengine
