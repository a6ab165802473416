/*
 * Connects elements to data models: walks a document, turns data-* attributes and {{ }} texts into
 * views, and keeps those views in step with the model. bind_document and bind_pending find the
 * model and scope that apply and hand over to bind_subtree, which makes a view for each valid
 * binding; add_view registers it and shows its first value. After that refresh updates the views
 * that read a changed variable, while handle_event carries control changes and event statements
 * back to the model. Views are found by a growing id and not held by pointer across callbacks,
 * since showing or handling one may create or destroy others.
 */
#include "data_binding.h"

#include <algorithm>

#include "uiengine/document.h"
#include "uiengine/element.h"
#include "uiengine/log.h"
#include "text_util.h"

namespace uiengine {

// One binding of one element. The element and model are plain pointers that the view does not own,
// so forget and remove_model have to drop the view before either goes away.
struct DataBindings::View {
    enum class Kind { Text, If, Visible, Attribute, Class, Style, For, Value, Checked, Event };
    std::uint64_t id = 0;
    Kind kind = Kind::Text;
    Element* element = nullptr;
    DataModel* model = nullptr;
    std::shared_ptr<const data::Scope> scope;
    // The variables the expressions read. refresh compares them with the names the model reports
    // as changed; a view without a match is skipped.
    std::set<std::string, std::less<>> roots;
    std::string source;
    int line = 0;
    // The attribute, class or property it sets.
    std::string name;
    data::NodePtr expression;
    // Either fixed text with a null expression, or an expression with no text of its own.
    struct Piece {
        std::string text;
        data::NodePtr expression;
    };
    std::vector<Piece> pieces;
    // Event: the statements of one data-event-* attribute.
    std::vector<data::Statement> statements;
    // If and Visible: the element's own value of the property they set.
    std::optional<Property> saved;
    // The text last written to the element, empty before the first refresh. refresh_view does
    // nothing while the new one is equal.
    std::optional<std::string> last;
    // For: the names of a row's item and index, the rows made, the array's
    // address they were made for, and the lines of the template's elements.
    std::string item_alias, index_alias;
    // In array order, so a row's place here is its index. The tree owns the elements; forget takes
    // out a row that is destroyed elsewhere.
    std::vector<Element*> rows;
    DataAddress rows_address;
    std::unordered_map<const Element*, int> template_lines;
};

namespace {

// A digit is accepted except at the start: "row2" is a name, "2row" is not.
bool is_name(std::string_view s) {
    if (s.empty()) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || (i > 0 && c >= '0' && c <= '9'))) return false;
    }
    return true;
}

// A copy of a data-for template for one row, without the template's own
// data-for and the display it is hidden with.
std::unique_ptr<Element> clone_row(const Element& source, const ElementDocument& document,
                                   const std::unordered_map<const Element*, int>& template_lines,
                                   std::unordered_map<const Element*, int>& lines) {
    auto make = [&](const Element& from) {
        std::unique_ptr<Element> e = from.is_text() ? document.create_text(from.text()) : document.create_element(from.tag());
        for (const auto& [name, value] : from.attributes()) {
            // Dropped only from the template's root, as a row that kept it would become a template
            // again. A data-for deeper inside is copied, so that nested lists are bound anew in
            // each row.
            if (&from == &source && name == "data-for") continue;
            e->set_attribute(name, std::string_view(value));
        }
        const auto line = template_lines.find(&from);
        // Keyed by the copy, so that bind_subtree can name the template's line in a warning about
        // a row.
        if (line != template_lines.end()) lines[e.get()] = line->second;
        return e;
    };
    std::unique_ptr<Element> root = make(source);
    std::vector<std::pair<const Element*, Element*>> pending = {{&source, root.get()}};
    while (!pending.empty()) {
        const auto [from, to] = pending.back();
        pending.pop_back();
        // Children are appended here, in order, and only then queued, so the stack's reversed
        // order does not affect how siblings are placed.
        for (const auto& c : from->children()) pending.emplace_back(c.get(), to->append_child(make(*c)));
    }
    return root;
}

// Start-tag lines of the document's elements, found in its markup in
// document order; text is placed at the line of its first characters.
void record_lines(Element& root, std::string_view text, std::unordered_map<const Element*, int>& lines) {
    std::size_t cursor = 0;
    int line = 1;
    std::size_t counted = 0;
    // Counts line breaks only forward from the last place, so the markup is read once in total
    // however many elements there are. In "<body>\n<p>" the <p> is at 7, one line break lies
    // before it, and the result is 2.
    auto advance_to = [&](std::size_t at) {
        for (; counted < at && counted < text.size(); ++counted) line += text[counted] == '\n';
        return line;
    };
    // The root's own children come after <body>.
    const std::size_t body = text.find("<body");
    if (body != std::string_view::npos) cursor = body + 1;
    lines[&root] = advance_to(cursor);
    std::vector<Element*> pending;
    for (auto it = root.children().rbegin(); it != root.children().rend(); ++it) pending.push_back(it->get());
    while (!pending.empty()) {
        Element* e = pending.back();
        pending.pop_back();
        const std::string needle = e->is_text() ? std::string(trim(e->text()).substr(0, 8)) : "<" + e->tag();
        // The search goes forward from the last match, which is why the elements have to come in
        // document order. One that is not found, such as a text of spaces only, leaves the cursor
        // in place and gets the line reached so far.
        const std::size_t at = needle.empty() ? std::string_view::npos : text.find(needle, cursor);
        // One past the match, so that a second element with the same tag finds its own start and
        // not this one again.
        if (at != std::string_view::npos) cursor = at + 1;
        lines[e] = advance_to(cursor > 0 ? cursor - 1 : 0);
        for (auto it = e->children().rbegin(); it != e->children().rend(); ++it) pending.push_back(it->get());
    }
}

}  // namespace

DataBindings::DataBindings() = default;

DataBindings::~DataBindings() {
    // Elements may outlive the bindings; without this they would keep a pointer to a destroyed
    // object.
    for (auto& [element, ids] : by_element_) element->data_bindings_ = nullptr;
}

DataModel* DataBindings::create_model(std::string_view name) {
    if (trim(name).empty() || name.size() != trim(name).size()) {
        log_message(LogLevel::Warning, "a data model needs a name without spaces around it; '" + std::string(name) + "' is refused");
        return nullptr;
    }
    if (models_.count(name) != 0) {
        log_message(LogLevel::Warning, "a data model named '" + std::string(name) + "' exists already");
        return nullptr;
    }
    // The model is held by a unique_ptr, so the returned pointer stays good when other models are
    // added, until remove_model is called with this name.
    return models_.emplace(std::string(name), std::make_unique<DataModel>(std::string(name))).first->second.get();
}

DataModel* DataBindings::model(std::string_view name) const {
    const auto it = models_.find(name);
    return it != models_.end() ? it->second.get() : nullptr;
}

bool DataBindings::remove_model(std::string_view name) {
    const auto it = models_.find(name);
    if (it == models_.end()) return false;
    // Its views go; the elements keep what they show.
    for (auto v = views_.begin(); v != views_.end();) {
        if (v->second->model == it->second.get()) {
            v = views_.erase(v);
        } else {
            ++v;
        }
    }
    for (auto e = by_element_.begin(); e != by_element_.end();) {
        auto& ids = e->second;
        // Ids whose view has just been erased are dropped from each element's list; an element
        // left with none loses its way back to the bindings as well. The model itself is destroyed
        // last, because the views point to it.
        ids.erase(std::remove_if(ids.begin(), ids.end(), [&](std::uint64_t id) { return views_.count(id) == 0; }), ids.end());
        if (ids.empty()) {
            e->first->data_bindings_ = nullptr;
            e = by_element_.erase(e);
        } else {
            ++e;
        }
    }
    models_.erase(it);
    return true;
}

void DataBindings::warn(const std::string& source, int line, const std::string& cause) {
    const std::string text = (source.empty() ? std::string("a document") : source) + ":" + std::to_string(line) + ": " + cause;
    // Each distinct text is logged once. The rows of a data-for repeat their template's mistakes
    // with the same source and line, and would otherwise fill the log.
    if (warned_.insert(text).second) log_message(LogLevel::Warning, text);
}


// An element can carry several ids: those of its own views and, for a row, that of the data-for
// that made it. forget and handle_event tell the two apart by the view's element.
void DataBindings::track(Element* element, std::uint64_t id) {
    by_element_[element].push_back(id);
    element->data_bindings_ = this;
}

void DataBindings::add_view(std::unique_ptr<View> view) {
    View& v = *view;
    v.id = next_id_++;
    track(v.element, v.id);
    views_.emplace(v.id, std::move(view));
    // Only after the view is in views_: refresh_for looks its own id up after each row and would
    // stop after the first if it were not there. The reference stays valid, since moving the
    // unique_ptr does not move the view.
    refresh_view(v);
}

// Called for an element that goes away. Its own views are erased; where it is a row, the
// data-for's view stays and only loses the row, so that refresh_for does not use a dead pointer.
void DataBindings::forget(Element* element) {
    const auto it = by_element_.find(element);
    if (it == by_element_.end()) return;
    for (std::uint64_t id : it->second) {
        const auto v = views_.find(id);
        if (v == views_.end()) continue;
        if (v->second->element == element) {
            views_.erase(v);
        } else {
            // A row of a data-for, destroyed by someone else.
            auto& rows = v->second->rows;
            rows.erase(std::remove(rows.begin(), rows.end(), element), rows.end());
        }
    }
    by_element_.erase(it);
    row_scopes_.erase(element);
}

void DataBindings::note_inserted(Element& element) {
    if (element.data_walked_) return;
    // Bound views the pending list never needs: a data-for's rows are bound as they are made.
    pending_.push_back(element.handle());
}

void DataBindings::bind_pending() {
    // The list is taken over first: binding can insert rows, and note_inserted would then add to
    // the list during the loop.
    std::vector<ElementHandle> pending = std::move(pending_);
    pending_.clear();
    for (const ElementHandle& h : pending) {
        Element* e = h.get();
        // An element may have been walked meanwhile as part of another pending one's subtree, and
        // is not bound a second time.
        if (e == nullptr || e->data_walked_ || e->owner_document() == nullptr) continue;
        DataModel* model = nullptr;
        std::shared_ptr<const data::Scope> scope;
        bool in_template = false;
        // The nearest ancestor that says something decides. A row gives its model and its scope,
        // so an element added to a row later can use the row's item; a data-model gives the model
        // alone.
        for (Element* a = e->parent(); a != nullptr; a = a->parent()) {
            const auto row = row_scopes_.find(a);
            if (row != row_scopes_.end()) {
                model = row->second.model;
                scope = row->second.scope;
                break;
            }
            // A data-for's template is copied, never bound itself.
            if (a->data_walked_ && a->has_attribute("data-for") && a->parent() != nullptr &&
                by_element_.count(a) != 0) {
                in_template = true;
                break;
            }
            if (const std::string* name = a->get_attribute("data-model")) {
                model = this->model(*name);
                break;
            }
        }
        if (in_template) continue;
        bind_subtree(*e, model, std::move(scope), e->owner_document()->source(), Lines());
    }
}

void DataBindings::bind_document(ElementDocument& document, std::string_view source_text) {
    // Models have to exist before this runs, as nothing is walked without one. Their event
    // callbacks must be there too, because a statement calling an unknown one is refused when it
    // is bound.
    if (models_.empty()) return;
    // Most documents bind nothing: they cost one walk.
    bool bound = false;
    std::vector<Element*> pending = {&document};
    while (!pending.empty() && !bound) {
        Element* e = pending.back();
        pending.pop_back();
        bound = e->has_attribute("data-model");
        for (const auto& c : e->children()) pending.push_back(c.get());
    }
    if (!bound) return;
    Lines lines;
    record_lines(document, source_text, lines);
    bind_subtree(document, nullptr, nullptr, document.source(), lines);
}

// Walks in document order and makes the views as it goes, so an element's views get lower ids than
// those of the elements below it, an order refresh relies on. Each step carries its own model, so
// a data-model applies to that element and what is under it and not to its siblings.
void DataBindings::bind_subtree(Element& root, DataModel* model, std::shared_ptr<const data::Scope> scope,
                                const std::string& source, const Lines& lines) {
    struct Step {
        Element* element;
        DataModel* model;
    };
    std::vector<Step> pending = {{&root, model}};
    while (!pending.empty()) {
        auto [e, m] = pending.back();
        pending.pop_back();
        // Set even where there is no model, so that note_inserted and bind_pending pass this
        // element over from now on.
        e->data_walked_ = true;
        const auto found_line = lines.find(e);
        const int line = found_line != lines.end() ? found_line->second : 0;
        if (const std::string* name = e->get_attribute("data-model")) {
            m = this->model(*name);
            if (m == nullptr) warn(source, line, "unknown data model '" + *name + "'");
        }
        auto children = [&, m = m]() {
            for (auto it = e->children().rbegin(); it != e->children().rend(); ++it) pending.push_back({it->get(), m});
        };
        // Without a model nothing is bound here, also after an unknown name, but the children are
        // still walked because one of them may name a model.
        if (m == nullptr) {
            children();
            continue;
        }
        const data::Evaluator evaluator(*m, scope.get());
        auto make = [&](View::Kind kind) {
            auto v = std::make_unique<View>();
            v->kind = kind;
            v->element = e;
            v->model = m;
            v->scope = scope;
            v->source = source;
            v->line = line;
            return v;
        };
        // Parses one expression and checks its names; null after one warning.
        auto expression = [&](std::string_view text, std::string_view where, View& v) -> data::NodePtr {
            std::string error;
            data::NodePtr n = data::parse_expression(text, error);
            // Checks the names and gathers the roots in one go. A syntax error and an unknown name
            // end the same way: one warning and no view.
            if (n) evaluator.collect(*n, v.roots, error);
            if (!error.empty()) {
                warn(source, line, std::string(where) + " \"" + std::string(text) + "\": " + error);
                return nullptr;
            }
            return n;
        };
        if (e->is_text()) {
            const std::string& text = e->text();
            if (text.find("{{") == std::string::npos) continue;
            auto v = make(View::Kind::Text);
            bool ok = true;
            std::size_t at = 0;
            // Splits the text into pieces: "Hi {{name}}!" has its braces at 3 and 9, which gives
            // "Hi ", the expression name from 5 to 8, and "!". One bad expression or an unclosed
            // brace drops the whole view, and the text stays as it was written.
            while (ok && at < text.size()) {
                const std::size_t open = text.find("{{", at);
                if (open == std::string::npos) {
                    v->pieces.push_back({text.substr(at), nullptr});
                    break;
                }
                const std::size_t close = text.find("}}", open + 2);
                if (close == std::string::npos) {
                    warn(source, line, "text \"" + text + "\": '{{' is not closed");
                    ok = false;
                    break;
                }
                if (open > at) v->pieces.push_back({text.substr(at, open - at), nullptr});
                data::NodePtr n = expression(std::string_view(text).substr(open + 2, close - open - 2), "text", *v);
                if (!n) ok = false;
                v->pieces.push_back({std::string(), std::move(n)});
                at = close + 2;
            }
            if (ok) add_view(std::move(v));
            continue;
        }
        if (const std::string* text = e->get_attribute("data-for")) {
            auto v = make(View::Kind::For);
            // "item, index : array", "item : array" or "array".
            std::string_view clause = *text, names;
            const std::size_t colon = clause.find(':');
            if (colon != std::string_view::npos) {
                names = clause.substr(0, colon);
                clause = clause.substr(colon + 1);
            }
            v->item_alias = "it";
            v->index_alias = "it_index";
            bool ok = true;
            if (colon != std::string_view::npos) {
                const std::size_t comma = names.find(',');
                // For "row, i : rows" the names are row and i; for "row : rows" there is no comma,
                // substr takes it all and the index keeps the name it_index. With no colon the
                // item is called it.
                v->item_alias = std::string(trim(names.substr(0, comma)));
                if (comma != std::string_view::npos) v->index_alias = std::string(trim(names.substr(comma + 1)));
                if (!is_name(v->item_alias) || !is_name(v->index_alias)) {
                    warn(source, line, "data-for \"" + *text + "\": expected \"item, index : array\"");
                    ok = false;
                }
            }
            if (ok) v->expression = expression(trim(clause), "data-for", *v);
            // A row reaches its item through the array's address plus an index, so a computed
            // value will not do.
            if (ok && v->expression && v->expression->kind != data::Node::Kind::Address) {
                warn(source, line, "data-for \"" + *text + "\": the array must be an address");
                v->expression.reset();
            }
            // The template itself is never shown; its rows follow it.
            e->set_property(PropertyId::Display, Property::key(keyword::DisplayNone));
            std::vector<const Element*> in_template = {e};
            while (!in_template.empty()) {
                const Element* t = in_template.back();
                in_template.pop_back();
                const auto l = lines.find(t);
                // The lines given to this call are gone by the time later refreshes make rows, so
                // the view keeps those of its template.
                if (l != lines.end()) v->template_lines[t] = l->second;
                for (const auto& c : t->children()) in_template.push_back(c.get());
            }
            if (v->expression) add_view(std::move(v));
            // The template's other attributes and its children are not bound here; that happens on
            // each copy, in refresh_for.
            continue;
        }
        // A copy: binding sets attributes of the element it walks.
        const auto attributes = e->attributes();
        for (const auto& [name, value] : attributes) {
            std::unique_ptr<View> v;
            std::string_view n = name;
            if (n == "data-if") {
                v = make(View::Kind::If);
                // The element's own value is remembered before the view first overwrites it, so
                // that a true condition can put it back.
                if (const Property* p = e->local_property(PropertyId::Display)) v->saved = *p;
            } else if (n == "data-visible") {
                v = make(View::Kind::Visible);
                if (const Property* p = e->local_property(PropertyId::Visibility)) v->saved = *p;
            } else if (n.substr(0, 10) == "data-attr-" && n.size() > 10) {
                v = make(View::Kind::Attribute);
                v->name = std::string(n.substr(10));
            } else if (n.substr(0, 11) == "data-class-" && n.size() > 11) {
                v = make(View::Kind::Class);
                v->name = std::string(n.substr(11));
            } else if (n.substr(0, 11) == "data-style-" && n.size() > 11) {
                v = make(View::Kind::Style);
                v->name = std::string(n.substr(11));
            } else if (n == "data-value" || n == "data-checked") {
                v = make(n == "data-value" ? View::Kind::Value : View::Kind::Checked);
                v->expression = expression(value, name, *v);
                if (v->expression && v->expression->kind != data::Node::Kind::Address) {
                    warn(source, line, name + " \"" + value + "\": a control writes back to an address only");
                    v->expression.reset();
                }
                if (v->expression) add_view(std::move(v));
                continue;
            } else if (n.substr(0, 11) == "data-event-" && n.size() > 11) {
                v = make(View::Kind::Event);
                v->name = std::string(n.substr(11));
                std::string error;
                if (data::parse_statements(value, v->statements, error)) {
                    for (const data::Statement& s : v->statements) {
                        for (const data::NodePtr& a : s.arguments) evaluator.collect(*a, v->roots, error);
                        if (s.target) evaluator.collect(*s.target, v->roots, error);
                        if (s.value) evaluator.collect(*s.value, v->roots, error);
                        // Only the first problem is kept for the warning. A single unknown name or
                        // callback refuses the attribute as a whole, so its statements never run
                        // in part.
                        if (!s.callee.empty() && m->event_callback(s.callee) == nullptr && error.empty()) {
                            error = "unknown event callback '" + s.callee + "' in model '" + m->name() + "'";
                        }
                    }
                }
                if (!error.empty()) {
                    warn(source, line, name + " \"" + value + "\": " + error);
                    continue;
                }
                // What an event reads is no reason to refresh it.
                v->roots.clear();
                add_view(std::move(v));
                continue;
            } else {
                continue;
            }
            v->expression = expression(value, name, *v);
            if (v->expression) add_view(std::move(v));
        }
        // Queued after the element's own views are made, which gives those the lower ids.
        children();
    }
}

void DataBindings::refresh_view(View& v) {
    const data::Evaluator evaluator(*v.model, v.scope.get());
    Element& e = *v.element;
    switch (v.kind) {
        case View::Kind::Text: {
            std::string text;
            for (const View::Piece& p : v.pieces) text += p.expression ? evaluator.evaluate(*p.expression).to_string() : p.text;
            if (text != e.text()) e.set_text(std::move(text));
            return;
        }
        case View::Kind::For: refresh_for(v); return;
        case View::Kind::Event: return;
        default: break;
    }
    const Variant value = evaluator.evaluate(*v.expression);
    // What is only true or false is reduced to "1" or "0", so a count going from 3 to 5 does not
    // touch a data-if again.
    std::string key = v.kind == View::Kind::If || v.kind == View::Kind::Visible || v.kind == View::Kind::Class ||
                              v.kind == View::Kind::Checked
                          ? std::string(value.to_bool() ? "1" : "0")
                          : value.to_string();
    // This also protects a control: while the model's value is unchanged, text the user has typed
    // but not yet confirmed is not overwritten by a refresh.
    if (v.last && *v.last == key) return;
    v.last = key;
    switch (v.kind) {
        case View::Kind::If:
        case View::Kind::Visible: {
            const PropertyId id = v.kind == View::Kind::If ? PropertyId::Display : PropertyId::Visibility;
            if (key == "1") {
                if (v.saved) {
                    e.set_property(id, *v.saved);
                } else {
                    // With no value of its own to restore, the element falls back to what its
                    // sheet says.
                    e.remove_property(id);
                }
            } else {
                e.set_property(id, Property::key(v.kind == View::Kind::If ? static_cast<int>(keyword::DisplayNone) : static_cast<int>(keyword::Hidden)));
            }
            return;
        }
        case View::Kind::Attribute: e.set_attribute(v.name, std::string_view(key)); return;
        case View::Kind::Value: e.set_attribute("value", std::string_view(key)); return;
        case View::Kind::Checked: e.set_attribute("checked", key == "1"); return;
        case View::Kind::Class: e.set_class(v.name, key == "1"); return;
        case View::Kind::Style:
            // An empty result means no style: the property is removed and the sheet's value shows
            // again.
            if (key.empty()) {
                if (const auto id = find_property(v.name)) e.remove_property(*id);
            } else {
                e.set_property(v.name, key);
            }
            return;
        default: return;
    }
}

// Fits the number of rows to the array. Rows are kept and filled by their own views: going from 5
// items to 3 removes the last two, going back to 5 adds two at the end, and the first three
// elements stay the same throughout.
void DataBindings::refresh_for(View& v) {
    Element& placeholder = *v.element;
    Element* parent = placeholder.parent();
    ElementDocument* document = placeholder.owner_document();
    if (parent == nullptr || document == nullptr) return;
    const data::Evaluator evaluator(*v.model, v.scope.get());
    DataAddress address;
    const DataVariable array = evaluator.resolve(*v.expression, &address);
    // Over what is no array there are no rows.
    const int size = array && array.kind() == VariableDefinition::Kind::Array ? std::max(0, array.size()) : 0;
    // Rows read their item through the array's address; when an index in
    // it changed, every row is made again.
    const bool moved = !v.rows.empty() && (address.size() != v.rows_address.size() ||
                                           !std::equal(address.begin(), address.end(), v.rows_address.begin(), [](const auto& a, const auto& b) {
                                               return a.name == b.name && a.index == b.index;
                                           }));
    // Stored after the comparison above, which needs the address the present rows were made for.
    v.rows_address = address;
    while (static_cast<int>(v.rows.size()) > (moved ? 0 : size)) {
        Element* row = v.rows.back();
        // Taken from the list before it is removed from the tree, so that no pointer to it is left
        // if the removal destroys it.
        v.rows.pop_back();
        if (row->parent() != nullptr) row->parent()->remove_child(row);
    }
    while (static_cast<int>(v.rows.size()) < size) {
        const int index = static_cast<int>(v.rows.size());
        // After the placeholder or the last row.
        const Element* anchor = v.rows.empty() ? &placeholder : v.rows.back();
        const Element* before = nullptr;
        const auto& siblings = parent->children();
        // Finds the sibling after the anchor. It stays null when the anchor is the last child, and
        // the row then goes at the end.
        for (std::size_t i = 0; i + 1 < siblings.size(); ++i) {
            if (siblings[i].get() == anchor) before = siblings[i + 1].get();
        }
        Lines lines;
        Element* row = parent->insert_before(clone_row(placeholder, *document, v.template_lines, lines), before);
        v.rows.push_back(row);
        // Ties the row to this data-for, so that forget can take it out of rows if it is destroyed
        // by other means.
        track(row, v.id);
        auto scope = std::make_shared<data::Scope>();
        // A nested data-for sees the names of the lists around it through this chain.
        scope->parent = v.scope;
        data::Scope::Alias item;
        item.address = address;
        // The item is the array's address with one more entry, which has an index and no name: the
        // third row of list gets list followed by 2. The row thus reads what is at that place now,
        // and a changed item needs no new row.
        item.address.push_back({std::string(), index});
        scope->aliases[v.item_alias] = std::move(item);
        data::Scope::Alias position;
        position.is_index = true;
        position.index = index;
        scope->aliases[v.index_alias] = position;
        const std::uint64_t id = v.id;
        row_scopes_[row] = {v.model, scope};
        // The scope is recorded for the row before this call gives it away. Binding marks the row
        // as walked, so bind_pending skips it if its insertion was noted.
        bind_subtree(*row, v.model, std::move(scope), v.source, lines);
        // Binding the row may not drop this view, but stay careful.
        if (views_.count(id) == 0) return;
    }
}

bool DataBindings::handle_event(Element& element, std::string_view type) {
    const auto found = by_element_.find(&element);
    if (found == by_element_.end()) return false;
    bool handled = false;
    // A callback may change the document: the views are looked up by id.
    const std::vector<std::uint64_t> ids = found->second;
    for (std::uint64_t id : ids) {
        auto it = views_.find(id);
        // A row also carries the id of its data-for, whose element is the template; such a view
        // has no part in the row's events.
        if (it == views_.end() || it->second->element != &element) continue;
        View& v = *it->second;
        if (type == "change" && (v.kind == View::Kind::Value || v.kind == View::Kind::Checked)) {
            const data::Evaluator evaluator(*v.model, v.scope.get());
            DataAddress address;
            const DataVariable target = evaluator.resolve(*v.expression, &address);
            const std::string* text = element.get_attribute("value");
            const Variant value = v.kind == View::Kind::Checked ? Variant(element.has_attribute("checked"))
                                                                : Variant(text != nullptr ? *text : std::string());
            if (!target.set(value)) {
                warn(v.source, v.line, "the control's value cannot be written to the model");
            } else if (!address.empty()) {
                // The change is reported under the first name of the address, the variable that
                // views list in their roots, so others showing the same value follow at the next
                // refresh.
                v.model->dirty_variable(address.front().name);
            }
            handled = true;
            continue;
        }
        if (v.kind != View::Kind::Event || v.name != type) continue;
        handled = true;
        DataModel* model = v.model;
        // The evaluator gets only a bare pointer to the scope. This copy keeps it alive when a
        // callback destroys the view, and source and line are copied for the same reason.
        const std::shared_ptr<const data::Scope> scope = v.scope;
        const std::string source = v.source;
        const int line = v.line;
        const data::Evaluator evaluator(*model, scope.get());
        // Statements run in order and each is evaluated when its turn comes, so a later one can
        // see what an earlier one changed.
        for (std::size_t i = 0; i < v.statements.size(); ++i) {
            const data::Statement& s = v.statements[i];
            if (!s.callee.empty()) {
                std::vector<Variant> arguments;
                for (const data::NodePtr& a : s.arguments) arguments.push_back(evaluator.evaluate(*a));
                const DataEventCallback* callback = model->event_callback(s.callee);
                if (callback != nullptr) (*callback)(element, DataArguments(s.callee, std::move(arguments)));
            } else {
                DataAddress address;
                const DataVariable target = evaluator.resolve(*s.target, &address);
                if (!target.set(evaluator.evaluate(*s.value))) {
                    warn(source, line, "data-event-" + std::string(type) + ": '" + s.target->name + "' cannot be assigned");
                } else if (!address.empty()) {
                    model->dirty_variable(address.front().name);
                }
            }
            // The callback may have destroyed the element and its views.
            if (views_.count(id) == 0) return true;
        }
    }
    return handled;
}

void DataBindings::refresh() {
    // The ids are collected first and refreshed afterwards, as refreshing can add and erase views
    // and would upset the loop over views_.
    std::vector<std::uint64_t> due;
    for (auto& [name, model] : models_) {
        std::set<std::string, std::less<>> names;
        const bool all = model->take_dirty(names);
        if (!all && names.empty()) continue;
        for (auto& [id, view] : views_) {
            if (view->model != model.get()) continue;
            // A model that reports everything as changed makes all its views due; otherwise one
            // shared name is enough.
            bool reads = all;
            for (auto it = names.begin(); !reads && it != names.end(); ++it) reads = view->roots.count(*it) != 0;
            if (reads) due.push_back(id);
        }
    }
    // In order of making, so that a data-for sets its rows before they are read.
    std::sort(due.begin(), due.end());
    for (std::uint64_t id : due) {
        // The view may be gone by its turn: when a data-for early in the list drops a row, that
        // row's views are erased while their ids are still waiting. Views made during the pass
        // were already shown by add_view.
        const auto it = views_.find(id);
        if (it != views_.end()) refresh_view(*it->second);
    }
}

}  // namespace uiengine
