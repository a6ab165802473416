#pragma once
// A context's data models and the views that tie its documents' data-*
// attributes and {{ }} text to them. Views are refreshed on the context's
// update when a variable they read was marked changed; an element that is
// destroyed takes its views with it.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data_expression.h"
#include "uiengine/data_model.h"
#include "uiengine/element.h"
#include "uiengine/property.h"

namespace uiengine {

class Element;
class ElementDocument;

class DataBindings {
public:
    DataBindings();
    ~DataBindings();
    DataBindings(const DataBindings&) = delete;
    DataBindings& operator=(const DataBindings&) = delete;

    DataModel* create_model(std::string_view name);
    DataModel* model(std::string_view name) const;
    bool remove_model(std::string_view name);

    // Binds every element under a data-model attribute; `source_text` is
    // the markup the document was read from, for the lines of warnings.
    void bind_document(ElementDocument& document, std::string_view source_text);
    // Brings up to date what reads a variable marked changed since the last call.
    void refresh();
    // Runs the element's data-event-<type> statements; for "change" also
    // writes the value of a data-value or data-checked control back to the
    // model. False when the element binds nothing for that event.
    bool handle_event(Element& element, std::string_view type);
    // Called as an element that has views is destroyed.
    void forget(Element* element);
    // An element entered a document of the context; what was never bound
    // under it is bound by bind_pending, to the model and the data-for row
    // around it.
    void note_inserted(Element& element);
    void bind_pending();

    std::size_t view_count() const { return views_.size(); }

private:
    struct View;

    using Lines = std::unordered_map<const Element*, int>;
    void bind_subtree(Element& root, DataModel* model, std::shared_ptr<const data::Scope> scope, const std::string& source,
                      const Lines& lines);
    void add_view(std::unique_ptr<View> view);
    void track(Element* element, std::uint64_t id);
    void refresh_view(View& view);
    void refresh_for(View& view);
    void warn(const std::string& source, int line, const std::string& cause);

    std::map<std::string, std::unique_ptr<DataModel>, std::less<>> models_;
    std::map<std::uint64_t, std::unique_ptr<View>> views_;
    std::unordered_map<Element*, std::vector<std::uint64_t>> by_element_;
    std::set<std::string> warned_;
    std::vector<ElementHandle> pending_;
    // The rows of data-for views with the model and scope they bind in.
    struct RowScope {
        DataModel* model;
        std::shared_ptr<const data::Scope> scope;
    };
    std::unordered_map<const Element*, RowScope> row_scopes_;
    std::uint64_t next_id_ = 1;
};

}  // namespace uiengine
