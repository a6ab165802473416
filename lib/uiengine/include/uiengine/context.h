#pragma once
// A context: a window-sized space holding documents, updated as one unit. It is not thread-safe by itself: whoever
// mutates, lays out or paints holds its lock (it is a BasicLockable), and
// nothing a context touches lies outside it.
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "uiengine/document.h"

namespace uiengine {

class DataBindings;
class DataModel;
class FontEngine;
class Input;
class RenderInterface;
struct PaintState;

class Context {
public:
    Context(std::string name, int width, int height);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    const std::string& name() const { return name_; }
    int width() const { return width_; }
    int height() const { return height_; }
    void set_dimensions(int width, int height);
    // Pixels per dp: the window height over 1080.
    float dp_ratio() const { return static_cast<float>(height_) / 1080.0f; }

    // An empty document whose root has `tag`.
    ElementDocument* create_document(std::string_view tag = "body");
    // Reads an RML file; null, with one error line naming the file, line
    // and cause, when it is malformed or cannot be read.
    ElementDocument* load_document(const std::filesystem::path& path);
    ElementDocument* load_document_from_memory(std::string_view rml, std::string_view source_name);
    void unload_document(ElementDocument* document);
    // Moves the document to the end of the order: painted last, on top.
    void pull_to_front(ElementDocument* document);
    std::size_t document_count() const { return documents_.size(); }
    ElementDocument* document(std::size_t index) const {
        return index < documents_.size() ? documents_[index].get() : nullptr;
    }

    // Brings the styles and layout of every document up to date.
    void update();

    // Font faces for this context's documents. False, with one warning,
    // when the file is no readable font. Elements whose family is not
    // loaded use the first regular face; characters a face lacks come from
    // the first fallback face that has them. `family` replaces the face's
    // own family name when given.
    bool load_font_face(const std::filesystem::path& path, bool fallback = false, std::string_view family = {});
    FontEngine& fonts() { return *fonts_; }

    // Updates, then paints every document in order, each in document
    // order: backgrounds, borders, text; overflow other than visible clips
    // through the scissor region, opacity multiplies into vertex colours.
    void render(RenderInterface& render);
    // Gives back the textures `render` generated (glyph atlases) or loaded
    // (images).
    void release_textures(RenderInterface& render);
    // The size of the image `source` once `render` has loaded it; false
    // before, and for an image that could not be loaded (it draws with the
    // transparent texture).
    bool image_size(std::string_view source, float& width, float& height) const;
    // Gives back the texture loaded for `source`, which the next render
    // loads again; false when none was loaded for it.
    bool release_image(RenderInterface& render, std::string_view source);

    // Data models by name. Making one fails (null, one warning) when the
    // name is empty or taken. Documents loaded after it bind to it through
    // `data-model`; what reads a variable marked changed is brought up to
    // date by the next update.
    DataModel* create_data_model(std::string_view name);
    DataModel* data_model(std::string_view name) const;
    // Its bindings go; the elements keep what they show.
    bool remove_data_model(std::string_view name);
    // For event dispatch, once an event of `type` reached `element`: runs
    // its data-event-<type> statements (calls and assignments) and, for
    // "change", writes a data-value or data-checked control's value (its
    // "value" attribute, or whether it is "checked") back to the model.
    // False when the element binds nothing for that event.
    bool handle_data_event(Element& element, std::string_view type);

    // Pointer, keys, text and focus of this context's documents.
    Input& input() { return *input_; }

    void lock() { mutex_.lock(); }
    void unlock() { mutex_.unlock(); }
    bool try_lock() { return mutex_.try_lock(); }

private:
    friend class Element;

    std::string name_;
    int width_;
    int height_;
    std::vector<std::unique_ptr<ElementDocument>> documents_;
    std::unique_ptr<FontEngine> fonts_;
    std::unique_ptr<PaintState> paint_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<DataBindings> data_;
    std::recursive_mutex mutex_;
};

}  // namespace uiengine
