#pragma once
// Block and inline flow with line breaking, flexbox, and relative, absolute
// and fixed positioning, over the computed values of one document.
namespace uiengine {

class ElementDocument;

class LayoutEngine {
public:
    // Sizes and places every box of the document in its context's window.
    static void layout(ElementDocument& document);
    // Recomputes absolute positions only, after scrolling.
    static void place(ElementDocument& document);

private:
    class Engine;
};

}  // namespace uiengine
