#pragma once
#include "uiengine/context.h"

namespace uiengine {

// Drops what the context's input remembers of `subtree` (hover, press,
// focus, drag) before the subtree leaves its document.
void forget_subtree(Context& context, Element& subtree);

}  // namespace uiengine
