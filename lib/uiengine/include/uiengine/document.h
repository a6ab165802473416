#pragma once
// A document: the body element of an RML file (or an empty one), its title
// and the style sheets that apply to it, held by one context.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "uiengine/element.h"

namespace uiengine {

class StyleSheet;

class ElementDocument : public Element {
public:
    explicit ElementDocument(Context* context, std::string tag = "body");
    ~ElementDocument() override;

    Context* owning_context() const { return context_; }
    const std::string& title() const { return title_; }
    void set_title(std::string title) { title_ = std::move(title); }
    // The file it was read from; empty for documents made in code.
    const std::string& source() const { return source_; }

    // Sheets apply in the order added, after the engine's default sheet; a
    // sheet may be shared by many documents.
    void add_style_sheet(std::shared_ptr<const StyleSheet> sheet);
    void set_style_sheets(std::vector<std::shared_ptr<const StyleSheet>> sheets);
    const std::vector<std::shared_ptr<const StyleSheet>>& style_sheets() const { return sheets_; }

    // Creates an element of `tag` for this document (not yet attached).
    std::unique_ptr<Element> create_element(std::string_view tag) const;
    std::unique_ptr<Element> create_text(std::string text) const;

    // Whether styles wait for the next update, and whether a change since
    // the last layout touched a value that layout reads (colour and opacity
    // do not).
    bool style_dirty() const { return style_dirty_; }
    bool layout_dirty() const { return layout_dirty_; }
    // Lays the document out when a change asks for it; then places boxes
    // again when only scrolling moved them.
    void update_layout();
    // Full layout passes since the document was made.
    std::uint64_t layout_passes() const { return layout_passes_; }
    // Changes whenever styles are computed, boxes laid out or placed: what
    // was painted from an earlier version may differ. Unique across
    // documents, so a version is never mistaken for another document's.
    std::uint64_t content_version() const { return content_version_; }

private:
    friend class Element;
    friend class Context;
    friend class StyleEngine;
    friend class LayoutEngine;

    Context* context_;
    std::string title_;
    std::string source_;
    std::vector<std::shared_ptr<const StyleSheet>> sheets_;
    bool style_dirty_ = true;
    bool layout_dirty_ = true;
    bool positions_dirty_ = false;
    std::uint64_t layout_passes_ = 0;
    std::uint64_t content_version_;
    void note_content_changed();
};

}  // namespace uiengine
