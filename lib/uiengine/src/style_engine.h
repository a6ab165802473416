#pragma once
// Computes every element's values of one document: local properties, then
// the matching sheet rules by specificity and source order, then the
// parent's value for inherited properties, then the initial value.
namespace uiengine {

class ElementDocument;

class StyleEngine {
public:
    // Marks the document's layout dirty when a value that layout reads
    // changed; a change of colour or opacity alone leaves it clean.
    static void update(ElementDocument& document);
};

}  // namespace uiengine
