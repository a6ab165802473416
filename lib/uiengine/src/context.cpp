/*
 * Owns the documents of one UI together with their fonts, input and data models, and drives them.
 * Documents are created empty or built from markup, then kept in a list whose last entry is the
 * front one. Changes of size or fonts only mark layouts dirty; update() does the work, refreshing
 * data first and laying out afterwards. Document pointers handed out stay owned by the context and
 * end with unload_document or the context itself.
 */
#include "uiengine/context.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "data_binding.h"
#include "font_engine.h"
#include "painter.h"
#include "rml_parser.h"
#include "style_engine.h"
#include "uiengine/input.h"
#include "uiengine/log.h"
#include "uiengine/style_sheet.h"

namespace uiengine {

Context::Context(std::string name, int width, int height)
    : name_(std::move(name)),
      width_(width),
      height_(height),
      fonts_(std::make_unique<FontEngine>()),
      input_(std::make_unique<Input>(*this)) {}

// Defined here, where the private headers are included, because unique_ptr needs the complete type
// of what it deletes.
Context::~Context() = default;

void Context::set_dimensions(int width, int height) {
    // An unchanged size returns early, so calling this every frame does not force a new layout.
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    for (auto& d : documents_) d->layout_dirty_ = true;
}

// The list holds unique_ptrs, so the returned pointer stays valid as the list grows or is
// reordered.
ElementDocument* Context::create_document(std::string_view tag) {
    documents_.push_back(std::make_unique<ElementDocument>(this, std::string(tag)));
    return documents_.back().get();
}

ElementDocument* Context::load_document(const std::filesystem::path& path) {
    // Binary mode keeps the bytes as they are on disk, without newline translation.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log_message(LogLevel::Error, path.string() + ":0: cannot be read");
        return nullptr;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // The path doubles as the source name, from which linked sheets are later resolved.
    return load_document_from_memory(text.str(), path.string());
}

namespace {

// Null has two meanings: with `cause` still empty the tag is absent, with `cause` filled it occurs
// twice. Callers therefore check `cause` before the pointer.
Element* only_child_tagged(Element& parent, std::string_view tag, std::string& cause) {
    Element* found = nullptr;
    for (const auto& c : parent.children()) {
        if (c->tag() != tag) continue;
        if (found != nullptr) {
            cause = "<" + std::string(tag) + "> is given twice";
            return nullptr;
        }
        found = c.get();
    }
    return found;
}

}  // namespace

ElementDocument* Context::load_document_from_memory(std::string_view rml, std::string_view source_name) {
    auto fail = [&](int line, const std::string& cause) -> ElementDocument* {
        log_message(LogLevel::Error, std::string(source_name) + ":" + std::to_string(line) + ": " + cause);
        return nullptr;
    };
    // Stays local until everything has succeeded, so a failed load leaves the context's list
    // untouched. Being declared before `top`, it also outlives the parsed elements, which were
    // created with a pointer to it.
    auto document = std::make_unique<ElementDocument>(this, "body");
    document->source_ = std::string(source_name);
    std::vector<std::unique_ptr<Element>> top;
    RmlError error;
    if (!parse_rml(rml, document.get(), top, error)) return fail(error.line, error.cause);
    if (top.size() != 1 || top[0]->tag() != "rml") return fail(1, "a document is one <rml> element");
    Element& root = *top[0];
    std::string cause;
    Element* head = only_child_tagged(root, "head", cause);
    if (!cause.empty()) return fail(1, cause);
    Element* body = only_child_tagged(root, "body", cause);
    if (!cause.empty()) return fail(1, cause);
    if (body == nullptr) return fail(1, "the document has no <body>");
    for (const auto& c : root.children()) {
        if (c->tag() != "head" && c->tag() != "body") return fail(1, "<rml> holds <" + c->tag() + ">; only <head> and <body>");
    }
    if (head != nullptr) {
        // Children are taken in markup order, so linked and inline sheets are added in the order
        // that settles ties of equal specificity.
        for (const auto& c : head->children()) {
            if (c->tag() == "link") {
                const std::string* type = c->get_attribute("type");
                const std::string* href = c->get_attribute("href");
                if (type == nullptr || *type != "text/rcss" || href == nullptr) continue;
                // Relative to the document's own folder; a sheet that cannot
                // be read is reported and the document goes on without it.
                const std::filesystem::path base = std::filesystem::path(std::string(source_name)).parent_path();
                // An absolute href replaces the base folder, as path's operator/ does.
                if (auto sheet = StyleSheet::load(base / *href)) document->add_style_sheet(std::move(sheet));
            } else if (c->tag() == "style") {
                std::string text;
                for (const auto& t : c->children()) text += t->text();
                document->add_style_sheet(StyleSheet::parse(text, std::string(source_name) + " <style>"));
            } else if (c->tag() == "title") {
                std::string title;
                for (const auto& t : c->children()) title += t->text();
                document->title_ = title;
            }
        }
    }
    // The document itself plays the part of <body>: it takes over the attributes, then the
    // children. Each take_child shortens the parsed body, so child(0) is the next one until none
    // is left.
    for (const auto& [name, value] : body->attributes()) document->set_attribute(name, std::string_view(value));
    while (body->child_count() > 0) document->append_child(body->take_child(body->child(0)));
    // A context that has made no data model binds nothing: its documents'
    // data-* attributes stay plain text.
    if (data_) data_->bind_document(*document, rml);
    // New documents go last, which puts them in front. The emptied <rml> tree is destroyed with
    // `top` on return.
    documents_.push_back(std::move(document));
    return documents_.back().get();
}

// Compares addresses only, so a pointer that is not in the list, or null, does nothing.
void Context::unload_document(ElementDocument* document) {
    for (auto it = documents_.begin(); it != documents_.end(); ++it) {
        if (it->get() == document) {
            // Input lets go of the document while it still exists; the erase then destroys it.
            input_->forget(*document);
            documents_.erase(it);
            return;
        }
    }
}

void Context::pull_to_front(ElementDocument* document) {
    const auto it = std::find_if(documents_.begin(), documents_.end(), [&](const auto& d) { return d.get() == document; });
    if (it == documents_.end()) return;
    // Moves the document to the end and keeps the order of the others: pulling A from A, B, C
    // gives B, C, A.
    std::rotate(it, it + 1, documents_.end());
}

DataModel* Context::create_data_model(std::string_view name) {
    // The bindings are made with the first model. A document loaded earlier was not passed to
    // bind_document, and creating a model here does not do so afterwards.
    if (!data_) data_ = std::make_unique<DataBindings>();
    return data_->create_model(name);
}

DataModel* Context::data_model(std::string_view name) const { return data_ ? data_->model(name) : nullptr; }

bool Context::remove_data_model(std::string_view name) { return data_ && data_->remove_model(name); }

// False when no model was ever made. Otherwise pending bindings are completed first, so the event
// is handled with them in place.
bool Context::handle_data_event(Element& element, std::string_view type) {
    if (!data_) return false;
    data_->bind_pending();
    return data_->handle_event(element, type);
}

// Data comes before layout, so changes that refresh makes to the documents are laid out in the
// same call.
void Context::update() {
    if (data_) {
        data_->bind_pending();
        data_->refresh();
    }
    for (auto& d : documents_) d->update_layout();
}

bool Context::load_font_face(const std::filesystem::path& path, bool fallback, std::string_view family) {
    if (!fonts_->load_face(path, fallback, family)) return false;
    // New faces can change how text measures, so every document is laid out again at the next
    // update; a failed load leaves layouts as they are.
    for (auto& d : documents_) d->layout_dirty_ = true;
    return true;
}

}  // namespace uiengine
