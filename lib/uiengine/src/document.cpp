#include "uiengine/document.h"

namespace uiengine {

ElementDocument::ElementDocument(Context* context, std::string tag) : Element(std::move(tag)), context_(context) {
    document_ = this;
}

ElementDocument::~ElementDocument() = default;

void ElementDocument::add_style_sheet(std::shared_ptr<const StyleSheet> sheet) {
    if (!sheet) return;
    sheets_.push_back(std::move(sheet));
    style_dirty_ = true;
}

void ElementDocument::set_style_sheets(std::vector<std::shared_ptr<const StyleSheet>> sheets) {
    sheets_ = std::move(sheets);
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
