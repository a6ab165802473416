/*
 * Brings a document's styles, layout and positions up to date on demand. Changes only raise flags,
 * and update_layout() does the least work they ask for. Each document also carries a content
 * version that changes with its content notes.
 */
#include "uiengine/document.h"

#include <atomic>

#include "layout_engine.h"
#include "style_engine.h"

namespace uiengine {

namespace {

// Documents of every context draw from the one sequence.
std::atomic<std::uint64_t> next_content_version{1};

}  // namespace

ElementDocument::ElementDocument(Context* context, std::string tag)
    : Element(std::move(tag)), context_(context), content_version_(next_content_version.fetch_add(1)) {
    // A document is its own owner, and children attached below take this pointer from their
    // parent.
    document_ = this;
}

void ElementDocument::note_content_changed() {
    // Drawn from the shared sequence, not counted up locally, so two documents do not show the
    // same version.
    content_version_ = next_content_version.fetch_add(1, std::memory_order_relaxed);
}

ElementDocument::~ElementDocument() = default;

void ElementDocument::update_layout() {
    // Runs before the layout flags are read, so a flag raised during styling still counts in this
    // call.
    if (style_dirty_) StyleEngine::update(*this);
    if (layout_dirty_) {
        LayoutEngine::layout(*this);
        layout_dirty_ = false;
        // A full layout settles positions too, so a pending placement is dropped.
        positions_dirty_ = false;
        ++layout_passes_;
    } else if (positions_dirty_) {
        LayoutEngine::place(*this);
        positions_dirty_ = false;
    }
}

void ElementDocument::add_style_sheet(std::shared_ptr<const StyleSheet> sheet) {
    if (!sheet) return;
    sheets_.push_back(std::move(sheet));
    restyle_ = true;
    style_dirty_ = true;
}

void ElementDocument::set_style_sheets(std::vector<std::shared_ptr<const StyleSheet>> sheets) {
    sheets_ = std::move(sheets);
    restyle_ = true;
    style_dirty_ = true;
}

std::unique_ptr<Element> ElementDocument::create_element(std::string_view tag) const {
    return uiengine::create_element(tag);
}

std::unique_ptr<Element> ElementDocument::create_text(std::string text) const {
    auto e = std::make_unique<Element>("#text");
    e->set_text(std::move(text));
    return e;
}

}  // namespace uiengine
